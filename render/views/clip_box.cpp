/*
 * Keeps one box as eight world corners and six inward planes, and makes the drawn views clip
 * against it. clip_box_set must come first, since switching on without a defined box is refused.
 * clip_box_switch then replaces the scene extents by the box's bounds, puts the six planes behind
 * the drawn views' own and installs view_clip_box_planes as a hook; switching off undoes the
 * three. The functions share the global clip_box_state.
 */
#include "render/views/clip_box.h"

#include <algorithm>

#include "geom/kernel/lines.h"
#include "geom/kernel/viewdef.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_rec.h"

CLIP_BOX_STATE clip_box_state;

// Three corners of a face are enough for its plane; {0, 4, 5} is the face at y = 0. Their winding
// does not matter, because clip_plane_inward settles the sign afterwards.
const int clip_box_faces[6][3] = {{0, 1, 2}, {0, 4, 5}, {0, 3, 7}, {1, 5, 6}, {2, 6, 7}, {4, 7, 6}};
const int clip_box_edges[12][2] = {{1, 0}, {2, 1}, {2, 3}, {3, 0}, {4, 0}, {5, 1},
                                   {6, 2}, {7, 3}, {5, 4}, {6, 5}, {6, 7}, {7, 4}};

namespace {

// A plane through three corners; false (the slot kept) when they are collinear.
bool clip_plane_of(const D_POINT* c, const int face[3], D_POINT* n, double* d) {
  D_POINT nn;
  double dd = 0;
  if (!plane_from_3_points(&c[face[0]], &c[face[1]], &c[face[2]], &nn, &dd)) return false;
  *n = nn;
  *d = dd;
  return true;
}

// The plane kept a point p of the box inside: n.p + d >= 0 for the box's centre.
void clip_plane_inward(const D_POINT* corners, D_POINT* n, double* d) {
  D_POINT centre = {0, 0, 0};
  for (int i = 0; i < 8; ++i) vec3_add(&centre, &corners[i], &centre);
  centre = {centre.x / 8, centre.y / 8, centre.z / 8};
  // For a unit box the face x = 1 may come out as n = (1, 0, 0), d = -1. The centre gives 0.5 - 1
  // = -0.5, so both are negated, which leaves the same plane with its positive side inwards.
  if (vec3_dot(n, &centre) + *d < 0) {
    *n = {-n->x, -n->y, -n->z};
    *d = -*d;
  }
}

}  // namespace

// The views and the scene extents are not touched here; with the clip already on, a further
// clip_box_switch(1) carries the new box to them.
void clip_box_set(const MAT4* frame, const D_POINT* size) {
  CLIP_BOX_STATE& s = clip_box_state;
  for (int i = 0; i < 8; ++i) {
    const int k = i & 3;
    // k = 0 to 3 runs round the face as (0, 0), (x, 0), (x, y), (0, y), and i >= 4 repeats it at
    // height z. The face and edge tables rely on this order.
    const D_POINT local = {(k == 1 || k == 2) ? size->x : 0.0, (k >= 2) ? size->y : 0.0, i >= 4 ? size->z : 0.0};
    mat4_xform_point(frame, &local, &s.corners[i]);
  }
  for (int f = 0; f < 6; ++f)
    if (clip_plane_of(s.corners, clip_box_faces[f], &s.plane_normals[f], &s.plane_d[f]))
      clip_plane_inward(s.corners, &s.plane_normals[f], &s.plane_d[f]);
  s.defined = 1;
}

void view_clip_box_planes(VIEW_PROJ* view) {
  const CLIP_BOX_STATE& s = clip_box_state;
  if (!s.defined || view->plane_count + 6 > VIEW_PLANES_MAX) return;
  D_POINT c[8];
  for (int i = 0; i < 8; ++i) mat4_xform_point(&view->to_view, &s.corners[i], &c[i]);
  for (int f = 0; f < 6; ++f) {
    VIEW_PLANE& p = view->planes[view->plane_count + f];
    if (clip_plane_of(c, clip_box_faces[f], &p.n, &p.d)) clip_plane_inward(c, &p.n, &p.d);
  }
  // plane_count stays as it was, so a second call overwrites the same six slots instead of adding
  // six more.
  view->plane_count_all = static_cast<std::int16_t>(view->plane_count + 6);
  view->clip_flags |= VIEW_CLIP_BOX;
}

void views_clip_box_planes_all() {
  for (VIEW_REC& v : views_state.view_array)
    if (v.flags & VIEW_DRAWN) view_clip_box_planes(&v.proj);
}

void views_clip_box_remove_all() {
  for (VIEW_REC& v : views_state.view_array) {
    if (!(v.flags & VIEW_DRAWN)) continue;
    v.proj.clip_flags = static_cast<std::uint8_t>(v.proj.clip_flags & ~VIEW_CLIP_BOX);
    v.proj.plane_count_all = v.proj.plane_count;
  }
}

int clip_box_switch(int on) {
  CLIP_BOX_STATE& s = clip_box_state;
  if (on && !s.defined) {
    if (s.clip_on) clip_box_switch(0);
    return 0;
  }
  D_POINT* extents = viewdef_state.view_scene_extents;
  if (on) {
    // A repeated switch on must not save again, or the box's own bounds would be given back as the
    // scene's.
    if (!s.extents_saved) {
      s.saved_extents[0] = extents[0];
      s.saved_extents[1] = extents[1];
      s.extents_saved = 1;
    }
    D_POINT lo = s.corners[0], hi = s.corners[0];
    for (const D_POINT& c : s.corners) {
      lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
      hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    extents[0] = lo;
    extents[1] = hi;
    s.clip_on = 1;
    views_clip_box_planes_all();
    // A camera applied while the clip is on keeps the box's planes.
    viewdef_seams.view_extra_planes = &view_clip_box_planes;
    return 1;
  }
  if (s.extents_saved) {
    extents[0] = s.saved_extents[0];
    extents[1] = s.saved_extents[1];
    s.extents_saved = 0;
  }
  s.clip_on = 0;
  views_clip_box_remove_all();
  viewdef_seams.view_extra_planes = nullptr;
  return 1;
}

int view_clip_box_draw(int view) {
  const CLIP_BOX_STATE& s = clip_box_state;
  if (!s.edges_shown || !s.defined) return 1;
  const int colour = s.clip_on ? s.colour_active : s.colour_inactive;
  for (const auto& e : clip_box_edges)
    if (!view_draw_segment(&s.corners[e[0]], &s.corners[e[1]], view, 1, 1, 5, colour, 242)) return 0;
  return 1;
}
