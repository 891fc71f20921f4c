/*
 * Finds where a spline meets other curves by turning it into chords, testing these for crossings
 * and letting the nearest-point solver turn each crossing into parameters. spline_intersect_object
 * walks the other object with a copy of the walk's method row in which lines, circles, arcs and
 * splines lead to the entry functions here, and these reach the output lists through an XContext
 * in the walk's user slot. Each entry brings its element into the walk's coordinates and calls one
 * of the two cores. The cores append only once their search is complete, so an element whose
 * search fails adds nothing.
 */
#include "geom/model/spline_intersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/curves/curve_nearest.h"
#include "geom/curves/intersect.h"
#include "geom/model/curve_to_spline.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"

namespace {

// The steps a span gets before its length adds more: with 60, a span of 0.5 in parameter is cut
// into 60 + 50 = 110 chords, with 5 into 55. A chord that misses is not cut finer, so with fewer
// steps two close crossings are more easily passed over.
constexpr int SX_LINE_STEPS = 60;
constexpr int SX_CURVE_STEPS = 5;
constexpr int SX_SUB_STEPS = 10;

// A sample of a spline: its parameter and point.
struct Sample {
  double t;
  D_POINT p;
};

// The spans between the fit parameters, each cut into base + 100 D steps;
// the end of a span is its fit point.
std::vector<Sample> sample(const SPLINE* s, int base) {
  std::vector<Sample> out;
  const bool ctrl = (s->flags & SPL_RATIONAL) != 0;
  const int n = ctrl ? s->ctrl_count : s->fit_count;
  // With no samples the cores find nothing, which counts as success and not as a failure.
  if (n < 1 || !s->params || !s->fit_points) return out;
  out.push_back({s->params[0], s->fit_points[0]});
  for (int m = 0; m + 1 < n && m + 1 < s->fit_count; ++m) {
    const double a = s->params[m], b = s->params[m + 1], d = b - a;
    // Repeated parameters leave no span to divide; written this way, the test also drops a NaN.
    if (!(d > 0)) continue;
    const int steps = base + static_cast<int>(100 * d);
    for (int k = 1; k < steps; ++k) {
      const double t = a + d * k / steps;
      double xyz[3];
      curve_point_at(s, t, xyz, 0);
      out.push_back({t, {xyz[0], xyz[1], xyz[2]}});
    }
    out.push_back({b, s->fit_points[m + 1]});
  }
  return out;
}

D_POINT eval(const SPLINE* s, double t) {
  double xyz[3];
  curve_point_at(s, t, xyz, 0);
  return {xyz[0], xyz[1], xyz[2]};
}

// The crossing of two bounded segments: 1 with a hit, 0 for none, -1 when
// the test fails. A chord of no length meets nothing.
int cross(const D_POINT& a0, const D_POINT& a1, const D_POINT& b0, const D_POINT& b1, D_POINT* hit) {
  const double tol = geo_tolerance;
  if (std::max(a0.x, a1.x) + tol < std::min(b0.x, b1.x) || std::max(b0.x, b1.x) + tol < std::min(a0.x, a1.x) ||
      std::max(a0.y, a1.y) + tol < std::min(b0.y, b1.y) || std::max(b0.y, b1.y) + tol < std::min(a0.y, a1.y) ||
      std::max(a0.z, a1.z) + tol < std::min(b0.z, b1.z) || std::max(b0.z, b1.z) + tol < std::min(a0.z, a1.z))
    return 0;
  if (vec3_equal_tol(&a0, &a1, tol) || vec3_equal_tol(&b0, &b1, tol)) return 0;
  const LINE_DATA la{a0, a1}, lb{b0, b1};
  std::int16_t count = 0;
  if (!geo_segments_intersect3d(&la, 1, &lb, 1, hit, &count)) return -1;
  return count > 0 ? 1 : 0;
}

// Parameters are compared as plain numbers, so the start and the end of a closed spline stay two
// hits.
bool listed(const std::vector<double>& found, double t) {
  for (double f : found)
    if (std::fabs(f - t) < geo_angle_tolerance) return true;
  return false;
}

// A null list passes, since second is optional. A list already set up keeps its element size, so
// it must not be reused for the other output kind.
int ensure(BARR* list, int size) { return !list || list->element_size != 0 || barr_init(list, size); }

// Appends the results: the spline's points at the parameters, or the parameters.
int put_results(const SPLINE* s, const std::vector<double>& ts, const std::vector<double>& us, int output, BARR* first,
                BARR* second) {
  if (output == SPLX_POINTS) {
    if (!ensure(first, sizeof(D_POINT))) return 0;
    for (double t : ts) {
      const D_POINT p = eval(s, t);
      if (!barr_append(first, &p)) return 0;
    }
    return 1;
  }
  // The lists are set up even when there is nothing to append, so the caller can read them as
  // empty.
  if (!ensure(first, sizeof(double)) || !ensure(second, sizeof(double))) return 0;
  for (std::size_t i = 0; i < ts.size(); ++i) {
    if (!barr_append(first, &ts[i])) return 0;
    if (second && i < us.size() && !barr_append(second, &us[i])) return 0;
  }
  return 1;
}

// The walk's context.
struct XContext {
  // Borrowed: the record belongs to spline_intersect_object, which frees it after the walk.
  const SPLINE* s;
  int output;
  BARR* first;
  BARR* second;
};
XContext* context_of(OMOD_WALK* walk) { return reinterpret_cast<XContext*>(walk->user[0]); }

// A spline record of a Spline object carried by the walk's transform.
int placed_record(const ENT_HEADER* object, const OMOD_WALK* walk, SPLINE* out) {
  if (!spline_from_object_data(ent_data_as<SPLINE_DATA>(object), out)) return 0;
  if (!walk->transform) return 1;
  for (int i = 0; i < out->ctrl_count; ++i) {
    D_POINT p;
    double w = 1;
    // The matrix acts on the plain point, so the weight is divided out and put back: a stored x of
    // 6 with weight 2 is 3, moved by 1 it is 4, and it is stored as 8.
    hpoint_to_point(&out->ctrl[i], &p, &w);
    mat4_xform_point(walk->transform, &p, &p);
    hpoint_from_point(&out->ctrl[i], &p, w);
  }
  for (int i = 0; i < out->fit_count; ++i) mat4_xform_point(walk->transform, &out->fit_points[i], &out->fit_points[i]);
  // A rational spline is carried by its control points, already moved; any other is computed again
  // from its moved fit points.
  return (out->flags & SPL_RATIONAL) ? 1 : spline_rebuild(out, 1);
}

int entry_line(ENT_HEADER* object, OMOD_WALK* walk) {
  const XContext* x = context_of(walk);
  LINE_DATA l = *ent_data_as<LINE_DATA>(object);
  if (walk->transform) {
    mat4_xform_point(walk->transform, &l.start, &l.start);
    mat4_xform_point(walk->transform, &l.end, &l.end);
  }
  // Nothing goes to second for a line, so in a chain of lines and splines the two parameter lists
  // do not match index by index.
  return spline_x_line(x->s, &l.start, &l.end, x->output, x->first);
}

int entry_spline(ENT_HEADER* object, OMOD_WALK* walk) {
  const XContext* x = context_of(walk);
  // Zeroed, because spline_free runs even when placed_record gave up early.
  SPLINE r{};
  const int ok = placed_record(object, walk, &r) && spline_x_spline(&r, x->s, x->output, x->first, x->second);
  spline_free(&r);
  return ok;
}

// A circle or an arc: through a temporary Spline object of its own.
int entry_conic(ENT_HEADER* object, OMOD_WALK* walk) {
  const XContext* x = context_of(walk);
  ENT_HEADER* temp = nullptr;
  // The temporary is made from the object alone; the walk's transform comes in afterwards, through
  // placed_record.
  if (!curve_to_spline_object(object, &temp)) return 0;
  SPLINE r{};
  const int ok = placed_record(temp, walk, &r) && spline_x_spline(&r, x->s, x->output, x->first, x->second);
  spline_free(&r);
  obj_destroy(temp, nullptr);
  return ok;
}

}  // namespace

