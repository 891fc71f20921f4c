// Cut places: where a picked plan point puts one (a side of the outline or a
// free point), shifts in the panel's plan turned into each side's frame,
// removing them all, the contour cut-out's placement, the parameters set by
// number with their refusals, the outline each shape makes, the dialog's
// record of an item, and the panel menu's edit in the item editor.
#include "furniture/elements/cut_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/tests/capture.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/panel_command.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/pdomain.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "furniture/tests/module_vocabulary.h"
#include "commands/tests/edit/edit_env.h"
#include "frame/commands/cmdreg.h"
#include "macro/tests/macro_test_env.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_types.h"
#include "geom/surface/section_shape.h"
#include "scene/panel/pnl_query.h"

namespace {

using furn_test::ElemTest;

class CutPlacesTest : public ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_work_init(&draft_);
    draft_.thickness = 16;
    const double wh[2] = {1000, 600};  // corners (0,0) (1000,0) (1000,600) (0,600)
    ASSERT_GT(pnl_base_set_from_params(&draft_, 1000, sizeof wh, wh), 0);
    const SHAPE_KIND_ROW slot{INCUT_SLOT_SHAPE, &ShapeQuad602, nullptr, nullptr};
    pnl_generators_register(&slot, 1);
  }
  void TearDown() override {
    pnl_work_release(&draft_);
    ElemTest::TearDown();
  }
  static INCUT_PARAMS rect_params(std::int32_t kind) {
    INCUT_PARAMS p;
    p.kind = kind;
    p.code = 1000;
    p.par_count = 2;
    p.par[0] = 80, p.par[1] = 40;
    return p;
  }
  // A free item (-1) at (x, y): a slot of the panel, or a cut place.
  std::int32_t add_free(bool slot, double x, double y) {
    PNL_PLACE place{};
    place.mode = INCUT_FREE_OLD;
    place.a[0] = x, place.a[1] = y;
    place.normal = {0, 0, 1}, place.direction = {1, 0, 0};
    place.flags = PNL_CUT;
    const double sizes[3] = {20, 10, 0};
    return slot ? draft_add_cut(&draft_, INCUT_SLOT_SHAPE, sizeof sizes, sizes, &place)
                : draft_add_cut(&draft_, 1000, 2 * sizeof(double), sizes, &place);
  }
  PNL_PLACE place_of(std::int32_t item) {
    PNL_PLACE p{};
    EXPECT_EQ(pnl_op_place_get(&draft_, item, &p), 1);
    return p;
  }
  DRAFT draft_{};
};

TEST_F(CutPlacesTest, PointsGoToTheNearestAllowedSideWithinTheSnap) {
  struct Case {
    std::int32_t kind;
    D_POINT point;
    std::int32_t side;
    double x, y;
  } const cases[] = {
      {1, {300, 20, 0}, 1, 300, 0},       // near the first side: along it from corner 0
      {1, {980, 200, 0}, 3, 200, 0},      // from corner 1 up the second side
      {1, {300, 560, 0}, 5, 700, 0},      // from corner 2 back along the third
      {1, {300, 100, 0}, 9, 300, 100},    // 100 from every side: free at the point
      {1, {500, 45, 0}, 1, 500, 0},       // within the snap of 50
      {1, {500, 55, 0}, 9, 500, 55},      // just beyond it
      {8, {500, 290, 0}, 1, 500, 0},      // within 300 of the first side only
      {8, {500, -310, 0}, 9, 500, -310},
      {8, {300, 100, 0}, 1, 300, 0},      // the turned kind snaps from 300
      {8, {500, -350, 0}, 9, 500, -350},   // outside, over 300 from every side line
  };
  for (const Case& c : cases) {
    const INCUT_PARAMS p = rect_params(c.kind);
    const std::int32_t item = CutPlaceAddAt(&draft_, p, c.point);
    ASSERT_GT(item, 0) << c.point.x << "," << c.point.y;
    const PNL_PLACE placed = place_of(item);
    EXPECT_EQ(placed.mode, c.side) << c.point.x << "," << c.point.y << " kind " << c.kind;
    EXPECT_NEAR(placed.a[0], c.x, 1e-9) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(placed.a[1], c.y, 1e-9) << c.point.x << "," << c.point.y;
    EXPECT_DOUBLE_EQ(placed.a[4], c.kind == 8 ? std::numbers::pi : 0.0);
    EXPECT_EQ(placed.flags, c.kind);
  }
}

