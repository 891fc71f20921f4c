// face, sew, equidistant, check and square through the command loop: a face
// with holes, sewing two faces, the remembered offset distance and the
// tolerance put back, a clean box, and the area in square metres.
#include "commands/modelling/face_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/surface/prim_make.h"

namespace {

using modelling_test::Feed;
using modelling_test::ModellingTest;

// Makes flat faces with the face command and uses them as input for sew, equidistant and square,
// so most tests here depend on face working. Results are named through macro variables, which is
// how the next typed command finds them. Area and ring count are read back from the finished
// bodies. The remembered offset settings are global and are reset both before and after each test.
class FaceCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    // A fatal failure in the base setup only returns from that function, so it has to be tested
    // for here.
    if (HasFatalFailure()) return;
    offset_settings = OFFSET_SETTINGS{};
  }
  void TearDown() override {
    offset_settings = OFFSET_SETTINGS{};
    ModellingTest::TearDown();
  }
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, centre};
    return named(e, name);
  }
  // The last object made, under a name.
  static ENT_HEADER* name_last(const char* name) {
    ENT_HEADER* e = scene_state.scene_objects.last;
    // The target variable must be chosen first; obj_store_output then writes the object into it.
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  static double area(ENT_HEADER* e) {
    // Only the area is requested; its result is found at the same index as its request.
    int request[MP_COUNT] = {};
    request[MP_AREA] = 1;
    double out[MP_COUNT] = {};
    mass_props_object(e, 1, 1, request, out);
    return out[MP_AREA];
  }
  static int rings(ENT_HEADER* e) {
    // Static because the walk callback can't capture, and set to zero again for each call.
    static int count;
    count = 0;
    OMOD_WALK w;
    omod_walk_init(&w);
    w.element = [](ENT_HEADER*, OMOD_WALK*) {
      // Adds the number of contours of the face in hand: a face with two holes counts 3.
      count += solid_state.cntr_work->nr;
      return 1;
    };
    omod_walk_object(e, &w);
    return count;
  }
  // A flat square face of side s at (x0, y0) made by the command, named.
  ENT_HEADER* square_face(const char* name, double x0, double y0, double s) {
    ENT_HEADER* p = square_polyline(x0, y0, s);
    // The outline has to be in the scene before the command can pick it; slot 0 holds the scene's
    // own list.
    lst_append_in_slot(0, &scene_state.scene_objects, p);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var("sq_outline", 0, 0)));
    EXPECT_EQ(obj_store_output(p), 1);
    type({"face sq_outline", ""});
    // If face made nothing, the outline would still be the last object and would be named in its
    // place.
    EXPECT_NE(scene_state.scene_objects.last, p);
    return name_last(name);
  }
};

TEST_F(FaceCommandsTest, ACircleWithTwoCirclesInsideMakesOneFaceWithTwoHoles) {
  circle("c1", {0, 0, 0}, 20);
  circle("c2", {-10, 0, 0}, 4);
  circle("c3", {10, 0, 0}, 4);
  type({"face c1 c2 c3", ""});
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  ENT_HEADER* f = scene_of(OT_BREP).front();
  EXPECT_EQ(ent_data_as<BREP_DATA>(f)->open, 1) << "a surface";
  EXPECT_EQ(rings(f), 3);
  // Pi times (400 - 32) is about 1156; the margin of 2 percent is about 23.
  const double want = GEO_PI * (400 - 2 * 16);
  EXPECT_NEAR(area(f), want, want * 0.02);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(FaceCommandsTest, SewJoinsTwoFacesAndDeletesThem) {
  square_face("f1", 0, 0, 10);
  square_face("f2", 10, 0, 10);
  const std::size_t before = scene_of(OT_BREP).size();
  ASSERT_EQ(before, 2u);
  type({"sew f1 f2", ""});
  const std::vector<ENT_HEADER*> bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  // Two squares of 10 by 10 that share the edge x = 10: 100 + 100.
  EXPECT_NEAR(area(bodies.front()), 200, 1e-6);
}

TEST_F(FaceCommandsTest, EquidistantRemembersItsDistanceAndPutsTheToleranceBack) {
  square_face("f", 0, 0, 10);
  const double tolerance = geo_tolerance;
  struct Case {
    std::vector<std::string> lines;
    double distance;
  };
  // The order matters: the empty answer first gives the default 10, then 4 is typed, and the last
  // empty answer must give the remembered 4.
  const Case cases[] = {{{"equidistant f", "", "no"}, 10.0},
                        {{"equidistant f 4 no"}, 4.0},
                        {{"equidistant f", "", "no"}, 4.0}};
  for (const Case& c : cases) {
    const std::size_t before = scene_of(OT_BREP).size();
    // Feed takes only an initializer list, so it is made empty and the case's lines are put into
    // the queue afterwards.
    macro_test::Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.lines;
    mac_cmd_loop();
    EXPECT_EQ(offset_settings.distance, c.distance);
    ASSERT_EQ(scene_of(OT_BREP).size(), before + 1);
    D_POINT lo, hi;
    world_box(scene_state.scene_objects.last, &lo, &hi);
    // The face lies in z = 0, so the offset copy is at the distance on either side; the absolute
    // value accepts both.
    EXPECT_NEAR(std::fabs(lo.z), c.distance, 1e-6);
    EXPECT_EQ(geo_tolerance, tolerance);
  }
  // Too small a distance is refused and asked again.
  shown();
  // The 0 is refused with 5334, and the 2 on the next line answers the repeated question and is
  // remembered.
  type({"equidistant f 0", "2 no"});
  EXPECT_TRUE(has(shown(), 5334));
  EXPECT_EQ(offset_settings.distance, 2.0);
}

TEST_F(FaceCommandsTest, CheckOfACleanBoxSaysSoAndSquareGivesSquareMetres) {
  const double dims[3] = {10, 20, 30};
  named(prim_create_body(1, dims, nullptr), "b");
  shown();
  type({"check b"});
  EXPECT_TRUE(has(shown(), 12615));
  EXPECT_EQ(scene_of(OT_BREP).size(), 1u);
  // A face of 2,000,000 square units: 2 square metres.
  square_face("f", 0, 0, std::sqrt(2e6));
  shown();
  // The result of square goes into the array declared just before, so it can be checked both as
  // printed text and as r[1].
  type({"defarrays r[1];", "#r square f", ""});
  char want[64];
  std::snprintf(want, sizeof want, "=%17.10le", 2.0);
  bool said = false;
  for (const std::string& l : shown()) said = said || l.find(want) != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_EQ(macro_test::value_text("r[1]", "%.6g"), "2");
}

}  // namespace
