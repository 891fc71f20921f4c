// What the panel sheet's edge and machining pages decide without a window:
// the numbers of a new cut type, the cut items in the outline block and the
// outline element made again from it, the pieces and bands of the working
// record, the change tolerances of slots and butts, the decorations' ids and
// the mill keys, the incut shapes' stored codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/panel_pages_fixture.h"
#include "geom/kernel/vec.h"
#include "geom/surface/outline_steps.h"

namespace {

// The language is loaded once for the whole suite, because captions and several of the counts
// tested here are read from its texts.
class PanelPageRulesTest : public furn_test::ElemTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
};

TEST_F(PanelPageRulesTest, IncutShapesMapListPositionsToTheStoredCodesBothWays) {
  struct Case {
    std::int32_t code, fallback;
    int index;
  } const cases[] = {
      {1, 1, 0}, {500, 1, 1}, {503, 1, 4},
      {4, 1, 0},    // a code of the language's own list is no stored code: the fallback
      {4, 501, 2},  // another fallback
      {7, 9, 0},    // neither: the first
  };
  for (const Case& c : cases) {
    // The code is looked up first, then the fallback, then position 0 is taken. For (4, 501) the 4
    // misses and 501 is found at position 2; for (7, 9) both miss.
    const int index = IncutShapeIndex(c.code, c.fallback);
    EXPECT_EQ(index, c.index) << c.code;
    // The fallback 0 replaces the case's own, so that one cannot hide a code that fails to map
    // back.
    EXPECT_EQ(IncutShapeIndex(IncutShapeCode(index), 0), index) << c.code;  // and back
  }
  // Positions outside the list are clamped: -3 gives the first shape's code and 9 the last one's.
  EXPECT_EQ(IncutShapeCode(-3), INCUT_CONTOUR_SHAPE);
  EXPECT_EQ(IncutShapeCode(9), 503);
  // The captions and counts stay those of the list's texts.
  EXPECT_EQ(IncutShapeParamCount(1), 3);
  EXPECT_EQ(IncutShapeParamCaption(1, 0), txt_res_field(5413, 3));
  EXPECT_EQ(IncutShapeParamCount(0), 0);
}

TEST_F(PanelPageRulesTest, ANewCutTypeStartsWithItsCodesNumbers) {
  struct Case {
    std::int32_t code;
    int count;
    double values[4];
  } const cases[] = {
      {0, 0, {}},           {1, 2, {100, 100}},          {2, 3, {100, 100, 50}}, {3, 3, {100, 100, 50}},
      {4, 1, {50}},         {5, 1, {50}},                {6, 4, {100, 100, 100, 50}},
      {7, 4, {100, 100, 100, 50}}, {9, 0, {}},
  };
  for (const Case& c : cases) {
    // The -1 marks entries the call did not write, and negative starts as true so that false below
    // proves it was set.
    double v[4] = {-1, -1, -1, -1};
    bool negative = true;
    ASSERT_EQ(AngleCutNewValues(c.code, v, &negative), c.count) << c.code;
    EXPECT_FALSE(negative) << c.code;  // C is positive
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(v[i], c.values[i]) << c.code << " " << i;
    for (int i = c.count; i < 4; ++i) EXPECT_EQ(v[i], -1) << c.code << " " << i;  // the rest untouched
  }
}

TEST_F(PanelPageRulesTest, CutTypesComeFromTheirTexts) {
  ASSERT_EQ(AngleCutTypeCode(0), 0);
  for (int i = 0; i < ANGLE_CUT_TYPES; ++i) {
    EXPECT_FALSE(AngleCutTypeCaption(i).empty()) << i;
    const int n = AngleCutValueCount(i);
    // Four is the limit because a PanelAngleCut holds four values.
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 4);
    for (int k = 0; k < n; ++k) EXPECT_FALSE(AngleCutValueCaption(i, k).empty()) << i << " " << k;
  }
  EXPECT_EQ(AngleCutValueCount(0), 0);
  EXPECT_EQ(AngleCutTypeCode(99), AngleCutTypeCode(0));  // outside the list: the first
}

