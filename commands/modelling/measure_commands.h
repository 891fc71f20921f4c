// The measuring commands: distance (81) between two points or two objects,
// coordinate (80) of a point, angle (82) at a vertex or between two lines,
// vangle (1046) of a line's direction against the axes and planes, clength
// (1045) of curves. Each shows its result as a message line and stores every
// number into the running macro's output variable (several into successive
// elements), repeating until cancelled or "done". They answer 3 when ended
// by the user, else the code that ended a prompt (0 on a failure).
#pragma once

#include "geom/kernel/vec.h"

int cmd_distance();
int cmd_coordinate();
int cmd_angle();
int cmd_vangle();
int cmd_clength();

// The twelve angles of a vector in degrees: 0-2 against the axes X, Y, Z;
// 3-5 against its projections onto XY, YZ, ZX (90 for a null projection);
// 6, 7 of the XY projection to X and Y, 8, 9 of the YZ projection to Y and
// Z, 10, 11 of the ZX projection to Z and X (0 for a null projection).
void vector_axis_angles(const D_POINT* v, double out[12]);
// The angle in degrees (0..360) from direction a to direction b turning
// about the normal; a and b are taken in the plane normal to it.
double angle_about_normal(const D_POINT* a, const D_POINT* b, const D_POINT* normal);

// The measured points drawn while the next measurement is asked: markers
// of size 5 at a (and b), joined by a preview line (b null: the marker alone).
// Into the preview slot meas_marks_clear empties.
void meas_marks_show(const D_POINT* a, const D_POINT* b);
void meas_marks_clear();
constexpr int MEAS_MARK_SLOT = 1;
// clength's hover: the length of the one curve under the cursor drawn beside
// it (half the pick size plus 3 pixels right and down); always 1 (the pick
// goes on).
int meas_clength_hover(int x, int y, void* candidates, int count);

void measure_commands_set_handlers();
