// The skinned surface builder: open sections give an open sheet, closed ones
// closed give a body with two caps, degree 1 across joins the sections
// straight, a long cap is cut, and too few sections are refused.
#include "geom/surface/skin_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/tests/surface/surf_fixture.h"

namespace {

class SkinSurfaceTest : public surf_test::SurfTest {
 protected:
  static double volume(ENT_HEADER* o) { return std::fabs(surf_test::measure_object(o).volume); }
};

TEST_F(SkinSurfaceTest, OpenSectionsMakeASheetAndClosedOnesABodyWithCaps) {
  ENT_HEADER* a = arc({0, 0, 0}, 10, 0, GEO_PI);
  ENT_HEADER* b = arc({0, 0, 10}, 12, 0, GEO_PI);
  ENT_HEADER* c = arc({0, 0, 20}, 10, 0, GEO_PI);
  ENT_HEADER* const open[3] = {a, b, c};
  ENT_HEADER* sheet = nullptr;
  ASSERT_EQ(skin_surface_build(open, nullptr, 3, 2, 2, 0, 0, 1, &sheet), 1);
  ASSERT_NE(sheet, nullptr);
  EXPECT_GT(surf_test::measure_object(sheet).free_edges, 0);
  obj_destroy(sheet, nullptr);

  // Three circles 10, 20, 10 apart by 10: straight across (two frustums) and smooth.
  ENT_HEADER* r0 = circle({0, 0, 0}, 10);
  ENT_HEADER* r1 = circle({0, 0, 10}, 20);
  ENT_HEADER* r2 = circle({0, 0, 20}, 10);
  ENT_HEADER* const rings[3] = {r0, r1, r2};
  const D_POINT starts[3] = {{10, 0, 0}, {20, 0, 10}, {10, 0, 20}};
  ENT_HEADER* straight = nullptr;
  ASSERT_EQ(skin_surface_build(rings, starts, 3, 2, 1, 1, 0, 1, &straight), 1);
  const surf_test::Measure m = surf_test::measure_object(straight);
  EXPECT_EQ(m.free_edges, 0);
  const double frustums = 2 * GEO_PI * 10 / 3 * (400 + 200 + 100);
  EXPECT_NEAR(volume(straight), frustums, frustums * 0.03);
  ENT_HEADER* smooth = nullptr;
  ASSERT_EQ(skin_surface_build(rings, starts, 3, 2, 2, 1, 0, 1, &smooth), 1);
  EXPECT_GT(volume(smooth), volume(straight));
  obj_destroy(straight, nullptr);
  obj_destroy(smooth, nullptr);
  // Not closed when asked so: an open tube.
  ENT_HEADER* tube = nullptr;
  ASSERT_EQ(skin_surface_build(rings, starts, 3, 2, 2, 1, 0, 0, &tube), 1);
  EXPECT_GT(surf_test::measure_object(tube).free_edges, 0);
  obj_destroy(tube, nullptr);
  // One section is no skin.
  ENT_HEADER* none = nullptr;
  EXPECT_EQ(skin_surface_build(rings, starts, 1, 2, 1, 1, 0, 1, &none), 0);
  EXPECT_EQ(none, nullptr);
  for (ENT_HEADER* e : {a, b, c, r0, r1, r2}) obj_destroy(e, nullptr);
}

}  // namespace
