// The spline editor through the command loop: points entered one by one with
// their keywords, a spline object edited by the keywords of its menu and
// replaced in one undo step, and leaving without a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/modelling/profile_select.h"
#include "commands/tests/modelling/modelling_env.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/spline.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/tests/geo_test.h"
#include "scene/undo/undo.h"
#include "ui/editors/spl_edit.h"
#include "ui/editors/spl_pick.h"

namespace {

using modelling_test::ModellingTest;

constexpr std::int32_t kSplineWord = 1003, kSplineEditWord = 1070;

// The stand-in of the spline command: entry on a fresh fit-form cubic, the
// result made a scene object in one step.
int probe_spline() {
  SPLINE s{};
  if (!spline_init(3, 0, &s, 35)) return 0;
  spl_edit_state = SPL_EDIT_STATE{};
  const int r = spl_enter_points(&s);
  int out = r == 3 ? 3 : 2;
  if (r == 3) {
    SPLINE_DATA data{};
    if (spline_to_object_data(&s, &data)) {
      undo_begin_step(kSplineWord);
      ENT_HEADER* e = ent_create_in_scene(OT_SPLINE, &data);
      undo_note_added(e);
      undo_commit_step();
      obj_store_output(e);
    } else {
      out = 0;
    }
  }
  spline_free(&s);
  return out;
}

int probe_edit() { return spl_pick_and_edit() == 3 ? 3 : 2; }

class SplineEditorTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    cmd_set_handler(kSplineWord, &probe_spline);
    cmd_set_handler(kSplineEditWord, &probe_edit);
    spl_edit_state = SPL_EDIT_STATE{};
  }
  void TearDown() override {
    spl_edit_state = SPL_EDIT_STATE{};
    undo_kinds_clear();
    undo_clear_history();
    ModellingTest::TearDown();
  }
  // The spline of the scene's only Spline object, loaded into a record.
  static void loaded(SPLINE* s) {
    const auto all = scene_of(OT_SPLINE);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(spline_from_object_data(ent_data_as<SPLINE_DATA>(all[0]), s), 1);
  }
  static D_POINT at(const SPLINE* s, double t) {
    double xyz[3];
    curve_point_at(s, t, xyz, 0);
    return {xyz[0], xyz[1], xyz[2]};
  }
};

TEST_F(SplineEditorTest, PointsEnteredOneByOneWithUndoCloseAndJoin) {
  // Four points, the last taken back, then one more: a fit spline through four.
  type({"#sp spline 0,0,0 10,0,0 10,10,0 30,30,0 undo 0,10,0 done"});
  {
    SPLINE s{};
    loaded(&s);
    ASSERT_EQ(s.fit_count, 4);
    EXPECT_TRUE(geo_test::near(s.fit_points[3], {0, 10, 0}, 1e-12));
    EXPECT_TRUE(geo_test::near(at(&s, 1), {0, 10, 0}, 1e-9));
    spline_free(&s);
  }
  EXPECT_EQ(undo_count(), 1);
  type({"undo 1"});
  EXPECT_TRUE(scene_of(OT_SPLINE).empty());
  // Taking points back down to the first one: entry goes on from it.
  type({"spline 0,0,0 10,0,0 20,5,0 undo undo 5,5,0 10,0,0 15,5,0 20,0,0 done"});
  {
    SPLINE s{};
    loaded(&s);
    ASSERT_EQ(s.fit_count, 5);
    EXPECT_TRUE(geo_test::near(s.fit_points[0], {0, 0, 0}, 1e-12));
    EXPECT_TRUE(geo_test::near(s.fit_points[1], {5, 5, 0}, 1e-12));
    spline_free(&s);
  }
  type({"undo 1"});
  // Closing ends entry in the edit menu; done there keeps the closed curve.
  type({"spline 0,0,0 10,0,0 10,10,0 0,10,0 close done"});
  {
    SPLINE s{};
    loaded(&s);
    EXPECT_TRUE(s.flags & SPL_CLOSED);
    EXPECT_TRUE(geo_test::near(at(&s, 0), at(&s, 1), 1e-9));
    spline_free(&s);
  }
  type({"undo 1"});
  // Joining a line's end: the curve arrives at it along the line.
  line("ln", {20, 0, 0}, {40, 0, 0});
  type({"spline 0,5,0 10,8,0 connect ln done"});
  {
    SPLINE s{};
    loaded(&s);
    const D_POINT end = at(&s, 1);
    const bool at_an_end = geo_test::near(end, {20, 0, 0}, 1e-9) || geo_test::near(end, {40, 0, 0}, 1e-9);
    EXPECT_TRUE(at_an_end) << end;
    ASSERT_GE(s.fit_count, 3);
    EXPECT_EQ(s.tangents[s.fit_count - 1].given, 1);
    // Arriving along the line: the end tangent lies on the x axis.
    EXPECT_NEAR(s.tangents[s.fit_count - 1].v.y, 0, 1e-12);
    spline_free(&s);
  }
}

