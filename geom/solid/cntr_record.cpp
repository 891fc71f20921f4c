// The contour record: allocation, growth, filling and the two serial forms.
#include <bit>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/msg/kerr.h"
#include "geom/solid/cntr.h"
#include "geom/solid/serial_bytes.h"

// Starts with all hooks null. Each hook is tested before it is called, and a null one counts as
// success or adds no size.
CNTR_HOOKS cntr_hooks{};

namespace {

using Writer = ByteWriter;
using Reader = ByteReader;

std::int32_t g_work_users = 0;
// Set only when cntr_work_acquire made the work record itself, so that the last release leaves a
// record put there by other code alone.
bool g_work_owned = false;

// Items are numbered from 1 and 0 means none, hence the extra slot. The zero fill makes new items
// read as unused.
template <typename T>
T* alloc_array(int cap) {
  auto* p = static_cast<T*>(VMalloc(static_cast<std::int32_t>((cap + 1) * sizeof(T))));
  std::memset(p, 0, (cap + 1) * sizeof(T));
  return p;
}

// A capacity of -1 or less is refused here, before the cap + 1 of the allocation could come to
// nothing or less.
bool fits(int cap, int item) { return cap >= 0 && static_cast<long>(cap + 1) * item < CNTR_ARRAY_LIMIT; }

// The widest item of each count stands for the others: sides take 8 bytes an edge against 6 for
// the edge itself and 4 for its angle, and a plane takes 32 a face against 4.
bool sizes_fit(int cap_v, int cap_e, int cap_f, int cap_r) {
  return fits(cap_v, sizeof(D_POINT)) && fits(cap_e, sizeof(CNTR_SIDES)) && fits(cap_f, sizeof(CNTR_PLANE)) &&
         fits(cap_r, sizeof(CNTR_RING));
}

void box_empty(CNTR* r) {
  for (int i = 0; i < 3; ++i) {
    r->box[i] = GEO_BOX_EMPTY_MIN;
    r->box[i + 3] = GEO_BOX_EMPTY_MAX;
  }
}

// A copy of the first n + 1 items of an array into a new one of cap + 1 items.
template <typename T>
T* regrow(T* old, int keep, int cap) {
  // An array that the record's type does not have stays absent through growth.
  if (!old) return nullptr;
  T* p = alloc_array<T>(cap);
  std::memcpy(p, old, (keep + 1) * sizeof(T));
  VFree(old);
  return p;
}

bool counts_fit(const CNTR* r) { return r->nv <= r->cap_v && r->ne <= r->cap_e && r->nr <= r->cap_r && r->nf <= r->cap_f; }
bool counts_sane(int nv, int ne, int nf, int nr) { return nv >= 0 && ne >= 0 && nf >= 0 && nr >= 0; }

// Answers 0 so that a caller can report and return failure in one statement.
int fail(int kind) {
  err_report_read_failure(static_cast<std::int16_t>(kind));
  return 0;
}

// Six 16-bit values, 12 bytes, at the start of both serial forms. The readers take them in this
// same order.
void put_head(Writer& w, const CNTR* r, int mode) {
  w.i16(mode);
  w.i16(r->nv);
  w.i16(r->ne);
  w.i16(r->nf);
  w.i16(r->nr);
  w.i16(r->id);
}
void put_verts_edges(Writer& w, const CNTR* r) {
  for (int i = 1; i <= r->nv; ++i) w.point(r->verts[i]);
  for (int i = 1; i <= r->ne; ++i) {
    w.i16(r->edges[i].vstart);
    w.i16(r->edges[i].vend);
    w.i16(r->edges[i].flags);
  }
}
// The order is sides, faces, rings, angles, and get_topology must follow it exactly, since nothing
// in the bytes marks where one array ends.
void put_topology(Writer& w, const CNTR* r) {
  for (int i = 1; i <= r->ne; ++i) {
    w.i16(r->sides[i].face_a);
    w.i16(r->sides[i].next_a);
    w.i16(r->sides[i].face_b);
    w.i16(r->sides[i].next_b);
  }
  for (int i = 1; i <= r->nf; ++i) {
    w.i16(r->faces[i].ring);
    w.u8(r->faces[i].flags);
    w.u8(r->faces[i].material);
  }
  for (int i = 1; i <= r->nr; ++i) {
    w.i16(r->rings[i].edge);
    w.i16(r->rings[i].next);
  }
  // A record may keep fewer angles than edges (type 0 keeps n_a of them).
  for (int i = 1; i <= r->ne; ++i) w.f32(r->angles && i <= r->cap_a ? r->angles[i] : 0.0f);
}
void put_box(Writer& w, const CNTR* r) {
  for (double v : r->box) w.f64(v);
}
void put_planes(Writer& w, const CNTR* r) {
  for (int i = 1; i <= r->nf; ++i) {
    // A record without planes writes zeros, so that the bytes per face stay at 32 and agree with
    // the size functions.
    const CNTR_PLANE p = r->planes ? r->planes[i] : CNTR_PLANE{};
    w.f64(p.a);
    w.f64(p.b);
    w.f64(p.c);
    w.f64(p.d);
  }
}

// On a little-endian host the packed arrays of points, edges, sides, faces,
// rings and angles are laid out in memory as in the serial form: reading a
// record then copies whole arrays, which is what a walk over a body's pieces
// spends its time on.
constexpr bool kSerialLayout = std::endian::native == std::endian::little;

// The caller has made sure that nv and ne fit the arrays, as nothing is tested here. Slot 0 is
// skipped because the serial form starts at item 1.
void get_verts_edges(Reader& rd, CNTR* r) {
  if constexpr (kSerialLayout) {
    rd.raw(r->verts + 1, sizeof(D_POINT) * static_cast<std::size_t>(r->nv));
    rd.raw(r->edges + 1, sizeof(CNTR_EDGE) * static_cast<std::size_t>(r->ne));
    return;
  }
  for (int i = 1; i <= r->nv; ++i) r->verts[i] = rd.point();
  for (int i = 1; i <= r->ne; ++i) {
    r->edges[i].vstart = static_cast<std::int16_t>(rd.i16());
    r->edges[i].vend = static_cast<std::int16_t>(rd.i16());
    r->edges[i].flags = rd.u16();
  }
}
void get_topology(Reader& rd, CNTR* r) {
  if constexpr (kSerialLayout) {
    const auto ne = static_cast<std::size_t>(r->ne);
    rd.raw(r->sides + 1, sizeof(CNTR_SIDES) * ne);
    rd.raw(r->faces + 1, sizeof(CNTR_FACE) * static_cast<std::size_t>(r->nf));
    rd.raw(r->rings + 1, sizeof(CNTR_RING) * static_cast<std::size_t>(r->nr));
    // Angles are passed over when the record has no array for them, which leaves the reader at the
    // right place for the planes that may follow.
    if (r->angles)
      rd.raw(r->angles + 1, sizeof(float) * ne);
    else
      rd.skip(sizeof(float) * ne);
    return;
  }
  for (int i = 1; i <= r->ne; ++i) {
    CNTR_SIDES& s = r->sides[i];
    s.face_a = static_cast<std::int16_t>(rd.i16());
    s.next_a = static_cast<std::int16_t>(rd.i16());
    s.face_b = static_cast<std::int16_t>(rd.i16());
    s.next_b = static_cast<std::int16_t>(rd.i16());
  }
  for (int i = 1; i <= r->nf; ++i) {
    r->faces[i].ring = static_cast<std::int16_t>(rd.i16());
    r->faces[i].flags = rd.u8();
    r->faces[i].material = rd.u8();
  }
  for (int i = 1; i <= r->nr; ++i) {
    r->rings[i].edge = static_cast<std::int16_t>(rd.i16());
    r->rings[i].next = static_cast<std::int16_t>(rd.i16());
  }
  for (int i = 1; i <= r->ne; ++i) {
    const float a = rd.f32();
    if (r->angles) r->angles[i] = a;
  }
}
void get_box(Reader& rd, CNTR* r) {
  for (double& v : r->box) v = rd.f64();
}
void get_planes(Reader& rd, CNTR* r) {
  for (int i = 1; i <= r->nf; ++i) {
    CNTR_PLANE p;
    p.a = rd.f64();
    p.b = rd.f64();
    p.c = rd.f64();
    p.d = rd.f64();
    if (r->planes) r->planes[i] = p;
  }
}

// A mode whose arrays the record has.
bool mode_fits(const CNTR* r, int mode) {
  if (mode < 0 || mode > 2) return false;
  if (mode == 1) return true;
  // Planes are not asked for: put_planes writes zeros for them, and a reader that needs them tests
  // for them itself.
  return r->sides && r->faces && r->rings;
}

// Mode 1 stops after the edges, mode 0 adds the topology, and mode 2 adds the box and planes as
// well. The length has to equal cntr_stream_item_size for the same mode, because cntr_stream_get
// reads that many bytes.
std::vector<std::uint8_t> stream_form(const CNTR* r, int mode) {
  Writer w;
  put_head(w, r, mode);
  put_verts_edges(w, r);
  if (mode != 1) put_topology(w, r);
  if (mode == 2) {
    put_box(w, r);
    put_planes(w, r);
  }
  return w.bytes();
}

}  // namespace

