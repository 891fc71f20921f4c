/*
 * Turns the loose faces of a solid operation into numbered, linked pieces. bool_divide_face works
 * on faces before they enter a mesh; bool_mesh_build then gives them shared vertex numbers, on
 * which the rest depends, because edges are matched by vertex number and not by position. Shell
 * grouping, volume and the free edge count read the finished mesh without changing it.
 * bool_resplit_pieces first assigns the listed faces to pieces and writes the records afterwards,
 * since a border link needs the id of the piece across.
 */
#include "geom/solid/bool_resplit.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/msg/msg.h"
#include "geom/solid/bool_section.h"

namespace {

using EdgeKey = std::pair<int, int>;

// Gives one key for both directions of an edge: 7 -> 3 and 3 -> 7 both become {3, 7}.
EdgeKey undirected(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// Faces of the list by the edges they use.
std::map<EdgeKey, std::vector<int>> faces_by_edge(const BOOL_MESH& m, const std::vector<int>& faces) {
  // One entry is added per use, so a face that runs an edge twice is listed twice under it.
  std::map<EdgeKey, std::vector<int>> by;
  for (int f : faces)
    for (const auto& ring : m.faces[f].rings)
      for (std::size_t i = 0; i < ring.size(); ++i) by[undirected(ring[i], ring[(i + 1) % ring.size()])].push_back(f);
  return by;
}

// 1 when face f runs the edge a -> b.
bool runs(const BOOL_MESH& m, int f, int a, int b) {
  for (const auto& ring : m.faces[f].rings)
    for (std::size_t i = 0; i < ring.size(); ++i)
      if (ring[i] == a && ring[(i + 1) % ring.size()] == b) return true;
  return false;
}

int ring_verts(const BOOL_FACE& f) {
  int n = 0;
  for (const auto& r : f.rings) n += static_cast<int>(r.size());
  return n;
}

// Halves a face recursively and returns 0 if some part stayed too large. Such a part is still put
// into out, so the output covers the whole face even on failure.
int divide(const BOOL_FACE& face, double tol, int max_verts, int depth, std::vector<BOOL_FACE>* out) {
  // The depth limit ends the recursion for a face that keeps splitting without getting within the
  // limits.
  if ((ring_verts(face) <= max_verts && face.rings.size() <= 221) || depth > 24) {
    out->push_back(face);
    return ring_verts(face) <= max_verts && face.rings.size() <= 221;
  }
  CNTR_PLANE cut;
  face_split_plane(face, &cut);
  std::vector<BOOL_FACE> parts;
  face_split_by_plane(face, cut, tol, &parts);
  // With fewer than two parts the cut achieved nothing, and recursing would repeat the same cut on
  // the same face.
  if (parts.size() < 2) {
    out->push_back(face);
    return 0;
  }
  int ok = 1;
  // The &= does not short-circuit, so the remaining parts are still divided and stored after one
  // has failed.
  for (const BOOL_FACE& p : parts) ok &= divide(p, tol, max_verts, depth + 1, out);
  return ok;
}

}  // namespace

int bool_divide_face(const BOOL_FACE& face, double tol, int max_verts, std::vector<BOOL_FACE>* out) {
  // A face no halving brings within the limits cannot go into a piece.
  return divide(face, tol, max_verts, 0, out) ? 1 : cntr_fail(1014);
}

// Sums signed tetrahedra from the first mesh vertex to a fan of triangles over each ring. Because
// the terms are signed, concave rings come out right and hole rings, running the other way,
// subtract. With o at the origin and a triangle (1,0,0), (0,1,0), (0,0,1) the triple product is 1,
// giving 1/6. The sum is independent of o just for a closed set of faces.
double bool_mesh_volume(const BOOL_MESH& m, const std::vector<int>& faces) {
  if (m.verts.empty()) return 0;
  const D_POINT& o = m.verts[0];
  double v = 0;
  for (int f : faces)
    for (const auto& ring : m.faces[f].rings)
      for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        D_POINT a, b, c, x;
        vec3_sub(&m.verts[ring[0]], &o, &a);
        vec3_sub(&m.verts[ring[i]], &o, &b);
        vec3_sub(&m.verts[ring[i + 1]], &o, &c);
        vec3_cross(&b, &c, &x);
        v += vec3_dot(&a, &x);
      }
  return v / 6;
}

