// Panel objects from descriptions: slot starts and values on the outline,
// the built group with its attributes and blob, rebuilding without doubled
// slots, standard orientations, bent sizes and the common colour.
#include "furniture/panels/panel_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "furniture/elements/elem_attr.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/elements/seams.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/panels/band_records.h"
#include "furniture/panels/panel_bands.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/model/conv_walk.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_group.h"
#include "geom/model/o_mass_props.h"
#include "geom/surface/outline_steps.h"
#include "render/views/view_coords.h"
#include "scene/panel/pnl_query.h"

namespace {

// Slots are cut with shape kind 602, so its generator is registered before any panel is built. The
// helpers make the usual test rectangle and reach into the built tree of group, panel and bodies.
class PanelBuildTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    if (HasFatalFailure()) return;
    const SHAPE_KIND_ROW slot{602, &ShapeQuad602, nullptr, nullptr};
    pnl_generators_register(&slot, 1);
  }
  // A w by h rectangle of thickness 16 in the description's working record.
  static void rectangle(PanelDesc* d, double w = 700, double h = 450) {
    // The corners run from the origin along x first, so side 1 is the bottom, 2 the right, 3 the
    // top and 4 the left. The size and the outline kind are set to agree with the contour, since
    // the code under test reads them as well. The contour's points are freed here, after the
    // record has been made from them.
    PanelDescInit(d);
    d->thickness = 16;
    d->section.thickness = 16;
    CONTOUR outline{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
    ASSERT_NE(o.take(&outline), nullptr);
    ASSERT_GT(pnl_base_set_from_params(&d->section, 1, 0, &outline), 0);
    cnt_free_points(&outline);
    d->set_size(w, h);
    d->outline_kind = PANEL_RECT;
  }
  static double number(const ENT_HEADER* e, const char* name) {
    // If the attribute is missing, this odd value comes back and fails the caller's comparison as
    // well.
    double v = -12345;
    EXPECT_EQ(elem_attr_get_number(e, name, &v), 1) << name;
    return v;
  }
  // The panel is the first member of the group.
  static ENT_HEADER* panel_member(ENT_HEADER* group) { return ent_data_as<COMPOSITE_DATA>(group)->members.first; }
  // The sheet body the panel holds.
  static ENT_HEADER* sheet_of(ENT_HEADER* group) {
    // The sheet is the first body of the panel; any bands are further bodies of the same list.
    return ent_data_as<PANEL_DATA>(panel_member(group))->members.first;
  }
};

// Positions 1, 3, 5 and 7 are the bottom, right, top and left sides, each run in the direction of
// the outline. The start lies 15 in from the side and 25 on from the corner where the side begins:
// for position 3 that is x = 700 - 15 = 685 and y = 25. Position 9 gives the same as 1, the angle
// turns only the direction, and a free outline ignores the position.
TEST_F(PanelBuildTest, SlotStartsOnTheOutline) {
  PanelDesc d;
  rectangle(&d);
  struct Case {
    int kind, position;
    double angle;
    D_POINT start, direction;
  } const cases[] = {
      {PANEL_RECT, 1, 0, {25, 15, 0}, {1, 0, 0}},    {PANEL_RECT, 3, 0, {685, 25, 0}, {0, 1, 0}},
      {PANEL_RECT, 5, 0, {675, 435, 0}, {-1, 0, 0}}, {PANEL_RECT, 7, 0, {15, 425, 0}, {0, -1, 0}},
      {PANEL_RECT, 9, 0, {25, 15, 0}, {1, 0, 0}},    {PANEL_RECT, 1, 90, {25, 15, 0}, {0, 1, 0}},
      {PANEL_FREE, 3, 0, {25, 15, 0}, {1, 0, 0}},    {PANEL_FOUR_POINTS, 3, 0, {685, 25, 0}, {0, 1, 0}},
      {PANEL_FOUR_POINTS, 5, 0, {675, 435, 0}, {-1, 0, 0}}, {PANEL_FOUR_POINTS, 9, 0, {25, 15, 0}, {1, 0, 0}},
  };
  // The four corners are stored as eight doubles one after another, from offset 16 in steps of 8
  // bytes.
  const double points[8] = {0, 0, 700, 0, 700, 450, 0, 450};
  for (int i = 0; i < 8; ++i) panel_outline_put(&d, 16 + 8 * i, points[i]);
  for (const Case& c : cases) {
    d.outline_kind = c.kind;
    PanelSlot s{0, 0, c.position, 15, 4, 8, 25, 0, c.angle, 1};
    D_POINT start{}, direction{};
    ASSERT_EQ(PanelSlotStart(&d, s, &start, &direction), 1);
    EXPECT_NEAR(start.x, c.start.x, 1e-9) << c.kind << " " << c.position;
    EXPECT_NEAR(start.y, c.start.y, 1e-9) << c.kind << " " << c.position;
    EXPECT_NEAR(direction.x, c.direction.x, 1e-12) << c.kind << " " << c.position;
    EXPECT_NEAR(direction.y, c.direction.y, 1e-12) << c.kind << " " << c.position;
  }
  // A slanted side: the start lies a = 15 from it and b = 25 from its neighbour.
  const double slanted[8] = {0, 0, 600, 0, 700, 450, 0, 450};
  // Only the lower right corner moves, from 700 to 600, so the right side now leans outwards.
  for (int i = 0; i < 8; ++i) panel_outline_put(&d, 16 + 8 * i, slanted[i]);
  d.outline_kind = PANEL_FOUR_POINTS;
  D_POINT start{}, direction{};
  ASSERT_EQ(PanelSlotStart(&d, PanelSlot{0, 0, 3, 15, 4, 8, 25, 0, 0, 1}, &start, &direction), 1);
  const double len = std::hypot(100, 450);
  EXPECT_NEAR(start.y, 25, 1e-9);
  // The cross product of the start, taken from (600, 0), with the side's direction (100, 450),
  // divided by the side's length of about 461, is the signed distance from the side. It is
  // negative to the left, which is inside.
  EXPECT_NEAR(((start.x - 600) * 450 - start.y * 100) / len, -15, 1e-9);  // inside, 15 from the side
  EXPECT_NEAR(direction.x, 100 / len, 1e-12);
}