// Answers null, with storage error 12 reported, when a size is refused. The meaning of n_a depends
// on the type: for a full record it only switches angles on, for the others it is the number of
// angles. The caller owns the record and gives it back through cntr_free.
CNTR* cntr_new(int type, int cap_v, int cap_e, int cap_r, int cap_f, int n_a) {
  if (!sizes_fit(cap_v, cap_e, cap_f, cap_r) || (n_a > 0 && !fits(n_a, sizeof(float)))) {
    err_report_read_failure(12);
    return nullptr;
  }
  auto* r = static_cast<CNTR*>(VMalloc(sizeof(CNTR)));
  std::memset(r, 0, sizeof *r);
  r->type = static_cast<std::uint16_t>(type);
  r->cap_v = static_cast<std::int16_t>(cap_v);
  r->cap_e = static_cast<std::int16_t>(cap_e);
  r->cap_r = static_cast<std::int16_t>(cap_r);
  r->cap_f = static_cast<std::int16_t>(cap_f);
  r->verts = alloc_array<D_POINT>(cap_v);
  r->edges = alloc_array<CNTR_EDGE>(cap_e);
  if (type != CNTR_TYPE_WIRE) {
    r->sides = alloc_array<CNTR_SIDES>(cap_e);
    r->faces = alloc_array<CNTR_FACE>(cap_f);
    r->rings = alloc_array<CNTR_RING>(cap_r);
  }
  if (type == CNTR_TYPE_FULL) {
    r->planes = alloc_array<CNTR_PLANE>(cap_f);
    if (n_a) {
      // One angle per edge whatever n_a says: the work record asks for 1 with 400 edges and gets
      // 400.
      r->cap_a = r->cap_e;
      r->angles = alloc_array<float>(cap_e);
    }
  } else if (n_a >= 1) {
    r->cap_a = static_cast<std::int16_t>(n_a);
    r->angles = alloc_array<float>(n_a);
  }
  // Ordinary vertices fill the array from 1 up to vtop, and the slots above vtop belong to a
  // second group at the upper end. With vtop at the capacity that group is empty.
  r->vtop = r->cap_v;
  box_empty(r);
  return r;
}

