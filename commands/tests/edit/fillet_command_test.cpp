// fillet through the command loop on Line objects of the scene: corners at
// common ends and at crossings, trimming on and off, one undo step, and the
// refusals that leave the scene as it was.
#include "commands/edit/fillet_command.h"

#include <cmath>
#include <string>

#include "commands/tests/edit/edit_env.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"

namespace {

using geo_seg = LINE_DATA;

class FilletCommandTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    fillet_settings = FILLET_SETTINGS{};
  }
  void TearDown() override {
    fillet_settings = FILLET_SETTINGS{};
    EditTest::TearDown();
  }
  static geo_seg seg(ENT_HEADER* e) { return *ent_data_as<LINE_DATA>(e); }
  static void pick_at(double x, double y) {
    inp_point_state.last_point = D_POINT{x, y, 0};
  }
};

TEST_F(FilletCommandTest, CommonEndsAreTrimmedToTheArcInOneUndoStep) {
  ENT_HEADER* a = line("a", {10, 0, 0}, {0, 0, 0});
  ENT_HEADER* b = line("b", {0, 0, 0}, {0, 10, 0});
  type({"fillet radius 2 a b"});
  EXPECT_EQ(fillet_settings.radius, 2);  // remembered
  const auto arcs = scene_of(OT_ARC);
  ASSERT_EQ(arcs.size(), 1u);
  const auto* arc = ent_data_as<ARC_DATA>(arcs[0]);
  EXPECT_TRUE(at(arc->centre, 2, 2));
  EXPECT_NEAR(arc->radius, 2, 1e-12);
  EXPECT_NEAR(std::fabs(arc->sweep), M_PI / 2, 1e-12);
  // Each segment runs from the arc's end to its kept far end.
  EXPECT_TRUE(at(seg(a).start, 2, 0));
  EXPECT_TRUE(at(seg(a).end, 10, 0));
  EXPECT_TRUE(at(seg(b).start, 0, 2));
  EXPECT_TRUE(at(seg(b).end, 0, 10));
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 1023);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_TRUE(scene_of(OT_ARC).empty());
  EXPECT_TRUE(at(seg(a).start, 10, 0));
  EXPECT_TRUE(at(seg(a).end, 0, 0));
  EXPECT_TRUE(at(seg(b).end, 0, 10));
}

TEST_F(FilletCommandTest, CrossingSegmentsKeepThePartsOnThePickedSide) {
  const struct {
    double px, py;  // the pick point, both picks
    double cx, cy;  // the arc's centre
  } cases[] = {{3, 4, 1, 1}, {-3, 4, -1, 1}, {-3, -4, -1, -1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.px) + "," + std::to_string(k.py));
    ENT_HEADER* a = line("a", {-10, 0, 0}, {10, 0, 0});
    ENT_HEADER* b = line("b", {0, -10, 0}, {0, 10, 0});
    pick_at(k.px, k.py);
    type({"fillet radius 1 a b"});
    const auto arcs = scene_of(OT_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_TRUE(at(ent_data_as<ARC_DATA>(arcs[0])->centre, k.cx, k.cy));
    // The first segment now starts at the arc and ends on the picked side.
    EXPECT_TRUE(at(seg(a).start, k.cx, 0));
    EXPECT_TRUE(at(seg(a).end, k.px > 0 ? 10 : -10, 0));
    EXPECT_TRUE(at(seg(b).start, 0, k.cy));
    EXPECT_TRUE(at(seg(b).end, 0, k.py > 0 ? 10 : -10));
    for (ENT_HEADER* e : {a, b, arcs[0]}) obj_destroy(e, &scene_state.scene_objects);
  }
}

TEST_F(FilletCommandTest, TrimmingOffAddsTheArcAndLeavesTheSegments) {
  ENT_HEADER* a = line("a", {10, 0, 0}, {0, 0, 0});
  ENT_HEADER* b = line("b", {0, 0, 0}, {0, 10, 0});
  type({"fillet radius 3 notrim a b"});
  EXPECT_EQ(fillet_settings.trim, 0);
  ASSERT_EQ(scene_of(OT_ARC).size(), 1u);
  EXPECT_TRUE(at(ent_data_as<ARC_DATA>(scene_of(OT_ARC)[0])->centre, 3, 3));
  EXPECT_TRUE(at(seg(a).start, 10, 0));
  EXPECT_TRUE(at(seg(a).end, 0, 0));
  EXPECT_TRUE(at(seg(b).start, 0, 0));
}

// Each is refused with its message; nothing is added or changed, no step left.
TEST_F(FilletCommandTest, RefusalsLeaveTheSceneUnchanged) {
  const struct {
    const char* what;
    D_POINT a0, a1, b0, b1;
    const char* radius;
    int message;
    const char* text;
  } cases[] = {
      {"radius beyond the first", {3, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 10, 0}, "5", 12713, nullptr},
      {"radius beyond the second", {10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 3, 0}, "5", 12714, nullptr},
      {"parallel", {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}, "1", 12712, nullptr},
      // A radius this small on so flat a corner gives an arc of no length.
      {"an arc of no length", {-10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0.5, 0}, "1e-6", 0, "Ошибка с кодом 12"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ENT_HEADER* a = line("a", k.a0, k.a1);
    ENT_HEADER* b = line("b", k.b0, k.b1);
    shown();
    type({std::string("fillet radius ") + k.radius + " a b"});
    const auto lines = shown();
    if (k.message) {
      EXPECT_TRUE(has(lines, k.message));
    }
    if (k.text) {
      EXPECT_TRUE(has_text(lines, k.text));
    }
    EXPECT_TRUE(scene_of(OT_ARC).empty());
    EXPECT_TRUE(at(seg(a).start, k.a0.x, k.a0.y));
    EXPECT_TRUE(at(seg(b).end, k.b1.x, k.b1.y));
    EXPECT_EQ(undo_count(), 0);
    for (ENT_HEADER* e : {a, b}) obj_destroy(e, &scene_state.scene_objects);
  }
}

TEST_F(FilletCommandTest, ARadiusThatIsNotPositiveAndFiniteIsRefused) {
  for (const char* bad : {"0", "-1", "1e308*10"}) {
    SCOPED_TRACE(bad);
    shown();
    type({std::string("fillet radius ") + bad});
    EXPECT_TRUE(has(shown(), 12528));
    EXPECT_EQ(fillet_settings.radius, 10);
  }
}

}  // namespace
