// The panel items' shape generators 600 to 603 and the module set-up that
// registers them.
#include "furniture/elements/section_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "furniture/tests/elem_desc_fixture.h"
#include "core/files/bfs_le.h"
#include "geom/curves/contour.h"

namespace {

using SectionShapesTest = furn_test::ElemTest;
using Generator = CONTOUR* (*)(std::int32_t, const void*, CONTOUR*, std::int32_t*);

struct Box {
  double x0, y0, x1, y1;
};

TEST_F(SectionShapesTest, OutlinesAndRefusals) {
  // In the segment cases chord 40 and depth 10 give the radius (20² + 10²) / (2 × 10) = 25, with
  // the centre at y = 15. A third value z changes the radius to 25 + z and the cut to y = -|z|: z
  // = 2 gives the half-width sqrt(27² - 17²) = sqrt(440), while z = -15 leaves 10² - 30², which is
  // negative. The quad's area 280 is its whole box, 35 × 8.
  struct Case {
    Generator g;
    std::vector<double> v;
    std::int32_t bytes;  // 0: the whole block
    bool made;
    Box box;
    double area;  // polygons only, else -1
  } const cases[] = {
      {&ShapeSegment600, {40, 10}, 15, false, {}, -1},
      {&ShapeSegment600, {40, 10}, 0, true, {-20, -10, 20, 0}, -1},
      {&ShapeSegment600, {40, 10, 7}, 20, true, {-20, -10, 20, 0}, -1},  // z not read past the block
      {&ShapeSegment600, {0, 10}, 0, false, {}, -1},
      {&ShapeSegment600, {40, 10, 2}, 0, true, {-std::sqrt(440.0), -10, std::sqrt(440.0), 5}, -1},
      {&ShapeSegment600, {40, 10, -15}, 0, false, {}, -1},  // no room for the shoulders
      {&ShapeRect601, {40, 10, 0}, 0, true, {-20, -10, 20, 0}, 400},
      {&ShapeRect601, {40, 10, -3}, 0, true, {-20, -10, 20, 0}, -1},
      {&ShapeRect601, {40, 10, 3}, 0, true, {-23, -10, 23, 5}, -1},
      {&ShapeRect601, {40, 10}, 0, false, {}, -1},
      {&ShapeQuad602, {30, 8, 5}, 0, true, {-5, -8, 30, 0}, 280},
      {&ShapeQuad602, {30, 0, 5}, 0, false, {}, -1},
      {&ShapeEdge603, {20, 30, 5, 5}, 0, true, {-5, -20, 30, 5}, -1},
      {&ShapeEdge603, {20, 30, 10, 9.95}, 0, false, {}, -1},  // c + d = a - 0.05
      {&ShapeEdge603, {20, 30, 0.05, 5}, 0, false, {}, -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    CONTOUR out{};
    // Starts at -1 so that a refusal is seen to write 0 and not just leave the count alone.
    std::int32_t made = -1;
    const auto bytes = c.bytes ? c.bytes : static_cast<std::int32_t>(c.v.size() * 8);
    std::vector<double> block = c.v;
    // Padded after the byte count is taken, so the zeros behind a short block are not part of what
    // the generator is told it may read. The 20-byte case ends in the middle of its third value,
    // 7.
    block.resize(4);
    CONTOUR* got = c.g(bytes, block.data(), &out, &made);
    EXPECT_EQ(got != nullptr, c.made);
    EXPECT_EQ(made, c.made ? 1 : 0);
    if (!got) continue;
    D_POINT lo, hi;
    g2_bbox(out.points, out.point_count, &lo, &hi, 0);
    EXPECT_NEAR(lo.x, c.box.x0, 1e-6);
    EXPECT_NEAR(lo.y, c.box.y0, 1e-6);
    EXPECT_NEAR(hi.x, c.box.x1, 1e-6);
    EXPECT_NEAR(hi.y, c.box.y1, 1e-6);
    // The sign of the area depends on the direction of the outline, so only its size is compared.
    if (c.area > 0) {
      EXPECT_NEAR(std::fabs(cnt_area(&out)), c.area, 1e-6);
    }
    cnt_free_points(&out);
  }
}

TEST_F(SectionShapesTest, InwardShouldersStayWithinTheChord) {
  // With z = -2 the radius shrinks to 23, and half the strip is sqrt(23² - 17²) = sqrt(240), about
  // 15.49.
  const double v[3] = {40, 10, -2};
  CONTOUR out{};
  ASSERT_NE(ShapeSegment600(sizeof v, v, &out, nullptr), nullptr);
  D_POINT lo, hi;
  g2_bbox(out.points, out.point_count, &lo, &hi, 0);
  // The strip between the shoulders is 2 sqrt(240) wide; they end inside the chord's ends.
  EXPECT_GT(hi.x, std::sqrt(240.0));
  EXPECT_LT(hi.x, 20);
  EXPECT_NEAR(lo.x, -hi.x, 1e-9);
  EXPECT_NEAR(hi.y, 5, 1e-9);
  EXPECT_NEAR(lo.y, -10, 1e-9);
  // The strip is not the widest part, so the box cannot show its width; its corner at (sqrt(240),
  // 5) is looked for among the points instead.
  bool strip_corner = false;
  for (std::int32_t i = 0; i < out.point_count; ++i)
    strip_corner = strip_corner || (std::fabs(out.points[i].x - std::sqrt(240.0)) < 1e-9 && out.points[i].y == 5);
  EXPECT_TRUE(strip_corner);
  cnt_free_points(&out);
}

TEST(BentPanels, SizesAndAxis) {
  // Chord 800 and rise 50 give the radius (400² + 50²) / (2 × 50) = 1625; the developed length is
  // the arc 2 × 1625 × asin(400 / 1625), about 808.307. A rise of 0.08 is refused as too flat.
  PanelBent b{PANEL_BENT_ARC, 0, 800, 50, 0, 0, 0};
  double r = 0, developed = 0;
  ASSERT_EQ(PanelBentSizes(&b, &r, &developed), 1);
  EXPECT_NEAR(r, 1625, 1e-9);
  EXPECT_NEAR(developed, 808.307, 1e-3);
  PanelBent flat = b;
  flat.rise = 0.08;
  EXPECT_EQ(PanelBentSizes(&flat, &r, &developed), 0);

  // Upward along x, downward (rise -0.2) across, under a shifted placement.
  MAT4 m;
  mat4_identity(&m);
  m[3] = 10;  // shifted along x
  struct Case {
    double rise;
    std::int32_t axis;
    D_POINT p[3];
  } const cases[] = {
      {50, 0, {{10, 0, -1625}, {10, -100, -1625}, {10, 0, 0}}},
      {-0.2, 1, {{10, 0, 0}, {110, 0, 0}, {10, 0, 16}}},  // z filled in below from the radius
  };
  for (const Case& c : cases) {
    PanelBent bent{PANEL_BENT_ARC, c.axis, 800, c.rise, 0, 0, 0};
    D_POINT p[3];
    double ratio = 0, radius = 0;
    ASSERT_EQ(BendAxis(16, &m, p, &bent, &ratio, &radius), 1);
    // Either way the axis lies one radius from p[2]: below z = 0 for the upward bend, above z =
    // 16, the thickness, for the downward one. A rise of -0.2 makes that radius (400² + 0.2²) /
    // 0.4 = 400000.1.
    const double top = c.rise < -0.1 ? radius + 16 : -radius;
    const D_POINT want[3] = {{c.p[0].x, c.p[0].y, top}, {c.p[1].x, c.p[1].y, top}, c.p[2]};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i].x, want[i].x, 1e-9) << c.rise << " " << i;
      EXPECT_NEAR(p[i].y, want[i].y, 1e-9) << c.rise << " " << i;
      EXPECT_NEAR(p[i].z, want[i].z, 1e-6) << c.rise << " " << i;
    }
    // The ratio is developed length over radius, that is the arc's angle in radians.
    EXPECT_NEAR(ratio * radius, c.rise > 0 ? 808.307 : 2 * radius * std::asin(400 / radius), 1e-3);
  }
  // Shape 5: the arc's centre after the first straight run; other shapes give nothing.
  PanelBent runs = b;
  runs.shape = PANEL_BENT_RUNS;
  runs.run1 = 100;
  D_POINT p[3];
  double ratio = 0;
  // The radius is optional here: a null pointer is accepted and the ratio still comes back.
  ASSERT_EQ(BendAxis(16, &m, p, &runs, &ratio, nullptr), 1);
  // 10 from the placement plus the first run of 100.
  EXPECT_NEAR(p[0].x, 110, 1e-9);
  EXPECT_NEAR(p[0].y, 0, 1e-9);
  EXPECT_NEAR(p[0].z, -1625, 1e-6);
  EXPECT_NEAR(p[1].x, 110, 1e-9);
  EXPECT_NEAR(ratio * 1625, 808.307, 1e-3);
  runs.shape = 3;
  EXPECT_EQ(BendAxis(16, &m, p, &runs, nullptr, nullptr), 0);
}

