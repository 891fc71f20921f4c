/*
 * Turns parameterised curves into point lists whose chords follow the curve closely. curve_sample
 * cuts each span between breaks into equal parts, and Sampler halves a part until its quarter
 * points lie near enough to the chord. Spline records and runs of Bézier pieces each bring a point
 * function and their breaks to that one rule. The spline walk first collects all its points into
 * the shared walk and then hands them out, so spline_sample_next needs a successful
 * spline_sample_begin for the same record before it.
 */
#include "geom/curves/curve_sample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxHalvings = 16;

struct Sampler {
  CurvePointFn point;
  const void* curve;
  double step;
  CurveSampleSink sink;
  void* context;

  // Emits the samples after a (at t0) up to and including b (at t1).
  bool interval(double t0, const D_POINT& a, double t1, const D_POINT& b, int depth, int end_kind) {
    if (depth < kMaxHalvings) {
      // Quarter points as well as the middle: an S-shaped interval can pass
      // its chord's middle and still stray from it.
      D_POINT q[3];
      bool far = false;
      for (int k = 0; k < 3; ++k) {
        point(curve, t0 + (t1 - t0) * (k + 1) / 4, &q[k]);
        if (vec3_segment_distance(&q[k], &a, &b) > step) far = true;
      }
      if (far) {
        // The middle parameter is that of q[1], so both halves reuse that point. The right half
        // ends at b and takes end_kind; the left one ends inside and gets kind 1.
        const double tm = (t0 + t1) / 2;
        return interval(t0, a, tm, q[1], depth + 1, 1) && interval(tm, q[1], t1, b, depth + 1, end_kind);
      }
    }
    // Only b is emitted, since a already went out as the end of the interval before or as the very
    // first sample.
    return sink(&b, end_kind, context) != 0;
  }
};

}  // namespace

int curve_sample(CurvePointFn point, const void* curve, const double* breaks, int break_count, int min_parts,
                 double step, CurveSampleSink sink, void* context) {
  if (break_count < 2) return 0;
  // A step of zero, below zero or NaN takes the shared step, and 0.2 when that one is not positive
  // either.
  if (!(step > 0)) step = curves_state.curve_sample_step > 0 ? curves_state.curve_sample_step : 0.2;
  if (min_parts < 1) min_parts = 1;
  Sampler s{point, curve, step, sink, context};
  D_POINT a;
  point(curve, breaks[0], &a);
  if (!sink(&a, 2, context)) return 0;
  for (int i = 1; i < break_count; ++i) {
    const double t0 = breaks[i - 1], t1 = breaks[i];
    for (int k = 1; k <= min_parts; ++k) {
      // The last part takes t1 itself, so rounding cannot move a break and neighbouring spans meet
      // at exactly the same parameter.
      const double tb = k == min_parts ? t1 : t0 + (t1 - t0) * k / min_parts;
      const double ta = t0 + (t1 - t0) * (k - 1) / min_parts;
      D_POINT b;
      point(curve, tb, &b);
      if (!s.interval(ta, a, tb, b, 0, k == min_parts ? 2 : 1)) return 0;
      a = b;
    }
  }
  return 1;
}

// The spline walk.
namespace {

struct SplineWalk {
  std::vector<D_POINT> points;
  std::size_t next = 0;
  const SPLINE* record = nullptr;
};
SplineWalk walk;

void spline_point(const void* curve, double t, D_POINT* out) {
  double p[3];
  curve_point_at(static_cast<const SPLINE*>(curve), t, p, 0);
  *out = {p[0], p[1], p[2]};
}

}  // namespace

int curve_sample_collect(const D_POINT* p, int, void* points) {
  static_cast<std::vector<D_POINT>*>(points)->push_back(*p);
  return 1;
}

