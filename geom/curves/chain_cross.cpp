#include "geom/curves/chain_cross.h"

#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "geom/curves/contour.h"
#include "geom/curves/intersect.h"
#include "geom/kernel/geo_errors.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"

namespace {

constexpr int kBreakText = 13003;

struct Segment {
  LINE_DATA s;
  D_POINT box[2];
};

// The chain's segments; repeated points give no segment of their own.
bool load(const BARR* chain, std::vector<Segment>* out) {
  out->clear();
  if (!chain || chain->count < 1) return true;
  D_POINT last, p;
  if (!chain_point_at(chain, 0, &last) || !vec3_is_finite(&last)) return false;
  for (std::int32_t i = 1; i < chain->count; ++i) {
    if (!chain_point_at(chain, i, &p) || !vec3_is_finite(&p)) return false;
    if (vec3_equal_tol(&p, &last, geo_tolerance)) continue;
    Segment g;
    g.s = {last, p};
    g.box[0] = {std::fmin(last.x, p.x), std::fmin(last.y, p.y), std::fmin(last.z, p.z)};
    g.box[1] = {std::fmax(last.x, p.x), std::fmax(last.y, p.y), std::fmax(last.z, p.z)};
    out->push_back(g);
    last = p;
  }
  return true;
}

enum PairAnswer { kApart = 0, kTouch = 1, kOverlap = -1, kFailed = 2 };

PairAnswer pair_test(const Segment& a, const Segment& b) {
  if (bbox_disjoint(a.box, b.box)) return kApart;
  geo_error = GEO_TXT_NO_INTERSECTION;
  D_POINT x;
  std::int16_t count = 0;
  if (!geo_segments_intersect3d(&a.s, 1, &b.s, 1, &x, &count)) {
    msg_show(TXT_ID_BARE, txt_load(CHAIN_TXT_SEGMENT_FAILED), 0);
    return kFailed;
  }
  if (geo_error == GEO_TXT_COLLINEAR) return static_cast<PairAnswer>(collinear_overlap_kind(&a.s, &b.s));
  return count > 0 ? kTouch : kApart;
}

}  // namespace

int boxes_overlap(const D_POINT* min_a, const D_POINT* max_a, const D_POINT* min_b, const D_POINT* max_b) {
  const D_POINT a[2] = {*min_a, *max_a}, b[2] = {*min_b, *max_b};
  return !bbox_disjoint(a, b);
}

double segment_param(const D_POINT* start, const D_POINT* end, const D_POINT* p) {
  for (int k = 0; k < 3; ++k) {
    const double extent = vec3_coord(end, k) - vec3_coord(start, k);
    if (std::fabs(extent) > geo_tolerance) return (vec3_coord(p, k) - vec3_coord(start, k)) / extent;
  }
  return 0;
}

int collinear_overlap_kind(const LINE_DATA* a, const LINE_DATA* b) {
  const double e = geo_tolerance;
  auto position = [&](const D_POINT* q) {
    if (vec3_equal_tol(q, &a->start, e)) return 0.0;
    if (vec3_equal_tol(q, &a->end, e)) return 1.0;
    return segment_param(&a->start, &a->end, q);
  };
  const double t0 = position(&b->start), t1 = position(&b->end);
  if (t0 > 1 && t1 > 1) return 0;
  if (t0 < 0) {
    if (t1 < 0) return 0;
    if (t1 == 0) return 1;
  }
  if ((t1 < 0 && t0 == 0) || (t0 > 1 && t1 == 1) || (t1 > 1 && t0 == 1)) return 1;
  return -1;
}

int chain_self_crosses(const BARR* chain, int closed) {
  std::vector<Segment> seg;
  if (!load(chain, &seg)) return 0;
  const std::int64_t n = static_cast<std::int64_t>(seg.size());
  GeoProgressRun progress(CHAIN_TXT_PROGRESS, n * (n - 1) / 2);
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    if (geo_user_break()) {
      msg_show(kBreakText, nullptr, 0);
      return 0;
    }
    for (std::int64_t j = i + 1; j < n; ++j) {
      progress.advance();
      const PairAnswer r = pair_test(seg[static_cast<std::size_t>(i)], seg[static_cast<std::size_t>(j)]);
      if (r == kFailed) return 0;
      if (r == kOverlap) return 2;
      if (r == kTouch && j != i + 1 && !(closed && i == 0 && j == n - 1)) return 2;
    }
  }
  return 1;
}

int chains_cross(const BARR* a, const BARR* b) {
  std::vector<Segment> sa, sb;
  if (!load(a, &sa) || !load(b, &sb)) return 0;
  GeoProgressRun progress(CHAIN_TXT_PROGRESS,
                          static_cast<std::int64_t>(sa.size()) * static_cast<std::int64_t>(sb.size()));
  for (const Segment& x : sa)
    for (const Segment& y : sb) {
      progress.advance();
      const PairAnswer r = pair_test(x, y);
      if (r == kFailed) return 0;
      if (r != kApart) return 2;
    }
  return 1;
}
