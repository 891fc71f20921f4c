// The attribute editor: one row per attribute on the empty template
// "Rec_Dlg", a control by the attribute's kind, and OK's rules of
// attrdlg_edit_commit.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "frame/help.h"
#include "geom/model/scene_state.h"
#include "input/txtlist.h"
#include "platform/ui/keys.h"
#include "platform/ui/tmpl_more.h"
#include "render/palette/palette.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "ui/dialogs/attrdlg.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/recdlg.h"
#include "ui/dialogs/teddlg.h"
#include "ui/dialogs/textext.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"
#include "ui/files/filedlg.h"

plat::UiRect attrdlg_edit_rect{0, 0, 0, 0};
plat::UiRect attrdlg_ted_rect{0, 0, 0, 0};

namespace {

// Width of a scroll bar in pixels. With 4 added it also stands for the drop-down button of a combo
// box and the width of a swatch.
constexpr int kEdScrollBar = 17;
constexpr int kEdHelp = 12007;
constexpr int kEdFrame = 496, kEdNameWord = 495, kEdKindWord = 494;  // below the rows' ids
// Posted by ed_hook when a row's control gets the focus, with the row number in wparam.
constexpr unsigned kEdRowFocused = plat::WM_USER + 1;
constexpr const char* kEditKeys[4] = {"record_dc.Left", "record_dc.Top", "record_dc.Right", "record_dc.Bottom"};
constexpr const char* kTedKeys[4] = {"TedDlg.Left", "TedDlg.Top", "TedDlg.Right", "TedDlg.Bottom"};

// The controls a row can have. Colour is a number and File a text, each with an option flag; a
// yes/no attribute is a FlagList when it has a width and a FlagCheck when its width is 0.
enum class EdKind { Text, Number, Colour, File, Lines, FlagList, FlagCheck };

// One row on screen. data is what goes to attrdlg_edit_commit; the rectangles hold the controls'
// present places, and ed_scroll rewrites them.
struct EdRow {
  ATTRDLG_EDIT_ROW data;
  EdKind kind = EdKind::Text;
  std::string name, caption;
  bool combo = false;
  // The list entry selected at the start, -1 for none; picking this entry again does not mark the
  // row as changed.
  int start_selection = -1;
  plat::UiRect value{}, label{}, more{}, swatch{};
  bool has_label = false, has_more = false;
};

// State of one editor run. The rows first to first + visible - 1 are in view, and rows must not
// change in number once the controls exist, as the ids are computed from the index.
struct EdRun {
  const char* title = nullptr;
  std::vector<EdRow> rows;
  std::vector<ATTR_PAIR>* out = nullptr;
  plat::FontHandle font = nullptr;
  // cw and ch are the size of the digit "9" in the dialog font, pitch the distance from one row to
  // the next, top the place of the first row.
  int cw = 0, ch = 0, pitch = 0, visible = 0, first = 0, top = 8;
  // ready stays false while the controls are being built, so that filling them does not count as
  // the user's change.
  bool changed = false, ready = false;
  int result = 0;
};
EdRun* g_ed = nullptr;  // the editor that runs now
// Packs a control id into a hook's context pointer; ed_hook takes it out again.
void* ed_ctx(int id) { return reinterpret_cast<void*>(std::intptr_t(id)); }

// Four consecutive ids belong to each row: row 2 has 508 for the value, 509 for the label, 510 for
// "..." and 511 for the swatch.
int ed_value_id(int row) { return ATTRDLG_EDIT_FIRST + 4 * row; }
int ed_label_id(int row) { return ATTRDLG_EDIT_FIRST + 4 * row + 1; }
int ed_more_id(int row) { return ATTRDLG_EDIT_FIRST + 4 * row + 2; }
int ed_swatch_id(int row) { return ATTRDLG_EDIT_FIRST + 4 * row + 3; }
// Reverses the four functions above: any id of a row gives that row, as 510 gives (510 - 500) / 4
// = 2. Ids below the rows or past the last one give -1.
int ed_row_of(const EdRun& run, int id) {
  if (id < ATTRDLG_EDIT_FIRST) return -1;
  const int row = (id - ATTRDLG_EDIT_FIRST) / 4;
  return row < int(run.rows.size()) ? row : -1;
}

int ed_width(const std::string& text, plat::FontHandle font) {
  int w = 0, h = 0;
  text_extent_in_font(text.c_str(), font, &w, &h);
  return w;
}
// The text without its '&' marks, for measuring and for labels; null gives an empty string.
std::string ed_plain(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p)
    if (*p != '&') out += *p;
  return out;
}