int spline_x_line(const SPLINE* s, const D_POINT* h0, const D_POINT* h1, int output, BARR* first) {
  const std::vector<Sample> pts = sample(s, SX_LINE_STEPS);
  const D_POINT seg[2] = {*h0, *h1};
  const double len = vec3_distance(h0, h1);
  const double whole[2] = {0, 1};
  std::vector<double> found;
  for (std::size_t k = 1; k < pts.size(); ++k) {
    D_POINT hit;
    const int r = cross(pts[k - 1].p, pts[k].p, *h0, *h1, &hit);
    if (r < 0) return 0;
    if (r == 0) continue;
    // Finer: a tenth of the step at a time, the last ending at the step's end.
    const double a = pts[k - 1].t, b = pts[k].t;
    // For a step from 0.2 to 0.3 the pieces are 0.01 long. One coarse chord can give several hits
    // here, or none when the finer chords miss.
    D_POINT prev = pts[k - 1].p;
    for (int j = 1; j <= SX_SUB_STEPS; ++j) {
      const double t0 = a + (b - a) * (j - 1) / SX_SUB_STEPS;
      const D_POINT next = j == SX_SUB_STEPS ? pts[k].p : eval(s, a + (b - a) * j / SX_SUB_STEPS);
      D_POINT sub;
      const int rs = cross(prev, next, *h0, *h1, &sub);
      prev = next;
      if (rs < 0) return 0;
      if (rs == 0) continue;
      double t = t0, d = 0;
      curve_nearest_to_point(s, &sub, &t, &d);
      // The hit's place along the segment as a fraction, the solver's first guess: 4 from the
      // start of a segment 10 long gives 0.4.
      const double u = len > 0 ? vec3_distance(&sub, h0) / len : 0;
      curve_nearest_to_segment(s, seg, &t, u, whole, &d);
      // Two neighbouring pieces that touch the segment at their common point both report it; the
      // list keeps it once.
      if (t >= 0 && !listed(found, t)) found.push_back(t);
    }
  }
  return put_results(s, found, {}, output, first, nullptr);
}

