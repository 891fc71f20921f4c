// The primitive bodies built in place from their placement points and sizes,
// for the primitive commands and the previews while they are asked.
#pragma once

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// The bodies in place, not in the scene; null when the sizes are refused
// (below the length tolerance as each says, not finite) or the build fails.
// Box: sizes may be negative (the box then runs the other way from the corner).
ENT_HEADER* solid_make_box(const D_POINT* sizes, const D_POINT* corner, const MAT4* frame);
// Null when both radii are below the tolerance.
ENT_HEADER* solid_make_cone(double r_base, double r_top, const D_POINT* base, const D_POINT* top, double height,
                            int segments);
// Null when R or r is below the tolerance or |R - r| < 10 x tolerance.
ENT_HEADER* solid_make_torus(double ring, double tube, const D_POINT* centre, const D_POINT* axis, int segments1,
                             int segments2);
// circumscribed 0: the radius is the apothem (divided by cos(pi / sides)).
ENT_HEADER* solid_make_prism(double radius, const D_POINT* base, const D_POINT* top, const D_POINT* vertex,
                             double height, int circumscribed, int sides);
ENT_HEADER* solid_make_pyramid(double r_base, double r_top, const D_POINT* base, const D_POINT* top,
                               const D_POINT* vertex, double height, int circumscribed, int sides);
// The cylinder (kind 2) of radius |r|, height |h| and n segments with its
// axis from p towards q; null when |r| is below the length tolerance or the
// body cannot be made.
ENT_HEADER* geo_make_arc_object(double r, const D_POINT* p, const D_POINT* q, double h, int n);