TEST_F(CutPlacesTest, EachShapeGivesItsOwnOutline) {
  // By the shape's place in the list: 500 a rectangle of half length, width
  // and corner radius; 501 a triangle (-A/2..A by -B/2..B); 502 a circle of the
  // radius; 503 a rectangle of length and width. A short record is filled
  // with 0, and a number past the count (left from another shape) is none.
  const struct {
    std::int32_t code, kind, count;
    std::vector<double> par;
    double width, depth;
  } cases[] = {
      {1, 500, 3, {150, 100, 10}, 300, 100},
      {2, 501, 3, {100, 80, 0}, 150, 120},
      {3, 502, 4, {40, 0, 0, 0}, 80, 80},
      {4, 503, 2, {200, 120}, 200, 120},
      {4, 503, 2, {200, 120, 999}, 200, 120},  // a radius no 120 wide cut-out takes
  };
  MAT4 panel;
  mat4_identity(&panel);
  for (const auto& c : cases) {
    INCUT_PARAMS p;
    ASSERT_EQ(IncutShapeKind(c.code), c.kind);
    EXPECT_EQ(IncutShapeOfKind(c.kind), c.code);
    std::string message;
    ASSERT_EQ(IncutParamSet(&p, 3, c.code, &message), 1) << message;
    EXPECT_EQ(p.par_count, c.count) << c.code;
    std::copy(c.par.begin(), c.par.end(), p.par);
    DRAFT draft{};
    pnl_work_init(&draft);
    draft.thickness = 16;
    const double wh[2] = {1000, 600};
    ASSERT_GT(pnl_base_set_from_params(&draft, 1000, sizeof wh, wh), 0);
    const std::int32_t item = CutPlaceAddAt(&draft, p, {500, 300, 0});
    ASSERT_GT(item, 0) << c.code;
    std::int32_t kind = 0, length = 0;
    const std::uint8_t* params = nullptr;
    ASSERT_EQ(pnl_op_params(&draft, item, &kind, &length, &params), 1);
    EXPECT_EQ(kind, c.kind);
    ENT_HEADER* shown = CutPlacesDisplay(&draft, panel, -1);
    ASSERT_NE(shown, nullptr) << c.code;
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(shown, &lo, &hi), 1);
    EXPECT_NEAR(hi.x - lo.x, c.width, 1e-6) << c.code;
    EXPECT_NEAR(hi.y - lo.y, c.depth, 1e-6) << c.code;
    obj_destroy(shown, nullptr);
    pnl_work_release(&draft);
  }
  // Codes that are no shape stand for themselves.
  EXPECT_EQ(IncutShapeKind(1000), 1000);
  EXPECT_EQ(IncutShapeOfKind(1000), 1000);
}

TEST_F(CutPlacesTest, TheDialogsRecordComesFromTheItemAndGoesBackAsItsShape) {
  INCUT_PARAMS p;
  std::string message;
  ASSERT_EQ(IncutParamSet(&p, 3, 4, &message), 1);
  p.par[0] = 200, p.par[1] = 120;
  const std::int32_t item = CutPlaceAddAt(&draft_, p, {500, 300, 0});
  ASSERT_GT(item, 0);
  INCUT_PARAMS r;
  ASSERT_EQ(CutPlaceRecordGet(&draft_, item, &r), 1);
  EXPECT_EQ(r.code, 4);  // the shape's code, not the section kind
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.par_count, 0);
  EXPECT_EQ(std::vector<double>(r.par, r.par + 4), (std::vector<double>{200, 120, 0, 0}));

  // As the dialog gives it back: a turned circle.
  r.code = 3, r.kind = 8, r.par_count = 4, r.par[0] = 50;
  ASSERT_EQ(CutPlaceRecordPut(&draft_, item, r), 1);
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  ASSERT_EQ(pnl_op_params(&draft_, item, &kind, &length, &params), 1);
  EXPECT_EQ(kind, 502);
  const PNL_PLACE placed = place_of(item);
  EXPECT_EQ(placed.flags, 8);
  EXPECT_DOUBLE_EQ(placed.a[4], std::numbers::pi);
  EXPECT_DOUBLE_EQ(placed.a[0], 500);
  MAT4 panel;
  mat4_identity(&panel);
  ENT_HEADER* shown = CutPlacesDisplay(&draft_, panel, -1);
  ASSERT_NE(shown, nullptr);
  D_POINT lo{}, hi{};
  ASSERT_EQ(obj_extents(shown, &lo, &hi), 1);
  EXPECT_NEAR(hi.x - lo.x, 100, 1e-6);
  obj_destroy(shown, nullptr);

  EXPECT_EQ(CutPlaceRecordGet(&draft_, 999, &r), 0);
  EXPECT_EQ(CutPlaceRecordPut(&draft_, 999, r), 0);
}

