/*
 * Runs a modal form made at run time from the caller's records, a row being a text, a number or a
 * check box, and writes the answers back into those records. recdlg_run copies the records into an
 * FdState, points g_fd at it and starts the dialog; fielddlg_proc builds the controls on
 * WM_INITDIALOG and routes the later messages. A hook on the row controls turns focus changes and
 * Enter into scrolling, number checks and row moves. fielddlg_store carries values from controls
 * to records, for OK, for the question on leaving and before the change callback. The helpers work
 * on g_fd, so they need a running dialog.
 */
#include "ui/dialogs/fielddlg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/files/filetest.h"
#include "core/msg/lang_text.h"
#include "core/text/numbers/numtext.h"
#include "macro/eval.h"
#include "platform/ui/keys.h"
#include "platform/ui/tmpl_more.h"
#include "ui/dialogs/attrdlg.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/recdlg.h"
#include "ui/dialogs/textext.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"

namespace {

constexpr int kScrollBar = 17;  // a vertical scroll bar's width
constexpr int kPictureWidth = 320, kPictureHeight = 240;
// Posted by the dialog to itself, so the work starts after the focus change or list notification
// that caused it has finished.
constexpr unsigned kRowFocused = plat::WM_USER + 1, kRefresh = plat::WM_USER + 2, kRefocus = plat::WM_USER + 3;
// Used twice: as the typing limit of the controls and as the cut fd_text_of makes when it reads
// them back.
constexpr std::size_t kTextLimit = 255, kNumberLimit = 20;
// The frames and the description: ids of their own, below the rows'.
constexpr int kFdFrame = 496, kFdKindBox = 495, kFdDescription = 494;

// A field as the dialog keeps it: the caller's record copied, its values and
// the current one.
struct FdField {
  std::string label;
  std::uint8_t kind = FIELDDLG_TEXT, width = 0;
  std::uint32_t flags = 0;
  std::vector<std::string> texts;  // kind 0
  std::vector<double> numbers;     // kinds 1 and 2
  // An index into texts or numbers. It is -1 only while fd_field_of is at work; a finished field
  // has at least one value and a valid index.
  int current = -1;
  // An index into the caller's array. It differs from the row number as soon as a hidden record
  // comes before this one.
  int item = 0;                    // the caller's record
  int measured = -1;               // pixels; -1 not yet
  int count() const { return kind == FIELDDLG_TEXT ? int(texts.size()) : int(numbers.size()); }
};

// The rectangles follow the controls as they scroll, so fd_scroll can take x, width and height
// from them.
struct FdRow {
  plat::UiRect value{}, label{}, side{}, more{};
  bool has_label = false, has_side = false, has_more = false;
  // Set by the first edit, pick or click and kept until the dialog ends. For texts and numbers
  // fielddlg_store writes the result only when this is set.
  bool modified = false;
  int selection = -1;
};

// Lives on the stack of recdlg_run for one run. The items pointer is the caller's own array,
// written during the run as well as at its end.
struct FdState {
  std::string caption, picture, description;
  int alignment = 0;
  FIELDDLG_ITEM* items = nullptr;
  FieldDlgChange on_change = nullptr;
  FieldDlgMeasure on_measure = nullptr;
  std::vector<FdField> fields;
  std::vector<FdRow> rows;
  plat::FontHandle font = nullptr;
  // cw and ch are the size of a "9" in the dialog font, pitch is the distance between rows, first
  // is the row shown at the top and top is that row's y.
  int cw = 0, ch = 0, pitch = 0, visible = 0, first = 0, top = 0, focused = -1;
  int screen_w = 0, screen_h = 0;
  // While initialised is false, notifications from the value controls are ignored, so filling them
  // by code does not count as a change by the user.
  bool has_picture = false, changed = false, initialised = false;
  bool any_side = false, any_more = false, any_notify = false, any_dynamic = false;
  plat::UiRect picture_rect{};
  plat::TmplDialog* dialog = nullptr;
  // While the right button is held the dialog sits out of the way, here
  // is where it was.
  bool shrunk = false;
  plat::UiRect place{};
};
// The innermost running dialog, or null. recdlg_run puts the previous pointer back, so runs can
// nest.
FdState* g_fd = nullptr;

int fd_text_width(const std::string& text, plat::FontHandle font) {
  int w = 0, h = 0;
  text_extent_in_font(text.c_str(), font, &w, &h);
  return w;
}
// Handed to the caller's measuring callback. The pointer it passes through is a font handle,
// whatever the parameter's name suggests.
int fd_measure_text(const char* text, void* dc) {
  return fd_text_width(text ? text : "", static_cast<plat::FontHandle>(dc));
}
// Drops the ampersands, which mark the access key in a caption, so that they do not add to the
// measured width of a button.
std::string fd_plain(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out;
}
// Takes off blanks and tabs at both ends, inner ones stay. A text of nothing else becomes empty,
// which the callers treat as no value.
std::string fd_trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}
std::string fd_number_text(double x) {
  char out[TEXT_NUMBER_SIZE];
  return recdlg_number_text(x, out, 0);
}
std::string fd_value_text(const FdField& f, int k) {
  if (k < 0 || k >= f.count()) return {};
  return f.kind == FIELDDLG_TEXT ? f.texts[std::size_t(k)] : fd_number_text(f.numbers[std::size_t(k)]);
}

