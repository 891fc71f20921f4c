// "long_length": the option menu answered by typed keywords, the undo step
// 7051 around the build phase, which pieces are built and how a builder's
// failure leaves the scene; the current sub-kind chosen by the menu; the
// marker left as the plinth frame's run drew it.
#include "furniture/panels/element_command.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/modelling/prim_solids.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/long_placement.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/state/long_state.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "furniture/tests/module_vocabulary.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/drawq.h"
#include "input/point_state.h"
#include "input/rubber.h"
#include "macro/request.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"

namespace element_command_test {

using macro_test::Feed;

int g_built = 0;

class ElementCommandTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    furn_test::register_module_keywords();
    if (HasFatalFailure()) return;
    undo_set_limit(20);
    saved_ = elem_builders;
    // A panel piece of common_int 0 is a one-member group; any other fails.
    elem_builders.panel = [](ElemDesc* d) -> ENT_HEADER* {
      ++g_built;
      if (d->common_int) return nullptr;
      ENT_LIST one;
      lst_init(&one);
      lst_append(&one, macro_test::line(0));
      return omod_group_take(&one);
    };
    elem_builders.panel_finish = nullptr;
    g_built = 0;
  }
  void TearDown() override {
    elem_builders = saved_;
    elem_run_builder().Reset();
    furn_long_state_reset();
    PlacementStateRelease();
    MacroSceneTest::TearDown();
  }
  static void clear_line() {
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
  }
  static int command(std::initializer_list<std::string> answers) {
    Feed feed(answers);
    clear_line();
    return ElementCommand();
  }
  static int scene_count() {
    int n = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) ++n;
    return n;
  }
  // A pending panel piece of the sub-kind, moved along x by its placement.
  static void piece(int sub_kind, double x, int fails = 0, int deleted = 0) {
    ELEM_RUN_ITEM& c = elem_run_builder().current;
    ElemDescCopy(&c.desc, ElemDesc{});
    c.desc.kind = ELEM_PANEL, c.desc.sub_kind = sub_kind, c.desc.common_int = fails;
    c.place = MAT4{{1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    c.deleted = deleted;
    elem_run_builder().AppendCurrent();
  }
  ElemBuilders saved_{};
};

TEST_F(ElementCommandTest, ConfirmingBuildsAnEmptyStep7051) {
  const int before = undo_count();
  EXPECT_EQ(command({"railing", "parameter"}), 3);
  ASSERT_EQ(undo_count(), before + 1);
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, ELEMENT_COMMAND);
  EXPECT_EQ(scene_count(), 0);
  // Another answer to the confirmation, or a cancelled menu: no step.
  EXPECT_EQ(command({"railing", "<esc>"}), 0);
  EXPECT_EQ(command({"<esc>"}), 0);
  EXPECT_EQ(undo_count(), before + 1);
}

TEST_F(ElementCommandTest, DeletedPiecesAndSubKindsAbove7AreNeverBuilt) {
  piece(0, 100);
  piece(1, 200, 0, 1);
  piece(8, 300);
  piece(9, 400);
  piece(2, 500);
  EXPECT_EQ(ElementBuildPending(), 3);
  EXPECT_EQ(g_built, 2);
  ASSERT_EQ(scene_count(), 2);
  // Each placed by its own matrix.
  const ENT_HEADER* first = scene_state.scene_objects.first;
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(first)->placement[3], 100);
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(first->links[0].next)->placement[3], 500);
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, ELEMENT_COMMAND);
}

TEST_F(ElementCommandTest, AFailingBuilderTakesTheWholeStepBack) {
  const int before = undo_count();
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, macro_test::line(0));
  elem_run_builder().objects.push_back(omod_group_take(&one));
  piece(0, 100);
  piece(1, 200, 1);
  piece(0, 300);
  EXPECT_EQ(ElementBuildPending(), 0);
  EXPECT_EQ(g_built, 2);  // the walk stops at the failure
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(undo_count(), before);
}

TEST_F(ElementCommandTest, PlinthsCountAResultOf2AsDone) {
  // The walls prompt ended by "done" answers 2: plinths build, wall panels do not.
  const int before = undo_count();
  EXPECT_EQ(command({"socle", "auto", "done"}), 3);
  EXPECT_EQ(undo_count(), before + 1);
  EXPECT_EQ(command({"wall_panel", "auto", "done"}), 2);  // the handler's own result, nothing built
  EXPECT_EQ(undo_count(), before + 1);
}

TEST_F(ElementCommandTest, ACreatingOptionChoosesTheCurrentSubKind) {
  const struct {
    const char* option;
    int sub_kind;
  } cases[] = {{"repellent", 3}, {"socle", 5}, {"top_profile", 4}, {"railing", 4}};
  for (const auto& c : cases) {
    command({c.option, "<esc>"});
    EXPECT_EQ(furn_long_state.current_kind, c.sub_kind) << c.option;
  }
  // What a cancelled run drew is not left pending.
  EXPECT_TRUE(elem_run_builder().items.empty());
}

