// Edges and loops of the polygon record: edge splits and splices, corners,
// loop cuts and joins, open edges, compaction and the snapshot.
#include "geom/solid/cntr_topo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geom/solid/serial_bytes.h"

// Collects the signed edges of the loop through s by following the next links: k runs along edge
// k, -k against it. False for an invalid link or a walk that does not come back to s; the list
// then holds the part walked so far.
bool cntr_loop_uses(const CNTR* r, int s, std::vector<int>* uses) {
  uses->clear();
  if (!cntr_edge_valid(r, s)) return false;
  int u = s;
  do {
    // An edge has two uses, so a loop has at most twice as many uses as there are edges. With 3
    // edges a seventh use ends a walk caught in a circle that misses s.
    if (static_cast<int>(uses->size()) >= 2 * r->ne) return false;
    uses->push_back(u);
    u = cntr_use_next(r, u);
    if (!cntr_edge_valid(r, u)) return false;
  } while (u != s);
  return true;
}

namespace {

// The use whose next is s.
bool use_before(const CNTR* r, int s, int* out) {
  // The links run one way, so the whole loop has to be walked; its last use is the one leading to
  // s. A loop of one use gives s itself.
  std::vector<int> uses;
  if (!cntr_loop_uses(r, s, &uses)) return false;
  *out = uses.back();
  return true;
}

// The loops of face f in list order; false when the list names no loop or
// runs longer than there are loops.
bool face_loops(const CNTR* r, int f, std::vector<int>* loops) {
  // On failure the loops found up to the bad link stay in the list, and callers that ignore the
  // result work with those.
  loops->clear();
  for (int k = r->faces[f].ring; k != 0; k = r->rings[k].next) {
    if (k < 0 || k > r->nr || static_cast<int>(loops->size()) >= r->nr) return false;
    loops->push_back(k);
  }
  return true;
}

// The face's normal: its plane's when it has one, else the Newell sum of its
// first loop.
D_POINT face_normal(const CNTR* r, int f) {
  if (r->planes && f >= 1 && f <= r->nf) {
    const CNTR_PLANE& p = r->planes[f];
    // A plane with all three coefficients zero counts as not yet made.
    if (p.a != 0 || p.b != 0 || p.c != 0) return {p.a, p.b, p.c};
  }
  D_POINT n{0, 0, 0};
  std::vector<int> uses;
  if (f < 1 || f > r->nf || r->faces[f].ring < 1 || r->faces[f].ring > r->nr ||
      !cntr_loop_uses(r, r->rings[r->faces[f].ring].edge, &uses))
    return n;
  // Summing over all sides copes with concave loops and straight corners. For the square (0,0),
  // (1,0), (1,1), (0,1) at z 0 the z sum is 2 and x and y stay 0, which normalises to (0,0,1).
  for (std::size_t i = 0; i < uses.size(); ++i) {
    const D_POINT& a = r->verts[cntr_use_start(r, uses[i])];
    const D_POINT& b = r->verts[cntr_use_start(r, uses[(i + 1) % uses.size()])];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  vec3_normalize(&n);
  return n;
}

// Positive when the turn from a to b is counterclockwise seen against n.
double triple(const D_POINT& a, const D_POINT& b, const D_POINT& n) {
  D_POINT c;
  vec3_cross(&a, &b, &c);
  return vec3_dot(&c, &n);
}

// There is a single snapshot for the whole program, so taking a new one discards the one before.
BSTREAM g_snapshot{};
bool g_snapshot_taken = false;

}  // namespace

// Edge b keeps the part up to v, and the new edge n runs from v to the old end. Answers n, -b when
// v already is an end of b, the number of an existing edge when cntr_add_edge finds one, or 0.
int cntr_split_edge(CNTR* r, int edge, int v) {
  const int b = std::abs(edge);
  if (!r->sides || b < 1 || b > r->ne) return cntr_fail(1001);
  if (v == r->edges[b].vstart || v == r->edges[b].vend) return -b;
  // A copy, because the links of b are overwritten before n has taken them all over.
  const CNTR_SIDES old = r->sides[b];
  // The reverse loop is relinked at the end; it must close before anything changes.
  int x = 0;
  if (old.face_b > 0 && !use_before(r, -b, &x)) return cntr_fail(1001);
  const int count = r->ne;
  const int n = cntr_add_edge(r, v, r->edges[b].vend);
  if (n == 0) return 0;
  // No edge was added: one between v and the old end existed already, and b is left unsplit.
  if (r->ne == count) return std::abs(n);
  CNTR_SIDES& sn = r->sides[n];
  CNTR_SIDES& sb = r->sides[b];
  // A negative face number holds the edge's own number negated, so the new edge gets -n and not a
  // copy.
  sn.face_a = old.face_a < 0 ? static_cast<std::int16_t>(-n) : old.face_a;
  sn.face_b = old.face_b < 0 ? static_cast<std::int16_t>(-n) : old.face_b;
  r->edges[n].flags = r->edges[b].flags;
  if (r->angles && n <= r->cap_a) r->angles[n] = r->angles[b];
  // Changed only after n was made, since n takes its end vertex from b.
  r->edges[b].vend = static_cast<std::int16_t>(v);
  // With b 5 and n 9, a loop 5, 6 becomes 5, 9, 6. In reverse 7, -5, 8 becomes 7, -9, -5, 8, where
  // -5 keeps its link and 7 is relinked below.
  sn.next_a = old.next_a;
  if (old.face_a > 0) sb.next_a = static_cast<std::int16_t>(n);
  if (old.face_b > 0) {
    sn.next_b = static_cast<std::int16_t>(-b);
    // In a dangling edge b, -b the use before -b is now n.
    use_before(r, -b, &x);
    cntr_use_next_slot(r, x) = static_cast<std::int16_t>(-n);
  } else {
    sn.next_b = old.next_b;
  }
  return n;
}

// Puts a behind use b and lets -a lead on to what followed b: with 4 leading to 5, splicing 9
// behind 4 gives 4 to 9 and -9 to 5. The link of a itself is not touched; its far end takes a
// second call with -a.
void cntr_splice_edge(CNTR* r, int a, int b) {
  if (!cntr_edge_valid(r, a) || !cntr_edge_valid(r, b)) return;
  const std::int16_t after = cntr_use_next_slot(r, b);
  cntr_use_next_slot(r, b) = static_cast<std::int16_t>(a);
  cntr_use_next_slot(r, -a) = after;
}

// Tells whether the way from the corner between e and h to vertex c starts inside face f. The
// three vectors all point towards the corner; reversing them together changes no cross product, so
// they compare like the directions away from it.
int cntr_corner_admits(const CNTR* r, int c, int e, int h, int f) {
  if (!cntr_edge_valid(r, e) || !cntr_edge_valid(r, h) || c < 1 || c > r->nv) return 0;
  const D_POINT& k = r->verts[cntr_use_end(r, e)];
  D_POINT u, w, p, q;
  vec3_sub(&k, &r->verts[cntr_use_start(r, e)], &u);
  vec3_sub(&k, &r->verts[cntr_use_end(r, h)], &w);
  vec3_sub(&k, &r->verts[c], &p);
  vec3_cross(&u, &w, &q);
  const D_POINT n = face_normal(r, f);
  const double g = vec3_dot(&q, &n), t_len = geo_tolerance, t_ang = geo_angle_tolerance;
  // The sides run straight on, so q gives no direction and the face normal decides on which side
  // of e vertex c lies.
  if (std::fabs(g) <= t_len) return triple(u, p, n) < -t_ang;
  // For a counterclockwise loop, q against the normal means a convex corner, and p must lie
  // between both sides. With the corner at (0,0), its neighbours at (0,1) and (1,0) and c at
  // (1,1), both products are 1 and c is admitted.
  if (g < -t_len) return triple(u, p, q) > t_ang && triple(p, w, q) > t_ang;
  // At a reflex corner the wedge between the sides is outside the face, so any direction not
  // strictly within it will do.
  return !(triple(u, p, q) > 0 && triple(p, w, q) > 0);
}

// Finds the use behind which a can be spliced: one that ends where a starts and whose corner
// admits the far end of a. Returns its loop and puts the use in out; 0, with out untouched, when
// there is none.
int cntr_find_corner(const CNTR* r, int f, int a, int* out) {
  if (!r->faces || f < 1 || f > r->nf || !cntr_edge_valid(r, a)) return 0;
  const int s = cntr_use_start(r, a), c = cntr_use_end(r, a);
  std::vector<int> loops, uses;
  face_loops(r, f, &loops);
  for (int k : loops) {
    if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) continue;
    for (int e : uses) {
      if (cntr_use_end(r, e) != s) continue;
      const int h = cntr_use_next(r, e);
      // At the tip of a dangling edge the loop turns straight back, so every direction is open and
      // no angle is tested.
      if (h == -e || cntr_corner_admits(r, c, e, h, f)) {
        *out = e;
        return k;
      }
    }
  }
  return 0;
}

