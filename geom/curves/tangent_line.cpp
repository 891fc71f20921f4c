/*
 * Finds a common tangent of two circles through its unit normal: each touch point lies along that
 * normal from its centre, at the circle's signed radius. tl_choose runs the four sign pairs
 * through tangent_two_circles and keeps the candidate with the lowest rating, which its two
 * callers supply. tangent_line_check picks between those callers and turns a miss into geo_error.
 * tangent_side_record must have filled picks[0].z before the search by side reads it.
 */
#include "geom/curves/tangent_line.h"

#include <cmath>

#include "geom/kernel/geo_errors.h"

namespace {

constexpr std::int16_t kSignPairs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

double dist_xy(const D_POINT& a, const D_POINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double cross_z(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

bool centres_apart(const D_POINT circles[2]) { return dist_xy(circles[0], circles[1]) >= geo_tolerance; }

// Tries the sign pairs in their fixed order; rate(candidate) gives the
// candidate's distance or a negative value to drop it. Of equal distances
// the last one tried wins.
template <class Rate>
int tl_choose(const D_POINT circles[2], D_POINT result[2], Rate rate) {
  if (!centres_apart(circles)) return 0;
  bool kept = false;
  double best = 0;
  for (const auto& signs : kSignPairs) {
    D_POINT t[2];
    if (!tangent_two_circles(circles, signs, t)) continue;
    const double d = rate(t);
    if (d < 0) continue;
    if (!kept || d <= best) {
      kept = true;
      best = d;
      result[0] = t[0];
      result[1] = t[1];
    }
  }
  return kept ? 1 : 0;
}

}  // namespace

int tangent_two_circles(const D_POINT circles[2], const std::int16_t signs[2], D_POINT result[2]) {
  const double dx = circles[1].x - circles[0].x, dy = circles[1].y - circles[0].y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return 0;
  const double p0 = signs[0] * circles[0].z, p1 = signs[1] * circles[1].z;
  const double diff = p0 - p1;
  double k = len2 - diff * diff;
  // e is also the distance between the touch points. Where the circles just touch, rounding can
  // leave k slightly negative, and setting it to 0 keeps that case from being refused.
  if (std::fabs(k) < geo_tolerance * geo_tolerance) k = 0;
  if (k < 0) return 0;
  const double e = std::sqrt(k);
  // Centres (0, 0) and (5, 0) with signed radii 4 and 1 give diff 3, e 4 and the normal (0.6,
  // -0.8), so the touch points are (2.4, -3.2) and (5.6, -0.8).
  const double nx = (diff * dx + e * dy) / len2, ny = (diff * dy - e * dx) / len2;
  result[0] = {circles[0].x + p0 * nx, circles[0].y + p0 * ny, 0};
  result[1] = {circles[1].x + p1 * nx, circles[1].y + p1 * ny, 0};
  return 1;
}

int tangent_near_points(const D_POINT circles[2], const D_POINT picks[2], D_POINT result[2]) {
  return tl_choose(circles, result,
                   [&](const D_POINT t[2]) { return dist_xy(t[0], picks[0]) + dist_xy(t[1], picks[1]); });
}

int tangent_by_side(const D_POINT circles[2], const D_POINT picks[2], D_POINT result[2]) {
  const double side = picks[0].z;
  return tl_choose(circles, result, [&](const D_POINT t[2]) {
    const double s = cross_z(t[0].x - circles[0].x, t[0].y - circles[0].y, t[1].x - t[0].x, t[1].y - t[0].y);
    // A recorded side of 0 drops no candidate, which leaves the choice to the distance alone.
    if (s * side < 0) return -1.0;
    return dist_xy(t[1], picks[1]);
  });
}

void tangent_side_record(const D_POINT* circle, D_POINT picks[2]) {
  picks[0].z = cross_z(picks[0].x - circle->x, picks[0].y - circle->y, picks[1].x - picks[0].x,
                       picks[1].y - picks[0].y);
}

int tangent_line_check(int by_side, const D_POINT circles[2], const D_POINT picks[2], D_POINT result[2]) {
  const int found = by_side ? tangent_by_side(circles, picks, result) : tangent_near_points(circles, picks, result);
  if (!found) {
    geo_error = GEO_TXT_NO_TANGENT_ARC;
    return 0;
  }
  if (dist_xy(result[0], result[1]) < geo_tolerance) {
    geo_error = GEO_TXT_TANGENT_ENDS_COINCIDE;
    return 0;
  }
  return 1;
}