// Callback for attr_value_list_text that copies each line into the vector; 1 reports the line as
// taken.
int ed_add_line(void* list, const char* text) {
  static_cast<std::vector<std::string>*>(list)->emplace_back(text);
  return 1;
}
// The first line that is not blank stands for the whole text in the one-line field.
std::string ed_first_line(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.find_first_not_of(" \t") != std::string::npos) return l;
  return {};
}

// A row as the attribute's definition and value make it.
EdRow ed_row_of_pair(const ATTR_PAIR& pair) {
  EdRow r;
  r.data.pair = pair;
  const ATTR_DEF* def = blk_lookup(pair.definition);
  // Without a definition the row stays a nameless text row, and the commit passes its pair on
  // unchanged.
  if (!def) return r;
  r.name = def->name;
  r.caption = def->prompt;
  switch (def->type) {
    case ATTR_NUMBER:
      r.kind = (def->flags & ATTR_FLAG_COLOUR) ? EdKind::Colour : EdKind::Number;
      break;
    case ATTR_YESNO: r.kind = def->width ? EdKind::FlagList : EdKind::FlagCheck; break;
    case ATTR_LINES: r.kind = EdKind::Lines; break;
    default: r.kind = (def->flags & ATTR_FLAG_TEXT_OPTION) ? EdKind::File : EdKind::Text; break;
  }
  if (r.kind == EdKind::FlagList || r.kind == EdKind::FlagCheck) {
    std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
    // State 2 covers both a missing value and one that cannot be read.
    r.data.state = pair.value && attr_value_get(pair.value, bytes, sizeof bytes) ? (bytes[0] ? 1 : 0) : 2;
  } else if (r.kind == EdKind::Lines) {
    if (pair.value) attr_value_list_text(pair.definition, pair.value, &ed_add_line, &r.data.lines);
  } else if (pair.value) {
    char text[ATTR_TEXT_MAX + 4] = "";
    r.data.text = attr_value_to_text(pair.definition, pair.value, 0, text, sizeof text);
  }
  // Only plain texts and numbers get a drop-down list, and only if the list flag is set and there
  // is at least one value to offer.
  r.combo = (r.kind == EdKind::Text || r.kind == EdKind::Number) && (def->flags & ATTR_FLAG_LIST) && def->values.first;
  return r;
}

// The texts of a definition's values, in list order.
std::vector<std::string> ed_value_texts(std::int32_t definition) {
  std::vector<std::string> out;
  for (std::int32_t v = blk_at(definition)->values.first; v; v = attr_value_link(v)) {
    char text[ATTR_TEXT_MAX + 4] = "";
    out.emplace_back(attr_value_to_text(definition, v, 0, text, sizeof text));
  }
  return out;
}

// A field takes no more than its limit: a text the larger of its width and
// its longest text, plus one; a number its width plus one, a colour at least
// "255 255 255" whatever its width. 0: no definition, no limit.
std::size_t ed_limit(const EdRow& r) {
  const ATTR_DEF* def = blk_lookup(r.data.pair.definition);
  if (!def) return 0;
  // A colour of width 3 would allow only 4 characters; 11 is the length of "255 255 255".
  if (r.kind == EdKind::Colour) return std::max<std::size_t>(std::size_t(def->width) + 1, 11);
  if (r.kind == EdKind::Number) return std::size_t(def->width) + 1;
  // For a text, precision is its longest length: width 10 and precision 40 allow 41 characters.
  return std::size_t(std::max<int>(def->width, def->precision)) + 1;
}

// Every control is added through here, so each one is visible and has the run's font, which must
// be set before the first call. False makes the whole build fail.
bool ed_add(EdRun& run, plat::TmplDialog& d, plat::TmplClass cls, int id, unsigned style, const plat::UiRect& r,
            const std::string& text) {
  plat::TmplControl c;
  c.cls = cls, c.id = id, c.style = style | plat::WS_VISIBLE, c.rect = r, c.text = text;
  c.name = "attr" + std::to_string(id);
  if (!d.add_control(c)) return false;
  d.set_font(id, run.font);
  return true;
}

std::intptr_t ed_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                      void* context);

// The swatch shows only a valid colour.
void ed_swatch_update(plat::TmplDialog& d, int row) {
  int rgb[3];
  d.show(ed_swatch_id(row), attrdlg_colour_parse(d.text(ed_value_id(row)).c_str(), rgb) != 0);
  d.invalidate();
}

