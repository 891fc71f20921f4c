/*
 * Checks the convexity test and the plane lookup on polylines that are drawn in the xy plane and
 * then placed by a matrix. contour_convex answers 1 for convex, 0 for not convex and 2 where there
 * is no plane, as for a straight run. Shapes are tried in both turning directions and under a
 * tilted placement, so an answer that relied on a coordinate plane or on one winding would fail.
 * Polylines made by the fixture's helper belong to the fixture and are destroyed in TearDown.
 */
#include "geom/model/contour_shape.h"
#include "geom/model/curve_plane.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

// PolyLines through plane points, placed by a matrix; closed by a line.
class ContourShapeTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    ModelTest::TearDown();
  }
  // n points give n - 1 lines, and closing adds the last side: the square's four points make three
  // lines and a closing one. The points are in the contour's own plane; the placement is handed to
  // the builder.
  ENT_HEADER* polyline(const std::vector<D_POINT>& at, const MAT4& placement, bool closed = true) {
    CNT_BUILDER b;
    cntb_init(&b, 0, &placement, 0);
    // Written as i + 1 < size because size() - 1 would wrap round for an empty vector.
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
      const CNT_PRIM l = contour_test::line(at[i], at[i + 1]);
      EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
    }
    if (closed) {
      EXPECT_EQ(cntb_close(&b, 1, 1e-7, 0), 1);
    }
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    made_.push_back(e);
    return e;
  }
  // Tilted about x by 30 degrees, then moved: a plane that is no coordinate plane.
  static MAT4 tilted() {
    MAT4 m = model_test::identity();
    mat4_rotate_axis(&m, 1, 30);
    const D_POINT by{3, -2, 7};
    mat4_translate(&m, &by);
    return m;
  }

 private:
  // Owns what polyline() returns, so a test must not destroy those itself.
  std::vector<ENT_HEADER*> made_;
};

TEST_F(ContourShapeTest, ConvexityInTheContoursOwnPlane) {
  const std::vector<D_POINT> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const std::vector<D_POINT> clockwise = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  // The corner at (10, 10) turns against the others, which makes the shape concave.
  const std::vector<D_POINT> ell = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}};
  // A point on an edge's line keeps it convex; a notch of 1e-3 does not.
  const std::vector<D_POINT> on_edge = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  // The second point lies 1e-3 inside the bottom edge, so the contour turns the wrong way there.
  const std::vector<D_POINT> notch = {{0, 0, 0}, {5, 1e-3, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const struct {
    const char* name;
    const std::vector<D_POINT>& points;
    int convex;
  } cases[] = {
      {"square", square, 1}, {"clockwise", clockwise, 1}, {"L", ell, 0},
      {"on edge", on_edge, 1}, {"notch", notch, 0},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(contour_convex(polyline(k.points, model_test::identity())), k.convex) << k.name;
    EXPECT_EQ(contour_convex(polyline(k.points, tilted())), k.convex) << k.name << " tilted";
  }
  // A straight run has no plane.
  EXPECT_EQ(contour_convex(polyline({{0, 0, 0}, {5, 0, 0}, {9, 0, 0}}, model_test::identity(), false)), 2);
}

TEST_F(ContourShapeTest, APolylinesPlaneIsItsPlacementsWhicheverWayItTurns) {
  const std::vector<D_POINT> ccw = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const std::vector<D_POINT> cw = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  const struct {
    const char* name;
    const std::vector<D_POINT>& points;
    MAT4 placement;
  } cases[] = {
      {"counter-clockwise tilted", ccw, tilted()},
      {"clockwise tilted", cw, tilted()},
      {"clockwise", cw, model_test::identity()},
  };
  for (const auto& k : cases) {
    ENT_HEADER* e = polyline(k.points, k.placement);
    const D_POINT z{0, 0, 1};
    D_POINT n;
    // Transformed as a direction, so the move in the placement has no effect. For the clockwise
    // square under identity this gives (0, 0, 1), not the (0, 0, -1) that its winding would
    // suggest.
    mat4_xform_vector(&k.placement, &z, &n);
    double plane[4] = {};
    ASSERT_EQ(obj_plane_get(e, plane, nullptr), 1) << k.name;
    EXPECT_NEAR(plane[0], n.x, 1e-12) << k.name;
    EXPECT_NEAR(plane[1], n.y, 1e-12) << k.name;
    EXPECT_NEAR(plane[2], n.z, 1e-12) << k.name;
    // The side tests only need the normal to hold still.
    EXPECT_EQ(contour_convex(e), 1) << k.name;
  }
  // Comes from the base fixture's helper and is not in made_, hence the destroy at the end.
  ENT_HEADER* straight = line({0, 0, 0}, {1, 0, 0});
  double plane[4];
  EXPECT_EQ(obj_plane_get(straight, plane, nullptr), 2);
  EXPECT_EQ(contour_convex(straight), 2);
  obj_destroy(straight, nullptr);
}

}  // namespace
