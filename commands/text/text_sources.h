// Where the text command's text comes from besides typing: the one-line
// dialog "TxtString" with its sample, the multi-line editor "Ted_Dlg", a
// text file and the values of an object's attribute; the anchor dialog
// "Txt_Snap"; and the editing of existing texts (keyword 17200), either their
// strings or their style, each edited text replaced in one undo step 151.
//
// Results as the text command's sources give them: 3 with a new value
// (std::malloc'd, one line kept plain) and its stored length, 2 an empty text
// (13275) or a cancel, 0 a failure or a break (13012 out of memory); other
// input results as the requests gave them.
#pragma once

#include <cstdint>

#include "scene/drafting/draft_types.h"

// The editor on the given value (null: empty); quiet keeps 13275 back.
int text_entity_edit_dialog(const char* given, char** value, std::int32_t* length, int quiet);
// A text file asked at prompt 16181 (".txt", the last file read as the
// default), read line by line (oem: from code page 866); the file is
// remembered for the next time once read.
int text_from_file(int oem, char** value, std::int32_t* length);
// An object picked at prompt 16178 and an attribute named at prompt 16132:
// one line for each of the object's values of it (the elements of a text
// list). A name the object has no value of says 13242 and is asked again.
int text_from_attribute(char** value, std::int32_t* length);
// "TxtString" on the given line (null: empty) with the text's style and
// font for its sample (text may be null: the current ones); a style chosen
// there is the text's. Its buttons go on in the editor with the line (1201)
// or with an attribute's values (1202).
int text_string_dialog(TEXT_REC* text, const char* given, char** value, std::int32_t* length);
// "Txt_Snap" on the anchor index: 3 with the checked one.
int text_snap_dialog(int* anchor);
// Keyword 17200: texts picked one after another (prompt 16287) get a new
// string, or in style mode (17613 on, 17651 off; prompt 16288) the style
// chosen once in the style dialog; 17002 ends. 3 when a text was replaced
// (the step committed), 2 when nothing changed (the step cancelled).
int text_edit_existing();
// Fills text_seams with the routines above (the program's start-up).
void text_sources_install();