int cntr_free(CNTR** record) {
  if (!record || !*record) return 0;
  CNTR* r = *record;
  mem_free_null(&r->verts);
  mem_free_null(&r->edges);
  mem_free_null(&r->sides);
  mem_free_null(&r->faces);
  mem_free_null(&r->rings);
  mem_free_null(&r->angles);
  mem_free_null(&r->planes);
  cntr_nbr_free(r);  // a neighbour array attached by the hooks goes with its record
  VFree(r);
  *record = nullptr;
  return 1;
}

// Empties the record for reuse without freeing anything: capacities, type, id and the neighbour
// array stay. The box and planes are left as they are for wire records and records without planes.
void cntr_reset(CNTR* r) {
  r->nv = r->ne = r->nf = r->nr = 0;
  r->vtop = r->cap_v;
  auto zero = [](void* p, int cap, std::size_t item) {
    if (p) std::memset(p, 0, (cap + 1) * item);
  };
  zero(r->verts, r->cap_v, sizeof(D_POINT));
  zero(r->edges, r->cap_e, sizeof(CNTR_EDGE));
  zero(r->sides, r->cap_e, sizeof(CNTR_SIDES));
  zero(r->faces, r->cap_f, sizeof(CNTR_FACE));
  zero(r->rings, r->cap_r, sizeof(CNTR_RING));
  zero(r->angles, r->cap_a, sizeof(float));
  if (r->type != CNTR_TYPE_NO_PLANES && r->type != CNTR_TYPE_WIRE) {
    zero(r->planes, r->cap_f, sizeof(CNTR_PLANE));
    box_empty(r);
  }
}

