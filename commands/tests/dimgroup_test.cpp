// dimgroup over a real scene with the drafting record: the point-list block,
// the order of the points, and the command adding, deleting, moving and
// stepping, each applied as one undo step.
#include "commands/drafting/dimgroup.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/tmpl_lookup.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "macro/tests/macro_test_env.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "geom/kernel/vp2.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

using modelling_test::ModellingTest;

// Builds a dimension chain in a scene, types dimgroup commands at it and reads the outcome back
// from the scene. The helpers work in that order: chain makes the object and names it g for the
// typed commands, carrier finds whichever object holds the point list afterwards, since an edit
// can turn a lone Dim into a Group, and points_now decodes that list. Other tests call the block,
// sort and preview routines directly. Sorting and previewing take their input partly from the
// global dimgroup_state, so it is reset before and after each test.
class DimGroupTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // tested here before building on a half-made scene.
    if (HasFatalFailure()) return;
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    // The drafting's cells: groups of dimensions are made and copied.
    drafting_install();
    // The tables are rebuilt after drafting_install so that they are built with the drafting's
    // cells in place. TearDown does the reverse: it clears the cell providers first, then
    // rebuilds.
    omod_free_tables();
    omod_build_tables();
    dimgroup_state = DIMGROUP_STATE{};
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
  }
  void TearDown() override {
    undo_kinds_clear();
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    draft_info_free();
    dimgroup_state = DIMGROUP_STATE{};
    omod_clear_cell_providers();
    omod_free_tables();
    omod_build_tables();
    ModellingTest::TearDown();
  }
  // A horizontal chain through the points, its line 5 above them, in the scene as "g".
  static ENT_HEADER* chain(const std::vector<double>& xs, int kind = 0) {
    BARR points{};
    barr_init(&points, sizeof(D_POINT));
    for (double x : xs) {
      const D_POINT p{x, 0, 0};
      barr_append(&points, &p);
    }
    const D_POINT offset{0, 5, 0}, step{0, 0, 0};
    const std::int32_t style[6] = {};
    DIM_CHAIN descriptor;
    ENT_HEADER* g = dim_chain_build(&points, kind, &offset, &step, style, 0, 0, nullptr, 1, 1.0, &descriptor);
    barr_free(&points);
    // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value. The null
    // case therefore goes on to the return below.
    EXPECT_NE(g, nullptr);
    return g ? named(g, "g") : nullptr;
  }
  // The object carrying the chain's list now (a Group, or one Dim alone).
  static ENT_HEADER* carrier() {
    ENT_HEADER* found = nullptr;
    int n = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      if (obj_has_chain_block(e)) found = e, ++n;
    // With no carrier this records a failure and returns null, which points_now turns into an
    // empty list. With several, the last one found is returned.
    EXPECT_EQ(n, 1);
    return found;
  }
  // Its points and how many dimensions it holds.
  static std::vector<double> points_now(int* dims = nullptr) {
    ENT_HEADER* c = carrier();
    if (!c) return {};
    DIMGROUP_REC r;
    EXPECT_EQ(dimgroup_read_block(c, &r), 1);
    if (dims) {
      *dims = c->type == OT_DIM ? 1 : 0;
      // A lone Dim counts as one. For a Group the direct members are walked and those that are not
      // Dims are skipped.
      if (c->type == OT_GROUP)
        for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(c)->members.first; m; m = m->links[0].next)
          *dims += m->type == OT_DIM ? 1 : 0;
    }
    std::vector<double> xs;
    for (const D_POINT& p : r.points) xs.push_back(p.x);
    return xs;
  }

 private:
  std::vector<std::uint8_t> font_;
};

TEST_F(DimGroupTest, TheBlockHoldsTheListAndComesBackWhole) {
  ENT_HEADER* g = chain({0, 10, 30});
  ASSERT_NE(g, nullptr);
  DIMGROUP_REC r;
  ASSERT_EQ(dimgroup_read_block(g, &r), 1);
  ASSERT_EQ(r.points.GetSize(), 3);
  const std::vector<std::uint8_t> block = dim_chain_block(&r);
  ASSERT_EQ(block.size(), 100u + 24 * 3);
  // The first two bytes hold a length, low byte first, that leaves out those two bytes themselves:
  // three points of 24 bytes give a block of 172 and a length of 170.
  EXPECT_EQ(block[0] | block[1] << 8, 98 + 24 * 3);
  EXPECT_EQ(block[2] | block[3] << 8, 405);
  r.points.Add(D_POINT{40, 0, 0});
  r.step = 2.5;
  ASSERT_EQ(dimgroup_write_block(g, &r), 1);
  DIMGROUP_REC back;
  // A leftover point is put in the target first. Reading must replace the list and not append to
  // it, so 4 points are expected below, not 5.
  back.points.Add(D_POINT{9, 9, 9});
  ASSERT_EQ(dimgroup_read_block(g, &back), 1);
  ASSERT_EQ(back.points.GetSize(), 4);
  EXPECT_EQ(back.points[3].x, 40);
  EXPECT_EQ(back.step, 2.5);
  MAT4 shift;
  mat4_identity(&shift);
  shift.m[3] = 100;  // x + 100
  DIMGROUP_REC moved;
  dimgroup_copy(&moved, &back, &shift);
  EXPECT_EQ(moved.points[0].x, back.points[0].x + 100);
  // The matrix only translates, so the points move by 100 while the direction must come out
  // unchanged. Adding the translation to the direction as well would fail here.
  EXPECT_NEAR(moved.dir.x, back.dir.x, 1e-12);
  EXPECT_NEAR(moved.dir.y, back.dir.y, 1e-12);
}

