#include "furniture/panels/niche_probe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "furniture/panels/lcmove_command.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/panel_desc.h"
#include "geom/model/o_record.h"
#include "scene/objops/objops.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/furn_fixture.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"

namespace {

class NicheProbeTest : public furn_test::FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    niche_probe = NICHE_PROBE{};
    NicheClassifyClear();
  }
  void TearDown() override {
    niche_probe = NICHE_PROBE{};
    FurnTest::TearDown();
  }
  // A scene object whose box runs from lo to hi: a group of one line along
  // its diagonal; kind 61 marks a panel kept with its contour.
  ENT_HEADER* boxed(D_POINT lo, D_POINT hi, const char* furn_type, int kind = 0) {
    ENT_HEADER* e = kind ? with_kind(kind) : composite(OT_GROUP);
    add(e, line(lo, hi));
    set_text(e, FA_FurnType, furn_type);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
};

void expect_point(const D_POINT& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

TEST_F(NicheProbeTest, InsideACarcassBoxEveryStepFindsItsWall) {
  ENT_HEADER* box = boxed({0, 0, 0}, {600, 500, 700}, "100000");
  D_POINT point{300, 250, 350};
  ASSERT_EQ(NicheProbe(&point), 1);
  expect_point(point, 300, 250, 700);  // moved onto the face nearest the viewer
  // Top first, then bottom, min x, max x, min y, max y.
  const int faces[6] = {1, 0, 4, 5, 2, 3};
  const D_POINT at[6] = {{300, 250, 700}, {300, 250, 0}, {0, 250, 350},
                         {600, 250, 350}, {300, 0, 350}, {300, 500, 350}};
  for (int step = 0; step < 6; ++step) {
    const NICHE_HIT& h = niche_probe.hits[step];
    ASSERT_EQ(h.found, 1) << step;
    EXPECT_EQ(h.object, box);
    EXPECT_EQ(h.face, faces[step]) << step;
    EXPECT_EQ(h.panel, 0);
    expect_point(h.point, at[step].x, at[step].y, at[step].z);
  }
}

TEST_F(NicheProbeTest, NothingBehindThePointEndsAfterTheFirstStep) {
  boxed({1000, 1000, 0}, {1600, 1500, 700}, "100000");
  D_POINT point{300, 250, 350};
  ASSERT_EQ(NicheProbe(&point), 1);
  expect_point(point, 300, 250, 350);
  for (const NICHE_HIT& h : niche_probe.hits) EXPECT_EQ(h.found, 0);
  EXPECT_EQ(niche_probe.step, 0);
}

TEST_F(NicheProbeTest, NoFaceInTheSecondStepAssumesOneAGapAway) {
  // A lone shelf under the point: nothing stands above it.
  boxed({0, 0, 0}, {600, 500, 16}, "040100", 61);
  D_POINT point{300, 250, 300};
  ASSERT_EQ(NicheProbe(&point), 1);
  ASSERT_EQ(niche_probe.hits[0].found, 1);
  EXPECT_EQ(niche_probe.hits[0].face, 1);
  EXPECT_EQ(niche_probe.hits[0].panel, 1);
  expect_point(niche_probe.hits[0].point, 300, 250, 16);
  EXPECT_EQ(niche_probe.hits[1].found, 0);
  // The later steps probe from halfway to the assumed face 50 above.
  expect_point(niche_probe.origin, 300, 250, 41);
}

TEST_F(NicheProbeTest, OtherCarcassesAreLeftOutAfterTheFirstHit) {
  ENT_HEADER* inner = boxed({0, 0, 0}, {600, 500, 700}, "100000");
  set_number(inner, FA_KarkasNumb, 1);
  ENT_HEADER* other = boxed({-100, -100, 100}, {700, 600, 200}, "100000");
  set_number(other, FA_KarkasNumb, 2);
  D_POINT point{300, 250, 350};
  ASSERT_EQ(NicheProbe(&point), 1);
  EXPECT_EQ(niche_probe.carcass, 1);
  // The other carcass's top at 200 would be nearer than the floor at 0.
  ASSERT_EQ(niche_probe.hits[1].found, 1);
  EXPECT_EQ(niche_probe.hits[1].object, inner);
}

TEST_F(NicheProbeTest, FaceTableAndFramesLookOutOfEachFace) {
  ENT_HEADER* box = boxed({10, 20, 30}, {110, 220, 330}, "100000");
  MAT4 m;
  mat4_identity(&m);
  const double plane[6][2] = {{2, 30}, {2, 330}, {1, 20}, {1, 220}, {0, 10}, {0, 110}};
  for (int face = 0; face < 6; ++face) {
    D_POINT q[4];
    ASSERT_EQ(BoxFaceQuad(m, face, q, box), 1);
    for (const D_POINT& p : q) EXPECT_NEAR(vec3_coord(&p, static_cast<int>(plane[face][0])), plane[face][1], 1e-9) << face;
    // Every corner of the face lies in the frame's z = const plane.
    MAT4 f;
    ASSERT_EQ(FaceViewFrame(&f, box, face, 0), 1);
    D_POINT a{}, b{};
    mat4_xform_point(&f, &q[0], &a);
    for (int i = 1; i < 4; ++i) {
      mat4_xform_point(&f, &q[i], &b);
      EXPECT_NEAR(a.z, b.z, 1e-9) << face;
    }
  }
  D_POINT q[4];
  EXPECT_EQ(BoxFaceQuad(m, 6, q, box), 0);
}

TEST_F(NicheProbeTest, ClassifierSlotsKeepTheFirstFaceOfADirection) {
  struct Case {
    double n[3];
    int slot;
  };
  const Case cases[] = {{{0, 0, 1}, 0}, {{0, 0, -1}, 1}, {{0.3, 0.9, 0}, 2}, {{0.3, -0.9, 0}, 3},
                        {{0.9, 0.3, 0}, 4}, {{-0.9, 0.3, 0}, 5}, {{0.7071067811865476, 0.7071067811865476, 0}, 4}};
  for (const Case& c : cases) EXPECT_EQ(NicheDirectionSlot(c.n), c.slot) << c.n[0] << " " << c.n[1];
  const D_POINT low[4] = {{0, 0, 10}, {1, 0, 10}, {1, 1, 10}, {0, 1, 10}};
  const D_POINT high[4] = {{0, 0, 90}, {1, 0, 90}, {1, 1, 90}, {0, 1, 90}};
  EXPECT_EQ(NicheClassifyFace({{0, 0, 1}, -10}, low, 7), 1);
  EXPECT_EQ(NicheClassifyFace({{0, 0, 1}, -90}, high, 8), 1);
  EXPECT_EQ(niche_slots.filled[0], 1);
  EXPECT_EQ(niche_slots.plane[0].offset, -10);
  EXPECT_EQ(niche_slots.value[0], 7);
  EXPECT_EQ(niche_slots.corners[0][2].z, 10);
  for (int s = 1; s < 6; ++s) EXPECT_EQ(niche_slots.filled[s], 0);
}

TEST_F(NicheProbeTest, PanelOutlineQuadByOutlineKind) {
  PanelDesc d;
  PanelDescInit(&d);
  d.set_size(800, 400);
  PanelDescSetThickness(&d, 18);
  d.outline_kind = 2;
  const double margins[4] = {5, 6, 7, 8};  // left, bottom, right, top
  for (int i = 0; i < 4; ++i) panel_outline_put(&d, 224 + 8 * i, margins[i]);
  D_POINT q[4];
  ASSERT_EQ(PanelOutlineQuad(&d, 1, q), 1);
  expect_point(q[0], 5, 6, 18);
  expect_point(q[1], 793, 6, 18);
  expect_point(q[2], 793, 392, 18);
  expect_point(q[3], 5, 392, 18);
  d.outline_kind = 3;
  const double xy[8] = {0, 0, 500, 10, 480, 300, 20, 310};
  for (int i = 0; i < 8; ++i) panel_outline_put(&d, 16 + 8 * i, xy[i]);
  ASSERT_EQ(PanelOutlineQuad(&d, 0, q), 1);
  expect_point(q[1], 500, 10, 0);
  expect_point(q[3], 20, 310, 0);
  d.outline_kind = 5;  // another kind leaves the output alone
  q[0] = {-1, -1, -1};
  ASSERT_EQ(PanelOutlineQuad(&d, 0, q), 1);
  expect_point(q[0], -1, -1, -1);
  PanelDescFree(&d);
}

TEST_F(NicheProbeTest, TheNicheBoxIsTheFreeSpaceTheHitsEnclose) {
  boxed({0, 0, 0}, {600, 500, 700}, "100000");
  D_POINT point{300, 250, 350};
  ASSERT_EQ(NicheProbe(&point), 1);
  ASSERT_EQ(NicheCompute(), 1);
  expect_point(niche_box.corners[0], 0, 0, 0);
  expect_point(niche_box.corners[6], 600, 500, 700);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(niche_box.bounded[s], 1) << s;
  // Nothing hit: no box.
  niche_probe = NICHE_PROBE{};
  EXPECT_EQ(NicheCompute(), 0);
}

TEST_F(NicheProbeTest, FacesTurnedAgainstTheUserAxesBoundTheBoxWhereTheyMeet) {
  boxed({0, 0, 0}, {600, 500, 700}, "100000");
  D_POINT point{300, 250, 350};
  ASSERT_EQ(NicheProbe(&point), 1);
  // The same walls turned by 10 degrees about z through the origin: every
  // corner of the niche is the turned corner, not an axis crossing.
  MAT4 turn;
  mat4_identity(&turn);
  const D_POINT origin{0, 0, 0}, z{0, 0, 1};
  mat4_rotate_about_line(&turn, &origin, &z, 10 * std::acos(-1.0) / 180);
  for (NICHE_HIT& h : niche_probe.hits) h.matrix = turn;
  mat4_xform_point(&turn, &niche_probe.origin, &niche_probe.origin);
  ASSERT_EQ(NicheCompute(), 1);
  D_POINT expected[8];
  BoxCorners({0, 0, 0}, {600, 500, 700}, expected);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    D_POINT e;
    mat4_xform_point(&turn, &expected[i], &e);
    expect_point(niche_box.corners[i], e.x, e.y, e.z);
  }
}