// Takes the changes, not the new capacities. The angles are tested with the edge change because
// they grow together with the edges.
int cntr_check_size(const CNTR* r, int dv, int de, int df, int dr) {
  if (sizes_fit(r->cap_v + dv, r->cap_e + de, r->cap_f + df, r->cap_r + dr) &&
      (!r->angles || fits(r->cap_a + de, sizeof(float))))
    return 1;
  err_report_read_failure(12);
  return 0;
}

// Every array keeps its content, whatever the record's type; the new arrays
// are made before the old ones go, so a failure leaves the record whole.
int cntr_grow(CNTR* r, int dv, int de, int df, int dr) {
  if (dv < 0 || de < 0 || df < 0 || dr < 0) return fail(1);
  if (!cntr_check_size(r, dv, de, df, dr)) return 0;
  // The hook runs while the record still has its old capacities and arrays, since
  // cntr_nbr_grow_hook works out the new size from cap_e + de. It is also the last step that can
  // refuse, so a refusal leaves these arrays untouched.
  if (cntr_hooks.grow && !cntr_hooks.grow(r, dv, de)) return fail(1);
  const int cap_v = r->cap_v + dv;
  auto* verts = alloc_array<D_POINT>(cap_v);
  std::memcpy(verts, r->verts, (r->nv + 1) * sizeof(D_POINT));
  const int upper = r->cap_v - r->vtop;
  // The upper group moves with the end of the array. With cap_v 10, vtop 8 and dv 5, vertices 9
  // and 10 land at 14 and 15 and vtop becomes 13, so their numbers rise by dv.
  if (upper > 0) std::memcpy(verts + r->vtop + dv + 1, r->verts + r->vtop + 1, upper * sizeof(D_POINT));
  VFree(r->verts);
  r->verts = verts;
  r->edges = regrow(r->edges, r->ne, r->cap_e + de);
  r->sides = regrow(r->sides, r->ne, r->cap_e + de);
  // A record may have fewer angles than edges, so the copy stops at whichever count is smaller to
  // stay inside the old array.
  r->angles = regrow(r->angles, r->ne < r->cap_a ? r->ne : r->cap_a, r->cap_a + de);
  r->faces = regrow(r->faces, r->nf, r->cap_f + df);
  r->planes = regrow(r->planes, r->nf, r->cap_f + df);
  r->rings = regrow(r->rings, r->nr, r->cap_r + dr);
  r->vtop = static_cast<std::int16_t>(r->vtop + dv);
  r->cap_v = static_cast<std::int16_t>(cap_v);
  r->cap_e = static_cast<std::int16_t>(r->cap_e + de);
  if (r->angles) r->cap_a = static_cast<std::int16_t>(r->cap_a + de);
  r->cap_f = static_cast<std::int16_t>(r->cap_f + df);
  r->cap_r = static_cast<std::int16_t>(r->cap_r + dr);
  return 1;
}

