// Occlusion of visible-edge lists by the faces of a polygon record: a sweep
// along each edge's line that subtracts, face by face in depth order, the
// stretches a face covers behind its plane.
#include "geom/solid/hl_occlusion.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geom/solid/hl_edges.h"

namespace {

// The lists hold vertex numbers, not coordinates, so entries survive a reallocation of the
// vertices as long as hl_shift_upper_refs renumbers them. V and W trade buffers after a
// subtraction that leaves something, hence the pointers into lists.
struct HlOcclusionRun {
  HL_EDGES* e = nullptr;
  CNTR* p = nullptr;
  std::int16_t lists[3][HL_LIST_MAX] = {};
  std::int16_t* v = lists[0];  // visible stretches: start, end, start, end, ...
  std::int16_t* x = lists[1];  // the face's crossings along the line
  std::int16_t* w = lists[2];  // the subtraction's output
  int nv = 0, nx = 0, nw = 0;
  int axis = 0;
  // The crossings in use: x[from..to], covered between x[from] and x[from+1], ...
  int from = 0, to = -1;
  // The edge's crossing with the current face's plane (an upper vertex, 0
  // when none); kept here so that growth of the list moves it with the rest.
  int d = 0;
};

HlOcclusionRun hl_run;

double hl_axis(int vertex) {
  const D_POINT& p = hl_run.e->verts[vertex];
  return hl_run.axis == 1 ? p.y : p.x;
}

double hl_plane_value(const CNTR_PLANE& pl, const D_POINT& p) { return pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d; }

// Writes one visible stretch; those not longer than the tolerance are dropped.
int hl_emit(int a, int b) {
  if (hl_axis(b) - hl_axis(a) <= geo_tolerance) return 1;
  // Entries are written in pairs, so nw is even and the last accepted write brings it to 998; the
  // next one fails the run.
  if (hl_run.nw > HL_LIST_MAX - 3) return 0;
  hl_run.w[hl_run.nw++] = static_cast<std::int16_t>(a);
  hl_run.w[hl_run.nw++] = static_cast<std::int16_t>(b);
  return 1;
}

// 1 when the crossings in use overlap the extent of V.
bool hl_overlaps_visible() {
  if (hl_run.from > hl_run.to || hl_run.nv == 0) return false;
  return !(hl_axis(hl_run.x[hl_run.to]) < hl_axis(hl_run.v[0]) ||
           hl_axis(hl_run.x[hl_run.from]) > hl_axis(hl_run.v[hl_run.nv - 1]));
}

}  // namespace

int hl_visible_count() { return hl_run.nv; }
// The pointer moves between two buffers as hl_clip_segment swaps V and W, so it has to be fetched
// again after each clip.
const std::int16_t* hl_visible_list() { return hl_run.v; }
int hl_crossing_count() { return hl_run.nx; }
const std::int16_t* hl_crossing_list() { return hl_run.x; }