// Niches between panels: side panels with a drawn outline (their faces are
// those of their boxes) standing on edge.
class NicheSidePanelTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    niche_probe = NICHE_PROBE{};
  }
  void TearDown() override {
    niche_probe = NICHE_PROBE{};
    ElemTest::TearDown();
  }
  // A 700 high, `depth` deep side panel (16 thick) whose large face `face`
  // (0 its bottom, 1 its top) stands in the plane x = at, looking into the
  // niche, recorded as probe step `step`.
  void side(int step, double at, int face, double depth) {
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, depth);  // x 0..700, y 0..depth
    ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
    PanelDescFree(&d);
    ASSERT_NE(g, nullptr);
    // Its z along world x, its x down world z, then moved into place.
    MAT4 m;
    mat4_identity(&m);
    const D_POINT origin{0, 0, 0}, y{0, 1, 0}, shift{face == 1 ? at - 16 : at, 0, 700};
    mat4_rotate_about_line(&m, &origin, &y, std::acos(-1.0) / 2);
    mat4_translate(&m, &shift);
    ASSERT_EQ(obj_transform_tree(g, &m), 1);
    NICHE_HIT& h = niche_probe.hits[step];
    h.found = 1, h.object = g, h.matrix = ent_data_as<COMPOSITE_DATA>(g)->placement, h.face = face, h.panel = 1;
  }
  // A carcass box's face, recorded as probe step `step`.
  void box_face(int step, D_POINT lo, D_POINT hi, int face) {
    ENT_HEADER* e = keep(composite(OT_GROUP));
    add(e, line(lo, hi));
    NICHE_HIT& h = niche_probe.hits[step];
    h.found = 1, h.object = e, h.face = face;
    mat4_identity(&h.matrix);
  }
};