// Creates the shared record for the first user and counts the later ones. A failed call does not
// raise the count, so only a call that answered 1 is to be paired with cntr_work_release.
int cntr_work_acquire() {
  if (!solid_state.cntr_work) {
    solid_state.cntr_work = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
    if (!solid_state.cntr_work) return 0;
    g_work_owned = true;
  }
  ++g_work_users;
  return 1;
}

void cntr_work_release() {
  // The count stops at 0, so a surplus release does nothing.
  if (g_work_users > 0 && --g_work_users == 0 && g_work_owned) {
    cntr_free(&solid_state.cntr_work);
    g_work_owned = false;
  }
}

std::int32_t cntr_work_users() { return g_work_users; }

// Answers the number of the first vertex equal to p within geo_tolerance, else appends p, so near
// points merge into the one stored first. 0 means that the array could not grow.
int cntr_add_vertex(CNTR* r, const D_POINT* p) {
  for (int i = 1; i <= r->nv; ++i)
    if (vec3_equal_tol(&r->verts[i], p, geo_tolerance)) return i;
  // The limit is vtop and not cap_v, because the slots above vtop may hold the upper vertices.
  if (r->nv >= r->vtop && !cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0)) return 0;
  r->verts[++r->nv] = *p;
  return r->nv;
}

// The sign tells the direction. If edge 5 runs from 2 to 7, asking for (2, 7) gives 5 and for (7,
// 2) gives -5. Since edges start at 1, 0 is free to mean not found.
int cntr_find_edge(const CNTR* r, int a, int b) {
  for (int i = 1; i <= r->ne; ++i) {
    if (r->edges[i].vstart == a && r->edges[i].vend == b) return i;
    if (r->edges[i].vstart == b && r->edges[i].vend == a) return -i;
  }
  return 0;
}

// With cntr_edge_dedupe on, an edge already stored is answered instead of a new one, and the
// answer is negative when it runs from b to a. Callers must allow for that before using it as an
// index. 0 is a failed growth.
int cntr_add_edge(CNTR* r, int a, int b) {
  if (solid_state.cntr_edge_dedupe)
    if (const int k = cntr_find_edge(r, a, b)) return k;
  if (r->ne >= r->cap_e && !cntr_grow(r, 0, CNTR_GROW_EDGES, 0, 0)) return 0;
  const int k = ++r->ne;
  r->edges[k] = CNTR_EDGE{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), 0};
  if (r->sides) r->sides[k] = CNTR_SIDES{};
  if (r->angles && k <= r->cap_a) r->angles[k] = 0;
  return k;
}

// A face whose ring is 0 counts as a free slot and is reused before nf grows, so nf is the highest
// slot used and not the number of live faces. A face added with first_ring 0 can be handed out
// again by the next call.
int cntr_add_face(CNTR* r, int first_ring) {
  if (!r->faces) return 0;
  int f = 0;
  for (int i = 1; i <= r->nf && !f; ++i)
    if (r->faces[i].ring == 0) f = i;
  if (!f) {
    if (r->nf >= r->cap_f && !cntr_grow(r, 0, 0, CNTR_GROW_FACES, 0)) return 0;
    f = ++r->nf;
  }
  r->faces[f] = CNTR_FACE{static_cast<std::int16_t>(first_ring), 0, 0};
  if (r->planes) r->planes[f] = CNTR_PLANE{};
  return f;
}

