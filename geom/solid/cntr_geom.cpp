// Geometry of the contour record: face planes, dihedral angles and the edge
// classes they give, reversal, volume, a regular polygon face and the
// crossings of a face with a plane.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/solid/cntr.h"
#include "platform/text/numfmt.h"

namespace {

// Computes planes, angles, volumes and plane crossings for a contour record whose rings are chains
// of signed edge uses: a positive number runs an edge forwards on side a, a negative one backwards
// on side b. Nearly all of it rests on one bounded ring walk, so a broken chain is answered with a
// failure or skipped. Face planes come first, since the angle and edge class code reads them.
// Crossings go into a growing list, with new points stored at the top end of the vertex array and
// a shared stack holding runs of edges that lie on the plane.
constexpr float kTwoPiF = 6.2831855f;

D_POINT normal_of(const CNTR_PLANE& p) { return {p.a, p.b, p.c}; }
// This is a true signed distance only while the normal has unit length, as cntr_face_plane leaves
// it.
double distance(const CNTR_PLANE& p, const D_POINT& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// The uses of ring k in order; false when an edge number or vertex is out of
// range or the ring does not come back within 2 × ne steps (a ring may use an
// edge both ways, as a bridge to a hole does).
bool ring_uses(const CNTR* r, int k, std::vector<int>* uses) {
  // On a false answer the list holds just the uses walked so far, so callers must not read it
  // then.
  uses->clear();
  if (k < 1 || k > r->nr) return false;
  const int first = r->rings[k].edge;
  int e = first;
  // Each edge has two uses, so a sound ring closes within 2 × ne steps. Without the bound, a chain
  // that enters a loop not containing the first use would run forever.
  for (int steps = 0;; ++steps) {
    if (steps >= 2 * r->ne || !cntr_edge_valid(r, e)) return false;
    const int v = cntr_use_start(r, e);
    if (v < 1 || v > r->nv) return false;
    uses->push_back(e);
    e = cntr_use_next(r, e);
    if (e == first) return true;
  }
}

// The rings of face f, following next while it names a ring; bounded by nr.
std::vector<int> face_rings(const CNTR* r, int f) {
  std::vector<int> rings;
  // The size test stops a next chain that runs in a circle; a chain of distinct rings cannot be
  // longer than nr.
  for (int k = r->faces[f].ring; k > 0 && k <= r->nr && static_cast<int>(rings.size()) < r->nr; k = r->rings[k].next)
    rings.push_back(k);
  return rings;
}

// The crossing stack.
std::int16_t* g_stack = nullptr;
int g_stack_count = 0;
int g_stack_cap = 0;

}  // namespace

// Sums the cross products of consecutive ring vertices taken from one reference point, which gives
// twice the area vector. For the unit square (0,0) (1,0) (1,1) (0,1) with reference (1,0), the
// four terms have z values 0, 0, 1 and 1, so the sum is (0,0,2) and the normal (0,0,1). Concave
// faces work too, and a hole that runs the other way subtracts its area.
int cntr_face_plane(CNTR* r, int f) {
  if (f < 1 || f > r->nf || !r->faces || !r->rings || !r->sides) return cntr_fail(1001);
  const int k = r->faces[f].ring;
  if (k < 1 || k > r->nr) return cntr_fail(1001);
  const int e0 = std::abs(r->rings[k].edge);
  if (e0 < 1 || e0 > r->ne) return cntr_fail(1001);
  // Either end of the edge would do as the reference: over closed rings the sum does not depend on
  // it, and working relative to a vertex of the face keeps the products small.
  const int si = r->edges[e0].vend;
  if (si < 1 || si > r->nv) return cntr_fail(1001);
  const D_POINT s = r->verts[si];
  D_POINT n{0, 0, 0};
  std::vector<int> uses;
  for (int ring : face_rings(r, f)) {
    if (!ring_uses(r, ring, &uses)) return cntr_fail(1001);
    for (std::size_t i = 0; i < uses.size(); ++i) {
      const D_POINT& p = r->verts[cntr_use_start(r, uses[i])];
      const D_POINT& q = r->verts[cntr_use_start(r, uses[(i + 1) % uses.size()])];
      D_POINT a, b, c;
      vec3_sub(&p, &s, &a);
      vec3_sub(&q, &s, &b);
      vec3_cross(&a, &b, &c);
      vec3_add(&n, &c, &n);
    }
  }
  // Collinear or coincident vertices leave no usable sum, which is reported as 1002, apart from
  // 1001 for broken numbering.
  if (!vec3_normalize(&n)) return cntr_fail(1002);
  // A record without a plane array still gets the full test, only nothing is stored. The last
  // coefficient puts the plane through the reference vertex.
  if (r->planes) r->planes[f] = CNTR_PLANE{n.x, n.y, n.z, -vec3_dot(&n, &s)};
  return 1;
}

// Doubles as the step that fills the planes: each face passes through cntr_face_plane, so success
// means that every face has a plane wherever the array exists. It stops at the first bad face, and
// planes written before that stay.
int cntr_check(CNTR* r) {
  if (r->nv <= 0 || r->ne <= 0 || r->nf <= 0 || r->nr <= 0) return cntr_fail(1001);
  for (int f = 1; f <= r->nf; ++f)
    if (!cntr_face_plane(r, f)) return 0;
  return 1;
}

// The angle runs from 0 to 2π, with π for a flat joint. Take normals a = +z and b = +x, so h = π/2
// and the cross product is +y. An edge running along +y then gives 3π/2, one running along -y
// gives π/2. Swapping the planes or turning the edge round therefore changes the answer to 2π
// minus it.
float cntr_dihedral(const CNTR* r, int e, const CNTR_PLANE* a, const CNTR_PLANE* b) {
  const double t = geo_angle_tolerance;
  const D_POINT na = normal_of(*a), nb = normal_of(*b);
  const double c = vec3_dot(&na, &nb);
  // Nearly opposite or nearly equal normals are settled first, because their cross product is too
  // short to give a direction. These answers do not look at the edge at all.
  if (c <= t - 1) return 0;
  if (c >= 1 - t) return static_cast<float>(GEO_PI);
  const double h = std::acos(c);
  if (!cntr_edge_valid(r, e)) return 0;
  D_POINT u, w;
  vec3_sub(&r->verts[cntr_use_end(r, e)], &r->verts[cntr_use_start(r, e)], &u);
  vec3_cross(&na, &nb, &w);
  // 0 also stands for an edge without a usable direction, so a caller cannot tell it from faces
  // folded onto each other.
  if (!vec3_normalize(&u) || !vec3_normalize(&w)) return 0;
  return static_cast<float>(vec3_dot(&u, &w) < -t ? GEO_PI - h : GEO_PI + h);
}

// Both meanings of 0 raise the same message, and the 0 is still handed back for the caller to act
// on.
float cntr_dihedral_checked(const CNTR* r, int e, const CNTR_PLANE* a, const CNTR_PLANE* b) {
  const float angle = cntr_dihedral(r, e, a, b);
  if (angle == 0) cntr_report_error(1003);
  return angle;
}

// Finds the plane of the face beyond an edge from the face on this side and the stored angle,
// without needing the other piece. The result goes into planes[0], a slot no face uses because
// faces count from 1. The answer is 0 on each path, so it says nothing about whether that slot was
// written.
int cntr_plane_across_edge(CNTR* r, int k) {
  if (k < 0) k = -k;
  if (k < 1 || k > r->ne || !r->planes) return 0;
  const CNTR_SIDES& s = r->sides[k];
  int start = r->edges[k].vstart, end = r->edges[k].vend, face = s.face_a;
  // A negative face_a means that side lies in another piece. The face here is then face_b, which
  // runs the edge backwards, so the ends change places too.
  if (s.face_a < 0) {
    start = r->edges[k].vend;
    end = r->edges[k].vstart;
    face = s.face_b;
  }
  if (face < 1 || face > r->nf) return 0;
  const double x = r->angles ? r->angles[k] : 0.0;
  const D_POINT n = normal_of(r->planes[face]);
  D_POINT dir, m;
  vec3_sub(&r->verts[end], &r->verts[start], &dir);
  // This vector is square to the edge, lies in the face's plane and points away from the face. The
  // new normal is turned from the old one towards it.
  vec3_cross(&dir, &n, &m);
  vec3_normalize(&m);
  // This undoes cntr_dihedral: with normal +z, an edge along +y and the angle 3π/2, the turn is
  // π/2, m is +x and the new normal is +x. A flat joint at π gives no turn.
  const double turn = static_cast<float>(x - GEO_PI);
  const D_POINT nn = {n.x * std::cos(turn) + m.x * std::sin(turn), n.y * std::cos(turn) + m.y * std::sin(turn),
                      n.z * std::cos(turn) + m.z * std::sin(turn)};
  r->planes[0] = CNTR_PLANE{nn.x, nn.y, nn.z, -vec3_dot(&nn, &r->verts[start])};
  return 0;
}

namespace {

// The angle at edge i: the stored border angle when a side lies in another piece.
float edge_angle(const CNTR* r, int i) {
  const CNTR_SIDES& s = r->sides[i];
  // The planes of another piece are not in this record, so only the stored angle can answer here.
  if (s.face_a < 0 || s.face_b < 0) return r->angles ? r->angles[i] : 0.0f;
  if (!r->planes || s.face_a > r->nf || s.face_b > r->nf) return 0.0f;
  return cntr_dihedral(r, i, &r->planes[s.face_a], &r->planes[s.face_b]);
}

// The limits are narrowed to float like the angles, so an angle stored exactly at a limit still
// counts as inside.
bool in_band(float a, float x) {
  return a >= static_cast<float>(GEO_PI - x) && a <= static_cast<float>(GEO_PI + x);
}

// 8 flat, 1 sharp, or 4 for an angle within the band.
int edge_class(float a, float x) {
  // Flat has to be tested first, since π also lies inside the smooth band. With x = 0.5 the band
  // is about 2.64 to 3.64: 3.4 is smooth, 4.71 is sharp.
  if (std::fabs(a - GEO_PI) < 1e-5) return CNTR_EDGE_FLAT;
  return in_band(a, x) ? CNTR_EDGE_SMOOTH : CNTR_EDGE_SHARP;
}

// A negative face counts as present, since it marks a neighbour in another piece; only 0 is a free
// side.
bool both_sides(const CNTR* r, int i) { return r->sides[i].face_a != 0 && r->sides[i].face_b != 0; }

}  // namespace

// Edges already sharp are left alone, so a crease set earlier survives.
int cntr_edge_classify(CNTR* r, float x) {
  if (!r->sides) return 1;
  for (int i = 1; i <= r->ne; ++i) {
    if (!both_sides(r, i) || (r->edges[i].flags & CNTR_EDGE_SHARP)) continue;
    const int c = edge_class(edge_angle(r, i), x);
    // Flat and sharp replace the whole flag word, while smooth only fills an empty one. An edge
    // marked flat before thus stays flat even if its angle is merely within the band.
    if (c != CNTR_EDGE_SMOOTH || r->edges[i].flags == 0) r->edges[i].flags = static_cast<std::uint16_t>(c);
  }
  return 1;
}

// Fills only edges without any flag, so it can run after flags were set by hand or by a grid
// without disturbing them.
int cntr_edge_classify_unset(CNTR* r, float x) {
  if (!r->sides) return 1;
  for (int i = 1; i <= r->ne; ++i)
    if (both_sides(r, i) && r->edges[i].flags == 0)
      r->edges[i].flags = static_cast<std::uint16_t>(edge_class(edge_angle(r, i), x));
  return 1;
}

// Works the other way from cntr_edge_classify: it only takes sharpness away. A sharp edge that is
// exactly flat becomes smooth here, not flat, and its other flag bits are kept.
int cntr_edge_soften(CNTR* r, float x) {
  if (!r->sides) return 1;
  for (int i = 1; i <= r->ne; ++i)
    if (both_sides(r, i) && (r->edges[i].flags & CNTR_EDGE_SHARP) && in_band(edge_angle(r, i), x))
      r->edges[i].flags = static_cast<std::uint16_t>((r->edges[i].flags & ~CNTR_EDGE_SHARP) | CNTR_EDGE_SMOOTH);
  return 1;
}

// Each ring is rewalked backwards through the negated edges, so every face
// keeps its edges and turns the other way.
void cntr_flip(CNTR* r, int a) {
  if (!r->sides) return;
  // All rings are read before any side changes, because the walk follows the very next links that
  // are rewritten below.
  std::vector<std::vector<int>> rings(r->nr + 1);
  std::vector<int> uses;
  for (int k = 1; k <= r->nr; ++k)
    if (r->rings[k].edge && ring_uses(r, k, &uses)) rings[k] = uses;
  for (int i = 1; i <= r->ne; ++i) {
    CNTR_SIDES& s = r->sides[i];
    const CNTR_SIDES old = s;
    s.face_a = old.face_b;
    s.face_b = old.face_a;
    // A side in another piece keeps the id of that piece in its next slot, which must move across
    // with its sign unchanged. For a side in this record the value is an edge use, and the ring
    // loop below sets it.
    s.next_a = s.face_a < 0 ? old.next_b : static_cast<std::int16_t>(-old.next_b);
    s.next_b = s.face_b < 0 ? old.next_a : static_cast<std::int16_t>(-old.next_a);
  }
  for (int k = 1; k <= r->nr; ++k) {
    const std::vector<int>& u = rings[k];
    if (u.empty()) continue;
    const std::size_t m = u.size();
    for (std::size_t i = 0; i < m; ++i) {
      const int use = -u[i];
      // The use before becomes the use after: ring 1, 2, 3 turns into -1, -3, -2, where -1 leads
      // to -3 because the index wraps to the last use.
      const auto prev = static_cast<std::int16_t>(-u[(i + m - 1) % m]);
      if (use > 0)
        r->sides[use].next_a = prev;
      else
        r->sides[-use].next_b = prev;
    }
    r->rings[k].edge = static_cast<std::int16_t>(-u[0]);
  }
  if (a == 1 && r->angles)
    for (int i = 1; i <= r->ne && i <= r->cap_a; ++i)
      if (r->angles[i] != 0) r->angles[i] = kTwoPiF - r->angles[i];
  // Planes are turned only in a record of the full type; negating all four coefficients keeps the
  // same points on the plane and reverses its normal.
  if (r->type == CNTR_TYPE_FULL && r->planes)
    for (int f = 1; f <= r->nf; ++f) {
      CNTR_PLANE& p = r->planes[f];
      p = CNTR_PLANE{-p.a, -p.b, -p.c, -p.d};
    }
}

// Adds six times the signed volume between the faces and the origin. It adds to the accumulator
// without clearing it, so the pieces of one shell can be summed in turn. A unit box with a corner
// at the origin and outward faces gives 6: the three far faces add 2 each, the three through the
// origin nothing. A negative total over a closed shell means the faces look inwards.
void cntr_volume6(const CNTR* r, double* accumulator) {
  if (!r->faces) return;
  std::vector<int> uses;
  for (int f = 1; f <= r->nf; ++f) {
    if (!r->faces[f].ring) continue;
    for (int k : face_rings(r, f)) {
      if (!ring_uses(r, k, &uses) || uses.size() < 3) continue;
      const D_POINT& s = r->verts[cntr_use_start(r, uses[0])];
      // The ring is cut into a fan from its first vertex. Signed triangles make this right for
      // concave rings as well.
      for (std::size_t i = 1; i + 1 < uses.size(); ++i) {
        D_POINT c;
        vec3_cross(&r->verts[cntr_use_start(r, uses[i])], &r->verts[cntr_use_start(r, uses[i + 1])], &c);
        *accumulator += vec3_dot(&s, &c);
      }
    }
  }
}

// The corners start at angle 2π/n and go round counter-clockwise, so the face looks along +z; n =
// 4 with radius 1 gives (0,1), (-1,0), (0,-1), (1,0). The counter moves on once the record is
// reset, even if the final check then rejects the face, for instance for radius 0.
int cntr_regular_polygon(CNTR* r, double radius, int n, double z, std::int16_t* counter) {
  if (n < 3 || !r->sides) return 0;
  // Only the shortfall is asked for: 12 corners with room for 10 vertices give dv = 2.
  const int dv = n > r->cap_v ? n - r->cap_v : 0, de = n > r->cap_e ? n - r->cap_e : 0;
  const int df = r->cap_f < 1 ? 1 : 0, dr = r->cap_r < 1 ? 1 : 0;
  if ((dv || de || df || dr) && !cntr_grow(r, dv, de, df, dr)) return 0;
  cntr_reset(r);
  r->id = *counter;
  ++*counter;
  for (int k = 1; k <= n; ++k) {
    const double t = GEO_TWO_PI * k / n;
    r->verts[k] = D_POINT{radius * std::cos(t), radius * std::sin(t), z};
    r->edges[k] = CNTR_EDGE{static_cast<std::int16_t>(k), static_cast<std::int16_t>(k < n ? k + 1 : 1), CNTR_EDGE_SHARP};
    // The face uses each edge forwards, and the zeros leave the backward side free for a
    // neighbour.
    r->sides[k] = CNTR_SIDES{1, static_cast<std::int16_t>(k < n ? k + 1 : 1), 0, 0};
  }
  r->faces[1] = CNTR_FACE{1, 0, 0};
  r->rings[1] = CNTR_RING{1, 0};
  r->nv = r->ne = static_cast<std::int16_t>(n);
  r->nf = r->nr = 1;
  return cntr_check(r);
}

// Capacity is kept in 16 bits, so growth in steps of 100 from an empty list ends at 32700. A
// refusal leaves the list as it was.
int cntr_index_grow(CNTR_CROSS_LIST* list) {
  const int cap = list->cap + 100;
  if (cap > 32767) return 0;
  auto* items = static_cast<CNTR_CROSS*>(VMalloc(static_cast<std::int32_t>(cap * sizeof(CNTR_CROSS))));
  if (list->items) {
    std::copy(list->items, list->items + list->count, items);
    VFree(list->block);
  }
  list->items = items;
  list->block = items;
  list->cap = static_cast<std::int16_t>(cap);
  return 1;
}

void cntr_index_free(CNTR_CROSS_LIST* list) {
  if (list->block) VFree(list->block);
  *list = CNTR_CROSS_LIST{};
}

int cntr_cross_add(CNTR_CROSS_LIST* list, int code, int vertex, int edge) {
  if (list->count >= list->cap && !cntr_index_grow(list)) return 0;
  // The entry is built from 16-bit numbers, so the vertex and edge numbers must already fit the
  // record's own range.
  list->items[list->count++] =
      CNTR_CROSS{static_cast<std::int16_t>(code), static_cast<std::int16_t>(vertex), static_cast<std::int16_t>(edge)};
  return 1;
}

// Empties the stack but keeps its memory, so it is cheap to call before each ring. There is one
// stack for the whole program, so two walks cannot use it at once.
void cntr_stack_init() {
  if (!g_stack) {
    g_stack_cap = 10;
    g_stack = static_cast<std::int16_t*>(VMalloc(g_stack_cap * sizeof(std::int16_t)));
  }
  g_stack_count = 0;
}

int cntr_stack_push(int edge) {
  if (!g_stack) cntr_stack_init();
  if (g_stack_count >= g_stack_cap) {
    g_stack_cap += 10;
    g_stack = static_cast<std::int16_t*>(VRealloc(g_stack, g_stack_cap * sizeof(std::int16_t)));
  }
  g_stack[g_stack_count++] = static_cast<std::int16_t>(edge);
  return 1;
}

// 0 is not a valid edge number, so it can stand for an empty stack.
int cntr_stack_pop() { return g_stack_count > 0 ? g_stack[--g_stack_count] : 0; }

void cntr_free_global_index() {
  mem_free_null(&g_stack);
  g_stack_count = g_stack_cap = 0;
}

// Places the point where edge a-b meets the plane at the top of the vertex array, above the
// record's own vertices, and returns its number or 0. The two distances must not both be zero.
// With da = 3 and db = -1, u is 0.75, three quarters of the way from a to b.
int cntr_interp_vertex(int a, int b, double da, double db, CNTR_CROSS_LIST* list, CNTR* r) {
  if (r->nv >= r->vtop) {
    if (!cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0)) return 0;
    // Growth moves the points at the top end up by CNTR_GROW_VERTS, so entries that name them must
    // follow. Numbers up to nv belong to the record and stay.
    for (int i = 0; i < list->count; ++i)
      if (list->items[i].vertex > r->nv) list->items[i].vertex = static_cast<std::int16_t>(list->items[i].vertex + CNTR_GROW_VERTS);
  }
  const double u = std::fabs(da) / (std::fabs(da) + std::fabs(db));
  const int k = r->vtop;
  vec3_lerp(&r->verts[a], &r->verts[b], u, &r->verts[k]);
  --r->vtop;
  return k;
}

