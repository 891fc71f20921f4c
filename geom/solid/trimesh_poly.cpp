/*
 * Builds connected polygon pieces from a loose triangle array, one at a time, in the shared work
 * record. Each round seeds a piece with the first free triangle, then takes open edges from a
 * first-in, first-out queue and attaches a free triangle across each, until the queue is empty, a
 * size limit is reached or a triangle cannot be fitted. The piece is then checked, its edges are
 * classified and it is added to the set. The rounds share the taken bit in the caller's triangles,
 * so the array is modified and each round finds fewer free ones.
 */
#include "geom/solid/trimesh_poly.h"

#include <cstring>
#include <memory>
#include <new>

#include "geom/kernel/geo_progress.h"
#include "platform/libraries/boundary.h"

namespace {

// An edge is pushed once, when it is made, and a piece holds at most 397 edges, so the queue
// cannot fill up.
constexpr int kQueueCap = 401;
constexpr int kMapCap = 251;
// The limits are tested before a triangle is attached, and one triangle adds at most 1 vertex, 2
// edges and 1 face: from 395 edges and 197 faces a piece can still reach 397 and 198.
constexpr int kMaxVerts = 126;  // growth stops at this many vertices
constexpr int kMaxEdges = 395;  // ... or past this many edges
constexpr int kMaxFaces = 197;  // ... or past this many faces

// The mask keeps two bits, so callers only shift: codes 0x24 holds 0 for A→B, 1 for B→C and 2 for
// C→A. It also drops the taken bit, which codes >> 4 would otherwise bring along.
int code_flag(int code) {
  static const int flags[4] = {0, CNTR_EDGE_SHARP, CNTR_EDGE_SMOOTH, CNTR_EDGE_FLAT};
  return flags[code & 3];
}

TRIMESH_FACE* face_at(BARR* faces, std::int32_t i) { return static_cast<TRIMESH_FACE*>(barr_at(faces, i)); }

// The state of one conversion: the piece under construction lives in the
// shared work record, the queue and the vertex map here.
struct Conversion {
  CNTR* r = nullptr;
  BARR* verts = nullptr;
  BARR* faces = nullptr;
  // Edges whose side B is still open, oldest first.
  std::int16_t queue[kQueueCap] = {};
  int qlen = 0;
  // Accumulator vertex by piece vertex, from index 1. It is not cleared between pieces, so entries
  // above r->nv are stale.
  std::uint16_t map[kMapCap] = {};

  int add_vertex(int acc_vertex) {
    const int v = ++r->nv;
    r->verts[v] = *static_cast<const D_POINT*>(barr_at(verts, acc_vertex));
    map[v] = static_cast<std::uint16_t>(acc_vertex);
    return v;
  }
  // A new edge a→b with its side A in face f.
  int add_edge(int a, int b, int flags, int f) {
    const int e = ++r->ne;
    r->edges[e] = CNTR_EDGE{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::uint16_t>(flags)};
    r->sides[e] = CNTR_SIDES{static_cast<std::int16_t>(f), 0, 0, 0};
    return e;
  }
  void push(int e) {
    if (qlen < kQueueCap) queue[qlen++] = static_cast<std::int16_t>(e);
  }

  // The seed's vertex order sets the orientation of the whole piece, since later faces take theirs
  // from the edge they attach to.
  void seed(const TRIMESH_FACE& t) {
    const int f = poly_new_face(r);
    r->faces[f].material = t.tag;
    const int v1 = add_vertex(t.a), v2 = add_vertex(t.b), v3 = add_vertex(t.c);
    const int e1 = add_edge(v1, v2, code_flag(t.codes), f);
    const int e2 = add_edge(v2, v3, code_flag(t.codes >> 2), f);
    const int e3 = add_edge(v3, v1, code_flag(t.codes >> 4), f);
    r->sides[e1].next_a = static_cast<std::int16_t>(e2);
    r->sides[e2].next_a = static_cast<std::int16_t>(e3);
    r->sides[e3].next_a = static_cast<std::int16_t>(e1);
    r->rings[r->faces[f].ring].edge = static_cast<std::int16_t>(e1);
    qlen = 0;
    push(e1);
    push(e2);
    push(e3);
  }

