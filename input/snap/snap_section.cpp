// The crossings of two object trees for the section snap. Lines, circles and
// arcs meet exactly (the pairwise intersections); a pair with a spline, or
// with a curved piece of a polyline's contour, is found on chords of both
// curves and then settled on the curves themselves.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/intersect.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_entity.h"
#include "input/select/nearest.h"
#include "input/snap/osnap.h"

namespace {

// Two object trees are flattened into lists of curves, and each curve of one list is tried against
// each of the other. Pairs whose stored data is already in world coordinates go to
// geo_intersect_pair. For other pairs, sampled_crossings finds close chords and settle refines
// each candidate on the curves. Both routes append to one list of points, and the answer is picked
// from it only after the last pair, so the nearest crossing is nearest over the whole of both
// trees.
constexpr int kSectionNoCross = 13154;

// A curve of a tree, evaluated on 0..1 in world coordinates.
struct SectionCurve {
  int kind = 0;  // OT_LINE, OT_CIRCLE, OT_ARC: exact; OT_SPLINE: any other curve
  // For a circle only the CIRCLE_DATA base of arc is filled. The address of the union is passed on
  // together with kind, so kind must match the member that was written.
  union {
    LINE_DATA line;
    ARC_DATA arc;
  } exact{};
  // The parametric form of every kind.
  ARC_EVAL arc_eval{};
  // Curves are copied into vectors; the copies share one spline, which is freed with the last of
  // them.
  std::shared_ptr<SPLINE> spline;
  BEZIER_PIECE bezier{};
  int is_bezier = 0;
  int placed = 0;  // placement maps the plane curve into space
  MAT4 placement{};
  // Number of chords used by sampled_crossings; one is enough for a line, which is its own chord.
  int samples = 1;

