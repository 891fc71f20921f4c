// The figure editor through the command loop: EditPDomain and the figure
// type's EditObject cell, the option menu with its node and segment edits,
// finishing without a change, and an edit of a figure outside the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "frame/commands/cmdreg.h"
#include "furniture/panels/pdomain.h"
#include "geom/model/o_model.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo.h"
#include "ui/prompts/pt2_prompt.h"

namespace {

using modelling_test::ModellingTest;
using macro_test::Feed;

// Whether the figure has a vertex at the point.
bool has_vertex(const ENT_HEADER* e, D_POINT p) {
  const CONTOUR* c = ent_data_as<CONTOUR>(e);
  for (std::int32_t i = 0; i < c->point_count; ++i) {
    D_POINT w;
    const D_POINT local{c->points[i].x, c->points[i].y, 0};
    mat4_xform_point(&c->placement, &local, &w);
    if (vec3_equal_tol(&w, &p, 1e-6)) return true;
  }
  return false;
}

class PDomainMenuTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    pdomain_install();
    // The figure type's editor cell comes with the tables' next build.
    omod_free_tables();
    omod_build_tables();
  }
  void TearDown() override {
    omod_clear_cell_providers();
    omod_free_tables();
    omod_build_tables();
    undo_kinds_clear();
    undo_clear_history();
    ModellingTest::TearDown();
  }
};

TEST_F(PDomainMenuTest, EditPDomainMovesANodeAndOneUndoTakesItBack) {
  ENT_HEADER* original = named(square_polyline(0, 0, 10), "p");
  type({"EditPDomain p 10,0,0 12,0,0 done"});
  auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_NE(figures[0], original);
  EXPECT_TRUE(has_vertex(figures[0], {12, 0, 0}));
  EXPECT_FALSE(has_vertex(figures[0], {10, 0, 0}));
  type({"undo 1"});
  figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0], original);
  EXPECT_EQ(original->flags & PDOMAIN_TAKEN, 0u);
}

TEST_F(PDomainMenuTest, UndoInsideTheEditorGoesBackToTheRememberedOption) {
  named(square_polyline(0, 0, 10), "p");
  type({"EditPDomain p 10,0,0 12,0,0 undo 10,0,0 11,0,0 Devide 5,0,0 mapsection 0,5,0 7 done"});
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_TRUE(has_vertex(figures[0], {11, 0, 0}));
  EXPECT_FALSE(has_vertex(figures[0], {12, 0, 0}));
  // The split added the midpoint of the bottom edge.
  EXPECT_TRUE(has_vertex(figures[0], {5.5, 0, 0}));
  const CONTOUR* c = ent_data_as<CONTOUR>(figures[0]);
  bool coded = false;
  for (std::int32_t i = 0; i < c->point_count; ++i) coded |= c->points[i].attribute == 7;
  EXPECT_TRUE(coded);
}

TEST_F(PDomainMenuTest, FinishingWithoutAChangeKeepsTheObject) {
  ENT_HEADER* original = named(square_polyline(0, 0, 10), "p");
  const int steps = undo_count();
  {
    Feed feed{"done"};
    EXPECT_EQ(omod_edit_object(original), 2);
  }
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0], original);
  EXPECT_EQ(undo_count(), steps);
  ENT_HEADER* line = obj_alloc(OT_LINE);
  EXPECT_EQ(EditPolyLineObject(line), 0);
  obj_destroy(line, nullptr);
}

TEST_F(PDomainMenuTest, AnEditWithoutSourceGivesTheBuiltRecordInTheInputsFrame) {
  ENT_HEADER* e = square_polyline(0, 0, 10);
  CONTOUR* in = ent_data_as<CONTOUR>(e);
  const D_POINT shift{0, 0, 5};
  mat4_translate(&in->placement, &shift);
  CONTOUR out{};
  {
    PDomain d(nullptr);
    d.SetRestricted(1);
    const std::vector<std::int32_t> menu = d.MenuList();
    for (std::int32_t id : {17441, 17480, 17474, 17442, 17443, 17475})
      EXPECT_NE(std::find(menu.begin(), menu.end(), -id), menu.end()) << id;
    for (std::int32_t id : {17445, 17446, 17472, 17448, 17449, 17403})
      EXPECT_NE(std::find(menu.begin(), menu.end(), id), menu.end()) << id;
    Feed feed{"10,0,5", "10,4,5", "done"};
    EXPECT_EQ(d.EditPDomainByGeo(in, &out), 3);
  }
  for (int k = 0; k < 16; ++k) EXPECT_EQ(out.placement.m[k], in->placement.m[k]) << k;
  bool moved = false;
  for (std::int32_t i = 0; i < out.point_count; ++i)
    moved |= std::fabs(out.points[i].x - 10) < 1e-9 && std::fabs(out.points[i].y - 4) < 1e-9;
  EXPECT_TRUE(moved);
  cnt_free_points(&out);
  obj_destroy(e, nullptr);
}

}  // namespace