// Names the axis along which a line in the direction of the cross product spreads most, for
// sorting points on it. Ties go to the later axis: sizes 2, 2, 1 give 1, and 2, 1, 2 give 2.
int vec3_dominant_axis(const D_POINT* p, const D_POINT* q) {
  D_POINT c;
  vec3_cross(p, q, &c);
  const double x = std::fabs(c.x), y = std::fabs(c.y), z = std::fabs(c.z);
  if (x > y && x > z) return 0;
  if (x <= y && y > z) return 1;
  return 2;
}

int plane_plane_line(const CNTR_PLANE* a, const CNTR_PLANE* b, D_POINT* direction, D_POINT* point) {
  const D_POINT na = normal_of(*a), nb = normal_of(*b);
  vec3_cross(&na, &nb, direction);
  if (!vec3_normalize(direction)) return 0;
  const double dx = std::fabs(direction->x), dy = std::fabs(direction->y), dz = std::fabs(direction->z);
  // The coordinate in which the line runs most is set to 0 and the other two are solved for. That
  // choice gives the largest determinant of the three possible ones.
  const int out = dx > dy && dx > dz ? 0 : (dy >= dx && dy > dz ? 1 : 2);
  // The two coordinates kept, as columns of the two plane equations.
  const double ca[3] = {a->a, a->b, a->c}, cb[3] = {b->a, b->b, b->c};
  const int i = out == 0 ? 1 : 0, j = out == 2 ? 1 : 2;
  const double det = ca[i] * cb[j] - ca[j] * cb[i];
  if (std::fabs(det) < 1e-6) return 0;
  // Cramer's rule on the two plane equations. For x = 2 and y = 3 the line runs along z, det is 1,
  // u = 2 and v = 3, so the point is (2, 3, 0).
  const double u = (-a->d * cb[j] + b->d * ca[j]) / det;
  const double v = (-b->d * ca[i] + a->d * cb[i]) / det;
  double p[3] = {0, 0, 0};
  p[i] = u;
  p[j] = v;
  *point = D_POINT{p[0], p[1], p[2]};
  return 1;
}

