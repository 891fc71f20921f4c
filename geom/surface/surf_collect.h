// What the sweeps and the modelling commands ask of a curve object besides
// its points (obj_collect_curves, geom/model/curve_collect.h): its flags, a
// point along it, and whether it starts inside a closed contour.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// The curve flags: 0x0008 planar, 0x0010 closed, 0x1000 simple (by type as
// the modelling commands read them); 0 for a type that is no curve (12598).
int geo_curve_endpoints(ENT_HEADER* curve, std::uint16_t* flags);
// The point of a curve object at a parameter of 0..1 (0 its start).
int geo_curve_point_at(ENT_HEADER* curve, D_POINT* out, double t);

// Whether the start point of `curve` lies inside the closed `contour`, both
// seen along the normal: 1 inside, -1 outside, 0 on the contour (13004) or
// when the contour cannot be sampled.
int contour_point_inside(ENT_HEADER* curve, ENT_HEADER* contour, const D_POINT* normal);
