// The text command "text" (151): a text typed line by line (or from one of
// the sources whose dialogs are seams), stored in the drawing text store and
// placed by one of nine anchor points of its box, an insertion point and a
// direction, in one undo step.
//
// Results: 3 created, 2 an empty text or ended, 0 a failure or a break;
// other input results as the requests give them.
#pragma once

#include <cstdint>

#include "input/txtlist.h"
#include "scene/drafting/draft_types.h"

// The sources and dialogs that are not built here; each says what happens
// while it is empty.
struct TEXT_SEAMS {
  // The one-line dialog "TxtString", the editor "Ted_Dlg", a text file, an
  // object's attribute, the editing of existing texts: each the source's
  // result (3 with the value in *value, std::malloc'd, and its length).
  // Empty: message 5367 and the typed input goes on.
  int (*string_dialog)(char** value, std::int32_t* length);
  int (*editor_dialog)(char** value, std::int32_t* length);
  int (*from_file)(int oem, char** value, std::int32_t* length);
  int (*from_attribute)(char** value, std::int32_t* length);
  int (*edit_existing)();
  // The anchor dialog "Txt_Snap" on Enter at the anchor number (index 0..8
  // in and out): 3 or another result. Empty: the index stays.
  int (*snap_dialog)(int* anchor);
};
extern TEXT_SEAMS text_seams;

// The anchor offsets (fractions of the box's width and height from its
// minimum) of index 0..8.
void text_anchor_offset(int anchor, double* fx, double* fy);
// The line-by-line input: lines typed at prompt 16151 go to the list until
// Enter; 3 with lines, 2 (13275) with none, 6 a keyword of the list.
int text_typed_input(TXT_LIST* list, const std::int32_t* keywords);
// Places the record: its box laid out, the anchor, point and direction asked;
// the placement set. 3, or 0 (13275 for an empty box), or the input result.
int text_place(TEXT_REC* text);
int cmd_text();
void text_command_set_handler();
