// Panel sides as scene geometry: a flat side is its outline element carried
// by the placement, the bulge-turning flag, a mirrored panel's arc side picked
// where the panel shows it, the side faces of a line and an empty collection,
// the pick aperture against a side.
#include "furniture/panels/side_geometry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/containers/bstream.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/panel/pnl_codes.h"

namespace {

class SideGeometryTest : public furn_test::ElemTest {
 protected:
  static CNT_PRIM line(double x0, double y0, double x1, double y1, std::uint32_t code) {
    CNT_PRIM p{};
    p.kind = CNTP_LINE;
    p.g.line.start = {x0, y0, 0};
    p.g.line.end = {x1, y1, 0};
    p.link = code;
    return p;
  }
  static void expect_point(const D_POINT& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
  }
};

TEST_F(SideGeometryTest, AFlatSideIsItsOutlineElementUnderThePlacement) {
  const PanelBent flat{};
  const CNT_PRIM p = line(0, 0, 600, 0, pnl_code_make(1, 4));
  GEO_ELEM e{};
  ASSERT_TRUE(SidePrimElem(&p, 0, &e));
  ASSERT_EQ(e.type, OT_LINE);
  const MAT4 place = model_test::shifted(10, 20, 30);
  ENT_HEADER* o = SideElementObject(&flat, 16, &place, e.type, &e.data);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OT_LINE);
  expect_point(ent_data_as<LINE_DATA>(o)->start, 10, 20, 30);
  expect_point(ent_data_as<LINE_DATA>(o)->end, 610, 20, 30);
  obj_destroy(o, nullptr);
  // Without a placement it stays in the panel's plane.
  o = SideElementObject(&flat, 16, nullptr, e.type, &e.data);
  expect_point(ent_data_as<LINE_DATA>(o)->end, 600, 0, 0);
  obj_destroy(o, nullptr);
  // A bend that cannot be made (no curve conversion here) leaves the flat
  // element, without the placement.
  PanelBent arc{};
  arc.shape = PANEL_BENT_ARC;
  arc.chord = 600, arc.rise = 50;
  o = SideElementObject(&arc, 16, &place, e.type, &e.data);
  ASSERT_NE(o, nullptr);
  expect_point(ent_data_as<LINE_DATA>(o)->end, 600, 0, 0);
  obj_destroy(o, nullptr);
  geo_elem_free(&e);
  // The code names kind and number.
  EXPECT_EQ(code_high(4007), 4);
  EXPECT_EQ(code_low3(4007), 7);
}

TEST_F(SideGeometryTest, AMirroredPlacementTurnsAnArcsBulge) {
  CNT_PRIM arc{};
  arc.kind = CNTP_ARC;
  arc.g.arc[0] = {0, 0, 0};
  arc.g.arc[1] = {50, 20, 0};
  arc.g.arc[2] = {100, 0, 0};
  GEO_ELEM plain{}, turned{};
  ASSERT_TRUE(SidePrimElem(&arc, 0, &plain));
  ASSERT_TRUE(SidePrimElem(&arc, 1, &turned));
  ASSERT_EQ(turned.type, OT_ARC);
  // Same ends and radius, the centre on the other side of the chord.
  EXPECT_NEAR(plain.data.arc.radius, turned.data.arc.radius, 1e-9);
  EXPECT_LT(plain.data.arc.centre.y, 0);
  EXPECT_GT(turned.data.arc.centre.y, 0);
  EXPECT_NEAR(plain.data.arc.centre.y, -turned.data.arc.centre.y, 1e-9);
  // A line is the same either way; a point is no side.
  const CNT_PRIM l = line(0, 0, 5, 5, 0);
  GEO_ELEM a{};
  ASSERT_TRUE(SidePrimElem(&l, 1, &a));
  expect_point(a.data.line.end, 5, 5, 0);
  CNT_PRIM point{};
  point.kind = CNTP_POINT;
  EXPECT_FALSE(SidePrimElem(&point, 0, &a));
}

TEST_F(SideGeometryTest, ASplineSideIsWalkedAlongItsCurve) {
  CNT_PRIM run = contour_test::spline_run();
  GEO_ELEM e{};
  ASSERT_TRUE(SidePrimElem(&run, 0, &e));
  ASSERT_EQ(e.type, OT_SPLINE);
  ENT_HEADER* o = SideElementObject(nullptr, 16, nullptr, e.type, &e.data);
  ASSERT_NE(o, nullptr);
  std::vector<SideChain> chains;
  ASSERT_EQ(SideObjectChains(o, &chains), 1);
  ASSERT_EQ(chains.size(), 1u);
  const SideChain& c = chains[0];
  ASSERT_GT(c.size(), 4u);
  expect_point(c.front(), 0, 0, 0);
  expect_point(c.back(), 4, 0, 0);
  // The walk follows the bulges: up over the first piece, down under the second.
  double top = 0, bottom = 0;
  for (const D_POINT& p : c) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
  EXPECT_NEAR(top, 0.5, 0.05);
  EXPECT_NEAR(bottom, -0.5, 0.05);
  obj_destroy(o, nullptr);
  geo_elem_free(&e);
  cntprim_free(&run);
}

