// The swung surface: a profile swung along a trajectory about the line where
// their two perpendicular planes meet, both given in the swing's frame (the
// axis along y through the origin, the trajectory in the xy plane, the
// profile in a plane through the axis). Its control net is the product of
// the two curves' nets: profile point (px, py, pz, wp) and trajectory point
// (tx, ty, tz, wt) give (s |px| tx, s |px| ty, pz) of weight wp wt.
#pragma once

#include "geom/curves/spline.h"
#include "geom/surface/surf_builder.h"

struct ENT_HEADER;

// The builder record of the net (allocated here; freed by the caller on
// success and failure alike): degrees of P in u and T in v, u fastest;
// closed in u (0x1000) and v (0x2000) when the first and last control points
// of P and of T meet; the border bits 4 and 8 of flags2 when T's first and
// last control points lie on the axis. 1, or 0 when the record cannot be made.
int swung_net(const SPLINE* P, const SPLINE* T, SURF_BUILDER* w, double s);
// The surface of a profile curve and a trajectory curve (Line, Arc, Circle or
// Spline) with the scale 1 / |m|: a body that keeps its definition, or null.
ENT_HEADER* swung_surface_build(ENT_HEADER* profile, ENT_HEADER* trajectory, double m);
