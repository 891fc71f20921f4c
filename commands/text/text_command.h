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

// The sources and dialogs of the text: text_sources_install fills the first
// six at start-up (commands/text/text_sources.h); the last two are filled by
// the drafting styles' dialogs and stay empty until then.
struct TEXT_SEAMS {
  // The one-line dialog "TxtString" on a given line (null: empty; its sample
  // in the style and font of the text, which takes a style chosen there), a
  // text file, an object's attribute: each the source's result (3 with the
  // value in *value, std::malloc'd, and its length). Empty: message 5367 and
  // the typed input goes on.
  int (*string_dialog)(TEXT_REC* text, const char* given, char** value, std::int32_t* length);
  int (*from_file)(int oem, char** value, std::int32_t* length);
  int (*from_attribute)(char** value, std::int32_t* length);
  // The editor "Ted_Dlg" on a given value (null: empty), as string_dialog;
  // quiet keeps the empty text's message back. Empty: message 5367.
  int (*editor_dialog)(const char* given, char** value, std::int32_t* length, int quiet);
  // The editing of existing texts (keyword 17200). Empty: message 5367.
  int (*edit_existing)();
  // The anchor dialog "Txt_Snap" on Enter at the anchor number (index 0..8
  // in and out): 3 or another result. Empty: the index stays.
  int (*snap_dialog)(int* anchor);
  // The text style dialog "Gt_Style" on a style and font block, with the
  // set-as-current byte (0 no, 1 yes; above 1 the box is disabled): 3 when
  // confirmed (all three written back). Empty: the style stays.
  int (*style_dialog)(const char* title, TEXT_STYLE* style, std::int32_t* font, std::uint8_t* set_as_current);
  // The symbol (button 1203) and special-text (1204) choosers of "TxtString":
  // 1 with the text to insert. Empty: nothing is inserted.
  int (*insert_pick)(int button, char* out, int size);
};
extern TEXT_SEAMS text_seams;

// The anchor offsets (fractions of the box's width and height from its
// minimum) of index 0..8.
void text_anchor_offset(int anchor, double* fx, double* fy);
// The line-by-line input: lines typed at prompt 16151 go to the list until
// Enter; 3 with lines, 2 (13275) with none, 6 a keyword of the list.
int text_typed_input(TXT_LIST* list, const std::int32_t* keywords);
// The same over a given value, whose line of each pass the prompt shows in
// double quotes: Enter with nothing typed gives 3 with the given lines in the
// list; *changed tells whether the typed lines differ from the given ones.
int text_typed_input_given(const char* given, TXT_LIST* list, const std::int32_t* keywords, int* changed);
// The box of the record laid out (its other fields stay): 3, or 0 with
// message 13275 when the box is empty.
int text_layout_check(TEXT_REC* text);
// The anchor index (0..8) the next text is placed by; kept while the program runs.
int text_anchor_index();
// Places the record: its box laid out, the anchor, point and direction asked;
// the placement set. 3, or 0 (13275 for an empty box), or the input result.
int text_place(TEXT_REC* text);
int cmd_text();
void text_command_set_handler();