// Works in two passes: corners are first merged into numbered vertices, then vertices lying on an
// edge are inserted into it. The second pass needs the complete vertex table, as a vertex of a
// later face may lie on an edge of an earlier one.
int bool_mesh_build(const std::vector<BOOL_FACE>& faces, double tol, BOOL_MESH* m) {
  *m = BOOL_MESH{};
  BOOL_SNAP table(tol);
  for (const BOOL_FACE& f : faces) {
    BOOL_MESH::Face out;
    out.plane = f.plane;
    out.material = f.material;
    for (std::size_t r = 0; r < f.rings.size(); ++r) {
      std::vector<int> ring;
      for (const D_POINT& p : f.rings[r]) {
        const int k = table.find_or_add(p);
        // Neighbouring corners that merged into one vertex would make an edge of no length, so the
        // repeat is dropped; the loop after this does the same across the ring's closing edge.
        if (ring.empty() || ring.back() != k) ring.push_back(k);
      }
      while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
      if (ring.size() < 3) {
        // A collapsed outer ring (r is 0) takes the whole face with it, holes included, while a
        // collapsed hole is simply left out.
        if (r == 0) break;
        continue;
      }
      out.rings.push_back(std::move(ring));
    }
    if (!out.rings.empty()) m->faces.push_back(std::move(out));
  }
  // The points are moved out of the table, so no corner can be looked up in it after this.
  m->verts = std::move(table.points());
  // Vertices lying inside another face's edge go into that edge.
  std::vector<int> by_x(m->verts.size());
  for (std::size_t i = 0; i < by_x.size(); ++i) by_x[i] = static_cast<int>(i);
  // Sorted by x, the vertices that might lie on an edge are found by binary search instead of
  // testing the whole table for each edge.
  std::sort(by_x.begin(), by_x.end(), [&](int a, int b) { return m->verts[a].x < m->verts[b].x; });
  for (auto& face : m->faces)
    for (auto& ring : face.rings) {
      std::vector<int> fixed;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const int a = ring[i], b = ring[(i + 1) % ring.size()];
        fixed.push_back(a);
        const D_POINT& pa = m->verts[a];
        const D_POINT& pb = m->verts[b];
        // As near as corners are merged: a corner that near an edge was cut onto it.
        const double reach = 2 * tol;
        const double lo = std::min(pa.x, pb.x) - reach, hi = std::max(pa.x, pb.x) + reach;
        auto it = std::lower_bound(by_x.begin(), by_x.end(), lo, [&](int k, double x) { return m->verts[k].x < x; });
        D_POINT d;
        vec3_sub(&pb, &pa, &d);
        // Not zero: neighbours in the ring have different numbers, and the table gives a repeated
        // point its old number. The division by dd below relies on this.
        const double dd = vec3_dot(&d, &d);
        std::vector<std::pair<double, int>> on;
        for (; it != by_x.end() && m->verts[*it].x <= hi; ++it) {
          const int k = *it;
          if (k == a || k == b) continue;
          const D_POINT& p = m->verts[k];
          if (p.y < std::min(pa.y, pb.y) - reach || p.y > std::max(pa.y, pb.y) + reach ||
              p.z < std::min(pa.z, pb.z) - reach || p.z > std::max(pa.z, pb.z) + reach)
            continue;
          if (vec3_segment_distance(&p, &pa, &pb) > reach) continue;
          D_POINT w;
          vec3_sub(&p, &pa, &w);
          on.push_back({vec3_dot(&w, &d) / dd, k});
        }
        // Inserts in the order of travel from a to b: for an edge from x = 0 to x = 10 with
        // vertices at 7 and 2, the parameters 0.7 and 0.2 sort to give a, 2, 7.
        std::sort(on.begin(), on.end());
        for (const auto& [t, k] : on) fixed.push_back(k);
      }
      // Replaced after the loop, which still reads the old neighbours while fixed is being filled.
      ring = std::move(fixed);
    }
  return 1;
}