TEST_F(SplineEditorTest, EveryMenuKeywordEditsAndOneUndoStepTakesItBack) {
  type({"#sp spline 0,0,0 10,0,0 20,5,0 30,0,0 40,5,0 done"});
  ENT_HEADER* original = scene_of(OT_SPLINE)[0];
  ASSERT_EQ(undo_count(), 1);
  type({"#sq esurf sp move 2 12,3,0 insert 1 5,1,0 delete 5 derivates 2 1,1,0 done"});
  ASSERT_EQ(scene_of(OT_SPLINE).size(), 1u);
  ENT_HEADER* edited = scene_of(OT_SPLINE)[0];
  EXPECT_NE(edited, original);
  EXPECT_EQ(undo_count(), 2);
  {
    SPLINE s{};
    loaded(&s);
    EXPECT_FALSE(s.flags & SPL_RATIONAL);
    ASSERT_EQ(s.fit_count, 5);
    EXPECT_TRUE(geo_test::near(s.fit_points[2], {12, 3, 0}, 1e-9));
    EXPECT_TRUE(geo_test::near(s.fit_points[4], {40, 5, 0}, 1e-9));
    EXPECT_EQ(s.tangent_count, 1);
    spline_free(&s);
  }
  // Switching to control points drops the tangents; back to fit points the
  // ends get the curve's own.
  type({"#sr esurf sq fix done"});
  {
    SPLINE s{};
    loaded(&s);
    EXPECT_TRUE(s.flags & SPL_RATIONAL);
    EXPECT_EQ(s.tangent_count, 0);
    spline_free(&s);
  }
  type({"undo 1"});
  // The control-point form's keywords.
  type({"esurf sq fix weight 3 0.5 addbreak 3 degree 4 free fix add 5 50,0,0 close done"});
  {
    SPLINE s{};
    loaded(&s);
    EXPECT_TRUE(s.flags & SPL_RATIONAL);
    EXPECT_TRUE(s.flags & SPL_CLOSED);
    EXPECT_EQ(s.degree, 4);
    EXPECT_TRUE(geo_test::near(at(&s, 0), at(&s, 1), 1e-9));
    spline_free(&s);
  }
  EXPECT_EQ(undo_count(), 3);
  type({"undo 1", "undo 1"});
  ASSERT_EQ(scene_of(OT_SPLINE).size(), 1u);
  EXPECT_EQ(scene_of(OT_SPLINE)[0], original);
}

TEST_F(SplineEditorTest, LeavingWithoutAChangeBringsTheObjectBack) {
  type({"#sp spline 0,0,0 10,0,0 20,5,0 30,0,0 done"});
  ENT_HEADER* original = scene_of(OT_SPLINE)[0];
  type({"esurf sp done"});
  ASSERT_EQ(scene_of(OT_SPLINE).size(), 1u);
  EXPECT_EQ(scene_of(OT_SPLINE)[0], original);
  EXPECT_EQ(undo_count(), 1);
  // A typed point number out of range is said and asked again.
  shown();
  type({"esurf sp move 9", "1 5,5,0 done"});
  EXPECT_TRUE(has(shown(), 13211));
  EXPECT_EQ(undo_count(), 2);
}