// A row owns four consecutive ids: value, label, side check box and the "..." button. fd_row_of
// divides by 4 to get back, so an offset of 6 from the first id is row 1, its side check box. A
// fifth control in a row would need both places changed.
int value_id(int row) { return fielddlg_value_id(row); }
int label_id(int row) { return fielddlg_value_id(row) + 1; }
int side_id(int row) { return fielddlg_value_id(row) + 2; }
int more_id(int row) { return fielddlg_value_id(row) + 3; }
// The row a control of the rows belongs to, -1 none.
int fd_row_of(int id) {
  if (!g_fd || id < FIELDDLG_FIRST_ID) return -1;
  const int row = (id - FIELDDLG_FIRST_ID) / 4;
  return row < int(g_fd->fields.size()) ? row : -1;
}

// The field of a caller's record, as the dialog starts (or rebuilds) it.
FdField fd_field_of(const FIELDDLG_ITEM& it, int index) {
  FdField f;
  f.label = it.label;
  // An unknown kind is treated as text. This also keeps the index into the three default widths in
  // range.
  f.kind = it.kind <= FIELDDLG_CHECK ? it.kind : std::uint8_t{FIELDDLG_TEXT};
  static constexpr std::uint8_t kDefaultWidth[3] = {15, 5, 1};
  f.width = it.width ? it.width : kDefaultWidth[f.kind];
  // These two flags are worked out below from the values and the default position, so what the
  // caller set in them is dropped.
  f.flags = it.flags & ~(FIELDDLG_HAS_LIST | FIELDDLG_PICK_ONLY);
  f.item = index;
  // The values are an array of pointers closed by a null one, to characters for texts and to
  // doubles for the other kinds. A null array gives no values.
  for (const void* const* v = it.values; v && *v; ++v) {
    if (f.kind == FIELDDLG_TEXT) f.texts.emplace_back(static_cast<const char*>(*v));
    else f.numbers.push_back(*static_cast<const double*>(*v));
  }
  // This has to come before the default value is added: a record with nothing but a default then
  // holds one value yet gets a plain edit control and not a list.
  if (f.count() > 0) f.flags |= FIELDDLG_HAS_LIST;
  // The position counts from 1 and 0 means none: 3 of 5 values gives index 2. A position past the
  // end leaves current at -1, and the default value is tried next.
  if (it.default_position > 0 && it.default_position <= f.count()) f.current = it.default_position - 1;
  if (it.default_position > 0 && !(f.flags & FIELDDLG_UNDEFINED)) f.flags |= FIELDDLG_PICK_ONLY;
  // A default value not among the values is appended and becomes current. With "A" and "B", a
  // default of "B" gives 1, while "C" gives 2 and is then pushed to that place. The index is taken
  // before the push, which may invalidate the iterator. The match is exact, letter case included.
  if (f.current < 0 && !(f.flags & FIELDDLG_UNDEFINED) && it.default_value) {
    if (f.kind == FIELDDLG_TEXT) {
      const std::string v = static_cast<const char*>(it.default_value);
      const auto at = std::find(f.texts.begin(), f.texts.end(), v);
      f.current = int(at - f.texts.begin());
      if (at == f.texts.end()) f.texts.push_back(v);
    } else {
      const double v = *static_cast<const double*>(it.default_value);
      const auto at = std::find(f.numbers.begin(), f.numbers.end(), v);
      f.current = int(at - f.numbers.begin());
      if (at == f.numbers.end()) f.numbers.push_back(v);
    }
  }
  // The last resort is the first value, or an empty text or 0 when there is none. Later code
  // indexes by current without checking because of this.
  if (f.current < 0) {
    if (f.count() == 0) {
      if (f.kind == FIELDDLG_TEXT) f.texts.emplace_back();
      else f.numbers.push_back(0.0);
    }
    f.current = 0;
  }
  return f;
}

// The pixels of a field's values (computed once): the measuring callback's
// answer for a dynamic field, else the widest value; 30 for none, at most
// half the screen.
int fd_measured(FdState& s, FdField& f) {
  if (f.measured >= 0) return f.measured;
  int w = -1;
  // A negative answer from the callback means it has no opinion, and the values are measured
  // instead. An answer of 0 ends up as 30.
  if ((f.flags & FIELDDLG_DYNAMIC) && s.on_measure) w = s.on_measure(s.items, f.item, &fd_measure_text, s.font);
  if (w < 0) {
    w = 0;
    for (int k = 0; k < f.count(); ++k) w = std::max(w, fd_text_width(fd_value_text(f, k), s.font));
  }
  if (w == 0) w = 30;
  f.measured = std::min(w, s.screen_w / 2);
  return f.measured;
}

// ---- layout ----

struct FdLayout {
  int H = 0, R = 0, side_col = 0, more_col = 0, sbw = 0, bw = 0, W = 0, right = 0, most = 0;
};