// Groups faces by union-find over their shared edges. An edge with one or two uses joins its faces
// directly; a busier edge needs the angular order of its faces, or bodies that touch along it
// would be fused into one shell.
std::vector<std::vector<int>> bool_mesh_shells(const BOOL_MESH& m) {
  const int n = static_cast<int>(m.faces.size());
  std::vector<int> parent(n);
  for (int i = 0; i < n; ++i) parent[i] = i;
  // Halves the path while climbing, which keeps later lookups short.
  auto root = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::vector<int> all(n);
  for (int i = 0; i < n; ++i) all[i] = i;
  for (const auto& [key, fs] : faces_by_edge(m, all)) {
    if (fs.size() <= 2) {
      for (std::size_t i = 1; i < fs.size(); ++i) parent[root(fs[i])] = root(fs[0]);
      continue;
    }
    // More than two faces on the edge (bodies meeting along it): each face
    // joins only the face next to it round the edge on its material side.
    const D_POINT& a = m.verts[key.first];
    const D_POINT& b = m.verts[key.second];
    D_POINT d, e1, e2;
    vec3_sub(&b, &a, &d);
    if (!vec3_normalize(&d)) continue;
    // Picks an axis well away from d so that the cross product cannot vanish: below 0.6 in x its
    // length exceeds 0.8, and otherwise d.y is at most 0.8, leaving at least 0.6.
    const D_POINT ref = std::fabs(d.x) < 0.6 ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
    vec3_cross(&d, &ref, &e1);
    vec3_normalize(&e1);
    // e1 and e2 span the plane across the edge, and angles grow from e1 towards e2,
    // counter-clockwise about d.
    vec3_cross(&d, &e1, &e2);
    struct Around {
      double angle;
      int face;
      bool normal_ahead;  // the normal points the way the angle grows
    };
    std::vector<Around> round;
    for (int f : fs) {
      const D_POINT nf{m.faces[f].plane.a, m.faces[f].plane.b, m.faces[f].plane.c};
      // Into the face: left of its use of the edge, seen along the normal.
      D_POINT use = d;
      if (!runs(m, f, key.first, key.second)) use = {-d.x, -d.y, -d.z};
      D_POINT w, t;
      vec3_cross(&nf, &use, &w);
      // t is the direction in which the angle grows at w, so the sign of its product with the
      // normal tells whether the normal looks ahead or back.
      vec3_cross(&d, &w, &t);
      round.push_back({std::atan2(vec3_dot(&w, &e2), vec3_dot(&w, &e1)), f, vec3_dot(&nf, &t) > 0});
    }
    std::sort(round.begin(), round.end(), [](const Around& x, const Around& y) { return x.angle < y.angle; });
    const std::size_t k = round.size();
    // Indexes wrap, as the faces form a circle. Take two boxes filling 0 to 90 and 180 to 270
    // degrees, with faces sorted as -90, 0, 90, 180. The face at 0 has its normal pointing back
    // and joins 90; the face at -90 has its normal ahead and wraps round to 180. The boxes stay
    // separate shells.
    for (std::size_t i = 0; i < k; ++i) {
      // Material lies against the normal: behind a face whose normal points ahead.
      const Around& other = round[round[i].normal_ahead ? (i + k - 1) % k : (i + 1) % k];
      parent[root(round[i].face)] = root(other.face);
    }
  }
  std::map<int, std::vector<int>> groups;
  for (int i = 0; i < n; ++i) groups[root(i)].push_back(i);
  std::vector<std::vector<int>> out;
  for (auto& [r, g] : groups) out.push_back(std::move(g));
  return out;
}

