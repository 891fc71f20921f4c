/*
 * Stores the action chooser's layout as a fixed byte block, runs the two-text menu parameters
 * dialog, and turns rows of the modifier and key lists into one hotkey word. The dialog works on
 * private copies that reach the caller only after OK. The hotkey lists are fixed tables shared by
 * their accessors and menu_hotkey_compose, so a row number from a list can be passed straight to
 * the composer.
 */
#include "settings/dialogs/customise.h"

#include <array>

#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/panels/image_list.h"
#include "platform/ui/keys.h"
#include "frame/help.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kActsMapKey = "ActsMap";
// Five values of 4 bytes each; reading and writing must agree on this size and on the offsets.
constexpr std::int32_t kActsMapBytes = 20;

constexpr const char* kParamsTemplate = "ME_MENUPARS";
constexpr int kParamsFirst = 1001, kParamsSecond = 1002, kParamsHelp = 80, kParamsHelpTopic = 12425;

// Builds the value byte by byte, so the stored form does not depend on the machine's byte order.
// Bytes 58 02 00 00 in hex give 0x258, which is 600.
std::int32_t acts_get_i32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[3]} << 24);
}
void acts_put_i32(unsigned char* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The dialog's working copies, passed to params_proc as its context; Cancel leaves the caller's
// strings untouched.
struct ParamsRun {
  std::string first, second;
};

// Returns 1 for messages it has dealt with and 0 for the rest. The dialog ends only through d.end,
// with IDOK or IDCANCEL.
std::intptr_t params_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* run = static_cast<ParamsRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.set_text(kParamsFirst, run->first.c_str());
      d.set_text(kParamsSecond, run->second.c_str());
      d.enable(plat::IDOK, !run->first.empty());
      return 1;
    case plat::WM_HELP: help_show_topic(kParamsHelpTopic); return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case kParamsFirst:
          // Keeps OK in step with the first field on each edit, so emptying it disables the button
          // again.
          if (code == plat::EN_CHANGE) d.enable(plat::IDOK, !d.text(kParamsFirst).empty());
          return 1;
        case kParamsHelp: help_show_topic(kParamsHelpTopic); return 1;
        case plat::IDOK:
          // A script's Enter reaches OK even while it is greyed.
          if (d.text(kParamsFirst).empty()) return 1;
          // The cut is made here on reading, so a longer text is shortened silently.
          run->first = d.text(kParamsFirst).substr(0, MENU_PARAM_MAX);
          run->second = d.text(kParamsSecond).substr(0, MENU_PARAM_MAX);
          d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

// The field index counts from 0, so 3 is the fourth field of the text.
constexpr int kHotkeyTexts = 13994, kHotkeyRefusalField = 3;
// An index into kModifiers, which must be changed if the rows are reordered.
constexpr int kCtrlAltRow = 4;

// Each code is the sum of the single bits for Alt, Ctrl and Shift, such as 0x300 for Ctrl+Alt.
// Callers pass row numbers, not codes, and the rows are not in order of code.
constexpr std::array<MENU_MODIFIER_ROW, 8> kModifiers{{{0x000, ""},
                                                      {0x100, "Alt"},
                                                      {0x200, "Ctrl"},
                                                      {0x400, "Shift"},
                                                      {0x300, "Ctrl+Alt"},
                                                      {0x500, "Alt+Shift"},
                                                      {0x600, "Ctrl+Shift"},
                                                      {0x700, "Ctrl+Alt+Shift"}}};

// The size is exact: 1 empty row, 3 + 1 + 9 + 2 special keys, 10 digits, 26 letters, 12 function
// keys and 4 keypad keys make 68. add does not check bounds, so a new key needs a larger size here
// and in menu_hotkey_keys.
std::array<MENU_KEY_ROW, 68> make_keys() {
  std::array<MENU_KEY_ROW, 68> rows{};
  std::size_t n = 0;
  const auto add = [&](int vk, bool needs_modifier) { rows[n++] = {vk, plat::vk_name(vk), needs_modifier}; };
  add(0, false);
  for (int vk : {plat::VK_BACK, plat::VK_TAB, plat::VK_RETURN}) add(vk, false);
  add(plat::VK_ESCAPE, true);
  // The virtual-key codes from space to down arrow are consecutive and also take in Page Up, Page
  // Down, End, Home and the other arrows.
  for (int vk = static_cast<int>(plat::VK_SPACE); vk <= static_cast<int>(plat::VK_DOWN); ++vk) add(vk, false);
  for (int vk : {plat::VK_INSERT, plat::VK_DELETE}) add(vk, false);
  for (int vk = '0'; vk <= '9'; ++vk) add(vk, true);
  for (int vk = 'A'; vk <= 'Z'; ++vk) add(vk, true);
  for (int vk = static_cast<int>(plat::VK_F1); vk <= static_cast<int>(plat::VK_F12); ++vk) add(vk, false);
  for (int vk : {plat::VK_MULTIPLY, plat::VK_ADD, plat::VK_DIVIDE, plat::VK_SUBTRACT}) add(vk, false);
  return rows;
}

// The text with each "%s" in turn replaced by the next value; the text is
// the language library's, so it is never a format of its own.
std::string fill_in(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Inserted values are not scanned again, so a "%s" inside one stays as text. Markers beyond
    // the last value are copied unchanged.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::span<const MENU_MODIFIER_ROW> menu_hotkey_modifiers() { return kModifiers; }

std::span<const MENU_KEY_ROW> menu_hotkey_keys() {
  // Built on the first call and kept for the program's life, so the returned span stays valid.
  static const std::array<MENU_KEY_ROW, 68> keys = make_keys();
  return keys;
}

int menu_hotkey_compose(int modifier_row, int key_row, bool single_char_hotkeys, std::string* warning,
                        int* offered_modifier) {
  const auto keys = menu_hotkey_keys();
  // A row out of range, such as -1 for no selection, counts as row 0: no modifier, or the empty
  // key.
  if (modifier_row < 0 || modifier_row >= static_cast<int>(kModifiers.size())) modifier_row = 0;
  if (key_row < 0 || key_row >= static_cast<int>(keys.size())) key_row = 0;
  const MENU_KEY_ROW& key = keys[static_cast<std::size_t>(key_row)];
  const unsigned modifier = kModifiers[static_cast<std::size_t>(modifier_row)].code;
  if (key.vk == 0) return 0;
  if (key.needs_modifier && modifier == 0 && !single_char_hotkeys) {
    // For the key S without a modifier the name offered is "Ctrl+Alt+S". Both output pointers may
    // be null.
    const std::string offered = std::string(kModifiers[kCtrlAltRow].name) + "+" + std::string(key.name);
    if (warning) *warning = fill_in(txt_res_field(kHotkeyTexts, kHotkeyRefusalField), {key.name, offered});
    if (offered_modifier) *offered_modifier = kCtrlAltRow;
    return -1;
  }
  // The modifier occupies the high byte and the key the low one: Ctrl (0x200) with S (0x53) gives
  // 0x253.
  return static_cast<int>(modifier | static_cast<unsigned>(key.vk));
}

ACTS_MAP acts_map_read() {
  unsigned char bytes[kActsMapBytes + 1] = {};
  ACTS_MAP map;
  // Any other length leaves the defaults in map, so a partly stored layout is never used.
  if (opt_get_raw(kActsMapKey, bytes, sizeof bytes, OPT_ANY) != kActsMapBytes) return map;
  for (int i = 0; i < 3; ++i) map.columns[i] = acts_get_i32(bytes + 4 * i);
  map.width = acts_get_i32(bytes + 12);
  map.height = acts_get_i32(bytes + 16);
  return map;
}

int acts_map_write(const ACTS_MAP& map) {
  unsigned char bytes[kActsMapBytes];
  for (int i = 0; i < 3; ++i) acts_put_i32(bytes + 4 * i, map.columns[i]);
  acts_put_i32(bytes + 12, map.width);
  acts_put_i32(bytes + 16, map.height);
  return opt_set_raw(kActsMapKey, bytes, kActsMapBytes, OPT_ANY);
}

int menu_params_dialog(plat::WindowHandle owner, std::string& first, std::string& second, int, int) {
  ParamsRun run{first, second};
  // Without an owner the main window takes its place.
  const int result = dlg_run_template(kParamsTemplate, owner ? owner : plat::ui().main_window(), &params_proc, &run, 1);
  if (result == plat::IDOK) {
    first = run.first;
    second = run.second;
  }
  return result;
}

void menu_image_preview_paint(plat::Surface2D& surface, const plat::UiRect& client, int image) {
  const int x = client.left + 4, y = client.top + 4;
  // The square is filled even for a negative image, which wipes a picture painted earlier.
  surface.fill_rect({x, y, x + IMAGE_WIDTH, y + IMAGE_HEIGHT}, plat::ui().system_color(plat::COLOR_BTNFACE));
  if (image >= 0) image_list_draw(image, surface, x, y, false, nullptr);
}
