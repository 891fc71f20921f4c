/*
 * Asks a macro statement for the description of a dialog, runs that dialog and writes what the
 * user enters into macro variables. cmd_setvar reads caption, picture path, header and fields into
 * one SETVAR_DESC; show then measures it, and setvar_dlg_proc builds the controls and passes
 * events to the handlers. Field values live in the store behind setvar_kit and are named by entry
 * number, 0 being none, so the kit must be opened before a value is added and closed once the
 * dialog is over. The reading functions return 3 to go on; another result is handed up and ends
 * the statement.
 */
#include "macro/setvar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/containers/barr.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "macro/cmdloop.h"
#include "macro/eval.h"
#include "macro/scanner.h"
#include "macro/value.h"

// Zero until its functions are filled in. cmd_setvar takes a set open as the sign that the kit is
// there, so the other functions have to be filled in with it.
SETVAR_KIT setvar_kit{};

namespace {

constexpr std::int32_t kAlignLeft = 17587, kAlignRight = 17588, kAlignCentre = 17589;
constexpr std::int32_t kKindText = 17571, kKindNumber = 17573, kKindLogical = 17574, kKindSeparator = 17943;
constexpr std::int32_t kOptWidth = 17102, kOptWide = 17117, kOptDefault = 17578, kOptList = 17603,
                       kOptListOnly = 17665, kListCurrent = 17666;
constexpr std::int32_t kButtonSet = 17201;

constexpr int kMaxWidth = 120;
constexpr int kTextLimit = 255, kNumberLimit = 20;
constexpr int kScrollBarWidth = 17;
// Controls that are no field's: the header, the field area's frame, the frame of the kind's name.
constexpr int kIdHeader = 495, kIdArea = 494, kIdKindFrame = 496;

// Stored by size in d.fields and so has to stay plain data. The list's values are not held here:
// list_first is the first store entry, and next_value leads on from there for list_count entries.
struct SETVAR_FIELD {
  char caption[257];
  std::uint8_t kind;
  std::uint8_t width;  // characters, 1..120
  std::uint8_t flags;
  std::int32_t default_value;  // entry of the value store
  std::int32_t list_first, list_count;
  MAC_REF variable;
};

// One per field while the dialog runs.
struct SETVAR_CONTROL {
  int id;
  plat::WindowHandle window;
  std::uint8_t changed;
  // Combo index of the default, -1 when the list does not hold it or there is no list.
  std::int16_t initial_selection;
};

// The numbers the dialog is laid out by, fixed before it is shown.
struct SETVAR_LAYOUT {
  int text_height, digit_width, row_height, pitch;
  int screen_width, screen_height;
  bool picture;
  int visible_rows;
  int button_width;
  int content_width;
  int header_height;
  int area_top, area_height, content_right, area_right;
  int width, height;
  plat::FontHandle font;
};

// One object carries the statement through reading, layout and the running dialog, where it
// arrives as the context pointer. It holds a std::string, so it is value-initialised and must not
// be cleared bytewise.
struct SETVAR_DESC {
  char caption[256];
  char picture[256];
  std::string header;  // lines joined by CR LF
  int header_lines;
  std::uint8_t alignment;  // 0 left, 1 centre, 2 right
  BARR fields;             // SETVAR_FIELD
  SETVAR_CONTROL* controls;
  SETVAR_LAYOUT layout;
  int first_visible;
  // Set with the first change to a field and not cleared; leave uses it to decide whether to ask.
  bool changed;
  // False until build has finished, so that notices from filling the controls do not count as user
  // changes.
  bool tracking;
};

SETVAR_FIELD* field_at(const SETVAR_DESC& d, int i) { return static_cast<SETVAR_FIELD*>(barr_at(&d.fields, i)); }
int field_count(const SETVAR_DESC& d) { return d.fields.count; }

// A keyword's name as the program shows it, without its hot letter.
const char* keyword_name(std::int32_t id) {
  const KEYWORD_RECORD* k = keyword_find(id);
  return k && k->prompt ? k->prompt : "";
}

// --- Reading the statement ---

// A caption or a picture path: a string, or nothing (an empty answer).
int ask_text(int prompt, char* out) {
  // out must hold 256 bytes; a longer answer is cut to 255 characters.
  const int r = req_ask(nullptr, nullptr, txt_load(prompt), 0x202060);
  if (r == REQ_STRING) std::snprintf(out, 256, "%s", req_answer_text());
  else if (r == REQ_EMPTY) out[0] = '\0';
  else return r;
  return 3;
}

// Collects header lines until done. An empty answer means no header, but only as the very first
// answer. An alignment applies to the whole header, and the last one given wins.
int read_header(SETVAR_DESC& d) {
  static constexpr std::int32_t kKeys[] = {kAlignLeft, kAlignRight, kAlignCentre, KW_DONE, IDLIST_END};
  for (bool first = true;; first = false) {
    const int r = req_ask(kKeys, nullptr, txt_load(16151), first ? 0x202420 : 0x202400);
    if (r == REQ_DONE || (r == REQ_EMPTY && first)) return 3;
    if (r == REQ_STRING) {
      // The separator goes before each line but the first: A and B give A, CR LF, B with
      // header_lines 2.
      if (d.header_lines++) d.header += "\r\n";
      d.header += req_answer_text();
    } else if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      d.alignment = id == kAlignRight ? 2 : id == kAlignCentre ? 1 : 0;
    } else {
      return r;
    }
  }
}

