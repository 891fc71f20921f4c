// The attribute dialogs. The chooser "W_Rec": the user takes attribute definitions from the
// offered list (1301) into the chosen list (1302) in an order of his own;
// the caption and kind word of the selected entry of each list show in
// 1401/1402 and 1403/1404. The viewer "Info_Rec" lists a set's pairs with
// name, kind, caption and value. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/barr.h"
#include "geom/model/o_attr.h"
#include "platform/ui/ui.h"

enum : int {
  ATTRDLG_OFFERED = 1301, ATTRDLG_CHOSEN = 1302, ATTRDLG_TAKE = 1201, ATTRDLG_TAKE_ALL = 1202,
  ATTRDLG_BACK = 1203, ATTRDLG_RESET = 1204, ATTRDLG_REMEMBERED = 1205, ATTRDLG_HELP = 1100,
  ATTRDLG_OFFERED_CAPTION = 1401, ATTRDLG_OFFERED_KIND = 1402, ATTRDLG_CHOSEN_CAPTION = 1403,
  ATTRDLG_CHOSEN_KIND = 1404,
};

// The word of an attribute kind (0 text, 1 number, 2 flag, 3 multi-line text).
const char* attrdlg_kind_word(int kind);

// pairs (count of them) are offered, or with null every definition without a
// value. OK appends the chosen pairs to chosen (ATTR_PAIR elements) in the
// chosen list's order, *result 0; 1205 leaves chosen alone and gives the
// remembered set in *result. 3 confirmed, 2 cancelled, 0 when the dialog
// could not run.
int attrdlg_choose(const char* title, const ATTR_PAIR* pairs, int count, BARR* chosen, std::int32_t* result);

struct ATTRDLG_SEAMS {
  // The set the prototype commands remember (0 none); empty: none.
  std::int32_t (*remembered_set)();
};
extern ATTRDLG_SEAMS attrdlg_seams;

// ---- the attribute viewer "Info_Rec" ----
enum : int { ATTRINFO_LIST = 1301, ATTRINFO_TEXT = 1201, ATTRINFO_HELP = 1100 };

// The four cells of a pair's row: name, kind word, caption and value (a flag
// without width "[x]" or "[  ]"; empty without a value).
struct ATTRDLG_CELLS {
  std::string name, kind, caption, value;
};
ATTRDLG_CELLS attrdlg_info_cells(const ATTR_PAIR& pair);

// The viewer's remembered rectangle (left, top, right, bottom; 0 at start).
extern plat::UiRect attrdlg_info_rect;
// A rectangle counts when left < right and top < bottom.
bool attrdlg_rect_valid(const plat::UiRect& rect);
// The four "info_rec_dc." settings, read and written.
void attrdlg_info_place_load();
void attrdlg_info_place_save();
// Shows the pairs of the set read-only; owner null: the main window. 3 closed
// with OK or Esc, 2 when the dialog cannot run.
int attrdlg_info(const char* title, std::int32_t attribute_set, plat::WindowHandle owner);
// The same over pairs the caller holds.
int attrdlg_info_pairs(const char* title, const ATTR_PAIR* pairs, int count, plat::WindowHandle owner);

// ---- the attribute editor's rows and what OK makes of them ----

// One attribute's row: its pair as given, the value control's text, a flag's
// state (0, 1; 2 none: the empty entry or the undecided check box) and a
// multi-line text's lines, and whether the user changed it.
struct ATTRDLG_EDIT_ROW {
  ATTR_PAIR pair{};
  std::string text;
  int state = 2;
  std::vector<std::string> lines;
  bool modified = false;
};
// A colour typed as up to three whole numbers 0..255 (red, green, blue; missing
// ones 0). 1 with them, 0 for anything else.
int attrdlg_colour_parse(const char* text, int rgb[3]);
// A colour's value: red + 256 green + 65536 blue.
double attrdlg_colour_value(const int rgb[3]);
// OK's rules: every modified number with a non-empty text must read (a
// colour as a colour: else message 13334) — else *bad_row is its index and
// 0; then out gets one pair per row: unmodified rows keep theirs, a cleared
// text or number and a flag's state 2 give no value, others the value found
// in or added to the definition's list. 3, or 0 when a value cannot be made.
int attrdlg_edit_commit(const std::vector<ATTRDLG_EDIT_ROW>& rows, std::vector<ATTR_PAIR>* out, int* bad_row);

// ---- the attribute editor on "Rec_Dlg" ----
// Row i's controls from 500 + 4 i: value, label, "...", colour swatch.
enum : int {
  ATTRDLG_EDIT_FIRST = 500, ATTRDLG_EDIT_SCROLL = 499, ATTRDLG_EDIT_NAME = 498, ATTRDLG_EDIT_KIND = 497,
  ATTRDLG_EDIT_OK = 1201, ATTRDLG_EDIT_CANCEL = 1202,
};
// One row per pair (count of them), a control by the attribute's kind. OK:
// *out gets one pair per row by attrdlg_edit_commit's rules. 3 confirmed, 0
// otherwise (cancelled, nothing to edit, a value that cannot be made).
// owner null: the main window.
int attrdlg_edit(const char* title, const ATTR_PAIR* pairs, int count, std::vector<ATTR_PAIR>* out,
                 plat::WindowHandle owner);
// The editor's and the text editor dialog's remembered rectangles ("record_dc."
// and "TedDlg." settings), read and written. The editor writes its own on every
// ending; it always opens centred.
extern plat::UiRect attrdlg_edit_rect;
extern plat::UiRect attrdlg_ted_rect;
void attredit_place_load();
void attredit_place_save();
