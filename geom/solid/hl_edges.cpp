// Face crossings of a 2D line and the vertex and edge additions of the
// visible-edge lists.
#include "geom/solid/hl_edges.h"

#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"

namespace {

// The crossing threshold of the line values, as a share of the body's size
// in the plane: a vertex counts on the low side up to it, so a ring through a
// vertex on the line is counted once. Relative, so that it means the same for
// a hinge of a few millimetres and a wall of metres (1e-4 on a body of a
// metre, well above the rounding of the values).
constexpr double kLineSideShare = 1e-7;

// The larger side of the record's box in x and y; the face's rings decide
// when the record carries no box.
double hl_plane_size(const CNTR* cntr, int face) {
  if (cntr->type == CNTR_TYPE_FULL && cntr->box[3] >= cntr->box[0] && cntr->box[4] >= cntr->box[1])
    return std::fmax(cntr->box[3] - cntr->box[0], cntr->box[4] - cntr->box[1]);
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (int k = cntr->faces[face].ring, rings = 0; k > 0 && k <= cntr->nr && rings <= cntr->nr;
       k = cntr->rings[k].next, ++rings) {
    const int first = cntr->rings[k].edge;
    int u = first;
    for (int steps = 0; cntr_edge_valid(cntr, u) && steps <= 2 * cntr->ne; ++steps) {
      const D_POINT& p = cntr->verts[cntr_use_start(cntr, u)];
      lo[0] = std::fmin(lo[0], p.x), hi[0] = std::fmax(hi[0], p.x);
      lo[1] = std::fmin(lo[1], p.y), hi[1] = std::fmax(hi[1], p.y);
      u = cntr_use_next(cntr, u);
      if (u == first) break;
    }
  }
  return hi[0] >= lo[0] ? std::fmax(hi[0] - lo[0], hi[1] - lo[1]) : 0;
}

bool hl_same_point(const D_POINT& p, const D_POINT& q) {
  return std::fabs(p.x - q.x) <= geo_tolerance && std::fabs(p.y - q.y) <= geo_tolerance &&
         std::fabs(p.z - q.z) <= geo_tolerance;
}

}  // namespace

// Growth steps of the lists.
static std::int16_t hl_grow_verts = 150;
static std::int16_t hl_grow_edges = 150;

int hl_face_line_crossings(const CNTR* cntr, double a, double b, double c, int face, HlCrossingFn report) {
  if (face < 1 || face > cntr->nf) return 1;
  auto value = [&](int v) { return a * cntr->verts[v].x + b * cntr->verts[v].y + c; };
  const double side = kLineSideShare * hl_plane_size(cntr, face);
  for (int k = cntr->faces[face].ring, rings = 0; k > 0 && k <= cntr->nr && rings <= cntr->nr;
       k = cntr->rings[k].next, ++rings) {
    const int first = cntr->rings[k].edge;
    int u = first;
    for (int steps = 0; cntr_edge_valid(cntr, u) && steps <= 2 * cntr->ne; ++steps) {
      const int q = cntr_use_start(cntr, u), r = cntr_use_end(cntr, u);
      const double fq = value(q), fr = value(r);
      if ((fq <= side && fr > side) || (fr <= side && fq > side))
        if (!report(q, r, fq, fr)) return 0;
      u = cntr_use_next(cntr, u);
      if (u == first) break;
    }
  }
  return 1;
}

int hl_add_lower_vertex(HL_EDGES* e, const D_POINT* point) {
  for (int i = 1; i <= e->nv; ++i)
    if (hl_same_point(e->verts[i], *point)) return i;
  if (e->nv + 1 >= e->vtop && !hl_edges_grow(e)) return 0;
  if (e->nv + 1 > e->vtop) return 0;
  e->verts[++e->nv] = *point;
  return e->nv;
}