TEST_F(CutPlacesTest, NoAllowedSideGivesOnlyFreePlaces) {
  INCUT_PARAMS p = rect_params(1);
  p.side_b = p.side_c = p.side_d = p.side_e = 0;
  CUT_EDGE edges[INCUT_MAX_EDGES];
  double corners[8];
  EXPECT_EQ(CutPlaceEdges(&draft_, p, edges, corners), 0);
  const std::int32_t item = CutPlaceAddAt(&draft_, p, {2, 3, 0});  // on a corner
  ASSERT_GT(item, 0);
  const PNL_PLACE placed = place_of(item);
  EXPECT_EQ(placed.mode, INCUT_FREE);
  EXPECT_DOUBLE_EQ(placed.a[0], 2);
  EXPECT_DOUBLE_EQ(placed.a[1], 3);

  // Only side B (code 7) allowed: a point by side D stays free.
  p.side_b = 1;
  ASSERT_EQ(CutPlaceEdges(&draft_, p, edges, corners), 1);
  EXPECT_EQ(edges[0].side, 7);
  EXPECT_EQ(place_of(CutPlaceAddAt(&draft_, p, {300, 10, 0})).mode, INCUT_FREE);
  EXPECT_EQ(place_of(CutPlaceAddAt(&draft_, p, {10, 300, 0})).mode, 7);
}

TEST_F(CutPlacesTest, ABowedSideIsMetAlongItsArc) {
  // The panels' own outline: 1000 by 600, the far side (code 5) an arc from
  // (1000, 550) to (0, 550) with its crown at (500, 600).
  std::vector<std::uint8_t> block(SHAPE_OUTLINE_BYTES, 0);
  const double values[3] = {1000, 600, 50};
  std::memcpy(block.data(), &values[0], 8);
  std::memcpy(block.data() + 8, &values[1], 8);
  std::memcpy(block.data() + SHAPE_OUTLINE_BULGES + 16, &values[2], 8);
  DRAFT bowed{};
  pnl_work_init(&bowed);
  bowed.thickness = 16;
  ASSERT_GT(pnl_base_set_from_params(&bowed, 2, SHAPE_OUTLINE_BYTES, block.data()), 0);
  CUT_EDGE edges[INCUT_MAX_EDGES];
  double corners[8];
  INCUT_PARAMS p = rect_params(1);
  const int count = CutPlaceEdges(&bowed, p, edges, corners);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(edges[2].side, 5);
  EXPECT_EQ(edges[2].arc, 1);

  // 30 beyond the crown, 80 beyond the chord: on the side at the crown, x
  // from corner 2 of the quadrilateral, (1000, 600).
  std::int32_t item = CutPlaceAddAt(&bowed, p, {500, 630, 0});
  PNL_PLACE placed{};
  ASSERT_EQ(pnl_op_place_get(&bowed, item, &placed), 1);
  EXPECT_EQ(placed.mode, 5);
  EXPECT_NEAR(placed.a[0], 500, 1e-6);
  // Without side E there is nothing to meet there.
  p.side_e = 0;
  item = CutPlaceAddAt(&bowed, p, {500, 630, 0});
  ASSERT_EQ(pnl_op_place_get(&bowed, item, &placed), 1);
  EXPECT_EQ(placed.mode, INCUT_FREE);
  pnl_work_release(&bowed);
}

