// The command word skin (1025): a surface through two or more section curves
// picked in order (Line, Arc, Circle, Path, Spline), each started at its end
// nearer the pick (a closed one where the user points) and turnable; undo
// (17007) takes the last one back. Then the two numbers of the surface (the
// degree along the sections, 2 to 9, and across them, 1 to one less than the
// sections; Enter at the first opens the dialog) and, when every section is
// closed, whether to close it. 3 when the surface was added (one undo step
// 1025), 2 when fewer than two sections were picked, 0 after a failure, else
// the result that ended a prompt.
#pragma once

struct ENT_HEADER;

// The typed count's check against the current limit (from low to the limit):
// message 13001 with text 5147 and 0 outside.
int skin_count_check(double value);
// "DlgBox" of both numbers as choices 1..10 and, for closed sections, the
// closing check box. 3 when accepted, 0 otherwise (13001 with 5133 when the
// second number needs more sections than there are).
int skin_params_dialog(int all_closed);

int cmd_skin();
void skin_command_set_handler();