// Makes the controls of row i at height y, the value field ending at right. The rectangles are
// kept in the row for ed_scroll to move later.
bool ed_make_row(EdRun& run, plat::TmplDialog& d, int i, int right, int content, int y, int H, int sbw) {
  EdRow& r = run.rows[std::size_t(i)];
  const ATTR_DEF* def = blk_lookup(r.data.pair.definition);
  // The fallback of 10 must agree with the one in ed_build, which reserves the space for this
  // field.
  const int width = def ? def->width : 10;
  const int vid = ed_value_id(i);
  // Only the first row starts a group, so all rows belong to one group up to the OK button, which
  // starts the next.
  const unsigned group = i == 0 ? unsigned{plat::WS_GROUP} : 0u;
  // A check box shows the caption itself and needs no label.
  if (r.kind != EdKind::FlagCheck) {
    r.label = {10, y, 10 + ed_width(r.caption, run.font), y + H};
    r.has_label = true;
    if (!ed_add(run, d, plat::TmplClass::Static, ed_label_id(i), plat::SS_LEFT, r.label, r.caption)) return false;
  }
  switch (r.kind) {
    case EdKind::FlagList: {
      const int w = (width + 1) * run.cw + sbw + 4;
      // The height of a combo box includes its opened list, so it is a multiple of the row height.
      r.value = {right - w, y, right, y + 4 * H};
      if (!ed_add(run, d, plat::TmplClass::ComboBox, vid, plat::CBS_DROPDOWNLIST | plat::WS_TABSTOP | group, r.value, ""))
        return false;
      std::int32_t no = 0, yes = 0;
      attr_yesno_values(r.data.pair.definition, nullptr, nullptr, &no, &yes);
      char text[ATTR_TEXT_MAX + 4];
      // The order no, yes, empty must stay: the list index is used directly as the row's state 0,
      // 1 or 2, here and in ed_confirm.
      d.list_add(vid, attr_value_to_text(r.data.pair.definition, no, 0, text, sizeof text));
      d.list_add(vid, attr_value_to_text(r.data.pair.definition, yes, 0, text, sizeof text));
      d.list_add(vid, "");
      d.list_select(vid, r.data.state);
      r.start_selection = r.data.state;
      break;
    }
    case EdKind::FlagCheck:
      r.value = {10, y, 10 + content - 5, y + H};
      if (!ed_add(run, d, plat::TmplClass::Button, vid, plat::BS_AUTO3STATE | plat::WS_TABSTOP | group, r.value,
                  r.caption))
        return false;
      // The three states of the box match the row's state, 2 being the undecided one.
      d.set_check(vid, r.data.state);
      break;
    case EdKind::Lines: {
      const int w = (width + 1) * run.cw + 4;
      r.value = {right - w, y, right, y + H};
      // Read-only because it shows just one line of the text; changes are made through the "..."
      // button.
      if (!ed_add(run, d, plat::TmplClass::Edit, vid, plat::ES_READONLY | plat::ES_AUTOHSCROLL | plat::WS_TABSTOP | group,
                  r.value, ed_first_line(r.data.lines)))
        return false;
      break;
    }
    default: {
      const int w = (width + 1) * run.cw + (r.combo ? sbw : 0) + 4;
      if (r.combo) {
        r.value = {right - w, y, right, y + 8 * H};
        if (!ed_add(run, d, plat::TmplClass::ComboBox, vid, plat::CBS_DROPDOWN | plat::WS_TABSTOP | group, r.value, ""))
          return false;
        const std::vector<std::string> texts = ed_value_texts(r.data.pair.definition);
        for (const std::string& t : texts) d.list_add(vid, t.c_str());
        const auto at = std::find(texts.begin(), texts.end(), r.data.text);
        // A value whose text is not in the list gives -1, no selection.
        r.start_selection = at == texts.end() ? -1 : int(at - texts.begin());
        d.list_select(vid, r.start_selection);
        // The text is set after the selection, so a value missing from the list still shows.
        d.set_text(vid, r.data.text.c_str());
      } else {
        r.value = {right - w, y, right, y + H};
        if (!ed_add(run, d, plat::TmplClass::Edit, vid, plat::ES_AUTOHSCROLL | plat::WS_TABSTOP | group, r.value,
                    r.data.text))
          return false;
      }
      plat::tmpl_edit_set_limit(d, vid, int(ed_limit(r)));
      break;
    }
  }
  // The hook reports the focus and takes the Enter key; the "..." button gets it too, so both act
  // for their row.
  d.set_hook(vid, &ed_hook, ed_ctx(vid));
  if (r.kind == EdKind::Lines || r.kind == EdKind::Colour || r.kind == EdKind::File) {
    // A square three pixels larger than the field and starting one pixel above it; ed_scroll has
    // to repeat that offset.
    r.more = {right + 2, y - 1, right + 2 + H + 3, y - 1 + H + 3};
    r.has_more = true;
    if (!ed_add(run, d, plat::TmplClass::Button, ed_more_id(i), plat::BS_PUSHBUTTON | plat::WS_TABSTOP, r.more, "..."))
      return false;
    d.set_hook(ed_more_id(i), &ed_hook, ed_ctx(ed_more_id(i)));
  }
  if (r.kind == EdKind::Colour) {
    // Lies left of the value field and one pixel inside the row at top and bottom; ed_scroll
    // repeats the pixel at the top.
    r.swatch = {r.value.left - 3 - sbw, y + 1, r.value.left - 3, y + H - 1};
    if (!ed_add(run, d, plat::TmplClass::Static, ed_swatch_id(i), plat::SS_LEFT, r.swatch, "")) return false;
    ed_swatch_update(d, i);
  }
  return true;
}