int add_number(double x, std::int32_t* index) {
  return setvar_kit.add_value(1, &x, index);
}

// The width option: a whole number 1..120, asked again until given.
int read_width(SETVAR_FIELD& f) {
  // Paired with a call with 0 on each way out; a new return must keep the pair.
  mac_block_counter(1);
  for (;;) {
    const int r = req_ask(nullptr, nullptr, txt_load(16135), REQ_F_NUMBER);
    if (r != REQ_INTEGER) {
      mac_block_counter(0);
      return r;
    }
    const int n = req_answer_short();
    // So 0 and 121 are asked for again and 120 is taken; the limit also keeps the value within the
    // byte of width.
    if (n >= 1 && n <= kMaxWidth) {
      f.width = static_cast<std::uint8_t>(n);
      mac_block_counter(0);
      return 3;
    }
    msg_show(13238, "(1-120)", 0);
    if (cmd_check_break()) {
      mac_block_counter(0);
      return 0;
    }
  }
}

// Separators count as texts here, so their default and variable are handled as texts.
bool numeric(const SETVAR_FIELD& f) { return f.kind == SETVAR_NUMBER || f.kind == SETVAR_LOGICAL; }

// The value just answered (a number or a text) into the store.
int store_answer(const SETVAR_FIELD& f, int r, std::int32_t* index) {
  if (numeric(f)) {
    double x = req_answer_number();
    // Any nonzero logical becomes 1: 5 is stored as 1, 0 stays 0.
    if (f.kind == SETVAR_LOGICAL && x != 0) x = 1;
    return r == REQ_REAL && add_number(x, index);
  }
  return r == REQ_STRING && setvar_kit.add_value(0, req_answer_text(), index);
}

int read_default(SETVAR_FIELD& f) {
  const int r = req_ask(nullptr, nullptr, txt_load(16141), numeric(f) ? REQ_F_REAL | REQ_F_NUMBER : 0x202000);
  if (r != (numeric(f) ? REQ_REAL : REQ_STRING)) return r;
  if (!store_answer(f, r, &f.default_value)) {
    msg_show(13012, nullptr, 0);
    return 0;
  }
  return 3;
}

// Reads values until done. The current keyword marks the value after it: 10, current, 20, 30 gives
// list_count 3, list_first the entry of 10 and default_value that of 20.
int read_list(SETVAR_FIELD& f, bool only) {
  static constexpr std::int32_t kKeys[] = {kListCurrent, IDLIST_END};
  bool next_is_default = false;
  for (;;) {
    const int r = req_ask(kKeys, nullptr, txt_load(16227), numeric(f) ? 0x406 : 0x202400);
    if (r == REQ_DONE) break;
    if (r == REQ_KEYWORD) {
      next_is_default = true;
      continue;
    }
    if (r != (numeric(f) ? REQ_REAL : REQ_STRING)) return r;
    std::int32_t index = 0;
    if (!store_answer(f, r, &index)) {
      msg_show(13012, nullptr, 0);
      return 0;
    }
    if (f.list_count++ == 0) f.list_first = index;
    if (next_is_default) f.default_value = index;
    next_is_default = false;
  }
  // An empty list sets neither flag, and the field gets a plain edit box.
  f.flags = static_cast<std::uint8_t>(f.flags & ~(SETVAR_HAS_LIST | SETVAR_LIST_ONLY));
  if (f.list_count > 0) f.flags |= only ? SETVAR_HAS_LIST | SETVAR_LIST_ONLY : SETVAR_HAS_LIST;
  return 3;
}