TEST_F(CutPlacesTest, ShiftsInThePlanTurnIntoTheSidesFrame) {
  struct Case {
    std::int32_t side;
    double dx, dy, x, y;
  } const cases[] = {
      {1, 10, 0, 110, 50}, {3, 10, 0, 100, 40}, {3, 0, 10, 110, 50}, {5, 10, 5, 90, 45},
      {7, 0, 10, 90, 50},  {9, 10, -5, 110, 45}, {-1, 1, 2, 101, 52},
  };
  for (const Case& c : cases) {
    PNL_PLACE place{};
    place.mode = c.side;
    place.a[0] = 100, place.a[1] = 50;
    place.flags = PNL_CUT;
    const double wh[2] = {20, 10};
    const std::int32_t item = draft_add_cut(&draft_, 1000, sizeof wh, wh, &place);
    ASSERT_GT(item, 0) << c.side;
    EXPECT_EQ(OB_CorrectOneCutPlace(&draft_, item, c.dx, c.dy), 1) << c.side;
    const PNL_PLACE moved = place_of(item);
    EXPECT_DOUBLE_EQ(moved.a[0], c.x) << c.side;
    EXPECT_DOUBLE_EQ(moved.a[1], c.y) << c.side;
  }
  EXPECT_EQ(OB_CorrectOneCutPlace(&draft_, 999, 1, 1), 0);  // no such key
}

TEST_F(CutPlacesTest, ClearingRemovesEveryCutPlaceAndKeepsOtherItems) {
  const INCUT_PARAMS p = rect_params(1);
  for (const D_POINT& at : {D_POINT{300, 20, 0}, D_POINT{300, 300, 0}, D_POINT{990, 300, 0}})
    ASSERT_GT(CutPlaceAddAt(&draft_, p, at), 0);
  ASSERT_GT(add_free(true, 100, 100), 0);
  ASSERT_GT(add_free(false, 500, 400), 0);  // one of the panel command's own, free
  EXPECT_EQ(CutPlaceCount(&draft_), 4);
  EXPECT_EQ(CutPlacesClear(&draft_), 4);
  EXPECT_EQ(CutPlaceCount(&draft_), 0);
  EXPECT_EQ(draft_.ops.count, 1);
}

TEST_F(CutPlacesTest, AnEdgingGoesRoundTheCutPlaceAndNoneTakesItAway) {
  const std::int32_t item = CutPlaceAddAt(&draft_, rect_params(1), {300, 300, 0});
  ASSERT_GT(item, 0);
  std::int32_t id = -1, par = -1;
  CutPlaceSectionGet(&draft_, item, &id, &par);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(par, 0);
  for (const std::int32_t colour : {3, 4}) {  // the second replaces the first
    ASSERT_EQ(CutPlaceSectionSet(&draft_, item, 5, colour, 16), 1);
    CutPlaceSectionGet(&draft_, item, &id, &par);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(par, colour);
    EXPECT_EQ(pnl_assign_find(&draft_, item, SECTION_BAND, -1, 1, 0), GetSectionBody(5, colour, 1, 16));
    EXPECT_EQ(pnl_assign_find(&draft_, item, SECTION_BAND, -1, 1, 1), 0);
  }
  ASSERT_EQ(CutPlaceSectionSet(&draft_, item, 0, 0, 16), 1);
  CutPlaceSectionGet(&draft_, item, &id, &par);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(pnl_assign_find(&draft_, item, SECTION_BAND, -1, 0, 0), 0);
  EXPECT_EQ(CutPlaceSectionSet(&draft_, 999, 5, 3, 16), 0);  // no such cut place
}

TEST_F(CutPlacesTest, ContourPlacementNeedsAPlaneParallelToThePanel) {
  MAT4 panel;
  mat4_identity(&panel);
  const D_POINT shift{200, 100, 16};
  mat4_translate(&panel, &shift);

  MAT4 flat;
  mat4_identity(&flat);
  mat4_rotate_axis(&flat, 3, 30);
  const D_POINT at{250, 130, 16};
  mat4_translate(&flat, &at);
  PNL_PLACE place{};
  ASSERT_EQ(ContourCutoutPlace(flat, panel, &place), 1);
  EXPECT_EQ(place.mode, INCUT_FREE);
  EXPECT_NEAR(place.a[0], 50, 1e-9);
  EXPECT_NEAR(place.a[1], 30, 1e-9);
  EXPECT_NEAR(place.a[4], std::numbers::pi / 6, 1e-12);
  EXPECT_EQ(place.flags, 1);

  MAT4 upside = flat;
  mat4_rotate_axis(&upside, 1, 180);  // about the world x: the normal turns down
  ASSERT_EQ(ContourCutoutPlace(upside, panel, &place), 3);
  EXPECT_EQ(place.flags, 3);

  MAT4 mirrored = panel;
  mat4_scale_axis(&mirrored, 1, -1);
  ASSERT_EQ(ContourCutoutPlace(flat, mirrored, &place), 1);
  EXPECT_EQ(place.flags, 1 | PNL_MIRROR_Y);

  MAT4 upright = flat;
  mat4_rotate_axis(&upright, 1, 90);
  EXPECT_EQ(ContourCutoutPlace(upright, panel, &place), 0);

  // Added to a panel part, the upright contour is refused with its message
  // and nothing is added.
  PanelDesc part;
  PanelDescInit(&part);
  part.placement = panel;
  CONTOUR contour{};
  contour.placement = upright;
  {
    test_capture::Capture said;
    EXPECT_EQ(ContourCutoutAddContour(&part, &contour), 0);
    ASSERT_EQ(test_capture::lines().size(), 1u);
    EXPECT_NE(test_capture::lines()[0].find(txt_res_field(29495, 3)), std::string::npos) << test_capture::lines()[0];
  }
  EXPECT_EQ(part.section.ops.count, 0);
  PanelDescFree(&part);
}

