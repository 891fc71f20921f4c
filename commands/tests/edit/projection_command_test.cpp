// projection through the command loop: a circle onto an oblique plane along
// z, the replacing mode taken back by one undo, a direction in the plane
// asked again, a cancelled direction ending without a change.
#include "commands/edit/projection_command.h"

#include <cmath>
#include <string>

#include "commands/tests/edit/edit_env.h"

namespace {

class ProjectionTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    projection_replace = 0;
  }
  void TearDown() override {
    projection_replace = 0;
    EditTest::TearDown();
  }
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, centre};
    return named(e, name);
  }
};

// The plane z = 5 and the oblique plane z = y, each by three points.
constexpr const char* kFlat = "3points 0,0,5 10,0,5 0,10,5";
constexpr const char* kOblique = "3points 0,0,0 10,0,0 0,10,10";

TEST_F(ProjectionTest, AParallelCircleStaysACircleUnderAnObliqueDirection) {
  ENT_HEADER* c = circle("c", {0, 5, 0}, 2);
  type({"projection all done", kFlat, "1,0,1"});
  const auto circles = scene_of(OT_CIRCLE);
  ASSERT_EQ(circles.size(), 2u);
  const auto* made = ent_data_as<CIRCLE_DATA>(circles[1]);
  EXPECT_NE(circles[1], c);
  EXPECT_NEAR(made->radius, 2, 1e-12);
  EXPECT_TRUE(at(made->centre, 5, 5, 5));
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 1064);
}

TEST_F(ProjectionTest, ATiltedProjectionBecomesAChainOfLines) {
  circle("c", {0, 5, 0}, 2);
  type({"projection all done", kOblique, "0,0,1"});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  for (ENT_HEADER* m = ent_data_as<PATH_DATA>(paths[0])->members.first; m; m = m->links[0].next) {
    const auto* l = ent_data_as<LINE_DATA>(m);
    EXPECT_NEAR(l->start.z, l->start.y, 1e-9);  // on the plane z = y
  }
}

TEST_F(ProjectionTest, ReplacingIsTakenBackByOneUndo) {
  ENT_HEADER* c = circle("c", {0, 5, 0}, 2);
  type({"projection create all done", kFlat, "0,0,1"});
  EXPECT_EQ(projection_replace, 1);
  ASSERT_EQ(scene_of(OT_CIRCLE).size(), 1u);
  EXPECT_NE(scene_of(OT_CIRCLE)[0], c);
  ASSERT_EQ(undo_count(), 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  ASSERT_EQ(scene_of(OT_CIRCLE).size(), 1u);
  EXPECT_EQ(scene_of(OT_CIRCLE)[0], c);
}

TEST_F(ProjectionTest, ADirectionInThePlaneIsAskedAgainAndACancelChangesNothing) {
  circle("c", {0, 5, 0}, 2);
  shown();
  type({"projection all done", kFlat, "1,0,0", "0,0,1"});
  EXPECT_TRUE(has(shown(), 12653));
  EXPECT_EQ(scene_of(OT_CIRCLE).size(), 2u);
  type({"projection all done", kFlat, ""});
  EXPECT_EQ(scene_of(OT_CIRCLE).size(), 2u);
  EXPECT_EQ(undo_count(), 1);
}

}  // namespace