// Lays the dialog out from measured texts: first the number of visible rows and the common width,
// then the rows, the frame, the name and kind line, the buttons and last the window size. False
// when a control cannot be added; ed_proc then ends the dialog.
bool ed_build(EdRun& run, plat::TmplDialog& d) {
  d.set_caption(run.title ? run.title : "");
  run.font = plat::ui().dialog_font();
  text_extent_in_font("9", run.font, &run.cw, &run.ch);
  const int H = run.ch + 4, sbw = kEdScrollBar + 4;
  run.pitch = run.ch + 12;
  const plat::DisplayCaps screen = plat::ui().display_caps();
  const int n = int(run.rows.size());
  // Leaves the height of ten rows for everything else. On a screen 1080 high with a pitch of 25
  // that is 43 - 10 = 33 rows, but at least one and no more than there are.
  run.visible = std::min(std::max(screen.height / run.pitch - 10, 1), n);
  int bw = 0;
  // All three buttons get the width of the longest caption plus 20.
  for (int id : {17201, 17001, 17548}) bw = std::max(bw, ed_width(ed_plain(txt_load(id)), run.font));
  bw += 20;
  const int kw = 12 * run.cw + 4;
  const std::string name_word = ed_plain(txt_load(16173)), kind_word = ed_plain(txt_load(16175));
  // The least width is that of the button row or of the name and kind line, whichever is wider.
  int content = std::max(3 * bw + 20, ed_width(name_word, run.font) + ed_width(kind_word, run.font) + 2 * kw + 20);
  bool colour = false, more = false;
  for (const EdRow& r : run.rows) {
    const ATTR_DEF* def = blk_lookup(r.data.pair.definition);
    const int width = def ? def->width : 10;
    // The widest caption with its field decides. Room for a drop-down button is counted for every
    // row, whether it has one or not.
    content = std::max(content, ed_width(r.caption, run.font) + (width + 1) * run.cw + sbw + 9);
    colour = colour || r.kind == EdKind::Colour;
    more = more || r.kind == EdKind::Lines || r.kind == EdKind::Colour || r.kind == EdKind::File;
  }
  // Extra room for the swatch between caption and field.
  if (colour) content += sbw + 4;
  const int right = content + 10;
  const int more_col = more ? H + 6 : 0;
  // Rows beyond the visible ones are created too, at a negative height outside the window. Their
  // controls hold the values, so OK can read them without the row ever having been in view.
  for (int i = 0; i < n; ++i)
    if (!ed_make_row(run, d, i, right, content, i < run.visible ? run.top + i * run.pitch : -10 * H, H, sbw)) return false;
  const int frame_h = run.visible * run.pitch + 4;
  int frame_right = right + more_col + 5;
  if (n > run.visible) {
    frame_right += kEdScrollBar;
    if (!ed_add(run, d, plat::TmplClass::ScrollBar, ATTRDLG_EDIT_SCROLL, plat::SBS_VERT,
                {frame_right - kEdScrollBar, 4, frame_right, 4 + frame_h}, ""))
      return false;
    // The position is the index of the first visible row: 40 rows with 33 visible give 0..7.
    d.set_range(ATTRDLG_EDIT_SCROLL, 0, n - run.visible, 0);
    d.set_pos(ATTRDLG_EDIT_SCROLL, 0);
  }
  if (!ed_add(run, d, plat::TmplClass::Button, kEdFrame, plat::BS_GROUPBOX, {5, 4, frame_right, 4 + frame_h}, "")) return false;
  const int y = frame_h + 12, bh = run.ch + 10;
  const int name_w = ed_width(name_word, run.font), kind_w = ed_width(kind_word, run.font);
  const int kind_box = frame_right - kw;
  if (!ed_add(run, d, plat::TmplClass::Static, kEdNameWord, plat::SS_LEFT, {5, y + 5, 5 + name_w, y + 5 + run.ch}, name_word) ||
      !ed_add(run, d, plat::TmplClass::Static, ATTRDLG_EDIT_NAME, plat::SS_CENTER,
              {10 + name_w, y, 10 + name_w + kw, y + bh}, "") ||
      !ed_add(run, d, plat::TmplClass::Static, kEdKindWord, plat::SS_LEFT,
              {kind_box - 5 - kind_w, y + 5, kind_box - 5, y + 5 + run.ch}, kind_word) ||
      !ed_add(run, d, plat::TmplClass::Static, ATTRDLG_EDIT_KIND, plat::SS_CENTER, {kind_box, y, frame_right, y + bh}, ""))
    return false;
  const int by = y + bh + H + 8 - bh, row_w = 3 * bw + 20;
  // Centres the three buttons under the frame, never closer than 5 to the left edge.
  const int bx = std::max(5, (frame_right + 5 - row_w) / 2);
  if (!ed_add(run, d, plat::TmplClass::Button, ATTRDLG_EDIT_OK, plat::BS_DEFPUSHBUTTON | plat::WS_TABSTOP | plat::WS_GROUP,
              {bx, by, bx + bw, by + H + 6}, txt_load(17201)) ||
      !ed_add(run, d, plat::TmplClass::Button, ATTRDLG_EDIT_CANCEL, plat::BS_PUSHBUTTON | plat::WS_TABSTOP,
              {bx + bw + 10, by, bx + 2 * bw + 10, by + H + 6}, txt_load(17001)) ||
      !ed_add(run, d, plat::TmplClass::Button, ATTRDLG_HELP, plat::BS_PUSHBUTTON | plat::WS_TABSTOP,
              {bx + 2 * bw + 20, by, bx + 3 * bw + 20, by + H + 6}, txt_load(17548)))
    return false;
  // Hooked so that Enter on this button cancels instead of acting as OK.
  d.set_hook(ATTRDLG_EDIT_CANCEL, &ed_hook, ed_ctx(ATTRDLG_EDIT_CANCEL));
  d.move(0, {0, 0, frame_right + 10, by + H + 6 + 10});
  {
    // The window takes the size too, so that centring and remembering see it.
    const plat::UiRect at = plat::ui().window_rect(d.handle());
    plat::ui().window_move(d.handle(), {at.left, at.top, at.left + frame_right + 10, at.top + by + H + 6 + 10});
  }
  wnd_center_on_desktop(d.handle());
  if (n > 0) d.set_focus(ed_value_id(0));
  // From here on, change messages from the rows count as the user's.
  run.ready = true;
  return true;
}