// Works out the shared measures before a control exists. The width is that of the neediest row
// plus the side columns, raised to fit both buttons and then cut to the screen; the cut comes last
// so the screen wins.
FdLayout fd_measure(FdState& s) {
  FdLayout l;
  l.H = s.ch + 4;
  // The number of line heights a drop-down list may take, about 45% of the screen. At a height of
  // 1080 and ch 16, H is 20 and 486 / 20 gives 24.
  l.R = std::max(1, int(s.screen_h * 0.45 / l.H));
  l.side_col = s.any_side ? l.H + 2 : 0;
  l.more_col = s.any_more ? l.H + 2 : 0;
  l.sbw = kScrollBar + 4;
  l.most = s.screen_w * 3 / 4;
  l.bw = std::max(fd_text_width(fd_plain(txt_load(17201)), s.font), fd_text_width(fd_plain(txt_load(17001)), s.font)) + 20;
  int W = 0;
  for (FdField& f : s.fields) {
    int need = (f.width + 1) * s.cw + fd_text_width(f.label, s.font) + l.sbw + 9;
    // The room for a scroll bar, 21 pixels, is already in the sum, so it is taken off the measured
    // width here. A measured width of 200 adds 179.
    if (f.kind == FIELDDLG_TEXT && (f.flags & FIELDDLG_HAS_LIST)) need += std::min(fd_measured(s, f) - l.sbw, l.most);
    W = std::max(W, need);
  }
  W += l.side_col + l.more_col;
  W = std::max(W, 2 * l.bw + 120);
  W = std::min(W, s.screen_w - 50);
  if (s.has_picture) W = std::min(W, s.screen_w - 370);
  l.W = W;
  l.right = W + 10;
  return l;
}

// Uses the font in g_fd, so fd_build must fetch that before the first call. A false return is
// passed up and ends the dialog.
bool fd_add(plat::TmplDialog& d, plat::TmplClass cls, int id, unsigned style, const plat::UiRect& r,
            const std::string& text) {
  plat::TmplControl c;
  c.cls = cls, c.id = id, c.style = style | plat::WS_VISIBLE, c.rect = r, c.text = text;
  c.name = "field" + std::to_string(id);
  if (!d.add_control(c)) return false;
  d.set_font(id, g_fd->font);
  return true;
}

std::intptr_t fd_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context);
void* fd_hook_context(int id);

// The value control's width: a combo box, an edit, or a check box.
int fd_value_width(FdState& s, const FdLayout& l, FdField& f) {
  // A check box carries its label itself, so it takes the whole row up to the side columns.
  if (f.kind == FIELDDLG_CHECK) return l.W - l.side_col - l.more_col - 5;
  int w = 0;
  if (f.flags & FIELDDLG_HAS_LIST) {
    w = (f.kind == FIELDDLG_TEXT && (f.flags & FIELDDLG_LIST_WIDE)) ? fd_measured(s, f) + l.sbw + 4
                                                                    : (f.width + 2) * s.cw + l.sbw + 4;
  } else {
    w = (f.width + 2) * s.cw + 4;
  }
  return std::min(w, l.W - 40);
}

// Fills a value control from its field (list, selection, text).
void fd_load_value(plat::TmplDialog& d, int row) {
  FdField& f = g_fd->fields[std::size_t(row)];
  const int id = value_id(row);
  const bool undefined = f.flags & FIELDDLG_UNDEFINED;
  if (f.kind == FIELDDLG_CHECK) {
    // The number is cut to an integer first, so 1.9 counts as checked and 0.5 does not.
    const int on = f.count() > 0 && int(f.numbers[std::size_t(f.current)]) == 1;
    d.set_check(id, undefined ? 2 : on);
    return;
  }
  if (f.flags & FIELDDLG_HAS_LIST) {
    d.list_reset(id);
    for (int k = 0; k < f.count(); ++k) d.list_add(id, fd_value_text(f, k).c_str());
    d.list_select(id, undefined ? -1 : f.current);
    g_fd->rows[std::size_t(row)].selection = undefined ? -1 : f.current;
    // A pick-only list shows its selection by itself; one that can be typed in gets its text set
    // as well.
    if (!(f.flags & FIELDDLG_PICK_ONLY)) d.set_text(id, undefined ? "" : fd_value_text(f, f.current).c_str());
    return;
  }
  d.set_text(id, undefined ? "" : fd_value_text(f, f.current).c_str());
}

// The side check box decides whether the value may be edited.
void fd_side_enable(plat::TmplDialog& d, int row) {
  const FdField& f = g_fd->fields[std::size_t(row)];
  if (!(f.flags & FIELDDLG_SIDE_CHECK)) return;
  // Read from the caller's record and not from the copied flags, so a change made there by the
  // callback is seen.
  const bool off = g_fd->items[f.item].flags & FIELDDLG_VALUE_OFF;
  d.enable(value_id(row), d.check(side_id(row)) == 1 && !off);
}

