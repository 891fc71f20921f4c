/*
 * Tests whether a chain of points crosses itself or another chain, answering 0 for a failure or a
 * user break, 1 for no crossing and 2 for a crossing. The chains are loaded into segments with
 * boxes, and pair_test classifies two segments by box, then by intersection, then by overlap if
 * they are collinear. For long chains a grid narrows the pairs of the self test, but they are
 * still tried in ascending order, so the first decisive pair is the same as in the full search.
 */
#include "geom/curves/chain_cross.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// The box is stored as minimum and maximum corner, computed once because each segment takes part
// in many pairs.
struct Segment {
  LINE_DATA s;
  D_POINT box[2];
};

// The chain's segments; repeated points give no segment of their own.
bool load(const BARR* chain, std::vector<Segment>* out) {
  out->clear();
  // An absent or empty chain is not a failure: it gives no segments, and the tests then answer 1.
  if (!chain || chain->count < 1) return true;
  D_POINT last, p;
  if (!chain_point_at(chain, 0, &last) || !vec3_is_finite(&last)) return false;
  for (std::int32_t i = 1; i < chain->count; ++i) {
    if (!chain_point_at(chain, i, &p) || !vec3_is_finite(&p)) return false;
    // Compared with the last point kept, not the previous one read, so a run of tiny steps adds up
    // until it exceeds the tolerance and the segments stay joined end to end.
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

// The values 0, 1 and -1 must match the answers of collinear_overlap_kind, which pair_test casts
// to this type.
enum PairAnswer { kApart = 0, kTouch = 1, kOverlap = -1, kFailed = 2 };

PairAnswer pair_test(const Segment& a, const Segment& b) {
  if (bbox_disjoint(a.box, b.box)) return kApart;
  // Reset before the call, so that a collinear code left by an earlier pair is not taken for this
  // one.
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
    // Uses the first axis with enough extent, so p must lie on the segment's line. From (0, 0, 0)
    // to (0, 4, 0) the point (0, 1, 0) skips x and gives 0.25 from y. A segment shorter than the
    // tolerance on all axes gives 0.
    if (std::fabs(extent) > geo_tolerance) return (vec3_coord(p, k) - vec3_coord(start, k)) / extent;
  }
  return 0;
}

int collinear_overlap_kind(const LINE_DATA* a, const LINE_DATA* b) {
  const double e = geo_tolerance;
  // Points within tolerance of an end snap to exactly 0 or 1, which is what makes the equality
  // tests below reliable.
  auto position = [&](const D_POINT* q) {
    if (vec3_equal_tol(q, &a->start, e)) return 0.0;
    if (vec3_equal_tol(q, &a->end, e)) return 1.0;
    return segment_param(&a->start, &a->end, q);
  };
  // Both ends of b are measured along a, and b may run either way. With a from 0 to 4, b from 4 to
  // 6 gives 1 and 1.5, a touch; b from 3 to 6 gives 0.75 and 1.5, an overlap.
  const double t0 = position(&b->start), t1 = position(&b->end);
  if (t0 > 1 && t1 > 1) return 0;
  if (t0 < 0) {
    if (t1 < 0) return 0;
    if (t1 == 0) return 1;
  }
  if ((t1 < 0 && t0 == 0) || (t0 > 1 && t1 == 1) || (t1 > 1 && t0 == 1)) return 1;
  return -1;
}

namespace {

// Below this many segments every pair is tried; above it the pairs come from
// a grid of the segments' plane boxes.
constexpr std::int64_t kChainGridFrom = 64;

// The segments by the cells of a uniform grid over their boxes (grown by the
// tolerance) in x and y. Two segments whose boxes are not disjoint share a
// cell, so the pairs of a segment that can meet are among its cells' others.
class ChainSegmentGrid {
 public:
  explicit ChainSegmentGrid(const std::vector<Segment>& seg) {
    const double e = geo_tolerance;
    x0_ = y0_ = HUGE_VAL;
    double x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const Segment& g : seg) {
      x0_ = std::fmin(x0_, g.box[0].x - e);
      y0_ = std::fmin(y0_, g.box[0].y - e);
      x1 = std::fmax(x1, g.box[1].x + e);
      y1 = std::fmax(y1, g.box[1].y + e);
    }
    // About the square root of the count per side, so roughly one cell per segment: 64 segments
    // give 8 by 8 cells.
    side_ = static_cast<std::int32_t>(
        std::clamp(std::sqrt(static_cast<double>(seg.size())), 1.0, 1024.0));
    // The lower bound keeps the division in cell() away from zero when the extent vanishes.
    w_ = std::fmax((x1 - x0_) / side_, 1e-300);
    h_ = std::fmax((y1 - y0_) / side_, 1e-300);
    first_.assign(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_) + 1, 0);
    // First pass: counts go one place up, so the running sum turns first_[c] and first_[c + 1]
    // into the start and end of cell c in ids_.
    for (const Segment& g : seg) visit(g, [&](std::size_t c) { ++first_[c + 1]; });
    for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
    // Long segments across many cells: no better than every pair.
    if (first_.back() > 16 * seg.size() + 1024) return;
    usable_ = true;
    ids_.resize(first_.back());
    // Second pass: fill holds the next free place of each cell. Segments are entered by rising
    // index, which leaves each cell sorted as later() needs.
    std::vector<std::size_t> fill(first_.begin(), first_.end() - 1);
    for (std::size_t k = 0; k < seg.size(); ++k)
      visit(seg[k], [&](std::size_t c) { ids_[fill[c]++] = static_cast<std::int32_t>(k); });
  }

  bool usable() const { return usable_; }
  // The segments after i that share a cell with it, ascending.
  void later(const std::vector<Segment>& seg, std::int32_t i, std::vector<std::int32_t>* out) const {
    out->clear();
    visit(seg[static_cast<std::size_t>(i)], [&](std::size_t c) {
      const auto b = ids_.begin() + static_cast<std::ptrdiff_t>(first_[c]);
      const auto e = ids_.begin() + static_cast<std::ptrdiff_t>(first_[c + 1]);
      out->insert(out->end(), std::upper_bound(b, e, i), e);  // each cell's ids ascend
    });
    // Two segments may share several cells, so duplicates are removed; sorting also restores the
    // order of the full search.
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }

 private:
  std::int32_t cell(double v, double o, double size) const {
    const double c = std::floor((v - o) / size);
    // Values beyond the grid go to the border cells, such as the upper edge itself, which divides
    // out to side_. The negated test sends NaN to cell 0.
    return !(c >= 0) ? 0 : c >= side_ ? side_ - 1 : static_cast<std::int32_t>(c);
  }
  template <class F>
  void visit(const Segment& g, F f) const {
    // Building and lookup both go through here, so they grow the boxes alike and agree on the
    // cells.
    const double e = geo_tolerance;
    const std::int32_t cx0 = cell(g.box[0].x - e, x0_, w_), cx1 = cell(g.box[1].x + e, x0_, w_);
    const std::int32_t cy0 = cell(g.box[0].y - e, y0_, h_), cy1 = cell(g.box[1].y + e, y0_, h_);
    for (std::int32_t y = cy0; y <= cy1; ++y)
      for (std::int32_t x = cx0; x <= cx1; ++x)
        f(static_cast<std::size_t>(y) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(x));
  }

  double x0_, y0_, w_ = 1, h_ = 1;
  std::int32_t side_ = 1;
  bool usable_ = false;
  std::vector<std::size_t> first_;
  std::vector<std::int32_t> ids_;
};

}  // namespace

