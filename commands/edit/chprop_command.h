// The change-properties command "chprop" (34): one display property of the
// picked objects (colour, layer, line type, width, weight, the four display
// flags, the tool flag, or an extended property) changed in one undo step,
// the common value of the picked objects offered as the default.
//
// Results: 3 done (also when nothing needed changing: the undo step is then
// cancelled), 0 a user break during the change (everything restored) or a
// refusal, other input results as the requests give them.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// What the command asks of the layers above it; each slot says what happens
// while it is empty.
struct CHPROP_SEAMS {
  // The five extended keywords (17721, 17733, 17922, 17923, 17734): the
  // command's result. Empty: message 5367 and 0.
  int (*chprop_extra_option)(std::int32_t keyword);
  // The colour chooser at the cursor for an empty colour answer: 3 and the
  // index, or another result. Empty: the default colour, or 2 when there is none.
  int (*pick_colour_at_cursor)(int* colour);
  // The line-type chooser (kind 4) and the layer chooser for an empty answer:
  // as above. Empty: the default, or 2 when there is none.
  int (*pick_line_type)(int* line_type);
  int (*pick_layer)(int* layer);
  // The input core's state switch under which the frame flag is refused
  // (12617). Empty: off.
  int (*frame_refused)();
};
extern CHPROP_SEAMS chprop_seams;

int cmd_chprop();
// The pick filter of the command: in mode 1 draws the first candidate's
// description and the option's value beside the cursor; 1 otherwise.
int chprop_hover_text(int x, int y, void* candidates, int mode);
// The hover's text for an object under the option (description, a line
// break, the value).
void chprop_hover_string(std::int32_t option, ENT_HEADER* object, char* out, int size);
void chprop_command_set_handler();