namespace {

TEST_F(PDomainMenuTest, PlineDrawsAClosedFigureOfLinesAndATangentArc) {
  type({"pline 0,0,0 100,0,0 100,50,0 arc 0,50,0 line 0,0,0"});
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  const CONTOUR* c = ent_data_as<CONTOUR>(figures[0]);
  EXPECT_EQ(c->flags & PDOMAIN_CLOSED, PDOMAIN_CLOSED);
  EXPECT_EQ(cnt_piece_count(c, 0), 4);
  EXPECT_TRUE(has_vertex(figures[0], {100, 50, 0}));
  EXPECT_TRUE(has_vertex(figures[0], {0, 50, 0}));
  // The arc leaves (100, 50) upwards: it passes over (50, 100).
  CNT_PRIM p{};
  ASSERT_EQ(cnt_get_nth_element_plain(c, &p, 2, 0), 1);
  ASSERT_EQ(p.kind, CNTP_ARC);
  D_POINT top;
  mat4_xform_point(&c->placement, &p.g.arc[1], &top);
  EXPECT_NEAR(top.x, 50, 1e-6);
  EXPECT_NEAR(top.y, 100, 1e-6);
  cntprim_free(&p);
}

TEST_F(PDomainMenuTest, AnOpenFigureEndsAtDoneAndUndoOfTheOnlySegmentRestarts) {
  type({"pline 0,0,0 10,0,0 undo undo 5,5,0 15,5,0 15,15,0 done"});
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  const CONTOUR* c = ent_data_as<CONTOUR>(figures[0]);
  EXPECT_EQ(c->flags & PDOMAIN_CLOSED, 0);
  EXPECT_EQ(cnt_piece_count(c, 0), 2);
  EXPECT_TRUE(has_vertex(figures[0], {5, 5, 0}));
  EXPECT_FALSE(has_vertex(figures[0], {0, 0, 0}));
}

}  // namespace

namespace {

// The arc piece of the figure's first contour at the piece index; its middle.
D_POINT arc_middle(const ENT_HEADER* e, int n) {
  const CONTOUR* c = ent_data_as<CONTOUR>(e);
  CNT_PRIM p{};
  D_POINT out{1e9, 1e9, 1e9};
  if (cnt_get_nth_element_plain(c, &p, n, 0) == 1 && p.kind == CNTP_ARC)
    mat4_xform_point(&c->placement, &p.g.arc[1], &out);
  cntprim_free(&p);
  return out;
}

TEST_F(PDomainMenuTest, LinesBecomeArcsThroughAMiddleOrTangentAtAnEnd) {
  named(square_polyline(0, 0, 10), "p");
  type({"EditPDomain p Replace 5,0,0 5,-2,0 10,5,0 BegDirection 12,0,0 done"});
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  // The bottom edge through (5, -2), the right edge a half circle leaving (10, 0) along +x.
  const D_POINT bottom = arc_middle(figures[0], 0), right = arc_middle(figures[0], 1);
  const D_POINT through{5, -2, 0}, bulge{15, 5, 0};
  EXPECT_TRUE(vec3_equal_tol(&bottom, &through, 1e-6)) << bottom.x << "," << bottom.y;
  EXPECT_TRUE(vec3_equal_tol(&right, &bulge, 1e-6)) << right.x << "," << right.y;
  EXPECT_TRUE(has_vertex(figures[0], {10, 10, 0}));
}

TEST_F(PDomainMenuTest, AProjectionDirectionInThePlaneIsRefused) {
  ENT_HEADER* original = named(square_polyline(0, 0, 10), "p");
  type({"EditPDomain p projection 1,0,0"});
  bool shown = false;
  for (const auto& l : macro_test::g_lines) shown |= l.text.find(macro_test::said(13219)) != std::string::npos;
  EXPECT_TRUE(shown);
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0], original);
  EXPECT_EQ(original->flags & PDOMAIN_TAKEN, 0u);
}

}  // namespace

