// ldim, ddim and rdim typed at the command prompt over a real scene with the
// drafting record: the dimension each leaves, its undo step, the chaining
// states, the refusals that ask again; and the placement rules themselves.
#include "commands/drafting/dim_commands.h"
#include "commands/drafting/dim_edit.h"
#include "commands/drafting/dim_scale.h"
#include "commands/drafting/note_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/construct/dim_settings.h"
#include "commands/construct/settings_commands.h"
#include "commands/tests/modelling/modelling_env.h"
#include "core/app/app_state.h"
#include "core/app/seams.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "input/cursor_filter.h"
#include "scene/drafting/dim_chain.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/note_leader.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/drafting/dim_place.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/pt2_prompt.h"

namespace dim_commands_test {

using modelling_test::ModellingTest;

class DimCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    dim_command_settings = DIM_COMMAND_SETTINGS{};
    saved_changed_ = app_state.scene_changed;
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
  }
  void TearDown() override {
    app_state.scene_changed = saved_changed_;
    undo_kinds_clear();
    dim_command_settings = DIM_COMMAND_SETTINGS{};
    dim_work_clear();
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    draft_info_free();
    ModellingTest::TearDown();
  }
  static std::vector<const DIM_REC*> dims() {
    std::vector<const DIM_REC*> out;
    for (ENT_HEADER* e : scene_of(OT_DIM)) out.push_back(ent_data_as<DIM_REC>(e));
    return out;
  }
  static double value(const DIM_REC* d) { return dim_measured_value(d); }
  static void near(const D_POINT& p, double x, double y, const std::string& what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
  }

 private:
  std::vector<std::uint8_t> font_;
  std::int32_t saved_changed_ = 0;
};

TEST_F(DimCommandsTest, LdimPlacesEachLinearKindThroughTheCursor) {
  struct Case {
    std::string kind;
    double d1[2], d2[2], value;
  };
  // E1 (0, 0), E2 (10, 5), the cursor at (3, 8).
  const std::vector<Case> cases = {
      {"horizontal", {0, 8}, {10, 8}, 10},
      {"vertical", {3, 0}, {3, 5}, 5},
      // Parallel to E1E2 at the cursor's distance 13 / sqrt(5) along the normal (-1, 2) / sqrt(5).
      {"parallel", {-2.6, 5.2}, {7.4, 10.2}, std::sqrt(125.0)},
      {"angle", {3, 8}, {13, 13}, std::sqrt(125.0)},
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({"ldim 0,0,0 10,5,0 " + c.kind + " 3,8,0 done"});
    const auto made = dims();
    ASSERT_EQ(made.size(), 1u) << c.kind;
    const DIM_REC* d = made[0];
    // The text reads upright: the ends may have been swapped.
    D_POINT a = d->ends[0], b = d->ends[1];
    if (a.x > b.x + 1e-9) std::swap(a, b);
    near(a, c.d1[0], c.d1[1], c.kind + " D1");
    near(b, c.d2[0], c.d2[1], c.kind + " D2");
    EXPECT_NEAR(value(d), c.value, 1e-9) << c.kind;
    EXPECT_EQ(undo_count(), 1) << c.kind;
  }
}

TEST_F(DimCommandsTest, LdimRefusesEqualPointsAndStartsNewWithoutAPreviousDimension) {
  dim_command_settings.entry_mode = DIM_STATE_BASELINE;
  shown();
  type({"ldim 0,0,0 0,0,0", "100,0,0 horizontal 50,20,0 done"});
  const auto made = dims();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NEAR(value(made[0]), 100, 1e-9);
  EXPECT_EQ(dim_command_settings.entry_mode, DIM_STATE_NEW);
  EXPECT_TRUE(has(shown(), 13338));
}

TEST_F(DimCommandsTest, ATemplateSetByDimtextIsTheTextOfTheNextDimension) {
  const SYSVAR_NEIGHBOURS sysvars = sysvar_neighbours;
  dim_settings_install();
  // The macro form: the text's lines end with "done" (or an empty answer).
  type({"dimtext 0 \"L=<>\" done", "ldim 0,0,0 100,0,0 horizontal 50,20,0 done"});
  settings_word_seams = {};
  sysvar_neighbours = sysvars;
  const auto made = dims();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(draft_text_lines(made[0]->style.text_template), std::vector<std::string>{"L=<>"});
  EXPECT_EQ(draft_text_lines(drafting_state.draft_settings->templates[0]), std::vector<std::string>{"L=<>"});
}

TEST_F(DimCommandsTest, ContinuedAndBaselineChainFromTheLastDimension) {
  type({"ldim 0,0,0 100,0,0 horizontal 50,20,0 continue 160,0,0 done"});
  auto made = dims();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NEAR(value(made[1]), 60, 1e-9);
  // The continued one shares the first one's line and leaves out the shared extension line.
  EXPECT_NEAR(made[1]->ends[0].y, 20, 1e-9);
  EXPECT_NEAR(made[1]->ends[1].y, 20, 1e-9);
  EXPECT_NE(made[1]->d.flags & (DIM_FLAG_NO_EXT1 | DIM_FLAG_NO_EXT2), 0);
  EXPECT_EQ(undo_count(), 2);
  // A point within the previous span asks again; the next one stacks in baseline mode.
  shown();
  type({"ldim continue 130,0,0", "base 200,0,0 done"});
  made = dims();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(has(shown(), 13339));
  // From the continued one's first end (100) to 200, one spacing further out.
  EXPECT_NEAR(value(made[2]), 100, 1e-9);
  EXPECT_NEAR(std::fabs(made[2]->ends[0].y - 20), draft_text_height() * dim_command_settings.spacing_factor, 1e-9);
  EXPECT_GT(+made[2]->ends[0].y, 20);  // a copy: the record is packed
}