// Works like cntr_add_face, with edge 0 marking a free ring. The new ring has no successor, so
// linking it into a face's chain is left to the caller.
int cntr_add_ring(CNTR* r, int first_edge) {
  if (!r->rings) return 0;
  int k = 0;
  for (int i = 1; i <= r->nr && !k; ++i)
    if (r->rings[i].edge == 0) k = i;
  if (!k) {
    if (r->nr >= r->cap_r && !cntr_grow(r, 0, 0, 0, CNTR_GROW_RINGS)) return 0;
    k = ++r->nr;
  }
  r->rings[k] = CNTR_RING{static_cast<std::int16_t>(first_edge), 0};
  return k;
}

// A box with 8 vertices, 12 edges, 6 faces and 6 rings takes 12 + 192 + 72 = 276 bytes in mode 1,
// 192 more in mode 0 (468), and 240 more for box and planes in mode 2 (708). Data written by the
// hooks is not included.
std::int32_t cntr_stream_item_size(const CNTR* r, int mode) {
  std::int32_t n = 12 + 24 * r->nv + 6 * r->ne;
  if (mode != 1) n += 8 * r->ne + 4 * r->nf + 4 * r->nr + 4 * r->ne;
  if (mode == 2) n += 48 + 32 * r->nf;
  return n;
}

int cntr_stream_put(BSTREAM* stream, const CNTR* r, int mode) {
  // The counts drive the loops that read the arrays, so they are held against the capacities
  // before any byte is made.
  if (!counts_fit(r) || !counts_sane(r->nv, r->ne, r->nf, r->nr) || !mode_fits(r, mode)) return fail(3);
  const std::vector<std::uint8_t> bytes = stream_form(r, mode);
  if (!bstream_write(stream, static_cast<std::int32_t>(bytes.size()), bytes.data())) return 0;
  if (cntr_hooks.stream_write && !cntr_hooks.stream_write(stream, r)) return 0;
  return 1;
}

// Fills a record whose arrays are already large enough; unlike cntr_file_get it does not grow
// them. An item that is too large or needs missing arrays is refused before the record changes,
// though its 12 head bytes have been read by then. The mode of the item becomes the record's type.
int cntr_stream_get(CNTR* r) {
  std::uint8_t head[12];
  bstream_read(12, head);
  Reader h(head);
  const int mode = h.i16(), nv = h.i16(), ne = h.i16(), nf = h.i16(), nr = h.i16(), id = h.i16();
  if (!counts_sane(nv, ne, nf, nr) || nv > r->cap_v || ne > r->cap_e || nf > r->cap_f || nr > r->cap_r ||
      !mode_fits(r, mode) || (mode == 2 && !r->planes))
    return fail(3);
  r->type = static_cast<std::uint16_t>(mode);
  r->id = static_cast<std::int16_t>(id);
  r->nv = static_cast<std::int16_t>(nv);
  r->ne = static_cast<std::int16_t>(ne);
  r->nf = static_cast<std::int16_t>(nf);
  r->nr = static_cast<std::int16_t>(nr);
  r->vtop = r->cap_v;
  // The size comes from the record's counts, so they must be set before this line. The 12 bytes of
  // the head are already read.
  std::vector<std::uint8_t> body(cntr_stream_item_size(r, mode) - 12);
  bstream_read(static_cast<std::int32_t>(body.size()), body.data());
  Reader rd(body.data());
  get_verts_edges(rd, r);
  if (mode != 1) get_topology(rd, r);
  if (mode == 2) {
    get_box(rd, r);
    get_planes(rd, r);
  }
  // The hook's data follows the record directly, so it can be read only once the whole body has
  // been taken.
  if (cntr_hooks.stream_read && !cntr_hooks.stream_read(r)) return 0;
  return 1;
}

// Overwrites an item in place, so the counts and mode must give the same length as the item
// already there. The hooks do not run, and whatever they wrote behind the item stays as it was.
int cntr_stream_rewrite(BSTREAM_POS position, const CNTR* r, int mode) {
  if (!counts_fit(r) || !counts_sane(r->nv, r->ne, r->nf, r->nr) || !mode_fits(r, mode)) return fail(3);
  const std::vector<std::uint8_t> bytes = stream_form(r, mode);
  bstream_write_at(position, static_cast<std::int32_t>(bytes.size()), bytes.data());
  return 1;
}