TEST_F(PanelPageRulesTest, CutItemsLieInTheOutlineBlockSideBySide) {
  std::uint8_t block[PANEL_OUTLINE_PARAMS] = {};
  for (int side = 0; side < 4; ++side) {
    PanelAngleCut c;
    c.CutType = side + 1;
    // Every number is distinct, so a value read from the wrong side or place shows up: side 1
    // starts at 10.5, side 2 at 20.5.
    for (int i = 0; i < 4; ++i) c.CutValues[i] = 10 * side + i + 0.5;
    PanelAngleCutPut(block, side, c);
  }
  for (int side = 0; side < 4; ++side) {
    const PanelAngleCut c = PanelAngleCutGet(block, side);
    EXPECT_EQ(c.CutType, side + 1);
    EXPECT_EQ(c.CutValues[3], 10 * side + 3.5);
  }
  std::int32_t third = 0;
  // The cuts start at byte 80 and take 36 bytes each, a 4-byte type and four 8-byte values. Side 2
  // therefore begins at 152, and its type is 3.
  std::memcpy(&third, block + 80 + 2 * 36, 4);
  EXPECT_EQ(third, 3);
  double value = 0;
  // Side 1 begins at 116, and its first value follows the type at 120.
  std::memcpy(&value, block + 80 + 36 + 4, 8);
  EXPECT_EQ(value, 10.5);
  // The sides' values behind the cuts are untouched.
  for (int i = 224; i < PANEL_OUTLINE_PARAMS; ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_EQ(PanelAngleCutGet(block, 4).CutType, 0);
}


TEST_F(PanelPageRulesTest, TheOutlineIsMadeAgainFromTheBlockOrKept) {
  const SHAPE_KIND_ROW row{PANEL_RECT, &furn_test::panel_test_outline, nullptr, nullptr};
  // The generator must be registered before the base is set from parameters, since it is what
  // builds the PANEL_RECT contour from the block.
  pnl_generators_register(&row, 1);
  PanelDesc d;
  PanelDescInit(&d);
  d.set_size(700, 450);
  d.outline_kind = PANEL_RECT;
  ASSERT_GT(pnl_base_set_from_params(&d.section, PANEL_RECT, PANEL_OUTLINE_PARAMS, d.outline.data()), 0);
  d.outline_item = d.section.base_item;

  std::uint8_t block[PANEL_OUTLINE_PARAMS];
  std::memcpy(block, d.outline.data(), sizeof block);
  PanelAngleCut cut;
  cut.CutType = 1;
  cut.CutValues[0] = 40;
  PanelAngleCutPut(block, 0, cut);
  // The cut of 40 is below the width of 700, so the test generator accepts it. The replacement has
  // to update three things together: the block in the description, the base element and
  // outline_item.
  ASSERT_EQ(PanelOutlineReplace(&d, block), 1);
  EXPECT_EQ(PanelAngleCutGet(d.outline.data(), 0).CutValues[0], 40);
  EXPECT_EQ(d.outline_item, d.section.base_item);
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  ASSERT_TRUE(draft_outline_params(&d.section, &kind, &length, &params));
  EXPECT_EQ(std::memcmp(params, block, PANEL_OUTLINE_PARAMS), 0);

  // A block that gives no outline: refused, the element and block as they were.
  const std::int32_t item = d.section.base_item;
  // The generator refuses a first cut of side 0 that reaches the width, and 800 is more than 700.
  cut.CutValues[0] = 800;
  PanelAngleCutPut(block, 0, cut);
  EXPECT_EQ(PanelOutlineReplace(&d, block), 0);
  EXPECT_EQ(PanelAngleCutGet(d.outline.data(), 0).CutValues[0], 40);
  EXPECT_EQ(d.section.base_item, item);

  // An outline held as a drawn contour keeps its element and takes the block.
  PanelDesc drawn;
  PanelDescInit(&drawn);
  const double wh[2] = {500, 300};
  ASSERT_GT(pnl_base_set_from_params(&drawn.section, 1000, sizeof wh, wh), 0);
  drawn.outline_kind = PANEL_RECT;
  const std::int32_t drawn_item = drawn.section.base_item;
  // The block still holds the 800 refused above. Taking it shows that no outline is generated from
  // it when the element is a drawn contour.
  EXPECT_EQ(PanelOutlineReplace(&drawn, block), 1);
  EXPECT_EQ(drawn.section.base_item, drawn_item);
  EXPECT_EQ(PanelAngleCutGet(drawn.outline.data(), 0).CutValues[0], 800);
}

TEST_F(PanelPageRulesTest, OutlineEdgesAreNamedInTheirOrder) {
  // Indexed by edge number. The odd edges 1, 3, 5, 7 are the sides and the even ones lie between
  // them; 0 gives the same field as 1, and 9 the same as 8.
  const int fields[] = {3, 3, 6, 2, 7, 4, 8, 1, 5, 5};
  for (int edge = 0; edge <= 9; ++edge) EXPECT_EQ(PanelOutlineEdgeField(edge), fields[edge]) << edge;
  // A piece number is the edge times 1000 plus the element: 3007 is edge 3 of element 7.
  EXPECT_EQ(PanelPieceElement(3007), 7);
  EXPECT_EQ(PanelPieceEdge(3007), 3);
}

TEST_F(PanelPageRulesTest, PiecesAndBandsOfTheWorkingRecord) {
  PanelDesc d;
  PanelDescInit(&d);
  PanelDescSetThickness(&d, 16);
  // A drawn outline whose sides are edges 1, 3, 5, 7.
  CONTOUR outline{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{0, 0, 0}, {700, 0, 0}, {700, 450, 0}, {0, 450, 0}});
  ASSERT_NE(o.take(&outline), nullptr);
  // Points 0 to 3 get 1000, 3000, 5000 and 7000, an edge number with a zero element part. The
  // remainder gives a closing point that repeats the first one the tag 1000 again.
  for (std::int32_t i = 0; i < outline.point_count; ++i) outline.points[i].tag = std::uint32_t((2 * (i % 4) + 1) * 1000);
  ASSERT_GT(pnl_base_set_from_params(&d.section, 1, 0, &outline), 0);
  cnt_free_points(&outline);
  const std::int32_t base = d.section.base_item;
  const std::vector<PanelPiece> pieces = PanelContourPieces(&d);
  EXPECT_EQ(PanelPieceElements(pieces), std::vector<std::int32_t>{base});
  const std::vector<std::int32_t> edges = PanelPieceEdges(pieces, base);
  ASSERT_EQ(edges, (std::vector<std::int32_t>{1, 3, 5, 7}));

  // A band on an edge that exists stays; one on an edge that does not is taken out.
  const std::int32_t body = PanelBandBody(&d, 77, 5, 1);
  ASSERT_GT(body, 0);
  EXPECT_EQ(PanelBandBody(&d, 0, 5, 1), 0);
  const std::int32_t kept = pnl_assign_add_by_treatment(&d.section, base, edges[0], body);
  // The assignment itself accepts an edge the outline does not have, so the weeding out is left to
  // PanelBandsList.
  const std::int32_t gone = pnl_assign_add_by_treatment(&d.section, base, 99, body);
  ASSERT_GT(kept, 0);
  ASSERT_GT(gone, 0);
  // Listing also changes the record: the assignment on edge 99 is removed from the section, which
  // is why its count is 1 at the end.
  const std::vector<PanelBand> bands = PanelBandsList(&d, pieces);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].Element, base);
  EXPECT_EQ(bands[0].Edge, edges[0]);
  EXPECT_EQ(bands[0].Type, 77);
  EXPECT_EQ(bands[0].Color, 5);
  EXPECT_EQ(d.section.assigns.count, 1);
}

