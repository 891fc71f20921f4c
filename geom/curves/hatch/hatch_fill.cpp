/*
 * Sweeps each line family of a hatch pattern over the boundary edges and reports the visible
 * pieces. hatch_fill decodes the record family by family; hatch_family turns the edges into a
 * frame where the family's lines are horizontal and keeps a list of live edges while y rises. The
 * sorted crossings of each line go to hatch_emit_line, which pairs them and lays the dashes, and
 * hatch_back_segment rotates each piece back before calling the user's callback. A 0 from that
 * callback travels up through all these levels and ends the hatch.
 */
#include "geom/curves/hatch/hatch_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/kernel/vec.h"

namespace {

constexpr double kHatchFar = 1e35;

// An edge live between its lower and upper end, its x found directly on
// every line (no accumulated step).
struct HatchCrossing {
  // A dead slot is kept and reused for the next edge that starts, so the list grows only when no
  // slot is free.
  bool dead;
  double x1, y1, slope, ymax;
  double x;
};

// Assembling the value from the last byte down makes the first byte the least significant whatever
// the host's byte order, and p needs no alignment.
double hatch_read_double(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int k = 7; k >= 0; --k) bits = (bits << 8) | p[k];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The family's frame: rotation by -base, translation by -origin, rotation
// by -angle; and back.
struct HatchFrame {
  // Cosine and sine of the base angle and of the family angle, then the origin. With base 0, angle
  // 90 degrees and origin (1, 0), the point (1, 5) maps to (5, 0), so a vertical hatch line
  // becomes horizontal.
  double cb, sb, ca, sa, ox, oy;
  void to_frame(double x, double y, double* fx, double* fy) const {
    const double rx = cb * x + sb * y - ox, ry = -sb * x + cb * y - oy;
    *fx = ca * rx + sa * ry;
    *fy = -sa * rx + ca * ry;
  }
  void from_frame(double fx, double fy, double* x, double* y) const {
    const double rx = ca * fx - sa * fy + ox, ry = sa * fx + ca * fy + oy;
    *x = cb * rx - sb * ry;
    *y = sb * rx + cb * ry;
  }
};

// Carries the frame and the caller's callback through the single user pointer. It borrows all
// three, and lives only as long as the hatch_family call that made it.
struct HatchBack {
  const HatchFrame* frame;
  HatchSegmentFn segment;
  void* user;
};

int hatch_back_segment(double x1, double y1, double x2, double y2, void* user) {
  const auto* b = static_cast<const HatchBack*>(user);
  double a1, b1, a2, b2;
  b->frame->from_frame(x1, y1, &a1, &b1);
  b->frame->from_frame(x2, y2, &a2, &b2);
  return b->segment(a1, b1, a2, b2, b->user);
}

// One family swept across the edges; 0 when the callback stopped.
int hatch_family(const std::vector<HATCH_EDGE>& plane_edges, const double* v, int n, double base_angle,
                 HatchSegmentFn segment, void* user) {
  const double ox = v[1], oy = v[2];
  double sx = v[3], t = v[4];
  // Negating both offsets numbers the same lines the other way, k becoming -k, so the sweep can
  // count on a positive spacing.
  if (t < 0) {
    t = -t;
    sx = -sx;
  }
  // Written as a negated comparison so that a NaN spacing is refused too. Returning 1 skips this
  // family and lets the next one run.
  if (!(t >= 10 * geo_tolerance) || !std::isfinite(t) || !std::isfinite(sx)) return 1;
  const double* dashes = v + 5;
  const int dash_count = n - 5;
  const double angle = v[0] * GEO_PI / 180.0;
  const HatchFrame frame{std::cos(base_angle), std::sin(base_angle), std::cos(angle), std::sin(angle), ox, oy};

  std::vector<HATCH_EDGE> edges;
  edges.reserve(plane_edges.size());
  double ymin = kHatchFar, ymax = -kHatchFar;
  for (const HATCH_EDGE& e : plane_edges) {
    HATCH_EDGE f;
    frame.to_frame(e.x1, e.y1, &f.x1, &f.y1);
    frame.to_frame(e.x2, e.y2, &f.x2, &f.y2);
    if (f.y1 > f.y2) {
      std::swap(f.x1, f.x2);
      std::swap(f.y1, f.y2);
    }
    ymin = std::min(ymin, f.y1);
    ymax = std::max(ymax, f.y2);
    edges.push_back(f);
  }
  if (edges.empty() || !std::isfinite(ymin) || !std::isfinite(ymax)) return 1;
  // Sorting by lower end lets next_edge move through the list once, as the lines rise.
  std::sort(edges.begin(), edges.end(), [](const HATCH_EDGE& a, const HATCH_EDGE& b) { return a.y1 < b.y1; });

  // Line k lies at y = k t with its phase k sx, each found directly.
  double k = std::ceil(ymin / t);
  // Rounding in the division can leave the first line just below the region. Normally ceil is
  // enough: ymin = 2.5 with t = 1 starts at k = 3.
  if (k * t < ymin) k += 1;
  HatchBack back{&frame, segment, user};
  std::vector<HatchCrossing> crossings;
  std::vector<double> xs;
  std::size_t next_edge = 0;
  int backward = 0;
  for (double y = k * t; y < ymax; k += 1, y = k * t) {
    // An edge counts from its lower end up to, but not including, its upper end. Where edges 0..2
    // and 2..5 share a vertex, the line y = 2 drops the first and takes the second, giving one
    // crossing and keeping the even-odd pairing right.
    for (HatchCrossing& c : crossings)
      if (!c.dead && c.ymax <= y) c.dead = true;
    for (; next_edge < edges.size() && edges[next_edge].y1 <= y; ++next_edge) {
      const HATCH_EDGE& e = edges[next_edge];
      // Skips horizontal edges and those lying wholly between two hatch lines.
      if (e.y2 <= y) continue;
      HatchCrossing c{false, e.x1, e.y1, 0.0, e.y2, 0.0};
      // A lower edge height keeps slope 0, which avoids dividing by almost nothing.
      if (e.y2 - e.y1 >= geo_tolerance) c.slope = (e.x2 - e.x1) / (e.y2 - e.y1);
      const auto dead = std::find_if(crossings.begin(), crossings.end(), [](const HatchCrossing& d) { return d.dead; });
      if (dead != crossings.end())
        *dead = c;
      else
        crossings.push_back(c);
    }
    xs.clear();
    for (HatchCrossing& c : crossings)
      if (!c.dead) xs.push_back(c.x1 + c.slope * (y - c.y1));
    // Slots are reused and edges may cross one another, so the order of the list says nothing
    // about the order in x.
    std::sort(xs.begin(), xs.end());
    if (!hatch_emit_line(xs.data(), static_cast<int>(xs.size()), y, k * sx, dashes, dash_count, backward,
                         &hatch_back_segment, &back))
      return 0;
    backward = !backward;
  }
  return 1;
}

// A piece [lo, hi] of the line clipped to the span, in the line's direction.
int hatch_piece(double lo, double hi, double a, double b, double y, int backward, HatchSegmentFn segment,
                void* user) {
  lo = std::max(lo, a);
  hi = std::min(hi, b);
  // A piece wholly outside the span is dropped, and 1 is returned because that is no reason to
  // stop.
  if (!(hi > lo)) return 1;
  return backward ? segment(hi, y, lo, y, user) : segment(lo, y, hi, y, user);
}

}  // namespace