// Options until the field's caption; each option is offered once.
int read_options(SETVAR_FIELD& f) {
  bool used_width = false, used_wide = false, used_default = false, used_list = false;
  for (;;) {
    std::int32_t keys[6];
    int n = 0;
    // A logical field becomes a check box, so neither width nor list is offered for it.
    if (f.kind != SETVAR_LOGICAL) {
      if (!used_width) keys[n++] = kOptWidth;
      if (!used_wide) keys[n++] = kOptWide;
    }
    if (!used_default) keys[n++] = kOptDefault;
    if (f.kind != SETVAR_LOGICAL && !used_list) {
      // The two list options share used_list, since a field has one list, either open to typed
      // values or closed.
      keys[n++] = kOptList;
      keys[n++] = kOptListOnly;
    }
    keys[n] = IDLIST_END;
    const int r = req_ask(keys, nullptr, txt_load(16225), REQ_F_STRING | REQ_F_KEYWORD);
    if (r == REQ_STRING) {
      std::snprintf(f.caption, sizeof f.caption, "%s", req_answer_text());
      return 3;
    }
    if (r != REQ_KEYWORD) return r;
    int done = 3;
    switch (inp_answer.chosen_id) {
      case kOptWidth:
        used_width = true;
        done = read_width(f);
        break;
      case kOptWide:
        used_wide = true;
        f.flags |= SETVAR_LIST_WIDE;
        break;
      case kOptDefault:
        used_default = true;
        done = read_default(f);
        break;
      case kOptList:
      case kOptListOnly:
        used_list = true;
        done = read_list(f, inp_answer.chosen_id == kOptListOnly);
        break;
      default: break;
    }
    if (done != 3) return done;
  }
}

// The field's variable, which receives the default at once.
int read_variable(SETVAR_FIELD& f) {
  // Without a given default the first list value serves, and without a list 0 or an empty text.
  if (!f.default_value) {
    int ok = 0;
    if (f.list_count > 0) {
      f.default_value = f.list_first;
      ok = 1;
    } else {
      ok = numeric(f) ? add_number(0, &f.default_value) : setvar_kit.add_value(0, "", &f.default_value);
    }
    if (!ok) {
      msg_show(13012, nullptr, 0);
      return 0;
    }
  }
  const int r = req_ask(nullptr, nullptr, txt_load(16228), REQ_F_VARIABLE);
  if (r != REQ_VARIABLE) return r;
  std::memcpy(&f.variable, inp_answer.data, sizeof f.variable);
  char value[256] = "";
  if (setvar_kit.get_value(f.default_value, value) < 0) return 0;
  // Because the default is stored now, a cancelled dialog leaves the defaults in the variables,
  // and confirm may skip text and number fields that were not changed.
  return mac_store_value(f.variable, numeric(f) ? MAC_NUMBER : MAC_STRING, value) ? 3 : 0;
}

int read_fields(SETVAR_DESC& d) {
  static constexpr std::int32_t kKinds[] = {kKindText, kKindNumber, kKindLogical, kKindSeparator, IDLIST_END};
  for (;;) {
    const int r = req_ask(kKinds, nullptr, txt_load(16226), REQ_F_KEYWORD);
    if (r == REQ_DONE) return 3;
    if (r != REQ_KEYWORD) return r;
    // A fresh record for each field; it is appended once its options and variable were read, so a
    // field broken off halfway leaves nothing in d.fields.
    SETVAR_FIELD f{};
    switch (inp_answer.chosen_id) {
      case kKindText: f.kind = SETVAR_TEXT, f.width = 25; break;
      case kKindNumber: f.kind = SETVAR_NUMBER, f.width = 5; break;
      case kKindLogical: f.kind = SETVAR_LOGICAL, f.width = 1; break;
      default: f.kind = SETVAR_SEPARATOR, f.width = 5; break;
    }
    int done = read_options(f);
    if (done == 3) done = read_variable(f);
    if (done != 3) return done;
    if (!barr_append(&d.fields, &f)) {
      msg_show(13012, nullptr, 0);
      return 0;
    }
  }
}