int hl_add_upper_vertex(HL_EDGES* e, const D_POINT* point) {
  for (int i = e->cap_v; i > e->vtop; --i)
    if (hl_same_point(e->verts[i], *point)) return i;
  if (e->vtop - 1 <= e->nv && !hl_edges_grow(e)) return 0;
  if (e->vtop <= e->nv) return 0;
  e->verts[e->vtop] = *point;
  return e->vtop--;
}

void hl_interpolate_depth(HL_EDGES* e, int a, int b, int k) {
  const D_POINT& pa = e->verts[a];
  const D_POINT& pb = e->verts[b];
  D_POINT& pk = e->verts[k];
  const bool by_x = std::fabs(pb.y - pa.y) < std::fabs(pb.x - pa.x);
  const double da = by_x ? pb.x - pa.x : pb.y - pa.y;
  const double dk = by_x ? pk.x - pa.x : pk.y - pa.y;
  if (std::fabs(dk) < geo_tolerance || da == 0) {
    pk.z = pa.z;
    return;
  }
  pk.z = pa.z + (pb.z - pa.z) * dk / da;
}

int hl_add_edge(HL_EDGES* e, int a, int b, int source) {
  // Both points first: making one end a lower vertex may move the upper region.
  const bool upper_a = a > e->nv, upper_b = b > e->nv;
  const D_POINT pa = e->verts[a], pb = e->verts[b];
  if (upper_a && !(a = hl_add_lower_vertex(e, &pa))) return 0;
  if (upper_b && !(b = hl_add_lower_vertex(e, &pb))) return 0;
  if (a == b) return 1;
  for (int i = 1; i <= e->ne; ++i) {
    const HL_EDGE& x = e->edges[i];
    if ((x.vstart == a && x.vend == b) || (x.vstart == b && x.vend == a)) return 1;
  }
  if (e->ne + 1 > e->cap_e && !hl_edges_grow(e)) return 0;
  e->edges[++e->ne] = HL_EDGE{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                               static_cast<std::int16_t>(source), 0};
  return 1;
}

int hl_edges_grow(HL_EDGES* e) {
  if (e->vtop - e->nv < 2) {
    const int cap = e->cap_v + hl_grow_verts;
    if (cap > CNTR_COUNT_MAX) return 0;
    auto* block = static_cast<D_POINT*>(VMalloc(static_cast<std::int32_t>((cap + 1) * sizeof(D_POINT))));
    std::memset(block, 0, (cap + 1) * sizeof(D_POINT));
    std::memcpy(block, e->verts, (e->nv + 1) * sizeof(D_POINT));
    std::memcpy(block + e->vtop + hl_grow_verts, e->verts + e->vtop,
                (e->cap_v - e->vtop + 1) * sizeof(D_POINT));
    VFree(e->verts_block);
    e->verts_block = e->verts = block;
    e->vtop = static_cast<std::int16_t>(e->vtop + hl_grow_verts);
    e->cap_v = static_cast<std::int16_t>(cap);
    if (solid_state.hl_upper_moved) solid_state.hl_upper_moved(e, hl_grow_verts);
  }
  if (e->ne + 1 > e->cap_e) {
    const int cap = e->cap_e + hl_grow_edges;
    if (cap > CNTR_COUNT_MAX) return 0;
    auto* block = static_cast<HL_EDGE*>(VMalloc(static_cast<std::int32_t>((cap + 1) * sizeof(HL_EDGE))));
    std::memset(block, 0, (cap + 1) * sizeof(HL_EDGE));
    std::memcpy(block, e->edges, (e->ne + 1) * sizeof(HL_EDGE));
    VFree(e->edges_block);
    e->edges_block = e->edges = block;
    e->cap_e = static_cast<std::int16_t>(cap);
  }
  return 1;
}

void hl_edges_free(HL_EDGES** edges) {
  if (!edges || !*edges) return;
  HL_EDGES* e = *edges;
  if (e->verts_block) VFree(e->verts_block);
  if (e->edges_block) VFree(e->edges_block);
  VFree(e);
  *edges = nullptr;
}
