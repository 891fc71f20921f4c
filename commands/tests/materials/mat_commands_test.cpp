// The material routines: the work record filled from a slot, MatTable's
// keywords, the keyword dispatch, and the selection modes' fall-back while a
// macro runs.
#include "commands/materials/mat_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "macro/run.h"
#include "macro/tests/macro_scene_env.h"
#include "ui/select/sel_modes.h"

namespace {

std::unique_ptr<MAPSET_WORK> sample() {
  auto w = std::make_unique<MAPSET_WORK>();
  for (int k = 0; k < MAPSET_MAX_VARIANTS; ++k) {
    w->variants[k].mask = 7;
    w->variants[k].set = 0;
    w->variants[k].material = 100 + k;
  }
  w->variant_count = 9;
  return w;
}

TEST(MatRecordFillSlot, OneIndexAllIndicesOrNone) {
  const auto source = sample();
  // Index 3: the codes before it cleared, entry 3 the slot's, nothing after it touched.
  auto r = std::make_unique<MAPSET_WORK>();
  // The source's entries reach the new record too: entry 4 shows its 7 and 104 although r started
  // without them. Entry 3 takes material 105 from the source's entry 5, and the count becomes
  // index + 1 = 4.
  mat_record_fill_slot(1, 3, r.get(), source.get(), 5);
  EXPECT_EQ(r->variant_count, 4);
  EXPECT_EQ(static_cast<std::uint32_t>(r->change_mask), ~std::uint32_t(0x200 | 0x20000 | 0x40000));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(r->variants[k].mask, 0) << k;
  EXPECT_EQ(r->variants[3].mask, -1);
  EXPECT_EQ(r->variants[3].set, 1);
  EXPECT_EQ(r->variants[3].material, 105);
  EXPECT_EQ(r->variants[4].mask, 7);
  EXPECT_EQ(r->variants[4].material, 104);
  // Every index: variant 0 the slot, the rest empty; the record its own source.
  auto all = sample();
  // With no source the record reads its own entry 2, so material 102 has to be picked up before
  // the entries after 0 are emptied.
  mat_record_fill_slot(0, -1, all.get(), nullptr, 2);
  EXPECT_EQ(all->change_mask, 0);
  EXPECT_EQ(all->variant_count, MAPSET_MAX_VARIANTS);
  EXPECT_EQ(all->variants[0].material, 102);
  EXPECT_EQ(all->variants[0].mask, -1);
  EXPECT_EQ(all->variants[1].mask, MAPSET_EMPTY_CODE);
  EXPECT_EQ(all->variants[255].set, 0);
  // A negative mode leaves no variants.
  auto none = sample();
  mat_record_fill_slot(-1, 3, none.get(), nullptr, 0);
  EXPECT_EQ(none->variant_count, 0);
  EXPECT_NE(none->change_mask, 0);
}

class MatCommandsTest : public macro_test::MacroSceneTest {
 protected:
  void TearDown() override {
    // A hook left set would answer for the command in the next test.
    mat_seams = {};
    sel_modes_state = {};
    MacroSceneTest::TearDown();
  }
  static int type(int (*command)(), std::initializer_list<std::string> typed) {
    // The feed has to live until the command returns. The command line is emptied so that the
    // command takes its words from the feed and not from text left over.
    macro_test::Feed feed(typed);
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    return command();
  }
};

// The hook lambda captures nothing, so it reports through this list.
std::vector<std::string> g_files;

TEST_F(MatCommandsTest, MatTableDeleteChangesNothingAndFilesGoToTheTable) {
  mat_seams.table_file = [](const char* path, int merge) {
    g_files.push_back(std::string(merge ? "merge " : "load ") + path);
    return 1;
  };
  g_files.clear();
  EXPECT_EQ(type(&cmd_mattable, {"delete"}), 3);
  EXPECT_TRUE(g_files.empty());
  EXPECT_EQ(type(&cmd_mattable, {"load", "\"a.mat\""}), 3);
  EXPECT_EQ(type(&cmd_mattable, {"connect", "\"b.mat\""}), 3);
  EXPECT_EQ(g_files, (std::vector<std::string>{"load a.mat", "merge b.mat"}));
  // Enter runs the table's dialog through its entry and succeeds whatever it answers.
  EXPECT_EQ(type(&cmd_mattable, {""}), 3);
  EXPECT_EQ(g_files.size(), 2u);
}

TEST_F(MatCommandsTest, DispatchRoutesTheMaterialKeywordsOnly) {
  // A foreign keyword gives 0 and so does the refused 17734 below; the message is what tells the
  // two apart.
  EXPECT_EQ(mat_command_dispatch(17001), 0);
  EXPECT_TRUE(shown().empty());
  mat_seams.copy_by_faces = [] { return 3; };
  EXPECT_EQ(mat_command_dispatch(17923), 3);
  // The assignments need their dialogs: said once, nothing selected.
  EXPECT_EQ(mat_command_dispatch(17734), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(5367)}));
}

