/*
 * Prepares the interface at start-up: it records the screen's properties, registers window
 * classes, checks the required COM controls and builds the menu, panel and command tables.
 * app_init_interface does the early part, and app_register_startup_steps registers
 * app_build_interface among the steps for later. The shared flag ui_registration_open is raised
 * around registrations and read again at the end, where 0 means that something closed it on the
 * way. Parts supplied by other modules are reached through frame_seams and hooks.
 */
#include "frame/interface.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/errstore.h"
#include "frame/panels/panel_items.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kControlsText = 13992;
constexpr int kControlsMessages = 13993;
constexpr int kPaletteCapability = 0x0100;

// The registered library of a class id, as its registry entry names it; empty when none.
std::string registered_library(const std::string& class_id) {
  // Reads the key's default value. A missing entry and an empty one both give an empty string,
  // which the caller takes as not registered.
  return plat::registry()
      .read_string(plat::RegRoot::classes_root, "CLSID\\" + class_id + "\\InprocServer32", "")
      .value_or("");
}

// Whether a registered library name (a path, or a library name beside the program) exists.
bool library_exists(const std::string& registered) {
  // The registry text is in code page 1251, while the file functions take UTF-8.
  const std::string name = plat::cp1251_to_utf8(registered);
  if (!name.empty() && name[0] == '/') return plat::file_exists(name);
  return plat::file_exists(plat::program_folder() + plat::shared_object_name(name));
}

// A missing message field leaves its part empty, so the line still carries the path after the
// colon.
void queue_line(int field, const std::string& path, int mode) {
  const std::string text = std::string(txt_res_field(kControlsMessages, field) ? txt_res_field(kControlsMessages, field)
                                                                                 : "") +
                           ": " + path;
  msg_pending_add(TXT_ID_BARE, text.c_str(), mode);
}

int build_interface_tables() {
  vocab_register_startup();
  return 1;
}

}  // namespace

void app_read_display_caps() {
  if (!ui_record) return;
  const plat::DisplayCaps caps = plat::ui().display_caps();
  // A raster display of true colour: bitmaps, device-independent bitmaps,
  // stretching and flood fill (raster capabilities); every curve, line,
  // polygon and text capability of such a screen.
  const int raster = 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x1000;
  // The position in this list is the index in display_caps, so inserting a value shifts all that
  // follow. These fill 0 to 26; the palette flag, the height and the width of "H" go to 27, 28 and
  // 29.
  const std::int32_t values[] = {0x4000, 1, caps.width_mm, caps.height_mm, caps.width, caps.height,
                                 caps.dpi_x, caps.dpi_y, caps.bits_per_pixel, 1, -1, -1, 0, 0, 36, 36, 51, 0, 1,
                                 0, 0, caps.bits_per_pixel, raster & 0xFFFF, 0x00FF, 0x00FE, 0x00FF, 0x7FFF};
  std::int32_t* out = ui_record->display_caps;
  int n = 0;
  for (std::int32_t v : values) out[n++] = v;
  // The raster bits above add up to 0x1A89, which lacks 0x0100, so the flag is stored as 0.
  out[n++] = (raster & kPaletteCapability) ? 1 : 0;
  int cx = 0, cy = 0;
  plat::ui().text_size(plat::ui().dialog_font(), "H", &cx, &cy);
  out[n++] = cy;
  out[n++] = cx;
}

int app_init_interface() {
  if (frame_seams.dialogs.kit_init) frame_seams.dialogs.kit_init();
  if (frame_seams.resources.fonts_cursors_load) frame_seams.resources.fonts_cursors_load();
  app_read_display_caps();
  // The window classes are registered with registration open, as the kinds need.
  const std::int32_t previous = ui_registration_open;
  // The former value is put back afterwards, so a caller that already had registration open keeps
  // it open.
  ui_registration_open = 1;
  const int classes = ui_register_classes();
  ui_registration_open = previous;
  if (!classes) sys_fatal_error(FATAL_INTERFACE, nullptr);
  // A missing hook counts as success; only a hook that answers 0 is fatal.
  if (auto hook = hook_get<HookInitFn>(HOOK_CHECK_START); hook && !hook()) sys_fatal_error(FATAL_INTERFACE, nullptr);
  return app_check_controls(1) ? 1 : 0;
}

int app_register_com_server(const char* path) {
  plat::DynLib library = plat::DynLib::load_path(plat::cp1251_to_utf8(path));
  using RegisterFn = std::int32_t (*)();
  auto reg = reinterpret_cast<RegisterFn>(library.symbol("DllRegisterServer"));
  // A missing export gives 0. A negative result is a COM failure code, while zero and positive
  // codes are successes. The library object lives until the return, so the function stays loaded
  // during the call.
  return reg && reg() >= 0 ? 1 : 0;
}