// Makes the controls of one row at height y and records their rectangles. Returns false as soon as
// one cannot be added.
bool fd_make_row(plat::TmplDialog& d, const FdLayout& l, int row, int y) {
  FdState& s = *g_fd;
  FdField& f = s.fields[std::size_t(row)];
  FdRow& r = s.rows[std::size_t(row)];
  const int cols = l.side_col + l.more_col;
  const int w = fd_value_width(s, l, f);
  const unsigned group = row == 0 ? unsigned{plat::WS_GROUP} : 0u;
  if (f.kind == FIELDDLG_CHECK) {
    const unsigned kind = (f.flags & FIELDDLG_UNDEFINED) ? plat::BS_AUTO3STATE : plat::BS_AUTOCHECKBOX;
    r.value = {10, y, 10 + w, y + l.H};
    if (!fd_add(d, plat::TmplClass::Button, value_id(row), kind | plat::WS_TABSTOP | group, r.value, f.label)) return false;
  } else {
    // share is the width set aside for the value; the label gets what is left. For a number with
    // width 5 and cw 8, share is 6 * 8 + 21 + 4 = 73. Since numbers get the 21 back, a right edge
    // of 310 leaves the label at most 310 - 73 - 20 + 21 = 238 pixels.
    int share = 0;
    if (f.kind == FIELDDLG_NUMBER) share = (f.width + 1) * s.cw + l.sbw + 4;
    else if (f.flags & FIELDDLG_HAS_LIST) share = fd_measured(s, f) + l.sbw + 4;
    else share = (f.width + 1) * s.cw + 4;
    share = std::min(share, l.most);
    const int room = l.right - share - 20 + (f.kind == FIELDDLG_NUMBER ? l.sbw : 0);
    const int lw = std::max(0, std::min(fd_text_width(f.label, s.font), room));
    r.label = {10, y + 2, 10 + lw, y + 2 + l.H};
    r.has_label = true;
    if (!fd_add(d, plat::TmplClass::Static, label_id(row), plat::SS_LEFT, r.label, f.label)) return false;
    // Values are aligned to the right, so edits and lists of different widths end at one edge,
    // just before the side columns.
    const int x = l.right - w - cols;
    if (f.flags & FIELDDLG_HAS_LIST) {
      const unsigned kind = (f.flags & FIELDDLG_PICK_ONLY) ? plat::CBS_DROPDOWNLIST : plat::CBS_DROPDOWN;
      // The height of a combo box includes its dropped list, hence R lines and not one.
      r.value = {x, y, x + w, y + l.R * l.H};
      if (!fd_add(d, plat::TmplClass::ComboBox, value_id(row), kind | plat::WS_TABSTOP | group, r.value, "")) return false;
    } else {
      r.value = {x, y, x + w, y + l.H};
      if (!fd_add(d, plat::TmplClass::Edit, value_id(row), plat::ES_AUTOHSCROLL | plat::WS_TABSTOP | group, r.value, ""))
        return false;
    }
    if (f.flags & FIELDDLG_LABEL_OFF) d.enable(label_id(row), false);
    plat::tmpl_edit_set_limit(d, value_id(row), int(f.kind == FIELDDLG_NUMBER ? kNumberLimit : kTextLimit));
  }
  fd_load_value(d, row);
  if (f.flags & FIELDDLG_VALUE_OFF) d.enable(value_id(row), false);
  d.set_hook(value_id(row), &fd_hook, fd_hook_context(value_id(row)));
  if (f.flags & FIELDDLG_SIDE_CHECK) {
    // The columns stand side by side. With W 300, H 20 and both in use, cols is 44: values end at
    // 266, the check box runs from 268 to 288 and the button from 290 to 310.
    const int x = l.W + 10 - cols + 2;
    r.side = {x, y, x + l.H, y + l.H};
    r.has_side = true;
    if (!fd_add(d, plat::TmplClass::Button, side_id(row), plat::BS_AUTOCHECKBOX | plat::WS_TABSTOP, r.side, ""))
      return false;
    d.set_check(side_id(row), s.items[f.item].side_check ? 1 : 0);
    if (f.flags & FIELDDLG_SIDE_OFF) d.enable(side_id(row), false);
    d.set_hook(side_id(row), &fd_hook, fd_hook_context(side_id(row)));
    // Comes after the check state is set and after the value was enabled or disabled above, as it
    // reads the one and overrides the other.
    fd_side_enable(d, row);
  }
  // Must stay the same test as the one for any_more in recdlg_run, which decides whether the
  // column has room for this button.
  if (f.kind == FIELDDLG_TEXT && (f.flags & FIELDDLG_HAS_LIST) && (f.flags & FIELDDLG_MORE)) {
    const int x = l.W + 10 - l.more_col + 2;
    r.more = {x, y, x + l.H, y + l.H};
    r.has_more = true;
    if (!fd_add(d, plat::TmplClass::Button, more_id(row), plat::BS_PUSHBUTTON | plat::WS_TABSTOP, r.more, "..."))
      return false;
    d.set_hook(more_id(row), &fd_hook, fd_hook_context(more_id(row)));
  }
  return true;
}

