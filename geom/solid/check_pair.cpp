/*
 * Finds where the faces of a body cut each other and keeps the parts that form its outer skin.
 * Every piece is read first, then the id index is made, then pairs of pieces are intersected, and
 * last the cuts are settled. The intersection leaves its segments on the faces, and from then on a
 * face with no segments counts as uncut. Cut faces are split and judged part by part, while uncut
 * ones are judged in groups joined across their edges. Both judgements compare how often the body
 * winds round a point just in front of a face and one just behind it.
 */
#include "geom/solid/check_pair.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"

namespace {

// Either direction will do, since two faces that share an edge usually run along it in opposite
// ways.
bool check_same_edge(const D_POINT& a0, const D_POINT& a1, const D_POINT& b0, const D_POINT& b1, double tol) {
  return (vec3_equal_tol(&a0, &b0, tol) && vec3_equal_tol(&a1, &b1, tol)) ||
         (vec3_equal_tol(&a0, &b1, tol) && vec3_equal_tol(&a1, &b0, tol));
}

// Faces that lie along each other for a whole edge: two faces of a
// surface side by side, whether or not the record links them.
bool check_share_any_edge(const CHECK_FACE& f, const CHECK_FACE& g, double tol) {
  // The ends come in pairs, start and end of each use, hence the steps of 2. Only whole edges
  // match; an edge lying along part of a longer one does not.
  for (std::size_t i = 0; i + 1 < f.ends.size(); i += 2)
    for (std::size_t j = 0; j + 1 < g.ends.size(); j += 2)
      if (check_same_edge(f.ends[i], f.ends[i + 1], g.ends[j], g.ends[j + 1], tol)) return true;
  return false;
}

// Normals equal or opposite within the angle tolerance in every component.
bool check_parallel(const CNTR_PLANE& a, const CNTR_PLANE& b) {
  const double t = geo_angle_tolerance;
  const bool same = std::fabs(a.a - b.a) <= t && std::fabs(a.b - b.b) <= t && std::fabs(a.c - b.c) <= t;
  const bool opposite = std::fabs(a.a + b.a) <= t && std::fabs(a.b + b.b) <= t && std::fabs(a.c + b.c) <= t;
  return same || opposite;
}

// Both faces get the segment, since each must be split along it, and both pieces are marked, which
// may be the same piece.
void check_note_overlap(CHECK_BODY* body, CHECK_FACE& f, CHECK_FACE& g, const BOOL_SEG& s) {
  f.segs.push_back(s);
  g.segs.push_back(s);
  body->clean = 0;
  ++body->overlaps;
  body->pieces[static_cast<std::size_t>(f.piece)].state = 2;
  body->pieces[static_cast<std::size_t>(g.piece)].state = 2;
  if (body->overlap_found) body->overlap_found(s);
}

// Faces in one plane lying on each other are no crossing, but the repair
// needs each cut along the other's outline.
void check_note_same_plane(CHECK_FACE& f, CHECK_FACE& g, double tol) {
  // Parallel faces get here whatever their distance, so g's outer ring must lie in f's plane to
  // within tol before either is cut. The overlap count and the clean flag stay as they are, but
  // the segments make both faces count as cut.
  for (const D_POINT& p : g.face.rings[0])
    if (std::fabs(bool_plane_distance(f.face.plane, p)) > tol) return;
  section_face_pair(f.face, g.face, tol, &f.segs);
  section_face_pair(g.face, f.face, tol, &g.segs);
}

struct CheckDecider {
  const CHECK_BODY& body;
  double tol;
  // 1 keep, 0 drop, -1 no answer: the body winds round a point just behind
  // the part (its inner point q) and not round one just in front of it.
  int keep(std::size_t face, const BOOL_FACE& part, const D_POINT& q) const {
    // A ray that grazes an edge gives no winding, so the test is tried again farther off: with tol
    // 0.001 the distances run from 0.004 to 0.191. The first distance at which both points give an
    // answer decides.
    static constexpr double kSteps[] = {4, 11, 29, 73, 191};
    const D_POINT n{part.plane.a, part.plane.b, part.plane.c};
    for (double k : kSteps) {
      const double e = k * tol;
      const D_POINT front{q.x + e * n.x, q.y + e * n.y, q.z + e * n.z};
      const D_POINT back{q.x - e * n.x, q.y - e * n.y, q.z - e * n.z};
      int wf = 0, wb = 0;
      if (!check_winding(body, front, tol / 2, &wf) || !check_winding(body, back, tol / 2, &wb)) continue;
      // Skin has nothing in front and body behind. Front 0 and back 1 is kept, as is front 0 and
      // back 2 where two solids overlap; front 1 and back 2 lies inside another solid and is
      // dropped.
      if (wf != 0 || wb <= 0) return 0;
      return covered_before(face, part, q) ? 0 : 1;
    }
    return -1;
  }
  // Another face before this one lies under the point facing the same way.
  bool covered_before(std::size_t face, const BOOL_FACE& part, const D_POINT& q) const {
    const double t = geo_angle_tolerance;
    // Only earlier faces are looked at, so of several that coincide the first one stays; looking
    // at all of them would make each drop the other.
    for (std::size_t g = 0; g < face; ++g) {
      const BOOL_FACE& other = body.faces[g].face;
      if (q.x < other.box[0].x - tol || q.x > other.box[1].x + tol || q.y < other.box[0].y - tol ||
          q.y > other.box[1].y + tol || q.z < other.box[0].z - tol || q.z > other.box[1].z + tol)
        continue;
      const CNTR_PLANE& a = other.plane;
      const CNTR_PLANE& b = part.plane;
      // The product of the unit normals is near 1 only when they face the same way; a face turned
      // the other way gives -1 and covers nothing.
      if (a.a * b.a + a.b * b.b + a.c * b.c < 1 - t) continue;
      if (std::fabs(bool_plane_distance(a, q)) > tol) continue;
      if (face_point_class(other, q, tol) != 1) return true;
    }
    return false;
  }
};

// Union-find over the faces.
std::int32_t check_root(std::vector<std::int32_t>& up, std::int32_t x) {
  while (up[static_cast<std::size_t>(x)] != x) {
    // Each step hangs x on its grandparent, which shortens the path for later searches.
    up[static_cast<std::size_t>(x)] = up[static_cast<std::size_t>(up[static_cast<std::size_t>(x)])];
    x = up[static_cast<std::size_t>(x)];
  }
  return x;
}

// The faces nothing cut grouped across their edges with other such faces.
// 1, or 0 (13004 "no_index") for a link to a piece not indexed.
int check_uncut_groups(const CHECK_BODY& body, std::vector<std::int32_t>* up) {
  const double tol = geo_tolerance;
  const std::size_t n = body.faces.size();
  up->resize(n);
  std::iota(up->begin(), up->end(), 0);
  auto join = [&](std::size_t a, std::size_t b) {
    const std::int32_t ra = check_root(*up, static_cast<std::int32_t>(a)), rb = check_root(*up, static_cast<std::int32_t>(b));
    // The lower root wins, so a group's root is its lowest face index and does not depend on the
    // order of the joins.
    if (ra != rb) (*up)[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const CHECK_FACE& f = body.faces[i];
    // A cut face joins nothing, so groups end at the cuts and all faces of one lie on the same
    // side of the other surfaces.
    if (!f.segs.empty()) continue;
    const CHECK_PIECE& p = body.pieces[static_cast<std::size_t>(f.piece)];
    for (std::int32_t k = 0; k < p.face_count; ++k) {
      const std::size_t j = static_cast<std::size_t>(p.first_face + k);
      if (j != i && body.faces[j].segs.empty() && check_faces_adjacent(f, body.faces[j].number)) join(i, j);
    }
    for (const CHECK_BORDER& b : f.border) {
      const std::int32_t q = check_piece_of(body, b.piece);
      if (q < 0) return 0;
      const CHECK_PIECE& other = body.pieces[static_cast<std::size_t>(q)];
      for (std::int32_t k = 0; k < other.face_count; ++k) {
        const std::size_t j = static_cast<std::size_t>(other.first_face + k);
        if (!body.faces[j].segs.empty()) continue;
        // Across pieces the link must hold both ways: the other face's border names this piece and
        // has the same edge.
        for (const CHECK_BORDER& c : body.faces[j].border)
          if (c.piece == p.id && check_same_edge(b.p0, b.p1, c.p0, c.p1, tol)) {
            join(i, j);
            break;
          }
      }
    }
  }
  return 1;
}

}  // namespace

// Appends one piece and its faces to the body. The faces of a piece stand in one run from
// first_face on, which the loops over face_count rely on.
int check_read_piece(const CNTR* r, CHECK_BODY* body) {
  CHECK_PIECE piece{r->id, static_cast<std::int32_t>(body->faces.size()), 0, {}, 0};
  piece.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  piece.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  const auto number = static_cast<std::int32_t>(body->pieces.size());
  std::vector<int> uses;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring == 0) continue;
    CHECK_FACE cf;
    cf.piece = number;
    // The record's own number is kept because skipped faces shift the positions: with face 2
    // skipped, face 3 stands at first_face + 1. Adjacency is stored in these numbers too.
    cf.number = static_cast<std::int16_t>(f);
    cf.face.material = r->faces[f].material;
    // The guard ends the walk when the ring links run in a circle.
    for (int k = r->faces[f].ring, guard = 0; k > 0 && guard <= r->nr; k = r->rings[k].next, ++guard) {
      if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return cntr_fail(1001);
      std::vector<D_POINT> ring;
      for (int u : uses) {
        const D_POINT& a = r->verts[cntr_use_start(r, u)];
        const D_POINT& b = r->verts[cntr_use_end(r, u)];
        ring.push_back(a);
        cf.ends.push_back(a);
        cf.ends.push_back(b);
        const CNTR_SIDES& s = r->sides[u > 0 ? u : -u];
        // The face on the far side of the edge, which depends on the direction of use. A positive
        // value is a face of this piece, a negative one marks a link to another piece, whose id is
        // then taken from next_a or next_b.
        const int other = u > 0 ? s.face_b : s.face_a;
        if (other > 0 && other != f) {
          if (std::find(cf.adjacent.begin(), cf.adjacent.end(), other) == cf.adjacent.end())
            cf.adjacent.push_back(static_cast<std::int16_t>(other));
        } else if (other < 0) {
          cf.border.push_back({a, b, u > 0 ? s.next_b : s.next_a});
        }
      }
      cf.face.rings.push_back(std::move(ring));
    }
    if (!bool_face_finish(&cf.face)) continue;  // no area: it meets nothing
    vec3_bbox_extend(&cf.face.box[0], &piece.box[0], &piece.box[1]);
    vec3_bbox_extend(&cf.face.box[1], &piece.box[0], &piece.box[1]);
    body->faces.push_back(std::move(cf));
    ++piece.face_count;
  }
  body->pieces.push_back(piece);
  return 1;
}