// Opposite uses of an edge cancel, and what is left over is counted. For edge {3, 7}, uses 3 -> 7
// and 7 -> 3 sum to 0, while two uses 3 -> 7 leave 2. A closed, consistently oriented set gives 0.
int bool_mesh_free_edges(const BOOL_MESH& m, const std::vector<int>& faces) {
  std::map<EdgeKey, int> balance;
  for (int f : faces)
    for (const auto& ring : m.faces[f].rings)
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const int a = ring[i], b = ring[(i + 1) % ring.size()];
        balance[undirected(a, b)] += a < b ? 1 : -1;
      }
  int free_uses = 0;
  for (const auto& [key, v] : balance) free_uses += std::abs(v);
  return free_uses;
}

namespace {

using FacesByEdge = std::map<EdgeKey, std::vector<int>>;

// One piece grown from a face: faces gathered across edges while the piece
// stays within the limits. 0 when a face alone is past them.
int grow_piece(const BOOL_MESH& m, const FacesByEdge& by_edge, int start, std::int16_t id,
               std::unordered_map<int, int>& piece_of, std::vector<int>& group) {
  std::unordered_set<int> vs;
  std::set<EdgeKey> es;
  int rings = 0;
  std::deque<int> queue{start};
  // A face enters the queue at most once per piece. One refused by the limits gets no id, so the
  // caller later starts or fills another piece with it.
  std::unordered_set<int> seen{start};
  while (!queue.empty()) {
    const int f = queue.front();
    queue.pop_front();
    if (piece_of.count(f)) continue;
    // Counts just what the face would add, before anything is committed: a triangle sharing one
    // edge with the group brings 1 new vertex and 2 new edges.
    std::unordered_set<int> nv;
    std::set<EdgeKey> ne;
    for (const auto& ring : m.faces[f].rings)
      for (std::size_t i = 0; i < ring.size(); ++i) {
        if (!vs.count(ring[i])) nv.insert(ring[i]);
        const EdgeKey k = undirected(ring[i], ring[(i + 1) % ring.size()]);
        if (!es.count(k)) ne.insert(k);
      }
    const int r = static_cast<int>(m.faces[f].rings.size());
    if (vs.size() + nv.size() > CNTR_PIECE_VERTS || es.size() + ne.size() > CNTR_PIECE_EDGES ||
        group.size() + 1 > CNTR_PIECE_FACES || rings + r > CNTR_PIECE_RINGS) {
      if (group.empty()) return cntr_fail(1014);  // a face alone past the limits
      // Skips this face without ending the piece, since a smaller one further along the queue may
      // still fit.
      continue;
    }
    vs.insert(nv.begin(), nv.end());
    es.insert(ne.begin(), ne.end());
    rings += r;
    group.push_back(f);
    piece_of[f] = id;
    for (const auto& ring : m.faces[f].rings)
      for (std::size_t i = 0; i < ring.size(); ++i)
        for (int g : by_edge.at(undirected(ring[i], ring[(i + 1) % ring.size()])))
          if (!piece_of.count(g) && seen.insert(g).second) queue.push_back(g);
  }
  return 1;
}

// The faces of one piece into the record: its vertices, its edges (each
// shared use found again the other way round), rings and faces. Fills
// global_of (record vertex -> mesh vertex); 0 when the record is full.
int fill_piece(const BOOL_MESH& m, const std::vector<int>& group, CNTR* r, std::vector<int>& global_of) {
  std::unordered_map<int, int> local;
  std::map<std::pair<int, int>, int> open_edge;  // (local a, local b) -> edge with the use a -> b free
  std::vector<int> face_of;                     // local face -> mesh face
  for (int f : group) {
    int first_ring = 0, last_ring = 0, face = 0;
    for (const auto& ring : m.faces[f].rings) {
      std::vector<int> uses;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        for (int g : {ring[i], ring[(i + 1) % ring.size()]})
          if (!local.count(g)) {
            r->verts[++r->nv] = m.verts[g];
            local[g] = r->nv;
            // Pushed in step with nv; the caller's dummy entry at index 0 keeps global_of aligned
            // with the record's numbering from 1.
            global_of.push_back(g);
          }
        const int a = local[ring[i]], b = local[ring[(i + 1) % ring.size()]];
        int e = 0;
        // An edge made for 1 -> 2 as number 5 is stored as {2, 1} -> -5. A face running 2 -> 1
        // takes -5 as its use, and erasing the entry stops a further face from claiming the same
        // side.
        if (auto it = open_edge.find({a, b}); it != open_edge.end()) {
          e = it->second;
          open_edge.erase(it);
        } else {
          const int k = cntr_add_edge(r, a, b);
          // Leaves uses shorter than the ring, which the size test below reports as a full record.
          if (!k) break;
          e = k;
          open_edge[{b, a}] = -k;
        }
        uses.push_back(e);
      }
      if (uses.size() != ring.size()) {
        msg_show(13004, "bool_resplit_pieces", 0);
        return 0;
      }
      const int rg = cntr_add_ring(r, uses[0]);
      // The ring that comes first creates the face, and later rings are chained behind it through
      // next, so the mesh's order of outer ring before holes is kept.
      if (!first_ring) {
        first_ring = rg;
        face = cntr_add_face(r, rg);
        r->faces[face].material = m.faces[f].material;
        face_of.resize(face + 1, -1);
        face_of[face] = f;
      } else {
        r->rings[last_ring].next = static_cast<std::int16_t>(rg);
      }
      last_ring = rg;
      for (std::size_t i = 0; i < uses.size(); ++i) {
        cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(face);
        // Closes the loop of uses: the last one points back to uses[0].
        cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
      }
    }
  }
  return 1;
}

