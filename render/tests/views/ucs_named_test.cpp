// The named frames: the list, the undo of the global pair, and the frames
// through a scene file (written, read into a fresh scene, merged by name).
#include "render/views/ucs_named.h"

#include <gtest/gtest.h>

#include <string>

#include "core/scenefile/views.h"
#include "geom/tests/geo_test.h"
#include "geom/model/scene_state.h"
#include "render/views/ucs_history.h"
#include "render/views/view_coords.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/model/scene_model.h"
#include "scene/tools/sample_scene.h"
#include "scene/undo/undo.h"
#include "testing/temp_folder.h"

namespace {

MAT4 moved(double x, double y, double z) {
  MAT4 m;
  mat4_identity(&m);
  m[3] = x;
  m[7] = y;
  m[11] = z;
  return m;
}

std::string names() {
  std::string out;
  for (std::int32_t i = 0; i < ucs_named_count(); ++i) out += std::string(ucs_named_at(i)->name) + ";";
  return out;
}

class UcsNamedTest : public ::testing::Test {
 protected:
  void TearDown() override { ucs_release_all(); }
};

TEST_F(UcsNamedTest, NewFramesGoFirstAndNamesAreFoundWithoutRegardToCase) {
  const MAT4 a = moved(1, 0, 0), b = moved(0, 2, 0);
  ASSERT_EQ(ucs_named_add("Стол", &a), 1);
  ASSERT_EQ(ucs_named_add("wall", &b), 1);
  EXPECT_EQ(names(), "wall;Стол;");
  ASSERT_NE(ucs_named_find("СТОЛ"), nullptr);
  EXPECT_EQ(ucs_named_find("СТОЛ")->matrix[3], 1);
  EXPECT_EQ(ucs_named_find("WALL"), ucs_named_at(0));
  EXPECT_EQ(ucs_named_find("floor"), nullptr);
  EXPECT_EQ(ucs_named_add("", &a), 0);

  // A longer name is kept to 30 characters, and found by them.
  const std::string long_name(40, 'n');
  ASSERT_EQ(ucs_named_add(long_name.c_str(), &a), 1);
  EXPECT_EQ(std::string(ucs_named_at(0)->name), std::string(30, 'n'));
  EXPECT_NE(ucs_named_find(long_name.c_str()), nullptr);

  // Setting an existing name changes its frame in place; deleting takes it out.
  ASSERT_EQ(ucs_named_set("Wall", &a), 1);
  EXPECT_EQ(ucs_named_count(), 3);
  EXPECT_EQ(ucs_named_find("wall")->matrix[3], 1);
  EXPECT_EQ(ucs_named_delete("WALL"), 1);
  EXPECT_EQ(ucs_named_delete("wall"), 0);
  EXPECT_EQ(names(), std::string(30, 'n') + ";Стол;");
}

TEST_F(UcsNamedTest, ATransformReachesOnlyTheFramesAddedSinceTheBoundary) {
  const MAT4 a = moved(1, 0, 0);
  ASSERT_EQ(ucs_named_add("old", &a), 1);
  ucs_named_mark_boundary();
  ASSERT_EQ(ucs_named_add("new", &a), 1);
  const MAT4 shift = moved(0, 0, 5);
  ucs_named_transform(&shift);
  EXPECT_EQ(ucs_named_find("new")->matrix[11], 5);
  EXPECT_EQ(ucs_named_find("old")->matrix[11], 0);
  // Deleting an older frame keeps the newer ones newer.
  ASSERT_EQ(ucs_named_delete("old"), 1);
  ucs_named_transform(&shift);
  EXPECT_EQ(ucs_named_find("new")->matrix[11], 10);
}

// Kind 15 keeps the global pair's world-to-UCS matrix: an undone step puts
// the pair back whole (its inverse with it), a redone one brings the change.
TEST_F(UcsNamedTest, TheUndoJournalTakesTheGlobalPairBackAndForth) {
  view_coords_reset();
  undo_kinds_clear();
  ASSERT_EQ(undo_kind_add(UCS_UNDO_KIND, sizeof(MAT4), 0, &ucs_undo_kind), 1);
  undo_start_journal();
  undo_begin_step(1029);
  undo_save_object_data(UCS_UNDO_KIND, nullptr);
  view_coords_state.ucs_pair[1] = moved(10, 20, 30);
  ASSERT_EQ(mat4_invert(&view_coords_state.ucs_pair[1], &view_coords_state.ucs_pair[0]), 1);
  undo_commit_step();
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(view_coords_state.ucs_pair[0][3], 0);
  EXPECT_EQ(view_coords_state.ucs_pair[1][3], 0);
  // Each way is a change the history keeps: the system it replaced.
  ASSERT_EQ(ucs_history_count(), 1);
  ASSERT_EQ(undo_steps_forward(1), 1);
  EXPECT_EQ(view_coords_state.ucs_pair[0][3], -10);
  EXPECT_EQ(view_coords_state.ucs_pair[1][7], 20);
  EXPECT_EQ(ucs_history_count(), 2);
  int changed = 0;
  ucs_history_pop(&changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(view_coords_state.ucs_pair[1][3], 0);
  EXPECT_EQ(ucs_history_count(), 1);
  ucs_release_all();
  EXPECT_EQ(ucs_history_count(), 0);
  undo_free_history();
  undo_kinds_clear();
  view_coords_reset();

  // Another kind is not the handler's; a record that cannot be inverted is refused.
  MAT4 out;
  EXPECT_EQ(ucs_undo_kind(14, nullptr, &out, nullptr), 0);
  MAT4 zero{};
  EXPECT_EQ(ucs_undo_kind(UCS_UNDO_KIND, nullptr, &out, &zero), 0);
  EXPECT_EQ(view_coords_state.ucs_pair[0][0], 1);
}

class UcsNamedFileTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    ASSERT_TRUE(sample_model_setup());
    ucs_named_install();
  }
  void TearDown() override {
    ucs_release_all();
    sample_model_free();
    GeoMessagesTest::TearDown();
  }
  std::string save(const std::string& name) {
    const std::string path = folder_.str() + name;
    std::int32_t count = 0;
    EXPECT_TRUE(scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr));
    return ordel_test::file_bytes(path);
  }
  int load(const std::string& name) {
    D_POINT box[2];
    return scene_load_file((folder_.str() + name).c_str(), &box[0], &box[1], scene_file_state.scene_info_current,
                           nullptr, &scene_state.scene_objects, nullptr, 0);
  }
  ordel_test::TempFolder folder_{"ucs_named"};
};