int cntr_loops_after_edge(CNTR* r, int f, int a, int b, int e) {
  if (!r->faces || f < 1 || f > r->nf || a < 1 || a > r->nr || b < 1 || b > r->nr) return cntr_fail(1008);
  // An edge drawn within one loop cuts it in two, with e in one half and -e in the other. Loop a
  // is restarted at e because its old start may have ended up in the other half.
  if (a == b) {
    const int k = cntr_add_ring(r, -e);
    if (!k) return 0;
    r->rings[a].edge = static_cast<std::int16_t>(e);
    r->rings[k].next = r->faces[f].ring;
    r->faces[f].ring = static_cast<std::int16_t>(k);
    return 1;
  }
  std::vector<int> loops;
  face_loops(r, f, &loops);
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (loops[i] != a) continue;
    if (i == 0)
      r->faces[f].ring = r->rings[a].next;
    else
      r->rings[loops[i - 1]].next = r->rings[a].next;
    // An edge between two loops made them one, which b goes on naming. The emptied entry has edge
    // 0 and goes at the next cntr_compact_loops.
    r->rings[a] = CNTR_RING{0, 0};
    return 1;
  }
  return cntr_fail(1008);
}

// Looks for an edge with a free side that carries k in one of its next fields and joins the two
// points within tolerance. The sign tells the direction: i runs from p0 to p1, -i the other way.
int cntr_find_open_edge(const CNTR* r, const D_POINT* p0, const D_POINT* p1, int k) {
  for (int i = 1; r->sides && i <= r->ne; ++i) {
    const CNTR_SIDES& s = r->sides[i];
    if ((s.face_a > 0 && s.face_b > 0) || (s.next_a != k && s.next_b != k)) continue;
    const D_POINT &a = r->verts[r->edges[i].vstart], &b = r->verts[r->edges[i].vend];
    if (vec3_equal_tol(&a, p0, geo_tolerance) && vec3_equal_tol(&b, p1, geo_tolerance)) return i;
    if (vec3_equal_tol(&b, p0, geo_tolerance) && vec3_equal_tol(&a, p1, geo_tolerance)) return -i;
  }
  return cntr_fail(1011);
}

