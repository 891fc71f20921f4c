// The smart command's parts over the room's object model: inserted objects
// made one, replacing refused between kinds, the post-processing macro's
// queue and its result taken by the scene list's position, and the commit as
// one undo step.
#include "furniture/room/smart/smart_command.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

#include "core/tests/capture.h"
#include "core/text/resfield.h"
#include "frame/seams.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/options/option_records.h"
#include "furniture/room/placement/place_modes.h"
#include "furniture/room/smart/place_distances.h"
#include "furniture/room/smart/placement_run.h"
#include "furniture/room/placement/place_step.h"
#include "furniture/tests/placement_fixture.h"
#include "geom/model/o_list.h"
#include "scene/undo/undo.h"
#include "testing/temp_folder.h"

namespace {

std::vector<std::string> g_queued;

class SmartTest : public place_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    g_queued.clear();
    saved_queue_ = frame_seams.command_loop.queue_line;
    frame_seams.command_loop.queue_line = [](const char* text, const char*) {
      g_queued.emplace_back(text);
      return 1;
    };
    furn_module_state.furn_settings.add_post_processing = 0;
    smart_post = SMART_POST_STATE{};
  }
  void TearDown() override {
    frame_seams.command_loop.queue_line = saved_queue_;
    furn_module_state.furn_settings.add_post_processing = 0;
    catalogue_seams.module_path = nullptr;
    smart_post = SMART_POST_STATE{};
    PlacementTest::TearDown();
  }
  static std::int32_t scene_count() { return lst_count_in_slot(0, &scene_state.scene_objects); }
  int (*saved_queue_)(const char*, const char*) = nullptr;
};

// Each row: the inserted objects (visible or auxiliary, each with its own
// attribute set number), what becomes of them.
TEST_F(SmartTest, InsertedObjectsAreMadeOne) {
  struct Row {
    const char* what;
    std::vector<bool> auxiliary;
    bool group_given;  // a single group inserted
    bool wrapped;      // a new group made
    int set_from;      // whose attribute set the result carries (-1 none)
    std::vector<int> messages;  // items of text 29472
  };
  const std::vector<Row> rows = {
      {"one group is used as it is", {false}, true, false, 0, {}},
      {"one body gets a group with its set", {false}, false, true, 0, {}},
      {"two visible and one auxiliary: no set", {false, false, true}, false, true, -1, {9}},
      {"one visible and one auxiliary: its set", {true, false}, false, true, 1, {9}},
      {"only auxiliary ones: the first goes on", {true, true}, false, false, 0, {9, 8}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test_capture::Capture capture;
    std::vector<ENT_HEADER*> list;
    for (std::size_t i = 0; i < r.auxiliary.size(); ++i) {
      ENT_HEADER* e = r.group_given ? cabinet({0, 0, 0}, {10, 10, 10}, 0) : box({double(i), 0, 0}, {10, 10, 10});
      e->attr_set = 100 + static_cast<int>(i);
      if (r.auxiliary[i]) e->flags |= ENT_HIDDEN;
      list.push_back(e);
    }
    const std::vector<ENT_HEADER*> given = list;
    ENT_HEADER* one = MakeOneObject(&list);
    ASSERT_NE(one, nullptr);
    if (r.wrapped) {
      EXPECT_EQ(one->type, OT_GROUP);
      EXPECT_EQ(list.size(), 1u);
      EXPECT_EQ(one->attr_set, r.set_from < 0 ? 0 : 100 + r.set_from);
      if (r.set_from >= 0) {
        EXPECT_EQ(given[static_cast<std::size_t>(r.set_from)]->attr_set, 0);
      }
    } else {
      EXPECT_EQ(one, given[0]);
      EXPECT_EQ(one->attr_set, 100);
    }
    std::vector<int> items;
    for (const std::string& line : test_capture::lines()) {
      for (int k : {8, 9, 10})
        if (line == txt_res_field(29472, k)) items.push_back(k);
    }
    EXPECT_EQ(items, r.messages);
    for (ENT_HEADER* e : list) obj_destroy(e, nullptr);
  }
}

TEST_F(SmartTest, ReplacingByAnotherKindIsRefused) {
  struct Row {
    const char* what;
    int moved_type, moved_place, moved_long;
    int ref_type, ref_place, ref_long;
    int result;
  };
  const Row rows[] = {
      {"obj type 1 by obj type 0", 0, 0, -1, 1, 0, 2, 0},
      {"long element by another long kind", 1, 0, 3, 1, 0, 2, 0},
      {"obj type 0 of another place type", 0, 1, -1, 0, 0, -1, 0},
      {"the same kind", 0, 0, -1, 0, 0, -1, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test_capture::Capture capture;
    PlacementStateOpen();
    ENT_HEADER* ref = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, r.ref_type, r.ref_place, 7));
    move(ref, 100, 0, 0);
    ENT_HEADER* moved = cabinet({0, 0, 0}, {10, 10, 10}, r.moved_type, r.moved_place);
    if (r.ref_long >= 0) number(ref, FA_LongsType, r.ref_long);
    if (r.moved_long >= 0) number(moved, FA_LongsType, r.moved_long);
    place_run.moved = moved;
    place_run.reference = ref;
    EXPECT_EQ(SmartReplace(), r.result);
    if (r.result == 0) {
      ASSERT_EQ(test_capture::lines().size(), 1u);
      EXPECT_EQ(test_capture::lines()[0], txt_load(29477));
    } else {
      EXPECT_EQ(GetPositionAttr(moved), 7);
      // It stands where the reference stands.
      EXPECT_NEAR(ent_data_as<COMPOSITE_DATA>(moved)->placement[3], 100, 1e-9);
    }
    obj_destroy(moved, nullptr);
    PlacementStateRelease();
    place_run = PLACEMENT_RUN{};
  }
}