TEST_F(SideGeometryTest, SideFacesOfALineAndOfNothing) {
  const PanelBent flat{};
  const MAT4 place = model_test::shifted(0, 0, 100);
  // Finishing after no element gives nothing, started or not.
  EXPECT_EQ(SideFaceObject(&flat, nullptr, 16, &place, SIDE_FACES_FINISH), nullptr);
  SideFaceObject(&flat, nullptr, 16, &place, SIDE_FACES_START);
  EXPECT_EQ(SideFaceObject(&flat, nullptr, 16, &place, SIDE_FACES_FINISH), nullptr);

  const CNT_PRIM p = line(0, 0, 300, 0, 1001);
  SideFaceObject(&flat, &p, 16, &place, SIDE_FACES_START);
  ENT_HEADER* frame = SideFaceObject(&flat, nullptr, 16, &place, SIDE_FACES_FINISH);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->type, OT_FRAME);
  // Four edges: along the bottom at z 100, up, along the top at z 116, down.
  std::vector<LINE_DATA> lines;
  BstreamReaderScope keep;
  bstream_reader_open(BSTREAM_POS{ent_data_as<FRAME_DATA>(frame)->items.chunks.first, BSTREAM_HEAD});
  for (int i = 0; i < 5; ++i) {
    std::int32_t kind = 0;
    std::uint8_t attrs[8];
    bstream_read(4, &kind);
    if (kind != omod_table.codes[OT_LINE]) break;
    bstream_read(8, attrs);
    LINE_DATA l{};
    bstream_read(sizeof l, &l);
    lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 4u);
  expect_point(lines[0].start, 0, 0, 100);
  expect_point(lines[0].end, 300, 0, 100);
  expect_point(lines[1].end, 300, 0, 116);
  expect_point(lines[2].end, 0, 0, 116);
  obj_destroy(frame, nullptr);
}

TEST_F(SideGeometryTest, TheApertureFindsTheSideUnderIt) {
  views_init();
  view_coords_reset();
  // A 600 x 400 outline centred on x = 0, its sides coded apart.
  CONTOUR c{};
  {
    PNL_WORK w;
    pnl_work_init(&w);
    w.thickness = 16;
    const double wh[2] = {600, 400};
    ASSERT_GT(pnl_base_set_from_params(&w, 1000, sizeof wh, wh), 0);
    ASSERT_TRUE(pnl_outline_build_simple(&w, &c));
    pnl_work_release(&w);
  }
  const PanelBent flat{};
  MAT4 place;
  mat4_identity(&place);
  struct Case {
    D_POINT world;
    int hit;
  } cases[] = {{{0, 0, 0}, 1}, {{300, 200, 0}, 1}, {{0, 200, 0}, 0}};
  std::int32_t first_code = -1;
  for (const Case& k : cases) {
    D_POINT v;
    view_world_to_view(&k.world, &v);
    std::int32_t code = -1, list = -1;
    EXPECT_EQ(SideHitTest(&v, &c, 16, &flat, &code, &place, &list) != 0, k.hit != 0) << k.world.x;
    if (k.hit) {
      EXPECT_EQ(list, 0);
      EXPECT_NE(code, first_code);  // the two sides differ
      first_code = code;
    }
  }
  cnt_free_points(&c);
  views_free();
}

TEST_F(SideGeometryTest, AMirroredPanelsArcSideIsPickedWhereThePanelShowsIt) {
  views_init();
  view_coords_reset();
  // A segment of a circle: the arc (0,0)-(500,200)-(1000,0), closed by its chord.
  CONTOUR c{};
  {
    CNT_BUILDER b;
    cntb_init(&b, 1, nullptr, 0);
    CNT_PRIM arc = contour_test::arc({0, 0, 0}, {500, 200, 0}, {1000, 0, 0});
    arc.link = 2002;
    const CNT_PRIM chord = contour_test::line({1000, 0, 0}, {0, 0, 0}, 1001);
    ASSERT_EQ(cntb_add_primitive(&b, &arc, 1e-7, 0), 1);
    ASSERT_EQ(cntb_add_primitive(&b, &chord, 1e-7, 0), 1);
    ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    ASSERT_NE(cntb_take(&b, &c, 1), nullptr);
  }
  const PanelBent flat{};
  // The panel shows its outline carried by the placement, mirrored or not:
  // the arc's top is where the placement puts (500, 200), never (500, -200).
  struct Case {
    int mirror_axis;  // 0: none
  } cases[] = {{0}, {1}, {2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mirror_axis);
    MAT4 place;
    mat4_identity(&place);
    if (k.mirror_axis) mat4_scale_axis(&place, k.mirror_axis, -1);
    const D_POINT top{500, 200, 0}, turned{500, -200, 0};
    D_POINT shown{}, wrong{};
    mat4_xform_point(&place, &top, &shown);
    mat4_xform_point(&place, &turned, &wrong);
    D_POINT v;
    std::int32_t code = -1, list = -1;
    view_world_to_view(&shown, &v);
    EXPECT_EQ(SideHitTest(&v, &c, 16, &flat, &code, &place, &list), 1);
    EXPECT_EQ(code, 2002);
    view_world_to_view(&wrong, &v);
    EXPECT_EQ(SideHitTest(&v, &c, 16, &flat, &code, &place, &list), 0);
  }
  cnt_free_points(&c);
  views_free();
}

}  // namespace
