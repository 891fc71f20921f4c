// The shortest distance of two objects and the segment routines under it;
// distances between bodies are checked against Open CASCADE's extrema on the
// same faces.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/app/seams.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/outline/min_distance.h"
#include "scene/outline/obj_outline.h"

namespace {

using model_test::identity;
using model_test::shifted;

LINE_DATA seg(D_POINT a, D_POINT b) { return LINE_DATA{a, b}; }

// The turn is applied first and the shift after it, because the translation is multiplied in from
// the left. A point p ends at R p + at, so `at` is where the box's own origin lands, whatever the
// angle.
MAT4 turned(int axis, double degrees, D_POINT at) {
  MAT4 m = identity();
  mat4_rotate_axis(&m, axis, degrees);
  MAT4 t = shifted(at.x, at.y, at.z);
  mat4_premultiply(&m, &t);
  return m;
}

// Segments that meet have the distance -1, not 0, so the table uses a negative d both as the
// expected answer and as the sign that there are no two nearest points to compare.
TEST(SegmentDistance, CasesByRelation) {
  struct Case {
    const char* what;
    LINE_DATA a, b;
    double d;
    D_POINT on_a, on_b;  // checked when d >= 0
  };
  // Where a foot falls outside its segment, the nearest end takes its place. In "skew, both feet
  // outside" the ends (1, 0, 0) and (3, 1, 1) give sqrt(4 + 1 + 1). "Collinear apart, after A"
  // runs B backwards, from 5 to 3, so its nearest point is its end and not its start.
  const std::vector<Case> cases = {
      {"skew, feet inside both", seg({0, 0, 0}, {2, 0, 0}), seg({1, -1, 3}, {1, 1, 3}), 3, {1, 0, 0}, {1, 0, 3}},
      {"skew, foot outside B", seg({0, 0, 0}, {2, 0, 0}), seg({1, 1, 3}, {1, 2, 3}), std::sqrt(10.0), {1, 0, 0}, {1, 1, 3}},
      {"skew, both feet outside", seg({0, 0, 0}, {1, 0, 0}), seg({3, 1, 1}, {3, 2, 1}), std::sqrt(6.0), {1, 0, 0}, {3, 1, 1}},
      {"collinear meeting at an end", seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {3, 0, 0}), -1, {}, {}},
      {"collinear overlapping", seg({0, 0, 0}, {2, 0, 0}), seg({3, 0, 0}, {1, 0, 0}), -1, {}, {}},
      {"collinear, B spanning A", seg({0, 0, 0}, {1, 0, 0}), seg({-1, 0, 0}, {4, 0, 0}), -1, {}, {}},
      {"collinear apart, after A", seg({0, 0, 0}, {1, 0, 0}), seg({5, 0, 0}, {3, 0, 0}), 2, {1, 0, 0}, {3, 0, 0}},
      {"collinear apart, before A", seg({0, 0, 0}, {1, 0, 0}), seg({-4, 0, 0}, {-2, 0, 0}), 2, {0, 0, 0}, {-2, 0, 0}},
      {"parallel", seg({0, 0, 0}, {1, 0, 0}), seg({2, 1, 0}, {4, 1, 0}), std::sqrt(2.0), {1, 0, 0}, {2, 1, 0}},
      {"coplanar crossing", seg({0, 0, 0}, {2, 0, 0}), seg({1, -1, 0}, {1, 1, 0}), -1, {}, {}},
      {"coplanar, end on the other", seg({0, 0, 0}, {2, 0, 0}), seg({1, 0, 0}, {1, 1, 0}), -1, {}, {}},
      {"coplanar apart", seg({0, 0, 0}, {2, 0, 0}), seg({3, 1, 0}, {3, 2, 0}), std::sqrt(2.0), {2, 0, 0}, {3, 1, 0}},
      {"a point against a line", seg({1, 2, 0}, {1, 2, 0}), seg({0, 0, 0}, {3, 0, 0}), 2, {1, 2, 0}, {1, 0, 0}},
      {"a line against a point", seg({0, 0, 0}, {3, 0, 0}), seg({4, 0, 0}, {4, 0, 0}), 1, {3, 0, 0}, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    D_POINT p{}, q{};
    const double d = seg3_segment_distance(&c.a, &c.b, &p, &q);
    EXPECT_NEAR(d, c.d, 1e-12) << c.what;
    if (c.d < 0) continue;
    EXPECT_TRUE(vec3_equal_tol(&p, &c.on_a, 1e-12)) << c.what << ": " << p.x << " " << p.y << " " << p.z;
    EXPECT_TRUE(vec3_equal_tol(&q, &c.on_b, 1e-12)) << c.what << ": " << q.x << " " << q.y << " " << q.z;
    // The two points and the returned number have to describe the same pair, so the distance is
    // measured again from the points.
    EXPECT_NEAR(vec3_distance(&p, &q), d, 1e-12) << c.what;
  }
}

// The relation is that of the carrier lines, not of the segments: 1 on one line, 2 parallel, 3 in
// one plane but not parallel, 4 skew, 0 when one segment is a point. In the row for 3 the lines
// cross at (-1, 0, 0), outside both segments. The direction is 1 for the same sense, -1 for the
// opposite one and 0 for lines that are not parallel.
TEST(SegmentRelation, CodesAndDirections) {
  struct Case {
    LINE_DATA a, b;
    int relation, direction;
  };
  const std::vector<Case> cases = {
      {seg({0, 0, 0}, {1, 0, 0}), seg({2, 0, 0}, {3, 0, 0}), 1, 1},
      {seg({0, 0, 0}, {1, 0, 0}), seg({3, 0, 0}, {2, 0, 0}), 1, -1},
      {seg({0, 0, 0}, {1, 0, 0}), seg({0, 1, 0}, {5, 1, 0}), 2, 1},
      {seg({0, 0, 0}, {1, 0, 0}), seg({0, 1, 0}, {1, 2, 0}), 3, 0},
      {seg({0, 0, 0}, {1, 0, 0}), seg({0, 1, 1}, {0, 2, 1}), 4, 0},
      {seg({0, 0, 0}, {0, 0, 0}), seg({0, 1, 1}, {0, 2, 1}), 0, 1},  // a point has no direction
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seg3_relation(&c.a, &c.b), c.relation) << c.relation;
    EXPECT_EQ(seg3_direction_relation(&c.a.start, &c.a.end, &c.b.start, &c.b.end), c.direction) << c.relation;
  }
  CNTR_PLANE plane{};
  const LINE_DATA p = seg({1, 1, 1}, {1, 1, 1});
  // Two equal points span no plane, so the answer is 0.
  EXPECT_EQ(seg3_coplanar(&p, &p, &plane), 0);
  const LINE_DATA x = seg({0, 0, 0}, {1, 0, 0}), y = seg({0, 3, 2}, {1, 3, 2});
  ASSERT_EQ(seg3_coplanar(&x, &y, &plane), 1);
  // The plane holds the x direction, so its normal has no x part; the next check puts the point
  // (0, 3, 2) of the second line into the plane's equation. Neither check depends on which way the
  // normal points.
  EXPECT_NEAR(std::fabs(plane.a), 0, 1e-12);
  EXPECT_NEAR(plane.b * 3 + plane.c * 2 + plane.d, 0, 1e-12);
}

