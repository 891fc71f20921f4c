// move, rotate and pmove through the command loop over Line objects of the
// scene: copies along the displacement and at angles, counts of nothing,
// placement at many points, copies along a line and an arc, and one undo
// step of the command's number.
#include "commands/construct/move_command.h"
#include "commands/construct/rotate_command.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "scene/undo/undo.h"

namespace {

class MoveRotateTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    move_remembered = MOVE_REMEMBERED{};
    rotate_copies_remembered = 1;
  }
  void TearDown() override {
    move_remembered = MOVE_REMEMBERED{};
    rotate_copies_remembered = 1;
    EditTest::TearDown();
  }
  static LINE_DATA seg(ENT_HEADER* e) { return *ent_data_as<LINE_DATA>(e); }
  // The start points of the scene's lines in scene order.
  static std::vector<D_POINT> starts() {
    std::vector<D_POINT> out;
    for (ENT_HEADER* e : scene_of(OT_LINE)) out.push_back(seg(e).start);
    return out;
  }
};

TEST_F(MoveRotateTest, ThreeCopiesAlongTheDisplacementLeaveTheOriginalInPlace) {
  line("a", {0, 0, 0}, {0, 5, 0});
  type({"move MultiCopy 3 a done 10,0,0 ;"});
  const auto s = starts();
  ASSERT_EQ(s.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(at(s[k], 10.0 * k, 0)) << k;
  EXPECT_EQ(move_remembered.copies, 3);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 12);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_of(OT_LINE).size(), 1u);
}

TEST_F(MoveRotateTest, AMoveMovesOnceAndACountOfNothingChangesNothing) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {0, 5, 0});
  type({"move a done 10,2,0 ;"});
  EXPECT_TRUE(at(seg(a).start, 10, 2));
  EXPECT_EQ(scene_count(), 1);
  // Copies asked at the end, with a count of 0: nothing moves, the command is done.
  type({"move a done 10,0,0 copy 0"});
  EXPECT_TRUE(at(seg(a).start, 10, 2));
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(MoveRotateTest, NoDisplacementWithOneCopyDuplicatesInPlace) {
  ENT_HEADER* a = line("a", {1, 2, 0}, {3, 4, 0});
  type({"move copy a done ,,", ";"});
  const auto lines = scene_of(OT_LINE);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(at(seg(lines[1]).start, 1, 2));
  EXPECT_TRUE(at(seg(a).start, 1, 2));
}

TEST_F(MoveRotateTest, MovingAtTheCopyQuestionMovesWhatWasToBeCopied) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {0, 5, 0});
  type({"move copy a done 10,0,0 nocopy"});
  EXPECT_EQ(scene_count(), 1);
  EXPECT_TRUE(at(seg(a).start, 10, 0));
}

TEST_F(MoveRotateTest, CancellingThePlacementAtManyPointsKeepsTheCopiesMade) {
  line("a", {0, 0, 0}, {0, 5, 0});
  type({"move multi a done 0,0,0 5,0,0 7,1,0 ;"});
  const auto s = starts();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_TRUE(at(s[1], 5, 0));
  EXPECT_TRUE(at(s[2], 7, 1));
  EXPECT_EQ(undo_count(), 1);
}

