// The project's views: which views are written under which names, the plan
// labels beside long elements, and what a run leaves as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "furniture/elements/project_views.h"
#include "furniture/elements/seams.h"
#include "furniture/tests/position_fixture.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/drafting/draft_info.h"

namespace {

using furn_test::PositionTest;

std::vector<std::string> g_written;

int recording_exporter(const char* path, const VIEW_REC*, const double[4], const double[2], int) {
  g_written.push_back(path);
  return 1;
}

class ProjectViewsTest : public PositionTest {
 protected:
  void SetUp() override {
    PositionTest::SetUp();
    if (HasFatalFailure()) return;
    furn_elem_seams.views = FURN_ELEM_VIEW_SEAMS{};
    project_views = ProjectViewList{};
    g_written.clear();
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    furn_elem_seams.views = FURN_ELEM_VIEW_SEAMS{};
    project_views = ProjectViewList{};
    PositionTest::TearDown();
  }
  static ProjectViewEntry plan(const char* name, std::uint8_t selected = 1) {
    ProjectViewEntry e;
    e.name = name;
    e.window = 1;
    e.direction = {0, 0, 1};
    e.selected = selected;
    return e;
  }
  static int scene_count() {
    int n = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) ++n;
    return n;
  }
  // A long element's item (kind 2: worktops) of that size.
  static PositionKeyItem worktop(D_POINT lo, double w, double d, int number) {
    PositionKeyItem item;
    item.object = furniture(lo, {lo.x + w, lo.y + d, 40}, 1, 0, number);
    item.kind = 2;
    item.number = number;
    return item;
  }
};

TEST_F(ProjectViewsTest, SelectedViewsAreWrittenByTheirRunningNumber) {
  project_views.entries = {plan("A"), plan("B"), plan("C"), plan("D", 0)};
  project_views.entries[1].macro = "b.mac";
  furn_elem_seams.views.export_metafile = &recording_exporter;
  EXPECT_EQ(BuildProjectViews(-1, 1, {}, "/work/kitchen.j7", 0), 1);
  EXPECT_EQ(g_written, (std::vector<std::string>{"/work/kitchen.W1", "/work/kitchen.W3"}));
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(12560, "/work/kitchen.W1"),
                                               macro_test::said(12560, "/work/kitchen.W3")}));
  EXPECT_EQ(ViewMetafilePath("/a.b/plan", 12), "/a.b/plan.W12");
  // Without an exporter nothing is written and each view says so.
  furn_elem_seams.views.export_metafile = nullptr;
  EXPECT_EQ(BuildProjectViews(-1, 1, {}, "/work/kitchen.j7", 0), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{txt_load(5367), txt_load(5367)}));
}

TEST_F(ProjectViewsTest, PlanLabelsLieFlatOrTurnedByTheBoxAndGoAfterTheRun) {
  furn_neighbours.position_letters = [] { return "AAAAAAAAAAAA"; };
  project_views.entries = {plan("top")};
  const PositionKeyList items = {worktop({0, 0, 0}, 700, 150, 3), worktop({2000, 0, 0}, 150, 700, 4)};
  const int before = scene_count();
  // One view shown and its labels kept.
  ASSERT_EQ(BuildProjectViews(0, 1, items, "/work/p.j7", 0), 1);
  std::vector<ENT_HEADER*> labels;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    if (e->type == OT_TEXT) labels.push_back(e);
  ASSERT_EQ(labels.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(draft_text_lines(ent_data_as<TEXT_REC>(labels[i])->text)[0], PositionLabel(2, 3 + static_cast<int>(i)));
    double entry = -1;
    EXPECT_TRUE(furn_attr_number(labels[i], FA_Automatic, &entry));
    EXPECT_EQ(entry, 0);
  }
  // The text's own x axis in the plan, and its insertion point.
  const PK_MAT4& flat = ent_data_as<TEXT_REC>(labels[0])->placement;
  const PK_MAT4& turned = ent_data_as<TEXT_REC>(labels[1])->placement;
  EXPECT_NEAR(std::fabs(flat.m[0]), 1, 1e-9);
  EXPECT_NEAR(std::fabs(turned.m[4]), 1, 1e-9);
  EXPECT_GE(flat.m[3], 350);
  EXPECT_LT(flat.m[3], 2000);
  EXPECT_GT(turned.m[3], 2000);
  EXPECT_LT(turned.m[3], 2160);
  EXPECT_NEAR(flat.m[11], 50, 1e-9);  // 10 above the box
  // The next run takes them away; a run over every view leaves none.
  furn_elem_seams.views.export_metafile = &recording_exporter;
  ASSERT_EQ(BuildProjectViews(-1, 1, items, "/work/p.j7", 0), 1);
  EXPECT_EQ(scene_count(), before);
}