// Builds from top to bottom: description, rows in their frame, then the buttons with the kind box
// beside them and the picture at the right. The font, the screen size and fd_measure's result are
// needed first, since the positions depend on them.
bool fd_build(plat::TmplDialog& d) {
  FdState& s = *g_fd;
  s.dialog = &d;
  d.set_caption(s.caption.c_str());
  s.font = plat::ui().dialog_font();
  text_extent_in_font("9", s.font, &s.cw, &s.ch);
  const plat::DisplayCaps screen = plat::ui().display_caps();
  s.screen_w = screen.width, s.screen_h = screen.height;
  // The same distance fielddlg_visible_rows divides by; the two must change together.
  s.pitch = s.ch + 12;
  const int n = int(s.fields.size());
  s.visible = fielddlg_visible_rows(s.screen_h, s.ch, n);
  const FdLayout l = fd_measure(s);

  int lines = 0;
  if (!s.description.empty()) lines = 1 + int(std::count(s.description.begin(), s.description.end(), '\n'));
  const int desc_h = lines * s.ch;
  s.top = lines ? desc_h + 12 : 8;
  s.rows.assign(std::size_t(n), FdRow{});
  // Rows beyond the visible ones are created too, but parked above the window at -10 line heights
  // until fd_scroll brings them in. Their values can thus be read like the others.
  for (int i = 0; i < n; ++i)
    if (!fd_make_row(d, l, i, i < s.visible ? s.top + i * s.pitch : -10 * l.H)) return false;

  int frame_h = s.visible * s.pitch + 4;
  // Makes the buttons end level with the picture: 240 - 14 - ch for the frame, 4 for the gap and
  // ch + 10 for a button add up to 240.
  if (s.has_picture) frame_h = std::max(frame_h, kPictureHeight - 14 - s.ch);
  const int frame_top = s.top - 4;
  int total = l.right;
  if (n > s.visible) {
    total = l.right + kScrollBar;
    if (!fd_add(d, plat::TmplClass::ScrollBar, FIELDDLG_SCROLL, plat::SBS_VERT,
                {total - kScrollBar, frame_top, total, frame_top + frame_h}, ""))
      return false;
    // The position is the number of the top row. With 12 fields and 9 visible it runs from 0 to 3.
    d.set_range(FIELDDLG_SCROLL, 0, n - s.visible, 0);
    d.set_pos(FIELDDLG_SCROLL, 0);
  }
  if (!fd_add(d, plat::TmplClass::Button, kFdFrame, plat::BS_GROUPBOX, {5, frame_top, total, frame_top + frame_h}, ""))
    return false;
  const int y = frame_top + frame_h + 4;
  if (!fd_add(d, plat::TmplClass::Button, kFdKindBox, plat::BS_GROUPBOX, {total - 85, y, total + 5, y + s.ch + 10}, "") ||
      !fd_add(d, plat::TmplClass::Static, FIELDDLG_KIND, plat::SS_CENTER, {total - 84, y + 3, total + 4, y + 3 + s.ch + 6},
              ""))
    return false;
  if (lines) {
    const unsigned align = s.alignment == 1 ? plat::SS_CENTER : s.alignment == 2 ? plat::SS_RIGHT : plat::SS_LEFT;
    const int w = total + (s.has_picture ? 325 : 0);
    if (!fd_add(d, plat::TmplClass::Static, kFdDescription, align, {5, 4, 5 + w, 4 + desc_h}, s.description)) return false;
  }
  const int bh = s.ch + 10;
  if (!fd_add(d, plat::TmplClass::Button, FIELDDLG_OK, plat::BS_DEFPUSHBUTTON | plat::WS_TABSTOP | plat::WS_GROUP,
              {5, y, 5 + l.bw, y + bh}, txt_load(17201)) ||
      !fd_add(d, plat::TmplClass::Button, FIELDDLG_CANCEL, plat::BS_PUSHBUTTON | plat::WS_TABSTOP,
              {5 + l.bw + 15, y, 5 + 2 * l.bw + 15, y + bh}, txt_load(17001)))
    return false;
  d.set_hook(FIELDDLG_CANCEL, &fd_hook, fd_hook_context(FIELDDLG_CANCEL));
  if (s.has_picture) {
    s.picture_rect = {total + 10, frame_top, total + 10 + kPictureWidth, frame_top + kPictureHeight};
    if (!fd_add(d, plat::TmplClass::Static, FIELDDLG_PICTURE, plat::SS_LEFT, s.picture_rect, "")) return false;
  }
  // A picture starts 10 pixels after total and is 320 wide; 10 + 325 leaves 5 at its right.
  const int width = total + 10 + (s.has_picture ? 325 : 0);
  const int height = std::max(y, s.has_picture ? frame_top + kPictureHeight : 0) + s.ch + 14;
  d.move(0, {0, 0, width, height});
  {
    // The window takes the size too, so that centring and remembering see it.
    const plat::UiRect at = plat::ui().window_rect(d.handle());
    plat::ui().window_move(d.handle(), {at.left, at.top, at.left + width, at.top + height});
  }
  wnd_center_on_desktop(d.handle());
  d.set_focus(FIELDDLG_OK);
  // Set last, so that loading the values and setting the first focus leave changed and modified
  // false.
  s.initialised = true;
  return true;
}

// ---- running ----

void fd_scroll(plat::TmplDialog& d, int first) {
  FdState& s = *g_fd;
  const int n = int(s.fields.size());
  first = std::clamp(first, 0, std::max(0, n - s.visible));
  // Set even when the top row stays the same, which keeps the bar in step with the clamped value.
  d.set_pos(FIELDDLG_SCROLL, first);
  if (first == s.first) return;
  s.first = first;
  for (int i = 0; i < n; ++i) {
    FdRow& r = s.rows[std::size_t(i)];
    const int y = recdlg_row_top(i, first, s.visible, s.top, s.pitch);
    const auto put = [&](int id, plat::UiRect& rect, int at) {
      // Only the height position changes; the size is kept, which for a combo box includes its
      // list.
      rect = {rect.left, at, rect.right, at + (rect.bottom - rect.top)};
      d.move(id, rect);
    };
    put(value_id(i), r.value, y);
    if (r.has_label) put(label_id(i), r.label, y < 0 ? y : y + 2);
    if (r.has_side) put(side_id(i), r.side, y);
    if (r.has_more) put(more_id(i), r.more, y);
  }
}

