// The contour record: transforms, measures, inside tests, reversal and the
// region check.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geom/curves/chain_cross.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_path.h"
#include "geom/curves/contour_piece.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/predicates.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/plane2.h"

namespace {

constexpr double kSmoothAngle = 0.5235987755982988;  // π/6
constexpr double kSmoothCos = 0.8660254037844387;    // its cosine

// |vec2_signed_angle(a, b)| < kSmoothAngle. The arc cosine is taken only near
// the border: away from it the cosine alone decides, with a margin far above
// the arc cosine's rounding.
bool smooth_turn(const D_POINT* a, const D_POINT* b) {
  D_POINT u, w;
  if (!g2_normalize_to(a, &u) || !g2_normalize_to(b, &w)) return true;  // the angle counts as 0
  // Rounding can push the product of two unit vectors just past 1, where the arc cosine is
  // undefined. As for the outcome, a product of 0.9 (about 26 degrees) is smooth and 0.5 (60
  // degrees) is not.
  const double d = std::clamp(g2_dot(&u, &w), -1.0, 1.0);
  if (d > kSmoothCos + 1e-9) return true;
  if (d < kSmoothCos - 1e-9) return false;
  return std::acos(d) < kSmoothAngle;
}

bool has_points(const CONTOUR* c) { return c && c->points && c->starts && c->point_count > 0 && c->contour_count > 0; }

// No arc or spline starts anywhere: the points are the outline.
bool lines_only(const CONTOUR* c) {
  // The flag saves the scan; a record without it still qualifies when no point starts an arc or a
  // spline.
  if (c->flags & CNT_LINES_ONLY) return true;
  for (std::int32_t i = 0; i < c->point_count; ++i)
    if (c->points[i].flags & (CNT_PT_ARC | CNT_PT_SPLINE)) return false;
  return true;
}

// A lines-only copy of c, or c itself when it is one already.
class Flat {
 public:
  explicit Flat(const CONTOUR* c) {
    // record_ stays null for a record without points and after a failed flattening, so users of
    // the class test get() first.
    if (!has_points(c)) return;
    if (lines_only(c)) {
      record_ = c;
    } else if (path_flatten_curves(c, &own_)) {
      record_ = &own_;
    }
  }
  ~Flat() {
    // Frees the copy made here; a record passed through as it was remains the caller's.
    if (record_ == &own_) cnt_free_points(&own_);
  }
  // record_ may point at own_ inside the same object, and a copied object would go on pointing
  // into the original.
  Flat(const Flat&) = delete;
  Flat& operator=(const Flat&) = delete;
  const CONTOUR* get() const { return record_; }

