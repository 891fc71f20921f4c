/*
 * Runs two template dialogs over attribute pairs and turns edited rows back into pairs. The
 * chooser stores each entry's index as list item data, so an entry can move between its two list
 * boxes and still lead back to its pair; the viewer uses the row number itself as the index. Both
 * hand their run structure to the dialog as context, so it has to live until dlg_run_template
 * returns. The commit step checks the typed numbers of all rows first and only then makes values,
 * so a bad number is reported before a definition's list is touched.
 */
#include "ui/dialogs/attrdlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "input/txtlist.h"
#include "frame/help.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/teddlg.h"
#include "ui/dialogs/wndplace.h"

// Zero-initialized, so remembered_set is null until it is assigned; the chooser tests it before
// calling it.
ATTRDLG_SEAMS attrdlg_seams{};

namespace {

// State of one chooser run. offered must keep its order and size while the dialog is up, because
// the rows' item data are indexes into it.
struct ChooserRun {
  const char* title;
  std::vector<ATTR_PAIR> offered;
  // True when the caller supplied the pairs; the remembered-set button then stays disabled.
  bool given;
  BARR* chosen;
  std::int32_t* result;
};

constexpr int kHelpChooser = 12006;

// Goes from the selected row through its item data to the pair and its definition. With no
// selection or no definition both texts are set empty, which clears what the previous selection
// showed.
void chooser_show(plat::TmplDialog& d, const ChooserRun& run, int list, int caption, int kind) {
  const int row = d.list_selection(list);
  std::string caption_text, kind_text;
  if (row >= 0) {
    const std::intptr_t i = d.list_data(list, row);
    if (i >= 0 && std::size_t(i) < run.offered.size())
      if (const ATTR_DEF* def = blk_lookup(run.offered[std::size_t(i)].definition)) {
        caption_text = def->prompt;
        kind_text = attrdlg_kind_word(def->type);
      }
  }
  d.set_text(caption, caption_text.c_str());
  d.set_text(kind, kind_text.c_str());
}

// Derives the button states from the two list counts alone, so it has to run after every change of
// either list.
void chooser_buttons(plat::TmplDialog& d) {
  const bool offered = d.list_count(ATTRDLG_OFFERED) > 0, chosen = d.list_count(ATTRDLG_CHOSEN) > 0;
  d.enable(ATTRDLG_TAKE, offered);
  d.enable(ATTRDLG_TAKE_ALL, offered);
  d.enable(ATTRDLG_BACK, chosen);
  d.enable(ATTRDLG_RESET, chosen);
  d.enable(plat::IDOK, chosen);
}

// Puts all entries back into the offered list in their first order. It serves both the opening of
// the dialog and the reset button, and refreshes caption and buttons itself after filling the
// lists.
void chooser_reset(plat::TmplDialog& d, const ChooserRun& run) {
  d.list_reset(ATTRDLG_OFFERED);
  d.list_reset(ATTRDLG_CHOSEN);
  for (std::size_t i = 0; i < run.offered.size(); ++i) {
    const ATTR_DEF* def = blk_lookup(run.offered[i].definition);
    // An entry whose definition is not found still gets a row, with an empty name, so row order
    // and indexes stay in step.
    const int row = d.list_add(ATTRDLG_OFFERED, def ? def->name : "");
    if (row >= 0) d.list_set_data(ATTRDLG_OFFERED, row, std::intptr_t(i));
  }
  if (!run.offered.empty()) d.list_select(ATTRDLG_OFFERED, 0);
  chooser_show(d, run, ATTRDLG_OFFERED, ATTRDLG_OFFERED_CAPTION, ATTRDLG_OFFERED_KIND);
  d.set_text(ATTRDLG_CHOSEN_CAPTION, "");
  d.set_text(ATTRDLG_CHOSEN_KIND, "");
  chooser_buttons(d);
  d.set_focus(ATTRDLG_TAKE);
}

// The selected offered entry to the end of the chosen list.
void chooser_take(plat::TmplDialog& d, const ChooserRun& run) {
  const int row = d.list_selection(ATTRDLG_OFFERED);
  if (row < 0) return;
  // Data and text are read before the row is deleted, since the row number means another entry
  // afterwards.
  const std::intptr_t data = d.list_data(ATTRDLG_OFFERED, row);
  const std::string text = d.list_text(ATTRDLG_OFFERED, row);
  d.list_delete(ATTRDLG_OFFERED, row);
  // Asked before the new entry is added: an existing selection in the chosen list is kept, and
  // only a list without one selects the newcomer.
  const bool had_selection = d.list_selection(ATTRDLG_CHOSEN) >= 0;
  const int at = d.list_add(ATTRDLG_CHOSEN, text.c_str());
  if (at >= 0) d.list_set_data(ATTRDLG_CHOSEN, at, data);
  if (!had_selection && at >= 0) {
    d.list_select(ATTRDLG_CHOSEN, at);
    chooser_show(d, run, ATTRDLG_CHOSEN, ATTRDLG_CHOSEN_CAPTION, ATTRDLG_CHOSEN_KIND);
  }
  const int left = d.list_count(ATTRDLG_OFFERED);
  // Selects the entry that moved up into the freed place, or the new last one. Taking row 3 of
  // four leaves 3 rows, so row 2 is selected.
  if (left > 0) d.list_select(ATTRDLG_OFFERED, row < left ? row : left - 1);
  chooser_show(d, run, ATTRDLG_OFFERED, ATTRDLG_OFFERED_CAPTION, ATTRDLG_OFFERED_KIND);
  chooser_buttons(d);
  // The take button has just been disabled, so the focus moves to a button that still works.
  if (left == 0) d.set_focus(ATTRDLG_BACK);
}

// The selected chosen entry back into the offered list at its first place.
void chooser_back(plat::TmplDialog& d, const ChooserRun& run) {
  const int row = d.list_selection(ATTRDLG_CHOSEN);
  if (row < 0) return;
  const std::intptr_t data = d.list_data(ATTRDLG_CHOSEN, row);
  const std::string text = d.list_text(ATTRDLG_CHOSEN, row);
  d.list_delete(ATTRDLG_CHOSEN, row);
  // The offered rows stay in ascending order of their data, so the entry belongs before the first
  // larger index. With 0, 2 and 5 left, entry 3 goes in at row 2.
  int at = 0;
  const int n = d.list_count(ATTRDLG_OFFERED);
  while (at < n && d.list_data(ATTRDLG_OFFERED, at) < data) ++at;
  const bool had_selection = d.list_selection(ATTRDLG_OFFERED) >= 0;
  const int put = d.list_insert(ATTRDLG_OFFERED, at, text.c_str());
  if (put >= 0) d.list_set_data(ATTRDLG_OFFERED, put, data);
  if (!had_selection && put >= 0) {
    d.list_select(ATTRDLG_OFFERED, put);
    chooser_show(d, run, ATTRDLG_OFFERED, ATTRDLG_OFFERED_CAPTION, ATTRDLG_OFFERED_KIND);
  }
  const int left = d.list_count(ATTRDLG_CHOSEN);
  if (left > 0) d.list_select(ATTRDLG_CHOSEN, row < left ? row : left - 1);
  chooser_show(d, run, ATTRDLG_CHOSEN, ATTRDLG_CHOSEN_CAPTION, ATTRDLG_CHOSEN_KIND);
  chooser_buttons(d);
  // With nothing left to give back, the focus goes to the take button, which the returned entry
  // has enabled.
  if (left == 0) d.set_focus(ATTRDLG_TAKE);
}

// Ends with 1 for OK and for the remembered set and with 0 for cancelling, which attrdlg_choose
// turns into 3 and 2.
std::intptr_t chooser_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                           void* context) {
  auto* run = static_cast<ChooserRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.set_caption(run->title ? run->title : "");
      wnd_center_on_desktop(d.handle());
      chooser_reset(d, *run);
      // Offered only when the chooser lists all definitions and the hook reports a set other than
      // 0.
      d.enable(ATTRDLG_REMEMBERED,
               !run->given && attrdlg_seams.remembered_set && attrdlg_seams.remembered_set() != 0);
      return 0;
    case plat::WM_CLOSE:
      d.end(0);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK) {
        // With nothing chosen OK is ignored and the dialog stays open, whatever state the button
        // is in.
        if (d.list_count(ATTRDLG_CHOSEN) == 0) return 1;
        // Walks the list from top to bottom, so the pairs are appended in the user's order, not in
        // the order they were offered.
        for (int row = 0, rows = d.list_count(ATTRDLG_CHOSEN); row < rows; ++row) {
          const std::intptr_t i = d.list_data(ATTRDLG_CHOSEN, row);
          if (i >= 0 && std::size_t(i) < run->offered.size()) barr_append(run->chosen, &run->offered[std::size_t(i)]);
        }
        *run->result = 0;
        d.end(1);
      } else if (id == ATTRDLG_REMEMBERED) {
        *run->result = attrdlg_seams.remembered_set ? attrdlg_seams.remembered_set() : 0;
        // Ends like OK but appends no pairs; a non-zero *result tells the caller to use the
        // remembered set.
        d.end(1);
      } else if (id == plat::IDCANCEL) {
        *run->result = 0;
        d.end(0);
      } else if (id == ATTRDLG_HELP) {
        help_show_topic(kHelpChooser);
      } else if (id == ATTRDLG_TAKE || (id == ATTRDLG_OFFERED && code == plat::LBN_DBLCLK)) {
        chooser_take(d, *run);
      } else if (id == ATTRDLG_TAKE_ALL) {
        // Each pass selects row 0 first, because chooser_take does nothing without a selection.
        // Every take deletes that row, so the loop ends, and the entries keep their relative
        // order.
        while (d.list_count(ATTRDLG_OFFERED) > 0) {
          d.list_select(ATTRDLG_OFFERED, 0);
          chooser_take(d, *run);
        }
      } else if (id == ATTRDLG_BACK || (id == ATTRDLG_CHOSEN && code == plat::LBN_DBLCLK)) {
        chooser_back(d, *run);
      } else if (id == ATTRDLG_RESET) {
        chooser_reset(d, *run);
      } else if (id == ATTRDLG_OFFERED && code == plat::LBN_SELCHANGE) {
        chooser_show(d, *run, ATTRDLG_OFFERED, ATTRDLG_OFFERED_CAPTION, ATTRDLG_OFFERED_KIND);
      } else if (id == ATTRDLG_CHOSEN && code == plat::LBN_SELCHANGE) {
        chooser_show(d, *run, ATTRDLG_CHOSEN, ATTRDLG_CHOSEN_CAPTION, ATTRDLG_CHOSEN_KIND);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// Loads the text anew at each call and drops the '&' shortcut marks. The pointer leads into a
// static string per kind: it holds until the next call for the same kind, while words of different
// kinds can be held together. A kind outside 0..3 gives "".
const char* attrdlg_kind_word(int kind) {
  static const int words[4] = {17571, 17573, 17574, 17583};
  static std::string shown[4];
  if (kind < 0 || kind > 3) return "";
  std::string text = txt_load(words[kind]);
  std::string plain;
  for (char c : text)
    if (c != '&') plain += c;
  shown[kind] = plain;
  return shown[kind].c_str();
}

int attrdlg_choose(const char* title, const ATTR_PAIR* pairs, int count, BARR* chosen, std::int32_t* result) {
  std::int32_t unused = 0;
  ChooserRun run{title, {}, pairs != nullptr, chosen, result ? result : &unused};
  if (pairs) {
    run.offered.assign(pairs, pairs + count);
  } else {
    // Follows the chain of used definitions until the link is 0; the value 0 in each pair means no
    // value.
    for (std::int32_t d = attr_table.used.first; d; d = blk_next(d)) run.offered.push_back(ATTR_PAIR{d, 0});
  }
  *run.result = 0;
  const int r = dlg_run_template("W_Rec", plat::ui().main_window(), &chooser_proc, &run, 1);
  // A negative return means the dialog did not run; the procedure itself ends only with 0 or 1.
  if (r < 0) return 0;
  return r == 1 ? 3 : 2;
}

// ---- the attribute viewer ----

plat::UiRect attrdlg_info_rect{0, 0, 0, 0};

namespace {

constexpr int kHelpViewer = 12005;
// Size of the viewer while no valid rectangle is remembered.
constexpr int kViewerWidth = 450, kViewerHeight = 350;
constexpr const char* kInfoKeys[4] = {"info_rec_dc.Left", "info_rec_dc.Top", "info_rec_dc.Right",
                                      "info_rec_dc.Bottom"};

// Row n of the list box shows pairs[n], so the two must be filled in the same order.
struct ViewerRun {
  const char* title;
  std::vector<ATTR_PAIR> pairs;
};

// True only for a multi-line attribute that has a value; it decides both whether the text button
// is enabled and whether the text can be opened.
bool viewer_has_text(const ViewerRun& run, int row) {
  if (row < 0 || std::size_t(row) >= run.pairs.size()) return false;
  const ATTR_DEF* def = blk_lookup(run.pairs[std::size_t(row)].definition);
  return def && def->type == ATTR_LINES && run.pairs[std::size_t(row)].value;
}

// Callback for attr_value_list_text; list is the TXT_LIST being filled, and 0 reports a line that
// could not be added.
int add_text_line(void* list, const char* text) { return txtlist_add(static_cast<TXT_LIST*>(list), text) ? 1 : 0; }

// Copies the value's lines into a temporary list for the text dialog and frees it afterwards.
// blk_at needs no test here, because viewer_has_text has already found the definition.
void viewer_show_text(plat::TmplDialog& d, const ViewerRun& run) {
  const int row = d.list_selection(ATTRINFO_LIST);
  if (!viewer_has_text(run, row)) return;
  const ATTR_PAIR& p = run.pairs[std::size_t(row)];
  TXT_LIST list{};
  if (!txtlist_init(&list, 0)) return;
  attr_value_list_text(p.definition, p.value, &add_text_line, &list);
  teddlg_run(blk_at(p.definition)->prompt, TEDDLG_FILL | TEDDLG_READ_ONLY, d.handle(), &list);
  txtlist_free(&list);
}

// The rows as columns of text: each cell padded to its column's widest.
void viewer_fill(plat::TmplDialog& d, const ViewerRun& run) {
  // Two passes are needed: the column widths are known only after the cells of all rows have been
  // made.
  std::vector<ATTRDLG_CELLS> rows;
  std::size_t widths[3] = {0, 0, 0};
  for (const ATTR_PAIR& p : run.pairs) {
    rows.push_back(attrdlg_info_cells(p));
    widths[0] = std::max(widths[0], rows.back().name.size());
    widths[1] = std::max(widths[1], rows.back().kind.size());
    widths[2] = std::max(widths[2], rows.back().caption.size());
  }
  d.list_reset(ATTRINFO_LIST);
  // Pads to the column width plus two spaces: a name of 4 in a column of 6 gets 4 spaces. n must
  // not be less than the text's size, which the widths measured above ensure. The columns line up
  // only in a fixed-pitch font.
  const auto pad = [](std::string s, std::size_t n) { return s.append(n + 2 - s.size(), ' '); };
  for (const ATTRDLG_CELLS& c : rows) {
    const std::string line = pad(c.name, widths[0]) + pad(c.kind, widths[1]) + pad(c.caption, widths[2]) + c.value;
    d.list_add(ATTRINFO_LIST, line.c_str());
  }
  if (!rows.empty()) d.list_select(ATTRINFO_LIST, 0);
  d.enable(ATTRINFO_TEXT, viewer_has_text(run, d.list_selection(ATTRINFO_LIST)));
}

// Uses the remembered rectangle if it is valid, else centres in the work area. With an area of
// 1920 by 1040 at 0,0 the window starts at 735,345.
void viewer_place(plat::TmplDialog& d) {
  if (attrdlg_rect_valid(attrdlg_info_rect)) {
    plat::ui().window_move(d.handle(), attrdlg_info_rect);
    return;
  }
  const plat::UiRect area = plat::ui().work_area();
  const int left = area.left + (area.right - area.left - kViewerWidth) / 2;
  const int top = area.top + (area.bottom - area.top - kViewerHeight) / 2;
  plat::ui().window_move(d.handle(), plat::UiRect{left, top, left + kViewerWidth, top + kViewerHeight});
}

// Each way of closing reads the window's rectangle before d.end, while the window still exists;
// attrdlg_info_pairs then saves it.
std::intptr_t viewer_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                          void* context) {
  auto* run = static_cast<ViewerRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.set_caption(run->title ? run->title : "");
      viewer_fill(d, *run);
      viewer_place(d);
      return 0;
    case plat::WM_CLOSE:
      attrdlg_info_rect = plat::ui().window_rect(d.handle());
      d.end(1);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK || id == plat::IDCANCEL) {
        attrdlg_info_rect = plat::ui().window_rect(d.handle());
        d.end(1);
      } else if (id == ATTRINFO_HELP) {
        help_show_topic(kHelpViewer);
      } else if (id == ATTRINFO_TEXT || (id == ATTRINFO_LIST && code == plat::LBN_DBLCLK)) {
        viewer_show_text(d, *run);
      } else if (id == ATTRINFO_LIST && code == plat::LBN_SELCHANGE) {
        // The text button has to follow the selection, as only some rows have a text to open.
        d.enable(ATTRINFO_TEXT, viewer_has_text(*run, d.list_selection(ATTRINFO_LIST)));
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// Fills as many cells as can be known: without a definition all four stay empty, without a value
// only the last one does.
ATTRDLG_CELLS attrdlg_info_cells(const ATTR_PAIR& pair) {
  ATTRDLG_CELLS c;
  const ATTR_DEF* def = blk_lookup(pair.definition);
  if (!def) return c;
  c.name = def->name;
  c.kind = attrdlg_kind_word(def->type);
  c.caption = def->prompt;
  if (!pair.value) return c;
  // A flag without width has no value texts to show, so the first byte of its value is drawn as a
  // box. A value that cannot be read shows as not set.
  if (def->type == ATTR_YESNO && def->width == 0) {
    std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
    const bool set = attr_value_get(pair.value, bytes, sizeof bytes) && bytes[0];
    c.value = set ? "[x]" : "[  ]";
    return c;
  }
  char text[ATTR_TEXT_MAX + 4] = "";
  // Copied into the string at once, as the returned text may lie in the local buffer.
  c.value = attr_value_to_text(pair.definition, pair.value, 0, text, sizeof text);
  return c;
}

// Equal edges do not count either, so the all-zero start value means that no place is remembered.
bool attrdlg_rect_valid(const plat::UiRect& r) { return r.left < r.right && r.top < r.bottom; }

// A missing setting reads as 0. With none stored the rectangle is invalid and viewer_place centres
// the window.
void attrdlg_info_place_load() {
  // The order of the fields must match kInfoKeys, here and in attrdlg_info_place_save.
  int* fields[4] = {&attrdlg_info_rect.left, &attrdlg_info_rect.top, &attrdlg_info_rect.right,
                    &attrdlg_info_rect.bottom};
  for (int i = 0; i < 4; ++i) *fields[i] = opt_get_int(kInfoKeys[i], 0);
}

void attrdlg_info_place_save() {
  const int fields[4] = {attrdlg_info_rect.left, attrdlg_info_rect.top, attrdlg_info_rect.right,
                         attrdlg_info_rect.bottom};
  for (int i = 0; i < 4; ++i) opt_set_int(kInfoKeys[i], fields[i]);
}

// A set number outside 1..count, or a set without pairs, still opens the viewer, with an empty
// list.
int attrdlg_info(const char* title, std::int32_t attribute_set, plat::WindowHandle owner) {
  ViewerRun run{title, {}};
  if (attribute_set > 0 && attribute_set <= attr_state.sets.count && attr_rec_get(attribute_set)->count > 0) {
    ATTR_SET_REC head{};
    if (ATTR_PAIR* pairs = attr_load_pairs(attribute_set, &head)) {
      run.pairs.assign(pairs, pairs + head.count);
      // The loaded array is the caller's to release, and the pairs have been copied by now.
      std::free(pairs);
    }
  }
  return attrdlg_info_pairs(title, run.pairs.data(), int(run.pairs.size()), owner);
}

// Reads the remembered place before the run and writes it back only if the dialog ran, so a failed
// start leaves the settings alone.
int attrdlg_info_pairs(const char* title, const ATTR_PAIR* pairs, int count, plat::WindowHandle owner) {
  ViewerRun run{title, std::vector<ATTR_PAIR>(pairs, pairs + count)};
  attrdlg_info_place_load();
  const int r = dlg_run_template("Info_Rec", owner ? owner : plat::ui().main_window(), &viewer_proc, &run, 1);
  if (r >= 0) attrdlg_info_place_save();
  return r < 0 ? 2 : 3;
}

// ---- the attribute editor's rows ----

namespace {

constexpr int kMsgBadColour = 13334;

// Strips only spaces and tabs from both ends; a text of nothing else gives "".
std::string attrdlg_trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

// Spaces, tabs and commas separate numbers in any mixture, so "10,,20" reads as 10 20 0. A fourth
// number, a sign or other character, a number above 255 or a blank text gives 0, and rgb is then
// left as it was.
int attrdlg_colour_parse(const char* text, int rgb[3]) {
  int values[3] = {0, 0, 0};
  int n = 0;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    if (!*p) break;
    if (n == 3 || *p < '0' || *p > '9') return 0;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p - '0');
      // Tested after each digit, so v never passes 2559 and a long run of digits cannot overflow
      // it.
      if (v > 255) return 0;
      ++p;
    }
    values[n++] = int(v);
  }
  if (n == 0) return 0;
  for (int i = 0; i < 3; ++i) rgb[i] = values[i];
  return 1;
}