void fd_row_focused(plat::TmplDialog& d, int row) {
  FdState& s = *g_fd;
  if (row < 0 || row >= int(s.fields.size())) return;
  d.set_text(FIELDDLG_KIND, attrdlg_kind_word(s.fields[std::size_t(row)].kind));
  // Scrolls just far enough to show the row. With 9 visible from row 0, focus on row 9 makes row 1
  // the top one.
  if (row < s.first) fd_scroll(d, row);
  else if (row >= s.first + s.visible) fd_scroll(d, row - s.visible + 1);
}

// A number field's text as its value; false when it does not evaluate.
bool fd_evaluate(const std::string& text, double* out) { return mac_eval_number(text.c_str(), out, 0) != 0; }

std::string fd_text_of(plat::TmplDialog& d, int row) {
  std::string t = d.text(value_id(row));
  const std::size_t limit = g_fd->fields[std::size_t(row)].kind == FIELDDLG_NUMBER ? kNumberLimit : kTextLimit;
  if (t.size() > limit) t.resize(limit);
  return t;
}

// A number left by the focus: shown as its value, or the focus goes back.
void fd_number_left(plat::TmplDialog& d, int row) {
  const FdField& f = g_fd->fields[std::size_t(row)];
  if (f.kind != FIELDDLG_NUMBER || (f.flags & FIELDDLG_PICK_ONLY)) return;
  const std::string text = fd_trim(fd_text_of(d, row));
  if (text.empty()) return;
  double x = 0;
  // The focus is still on its way to another control here, so setting it back at once would
  // disturb that change; the posted message does it afterwards.
  if (fd_evaluate(text, &x)) d.set_text(value_id(row), fd_number_text(x).c_str());
  else d.post(kRefocus, std::uintptr_t(row), 0);
}

// The right button held on the dialog: it shrinks to a dot in the screen's
// corner, so the scene under it shows, and comes back on release.
void fd_shrink(plat::TmplDialog& d, bool on) {
  FdState& s = *g_fd;
  // A repeated call does nothing. Otherwise a second press would save the 2 by 2 window as the
  // place to return to.
  if (on == s.shrunk) return;
  s.shrunk = on;
  if (on) {
    s.place = plat::ui().window_rect(d.handle());
    // With the capture the release still reaches the dialog, although the shrunken window is no
    // longer under the mouse.
    plat::tmpl_set_capture(d, true);
    plat::ui().window_move(d.handle(), {0, 0, 2, 2});
  } else {
    plat::ui().window_move(d.handle(), s.place);
    plat::tmpl_set_capture(d, false);
  }
}

// Leaves without a question when nothing was changed. If the user wants to keep the changes but a
// number does not evaluate, the store fails and the dialog stays open.
void fd_leave(plat::TmplDialog& d) {
  if (!g_fd->changed) return d.end(0);
  switch (zwarn_ask_default(d.handle())) {
    case 0:
      if (fielddlg_store(d)) d.end(1);
      break;
    case 1: d.end(0); break;
    default: break;  // the question cancelled: the dialog stays
  }
}

// Enter on a row: the focus to the next row's value control, round again.
void fd_next_row(plat::TmplDialog& d, int row) {
  const int n = int(g_fd->fields.size());
  // From the last row this goes to row 0. The focus hook then posts kRowFocused, which scrolls the
  // row into view.
  if (n > 0) d.set_focus(value_id((row + 1) % n));
}

// Sorts a notification by the control it came from and marks the row and the dialog as changed.
// Ids outside the rows and other notification codes fall through without effect.
void fd_row_command(plat::TmplDialog& d, int id, unsigned code) {
  FdState& s = *g_fd;
  const int row = fd_row_of(id);
  if (row < 0) return;
  FdRow& r = s.rows[std::size_t(row)];
  const FdField& f = s.fields[std::size_t(row)];
  if (id == side_id(row)) {
    if (code != plat::BN_CLICKED) return;
    fd_side_enable(d, row);
    if (s.initialised) s.changed = true;
    return;
  }
  if (id == more_id(row)) {
    if (code == plat::BN_CLICKED) RunUdcTrinityDialog(0);
    return;
  }
  if (id != value_id(row) || !s.initialised) return;
  const bool edit = code == plat::EN_CHANGE || code == plat::CBN_EDITCHANGE;
  const bool pick = (f.flags & FIELDDLG_HAS_LIST) && code == plat::CBN_SELCHANGE;
  const bool click = f.kind == FIELDDLG_CHECK && code == plat::BN_CLICKED;
  if (!edit && !pick && !click) return;
  r.modified = true;
  s.changed = true;
  if (pick) r.selection = d.list_selection(id);
  // The callback gets the records, so the controls are stored into them first; if a number does
  // not evaluate, the callback is skipped. The rebuild is posted, as the list that sent this
  // notification may be among those emptied. Until it runs, initialised is false and changes to
  // values are ignored.
  if (pick && (f.flags & FIELDDLG_NOTIFY) && s.any_notify && s.any_dynamic && s.on_change && fielddlg_store(d)) {
    s.on_change(s.items, f.item);
    s.initialised = false;
    d.post(kRefresh, 0, 0);
  }
}

