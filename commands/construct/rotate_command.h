// The commands rotate (the selection turned about an axis, or turned copies
// at a, 2a, ...) and pmove (copies laid along a picked flat curve at a fixed
// step, each turned with the curve's direction).
#pragma once

#include <cstdint>

struct ENT_HEADER;

// The last number of copies of rotate, kept between runs.
extern std::int16_t rotate_copies_remembered;

int cmd_rotate();
int cmd_pmove();
// The step question and the copies for a picked curve: 3 when the copies
// were made, 0 on failure, else the result of the step question.
int pmove_dialogue(ENT_HEADER* curve);
// Lays the copies at the step (preview 0) or draws them as boxes (preview 1);
// 1 when every position was handled, 0 when one could not be formed or the
// drawing was cut off.
int pmove_place_copies(double step, int preview);
// The rubber band of the step question.
int rband_path_copies(int x, int y);

void rotate_set_handlers();