std::int32_t cntr_file_size(const CNTR* r, int mode) {
  std::int32_t n = 88 + 24 * r->nv + 6 * r->ne;
  // Per ring 4 bytes, per edge 12 (sides 8, angle 4), per face 36 (face 4, plane 32).
  if (mode != 1) n += 4 * (r->nr + 3 * r->ne + 9 * r->nf);
  if (cntr_hooks.file_size) n += cntr_hooks.file_size(r);
  return n;
}

int cntr_file_put(BFS* stream, int mode, const CNTR* r) {
  if (!counts_fit(r) || !counts_sane(r->nv, r->ne, r->nf, r->nr) || !mode_fits(r, mode)) return fail(3);
  Writer w;
  put_head(w, r, mode);
  // The file form has the box right after the head in every mode, and planes in mode 0 too, so its
  // bytes cannot be exchanged with the stream form.
  put_box(w, r);
  put_verts_edges(w, r);
  if (mode != 1) {
    put_topology(w, r);
    put_planes(w, r);
  }
  const auto& bytes = w.bytes();
  if (!bfs_write(stream, static_cast<std::uint32_t>(bytes.size()), bytes.data())) return 0;
  if (cntr_hooks.file_write && !cntr_hooks.file_write(stream, r)) return 0;
  return 1;
}

int cntr_file_get(CNTR* r, BFS* stream) {
  // Cleared first, so that a failed head read or a refused head leaves an empty record, and growth
  // has no old items to carry over.
  r->nv = r->ne = r->nf = r->nr = 0;
  r->vtop = r->cap_v;
  // The 12-byte head and the 48-byte box, which every mode has, so both come in one read.
  std::uint8_t head[60];
  if (!bfs_read_exact(stream, sizeof head, head)) return 0;
  Reader h(head);
  const int mode = h.i16(), nv = h.i16(), ne = h.i16(), nf = h.i16(), nr = h.i16(), id = h.i16();
  // Testing for mode 0 asks only whether the topology arrays exist; growth can enlarge an array
  // but not create one.
  if (!counts_sane(nv, ne, nf, nr) || mode < 0 || mode > 2 || (mode != 1 && !mode_fits(r, 0))) return fail(3);
  // Only the shortfall is added: 300 vertices into a record for 250 give dv 50, and a count that
  // fits gives 0.
  const int dv = nv > r->cap_v ? nv - r->cap_v : 0, de = ne > r->cap_e ? ne - r->cap_e : 0;
  const int df = nf > r->cap_f ? nf - r->cap_f : 0, dr = nr > r->cap_r ? nr - r->cap_r : 0;
  if ((dv || de || df || dr) && !cntr_grow(r, dv, de, df, dr)) return 0;
  std::memset(r->verts, 0, (r->cap_v + 1) * sizeof(D_POINT));
  r->type = static_cast<std::uint16_t>(mode);
  r->id = static_cast<std::int16_t>(id);
  r->nv = static_cast<std::int16_t>(nv);
  r->ne = static_cast<std::int16_t>(ne);
  r->nf = static_cast<std::int16_t>(nf);
  r->nr = static_cast<std::int16_t>(nr);
  r->vtop = r->cap_v;
  // The same reader goes on behind the six head values, where the box begins.
  get_box(h, r);
  std::int32_t rest = 24 * nv + 6 * ne;
  if (mode != 1) rest += 4 * (nr + 3 * ne + 9 * nf);
  std::vector<std::uint8_t> body(rest);
  if (rest && !bfs_read_exact(stream, static_cast<std::uint32_t>(rest), body.data())) return 0;
  Reader rd(body.data());
  get_verts_edges(rd, r);
  if (mode != 1) {
    get_topology(rd, r);
    get_planes(rd, r);
  }
  if (cntr_hooks.file_read && !cntr_hooks.file_read(r, stream)) return 0;
  return 1;
}

