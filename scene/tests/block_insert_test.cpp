// Inserting scene files: as a block reused by the file's canonical path, as
// objects selected and moved to the current layer, into a target list, and
// how the undo journal owns what an insert made.
#include "scene/blocks/block_insert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/tests/geo_test.h"
#include "scene/blocks/blockdefs.h"
#include "scene/blocks/selection.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_info.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/select/select.h"
#include "scene/tools/sample_scene.h"
#include "scene/undo/undo.h"
#include "testing/temp_folder.h"

namespace {

// Saves two scene files in SetUp and gives the tests an insert() that runs inside an undo step.
// TearDown compares the count of live objects with the one at the start, so a test must destroy
// what it takes out of the scene.
class BlockInsertTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    // Taken before the model, the undo journal or any file exists, so the comparison in TearDown
    // covers what the whole test made.
    live_ = scene_state.obj_live_count;
    ASSERT_TRUE(sample_model_setup());
    app_records_alloc();
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int i = 0; i < n; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    undo_start_journal();
    undo_set_limit(10);
    // Files of two lines; in the mixed one the second is hidden.
    file_ = folder_.str() + "part.j7";
    mixed_ = folder_.str() + "mixed.j7";
    for (const std::string* path : {&file_, &mixed_}) {
      // The scene is the source of each file: two lines go in, the scene is saved, and
      // scene_model_new clears it for the next pass. Without that the mixed file would hold four
      // lines.
      lst_append_in_slot(0, &scene_state.scene_objects, line(0));
      lst_append_in_slot(0, &scene_state.scene_objects, line(5));
      // The last object is the line at x = 5, so the one at x = 0 stays visible.
      if (path == &mixed_) scene_state.scene_objects.last->flags |= ENT_HIDDEN;
      std::int32_t count = 0;
      ASSERT_TRUE(scene_save(path->c_str(), 0, &count, nullptr, nullptr, nullptr));
      ASSERT_TRUE(scene_model_new());
    }
    // Messages from saving the files are dropped, so a test that counts lines sees those of its
    // own inserts.
    lines().clear();
  }
  void TearDown() override {
    // The options are global; a test that sets to_current_layer would otherwise change the tests
    // after it.
    insert_options = INSERT_OPTIONS{};
    // The history goes while the kinds are still registered, and both go before the model is
    // freed.
    undo_free_history();
    undo_kinds_clear();
    app_records_free();
    sample_model_free();
    EXPECT_EQ(scene_state.obj_live_count, live_) << "objects left alive";
    GeoMessagesTest::TearDown();
  }
  static ENT_HEADER* line(double x) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{{x, 0, 0}, {x + 1, 0, 0}};
    return e;
  }
  // Returns the result of the insert, 3 being success. The step is committed just for 3; after
  // another result nothing is committed here, and the count of undo steps is expected to stay as
  // it was.
  int insert(const std::string& path, int adopt = 0, int plain = 0, ENT_LIST* target = nullptr) {
    undo_begin_step(1);
    const int r = block_insert_from_file(path.c_str(), adopt, nullptr, plain, target, 0, nullptr);
    if (r == 3) undo_commit_step();
    return r;
  }
  ordel_test::TempFolder folder_{"block_insert"};
  std::string file_, mixed_;
  std::int32_t live_ = 0;
};