// --- Building the dialog ---

int text_width(plat::FontHandle font, const char* text) {
  int cx = 0, cy = 0;
  plat::ui().text_size(font, text, &cx, &cy);
  return cx;
}

int list_width(SETVAR_DESC& d, const SETVAR_FIELD& f) {
  return setvar_kit.widest_value(d.layout.font, f.list_first, f.list_count);
}

// The value box of a text or number field: its width.
int value_box_width(SETVAR_DESC& d, const SETVAR_FIELD& f) {
  const SETVAR_LAYOUT& l = d.layout;
  const int most = l.screen_width * 3 / 4;
  if (f.kind == SETVAR_TEXT && (f.flags & SETVAR_HAS_LIST) && (f.flags & SETVAR_LIST_WIDE))
    return std::min(list_width(d, f) + kScrollBarWidth + 4, most);
  // With width 25 and a digit 7 wide this gives 27 * 7 + 4 = 193, and a list adds 17 + 4 to make
  // 214. The limit of three quarters of the screen applies before that addition.
  int w = std::min((f.width + 2) * l.digit_width + 4, most);
  if (f.flags & SETVAR_HAS_LIST) w += kScrollBarWidth + 4;
  return w;
}

// Fixes the sizes before the dialog exists. build and build_row read them without changing them,
// so a margin altered here has to match the rectangles there.
void lay_out(SETVAR_DESC& d) {
  SETVAR_LAYOUT& l = d.layout;
  plat::UiBackend& ui = plat::ui();
  l.font = ui.dialog_font();
  ui.text_size(l.font, "9", &l.digit_width, &l.text_height);
  l.row_height = l.text_height + 4;
  l.pitch = l.text_height + 12;
  const plat::DisplayCaps screen = ui.display_caps();
  l.screen_width = screen.width;
  l.screen_height = screen.height;
  // A path to a missing file lays the dialog out as if no picture had been given.
  l.picture = d.picture[0] && file_exists(d.picture, 0);
  const int n = field_count(d);
  l.visible_rows = setvar_visible_rows(l.screen_height, l.text_height, l.picture, n);
  l.button_width = std::max(text_width(l.font, keyword_name(kButtonSet)), text_width(l.font, keyword_name(KW_CANCEL))) + 20;

  // Room at least for the buttons and the kind's name below the fields.
  int content = 2 * l.button_width + 2 * 15 + 90;
  for (int i = 0; i < n; ++i) {
    const SETVAR_FIELD& f = *field_at(d, i);
    if (numeric(f))
      content = std::max(content, (f.width + 1) * l.digit_width + text_width(l.font, f.caption) + kScrollBarWidth + 13);
    else if (f.kind == SETVAR_TEXT && (f.flags & SETVAR_HAS_LIST))
      content = std::max(content, std::min(list_width(d, f) + kScrollBarWidth + 4, l.screen_width * 3 / 4));
  }
  l.content_width = std::min(content, l.screen_width - 50);

  l.header_height = d.header_lines * l.text_height;
  // Two header lines of 16 give 4 + 32 + 12 = 48; without a header the area starts at 8.
  l.area_top = d.header_lines ? 4 + l.header_height + 12 : 8;
  l.area_height = l.visible_rows * l.pitch + 8;
  l.content_right = 10 + l.content_width;
  l.area_right = l.content_right + 5 + (n > l.visible_rows ? kScrollBarWidth : 0);
  // The picture is 260 high, so with few rows it, not the field area, decides where the buttons
  // go; build works out the same position again.
  const int bottom = std::max(l.area_top + l.area_height, l.picture ? l.area_top + 260 : 0) + 10;
  // 275 is the gap of 10, the picture's 260 and a margin of 5.
  l.width = l.area_right + (l.picture ? 275 : 10);
  l.height = bottom + l.text_height + 10 + 8;
}

plat::WindowHandle add(plat::WindowHandle dialog, plat::UiControlClass kind, int id, const plat::UiRect& rect,
                       const std::string& text = "", unsigned style = 0) {
  return plat::ui().dialog_add_control(dialog, {kind, id, rect, text, style});
}

