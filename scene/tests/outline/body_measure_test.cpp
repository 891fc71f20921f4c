// Measuring on outlines: segments through a body's faces, the point tests of
// a face, and the nearest point of an object tree.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/app/seams.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/outline/body_crossings.h"
#include "scene/outline/obj_nearest.h"
#include "scene/outline/obj_outline.h"

namespace {

using model_test::identity;
using model_test::shifted;

// Keeps one growing array for crossings, which the tests pass to the search and read back through
// hits().
class BodyMeasureTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    // Installed before the model is set up. TearDown clears the cell providers again, so they do
    // not carry over into tests that expect none.
    outline_install();
    ModelTest::SetUp();
    // The array knows its elements only by size, so the cast in hits() is valid only while this
    // matches BODY_CROSSING.
    barr_init(&hits_, sizeof(BODY_CROSSING));
  }
  void TearDown() override {
    barr_free(&hits_);
    omod_clear_cell_providers();
    ModelTest::TearDown();
  }
  // The unit box from the origin, placed by m, in the scene.
  ENT_HEADER* unit_box(const MAT4& m = identity()) {
    CNTR* piece = box_piece(1);
    ENT_HEADER* e = body({piece}, m);
    cntr_free(&piece);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // Copies the records out, so a later truncation of the array does not affect what a test is
  // comparing.
  std::vector<BODY_CROSSING> hits() const {
    std::vector<BODY_CROSSING> out;
    for (std::int32_t i = 0; i < hits_.count; ++i) out.push_back(*static_cast<BODY_CROSSING*>(barr_at(&hits_, i)));
    return out;
  }
  BARR hits_{};
};

// One record is expected for each face touched: kind 1 within a face, 2 on an edge, 3 at a corner.
// An edge borders two faces and a corner three, hence {2, 2} and {3, 3, 3}. A segment lying in a
// face's plane does not cross that face.
TEST_F(BodyMeasureTest, ASegmentAgainstTheFacesOfABox) {
  ENT_HEADER* box = unit_box();
  struct Case {
    const char* what;
    D_POINT a, b;
    std::vector<int> kinds;
    double distance;  // of the first record
  };
  // Distances run from the segment's first point. From (-0.5, -0.5) to the edge at (0, 0) that is
  // sqrt(0.25 + 0.25), about 0.707.
  const std::vector<Case> cases = {
      {"in the bottom face's plane, inside", {0.2, 0.5, 0}, {0.8, 0.5, 0}, {}, 0},
      {"ending on the bottom face", {0.5, 0.5, -1}, {0.5, 0.5, 0}, {1}, 1},
      {"starting on the top face", {0.5, 0.5, 1}, {0.5, 0.5, 3}, {1}, 0},
      {"through the edge x = 0, y = 0", {-0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}, {2, 2}, std::sqrt(0.5)},
      {"from a corner outwards", {0, 0, 0}, {-1, -1, -1}, {3, 3, 3}, 0},
      {"far from the body", {10, 10, 10}, {11, 11, 11}, {}, 0},
  };
  for (const Case& c : cases) {
    // The array is shared between the cases, and each compares the number of records, so it starts
    // empty every time.
    barr_truncate(&hits_, 0);
    // The answer 1 means the body could be measured, not that something was hit: the cases without
    // a crossing return it too.
    ASSERT_EQ(body_segment_crossings_obj(&c.a, &c.b, box, &hits_), 1) << c.what;
    const std::vector<BODY_CROSSING> h = hits();
    ASSERT_EQ(h.size(), c.kinds.size()) << c.what;
    for (std::size_t k = 0; k < h.size(); ++k) EXPECT_EQ(h[k].kind, c.kinds[k]) << c.what;
    if (!h.empty()) {
      EXPECT_NEAR(h[0].distance, c.distance, 1e-9) << c.what;
    }
  }
}

