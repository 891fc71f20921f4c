// Panel elements over the demo catalogue (database back end): the outline
// inset by edge profiles, bowed and hollowed sides, corner cuts reduced by
// the edge sizes, the section from the material and the built panel group.
#include "furniture/elements/panel_element.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/options/options_db.h"
#include "furniture/panels/draft.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/curves/contour.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"

namespace panel_element_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kPlank = demo_oid("{A0000000-0000-0000-0000-000000000007}");  // section 100: W 40, H 20, inner 40
const OID kCover = demo_oid("{A0000000-0000-0000-0000-000000000009}");  // section 104: W 30, H 10, inner 38

bool has_vertex(const CONTOUR& c, double x, double y) {
  for (std::int32_t i = 0; i < c.point_count; ++i)
    if (std::fabs(c.points[i].x - x) < 1e-6 && std::fabs(c.points[i].y - y) < 1e-6) return true;
  return false;
}

class PanelElementTest : public furn_test::DemoCatalogueOver<furn_test::ElemTest> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    panel_element_install();
  }
  static ElemPanelBlock block(double length = 1000, double width = 600) {
    ElemPanelBlock b;
    b.material = obj_id_of(kSheet);
    b.sizes[0] = length, b.sizes[1] = width;
    return b;
  }
  static void edge(ElemPanelBlock* b, int side, const OID& profile) {
    b->sides[side].attach.flags = ATTACH_PROFILE;
    b->sides[side].attach.profile = obj_id_of(profile);
  }
};

TEST_F(PanelElementTest, OutlineInsetByEdgeProfiles) {
  ElemPanelBlock b = block();
  b.sizes[2] = 5, b.sizes[3] = 7;
  edge(&b, 0, kPlank);
  edge(&b, 3, kCover);
  EXPECT_EQ(ElemPanelEdgeSize(&b, 0), 40);
  EXPECT_EQ(ElemPanelEdgeSize(&b, 3), 38);
  EXPECT_EQ(ElemPanelEdgeSize(&b, 1), 0);
  CONTOUR c{};
  ASSERT_EQ(ElemPanelOutline(&b, &c), 1);
  EXPECT_TRUE(has_vertex(c, 38, 45));
  EXPECT_TRUE(has_vertex(c, 1000, 45));
  EXPECT_TRUE(has_vertex(c, 1000, 593));
  EXPECT_TRUE(has_vertex(c, 38, 593));
  EXPECT_NEAR(cnt_area(&c), 962.0 * 548, 1e-6);
  cnt_free_points(&c);
}

TEST_F(PanelElementTest, BowedAndHollowSides) {
  struct Case {
    double value;
    D_POINT corner1, corner2;
    double area;  // of the flattened outline, arcs faceted
  } const cases[] = {
      // Its ends move 12 inward, sides 0 and 2 end there; the crown touches x = 1000.
      {12, {988, 0, 0}, {988, 600, 0}, 988 * 600 + 2.0 / 3 * 600 * 12},
      // The corners stay; the side is hollowed 12 at its middle.
      {-12, {1000, 0, 0}, {1000, 600, 0}, 1000 * 600 - 2.0 / 3 * 600 * 12},
      {0, {1000, 0, 0}, {1000, 600, 0}, 1000 * 600},
  };
  for (const Case& k : cases) {
    ElemPanelBlock b = block();
    b.sides[1].value = k.value;
    D_POINT corners[4];
    CONTOUR c{};
    ASSERT_EQ(ElemPanelOutlineRecord(corners, &c, &b), 1) << k.value;
    EXPECT_NEAR(corners[1].x, k.corner1.x, 1e-6) << k.value;
    EXPECT_NEAR(corners[1].y, k.corner1.y, 1e-6);
    EXPECT_NEAR(corners[2].x, k.corner2.x, 1e-6);
    EXPECT_NEAR(corners[2].y, k.corner2.y, 1e-6);
    EXPECT_TRUE(has_vertex(c, k.corner1.x, k.corner1.y));
    EXPECT_TRUE(has_vertex(c, k.corner2.x, k.corner2.y));
    D_POINT lo{}, hi{};
    g2_bbox(c.points, c.point_count, &lo, &hi, 0);
    EXPECT_NEAR(hi.x, 1000, 0.5) << k.value;
    EXPECT_NEAR(cnt_area(&c), k.area, k.area * 1e-3) << k.value;
    cnt_free_points(&c);
  }
}