 private:
  CONTOUR own_{};
  const CONTOUR* record_ = nullptr;
};

D_POINT xy(const CNT_PT& p) { return {p.x, p.y, 0}; }

double polyline_length(const std::vector<D_POINT>& points) {
  double length = 0;
  for (std::size_t k = 1; k < points.size(); ++k) length += g2_distance(&points[k - 1], &points[k]);
  return length;
}

double piece_length(const CNT_PRIM& p) {
  switch (p.kind) {
    case CNTP_LINE:
      return g2_distance(&p.g.line.start, &p.g.line.end);
    case CNTP_ARC: {
      double radius = 0, sweep = 0, start = 0;
      std::int32_t dir = 0;
      D_POINT centre;
      if (!g2_arc_3points(&p.g.arc[0], &p.g.arc[1], &p.g.arc[2], &centre, &radius, &dir, &start, &sweep)) return 0;
      // The sweep may be negative, depending on the direction. A quarter circle of radius 2 gives
      // 1.5708 * 2 = 3.1416.
      return std::fabs(sweep) * radius;
    }
    case CNTP_SPLINE: {
      std::vector<D_POINT> points;
      // The length is that of the sampled polyline, so it depends on the sampling step.
      // piece_point_at samples with the same step to agree with it.
      if (!bezier_run_sample(&p.g.spline.pieces, curves_state.curve_sample_step, curve_sample_collect, &points))
        return 0;
      return polyline_length(points);
    }
    default:
      return 0;
  }
}

// The point at the fraction m of a piece's length.
void piece_point_at(const CNT_PRIM& p, double m, D_POINT* out) {
  switch (p.kind) {
    case CNTP_LINE:
      g2_point_at(&p.g.line.start, &p.g.line.end, m, out);
      out->z = 0;
      return;
    case CNTP_ARC: {
      ARC_DATA arc;
      ARC_EVAL eval;
      arc_from_3points(&p.g.arc[0], &p.g.arc[1], &p.g.arc[2], &arc);
      arc_local_matrix(&eval, &arc, 2, 0);  // prepared only
      arc_point_at(&eval, m, out);
      return;
    }
    default: {
      // Along the samples, as the length was measured.
      std::vector<D_POINT> points;
      bezier_run_sample(&p.g.spline.pieces, curves_state.curve_sample_step, curve_sample_collect, &points);
      // Walks the samples until the distance is used up. With steps of 3 and 5 and m = 0.5, rest
      // is 4; after the first step 1 is left, which is 1 / 5 = 0.2 of the second.
      double rest = m * polyline_length(points);
      for (std::size_t k = 1; k < points.size(); ++k) {
        const double step = g2_distance(&points[k - 1], &points[k]);
        // The last step takes whatever is left, since rounding can leave slightly more than its
        // length; fmin then holds the point at its end.
        if (rest <= step || k + 1 == points.size()) {
          g2_point_at(&points[k - 1], &points[k], step > 0 ? std::fmin(rest / step, 1.0) : 0, out);
          out->z = 0;
          return;
        }
        rest -= step;
      }
      *out = points.empty() ? D_POINT{0, 0, 0} : points.back();
    }
  }
}

// The pieces of contour i, in order; false when one cannot be read.
bool contour_pieces(const CONTOUR* c, std::int32_t i, std::vector<CNT_PRIM>* out) {
  out->clear();
  std::int32_t cursor = 0;
  // The cursor starts at 0 and turns negative after the last piece. Pieces read before a failure
  // stay in the list and may own spline arrays, so callers run free_pieces in both cases.
  while (cursor >= 0) {
    CNT_PRIM p{};
    if (!cnt_next_element_args(c, &p, i, &cursor)) return false;
    out->push_back(p);
  }
  return true;
}

void free_pieces(std::vector<CNT_PRIM>* pieces) {
  for (CNT_PRIM& p : *pieces) cntprim_free(&p);
  pieces->clear();
}

// Twice the signed area of contour i of a lines-only record, as if closed.
double contour_area2(const CONTOUR* c, std::int32_t i) {
  const std::int32_t first = cnt_index_at(c, i), last = cnt_contour_last(c, i);
  if (first < 0 || last < first) return 0;
  // About the first point, which keeps the products small.
  const double x0 = c->points[first].x, y0 = c->points[first].y;
  double sum = 0;
  // Sums the triangles from the first point to each edge; the edge back to that point would add 0,
  // so an open contour counts as closed. The square (0,0), (2,0), (2,2), (0,2), (0,0) gives 4 + 4
  // + 0 = 8, twice its area and positive because it runs counter-clockwise.
  for (std::int32_t k = first + 1; k < last; ++k) {
    const CNT_PT &a = c->points[k], &b = c->points[k + 1];
    sum += (a.x - x0) * (b.y - y0) - (b.x - x0) * (a.y - y0);
  }
  return sum;
}

// Contour i of a lines-only record against q: 0 on it, 1 inside, -1 outside.
int contour_parity(const CONTOUR* c, std::int32_t i, const D_POINT* q) {
  const std::int32_t first = cnt_index_at(c, i), last = cnt_contour_last(c, i);
  // A contour that cannot be found contains nothing, so the point counts as outside.
  if (first < 0 || last < first) return -1;
  const double tol = geo_tolerance;
  int crossings = 0;
  for (std::int32_t k = first; k < last; ++k) {
    const CNT_PT &a = c->points[k], &b = c->points[k + 1];
    // The on-segment test only where the point could be on it: near its box.
    const double reach = tol + geo_angle_tolerance * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y));
    if (q->x >= std::fmin(a.x, b.x) - reach && q->x <= std::fmax(a.x, b.x) + reach &&
        q->y >= std::fmin(a.y, b.y) - reach && q->y <= std::fmax(a.y, b.y) + reach) {
      CNT_PRIM line{};
      line.kind = CNTP_LINE;
      line.g.line = {xy(a), xy(b)};
      if (cntprim_point_on(q, &line, tol)) return 0;
    }
    const D_POINT pa = xy(a), pb = xy(b);
    const int r = seg2_ray_cross(&pa, &pb, q);
    // A negative answer means that the ray test found the point on the edge itself, which settles
    // the matter whatever was counted before.
    if (r < 0) return 0;
    crossings += r;
  }
  // An odd number of edges crossed by the ray means inside: one crossing in a convex contour, none
  // or two from outside.
  return crossings % 2 ? 1 : -1;
}

