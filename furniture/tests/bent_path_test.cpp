// Bent paths: the two legs and the rounded corner by the radius's sign, the
// single arc of a radius too large for both legs, the arc clipped to the box
// when it fits one leg only, the points a rail is swept along and the
// preview's ten rises.
#include "furniture/elements/bent_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "furniture/tests/rubber_record.h"
#include "input/drawq.h"
#include "geom/curves/contour_prim.h"

namespace bent_path_test {

constexpr double kPi = std::numbers::pi;

// The pieces of the path: kind, start, middle (arcs) and end.
struct Piece {
  int kind;
  D_POINT a, m, b;
};
std::vector<Piece> pieces(const CONTOUR& c) {
  BARR prims{};
  std::vector<Piece> out;
  if (!cnt_contour_prims(&c, 0, &prims)) return out;
  for (std::int32_t i = 0; i < prims.count; ++i) {
    const auto* p = static_cast<const CNT_PRIM*>(barr_at(&prims, i));
    if (p->kind == CNTP_LINE) out.push_back({CNTP_LINE, p->g.line.start, {}, p->g.line.end});
    if (p->kind == CNTP_ARC) out.push_back({CNTP_ARC, p->g.arc[0], p->g.arc[1], p->g.arc[2]});
  }
  cnt_prim_list_free(&prims);
  return out;
}
void expect_at(const D_POINT& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-6);
  EXPECT_NEAR(p.y, y, 1e-6);
}
double length_of(const CONTOUR& c) {
  double l = 0;
  cnt_contour_length(&c, 1, &l);
  return l;
}

TEST(BentPathTest, LegsAndCornerByTheRadiusSign) {
  const D_POINT o{0, 0, 0};
  CONTOUR c{};
  ASSERT_NE(BentPathBuild(&o, 800, 400, 100, &c), nullptr);
  std::vector<Piece> p = pieces(c);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].kind, CNTP_LINE);
  expect_at(p[0].a, 0, 0);
  expect_at(p[0].b, 700, 0);
  EXPECT_EQ(p[1].kind, CNTP_ARC);
  expect_at(p[1].b, 800, -100);
  // Tangent to both legs: round the centre (700, -100).
  expect_at(p[1].m, 700 + 100 * std::cos(kPi / 4), -100 + 100 * std::sin(kPi / 4));
  expect_at(p[2].b, 800, -400);
  EXPECT_NEAR(length_of(c), 1157.080, 1e-3);
  cnt_free_points(&c);

  ASSERT_NE(BentPathBuild(&o, 800, 400, -100, &c), nullptr);
  p = pieces(c);
  ASSERT_EQ(p.size(), 3u);
  expect_at(p[0].b, 0, -300);
  EXPECT_EQ(p[1].kind, CNTP_ARC);
  expect_at(p[1].b, 100, -400);
  expect_at(p[1].m, 100 - 100 * std::cos(kPi / 4), -300 - 100 * std::sin(kPi / 4));
  expect_at(p[2].b, 800, -400);
  EXPECT_NEAR(length_of(c), 1157.080, 1e-3);
  cnt_free_points(&c);

  // The start's height is the path's plane.
  const D_POINT high{10, 20, 30};
  ASSERT_NE(BentPathBuild(&high, 600, 300, 50, &c), nullptr);
  D_POINT end{};
  ASSERT_NE(cnt_point_at_length(&c, 1, length_of(c), &end), nullptr);
  EXPECT_NEAR(end.x, 610, 1e-6);
  EXPECT_NEAR(end.y, -280, 1e-6);
  EXPECT_NEAR(end.z, 30, 1e-6);
  cnt_free_points(&c);
}

