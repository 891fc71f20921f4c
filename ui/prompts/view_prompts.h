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

// Asks for a view by its number 1..4 (12512 refuses another and asks again),
// the current view's number offered: 3 with the view's index (0..3) in *view
// for a number, a point (the current view) or an empty answer (11 instead
// when keep_empty is set); other results, a keyword's 6 among them, as they are.
int ask_layer_number(const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                     std::int16_t* view, int keep_empty);
// The same, refusing also a view that is not a member of the current layout
// (VIEW_MEMBER; 12513).
int ask_view_number(const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                    std::int16_t* view, int allow_empty);