// attach: each point puts the selection against the picked object's side
// nearest to it, at the gap, its middle along the side following the point
// within the side's length; the boxes are measured again after each point.
TEST_F(MoveRotateTest, PlacingAgainstAnObjectStandsOffTheNearestSideByTheGap) {
  const struct {
    const char* answers;
    D_POINT start;
    double gap;
  } cases[] = {
      // The high x side at 20: 20 + 0.1; y centred on 1.
      {"21,1,0 done", {20.1, -1.5, 0}, 0.1},
      // A gap of 2 below the low y side: 0 - 2 - 5; the middle (x) at the point's 12.
      {"permit 2 12,-3,0 ;", {12, -7, 0}, 2},
      // Two points: first the high x side, then under the low y side from there.
      {"21,1,0 12,-3,0 done", {12, -5.1, 0}, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    move_remembered = MOVE_REMEMBERED{};
    ENT_HEADER* a = line("a", {0, 0, 0}, {0, 5, 0});
    ENT_HEADER* b = line("b", {10, 0, 0}, {20, 4, 0});
    const int before = undo_count();
    type({std::string("move a done attach b ") + c.answers, ";"});
    EXPECT_NEAR(seg(a).start.x, c.start.x, 1e-9);
    EXPECT_NEAR(seg(a).start.y, c.start.y, 1e-9);
    EXPECT_NEAR(seg(a).end.y - seg(a).start.y, 5, 1e-9);
    EXPECT_TRUE(at(seg(b).start, 10, 0));
    EXPECT_EQ(scene_count(), 2);
    EXPECT_EQ(move_remembered.gap, c.gap);
    ASSERT_EQ(undo_count(), before + 1);
    EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 12);
    ASSERT_EQ(undo_steps_back(1), 1);
    EXPECT_TRUE(at(seg(a).start, 0, 0));
    lst_init(&scene_state.scene_selection);
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
  }
}

TEST_F(MoveRotateTest, PlacingAgainstAnObjectWithCopiesRepeatsTheDisplacement) {
  line("a", {0, 0, 0}, {0, 5, 0});
  line("b", {10, 0, 0}, {20, 4, 0});
  type({"move a done attach b 21,2,0 done copy 2"});
  const auto s = starts();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(at(s[0], 0, 0));
  EXPECT_TRUE(at(s[2], 20.1, -0.5));
  EXPECT_TRUE(at(s[3], 40.2, -1));
}

TEST_F(MoveRotateTest, ANegativeCountIsRefused) {
  line("a", {0, 0, 0}, {0, 5, 0});
  shown();
  type({"move MultiCopy -1"});
  EXPECT_TRUE(has(shown(), 12528));
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(move_remembered.copies, 1);
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(MoveRotateTest, RotateCopiesStandAtOneTwoThreeTimesTheAngle) {
  line("a", {10, 0, 0}, {20, 0, 0});
  type({"rotate MultiCopy 3 a done 0,0,0 30 ;"});
  const auto s = starts();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(at(s[0], 10, 0));
  for (int k = 1; k <= 3; ++k) {
    const double a = k * M_PI / 6;
    EXPECT_NEAR(s[k].x, 10 * std::cos(a), 1e-9) << k;
    EXPECT_NEAR(s[k].y, 10 * std::sin(a), 1e-9) << k;
  }
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 13);
}