int spline_sample_begin(const SPLINE* s, double step, int reverse, D_POINT* first) {
  walk = SplineWalk{};
  double probe[3];
  if (!s || !curve_point_at(s, 0, probe, 0)) return 0;
  // Knot values inside 0..1 are where the pieces of the curve meet.
  std::vector<double> breaks{0.0};
  if (s->knots && s->knot_count > 0)
    for (int i = 0; i < s->knot_count; ++i) {
      const double k = s->knots[i];
      // Repeated and end knots drop out: 0, 0, 0, 0.5, 0.5, 1, 1, 1 gives the breaks 0, 0.5, 1.
      if (k > breaks.back() + geo_angle_tolerance && k < 1 - geo_angle_tolerance) breaks.push_back(k);
    }
  breaks.push_back(1.0);
  const int parts = std::max<int>(2, s->degree);
  if (!curve_sample(spline_point, s, breaks.data(), static_cast<int>(breaks.size()), parts, step, curve_sample_collect,
                    &walk.points))
    return 0;
  if (reverse) std::reverse(walk.points.begin(), walk.points.end());
  walk.record = s;
  // The walk goes on from index 1, as the caller already gets the front point through first.
  walk.next = 1;
  *first = walk.points.front();
  return 1;
}

int spline_sample_next(const SPLINE* s, D_POINT* out) {
  if (s != walk.record || walk.next >= walk.points.size()) return 0;
  *out = walk.points[walk.next++];
  return 1;
}

void bezier_piece_point(const BEZIER_PIECE* piece, double t, D_POINT* out) {
  // De Casteljau on the homogeneous points.
  HPOINT h[BEZIER_MAX_POINTS];
  const int n = std::clamp<int>(piece->degree, 0, BEZIER_MAX_POINTS - 1);
  for (int i = 0; i <= n; ++i) {
    const HPOINT& p = piece->points[i];
    h[i] = {p.x * p.w, p.y * p.w, p.z * p.w, p.w};
  }
  for (int r = 1; r <= n; ++r)
    for (int i = 0; i <= n - r; ++i) {
      // Going up in i reads h[i + 1] before this round overwrites it, so one array is enough.
      h[i].x += (h[i + 1].x - h[i].x) * t;
      h[i].y += (h[i + 1].y - h[i].y) * t;
      h[i].z += (h[i + 1].z - h[i].z) * t;
      h[i].w += (h[i + 1].w - h[i].w) * t;
    }
  hpoint_to_point(&h[0], out, nullptr);
}

namespace {

// A run of pieces as one curve: piece k covers k/count .. (k+1)/count.
struct Run {
  const BARR* pieces;
  int count;
};

void run_point(const void* curve, double t, D_POINT* out) {
  const auto* run = static_cast<const Run*>(curve);
  // With 3 pieces t = 0.5 gives u = 1.5, so piece 1 at 0.5; t = 1 gives u = 3, which the clamps
  // turn into the last piece at 1.
  const double u = t * run->count;
  int k = std::clamp(static_cast<int>(std::floor(u)), 0, run->count - 1);
  const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(run->pieces, k));
  bezier_piece_point(piece, std::clamp(u - k, 0.0, 1.0), out);
}

}  // namespace

int bezier_run_sample(const BARR* run, double step, CurveSampleSink sink, void* context) {
  if (!run || run->count < 1) return 0;
  int parts = 2;
  for (std::int32_t i = 0; i < run->count; ++i) {
    const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(run, i));
    // Checked for every piece before sampling starts, because run_point uses the pieces without a
    // test.
    if (!piece || piece->degree < 1 || piece->degree >= BEZIER_MAX_POINTS) return 0;
    parts = std::max<int>(parts, piece->degree);
  }
  const Run r{run, run->count};
  std::vector<double> breaks(static_cast<std::size_t>(run->count) + 1);
  for (int i = 0; i <= run->count; ++i) breaks[static_cast<std::size_t>(i)] = static_cast<double>(i) / run->count;
  breaks.back() = 1.0;
  return curve_sample(run_point, &r, breaks.data(), static_cast<int>(breaks.size()), parts, step, sink, context);
}
