// The points of curve objects (Line, Arc, Circle, Spline, Path and their
// nesting) for the sweeps: one record per point, each element's points in
// its own direction (flags2 0x20 runs it backwards), a joint point given once.
// The low flags say what a point is: 1 inside an element, 2 the end of an
// element at a corner, 3 at a smooth joint, plus 4 on the quarter points of a
// circle or arc. Arcs and circles take the chord steps of curve_sample_step.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"
#include "geom/solid/cntr_grid.h"

struct ENT_HEADER;

// The curve's points appended to pts (a BARR of GRID_PT, initialised here
// when it has no element size yet), each carried by m when it is not null.
// 0 for another type, a curve that cannot be sampled or a failed growth.
int obj_collect_curves(ENT_HEADER* curve, BARR* pts, const MAT4* m);

// The curve flags: 0x0008 planar, 0x0010 closed, 0x1000 simple (by type as
// the modelling commands read them); 0 for a type that is no curve (12598).
int geo_curve_endpoints(ENT_HEADER* curve, std::uint16_t* flags);
// The point of a curve object at a parameter of 0..1 (0 its start).
int geo_curve_point_at(ENT_HEADER* curve, D_POINT* out, double t);

// Whether the start point of `curve` lies inside the closed `contour`, both
// seen along the normal: 1 inside, -1 outside, 0 on the contour (13004) or
// when the contour cannot be sampled.
int contour_point_inside(ENT_HEADER* curve, ENT_HEADER* contour, const D_POINT* normal);