// Moves all rows so that first is the top one, limited to the range in which the view stays full.
void ed_scroll(EdRun& run, plat::TmplDialog& d, int first) {
  const int n = int(run.rows.size());
  first = std::clamp(first, 0, std::max(0, n - run.visible));
  // Set before the early return, so the bar goes back to the limited position even if no row
  // moves.
  d.set_pos(ATTRDLG_EDIT_SCROLL, first);
  if (first == run.first) return;
  run.first = first;
  for (int i = 0; i < n; ++i) {
    EdRow& r = run.rows[std::size_t(i)];
    const int y = recdlg_row_top(i, first, run.visible, run.top, run.pitch);
    // Moves a control to a new top and keeps its height; the stored rectangle changes with it, as
    // ed_paint draws from it.
    const auto put = [&](int id, plat::UiRect& rect, int at) {
      rect = {rect.left, at, rect.right, at + (rect.bottom - rect.top)};
      d.move(id, rect);
    };
    put(ed_value_id(i), r.value, y);
    if (r.has_label) put(ed_label_id(i), r.label, y);
    // A row out of view has a negative top and is moved there as it is; the one-pixel offsets
    // matter only in view.
    if (r.has_more) put(ed_more_id(i), r.more, y < 0 ? y : y - 1);
    if (r.kind == EdKind::Colour) put(ed_swatch_id(i), r.swatch, y < 0 ? y : y + 1);
  }
  d.invalidate();
}

// Shows the row's name and kind, then scrolls just far enough: a row above the view becomes the
// first, one below it the last. With 5 visible from row 0, focus on row 7 makes row 3 the first.
void ed_row_focused(EdRun& run, plat::TmplDialog& d, int row) {
  if (row < 0 || row >= int(run.rows.size())) return;
  const ATTR_DEF* def = blk_lookup(run.rows[std::size_t(row)].data.pair.definition);
  d.set_text(ATTRDLG_EDIT_NAME, run.rows[std::size_t(row)].name.c_str());
  d.set_text(ATTRDLG_EDIT_KIND, def ? attrdlg_kind_word(def->type) : "");
  if (row < run.first) ed_scroll(run, d, row);
  else if (row >= run.first + run.visible) ed_scroll(run, d, row - run.visible + 1);
}