// Coordinates are looked up through the vertex numbers, so verts must be the array as it stands
// after any growth. Entries with equal coordinates come out in no fixed order.
void cntr_sort_entries(const D_POINT* verts, CNTR_CROSS_LIST* list, int axis) {
  std::sort(list->items, list->items + list->count, [&](const CNTR_CROSS& x, const CNTR_CROSS& y) {
    return vec3_coord(&verts[x.vertex], axis) < vec3_coord(&verts[y.vertex], axis);
  });
}

// Fed with sorted entries, this tracks whether the line is inside the face: state flips at a plain
// crossing and ignores code 4. Codes 2 and 3 come in pairs around an edge lying on the line;
// pending must start below 0. From state -1, a pair of 3s gives 1 and then 1, a pair of 2s gives 1
// and then -1. Between the two, out is 1.
void cntr_cross_parity(int code, int* state, int* pending, int* saved, int* out) {
  const int c = std::abs(code);
  if (c == 1) {
    *state = -*state;
  } else if (c != 4) {
    if (*pending >= 0) {
      *state = code == 2 ? *saved : -*saved;
      *pending = -1;
      *out = 0;
    } else {
      *saved = *state;
      *state = 1;
      *pending = 1;
      *out = 1;
    }
  }
}

int cntr_face_plane_cross(CNTR* r, int f, CNTR_CROSS_LIST* list, const CNTR_PLANE* plane) {
  if (f < 1 || f > r->nf || !r->planes) return 0;
  const double t = geo_tolerance;
  CNTR_PLANE p = *plane;
  const D_POINT nf = normal_of(r->planes[f]), np = normal_of(*plane);
  // For planes within 60 degrees of each other, the cutting plane is swapped for one through the
  // same line but square to the face. At 30 degrees a vertex 1 away from the line is only 0.5 from
  // the given plane, so the tolerance would swallow vertices too early.
  if (std::fabs(vec3_dot(&nf, &np)) > 0.5) {
    D_POINT d, o, n;
    if (plane_plane_line(&r->planes[f], plane, &d, &o)) {
      vec3_cross(&d, &nf, &n);
      if (vec3_normalize(&n)) p = CNTR_PLANE{n.x, n.y, n.z, -vec3_dot(&n, &o)};
    }
  }
  std::vector<int> uses;
  for (int ring : face_rings(r, f)) {
    if (!ring_uses(r, ring, &uses)) return cntr_fail(1001);
    const int m = static_cast<int>(uses.size());
    std::vector<int> vertex(m);
    std::vector<double> dist(m);
    int start = -1;
    for (int i = 0; i < m; ++i) {
      vertex[i] = cntr_use_start(r, uses[i]);
      dist[i] = distance(p, r->verts[vertex[i]]);
      // The walk must begin off the plane, so that a run of on-plane vertices is never entered in
      // its middle.
      if (start < 0 && num_sign_tol(dist[i], t) != 0) start = i;
    }
    if (start < 0) return 1;
    cntr_stack_init();
    int side = num_sign_tol(dist[start], t);
    int prev = start;
    // Going up to m returns to the start vertex, which tests the closing edge of the ring as well.
    for (int j = 1; j <= m; ++j) {
      const int i = (start + j) % m;
      const int s = num_sign_tol(dist[i], t);
      const int arriving = uses[(i + m - 1) % m];
      if (s == side) {
        prev = i;
        continue;
      }
      if (s == -side) {
        // After a growth the vertex numbers in the work lists shift, not the ones here.
        const int k = cntr_interp_vertex(vertex[prev], vertex[i], dist[prev], dist[i], list, r);
        if (!k || !cntr_cross_add(list, 1, k, arriving)) return 0;
        side = s;
        prev = i;
        continue;
      }
      // A run of vertices on the plane, from i on.
      int pushed = 0;
      int jj = j;
      int ii = i;
      // The start vertex is off the plane, so this loop ends there at the latest.
      while (num_sign_tol(dist[ii], t) == 0) {
        cntr_stack_push(uses[(ii + m - 1) % m]);
        ++pushed;
        ii = (start + ++jj) % m;
      }
      const int s2 = num_sign_tol(dist[ii], t);
      // A single vertex on the plane is a touch (-4) when the ring goes back to the same side and
      // a crossing (-1) when it passes through.
      if (pushed == 1) {
        const int e = cntr_stack_pop();
        if (!cntr_cross_add(list, s2 == side ? -4 : -1, cntr_use_end(r, e), e)) return 0;
      } else {
        // The ends of a run carry 2 if the ring returns to its side and 3 if it changes sides, and
        // vertices between them carry 4. Three vertices with a return give 2, 4, 2.
        const int end_code = s2 == side ? 2 : 3;
        for (int n = 0; n < pushed; ++n) {
          const int e = cntr_stack_pop();
          const int code = n == 0 || n == pushed - 1 ? end_code : 4;
          if (!cntr_cross_add(list, code, cntr_use_end(r, e), e)) return 0;
        }
      }
      // Taking over the new side first makes the repeated visit to that vertex an ordinary
      // same-side step, which sets prev to it.
      side = s2;
      // Go on from the vertex before the off-plane one, so that it is met again.
      j = jj - 1;
      prev = (start + j) % m;
    }
  }
  return 1;
}