int app_check_controls(int report) { return app_check_control_list(txt_load(kControlsText), report); }

int app_check_control_list(const char* list, int report) {
  const std::string fields = list ? list : "";
  // A missing field or a negative index reads as empty text, and as 0 through number, so a short
  // list does not stop the check.
  auto field = [&](int n) {
    const char* f = n >= 0 ? text_field_of(fields.c_str(), n) : nullptr;
    return std::string(f ? f : "");
  };
  auto number = [&](int n) {
    const std::string f = field(n);
    return f.empty() ? 0 : std::atoi(f.c_str());
  };
  // With K = 2 and N = 2, fields 2 and 3 are the file names and fields 4 and 5 their class ids. A
  // null list or a negative count gives no rounds and the result 1.
  const int offset = number(0);
  const int count = std::max(0, number(1));
  int result = 1;
  for (int i = 0; i < count; ++i) {
    const std::string file = field(2 + i);
    const std::string class_id = field(offset + 2 + i);
    const std::string path = plat::utf8_to_cp1251(plat::program_folder()) + file;
    // An entry without a class id cannot be looked up, so its library is registered on each check.
    const std::string registered = class_id.empty() ? std::string() : registered_library(class_id);
    if (!registered.empty() && library_exists(registered)) continue;
    if (report) {
      // An entry that points to a vanished library is reported first, then the file about to be
      // registered.
      if (!registered.empty()) queue_line(4, registered, 4);
      queue_line(2, path, 4);
    }
    // Registration is tried whether or not reporting is on. A failure sets the result to 0 but the
    // remaining controls are still handled.
    if (!app_register_com_server(path.c_str())) {
      if (report) queue_line(3, path, 0);
      result = 0;
    }
  }
  return result;
}

int app_register_startup_steps() {
  ui_registration_open = 1;
  ui_register_startup_step(0, nullptr);
  ui_register_startup_step(4128, &app_build_interface);
  // The steps are not registered in the order of their numbers: 4133 comes between 4128 and 4129.
  ui_register_startup_step(4133, frame_seams.scene.operations_build);
  ui_register_startup_step(4129, &cmdreg_build_prompt_table);
  ui_register_startup_step(4130, &cmdreg_build_command_index);
  ui_register_startup_step(4131, &cmdreg_build_keyword_index);
  // The flag was set to 1 above, so 0 here means that one of the registrations closed it, and the
  // steps count as failed.
  if (!ui_registration_open) return 0;
  ui_registration_open = 0;
  return 1;
}

int app_build_interface() {
  ui_registration_open = 1;
  ui_register_core_tables();
  if (frame_seams.menucmd.register_tables) frame_seams.menucmd.register_tables();
  ui_register_window_commands();
  if (frame_seams.resources.bitmaps_load) frame_seams.resources.bitmaps_load();
  if (frame_seams.menucmd.register_default_keys) frame_seams.menucmd.register_default_keys();
  if (auto hook = hook_get<HookVoidFn>(HOOK_ADD_MENU_COMMANDS)) hook();
  // The value is kept for file_load_panels, which runs only after the module has added its panels;
  // without a loader it is 0.
  const int menu_file = frame_seams.menus.file_load ? frame_seams.menus.file_load() : 0;
  if (frame_seams.resources.named_register) frame_seams.resources.named_register();
  if (auto hook = hook_get<HookVoidFn>(HOOK_ADD_PANELS)) hook();
  // Attribute definitions come before the module's tables (slot 5).
  if (!ui_registration_phase()) return 0;
  if (frame_seams.menus.file_load_panels) frame_seams.menus.file_load_panels(menu_file);
  if (frame_seams.menucmd.build_index) frame_seams.menucmd.build_index();
  if (frame_seams.menucmd.apply_registrations) frame_seams.menucmd.apply_registrations();
  if (frame_seams.menucmd.rebuild_accel) frame_seams.menucmd.rebuild_accel();
  ui_register_window_lists();
  menucmd_current_mode = 0;
  panel_items_refresh_images();
  build_interface_tables();
  // The holder is set just around the hook, so commands registered in it belong to the
  // application, and is then set back to unknown.
  cmdreg_set_holder(HOLDER_APPLICATION);
  if (auto hook = hook_get<HookVoidFn>(HOOK_REGISTER_TABLES)) hook();
  cmdreg_set_holder(HOLDER_UNKNOWN);
  if (auto hook = hook_get<HookVoidFn>(HOOK_INTERFACE_READY)) hook();
  if (frame_seams.settings_file.load) frame_seams.settings_file.load();
  errstore_register_texts();
  if (!ui_registration_open) return 0;
  ui_registration_open = 0;
  // Both run with registration closed. The function index is not built when collecting the
  // document types fails.
  return ui_collect_document_types() && cmdreg_build_function_index() ? 1 : 0;
}