// A coordinate that is not a number fails every comparison, so the parity count would still give
// an answer, but a meaningless one.
bool points_finite(const CONTOUR* c) {
  for (std::int32_t i = 0; i < c->point_count; ++i)
    if (!std::isfinite(c->points[i].x) || !std::isfinite(c->points[i].y)) return false;
  return true;
}

bool closed_lines(const CONTOUR* c) {
  return (c->flags & (CNT_LINES_ONLY | CNT_CLOSED)) == (CNT_LINES_ONLY | CNT_CLOSED);
}

}  // namespace

void cnt_transform2d(const G2_MAT3* m, CONTOUR* c) {
  // Changes the points alone and leaves the placement as it is. The inner points of arcs and
  // splines are mapped too; their values are not.
  for (std::int32_t i = 0; has_points(c) && i < c->point_count; ++i) {
    D_POINT p = xy(c->points[i]);
    g2_mat3_xform_point(m, &p, &p);
    c->points[i].x = p.x;
    c->points[i].y = p.y;
  }
}

void cnt_bake_placement(CONTOUR* c) {
  for (std::int32_t i = 0; has_points(c) && i < c->point_count; ++i) {
    D_POINT p = xy(c->points[i]);
    // The z of the mapped point is dropped, so the placement has to keep the plane at z = 0;
    // cnt_transform_apply tests that before calling.
    mat4_xform_point(&c->placement, &p, &p);
    c->points[i].x = p.x;
    c->points[i].y = p.y;
  }
  mat4_identity(&c->placement);
}

void cnt_transform_apply(const MAT4* m, CONTOUR* c) {
  mat4_premultiply(&c->placement, m);
  // Baking keeps the model points only while the plane points stay at z = 0.
  const MAT4& p = c->placement;
  // For a plane point, z comes out as p[8] * x + p[9] * y + p[11], so all three must vanish. A
  // shift by 5 along z leaves p[11] at 5, and the placement is kept instead of baked.
  if (std::fabs(p[8]) < geo_angle_tolerance && std::fabs(p[9]) < geo_angle_tolerance &&
      std::fabs(p[11]) < geo_tolerance)
    cnt_bake_placement(c);
}

namespace {

// The smooth marks of a loop whose every piece is a line from one point to
// the next, straight from the points (each line's direction taken once, as
// seg2d_direction takes it); false when the loop has other pieces.
bool mark_straight_loop(CONTOUR* c, std::int32_t first, std::int32_t last) {
  // The whole loop is tested before any mark is written, so a false answer leaves the points
  // unchanged for the general way.
  for (std::int32_t k = first; k < last; ++k) {
    const std::uint16_t f = c->points[k].flags;
    if (!(f & CNT_PT_VERTEX) || !(f & CNT_PT_LINE) || (f & CNT_PT_LAST)) return false;
  }
  const auto direction = [c](std::int32_t k, D_POINT* d) {
    const D_POINT a = {c->points[k].x, c->points[k].y, 0}, b = {c->points[k + 1].x, c->points[k + 1].y, 0};
    return g2_direction(&a, &b, d) && g2_normalize(d);
  };
  const auto mark = [c](std::int32_t index, bool on) {
    const std::uint16_t f = c->points[index].flags;
    c->points[index].flags = static_cast<std::uint16_t>(on ? f | CNT_PT_SMOOTH : f & ~CNT_PT_SMOOTH);
  };
  D_POINT head{}, before{}, here{};
  const bool head_ok = direction(first, &head);
  bool before_ok = head_ok;
  before = head;
  // Compares the line ending at k with the one starting there. It stops before last, which has no
  // line of its own and no next point to take a direction from.
  for (std::int32_t k = first + 1; k < last; ++k) {
    const bool ok = direction(k, &here);
    // A line without length has no direction, so neither of its ends is marked smooth by this
    // loop. The old mark is cleared in that case, not kept.
    mark(k, before_ok && ok && smooth_turn(&before, &here));
    before = here;
    before_ok = ok;
  }
  const CNT_PT &f = c->points[first], &l = c->points[last];
  // A closed loop holds its joint twice, as first and as last point, and both copies get the same
  // mark. In a regular polygon of 36 sides every turn is 10 degrees and all points are smooth; in
  // a square none is.
  if (last - first > 1 && f.x == l.x && f.y == l.y) {
    const bool on = before_ok && head_ok && smooth_turn(&before, &head);
    mark(first, on);
    mark(last, on);
  }
  return true;
}

}  // namespace

