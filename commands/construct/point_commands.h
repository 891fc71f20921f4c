// The command words that enter points: point (8) places point objects one
// after another, line (9) draws chains of segments from typed, picked or
// measured points, bpoint (40) sets the point relative input is measured
// from. Each returns the request result of its last step: 3 done, 2 nothing
// made, 0 stop. point and line change the scene in one undo step (8 and 9)
// and store each new object in the running macro's output variable.
#pragma once

#include "ui/prompts/line_build.h"
#include "ui/prompts/rubber_draw.h"

int cmd_point();
int cmd_draw_line();
int cmd_bpoint();

// The rubber band of line: the segment the cursor would make, with its length.
int rband_line(int x, int y);
// The signed length along the current stage's line for a model point, snapped.
double line_length_along(const D_POINT* point);
// The preview of a segment; nonzero when drawn.
int seg_rec_draw_preview(const LINE_DATA* segment);

// The get statement's prompts: a point (3 or 11 with it; the vector flag is
// not needed, the rubber band starts at the last point either way), a point
// into the coordinate mode's coordinates, a distance or an angle (radians).
int get_point_prompt(const char* caption, int vector, double point[3]);
void point_to_coordinate_mode(const double in[3], double out[3]);
int get_value_prompt(const char* caption, int angle, double* value);

// Gives the three words their handlers; the point prompt's echo line.
void construct_set_handlers();
void construct_layer_init();