// Red is the lowest byte: 255 128 0 gives 255 + 32768 = 33023.
double attrdlg_colour_value(const int rgb[3]) { return rgb[0] + 256.0 * rgb[1] + 65536.0 * rgb[2]; }

int attrdlg_edit_commit(const std::vector<ATTRDLG_EDIT_ROW>& rows, std::vector<ATTR_PAIR>* out, int* bad_row) {
  // Results of the checking pass by row index, used again when the values are made.
  std::vector<double> numbers(rows.size(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ATTR_DEF* def = blk_lookup(rows[i].pair.definition);
    // Unmodified numbers are not read again, so a stored value is never rejected here.
    if (!def || !rows[i].modified || def->type != ATTR_NUMBER) continue;
    const std::string text = attrdlg_trimmed(rows[i].text);
    // An emptied number is not an error; the second pass leaves it without a value.
    if (text.empty()) continue;
    bool good = false;
    if (def->flags & ATTR_FLAG_COLOUR) {
      int rgb[3];
      good = attrdlg_colour_parse(text.c_str(), rgb) != 0;
      if (good) numbers[i] = attrdlg_colour_value(rgb);
      else msg_show(kMsgBadColour, text.c_str(), 0);
    } else {
      // Other numbers go through the macro evaluator; without that hook a modified number with a
      // text counts as bad.
      good = app_seams.mac_eval_number_arg && app_seams.mac_eval_number_arg(text.c_str(), &numbers[i], 0);
    }
    if (!good) {
      // Set only for a rejected number. The editor relies on this to tell a row to correct from a
      // value that could not be made.
      if (bad_row) *bad_row = int(i);
      return 0;
    }
  }
  // Cleared only once all numbers have passed, so a rejected number leaves out untouched. A
  // failure further down leaves the pairs made so far in it.
  out->clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ATTRDLG_EDIT_ROW& row = rows[i];
    ATTR_PAIR pair = row.pair;
    const ATTR_DEF* def = blk_lookup(pair.definition);
    if (def && row.modified) {
      // Starts from no value, so a cleared field or a flag in state 2 needs no step of its own.
      pair.value = 0;
      int made = 1;
      if (def->type == ATTR_YESNO) {
        std::int32_t no = 0, yes = 0;
        if (row.state != 2) made = attr_yesno_values(pair.definition, nullptr, nullptr, &no, &yes);
        if (row.state != 2) pair.value = row.state ? yes : no;
      } else if (def->type == ATTR_LINES) {
        std::vector<const char*> texts;
        // The pointers lead into row.lines and serve only for the call below.
        for (const std::string& l : row.lines) texts.push_back(l.c_str());
        made = attr_value_from_text_list(texts.data(), std::int32_t(texts.size()), pair.definition, &pair.value);
      } else if (!attrdlg_trimmed(row.text).empty() || (def->type == ATTR_TEXT && !row.text.empty())) {
        // A text of blanks alone gets here only for a text attribute, which keeps it as a value;
        // for a number it counts as cleared.
        if (def->type == ATTR_NUMBER) made = attr_find_value(pair.definition, &numbers[i], &pair.value);
        else made = attr_find_value(pair.definition, row.text.c_str(), &pair.value);
      }
      if (!made) return 0;
    }
    out->push_back(pair);
  }
  return 3;
}