  // Takes back the face, its ring and side B of e, but no vertices or edges, so it must be called
  // before the new face has added any.
  void undo_face(int e) {
    --r->nf;
    --r->nr;
    r->sides[e].face_b = 0;
    r->sides[e].next_b = 0;
  }

  // Grows the piece from its open edges. 1 done (the piece is to be closed), 0 failure.
  int grow(GeoProgressRun* progress) {
    while (r->nv < kMaxVerts && r->ne <= kMaxEdges && r->nf <= kMaxFaces) {
      if (qlen == 0) return 1;
      const int e = queue[0];
      poly_queue_remove(&qlen, queue, e);
      // e runs a→b for the face on side A, so the new face uses it as -e, from b to a, whatever
      // order the triangle itself lists its corners in.
      const int a = r->edges[e].vstart, b = r->edges[e].vend;
      const int A = map[a], B = map[b];
      TRIMESH_FACE t;
      const std::int32_t ti = trimesh_find_neighbour(faces, A, B, &t);
      // With no free triangle across it, the edge keeps an empty side B and becomes a border of
      // the piece.
      if (ti < 0) continue;
      progress->advance();
      const int f = poly_new_face(r);
      r->faces[f].material = t.tag;
      r->rings[r->faces[f].ring].edge = static_cast<std::int16_t>(-e);
      r->sides[e].face_b = static_cast<std::int16_t>(f);
      const int C = t.a != A && t.a != B ? t.a : t.b != A && t.b != B ? t.b : t.c;
      int c = poly_vertex_of(r, C, map);
      int ac, cb;
      if (c < 0) {
        c = add_vertex(C);
        ac = add_edge(a, c, trimesh_edge_flag(&t, A, C), f);
        cb = add_edge(c, b, trimesh_edge_flag(&t, C, B), f);
        push(ac);
        push(cb);
      } else {
        // The end the face on side A reaches after e: its third corner.
        const int n = r->sides[e].next_a;
        // A use k > 0 ends at vend, and a reversed use ends at vstart.
        const int reached = n > 0 ? r->edges[n].vend : r->edges[-n].vstart;
        if (c == reached) {  // the same triangle again: dropped
          undo_face(e);
          continue;
        }
        ac = poly_find_edge(r, a, c);
        cb = poly_find_edge(r, c, b);
        // An edge already running the way the new face needs (k > 0) has its side A in use, and a
        // reversed one is full once both next links are set. 0 means no such edge yet, which never
        // blocks.
        auto blocked = [&](int k) {
          return k > 0 || (k < 0 && r->sides[-k].next_a != 0 && r->sides[-k].next_b != 0);
        };
        // Both edges are tested before either is joined, so a refusal leaves no half-attached edge
        // behind.
        if (blocked(ac) || blocked(cb)) {
          undo_face(e);
          // Clearing the mark lets the triangle seed or join a later piece, while the dropped
          // duplicate above keeps its mark and is not met again.
          face_at(faces, ti)->codes &= static_cast<std::uint8_t>(~TRIMESH_TAKEN);
          qlen = 0;
          return 1;
        }
        auto join = [&](int k, int from, int to, int acc_from, int acc_to) {
          // A reversed edge with a free side B is shared: the new face takes that side, and the
          // edge leaves the queue because it is no longer open.
          if (k < 0) {
            r->sides[-k].face_b = static_cast<std::int16_t>(f);
            poly_queue_remove(&qlen, queue, -k);
            return k;
          }
          const int made = add_edge(from, to, trimesh_edge_flag(&t, acc_from, acc_to), f);
          push(made);
          return made;
        };
        ac = join(ac, a, c, A, C);
        cb = join(cb, c, b, C, B);
      }
      // Closes the ring -e, ac, cb, that is b→a→c→b. The signs of ac and cb choose which side's
      // next link is written.
      r->sides[e].next_b = static_cast<std::int16_t>(ac);
      cntr_use_next_slot(r, ac) = static_cast<std::int16_t>(cb);
      cntr_use_next_slot(r, cb) = static_cast<std::int16_t>(-e);
    }
    return 1;
  }
};

}  // namespace