int hl_hide_edges_by_faces(HL_EDGES* e, CNTR* occluder) {
  if (occluder->nf == 0 || !occluder->planes) return 1;
  if (!hl_depth_of(occluder) || hl_depth_of(occluder)->cap < occluder->nf) return 0;
  hl_run.e = e;
  // Set before the first clip, because adding a vertex can grow the list while V, X and W hold
  // upper numbers. Growth of another list leaves them alone.
  solid_state.hl_upper_moved = [](const HL_EDGES* moved, int delta) {
    if (moved == hl_run.e) hl_shift_upper_refs(delta);
  };
  hl_run.p = occluder;
  hl_run.v = hl_run.lists[0];
  hl_run.x = hl_run.lists[1];
  hl_run.w = hl_run.lists[2];
  const D_POINT pbox[2] = {{occluder->box[0], occluder->box[1], occluder->box[2]},
                           {occluder->box[3], occluder->box[4], occluder->box[5]}};
  int ok = 1;
  // Taken before the loop: stretches appended by hl_add_edge are already cut by this occluder and
  // need no second turn.
  const int count = e->ne;
  for (int k = 1; k <= count && ok; ++k) {
    if (e->edges[k].hidden) continue;
    const int i = e->edges[k].vstart, j = e->edges[k].vend;
    D_POINT sbox[2];
    hl_segment_box(e, i, j, sbox);
    if (hl_box_cannot_hide(sbox, pbox)) continue;
    const double dx = e->verts[j].x - e->verts[i].x, dy = e->verts[j].y - e->verts[i].y;
    const double h = std::hypot(dx, dy);
    // An edge seen end-on has no length on screen; it is hidden whether or not a face covers it,
    // which also keeps h usable as a divisor below.
    if (h < geo_tolerance) {
      e->edges[k].hidden = 1;
      continue;
    }
    // Unit normal and offset of the edge's screen line. For (0,0)-(3,4), h is 5 and a, b, c are
    // 0.8, -0.6, 0; the end gives 2.4 - 2.4 = 0.
    const double a = dy / h, b = -dx / h, c = -(a * e->verts[i].x + b * e->verts[i].y);
    // Positions are compared on the axis of larger extent, and S is the end with the smaller
    // coordinate, so V runs upwards as the subtraction requires.
    hl_run.axis = std::fabs(dy) > std::fabs(dx) ? 1 : 0;
    int s = i, t = j;
    if (hl_axis(j) < hl_axis(i)) std::swap(s, t);
    if (!hl_clip_segment(s, t, a, b, c)) {
      ok = 0;
      break;
    }
    if (hl_run.nv == 0) {
      e->edges[k].hidden = 1;
      continue;
    }
    // Depths first, while S and T are all the stretch ends refer to.
    for (int n = 0; n < hl_run.nv; ++n)
      if (hl_run.v[n] > e->nv) hl_interpolate_depth(e, s, t, hl_run.v[n]);
    // The first stretch goes back into the edge itself, so its ends need lower numbers: the next
    // clip empties the upper region.
    for (int n = 0; n < 2 && ok; ++n) {
      if (hl_run.v[n] <= e->nv) continue;
      // A copy, because growth inside hl_add_lower_vertex frees the old array before the point is
      // stored.
      const D_POINT p = e->verts[hl_run.v[n]];
      const int lower = hl_add_lower_vertex(e, &p);
      if (!lower) ok = 0;
      hl_run.v[n] = static_cast<std::int16_t>(lower);
    }
    if (!ok) break;
    e->edges[k].vstart = hl_run.v[0];
    e->edges[k].vend = hl_run.v[1];
    if (hl_run.v[0] == hl_run.v[1]) e->edges[k].hidden = 1;
    const int source = e->edges[k].source;
    for (int n = 2; n + 1 < hl_run.nv; n += 2)
      if (!hl_add_edge(e, hl_run.v[n], hl_run.v[n + 1], source)) {
        ok = 0;
        break;
      }
  }
  solid_state.hl_upper_moved = nullptr;
  hl_run.e = nullptr;
  hl_run.p = nullptr;
  hl_run.nv = hl_run.nx = hl_run.nw = 0;
  hl_run.d = 0;
  return ok;
}

int hl_clip_segment(int s, int t, double a, double b, double c) {
  HL_EDGES* e = hl_run.e;
  CNTR* p = hl_run.p;
  const HL_DEPTH* depth = hl_depth_of(p);
  D_POINT sbox[2];
  hl_segment_box(e, s, t, sbox);
  hl_run.v[0] = static_cast<std::int16_t>(s);
  hl_run.v[1] = static_cast<std::int16_t>(t);
  hl_run.nv = 2;
  e->vtop = e->cap_v;
  const double zs = e->verts[s].z, zt = e->verts[t].z;
  for (int n = 1; n <= p->nf; ++n) {
    const int f = depth->order[n];
    const HL_FACE_BOX& box = depth->boxes[f];
    // Faces come by decreasing zmax, so no later one can be nearer. With ends at z 5 and 8, a face
    // with zmax 6 is still examined, while one with zmax 5 ends the loop.
    if (box.zmax <= zs && box.zmax <= zt) break;
    if (hl_face_box_cannot_hide(sbox, &box)) continue;
    const double d1 = hl_plane_value(p->planes[f], e->verts[s]);
    const double d2 = hl_plane_value(p->planes[f], e->verts[t]);
    const int s1 = num_sign_tol(d1, geo_tolerance), s2 = num_sign_tol(d2, geo_tolerance);
    // Planes are turned towards the viewer, so a segment in front of the plane or lying in it is
    // not hidden by this face. This spares a piece's edges from the faces they border.
    if (s1 >= 0 && s2 >= 0) continue;
    hl_run.d = 0;
    // Only opposite signs need D. With one end on the plane and the other behind, D stays 0 and
    // the face's whole coverage counts.
    if (s1 * s2 < 0 && !(hl_run.d = hl_plane_crossing_vertex(s, t, d1, d2))) return 0;
    hl_run.nx = 0;
    if (!hl_face_line_crossings(p, a, b, c, f, &hl_line_crossing_cb)) return 0;
    if (hl_run.nx == 0) continue;
    hl_sort_crossings();
    hl_run.from = 0;
    hl_run.to = hl_run.nx - 1;
    if (!hl_overlaps_visible()) continue;
    if (hl_run.d) {
      const int gone = s1 > 0 ? hl_keep_coverage_behind_after(hl_run.d) : hl_keep_coverage_behind_before(hl_run.d);
      if (gone || !hl_overlaps_visible()) continue;
    }
    if (!hl_subtract_coverage()) return 0;
    if (hl_run.nw == 0) {
      hl_run.nv = 0;
      break;
    }
    std::swap(hl_run.v, hl_run.w);
    hl_run.nv = hl_run.nw;
    hl_run.nw = 0;
  }
  return 1;
}