TEST(MinDistanceHelpers, MatrixPlaneAndBoxes) {
  const double m[4] = {0, 2, 4, 1};  // the first pivot is off the diagonal
  // Filled with 9 so that an entry the call leaves unwritten shows up in the products below. The
  // inverse of {0, 2, 4, 1}, row by row, is {-0.125, 0.25, 0.5, 0}.
  double inv[4] = {9, 9, 9, 9};
  ASSERT_EQ(mat2_invert_pivot(m, inv), 1);
  EXPECT_NEAR(m[0] * inv[0] + m[1] * inv[2], 1, 1e-15);
  EXPECT_NEAR(m[0] * inv[1] + m[1] * inv[3], 0, 1e-15);
  EXPECT_NEAR(m[2] * inv[0] + m[3] * inv[2], 0, 1e-15);
  EXPECT_NEAR(m[2] * inv[1] + m[3] * inv[3], 1, 1e-15);
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and there is no
  // inverse.
  const double singular[4] = {1, 2, 2, 4};
  EXPECT_EQ(mat2_invert_pivot(singular, inv), 0);

  // The plane is a x + b y + c z + d = 0, so this one is z = 2. The points lie 3 above and 7 below
  // it, and both must come down to z = 2, which needs the signed distance.
  const CNTR_PLANE z2{0, 0, 1, -2};
  for (const D_POINT p : {D_POINT{1, 2, 5}, D_POINT{1, 2, -5}}) {
    D_POINT foot;
    plane_project_point(&p, &z2, &foot);
    EXPECT_NEAR(foot.z, 2, 1e-15);
    EXPECT_NEAR(foot.x, 1, 1e-15);
  }

  const D_POINT a[2] = {{0, 0, 0}, {1, 1, 1}};
  const struct {
    D_POINT b[2];
    double d;
  } boxes[] = {{{{0.5, 0.5, 0.5}, {2, 2, 2}}, 0}, {{{3, 0, 0}, {4, 1, 1}}, 2}, {{{4, 5, 0.5}, {6, 6, 6}}, 5}};
  // The gaps along the axes combine as a right triangle: the last box is 3 away in x, 4 in y and
  // overlaps in z, which gives 5. Swapping the boxes must not change the result.
  for (const auto& c : boxes) {
    EXPECT_NEAR(box_gap_distance(a, c.b), c.d, 1e-15);
    EXPECT_NEAR(box_gap_distance(c.b, a), c.d, 1e-15);
  }
}