int check_id_index(CHECK_BODY* body) {
  body->ids.clear();
  for (std::size_t i = 0; i < body->pieces.size(); ++i)
    body->ids.emplace_back(body->pieces[i].id, static_cast<std::int32_t>(i));
  // check_piece_of searches by halving, so this must run again after pieces are added.
  std::sort(body->ids.begin(), body->ids.end());
  return 1;
}

std::int32_t check_piece_of(const CHECK_BODY& body, std::int16_t id) {
  // Positions start at 0, so -1 sorts before every entry with this id, and an id that occurs twice
  // gives its lowest position.
  const auto it = std::lower_bound(body.ids.begin(), body.ids.end(), std::pair<std::int16_t, std::int32_t>{id, -1});
  if (it == body.ids.end() || it->first != id) {
    msg_show(13004, "no_index", 0);
    return -1;
  }
  return it->second;
}

int check_faces_adjacent(const CHECK_FACE& i, std::int16_t j) {
  return std::find(i.adjacent.begin(), i.adjacent.end(), j) != i.adjacent.end() ? 1 : 0;
}

// Each face must name the other's piece in its border, and the two border edges must coincide; a
// link from one side alone is not enough.
int check_faces_share_edge(const CHECK_FACE& b, std::int16_t b_id, const CHECK_FACE& a, std::int16_t a_id,
                           double tol) {
  for (const CHECK_BORDER& x : a.border) {
    if (x.piece != b_id) continue;
    for (const CHECK_BORDER& y : b.border)
      if (y.piece == a_id && check_same_edge(x.p0, x.p1, y.p0, y.p1, tol)) return 1;
  }
  return 0;
}