TEST_F(PanelBuildTest, SlotValuesAndFlags) {
  PanelDesc d;
  rectangle(&d);
  // Twice the diagonal, 2 * 832.17 = 1664.33, is longer than any line across the sheet, so a slot
  // of that length runs out over the edge from wherever it starts.
  const double reach = 2 * std::hypot(700, 450);
  struct Case {
    double length;
    // Length 0 puts the full reach into the first and the third value, a negative length only into
    // the first, and a positive length is taken as it is. The middle value is the slot's width.
    double values[3];
  } const cases[] = {{0, {reach, 4, reach}}, {-3, {reach, 4, 0}}, {300, {300, 4, 0}}};
  for (const Case& c : cases) {
    double v[3];
    PanelSlotValues(&d, PanelSlot{0, 0, 1, 15, 4, 8, 25, c.length, 0, 1}, v);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.values[i], 1e-9) << c.length << " " << i;
  }
  // The passes go above the low four bits, which hold 3, and are kept within 1 to 12: 15 gives 12
  // * 16 + 3 = 195 and 0 gives 19.
  EXPECT_EQ(PanelSlotFlags(PanelSlot{0, 0, 1, 0, 0, 0, 0, 0, 0, 15}), 12 * 16 + 3);
  EXPECT_EQ(PanelSlotFlags(PanelSlot{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 16 + 3);
  D_POINT lo{}, hi{};
  ASSERT_EQ(PanelOutlineExtent(&d, &lo, &hi), 1);
  EXPECT_NEAR(hi.x - lo.x, 700, 1e-9);
  PanelDesc empty;
  PanelDescInit(&empty);
  // A description without an outline has no extent and answers 0.
  EXPECT_EQ(PanelOutlineExtent(&empty, &lo, &hi), 0);
}

TEST_F(PanelBuildTest, BuiltGroupCarriesItsAttributesAndBlob) {
  struct Case {
    double direction;
    // The grain directions -1, 0 and 90 have numbers of their own; any other angle, such as 30,
    // gives 3.
    int pan_dir;
  } const cases[] = {{-1, 0}, {0, 1}, {90, 2}, {30, 3}};
  for (const Case& c : cases) {
    PanelDesc d;
    rectangle(&d);
    d.material = 77;
    d.direction = c.direction;
    // The second field chooses the face. The first slot is 300 x 4 x 8 at the right side with two
    // passes, the second 200 x 6 x 5 on the back face with one.
    d.slots = {PanelSlot{0, 0, 3, 15, 4, 8, 25, 300, 0, 2}, PanelSlot{0, 1, 9, 30, 6, 5, 40, 200, 0, 1}};
    ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(IsObjBlob61(g), 1);
    EXPECT_EQ(number(g, "PanDir"), c.pan_dir);
    EXPECT_EQ(number(g, "PriceID"), 77);
    EXPECT_NEAR(number(g, "XUnit"), 700, 1e-6);
    EXPECT_NEAR(number(g, "YUnit"), 450, 1e-6);
    EXPECT_NEAR(number(g, "ZUnit"), 16, 1e-6);
    int curve = 0;
    EXPECT_EQ(elem_attr_get_flag(g, "CurveBand", &curve), 0);  // a plain rectangle
    ENT_HEADER* panel = panel_member(g);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->type, OT_PANEL);
    std::string type;
    ASSERT_EQ(elem_attr_get_text(sheet_of(g), "FurnType", &type), 1);
    EXPECT_EQ(type, "010000");
    // The slots are cuts of the description's record, flagged with their passes.
    ASSERT_EQ(pnl_op_count(&d.section), 2);
    PNL_PLACE place{};
    ASSERT_EQ(pnl_op_place_get(&d.section, d.slots[0].item, &place), 1);
    // Two passes give 2 * 16 + 3 = 35.
    EXPECT_EQ(place.extra, 2 * 16 + 3);
    EXPECT_NEAR(place.a[0], 685, 1e-9);
    EXPECT_NEAR(place.a[2], 0, 1e-9);
    ASSERT_EQ(pnl_op_place_get(&d.section, d.slots[1].item, &place), 1);
    // The back face lies at z = 16, and the normal points down from there into the sheet.
    EXPECT_NEAR(place.a[2], 16, 1e-9);  // from the back face
    EXPECT_NEAR(place.normal.z, -1, 1e-12);
    // Both slots are cut: 300 x 4 x 8 and 200 x 6 x 5 lie inside the sheet.
    int request[MP_COUNT] = {};
    // The request array starts as zeros, so the volume is the only quantity asked for.
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    ASSERT_EQ(mass_props_object(g, 1, 1, request, out), 1);
    // 5040000 - 9600 - 6000 = 5024400. The slots may simply be subtracted because they do not
    // meet: one runs up at x = 685, the other along the bottom from x = 40 to 240.
    EXPECT_NEAR(out[MP_VOLUME], 700 * 450 * 16 - 300 * 4 * 8 - 200 * 6 * 5, 1e-3);
    // Built again: the slots are made anew, not doubled; the record is kept.
    ENT_HEADER* again = keep(PanelDescMakeObject(&d, nullptr));
    ASSERT_NE(again, nullptr);
    // The build changes the description itself, since its slots become cuts in the record. A
    // second build has to replace those two cuts and not add two more.
    EXPECT_EQ(pnl_op_count(&d.section), 2);
    // Read back from the group.
    PanelDesc back;
    ASSERT_EQ(PanelDescFromObject(again, &back, 0), 1);
    EXPECT_EQ(back.slots.size(), 2u);
    EXPECT_EQ(back.material, 77);
  }
}

