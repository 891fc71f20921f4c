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
    std::int32_t made = -1;
    const auto bytes = c.bytes ? c.bytes : static_cast<std::int32_t>(c.v.size() * 8);
    std::vector<double> block = c.v;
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
    if (c.area > 0) {
      EXPECT_NEAR(std::fabs(cnt_area(&out)), c.area, 1e-6);
    }
    cnt_free_points(&out);
  }
}

TEST_F(SectionShapesTest, InwardShouldersStayWithinTheChord) {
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
  bool strip_corner = false;
  for (std::int32_t i = 0; i < out.point_count; ++i)
    strip_corner = strip_corner || (std::fabs(out.points[i].x - std::sqrt(240.0)) < 1e-9 && out.points[i].y == 5);
  EXPECT_TRUE(strip_corner);
  cnt_free_points(&out);
}

TEST_F(SectionShapesTest, SetUpRegistersAndFillsTheSettings) {
  CurPanelDesc.material = 5;
  ElemModuleSetUp();
  EXPECT_EQ(CurPanelDesc.material, 0);
  for (std::int32_t kind : {600, 601, 602, 603}) EXPECT_NE(pnl_generator_find(kind), nullptr) << kind;
  const double quad[3] = {30, 8, 5};
  CONTOUR out{};
  ASSERT_NE(pnl_generator_find(602)->build(sizeof quad, quad, &out, nullptr), nullptr);
  cnt_free_points(&out);
  EXPECT_EQ(sf::image_get<std::int32_t>(elem_module_settings, 4), 600);
  EXPECT_EQ(sf::image_get<double>(elem_module_settings, 12), 300);
  EXPECT_EQ(sf::image_get<double>(elem_module_settings, 28), 20);
  EXPECT_EQ(sf::image_get<std::int32_t>(elem_module_settings, 120), 1);
  EXPECT_EQ(sf::image_get<std::int32_t>(elem_module_settings, 124), 0);
}

}  // namespace