TEST_F(CutPlacesTest, ParametersByNumberRefuseWhatIsOutsideTheirSets) {
  INCUT_PARAMS p = rect_params(1);
  const INCUT_PARAMS before = p;
  std::string message;
  EXPECT_EQ(IncutParamSet(&p, 20, 1, &message), 0);
  EXPECT_EQ(message, text_format_strings(txt_res_field(29375, 0), {"2", "19"}));
  EXPECT_EQ(IncutParamSet(&p, 1, 1, &message), 0);

  EXPECT_EQ(IncutParamSet(&p, 2, 4, &message), 0);
  EXPECT_EQ(message.rfind(txt_res_field(29375, 1), 0), 0u) << message;
  EXPECT_NE(message.find(std::string("\t") + txt_res_field(29367, 0) + ": 1"), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("\t") + txt_res_field(29367, 1) + ": 8"), std::string::npos) << message;
  EXPECT_EQ(IncutParamSet(&p, 3, 77, &message), 0);
  EXPECT_NE(message.find(std::string("\t") + txt_res_field(29321, 1) + ": 4"), std::string::npos) << message;
  EXPECT_EQ(p.kind, before.kind);
  EXPECT_EQ(p.code, before.code);
  EXPECT_EQ(p.par_count, before.par_count);

  EXPECT_EQ(IncutParamSet(&p, 2, 8, &message), 1);
  EXPECT_EQ(p.kind, 8);
  EXPECT_EQ(IncutParamSet(&p, 3, 3, &message), 1);
  EXPECT_EQ(p.code, 3);
  EXPECT_EQ(p.par_count, 4);  // the shape's own count
  EXPECT_EQ(IncutParamSet(&p, 9, 12.5, &message), 1);
  EXPECT_DOUBLE_EQ(p.par[5], 12.5);
  EXPECT_EQ(p.par_count, 6);
  EXPECT_EQ(IncutParamSet(&p, 18, 0, &message), 1);
  EXPECT_EQ(p.side_d, 0);
  EXPECT_EQ(p.side_b, 1);
}

TEST_F(CutPlacesTest, DisplayGroupCarriesTheKeysOfTheCutPlaces) {
  MAT4 panel;
  mat4_identity(&panel);
  EXPECT_EQ(CutPlacesDisplay(&draft_, panel, 5), nullptr);

  const INCUT_PARAMS p = rect_params(1);
  const std::int32_t first = CutPlaceAddAt(&draft_, p, {300, 300, 0});
  const std::int32_t second = CutPlaceAddAt(&draft_, p, {700, 300, 0});
  ASSERT_GT(add_free(true, 100, 100), 0);
  const std::int32_t free = add_free(false, 500, 400);
  ASSERT_GT(free, 0);
  const D_POINT up{0, 0, 500};
  mat4_translate(&panel, &up);
  ENT_HEADER* group = CutPlacesDisplay(&draft_, panel, 5);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->type, OT_GROUP);
  std::vector<std::int32_t> keys;
  for (ENT_HEADER* e = ent_data_as<COMPOSITE_DATA>(group)->members.first; e; lst_next(e, &e)) {
    keys.push_back(CutPlaceKeyOf(e));
    EXPECT_EQ(e->flags & 0x1004u, 0x1004u);
    EXPECT_EQ(e->colour, 5);
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(e, &lo, &hi), 1);
    EXPECT_GE(lo.z, 500 - 1e-6);  // moved with the panel, within its thickness
    EXPECT_LE(hi.z, 516 + 1e-6);
  }
  EXPECT_EQ(keys, (std::vector<std::int32_t>{first, second, free}));  // not the slot
  EXPECT_EQ(CutPlaceKeyOf(group), -1);
  obj_destroy(group, nullptr);
}

