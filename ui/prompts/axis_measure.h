// The measure along a sweep axis: a point answer becomes the signed distance
// of its foot on the axis from the axis's first point (in turns mode the
// number of turns of the pitch), and the preview that marks that foot and
// shows the section's box moved along the axis while the value is asked.
// The command fills the axis, the pitch and mode, and the list whose box
// the preview moves; the measure itself is set up from them. Main thread only.
#pragma once

#include "geom/kernel/mat4.h"

struct ENT_LIST;

struct AXIS_MEASURE {
  D_POINT a, b;           // the axis, from a to b (the command's)
  double pitch;           // the length of one turn (the command's)
  int turns;              // 1: values are numbers of turns (the command's)
  const ENT_LIST* list;   // objects in link slot 1 whose box is moved; null: the selection
  int ready;              // set up; the fields below are valid
  D_POINT dir;            // unit a -> b
  MAT4 to_axis;           // world -> axis frame (a at the origin, b on +z)
  MAT4 from_axis;
  int with_box;
  D_POINT box[2];         // the list's box in the axis frame
  double last_value;      // what the preview measured last
  D_POINT last_foot;
};
extern AXIS_MEASURE axis_measure;

// Builds the measure from the axis points and, with with_box, the box of the
// list in the axis frame. 0 (not ready) when the axis is shorter than the
// length tolerance or seen end-on in the current view.
int axis_measure_setup(int with_box);
// The signed distance of the point's foot on the axis from a (through the
// snap step), or in turns mode that distance over the pitch rounded to the
// length decimals. 1, or 0 when the measure is not set up (or a zero pitch in
// turns mode). foot may be null.
int axis_measure_point(const D_POINT* point, double* value, D_POINT* foot);
// The preview callback of the value request: sets the measure up on its
// first call, marks the cursor's foot on the axis and draws the box moved
// along the axis by the measured length (the turns times the pitch).
int drag_preview_axis(int x, int y);