TEST_F(DimCommandsTest, SelectPicksTheDimensionToChainFromAndSpaceSetsTheSpacing) {
  type({"#d ldim 0,0,0 100,0,0 horizontal 50,20,0 done", "ldim 0,0,0 0,50,0 vertical -20,25,0 done"});
  type({"ldim space 3 select d continue 160,0,0 done"});
  EXPECT_EQ(dim_command_settings.spacing_factor, 3);
  const auto made = dims();
  ASSERT_EQ(made.size(), 3u);
  // Chained from the first one, not from the last made.
  EXPECT_NEAR(value(made[2]), 60, 1e-9);
  EXPECT_NEAR(made[2]->ends[0].y, 20, 1e-9);
}

// A point answered to the spacing: its distance from the last dimension's
// line in text heights; without a last dimension it is refused (a macro's
// command ends there); an empty answer keeps the spacing.
TEST_F(DimCommandsTest, APointAnsweredToTheSpacingMeasuresFromTheLastDimension) {
  // Typed points ("^x,y,z") go through the point prompt's coordinate entry.
  const POINT_PROMPT_SEAMS saved_prompt = point_prompt_seams;
  const CURSOR_DISPLAY saved_display = cursor_display;
  point_prompts_install();
  shown();
  type({"ldim space ^50,35,0 done"});
  EXPECT_TRUE(has(shown(), 13338));
  EXPECT_EQ(dim_command_settings.spacing_factor, 1.5);
  type({"ldim space 4 done"});
  EXPECT_EQ(dim_command_settings.spacing_factor, 4);
  type({"ldim 0,0,0 100,0,0 horizontal 50,20,0 done"});
  shown();
  type({"ldim space ^50,35,0 done"});
  EXPECT_NEAR(dim_command_settings.spacing_factor, 15 / draft_text_height(), 1e-9);
  EXPECT_FALSE(has(shown(), 13338));
  type({"ldim space ; done"});
  EXPECT_NEAR(dim_command_settings.spacing_factor, 15 / draft_text_height(), 1e-9);
  macro_seams.req_coordinate_entry = nullptr;
  point_prompt_seams = saved_prompt;
  cursor_display = saved_display;
}

TEST_F(DimCommandsTest, RadiusAndDiameterShareOneHandlerByTheCommandNumber) {
  type({"rdim 2points 0,0,0 25,0,0 30,40,0", "ddim 2points 0,0,0 25,0,0 0,0,0"});
  const auto made = dims();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->kind, DIM_KIND_RADIAL);
  EXPECT_NEAR(value(made[0]), 25, 1e-9);
  near(made[0]->ends[0], 0, 0, "radius D1 on the centre");
  near(made[0]->ends[1], 15, 20, "radius D2 towards the cursor");
  // A diameter with the cursor on the centre points along +x.
  EXPECT_EQ(made[1]->kind, DIM_KIND_DIAMETER);
  EXPECT_NEAR(value(made[1]), 50, 1e-9);
  near(made[1]->ends[0], -25, 0, "diameter D1");
  near(made[1]->ends[1], 25, 0, "diameter D2");
  EXPECT_EQ(undo_count(), 2);
}

TEST_F(DimCommandsTest, AdimMeasuresTheAngleOnTheCursorsSideAndContinuesFromIt) {
  type({"adim 3points 0,0,0 10,0,0 0,10,0 5,5,0 done"});
  auto made = dims();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->kind, DIM_KIND_ANGULAR);
  EXPECT_NEAR(value(made[0]), GEO_PI / 2, 1e-9);
  near(made[0]->centre, 0, 0, "vertex");
  // The cursor on the other side of both legs measures the opposite quarter;
  // two point pairs make the same legs.
  type({"adim 2points 0,0,0 10,0,0 2points 0,0,0 0,10,0 -3,-4,0 done"});
  made = dims();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NEAR(value(made[1]), GEO_PI / 2, 1e-9);
  for (int k = 0; k < 2; ++k)
    EXPECT_NEAR(std::hypot(made[1]->ends[k].x - made[1]->centre.x, made[1]->ends[k].y - made[1]->centre.y), 5, 1e-9);
  EXPECT_LT(made[1]->ends[0].x + made[1]->ends[1].x, 0);
  // Continued from the last angle: within it asks again (13339), beyond it goes on.
  shown();
  type({"adim continue -4,-2,0", "3,-4,0 done"});
  made = dims();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(has(shown(), 13339));
  EXPECT_NEAR(value(made[2]), std::atan2(3, 4), 1e-9);
  EXPECT_EQ(undo_count(), 3);
}

TEST_F(DimCommandsTest, ScalecoeffSetsAnAbsoluteScaleOrAFactorOnEach) {
  type({"ldim 0,0,0 10,0,0 5,5,0 done", "ldim 0,0,0 20,0,0 5,9,0 done", "ldim 0,0,0 30,0,0 5,12,0 done"});
  std::vector<ENT_HEADER*> made = scene_of(OT_DIM);
  ASSERT_EQ(made.size(), 3u);
  const double shown_scales[] = {100, 100, 50};
  for (int k = 0; k < 3; ++k) ent_data_as<DIM_REC>(made[k])->length_factor = 1 / shown_scales[k];
  auto scales = [&] {
    std::vector<double> out;
    for (ENT_HEADER* e : made) out.push_back(1 / ent_data_as<DIM_REC>(e)->length_factor);
    return out;
  };
  EXPECT_EQ(dim_common_scale(made[0]), 100);
  // Differing scales have no common one: a factor multiplies each.
  undo_clear_history();
  dim_scale_state.absolute = 0;
  type({"scalecoeff all done 2"});
  EXPECT_EQ(dim_common_scale(nullptr), -1);
  const std::vector<double> doubled = scales();
  EXPECT_NEAR(doubled[0], 200, 1e-9);
  EXPECT_NEAR(doubled[1], 200, 1e-9);
  EXPECT_NEAR(doubled[2], 100, 1e-9);
  EXPECT_EQ(undo_count(), 1);
  // Absolute: 0 is refused and asked again, 25 stores 0.04 in each.
  shown();
  type({"scalecoeff all done absolute 0", "25"});
  const std::vector<std::string> lines = shown();
  EXPECT_TRUE(has(lines, 12528));
  EXPECT_TRUE(has(lines, 12683));
  for (ENT_HEADER* e : made) EXPECT_NEAR(ent_data_as<DIM_REC>(e)->length_factor, 0.04, 1e-15);
  // Undo gives the doubled scales back.
  type({"undo 1"});
  EXPECT_NEAR(scales()[2], 100, 1e-9);
  dim_scale_state = DIM_SCALE_STATE{};
}