TEST_F(ProjectViewsTest, ARunPutsBackWhatItChanged) {
  project_views.entries = {plan("top"), plan("side")};
  project_views.entries[1].direction = {1, 0, 0};
  std::memset(project_views.frame, 7, sizeof project_views.frame);
  std::memset(project_views.entries[0].frame, 1, sizeof project_views.entries[0].frame);
  project_views.scale = 0.5;
  scene_state.ent_defaults.colour = 5;
  scene_state.ent_defaults.line_width = 3;
  const TEXT_STYLE style = drafting_state.draft_info->text_style;
  furn_elem_seams.views.rule_apply = [](ENT_HEADER*, int entry) { g_written.push_back(std::to_string(entry)); };
  furn_elem_seams.views.export_metafile = [](const char*, const VIEW_REC*, const double[4], const double[2], int) {
    // While a view is written the module's scale is the text style's.
    return project_views.scale == drafting_state.draft_info->text_style.height ? 1 : 0;
  };
  furniture({0, 0, 0}, {1, 1, 1}, 0, 0, 1);
  ASSERT_EQ(BuildProjectViews(-1, 1, {}, "/work/p.j7", 0), 1);
  // Each view's rules, then the rules of view 0 once the run is over.
  EXPECT_EQ(g_written, (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(project_views.scale, 0.5);
  EXPECT_EQ(scene_state.ent_defaults.colour, 5);
  EXPECT_EQ(scene_state.ent_defaults.line_width, 3);
  EXPECT_EQ(std::memcmp(&drafting_state.draft_info->text_style, &style, sizeof style), 0);
  EXPECT_EQ(project_views.frame[1][21], 7);
}

TEST_F(ProjectViewsTest, TheSelectionDialogTicksTheViewsOfTheSet) {
  tmpl_language_finder_install();
  project_views.entries = {plan("A", 1), plan("B", 0), plan("C", 1)};
  // One check a view, in list order.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 500 0\ncheck 504 1\npress 1201\n").empty());
  ASSERT_EQ(SelectProjectViews(), 3);
  EXPECT_EQ(project_views.entries[0].selected, 0);
  EXPECT_EQ(project_views.entries[1].selected, 1);
  EXPECT_EQ(project_views.entries[2].selected, 1);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 508 0\npress 1202\n").empty());
  EXPECT_EQ(SelectProjectViews(), 0);
  EXPECT_EQ(project_views.entries[2].selected, 1);
}

TEST_F(ProjectViewsTest, AutomaticObjectsAreDeleted) {
  ENT_HEADER* kept = furniture({0, 0, 0}, {1, 1, 1}, 0, 0, 1);
  ENT_HEADER* label = furniture({0, 0, 0}, {1, 1, 1}, 0, 0, 2);
  furn_attr_set_number(label, FA_Automatic, 0);
  DeleteAutomaticObjects();
  EXPECT_EQ(scene_state.scene_objects.first, kept);
  EXPECT_EQ(kept->links[0].next, nullptr);
}

}  // namespace
