// The polygon record CNTR: planar polygonal faces that share vertices and
// edges: one of the records that make up a body, a face set or a region.
//
// Every array is 1-based: it holds one element more than its capacity and
// element 0 is not data (element 0 of planes is a scratch plane). Counts are
// signed 16-bit. An edge is named by a signed number: +k runs edge k from
// vstart to vend, -k from vend to vstart. A face's rings follow next from its
// first ring until 0; the first ring is the outer border, the others holes.
// Below the fields: allocation, growth, filling, the two serial forms (the
// stream form in a chunked byte stream, the file form in a buffered binary
// stream, both little-endian field by field), the process-wide work record,
// the hook slots through which the extra per-edge array travels, and the
// geometry (planes, dihedral angles, reversal, volume, crossings with a plane).
//
// Failures are reported where they happen: storage error kinds through
// err_report_read_failure (1 a refused growth, 3 counts beyond the
// capacities or negative, 9 no memory, 12 an array of 65,535 bytes or more)
// and polygon errors 1001-1015 through cntr_report_error; the operation then
// answers 0 (or null) and, unless it says otherwise, leaves the record as it was.
//
// Other names of the same fields and operations, as some callers know them:
// kind = type, body_id = id, vert_count/vert_cap = nv/cap_v, edge_count/
// edge_cap = ne/cap_e, face_count/face_cap = nf/cap_f, loop_count/loop_cap =
// nr/cap_r, links = sides (face_fwd, next_fwd, face_rev, next_rev = face_a,
// next_a, face_b, next_b), loops = rings (first_edge, next_loop = edge,
// next), edge_values = angles, edge_sides = nbrs, box_block = box, vert_top =
// vtop; the operations' other names are the inline forwards below.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/kernel/vec.h"
#include "geom/solid/solid_state.h"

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

// Numbers and counts of the record and its sets are 16-bit.
inline constexpr int CNTR_COUNT_MAX = 32767;

// The ring walk. An edge number e is usable when 0 < |e| <= ne.
inline bool cntr_edge_valid(const CNTR* r, int e) { return e != 0 && e >= -r->ne && e <= r->ne; }
// The vertex at which the use e starts, and the one at which it ends.
inline int cntr_use_start(const CNTR* r, int e) { return e > 0 ? r->edges[e].vstart : r->edges[-e].vend; }
inline int cntr_use_end(const CNTR* r, int e) { return e > 0 ? r->edges[e].vend : r->edges[-e].vstart; }
// The next use of the ring after e.
inline int cntr_use_next(const CNTR* r, int e) { return e > 0 ? r->sides[e].next_a : r->sides[-e].next_b; }
// The same two fields of the use e's side, to be written: its next use and its face.
inline std::int16_t& cntr_use_next_slot(CNTR* r, int e) { return e > 0 ? r->sides[e].next_a : r->sides[-e].next_b; }
inline std::int16_t& cntr_use_face_slot(CNTR* r, int e) { return e > 0 ? r->sides[e].face_a : r->sides[-e].face_b; }
// The uses of the loop through s in order from s; false when a use is no edge
// or the walk does not come back to s within 2 × ne steps (a loop holds each
// use at most once).
bool cntr_loop_uses(const CNTR* r, int s, std::vector<int>* uses);

// --- The record ---------------------------------------------------------

// The extra per-edge item of a solid operation: the dihedral angle across a
// piece border and the id of the piece across.
struct CNTR_NBR {
  float angle;
  std::int16_t piece;
};

// Growth steps of the add operations.
constexpr int CNTR_GROW_VERTS = 62;
constexpr int CNTR_GROW_EDGES = 100;
constexpr int CNTR_GROW_FACES = 50;
constexpr int CNTR_GROW_RINGS = 55;
// Every array, element 0 included, stays under this many bytes.
constexpr int CNTR_ARRAY_LIMIT = 65535;

