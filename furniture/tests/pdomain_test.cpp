// The figure editor over the real object model and contour builder: its undo
// history, the spline copies it keeps, unpacking a figure into world
// contours and packing contours back into figures and scene objects.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/panels/pdomain.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::identity;

// Drives the figure editor through its whole cycle: contour records are loaded, edited, undone,
// built and committed to a scene. The small helpers make pieces, and figure feeds them through the
// shared contour builder into a record whose points the caller releases with cnt_free_points. An
// edit is recorded by saving the old segments, naming their contour in the open step and then
// committing that step; Undo works back through the committed steps. Building turns the editor's
// world segments back into a record, which CommitToScene makes into a scene object.
CNT_PRIM seg(D_POINT a, D_POINT b) {
  CNT_PRIM p{};
  p.kind = CNTP_LINE;
  p.g.line.start = a;
  p.g.line.end = b;
  return p;
}

// The middle point chooses the side of the bulge: (10,0), (15,5), (10,10) is the half circle of
// radius 5 about (10,5) that reaches out to x = 15.
CNT_PRIM arc3(D_POINT a, D_POINT m, D_POINT b) {
  CNT_PRIM p{};
  p.kind = CNTP_ARC;
  p.g.arc[0] = a;
  p.g.arc[1] = m;
  p.g.arc[2] = b;
  return p;
}

// A figure record of the contours (each a list of pieces), in the frame.
CONTOUR figure(const std::vector<std::vector<CNT_PRIM>>& contours, const MAT4& frame = identity()) {
  // The builder is global, so each record starts from a reset, with 1 passed just when several
  // contours follow.
  cntb_reset(contours.size() > 1 ? 1 : 0);
  for (const auto& c : contours) {
    // EXPECT rather than ASSERT, because googletest's ASSERT macros do not compile in a function
    // that returns a value.
    for (const CNT_PRIM& p : c) EXPECT_EQ(cntb_global_add(&p, 1e-7), 1);
    EXPECT_EQ(cntb_close_contour(0, 1e-7), 1);
  }
  CONTOUR out{};
  EXPECT_NE(cntb_get_contour(&out, 1), nullptr);
  // The points stay as given and only the placement carries the frame, so the loader itself has to
  // take them into the world.
  out.placement = frame;
  return out;
}

// The corners run counter-clockwise when x0 < x1 and y0 < y1, and the last side ends exactly on
// the first corner, so the contour can be closed.
std::vector<CNT_PRIM> rectangle(double x0, double y0, double x1, double y1) {
  return {seg({x0, y0, 0}, {x1, y0, 0}), seg({x1, y0, 0}, {x1, y1, 0}), seg({x1, y1, 0}, {x0, y1, 0}),
          seg({x0, y1, 0}, {x0, y0, 0})};
}

// n points give n - 1 segments, and fewer than two give none. A point repeated in a row makes a
// segment of no length, which the building test relies on.
_PDOMAIN_CONTOUR open_chain(const std::vector<D_POINT>& points) {
  _PDOMAIN_CONTOUR c;
  for (std::size_t i = 1; i < points.size(); ++i) c.segments.push_back(_PDOMAIN_ITEM::Line(points[i - 1], points[i]));
  return c;
}