int cntr_compact_edges(CNTR* r) {
  if (!r->sides) return 1;
  const int ne = r->ne;
  // New number by old number, 0 for an edge that goes. If 1, 3 and 4 of four edges stay, 3 becomes
  // 2 and 4 becomes 3, and a use -4 becomes -3.
  std::vector<int> to(ne + 1, 0);
  int kept = 0;
  for (int k = 1; k <= ne; ++k)
    if (r->sides[k].face_a > 0 || r->sides[k].face_b > 0) to[k] = ++kept;
  // Every loop through a face must close over edges that stay.
  std::vector<char> seen(2 * ne + 1, 0);
  // Shifts signed uses to indexes from 0: with 4 edges, -4 goes to 0 and 4 to 8.
  auto slot = [ne](int s) { return s + ne; };
  std::vector<int> uses;
  for (int k = 1; k <= ne; ++k) {
    for (int s : {k, -k}) {
      if ((s > 0 ? r->sides[s].face_a : r->sides[-s].face_b) <= 0 || seen[slot(s)]) continue;
      if (!cntr_loop_uses(r, s, &uses)) return cntr_fail(1005);
      for (int u : uses) {
        if (!to[std::abs(u)]) return cntr_fail(1005);
        seen[slot(u)] = 1;
      }
    }
  }
  auto renumber = [&](int s) { return s > 0 ? to[s] : s < 0 && -s <= ne ? -to[-s] : 0; };
  auto* nbrs = static_cast<CNTR_NBR*>(r->nbrs);
  // Going upwards, an edge never moves to a higher number than its own, so no entry is overwritten
  // before it has been read.
  for (int k = 1; k <= ne; ++k) {
    const int j = to[k];
    if (!j) continue;
    r->edges[j] = r->edges[k];
    CNTR_SIDES s = r->sides[k];
    for (auto [face, next] : {std::pair{&s.face_a, &s.next_a}, std::pair{&s.face_b, &s.next_b}}) {
      if (*face < 0) {
        *face = static_cast<std::int16_t>(-j);  // next holds a piece id
      } else if (*next >= -ne && *next <= ne) {
        *next = static_cast<std::int16_t>(renumber(*next));
      } else {
        *next = 0;
      }
    }
    r->sides[j] = s;
    if (r->angles && k <= r->cap_a) r->angles[j] = r->angles[k];
    if (nbrs) nbrs[j] = nbrs[k];
  }
  for (int i = 1; i <= r->nr; ++i) {
    const int e = r->rings[i].edge;
    if (e != 0) r->rings[i].edge = static_cast<std::int16_t>(std::abs(e) <= ne ? renumber(e) : 0);
  }
  r->ne = static_cast<std::int16_t>(kept);
  return 1;
}