TEST_F(MoveRotateTest, RotateTurnsOnceAndACountOfNothingChangesNothing) {
  ENT_HEADER* a = line("a", {10, 0, 0}, {20, 0, 0});
  type({"rotate a done 0,0,0 90 ;"});
  EXPECT_NEAR(seg(a).start.x, 0, 1e-9);
  EXPECT_NEAR(seg(a).start.y, 10, 1e-9);
  type({"rotate a done 0,0,0 90 copy 0"});
  EXPECT_EQ(scene_count(), 1);
  EXPECT_NEAR(seg(a).start.y, 10, 1e-9);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(MoveRotateTest, RotateAboutAnAxisByTwoPoints) {
  ENT_HEADER* a = line("a", {0, 10, 0}, {0, 20, 0});
  // About the x axis by 90 degrees: y goes to z.
  type({"rotate a done 2points 0,0,0 1,0,0 90 ;"});
  EXPECT_NEAR(seg(a).start.y, 0, 1e-9);
  EXPECT_NEAR(seg(a).start.z, 10, 1e-9);
}

// pmove along a line: pure translations at step, 2 step, ... from its start,
// whatever the line's direction; the last copy stands on the end when the
// length is a whole multiple of the step.
TEST_F(MoveRotateTest, PathCopiesAlongALineAreTranslations) {
  const struct {
    D_POINT from, to;
    double step;
    int copies;
  } cases[] = {
      {{0, 0, 0}, {35, 0, 0}, 10, 3},
      {{0, 0, 0}, {30, 0, 0}, 10, 3},
      {{0, 0, 0}, {-30, 0, 0}, 10, 3},
      {{0, 0, 0}, {0, -30, 0}, 10, 3},
      {{0, 0, 0}, {0, 0, -25}, 10, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.to.x) + "," + std::to_string(k.to.y) + "," + std::to_string(k.to.z));
    ENT_HEADER* box = line("o", {1, 1, 1}, {2, 1, 1});
    ENT_HEADER* path = line("p", k.from, k.to);
    type({"pmove o done p " + std::to_string(k.step)});
    const auto lines = scene_of(OT_LINE);
    ASSERT_EQ(lines.size(), 2u + k.copies);
    D_POINT dir;
    vec3_sub(&k.to, &k.from, &dir);
    vec3_normalize(&dir);
    for (int c = 1; c <= k.copies; ++c) {
      const LINE_DATA s = seg(lines[1 + c]);
      EXPECT_NEAR(s.start.x, 1 + c * k.step * dir.x, 1e-9) << c;
      EXPECT_NEAR(s.start.y, 1 + c * k.step * dir.y, 1e-9) << c;
      EXPECT_NEAR(s.start.z, 1 + c * k.step * dir.z, 1e-9) << c;
      EXPECT_NEAR(s.end.x - s.start.x, 1, 1e-9) << c;  // not turned
    }
    EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 242);
    lst_init(&scene_state.scene_selection);
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
    (void)box, (void)path;
  }
}

TEST_F(MoveRotateTest, PathCopiesAlongAnArcAreTurnedWithIt) {
  // A quarter circle of radius 10 about the origin from (10, 0) to (0, 10).
  ENT_HEADER* arc = obj_alloc(OT_ARC);
  auto* d = ent_data_as<ARC_DATA>(arc);
  d->centre = {0, 0, 0};
  d->normal = {0, 0, 1};
  d->radius = 10;
  d->start = {10, 0, 0};
  d->end = {0, 10, 0};
  d->start_angle = 0;
  d->sweep = M_PI / 2;
  named(arc, "p");
  line("o", {10, 0, 0}, {11, 0, 0});
  const double step = 10 * M_PI / 4;  // an eighth of the circle
  char text[64];
  std::snprintf(text, sizeof text, "pmove o done p %.15g", step);
  type({text});
  const auto lines = scene_of(OT_LINE);
  ASSERT_EQ(lines.size(), 3u);
  for (int c = 1; c <= 2; ++c) {
    const double a = c * M_PI / 4;
    const LINE_DATA s = seg(lines[c]);
    EXPECT_NEAR(s.start.x, 10 * std::cos(a), 1e-6) << c;
    EXPECT_NEAR(s.start.y, 10 * std::sin(a), 1e-6) << c;
    // The segment pointed away from the centre and still does, turned by
    // the arc's own angle (a chord's lean would leave it 0.2 degrees off).
    EXPECT_NEAR(s.end.x - s.start.x, std::cos(a), 1e-6) << c;
    EXPECT_NEAR(s.end.y - s.start.y, std::sin(a), 1e-6) << c;
  }
}

TEST_F(MoveRotateTest, AStepLongerThanThePathPlacesNothing) {
  line("o", {1, 1, 0}, {2, 1, 0});
  line("p", {0, 0, 0}, {10, 0, 0});
  shown();
  type({"pmove o done p 20"});
  const auto lines = shown();
  EXPECT_TRUE(has_text(lines, txt_load(5908) + std::string(": 0")));
  EXPECT_EQ(scene_count(), 2);
}

}  // namespace
