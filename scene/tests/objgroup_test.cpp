// Putting objects into a group and dissolving it: the marks, the scene list,
// the properties passed on, and what undo mode leaves to the undo step.
#include "scene/objops/objgroup.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/model/o_types.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/undo/undo.h"

namespace {

using model_test::ModelTest;

class ObjGroupTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int i = 0; i < n; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    undo_start_journal();
  }
  void TearDown() override {
    undo_free_history();
    undo_kinds_clear();
    ModelTest::TearDown();
  }
  // A red group of three lines of colour 7 (one of them by layer), each first in the scene.
  ENT_HEADER* red_group_of_three() {
    ENT_HEADER* g = composite(OT_GROUP, 1);
    for (int i = 0; i < 3; ++i) {
      ENT_HEADER* l = line({0, double(i), 0}, {1, double(i), 0}, i == 2 ? COLOUR_BY_LAYER : 7);
      lst_append_in_slot(0, &scene_state.scene_objects, l);
      l->flags2 |= ENT2_SELECTED | ENT2_MARKER;
      obj_attach_to_group(g, l);
      lines_.push_back(l);
    }
    lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
  std::vector<ENT_HEADER*> lines_;
};

TEST_F(ObjGroupTest, AttachingTakesTheObjectOutOfTheSceneUnmarked) {
  ENT_HEADER* g = red_group_of_three();
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  const ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(g)->members;
  ASSERT_EQ(members.count, 3);
  EXPECT_EQ(members.first, lines_[0]);
  for (ENT_HEADER* l : lines_) {
    EXPECT_EQ(l->owner, g);
    EXPECT_EQ(l->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
  }
}

TEST_F(ObjGroupTest, DissolvingPassesTheColourAndDestroysTheGroup) {
  ENT_HEADER* g = red_group_of_three();
  g->layer = LAYER_NONE;  // a default: not passed on
  lines_[0]->layer = 3;
  obj_group_dissolve(g, 0);
  ASSERT_EQ(scene_state.scene_objects.count, 3);
  ENT_HEADER* e = scene_state.scene_objects.first;
  for (ENT_HEADER* l : lines_) {
    EXPECT_EQ(e, l);  // in their order, the group gone
    EXPECT_EQ(l->owner, nullptr);
    EXPECT_EQ(l->colour, 1);
    e = l->links[0].next;
  }
  EXPECT_EQ(lines_[0]->layer, 3);
}

TEST_F(ObjGroupTest, ASwitchedOffPropertyStaysWithTheMember) {
  ENT_HEADER* g = red_group_of_three();
  group_property_switch_set(GP_COLOUR, 0);
  obj_group_dissolve(g, 0);
  group_property_switch_set(GP_COLOUR, 1);
  EXPECT_EQ(lines_[0]->colour, 7);
  EXPECT_EQ(lines_[2]->colour, COLOUR_BY_LAYER);
}

TEST_F(ObjGroupTest, UndoModeLeavesTheGroupRecordAndTheColours) {
  ENT_HEADER* g = red_group_of_three();
  lst_remove_in_slot(0, &scene_state.scene_objects, g);
  undo_begin_step(0);
  obj_group_dissolve(g, 1);
  undo_commit_step();
  EXPECT_EQ(scene_state.scene_objects.count, 3);
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(g)->members.count, 0);  // emptied, still there
  EXPECT_EQ(g->colour, 1);
  for (ENT_HEADER* l : lines_) EXPECT_NE(l->colour, 1);
  obj_destroy(g, nullptr);
}

TEST_F(ObjGroupTest, APathsMembersLoseTheirPathBits) {
  ENT_HEADER* p = composite(OT_PATH, COLOUR_BY_LAYER);
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  l->flags = 0xE0 | ENT_HIDDEN;
  l->flags2 = ENT2_REVERSED_PATH | ENT2_REVERSED;
  add(p, l);
  lst_append_in_slot(0, &scene_state.scene_objects, p);
  obj_group_dissolve(p, 0);
  EXPECT_EQ(l->flags, ENT_HIDDEN);
  EXPECT_EQ(l->flags2, ENT2_REVERSED);  // its own direction stays
  EXPECT_EQ(l->colour, 7);  // the path's colour was the default
}

}  // namespace