int hatch_emit_line(const double* xs, int count, double y, double phase, const double* dashes, int dash_count,
                    int backward, HatchSegmentFn segment, void* user) {
  // Half the length of the short stroke that stands for a dot.
  const double h = 50 * geo_tolerance;
  double period = 0;
  for (int i = 0; i < dash_count; ++i) period += std::fabs(dashes[i]);
  // A pattern of dots without room between them draws the line whole.
  const bool solid = dash_count <= 0 || !(period >= 10 * geo_tolerance) || !std::isfinite(period);
  // With an odd count one crossing stays unpaired: the rightmost when going forward, the leftmost
  // when going backward.
  for (int i = 0; i + 1 < count; i += 2) {
    // Forward pairs from the left, backward pairs from the right.
    const double a = backward ? xs[count - 2 - i] : xs[i];
    const double b = backward ? xs[count - 1 - i] : xs[i + 1];
    if (solid) {
      if (!hatch_piece(a, b, a, b, y, backward, segment, user)) return 0;
      continue;
    }
    if (!backward) {
      // The last start of the pattern at or left of a.
      double j = phase - std::ceil((phase - a) / period) * period;
      // Corrects rounding that would start the pattern right of a and lose the beginning of the
      // span. For phase 0, period 3 and a = 7, j is already 6.
      if (j > a) j -= period;
      for (;;) {
        bool ended = false;
        for (int d = 0; d < dash_count && !ended; ++d) {
          const double v = dashes[d];
          double lo, hi;
          if (v >= geo_angle_tolerance) {
            lo = j;
            hi = j + v;
            j = hi;
          } else if (v <= -geo_angle_tolerance) {
            j -= v;
            continue;
          } else {
            lo = j - h;
            hi = j + h;
          }
          if (lo >= b) {
            ended = true;
            break;
          }
          if (!hatch_piece(lo, hi, a, b, y, 0, segment, user)) return 0;
        }
        // A dot centred at j reaches h to its left, so the walk may end only once j is at least h
        // past b.
        if (ended || j >= b + h) break;
      }
    } else {
      // The first start of the pattern at or right of b, walked leftwards.
      double k = phase + std::ceil((b - phase) / period) * period;
      // Taking the dashes in reverse from here gives the same layout as the forward walk. With
      // dashes 2, -1, phase 0 and b = 7, k starts at 9, the gap brings it to 8 and the dash covers
      // 6 to 8, just as going forward from 6.
      if (k < b) k += period;
      for (;;) {
        bool ended = false;
        for (int d = dash_count - 1; d >= 0 && !ended; --d) {
          const double v = dashes[d];
          double lo, hi;
          if (v >= geo_angle_tolerance) {
            hi = k;
            lo = k - v;
            k = lo;
          } else if (v <= -geo_angle_tolerance) {
            k += v;
            continue;
          } else {
            lo = k - h;
            hi = k + h;
          }
          if (hi <= a) {
            ended = true;
            break;
          }
          if (!hatch_piece(lo, hi, a, b, y, 1, segment, user)) return 0;
        }
        if (ended || k <= a - h) break;
      }
    }
  }
  return 1;
}