std::int32_t trimesh_first_free(BARR* faces, TRIMESH_FACE* out) {
  for (std::int32_t i = 0; i < faces->count; ++i) {
    TRIMESH_FACE* t = face_at(faces, i);
    if (t->codes & TRIMESH_TAKEN) continue;
    // Marked before the copy, so the caller's copy carries the taken bit too.
    t->codes |= TRIMESH_TAKEN;
    *out = *t;
    return i;
  }
  return faces->count;
}

std::int32_t trimesh_find_neighbour(BARR* faces, int a, int b, TRIMESH_FACE* out) {
  for (std::int32_t i = 0; i < faces->count; ++i) {
    TRIMESH_FACE* t = face_at(faces, i);
    if (t->codes & TRIMESH_TAKEN) continue;
    const bool has_a = t->a == a || t->b == a || t->c == a;
    const bool has_b = t->a == b || t->b == b || t->c == b;
    if (!has_a || !has_b) continue;
    t->codes |= TRIMESH_TAKEN;
    *out = *t;
    return i;
  }
  return -1;
}

int trimesh_edge_flag(const TRIMESH_FACE* t, int a, int b) {
  auto is = [&](int p, int q) { return (p == a && q == b) || (p == b && q == a); };
  if (is(t->a, t->b)) return code_flag(t->codes);
  if (is(t->b, t->c)) return code_flag(t->codes >> 2);
  if (is(t->c, t->a)) return code_flag(t->codes >> 4);
  return 0;
}

int poly_new_face(CNTR* r) {
  const int k = ++r->nr;
  r->rings[k] = CNTR_RING{0, 0};
  const int f = ++r->nf;
  r->faces[f] = CNTR_FACE{static_cast<std::int16_t>(k), 0, 0};
  return f;
}

int poly_vertex_of(const CNTR* r, int vertex, const std::uint16_t* map) {
  for (int v = 1; v <= r->nv; ++v)
    if (map[v] == vertex) return v;
  return -1;
}

int poly_find_edge(const CNTR* r, int a, int b) {
  // The sign gives the direction: for an edge stored as 4→7, asking for (4, 7) gives +k and (7, 4)
  // gives -k.
  for (int k = 1; k <= r->ne; ++k) {
    if (r->edges[k].vstart == a && r->edges[k].vend == b) return k;
    if (r->edges[k].vstart == b && r->edges[k].vend == a) return -k;
  }
  return 0;
}

void poly_queue_remove(int* length, std::int16_t* queue, int edge) {
  for (int i = 0; i < *length; ++i) {
    if (queue[i] != edge) continue;
    std::memmove(queue + i, queue + i + 1, (*length - i - 1) * sizeof(std::int16_t));
    --*length;
    return;
  }
}

int trimesh_to_polygons(CNTR_SET* set, std::int16_t* next_id, BARR* vertices, double angle, BARR* faces) {
  // A fault code other than S_OK takes the same path as a failed allocation. Nothing has been
  // acquired yet, so returning is enough.
  std::unique_ptr<Conversion> conv(plat::fault_code("trimesh.convert") == S_OK ? new (std::nothrow) Conversion : nullptr);
  if (!conv) return 0;
  if (!cntr_work_acquire()) return 0;
  // Gives the work record back on every return below.
  struct Release {
    ~Release() { cntr_work_release(); }
  } release;
  conv->r = solid_state.cntr_work;
  conv->verts = vertices;
  conv->faces = faces;
  CNTR* r = solid_state.cntr_work;
  GeoProgressRun progress(5318, faces->count);
  for (;;) {
    cntr_reset(r);
    r->type = CNTR_TYPE_FULL;
    // The id is taken before the search for a seed, so the last, empty round uses one as well:
    // three pieces starting at id 10 leave *next_id at 14.
    r->id = *next_id;
    ++*next_id;
    TRIMESH_FACE t;
    // An empty array gives index 0 with count 0 and ends here with success.
    if (trimesh_first_free(faces, &t) >= faces->count) return 1;
    progress.advance();
    conv->seed(t);
    if (!conv->grow(&progress)) return 0;
    if (!cntr_check(r)) return 0;
    cntr_edge_classify_unset(r, static_cast<float>(angle));
    if (!cntr_set_add(r, set)) return 0;
  }
}