TEST_F(PanelElementTest, CornerCutsReducedByBothEdgeSizes) {
  ElemPanelBlock b = block();
  edge(&b, 3, kPlank);  // 40
  edge(&b, 0, kCover);  // 38
  b.corners[0].cut = {1, {100, 100, 0, 0}};
  CONTOUR c{};
  ASSERT_EQ(ElemPanelOutline(&b, &c), 1);
  // The corner at (40, 38) loses a chamfer of legs 60 and 62.
  EXPECT_NEAR(cnt_area(&c), 960.0 * 562 - 60.0 * 62 / 2, 1e-6);
  EXPECT_FALSE(has_vertex(c, 40, 38));
  cnt_free_points(&c);
  // A type-0 corner stays sharp.
  b.corners[0].cut = {};
  ASSERT_EQ(ElemPanelOutline(&b, &c), 1);
  EXPECT_TRUE(has_vertex(c, 40, 38));
  cnt_free_points(&c);
}

TEST_F(PanelElementTest, SectionFromTheMaterial) {
  struct Case {
    OID material;
    int result;
    double width, thickness;
    bool body;
  } const cases[] = {
      {kPlank, 1, 40, 20, false},
      {kCover, 1, 600, 10, true},
      {demo_oid("{A0000000-0000-0000-0000-000000000077}"), 0, 600, 0, false},
  };
  for (const Case& k : cases) {
    ElemPanelBlock b = block();
    b.material = obj_id_of(k.material);
    DRAFT section;
    draft_init(&section);
    EXPECT_EQ(ElemSectionFromMaterial(&b, &section), k.result);
    EXPECT_NEAR(b.sizes[1], k.width, 1e-9);
    if (k.result) {
      EXPECT_NEAR(section.thickness, k.thickness, 1e-9);
    }
    EXPECT_EQ(section.body != nullptr, k.body);
    if (section.body) {
      D_POINT lo{}, hi{};
      ASSERT_EQ(obj_extents(section.body, &lo, &hi), 1);
      EXPECT_NEAR(hi.x - lo.x, 1000, 1e-6);  // the block's length
    }
    draft_release(&section);
  }
  // A sheet sets its own width and thickness; one without sizes keeps the
  // block's width and takes the panels' 16.
  ElemPanelBlock b = block();
  DRAFT section;
  draft_init(&section);
  ASSERT_EQ(ElemSectionFromMaterial(&b, &section), 1);
  EXPECT_EQ(b.sizes[1], 2800);
  EXPECT_EQ(section.thickness, 16);
  draft_release(&section);
  ASSERT_TRUE(furn_options_db()->Execute(
      "UPDATE MTTypePars SET D1 = 0, D2 = 0 WHERE GuidID = '{C0000000-0000-0000-0000-000000000002}'"));
  b = block(1000, 650);
  b.material = obj_id_of(demo_oid("{A0000000-0000-0000-0000-000000000002}"));
  draft_init(&section);
  ASSERT_EQ(ElemSectionFromMaterial(&b, &section), 1);
  EXPECT_EQ(b.sizes[1], 650);
  EXPECT_EQ(section.thickness, 16);
  draft_release(&section);
}

TEST_F(PanelElementTest, BuiltPanelsCarryTheirFurnType) {
  for (int sub_kind : {0, 2, 3}) {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.sub_kind = sub_kind;
    d.panel = block(1200, 600);
    PanelDescInit(&d.panel_part);
    ENT_HEADER* g = keep(ElemDescToObject(&d));
    ASSERT_NE(g, nullptr) << sub_kind;
    EXPECT_TRUE(IsObjElemDescBlob(g));
    std::string type;
    ASSERT_EQ(elem_attr_get_text(g, "FurnType", &type), 1);
    EXPECT_EQ(type, sub_kind == 2 ? "010300" : "010100");
    EXPECT_EQ(d.panel_part.material, db_oid_number(kSheet));
    EXPECT_EQ(d.panel_part.material_source, 12);
    EXPECT_GT(d.panel_part.thickness, 0);
    ElemDescFree(&d);
  }
  // An unknown material builds nothing.
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.panel = block();
  d.panel.material = obj_id_of(demo_oid("{A0000000-0000-0000-0000-000000000077}"));
  PanelDescInit(&d.panel_part);
  EXPECT_EQ(ElemDescToObject(&d), nullptr);
  ElemDescFree(&d);
}

// The built panel's own outline bows and hollows as the element's does.
TEST_F(PanelElementTest, TheBuiltPanelKeepsItsBowedSide) {
  const double segment = 4801.5356491;  // chord 600, rise 12
  for (const double v : {12.0, -12.0}) {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.panel = block(1200, 600);
    d.panel.sides[1].value = v;
    PanelDescInit(&d.panel_part);
    ASSERT_NE(keep(ElemDescToObject(&d)), nullptr) << v;
    CONTOUR c{};
    double corners[8];
    ASSERT_EQ(draft_outline(&d.panel_part.section, &c, corners), 1);
    EXPECT_NEAR(cnt_area(&c), v > 0 ? 1188.0 * 600 + segment : 1200.0 * 600 - segment, 800) << v;  // faceted
    D_POINT lo{}, hi{};
    g2_bbox(c.points, c.point_count, &lo, &hi, 0);
    EXPECT_NEAR(hi.x, 1200, 0.5) << v;
    cnt_free_points(&c);
    ElemDescFree(&d);
  }
}