// The order matters: saving writes both rectangles, so the settings are read first. Otherwise an
// old text editor place in memory would overwrite a newer stored one.
void ed_remember(plat::TmplDialog& d) {
  attredit_place_load();  // the text editor's own place, as it left it
  attrdlg_edit_rect = plat::ui().window_rect(d.handle());
  attredit_place_save();
}

// Ends the dialog once it has been built. The window is measured before d.end, while it still
// exists.
void ed_end(plat::TmplDialog& d, int code) {
  ed_remember(d);
  d.end(code);
}

// Limits the text once more on reading, so the commit gets no more than the field allows however
// the text came into it. A limit of 0 leaves it whole.
std::string ed_limited(const EdRow& r, std::string text) {
  const std::size_t limit = ed_limit(r);
  if (limit && text.size() > limit) text.resize(limit);
  return text;
}

// The rows' texts and states from their controls, and OK's rules over them.
void ed_confirm(EdRun& run, plat::TmplDialog& d) {
  // Every row is read, changed or not, so that indexes agree with the controls; the commit itself
  // skips the unmodified ones.
  std::vector<ATTRDLG_EDIT_ROW> rows;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    EdRow& r = run.rows[i];
    const int id = ed_value_id(int(i));
    if (r.kind == EdKind::FlagList) r.data.state = std::clamp(d.list_selection(id), 0, 2);
    else if (r.kind == EdKind::FlagCheck) r.data.state = d.check(id);
    else if (r.kind != EdKind::Lines) r.data.text = ed_limited(r, d.text(id));
    rows.push_back(r.data);
  }
  int bad = -1;
  std::vector<ATTR_PAIR> out;
  const int made = attrdlg_edit_commit(rows, &out, &bad);
  // A rejected number keeps the dialog open with the focus on its field. A value that cannot be
  // made leaves bad at -1, and the dialog ends below with result 0.
  if (!made && bad >= 0) {
    d.set_focus(ed_value_id(bad));
    return;
  }
  // The caller's vector is written only on success, so it keeps its contents in every other case.
  if (made == 3 && run.out) *run.out = out;
  run.result = made == 3 ? 1 : 0;
  ed_end(d, run.result);
}

// The "..." button: edits the lines, picks a file or picks a colour. Each branch marks the row
// only when the result was accepted, and a file or colour only when it differs from the start.
void ed_more(EdRun& run, plat::TmplDialog& d, int row) {
  EdRow& r = run.rows[std::size_t(row)];
  const int id = ed_value_id(row);
  const ATTR_DEF* def = blk_lookup(r.data.pair.definition);
  if (!def) return;
  if (r.kind == EdKind::Lines) {
    TXT_LIST list{};
    if (!txtlist_init(&list, 0)) {
      msg_show(13012, nullptr, 0);
      return;
    }
    for (const std::string& l : r.data.lines) txtlist_add(&list, l.c_str());
    // The dialog works on a copy of the lines, so any result other than 1 leaves the row as it
    // was.
    if (teddlg_run(r.caption.c_str(), TEDDLG_FILL, d.handle(), &list) == 1) {
      r.data.lines.clear();
      char line[260];
      // The entries of the text list count from 1.
      for (std::int32_t k = 1; k <= txtlist_count(&list); ++k) {
        txtlist_get(&list, k, line);
        r.data.lines.emplace_back(line);
      }
      d.set_text(id, ed_first_line(r.data.lines).c_str());
      r.data.modified = true;
      run.changed = true;
    }
    txtlist_free(&list);
  } else if (r.kind == EdKind::File) {
    char path[PATH_BUFFER_SIZE] = "";
    std::string start = d.text(id);
    // A blank field starts the file dialog from the attribute's default value, if it has one.
    if (start.find_first_not_of(" \t") == std::string::npos && def->default_value) {
      char text[ATTR_TEXT_MAX + 4] = "";
      start = attr_value_to_text(r.data.pair.definition, def->default_value, 0, text, sizeof text);
    }
    std::snprintf(path, sizeof path, "%s", start.c_str());
    // A path that differs from the field only in letter case does not count as a change.
    if (file_dialog_filtered("(*.*)|*.*||", 1, path, r.caption.c_str(), 0) &&
        text_cmp_nocase(path, d.text(id).c_str()) != 0) {
      d.set_text(id, path);
      r.data.modified = true;
      run.changed = true;
    }
  } else if (r.kind == EdKind::Colour) {
    int rgb[3] = {0, 0, 0};
    char text[ATTR_TEXT_MAX + 4] = "";
    long start = 0;
    // The picker starts with the colour in the field, else the attribute's default, else the
    // current default colour of the scene. A failed parse leaves rgb alone, so the second attempt
    // starts clean.
    if (attrdlg_colour_parse(d.text(id).c_str(), rgb) ||
        (def->default_value &&
         attrdlg_colour_parse(attr_value_to_text(r.data.pair.definition, def->default_value, 0, text, sizeof text), rgb)))
      start = long(attrdlg_colour_value(rgb));
    else
      start = long(pal_index_to_rgb_impl(scene_state.ent_defaults.colour));
    const long chosen = dlg_choose_color(d.handle(), start);
    // A negative result means that no colour was picked.
    if (chosen >= 0 && chosen != start) {
      char text[40];
      // Takes the bytes apart again in the order of attrdlg_colour_value: 33023 becomes "255 128
      // 0", which attrdlg_colour_parse reads back.
      std::snprintf(text, sizeof text, "%u %u %u", unsigned(chosen & 0xFF), unsigned((chosen >> 8) & 0xFF),
                    unsigned((chosen >> 16) & 0xFF));
      d.set_text(id, text);
      r.data.modified = true;
      run.changed = true;
      ed_swatch_update(d, row);
    }
  }
}