// The row of field i: caption and value box, check box or line. False when a
// control cannot be made.
bool build_row(SETVAR_DESC& d, plat::WindowHandle dialog, int i) {
  using K = plat::UiControlClass;
  plat::UiBackend& ui = plat::ui();
  const SETVAR_LAYOUT& l = d.layout;
  const SETVAR_FIELD& f = *field_at(d, i);
  SETVAR_CONTROL& c = d.controls[i];
  // Rows past the visible ones are made above the dialog's top edge, out of sight, until
  // scroll_rows brings them in.
  const int y = i < l.visible_rows ? l.area_top + 4 + i * l.pitch : -10 * l.row_height;
  // Two ids per field: with i = 3 the value control gets SETVAR_ID_FIRST + 6 and the caption
  // SETVAR_ID_FIRST + 7; field_of reverses this.
  c.id = SETVAR_ID_FIRST + 2 * i;
  c.initial_selection = -1;
  plat::UiRect box{};
  if (f.kind == SETVAR_LOGICAL || f.kind == SETVAR_SEPARATOR) {
    const bool line = f.kind == SETVAR_SEPARATOR;
    box = line ? plat::UiRect{5, y + l.row_height / 2, l.content_right, y + l.row_height / 2 + 2}
               : plat::UiRect{10, y, l.content_right, y + l.row_height};
    c.window = add(dialog, line ? K::EtchedLine : K::CheckBox, c.id, box, line ? "" : f.caption,
                   line ? 0u : unsigned{plat::UI_TAB_STOP});
    if (!c.window) return false;
    char value[256] = "";
    if (!line && setvar_kit.get_value(f.default_value, value) == 8) {
      double x = 0;
      std::memcpy(&x, value, 8);
      ui.check_set(c.window, x != 0 ? 1 : 0);
    }
    setvar_kit.set_row(i, 0, nullptr, c.id, box);
  } else {
    const int w = value_box_width(d, f);
    box = {l.content_right - w, y, l.content_right, y + l.row_height};
    // The caption gets what the value box leaves, less margins, and no negative width when the box
    // takes the whole row.
    const int room = std::max(0, box.left - 4 - 10);
    const plat::UiRect label{10, y + 2, 10 + std::min(text_width(l.font, f.caption), room), y + 2 + l.row_height};
    if (!add(dialog, K::Static, c.id + 1, label, f.caption)) return false;
    const bool list = f.flags & SETVAR_HAS_LIST;
    const unsigned style = plat::UI_TAB_STOP | ((f.flags & SETVAR_LIST_ONLY) ? unsigned{plat::UI_DROP_LIST} : 0u);
    c.window = add(dialog, list ? K::Combo : K::Edit, c.id, box, "", style);
    if (!c.window) return false;
    char text[256];
    setvar_kit.value_text(f.default_value, text, 0);
    if (list) {
      std::int32_t n = f.list_first;
      for (int k = 0; k < f.list_count && n > 0; ++k, n = setvar_kit.next_value(n)) {
        char item[256];
        const int at = ui.combo_add(c.window, setvar_kit.value_text(n, item, 0));
        // The store entry travels with the item, so number_of can fetch the value behind the shown
        // text.
        ui.combo_set_data(c.window, at, n);
        if (n == f.default_value) c.initial_selection = static_cast<std::int16_t>(at);
      }
      ui.combo_select(c.window, c.initial_selection);
    }
    // Comes after the selection, so that a default missing from an open list is shown too.
    ui.window_set_text(c.window, text);
    setvar_kit.set_row(i, c.id + 1, &label, c.id, box);
  }
  return true;
}