// A new zeroed record, or null (error kind 12 for sizes past the limit).
// Type 1 has vertices and edges only; type 2 adds planes and, with n_a != 0,
// angles for every edge; type 0 gets angles only for n_a >= 1 (n_a of them).
CNTR* cntr_new(int type, int cap_v, int cap_e, int cap_r, int cap_f, int n_a);
// Frees everything but nbrs (its owner frees it first); 0 for a null record.
int cntr_free(CNTR** record);
void cntr_reset(CNTR* r);
int cntr_check_size(const CNTR* r, int dv, int de, int df, int dr);
// Grows the capacities keeping every array's content (the upper vertex region
// moves up by dv); 0 and the record unchanged on failure.
int cntr_grow(CNTR* r, int dv, int de, int df, int dr);

// The work record (solid_state.cntr_work), counted by its users and freed
// when the last one leaves.
int cntr_work_acquire();
void cntr_work_release();
std::int32_t cntr_work_users();

// --- Filling --------------------------------------------------------------

// With solid_state.cntr_edge_dedupe set, cntr_add_edge answers an existing
// edge between the same vertices.
int cntr_add_vertex(CNTR* r, const D_POINT* p);
int cntr_add_edge(CNTR* r, int a, int b);
int cntr_find_edge(const CNTR* r, int a, int b);
int cntr_add_face(CNTR* r, int first_ring);
int cntr_add_ring(CNTR* r, int first_edge);

// --- Serial forms -----------------------------------------------------------

struct BFS;
// The hook slots; a null slot is skipped. Whoever fills them owns nbrs of
// every record it works on until it clears them.
struct CNTR_HOOKS {
  int (*grow)(CNTR* r, int dv, int de);
  int (*file_write)(BFS* stream, const CNTR* r);
  int (*file_read)(CNTR* r, BFS* stream);
  std::int32_t (*file_size)(const CNTR* r);
  int (*stream_write)(BSTREAM* stream, const CNTR* r);
  int (*stream_read)(CNTR* r);
};
extern CNTR_HOOKS cntr_hooks;