TEST_F(PanelBuildTest, BandsFollowTheThicknessAndButtsAttachOnce) {
  PanelDesc d;
  rectangle(&d);
  // Bands and butts are attached to a side of a contour item, so the item of the outline is needed
  // for both.
  const std::int32_t base = d.section.base_item;
  ASSERT_GT(pnl_assign_add_by_treatment(&d.section, base, 1, GetSectionBody(5, 3, 22, 16)), 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&d.section, base, 3, GetSectionBody(6, 6, 22, 16)), 0);
  // Material 6 now names a section file that is not there: its band can no longer be made.
  furn_elem_seams.materials.section_file = [](std::int32_t material, char name[256]) {
    std::snprintf(name, 256, "%s", "missing.j7");
    return material == 6 ? 1 : 0;
  };
  // The bands were made for 16. The build has to exchange them for ones of the new thickness, so
  // "5#3#22#16" turns into "5#3#22#18".
  d.thickness = 18;
  // A butt names its contour item and the side on it.
  d.butts = {PanelButt{0, base, 2, 1, {2, 1, 1}, {}, 0}};
  ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
  // The seam is put back before the first assertion that can end the test, so a failure does not
  // leave it behind.
  furn_elem_seams = FURN_ELEM_SEAMS{};
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(d.section.assigns.count, 2);  // the band of material 5 and the butt
  char name[256] = {};
  ASSERT_EQ(pnl_treatment_get(pnl_assign_at(&d.section, 0)->treatment, nullptr, nullptr, nullptr, name, nullptr), 1);
  const std::string first = name;
  ASSERT_EQ(pnl_treatment_get(pnl_assign_at(&d.section, 1)->treatment, nullptr, nullptr, nullptr, name, nullptr), 1);
  const std::string second = name;
  // The order of the two assignments is not promised, so either is accepted, and the butt is then
  // looked up by its name.
  EXPECT_TRUE((first == "5#3#22#18" && second == "BUTT1#2#1#1#18") ||
              (second == "5#3#22#18" && first == "BUTT1#2#1#1#18"))
      << first << " " << second;
  // The build writes the number of the body it made back into the butt.
  EXPECT_GT(d.butts[0].body, 0);
  const PNL_ASSIGN* butt = pnl_assign_at(&d.section, first == "BUTT1#2#1#1#18" ? 0 : 1);
  EXPECT_EQ(butt->item, base);
  EXPECT_EQ(butt->side, 2);
  // The band's ids on side 0 and the second id.
  EXPECT_EQ(number(g, "KDID"), 5);
  EXPECT_EQ(number(g, "KID"), 3);
  // Built again: nothing doubled.
  keep(PanelDescMakeObject(&d, nullptr));
  // Still the band and the butt: on the second build both are found in place.
  EXPECT_EQ(d.section.assigns.count, 2);
}