int hatch_fill(const BARR* edges, const std::uint8_t* pattern, std::int32_t length, double scale,
               HatchSegmentFn segment, void* user, double base_angle) {
  if (!pattern || length < 10) return 0;
  std::vector<HATCH_EDGE> plane_edges;
  const std::int32_t count = edges ? edges->count : 0;
  plane_edges.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 0; i < count; ++i) {
    HATCH_EDGE e;
    if (!barr_get(edges, i, &e)) return 0;
    plane_edges.push_back(e);
  }
  const int families = pattern[9];
  std::int32_t at = 10;
  std::vector<double> values;
  for (int f = 0; f < families; ++f) {
    if (at >= length) return 0;
    const int n = pattern[at++];
    // Checked in 64 bits before any value is read, so the sum cannot overflow for a length near
    // the 32-bit limit.
    if (static_cast<std::int64_t>(at) + 8 * static_cast<std::int64_t>(n) > length) return 0;
    values.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = hatch_read_double(pattern + at + 8 * i);
    at += 8 * n;
    // The position has already moved past this family's values, so skipping it keeps the next one
    // aligned.
    if (n < 5) continue;
    for (int i = 1; i < n; ++i) values[static_cast<std::size_t>(i)] *= scale;
    if (!hatch_family(plane_edges, values.data(), n, base_angle, segment, user)) return 0;
  }
  return 1;
}
