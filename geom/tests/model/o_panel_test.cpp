// A Panel's own parts: released with it, copied with it, its body member
// walked in the mode that asks for panel bodies.
#include "geom/model/o_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

// Uses of the construction tools' table records by (table, id), as the seam sees them.
std::map<std::pair<int, std::uint32_t>, int>& uses() {
  static std::map<std::pair<int, std::uint32_t>, int> u;
  return u;
}

// The fixture adds a table-use counter to the model fixture. Panel code reports changes through
// panel_obj_seams.record_use, and a test compares the sums in uses() with what it expects.
class PanelTest : public ModelTest {
 protected:
  // The counts sit in a function-local static that outlives a test, so they are cleared each time.
  // They start at 0 and only add deltas, so a count can go below zero.
  void SetUp() override {
    ModelTest::SetUp();
    uses().clear();
    panel_obj_seams.record_use = [](int table, std::uint32_t id, int delta) { uses()[{table, id}] += delta; };
  }
  static std::uint32_t ref(const std::uint8_t* at) { return panel_ref_get(at); }
};

TEST_F(PanelTest, ReleasingAPanelFreesItsBodyItemsAndRecordsAndGivesBackTableUses) {
  const std::int32_t live = scene_state.obj_live_count;
  ENT_HEADER* panel = panel_with_parts(true);
  EXPECT_EQ(scene_state.obj_live_count, live + 3);  // the panel, its body, its member
  // The two live items are the outline text and the text of face 0, which the copy test reads back
  // by name.
  EXPECT_EQ(panel_values_live(), 2);
  // panel_with_parts does not report to the seam, so the panel's uses are entered by hand. The
  // release then has to bring each from 1 to 0.
  uses()[{0, 7}] = 1;  // the uses the panel holds
  uses()[{1, 5}] = 1;
  obj_destroy(panel, nullptr);
  EXPECT_EQ(scene_state.obj_live_count, live);
  EXPECT_EQ(panel_values_live(), 0);
  EXPECT_EQ((uses()[{0, 7}]), 0);
  EXPECT_EQ((uses()[{1, 5}]), 0);
}

TEST_F(PanelTest, ACopyOwnsCopiesOfEverythingThePanelHolds) {
  ENT_HEADER* panel = panel_with_parts(true);
  const auto* s = ent_data_as<PANEL_DATA>(panel);
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(panel, &copy, 0, nullptr));
  const auto* d = ent_data_as<PANEL_DATA>(copy);
  // Only the bytes before the item reference can match, because the copy's reference must name an
  // item of its own.
  EXPECT_EQ(std::memcmp(d->panel, s->panel, PANEL_REF_AT), 0);
  const std::uint32_t shape = ref(d->panel + PANEL_REF_AT);
  EXPECT_NE(shape, ref(s->panel + PANEL_REF_AT));
  EXPECT_EQ(panel_item_text(shape), "outline");
  ASSERT_NE(d->body, nullptr);
  EXPECT_NE(d->body, s->body);
  EXPECT_EQ(d->body->owner, copy);
  EXPECT_EQ(ent_data_as<LINE_DATA>(d->body)->end.x, 5.0);
  EXPECT_EQ(d->members.count, 1);
  ASSERT_EQ(d->face_count, 3);
  ASSERT_EQ(d->edge_count, 2);
  EXPECT_NE(d->faces, s->faces);
  EXPECT_EQ(panel_item_text(ref(d->faces[0].bytes + PANEL_FACE_REF_AT)), "face one");
  EXPECT_NE(ref(d->faces[0].bytes + PANEL_FACE_REF_AT), ref(s->faces[0].bytes + PANEL_FACE_REF_AT));
  for (int f = 1; f < 3; ++f) EXPECT_EQ(std::memcmp(d->faces[f].bytes, s->faces[f].bytes, 112), 0);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(std::memcmp(d->edges[k].bytes, s->edges[k].bytes, 20), 0);
    // Positions count from 1, so edge 0 holds 1 and edge 1 holds 2.
    EXPECT_EQ(d->edges[k].position, k + 1);
  }
  // Two items of the source and two of the copy.
  EXPECT_EQ(panel_values_live(), 4);
  EXPECT_EQ((uses()[{0, 7}]), 1);  // the copy's uses
  EXPECT_EQ((uses()[{1, 5}]), 1);
  obj_destroy(panel, nullptr);
  // The copy keeps its own.
  EXPECT_EQ(panel_item_text(shape), "outline");
  obj_destroy(copy, nullptr);
  EXPECT_EQ(panel_values_live(), 0);
  // The copy added 1, then destroying the source and the copy took 1 each: 1 - 1 - 1 = -1.
  EXPECT_EQ((uses()[{0, 7}]), -1);  // the source's, set up without the seam
}

TEST_F(PanelTest, ACopyWhoseItemIsGoneFailsAndLeavesNothing) {
  ENT_HEADER* panel = panel_with_parts(false);
  auto* s = ent_data_as<PANEL_DATA>(panel);
  std::uint8_t* face = s->faces[1].bytes + PANEL_FACE_REF_AT;
  panel_ref_set(face, 999);  // no such item
  const std::int32_t live = scene_state.obj_live_count;
  const std::int32_t items = panel_values_live();
  ENT_HEADER* copy = nullptr;
  EXPECT_FALSE(obj_copy_tree(panel, &copy, 0, nullptr));
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(scene_state.obj_live_count, live);
  EXPECT_EQ(panel_values_live(), items);
  // The made-up reference is cleared before the panel is destroyed, so the release does not meet
  // an id without an item.
  panel_ref_set(face, 0);
  obj_destroy(panel, nullptr);
}

TEST_F(PanelTest, TheBodyMemberIsWalkedFirstOnlyWhenPanelBodiesAreAskedFor) {
  ENT_HEADER* panel = panel_with_parts(false);
  const auto* d = ent_data_as<PANEL_DATA>(panel);
  // Mode 0 visits the member alone, while mode 2 visits the body and then the member.
  for (int mode : {0, 2}) {
    std::vector<ENT_HEADER*> visited;
    OMOD_WALK w;
    omod_walk_init(&w);
    w.mode = mode;
    // A lambda without captures has no access to the local vector, so its address travels as an
    // integer in user[0].
    w.user[0] = reinterpret_cast<std::intptr_t>(&visited);
    w.element = [](ENT_HEADER* e, OMOD_WALK* walk) {
      reinterpret_cast<std::vector<ENT_HEADER*>*>(walk->user[0])->push_back(e);
      // Returning 1 lets the walk go on; mode 2 could not reach its second object otherwise.
      return 1;
    };
    ASSERT_EQ(omod_walk_object(panel, &w), 1);
    const std::vector<ENT_HEADER*> expected =
        mode == 2 ? std::vector<ENT_HEADER*>{d->body, d->members.first} : std::vector<ENT_HEADER*>{d->members.first};
    EXPECT_EQ(visited, expected) << mode;
  }
  obj_destroy(panel, nullptr);
}

}  // namespace