TEST_F(BlockInsertTest, TheSameFileTwiceIsOneDefinitionWithTwoUsers) {
  // With insert_guard set the file becomes a block definition and the scene gets an instance of
  // it. Without it the file's objects themselves go into the scene.
  app_record->insert_guard = 1;
  ASSERT_EQ(insert(file_), 3) << ::testing::PrintToString(lines());
  // The same file by another spelling of its path.
  std::filesystem::create_directory(folder_.str() + "sub");
  ASSERT_EQ(insert(folder_.str() + "sub/../part.j7"), 3);
  ASSERT_EQ(scene_state.block_table.count, 1);
  const BLOCK_DEF* def = block_at(0);
  EXPECT_EQ(def->uses, 2);
  EXPECT_EQ(def->flags & BLOCK_FROM_FILE, BLOCK_FROM_FILE);
  char canonical[260];
  // The definition's name is the canonical form of file_, although the second insert spelled the
  // path through "sub/..". That common form is what lets the second insert find the first
  // definition.
  block_canonical_path(file_.c_str(), canonical, sizeof canonical);
  EXPECT_STREQ(def->name, canonical);
  EXPECT_EQ(def->members.count, 2);
  ASSERT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(scene_state.scene_objects.first->type, OT_INSERT);
  // The instance inserted last is selected alone.
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(scene_state.scene_selection.first, scene_state.scene_objects.last);

  // One counter is enough, because the table holds one definition. Both instances in the scene
  // refer to it, so it reads 2.
  std::int32_t counts[1] = {};
  ASSERT_EQ(blockdef_find_users(&scene_state.scene_objects, 0, counts), 1);
  EXPECT_EQ(counts[0], 2);
  ENT_HEADER* found =
      blockdef_find_by_key(canonical, &ent_data_as<INSERT_DATA>(scene_state.scene_objects.first)->placement);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(block_at(0)->uses, 3);
  // The instance made by the lookup counts as a third user but belongs to the test, so it is
  // destroyed here or TearDown would find it alive.
  obj_destroy(found, nullptr);

  // A name differing only in letter case is another file: here none, so the
  // load fails and its step is cancelled.
  std::string upper = file_;
  // The last 7 characters are "part.j7"; replacing the first 4 of them gives "PART.j7" in the same
  // folder.
  upper.replace(upper.size() - 7, 4, "PART");
  const int steps = undo_count();
  EXPECT_EQ(insert(upper), 0);
  EXPECT_EQ(scene_state.block_table.count, 1);
  EXPECT_EQ(undo_count(), steps);
}

TEST_F(BlockInsertTest, AnUndoneInsertHidesItsDefinitionUntilAnotherStepFreesIt) {
  app_record->insert_guard = 1;
  const std::int32_t live = scene_state.obj_live_count;
  ASSERT_EQ(insert(file_), 3);
  ASSERT_EQ(undo_steps_back(1), 1);
  // The slot stays in the table with its members, so that a redo could still use it, but a search
  // by name passes over it.
  EXPECT_EQ(block_at(0)->state, BLOCK_HIDDEN);
  std::int32_t index = 0;
  EXPECT_EQ(blockdef_find(block_at(0)->name, &index), 0);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  // Committing a new step drops the undone one, and with it the last claim on the hidden
  // definition.
  undo_begin_step(2);
  undo_commit_step();
  EXPECT_EQ(scene_state.block_table.count, 0);  // freed, and the table cut back
  EXPECT_EQ(scene_state.obj_live_count, live);  // its members destroyed
}

TEST_F(BlockInsertTest, ObjectsInsertedAreSelectedUnlessHiddenAndMayMoveToTheCurrentLayer) {
  insert_options.to_current_layer = 1;
  ASSERT_EQ(insert(mixed_), 3);
  ASSERT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  // The first line is visible and selected. The second came from the file with ENT_HIDDEN, so it
  // is inserted but left out of the selection.
  EXPECT_EQ(scene_state.scene_selection.first, scene_state.scene_objects.first);
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) EXPECT_EQ(e->layer, layer_current());
  // The objects belong to the step: undone, they are gone.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
}

TEST_F(BlockInsertTest, ATargetListTakesTheObjectsOnlyInThePlainMode) {
  struct Case {
    int adopt, plain, guard;
  };
  ENT_LIST target{};
  // Each case sets one of the three values that rule out a target list. The insert then returns 0
  // with a single message, and the call after the loop shows that with none of them set it
  // succeeds.
  for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}}) {
    lines().clear();
    app_record->insert_guard = c.guard;
    EXPECT_EQ(insert(file_, c.adopt, c.plain, &target), 0);
    ASSERT_EQ(lines().size(), 1u);
    // rfind from position 0 can match only at the start, so this asks whether the line begins with
    // the message text.
    EXPECT_EQ(lines()[0].rfind(txt_load(12716), 0), 0u) << lines()[0];
  }
  app_record->insert_guard = 0;
  ASSERT_EQ(insert(file_, 0, 0, &target), 3);
  EXPECT_EQ(target.count, 2);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  // The objects are in the test's own list and not in the scene, so the test has to destroy them.
  obj_destroy_list(&target);
}

TEST_F(BlockInsertTest, AdoptingTakesTheFilesPathAndInformation) {
  ASSERT_EQ(insert(file_, 1), 3);
  // The path is kept as the caller gave it, both in the scene information and in the application
  // record.
  EXPECT_EQ(std::string(scene_info_path(scene_file_state.scene_info_current)), file_);
  EXPECT_EQ(std::string(app_record->scene_file), file_);
  EXPECT_EQ(app_record->merge_load, 0);
}

}  // namespace