// Replaces the pointer without freeing an older array, so callers make sure that nbrs is null
// first.
int cntr_nbr_alloc(CNTR* r) {
  r->nbrs = alloc_array<CNTR_NBR>(r->cap_e);
  return 1;
}

void cntr_nbr_free(CNTR* r) {
  if (r->nbrs) VFree(r->nbrs);
  r->nbrs = nullptr;
}

// Must run before cap_e is raised, as cntr_grow does, or the array would come out too large for
// the record. The vertex change is ignored because there is one item per edge.
int cntr_nbr_grow_hook(CNTR* r, int, int de) {
  if (!de || !r->nbrs) return 1;
  r->nbrs = regrow(static_cast<CNTR_NBR*>(r->nbrs), r->ne, r->cap_e + de);
  return 1;
}

namespace {

// Slot 0 is written too, giving ne + 1 items of 6 bytes. The fields go out one by one, so padding
// in CNTR_NBR does not reach the file.
std::vector<std::uint8_t> nbr_bytes(const CNTR* r) {
  Writer w;
  const auto* n = static_cast<const CNTR_NBR*>(r->nbrs);
  for (int i = 0; i <= r->ne; ++i) {
    w.f32(n[i].angle);
    w.i16(n[i].piece);
  }
  return w.bytes();
}

void nbr_parse(CNTR* r, const std::uint8_t* bytes) {
  Reader rd(bytes);
  auto* n = static_cast<CNTR_NBR*>(r->nbrs);
  for (int i = 0; i <= r->ne; ++i) {
    n[i].angle = rd.f32();
    n[i].piece = static_cast<std::int16_t>(rd.i16());
  }
}

}  // namespace

int cntr_nbr_file_put_hook(BFS* stream, const CNTR* r) {
  // The byte is written even without an array, so the reader knows whether items follow.
  const std::uint8_t present = r->nbrs ? 1 : 0;
  if (!bfs_write(stream, 1, &present)) return 0;
  if (!present) return 1;
  const auto bytes = nbr_bytes(r);
  return bfs_write(stream, static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

int cntr_nbr_file_get_hook(CNTR* r, BFS* stream) {
  std::uint8_t present = 0;
  if (!bfs_read_exact(stream, 1, &present)) return 0;
  if (!r->nbrs && !cntr_nbr_alloc(r)) return 0;
  if (!present) {
    // A record read without neighbours still ends up with an array, and zeroing it removes what an
    // earlier record left in a reused one.
    std::memset(r->nbrs, 0, (r->cap_e + 1) * sizeof(CNTR_NBR));
    return 1;
  }
  std::vector<std::uint8_t> bytes(6 * (r->ne + 1));
  if (!bfs_read_exact(stream, static_cast<std::uint32_t>(bytes.size()), bytes.data())) return 0;
  nbr_parse(r, bytes.data());
  return 1;
}

// One presence byte and 6 * (ne + 1) bytes of items: 12 edges give 1 + 78 = 79. Without an array
// only the presence byte counts.
std::int32_t cntr_nbr_size_hook(const CNTR* r) { return r->nbrs ? 6 * r->ne + 7 : 1; }

// The stream form has no presence byte, so the items follow the record's own bytes directly.
int cntr_nbr_stream_put_hook(BSTREAM* stream, const CNTR* r) {
  if (!r->nbrs) return 1;
  const auto bytes = nbr_bytes(r);
  return bstream_write(stream, static_cast<std::int32_t>(bytes.size()), bytes.data());
}

int cntr_nbr_stream_get_hook(CNTR* r) {
  if (!r->nbrs && !cntr_nbr_alloc(r)) return 0;
  // The length rests on ne, which cntr_stream_get has set from the head before it calls the hook.
  std::vector<std::uint8_t> bytes(6 * (r->ne + 1));
  bstream_read(static_cast<std::int32_t>(bytes.size()), bytes.data());
  nbr_parse(r, bytes.data());
  return 1;
}
