/*
 * Gives typed access by name to one process-wide settings tree, and copies tables of program
 * variables to and from it. Calls on the shared tree go through opt_store, which sets it up on
 * first use, and a key's length is checked before the tree sees it. A getter starts from the
 * caller's default and replaces it only when a leaf of the right type is found. Registered
 * variables are separate copies: opt_load_registered refreshes them once the tree is filled, and
 * opt_store_registered must run before the tree is written, or their changes are not in it.
 */
#include "core/settings/opt.h"

#include <cstring>

#include "core/app/hooks.h"

namespace {

OPT_STORE g_opt_store;
bool g_opt_made = false;

// The file's reader rebuilds a key in 255 characters; a longer one would not come back.
bool key_fits(const char* name) { return name && strnlen(name, OPT_NAME_MAX + 1) <= OPT_NAME_MAX; }

// A leaf's value of the type asked for over the leading bytes of target; the bytes copied.
std::int32_t read_into(OPT_STORE* t, const char* name, void* target, std::int32_t size, std::uint32_t type) {
  if (!key_fits(name)) return 0;
  return opt_tree_get(t, name, target, size, type);
}

// Visits the core's rows first, then the table handed over by the hook. If a name stands in both,
// the later row's value is the one left in the tree after a store.
template <typename Fn>
void walk_registered(Fn&& each) {
  auto walk = [&](const OPT_REG_ITEM* row) {
    for (; row && row->size; ++row)
      if (row->name && row->variable) each(*row);
  };
  walk(opt_registered_core());
  using RegisteredHook = int (*)(int request, const OPT_REG_ITEM** table);
  if (auto hook = hook_get<RegisteredHook>(HOOK_MORE_SETTINGS)) {
    const OPT_REG_ITEM* table = nullptr;
    // A hook that returns 0 offers no table, and whatever it left in the pointer is ignored.
    if (hook(0, &table)) walk(table);
  }
}

}  // namespace

OPT_STORE* opt_store() {
  if (!g_opt_made) {
    opt_tree_init(&g_opt_store);
    g_opt_made = true;
  }
  return &g_opt_store;
}

// opt_tree_free leaves the tree empty but initialised, so g_opt_made stays true and the next set
// works at once.
void opt_clear() { opt_tree_free(opt_store()); }

std::int32_t opt_get_int(const char* name, std::int32_t fallback) {
  // The parameter itself is the target of the read, so a missing leaf or one of another type
  // leaves the default in it.
  read_into(opt_store(), name, &fallback, sizeof fallback, OPT_INT);
  return fallback;
}

std::uint8_t opt_get_byte(const char* name, std::uint8_t fallback) {
  read_into(opt_store(), name, &fallback, sizeof fallback, OPT_BYTE);
  return fallback;
}

double opt_get_double(const char* name, double fallback) {
  read_into(opt_store(), name, &fallback, sizeof fallback, OPT_DOUBLE);
  return fallback;
}