// The panel's prompts answered by typed points and keywords.
class CutPlacePromptTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    furn_test::register_module_keywords();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    const SHAPE_KIND_ROW rectangle{1000, &shape_rectangle, nullptr, &furn_test::rectangle_corners};
    pnl_generators_register(&rectangle, 1);
    PanelDescInit(&part_);
    const double wh[2] = {1000, 600};
    ASSERT_GT(pnl_base_set_from_params(&part_.section, 1000, sizeof wh, wh), 0);
    mat4_identity(&part_.placement);
    const D_POINT at{2000, 0, 0};
    mat4_translate(&part_.placement, &at);
  }
  void TearDown() override {
    PanelDescFree(&part_);
    named_tables_seams_remove();
    pnl_registry_free();
    FurnMacroTest::TearDown();
  }
  std::int32_t add(double x, double y) {
    INCUT_PARAMS p;
    p.code = 1000, p.par_count = 2, p.par[0] = 80, p.par[1] = 40;
    return CutPlaceAddAt(&part_.section, p, {x, y, 0});
  }
  PanelDesc part_;
};

TEST_F(CutPlacePromptTest, AnAddThatCannotBeMadeSaysWhy) {
  const INCUT_PARAMS kept = incut_last;
  incut_last.code = 0;
  shown();
  {
    macro_test::Feed feed({"500,300,0"});
    EXPECT_EQ(CutPlaceAddToPanel(&part_), 0);
  }
  // The refusal of a shape code by number, with the shapes listed.
  const std::vector<std::string> told = shown();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind(txt_res_field(29375, 2), 0), 0u) << told[0];
  EXPECT_NE(told[0].find(std::string(txt_res_field(29321, 1)) + ": 4"), std::string::npos) << told[0];
  EXPECT_EQ(CutPlaceCount(&part_.section), 0);

  // A known shape the draft cannot make at its numbers (a circle of no
  // radius, a rectangle whose corners are rounder than it is wide) is said
  // too, after the point.
  for (const auto& [code, text] : {std::pair{3, 29373}, std::pair{1, 5413}}) {
    incut_last.code = code;
    incut_last.par_count = 3;
    incut_last.par[0] = code == 3 ? 0 : 100, incut_last.par[1] = 50, incut_last.par[2] = 40;
    {
      macro_test::Feed feed({"2500,300,0"});
      EXPECT_EQ(CutPlaceAddToPanel(&part_), 0) << code;
    }
    const std::string shape = txt_res_field(text, 1);
    EXPECT_EQ(shown(), std::vector<std::string>{text_format_strings(txt_res_field(40090, 0), {shape})}) << code;
  }
  EXPECT_EQ(CutPlaceCount(&part_.section), 0);
  incut_last = kept;
}

TEST_F(CutPlacePromptTest, ANumberOrValueRefusedIsSaidAndAskedAgain) {
  // The element option 17940 before any pick: number 20, then the kind 4,
  // then the kind 8; the pick is then cancelled.
  const INCUT_PARAMS kept = incut_last;
  incut_last.kind = 1;
  shown();
  {
    macro_test::Feed feed({keyword_find(17940)->keyword, "20", "2", "4", "8", "<esc>"});
    CutPlaceAdd();
  }
  EXPECT_EQ(incut_last.kind, 8);
  const std::vector<std::string> told = shown();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], text_format_strings(txt_res_field(29375, 0), {"2", "19"}));
  EXPECT_EQ(told[1].rfind(txt_res_field(29375, 1), 0), 0u) << told[1];
  // One line per allowed kind (the message window widens the tabs).
  EXPECT_EQ(std::count(told[1].begin(), told[1].end(), '\n'), 2) << told[1];
  for (const auto& [name, value] : {std::pair{0, 1}, std::pair{1, 8}})
    EXPECT_NE(told[1].find(std::string(txt_res_field(29367, name)) + ": " + std::to_string(value)), std::string::npos)
        << told[1];
  incut_last = kept;
}

