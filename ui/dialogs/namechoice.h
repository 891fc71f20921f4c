// The name choice box: a run-time parameter dialog ("DlgBox") with an edit
// line above a list of names, through which a command lets the user pick a
// name (a block name, say) or, when allowed, type one; and the check that
// refuses a number request's value below the length tolerance.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// A list of fixed-size texts (item_size bytes each, terminated) that the
// caller numbers from first_index; selected is the row chosen (-1 none) and
// is set again by the box.
struct NAME_LIST {
  char* items = nullptr;
  int count = 0;
  int first_index = 0;
  int selected = -1;
  int visible_rows = 10;
  int item_size = 80;
};

constexpr int NAME_CHOICE_TEXT_MAX = 80;

// Runs the box: 1 on OK, 2 when it reports answer code 3, else what the
// dialog kit gives (2 Cancel, -1 without the template). text (may be null,
// else 80 bytes) gives the initial name (at most 79 characters; a non-empty one selects its
// row) and receives the answer on OK: the typed text with free_text, else
// the selected name. *index is the answer's index in the caller's
// numbering, -1 when it is not in the list.
int name_choice_box(plat::WindowHandle owner, const char* title, NAME_LIST* list, char* text, int max_length,
                    int free_text, int* index);

// A number request's check: 1 when the value is at least the length
// tolerance, else message 12528 and 0 so that the request asks again.
int value_min_length_check(double value);

// The plain information dialog of the record dialogs' "..." button (template
// 10010, OK and Cancel close it): fills the entry table's CUDCTrinityDlg.
void udc_trinity_install();