// Border sides: linked to the piece across, with the angle between the two faces.
void link_border_sides(const BOOL_MESH& m, const FacesByEdge& by_edge, std::unordered_map<int, int>& piece_of,
                       std::int16_t id, const std::vector<int>& global_of, CNTR* r) {
  for (int k = 1; k <= r->ne; ++k) {
    CNTR_SIDES& s = r->sides[k];
    // Skips edges with a face on both sides or on neither; a border has exactly one positive side.
    if ((s.face_a > 0) == (s.face_b > 0)) continue;
    const int ga = global_of[r->edges[k].vstart], gb = global_of[r->edges[k].vend];
    const bool own_a = s.face_a > 0;
    // The face across runs the edge the other way round from the own use.
    const int from = own_a ? gb : ga, to = own_a ? ga : gb;
    int other = -1;
    for (int g : by_edge.at(undirected(ga, gb)))
      if (piece_of[g] != id && runs(m, g, from, to)) {
        other = g;
        break;
      }
    // Without a face across, the edge is a true free edge and its open side is left as it was.
    if (other < 0) continue;
    const int own_face = own_a ? s.face_a : s.face_b;
    // The planes are passed in side order, a before b, whichever of the two belongs to this piece.
    const CNTR_PLANE& pa = own_a ? r->planes[own_face] : m.faces[other].plane;
    const CNTR_PLANE& pb = own_a ? m.faces[other].plane : r->planes[own_face];
    const float angle = cntr_dihedral(r, k, &pa, &pb);
    // The negative edge number marks the side as a link, and next holds a piece id instead of a
    // use. For edge 12 owned on side a with piece 3 across, face_b becomes -12 and next_b becomes
    // 3.
    if (own_a) {
      s.face_b = static_cast<std::int16_t>(-k);
      s.next_b = piece_of[other];
    } else {
      s.face_a = static_cast<std::int16_t>(-k);
      s.next_a = piece_of[other];
    }
    if (r->angles) r->angles[k] = angle;
    // Measures the departure from a straight continuation: an angle of pi is off by 0 and
    // therefore flat. Flatness is tested before the smooth limit, so it wins if that limit is very
    // small.
    const double off = std::fabs(angle - GEO_PI);
    r->edges[k].flags = off < geo_angle_tolerance ? CNTR_EDGE_FLAT
                        : off >= solid_state.geo_smooth_angle ? CNTR_EDGE_SHARP
                                                  : CNTR_EDGE_SMOOTH;
  }
}