TEST(BentPathTest, RadiusBeyondTheLegs) {
  const D_POINT o{0, 0, 0};
  CONTOUR c{};
  // Too large for both legs, or a height under 1: one arc across the width.
  for (double h : {400.0, 0.5}) {
    ASSERT_NE(BentPathBuild(&o, 800, h, 1000, &c), nullptr) << h;
    std::vector<Piece> p = pieces(c);
    ASSERT_EQ(p.size(), 1u) << h;
    EXPECT_EQ(p[0].kind, CNTP_ARC);
    expect_at(p[0].a, 0, 0);
    expect_at(p[0].b, 800, 0);
    cnt_free_points(&c);
  }
  // Fits the width only: the corner arc clipped where it leaves the box,
  // the down leg kept.
  ASSERT_NE(BentPathBuild(&o, 800, 300, -500, &c), nullptr);
  std::vector<Piece> p = pieces(c);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].kind, CNTP_ARC);
  EXPECT_NEAR(p[0].a.y, 0, 1e-6);
  // On the circle of radius 500 round (500, 200).
  EXPECT_NEAR(std::hypot(p[0].a.x - 500, p[0].a.y - 200), 500, 1e-6);
  expect_at(p[0].b, 500, -300);
  EXPECT_EQ(p[1].kind, CNTP_LINE);
  expect_at(p[1].b, 800, -300);
  cnt_free_points(&c);
  // Fits the height only (r > 0): the arc starts where it enters the box.
  ASSERT_NE(BentPathBuild(&o, 300, 800, 500, &c), nullptr);
  p = pieces(c);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].kind, CNTP_ARC);
  expect_at(p[0].a, 0, -500 + std::sqrt(500.0 * 500 - 200 * 200));
  expect_at(p[0].b, 300, -500);
  expect_at(p[1].b, 300, -800);
  cnt_free_points(&c);
}

TEST(BentPathTest, RailPointsAlongThePath) {
  const D_POINT o{0, 0, 0};
  CONTOUR c{};
  ASSERT_NE(BentPathBuild(&o, 800, 400, 100, &c), nullptr);
  RailPath rail;
  ASSERT_EQ(BentPathPoints(&c, &rail), 1);
  expect_at(rail.points.front(), 0, 0);
  expect_at(rail.points.back(), 800, -400);
  EXPECT_GT(rail.points.size(), 10u);
  EXPECT_NEAR(rail_path_length(rail), 1157.080, 0.1);
  cnt_free_points(&c);
}

TEST(BentPathTest, PreviewRisesAlongThePickedPath) {
  // Height picked from P0 down to P1, width from P1 to P2: the path runs
  // from P2 back along the width, rounds the corner and climbs to P0.
  const D_POINT p0{0, 400, 0}, p1{0, 0, 0}, p2{800, 0, 0};
  D_POINT foot[BENT_PATH_RISES], top[BENT_PATH_RISES];
  ASSERT_EQ(BentPathRises(&p0, &p1, &p2, 50, 100, foot, top), 1);
  const double length = 1157.0796;
  const double at7 = 7 * length / 10 - 700;  // along the corner arc
  const struct {
    int i;
    double x, y;
  } rises[] = {{0, 800, 0},
               {1, 800 - length / 10, 0},
               {7, 100 - 100 * std::sin(at7 / 100), 100 - 100 * std::cos(at7 / 100)},
               {9, 0, 100 + (9 * length / 10 - 857.0796)}};
  for (const auto& k : rises) {
    EXPECT_NEAR(foot[k.i].x, k.x, 1e-3) << k.i;
    EXPECT_NEAR(foot[k.i].y, k.y, 1e-3) << k.i;
    EXPECT_NEAR(foot[k.i].z, 0, 1e-9);
    EXPECT_NEAR(top[k.i].x, k.x, 1e-3);
    EXPECT_NEAR(top[k.i].z, 50, 1e-9);
  }
  EXPECT_EQ(BentPathRises(&p1, &p1, &p1, 50, 0, foot, top), 0);  // no length

  // As rubber-band segments: the ten rises in the preview slot.
  drawq_init();
  ASSERT_EQ(BentPathPreview(&p0, &p1, &p2, 50, 100, 1), 1);
  const auto drawn = furn_test::recorded_segments(BENT_PATH_PREVIEW_SLOT);
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(BENT_PATH_RISES));
  EXPECT_NEAR(drawn[9].first.y, foot[9].y, 1e-9);
  EXPECT_NEAR(drawn[9].second.z, 50, 1e-9);
  drawq_shutdown();
  EXPECT_EQ(BentPathPreview(&p0, &p1, &p2, 50, 100, 0), 1);
  EXPECT_EQ(BentPathPreview(&p1, &p1, &p1, 50, 0, 1), 0);
}

}  // namespace bent_path_test