namespace {

TEST_F(PDomainMenuTest, ARegionTakesAHoleFromAnObjectAndLosesItAgain) {
  named(square_polyline(10, 10, 10), "h");
  type({"#f pline pdomain 0,0,0 100,0,0 100,50,0 0,50,0 close h done"});
  auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 2u);
  ENT_HEADER* region = figures[1];
  EXPECT_EQ(ent_data_as<CONTOUR>(region)->contour_count, 2);
  EXPECT_EQ(ent_data_as<CONTOUR>(region)->flags & CNT_REGION, CNT_REGION);
  EXPECT_EQ(figures[0]->flags & PDOMAIN_TAKEN, 0u);
  type({"EditPDomain f delhole 10,15,0 done"});
  figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(ent_data_as<CONTOUR>(figures[1])->contour_count, 1);
}

}  // namespace

namespace {

TEST_F(PDomainMenuTest, MovingASegmentStretchesItsNeighbours) {
  named(square_polyline(0, 0, 10), "p");
  type({"EditPDomain p MoveItem 5,0,0 5,-3,0 done"});
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_TRUE(has_vertex(figures[0], {0, -3, 0}));
  EXPECT_TRUE(has_vertex(figures[0], {10, -3, 0}));
  EXPECT_TRUE(has_vertex(figures[0], {10, 10, 0}));
  EXPECT_FALSE(has_vertex(figures[0], {0, 0, 0}));
}

}  // namespace

namespace {

TEST_F(PDomainMenuTest, ContoursMoveCopyAndDetach) {
  struct Case {
    const char* edit;
    int figures, contours;   // polylines in the scene; contours of the region
    D_POINT kept, missing;   // vertices the region has and has not
  };
  const Case cases[] = {
      // The typed point is the new place of the hole's middle (15, 15).
      {"movehole 10,15,0 45,15,0 done", 2, 2, {40, 10, 0}, {10, 10, 0}},
      {"copyhole 10,15,0 45,15,0 done", 2, 3, {10, 10, 0}, {60, 60, 0}},
      {"movehole 10,15,0 2points 0,0,0 30,0,0 done", 2, 2, {40, 10, 0}, {10, 10, 0}},
      // Undo brings the moved hole back and takes its copy away in one step.
      {"movehole 10,15,0 45,15,0 undo done", 2, 2, {10, 10, 0}, {40, 10, 0}},
      // Detached contours go into the scene; the region keeps them.
      {"extract 10,15,0 50,0,0 done", 4, 2, {10, 10, 0}, {40, 10, 0}},
  };
  for (const Case& c : cases) {
    named(square_polyline(10, 10, 10), "h");
    type({"#f pline pdomain 0,0,0 100,0,0 100,50,0 0,50,0 close h done"});
    type({std::string("EditPDomain f ") + c.edit});
    const auto figures = scene_of(OT_POLYLINE);
    ASSERT_EQ(static_cast<int>(figures.size()), c.figures) << c.edit;
    const ENT_HEADER* region = nullptr;
    for (const ENT_HEADER* e : figures)
      if (ent_data_as<CONTOUR>(e)->flags & CNT_REGION) region = e;
    ASSERT_NE(region, nullptr) << c.edit;
    EXPECT_EQ(ent_data_as<CONTOUR>(region)->contour_count, c.contours) << c.edit;
    EXPECT_TRUE(has_vertex(region, c.kept)) << c.edit;
    EXPECT_FALSE(has_vertex(region, c.missing)) << c.edit;
    if (c.figures == 4) {
      // The outline and the hole as figures of their own, each one scene step.
      int outlines = 0;
      for (const ENT_HEADER* e : figures) outlines += has_vertex(e, {100, 50, 0}) && e != region;
      EXPECT_EQ(outlines, 1);
      type({"undo 2"});
      EXPECT_EQ(scene_of(OT_POLYLINE).size(), 2u);
    }
    undo_clear_history();
    while (scene_state.scene_objects.first) obj_destroy(scene_state.scene_objects.first, &scene_state.scene_objects);
  }
}

}  // namespace