// The context carries the control's id, not a pointer. A result of 1 means the key was dealt with,
// 0 leaves the message to its usual handling.
std::intptr_t fd_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
  (void)lparam;
  if (!g_fd) return 0;
  const int id = int(reinterpret_cast<std::intptr_t>(context));
  const int row = fd_row_of(id);
  switch (message) {
    case plat::WM_SETFOCUS:
      if (row >= 0 && id == value_id(row)) {
        g_fd->focused = row;
        d.post(kRowFocused, std::uintptr_t(row), 0);
      }
      return 0;
    case plat::WM_KILLFOCUS:
      if (row >= 0 && id == value_id(row) && g_fd->initialised) fd_number_left(d, row);
      return 0;
    case plat::WM_KEYDOWN:
      if (wparam != plat::VK_RETURN) return 0;
      if (id == FIELDDLG_CANCEL) {
        d.end(0);
        return 1;
      }
      if (row < 0) return 0;
      // Applies to the side check box and the "..." button too, so Enter there moves on to the
      // next row instead of pressing them.
      fd_next_row(d, row);
      return 1;
    default: return 0;
  }
}

void* fd_hook_context(int id) { return reinterpret_cast<void*>(std::intptr_t(id)); }

}  // namespace

plat::TmplDialog* fielddlg_running() { return g_fd ? g_fd->dialog : nullptr; }

// A screen of 1080 with text 16 high gives 1080 / 28 = 38, less 8 for the rest of the dialog, so
// 30 rows; 12 fields then show 12. A tiny screen still gets one row, while no fields give 0.
int fielddlg_visible_rows(int screen_height, int text_height, int fields) {
  const int rows = screen_height / (text_height + 12) - 8;
  return std::min(std::max(rows, 1), std::max(fields, 0));
}

// Returns 1 when the records are written. On a number that does not evaluate it puts the focus
// there and returns 0.
int fielddlg_store(plat::TmplDialog& d) {
  if (!g_fd) return 0;
  FdState& s = *g_fd;
  const int n = int(s.fields.size());
  // A first pass over the changed numbers, before a record is touched, so that one bad number does
  // not leave half of the answers written.
  for (int i = 0; i < n; ++i) {
    if (s.fields[std::size_t(i)].kind != FIELDDLG_NUMBER || !s.rows[std::size_t(i)].modified) continue;
    const std::string text = fd_trim(fd_text_of(d, i));
    double x = 0;
    if (!text.empty() && !fd_evaluate(text, &x)) {
      d.set_focus(value_id(i));
      return 0;
    }
  }
  for (int i = 0; i < n; ++i) {
    const FdField& f = s.fields[std::size_t(i)];
    const FdRow& r = s.rows[std::size_t(i)];
    FIELDDLG_ITEM& it = s.items[f.item];
    const bool undefined_ok = f.flags & FIELDDLG_UNDEFINED;
    if (f.kind == FIELDDLG_CHECK) {
      const int state = d.check(value_id(i));
      // A check box is written whether modified or not. The grey state gives 0.0, told apart by
      // the undefined flag where that is allowed.
      if (it.result) *static_cast<double*>(it.result) = state == 1 ? 1.0 : 0.0;
      if (undefined_ok && state == 2) it.result_flags |= FIELDDLG_UNDEFINED;
    } else if (f.kind == FIELDDLG_NUMBER) {
      const std::string text = fd_trim(fd_text_of(d, i));
      if (undefined_ok && text.empty()) it.result_flags |= FIELDDLG_UNDEFINED;
      // An untouched or emptied number leaves the caller's result as it was.
      if (r.modified && !text.empty()) {
        double x = 0;
        if (!fd_evaluate(text, &x)) {
          d.set_focus(value_id(i));
          return 0;
        }
        if (it.result) *static_cast<double*>(it.result) = x;
      }
    } else {
      std::string text = fd_text_of(d, i);
      // Blanks at the ends are dropped only where an empty text means undefined; elsewhere they
      // belong to the answer.
      if (undefined_ok) {
        text = fd_trim(text);
        if (text.empty()) it.result_flags |= FIELDDLG_UNDEFINED;
      }
      if (r.modified && it.result) {
        if (text.size() > 256) text.resize(256);
        // fd_text_of has cut the text at 255 characters, so with the closing null up to 256 bytes
        // are written. The caller's buffer must have that room.
        std::memcpy(it.result, text.c_str(), text.size() + 1);
      }
    }
    if (f.flags & FIELDDLG_SIDE_CHECK) it.side_check = d.check(side_id(i)) == 1 ? 1 : 0;
  }
  return 1;
}

// Reads the dynamic fields again from the caller's records, as the change callback may have
// altered them. The controls stay the ones first made and get new contents; a check box keeps the
// state it shows.
void fielddlg_refresh(plat::TmplDialog& d) {
  if (!g_fd) return;
  FdState& s = *g_fd;
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    FdField& f = s.fields[i];
    if (!(f.flags & FIELDDLG_DYNAMIC)) continue;
    // The measured width is carried over because the layout is not done again.
    const int measured = f.measured;
    f = fd_field_of(s.items[f.item], f.item);
    f.measured = measured;
    const int row = int(i);
    if (f.flags & FIELDDLG_SIDE_CHECK) {
      d.set_check(side_id(row), s.items[f.item].side_check ? 1 : 0);
      fd_side_enable(d, row);
    }
    if (f.kind != FIELDDLG_CHECK) fd_load_value(d, row);
  }
  // Ends the pause that fd_row_command began before posting this refresh.
  s.initialised = true;
}