TEST_F(UcsNamedFileTest, FramesGoThroughTheFileAndAMergeKeepsTheNamesHeld) {
  ASSERT_TRUE(sample_scene_fill());
  // Named views come back only when the load merges; the frames always do.
  ASSERT_TRUE(views_table_init());
  const MAT4 a = moved(1, 2, 3), b = moved(4, 5, 6);
  ASSERT_EQ(ucs_named_add("Стол", &a), 1);
  ASSERT_EQ(ucs_named_add("wall", &b), 1);
  const std::string first = save("first.j7");

  // Into a fresh scene: the same frames in the same order, and the same file.
  ucs_release_all();
  ASSERT_TRUE(scene_model_new());
  ASSERT_EQ(load("first.j7"), 1);
  EXPECT_EQ(names(), "wall;Стол;");
  EXPECT_EQ(ucs_named_find("стол")->matrix[11], 3);
  EXPECT_TRUE(save("again.j7") == first);

  // Into a scene that holds one of the names (in other letters): that frame
  // stays; the other comes at the head.
  ucs_release_all();
  ASSERT_TRUE(scene_model_new());
  const MAT4 own = moved(7, 7, 7);
  ASSERT_EQ(ucs_named_add("WALL", &own), 1);
  ASSERT_EQ(load("first.j7"), 1);
  EXPECT_EQ(names(), "Стол;WALL;");
  EXPECT_EQ(ucs_named_find("wall")->matrix[3], 7);

  // Read with a transform (as a file is inserted): the frames it adds move
  // with its objects, those held before stay where they are.
  ucs_release_all();
  ASSERT_TRUE(scene_model_new());
  ASSERT_EQ(ucs_named_add("WALL", &own), 1);
  const MAT4 shift = moved(100, 0, 0);
  D_POINT box[2];
  ASSERT_EQ(scene_load_file((folder_.str() + "first.j7").c_str(), &box[0], &box[1], scene_file_state.scene_info_current,
                            &shift, &scene_state.scene_objects, nullptr, 0),
            1);
  EXPECT_EQ(ucs_named_find("стол")->matrix[3], 101);
  EXPECT_EQ(ucs_named_find("wall")->matrix[3], 7);
}

}  // namespace
