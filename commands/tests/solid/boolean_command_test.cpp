// The command word boolean through scripted input: a set union, several B
// operands in one undo step, intersection curves, a protected operand, an
// empty result and a break during the walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/solid/boolean.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_mass_props.h"
#include "geom/tests/model/curve_bodies.h"
#include "input/select/sel_list.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/value.h"

namespace {

using macro_test::said;

using macro_test::Feed;

// Boxes are put straight into the scene list and bound to variables, so that scripted input can
// pick them by name for cmd_boolean. The tests then compare its return code, the objects left in
// the scene, their volumes and the undo count. The code is 3 for a finished operation, 2 for an
// empty result and 0 after a break. Scenes are compared by object address and order, so undo must
// bring back the operands themselves, not equal copies. Undo counts are taken after the boxes are
// built, so only the command's own step is measured.
class BooleanCommandTest : public macro_test::MacroSceneTest {
 protected:
  void TearDown() override {
    sel_unhighlight_all();
    lst_init(&scene_state.scene_selection);
    MacroSceneTest::TearDown();
  }
  // A box body in the scene, named by the variable for typed picks.
  static ENT_HEADER* scene_box(const char* name, D_POINT lo, D_POINT hi) {
    ENT_HEADER* e = curve_bodies::body(curve_bodies::box(lo, hi));
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    // The output target comes first, because obj_store_output is given only the object and not the
    // variable's name.
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  static std::vector<ENT_HEADER*> scene() {
    std::vector<ENT_HEADER*> out;
    // Follows link slot 0, the same slot scene_box appends in.
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) out.push_back(e);
    return out;
  }
  // Compares addresses without reading the object, so it can also be asked about an operand that
  // has left the scene.
  static bool in_scene(ENT_HEADER* e) {
    const auto s = scene();
    return std::find(s.begin(), s.end(), e) != s.end();
  }
  static double volume(ENT_HEADER* e) {
    // The request flags and the results share the MP_ indices; only the volume is asked for.
    int request[MP_COUNT] = {};
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    mass_props_object(e, 1, 1, request, out);
    return out[MP_VOLUME];
  }
  // Inside the fixture this hides the macro_test function of the same name. It looks for the
  // message text anywhere in a shown line.
  static bool said(int id) {
    const std::string text = txt_load(id);
    for (const std::string& l : shown())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(BooleanCommandTest, AUnionOfASetPickedWholeNeedsNoSecondOperand) {
  ENT_HEADER* a = scene_box("ba", {0, 0, 0}, {2, 2, 2});
  ENT_HEADER* b = scene_box("bb", {1, 0, 0}, {3, 2, 2});
  ENT_HEADER* c = scene_box("bc", {2, 0, 0}, {4, 2, 2});
  const int steps = undo_count();
  {
    Feed feed{"union", "full", "all done"};
    EXPECT_EQ(cmd_boolean(), 3);
  }
  const auto after = scene();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]->type, OT_BREP);
  // The boxes hold 8 each, 24 together, but they overlap and join into one block 4 by 2 by 2,
  // which is 16.
  EXPECT_NEAR(volume(after[0]), 16, 1e-9);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene(), (std::vector<ENT_HEADER*>{a, b, c}));
}

TEST_F(BooleanCommandTest, SeveralSecondOperandsApplyInOrderAndUndoInOneStep) {
  ENT_HEADER* a = scene_box("ba", {0, 0, 0}, {4, 2, 2});
  // The first slot splits A in two; the second cuts only the piece it meets.
  ENT_HEADER* b1 = scene_box("bb", {1, -1, -1}, {2, 3, 3});
  ENT_HEADER* b2 = scene_box("bc", {3, -1, -1}, {5, 3, 3});
  const int steps = undo_count();
  {
    // The first pick names A; "full" then supplies both slots as second operands.
    Feed feed{"sub", "ba", "full", "all done"};
    EXPECT_EQ(cmd_boolean(), 3);
  }
  const auto after = scene();
  ASSERT_EQ(after.size(), 2u);
  std::vector<double> volumes;
  for (ENT_HEADER* e : after) volumes.push_back(volume(e));
  // Sorted so that the check does not depend on the order of the pieces. The first slot leaves
  // volumes 4 and 8; the second cuts the 8 at x = 3, leaving 4.
  std::sort(volumes.begin(), volumes.end());
  EXPECT_NEAR(volumes[0], 4, 1e-9);
  EXPECT_NEAR(volumes[1], 4, 1e-9);
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene(), (std::vector<ENT_HEADER*>{a, b1, b2}));
}

