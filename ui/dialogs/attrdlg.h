// The attribute chooser "W_Rec": the user takes attribute definitions from the
// offered list (1301) into the chosen list (1302) in an order of his own;
// the caption and kind word of the selected entry of each list show in
// 1401/1402 and 1403/1404. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/model/o_attr.h"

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