// Keeps the faces with bit 7 set and renumbers them. Nothing else is removed: edges and loops of
// dropped faces are just cleared, for the other compaction steps to find.
int cntr_compact_faces(CNTR* r) {
  if (!r->faces || !r->sides) return 1;
  // The uses of every loop of every face, checked before anything changes.
  std::vector<std::vector<std::vector<int>>> loops_of(r->nf + 1);
  std::vector<int> loops;
  for (int f = 1; f <= r->nf; ++f) {
    if (!face_loops(r, f, &loops)) return cntr_fail(1006);
    for (int k : loops) {
      loops_of[f].emplace_back();
      if (!cntr_loop_uses(r, r->rings[k].edge, &loops_of[f].back())) return cntr_fail(1006);
    }
  }
  int kept = 0;
  for (int f = 1; f <= r->nf; ++f) {
    face_loops(r, f, &loops);
    if (r->faces[f].flags & 0x80) {
      const int i = ++kept;
      r->faces[i] = r->faces[f];
      // Takes away both work bits, so a kept face does not start the next round selected.
      r->faces[i].flags &= 0x3F;
      if (r->planes) r->planes[i] = r->planes[f];
      // Works from the saved uses, because clearing the links of a dropped face breaks the walks.
      for (const auto& uses : loops_of[f])
        for (int u : uses) cntr_use_face_slot(r, u) = static_cast<std::int16_t>(i);
    } else {
      for (const auto& uses : loops_of[f])
        for (int u : uses) {
          // An edge shared with a kept face stays in use from that side and becomes an open edge.
          cntr_use_face_slot(r, u) = 0;
          cntr_use_next_slot(r, u) = 0;
        }
      for (int k : loops) r->rings[k].edge = 0;
    }
  }
  r->nf = static_cast<std::int16_t>(kept);
  return 1;
}

int cntr_compact_loops(CNTR* r) {
  if (!r->rings) return 1;
  const int nr = r->nr;
  std::vector<int> to(nr + 1, 0);
  int kept = 0;
  for (int k = 1; k <= nr; ++k)
    if (r->rings[k].edge != 0) to[k] = ++kept;
  // A link to a dropped loop becomes 0 and ends the list there, so a dropped loop must already be
  // unlinked from any face that goes on.
  auto renumber = [&](int k) { return k >= 1 && k <= nr ? to[k] : 0; };
  for (int k = 1; k <= nr; ++k) {
    if (!to[k]) continue;
    CNTR_RING g = r->rings[k];
    g.next = static_cast<std::int16_t>(renumber(g.next));
    r->rings[to[k]] = g;
  }
  for (int f = 1; f <= r->nf; ++f) r->faces[f].ring = static_cast<std::int16_t>(renumber(r->faces[f].ring));
  r->nr = static_cast<std::int16_t>(kept);
  return 1;
}