int chain_self_crosses(const BARR* chain, int closed) {
  std::vector<Segment> seg;
  if (!load(chain, &seg)) return 0;
  const std::int64_t n = static_cast<std::int64_t>(seg.size());
  GeoProgressRun progress(CHAIN_TXT_PROGRESS, n * (n - 1) / 2);
  // Pairs whose boxes are disjoint are apart and leave nothing behind, so
  // trying only the others, in the same order, gives the same answer.
  const auto answer = [&](std::int64_t i, std::int64_t j) {
    const PairAnswer r = pair_test(seg[static_cast<std::size_t>(i)], seg[static_cast<std::size_t>(j)]);
    if (r == kFailed) return 0;
    if (r == kOverlap) return 2;
    // Neighbouring segments share a point, and so do the first and last of a closed chain, so a
    // touch there is expected. An overlap is not excused: a chain folding back on itself counts as
    // crossing.
    if (r == kTouch && j != i + 1 && !(closed && i == 0 && j == n - 1)) return 2;
    return 1;
  };
  const auto every_pair = [&] {
    for (std::int64_t i = 0; i + 1 < n; ++i) {
      if (geo_user_break()) {
        msg_show(kBreakText, nullptr, 0);
        return 0;
      }
      for (std::int64_t j = i + 1; j < n; ++j) {
        progress.advance();
        const int r = answer(i, j);
        if (r != 1) return r;
      }
    }
    return 1;
  };
  if (n < kChainGridFrom) return every_pair();
  const ChainSegmentGrid grid(seg);
  if (!grid.usable()) return every_pair();
  std::vector<std::int32_t> near;
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    if (geo_user_break()) {
      msg_show(kBreakText, nullptr, 0);
      return 0;
    }
    grid.later(seg, static_cast<std::int32_t>(i), &near);
    for (const std::int32_t j : near) {
      const int r = answer(i, j);
      if (r != 1) return r;
    }
    // Credits the whole row, skipped pairs included, so the total still reaches n (n - 1) / 2.
    progress.advance_by(n - 1 - i);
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
      // Separate chains have no shared joints to excuse, so even a touch at an end point counts as
      // a crossing.
      if (r != kApart) return 2;
    }
  return 1;
}