void cnt_mark_smooth_vertices(CONTOUR* c) {
  if (!has_points(c)) return;
  auto smooth = [](const CNT_PRIM& a, const CNT_PRIM& b) {
    D_POINT da, db;
    // Compares the direction at the end of the first piece with that at the start of the second;
    // when either has none, the vertex is not smooth.
    return seg2d_direction(&a, 1, &da) && seg2d_direction(&b, 0, &db) && smooth_turn(&da, &db);
  };
  auto mark = [&](std::int32_t index, bool on) {
    const std::uint16_t f = c->points[index].flags;
    c->points[index].flags = static_cast<std::uint16_t>(on ? f | CNT_PT_SMOOTH : f & ~CNT_PT_SMOOTH);
  };
  // Only neighbouring pieces are compared, so the pieces are read one by one;
  // the marks wait until the whole contour has been read.
  std::vector<std::pair<std::int32_t, bool>> marks;
  for (std::int32_t i = 0; i < c->contour_count; ++i) {
    const std::int32_t first = cnt_index_at(c, i), last = cnt_contour_last(c, i);
    if (first < 0 || last <= first) continue;
    if (mark_straight_loop(c, first, last)) continue;
    marks.clear();
    CNT_PRIM head{}, prev{};
    std::size_t count = 0;
    bool read = true;
    // Each piece starts where the one before it ended.
    std::int32_t s = first, cursor = 0;
    while (cursor >= 0) {
      const std::int32_t at = first + cursor;
      CNT_PRIM p{};
      if (!cnt_next_element_args(c, &p, i, &cursor)) {
        read = false;
        break;
      }
      // s is the start of the piece just read and so its joint with the one before; the first
      // piece has no predecessor and waits for the closing pair.
      if (count > 0) marks.emplace_back(s, smooth(prev, p));
      if (cursor >= 0) {
        // The piece just read starts at s as a rule and tells its span itself.
        const std::int32_t span =
            s != at ? cnt_piece_span(c, s) : p.kind != CNTP_POINT ? first + cursor - s : 0;
        // A piece without a usable span still moves s on by one, so that two joints are not
        // recorded at the same index.
        s += span > 0 ? span : 1;
      }
      if (count >= 2) cntprim_free(&prev);  // the head stays for the closing pair
      if (count == 0) head = p;
      prev = p;
      ++count;
    }
    if (read) {
      for (const auto& [index, on] : marks) mark(index, on);
      const CNT_PT &f = c->points[first], &l = c->points[last];
      if (count > 1 && f.x == l.x && f.y == l.y) {
        const bool on = smooth(prev, head);
        mark(first, on);
        mark(last, on);
      }
    }
    // With a single piece, prev and head are copies of the same one and share its spline array.
    // prev is therefore freed from the second piece on, and head once.
    if (count >= 2) cntprim_free(&prev);
    if (count >= 1) cntprim_free(&head);
  }
}

double* cnt_contour_length(const CONTOUR* c, std::int32_t k, double* out) {
  if (!has_points(c) || k < 1 || k > c->contour_count) return nullptr;
  std::vector<CNT_PRIM> pieces;
  if (!contour_pieces(c, k - 1, &pieces)) {
    free_pieces(&pieces);
    return nullptr;
  }
  double length = 0;
  for (const CNT_PRIM& p : pieces) length += piece_length(p);
  free_pieces(&pieces);
  // A contour shorter than the tolerance counts as having no length: the answer is null and the
  // output is not written.
  if (length < geo_tolerance) return nullptr;
  *out = length;
  return out;
}