TEST_F(PanelBuildTest, BandsTakeTheSheetInAndBecomeBodies) {
  panel_bands_install();
  // Uninstalls in a destructor because a failed assertion returns from the middle of the test, and
  // the global hooks must not stay installed then.
  struct Uninstall {
    ~Uninstall() { panel_bands_uninstall(); }
  } uninstall;
  // The arc has a chord of 700 and a rise of 50, so r = (350 * 350 + 50 * 50) / (2 * 50) = 1250
  // and the length is 2500 * asin(0.28), about 709.5.
  const double r = 1250, arc = 2 * r * std::asin(350 / r);
  struct Case {
    const char* what;
    bool arc_top;
    std::vector<std::int32_t> sides;
    double band;          // how far each band stands out
    // A band of 2 on the bottom leaves 450 - 2 = 448 of the height, and one on the right leaves
    // 698 of the width. 0 stands for no exact figure; the arc case then checks only an upper
    // limit.
    double sheet_area;    // of the sheet's outline after the offset
    std::vector<double> lengths;  // of the band bodies, by side
  } const cases[] = {
      {"one side", false, {1}, 2, 700 * 448, {700}},
      {"two sides meet mitred", false, {1, 2}, 2, 698 * 448, {700, 450}},
      {"an arc", true, {3}, 2, 0, {arc}},
      {"no band", false, {}, 2, 700 * 450, {}},
  };
  for (const Case& c : cases) {
    PanelDesc d;
    PanelDescInit(&d);
    d.thickness = d.section.thickness = 16;
    CONTOUR outline{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.move(0, 0);
    o.line(700, 0);
    o.line(700, 450);
    if (c.arc_top) o.arc(350, 500, 0, 450);
    else o.line(0, 450);
    o.line(0, 0);
    ASSERT_NE(o.take(&outline), nullptr);
    // Measured before the points are freed; with the arc there is no simple product to compare
    // with.
    const double whole = cnt_area(&outline);
    const std::int32_t base = pnl_base_set_from_params(&d.section, 1, 0, &outline);
    cnt_free_points(&outline);
    ASSERT_GT(base, 0);
    for (std::int32_t side : c.sides)
      ASSERT_GT(pnl_assign_add_by_treatment(&d.section, base, side, GetSectionBody(5, 3, c.band, 16)), 0);
    ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
    ASSERT_NE(g, nullptr) << c.what;
    std::vector<ENT_HEADER*> sheets, bands;
    // Bands and sheet hang in one list and are told apart by their FurnType.
    for (ENT_HEADER* b = ent_data_as<PANEL_DATA>(panel_member(g))->members.first; b; b = b->links[0].next) {
      std::string type;
      elem_attr_get_text(b, "FurnType", &type);
      (type == "050000" ? bands : sheets).push_back(b);
    }
    ASSERT_EQ(sheets.size(), 1u) << c.what;
    ASSERT_EQ(bands.size(), c.lengths.size()) << c.what;
    int request[MP_COUNT] = {};
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    // Sheet and bands fill the outline without gap or overlap.
    ASSERT_EQ(mass_props_object(g, 1, 1, request, out), 1);
    // The outline is the finished size: what the bands take up comes off the sheet, so together
    // they still give the whole area times 16.
    EXPECT_NEAR(out[MP_VOLUME], whole * 16, 1e-3 * whole) << c.what;
    ASSERT_EQ(mass_props_object(sheets[0], 1, 1, request, out), 1);
    // For the arc the sheet has to lose more than an area of 1000; the band takes about 709.5 * 2
    // = 1419.
    if (c.sheet_area > 0) EXPECT_NEAR(out[MP_VOLUME], c.sheet_area * 16, 1e-3) << c.what;
    else EXPECT_LT(out[MP_VOLUME], whole * 16 - 1000 * 16) << c.what;
    std::vector<double> lengths;
    MAT4 frame;
    mat4_identity(&frame);
    // Asked for with the same values as before, so it must be the very number that the bands
    // report as their treatment.
    const std::int32_t treatment = GetSectionBody(5, 3, c.band, 16);
    std::int32_t work = 0;
    double length = 0, width = 0;
    EXPECT_EQ(PanelBandStrip(sheets[0], &frame, &work, &length, &width), 0) << c.what << ": the sheet is no band";
    for (ENT_HEADER* b : bands) {
      lengths.push_back(number(b, "Length"));
      // The model database's view of the band: its treatment, length and width.
      ASSERT_EQ(PanelBandStrip(b, &frame, &work, &length, &width), 1) << c.what;
      EXPECT_EQ(work, treatment) << c.what;
      EXPECT_EQ(length, number(b, "Length")) << c.what;
      EXPECT_NEAR(width, c.band, 1e-9) << c.what;
      std::int32_t material = 0;
      std::vector<std::uint8_t> block;
      ASSERT_EQ(PanelBandDefinition(work, &material, &block), 1) << c.what;
      ASSERT_EQ(block.size(), 28u) << c.what;
      std::int32_t ids[2] = {};
      // The two ids are 32-bit integers at byte 16 of the block. They are copied out because a
      // byte array need not be aligned for integers.
      std::memcpy(ids, block.data() + 16, sizeof ids);
      EXPECT_EQ(material, 5) << c.what;
      EXPECT_EQ(ids[0], 5) << c.what;
      EXPECT_EQ(ids[1], 3) << c.what;
      std::string name;
      elem_attr_get_text(b, "ElemName", &name);
      EXPECT_EQ(name, "Кромка");
    }
    // The bodies need not come in the order of the sides, so both lists are sorted before they are
    // compared.
    std::sort(lengths.begin(), lengths.end());
    std::vector<double> want = c.lengths;
    // The Length attribute holds whole numbers, so the arc's 709.5 is compared after rounding.
    for (double& l : want) l = std::round(l);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lengths, want) << c.what;
    // The box of the group stays the outline's.
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(g, &lo, &hi), 1);
    EXPECT_NEAR(hi.x - lo.x, 700, 1e-6) << c.what;
    // The sides of the built panel's outline, bands or not.
    double sides[8];
    // The lengths are those of the outline, not of the reduced sheet: the bottom is still 700 and
    // the right side 450 when both carry bands.
    ASSERT_EQ(ObjectPanelSideLengths(g, sides), 1);
    EXPECT_NEAR(sides[0], 700, 1e-6) << c.what;
    EXPECT_NEAR(sides[1], 450, 1e-6) << c.what;
  }
  // A band that leaves nothing of the sheet: the message, and the sheet keeps its outline.
  PanelDesc d;
  rectangle(&d);
  // Two bands of 300 on opposite sides would need 600 of a height of 450.
  for (std::int32_t side : {1, 3})
    ASSERT_GT(pnl_assign_add_by_treatment(&d.section, d.section.base_item, side, GetSectionBody(5, 3, 300, 16)), 0);
  ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
  ASSERT_NE(g, nullptr);
  int request[MP_COUNT] = {};
  request[MP_VOLUME] = 1;
  double out[MP_COUNT] = {};
  ASSERT_EQ(mass_props_object(sheet_of(g), 1, 1, request, out), 1);
  EXPECT_NEAR(out[MP_VOLUME], 700 * 450 * 16, 1e-3);
}

