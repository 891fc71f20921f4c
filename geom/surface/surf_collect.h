// What the sweeps and the modelling commands ask of a curve object besides
// its points (obj_collect_curves, geom/model/curve_collect.h) and its kind
// (geom/model/curve_ends.h): a point along it, and whether it starts inside a
// closed contour.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/model/curve_ends.h"  // geo_curve_endpoints, which the callers here use too

struct ENT_HEADER;

// The point of a curve object at a parameter of 0..1 (0 its start).
int geo_curve_point_at(ENT_HEADER* curve, D_POINT* out, double t);

// Whether the start point of `curve` lies inside the closed `contour`, both
// seen along the normal: 1 inside, -1 outside, 0 on the contour (13004) or
// when the contour cannot be sampled.
int contour_point_inside(ENT_HEADER* curve, ENT_HEADER* contour, const D_POINT* normal);
