// polybool and PolyEquidistant over PolyLines in the scene.
#include "commands/modelling/contour_commands.h"

#include <cmath>
#include <cstdio>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/contour_bool.h"
#include "geom/curves/egraph.h"
#include "core/text/resfield.h"
#include "geom/model/curve_ends.h"
#include "scene/undo/undo.h"

namespace {

using modelling_test::ModellingTest;

class ContourCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    egraph_contour_seams_install();
    contour_offset_settings = CONTOUR_OFFSET_SETTINGS{};
  }
  void TearDown() override {
    egraph_contour_seams_remove();
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    ModellingTest::TearDown();
  }
  // The world box of a PolyLine's points.
  static void box_of(ENT_HEADER* e, D_POINT* lo, D_POINT* hi) {
    const auto* c = ent_data_as<CONTOUR>(e);
    *lo = {1e300, 1e300, 1e300};
    *hi = {-1e300, -1e300, -1e300};
    for (std::int32_t i = 0; i < c->point_count; ++i) {
      const D_POINT local{c->points[i].x, c->points[i].y, 0};
      D_POINT p;
      mat4_xform_point(&c->placement, &local, &p);
      vec3_bbox_extend(&p, lo, hi);
    }
  }
  // The identity moved by (x, y, z).
  static MAT4 moved(double x, double y, double z) {
    MAT4 m;
    mat4_identity(&m);
    const D_POINT v{x, y, z};
    mat4_translate(&m, &v);
    return m;
  }
  static ENT_HEADER* placed_square(const char* name, double x0, double y0, double s, const MAT4& m,
                                   bool clockwise = false) {
    ENT_HEADER* e = square_polyline(x0, y0, s, clockwise);
    ent_data_as<CONTOUR>(e)->placement = m;
    return named(e, name);
  }
};

TEST_F(ContourCommandsTest, BooleansReplaceBothSourcesInOneStep) {
  const struct {
    const char* op;
    std::size_t results;
    D_POINT lo, hi;  // of the first result
  } cases[] = {
      {"union", 1, {0, 0, 5}, {15, 15, 5}},
      {"inter", 1, {5, 5, 5}, {10, 10, 5}},
      {"sub", 1, {0, 0, 5}, {10, 10, 5}},
  };
  for (const auto& c : cases) {
    // Both in the plane z = 5; the second has a frame of its own (turned about z).
    ENT_HEADER* a = placed_square("a", 0, 0, 10, moved(0, 0, 5));
    MAT4 turn = moved(0, 0, 0);
    mat4_rotate_axis(&turn, 3, 90);
    const MAT4 up = moved(15, 5, 5);
    mat4_premultiply(&turn, &up);
    placed_square("b", 0, 0, 10, turn);  // covers x 5..15, y 5..15
    (void)a;
    const int before = undo_count();
    const std::size_t count = scene_of(OT_POLYLINE).size();
    type({std::string("polybool ") + c.op + " a b"});
    const auto lines = scene_of(OT_POLYLINE);
    ASSERT_EQ(lines.size(), count - 2 + c.results) << c.op;
    D_POINT lo, hi;
    box_of(lines.back(), &lo, &hi);
    EXPECT_TRUE(vec3_equal_tol(&lo, &c.lo, 1e-9)) << c.op << " " << lo.x << " " << lo.y << " " << lo.z;
    EXPECT_TRUE(vec3_equal_tol(&hi, &c.hi, 1e-9)) << c.op << " " << hi.x << " " << hi.y << " " << hi.z;
    EXPECT_EQ(undo_count(), before + 1) << c.op;
    type({"undo 1"});
    EXPECT_EQ(scene_of(OT_POLYLINE).size(), count) << c.op;
  }
}

TEST_F(ContourCommandsTest, ASecondContourOutOfThePlaneIsRefused) {
  ENT_HEADER* a = placed_square("a", 0, 0, 10, moved(0, 0, 0));
  placed_square("b", 5, 5, 10, moved(0, 0, 0.01));
  placed_square("c", 5, 5, 10, moved(0, 0, 0));
  shown();
  type({"polybool union a b", "c"});
  EXPECT_TRUE(has(shown(), 12725));
  ASSERT_EQ(scene_of(OT_POLYLINE).size(), 2u);  // b, and the union of a and c
  (void)a;
}