TEST_F(PanelPageRulesTest, SlotsAndButtsChangeOnlyBeyondTheirTolerances) {
  const PanelSlot slot{0, 1, 3, 15, 4, 8, 25, 0, 30, 5};
  struct SlotCase {
    PanelSlot other;
    bool differs;
  } const slot_cases[] = {
      {{0, 1, 3, 15, 4 + 1e-9, 8, 25, 0, 30, 5}, false},
      {{0, 1, 3, 15, 4.001, 8, 25, 0, 30, 5}, true},
      {{0, 1, 3, 15, 4, 8, 25, 0, 30 + 1e-7, 5}, false},
      {{0, 1, 3, 15, 4, 8, 25, 0, 30.001, 5}, true},
      {{0, 0, 3, 15, 4, 8, 25, 0, 30, 5}, true},
      {{0, 1, 7, 15, 4, 8, 25, 0, 30, 5}, true},
      {{0, 1, 3, 15, 4, 8, 25, 0, 30, 6}, true},
      {{9, 1, 3, 15, 4, 8, 25, 0, 30, 5}, false},  // the element is not compared
  };
  // The real numbers have a tolerance: the width 4 may move by 1e-9 but not by 0.001. The whole
  // numbers differ on any change, apart from the element.
  for (const SlotCase& c : slot_cases) EXPECT_EQ(PanelSlotDiffers(slot, c.other), c.differs);

  PanelButt butt;
  butt.element = 1, butt.part = -1, butt.type = 1, butt.option = 1;
  for (int i = 0; i < 6; ++i) PanelButtSetParam(&butt, i, i + 0.5);
  EXPECT_EQ(PanelButtParam(butt, 4), 4.5);
  struct ButtCase {
    int param;
    double by;
    bool differs;
  } const butt_cases[] = {{0, 0.05, false}, {0, 0.1, true}, {5, 0.05, false}, {5, -0.1, true}};
  for (const ButtCase& c : butt_cases) {
    PanelButt other = butt;
    // In doubles 0.5 + 0.1 - 0.5 comes out slightly under 0.1, so a plain "at least 0.1"
    // comparison would miss this change. The bound has to lie between 0.05 and that result.
    PanelButtSetParam(&other, c.param, PanelButtParam(butt, c.param) + c.by);
    EXPECT_EQ(PanelButtDiffers(butt, other), c.differs) << c.param << " " << c.by;
  }
  PanelButt other = butt;
  other.part = 3;
  EXPECT_TRUE(PanelButtDiffers(butt, other));

  double v[3];
  PanelButtFormDefaults(2, v);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[2], 3);
  PanelButtFormDefaults(1, v);
  // NaN compares unequal even to itself, so it needs isnan. The array still held 0 from the form
  // before, which shows that the NaN was really written.
  EXPECT_TRUE(std::isnan(v[0]));
  EXPECT_EQ(v[2], 45);
}