// Records the crossings of two pieces, or of one piece with itself when a equals b. Neighbours are
// left out, since they meet along their common edge without cutting each other.
int check_pair_intersect(CHECK_BODY* body, std::int32_t a, std::int32_t b) {
  const double tol = geo_tolerance;
  const bool same = a == b;
  const CHECK_PIECE pa = body->pieces[static_cast<std::size_t>(a)];
  const CHECK_PIECE pb = body->pieces[static_cast<std::size_t>(b)];
  std::vector<BOOL_SEG> segs;
  for (std::int32_t i = 0; i < pa.face_count; ++i) {
    CHECK_FACE& fi = body->faces[static_cast<std::size_t>(pa.first_face + i)];
    if (!same && bbox_disjoint(fi.face.box, pb.box)) continue;
    // Within one piece j starts after i, so each pair is met once and no face meets itself: 4
    // faces give 6 pairs.
    for (std::int32_t j = same ? i + 1 : 0; j < pb.face_count; ++j) {
      CHECK_FACE& fj = body->faces[static_cast<std::size_t>(pb.first_face + j)];
      if (bbox_disjoint(fi.face.box, fj.face.box)) continue;
      if (same ? check_faces_adjacent(fi, fj.number) != 0 : check_faces_share_edge(fj, pb.id, fi, pa.id, tol) != 0)
        continue;
      // Faces side by side whose records do not link them.
      if (check_share_any_edge(fi, fj, tol)) continue;
      if (check_parallel(fi.face.plane, fj.face.plane)) {
        check_note_same_plane(fi, fj, tol);
        continue;
      }
      segs.clear();
      if (!section_face_pair(fi.face, fj.face, tol, &segs)) return 0;
      for (const BOOL_SEG& s : segs) check_note_overlap(body, fi, fj, s);
    }
  }
  return 1;
}

