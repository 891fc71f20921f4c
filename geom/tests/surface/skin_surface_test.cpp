// The skinned surface builder: open sections give an open sheet, closed ones
// closed give a body with two caps, degree 1 across joins the sections
// straight, a long cap is cut, and too few sections are refused.
#include "geom/surface/skin_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/model/o_extents.h"
#include "geom/model/path_joints.h"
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

namespace {

// A closed Path of n Lines round a circle of the radius at height z.
ENT_HEADER* polygon_path(int n, double r, double z) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  PATH_DATA* d = ent_data_as<PATH_DATA>(path);
  mat4_identity(&d->placement);
  lst_init(&d->members);
  for (int i = 0; i < n; ++i) {
    const double a0 = 2 * GEO_PI * i / n, a1 = 2 * GEO_PI * (i + 1) / n;
    ENT_HEADER* l = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(l) = LINE_DATA{{r * std::cos(a0), r * std::sin(a0), z}, {r * std::cos(a1), r * std::sin(a1), z}};
    l->owner = path;
    lst_append_in_slot(0, &d->members, l);
  }
  obj_extents(path, &d->box[0], &d->box[1]);
  path_check_contour(path);
  return path;
}

TEST_F(SkinSurfaceTest, ACapOfMoreThan250PointsIsCutIntoFaces) {
  ENT_HEADER* p0 = polygon_path(170, 10, 0);
  ENT_HEADER* p1 = polygon_path(170, 10, 10);
  ENT_HEADER* const sections[2] = {p0, p1};
  ENT_HEADER* body = nullptr;
  ASSERT_EQ(skin_surface_build(sections, nullptr, 2, 2, 1, 1, 0, 1, &body), 1);
  const surf_test::Measure m = surf_test::measure_object(body);
  EXPECT_EQ(m.free_edges, 0);
  EXPECT_NEAR(volume(body), GEO_PI * 100 * 10, GEO_PI * 100 * 10 * 0.02);
  obj_destroy(body, nullptr);
  obj_destroy(p0, nullptr);
  obj_destroy(p1, nullptr);
}

}  // namespace