TEST_F(PanelBuildTest, BendRecordsBendTheSheet) {
  // Static because the registered row holds its address, which has to stay valid for as long as
  // the registration does.
  static BodyClassFn slot = &BendBody100;
  const BODY_CLASS_ROW bend{100, 4, &slot, 0x40, PANEL_BENT_BYTES};
  pnl_kinds_register(&bend, 1);
  // The conversion copies each body as it is; the bend's own placement shows.
  conv_seams.transform_record = [](const D_POINT*, double, double, std::uint8_t*) { return 1; };
  // The copy goes into the list of made bodies. A failed copy answers 0 and adds nothing.
  conv_seams.convert_element = [](const std::uint8_t*, ENT_HEADER* e, const MAT4*, ENT_LIST* made) {
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree(e, &copy, 0, nullptr) || !copy) return 0;
    lst_append_in_slot(0, made, copy);
    return 1;
  };
  struct Case {
    PanelBent bent;
    bool seams;
    // Only x and z are compared. 1e9 switches a bound off, since no coordinate of the sheet comes
    // near it.
    D_POINT lo, hi;  // bounds the sheet's box must reach past (lo) or stay below (hi)
  } const cases[] = {
      {{PANEL_BENT_ARC, 0, 800, 50, 0, 0, 0}, true, {0, 1e9, -1}, {701, 1e9, 1e9}},        // turned about y
      {{PANEL_BENT_ARC, 0, 800, -0.2, 0, 0, 0}, true, {0, 1e9, -15.5}, {701, 1e9, 1}},     // moved down
      // Runs: turned about the axis after the first run (x 100); the mirror
      // swaps the two sides along x.
      {{PANEL_BENT_RUNS, 0, 800, 50, 100, 100, 0}, true, {-400, 1e9, -1}, {282, 1e9, 1e9}},
      {{PANEL_BENT_RUNS, 0, 800, 50, 100, 100, 1}, true, {-281, 1e9, -1}, {401, 1e9, 1e9}},
      {{PANEL_BENT_ARC, 0, 800, 50, 0, 0, 0}, false, {0, 1e9, 0}, {701, 1e9, 16.01}},      // no conversion: flat
  };
  for (const Case& c : cases) {
    // The seams are taken away here and not installed again, so the case without them has to stay
    // last.
    if (!c.seams) conv_seams = CONV_SEAMS{};
    PanelDesc d;
    rectangle(&d);
    d.shape = c.bent.shape;
    d.bent = c.bent;
    const std::int32_t item = panel_bend_item(&c.bent);
    ASSERT_GT(item, 0);
    // Assigned under item 0 and side 0: the bend belongs to the sheet as a whole and not to a side
    // of its outline.
    ASSERT_GT(pnl_assign_add_by_treatment(&d.section, 0, 0, item), 0);
    ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
    ASSERT_NE(g, nullptr);
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(sheet_of(g), &lo, &hi), 1);
    EXPECT_LT(lo.x, c.lo.x + 1e-6) << c.bent.shape << " " << c.bent.rise;
    EXPECT_LT(lo.z, c.lo.z + 1e-6) << c.bent.shape << " " << c.bent.rise;
    EXPECT_LT(hi.x, c.hi.x) << c.bent.shape << " " << c.bent.rise;
    EXPECT_LT(hi.z, c.hi.z) << c.bent.shape << " " << c.bent.rise;
    // The bend record comes back with the panel.
    PanelDesc back;
    ASSERT_EQ(PanelDescFromObject(g, &back, 0), 1);
    // The whole record is compared, so the axis, the runs and the mirror have to survive the way
    // through the object as well as the shape.
    EXPECT_EQ(back.bent, c.bent);
  }
  conv_seams = CONV_SEAMS{};
}