TEST_F(ElementCommandTest, EmptyCutPlaceOptionsEndTheCommand) {
  for (const char* option : {"incut", "parincut", "delincut", "moveincut", "edgeincut", "editincut"}) {
    EXPECT_EQ(command({option}), 0) << option;
  }
  static int contour = -1;
  elem_option_handlers.cut_place_delete = [](int c) { return contour = c, 3; };
  EXPECT_EQ(command({"incut"}), 3);
  EXPECT_EQ(contour, 1);
  EXPECT_EQ(command({"delincut"}), 3);
  EXPECT_EQ(contour, 0);
  elem_option_handlers = ELEM_OPTION_HANDLERS{};
}

// "pedestal" does not draw the command's marker again after its run, so what
// the run put into the marker's slot (here: the frame's item questions) stays
// there; drawn again, the slot would hold the marker alone.
class ElementPlinthTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    furn_test::register_module_keywords();
    if (HasFatalFailure()) return;
    saved_items_ = furn_elem_seams.items;
    drawq_init();  // the marker's slot is one of its two standard slots
  }
  void TearDown() override {
    drawq_shutdown();
    furn_elem_seams.items = saved_items_;
    elem_run_builder().Reset();
    furn_long_state_reset();
    PlacementStateRelease();
    FurnMacroTest::TearDown();
  }
  FURN_ELEM_ITEM_SEAMS saved_items_{};
};

TEST_F(ElementPlinthTest, ThePedestalOptionLeavesTheMarkerSlotAsItsRunLeftIt) {
  const D_POINT size{500, 580, 720}, corner{0, 0, 0};
  ENT_LIST one{};
  lst_append(&one, solid_make_box(&size, &corner, nullptr));
  ENT_HEADER* cabinet = omod_group_take(&one);
  ASSERT_TRUE(elem_attr_set_number(cabinet, "ObjType", 0));
  lst_append_in_slot(0, &scene_state.scene_objects, cabinet);
  static int asked = 0;
  asked = 0;
  furn_elem_seams.items.item_param = [](std::int32_t, const char*, int*, double*, std::string*) {
    static const int figure = 7;
    drawq_put_data(1, &figure, sizeof figure);
    ++asked;
    return 0;
  };
  {
    Feed feed({"pedestal", "all", "done"});
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    ElementCommand();
  }
  ASSERT_GT(asked, 0);
  ASSERT_NE(drawq_slot_get(1), nullptr);
  const std::int32_t after_run = drawq_slot_get(1)->stream.total;
  inp_marker_redraw(1);
  EXPECT_GT(after_run, drawq_slot_get(1)->stream.total);
}

}  // namespace element_command_test

namespace element_command_test {

// Sub-kind 1 by typed points through the real point prompt: the run's
// option keywords are taken where the points are asked.
class ElementPointsTest : public ElementCommandTest {
 protected:
  void SetUp() override {
    ElementCommandTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
    saved_placing_ = furn_elem_seams.placing;
    long_placement_install();
    ElemDesc& t = furn_long_state.templates[1];
    t.kind = ELEM_PANEL, t.sub_kind = 1, t.editing = 0;
    t.panel.sizes[2] = 30;
  }
  void TearDown() override {
    furn_elem_seams.placing = saved_placing_;
    inp_point_state_reset();
    views_free();
    ElementCommandTest::TearDown();
  }
  FURN_ELEM_PLACING_SEAMS saved_placing_{};
};

TEST_F(ElementPointsTest, TypedPointsAndKeywordsOfTheRun) {
  const struct {
    const char* name;
    std::initializer_list<std::string> answers;
    int upper;
    double offset;
  } cases[] = {
      {"two points", {"cornice", "0,0,0", "2000,0,0"}, 0, 0},
      // 17021 ("Bottom") raises the run to the upper cabinets, 17018 ("Top") lowers it.
      {"free again, then up and down", {"cornice", "free", "Bottom", "Top", "0,0,0", "2000,0,0"}, 0, 0},
      {"up at the far end", {"cornice", "0,0,0", "Bottom", "2000,0,0"}, 1, 0},
      {"offset typed", {"cornice", "aroundgap", "25", "0,0,0", "2000,0,0"}, 0, 25},
      {"offset behind", {"cornice", "aroundgap", "CutBack", "0,0,0", "2000,0,0"}, 0, -30},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    furn_long_state.upper = 0, furn_long_state.offset = 0;
    Feed feed(c.answers);
    clear_line();
    EXPECT_EQ(ElementCommand(), 3);
    ASSERT_EQ(scene_count(), ++made);
    EXPECT_EQ(furn_long_state.upper, c.upper);
    EXPECT_EQ(furn_long_state.offset, c.offset);
    // Laid from the far point back to the first.
    const ENT_HEADER* last = scene_state.scene_objects.first;
    while (last->links[0].next) last = last->links[0].next;
    EXPECT_NEAR(ent_data_as<COMPOSITE_DATA>(last)->placement[3], 2000, 1e-9);
  }
  // The keyword chosen at the first point is the template's next state.
  EXPECT_EQ(furn_long_state.templates[1].editing, LONG_OPT_BY_POINTS);
}

}  // namespace element_command_test