TEST_F(CutPlacePromptTest, TheEdgingIsKeptTakenAwayOrTypedByItsNumber) {
  const struct {
    std::vector<std::string> answers;
    int result;
    std::int32_t id, par;
  } cases[] = {
      {{"done"}, 3, 5, 3},             // kept as it is
      {{""}, 3, 5, 3},                 // an empty answer too
      {{"noedging"}, 3, 0, 0},         // none
      {{"edging", "7"}, 3, 7, 0},      // by its number, the parameter 0
      {{"edging", "<esc>"}, 3, 0, 0},  // a cancelled number: none
      {{"parameter"}, 0, 5, 3},        // no dialog: said, nothing set
      {{"<esc>"}, 0, 5, 3},
  };
  shown();
  for (const auto& c : cases) {
    INCUT_PARAMS p;
    p.section_id = 5, p.section_par = 3;
    {
      macro_test::Feed feed({});
      macro_test::g_feed = c.answers;
      EXPECT_EQ(CutPlaceSectionAsk(nullptr, &p), c.result) << c.answers[0];
    }
    EXPECT_EQ(p.section_id, c.id) << c.answers[0];
    EXPECT_EQ(p.section_par, c.par) << c.answers[0];
  }
  EXPECT_EQ(shown(), std::vector<std::string>{txt_load(5367)});

  // The dialog chooses, or cancels the whole edging.
  static int g_ok = 1;
  furn_elem_seams.cut_place_edging.CEdgingIncutDlg = [](ElemDesc*, INCUT_PARAMS* r) {
    if (g_ok) r->section_id = 9, r->section_par = 2;
    return g_ok;
  };
  for (const int ok : {1, 0}) {
    g_ok = ok;
    INCUT_PARAMS p;
    macro_test::Feed feed({"parameter"});
    EXPECT_EQ(CutPlaceSectionAsk(nullptr, &p), ok ? 3 : 0);
    EXPECT_EQ(p.section_id, ok ? 9 : 0);
  }
  furn_elem_seams.cut_place_edging.CEdgingIncutDlg = nullptr;
}

TEST_F(CutPlacePromptTest, ThePanelMenuTakesItsOptionsByWord) {
  const struct {
    const char* word;
    std::int32_t id;
  } cases[] = {{"moveincut", 28653}, {"delincut", 28625}, {"parincut", 28652}, {"incut", 28606}};
  for (const auto& c : cases) {
    ENT_HEADER* panel = nullptr;
    inp_answer.chosen_id = 0;
    {
      // The option taken, no panel picked: nothing is done.
      macro_test::Feed feed({c.word, "<esc>"});
      EXPECT_NE(PanelCutPlaceMenu(&part_, &panel), 3) << c.word;
    }
    EXPECT_EQ(inp_answer.chosen_id, c.id) << c.word;
    EXPECT_EQ(panel, nullptr);
  }
}

TEST_F(CutPlacePromptTest, APickedCutPlaceMovesByTwoPointsAndAllGoAtOnce) {
  const std::int32_t left = add(300, 300), right = add(700, 300);
  ASSERT_GT(left, 0);
  ASSERT_GT(right, 0);
  {
    // World points: the panel stands 2000 along x.
    macro_test::Feed feed({"2700,300,0", "0,0,0", "10,-20,0"});
    EXPECT_EQ(CutPlaceMoveInPanel(&part_, nullptr), 3);
  }
  PNL_PLACE placed{};
  ASSERT_EQ(pnl_op_place_get(&part_.section, right, &placed), 1);
  EXPECT_DOUBLE_EQ(placed.a[0], 710);
  EXPECT_DOUBLE_EQ(placed.a[1], 280);
  ASSERT_EQ(pnl_op_place_get(&part_.section, left, &placed), 1);
  EXPECT_DOUBLE_EQ(placed.a[0], 300);
  {
    macro_test::Feed feed({keyword_find(17003)->keyword});
    EXPECT_EQ(CutPlaceDeleteFromPanel(&part_, nullptr), 3);
  }
  EXPECT_EQ(CutPlaceCount(&part_.section), 0);
  // Nothing left to show: the operation ends without a change.
  EXPECT_EQ(CutPlaceMoveInPanel(&part_, nullptr), 3);
}