double cnt_total_length(const CONTOUR* c) {
  double total = 0;
  for (std::int32_t k = 1; has_points(c) && k <= c->contour_count; ++k) {
    double length;
    // One contour without a usable length makes the whole answer 0, not a partial sum.
    if (!cnt_contour_length(c, k, &length)) return 0;
    total += length;
  }
  return total;
}

D_POINT* cnt_point_at_length(const CONTOUR* c, std::int32_t k, double d, D_POINT* out) {
  if (!has_points(c) || k < 1 || k > c->contour_count) return nullptr;
  if (d < 0) d = 0;
  std::vector<CNT_PRIM> pieces;
  if (!contour_pieces(c, k - 1, &pieces)) {
    free_pieces(&pieces);
    return nullptr;
  }
  D_POINT* found = nullptr;
  double acc = 0;
  for (const CNT_PRIM& p : pieces) {
    const double length = piece_length(p);
    // A piece without length holds no distance; the next one starts where it is.
    if (length <= 0) continue;
    // For pieces of 4 and 6 and d = 7, the second is reached with acc = 4 and the fraction (7 - 4)
    // / 6 = 0.5. The tolerance lets a distance just past the end land on the end; anything further
    // finds no piece and gives null.
    if (acc <= d && d < acc + length + geo_tolerance) {
      D_POINT q;
      piece_point_at(p, std::fmin((d - acc) / length, 1.0), &q);
      // Distances are measured in the contour's own plane, but the point is returned with the
      // placement applied.
      mat4_xform_point(&c->placement, &q, out);
      found = out;
      break;
    }
    acc += length;
  }
  free_pieces(&pieces);
  return found;
}

double cnt_area(const CONTOUR* c) {
  const Flat flat(c);
  const CONTOUR* f = flat.get();
  // Areas are not negative, so -1 can stand for a record without points or one that could not be
  // flattened.
  if (!f) return -1;
  if (f->flags & CNT_REGION) {
    // The holes come off the outer contour whichever way they run.
    double area = std::fabs(contour_area2(f, 0));
    for (std::int32_t i = 1; i < f->contour_count; ++i) area -= std::fabs(contour_area2(f, i));
    return std::fabs(area) / 2;
  }
  // Outside region mode the direction counts: contours of 100 and 10 give 110 when they run the
  // same way and 90 when they run against each other.
  double sum = 0;
  for (std::int32_t i = 0; i < f->contour_count; ++i) sum += contour_area2(f, i);
  return std::fabs(sum) / 2;
}

int cnt_single_circle(const CONTOUR* c, D_POINT* centre, double* radius) {
  if (!has_points(c) || c->contour_count != 1) return 0;
  const std::int32_t last = cnt_contour_last(c, 0);
  // Compares exactly, so a gap within the tolerance does not count as closed here.
  if (last < 1 || c->points[0].x != c->points[last].x || c->points[0].y != c->points[last].y) return 0;
  std::vector<CNT_PRIM> pieces;
  const bool read = contour_pieces(c, 0, &pieces);
  bool one = read && !pieces.empty();
  D_POINT first_centre = {0, 0, 0};
  double first_radius = 0;
  for (std::size_t k = 0; one && k < pieces.size(); ++k) {
    D_POINT cc = {0, 0, 0};
    double r = 0;
    // Every piece must be an arc, and each later one must agree with the first in centre and
    // radius within the length tolerance. Comparing with the first, not with the previous one,
    // keeps small differences from adding up.
    if (pieces[k].kind != CNTP_ARC ||
        !g2_arc_3points(&pieces[k].g.arc[0], &pieces[k].g.arc[1], &pieces[k].g.arc[2], &cc, &r, nullptr, nullptr,
                        nullptr)) {
      one = false;
    } else if (k == 0) {
      first_centre = {cc.x, cc.y, 0};
      first_radius = r;
    } else if (std::fabs(r - first_radius) > geo_tolerance || !pt2_equal_tol(&cc, &first_centre, geo_tolerance)) {
      one = false;
    }
  }
  free_pieces(&pieces);
  if (!one) return 0;
  *centre = first_centre;
  *radius = first_radius;
  return 1;
}