// Puts lines, points and boxes into the scene's object list for the distance tests. The outline
// functions are installed before the base fixture starts, and the cell providers are cleared
// before it shuts down.
class MinDistanceTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    outline_install();
    ModelTest::SetUp();
  }
  void TearDown() override {
    omod_clear_cell_providers();
    ModelTest::TearDown();
  }
  ENT_HEADER* in_scene(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  ENT_HEADER* box(D_POINT size, const MAT4& m) {
    CNTR* piece = box_piece(1, 0, size);
    ENT_HEADER* e = in_scene(body({piece}, m));
    // The piece is only needed while the body is made from it, so it is freed here and the caller
    // receives just the scene object.
    cntr_free(&piece);
    return e;
  }
  ENT_HEADER* point(D_POINT p) {
    ENT_HEADER* e = in_scene(obj_alloc(OT_POINT));
    *ent_data_as<D_POINT>(e) = p;
    return e;
  }
  // The faces of a placed box as Open CASCADE planar faces in one compound.
  static TopoDS_Compound occt_box(D_POINT size, const MAT4& m) {
    CNTR* r = box_piece(1, 0, size);
    TopoDS_Compound c;
    TopoDS_Builder builder;
    builder.MakeCompound(c);
    std::vector<int> uses;
    // Faces, vertices and edges of a contour record are numbered from 1. Each use of an edge in
    // the face's ring gives its start vertex, so the corners come out in order and each one once.
    for (int f = 1; f <= r->nf; ++f) {
      EXPECT_TRUE(cntr_loop_uses(r, r->rings[r->faces[f].ring].edge, &uses));
      BRepBuilderAPI_MakePolygon poly;
      for (int e : uses) {
        D_POINT p;
        // The placement goes into the corner points themselves, so the Open CASCADE shape carries
        // no transform of its own.
        mat4_xform_point(&m, &r->verts[cntr_use_start(r, e)], &p);
        poly.Add(gp_Pnt(p.x, p.y, p.z));
      }
      poly.Close();
      // `true` lets Open CASCADE make the face only if the wire is flat. The compound is a set of
      // loose faces and not a solid, so a box lying inside another would still have a positive
      // distance here.
      builder.Add(c, BRepBuilderAPI_MakeFace(poly.Wire(), true).Face());
    }
    cntr_free(&r);
    return c;
  }
};