int spline_x_spline(const SPLINE* r, const SPLINE* s, int output, BARR* first, BARR* second) {
  const std::vector<Sample> ps = sample(s, SX_CURVE_STEPS), pr = sample(r, SX_CURVE_STEPS);
  const double whole[2] = {0, 1};
  // Boxes of runs of chords, so that runs far apart are passed over whole;
  // the chords inside are tested as ever.
  constexpr std::size_t kRun = 8;
  struct Box {
    D_POINT lo, hi;
  };
  const auto boxes = [](const std::vector<Sample>& v) {
    std::vector<Box> out;
    for (std::size_t a = 1; a < v.size(); a += kRun) {
      Box b{{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN}, {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
      // Starting one sample early gets both ends of the run's first chord into the box: the first
      // run takes samples 0 to 8, the next 8 to 16.
      for (std::size_t k = a - 1; k < std::min(v.size(), a + kRun); ++k) vec3_bbox_extend(&v[k].p, &b.lo, &b.hi);
      out.push_back(b);
    }
    return out;
  };
  const std::vector<Box> bs = boxes(ps), br = boxes(pr);
  const double tol = geo_tolerance;
  // The same tolerance as in cross, so a run passed over holds no pair that cross would have
  // accepted.
  const auto apart = [tol](const Box& a, const Box& b) {
    return a.hi.x + tol < b.lo.x || b.hi.x + tol < a.lo.x || a.hi.y + tol < b.lo.y || b.hi.y + tol < a.lo.y ||
           a.hi.z + tol < b.lo.z || b.hi.z + tol < a.lo.z;
  };
  std::vector<double> ts, us;
  for (std::size_t i = 1; i < ps.size(); ++i) {
    const Box& own = bs[(i - 1) / kRun];
    for (std::size_t j = 1; j < pr.size(); ++j) {
      if ((j - 1) % kRun == 0 && apart(own, br[(j - 1) / kRun])) {
        // Together with the loop's own step this lands on the next run's first chord: from 9 to
        // 16, then 17.
        j += kRun - 1;
        continue;
      }
      D_POINT hit;
      const int c = cross(ps[i - 1].p, ps[i].p, pr[j - 1].p, pr[j].p, &hit);
      if (c < 0) return 0;
      if (c == 0) continue;
      // There is no finer cut here: the starts of the two chords are the solver's first guesses.
      double t = ps[i - 1].t, u = pr[j - 1].t, d = 0;
      curve_nearest_between_curves(s, r, &t, &u, whole, whole, &d);
      // Only the parameter on s decides, so if r passes twice through one point of s, the first u
      // alone is kept. Skipping both pushes keeps ts and us in step.
      if (listed(ts, t)) continue;
      ts.push_back(t);
      us.push_back(u);
    }
  }
  return put_results(s, ts, us, output, first, second);
}

int spline_intersect_object(ENT_HEADER* spline, ENT_HEADER* other, int output, BARR* first, BARR* second) {
  const OmodCell* walk_row = omod_method_row(omod_ops.omod_op_walk);
  if (!spline || spline->type != OT_SPLINE || !other || !walk_row) return 0;
  SPLINE s{};
  if (!spline_from_object_data(ent_data_as<SPLINE_DATA>(spline), &s)) return 0;
  // A copy, so that the shared method table stays as it is; it has to outlive the walk, which
  // reads it through w.row.
  std::vector<OmodCell> row(walk_row, walk_row + omod_table.type_count);
  row[OT_LINE] = omod_cell(&entry_line);
  row[OT_CIRCLE] = omod_cell(&entry_conic);
  row[OT_ARC] = omod_cell(&entry_conic);
  row[OT_SPLINE] = omod_cell(&entry_spline);
  XContext x{&s, output, first, second};
  OMOD_WALK w;
  omod_walk_init(&w);
  w.row = row.data();
  w.user[0] = reinterpret_cast<std::intptr_t>(&x);
  const int r = omod_walk_object(other, &w);
  spline_free(&s);
  return r == 1 ? 1 : 0;
}