int cnt_chain_area2(const BARR* chain, double* out) {
  *out = 0;
  D_POINT p0, a, b;
  if (!chain || !chain_point_at(chain, 0, &p0)) return 0;
  double sum = 0;
  a = p0;
  for (std::int32_t k = 1; k < chain->count; ++k) {
    if (!chain_point_at(chain, k, &b)) return 0;
    // The same triangle sum as in contour_area2. When a point cannot be read, the output stays at
    // the 0 set on entry.
    sum += (a.x - p0.x) * (b.y - p0.y) - (b.x - p0.x) * (a.y - p0.y);
    a = b;
  }
  *out = sum;
  return 1;
}

int cnt_area_sign(const BARR* chain) {
  double twice = 0;
  if (!cnt_chain_area2(chain, &twice)) return -2;
  // Halved first, so the tolerance applies to the area itself and not to twice its size.
  return num_sign_tol(twice / 2, geo_angle_tolerance);
}

int cnt_chain_point_inside(const D_POINT* q, const BARR* chain) {
  int crossings = 0;
  D_POINT a, b;
  if (!pt2_is_finite(q)) return -2;
  if (!chain || !chain_point_at(chain, 0, &a)) return -1;
  if (!pt2_is_finite(&a)) return -2;
  // Takes the segments between successive points and adds no closing one, so the chain must repeat
  // its first point at the end for the parity to mean inside.
  for (std::int32_t k = 1; k < chain->count; ++k, a = b) {
    if (!chain_point_at(chain, k, &b)) break;
    if (!pt2_is_finite(&b)) return -2;
    // The ray test passes vertical segments by; a point on one is on the chain.
    if (a.x == b.x && q->x == a.x && q->y >= std::fmin(a.y, b.y) && q->y <= std::fmax(a.y, b.y)) return 0;
    const int r = seg2_ray_cross(&a, &b, q);
    if (r < 0) return 0;
    crossings += r;
  }
  return crossings % 2 ? 1 : -1;
}

int cnt_point_in_contour(const D_POINT* q, const CONTOUR* c) {
  if (!pt2_is_finite(q)) return -2;
  // 0 is also the answer for a point on the contour, so a caller who must tell the two apart
  // checks the flags first.
  if (!has_points(c) || !closed_lines(c)) return 0;
  return contour_parity(c, 0, q);
}

namespace {

// The region answer for a record known to hold lines only.
int region_parity(const CONTOUR* c, const D_POINT* q) {
  if (!has_points(c) || !(c->flags & CNT_CLOSED)) return 2;
  const int outer = contour_parity(c, 0, q);
  // Outside the outer contour or on it, the holes no longer matter.
  if (outer != 1) return outer;
  for (std::int32_t i = 1; i < c->contour_count; ++i) {
    const int hole = contour_parity(c, i, q);
    // A point inside a hole (1) is outside the region (-1), and one on the edge of a hole (0) is
    // on the edge of the region.
    if (hole != -1) return -hole;
  }
  return 1;
}

}  // namespace

int cnt_point_in_region(const CONTOUR* c, const D_POINT* q) {
  if (!pt2_is_finite(q) || !has_points(c) || !closed_lines(c)) return 2;
  return region_parity(c, q);
}

int cnt_point_in_region_curved(const CONTOUR* c, const D_POINT* q) {
  if (!pt2_is_finite(q)) return -2;
  const Flat flat(c);
  // Here -2 covers a failed flattening as well; an open contour is answered with 2 by
  // region_parity.
  if (!flat.get()) return -2;
  return region_parity(flat.get(), q);
}