TEST_F(SmartTest, PostProcessingWithoutItsMacroPlacesNothing) {
  ordel_test::TempFolder folder("smart");
  static std::string module;
  module = folder.str();
  catalogue_seams.module_path = [] { return module.c_str(); };
  furn_module_state.furn_settings.add_post_processing = 1;
  test_capture::Capture capture;
  place_run.moved = cabinet({0, 0, 0}, {10, 10, 10}, 0);
  EXPECT_EQ(SmartPostProcess(0), 0);
  ASSERT_EQ(test_capture::reports().size() + test_capture::lines().size(), 1u);
  EXPECT_TRUE(g_queued.empty());
  EXPECT_EQ(smart_post.pending, 0);
  obj_destroy(place_run.moved, nullptr);
  place_run.moved = nullptr;
  // With the macro there: the lines queued, the file name quoted.
  std::ofstream(folder.str() + "APostProc.mac") << "\n";
  ENT_HEADER* moved = cabinet({0, 0, 0}, {10, 10, 10}, 0);
  place_run.moved = moved;
  EXPECT_EQ(SmartPostProcess(1), 1);
  ASSERT_EQ(g_queued.size(), 2u);
  EXPECT_EQ(g_queued[0], ";macro \"" + folder.str() + "APostProc.mac\" done");
  EXPECT_EQ(g_queued[1], ";smart continue 1");
  EXPECT_TRUE(lst_contains_in_slot(0, &scene_state.scene_objects, moved));
}

// The macro deletes the moved object it was given and makes two: both are
// taken, by position, as one group, and the reference comes back.
TEST_F(SmartTest, TheMacroResultIsTakenByPosition) {
  furn_module_state.furn_settings.add_post_processing = 1;
  in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0));
  ENT_HEADER* ref = in_scene(cabinet({20, 0, 0}, {10, 10, 10}, 0));
  ENT_HEADER* moved = in_scene(cabinet({30, 0, 0}, {10, 10, 10}, 0));
  smart_post.pending = 1;
  smart_post.scene_length = scene_count() - 1;  // before the moved object was appended
  smart_post.reference = ref;
  // The macro's work.
  lst_remove_in_slot(0, &scene_state.scene_objects, moved);
  obj_destroy(moved, nullptr);
  in_scene(cabinet({40, 0, 0}, {10, 10, 10}, 0));
  in_scene(cabinet({60, 0, 0}, {10, 10, 10}, 0));
  ASSERT_EQ(SmartCollectMacroResult(1), 1);
  ASSERT_NE(place_run.moved, nullptr);
  EXPECT_EQ(place_run.moved->type, OT_GROUP);
  EXPECT_EQ(scene_count(), 2);
  EXPECT_EQ(place_run.reference, ref);
  obj_destroy(place_run.moved, nullptr);
  place_run.moved = nullptr;
  // Nothing made: message 13974, nothing taken.
  test_capture::Capture capture;
  smart_post.pending = 1;
  smart_post.scene_length = scene_count();
  EXPECT_EQ(SmartCollectMacroResult(0), 0);
  EXPECT_EQ(test_capture::lines().size(), 1u);
}

