// Joins the drawing of objects to the rest of the program.
#pragma once

#include <cstdint>
#include <vector>

// With the scene model's start-up: the light set, and the draw row's cells
// for the method table's build. 1 done.
int draw_start();
// At shutdown: the play's lists and the light set.
void draw_stop();
// Once the model's own seams are in: the model's drawing calls, the views'
// table of the object operations, the views' scene drawing and list
// rebuild, the back end's light list and the scene reader's lamp markers.
void draw_fill_seams();

// A software picture of a view: the view's list replayed into an 8-bit picture over its background, turned
// into 0x00BBGGRR through the palette. 0 for a view outside 0..3 or no pixels.
int draw_view_picture_soft(int view, int width, int height, std::vector<std::uint32_t>& rgb, int* out_width,
                           int* out_height);
