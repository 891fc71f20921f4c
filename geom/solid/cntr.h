// The polygon record CNTR: planar polygonal faces that share vertices and
// edges: one of the records that make up a body, a face set or a region.
//
// Every array is 1-based: it holds one element more than its capacity and
// element 0 is not data (element 0 of planes is a scratch plane). Counts are
// signed 16-bit. An edge is named by a signed number: +k runs edge k from
// vstart to vend, -k from vend to vstart. A face's rings follow next from its
// first ring until 0; the first ring is the outer border, the others holes.
// The record's operations (allocation, growth, filling, serial forms) come
// with the solid-modelling code; here are its fields and the ring walk.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

enum CntrType : std::uint16_t {
  CNTR_TYPE_NO_PLANES = 0,  // faces without planes and box
  CNTR_TYPE_WIRE = 1,       // vertices and edges only
  CNTR_TYPE_FULL = 2,       // faces with planes and box
};

enum CntrEdgeFlag : std::uint16_t {
  CNTR_EDGE_SHARP = 0x0001,
  CNTR_EDGE_SMOOTH = 0x0004,
  CNTR_EDGE_FLAT = 0x0008,
  CNTR_EDGE_SPLIT_MARK = 0x0040,
  CNTR_EDGE_CUT = 0x0800,  // bits 12-13: class of side A, 14-15: of side B
};

struct CNTR_EDGE {
  std::int16_t vstart;
  std::int16_t vend;
  std::uint16_t flags;
};

// Side A is the edge run as +k, side B as -k. A positive face is the face on
// that side and next the signed number of the next edge of its ring; 0 is a
// free side; a negative face (minus the edge's own number) continues in
// another record of the same body, whose id next then holds.
struct CNTR_SIDES {
  std::int16_t face_a;
  std::int16_t next_a;
  std::int16_t face_b;
  std::int16_t next_b;
};

// ring 0 marks a free slot.
struct CNTR_FACE {
  std::int16_t ring;
  std::uint8_t flags;     // bit 7 selected while split or gathered, bit 6 skipped by the pair intersection
  std::uint8_t material;  // 0 none
};

// edge 0 marks a free slot.
struct CNTR_RING {
  std::int16_t edge;  // signed number of the ring's first edge
  std::int16_t next;  // next ring of the same face, 0 at the end
};

// a x + b y + c z + d = 0 with (a, b, c) the face's unit normal.
struct CNTR_PLANE {
  double a, b, c, d;
};

static_assert(sizeof(CNTR_EDGE) == 6);
static_assert(sizeof(CNTR_SIDES) == 8);
static_assert(sizeof(CNTR_FACE) == 4);
static_assert(sizeof(CNTR_RING) == 4);
static_assert(sizeof(CNTR_PLANE) == 32);

struct CNTR {
  std::uint16_t type;  // CntrType
  std::int16_t id;     // the record's number within its body
  std::int16_t nv, cap_v;
  std::int16_t ne, cap_e;
  std::int16_t cap_a;
  std::int16_t nf, cap_f;
  std::int16_t nr, cap_r;
  D_POINT* verts;
  CNTR_EDGE* edges;
  CNTR_SIDES* sides;   // absent in the wire form
  CNTR_FACE* faces;    // absent in the wire form
  CNTR_RING* rings;    // absent in the wire form
  float* angles;       // dihedral angle per edge, 0 not computed; optional
  CNTR_PLANE* planes;  // full form only
  void* nbrs;          // the slot owned by whoever fills the record hooks
  double box[6];       // minimum x, y, z, then maximum x, y, z
  std::int16_t vtop;   // top of the lower vertex region: nv <= vtop <= cap_v
};

// The ring walk. An edge number e is usable when 0 < |e| <= ne.
inline bool cntr_edge_valid(const CNTR* r, int e) { return e != 0 && e >= -r->ne && e <= r->ne; }
// The vertex at which the use e starts, and the one at which it ends.
inline int cntr_use_start(const CNTR* r, int e) { return e > 0 ? r->edges[e].vstart : r->edges[-e].vend; }
inline int cntr_use_end(const CNTR* r, int e) { return e > 0 ? r->edges[e].vend : r->edges[-e].vstart; }
// The next use of the ring after e.
inline int cntr_use_next(const CNTR* r, int e) { return e > 0 ? r->sides[e].next_a : r->sides[-e].next_b; }
