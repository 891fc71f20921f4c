// The command move: the selection moved, copied once, copied several times
// along the displacement, or copied to any number of picked places; and the
// move of the current selection by an entered displacement that other
// commands call without the command around it.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

// Remembered between runs: the last number of copies and the gap of placing
// against an object.
struct MOVE_REMEMBERED {
  std::int16_t copies = 1;
  double gap = 0.1;
  // Set by a caller whose named user frames travel with the objects.
  int frames_follow = 0;
};
extern MOVE_REMEMBERED move_remembered;

int cmd_move();
// The caller owns the undo step. ask: 1 skips the move-or-copy question; null
// pointers mean copy 0, count 1, no keyword. 3 done, 2 ended by a cancel, 0
// failure, else the result that ended a question.
int move_selection(int ask, int* copy, int* count, int* keyword);
// Placing the selection against a picked object (the displacement prompt's
// attach): each point puts the selection against the object's side nearest
// to it at the remembered gap, shown at once; the gap keyword asks a new gap.
// Ends on a cancel, done or an empty answer with 3 and the summed translation
// in *out; the selection is back where it was whatever the result.
int move_against_object(MAT4* out);
// Every selected object transformed in place: no undo, no redraw.
void sel_transform_each_in_place(const MAT4* m);
// The copies question shared with the other transform commands: prompt text
// id, the remembered count as default (updated by an answer). 3 with *count,
// 2 ended by a command token, else the request's result.
int move_ask_copies(int prompt_id, std::int16_t* remembered, int* count);

void move_set_handlers();