std::intptr_t fielddlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context) {
  (void)context;
  if (!g_fd) return 0;
  FdState& s = *g_fd;
  switch (message) {
    case plat::WM_INITDIALOG:
      if (!fd_build(d)) d.end(0);
      return 0;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == FIELDDLG_OK) {
        // When the store fails the dialog simply stays open, with the focus on the wrong number.
        if (code == plat::BN_CLICKED && fielddlg_store(d)) d.end(1);
        return 1;
      }
      if (id == FIELDDLG_CANCEL) {
        if (code == plat::BN_CLICKED) d.end(0);
        return 1;
      }
      // Escape and closing the window ask about changes first, unlike the Cancel button, which
      // drops them at once.
      if (id == plat::IDCANCEL) {
        fd_leave(d);
        return 1;
      }
      fd_row_command(d, id, code);
      return 1;
    }
    case plat::WM_CLOSE: fd_leave(d); return 1;
    case plat::WM_RBUTTONDOWN: fd_shrink(d, true); return 1;
    case plat::WM_RBUTTONUP:
    case plat::WM_LBUTTONDOWN:  // a release lost to another window: any press brings it back
      fd_shrink(d, false);
      return 1;
    case plat::WM_VSCROLL: {
      if (int(lparam) != FIELDDLG_SCROLL) return 0;
      // A page is one row less than is visible, so a row of the old page stays in sight, and at
      // least one row.
      const int n = int(s.fields.size()), page = std::max(1, s.visible - 1);
      int first = s.first;
      switch (plat::lo_word(wparam)) {
        case plat::SB_LINEUP: first -= 1; break;
        case plat::SB_LINEDOWN: first += 1; break;
        case plat::SB_PAGEUP: first -= page; break;
        case plat::SB_PAGEDOWN: first += page; break;
        case plat::SB_THUMBPOSITION: first = int(plat::hi_word(wparam)); break;
        case plat::SB_TOP: first = 0; break;
        case plat::SB_BOTTOM: first = n - s.visible; break;
        default: return 1;
      }
      fd_scroll(d, first);
      return 1;
    }
    case kRowFocused: fd_row_focused(d, int(wparam)); return 1;
    case kRefresh: fielddlg_refresh(d); return 1;
    case kRefocus: d.set_focus(value_id(int(wparam))); return 1;
    case plat::WM_DESTROY:
      // Puts the window back in its place and gives up the mouse capture before the window goes.
      if (s.shrunk) fd_shrink(d, false);
      s.dialog = nullptr;
      return 0;
    case plat::WM_PAINT:
      if (s.has_picture && lparam) {
        // Inside the pane's sunken edge: the picture routines of the file's kind.
        const plat::UiRect& r = s.picture_rect;
        const plat::UiRect inner{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
        auto* surface = reinterpret_cast<plat::Surface2D*>(lparam);
        if (recdlg_seams.recdlg_picture_painter) recdlg_seams.recdlg_picture_painter(surface, inner, s.picture.c_str());
        else if (app_seams.picture_file_draw) app_seams.picture_file_draw(surface, s.picture.c_str(), &inner);
      }
      return 0;
    default: return 0;
  }
}

// Returns 1 when the answers were stored, 0 when the dialog was left without that, and 2 when
// there was no field to show. The texts are copied, but the records and their result buffers are
// used throughout the run.
int recdlg_run(plat::WindowHandle parent, const char* caption, const char* picture_file, int description_alignment,
               const char* const* description_lines, FIELDDLG_ITEM* items, int count, FieldDlgChange on_change,
               FieldDlgMeasure on_measure) {
  FdState s;
  s.caption = caption ? caption : "";
  s.picture = picture_file ? picture_file : "";
  // A missing picture file is treated like no picture, so no room is kept for it.
  s.has_picture = !s.picture.empty() && file_exists(s.picture.c_str(), 0);
  s.alignment = description_alignment;
  for (const char* const* line = description_lines; line && *line; ++line) {
    if (line != description_lines) s.description += "\r\n";
    // An empty line becomes a blank. The break before it is added in either case, and fd_build
    // counts these breaks to get the height.
    s.description += **line ? *line : " ";
  }
  s.items = items;
  s.on_change = on_change;
  s.on_measure = on_measure;
  for (int i = 0; items && i < count; ++i) {
    FIELDDLG_ITEM& it = items[i];
    if (it.flags & FIELDDLG_HIDDEN) continue;
    // Cleared before the run because fielddlg_store only adds to these flags. Hidden records are
    // skipped above and keep theirs.
    it.result_flags = 0;
    s.fields.push_back(fd_field_of(it, i));
    FdField& f = s.fields.back();
    if (!on_change) f.flags &= ~FIELDDLG_NOTIFY;
    s.any_side = s.any_side || (f.flags & FIELDDLG_SIDE_CHECK);
    s.any_more = s.any_more || (f.kind == FIELDDLG_TEXT && (f.flags & FIELDDLG_HAS_LIST) && (f.flags & FIELDDLG_MORE));
    s.any_notify = s.any_notify || (f.flags & FIELDDLG_NOTIFY);
    s.any_dynamic = s.any_dynamic || (f.flags & FIELDDLG_DYNAMIC);
  }
  if (s.fields.empty()) return 2;
  // The change callback runs inside this dialog and may start another one; the outer state is back
  // in force when that returns.
  FdState* const outer = g_fd;
  g_fd = &s;
  const int r = dlg_run_template("Rec_Dlg", parent ? parent : plat::ui().main_window(), &fielddlg_proc, nullptr, 1);
  g_fd = outer;
  return r == 1 ? 1 : 0;
}