  D_POINT at(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    D_POINT p{};
    switch (kind) {
      case OT_LINE: vec3_lerp(&exact.line.start, &exact.line.end, t, &p); break;
      case OT_CIRCLE:
      case OT_ARC: arc_point_at(&arc_eval, t, &p); break;
      default:
        if (is_bezier) {
          bezier_piece_point(&bezier, t, &p);
        } else {
          double v[3];
          curve_point_at(spline.get(), t, v, 0);
          p = {v[0], v[1], v[2]};
        }
        break;
    }
    if (placed) {
      D_POINT q;
      mat4_xform_point(&placement, &p, &q);
      p = q;
    }
    return p;
  }
};

// For OT_ARC, data must point to a whole ARC_DATA, since it is cast down to one. A curve whose
// frame cannot be built is left out and the search goes on with the rest.
bool add_circle_like(int kind, const CIRCLE_DATA* data, const MAT4* placement, std::vector<SectionCurve>& out) {
  SectionCurve c;
  c.kind = kind;
  if (kind == OT_ARC)
    c.exact.arc = *static_cast<const ARC_DATA*>(data);
  else
    static_cast<CIRCLE_DATA&>(c.exact.arc) = *data;
  if (arc_local_matrix(&c.arc_eval, data, kind == OT_ARC ? 1 : 0, 1) < 0) return false;
  c.samples = 64;
  if (placement) {
    // A contour's arc lies in its plane: it is settled as a parametric curve.
    c.placement = *placement;
    // With placed set, exact still holds plane coordinates, so exact_kind must refuse this curve;
    // only at() gives its world points.
    c.placed = 1;
  }
  out.push_back(c);
  return true;
}

void add_spline(const SPLINE_DATA* data, std::vector<SectionCurve>& out) {
  // The deleter releases the spline's contents before the object itself, and also runs on the
  // early return when the conversion fails.
  auto s = std::shared_ptr<SPLINE>(new SPLINE{}, [](SPLINE* p) {
    spline_free(p);
    delete p;
  });
  if (!spline_from_object_data(data, s.get())) return;
  SectionCurve c;
  c.kind = OT_SPLINE;
  c.spline = s;
  // Sixteen chords per control or fit point, whichever are more, within limits: 10 points give
  // 160, 3 give 64 rather than 48, and 200 give 2048 rather than 3200.
  c.samples = std::clamp(16 * std::max<int>(s->ctrl_count, s->fit_count), 64, 2048);
  out.push_back(c);
}

void add_contour(const CONTOUR* contour, std::vector<SectionCurve>& out) {
  for (std::int32_t i = 0; contour->points && i < contour->contour_count; ++i) {
    std::int32_t cursor = 0;
    while (cursor >= 0) {
      CNT_PRIM p{};
      if (!cnt_next_element_args(contour, &p, i, &cursor)) break;
      if (p.kind == CNTP_LINE) {
        SectionCurve c;
        c.kind = OT_LINE;
        // A straight piece stays straight under the placement, so its ends are moved to world
        // coordinates here and the line still counts as exact.
        mat4_xform_point(&contour->placement, &p.g.line.start, &c.exact.line.start);
        mat4_xform_point(&contour->placement, &p.g.line.end, &c.exact.line.end);
        out.push_back(c);
      } else if (p.kind == CNTP_ARC) {
        ARC_DATA a;
        if (arc_from_3points(&p.g.arc[0], &p.g.arc[1], &p.g.arc[2], &a)) add_circle_like(OT_ARC, &a, &contour->placement, out);
      } else if (p.kind == CNTP_CIRCLE) {
        const CIRCLE_DATA c{p.g.circle.radius, {0, 0, 1}, p.g.circle.centre};
        add_circle_like(OT_CIRCLE, &c, &contour->placement, out);
      } else if (p.kind == CNTP_SPLINE) {
        for (std::int32_t k = 0; k < p.g.spline.pieces.count; ++k) {
          SectionCurve c;
          c.kind = OT_SPLINE;
          c.is_bezier = 1;
          // The piece is copied by value because cntprim_free is called on p at the end of this
          // pass.
          c.bezier = *static_cast<const BEZIER_PIECE*>(barr_at(&p.g.spline.pieces, k));
          c.placement = contour->placement;
          c.placed = 1;
          c.samples = 32;
          out.push_back(c);
        }
      }
      cntprim_free(&p);
    }
  }
}

// Appends the curves of the object, or of its members recursively. A null object adds nothing, and
// the depth limit ends the descent in very deep or cyclic nesting.
void collect_curves(ENT_HEADER* object, std::vector<SectionCurve>& out, int depth) {
  if (!object || depth > 32) return;
  switch (object->type) {
    case OT_LINE: {
      SectionCurve c;
      c.kind = OT_LINE;
      c.exact.line = *ent_data_as<LINE_DATA>(object);
      out.push_back(c);
      return;
    }
    case OT_CIRCLE:
    case OT_ARC: add_circle_like(object->type, ent_data_as<CIRCLE_DATA>(object), nullptr, out); return;
    case OT_SPLINE: add_spline(ent_data_as<SPLINE_DATA>(object), out); return;
    case OT_POLYLINE: add_contour(ent_data_as<CONTOUR>(object), out); return;
    default: break;
  }
  if (ENT_LIST* members = omod_member_list(object))
    for (ENT_HEADER* e = members->first; e;) {
      collect_curves(e, out, depth + 1);
      ENT_HEADER* next = nullptr;
      lst_next(e, &next);
      e = next;
    }
}

// Relies on the line, circle and arc type ids lying in one range with no other curve type between
// them.
bool exact_kind(const SectionCurve& c) { return !c.placed && c.kind >= OT_LINE && c.kind <= OT_ARC; }

// The parameters of the closest points of two segments p0-p1 and q0-q1.
double segment_closest(const D_POINT& p0, const D_POINT& p1, const D_POINT& q0, const D_POINT& q1, double* s,
                       double* u) {
  D_POINT d1, d2, r;
  vec3_sub(&p1, &p0, &d1);
  vec3_sub(&q1, &q0, &d2);
  vec3_sub(&p0, &q0, &r);
  const double a = vec3_dot(&d1, &d1), e = vec3_dot(&d2, &d2), f = vec3_dot(&d2, &r);
  double sc = 0, uc = 0;
  if (a <= 0 && e <= 0) {
    sc = uc = 0;
  } else if (a <= 0) {
    uc = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = vec3_dot(&d1, &r);
    if (e <= 0) {
      sc = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = vec3_dot(&d1, &d2), den = a * e - b * b;
      // Parallel segments have den 0 and no single closest pair, so the start of the first one is
      // taken and u follows from it.
      sc = den > 0 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0;
      uc = (b * sc + f) / e;
      // When u leaves its segment it is pinned to that end and s is solved again for the end
      // point. For (0,0)-(4,0) and (1,1)-(2,2), s is first 0 and u -1; u becomes 0 and s 4/16 =
      // 0.25, giving the point (1,0) at distance 1.
      if (uc < 0) {
        uc = 0;
        sc = std::clamp(-c / a, 0.0, 1.0);
      } else if (uc > 1) {
        uc = 1;
        sc = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  *s = sc;
  *u = uc;
  D_POINT x, y;
  vec3_lerp(&p0, &p1, sc, &x);
  vec3_lerp(&q0, &q1, uc, &y);
  return vec3_distance(&x, &y);
}

// Settles a crossing near (t, u) on both curves (Gauss-Newton on the gap
// between them); true with the point when the curves meet there.
bool settle(const SectionCurve& a, const SectionCurve& b, double t, double u, D_POINT* out) {
  const double h = 1e-7;
  for (int it = 0; it < 40; ++it) {
    const D_POINT pa = a.at(t), pb = b.at(u);
    D_POINT f;
    vec3_sub(&pa, &pb, &f);
    if (std::sqrt(vec3_dot(&f, &f)) < geo_tolerance * 1e-3) break;
    // At the end of the range the step goes backwards, because at() clamps its parameter and a
    // forward step would give a zero difference.
    const double ta = t + h <= 1 ? t + h : t - h, ub = u + h <= 1 ? u + h : u - h;
    D_POINT da, db;
    const D_POINT pa2 = a.at(ta), pb2 = b.at(ub);
    vec3_sub(&pa2, &pa, &da);
    vec3_sub(&pb2, &pb, &db);
    // The gap is a minus b, so its derivative by u is b's tangent negated.
    const double ka = 1 / (ta - t), kb = -1 / (ub - u);
    da = {da.x * ka, da.y * ka, da.z * ka};
    db = {db.x * kb, db.y * kb, db.z * kb};
    const double m11 = vec3_dot(&da, &da), m12 = vec3_dot(&da, &db), m22 = vec3_dot(&db, &db);
    const double r1 = -vec3_dot(&da, &f), r2 = -vec3_dot(&db, &f);
    const double det = m11 * m22 - m12 * m12;
    // Parallel tangents or a vanishing derivative leave no unique step. The negated test also
    // stops on a NaN; the point reached so far is still judged below.
    if (!(std::fabs(det) > 1e-30)) break;
    // Cramer's rule on the 2x2 normal equations; clamping keeps the solution on the curves and not
    // on their extensions.
    t = std::clamp(t + (r1 * m22 - r2 * m12) / det, 0.0, 1.0);
    u = std::clamp(u + (m11 * r2 - m12 * r1) / det, 0.0, 1.0);
  }
  const D_POINT pa = a.at(t), pb = b.at(u);
  // Wider than the loop's own stopping gap, so a touch where the iteration converged slowly or
  // broke off can still be accepted.
  if (vec3_distance(&pa, &pb) > geo_tolerance * 10) return false;
  vec3_lerp(&pa, &pb, 0.5, out);
  return true;
}

// Adds the crossings of one pair to points, which may already hold those of earlier pairs. Each
// pair of chords is compared, so the cost grows with the product of the two sample counts.
void sampled_crossings(const SectionCurve& a, const SectionCurve& b, std::vector<D_POINT>& points) {
  std::vector<D_POINT> sa(static_cast<std::size_t>(a.samples) + 1), sb(static_cast<std::size_t>(b.samples) + 1);
  for (int i = 0; i <= a.samples; ++i) sa[static_cast<std::size_t>(i)] = a.at(static_cast<double>(i) / a.samples);
  for (int j = 0; j <= b.samples; ++j) sb[static_cast<std::size_t>(j)] = b.at(static_cast<double>(j) / b.samples);
  for (int i = 0; i < a.samples; ++i) {
    const D_POINT& p0 = sa[static_cast<std::size_t>(i)];
    const D_POINT& p1 = sa[static_cast<std::size_t>(i) + 1];
    const double la = vec3_distance(&p0, &p1);
    for (int j = 0; j < b.samples; ++j) {
      const D_POINT& q0 = sb[static_cast<std::size_t>(j)];
      const D_POINT& q1 = sb[static_cast<std::size_t>(j) + 1];
      // A chord strays from its curve by a fraction of its length; the
      // crossing is looked for only where the chords come that close.
      const double slack = 0.25 * std::max(la, vec3_distance(&q0, &q1)) + geo_tolerance;
      double s, u;
      // Chords of length 2 and 4 pass when they come within 1 plus the tolerance; this only
      // selects starting values, and settle decides.
      if (segment_closest(p0, p1, q0, q1, &s, &u) > slack) continue;
      D_POINT found;
      // Turns a place on a chord into a curve parameter: chord 16 of 64 at s = 0.5 starts at 16.5
      // / 64, about 0.258.
      if (!settle(a, b, (i + s) / a.samples, (j + u) / b.samples, &found)) continue;
      // Neighbouring chords often settle on the same crossing, so a point within ten tolerances of
      // a known one is dropped.
      const bool known = std::any_of(points.begin(), points.end(), [&](const D_POINT& q) {
        return vec3_distance(&q, &found) < geo_tolerance * 10;
      });
      if (!known) points.push_back(found);
    }
  }
}

}  // namespace

// Returns out, or null with geo_error set and *out untouched when nothing meets. Without a point
// to measure from, the first crossing found is taken, which depends on the order of the trees.
D_POINT* obj_collect_section_points(ENT_HEADER* a, ENT_HEADER* b, const D_POINT* point, D_POINT* out) {
  std::vector<SectionCurve> ca, cb;
  collect_curves(a, ca, 0);
  collect_curves(b, cb, 0);
  std::vector<D_POINT> points;
  for (const SectionCurve& x : ca)
    for (const SectionCurve& y : cb) {
      if (exact_kind(x) && exact_kind(y)) {
        D_POINT found[2];
        std::int16_t count = 0;
        if (geo_intersect_pair(x.kind, &x.exact, 1, y.kind, &y.exact, 1, found, &count))
          for (int i = 0; i < count; ++i) points.push_back(found[i]);
      } else {
        sampled_crossings(x, y, points);
      }
    }
  if (points.empty()) {
    geo_error = kSectionNoCross;
    return nullptr;
  }
  *out = points[static_cast<std::size_t>(point ? pts_nearest_index(point, points.data(), static_cast<int>(points.size()))
                                                : 0)];
  return out;
}