TEST_F(BodyMeasureTest, CrossingsOfAPlacedBodyComeBackInTheWorld) {
  ENT_HEADER* box = unit_box(shifted(5, 0, 0));
  // The box now covers x from 5 to 6. The segment starts at z = -1 and runs straight up, so it
  // meets z = 0 at distance 1 and z = 1 at distance 2, which is z + 1 both times.
  const D_POINT a{5.5, 0.5, -1}, b{5.5, 0.5, 2};
  ASSERT_EQ(body_segment_crossings_obj(&a, &b, box, &hits_), 1);
  const std::vector<BODY_CROSSING> h = hits();
  ASSERT_EQ(h.size(), 2u);
  std::vector<double> z;
  for (const BODY_CROSSING& c : h) {
    EXPECT_EQ(c.kind, CROSS_INSIDE);
    EXPECT_NEAR(c.x.x, 5.5, 1e-12);
    EXPECT_NEAR(c.distance, c.x.z + 1, 1e-12);
    // Left in the body's own coordinates, the edge point would have x between 0 and 1.
    EXPECT_GE(c.e.x, 5 - 1e-12);  // the face's edge moved as well
    z.push_back(c.x.z);
  }
  // Sorted because the test does not rely on which face is reported first.
  std::sort(z.begin(), z.end());
  EXPECT_NEAR(z[0], 0, 1e-12);
  EXPECT_NEAR(z[1], 1, 1e-12);
}

TEST_F(BodyMeasureTest, ANonBodyIsRefused) {
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, l);
  const D_POINT a{0, 0, 0}, b{1, 1, 1};
  EXPECT_EQ(body_segment_crossings_obj(&a, &b, l, &hits_), 0);
  // Adds up both ways of showing a message, so exactly one has to appear, in whichever form.
  EXPECT_EQ(lines().size() + boxes_.count(), 1u);
}

TEST_F(BodyMeasureTest, PointsAgainstAFace) {
  CNTR* r = box_piece(1);
  // The face whose plane is z = 0.
  int face = 0;
  // A normal along z leaves the top and bottom faces, and d near zero picks the one through the
  // origin. Faces count from 1, so 0 still means none was found.
  for (int f = 1; f <= r->nf; ++f)
    if (std::fabs(r->planes[f].c) > 0.5 && std::fabs(r->planes[f].d) < 1e-12) face = f;
  ASSERT_GT(face, 0);
  // The way to a corner leads from the face to its ring, to the ring's first edge use, and to the
  // vertex where that use starts.
  const int first = r->rings[r->faces[face].ring].edge;
  const int corner = cntr_use_start(r, first);
  struct Case {
    D_POINT p;
    int classify, inside;
  };
  // loop_point_classify gives 0 inside, 1 outside and 2 on the boundary. loop_point_inside has
  // only yes or no: a point in the middle of an edge counts as outside, a corner as inside.
  const std::vector<Case> cases = {
      {{0.5, 0.5, 0}, 0, 1},
      {{1.5, 0.5, 0}, 1, 0},
      {{0.5, 0, 0}, 2, 0},  // on an edge
      {r->verts[corner], 2, 1},
  };
  for (const Case& c : cases) {
    int edge = 0, vertex = 0;
    EXPECT_EQ(loop_point_classify(r, &c.p, face, &edge, &vertex), c.classify) << c.p.x << " " << c.p.y;
    EXPECT_EQ(loop_point_inside(r, &c.p, face), c.inside) << c.p.x << " " << c.p.y;
  }
  // Both corner and edge classify as 2, and the outputs tell them apart: a corner fills vertex and
  // leaves edge at 0, an edge does the opposite. That is why vertex is cleared between the two
  // calls.
  int edge = 0, vertex = 0;
  ASSERT_EQ(loop_point_classify(r, &r->verts[corner], face, &edge, &vertex), 2);
  EXPECT_EQ(vertex, corner);
  EXPECT_EQ(edge, 0);
  const D_POINT on_edge{0.5, 0, 0};
  vertex = 0;
  ASSERT_EQ(loop_point_classify(r, &on_edge, face, &edge, &vertex), 2);
  EXPECT_GT(edge, 0);
  EXPECT_EQ(vertex, 0);
  cntr_free(&r);
}