std::int32_t opt_get_text(const char* name, const char* fallback, char* buffer, std::int32_t size) {
  if (size <= 0 || !buffer) return 0;
  const char* text = fallback;
  std::int32_t length = fallback ? static_cast<std::int32_t>(std::strlen(fallback)) : 0;
  if (key_fits(name)) {
    std::int32_t stored_length = 0;
    std::uint8_t type = 0;
    const void* value = opt_tree_value_of(opt_tree_find(opt_store(), name, 0), &stored_length, &type);
    if (value && type == OPT_TEXT) {
      text = static_cast<const char*>(value);
      // A raw set can store text without a terminator, so the search for one stops at the stored
      // length.
      length = static_cast<std::int32_t>(strnlen(text, static_cast<std::size_t>(stored_length)));
    }
  }
  if (!text) return 0;
  // One byte is kept for the terminator: with size 8, "Autosave" is cut to "Autosav" and 7 is
  // returned.
  if (length > size - 1) length = size - 1;
  // memmove allows the default to lie in the caller's own buffer.
  std::memmove(buffer, text, static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}

std::string* opt_get_string(std::string* out, const char* name, const char* fallback) {
  if (key_fits(name))
    opt_tree_get_string(opt_store(), out, name, fallback);
  else
    out->assign(fallback ? fallback : "");
  return out;
}

std::int32_t opt_get_raw(const char* name, void* buffer, std::int32_t size, std::uint32_t type) {
  return opt_get_raw_in(opt_store(), name, buffer, size, type);
}

std::int32_t opt_get_raw_in(OPT_STORE* t, const char* name, void* buffer, std::int32_t size, std::uint32_t type) {
  if (!buffer) return 0;
  return read_into(t, name, buffer, size, type);
}

int opt_set_raw(const char* name, const void* data, std::int32_t size, std::uint32_t type) {
  if (!key_fits(name)) return 0;
  return opt_tree_set_any(opt_store(), name, data, size, type);
}

int opt_set_int(const char* name, std::int32_t value) { return opt_set_raw(name, &value, sizeof value, OPT_INT); }
int opt_set_byte(const char* name, std::uint8_t value) { return opt_set_raw(name, &value, sizeof value, OPT_BYTE); }
int opt_set_double(const char* name, double value) { return opt_set_raw(name, &value, sizeof value, OPT_DOUBLE); }
int opt_set_text(const char* name, const char* text) {
  if (!text) return 0;
  // The terminator is stored too, so an empty text takes 1 byte and is not refused as a value of
  // size 0.
  return opt_set_raw(name, text, static_cast<std::int32_t>(std::strlen(text) + 1), OPT_TEXT);
}

// A variable whose name is not in the tree keeps its present value. OPT_ANY accepts a leaf of any
// type, and a longer value is cut to the variable's size.
void opt_load_registered() {
  walk_registered([](const OPT_REG_ITEM& row) {
    opt_get_raw(row.name, row.variable, static_cast<std::int32_t>(row.size), OPT_ANY);
  });
}

void opt_store_registered() {
  walk_registered([](const OPT_REG_ITEM& row) {
    // The leaf gets the type code OPT_ANY itself, so a later opt_get_int on the same name finds
    // another type and returns its default. Read such a setting through its variable or with
    // OPT_ANY.
    opt_set_raw(row.name, row.variable, static_cast<std::int32_t>(row.size), OPT_ANY);
  });
}

// The core's registered variables.
REG_SETTINGS reg_settings{};

// Assigns in place, so the addresses held by the registered table stay valid.
void reg_settings_reset() { reg_settings = REG_SETTINGS{}; }

const OPT_REG_ITEM* opt_registered_core() {
  // Each size must equal that of its variable, since a load copies up to that many bytes over it:
  // 1 for the uint8_t members, 2 for the marker size. A name may not also be the first part of
  // another, because a leaf cannot have children: "Screen" could not stand beside "Screen.Will".
  static const OPT_REG_ITEM table[] = {
      {"MouseWheelPercent", 4, &reg_settings.reg_wheel_percent},
      {"MouseWheelDirection", 4, &reg_settings.reg_wheel_direction},
      {"DC2.RendByAttr", 4, &reg_settings.reg_dc2_render_by_attr},
      {"DC2.wpercent", 4, &reg_settings.reg_dc2_width_percent},
      {"DC2.hpercent", 4, &reg_settings.reg_dc2_height_percent},
      {"Screen.Verbose", 4, &reg_settings.reg_screen_verbose},
      {"Screen.Will", 4, &reg_settings.reg_screen_will},
      {"Screen.bOTSameSpot", 4, &reg_settings.reg_screen_ot_same_spot},
      {"Screen.BorderStyle", 4, &reg_settings.reg_screen_border_style},
      {"Screen.bHlTypeStrong", 1, &reg_settings.reg_screen_highlight_strong},
      {"Screen.ClrIdxHlStrong", 1, &reg_settings.reg_screen_highlight_strong_colour},
      {"Screen.TransparentLT", 4, &reg_settings.reg_screen_transparent_lt},
      {"Render.DragObjImage", 4, &reg_settings.reg_render_drag_image},
      {"GL.BruteForce", 4, &reg_settings.reg_gl_brute_force},
      {"ACF.FirstColumn", 4, &reg_settings.reg_acf_first_column},
      {"Autosave.Usage", 4, &reg_settings.reg_autosave_usage},
      {"Autosave.Rate", 4, &reg_settings.reg_autosave_rate},
      {"Autosave.Recover", 4, &reg_settings.reg_autosave_recover},
      {"Osnaps.ShowMarker", 4, &reg_settings.reg_osnap_show_marker},
      {"Osnaps.ShowCaption", 4, &reg_settings.reg_osnap_show_caption},
      {"Osnaps.MarkerClrIdx", 1, &reg_settings.reg_osnap_marker_colour},
      {"Osnaps.MarkerSize", 2, &reg_settings.reg_osnap_marker_size},
      {"M.Work.bNoHelpButton", 4, &reg_settings.reg_work_no_help_button},
      {"M.Work.bButtonHint", 4, &reg_settings.reg_work_button_hint},
      {"M.Work.bTallHint", 4, &reg_settings.reg_work_tall_hint},
      {"M.Work.bHK_ShowInMenu", 4, &reg_settings.reg_hk_show_in_menu},
      {"M.Work.bHK_SingleChar", 4, &reg_settings.reg_hk_single_char},
      {"M.App.SingleInstance", 4, &reg_settings.reg_app_single_instance},
      {nullptr, 0, nullptr},
  };
  return table;
}
