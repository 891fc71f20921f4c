// Text lists in multi-line edit controls of dialogs: the control's lines into
// a list and a list into the control, at once or line by line with a way out.
#pragma once

#include "input/txtlist.h"
#include "platform/ui/ui.h"

// The control's lines (ended by CR LF, LF or CR) into a list set up anew (it
// must hold nothing: its old lines are not freed): the
// trailing empty lines are left out, and lines are added until one cannot be.
// 0 when the list cannot be set up, else 1.
int edit_to_text_list(plat::WindowHandle dialog, int control, TXT_LIST* list);
// The list's lines joined by CR LF (none after the last) as the control's
// text; an empty list empties it. 0 when the text cannot be made.
int text_list_to_edit(plat::WindowHandle dialog, int control, const TXT_LIST* list);
// Empties the control and adds the lines one by one, each but the last with
// CR LF after it. *cancel is cleared before each line; set while a line goes
// in (by a handler of the control's messages), it ends the filling.
void text_list_to_edit_stepwise(plat::WindowHandle dialog, int control, const TXT_LIST* list,
                                volatile int* cancel);

// The control's message that puts a text in place of its selection (the
// caret at the end here); lparam is the text. A control that takes no
// messages gets the text appended.
constexpr unsigned EDIT_REPLACE_SELECTION = 0x00C2;