TEST_F(NicheSidePanelTest, SidePanelsKeepTheNicheWithinTheirDepth) {
  // A floor and a top 800 deep, side panels of the depth given at x 0 and
  // 600, no back.
  const auto frame = [this](double side_depth) {
    niche_probe = NICHE_PROBE{};
    box_face(0, {0, 0, -16}, {600, 800, 0}, 1);
    box_face(1, {0, 0, 700}, {600, 800, 716}, 0);
    side(2, 0, 1, side_depth);
    side(3, 600, 0, side_depth);
    niche_probe.origin = {300, 250, 350};
  };
  frame(500);
  ASSERT_EQ(NicheCompute(), 1);
  expect_point(niche_box.corners[0], 0, 0, 0);
  expect_point(niche_box.corners[6], 600, 500, 700);
  EXPECT_EQ(niche_box.bounded[4] + niche_box.bounded[5], 2);
  // Sides deeper than the floor and top: the niche reaches their back edge.
  frame(900);
  ASSERT_EQ(NicheCompute(), 1);
  expect_point(niche_box.corners[6], 600, 900, 700);
}

TEST(NicheSegmentDirection, UnitInPlanOrRefused) {
  struct Case {
    D_POINT a, b;
    int ok;
    double dx, dy;
  };
  const Case cases[] = {{{1, 1, 5}, {4, 5, 9}, 1, 0.6, 0.8}, {{0, 0, 0}, {-2, 0, 0}, 1, -1, 0}, {{3, 3, 0}, {3, 3, 50}, 0, 0, 0}};
  for (const Case& c : cases) {
    const D_POINT seg[2] = {c.a, c.b};
    D_POINT start{}, dir{};
    ASSERT_EQ(SegmentDirection(seg, &start, &dir), c.ok);
    if (!c.ok) continue;
    expect_point(start, c.a.x, c.a.y, c.a.z);
    expect_point(dir, c.dx, c.dy, 0);
  }
}

}  // namespace