int cnt_inside_region(const CONTOUR* a, const CONTOUR* b) {
  const Flat fa(a), fb(b);
  if (!fa.get() || !fb.get() || !points_finite(fa.get()) || !points_finite(fb.get())) return -2;
  const CONTOUR* f = fa.get();
  for (std::int32_t i = 0; i < f->contour_count; ++i) {
    const std::int32_t first = cnt_index_at(f, i), last = cnt_contour_last(f, i);
    for (std::int32_t k = first; first >= 0 && k < last; ++k) {
      // Takes the middles of edges because corners may touch the other contour while the edge lies
      // inside, as with a triangle whose corners sit on the sides of a square.
      const D_POINT mid = {(f->points[k].x + f->points[k + 1].x) / 2, (f->points[k].y + f->points[k + 1].y) / 2, 0};
      const int r = region_parity(fb.get(), &mid);
      // The first middle that is not on the boundary of b decides for all of a, which holds as
      // long as the two do not cross. 0 remains when every middle lies on the boundary.
      if (r != 0) return r;
    }
  }
  return 0;
}

int cnt_reverse_contour(CONTOUR* c, std::int32_t i) {
  CONTOUR view;
  if (!cnt_view(c, &view, i)) return 0;
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  // The builder's copy loses the contour's end marks; they stay where they are.
  const std::int32_t last = view.point_count - 1;
  const std::uint16_t first_mark = view.points[0].flags & CNT_PT_FIRST, last_flags = view.points[last].flags;
  // Reversed in a builder of its own and copied back when every step has succeeded with the same
  // number of points, so a failure leaves the contour as it was.
  const int ok =
      cntb_add_contour(&b, &view, nullptr) && cntb_reverse_contour(0, &b) && b.points.count == view.point_count;
  if (ok) {
    for (std::int32_t k = 0; k < view.point_count; ++k) view.points[k] = *static_cast<CNT_PT*>(barr_at(&b.points, k));
    view.points[0].flags = static_cast<std::uint16_t>((view.points[0].flags & ~CNT_PT_FIRST) | first_mark);
    view.points[last].flags = last_flags;
  }
  // A take with finish 0 yields no record; it is used here to free the builder's arrays.
  cntb_take(&b, nullptr, 0);
  return ok;
}

int cnt_validate(CONTOUR* c, int orient, std::int32_t* message_id) {
  if (!has_points(c)) return 0;
  const bool region = (c->flags & CNT_REGION) != 0;
  // A region counts as closed even when its closed flag is not set.
  const int closed = (c->flags & (CNT_CLOSED | CNT_REGION)) != 0;
  std::vector<BARR> chains;
  int result = 1, outer = 0;
  bool clean = true;
  auto fail = [&](std::int32_t text) {
    // Failures to build or check a chain set no text, so a caller who reads the message should
    // give it a value beforehand.
    if (message_id) *message_id = text;
    result = 0;
  };
  for (std::int32_t i = 0; result && i < c->contour_count; ++i) {
    BARR chain{};
    if (!path_collect_segments(c, i, &chain, 0)) {
      barr_free(&chain);
      result = 0;
      break;
    }
    // From here the list owns the blocks, and the local copy is not freed; the loop at the end
    // releases them on every way out. Before this point the failed chain has to be freed on the
    // spot.
    chains.push_back(chain);
    const int d = chain_self_check(&chain, closed);
    if (d == 0) {
      result = 0;
      break;
    }
    if (!region) {
      // A plain contour that crosses itself does not fail the check; it costs the record its
      // checked mark at the end.
      clean = clean && d == 1;
      continue;
    }
    if (d != 1) {
      fail(CNT_TXT_SELF_CROSSING);
      break;
    }
    // The new chain is already in the list, so the bound leaves it out and compares it with the
    // earlier ones.
    for (std::size_t j = 0; result && j + 1 < chains.size(); ++j)
      if (chain_pair_check(&chains[j], &chain) != 1) fail(CNT_TXT_CONTOURS_CROSS);
    if (!result) break;
    const int e = cnt_area_sign(&chain);
    if (e != 1 && e != -1) {
      fail(CNT_TXT_NO_AREA);
    } else if (i == 0) {
      // The first contour sets the direction and is not turned itself. If it runs clockwise (-1),
      // a later one with -1 is reversed when orient is set and accepted as it is otherwise.
      outer = e;
    } else if (orient && e == outer && !cnt_reverse_contour(c, i)) {
      fail(CNT_TXT_NOT_REVERSED);
    }
  }
  for (BARR& chain : chains) barr_free(&chain);
  if (result && !region)
    c->flags = static_cast<std::uint16_t>(clean ? c->flags | CNT_CHECKED : c->flags & ~CNT_CHECKED);
  return result;
}