TEST_F(SmartTest, TheCommitIsOneUndoStep) {
  undo_start_journal();
  PlacementStateOpen();
  ENT_HEADER* ref = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0, 0, 1));
  const std::int32_t before = scene_count();
  const int steps = undo_count();
  place_run.moved = cabinet({50, 0, 0}, {10, 10, 10}, 0, 0, 1);
  place_run.reference = ref;
  ENT_HEADER* moved = place_run.moved;
  EXPECT_EQ(SmartCommit(), 3);
  EXPECT_EQ(scene_count(), before);
  EXPECT_TRUE(lst_contains_in_slot(0, &scene_state.scene_objects, moved));
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_FALSE(lst_contains_in_slot(0, &scene_state.scene_objects, ref));
  undo_free_history();
}

// Nothing to lean against and the default start taken: the object moves in
// steps of 10 along x and y until it is free of the cabinet standing there.
TEST_F(SmartTest, AnInitialDropThatCollidesMovesInStepsOfTen) {
  number(in_scene(cabinet({0, 0, 0}, {25, 25, 25}, 0, 0, 1)), FA_UnicID, 1);
  PlacementStateOpen();
  ENT_HEADER* moved = cabinet({0, 0, 0}, {10, 10, 10}, 0, 0, 2);
  number(moved, FA_UnicID, 2);
  move(moved, 500, 700, 0);
  place_run.moved = moved;
  ASSERT_EQ(SmartInitialDrop(), 1);
  const MAT4& m = ent_data_as<COMPOSITE_DATA>(moved)->placement;
  EXPECT_NEAR(m[3], 30, 1e-9);
  EXPECT_NEAR(m[7], 30, 1e-9);
  EXPECT_NEAR(m[11], 0, 1e-9);
  obj_destroy(moved, nullptr);
  place_run.moved = nullptr;
}

TEST(SmartAlign, CornersAlignAndSmallDifferencesMoveNothing) {
  const double moved[2] = {0, 600};
  struct Row {
    const char* what;
    double other[4];
    int corner, on_top;
    double move;
  };
  const Row rows[] = {
      {"corner 3 aligns corner 1", {1000, 1800, 1800, 1000}, 3, 0, 400},
      {"corner 0 aligns corner 0", {1000, 1800, 1800, 1000}, 0, 0, 1000},
      {"a difference of 4 moves nothing", {4, 800, 800, 4}, 0, 0, 0},
      {"on top: corner 1 aligns corner 1", {1000, 1800, 1800, 1000}, 1, 1, 1200},
      {"on top: corner 3 aligns corner 0", {1000, 1800, 1800, 1000}, 3, 1, 1000},
      {"on top: corner 0 the middles", {1000, 1800, 1800, 1000}, 0, 1, 1100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_DOUBLE_EQ(AlignCornerMove(moved, r.other, r.corner, r.on_top), r.move);
  }
}

}  // namespace