TEST_F(PanelBuildTest, EdgeInfoMeasuresASideAndNamesItsBand) {
  PanelDesc d;
  PanelDescInit(&d);
  d.thickness = d.section.thickness = 16;
  CONTOUR outline{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.move(0, 0);
  o.line(700, 0);
  o.line(700, 450);
  o.arc(350, 500, 0, 450);
  o.line(0, 0);
  ASSERT_NE(o.take(&outline), nullptr);
  const std::int32_t base = pnl_base_set_from_params(&d.section, 1, 0, &outline);
  cnt_free_points(&outline);
  ASSERT_GT(base, 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&d.section, base, 1, GetSectionBody(5, 3, 22, 16)), 0);
  // The same arc as in the band test: a chord of 700 with a rise of 50 gives a radius of 1250.
  const double r = 1250, arc = 2 * r * std::asin(350 / r);
  struct Case {
    std::int32_t side;
    double length;
    // The flags are 2 for a side with a band and 1 for one without. Side 9 does not exist: it
    // reports length 0, no ids and 1, and the call still answers -1.
    std::int32_t id1, id2, flags;
  } const cases[] = {{1, 700, 5, 3, 2}, {2, 450, 0, 0, 1}, {3, arc, 0, 0, 1}, {9, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    // All start at -1, so the expected zeros must really have been written by the call.
    std::int32_t id1 = -1, id2 = -1, flags = -1;
    double length = -1;
    EXPECT_EQ(panel_edge_info(&d, base, c.side, &id1, &id2, &flags, &length), -1);
    EXPECT_NEAR(length, c.length, 1e-6) << c.side;
    EXPECT_EQ(id1, c.id1) << c.side;
    EXPECT_EQ(id2, c.id2) << c.side;
    EXPECT_EQ(flags, c.flags) << c.side;
  }
}

TEST_F(PanelBuildTest, ItemsShiftAlongTheirSideAndListByValues) {
  PanelDesc d;
  rectangle(&d);
  CONTOUR drawn{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  ASSERT_NE(o.take(&drawn), nullptr);
  const double rect[2] = {20, 8};
  struct Op {
    // Four shapes of kind 1000 and, in fourth place, a drawn contour of kind 1. The mode says
    // which side a shape is measured from.
    std::int32_t mode, kind;
  } const ops[] = {{1, 1000}, {3, 1000}, {9, 1000}, {7, 1}, {5, 1000}};
  std::int32_t items[5] = {};
  for (int i = 0; i < 5; ++i) {
    PNL_PLACE place{};
    place.mode = ops[i].mode;
    // All five start from the same numbers, so each difference below comes from a shift.
    place.a[0] = 100, place.a[1] = 50;
    place.flags = PNL_CUT;
    items[i] = ops[i].kind == 1 ? pnl_op_add_from_params(&d.section, 1, 0, &drawn, &place)
                                : pnl_op_add_from_params(&d.section, 1000, sizeof rect, rect, &place);
    ASSERT_GT(items[i], 0);
  }
  cnt_free_points(&drawn);
  // Side 1 moves the shapes of modes 1 and 9 by 5, from 100 to 105.
  panel_shift_items(&d, 1, 5);
  // Side 3 moves the shape of mode 3 by 2 in its first number. The shape of mode 9 is tied to both
  // sides and moves by 2 in its second, from 50 to 52. Modes 7 and 5 are left alone.
  panel_shift_items(&d, 3, 2);
  panel_shift_items(&d, 4, 1000);  // no side
  const double along[5] = {105, 102, 105, 100, 100}, across[5] = {50, 50, 52, 50, 50};
  for (int i = 0; i < 5; ++i) {
    PNL_OP* op = nullptr;
    PNL_PAIR pair{};
    std::int32_t index = -1;
    ASSERT_EQ(pnl_op_find_by_item(&d.section, items[i], &op, &pair, &index), 1);
    EXPECT_DOUBLE_EQ(op->place.a[0], along[i]) << i;
    EXPECT_DOUBLE_EQ(op->place.a[1], across[i]) << i;
  }
  // A slot of the description adds a 602 cut, which is not listed either.
  d.slots.push_back(PanelSlot{});
  d.slots.back().position = 1;
  d.slots.back().width = 4;
  d.slots.back().depth = 3;
  ENT_HEADER* g = PanelDescMakeObject(&d, nullptr);
  ASSERT_NE(g, nullptr);
  // Only the cut that the build adds to the description matters here, so the object is destroyed
  // at once.
  obj_destroy(g, nullptr);
  std::int32_t ids[2] = {};
  // The four shapes of kind 1000 are counted, and the drawn contour and the slot's cut are not.
  // The array has room for two, so just the first two are written while the full number is
  // returned.
  EXPECT_EQ(panel_list_draft_items(&d, ids, 2), 4);  // counts past the array
  EXPECT_EQ(ids[0], items[0]);
  EXPECT_EQ(ids[1], items[1]);
}

TEST_F(PanelBuildTest, SlantedOrArcOutlinesGetCurveBand) {
  // A slanted right side; an arc for the top side.
  for (int arc = 0; arc < 2; ++arc) {
    PanelDesc d;
    PanelDescInit(&d);
    d.thickness = d.section.thickness = 16;
    CONTOUR outline{};
    OutlineSteps o(geo_tolerance, 0, 0);
    if (arc) {
      o.move(0, 0);
      o.line(700, 0);
      o.line(700, 450);
      o.arc(350, 500, 0, 450);
      o.line(0, 0);
    } else {
      // The right side leans from x = 600 at the bottom to 700 at the top.
      o.polygon({{0, 0, 0}, {600, 0, 0}, {700, 450, 0}, {0, 450, 0}});
    }
    ASSERT_NE(o.take(&outline), nullptr);
    ASSERT_GT(pnl_base_set_from_params(&d.section, 1, 0, &outline), 0);
    cnt_free_points(&outline);
    ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
    ASSERT_NE(g, nullptr);
    int curve = 0;
    // The plain rectangle carries no such flag at all; here it has to be there and be 1.
    EXPECT_EQ(elem_attr_get_flag(g, "CurveBand", &curve), 1) << arc;
    EXPECT_EQ(curve, 1);
    // The size is the outline's widest extent: the slanted panel counts as 700 although its bottom
    // side is only 600 long.
    EXPECT_NEAR(number(g, "XUnit"), 700, 1e-6);
    std::string name;
    ASSERT_EQ(elem_attr_get_text(sheet_of(g), "ElemName", &name), 1);
    EXPECT_EQ(name, "Полотно панели");
  }
}

TEST_F(PanelBuildTest, Orientations) {
  struct Case {
    // The sheet is 700 x 450 x 16. Orientation 11 stands it up with its thickness along x, and 12
    // leaves it flat. 13 and 14 both have the thickness along y and share a type, but lie on
    // opposite sides of y = 0.
    int orientation;
    const char* type;
    D_POINT lo, hi;
  } const cases[] = {
      {11, "010200", {0, 0, 0}, {16, 450, 700}},
      {12, "010100", {0, 0, 0}, {700, 450, 16}},
      {13, "010300", {0, -16, 0}, {450, 0, 700}},
      {14, "010300", {0, 0, 0}, {450, 16, 700}},
  };
  const D_POINT at{100, 200, 300};
  for (const Case& c : cases) {
    // Without a point the corner stays at the origin; with one the same box is moved by it.
    for (const D_POINT* point : {static_cast<const D_POINT*>(nullptr), &at}) {
      PanelDesc d;
      rectangle(&d);
      ENT_HEADER* g = keep(PanelDescMakeOriented(&d, c.orientation, point));
      ASSERT_NE(g, nullptr);
      std::string type;
      ASSERT_EQ(elem_attr_get_text(g, "FurnType", &type), 1);
      EXPECT_EQ(type, c.type);
      D_POINT lo{}, hi{}, shift = point ? *point : D_POINT{};
      ASSERT_EQ(obj_extents(g, &lo, &hi), 1);
      EXPECT_NEAR(lo.x, c.lo.x + shift.x, 1e-6) << c.orientation;
      EXPECT_NEAR(lo.y, c.lo.y + shift.y, 1e-6) << c.orientation;
      EXPECT_NEAR(lo.z, c.lo.z + shift.z, 1e-6) << c.orientation;
      EXPECT_NEAR(hi.x, c.hi.x + shift.x, 1e-6) << c.orientation;
      EXPECT_NEAR(hi.y, c.hi.y + shift.y, 1e-6) << c.orientation;
      EXPECT_NEAR(hi.z, c.hi.z + shift.z, 1e-6) << c.orientation;
    }
  }
  // Under a user coordinate system turned a quarter about z: the panel keeps
  // to its axes and its corner comes to the world point.
  const auto kept = view_coords_state.coord_override;
  // The view state is global and is kept here, so that later tests see the axes they expect.
  const MAT4 pair[2] = {view_coords_state.ucs_pair[0], view_coords_state.ucs_pair[1]};
  MAT4 to_world;
  mat4_identity(&to_world);
  mat4_rotate_axis(&to_world, 3, 90);
  const D_POINT shift{1000, 0, 0};
  mat4_translate(&to_world, &shift);
  view_coords_state.ucs_pair[1] = to_world;
  // The two matrices must be each other's inverse: entry 1 leads from the user's axes to the world
  // and entry 0 back.
  ASSERT_EQ(mat4_invert(&to_world, &view_coords_state.ucs_pair[0]), 1);
  view_coords_state.coord_override = 2;
  {
    PanelDesc d;
    rectangle(&d);
    ENT_HEADER* g = keep(PanelDescMakeOriented(&d, 12, &at));
    // Restored straight after the call and before any assertion, so a failure cannot leave the
    // turned system behind.
    view_coords_state.coord_override = kept;
    view_coords_state.ucs_pair[0] = pair[0], view_coords_state.ucs_pair[1] = pair[1];
    ASSERT_NE(g, nullptr);
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(g, &lo, &hi), 1);
    // After the quarter turn the height of 450 runs towards negative x, from 100 down to -350, and
    // the width of 700 along y, from 200 to 900.
    EXPECT_NEAR(lo.x, at.x - 450, 1e-6);
    EXPECT_NEAR(hi.x, at.x, 1e-6);
    EXPECT_NEAR(lo.y, at.y, 1e-6);
    EXPECT_NEAR(hi.y, at.y + 700, 1e-6);
    EXPECT_NEAR(lo.z, at.z, 1e-6);
  }
  PanelDesc d;
  rectangle(&d);
  // An unknown orientation builds nothing.
  EXPECT_EQ(PanelDescMakeOriented(&d, 15, nullptr), nullptr);
  EXPECT_EQ(IsPanelOrientation(13), 1);
}

// The description takes the unrolled length of the bent piece. A chord of 800 with a rise of 50
// has the radius (400 * 400 + 50 * 50) / 100 = 1625 and the arc length 808.307. Axis 0 puts it
// into the width, axis 1 into the height, and the sign of the rise does not matter. With runs
// their lengths are added: 808.307 + 100 + 200 = 1108.307. A rise of 0.08 is too flat: the answer
// is 0 and so is the width.
TEST_F(PanelBuildTest, BentSizes) {
  struct Case {
    int shape, axis;
    double rise, run1, run2, width, height;
    int ok;
  } const cases[] = {
      {PANEL_BENT_ARC, 0, 50, 0, 0, 808.307, 450, 1},
      {PANEL_BENT_ARC, 1, -50, 0, 0, 700, 808.307, 1},
      {PANEL_BENT_ARC, 0, 0.08, 0, 0, 0, 450, 0},
      {PANEL_BENT_RUNS, 0, 50, 100, 200, 1108.307, 450, 1},
  };
  for (const Case& c : cases) {
    PanelDesc d;
    rectangle(&d);
    d.shape = c.shape;
    d.bent = PanelBent{c.shape, c.axis, 800, c.rise, c.run1, c.run2, 0};
    EXPECT_EQ(PanelDescBentSizes(&d), c.ok);
    EXPECT_NEAR(d.width(), c.width, 1e-3) << c.rise;
    EXPECT_NEAR(d.height(), c.height, 1e-3) << c.rise;
  }
  double radius = 0;
  const PanelBent arc{PANEL_BENT_ARC, 0, 800, 50, 0, 0, 0};
  // The last result may be left out by passing null.
  ASSERT_EQ(PanelBentSizes(&arc, &radius, nullptr), 1);
  EXPECT_NEAR(radius, 1625, 1e-9);
}

TEST_F(PanelBuildTest, CommonColourAndLayer) {
  PanelDesc d;
  rectangle(&d);
  ENT_LIST two;
  lst_init(&two);
  // The two panels are not handed to keep themselves, because the group made below takes them as
  // members and is kept for them.
  ENT_HEADER* first = PanelDescMakeObject(&d, nullptr);
  ENT_HEADER* second = PanelDescMakeObject(&d, nullptr);
  ASSERT_TRUE(first && second);
  lst_append(&two, first);
  lst_append(&two, second);
  ENT_HEADER* g = keep(omod_group_take(&two));
  ASSERT_NE(g, nullptr);
  ENT_HEADER* sheets[2] = {sheet_of(first), sheet_of(second)};
  // A colour set on the group itself is the answer, whatever its members have.
  g->colour = 5;
  EXPECT_EQ(PanelCommonColour(g), 5);
  // Colour by block passes the question down, so the group and both panels must have it before the
  // sheets are looked at.
  g->colour = first->colour = second->colour = COLOUR_BY_BLOCK;
  sheets[0]->colour = sheets[1]->colour = 7;
  EXPECT_EQ(PanelCommonColour(g), 7);
  sheets[1]->colour = 8;
  // Sheets that differ have no common colour, which is -2; -1 further down means that no body was
  // left to ask.
  EXPECT_EQ(PanelCommonColour(g), -2);
  // The layer is passed down in the same way, with LAYER_NONE in the part of colour by block.
  g->layer = first->layer = second->layer = LAYER_NONE;
  sheets[0]->layer = sheets[1]->layer = 3;
  EXPECT_EQ(PanelCommonLayer(g), 3);
  // Bodies that are neither sheets nor bands do not count.
  for (ENT_HEADER* s : sheets) ASSERT_EQ(elem_attr_set_text(s, "FurnType", "990000"), 1);
  EXPECT_EQ(PanelCommonColour(g), -1);
}

}  // namespace