// The first point of the outline's first hole (the cut-out) in the plan.
bool hole_corner(DRAFT* draft, D_POINT* at) {
  CONTOUR c{};
  double corners[8], size = 0;
  std::int32_t failures = 0;
  if (!pnl_outline_build(draft, &c, corners, &size, &failures)) return false;
  const bool found = c.contour_count > 1;
  if (found) *at = {c.points[c.starts[1]].x, c.points[c.starts[1]].y, 0};
  cnt_free_points(&c);
  return found;
}

// The item editor over the command loop's views.
class CutPlaceEditTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    pdomain_install();
    const SHAPE_KIND_ROW rectangle{1000, &shape_rectangle, nullptr, &furn_test::rectangle_corners};
    pnl_generators_register(&rectangle, 1);
    furn_test::drawn_rectangle_desc(&part_, 1000, 600);
    furn_elem_seams.cut_places.edit_shape_item = &PanelEditShapeItem;
  }
  void TearDown() override {
    furn_elem_seams.cut_places.edit_shape_item = nullptr;
    PanelDescFree(&part_);
    named_tables_seams_remove();
    pnl_registry_free();
    EditTest::TearDown();
  }
  PanelDesc part_;
};

TEST_F(CutPlaceEditTest, WithoutTheItemEditorTheMenusEditIsNotAvailable) {
  furn_elem_seams.cut_places.edit_shape_item = nullptr;
  INCUT_PARAMS p;
  p.code = 1000, p.par_count = 2, p.par[0] = 80, p.par[1] = 40;
  ASSERT_GT(CutPlaceAddAt(&part_.section, p, {300, 300, 0}), 0);
  macro_test::Feed feed({"300,310,0"});
  EXPECT_EQ(CutPlaceEditInPanel(&part_, nullptr), 0);
}

TEST_F(CutPlaceEditTest, EditingFromThePanelMenuIsTheItemEditorsFigure) {
  INCUT_PARAMS p;
  p.code = 1000, p.par_count = 2, p.par[0] = 80, p.par[1] = 40;
  const std::int32_t item = CutPlaceAddAt(&part_.section, p, {300, 300, 0});
  ASSERT_GT(item, 0);
  D_POINT corner{};
  ASSERT_TRUE(hole_corner(&part_.section, &corner));
  char from[64], to[64];
  std::snprintf(from, sizeof from, "%g,%g,0", corner.x, corner.y);
  std::snprintf(to, sizeof to, "%g,%g,0", corner.x, corner.y - 30);
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  {
    // Given up in the editor: the cut place stays as it was.
    macro_test::Feed feed({"300,310,0", "<esc>"});
    EXPECT_NE(CutPlaceEditInPanel(&part_, nullptr), 3);
  }
  ASSERT_EQ(pnl_op_params(&part_.section, item, &kind, &length, &params), 1);
  EXPECT_EQ(kind, 1000);
  {
    macro_test::Feed feed({"300,310,0", from, to, "done"});
    EXPECT_EQ(CutPlaceEditInPanel(&part_, nullptr), 3);
  }
  // The figure is the cut-out now, a drawn contour in the item's place,
  // which the parameter dialog does not edit.
  ASSERT_EQ(pnl_op_params(&part_.section, item, &kind, &length, &params), 1);
  EXPECT_EQ(kind, PANEL_FREE);
  INCUT_PARAMS record;
  EXPECT_EQ(CutPlaceRecordGet(&part_.section, item, &record), 0);
  EXPECT_EQ(CutPlaceCount(&part_.section), 1);
  CONTOUR c{};
  double corners[8], size = 0;
  std::int32_t failures = 0;
  ASSERT_EQ(pnl_outline_build(&part_.section, &c, corners, &size, &failures), 1);
  bool there = false, gone = true;
  for (std::int32_t i = c.contour_count > 1 ? c.starts[1] : c.point_count; i < c.point_count; ++i) {
    there |= std::fabs(c.points[i].x - corner.x) < 1e-6 && std::fabs(c.points[i].y - (corner.y - 30)) < 1e-6;
    gone &= !(std::fabs(c.points[i].x - corner.x) < 1e-6 && std::fabs(c.points[i].y - corner.y) < 1e-6);
  }
  cnt_free_points(&c);
  EXPECT_TRUE(there);
  EXPECT_TRUE(gone);
}

}  // namespace
