// The records of the hidden-line pass: face boxes and the side record a
// prepared piece carries in its nbrs slot, the visible-edge lists, and the
// box tests all its steps share.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"

// One face's box in view coordinates: its extent on screen and its nearest depth.
struct HL_FACE_BOX {
  float xmin, ymin, xmax, ymax, zmax;
};
static_assert(sizeof(HL_FACE_BOX) == 20);

// The side record of a prepared piece. In the set's file it is 22 bytes,
// field by field, little-endian: key (4), count (2), object (4), value (2),
// colour (1), width (1) and two zero words where the array pointers stand in
// memory; then boxes 0..nf and order 0..nf (nothing more for a wire piece).
// The record, its boxes and its order share one block, so freeing the nbrs
// slot frees all of it.
struct HL_DEPTH {
  std::uint32_t driver_key;    // the driver's state key when the piece was prepared
  std::int16_t driver_count;   // the driver's counter at that time
  std::int32_t walk_object;    // the driver's number of the walked object (never an address)
  std::int16_t walk_value;
  std::uint8_t colour;
  std::uint8_t line_width;     // 0 where the driver does not record it
  HL_FACE_BOX* boxes;          // 0..cap
  std::int16_t* order;         // 0..cap; 1..nf: faces by decreasing zmax
  std::int16_t cap;            // in memory only: room of both arrays
};
constexpr int HL_DEPTH_FILE_HEAD = 22;

// One edge of a visible-edge list.
struct HL_EDGE {
  std::int16_t vstart, vend;
  std::int16_t source;  // bits 6-15 of the source edge's flags, shifted down
  std::int16_t hidden;  // 0 visible
};
static_assert(sizeof(HL_EDGE) == 8);

// A visible-edge list: vertices 1..nv below, temporary vertices vtop+1..cap_v
// above (filled downwards, as in CNTR), edges 1..ne. Arrays are 1-based.
struct HL_EDGES {
  HL_EDGES* self;
  std::int16_t nv, cap_v, vtop;
  std::int16_t ne, cap_e;
  D_POINT* verts;     // 0..cap_v
  void* verts_block;
  HL_EDGE* edges;     // 0..cap_e
  void* edges_block;
};

// The spare room of a new list.
constexpr int HL_EDGES_SPARE = 50;

// Edge flag of a contour edge (a border, or an edge between a face turned
// towards the viewer and one turned away).
constexpr std::uint16_t HL_EDGE_SILHOUETTE = 0x10;
// Mask bit of the edge selection: every classified edge is a candidate.
constexpr int HL_MASK_ALL_CLASSES = 0x40;

// The side record of a piece, null when it has none.
inline HL_DEPTH* hl_depth_of(const CNTR* piece) { return static_cast<HL_DEPTH*>(piece->nbrs); }

// --- Box tests (boxes as minimum and maximum corners) ---------------------------

// 1 when box b cannot hide box a (apart on screen, or b wholly behind a);
// the test of cntr_set_process for the lists of pieces that may hide a piece.
inline int hl_box_cannot_hide(const D_POINT a[2], const D_POINT b[2]) {
  const double t = geo_tolerance;
  return b[1].x + t < a[0].x || a[1].x + t < b[0].x || b[1].y + t < a[0].y || a[1].y + t < b[0].y ||
         b[1].z + t < a[0].z;
}

// 1 when the face box cannot hide anything in box a (compared in single
// precision, no tolerance on depth).
inline int hl_face_box_cannot_hide(const D_POINT a[2], const HL_FACE_BOX* f) {
  const float t = static_cast<float>(geo_tolerance);
  const float axmin = static_cast<float>(a[0].x), aymin = static_cast<float>(a[0].y);
  const float axmax = static_cast<float>(a[1].x), aymax = static_cast<float>(a[1].y);
  const float azmin = static_cast<float>(a[0].z);
  return axmin > f->xmax + t || f->xmin - t > axmax || f->ymax + t < aymin || aymax < f->ymin - t ||
         f->zmax < azmin;
}

// The box of the segment between vertices i and j of a list.
inline void hl_segment_box(const HL_EDGES* edges, int i, int j, D_POINT out[2]) {
  const D_POINT& p = edges->verts[i];
  const D_POINT& q = edges->verts[j];
  out[0] = {p.x < q.x ? p.x : q.x, p.y < q.y ? p.y : q.y, p.z < q.z ? p.z : q.z};
  out[1] = {p.x > q.x ? p.x : q.x, p.y > q.y ? p.y : q.y, p.z > q.z ? p.z : q.z};
}