int cntr_make_box(const D_POINT* size, const std::uint8_t* tags) {
  return solid_state.cntr_work ? cntr_make_box_in(solid_state.cntr_work, size, tags) : 0;
}

int cntr_make_box_in(CNTR* r, const D_POINT* size, const std::uint8_t* tags) {
  if (!r->sides || r->cap_v < 8 || r->cap_e < 12 || r->cap_f < 6 || r->cap_r < 6) return 0;
  // A size of about zero would give faces without area, so it is replaced by a small thickness.
  auto fix = [](double v) { return std::fabs(v) <= geo_angle_tolerance ? v + 10 * geo_tolerance : v; };
  const double x = fix(size->x), y = fix(size->y), z = fix(size->z);
  cntr_reset(r);
  const D_POINT v[8] = {{0, 0, 0}, {0, 0, z}, {0, y, z}, {0, y, 0}, {x, 0, 0}, {x, 0, z}, {x, y, z}, {x, y, 0}};
  for (int i = 0; i < 8; ++i) r->verts[i + 1] = v[i];
  static const std::int16_t kEdges[12][2] = {{1, 2}, {1, 4}, {1, 5}, {2, 3}, {2, 6}, {3, 4},
                                             {3, 7}, {4, 8}, {5, 6}, {5, 8}, {6, 7}, {7, 8}};
  // Each entry is face_a, next_a, face_b, next_b. Ring 1 starts at use 1 and goes on to 4, 6, -2
  // and back to 1, that is vertices 1, 2, 3, 4 at x = 0, with its normal along -x for positive
  // sizes.
  static const CNTR_SIDES kSides[12] = {{1, 4, 2, 3},  {3, 8, 1, 1},   {2, 9, 3, 2},   {1, 6, 4, 5},
                                        {4, 11, 2, -1}, {1, -2, 5, 7},  {5, 12, 4, -4}, {3, -10, 5, -6},
                                        {2, -5, 6, 10}, {6, -12, 3, -3}, {4, -7, 6, -9}, {5, -8, 6, -11}};
  for (int i = 0; i < 12; ++i) {
    r->edges[i + 1] = CNTR_EDGE{kEdges[i][0], kEdges[i][1], CNTR_EDGE_SHARP};
    r->sides[i + 1] = kSides[i];
  }
  // The caller's tags are in another order than the faces: face 1 takes tags[3]. A given array
  // must hold six bytes.
  static const int kTag[6] = {3, 1, 5, 4, 0, 2};
  static const std::int16_t kRings[6] = {1, -1, 2, 5, 7, 10};
  for (int f = 1; f <= 6; ++f) {
    r->faces[f] = CNTR_FACE{static_cast<std::int16_t>(f), 1, tags ? tags[kTag[f - 1]] : std::uint8_t{0}};
    r->rings[f] = CNTR_RING{kRings[f - 1], 0};
  }
  r->nv = 8;
  r->ne = 12;
  r->nf = 6;
  r->nr = 6;
  // No plane is computed here, and the type says so.
  r->type = CNTR_TYPE_NO_PLANES;
  r->id = -32767;
  r->box[0] = r->box[1] = r->box[2] = 0;
  r->box[3] = x;
  r->box[4] = y;
  r->box[5] = z;
  return 1;
}

void cntr_report_error(int code) {
  std::string line;
  if (code == 1003) {
    line = txt_load(5217);
  } else {
    line = txt_load(5214);
    // The text numbers run along with the codes but skip 1003, which has its own complete text:
    // 1002 adds 5216, 1004 adds 5218. A code without a text is shown as a number.
    if (code == 1001 || code == 1002)
      line += txt_load2(5215 + (code - 1001));
    else if (code >= 1004 && code <= 1012)
      line += txt_load2(5218 + (code - 1004));
    else if (code == 1014 || code == 1015)
      line += txt_res_field(5227, code - 1014);
    else
      line += plat::c_format("%s%d", txt_load2(5228), code);
  }
  if (line.size() > 254) line.resize(254);
  msg_show(13001, line.c_str(), 0);
}