TEST_F(MinDistanceTest, LinesAndPoints) {
  ENT_HEADER* a = in_scene(line({0, 0, 0}, {2, 0, 0}));
  ENT_HEADER* b = in_scene(line({1, -1, 3}, {1, 1, 3}));
  D_POINT p{}, q{};
  // Starts at 1 so that the 0 checked below has to come from the call.
  int failed = 1;
  EXPECT_NEAR(obj_min_distance(a, b, &p, &q, &failed), 3, 1e-9);
  EXPECT_EQ(failed, 0);
  EXPECT_NEAR(p.x, 1, 1e-9);
  EXPECT_NEAR(q.z, 3, 1e-9);

  ENT_HEADER* c = in_scene(line({2, 0, 0}, {5, 0, 0}));
  EXPECT_EQ(obj_min_distance(a, c, &p, &q, &failed), -1);  // collinear, meeting at an end
  ENT_HEADER* d = in_scene(line({6, 0, 0}, {9, 0, 0}));
  EXPECT_NEAR(obj_min_distance(a, d, &p, &q, &failed), 4, 1e-9);

  ENT_HEADER* pt = point({1, 4, 0});
  EXPECT_NEAR(obj_min_distance(pt, a, &p, &q, &failed), 4, 1e-9);
  // A tolerance of 0 asks for the point's own coordinates, unchanged by the measuring.
  EXPECT_TRUE(vec3_equal_tol(&p, ent_data_as<D_POINT>(pt), 0));  // the point itself first
  EXPECT_NEAR(q.x, 1, 1e-9);
  EXPECT_NEAR(q.y, 0, 1e-9);
}

TEST_F(MinDistanceTest, Bodies) {
  ENT_HEADER* a = box({2, 2, 2}, identity());
  struct Case {
    const char* what;
    D_POINT size;
    MAT4 m;
    double d;
  };
  // Turned 45 degrees about z with a face 0.2 off a's vertical edge at
  // x = y = 2: the boxes overlap, the bodies do not.
  const double h = std::sqrt(0.5), g = 0.2 * h;
  // With h about 0.707 and g about 0.141, the middle of the turned box's near face comes to (2 +
  // g, 2 + g), which is g * sqrt(2) = 0.2 from the edge along the diagonal. Its lowest x is 2 + g
  // - h / 2, about 1.79, which is why the bounding boxes overlap.
  const std::vector<Case> cases = {
      {"apart along x", {1, 1, 1}, shifted(5, 0, 0), 3},
      {"turned beside an edge", {1, 1, 1}, turned(3, 45, {2 + g + h / 2, 2 + g - h / 2, 0}), 0.2},
      {"touching face to face", {1, 1, 1}, shifted(2, 0.5, 0.5), -1},
      {"crossing", {1, 1, 1}, shifted(1.5, 1.5, 1.5), -1},
      // No face meets another, yet one body holds the other.
      {"inside", {0.5, 0.5, 0.5}, shifted(0.5, 0.5, 0.5), -1},
      {"holding it", {4, 4, 4}, shifted(-1, -1, -1), -1},
  };
  for (const Case& c : cases) {
    ENT_HEADER* b = box(c.size, c.m);
    D_POINT p{}, q{};
    int failed = 1;
    const double d = obj_min_distance(a, b, &p, &q, &failed);
    EXPECT_EQ(failed, 0) << c.what;
    if (c.d < 0) {
      // -1 is a code and not a measured length, so it is compared exactly, and the two points are
      // not looked at.
      EXPECT_EQ(d, -1) << c.what;
      continue;
    }
    EXPECT_NEAR(d, c.d, 1e-9) << c.what;
    EXPECT_NEAR(vec3_distance(&p, &q), d, 1e-9) << c.what;
  }
}