TEST_F(SectionShapesTest, SetUpRegistersAndFillsTheSettings) {
  // A leftover value, there to show that the set-up resets the descriptor.
  CurPanelDesc.material = 5;
  ElemModuleSetUp();
  EXPECT_EQ(CurPanelDesc.material, 0);
  for (std::int32_t kind : {600, 601, 602, 603}) EXPECT_NE(pnl_generator_find(kind), nullptr) << kind;
  const double quad[3] = {30, 8, 5};
  CONTOUR out{};
  ASSERT_NE(pnl_generator_find(602)->build(sizeof quad, quad, &out, nullptr), nullptr);
  cnt_free_points(&out);
  // The settings are read by byte offset; the doubles at 12 and 28 are not on multiples of 8, so
  // they go through image_get and not through a double pointer.
  EXPECT_EQ(sf::image_get<std::int32_t>(elem_module_settings, 4), 600);
  EXPECT_EQ(sf::image_get<double>(elem_module_settings, 12), 300);
  EXPECT_EQ(sf::image_get<double>(elem_module_settings, 28), 20);
  EXPECT_EQ(sf::image_get<std::int32_t>(elem_module_settings, 120), 1);
  EXPECT_EQ(sf::image_get<std::int32_t>(elem_module_settings, 124), 0);
}

}  // namespace