bool build(SETVAR_DESC& d, plat::WindowHandle dialog) {
  using K = plat::UiControlClass;
  plat::UiBackend& ui = plat::ui();
  const SETVAR_LAYOUT& l = d.layout;
  const int n = field_count(d);
  // The kit's rows must exist before build_row fills them through set_row.
  if (!setvar_kit.make_rows(n, l.visible_rows, l.pitch, l.area_top + 4)) return false;
  if (d.header_lines) {
    const unsigned align = d.alignment == 1   ? unsigned{plat::UI_ALIGN_CENTER}
                           : d.alignment == 2 ? unsigned{plat::UI_ALIGN_RIGHT}
                                              : 0u;
    const int w = l.content_width + (l.picture ? 265 : 0);
    if (!add(dialog, K::Static, kIdHeader, {5, 4, 5 + w, 4 + l.header_height}, d.header, align)) return false;
  }
  for (int i = 0; i < n; ++i)
    if (!build_row(d, dialog, i)) return false;
  const plat::UiRect area{5, l.area_top, l.area_right, l.area_top + l.area_height};
  if (!add(dialog, K::SunkenFrame, kIdArea, area)) return false;
  if (n > l.visible_rows) {
    const plat::WindowHandle bar = add(dialog, K::ScrollBar, SETVAR_ID_SCROLL,
                                       {l.area_right - kScrollBarWidth, area.top, l.area_right, area.bottom},
                                       "", plat::UI_VERTICAL);
    if (!bar) return false;
    // With 12 fields and 8 rows the range is 0 to 11 with a page of 8; scroll_to then allows 4 at
    // most as the first row.
    ui.scroll_set_range(bar, 0, n - 1, l.visible_rows);
    ui.scroll_set_pos(bar, 0);
  }
  const int y = std::max(area.bottom, l.picture ? l.area_top + 260 : 0) + 10;
  const int h = l.text_height + 10;
  if (!add(dialog, K::SunkenFrame, kIdKindFrame, {l.area_right - 90, y, l.area_right, y + h}) ||
      !add(dialog, K::Static, SETVAR_ID_KIND, {l.area_right - 88, y + 2, l.area_right - 2, y + h - 2}))
    return false;
  const int bw = l.button_width;
  const plat::WindowHandle ok =
      add(dialog, K::Button, SETVAR_ID_OK, {5, y, 5 + bw, y + h}, txt_load(kButtonSet), plat::UI_TAB_STOP);
  if (!ok || !add(dialog, K::Button, SETVAR_ID_CANCEL, {5 + bw + 15, y, 5 + 2 * bw + 15, y + h},
                  txt_load(KW_CANCEL), plat::UI_TAB_STOP))
    return false;
  if (l.picture) {
    const plat::WindowHandle box =
        add(dialog, K::Picture, SETVAR_ID_PICTURE, {l.area_right + 10, l.area_top, l.area_right + 270, l.area_top + 260});
    if (!box) return false;
    setvar_kit.paint_picture(box);
  }
  ui.window_focus(ok);
  d.tracking = true;
  return true;
}

// --- Running ---

void scroll_to(SETVAR_DESC& d, plat::WindowHandle dialog, int first) {
  const int last = std::max(0, field_count(d) - d.layout.visible_rows);
  first = std::clamp(first, 0, last);
  setvar_kit.scroll_rows(dialog, first);
  d.first_visible = first;
  if (plat::WindowHandle bar = plat::ui().dialog_item(dialog, SETVAR_ID_SCROLL)) plat::ui().scroll_set_pos(bar, first);
}

void field_focused(SETVAR_DESC& d, plat::WindowHandle dialog, int id) {
  const int i = setvar_kit.focus_row(id);
  if (i < 0 || i >= field_count(d)) return;
  // Indexed by kind, so text, number and logical have to stay 0, 1 and 2; a higher kind shows an
  // empty name.
  static constexpr std::int32_t kNames[] = {kKindText, kKindNumber, kKindLogical};
  const std::uint8_t kind = field_at(d, i)->kind;
  if (plat::WindowHandle name = plat::ui().dialog_item(dialog, SETVAR_ID_KIND))
    plat::ui().window_set_text(name, kind <= SETVAR_LOGICAL ? keyword_name(kNames[kind]) : "");
  const int visible = d.layout.visible_rows;
  // Scrolls just far enough: with rows 0 to 7 shown, focus on field 9 makes 2 the first row.
  if (i < d.first_visible) scroll_to(d, dialog, i);
  else if (i >= d.first_visible + visible) scroll_to(d, dialog, i - visible + 1);
}

