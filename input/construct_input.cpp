/*
 * Supplies geometry for interactive construction: rectangle corners, a bend's frame and a camera's
 * outline. The outline is worked out in view coordinates, and the view's to_world matrix then
 * takes each rectangle and plane centre to the world, so the view must be set up first.
 */
#include "input/construct_input.h"

#include <numbers>

#include "geom/kernel/vec.h"
#include "render/views/ucs_frames.h"

void rect_corners(double x1, double y1, double x2, double y2, double z, D_POINT out[4], const MAT4* matrix) {
  // The corners run round the edge, so consecutive points are joined by a side.
  const D_POINT corners[4] = {{x1, y1, z}, {x1, y2, z}, {x2, y2, z}, {x2, y1, z}};
  for (int i = 0; i < 4; ++i) mat4_xform_point(matrix, &corners[i], &out[i]);
}

void bend_arc_setup(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, double radius, double angle,
                    double third, int turn, int kind, BEND_ARC* arc, MAT4* matrix) {
  D_POINT u, v, normal;
  vec3_sub(p1, p0, &u);
  vec3_sub(p2, p0, &v);
  vec3_cross(&u, &v, &normal);
  // The frame is built from points, not directions, so the normal is added to p0 to mark the x
  // axis.
  const D_POINT on_x{p0->x + normal.x, p0->y + normal.y, p0->z + normal.z};
  MAT4 frame;
  ucs_from_three_points(p0, &on_x, p1, &frame);
  // If the frame cannot be inverted the identity stands in, and the half turn below still applies
  // to it.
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

namespace {

// Corners in view coordinates taken to the world.
void view_rect(const VIEW_PROJ* v, double x1, double y1, double x2, double y2, double z, D_POINT* out) {
  rect_corners(x1, y1, x2, y2, z, out, &v->to_world);
}
void view_point(const VIEW_PROJ* v, double x, double y, double z, D_POINT* out) {
  const D_POINT p{x, y, z};
  mat4_xform_point(&v->to_world, &p, out);
}

}  // namespace

int camera_outline(const VIEW_CAMERA* camera, VIEW_PROJ* view, CAMERA_OUTLINE* outline) {
  VIEW_PROJ own{};
  // A view of its own lives only for this call; a view passed in is not given a standard window
  // here.
  if (!view) {
    vp2_init(&own.window);
    view = &own;
  }
  if (!view_setup(view, camera, nullptr, nullptr)) return 0;
  if (!outline) return 1;
  D_POINT* o = outline->p;
  o[0] = camera->target;
  o[1] = camera->eye;
  const bool near_on = (camera->flags & VIEWDEF_FRONT) != 0, far_on = (camera->flags & VIEWDEF_BACK) != 0;
  const double near_d = camera->front, far_d = camera->back;
  // Here the plane distances serve directly as view z. In the perspective branch they are measured
  // from the eye, which sits at z = d, so a plane lies at d - distance.
  if (camera->flags & VIEWDEF_PARALLEL) {
    view_point(view, 0, 15, 0, &o[2]);
    view_point(view, 15, 0, 0, &o[3]);
    if (near_on) {
      view_rect(view, -10, -10, 10, 10, near_d, &o[4]);
      view_point(view, 0, 0, near_d, &o[14]);
    }
    if (far_on) {
      view_rect(view, -20, -20, 20, 20, far_d, &o[8]);
      view_point(view, 0, 0, far_d, &o[15]);
    }
    return 1;
  }
  const double d = vec3_distance(&camera->eye, &camera->target);
  const VP2_MAP& w = view->window;
  double z0 = view->box_min.z < 0 ? view->box_min.z : 0;
  if (near_on) {
    const double e = d - near_d;
    // When the near plane lies beyond the chosen depth, the depth is mirrored across it: e = -8
    // and z0 = -5 give -11, as far behind the plane as it was in front.
    if (e < z0) z0 = 2 * e - z0;
  }
  // The window has its given size at z = 0 and grows in proportion to the distance from the eye: d
  // = 10 and z0 = -5 give 1.5.
  const double f = (d - z0) / d;
  view_rect(view, f * w.wx0, f * w.wy0, f * w.wx1, f * w.wy1, z0, &o[2]);
  if (near_on) {
    // By the same proportion, a near distance of 4 with d = 10 gives 0.4 of the window, at z = 6.
    const double s = near_d / d;
    view_rect(view, s * w.wx0, s * w.wy0, s * w.wx1, s * w.wy1, d - near_d, &o[6]);
    view_point(view, 0, 0, d - near_d, &o[14]);
  }
  if (far_on) {
    const double s = far_d / d;
    view_rect(view, s * w.wx0, s * w.wy0, s * w.wx1, s * w.wy1, d - far_d, &o[10]);
    view_point(view, 0, 0, d - far_d, &o[15]);
  }
  return 1;
}