TEST_F(BooleanCommandTest, IntersectionCurvesAndAProtectedOperandStay) {
  struct Case {
    const char* operation;
    unsigned protect;  // 1 A, 2 B
    bool a_stays, b_stays;
    int made_type;
  };
  // Curves leave both operands in place without protection. The other rows protect one operand
  // each, so the unprotected one must go.
  const Case cases[] = {
      {"line", 0, true, true, OT_GROUP},
      {"union", 1, true, false, OT_BREP},
      {"sub", 2, false, true, OT_BREP},
  };
  for (const Case& c : cases) {
    ENT_HEADER* a = scene_box("ba", {0, 0, 0}, {2, 2, 2});
    ENT_HEADER* b = scene_box("bb", {1, 1, 1}, {3, 3, 3});
    if (c.protect & 1) a->flags2 |= BOOL_KEEP_OPERAND;
    if (c.protect & 2) b->flags2 |= BOOL_KEEP_OPERAND;
    {
      Feed feed{c.operation, "ba", "bb", "continue"};
      EXPECT_EQ(cmd_boolean(), 3) << c.operation;
    }
    EXPECT_EQ(in_scene(a), c.a_stays) << c.operation;
    EXPECT_EQ(in_scene(b), c.b_stays) << c.operation;
    // Only operands that stayed are checked; they must not keep the selection marks from picking.
    for (ENT_HEADER* e : {a, b}) {
      if (in_scene(e)) {
        EXPECT_EQ(e->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0) << c.operation;
      }
    }
    const auto after = scene();
    ASSERT_FALSE(after.empty());
    // The result is expected at the end of the list, behind any operand that stayed.
    EXPECT_EQ(after.back()->type, c.made_type) << c.operation;
    // The next case builds its boxes under the same names and must start with an empty scene and
    // no history.
    obj_destroy_list(&scene_state.scene_objects);
    undo_clear_history();
  }
}

TEST_F(BooleanCommandTest, AnEmptyIntersectionKeepsBothOperandsWith5032) {
  ENT_HEADER* a = scene_box("ba", {0, 0, 0}, {1, 1, 1});
  // A gap of 4 along x separates the boxes, so they share nothing.
  ENT_HEADER* b = scene_box("bb", {5, 0, 0}, {6, 1, 1});
  shown();
  const int steps = undo_count();
  {
    Feed feed{"inter", "ba", "bb", "continue"};
    EXPECT_EQ(cmd_boolean(), 2);
  }
  EXPECT_TRUE(said(5032));
  EXPECT_EQ(scene(), (std::vector<ENT_HEADER*>{a, b}));
  // An empty result must not leave an undo step that would take back nothing.
  EXPECT_EQ(undo_count(), steps);
  for (ENT_HEADER* e : {a, b}) EXPECT_EQ(e->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
}

// A break during the walks rolls the command back: the scene as it was, no
// undo step, the failure said.
TEST_F(BooleanCommandTest, ABreakDuringTheWalksLeavesTheSceneAsItWas) {
  ENT_HEADER* a = scene_box("ba", {0, 0, 0}, {2, 2, 2});
  ENT_HEADER* b = scene_box("bb", {1, 1, 1}, {3, 3, 3});
  shown();
  const int steps = undo_count();
  // Counts live objects too, since a partial result that was never freed would not show in the
  // scene list.
  const int live = scene_state.obj_live_count;
  // Answers yes whenever it is asked, so the operation stops at the first check.
  geo_progress.user_break = [] { return 1; };
  {
    Feed feed{"sub", "ba", "bb", "continue"};
    EXPECT_EQ(cmd_boolean(), 0);
  }
  // The progress record is global; the break must be removed before other geometry work runs.
  geo_progress = GEO_PROGRESS{};
  EXPECT_TRUE(said(13001));
  EXPECT_EQ(scene(), (std::vector<ENT_HEADER*>{a, b}));
  EXPECT_EQ(undo_count(), steps);
  EXPECT_EQ(scene_state.obj_live_count, live);
  for (ENT_HEADER* e : {a, b}) EXPECT_EQ(e->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
}

}  // namespace