TEST_F(DimCommandsTest, OnlyObjectsHoldingADimensionPassTheScaleFilter) {
  type({"ldim 0,0,0 10,0,0 5,5,0 done"});
  ENT_HEADER* dim = scene_of(OT_DIM).at(0);
  EXPECT_EQ(dim_scale_filter(dim), dim);
  ENT_HEADER* l = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(l) = LINE_DATA{{0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(dim_scale_filter(l), nullptr);
  EXPECT_EQ(dim_common_scale(l), 0);
  obj_destroy(l, nullptr);
}

TEST_F(DimCommandsTest, NoteAddsOneSampleNoteInOneUndoStep) {
  type({"Note"});
  const auto notes = scene_of(OT_NOTE);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(undo_count(), 1);
  // Its leader meets the text's box: the target at the origin lies on the
  // box's lower left corner, within it.
  const NOTE_REC* n = ent_data_as<NOTE_REC>(notes[0]);
  EXPECT_NEAR(n->points[1].x, 0, 1e-9);
  type({"undo 1"});
  EXPECT_TRUE(scene_of(OT_NOTE).empty());
  // In a macro file the command succeeds: the lines after it run too.
  run("Note\nNote\n");
  EXPECT_EQ(scene_of(OT_NOTE).size(), 2u);
  EXPECT_EQ(undo_count(), 2);
}

TEST_F(DimCommandsTest, UndoTakesADimensionBack) {
  type({"ldim 0,0,0 100,0,0 50,20,0 done"});
  ASSERT_EQ(dims().size(), 1u);
  type({"undo 1"});
  EXPECT_TRUE(dims().empty());
}

TEST_F(DimCommandsTest, ACursorThatCannotReachThePlaneGivesNoDimension) {
  DIM_REC d{};
  dim_work_clear();
  dim_work.dim = &d;
  d.kind = DIM_KIND_LINEAR;
  dim_work.state[0] = DIM_LINEAR_ALIGNED;
  dim_work.state[1] = DIM_STATE_NEW;
  dim_work.points[1] = {10, 0, 0};
  const D_POINT nan_cursor{std::nan(""), 0, 0};
  std::int16_t code = 5;
  EXPECT_EQ(dim_update(&nan_cursor, &code), nullptr);
  const D_POINT good{5, 5, 0};
  EXPECT_EQ(dim_update(&good, &code), &d);
  EXPECT_EQ(code, 0);
  const D_POINT end = d.ends[0];
  EXPECT_TRUE(vec3_is_finite(&end));
  dim_work_clear();
}

// A horizontal dimension from (0, 0) to (100, 0) with its line at y 20, named d.
constexpr const char* kEditBase = "#d ldim 0,0,0 100,0,0 horizontal 50,20,0 done";

TEST_F(DimCommandsTest, DimeditMovesAGripAndReplacesTheDimensionInOneUndoStep) {
  struct Case {
    std::string answers;
    double value, line_y;
  };
  // Grip 2 the second measured point, grip 3 the dimension line.
  const std::vector<Case> cases = {{"2 150,0,0", 150, 20}, {"3 50,40,0", 100, 40}, {"1 -50,0,0", 150, 20}};
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({kEditBase, "dimedit d " + c.answers + " done"});
    const auto made = dims();
    ASSERT_EQ(made.size(), 1u) << c.answers;
    EXPECT_NEAR(value(made[0]), c.value, 1e-9) << c.answers;
    EXPECT_NEAR(made[0]->ends[0].y, c.line_y, 1e-9) << c.answers;
    EXPECT_EQ(undo_count(), 2) << c.answers;
  }
  type({"undo 1"});
  ASSERT_EQ(dims().size(), 1u);
  EXPECT_NEAR(value(dims()[0]), 100, 1e-9);
}

// While a dimension command asks, the drafting's size value is scaled by the
// width of new objects (dimedit: by the edited dimension's width, its own
// or, when 0, the defaults'); afterwards, made or not, it is as it was.
namespace size_probe {
std::vector<double> seen;
int read(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* text, ReqLineFn fn,
         int flags) {
  seen.push_back(+drafting_state.draft_settings->size_factor);
  return macro_test::fed_line(prompt, options, ints, text, fn, flags);
}
}  // namespace size_probe

TEST_F(DimCommandsTest, TheSizeValueFollowsTheWidthWhileACommandRuns) {
  DRAFT_SETTINGS* settings = drafting_state.draft_settings;
  ASSERT_NE(settings, nullptr);
  const double saved_width = scene_state.ent_defaults.line_scale;
  settings->size_factor = 1.5;
  struct Case {
    double defaults_width;
    float dim_width;  // the edited dimension's header width
    std::vector<std::string> answers;
    double during;
    bool made;
  };
  const std::vector<Case> cases = {
      {2, 0, {"0,0,0", "100,0,0", "horizontal", "50,20,0", "done"}, 3, true},
      {0, 0, {"0,0,0", "100,0,0", "horizontal", "50,20,0", "done"}, 1.5, true},
      {2, 0, {"0,0,0", "cancel"}, 3, false},
  };
  for (const Case& c : cases) {
    scene_state.ent_defaults.line_scale = c.defaults_width;
    const std::size_t before = dims().size();
    {
      macro_test::Feed feed(std::initializer_list<std::string>{});
      for (const std::string& a : c.answers) macro_test::g_feed.push_back(a);
      macro_seams.read_line = &size_probe::read;
      size_probe::seen.clear();
      cmd_ldim();
    }
    ASSERT_FALSE(size_probe::seen.empty());
    for (double v : size_probe::seen) EXPECT_DOUBLE_EQ(v, c.during) << c.defaults_width;
    EXPECT_DOUBLE_EQ(settings->size_factor, 1.5);
    EXPECT_EQ(dims().size(), before + (c.made ? 1 : 0));
  }
  // dimedit: the dimension's own width first, the defaults' for width 0.
  static double in_dialog = 0;
  dimedit_seams.graphic_style_dialog = [](DIM_REC*) {
    in_dialog = drafting_state.draft_settings->size_factor;
    return 2;
  };
  const std::vector<std::pair<float, double>> edits = {{4.0f, 6.0}, {0.0f, 3.0}};
  for (const auto& [own, during] : edits) {
    scene_state.ent_defaults.line_scale = 2;
    ENT_HEADER* dimension = scene_of(OT_DIM).at(0);
    dimension->line_scale = own;
    in_dialog = 0;
    {
      macro_test::Feed feed{"style", "done"};
      dimedit_run(dimension);
    }
    EXPECT_DOUBLE_EQ(in_dialog, during) << own;
    EXPECT_DOUBLE_EQ(settings->size_factor, 1.5);
  }
  dimedit_seams = DIMEDIT_SEAMS{};
  scene_state.ent_defaults.line_scale = saved_width;
}

TEST_F(DimCommandsTest, DimeditRefusesBadGripsAndDoneLeavesTheSceneUnchanged) {
  type({kEditBase});
  const ENT_HEADER* before = scene_of(OT_DIM)[0];
  shown();
  type({"dimedit d 4", "2 150,0,0 cancel"});
  EXPECT_TRUE(has(shown(), 13345));
  type({"dimedit d done"});
  ASSERT_EQ(scene_of(OT_DIM).size(), 1u);
  EXPECT_EQ(scene_of(OT_DIM)[0], before);
  EXPECT_NEAR(value(dims()[0]), 100, 1e-9);
  EXPECT_EQ(undo_count(), 1);
  // A click away from the three grips finds none.
  D_POINT grips[3] = {{0, 0, 0}, {100, 0, 0}, {50, 20, 0}};
  std::int16_t sx = 0, sy = 0;
  view_project_point(&grips[1], &sx, &sy);
  EXPECT_EQ(dim_grip_at_cursor(sx, sy, 3, 3, grips), 1);
  view_project_point(&grips[2], &sx, &sy);
  std::int16_t fx = 0, fy = 0;
  const D_POINT far{5000, 5000, 0};
  view_project_point(&far, &fx, &fy);
  if (fx != sx || fy != sy) {
    EXPECT_EQ(dim_grip_at_cursor(fx, fy, 3, 3, grips), -1);
  }
}

TEST_F(DimCommandsTest, DimeditFlipTwiceRestoresTheFrameAndScaleStoresTheReciprocal) {
  type({kEditBase});
  const DIM_REC start = *dims()[0];
  type({"#e dimedit d flip done"});
  const DIM_REC once = *dims()[0];
  const MAT4 f0 = start.frame, f1 = once.frame;
  EXPECT_NE(std::memcmp(&f0, &f1, sizeof f0), 0);
  // Turned over, the dimension stays where it was.
  D_POINT a, b;
  const D_POINT e0 = start.ends[0], e1 = once.ends[0], e1b = once.ends[1];
  mat4_xform_point(&f0, &e0, &a);
  mat4_xform_point(&f1, &e1, &b);
  D_POINT b2;
  mat4_xform_point(&f1, &e1b, &b2);
  EXPECT_TRUE(vec3_equal_tol(&a, &b, 1e-9) || vec3_equal_tol(&a, &b2, 1e-9));
  EXPECT_NEAR(value(&once), 100, 1e-9);
  // The old reference is no longer in the scene: nothing is edited through it.
  type({"dimedit d flip done"});
  EXPECT_EQ(undo_count(), 2);
  type({"#f dimedit e flip done"});
  const MAT4 f2 = dims()[0]->frame;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(f0.m[k], f2.m[k]) << k;

  type({"dimedit f valcoeff 25 done"});
  EXPECT_NEAR(dims()[0]->length_factor, 0.04, 1e-15);
  EXPECT_EQ(undo_count(), 4);
}

TEST_F(DimCommandsTest, EditInLdimEndsItInAnEditOfTheLastDimension) {
  type({kEditBase, "ldim edit 2 150,0,0 done"});
  ASSERT_EQ(dims().size(), 1u);
  EXPECT_NEAR(value(dims()[0]), 150, 1e-9);
  EXPECT_EQ(undo_count(), 2);
}

TEST_F(DimCommandsTest, DimeditTextPlacementSetsTheKindAndTheAutoFlag) {
  struct Case {
    std::string answers;
    int placement;
    bool automatic;
  };
  const std::vector<Case> cases = {{"left", DIM_TEXT_BEFORE, false}, {"right", DIM_TEXT_AFTER, false},
                                   {"center", DIM_TEXT_CENTRED, false}, {"auto", DIM_TEXT_CENTRED, true},
                                   {"along 0.25", DIM_TEXT_AT_PARAM, false}};
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({kEditBase, "dimedit d place " + c.answers + " done"});
    ASSERT_EQ(dims().size(), 1u) << c.answers;
    const DIM_REC* d = dims()[0];
    EXPECT_EQ(d->d.placement, c.placement) << c.answers;
    EXPECT_EQ((d->d.flags & DIM_FLAG_AUTO_TEXT) != 0, c.automatic) << c.answers;
    if (c.placement == DIM_TEXT_AT_PARAM) {
      EXPECT_EQ(+d->text_pos, 0.25);
    }
  }
}

