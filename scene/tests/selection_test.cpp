// Deleting from the scene: the object leaves the selection and the open undo
// step keeps it.
#include "scene/blocks/selection.h"

#include "geom/tests/model/model_fixture.h"
#include "scene/model/scene_model.h"
#include "scene/undo/undo.h"

namespace {

using model_test::ModelTest;

class SelectionTest : public ModelTest {};

TEST_F(SelectionTest, ADeletedObjectLeavesTheSelectionAndTheOpenStepKeepsIt) {
  scene_state_init();
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line({0, 1, 0}, {1, 1, 0});
  for (ENT_HEADER* e : {a, b}) lst_append_in_slot(0, &scene_state.scene_objects, e);
  lst_append_in_slot(1, &scene_state.scene_selection, a);
  a->flags2 |= ENT2_SELECTED;
  const std::int32_t live = scene_state.obj_live_count;

  undo_begin_step(11);
  ASSERT_TRUE(obj_delete_from_scene(a));
  ASSERT_TRUE(obj_delete_from_scene(b));
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  // The mark stays with the removed object: taking it back inside the step
  // returns it to the selection by that mark.
  EXPECT_NE(a->flags2 & ENT2_SELECTED, 0);
  EXPECT_EQ(scene_state.obj_live_count, live);
  EXPECT_EQ(undo_current_record()->removed.count, 2);

  undo_cancel_step();
  ASSERT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(scene_state.scene_objects.first, a);
  EXPECT_EQ(scene_state.scene_objects.last, b);
  EXPECT_EQ(a->flags2 & ENT2_SELECTED, 0);  // back in the scene, in no selection
  undo_free_history();
}

}  // namespace