TEST_F(DimGroupTest, PointsSortAlongTheLineEitherWayAndTheLineFollowsTheFirst) {
  struct Case {
    std::int32_t order;
    std::vector<double> xs;
  };
  for (const Case& c : {Case{17678, {0, 10, 20, 30}}, Case{17805, {30, 20, 10, 0}}}) {
    DIMGROUP_REC r;
    r.dir = {0, 1, 0};
    // The line runs along x because dir points along y. Sorting moves base along the line to the
    // first point, so x goes from 20 to 0 or to 30, while y stays 5 whatever the first point's own
    // y is.
    r.base = {20, 5, 0};
    for (double x : {20.0, 0.0, 30.0, 10.0}) r.points.Add(D_POINT{x, x / 10, 0});
    dimgroup_state.order = c.order;
    dimgroup_sort(&r);
    std::vector<double> xs;
    for (const D_POINT& p : r.points) xs.push_back(p.x);
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(r.base.x, c.xs[0]);
    EXPECT_EQ(r.base.y, 5);
  }
  dimgroup_state.order = 17678;
  // The two points differ by 1e-9 along the line, which counts as equal, and by 3 along dir, which
  // must not count at all. The comparison takes just the points, so the order and direction are
  // set in dimgroup_state beforehand.
  const D_POINT a{1, 0, 0}, b{1 + 1e-9, 3, 0};
  dimgroup_state.rec.dir = {0, 1, 0};
  EXPECT_EQ(dimgroup_compare(&a, &b), 0);
}

TEST_F(DimGroupTest, AddingBetweenTwoPointsMakesTwoDimensionsInOneStep) {
  chain({0, 30});
  int dims = 0;
  points_now(&dims);
  EXPECT_EQ(dims, 1);
  // The empty entry is the Enter that ends the command. The lone Dim over 0 to 30 becomes a Group
  // of two, 0 to 10 and 10 to 30, and one step back must restore the two-point list.
  type({"dimgroup g add 10,0", ""});
  EXPECT_EQ(points_now(&dims), (std::vector<double>{0, 10, 30}));
  EXPECT_EQ(dims, 2);
  EXPECT_EQ(undo_count(), 1);
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(points_now(), (std::vector<double>{0, 30}));
}