namespace {

// The distances measured around a floor cabinet: another cabinet 500 to its
// right, and a box of another place type 200 to its right that only the
// boxes see, not the plan outlines of place type 2.
TEST_F(SmartTest, SideDistancesByPlaceType) {
  PlacementStateOpen();
  ENT_HEADER* far = in_scene(cabinet({1000, 0, 0}, {500, 500, 700}, 0, 0));
  number(far, FA_UnicID, 1);
  ENT_HEADER* near = in_scene(cabinet({700, 100, 0}, {200, 200, 700}, 0, 3));
  number(near, FA_UnicID, 2);
  ASSERT_EQ(PlaceTableAdd(far), 1);
  ASSERT_EQ(PlaceTableAdd(near), 1);
  struct Row {
    int place_type;
    double right;
  };
  for (const Row r : {Row{0, 200}, Row{2, 500}}) {
    SCOPED_TRACE(r.place_type);
    ENT_HEADER* moved = cabinet({0, 0, 0}, {500, 500, 700}, 0, r.place_type);
    number(moved, FA_UnicID, 3);
    place_run.moved = moved;
    ASSERT_EQ(PlacementRunBegin(moved), 1);
    ASSERT_EQ(MeasureSideDistances(0), 1);
    EXPECT_NEAR(place_side_distances.d[2], r.right, 1e-6);
    EXPECT_EQ(place_side_distances.d[0], -1);  // nothing to the left
    // Typing the right distance 100 moves it to the right by the difference.
    const D_POINT shift = ShiftFromDistances(100, -1, -1, -1);
    EXPECT_NEAR(shift.x, r.right - 100, 1e-6);
    obj_destroy(moved, nullptr);
    place_run.moved = nullptr;
  }
  // A plain body is not measured.
  ENT_HEADER* plain = box({0, 0, 0}, {10, 10, 10});
  place_run.moved = plain;
  EXPECT_EQ(MeasureSideDistances(0), 0);
  obj_destroy(plain, nullptr);
  place_run.moved = nullptr;
}

}  // namespace

namespace {

ENT_HEADER* g_measure_room = nullptr;

// A hanging cabinet at 1500 measures to the walls on its front face: a
// hidden wall counts to its record's height as a shown one does.
TEST_F(SmartTest, HiddenWallsCountToTheirHeight) {
  double left[2] = {};
  for (const int hidden : {0, 1}) {
    SCOPED_TRACE(hidden);
    ParamSet record;
    wall_record(&record);
    record.Hidden = static_cast<std::int16_t>(hidden);
    g_measure_room = room_of({{0, 0, 0}, {3000, 0, 0}, {3000, 3000, 0}, {0, 3000, 0}}, &record);
    ParamSetFreeOpenings(&record);
    furn_neighbours.current_room = [] { return g_measure_room; };
    PlacementStateOpen();
    ASSERT_EQ(PlaceTableRebuildRoom(), 1);
    ENT_HEADER* moved = cabinet({500, 1000, 1500}, {500, 300, 700}, 0, 1);
    place_run.moved = moved;
    ASSERT_EQ(PlacementRunBegin(moved), 1);
    ASSERT_EQ(MeasureSideDistances(0), 1);
    EXPECT_EQ(place_side_distances.second_is_z, 1);
    left[hidden] = place_side_distances.d[0];
    EXPECT_GT(left[hidden], 0);
    obj_destroy(moved, nullptr);
    place_run.moved = nullptr;
    PlacementStateRelease();
  }
  EXPECT_NEAR(left[1], left[0], 1e-6);
  furn_neighbours.current_room = nullptr;
  g_measure_room = nullptr;
}

}  // namespace

namespace {

// The sizes an item must have to go into an opening (the default
// tolerances: width 8, depth 0, height 8); the initial drop and the
// embedding mode share the test.
TEST(SmartDrop, OpeningSizesAgainstTheTolerances) {
  furn_placement_options() = PlacementOptions{};
  struct Row {
    const char* what;
    D_POINT item, opening;
    const char* message;  // null: fits
  };
  const Row rows[] = {
      {"the same sizes", {600, 500, 700}, {600, 500, 700}, nullptr},
      {"wider by the tolerance", {600, 500, 700}, {608, 500, 700}, nullptr},
      {"wider beyond it", {600, 500, 700}, {609, 500, 700}, "Габариты по ширине не подходят"},
      {"narrower", {600, 500, 700}, {599, 500, 700}, "Габариты по ширине не подходят"},
      {"lower", {600, 500, 700}, {600, 500, 699}, "Габариты по высоте не подходят"},
      {"shallower", {600, 500, 700}, {600, 499, 700}, "Габариты по глубине не подходят"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const char* m = EmbeddingSizeMismatch(r.item, r.opening);
    if (!r.message) EXPECT_EQ(m, nullptr);
    else EXPECT_STREQ(m ? m : "", r.message);
  }
}

}  // namespace