// The text at a free point turned towards a direction point, and the
// leader from a share of the line through its start to its end; a leader
// end on its start leaves one piece. Points are the plane's (the model's here).
TEST_F(DimCommandsTest, DimeditPutsTheTextAtAFreePointOrOnALeader) {
  struct Case {
    std::string answers;
    int placement, mode;
    double share;
    double t0[2], t1[2];
  };
  const std::vector<Case> cases = {
      {"free 50,30,0 done", DIM_TEXT_AT_POINT, DIM_TEXT_ON_LINE, 0, {50, 30}, {150, 30}},
      {"free 50,30,0 60,40,0", DIM_TEXT_AT_POINT, DIM_TEXT_ON_LINE, 0, {50, 30}, {60, 40}},
      // A direction point on the text point keeps the line's direction.
      {"free 50,30,0 50,30,0", DIM_TEXT_AT_POINT, DIM_TEXT_ON_LINE, 0, {50, 30}, {150, 30}},
      {"leader 0.25 40,50,0 70,50,0", DIM_TEXT_LEADER, DIM_TEXT_WITH_LEADER, 0.25, {40, 50}, {70, 50}},
      {"lider 0.5 40,50,0 40,50,0", DIM_TEXT_LEADER, DIM_TEXT_FREE, 0.5, {50, 20}, {40, 50}},
      // A typed point gives the share of its foot on the line.
      {"leader ^30,60,0 40,50,0 70,50,0", DIM_TEXT_LEADER, DIM_TEXT_WITH_LEADER, 0.3, {40, 50}, {70, 50}},
  };
  const POINT_PROMPT_SEAMS saved_prompt = point_prompt_seams;
  const CURSOR_DISPLAY saved_display = cursor_display;
  point_prompts_install();
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({kEditBase, "dimedit d place " + c.answers + " done"});
    ASSERT_EQ(dims().size(), 1u) << c.answers;
    const DIM_REC* d = dims()[0];
    EXPECT_EQ(d->d.placement, c.placement) << c.answers;
    EXPECT_EQ(d->leader, c.mode) << c.answers;
    EXPECT_EQ(d->d.flags & DIM_FLAG_AUTO_TEXT, 0) << c.answers;
    if (c.placement == DIM_TEXT_LEADER) {
      EXPECT_NEAR(d->text_pos, c.share, 1e-12) << c.answers;
    }
    // Points in the model: the record keeps them in its plane.
    const MAT4 frame = d->frame;
    const D_POINT p0 = d->text_pts[0], p1 = d->text_pts[1];
    D_POINT m0, m1;
    mat4_xform_point(&frame, &p0, &m0);
    mat4_xform_point(&frame, &p1, &m1);
    near(m0, c.t0[0], c.t0[1], c.answers + " text point");
    near(m1, c.t1[0], c.t1[1], c.answers + " leader point");
    EXPECT_NEAR(value(d), 100, 1e-9) << c.answers;
    EXPECT_EQ(undo_count(), 2) << c.answers;
  }
  macro_seams.req_coordinate_entry = nullptr;
  point_prompt_seams = saved_prompt;
  cursor_display = saved_display;
}