// A negative material id is a long element's: the panel keeps the material
// linked to that long element (the catalogue's links, a small table here);
// without a link, or from a back end that keeps none, the number is 0.
TEST_F(PanelElementTest, NegativeMaterialIsItsLongElementsMaterial) {
  struct Links {
    Links() { cat_memory.linked_long_id = [](std::int32_t n) -> std::int32_t { return n == 4 ? 14 : n == 3 ? 13 : 0; }; }
    ~Links() { cat_memory.linked_long_id = nullptr; }
  };
  auto links = std::make_unique<Links>();
  const struct {
    std::int32_t number, material;
  } cases[] = {{-4, 14}, {-3, 13}, {-9, 0}, {INT32_MIN, 0}, {12, 12}};
  for (const auto& k : cases) {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.panel = block(1200, 600);
    OID id = kSheet;  // found by its GUID, numbered as the case says
    id.kind = static_cast<std::uint32_t>(k.number);
    d.panel.material = obj_id_of(id);
    PanelDescInit(&d.panel_part);
    ASSERT_NE(keep(ElemDescToObject(&d)), nullptr) << k.number;
    EXPECT_EQ(d.panel_part.material, k.material) << k.number;
    ElemDescFree(&d);
  }
  links.reset();
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.panel = block(1200, 600);
  OID id = kSheet;
  id.kind = static_cast<std::uint32_t>(-4);
  d.panel.material = obj_id_of(id);
  PanelDescInit(&d.panel_part);
  ASSERT_NE(keep(ElemDescToObject(&d)), nullptr);
  EXPECT_EQ(d.panel_part.material, 0);
  ElemDescFree(&d);
}

// Edge bodies go on the outline's element and on the items placed on that
// element; a rebuild after the profile is taken off leaves none behind.
TEST_F(PanelElementTest, EdgeBodiesFollowTheProfilesOnEveryRebuild) {
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.panel = block(1200, 600);
  edge(&d.panel, 0, kCover);
  PanelDescInit(&d.panel_part);
  ASSERT_NE(keep(ElemDescToObject(&d)), nullptr);
  DRAFT& w = d.panel_part.section;
  // An item on side 0 (element 1) and a free one.
  const double wh[2] = {50, 20};
  PNL_PLACE on_side{};
  on_side.mode = 1;
  on_side.normal = {0, 0, 1}, on_side.direction = {1, 0, 0};
  PNL_PLACE free = on_side;
  free.mode = -1;
  const std::int32_t placed = pnl_op_add_from_params(&w, 1000, sizeof wh, wh, &on_side);
  const std::int32_t loose = pnl_op_add_from_params(&w, 1000, sizeof wh, wh, &free);
  ASSERT_GT(placed, 0);
  ASSERT_GT(loose, 0);
  ASSERT_NE(keep(ElemDescToObject(&d)), nullptr);
  const std::int32_t band = pnl_assign_find(&w, w.base_item, SECTION_BAND, 1, 1, 0);
  EXPECT_GT(band, 0);
  EXPECT_EQ(pnl_assign_find(&w, w.base_item, SECTION_BAND, 1, 1, 1), 0);  // once, not twice
  EXPECT_EQ(pnl_assign_find(&w, w.base_item, SECTION_BAND, 3, 1, 0), 0);
  EXPECT_EQ(pnl_assign_find(&w, placed, SECTION_BAND, 1, 1, 0), band);
  EXPECT_EQ(pnl_assign_find(&w, loose, SECTION_BAND, 1, 0, 0), 0);

  // A cut place's own edging (every side) is no side's band: it stays.
  const std::int32_t edging = GetSectionBody(7, 1, 1, 16);
  ASSERT_GT(pnl_assign_add_by_treatment(&w, placed, -1, edging), 0);

  d.panel.sides[0].attach.flags = 0;
  ASSERT_NE(keep(ElemDescToObject(&d)), nullptr);
  EXPECT_EQ(pnl_assign_find(&w, w.base_item, SECTION_BAND, 1, 0, 0), 0);
  EXPECT_EQ(pnl_assign_find(&w, placed, SECTION_BAND, 1, 1, 0), 0);
  EXPECT_EQ(pnl_assign_find(&w, placed, SECTION_BAND, -1, 1, 0), edging);
  ElemDescFree(&d);
}

}  // namespace panel_element_test