// The index of the field whose control has this id, -1 none.
int field_of(const SETVAR_DESC& d, int id) {
  const int i = (id - SETVAR_ID_FIRST) / 2;
  // Offset 6 from the first id is field 3, while offset 7 is that field's caption and gives -1.
  return id >= SETVAR_ID_FIRST && (id - SETVAR_ID_FIRST) % 2 == 0 && i < field_count(d) ? i : -1;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// A number field's text as a number: a list entry the user picked, else an expression.
bool number_of(SETVAR_DESC& d, int i, const std::string& text, double* out) {
  plat::UiBackend& ui = plat::ui();
  const SETVAR_CONTROL& c = d.controls[i];
  // A picked list item takes its value from the store, so the result does not depend on how the
  // number was formatted for display. Text typed over the item no longer equals it and goes to the
  // evaluator.
  if (field_at(d, i)->flags & SETVAR_HAS_LIST) {
    const int k = ui.combo_selection(c.window);
    char item[256];
    const auto n = static_cast<std::int32_t>(k >= 0 ? ui.combo_data(c.window, k) : 0);
    if (n > 0 && text == setvar_kit.value_text(n, item, 0)) {
      char value[256];
      if (setvar_kit.get_value(n, value) != 8) return false;
      std::memcpy(out, value, 8);
      return true;
    }
  }
  return mac_eval_number(text.c_str(), out, 0) != 0;
}

// The text of a field's value box, no longer than the box takes.
std::string box_text(const SETVAR_DESC& d, int i) {
  std::string s = plat::ui().window_text(d.controls[i].window);
  const std::size_t limit = field_at(d, i)->kind == SETVAR_NUMBER ? kNumberLimit : kTextLimit;
  if (s.size() > limit) s.resize(limit);
  return s;
}

// Works in two passes. The first tests the changed number fields before anything is stored, so a
// bad expression gets the focus, the dialog stays open and the variables are left alone. The
// second stores; a failure there ends the dialog with 0, and variables stored before it keep their
// new values.
void confirm(SETVAR_DESC& d, plat::WindowHandle dialog) {
  plat::UiBackend& ui = plat::ui();
  const int n = field_count(d);
  for (int i = 0; i < n; ++i) {
    if (field_at(d, i)->kind != SETVAR_NUMBER || !d.controls[i].changed) continue;
    const std::string text = box_text(d, i);
    double x = 0;
    if (!blank(text) && !number_of(d, i, text, &x)) {
      ui.window_focus(d.controls[i].window);
      return;
    }
  }
  for (int i = 0; i < n; ++i) {
    const SETVAR_FIELD& f = *field_at(d, i);
    const SETVAR_CONTROL& c = d.controls[i];
    int ok = 1;
    if (f.kind == SETVAR_TEXT && c.changed) {
      ok = mac_store_value(f.variable, MAC_STRING, box_text(d, i).c_str());
    } else if (f.kind == SETVAR_NUMBER && c.changed) {
      const std::string text = box_text(d, i);
      double x = 0;
      // A number box left blank keeps the variable's present value.
      if (!blank(text)) ok = number_of(d, i, text, &x) && mac_store_value(f.variable, MAC_NUMBER, &x);
    } else if (f.kind == SETVAR_LOGICAL) {
      // Stored whether or not it was changed; only state 1 counts as set.
      const double x = ui.check_state(c.window) == 1 ? 1 : 0;
      ok = mac_store_value(f.variable, MAC_NUMBER, &x);
    }
    if (!ok) {
      ui.dialog_end(dialog, 0);
      return;
    }
  }
  ui.dialog_end(dialog, 1);
}

void command(SETVAR_DESC& d, plat::WindowHandle dialog, int id, int code) {
  if (id == SETVAR_ID_OK) {
    confirm(d, dialog);
    return;
  }
  if (id == SETVAR_ID_CANCEL) {
    plat::ui().dialog_end(dialog, 0);
    return;
  }
  const int i = field_of(d, id);
  if (i < 0 || !d.tracking) return;
  SETVAR_CONTROL& c = d.controls[i];
  // A pick back to the item first shown changes nothing.
  if (code == plat::UI_SELECTED && plat::ui().combo_selection(c.window) == c.initial_selection) return;
  // Once set the mark stays, even if the user types the old value back.
  c.changed = 1;
  d.changed = true;
}

// Enter: a button with the focus is pressed; else the focus goes on to the
// next field that takes it, after the last to the first.
void enter(SETVAR_DESC& d, plat::WindowHandle dialog) {
  plat::UiBackend& ui = plat::ui();
  const int focus = ui.dialog_focus(dialog);
  if (focus == SETVAR_ID_OK || focus == SETVAR_ID_CANCEL) {
    command(d, dialog, focus, plat::UI_CLICKED);
    return;
  }
  const int n = field_count(d);
  const int from = field_of(d, focus);
  for (int step = 1; step <= n; ++step) {
    // With four fields and the focus on the last, (3 + 1) % 4 gives 0; focus outside the fields
    // counts as -1 and starts at 0 too.
    const int i = ((from < 0 ? -1 : from) + step) % n;
    if (field_at(d, i)->kind == SETVAR_SEPARATOR) continue;
    ui.window_focus(d.controls[i].window);
    return;
  }
  // Reached when there are no fields or only separators.
  command(d, dialog, SETVAR_ID_OK, plat::UI_CLICKED);
}

void leave(SETVAR_DESC& d, plat::WindowHandle dialog) {
  if (!d.changed) {
    plat::ui().dialog_end(dialog, 0);
    return;
  }
  switch (setvar_kit.ask_save(dialog)) {
    case 0: confirm(d, dialog); break;
    case 1: plat::ui().dialog_end(dialog, 0); break;
    default: break;  // the question cancelled: the dialog stays
  }
}

int show(SETVAR_DESC& d) {
  lay_out(d);
  const int n = field_count(d);
  if (n > 0) {
    d.controls = static_cast<SETVAR_CONTROL*>(VMalloc(n * static_cast<std::int32_t>(sizeof(SETVAR_CONTROL))));
    // Zeroed so that the changed marks start clear; with no fields controls stays null.
    std::memset(d.controls, 0, sizeof(SETVAR_CONTROL) * static_cast<std::size_t>(n));
  }
  plat::UiDialog dialog;
  dialog.caption = d.caption;
  dialog.width = d.layout.width;
  dialog.height = d.layout.height;
  dialog.font = d.layout.font;
  const int result = plat::ui().run_dialog(plat::ui().main_window(), dialog, &setvar_dlg_proc, &d);
  // Freed only after run_dialog returns, since the handlers use the controls until then.
  if (d.controls) VFree(d.controls);
  d.controls = nullptr;
  return result == 1 ? 1 : 0;
}

}  // namespace