TEST_F(BodyMeasureTest, TheNearestPointOfCurvesAndBodies) {
  ENT_HEADER* group = composite(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  add(group, line({0, 0, 10}, {10, 0, 10}));
  ENT_HEADER* hidden = add(group, line({0, 0, 3}, {10, 0, 3}));
  hidden->flags |= ENT_HIDDEN;
  ENT_HEADER* box = unit_box(shifted(20, 0, 0));
  D_POINT q{};
  // The visible line at z = 10 is 6 away. The hidden one at z = 3 would be only 1 away, so
  // counting it would change the result.
  const D_POINT p{5, 0, 4};
  EXPECT_NEAR(static_cast<double>(obj_nearest_point(&p, group, &q)), 6, 1e-9);  // the hidden line is passed over
  EXPECT_NEAR(q.z, 10, 1e-9);
  EXPECT_NEAR(q.x, 5, 1e-9);

  const D_POINT above{20.5, 0.5, 3};
  EXPECT_NEAR(static_cast<double>(obj_nearest_point(&above, box, &q)), 2, 1e-9);
  EXPECT_NEAR(q.x, 20.5, 1e-9);
  EXPECT_NEAR(q.z, 1, 1e-9);
  // Off by 1 in x and in y, with z within the box: the nearest point is (20, 0, 0.5) on a vertical
  // edge, at sqrt(2).
  const D_POINT off_corner{19, -1, 0.5};
  EXPECT_NEAR(static_cast<double>(obj_nearest_point(&off_corner, box, &q)), std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(q.x, 20, 1e-9);
  EXPECT_NEAR(q.y, 0, 1e-9);

  // On the line: distance 0 with the point itself, and the walk told to stop.
  const D_POINT on{2, 0, 10};
  EXPECT_EQ(obj_nearest_point(&on, group, &q), 0);
  EXPECT_TRUE(vec3_equal_tol(&q, &on, 0));
}

TEST_F(BodyMeasureTest, APieceOnThePointAsksTheWalkToStop) {
  ENT_HEADER* l = line({0, 0, 0}, {4, 0, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, l);
  D_POINT q{};
  const D_POINT on{1, 0, 0};
  ASSERT_EQ(obj_nearest_point(&on, l, &q), 0);
  // The same walk step by hand: the piece answers 2.
  OMOD_WALK w;
  omod_walk_init(&w);
  w.type = OT_LINE;
  // Laid out by hand as the state the visitor reads through user[0]: best distance so far, the
  // point asked about, the nearest point found. The order and types have to match what the visitor
  // expects.
  struct {
    double best = 1e35;
    D_POINT point{1, 0, 0};
    D_POINT nearest{};
  } state;
  w.user[0] = reinterpret_cast<std::intptr_t>(&state);
  EXPECT_EQ(nearest_point_visit(l, &w), 2);
}

// Point objects add no distance, so the starting value 1e35 comes back. A caller has to check for
// it, because q is overwritten even then: its 7 is gone.
TEST_F(BodyMeasureTest, NothingMeasuredGivesTheFarValue) {
  ENT_HEADER* group = composite(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  for (double x : {0.0, 3.0}) {
    ENT_HEADER* pt = add(group, obj_alloc(OT_POINT));
    *ent_data_as<D_POINT>(pt) = {x, 0, 0};
  }
  D_POINT q{7, 7, 7};
  const D_POINT p{1, 1, 1};
  EXPECT_EQ(static_cast<double>(obj_nearest_point(&p, group, &q)), 1e35);
  EXPECT_EQ(q.x, 0);
}

TEST_F(BodyMeasureTest, TheDistanceSlotAnswersThroughTheSearch) {
  nearest_install();
  ENT_HEADER* l = line({0, 0, 0}, {4, 0, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, l);
  // The foot of (2, 3, 0) on the x axis is (2, 0, 0), 3 away. The slot returns 1 for success and
  // gives the distance through its last argument.
  const double p[3] = {2, 3, 0};
  double q[3] = {}, d = 0;
  ASSERT_EQ(app_seams.point_obj_distance(p, l, q, &d), 1);
  EXPECT_NEAR(d, 3, 1e-12);
  EXPECT_NEAR(q[0], 2, 1e-12);
  // The slot table is global, so the entry is emptied for the tests that follow.
  app_seams.point_obj_distance = nullptr;
}

// Each axis contributes only the amount by which the point lies outside the range. For (-3, -4, 1)
// that is 3, 4 and 0, so 5. A point on the box's corner gives 0.
TEST(BoxDistance, IsZeroInsideAndEuclideanOutside) {
  const D_POINT lo{0, 0, 0}, hi{1, 2, 3};
  const struct {
    D_POINT p;
    double d;
  } cases[] = {{{0.5, 1, 1}, 0}, {{2, 1, 1}, 1}, {{-3, -4, 1}, 5}, {{1, 2, 3}, 0}, {{2, 3, 4}, std::sqrt(3.0)}};
  for (const auto& c : cases) EXPECT_NEAR(box_distance(&lo, &hi, &c.p), c.d, 1e-12);
}

}  // namespace