// The share of a point along an angle's arc: inside the arc by its angle,
// beyond it on the side of the nearer end; and the point at a share back.
TEST_F(DimCommandsTest, TheShareAlongAnArcFollowsTheNearerEnd) {
  DIM_REC d{};
  d.kind = DIM_KIND_ANGULAR;
  d.centre = D_POINT{0, 0, 0};
  d.ends[0] = D_POINT{10, 0, 0};
  d.ends[1] = D_POINT{0, 10, 0};
  const double r = 20 / std::sqrt(2.0);
  const struct {
    D_POINT p;
    double share;
  } cases[] = {{{r, r, 0}, 0.5}, {{r, -r, 0}, -0.5}, {{-r, r, 0}, 1.5}, {{0, 3, 0}, 1}};
  for (const auto& c : cases) {
    double share = 0;
    ASSERT_TRUE(dim_share_of_point(&d, &c.p, &share));
    EXPECT_NEAR(share, c.share, 1e-12) << c.p.x << "," << c.p.y;
  }
  D_POINT at;
  ASSERT_TRUE(dim_point_at_share(&d, 0.5, &at));
  near(at, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0), "the middle of the arc");
  // dimedit's third grip is there too, in the model.
  MAT4 shifted;
  mat4_identity(&shifted);
  shifted.m[3] = 100;
  d.frame = shifted;
  d.objects[0] = D_POINT{20, 0, 0};
  d.objects[1] = D_POINT{0, 20, 0};
  D_POINT grips[3];
  dimedit_grip_points(&d, grips);
  near(grips[0], 120, 0, "the first measured point");
  near(grips[1], 100, 20, "the second measured point");
  near(grips[2], 100 + 10 / std::sqrt(2.0), 10 / std::sqrt(2.0), "the arc's middle");
  const D_POINT on_centre{0, 0, 0};
  double share = 0;
  EXPECT_FALSE(dim_share_of_point(&d, &on_centre, &share));
}

