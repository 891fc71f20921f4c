// The primitive body commands box (14), cone (16), torus (18), prism (1048)
// and pyramid (1049): placement points and sizes from points, typed values or
// the parameter dialog (option 17312); the body is built in its own frame,
// moved into place, added to the scene in one undo step (the command's
// number) and stored into the running macro's output variable. Each answers
// 3 when a body was made, else the code that ended a prompt (0 on a break or
// a failure); nothing is left in the scene or the undo history then.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

int cmd_box();
int cmd_cone();
int cmd_torus();
int cmd_prism();
int cmd_pyramid();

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

// Defaults kept between runs.
struct PRIM_DEFAULTS {
  std::int16_t prism_sides = 6;
  std::int16_t pyramid_sides = 4;
  std::int16_t prism_circumscribed = 1;
  std::int16_t pyramid_circumscribed = 1;
};
extern PRIM_DEFAULTS prim_defaults;

void prim_commands_set_handlers();