// Closing without the Cancel button: with nothing changed it ends at once, else it asks. Answer 0
// confirms as OK does, 1 drops the changes, and anything else stays in the dialog.
void ed_leave(EdRun& run, plat::TmplDialog& d) {
  if (!run.changed) return ed_end(d, 0);
  switch (zwarn_ask_default(d.handle())) {
    case 0: ed_confirm(run, d); break;
    case 1: ed_end(d, 0); break;
    default: break;
  }
}

// Handles messages from the rows' controls; ids that belong to no row are ignored.
void ed_command(EdRun& run, plat::TmplDialog& d, int id, unsigned code) {
  const int row = ed_row_of(run, id);
  if (row < 0) return;
  EdRow& r = run.rows[std::size_t(row)];
  if (id == ed_more_id(row)) {
    if (code == plat::BN_CLICKED) ed_more(run, d, row);
    return;
  }
  // Labels and swatches change nothing, and messages sent while the controls are being filled
  // would mark rows the user never touched.
  if (id != ed_value_id(row) || !run.ready) return;
  bool mark = code == plat::EN_CHANGE || code == plat::CBN_EDITCHANGE ||
              (r.kind == EdKind::FlagCheck && code == plat::BN_CLICKED);
  // Picking the entry that was selected at the start does not mark the row, but it does not take
  // back an earlier mark either.
  if (code == plat::CBN_SELCHANGE) mark = d.list_selection(id) != r.start_selection;
  if (mark) {
    r.data.modified = true;
    run.changed = true;
  }
  // Typing can make a colour valid or invalid, so the swatch follows each change.
  if (r.kind == EdKind::Colour && (code == plat::EN_CHANGE || code == plat::CBN_SELCHANGE)) ed_swatch_update(d, row);
}

// Enter: the next row's "..." when it has one, else its value; on the last row OK.
void ed_enter(EdRun& run, plat::TmplDialog& d, int row) {
  const int next = row + 1;
  if (next >= int(run.rows.size())) return ed_confirm(run, d);
  d.set_focus(run.rows[std::size_t(next)].has_more ? ed_more_id(next) : ed_value_id(next));
}

// Hook of the value fields, the "..." buttons and Cancel. 1 means the key was used up here, 0 lets
// the control handle the message as usual.
std::intptr_t ed_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  // The context carries only the control id, so the run comes from g_ed; without a running editor
  // there is nothing to do.
  if (!g_ed) return 0;
  EdRun& run = *g_ed;
  const int id = int(reinterpret_cast<std::intptr_t>(context));
  const int row = ed_row_of(run, id);
  switch (message) {
    case plat::WM_SETFOCUS:
      // Posted rather than done at once, since the answer may scroll and so move controls while
      // the focus is still changing.
      if (row >= 0) d.post(kEdRowFocused, std::uintptr_t(row), 0);
      return 0;
    case plat::WM_KEYDOWN:
      if (wparam != plat::VK_RETURN) return 0;
      if (id == ATTRDLG_EDIT_CANCEL) {
        ed_end(d, 0);
        return 1;
      }
      if (row < 0) return 0;
      ed_enter(run, d, row);
      return 1;
    default: return 0;
  }
}

// Fills the swatches inside a one-pixel margin. Rows that are hidden, out of view or without a
// valid colour are skipped.
void ed_paint(EdRun& run, plat::TmplDialog& d, plat::Surface2D& s) {
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const EdRow& r = run.rows[i];
    if (r.kind != EdKind::Colour || !d.visible(ed_swatch_id(int(i))) || r.swatch.top < 0) continue;
    int rgb[3];
    if (!attrdlg_colour_parse(d.text(ed_value_id(int(i))).c_str(), rgb)) continue;
    const plat::UiRect& w = r.swatch;
    s.fill_rect({w.left + 1, w.top + 1, w.right - 1, w.bottom - 1},
                std::uint32_t(rgb[0]) | (std::uint32_t(rgb[1]) << 8) | (std::uint32_t(rgb[2]) << 16));
  }
}

