// The project's views: which views are written under which names, the plan
// labels beside long elements, and what a run leaves as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "furniture/elements/project_links.h"
#include "furniture/elements/project_views.h"
#include "furniture/elements/seams.h"
#include "furniture/model/seams.h"
#include "furniture/tests/position_fixture.h"
#include "geom/model/o_slots.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_info.h"

namespace {

using furn_test::PositionTest;

std::vector<std::string> g_written;
std::vector<int> g_objects_at_write;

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

// A view's metafile goes to the program's 2D export as kind 6 of the current
// view, over its window, at the module's picture size when it has one.
std::vector<std::string> g_exported;
int recording_2d_export(int kind, const char* path, int view, const double* lo, const double* hi, const double*,
                        const double* size, int, int, std::int32_t*) {
  g_exported.push_back(std::to_string(kind) + " " + path + " " + std::to_string(view) + " " +
                       std::to_string(int(hi[0] - lo[0])) + " " + (size ? std::to_string(int(size[0])) : "view"));
  return 1;
}

TEST_F(ProjectViewsTest, AViewsMetafileIsTheProgramsMetafileExport) {
  const FURN_ELEM_SEAMS kept = furn_elem_seams;
  const FURN_MODEL_SEAMS kept_model = furn_model_seams;
  const ExportMetafileFn kept_writer = slot_export_metafile_writer();
  project_links_install();
  slot_set_export_metafile(&recording_2d_export);
  g_exported.clear();
  project_views.entries = {plan("A")};
  project_views.picture_size[0] = 800, project_views.picture_size[1] = 600;
  VP2_MAP& w = views_state.view_current->proj.window;
  w.wx0 = 0, w.wy0 = 0, w.wx1 = 400, w.wy1 = 300;
  EXPECT_EQ(WriteViewMetafile(1, "/work/kitchen.j7", 1), 1);
  const int current = int(views_state.view_current - views_state.view_array);
  // Without the module's picture size the view's own.
  project_views.picture_size[0] = project_views.picture_size[1] = 0;
  EXPECT_EQ(WriteViewMetafile(1, "/work/kitchen.j7", 2), 1);
  const std::string view = std::to_string(current);
  EXPECT_EQ(g_exported, (std::vector<std::string>{"6 /work/kitchen.W1 " + view + " 400 800",
                                                   "6 /work/kitchen.W2 " + view + " 400 view"}));
  slot_set_export_metafile(kept_writer);
  furn_model_seams = kept_model;
  furn_elem_seams = kept;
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

// The export's steps as it takes them: the lists collected (numbers given
// afresh by place), the module's views as its list, the ticked plan view
// written with the long elements' labels, the lists released.
TEST_F(ProjectViewsTest, TheExportReachesTheNumberListsAndTheViews) {
  const FURN_MODEL_EXPORT_SEAMS kept = furn_model_seams.exports;
  project_exports_install();
  furn_neighbours.position_letters = [] { return "AAAAAAAAAAAA"; };
  ENT_HEADER* left = furniture({0, 0, 0}, {600, 100, 40}, 1, 0, 4);
  ENT_HEADER* right = furniture({1000, 0, 0}, {1600, 100, 40}, 1, 0, 4);
  furniture({0, 500, 0}, {600, 1100, 800}, 0, 0, 1);
  project_views.entries = {plan("top"), plan("side", 0)};
  project_views.entries[0].id = 7;
  project_views.entries[1].macro = "side.mac";
  project_views.entries[1].objects = {5, 6};
  furn_elem_seams.views.export_metafile = [](const char* path, const VIEW_REC*, const double[4], const double[2],
                                             int) {
    g_written.push_back(path);
    g_objects_at_write.push_back(scene_count());
    return 1;
  };
  const FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  ASSERT_EQ(x.collect_keys(1), 1);
  EXPECT_EQ(project_key_lists.standing.size(), 1u);
  ASSERT_EQ(project_key_lists.longs.size(), 2u);
  EXPECT_EQ(GetPositionAttr(right), 1);
  EXPECT_EQ(GetPositionAttr(left), 2);

  std::vector<MODEL_EXPORT_VIEW>* views = x.views();
  ASSERT_EQ(views->size(), 2u);
  EXPECT_EQ((*views)[0].name, "top");
  EXPECT_EQ((*views)[0].id, 7);
  EXPECT_EQ((*views)[0].ticked, 1);
  EXPECT_EQ((*views)[1].macro, "side.mac");
  EXPECT_EQ((*views)[1].objects, (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ((*views)[1].ticked, 0);

  const int before = scene_count();
  ASSERT_EQ(x.write_view_pictures(*views, "/work/CUSTOM"), 1);
  EXPECT_EQ(g_written, std::vector<std::string>{"/work/CUSTOM.W1"});
  EXPECT_EQ(g_objects_at_write, std::vector<int>{before + 2});
  EXPECT_EQ(scene_count(), before);
  // A view drawn by its macro is written as the current view.
  ASSERT_EQ(x.write_view_picture("/work/CUSTOM", 2), 1);
  EXPECT_EQ(g_written.back(), "/work/CUSTOM.W2");

  x.release_keys();
  EXPECT_TRUE(project_key_lists.longs.empty());
  furn_model_seams.exports = kept;
}

// The list written to the settings and read back whole; a shorter list
// written later comes back short, and no list saved reads as none.
TEST_F(ProjectViewsTest, TheViewListRoundTripsThroughTheSettings) {
  ProjectViewEntry a = plan("\xE2\xE8\xE4 1", 0);  // Windows-1251
  std::memset(a.frame, 3, sizeof a.frame);
  a.frame[1][21] = 9;
  a.keep_frame = 1;
  a.window = 0;
  a.direction = {0.5, -1, 2};
  a.projection = 1;
  a.clip[0] = 1, a.clip[1] = 2, a.clip[2] = 3, a.clip[3] = 4;
  a.id = -9;
  a.objects = {4, 5, 6};
  ProjectViewEntry b = plan("B");
  b.macro = "b.mac";
  project_views.entries = {a, b};
  project_views.current = 1;
  SaveProjectViewList();
  project_views = ProjectViewList{};
  LoadProjectViewList();
  ASSERT_EQ(project_views.entries.size(), 2u);
  EXPECT_EQ(project_views.current, 1);
  for (std::size_t i = 0; i < 2; ++i) {
    const ProjectViewEntry& want = i == 0 ? a : b;
    const ProjectViewEntry& got = project_views.entries[i];
    EXPECT_EQ(got.name, want.name) << i;
    EXPECT_EQ(got.macro, want.macro) << i;
    EXPECT_EQ(std::memcmp(got.frame, want.frame, sizeof got.frame), 0) << i;
    EXPECT_EQ(got.keep_frame, want.keep_frame) << i;
    EXPECT_EQ(got.window, want.window) << i;
    EXPECT_EQ(got.direction.x, want.direction.x) << i;
    EXPECT_EQ(got.direction.y, want.direction.y) << i;
    EXPECT_EQ(got.direction.z, want.direction.z) << i;
    EXPECT_EQ(got.projection, want.projection) << i;
    EXPECT_EQ(got.selected, want.selected) << i;
    EXPECT_EQ(std::memcmp(got.clip, want.clip, sizeof got.clip), 0) << i;
    EXPECT_EQ(got.id, want.id) << i;
    EXPECT_EQ(got.objects, want.objects) << i;
  }
  project_views.entries.pop_back();
  SaveProjectViewList();
  LoadProjectViewList();
  ASSERT_EQ(project_views.entries.size(), 1u);
  EXPECT_EQ(project_views.current, 0);  // the current entry is gone
  EXPECT_EQ(project_views.entries[0].objects, a.objects);
  opt_set_int("ProjectViews.Count", 0);
  LoadProjectViewList();
  EXPECT_TRUE(project_views.entries.empty());
}

// A window view after one of the view display, and the end of a run whose
// last view was one, take back the state the view history kept.
TEST_F(ProjectViewsTest, AViewAfterTheViewDisplayTakesBackTheHistory) {
  ASSERT_EQ(view_hist_init(1), 1);
  const int v = views_state.view_current_index;
  VIEW_PROJ& p = views_state.view_array[v].proj;
  int bits = 0;
  view_set_window(&p, &bits, 0, 0, 100, 50);
  const double kept_x1 = p.window.wx1;
  view_hist_push(v, 0);
  view_hist_push(v, 0);
  view_set_window(&p, &bits, 500, 500, 900, 700);
  static std::vector<double> window_x1;
  window_x1.clear();
  furn_elem_seams.views.show = [](int, const D_POINT*, int, int, const char*) { return 1; };
  furn_elem_seams.views.export_metafile = [](const char*, const VIEW_REC*, const double area[4], const double[2],
                                             int) {
    window_x1.push_back(area[2]);
    return 1;
  };
  ProjectViewEntry display = plan("display");
  display.window = 0;
  project_views.entries = {display, plan("window")};
  ASSERT_EQ(BuildProjectViews(-1, 1, {}, "/work/p.j7", 0), 1);
  ASSERT_EQ(window_x1.size(), 2u);
  EXPECT_EQ(window_x1[1], kept_x1);  // the window view drawn with the state taken back
  VIEW_HIST_REC rec{};
  int camera = 0;
  // A run that ends on a window view takes nothing back at its end.
  project_views.entries = {plan("window"), display};
  ASSERT_EQ(BuildProjectViews(-1, 1, {}, "/work/p.j7", 0), 1);
  // The run ended after the view display: the second taken too.
  EXPECT_EQ(view_hist_pop(v, &rec, &camera), 0);
  view_hist_free();
}

}  // namespace