TEST_F(PanelPageRulesTest, DecorationsWithoutIdsAreNumberedAfterTheLargestAndSorted) {
  std::vector<PanelMark> marks(4);
  const std::int16_t uids[] = {0, 7, 0, 3};
  for (int i = 0; i < 4; ++i) {
    PanelMarkSetUid(&marks[std::size_t(i)], uids[i]);
    // Marks each item by its starting place, so the order after sorting can be traced.
    marks[std::size_t(i)].first = 100 + i;
  }
  // The largest id is 7, so the two items without one get 8 and 9 in list order, and the last id
  // given is returned. Sorting by id then puts the item that came last, with id 3, in front.
  EXPECT_EQ(PanelMarksNumber(&marks), 9);
  const std::int16_t sorted[] = {3, 7, 8, 9};
  const std::int32_t firsts[] = {103, 101, 100, 102};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(PanelMarkUid(marks[std::size_t(i)]), sorted[i]);
    EXPECT_EQ(marks[std::size_t(i)].first, firsts[i]);
  }
  std::vector<PanelMark> none;
  EXPECT_EQ(PanelMarksNumber(&none), 0);
}

TEST_F(PanelPageRulesTest, MillKeysNameTheTypeValuesAndFlags) {
  MILL_DATA m;
  m.A = 5, m.B = 2.5;
  m.MillFlags = MillFlagsOf(true, 3);
  // The flags are 3 * 256 + 4 = 772: the map code sits above the low byte and the side adds 4.
  // Without the side they are 768.
  EXPECT_EQ(MillKey(12, m), "Mill#12#5#2.5#772");
  m.MillFlags = MillFlagsOf(false, 3);
  EXPECT_EQ(MillKey(12, m), "Mill#12#5#2.5#768");
  m.A = 1.23456, m.B = 0.1;
  // Values are rounded to three decimals and carry no trailing zeros, so 1.23456 becomes 1.235
  // while 0.1 stays short. Two mills that differ only beyond that get the same key.
  EXPECT_EQ(MillKey(1, m), "Mill#1#1.235#0.1#768");
}

}  // namespace