int cntr_compact_vertices(CNTR* r) {
  const int nv = r->nv;
  std::vector<int> to(nv + 1, 0);
  // Vertices stored at the top of the array have numbers above nv; they are neither moved nor
  // renumbered.
  auto in_lower = [nv](int v) { return v >= 1 && v <= nv; };
  for (int i = 1; i <= r->ne; ++i)
    for (int v : {r->edges[i].vstart, r->edges[i].vend})
      if (in_lower(v)) to[v] = 1;
  int kept = 0;
  for (int v = 1; v <= nv; ++v) {
    if (!to[v]) continue;
    // The entry was a mark until here and now turns into the new number. With 2 and 4 in use of
    // four vertices, they become 1 and 2.
    to[v] = ++kept;
    r->verts[kept] = r->verts[v];
  }
  for (int i = 1; i <= r->ne; ++i) {
    CNTR_EDGE& e = r->edges[i];
    if (in_lower(e.vstart)) e.vstart = static_cast<std::int16_t>(to[e.vstart]);
    if (in_lower(e.vend)) e.vend = static_cast<std::int16_t>(to[e.vend]);
  }
  r->nv = static_cast<std::int16_t>(kept);
  return 1;
}

int cntr_snapshot_take(const CNTR* r) {
  cntr_snapshot_discard();
  const int mode = r->planes ? 2 : (r->sides && r->faces && r->rings ? 0 : 1);
  ByteWriter top;
  // The upper vertices follow the record as a count and their points: with room for 300 and vtop
  // 297 these are numbers 298 to 300.
  top.i16(r->cap_v - r->vtop);
  for (int i = r->vtop + 1; i <= r->cap_v; ++i) top.point(r->verts[i]);
  g_snapshot_taken = true;
  if (!cntr_stream_put(&g_snapshot, r, mode) ||
      !bstream_write(&g_snapshot, static_cast<std::int32_t>(top.bytes().size()), top.bytes().data())) {
    cntr_snapshot_discard();
    return 0;
  }
  return 1;
}

// Puts back the record as cntr_snapshot_take saw it. The snapshot is used up whatever the outcome,
// so a second restore answers 0.
int cntr_snapshot_restore(CNTR* r) {
  if (!r || !g_snapshot_taken) {
    cntr_snapshot_discard();
    return 0;
  }
  BSTREAM_POS reader, start;
  // The stream reader is shared. Its position is kept and set again at the end, so that a caller
  // in the middle of another stream can read on.
  bstream_reader_tell(&reader);
  bstream_start_pos(&g_snapshot, &start);
  bstream_reader_open(start);
  int ok = cntr_stream_get(r);
  if (ok) {
    std::uint8_t count[2];
    bstream_read(2, count);
    const int n = ByteReader(count).i16();
    // The points must fit above the lower vertices. By this time the record has already been
    // overwritten, so a failure here does not leave the old one.
    if (n < 0 || n > r->cap_v - r->nv) {
      ok = 0;
    } else {
      // Counted back from the capacity the record has now, so the points again fill the very top
      // of the array.
      r->vtop = static_cast<std::int16_t>(r->cap_v - n);
      std::vector<std::uint8_t> bytes(24 * static_cast<std::size_t>(n));
      if (n) bstream_read(static_cast<std::int32_t>(bytes.size()), bytes.data());
      ByteReader in(bytes.data());
      for (int i = 0; i < n; ++i) r->verts[r->vtop + 1 + i] = in.point();
    }
  }
  bstream_reader_open(reader);
  cntr_snapshot_discard();
  return ok;
}

// Also called with nothing taken, as on the way out of cntr_set_add_split.
void cntr_snapshot_discard() {
  bstream_free(&g_snapshot);
  g_snapshot_taken = false;
}

std::int32_t cntr_snapshot_size() { return g_snapshot_taken ? g_snapshot.total : 0; }