class PDomainTest : public model_test::ModelTest {
 protected:
  // A message counts whether it went to the text lines or to a message box.
  bool said(const std::string& text) const {
    for (const std::string& l : lines())
      if (l.find(text) != std::string::npos) return true;
    for (const auto& b : boxes_.shown())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
  static int members(const PDomain& d) {
    return ent_data_as<COMPOSITE_DATA>(d.preview_group)->members.count;
  }
  // One recorded segment edit: segment 0's end moved to x.
  static void edit_step(PDomain& d, double x) {
    _PDOMAIN_ITEM& s = d.contours[0].segments[0];
    // Undo writes a saved segment back at its position, so this must be set before the copy is
    // taken.
    s.position = 0;
    // The copy is taken before the end moves; saved afterwards, the step would hold the new value
    // and Undo would change nothing.
    d.SaveSegment(nullptr, &s, 1, nullptr, 1);
    d.step.item_contour = 0;
    s.end.x = x;
    d.CommitStep(1);
  }
};

TEST_F(PDomainTest, HistoryKeepsTheTenNewestSteps) {
  PDomain d(nullptr);
  d.contours.push_back(open_chain({{0, 0, 0}, {1, 0, 0}}));
  // The twelve edits leave end.x at 101 to 112 in turn. Ten steps are kept, so those of edits 3 to
  // 12 can be undone.
  for (int k = 1; k <= 12; ++k) edit_step(d, 100 + k);
  EXPECT_EQ(d.history.size(), 10u);
  for (int k = 12; k >= 3; --k) {
    EXPECT_EQ(d.contours[0].segments[0].end.x, 100 + k);
    EXPECT_EQ(d.Undo(), 3);
  }
  // Back to what step 2 left; the two oldest steps are gone.
  EXPECT_EQ(d.contours[0].segments[0].end.x, 102);
  // With the history empty Undo still returns 3, so the return value does not tell whether
  // anything was undone; the unchanged end does.
  EXPECT_EQ(d.Undo(), 3);
  EXPECT_EQ(d.contours[0].segments[0].end.x, 102);
}

// Segments 1 and 2, with ends at 2 and 3, are saved in one step. They are then overwritten with 50
// and 60, or dropped, and either way Undo has to give ends 1, 2, 3 again.
TEST_F(PDomainTest, UndoPutsSavedSegmentsBackInPlaceOrAtTheReinsertIndex) {
  struct Case {
    int reinsert_at;
    int removed_after_save;  // segments dropped after saving, so the saved ones reach past the end
    std::vector<double> end_x;
  };
  const std::vector<Case> cases = {
      {-1, 0, {1, 2, 3}},  // saved segments 1 and 2 written back over their places
      {1, 2, {1, 2, 3}},   // both dropped: inserted at 1, the second appended past the end
  };
  for (const Case& c : cases) {
    PDomain d(nullptr);
    d.contours.push_back(open_chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    auto& segs = d.contours[0].segments;
    for (int i : {1, 2}) {
      segs[i].position = i;
      d.SaveSegment(nullptr, &segs[i], 0, nullptr, 1);
    }
    d.step.item_contour = 0;
    // -1 means write back in place by position. An index of 0 or more means the segments were
    // taken out and must be inserted from there.
    d.step.reinsert_at = c.reinsert_at;
    if (c.removed_after_save) {
      segs.resize(1);
    } else {
      segs[1].end.x = 50;
      segs[2].end.x = 60;
    }
    d.CommitStep(1);
    d.Undo();
    ASSERT_EQ(segs.size(), c.end_x.size()) << c.reinsert_at;
    for (std::size_t i = 0; i < segs.size(); ++i) EXPECT_EQ(segs[i].end.x, c.end_x[i]) << c.reinsert_at;
  }
}

TEST_F(PDomainTest, ARemovedContourComesBackWithItsPreview) {
  PDomain d(nullptr);
  CONTOUR rec = figure({rectangle(0, 0, 100, 50), rectangle(10, 10, 20, 20)});
  ASSERT_EQ(d.LoadPDomain(&rec), 1);
  // The record's points can go straight after loading, since the editor works on segments of its
  // own.
  cnt_free_points(&rec);
  ASSERT_EQ(d.contours.size(), 2u);
  // Only the inner contour gets a preview object; the outer one, contour 0, has none.
  EXPECT_EQ(d.contours[0].preview, nullptr);
  // Kept to show later that Undo brings back this very object and does not make a new one.
  ENT_HEADER* preview = d.contours[1].preview;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(members(d), 1);
  ENT_HEADER source{};
  source.flags = PDOMAIN_TAKEN;
  d.contours[1].source = &source;
  // An index past the last contour is refused with 0 and nothing is removed.
  EXPECT_EQ(d.RemoveContour(5, 1), 0);
  EXPECT_EQ(d.RemoveContour(1, 1), 1);
  EXPECT_EQ(d.contours.size(), 1u);
  EXPECT_EQ(members(d), 0);
  // Taken no more once the removal is recorded.
  EXPECT_EQ(source.flags & PDOMAIN_TAKEN, 0u);
  d.Undo();
  ASSERT_EQ(d.contours.size(), 2u);
  EXPECT_EQ(d.contours[1].preview, preview);
  EXPECT_EQ(preview->owner, d.preview_group);
  EXPECT_EQ(members(d), 1);
}

TEST_F(PDomainTest, TheEditorLeavesTheSceneAsItFoundIt) {
  // Counted before the editor exists, because its constructor already puts the preview group into
  // the scene.
  const std::int32_t live = scene_state.obj_live_count;
  {
    // The inner block ends the editor's life before the counts are compared. Its destructor has to
    // release the group with the preview still in it as well as the one held by the history.
    PDomain d(nullptr);
    EXPECT_EQ(scene_state.scene_objects.first, d.preview_group);
    CONTOUR rec = figure({rectangle(0, 0, 100, 50), rectangle(10, 10, 20, 20), rectangle(30, 10, 40, 20)});
    ASSERT_EQ(d.LoadPDomain(&rec), 1);
    cnt_free_points(&rec);
    ASSERT_EQ(d.RemoveContour(2, 1), 1);  // its preview now lives in the history
  }
  EXPECT_EQ(scene_state.obj_live_count, live);
  EXPECT_EQ(scene_state.scene_objects.first, nullptr);
}

TEST_F(PDomainTest, SplineCopiesOwnTheirPointLists) {
  _PDOMAIN_ITEM s;
  s.kind = GEO_KIND_SPLINE;
  // The item takes this list over; the test does not free it itself.
  auto* points = static_cast<D_POINT*>(std::malloc(2 * sizeof(D_POINT)));
  points[0] = {0, 0, 0};
  points[1] = {5, 0, 0};
  s.geometry.spline.points = points;
  s.geometry.spline.point_count = 2;
  s.geometry.spline.degree = 1;
  {
    // The copy dies at the closing brace, while the original's list is still read at the end of
    // the test. A shared pointer would be left dangling there.
    const _PDOMAIN_ITEM copy = s;
    ASSERT_NE(copy.geometry.spline.points, points);
    EXPECT_EQ(copy.geometry.spline.points[1].x, 5);
  }
  PDomain d(nullptr);
  d.contours.push_back(_PDOMAIN_CONTOUR{});
  d.contours[0].segments.push_back(s);
  // Now there are three separate lists: the original's, the live segment's and the one in the
  // history. FreeHistory may release only the last.
  d.SaveSegment(nullptr, &d.contours[0].segments[0], 3, nullptr, 1);
  d.CommitStep(1);
  d.FreeHistory();
  // The live segment and the original keep their lists.
  EXPECT_EQ(d.contours[0].segments[0].geometry.spline.points[1].x, 5);
  EXPECT_EQ(s.geometry.spline.points[1].x, 5);
}

TEST_F(PDomainTest, SaveSegmentRecordsTheMovingEnd) {
  PDomain d(nullptr);
  _PDOMAIN_ITEM l = _PDOMAIN_ITEM::Line({0, 0, 0}, {4, 0, 0});
  std::vector<_PDOMAIN_ADJ> adj;
  D_POINT at{};
  // For the line from 0 to 4, which = 0 and 2 give the start, 1 gives the end and 3 the middle,
  // (2,0,0).
  const D_POINT expect[4] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {2, 0, 0}};
  for (int which = 0; which < 4; ++which) {
    // The last argument decides whether the step gets a copy too: with 0 only the adjacency list
    // grows.
    d.SaveSegment(&adj, &l, which, &at, 0);
    EXPECT_TRUE(vec3_equal_tol(&at, &expect[which], 1e-12)) << which;
  }
  EXPECT_EQ(adj.size(), 4u);
  EXPECT_TRUE(d.step.saved.empty());
  _PDOMAIN_ITEM spline;
  spline.kind = GEO_KIND_SPLINE;
  // A spline adds no adjacency entry, but it is still saved in the step.
  d.SaveSegment(&adj, &spline, 0, nullptr, 1);
  EXPECT_EQ(adj.size(), 4u);
  EXPECT_EQ(d.step.saved.size(), 1u);
}

TEST_F(PDomainTest, LoadingPutsSegmentsInTheWorldAndRecordsNoStep) {
  PDomain d(nullptr);
  const MAT4 frame = model_test::shifted(0, 0, 5);
  CONTOUR rec = figure({std::vector<CNT_PRIM>{seg({0, 0, 0}, {10, 0, 0}), arc3({10, 0, 0}, {15, 5, 0}, {10, 10, 0}),
                                               seg({10, 10, 0}, {0, 10, 0}), seg({0, 10, 0}, {0, 0, 0})}},
                       frame);
  ASSERT_EQ(d.LoadPDomain(&rec), 1);
  cnt_free_points(&rec);
  // Loading is no edit; if it were recorded, the first Undo could take the loaded figure away.
  EXPECT_TRUE(d.history.empty());
  ASSERT_EQ(d.contours.size(), 1u);
  const auto& segs = d.contours[0].segments;
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(segs[1].kind, GEO_KIND_ARC);
  const D_POINT mid{15, 5, 5};
  EXPECT_TRUE(vec3_equal_tol(&segs[1].middle, &mid, 1e-9));
  EXPECT_NEAR(d.plane_normal.z, 1, 1e-12);
  // The plane holds the points where normal · p + offset = 0: at height z = 5 with normal +z the
  // offset is -5.
  EXPECT_NEAR(d.plane_offset, -5, 1e-12);
  EXPECT_EQ(d.flags & PDOMAIN_CLOSED, PDOMAIN_CLOSED);
}

TEST_F(PDomainTest, AMirroredFrameKeepsTheArcsTurningSense) {
  MAT4 mirror = identity();
  // Negating x alone turns the frame into a reflection, which reverses the sense of every turn.
  mirror.m[0] = -1;
  for (const MAT4& frame : {identity(), mirror}) {
    PDomain d(nullptr);
    CONTOUR rec = figure({std::vector<CNT_PRIM>{seg({0, 0, 0}, {10, 0, 0}), arc3({10, 0, 0}, {15, 5, 0}, {10, 10, 0}),
                                                 seg({10, 10, 0}, {0, 0, 0})}},
                         frame);
    ASSERT_EQ(d.LoadPDomain(&rec), 1);
    cnt_free_points(&rec);
    EXPECT_EQ(d.mirrored, frame.m[0] < 0 ? 1 : 0);
    const ARC_DATA& a = d.contours[0].segments[1].geometry.arc;
    // The arc still bulges away from the figure: its point at half sweep is
    // the mirrored (15, 5).
    ARC_EVAL eval{};
    // The evaluator has to be set up from the arc before a point can be asked of it.
    ASSERT_GE(arc_local_matrix(&eval, &a, 1, 0.2), 0);
    D_POINT half;
    arc_point_at(&eval, 0.5, &half);
    // In the mirrored frame the chord lies at x = -10. The right sense gives x = -15 at half
    // sweep, the wrong one -5, inside the figure.
    EXPECT_NEAR(half.x, 15 * frame.m[0], 1e-9);
    EXPECT_NEAR(half.y, 5, 1e-9);
  }
}

TEST_F(PDomainTest, BuildingDropsNullSegmentsAndStraightensFlatArcs) {
  PDomain d(nullptr);
  // The repeated (10,0) makes segment 1 a null one, so four segments go in and three pieces must
  // come out.
  _PDOMAIN_CONTOUR c = open_chain({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
  ARC_DATA flat{};
  flat.radius = 1e9;
  flat.normal = {0, 0, 1};
  flat.centre = {5, -1e9, 0};
  flat.start = {0, 0, 0};
  flat.end = {10, 0, 0};
  // Half the angle tolerance is too little to count as a turn, so the arc is built as a plain line
  // between its ends.
  flat.sweep = -geo_angle_tolerance / 2;
  c.segments[0] = _PDOMAIN_ITEM::Arc(flat);
  c.segments[0].start = flat.start;
  c.segments[0].end = flat.end;
  d.contours.push_back(std::move(c));
  CONTOUR out{};
  // Starts at -1 so that the 0 checked below must have been written by the build.
  int problem = -1;
  ASSERT_EQ(d.BuildPDomain(1, &out, &problem), 3);
  EXPECT_EQ(problem, 0);
  EXPECT_EQ(cnt_piece_count(&out, 0), 3);
  CNT_PRIM p{};
  ASSERT_EQ(cnt_get_nth_element_plain(&out, &p, 0, 0), 1);
  EXPECT_EQ(p.kind, CNTP_LINE);
  cntprim_free(&p);
  cnt_free_points(&out);
}

TEST_F(PDomainTest, ASubtractedContourThatSplitsTheFigureIsLeftOut) {
  PDomain d(nullptr);
  CONTOUR rec = figure({rectangle(0, 0, 100, 50)});
  ASSERT_EQ(d.LoadPDomain(&rec), 1);
  cnt_free_points(&rec);
  CONTOUR alone{};
  int problem = 0;
  // Built once without the cut, as the reference for the comparison at the end.
  ASSERT_EQ(d.BuildPDomain(1, &alone, &problem), 3);
  // The cut spans x 40 to 60 and sticks out at y -10 and 60, so taking it away would leave two
  // separate pieces.
  CONTOUR cut = figure({rectangle(40, -10, 60, 60)});
  ASSERT_EQ(d.LoadContours(&cut, nullptr, &d.local_to_world, 1, 1), 1);
  cnt_free_points(&cut);
  // Unlike the first load, adding contours to the figure is a step that can be undone.
  EXPECT_EQ(d.history.size(), 1u);
  CONTOUR out{};
  ASSERT_EQ(d.BuildPDomain(1, &out, &problem), 3);
  // The build still succeeds with 3; the problem flag and the message are what tell that the cut
  // was left out.
  EXPECT_EQ(problem, 1);
  EXPECT_TRUE(said(txt_res_field(12738, 4)));
  ASSERT_EQ(out.point_count, alone.point_count);
  for (std::int32_t i = 0; i < out.point_count; ++i) EXPECT_NEAR(out.points[i].x, alone.points[i].x, 1e-9) << i;
  cnt_free_points(&out);
  cnt_free_points(&alone);
}

TEST_F(PDomainTest, ACommittedFigureTakesItsHeaderFlagsFromTheRecord) {
  struct Case {
    std::uint16_t record;
    std::uint32_t expect;
  };
  // Bit 0x08 is set in every case. Record flag 0x20 adds 0x10, 0x40 adds 0x1000, and 0x01 adds
  // both.
  for (const Case c : {Case{0, 0x08}, Case{0x20, 0x18}, Case{0x40, 0x1008}, Case{0x01, 0x1018}}) {
    PDomain d(nullptr);
    d.create_mode = 1;
    CONTOUR rec = figure({rectangle(0, 0, 10, 10)});
    rec.flags = c.record;
    ASSERT_EQ(d.CommitToScene(&rec), 3);
    ENT_HEADER* made = scene_state.scene_objects.last;
    ASSERT_EQ(made->type, OT_POLYLINE);
    EXPECT_EQ(made->flags & 0x1018u, c.expect) << c.record;
    // All three bits are set first, so the call has to clear the unwanted ones as well: for record
    // 0 only 0x08 may remain.
    made->flags |= 0x1018;
    pdomain_set_object_flags(made, c.record);
    EXPECT_EQ(made->flags & 0x1018u, c.expect) << c.record;
  }
}

TEST_F(PDomainTest, CommittingReplacesTheSourceObject) {
  CONTOUR rec = figure({rectangle(0, 0, 10, 10)}, model_test::shifted(1, 2, 3));
  ENT_HEADER* source = ent_alloc_typed(OT_POLYLINE, &rec);
  source->colour = 33;
  obj_add_to_scene(source);
  PDomain d(source);
  ASSERT_EQ(d.LoadPDomain(ent_data_as<CONTOUR>(source)), 1);
  CONTOUR out{};
  int problem = 0;
  ASSERT_EQ(d.BuildPDomain(1, &out, &problem), 3);
  ASSERT_EQ(d.CommitToScene(&out), 3);
  EXPECT_EQ(d.source_object, nullptr);
  ENT_HEADER* made = scene_state.scene_objects.last;
  // The old pointer is only compared here, not followed, since the commit has replaced that
  // object.
  ASSERT_NE(made, source);
  EXPECT_EQ(made->colour, 33);
  const CONTOUR* placed = ent_data_as<CONTOUR>(made);
  // The local origin passed through the new placement must land on (1,2,3), which shows that the
  // frame survived loading, building and committing.
  D_POINT p{0, 0, 0}, at;
  mat4_xform_point(&placed->placement, &p, &at);
  const D_POINT origin{1, 2, 3};
  EXPECT_TRUE(vec3_equal_tol(&at, &origin, 1e-9));
}

}  // namespace