// Adds up the crossings of a ray along +x, and gives 0 with *w unset when the ray or the point is
// too close to an edge or face to tell.
int check_winding(const CHECK_BODY& body, const D_POINT& p, double t, int* w) {
  int sum = 0;
  for (const CHECK_FACE& f : body.faces) {
    const D_POINT* box = f.face.box;
    // There is no test against the low x side, because a face counts however far ahead it lies.
    if (box[1].x < p.x - t || p.y < box[0].y - t || p.y > box[1].y + t || p.z < box[0].z - t || p.z > box[1].z + t)
      continue;
    const int c = cntr_face_ray(&f.face.plane, f.ends.data(), static_cast<int>(f.ends.size() / 2), &p, t);
    if (c == 2 || c < 0) return 0;
    // With normals pointing outward, the ray leaves through a face with positive a and enters
    // through one with negative a. From inside a box it only leaves, sum 1; from a point before
    // the box it enters and leaves, -1 + 1 = 0.
    if (c == 1) sum += f.face.plane.a > 0 ? 1 : -1;
  }
  *w = sum;
  return 1;
}

// Gives 1 when settled, 0 after a message, and 2 when the user breaks off. After 0 or 2, kept may
// already hold some parts.
int check_settle_cut(CHECK_BODY* body, std::vector<BOOL_FACE>* kept) {
  const double tol = geo_tolerance;
  const CheckDecider decide{*body, tol};
  // One table serves cut and uncut faces alike, so that corners where they meet become the very
  // same point.
  BOOL_SNAP snap(tol);
  std::vector<BOOL_FACE> parts;
  GeoProgressRun progress(5035, static_cast<std::int64_t>(body->faces.size()));
  // Cut faces part by part.
  for (std::size_t i = 0; i < body->faces.size(); ++i) {
    const CHECK_FACE& f = body->faces[i];
    if (f.segs.empty()) continue;
    if (geo_user_break()) return 2;
    parts.clear();
    if (!face_insert_section(f.face, f.segs, tol, &parts, &snap)) {
      // A failed split matters only if the face is wide enough to have an inner point at tol; a
      // thinner one goes on with what the split gave back.
      D_POINT inner;
      if (bool_face_inner_point(f.face, tol, &inner)) {
        msg_show(13004, "face_insert_section", 0);
        return 0;
      }
    }
    for (BOOL_FACE& part : parts) {
      D_POINT q;
      // The finer tolerance lets narrow parts be judged as well; a part without an inner point
      // even at tol / 16 is left out.
      if (!bool_face_inner_point(part, tol / 16, &q)) continue;
      const int k = decide.keep(i, part, q);
      if (k < 0) {
        msg_show(13512, nullptr, 0);
        return 0;
      }
      if (k) kept->push_back(std::move(part));
    }
    progress.advance();
  }
  // The others by the group they hang together with, each group decided once.
  std::vector<std::int32_t> up;
  if (!check_uncut_groups(*body, &up)) return 0;
  std::vector<int> group_keep(body->faces.size(), -1);
  std::vector<char> is_group(body->faces.size(), 0);
  for (std::size_t i = 0; i < body->faces.size(); ++i) {
    const CHECK_FACE& f = body->faces[i];
    if (!f.segs.empty()) continue;
    const auto g = static_cast<std::size_t>(check_root(up, static_cast<std::int32_t>(i)));
    is_group[g] = 1;
    // A group stays at -1 while its faces give no answer, so the next face of the group is tried
    // in turn.
    if (group_keep[g] >= 0) continue;
    if (geo_user_break()) return 2;
    D_POINT q;
    if (bool_face_inner_point(f.face, tol, &q)) group_keep[g] = decide.keep(i, f.face, q);
  }
  int decided = 0, undecided = 0;
  for (std::size_t g = 0; g < body->faces.size(); ++g)
    if (is_group[g]) ++(group_keep[g] >= 0 ? decided : undecided);
  // Runs only when every group has an answer, so no uncut face is added to a result that is about
  // to be refused.
  for (std::size_t i = 0; i < body->faces.size() && undecided == 0; ++i) {
    const CHECK_FACE& f = body->faces[i];
    if (!f.segs.empty() || group_keep[static_cast<std::size_t>(check_root(up, static_cast<std::int32_t>(i)))] != 1)
      continue;
    parts.clear();
    // Without segments the face still goes through the splitter, which moves its corners to the
    // table's points and breaks its edges at points the cut faces have put there. Those therefore
    // have to come first.
    if (!face_insert_section(f.face, {}, tol, &parts, &snap)) continue;
    for (BOOL_FACE& part : parts) kept->push_back(std::move(part));
    progress.advance();
  }
  if (undecided > 0) {
    // The first number is for no group decided at all, the second for some decided and some not.
    msg_show(decided == 0 ? 13511 : 13512, nullptr, 0);
    return 0;
  }
  return 1;
}
