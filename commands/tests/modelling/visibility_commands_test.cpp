// invisible, visible and vimage typed at the command prompt.
#include "commands/modelling/visibility_commands.h"

#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/tmpl_lookup.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "geom/model/o_types.h"
#include "ui/display/scan_display.h"

namespace {

using modelling_test::ModellingTest;

class VisibilityCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    int count = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&count);
    for (int i = 0; i < count; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    tmpl_language_finder_install();
    visibility_state = VISIBILITY_STATE{};
  }
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    scan_state_reset();
    undo_kinds_clear();
    plat::tmpl_set_finder(nullptr);
    ModellingTest::TearDown();
  }
};

TEST_F(VisibilityCommandsTest, InvisibleHidesInOneStepAndEmptiesTheSelection) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line("b", {0, 1, 0}, {1, 1, 0});
  ENT_HEADER* c = line("c", {0, 2, 0}, {1, 2, 0});
  type({"invisible a b done", ""});
  EXPECT_TRUE(a->flags & HIDE_ERASED);
  EXPECT_TRUE(b->flags & HIDE_ERASED);
  EXPECT_FALSE(c->flags & HIDE_ERASED);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(undo_count(), 1);
  // The other kinds set their own bit only.
  type({"invisible rendervports c done", ""});
  EXPECT_EQ(c->flags & HIDE_ALL, HIDE_KIND_2);
  type({"undo 2"});
  EXPECT_FALSE(a->flags & HIDE_ALL);
  EXPECT_FALSE(c->flags & HIDE_ALL);
}

TEST_F(VisibilityCommandsTest, VisibleShowsEveryKindByDefault) {
  const std::uint32_t kinds[] = {HIDE_ERASED, HIDE_KIND_2, HIDE_KIND_3};
  ENT_HEADER* e[3] = {line("a", {0, 0, 0}, {1, 0, 0}), line("b", {0, 1, 0}, {1, 1, 0}), line("c", {0, 2, 0}, {1, 2, 0})};
  for (int i = 0; i < 3; ++i) e[i]->flags |= kinds[i];
  ENT_HEADER* shown_already = line("d", {0, 3, 0}, {1, 3, 0});
  shown();
  type({"visible a b c d", ""});
  for (ENT_HEADER* x : e) EXPECT_FALSE(x->flags & HIDE_ALL);
  EXPECT_FALSE(shown_already->flags & HIDE_ALL);
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 5322));  // d was not hidden
  EXPECT_EQ(undo_count(), 1);
  // A kind of its own shows only objects hidden that way; all shows the rest.
  e[0]->flags |= HIDE_ERASED;
  e[1]->flags |= HIDE_KIND_2;
  type({"visible rendervports all", ""});
  EXPECT_TRUE(e[0]->flags & HIDE_ERASED);
  EXPECT_FALSE(e[1]->flags & HIDE_KIND_2);
  type({"visible all", ""});
  EXPECT_FALSE(e[0]->flags & HIDE_ERASED);
}

TEST_F(VisibilityCommandsTest, AnEmptyAnswerFirstOpensTheListOfHiddenNames) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line("b", {0, 1, 0}, {1, 1, 0});
  a->flags |= HIDE_ERASED;
  b->flags |= HIDE_KIND_3;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nselect 601 1\n").empty());
  type({"visible", ""});
  // The list holds a and b in name order; the second row was chosen.
  EXPECT_TRUE(a->flags & HIDE_ERASED);
  EXPECT_FALSE(b->flags & HIDE_KIND_3);
}

TEST_F(VisibilityCommandsTest, VimageToggledTwiceIsUnchanged) {
  type({"vimage on"});
  EXPECT_EQ(scan_state.scan_switches[0], 1);
  type({"vimage switch", "vimage switch"});
  EXPECT_EQ(scan_state.scan_switches[0], 1);
  EXPECT_EQ(scan_state.scan_switches[1], 1);
  type({"vimage off"});
  EXPECT_EQ(scan_state.scan_switches[0], 0);
}

// The other ways of choosing what visible shows: an attribute expression
// (an error in it asked again), the two filter dialogs (not available while
// they are not there), picking those that stay hidden, and in parts mode the
// hidden members inside a shown Group.
TEST_F(VisibilityCommandsTest, VisibleByExpressionFiltersPickAndParts) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line("b", {0, 1, 0}, {1, 1, 0});
  ENT_HEADER* c = line("c", {0, 2, 0}, {1, 2, 0});
  const auto hide = [&] {
    a->flags |= HIDE_ERASED;
    b->flags |= HIDE_KIND_2;
    c->flags &= ~HIDE_ALL;
  };
  hide();
  type({"visible attribute \"0\"", ""});
  EXPECT_TRUE(a->flags & HIDE_ERASED);
  EXPECT_TRUE(b->flags & HIDE_KIND_2);
  type({"visible attribute \"1\"", ""});
  EXPECT_FALSE(a->flags & HIDE_ALL);
  EXPECT_FALSE(b->flags & HIDE_ALL);

  hide();
  shown();
  type({"visible ontype", ""});
  EXPECT_TRUE(has(shown(), 5367));
  EXPECT_TRUE(a->flags & HIDE_ERASED);
  visibility_seams.object_filter_dialog = [](VisibilityPassFn* passes) {
    *passes = [](const ENT_HEADER* e) { return e->colour == 3 ? 1 : 0; };
    return 1;
  };
  b->colour = 3;
  type({"visible ontype", ""});
  EXPECT_TRUE(a->flags & HIDE_ERASED);
  EXPECT_FALSE(b->flags & HIDE_ALL);
  visibility_seams.object_filter_dialog = nullptr;

  // select: all shown for the moment, the picked ones (c too, visible before)
  // get the kind's bits; one undo step gives everything back.
  hide();
  const int steps = undo_count();
  type({"visible select b c done", ""});
  EXPECT_FALSE(a->flags & HIDE_ALL);
  EXPECT_EQ(b->flags & HIDE_ALL, HIDE_ALL);
  EXPECT_EQ(c->flags & HIDE_ALL, HIDE_ALL);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(undo_count(), steps + 1);
  type({"undo 1"});
  EXPECT_TRUE(a->flags & HIDE_ERASED);
  EXPECT_EQ(b->flags & HIDE_ALL, HIDE_KIND_2);
  EXPECT_FALSE(c->flags & HIDE_ALL);

  // Parts: a hidden member of a Group is shown with all.
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  lst_remove_in_slot(0, &scene_state.scene_objects, c);
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, c);
  c->owner = group;
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  c->flags |= HIDE_ERASED;
  type({"visible all", ""});
  EXPECT_TRUE(c->flags & HIDE_ERASED);
  type({"visible partly all", ""});
  EXPECT_FALSE(c->flags & HIDE_ERASED);
}

}  // namespace
