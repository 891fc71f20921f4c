// Point prompts for view navigation: a point with options and its Scene
// client position, a rectangle (zoom window) and a second point with a
// rubber band from the first. Points in view coordinates.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

int view_point_prompt(int text_id, const std::int32_t* options, D_POINT* point, int* x, int* y, int* keyword);
// The navigation command's prompt: its words are the whole keyword list, the
// option line and the second group are shown.
int view_option_prompt(int text_id, const std::int32_t* words, const std::int32_t* options, const std::int32_t* second,
                       D_POINT* point, int* x, int* y, int* keyword);
int view_window_prompt(int text_id, D_POINT corners[2]);
int view_second_point_prompt(int text_id, const D_POINT* first, D_POINT* point);