// Dialog procedure; returns 1 for a message it has dealt with, and 0 after painting and for
// messages it does not know.
std::intptr_t ed_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
  auto& run = *static_cast<EdRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // Ends directly, not through ed_end, so a layout that was not finished does not replace the
      // remembered place.
      if (!ed_build(run, d)) d.end(0);
      return 0;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == ATTRDLG_EDIT_OK) {
        if (code == plat::BN_CLICKED) ed_confirm(run, d);
      } else if (id == ATTRDLG_EDIT_CANCEL) {
        // The Cancel button drops changes without asking, unlike IDCANCEL and closing the window,
        // which go through ed_leave.
        if (code == plat::BN_CLICKED) ed_end(d, 0);
      } else if (id == ATTRDLG_HELP) {
        if (code == plat::BN_CLICKED) help_show_topic(kEdHelp);
      } else if (id == plat::IDCANCEL) {
        ed_leave(run, d);
      } else {
        ed_command(run, d, id, code);
      }
      return 1;
    }
    case plat::WM_CLOSE: ed_leave(run, d); return 1;
    case plat::WM_VSCROLL: {
      if (int(lparam) != ATTRDLG_EDIT_SCROLL) return 0;
      // A page is one row less than the view, so one row stays visible as a guide: 33 visible rows
      // move by 32. It is never less than 1.
      const int n = int(run.rows.size()), page = std::max(1, run.visible - 1);
      int first = run.first;
      switch (plat::lo_word(wparam)) {
        case plat::SB_LINEUP: first -= 1; break;
        case plat::SB_LINEDOWN: first += 1; break;
        case plat::SB_PAGEUP: first -= page; break;
        case plat::SB_PAGEDOWN: first += page; break;
        case plat::SB_THUMBPOSITION: first = int(plat::hi_word(wparam)); break;
        case plat::SB_TOP: first = 0; break;
        case plat::SB_BOTTOM: first = n - run.visible; break;
        // Other scroll codes leave the rows where they are.
        default: return 1;
      }
      // first may be out of range by now; ed_scroll limits it.
      ed_scroll(run, d, first);
      return 1;
    }
    case kEdRowFocused: ed_row_focused(run, d, int(wparam)); return 1;
    case plat::WM_PAINT:
      // lparam carries the surface to draw on, and without one nothing is painted.
      if (lparam) ed_paint(run, d, *reinterpret_cast<plat::Surface2D*>(lparam));
      return 0;
    default: return 0;
  }
}

// The keys come in the order left, top, right, bottom, and a missing one reads as 0.
void ed_rect_load(plat::UiRect& r, const char* const keys[4]) {
  r = {opt_get_int(keys[0], 0), opt_get_int(keys[1], 0), opt_get_int(keys[2], 0), opt_get_int(keys[3], 0)};
}
void ed_rect_save(const plat::UiRect& r, const char* const keys[4]) {
  const int v[4] = {r.left, r.top, r.right, r.bottom};
  for (int i = 0; i < 4; ++i) opt_set_int(keys[i], v[i]);
}

}  // namespace

// Replaces both rectangles in memory, so a place that has not been saved yet is lost.
void attredit_place_load() {
  ed_rect_load(attrdlg_edit_rect, kEditKeys);
  ed_rect_load(attrdlg_ted_rect, kTedKeys);
}

void attredit_place_save() {
  ed_rect_save(attrdlg_edit_rect, kEditKeys);
  ed_rect_save(attrdlg_ted_rect, kTedKeys);
}

// Builds the rows from the pairs before the dialog opens; with none it returns 0 without showing
// anything.
int attrdlg_edit(const char* title, const ATTR_PAIR* pairs, int count, std::vector<ATTR_PAIR>* out,
                 plat::WindowHandle owner) {
  EdRun run;
  run.title = title;
  run.out = out;
  for (int i = 0; i < count; ++i) run.rows.push_back(ed_row_of_pair(pairs[i]));
  if (run.rows.empty()) return 0;
  // The previous editor is put back afterwards, so an editor opened while another runs does not
  // leave the outer one's hooks without their run.
  EdRun* const outer = g_ed;
  g_ed = &run;
  const int r = dlg_run_template("Rec_Dlg", owner ? owner : plat::ui().main_window(), &ed_proc, &run, 1);
  g_ed = outer;
  // Both must agree: the dialog ended with 1 and ed_confirm recorded a successful commit.
  return r == 1 && run.result == 1 ? 3 : 0;
}