// Text 16 high gives a pitch of 28: with a picture that makes (242 - 16) / 28 = 8 rows, without
// one on a screen 768 high 768 / 28 - 10 = 17. Five fields bring either down to 5, and no fields
// give 0. The pitch must match the one lay_out places the rows by.
int setvar_visible_rows(int screen_height, int text_height, int with_picture, int fields) {
  const int pitch = text_height + 12;
  const int rows = with_picture ? (242 - text_height) / pitch : screen_height / pitch - 10;
  // However small the screen, one row shows; the scroll bar reaches the rest.
  return std::min(std::max(rows, 1), std::max(fields, 0));
}

void setvar_dlg_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& message, void* context) {
  SETVAR_DESC& d = *static_cast<SETVAR_DESC*>(context);
  switch (message.event) {
    case plat::UiDialogEvent::Create:
      // A control that cannot be made ends the dialog with 0, the same result as cancelling.
      if (!build(d, dialog)) plat::ui().dialog_end(dialog, 0);
      break;
    case plat::UiDialogEvent::Command: command(d, dialog, message.id, message.code); break;
    case plat::UiDialogEvent::Focus: field_focused(d, dialog, message.id); break;
    case plat::UiDialogEvent::Scroll:
      if (message.id == SETVAR_ID_SCROLL) scroll_to(d, dialog, message.code);
      break;
    case plat::UiDialogEvent::Enter: enter(d, dialog); break;
    case plat::UiDialogEvent::Esc:
    case plat::UiDialogEvent::Close: leave(d, dialog); break;
  }
}

int cmd_setvar() {
  if (!setvar_kit.open) {
    msg_show(5367, "setvar", 0);
    return 0;
  }
  SETVAR_DESC d{};
  int r = ask_text(16207, d.caption);
  if (r == 3) r = ask_text(16210, d.picture);
  if (r != 3) return r;
  // Opened before the fields are read, since reading them adds values to the store. Later ways out
  // close it again, this one even when only the array failed.
  if (!setvar_kit.open(d.picture) || !barr_init(&d.fields, sizeof(SETVAR_FIELD))) {
    msg_show(13012, nullptr, 0);
    if (setvar_kit.close) setvar_kit.close();
    return 0;
  }
  r = read_header(d);
  if (r == 3) r = read_fields(d);
  if (r == 3) {
    // A cancelled dialog is still a finished statement: r stays 3, and the output value tells 1
    // for confirmed or 0 for cancelled.
    const double result = show(d);
    mac_store_output_value(MAC_NUMBER, &result);
  }
  barr_free(&d.fields);
  setvar_kit.close();
  return r;
}