// Byte sizes of the two forms of a record in a mode (without hook bytes).
std::int32_t cntr_stream_item_size(const CNTR* r, int mode);
int cntr_stream_put(BSTREAM* stream, const CNTR* r, int mode);
// From the byte-stream reader's position; no growth: counts beyond the
// capacities are error kind 3. The item's mode becomes the record's type.
int cntr_stream_get(CNTR* r);
// Overwrites the item at the position; the counts must not have changed.
int cntr_stream_rewrite(BSTREAM_POS position, const CNTR* r, int mode);
inline void bstream_start_pos(const BSTREAM* stream, BSTREAM_POS* position) {
  *position = BSTREAM_POS{stream->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
}
int cntr_file_put(BFS* stream, int mode, const CNTR* r);
// Grows the record by exactly the shortfall of each capacity first.
int cntr_file_get(CNTR* r, BFS* stream);
std::int32_t cntr_file_size(const CNTR* r, int mode);

// The neighbour array and its hook implementations (the solid-operation driver's).
int cntr_nbr_alloc(CNTR* r);
void cntr_nbr_free(CNTR* r);
int cntr_nbr_grow_hook(CNTR* r, int dv, int de);
int cntr_nbr_file_put_hook(BFS* stream, const CNTR* r);
int cntr_nbr_file_get_hook(CNTR* r, BFS* stream);
std::int32_t cntr_nbr_size_hook(const CNTR* r);
int cntr_nbr_stream_put_hook(BSTREAM* stream, const CNTR* r);
int cntr_nbr_stream_get_hook(CNTR* r);

// --- Geometry ---------------------------------------------------------------

// A ring walk that does not come back within 2 × ne steps is broken (1001).
int cntr_check(CNTR* r);
int cntr_face_plane(CNTR* r, int f);
float cntr_dihedral(const CNTR* r, int e, const CNTR_PLANE* a, const CNTR_PLANE* b);
float cntr_dihedral_checked(const CNTR* r, int e, const CNTR_PLANE* a, const CNTR_PLANE* b);
int cntr_plane_across_edge(CNTR* r, int e);
int cntr_edge_classify(CNTR* r, float x);
int cntr_edge_classify_unset(CNTR* r, float x);
int cntr_edge_soften(CNTR* r, float x);
// Reverses the orientation; with a = 1 every angle x becomes 2π - x.
void cntr_flip(CNTR* r, int a);
void cntr_volume6(const CNTR* r, double* accumulator);
// The +x ray from the point against a record with planes: 0 it crosses the
// faces an odd number of times, 1 even, 2 the point lies on a face within the
// length tolerance, -1 a broken ring. A ray through an edge or a vertex is
// counted once for faces that share it (a half-open rule on the y-z shadow).
int cntr_ray_parity(const D_POINT* point, const CNTR* r);
// One face of that test given as its plane and the ends of its uses (pairs
// a, b in ring order): 2 the point lies on it within t, 1 the ray crosses it,
// 0 not.
int cntr_face_ray(const CNTR_PLANE* plane, const D_POINT* ends, int uses, const D_POINT* point, double t);
// Appends the ends of face f's uses as that test walks them; false for a broken ring.
bool cntr_face_ends(const CNTR* r, int f, std::vector<D_POINT>* ends);
int cntr_regular_polygon(CNTR* r, double radius, int n, double z, std::int16_t* counter);

// The crossings of a face with a plane.
struct CNTR_CROSS {
  std::int16_t code;
  std::int16_t vertex;
  std::int16_t edge;
};
struct CNTR_CROSS_LIST {
  std::int16_t count;
  std::int16_t cap;
  CNTR_CROSS* items;
  void* block;
};
int cntr_face_plane_cross(CNTR* r, int f, CNTR_CROSS_LIST* list, const CNTR_PLANE* plane);
int cntr_interp_vertex(int a, int b, double da, double db, CNTR_CROSS_LIST* list, CNTR* r);
void cntr_sort_entries(const D_POINT* verts, CNTR_CROSS_LIST* list, int axis);
void cntr_cross_parity(int code, int* state, int* pending, int* saved, int* out);
int vec3_dominant_axis(const D_POINT* p, const D_POINT* q);
int plane_plane_line(const CNTR_PLANE* a, const CNTR_PLANE* b, D_POINT* direction, D_POINT* point);
int cntr_index_grow(CNTR_CROSS_LIST* list);
void cntr_index_free(CNTR_CROSS_LIST* list);
int cntr_cross_add(CNTR_CROSS_LIST* list, int code, int vertex, int edge);
void cntr_stack_init();
int cntr_stack_push(int edge);
int cntr_stack_pop();
void cntr_free_global_index();

// A box of size (x, y, z) from the origin in the work record (type 0, id
// -32767); six face tags or null. A size of at most the angle tolerance
// becomes itself + 10 × the length tolerance. 0 when there is no work record.
int cntr_make_box(const D_POINT* size, const std::uint8_t* tags);
int cntr_make_box_in(CNTR* r, const D_POINT* size, const std::uint8_t* tags);

// Shows the message of a polygon error code 1001-1015.
void cntr_report_error(int code);

// The other names.
inline int cntr_write(BSTREAM* stream, const CNTR* r, int kind) { return cntr_stream_put(stream, r, kind); }
inline int cntr_read(CNTR* r) { return cntr_stream_get(r); }
inline void cntr_reverse(CNTR* r, int flag) { cntr_flip(r, flag); }
inline int cntr_add_loop(CNTR* r, int first_edge) { return cntr_add_ring(r, first_edge); }
inline int cntr_find_or_add_vertex(CNTR* r, const D_POINT* p) { return cntr_add_vertex(r, p); }
inline int cntr_smooth_edges(CNTR* r, float angle) { return cntr_edge_soften(r, angle); }
inline int cntr_virtual_face_plane(CNTR* r, int e) { return cntr_plane_across_edge(r, e); }
inline int cntr_face_section(CNTR* r, int f, CNTR_CROSS_LIST* list, const CNTR_PLANE* plane) {
  return cntr_face_plane_cross(r, f, list, plane);
}
inline void poly_error(int code) { cntr_report_error(code); }
// Reports the polygon error and answers 0, the operations' failure value.
inline int cntr_fail(int code) {
  cntr_report_error(code);
  return 0;
}