TEST_F(MatCommandsTest, OnlyClosedShapesAreRenderedByAttributes) {
  ENT_HEADER* closed = obj_alloc(OT_POLYLINE);
  ENT_HEADER* open = obj_alloc(OT_POLYLINE);
  ENT_HEADER* line = obj_alloc(OT_LINE);
  ASSERT_TRUE(closed && open && line);
  ent_data_as<CONTOUR>(closed)->flags |= CNT_CLOSED;
  EXPECT_EQ(render_attr_test(closed), closed);
  EXPECT_EQ(render_attr_test(open), nullptr);
  EXPECT_EQ(render_attr_find(line), nullptr);
  // A group with a closed part passes as a whole, and is a part's root.
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  ASSERT_TRUE(group);
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, open);
  // The owner link is set by hand beside the membership, because render_attr_root_filter is given
  // just the part and must get from it to the group.
  open->owner = group;
  EXPECT_EQ(render_attr_find(group), nullptr);
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, closed);
  closed->owner = group;
  EXPECT_EQ(render_attr_find(group), group);
  // The open part fails the test by itself, yet its root passes because its sibling is closed.
  EXPECT_EQ(render_attr_root_filter(open), group);
  obj_destroy(group, nullptr);
  obj_destroy(line, nullptr);
}

TEST_F(MatCommandsTest, ParametersGoToTheChosenColourUntilDone) {
  auto r = sample();
  {
    // The lines are read in pairs of parameter and value, and parameter 0 picks the colour that
    // later pairs change. So 1,5 sets colour 0, which is current at the start; 0,2 moves to colour
    // 2; 1,7 sets it; 0,255 leaves it current; and 1,8 replaces the 7 with 8.
    macro_test::Feed feed({"1", "5", "0", "2", "1", "7", "0", "255", "1", "8", "16", "9", "done"});
    EXPECT_EQ(mat_edit_params(r.get()), 3);
  }
  EXPECT_EQ(r->variants[0].material, 5);
  // A byte of 255 keeps colour 2; parameter 16 sets nothing.
  EXPECT_EQ(r->variants[2].material, 8);
  EXPECT_EQ(r->variants[1].material, 101);
  // A text names a material only for parameter 1.
  macro_test::Feed feed({"2", "\"oak\""});
  EXPECT_EQ(mat_edit_params(r.get()), 0);
}

int g_assigned = 0;

TEST_F(MatCommandsTest, AssignmentsSelectThenApplyUnlessASemicolonEndsIt) {
  mat_seams.assign = [](std::int32_t keyword) {
    g_assigned = keyword;
    return 3;
  };
  g_assigned = 0;
  ENT_HEADER* shape = obj_alloc(OT_POLYLINE);
  ASSERT_TRUE(shape);
  ent_data_as<CONTOUR>(shape)->flags |= CNT_CLOSED;
  // Placed in the scene list so that the typed "all" has a shape to select.
  lst_append_in_slot(0, &scene_state.scene_objects, shape);
  {
    macro_test::Feed feed({"all done;"});
    EXPECT_EQ(mat_command_dispatch(17734), 2);
  }
  EXPECT_EQ(g_assigned, 0);
  // The selection made by "all" is emptied even though the command ended before assigning.
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  {
    macro_test::Feed feed({"all done"});
    EXPECT_EQ(mat_command_dispatch(17734), 3);
  }
  EXPECT_EQ(g_assigned, 17734);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  obj_destroy(shape, &scene_state.scene_objects);
}

TEST_F(MatCommandsTest, TheTreeModeIsNeverUsedWhileAMacroRuns) {
  EXPECT_EQ(sel_mode_effective(SEL_MODE_TREE, 1), SEL_MODE_TREE);
  EXPECT_EQ(sel_mode_effective(SEL_MODE_TREE, 0), SEL_MODE_WHOLE);
  EXPECT_EQ(sel_mode_effective(SEL_MODE_PARTS, 0), SEL_MODE_PARTS);
  const auto kept = mac_run.running;
  // The flag is or-ed in so that other bits of the word survive, and the whole word is put back at
  // the end.
  mac_run.running |= MAC_RUNNING;
  EXPECT_EQ(sel_mode_effective(SEL_MODE_TREE, 1), SEL_MODE_WHOLE);
  mac_run.running = kept;
}

}  // namespace