int hl_line_crossing_cb(int q, int r, double fq, double fr) {
  const D_POINT& pq = hl_run.p->verts[q];
  const D_POINT& pr = hl_run.p->verts[r];
  // With fq = -1 and fr = 3, u is 0.25, a quarter of the way from q. The divisor is not zero,
  // since one value lies above a threshold that is at least 0.
  const double u = std::fabs(fq) / (std::fabs(fq) + std::fabs(fr));
  // The depth 0 is provisional; hl_interpolate_depth sets it for crossings that end up as stretch
  // ends.
  const D_POINT point{pq.x + u * (pr.x - pq.x), pq.y + u * (pr.y - pq.y), 0};
  const int n = hl_add_upper_vertex(hl_run.e, &point);
  if (!n || hl_run.nx >= HL_LIST_MAX) return 0;
  // A reused vertex still gets its own entry: crossings are read in pairs, and skipping a
  // duplicate would shift every later pair.
  hl_run.x[hl_run.nx++] = static_cast<std::int16_t>(n);
  return n;
}

int hl_plane_crossing_vertex(int s, int t, double d1, double d2) {
  const D_POINT ps = hl_run.e->verts[s], pt = hl_run.e->verts[t];
  const double u = std::fabs(d1) / (std::fabs(d1) + std::fabs(d2));
  const D_POINT point{ps.x + u * (pt.x - ps.x), ps.y + u * (pt.y - ps.y), ps.z + u * (pt.z - ps.z)};
  return hl_add_upper_vertex(hl_run.e, &point);
}

void hl_sort_crossings() {
  for (int end = hl_run.nx - 1; end > 0; --end) {
    bool swapped = false;
    for (int i = 0; i < end; ++i)
      if (hl_axis(hl_run.x[i]) > hl_axis(hl_run.x[i + 1])) {
        std::swap(hl_run.x[i], hl_run.x[i + 1]);
        swapped = true;
      }
    if (!swapped) break;
  }
}

// Both lists must be ascending. With V 0-10, 11-20 and X 2-4, 6-12, the output is 0-2, 4-6, 12-20.
int hl_subtract_coverage() {
  hl_run.nw = 0;
  int ci = hl_run.from;  // start of the next covered stretch (x[ci], x[ci + 1])
  for (int n = 0; n + 1 < hl_run.nv; n += 2) {
    int cur = hl_run.v[n];
    const int end = hl_run.v[n + 1];
    const double cend = hl_axis(end);
    for (;;) {
      while (ci + 1 <= hl_run.to && hl_axis(hl_run.x[ci + 1]) <= hl_axis(cur)) ci += 2;
      if (ci + 1 > hl_run.to || hl_axis(hl_run.x[ci]) >= cend) {
        if (!hl_emit(cur, end)) return 0;
        break;
      }
      if (hl_axis(hl_run.x[ci]) > hl_axis(cur) && !hl_emit(cur, hl_run.x[ci])) return 0;
      // ci stays where it is, because this covered stretch may reach into the next visible one, as
      // 6-12 does above.
      if (hl_axis(hl_run.x[ci + 1]) >= cend) break;
      cur = hl_run.x[ci + 1];
      ci += 2;
    }
  }
  return 1;
}