// In a turned view the plane's x axis follows the screen: a horizontal
// dimension lies level on the screen and measures along it.
TEST_F(DimCommandsTest, ATurnedViewKeepsAHorizontalDimensionLevelOnTheScreen) {
  VIEW_REC* view = views_state.view_current;
  const VIEW_PROJ saved = view->proj;
  VIEW_CAMERA camera;
  ASSERT_TRUE(view_get_camera(view, &camera));
  ASSERT_TRUE(seg_set_angle(&camera, 0.5));
  const D_POINT lo{-200, -200, -10}, hi{200, 200, 10};
  ASSERT_TRUE(out2d_segment(view, &camera, &lo, &hi));
  const D_POINT o{0, 0, 0}, x{1, 0, 0};
  D_POINT a, b;
  view_view_to_world(&o, &a);
  view_view_to_world(&x, &b);
  D_POINT screen_x{b.x - a.x, b.y - a.y, b.z - a.z};
  ASSERT_TRUE(vec3_normalize(&screen_x));
  type({"ldim 0,0,0 100,0,0 horizontal 50,40,0 done"});
  view->proj = saved;
  ASSERT_EQ(dims().size(), 1u);
  const DIM_REC* d = dims()[0];
  const MAT4 frame = d->frame;
  const D_POINT e0 = d->ends[0], e1 = d->ends[1];
  D_POINT m0, m1;
  mat4_xform_point(&frame, &e0, &m0);
  mat4_xform_point(&frame, &e1, &m1);
  const D_POINT along{m1.x - m0.x, m1.y - m0.y, m1.z - m0.z};
  EXPECT_NEAR(std::fabs(vec3_dot(&along, &screen_x)), vec3_distance(&m0, &m1), 1e-9);
  EXPECT_NEAR(std::fabs(screen_x.x), std::cos(0.5), 1e-9);
  EXPECT_NEAR(value(d), 100 * std::cos(0.5), 1e-9);
}

// The plane's normal fixed by a direction (once a command), the text turned
// over when asked; a direction of no length is refused. No option stays
// checked once the command ends.
TEST_F(DimCommandsTest, AFixedNormalTurnsThePlaneOfTheDimensions) {
  struct Case {
    std::string answers;
    double z, x;
    bool refused;
  };
  const std::vector<Case> cases = {{"normal 0,0,-5 no", -1, 1, false}, {"normal 0,0,2 yes", 1, -1, false},
                                   {"normal 0,0,0 normal 0,0,-1 no", -1, 1, true}};
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    shown();
    type({"ldim " + c.answers + " 0,0,0 100,0,0 horizontal 50,20,0 done"});
    ASSERT_EQ(dims().size(), 1u) << c.answers;
    const DIM_REC* d = dims()[0];
    const MAT4 frame = d->frame;
    EXPECT_NEAR(frame.m[10], c.z, 1e-12) << c.answers;
    EXPECT_NEAR(frame.m[0], c.x, 1e-12) << c.answers;
    EXPECT_NEAR(value(d), 100, 1e-9) << c.answers;
    // The line lies at y 20 in the model whichever way the plane faces.
    const D_POINT e0 = d->ends[0];
    D_POINT m0;
    mat4_xform_point(&frame, &e0, &m0);
    EXPECT_NEAR(m0.y, 20, 1e-9) << c.answers;
    EXPECT_EQ(has(shown(), 13338), c.refused) << c.answers;
  }
  for (const std::int32_t id : {17687, 17677, 17025, 17674, 17798})
    EXPECT_EQ(keyword_find(id)->state & 1, 0) << id;
  // The next command asks for its plane anew.
  undo_clear_history();
  scene_state_clear();
  scene_state_init();
  type({"ldim 0,0,0 100,0,0 horizontal 50,20,0 done"});
  ASSERT_EQ(dims().size(), 1u);
  EXPECT_NEAR(MAT4(dims()[0]->frame).m[10], 1, 1e-12);
}

