// The command epath: a new Path of Lines at a constant or tapered distance
// from a planar curve, in the curve's plane (or one given by a direction),
// with sharp convex corners cut off on request.
#pragma once

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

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
// The side of the offset shown as ticks across the curve points (a block
// array of CURVE_PT) against the normal: mode 1 at the start, every element
// end and the end; 2 the start only; 3 the end only (a closed curve has no
// start tick and its end tick takes the first edge as the next one).
void epath_preview(const BARR* points, const D_POINT* normal, int mode);
// A rubber segment from v of the given length along the bisector of the
// left normals (against n) of the edge arriving along d and the edge to next.
void epath_tick(double size, const D_POINT* v, const D_POINT* next, const D_POINT* d, const D_POINT* n);
void epath_set_handlers();