// Widens the box it is given, so the caller must supply starting values and the result accumulates
// over the pieces.
void extend_box(const CNTR* r, double box[6]) {
  for (int i = 1; i <= r->nv; ++i) {
    const D_POINT& v = r->verts[i];
    box[0] = std::min(box[0], v.x), box[1] = std::min(box[1], v.y), box[2] = std::min(box[2], v.z);
    box[3] = std::max(box[3], v.x), box[4] = std::max(box[4], v.y), box[5] = std::max(box[5], v.z);
  }
}

// One piece built, linked to its neighbours, checked and written.
int write_piece(const BOOL_MESH& m, const FacesByEdge& by_edge, std::unordered_map<int, int>& piece_of,
                const std::vector<int>& group, std::int16_t id, BSTREAM* out, std::int16_t* pieces, double box[6]) {
  // Steps after this are guarded by ok instead of returning, so the record is freed on success and
  // failure alike.
  CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  if (!r) {
    msg_show(13004, "bool_resplit_pieces", 0);
    return 0;
  }
  r->id = id;
  std::vector<int> global_of(1, -1);
  int ok = fill_piece(m, group, r, global_of);
  if (ok && !cntr_check(r)) ok = 0;
  if (ok) link_border_sides(m, by_edge, piece_of, id, global_of, r);
  if (ok) cntr_edge_classify_unset(r, static_cast<float>(solid_state.geo_smooth_angle));
  if (ok && !cntr_stream_put(out, r, 0)) {
    msg_show(13004, "bool_resplit_pieces", 0);
    ok = 0;
  }
  // The box and the piece count grow after the record has gone to the stream, so they cover
  // written pieces alone.
  if (ok) extend_box(r, box);
  if (ok) ++*pieces;
  cntr_free(&r);
  return ok;
}

}  // namespace

// Runs in two passes because link_border_sides looks up the piece id of a neighbour that may
// belong to a later group. A limit hit while grouping returns before anything is written, though
// the ids taken so far stay used up in *next_id.
int bool_resplit_pieces(const BOOL_MESH& m, const std::vector<int>& faces, std::int16_t* next_id, BSTREAM* out,
                        std::int16_t* pieces, double box[6]) {
  const auto by_edge = faces_by_edge(m, faces);
  std::unordered_map<int, int> piece_of;  // face -> piece id
  std::vector<std::vector<int>> groups;
  std::vector<std::int16_t> ids;
  for (int start : faces) {
    if (piece_of.count(start)) continue;
    // Tested before the id is taken, so the 16-bit counter stops at CNTR_COUNT_MAX and cannot
    // wrap.
    if (*next_id >= CNTR_COUNT_MAX) {
      msg_show(13502, nullptr, 0);
      return 0;
    }
    const std::int16_t id = (*next_id)++;
    std::vector<int> group;
    if (!grow_piece(m, by_edge, start, id, piece_of, group)) return 0;
    groups.push_back(std::move(group));
    ids.push_back(id);
  }
  // The setting is shared state, so it is saved here and put back after the loop; a failed piece
  // ends the loop through ok to make sure that happens. Pieces written before the failure remain
  // in out.
  const int saved_dedupe = solid_state.cntr_edge_dedupe;
  solid_state.cntr_edge_dedupe = 0;
  int ok = 1;
  for (std::size_t p = 0; p < groups.size() && ok; ++p)
    ok = write_piece(m, by_edge, piece_of, groups[p], ids[p], out, pieces, box);
  solid_state.cntr_edge_dedupe = saved_dedupe;
  return ok;
}
