// Commands over a real scene in the macro layer's tests: the object model's
// tables and pools, an empty scene, and the undo journal started, all freed
// after each test; builders of scene objects.
#pragma once

#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_run_env.h"
#include "scene/model/scene_model.h"
#include "scene/undo/undo.h"

namespace macro_test {

// A line from (x, 0, 0) to (x + 1, 0, 0), not linked anywhere.
inline ENT_HEADER* line(double x) {
  ENT_HEADER* e = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(e) = LINE_DATA{{x, 0, 0}, {x + 1, 0, 0}};
  return e;
}
// The same, appended to the scene.
inline ENT_HEADER* scene_line(double x) {
  ENT_HEADER* e = line(x);
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  return e;
}
inline void select_object(ENT_HEADER* e) {
  lst_append_in_slot(1, &scene_state.scene_selection, e);
  e->flags2 |= ENT2_SELECTED;
}
// One committed step of the command that adds a line to the scene.
inline ENT_HEADER* step_adding_line(std::int32_t code, double x) {
  undo_begin_step(code);
  ENT_HEADER* e = scene_line(x);
  undo_note_added(e);
  undo_commit_step();
  return e;
}

class MacroSceneTest : public MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    if (HasFatalFailure()) return;
    text_init_tables();
    ASSERT_TRUE(ext_pools_init());
    ASSERT_TRUE(geo_work_init());
    ASSERT_TRUE(omod_build_tables());
    scene_state_init();
    undo_start_journal();
    live_before_ = scene_state.obj_live_count;
  }
  void TearDown() override {
    undo_free_history();
    scene_state_clear();
    EXPECT_EQ(scene_state.obj_live_count, live_before_) << "objects left alive";
    omod_free_tables();
    geo_work_free();
    ext_pools_free();
    MacroRunTest::TearDown();
  }

 private:
  std::int32_t live_before_ = 0;
};

}  // namespace macro_test
