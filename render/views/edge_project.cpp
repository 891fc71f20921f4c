/*
 * Turns a body's edges into the 2D segments a view shows and writes them to a display list.
 * edges_project moves the vertices into view coordinates once, then takes each edge through clip,
 * selected and, for a clipped perspective view, the division by depth. The order matters: selected
 * judges the faces at the second end as clip left it. Edges that fail a step are passed over,
 * while a failed write ends the run with 0.
 */
#include "render/views/edge_project.h"

#include <cmath>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "render/displist/displist.h"

namespace {

struct Projection {
  const VIEW_PROJ* view;
  const PROJ_INPUT* in;
  bool perspective, clipped;
  double d;
};

// Whether the face on side `side` of edge e faces the viewer; p is the
// edge's second end in view coordinates (the clipped one on that path).
bool faces_viewer(const Projection& pr, std::size_t e, int side, const D_POINT& p) {
  D_POINT n;
  mat4_xform_vector(&pr.view->to_view, &pr.in->normals[side][e], &n);
  if (pr.perspective && pr.clipped) {
    const double den = std::fabs(p.x) + std::fabs(p.y) + pr.d - p.z;
    // The eye is at (0, 0, d), so dot sets the normal against the line from the eye to p and is
    // negative when the face looks back. With d = 10, p at the origin and n = (0, 0, 1) it is -10
    // / 10 = -1, facing.
    const double dot = n.x * p.x + n.y * p.y + n.z * (p.z - pr.d);
    return den != 0 && dot / den < geo_angle_tolerance;
  }
  return n.z > geo_angle_tolerance;
}

bool has_face(const PROJ_INPUT& in, std::size_t e, int side) {
  // An edge past the end of either array counts as having no face on that side.
  return e < in.has_face[side].size() && in.has_face[side][e] && e < in.normals[side].size();
}

bool selected(const Projection& pr, std::size_t e, const D_POINT& p) {
  const PROJ_INPUT& in = *pr.in;
  const bool flagged = (in.edges[e].flags & in.mask) != 0;
  if (in.mode == 1) return flagged;
  const bool both = has_face(in, e, 0) && has_face(in, e, 1);
  int away = 0;
  if (both)
    for (int side = 0; side < 2; ++side) away += faces_viewer(pr, e, side, p) ? 0 : 1;
  if (in.mode == 3) return flagged || !both || away == 1;
  // Unlike mode 3, the remaining modes drop a flagged edge when both its faces look away.
  return !both || away == 1 || (away == 0 && flagged);
}

// Cuts p1 p2 by the view's planes; false when nothing is left.
bool clip(const VIEW_PROJ* v, D_POINT* p1, D_POINT* p2) {
  const double t = geo_tolerance;
  for (int i = 0; i < v->plane_count; ++i) {
    const VIEW_PLANE& pl = v->planes[i];
    const double s1 = pl.n.x * p1->x + pl.n.y * p1->y + pl.n.z * p1->z + pl.d;
    const double s2 = pl.n.x * p2->x + pl.n.y * p2->y + pl.n.z * p2->z + pl.d;
    if (s1 < -t && s2 < -t) return false;
    if (s1 < -t || s2 < -t) {
      // Distances of -1 and 3 give h = -1 / -4 = 0.25, a quarter of the way from p1. The divisor
      // cannot be 0, as just one of the two is below -t.
      const double h = s1 / (s1 - s2);
      const D_POINT cut = {p1->x + h * (p2->x - p1->x), p1->y + h * (p2->y - p1->y), p1->z + h * (p2->z - p1->z)};
      (s1 < -t ? *p1 : *p2) = cut;
    }
  }
  return true;
}

}  // namespace

int edges_project(BSTREAM* out, const VIEW_PROJ* view, const PROJ_INPUT* input) {
  const PROJ_INPUT& in = *input;
  Projection pr{view, input, view->kind == 1, (view->clip_flags & VIEW_CLIP_ACTIVE) != 0, view->distance};
  std::vector<D_POINT> at(in.vertices.size());
  for (std::size_t i = 0; i < at.size(); ++i) mat4_xform_point(&view->to_view, &in.vertices[i], &at[i]);
  bool begun = false;
  for (std::size_t e = 0; e < in.edges.size(); ++e) {
    if (e < in.skip.size() && in.skip[e]) continue;
    const PROJ_EDGE& edge = in.edges[e];
    // Vertex numbers start at 1; testing that first keeps a negative one from becoming a huge
    // size_t.
    if (edge.start < 1 || edge.end < 1 || static_cast<std::size_t>(edge.start) > at.size() ||
        static_cast<std::size_t>(edge.end) > at.size())
      continue;
    // These are copies, since clip moves the ends and other edges may share the vertices.
    D_POINT p1 = at[static_cast<std::size_t>(edge.start - 1)], p2 = at[static_cast<std::size_t>(edge.end - 1)];
    if (pr.clipped && !clip(view, &p1, &p2)) continue;
    if (!selected(pr, e, p2)) continue;
    float a[2] = {static_cast<float>(p1.x), static_cast<float>(p1.y)};
    float b[2] = {static_cast<float>(p2.x), static_cast<float>(p2.y)};
    if (pr.clipped && pr.perspective) {
      // With d = 10 and z = 5 the factor is 0.5, so x = 2 becomes 4: nearer points spread
      // outwards.
      const double k1 = 1 - p1.z / pr.d, k2 = 1 - p2.z / pr.d;
      if (!std::isfinite(k1) || !std::isfinite(k2) || k1 == 0 || k2 == 0) continue;
      a[0] = static_cast<float>(p1.x / k1), a[1] = static_cast<float>(p1.y / k1);
      b[0] = static_cast<float>(p2.x / k2), b[1] = static_cast<float>(p2.y / k2);
    }
    // An eye distance of 0 or an end on the eye plane gives no point.
    if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1])) continue;
    // The list is opened at the first edge that survives, so when none does nothing is written and
    // the result is 1.
    if (!begun) {
      if (!displist_segments_begin(out)) return 0;
      begun = true;
    }
    const std::int16_t id = e < in.ids.size() ? in.ids[e] : static_cast<std::int16_t>(e + 1);
    if (!displist_segments_add(out, id, a, b)) return 0;
  }
  return begun ? displist_segments_end(out) : 1;
}