// The hover text of scalecoeff: the candidate's description, then its
// scale with at most three decimals, or the word for none; nothing for an
// object that holds no dimension.
TEST_F(DimCommandsTest, TheScaleHoverTextShowsTheCommonScaleOrNone) {
  type({"ldim 0,0,0 10,0,0 5,5,0 done"});
  ENT_HEADER* dim = scene_of(OT_DIM).at(0);
  const std::string head = txt_res_field(5395, 0), label = txt_res_field(5395, 6), none = txt_res_field(5395, 7);
  const struct {
    double coefficient;
    std::string shown;
  } cases[] = {{0.01, "100"}, {3, "0.333"}, {0.4, "2.5"}, {1e-7, none}};
  for (const auto& c : cases) {
    ent_data_as<DIM_REC>(dim)->length_factor = c.coefficient;
    const std::string text = dim_scale_hover_text(dim);
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    const std::string tail = "\r\n" + label + c.shown;
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.coefficient;
  }
  ENT_HEADER* l = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(l) = LINE_DATA{{0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(dim_scale_hover_text(l), "");
  ENT_HEADER* list[1] = {l};
  EXPECT_EQ(dim_scale_hover(10, 10, list, 1), 0);
  obj_destroy(l, nullptr);
}

// A note edited on a copy: a new target, a new place, a text from the
// dialog; the copy replaces the note in one undo step that undo takes back.
// Nothing changed, or a cancel, leaves the note and the history alone.
TEST_F(DimCommandsTest, NoteEditMovesTheTargetAndTheTextInOneUndoStep) {
  const auto note_of = [] { return scene_of(OT_NOTE).at(0); };
  const auto data = [&] { return ent_data_as<NOTE_REC>(note_of()); };
  type({"Note"});
  ENT_HEADER* first = note_of();
  const D_POINT target = data()->points[0];
  const std::int32_t live = scene_state.obj_live_count;
  struct Case {
    std::vector<std::string> answers;
    bool changes;
  };
  const std::vector<Case> unchanged = {{{"done"}, false},
                                       {{"0,0,0", "done"}, false},
                                       {{"40,-20,0", "<esc>"}, false},
                                       {{"40,-20,0", "cancel"}, false}};
  for (const Case& c : unchanged) {
    {
      macro_test::Feed feed(std::initializer_list<std::string>{});
      for (const std::string& a : c.answers) macro_test::g_feed.push_back(a);
      note_edit(first);
    }
    ASSERT_EQ(scene_of(OT_NOTE).size(), 1u);
    EXPECT_EQ(note_of(), first) << c.answers[0];
    EXPECT_EQ(undo_count(), 1) << c.answers[0];
    EXPECT_EQ(scene_state.obj_live_count, live) << c.answers[0];
    EXPECT_EQ(first->flags & ENT_HIDDEN, 0u);
  }
  // A target below the text attaches at the middle of the box's lower side.
  {
    macro_test::Feed feed{"40,-20,0", "done"};
    note_edit(first);
  }
  ASSERT_EQ(scene_of(OT_NOTE).size(), 1u);
  EXPECT_NE(note_of(), first);
  near(data()->points[0], 40, -20, "the target");
  D_POINT lo, hi;
  ASSERT_TRUE(note_text_box(note_of(), &lo, &hi));
  const MAT4 placement = data()->placement;
  const D_POINT middle{(lo.x + hi.x) / 2, lo.y, 0};
  D_POINT expected;
  mat4_xform_point(&placement, &middle, &expected);
  near(data()->points[1], expected.x, expected.y, "the attachment point");
  EXPECT_EQ(undo_count(), 2);
  type({"undo 1"});
  ASSERT_EQ(scene_of(OT_NOTE).size(), 1u);
  near(data()->points[0], target.x, target.y, "the target taken back");

  // The text dragged to a new place keeps its target; its leader follows.
  {
    macro_test::Feed feed{"place", "100,50,0", ""};
    note_edit(note_of());
  }
  const MAT4 moved = data()->placement;
  EXPECT_NEAR(moved.m[3], 100, 1e-9);
  EXPECT_NEAR(moved.m[7], 50, 1e-9);
  near(data()->points[0], target.x, target.y, "the target kept");
  EXPECT_EQ(undo_count(), 2);
}

TEST_F(DimCommandsTest, NoteEditTakesTheTextFromTheDialog) {
  type({"Note"});
  // Without the dialog the note keeps its text.
  shown();
  {
    macro_test::Feed feed{"text", "done"};
    note_edit(scene_of(OT_NOTE).at(0));
  }
  EXPECT_TRUE(has(shown(), 5367));
  EXPECT_EQ(undo_count(), 1);
  struct Case {
    int answer;
    std::string text;
    std::vector<std::string> lines;
    bool message;
  };
  const std::vector<Case> cases = {{3, "AB", {"AB"}, false},
                                   {3, "one\ntwo", {"one", "two"}, false},
                                   {2, "ignored", {"1234567890-0987654321"}, true}};
  static std::string answer_text;
  static int answer = 0;
  note_edit_seams.text_dialog = [](std::string* text) {
    *text = answer_text;
    return answer;
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({"Note"});
    undo_clear_history();
    answer_text = c.text;
    answer = c.answer;
    {
      macro_test::Feed feed{"text", "done"};
      note_edit(scene_of(OT_NOTE).at(0));
    }
    ASSERT_EQ(scene_of(OT_NOTE).size(), 1u) << c.text;
    EXPECT_EQ(draft_text_lines(ent_data_as<NOTE_REC>(scene_of(OT_NOTE)[0])->text), c.lines) << c.text;
    EXPECT_EQ(has(shown(), 13001), c.message) << c.text;
    EXPECT_EQ(undo_count(), c.message ? 0 : 1) << c.text;
  }
  note_edit_seams = NOTE_EDIT_SEAMS{};
}

// A note inside a group stays the group's member: the edit changes its data
// in one undo step, which undo and redo swap with the text block kept alive.
TEST_F(DimCommandsTest, NoteEditInsideAGroupChangesTheMemberInOneUndoStep) {
  // Copies of drafting objects share their text blocks through the drafting's cells.
  struct DraftingCells {
    DraftingCells() {
      drafting_install();
      omod_free_tables();
      omod_build_tables();
    }
    ~DraftingCells() {
      omod_clear_cell_providers();
      omod_free_tables();
      omod_build_tables();
    }
  } cells;
  note_commands_set_handlers();
  type({"Note"});
  ENT_HEADER* note = scene_of(OT_NOTE).at(0);
  const NOTE_REC before = *ent_data_as<NOTE_REC>(note);
  lst_remove_in_slot(0, &scene_state.scene_objects, note);
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  note->owner = group;
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, note);
  obj_add_to_scene(group);
  undo_clear_history();
  static const char* kText = "AB";
  note_edit_seams.text_dialog = [](std::string* text) {
    *text = kText;
    return 3;
  };
  {
    macro_test::Feed feed{"40,-20,0", "text", "done"};
    note_edit(note);
  }
  note_edit_seams = NOTE_EDIT_SEAMS{};
  const auto members = [&] {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = ent_data_as<GROUP_DATA>(group)->members.first; e; e = e->links[0].next) out.push_back(e);
    return out;
  };
  const auto lines = [&] { return draft_text_lines(ent_data_as<NOTE_REC>(note)->text); };
  ASSERT_EQ(members(), std::vector<ENT_HEADER*>{note});
  EXPECT_EQ(note->owner, group);
  EXPECT_EQ(lines(), std::vector<std::string>{"AB"});
  near(ent_data_as<NOTE_REC>(note)->points[0], 40, -20, "the target");
  EXPECT_EQ(undo_count(), 1);
  EXPECT_EQ(scene_of(OT_NOTE).size(), 0u);  // still no top-level note

  type({"undo 1"});
  ASSERT_EQ(members(), std::vector<ENT_HEADER*>{note});
  EXPECT_EQ(lines(), std::vector<std::string>{"1234567890-0987654321"});
  near(ent_data_as<NOTE_REC>(note)->points[0], before.points[0].x, before.points[0].y, "the target taken back");
  type({"redo 1"});
  EXPECT_EQ(lines(), std::vector<std::string>{"AB"});
  near(ent_data_as<NOTE_REC>(note)->points[0], 40, -20, "the target again");
  // Nothing changed leaves no step.
  {
    macro_test::Feed feed{"done"};
    note_edit(note);
  }
  EXPECT_EQ(undo_count(), 1);
}

