// The command epath: a new Path of Lines at a constant or tapered distance
// from a planar curve, in the curve's plane (or one given by a direction),
// with sharp convex corners cut off on request.
#pragma once

struct ENT_HEADER;
struct D_POINT;

// The remembered distances and switches, kept between runs.
struct EPATH_SETTINGS {
  double start_distance = 10;
  double end_distance = 10;
  int clip = 0;          // cut off sharp convex corners
  int one_distance = 1;  // one distance for the whole curve
};
extern EPATH_SETTINGS epath_settings;

// 3 when the offset was computed (with or without a new path), 0 on
// failure, else the code with which the user left a prompt.
int cmd_epath();
// The offset of the curve in the plane of the normal (null: the curve's
// own): 1 with the new Path in *out (not in the scene), or null when the
// offset left nothing; 0 with message 12666 on failure.
int epath_make(ENT_HEADER* curve, const D_POINT* normal, double d0, double d1, int clip, ENT_HEADER** out);
void epath_set_handlers();
