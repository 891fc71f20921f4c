// Curve lengths, and points at a fraction of a curve's length, for the
// measuring commands and whoever else needs them: one prepared curve at a
// time (process-wide, main thread only).
//
// Lengths by type: Line the distance of its ends, Circle 2 pi r, Arc r times
// its sweep, Spline the length of the polyline its walk gives, PolyLine its
// contour length, Path the sum over its parts; placements apply. A part that
// cannot be measured makes the whole fail, and so does a user break.
//
// Failures are shown where they happen: 13012 when the record cannot be
// made, 13001 with text 5242 for a type that cannot be measured, 13004 when
// a point is asked for with no curve prepared.
#pragma once

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// Prepares the object: 1 with its length (also in *length when not null),
// else 0 and nothing prepared. A curve prepared before is released first.
int meas_curve_prepare(ENT_HEADER* object, double* length);
// Frees the prepared curve; 1.
int meas_curve_release();
// The point at fraction t of the prepared curve's length (t clamped to
// 0..1, taken from the other end when the object's direction flag is set).
// 0 with message 13004 when nothing is prepared; a curve whose point cannot
// be given is released.
int meas_curve_point_at(double t, D_POINT* out);
// The length alone; 0 when the object cannot be measured (nothing shown).
int obj_curve_length(ENT_HEADER* object, double* length);