// The chain pick filter: a part of a group that carries a chain's block
// picks the group; a line, or a group without the block, picks nothing.
TEST_F(DimCommandsTest, TheRootFilterAdmitsOnlyAChainsGroup) {
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  ENT_HEADER* member = obj_alloc(OT_LINE);
  member->owner = group;
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, member);
  ENT_HEADER* line = obj_alloc(OT_LINE);
  EXPECT_EQ(dim_pick_root_filter(member), nullptr);
  DIM_CHAIN chain;
  chain.points.Add(D_POINT{0, 0, 0});
  chain.points.Add(D_POINT{10, 0, 0});
  ASSERT_EQ(obj_attach_block(group, &chain), 1);
  EXPECT_EQ(dim_pick_root_filter(member), group);
  EXPECT_EQ(dim_pick_root_filter(group), group);
  EXPECT_EQ(dim_pick_root_filter(line), nullptr);
  EXPECT_EQ(dim_pick_root_filter(nullptr), nullptr);
  obj_destroy(line, nullptr);
  obj_destroy(group, nullptr);
}

// While a command waits, the entry mode and the kind in force carry the
// check mark; each line is answered one prompt at a time so the marks can be
// read at each prompt.
TEST_F(DimCommandsTest, TheEntryModeAndKindInForceShowChecked) {
  type({"ldim 0,0,0 100,0,0 horizontal 50,20,0 done"});
  static std::vector<std::vector<int>> marks;
  marks.clear();
  const auto reader = macro_seams.read_line;
  {
    macro_test::Feed feed{"ldim", "0,0,0", "10,0,0", "parallel", "5,5,0", "continue", "20,0,0", "done"};
    macro_seams.read_line = [](const char* prompt, const std::int32_t* a, const std::int32_t* b, const char* c,
                               ReqLineFn f, int n) {
      std::vector<int> now;
      for (const std::int32_t id : {17687, 17677, 17678, 17025, 17674}) now.push_back(keyword_find(id)->state & 1);
      marks.push_back(now);
      return macro_test::fed_line(prompt, a, b, c, f, n);
    };
    mac_cmd_loop();
  }
  macro_seams.read_line = reader;
  // The command prompt, then ldim's prompts: new and horizontal (kept from
  // the first dimension) first, parallel once chosen, then continued.
  ASSERT_GE(marks.size(), 8u);
  EXPECT_EQ(marks[1], (std::vector<int>{1, 0, 0, 1, 0}));  // the first point
  EXPECT_EQ(marks[3], (std::vector<int>{1, 0, 0, 1, 0}));  // the position: "parallel" chosen here
  EXPECT_EQ(marks[4], (std::vector<int>{1, 0, 0, 0, 1}));  // the position again, parallel
  EXPECT_EQ(marks[5], (std::vector<int>{1, 0, 0, 0, 1}));  // the next first point: "continue"
  EXPECT_EQ(marks[6], (std::vector<int>{0, 0, 1, 0, 0}));  // the next point of the continued chain
  // Nothing stays checked once the command ends.
  for (const std::int32_t id : {17687, 17677, 17678, 17025, 17674}) EXPECT_EQ(keyword_find(id)->state & 1, 0) << id;
}

// dim_create through the dimension commands' builder: an angle from its
// vertex, a point on each leg (the arc at the first one's distance), none
// from points on one line; a linear dimension as the drafting places it.
TEST_F(DimCommandsTest, DimCreateMakesAnglesThroughTheCommandsBuilder) {
  const DRAFT_SEAMS saved = draft_seams;
  draft_seams.dim_builder = nullptr;  // whatever an earlier test installed
  const D_POINT vertex{5, 5, 0}, leg1{15, 5, 0}, leg2{5, 25, 0}, beyond{25, 5, 0};
  const D_POINT a{0, 0, 0}, b{40, 0, 0}, t{20, 10, 0};
  ENT_HEADER* plain = dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dim_create(&vertex, &leg1, &leg2, 1, nullptr, nullptr, 0, 1.0), nullptr);  // no builder: no angle
  dim_place_install();
  ENT_HEADER* angle = dim_create(&vertex, &leg1, &leg2, 1, nullptr, nullptr, 0, 1.0);
  ASSERT_NE(angle, nullptr);
  const DIM_REC* d = ent_data_as<DIM_REC>(angle);
  EXPECT_EQ(d->kind, DIM_KIND_ANGULAR);
  EXPECT_NEAR(value(d), GEO_HALF_PI, 1e-9);
  const MAT4 frame = d->frame;
  const D_POINT c = d->centre, e0 = d->ends[0];
  D_POINT mc, me;
  mat4_xform_point(&frame, &c, &mc);
  mat4_xform_point(&frame, &e0, &me);
  near(mc, 5, 5, "the vertex");
  EXPECT_NEAR(vec3_distance(&mc, &me), 10, 1e-9);
  EXPECT_EQ(dim_create(&vertex, &leg1, &beyond, 1, nullptr, nullptr, 0, 1.0), nullptr);
  // A linear dimension comes out as without the builder.
  ENT_HEADER* built = dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(std::memcmp(ent_data(built), ent_data(plain), sizeof(DIM_REC)), 0);
  for (ENT_HEADER* e : {plain, angle, built}) obj_destroy(e, nullptr);
  draft_seams = saved;
}

}  // namespace dim_commands_test

// A second registration under the same code replaces the first handler, so
// the note's kind must not be one of the core's.
TEST(NoteUndoKind, IsNoneOfTheCoreKinds) {
  int n = 0;
  const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
  for (int i = 0; i < n; ++i) EXPECT_NE(rows[i].code, NOTE_UNDO_KIND);
}