TEST_F(ContourCommandsTest, OffsetsKeepDirectionDistanceAndSide) {
  // Enter takes the distance of 10; side 0 lies outside; clockwise stays clockwise.
  placed_square("cw", 0, 0, 10, moved(0, 0, 3), true);
  type({"PolyEquidistant cw", ""});
  auto lines = scene_of(OT_POLYLINE);
  ASSERT_EQ(lines.size(), 2u);
  D_POINT lo, hi;
  box_of(lines[1], &lo, &hi);
  EXPECT_NEAR(hi.x - lo.x, 30, 1e-9);
  EXPECT_NEAR(lo.z, 3, 1e-12);  // in the source's frame
  EXPECT_EQ(cnt_first_loop_sign(ent_data_as<CONTOUR>(lines[1])), -1);
  EXPECT_TRUE(lines[1]->flags2 & CURVE_CLOSED);

  // 2 on the other side, remembered with the side; Enter then takes them again.
  type({"PolyEquidistant cw Radius 2"});
  type({"PolyEquidistant cw", ""});
  lines = scene_of(OT_POLYLINE);
  ASSERT_EQ(lines.size(), 4u);
  for (int k : {2, 3}) {
    box_of(lines[static_cast<std::size_t>(k)], &lo, &hi);
    EXPECT_NEAR(hi.x - lo.x, 6, 1e-9) << k;
    EXPECT_EQ(cnt_first_loop_sign(ent_data_as<CONTOUR>(lines[static_cast<std::size_t>(k)])), -1) << k;
  }
  EXPECT_EQ(contour_offset_settings.side, 1);
  EXPECT_EQ(contour_offset_settings.distance, 2);
}

TEST_F(ContourCommandsTest, AnInnerOffsetThatVanishesAddsNothing) {
  placed_square("s", 0, 0, 10, moved(0, 0, 0));
  const int steps = undo_count();
  shown();
  // Outside at 20 one offset; inside nothing is left of a square of side 10:
  // nothing added, no undo step, the count 0 said.
  type({"PolyEquidistant s 20"});
  shown();
  type({"PolyEquidistant s Radius 20"});
  EXPECT_EQ(scene_of(OT_POLYLINE).size(), 2u);
  EXPECT_EQ(undo_count(), steps + 1);
  char none[128];
  std::snprintf(none, sizeof none, txt_res_field(15922, 4), 0);
  const auto said_now = shown();
  ASSERT_FALSE(said_now.empty());
  EXPECT_NE(said_now.back().find(none), std::string::npos);
  shown();
  type({"PolyEquidistant s 0.00000000001", "5"});
  EXPECT_TRUE(has(shown(), 5334));
}

// The side ticks: one a vertex, to the right of the travel and as long as the
// directions meeting there; outwards of a counter-clockwise square (through
// its placement), and for an open chain at both ends and the junction.
TEST_F(ContourCommandsTest, SideTicksStandAtEveryVertexToTheRight) {
  ENT_HEADER* square = square_polyline(0, 0, 10);
  ent_data_as<CONTOUR>(square)->placement = moved(0, 0, 3);
  MAT4 placement;
  mat4_identity(&placement);
  CNT_BUILDER b;
  cntb_init(&b, 0, &placement, 0);
  const D_POINT chain[] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
  for (int i = 0; i < 2; ++i) {
    CNT_PRIM p{};
    p.kind = CNTP_LINE;
    p.g.line = {chain[i], chain[i + 1]};
    ASSERT_EQ(cntb_add_primitive(&b, &p, 1e-7, 0), 1);
  }
  ENT_HEADER* open = obj_alloc(OT_POLYLINE);
  ASSERT_NE(cntb_take(&b, ent_data_as<CONTOUR>(open), 1), nullptr);
  const struct {
    ENT_HEADER* e;
    std::vector<D_POINT> ticks;
  } cases[] = {
      {square,
       {{0, 0, 3}, {-10, -10, 3}, {10, 0, 3}, {20, -10, 3}, {10, 10, 3}, {20, 20, 3}, {0, 10, 3}, {-10, 20, 3}}},
      {open, {{0, 0, 0}, {0, -10, 0}, {10, 0, 0}, {15, -10, 0}, {10, 5, 0}, {15, 5, 0}}},
  };
  for (const auto& c : cases) {
    const std::vector<D_POINT> got = polyoffset_side_ticks(ent_data_as<CONTOUR>(c.e));
    ASSERT_EQ(got.size(), c.ticks.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_LT(vec3_distance(&got[i], &c.ticks[i]), 1e-9) << i << ": " << got[i].x << "," << got[i].y;
  }
  obj_destroy(square, nullptr);
  obj_destroy(open, nullptr);
}

}  // namespace
