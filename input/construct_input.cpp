#include "input/construct_input.h"

#include <numbers>

#include "geom/kernel/vec.h"
#include "render/views/ucs_frames.h"

void rect_corners(double x1, double y1, double x2, double y2, double z, D_POINT out[4], const MAT4* matrix) {
  const D_POINT corners[4] = {{x1, y1, z}, {x1, y2, z}, {x2, y2, z}, {x2, y1, z}};
  for (int i = 0; i < 4; ++i) mat4_xform_point(matrix, &corners[i], &out[i]);
}

void bend_arc_setup(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, double radius, double angle,
                    double third, int turn, int kind, BEND_ARC* arc, MAT4* matrix) {
  D_POINT u, v, normal;
  vec3_sub(p1, p0, &u);
  vec3_sub(p2, p0, &v);
  vec3_cross(&u, &v, &normal);
  const D_POINT on_x{p0->x + normal.x, p0->y + normal.y, p0->z + normal.z};
  MAT4 frame;
  ucs_from_three_points(p0, &on_x, p1, &frame);
  if (!mat4_invert(&frame, matrix)) mat4_identity(matrix);
  if (!turn) mat4_rotate_axis(matrix, -1, std::numbers::pi);
  arc->first = {0, 0, 0};
  arc->second = {0, 2 * radius, 0};
  arc->value = 0;
  arc->angle = angle;
  arc->radius = radius;
  arc->third = third;
  arc->turn = static_cast<std::int16_t>(turn);
  arc->kind = kind;
}