// "style" edits the graphic style of the dimensions, which the rebuild takes;
// the current dimension style is left as it was.
TEST_F(DimGroupTest, TheStyleDialogsValuesReachTheRebuiltDimensions) {
  tmpl_language_finder_install();
  chain({0, 30});
  const double current_before = drafting_state.draft_settings->dim.arrow_size;
  // The current line width is lent the old object's for the rebuild only.
  carrier()->line_width = 4;
  // The widths differ on purpose: 4 on the old object, 7 as the current default. The rebuilt
  // object must have 4 and the default must be 7 again afterwards.
  scene_state.ent_defaults.line_width = 7;
  // The dialog's answers have to be loaded before the command is typed, since the dialog opens
  // while the feed is being run. An empty result means that the script was accepted.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 1001 7\npress 1202\n").empty());
  type({"dimgroup g style add 10,0", ""});
  EXPECT_EQ(scene_state.ent_defaults.line_width, 7);
  EXPECT_EQ(carrier()->line_width, 4);
  plat::tmpl_set_finder(nullptr);
  int dims = 0;
  EXPECT_EQ(points_now(&dims), (std::vector<double>{0, 10, 30}));
  EXPECT_EQ(dims, 2);
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(carrier())->members.first; m; m = m->links[0].next)
    if (m->type == OT_DIM) {
      // The unary plus hands the macro a plain value instead of a reference to the record's field.
      EXPECT_EQ(+ent_data_as<DIM_REC>(m)->d.arrow_size, 7.0);
    }
  const double current_after = drafting_state.draft_settings->dim.arrow_size;
  EXPECT_EQ(current_after, current_before);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(DimGroupTest, PointsArePickedByTheirNumberAndATakenPointComesBack) {
  struct Case {
    std::vector<std::string> typed;
    std::vector<double> xs;
    std::vector<int> shown;
  };
  // Points are numbered from 1, so number 2 in 0, 10, 30 is the 10. Number 0 is refused with a
  // message and asked again, and the 3 that follows removes the 30.
  const std::vector<Case> cases = {
      {{"dimgroup g delete 2", ""}, {0, 30}, {}},
      {{"dimgroup g delete 0", "3", ""}, {0, 10}, {13211}},
      // taken for moving, never put down: back in its place.
      {{"dimgroup g move 2", ""}, {0, 10, 30}, {}},
      {{"dimgroup g move 2 20,0", ""}, {0, 20, 30}, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh scene, history and command state, because the numbers typed
    // refer to the original three points.
    scene_state_clear();
    scene_state_init();
    undo_clear_history();
    dimgroup_state = DIMGROUP_STATE{};
    chain({0, 10, 30});
    shown();
    // Feed takes an initializer list, which a vector cannot supply, so it is made empty and the
    // case's lines are assigned to the queue afterwards.
    macro_test::Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.typed;
    mac_cmd_loop();
    EXPECT_EQ(points_now(), c.xs) << c.typed[0];
    const std::vector<std::string> lines = shown();
    for (int id : c.shown) EXPECT_TRUE(has(lines, id)) << c.typed[0] << " shows " << id;
  }
}

TEST_F(DimGroupTest, ANegativeStepIsRefusedAndBaselineSetsStepOut) {
  chain({0, 10, 30});
  // The step of -1 is refused with a message and the prompt stays open, so the next entry, 5,
  // becomes the step.
  type({"dimgroup g begin movedl -1", "5", ""});
  EXPECT_TRUE(has(shown(), 13202));
  const std::vector<ENT_HEADER*> groups = scene_of(OT_GROUP);
  ASSERT_EQ(groups.size(), 1u);
  DIMGROUP_REC r;
  ASSERT_EQ(dimgroup_read_block(carrier(), &r), 1);
  EXPECT_EQ(r.chain_flags & DIM_CHAIN_BASELINE1, DIM_CHAIN_BASELINE1);
  EXPECT_EQ(r.step, 5);
  // Every dimension measures from the first point.
  std::vector<double> values;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(groups[0])->members.first; m; m = m->links[0].next)
    if (m->type == OT_DIM) values.push_back(std::round(dim_measured_value(ent_data_as<DIM_REC>(m))));
  // Sorted because the order of the members is not under test. Measured from the first point the
  // values are 10 and 30; a running chain would give 10 and 20.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<double>{10, 30}));
}

}  // namespace

namespace {

// The preview draws the group as Enter would make it: besides the extension
// and dimension lines, the texts over the line (a plan view of 100 by 100 on
// a 101-pixel picture).
TEST_F(DimGroupTest, ThePreviewDrawsTheWholeGroupOverItsLines) {
  pal_init();
  ASSERT_EQ(pic_alloc(101, 101), 1);
  pic_clear(0);
  views_init();
  view_coords_reset();
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  view_set_current(0);
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
  // The rectangle's corners are inclusive, 0 to 100, which matches the 101-pixel picture and makes
  // one world unit one pixel.
  views_state.view_screen_rects[0][2] = views_state.view_screen_rects[0][3] = 100;
  redraw_state = REDRAW_STATE{};
  redraw_state.pass_background = 9;
  chain({10, 40, 90});
  // The preview takes no record as an argument, so the group's list is loaded into the shared
  // state first.
  ASSERT_EQ(dimgroup_read_block(carrier(), &dimgroup_state.rec), 1);
  EXPECT_EQ(dimgroup_preview(0, 0), 1);
  // Pixels above the dimension line (y = 5) and off the extension lines:
  // only the texts and arrowheads draw there.
  const VP2_MAP* w = &views_state.view_array[0].proj.window;
  int above = 0;
  // Sampling starts one unit above the dimension line and skips a band of one unit on either side
  // of each extension line. Half-unit steps can hit the same pixel twice, which is harmless as the
  // count is just compared with zero.
  for (double y = 6; y <= 30; y += 0.5)
    for (double x = 0; x <= 100; x += 0.5) {
      if (std::fabs(x - 10) < 1 || std::fabs(x - 40) < 1 || std::fabs(x - 90) < 1) continue;
      D_POINT p{x, y, 0}, v;
      view_world_to_view(&p, &v);
      const int px = vp2_world_x_to_device(w, v.x), py = vp2_world_y_to_device(w, v.y);
      above += screen_maps.screen_map[py * screen_maps.stride + px] != 0;
    }
  EXPECT_GT(above, 0);
  redraw_state = REDRAW_STATE{};
  views_free();
  pic_free();
}

}  // namespace