// The edited curve's marks: closed by its record, flat by its plane, and
// one chain (what a profile pick asks of a curve) when flat and not crossing
// itself, open or closed.
TEST_F(SplineEditorTest, TheEditedCurveIsMarkedClosedFlatAndAContour) {
  struct Case {
    std::string entry;
    std::uint16_t marks;
  };
  const std::vector<Case> cases = {
      {"#sp spline 0,0,0 10,0,0 10,10,0 0,10,0 close done", CURVE_CLOSED | CURVE_FLAT | CURVE_SIMPLE},
      {"#sp spline 0,0,0 10,0,0 20,5,0 30,0,0 done", CURVE_FLAT | CURVE_SIMPLE},
      {"#sp spline 0,0,0 10,0,0 10,10,0 0,10,0 5,-5,0 done", CURVE_FLAT},
      {"#sp spline 0,0,0 10,0,0 10,10,5 0,10,0 close done", CURVE_CLOSED},
      {"#sp spline 0,0,0 10,0,0 0,10,0 10,10,0 close done", CURVE_CLOSED | CURVE_FLAT},
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({c.entry, "esurf sp move 2 11,0,0 done"});
    ASSERT_EQ(scene_of(OT_SPLINE).size(), 1u) << c.entry;
    ENT_HEADER* edited = scene_of(OT_SPLINE)[0];
    const std::uint16_t marks = edited->flags2 & (CURVE_CLOSED | CURVE_FLAT | CURVE_SIMPLE);
    EXPECT_EQ(marks, c.marks) << c.entry;
    // A sweep's profile pick takes a flat one-chain curve, open or closed.
    std::uint16_t flags = 0;
    int region = 0, count = 0;
    ENT_LIST picked{};
    const double plane[4] = {0, 0, 1, 0};
    const bool one_chain = (c.marks & (CURVE_FLAT | CURVE_SIMPLE)) == (CURVE_FLAT | CURVE_SIMPLE);
    EXPECT_EQ(profile_check(&flags, &region, edited, plane, &picked, &count, 0, 1, 1, 1), one_chain ? 1 : 0)
        << c.entry;
  }
}

// EditObject's dispatch: the Spline type's edit cell runs the spline editor
// inside the caller's undo step; a type without an editor answers -1.
TEST_F(SplineEditorTest, TheSplineTypesEditCellRunsTheEditor) {
  struct EditorCell {
    EditorCell() {
      spl_editor_install();
      omod_free_tables();
      omod_build_tables();
    }
    ~EditorCell() {
      omod_clear_cell_providers();
      omod_free_tables();
      omod_build_tables();
    }
  } cell;
  type({"#sp spline 0,0,0 10,0,0 20,5,0 30,0,0 done"});
  ENT_HEADER* original = scene_of(OT_SPLINE)[0];
  const int steps = undo_count();
  undo_begin_step(1003);
  {
    macro_test::Feed feed{"move 2 11,1,0", "done"};
    EXPECT_EQ(omod_edit_object(original), 3);
  }
  ASSERT_EQ(scene_of(OT_SPLINE).size(), 1u);
  EXPECT_NE(scene_of(OT_SPLINE)[0], original);
  EXPECT_EQ(undo_count(), steps + 1);
  type({"undo 1"});
  ASSERT_EQ(scene_of(OT_SPLINE).size(), 1u);
  EXPECT_EQ(scene_of(OT_SPLINE)[0], original);

  ENT_HEADER* line = obj_alloc(OT_LINE);
  EXPECT_EQ(omod_edit_object(line), -1);
  EXPECT_EQ(omod_edit_object(nullptr), -1);
  obj_destroy(line, nullptr);
}

TEST_F(SplineEditorTest, DragPiecesFollowTheDegreeAndTheClosure) {
  SPLINE s{};
  ASSERT_EQ(spline_init(3, 0, &s, 30), 1);
  s.fit_count = 20;
  SPL_DRAG_PIECES p;
  spl_drag_pieces(&s, 0, &p);
  EXPECT_EQ(p.curve[1], 0);
  EXPECT_EQ(p.curve[0], 8);
  spl_drag_pieces(&s, 5, &p);
  EXPECT_EQ(p.curve[1], 1);
  EXPECT_EQ(p.curve[0], 9);
  // Near the end the measure takes in the whole curve.
  spl_drag_pieces(&s, 18, &p);
  EXPECT_EQ(p.curve[1], 0);
  EXPECT_EQ(p.curve[0], 20);
  s.flags = SPL_RATIONAL | SPL_CLOSED;
  s.ctrl_count = 12;
  spl_drag_pieces(&s, 0, &p);
  ASSERT_EQ(p.polygon_count, 2);
  EXPECT_EQ(p.polygon[0][0], 0);
  EXPECT_EQ(p.polygon[0][1], 1);
  EXPECT_EQ(p.polygon[1][0], 10);
  EXPECT_EQ(p.polygon[1][1], 11);
  // Wrapped round the seam: 0..4 and 8..12.
  EXPECT_EQ(p.curve[0], 4);
  EXPECT_EQ(p.curve[1], 8);
  EXPECT_EQ(p.curve[2], 12);
  s.ctrl_count = 0;
  s.fit_count = 0;
  spline_free(&s);
}

}  // namespace