namespace {

TEST_F(PDomainMenuTest, TheFirstPointsOptionsSetThePlaneAndItsFrame) {
  struct Case {
    const char* line;
    D_POINT vertex;  // a vertex of the figure drawn
    D_POINT x_axis;  // the figure frame's x axis; zero: not asked
  };
  const Case cases[] = {
      // A normal along x: the figure stands in the yz plane.
      {"pline normal 1,0,0 0,0,0 0,10,0 0,10,10 0,0,0", {0, 10, 10}, {}},
      // The plane through a base point: points are carried onto it.
      {"pline Origin 0,0,5 3,4,9 13,4,9 13,14,9 3,4,9", {13, 14, 5}, {1, 0, 0}},
      // The frame turned to a direction given from its origin.
      {"pline Origin 0,0,0 ox 0,1,0 0,0,0 10,0,0 10,10,0 0,0,0", {10, 10, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    type({c.line});
    const auto figures = scene_of(OT_POLYLINE);
    ASSERT_EQ(figures.size(), 1u) << c.line;
    EXPECT_TRUE(has_vertex(figures[0], c.vertex)) << c.line;
    const MAT4& m = ent_data_as<CONTOUR>(figures[0])->placement;
    const D_POINT x{m.m[0], m.m[4], m.m[8]};
    if (c.x_axis.x != 0 || c.x_axis.y != 0 || c.x_axis.z != 0) {
      EXPECT_TRUE(vec3_equal_tol(&x, &c.x_axis, 1e-9)) << c.line;
    }
    undo_clear_history();
    while (scene_state.scene_objects.first) obj_destroy(scene_state.scene_objects.first, &scene_state.scene_objects);
  }
  // A null normal is refused.
  type({"pline normal 0,0,0"});
  EXPECT_TRUE(scene_of(OT_POLYLINE).empty());
  bool refused = false;
  for (const auto& l : macro_test::g_lines) refused |= l.text.find(macro_test::said(12662)) != std::string::npos;
  EXPECT_TRUE(refused);
}

}  // namespace

namespace {

// pline's path option: the figure is taken from a picked curve, which stays
// as it was; a region refuses an open curve.
TEST_F(PDomainMenuTest, PathTakesTheFigureFromACurve) {
  struct Case {
    const char* line;
    bool square;       // the curve picked is the square, else a line
    int pieces;        // of the new figure; 0: none made
    bool closed;
    int message;       // said, 0 none
  };
  const Case cases[] = {
      {"pline path h", true, 4, true, 0},
      {"pline path h", false, 1, false, 0},
      {"pline pdomain path h done", false, 0, false, 12724},
  };
  for (const Case& c : cases) {
    ENT_HEADER* curve = c.square ? named(square_polyline(0, 0, 10), "h") : line("h", {0, 0, 0}, {10, 5, 0});
    macro_test::g_lines.clear();
    type({c.line});
    std::vector<ENT_HEADER*> made;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      if (e != curve) made.push_back(e);
    EXPECT_EQ(curve->flags & PDOMAIN_TAKEN, 0u) << c.line;
    if (c.pieces) {
      ASSERT_EQ(made.size(), 1u) << c.line;
      ASSERT_EQ(made[0]->type, OT_POLYLINE) << c.line;
      const CONTOUR* f = ent_data_as<CONTOUR>(made[0]);
      EXPECT_EQ(cnt_piece_count(f, 0), c.pieces) << c.line;
      EXPECT_EQ((f->flags & PDOMAIN_CLOSED) != 0, c.closed) << c.line;
      EXPECT_TRUE(has_vertex(made[0], {10, c.square ? 0.0 : 5.0, 0})) << c.line;
    } else {
      EXPECT_TRUE(made.empty()) << c.line;
    }
    bool said = false;
    for (const auto& l : macro_test::g_lines) said |= c.message && l.text.find(macro_test::said(c.message)) != std::string::npos;
    EXPECT_EQ(said, c.message != 0) << c.line;
    undo_clear_history();
    while (scene_state.scene_objects.first) obj_destroy(scene_state.scene_objects.first, &scene_state.scene_objects);
  }
}

TEST_F(PDomainMenuTest, ASegmentMovesFromABasePointOfItsOwn) {
  named(square_polyline(0, 0, 10), "p");
  type({"EditPDomain p MoveItem 5,0,0 2points 20,20,0 20,17,0 done"});
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_TRUE(has_vertex(figures[0], {0, -3, 0}));
  EXPECT_TRUE(has_vertex(figures[0], {10, -3, 0}));
  EXPECT_FALSE(has_vertex(figures[0], {0, 0, 0}));
}

// The option running is checked; leaving the menu clears every mark.
TEST_F(PDomainMenuTest, TheRunningOptionIsChecked) {
  const auto checked = [](std::int32_t id) {
    const KEYWORD_RECORD* k = keyword_find(id);
    return k && (k->state & 1) != 0;
  };
  ENT_HEADER* e = square_polyline(0, 0, 10);
  {
    PDomain d(nullptr);
    ASSERT_EQ(d.LoadPDomain(ent_data_as<CONTOUR>(e)), 1);
    {
      Feed feed{"done"};
      d.RunChecked(17449);
    }
    EXPECT_TRUE(checked(17449));
    CONTOUR out{};
    Feed feed{"done"};
    EXPECT_EQ(d.EditMenu(&out), 2);
    EXPECT_FALSE(checked(17449));
    EXPECT_FALSE(checked(17446));
  }
  obj_destroy(e, nullptr);
}

// With the echo on, every point taken onto the plane is written out.
TEST_F(PDomainMenuTest, TakenPointsAreEchoed) {
  for (int echo : {1, 0}) {
    pt2_prompt_state.echo = echo;
    testing::internal::CaptureStdout();
    type({"pline 0,0,0 10,0,0 10,10,0 0,0,0"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("  10.000,   10.000,    0.000") != std::string::npos, echo == 1) << out;
    undo_clear_history();
    while (scene_state.scene_objects.first) obj_destroy(scene_state.scene_objects.first, &scene_state.scene_objects);
  }
  pt2_prompt_state = PT2_PROMPT_STATE{};
}

}  // namespace

namespace {

// The default code given between segments goes to the segments drawn after it.
TEST_F(PDomainMenuTest, TheSegmentPromptTakesADefaultCode) {
  type({"pline 0,0,0 10,0,0 mapsection 9 10,10,0 0,0,0"});
  const auto figures = scene_of(OT_POLYLINE);
  ASSERT_EQ(figures.size(), 1u);
  const CONTOUR* c = ent_data_as<CONTOUR>(figures[0]);
  ASSERT_EQ(cnt_piece_count(c, 0), 3);
  const int codes[] = {0, 9, 9};
  for (int i = 0; i < 3; ++i) {
    CNT_PRIM p{};
    ASSERT_EQ(cnt_get_nth_element_plain(c, &p, i, 0), 1);
    EXPECT_EQ(p.attribute, codes[i]) << i;
    cntprim_free(&p);
  }
}

}  // namespace

namespace {

// Drawing: a single straight piece cannot be closed (the keyword is off, so
// the macro stops and nothing is made; after two pieces it closes);
// taking back the only piece of a tangent arc asks for the tangent's
// direction instead.
TEST_F(PDomainMenuTest, DrawingClosesAndTakesBackPieces) {
  struct Case {
    const char* line;
    int pieces;  // 0: no figure
    bool closed;
    int first_kind;  // CNTP_ of the first piece
  };
  const Case cases[] = {
      {"pline 0,0,0 10,0,0 close", 0, false, 0},
      {"pline 0,0,0 10,0,0 10,10,0 close", 3, true, CNTP_LINE},
      {"pline 0,0,0 10,0,0 arc undo 10,0,0 10,10,0 done", 1, false, CNTP_ARC},
  };
  for (const Case& c : cases) {
    type({c.line});
    const auto figures = scene_of(OT_POLYLINE);
    if (!c.pieces) {
      EXPECT_TRUE(figures.empty()) << c.line;
      continue;
    }
    ASSERT_EQ(figures.size(), 1u) << c.line;
    const CONTOUR* f = ent_data_as<CONTOUR>(figures[0]);
    EXPECT_EQ(cnt_piece_count(f, 0), c.pieces) << c.line;
    EXPECT_EQ((f->flags & PDOMAIN_CLOSED) != 0, c.closed) << c.line;
    CNT_PRIM p{};
    ASSERT_EQ(cnt_get_nth_element_plain(f, &p, 0, 0), 1) << c.line;
    EXPECT_EQ(p.kind, c.first_kind) << c.line;
    cntprim_free(&p);
    EXPECT_TRUE(has_vertex(figures[0], {10, 10, 0})) << c.line;
    undo_clear_history();
    while (scene_state.scene_objects.first) obj_destroy(scene_state.scene_objects.first, &scene_state.scene_objects);
  }
}

}  // namespace