int hl_keep_coverage_behind_after(int d) {
  const double cd = hl_axis(d);
  if (hl_run.from > hl_run.to || hl_axis(hl_run.x[hl_run.to]) <= cd) return 1;
  int j = hl_run.from;
  while (j <= hl_run.to && hl_axis(hl_run.x[j]) <= cd) ++j;
  // An odd count means D lies inside a covered stretch, which then starts at D. For X 2, 5, 8, 10,
  // D at 3 leaves 3-5 and 8-10; D at 6 leaves 8-10.
  if ((j - hl_run.from) % 2) {
    hl_run.x[j - 1] = static_cast<std::int16_t>(d);
    hl_run.from = j - 1;
  } else {
    hl_run.from = j;
  }
  return hl_run.from > hl_run.to;
}

int hl_keep_coverage_behind_before(int d) {
  const double cd = hl_axis(d);
  if (hl_run.from > hl_run.to || hl_axis(hl_run.x[hl_run.from]) >= cd) return 1;
  int j = hl_run.from;
  while (j <= hl_run.to && hl_axis(hl_run.x[j]) < cd) ++j;
  // The mirror case: for X 2, 5, 8, 10, D at 9 leaves 2-5 and 8-9; D at 6 leaves 2-5. A last
  // crossing without a partner is dropped.
  if ((j - hl_run.from) % 2 && j <= hl_run.to) {
    hl_run.x[j] = static_cast<std::int16_t>(d);
    hl_run.to = j;
  } else {
    hl_run.to = (j - hl_run.from) % 2 ? j - 2 : j - 1;
  }
  return hl_run.from > hl_run.to;
}

// Runs inside hl_edges_grow while nv is unchanged, so nv still separates the regions: with nv 40
// and delta 150, entry 190 becomes 340 and entry 12 stays.
void hl_shift_upper_refs(int delta) {
  if (!hl_run.e) return;
  const int nv = hl_run.e->nv;
  auto shift = [nv, delta](std::int16_t* list, int count) {
    for (int i = 0; i < count; ++i)
      if (list[i] > nv) list[i] = static_cast<std::int16_t>(list[i] + delta);
  };
  shift(hl_run.v, hl_run.nv);
  shift(hl_run.x, hl_run.nx);
  shift(hl_run.w, hl_run.nw);
  if (hl_run.d > nv) hl_run.d += delta;
}

// Vertices used only by the dropped edges remain until hl_compact_vertices.
void hl_drop_hidden_edges(HL_EDGES* e) {
  int kept = 0;
  for (int i = 1; i <= e->ne; ++i)
    if (!e->edges[i].hidden) e->edges[++kept] = e->edges[i];
  e->ne = static_cast<std::int16_t>(kept);
}

// Hidden edges still count as users, so drop them first. If only vertices 2 and 5 are used, they
// become 1 and 2; a new number never exceeds the old, so moving in place overwrites nothing still
// needed.
void hl_compact_vertices(HL_EDGES* e) {
  std::vector<std::int16_t> numbers(static_cast<std::size_t>(e->nv) + 1, 0);
  std::int16_t* map = numbers.data();
  for (int i = 1; i <= e->ne; ++i) {
    const HL_EDGE& x = e->edges[i];
    if (x.vstart >= 1 && x.vstart <= e->nv) map[x.vstart] = 1;
    if (x.vend >= 1 && x.vend <= e->nv) map[x.vend] = 1;
  }
  int n = 0;
  for (int v = 1; v <= e->nv; ++v)
    if (map[v]) {
      map[v] = static_cast<std::int16_t>(++n);
      e->verts[n] = e->verts[v];
    }
  for (int i = 1; i <= e->ne; ++i) {
    HL_EDGE& x = e->edges[i];
    if (x.vstart >= 1 && x.vstart <= e->nv) x.vstart = map[x.vstart];
    if (x.vend >= 1 && x.vend <= e->nv) x.vend = map[x.vend];
  }
  // Set last, as the range checks above need the old count.
  e->nv = static_cast<std::int16_t>(n);
}