// The same matrix places the scene box and the Open CASCADE faces, so a difference between the two
// results comes from the distance calculation and not from the placement.
TEST_F(MinDistanceTest, BodiesAgreeWithOpenCascade) {
  const D_POINT size_a{3, 1, 2}, size_b{1, 2, 0.5};
  const MAT4 ma = turned(1, 30, {0, 0, 0});
  ENT_HEADER* a = box(size_a, ma);
  const TopoDS_Compound oa = occt_box(size_a, ma);
  const struct {
    int axis;
    double degrees;
    D_POINT at;
  } placements[] = {{3, 17, {5, 1, 0.5}}, {2, 60, {1, 4, 3}}, {1, 75, {-3, -2, 1}},
                    {3, 45, {3.5, 0.2, 0.3}}, {2, 10, {0.5, -1, -3}}, {1, 5, {1, 0.5, 3.5}}};
  for (const auto& pl : placements) {
    const MAT4 mb = turned(pl.axis, pl.degrees, pl.at);
    ENT_HEADER* b = box(size_b, mb);
    D_POINT p{}, q{};
    int failed = 1;
    const double d = obj_min_distance(a, b, &p, &q, &failed);
    BRepExtrema_DistShapeShape oracle(oa, occt_box(size_b, mb));
    // Value() has no meaning until the calculation has finished, so the test stops here if it has
    // not.
    ASSERT_TRUE(oracle.IsDone());
    // Crossing faces are 0 apart there and touching here.
    EXPECT_NEAR(d, oracle.Value() < 1e-9 ? -1 : oracle.Value(), 1e-7) << pl.at.x << " " << pl.at.y << " " << pl.at.z;
    EXPECT_EQ(failed, 0);
  }
}

TEST_F(MinDistanceTest, NothingToMeasureIsAFailureNotADistance) {
  ENT_HEADER* a = in_scene(line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* hidden = in_scene(line({0, 5, 0}, {1, 5, 0}));
  hidden->flags |= ENT_HIDDEN;
  D_POINT p{7, 7, 7}, q{7, 7, 7};
  int failed = 0;
  // The two lines are 5 apart, but a hidden object offers nothing to measure: the result is
  // DBL_MAX together with the failure flag, and not 5.
  EXPECT_EQ(obj_min_distance(a, hidden, &p, &q, &failed), DBL_MAX);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(p.x, 7);  // the points stay unwritten

  // The macro language's slot: a failure, not the largest double as a distance.
  min_distance_install();
  double at_a[3], at_b[3], d = 0;
  // The seam takes plain arrays of three doubles and reports success through its return value,
  // with the distance written through the last pointer.
  EXPECT_EQ(app_seams.obj_distance(a, hidden, at_a, at_b, &d), 0);
  ENT_HEADER* b = in_scene(line({0, 2, 0}, {1, 2, 0}));
  ASSERT_EQ(app_seams.obj_distance(a, b, at_a, at_b, &d), 1);
  EXPECT_NEAR(d, 2, 1e-9);
  EXPECT_NEAR(at_b[1], 2, 1e-9);
  // The skew pair of the relation test, whose code is 4, this time asked through the seam.
  const double s[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}};
  std::int16_t code = 0;
  ASSERT_EQ(app_seams.segment_pair_test(s[0], s[1], s[2], s[3], &code), 1);
  EXPECT_EQ(code, 4);
  // The seams are global, so they are emptied again for the tests that follow.
  app_seams.obj_distance = nullptr;
  app_seams.segment_pair_test = nullptr;
}

}  // namespace
