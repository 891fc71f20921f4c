// Profile bodies from the demo catalogue's profiles (database back end):
// straight rails by section kind, the mitre cuts at their ends, runs between
// points with mitres towards their neighbours, and the straight profile
// element built from its description.
#include "furniture/elements/profile_rail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "furniture/catalogue/catdb.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/main_db_copy.h"
#include "geom/curves/contour.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_mass_props.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The braces zero the whole OID before the guid is filled in from the text, so no part of an id is
// left indeterminate.
OID oid(const char* text) {
  OID id{};
  guid_from_text(&id.guid, text);
  return id;
}
const OID kPlank = oid("{A0000000-0000-0000-0000-000000000007}");    // 100: W 40, H 20
const OID kRounded = oid("{A0000000-0000-0000-0000-000000000008}");  // 101: W 40, H 20, radii 3
const OID kCover = oid("{A0000000-0000-0000-0000-000000000009}");    // 104: W 30, H 10, a 8, b 2
const OID kArch = oid("{A0000000-0000-0000-0000-000000000010}");     // 1002: W 30, H 60, a 20, b 5
const OID kSheet = oid("{A0000000-0000-0000-0000-000000000001}");

// Request and result share the same MP_ indices: setting the flag at MP_VOLUME asks for the
// volume, which is then read from that slot of the output. A failed call is only recorded by
// EXPECT, so the caller still gets a number to compare.
double volume(ENT_HEADER* e) {
  int request[MP_COUNT] = {};
  request[MP_VOLUME] = 1;
  double out[MP_COUNT] = {};
  EXPECT_EQ(mass_props_object(e, 1, 1, request, out), 1);
  return out[MP_VOLUME];
}

// Runs each test on top of the database copy, with global hooks pointed at the catalogue and at
// this fixture's own module state. Tests pick a catalogue id, build a body from it and compare
// volume and box with values worked out by hand.
class ProfileRailTest : public furn_test::MainDbCopyOver<furn_test::ElemTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // setup would carry on after a failed base.
    if (HasFatalFailure()) return;
    furn_module_state.furn_state = &state_;
    OBdbFunc = catdb_table();
    profile_rail_install();
  }
  // The globals outlive the fixture while state_ is a member of it, so the pointer must be cleared
  // here or it would dangle into the next test. The hooks go first, the base teardown last.
  void TearDown() override {
    elem_builders = ElemBuilders{};
    OBdbFunc = OBDB_FUNCS{};
    furn_module_state.furn_state = nullptr;
    MainDbCopyOver::TearDown();
  }
  // The section's area from the catalogue.
  static double section_area(const OID& id) {
    ProfileSection p;
    EXPECT_EQ(ProfileSectionOfMaterial(&id, &p, nullptr), 1);
    CONTOUR c{};
    EXPECT_EQ(ProfileSectionContour(&p, &c), 1);
    // The sign of the area depends on which way round the outline runs, so only its size is used.
    const double area = std::fabs(cnt_area(&c));
    cnt_free_points(&c);
    return area;
  }
  // Only the kind and the profile id are set; length and end cuts keep their defaults for the
  // test, or the function under test, to fill in.
  ElemDesc profile_desc(const OID& id) {
    ElemDesc d;
    d.kind = ELEM_PROFILE;
    d.profile.profile = obj_id_of(id);
    return d;
  }

  ModuleState state_{};
};

TEST_F(ProfileRailTest, StraightRailsBySectionKind) {
  struct Case {
    OID id;
    double y0, y1, z0, z1;  // the body's box across and up
    double tol;              // arcs are faceted
  } const cases[] = {
      {kPlank, 0, 40, 0, 20, 1e-6},
      {kRounded, 0, 40, 0, 20, 1e-6},
      {kCover, 8, 38, 2, 12, 1e-6},
      {kArch, -5, 25, -30, 30, 0.5},
  };
  // Expected boxes follow from the catalogue sizes. For kCover, a 8 and b 2 shift the 30 by 10
  // section to y 8..38 and z 2..12; for kArch, b 5 shifts the width to -5..25, and the height 60
  // is centred on zero. Volume is compared with length times the contour's own area.
  for (const Case& c : cases) {
    ENT_HEADER* body = keep(ProfileRailStraightFromMaterial(&c.id, 500, 0, nullptr, nullptr));
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(volume(body), 500 * section_area(c.id), 1e-3);
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(body, &lo, &hi), 1);
    EXPECT_NEAR(lo.x, 0, 1e-6);
    EXPECT_NEAR(hi.x, 500, 1e-6);
    EXPECT_NEAR(lo.y, c.y0, c.tol);
    EXPECT_NEAR(hi.y, c.y1, c.tol);
    EXPECT_NEAR(lo.z, c.z0, c.tol);
    EXPECT_NEAR(hi.z, c.z1, c.tol);
    double length = 0;
    EXPECT_EQ(elem_attr_get_number(body, "Length", &length), 1);
    EXPECT_DOUBLE_EQ(length, 500);
    // Only the presence of the attribute is checked; the number read into length is not used
    // again.
    EXPECT_EQ(elem_attr_get_number(body, "PriceID", &length), 1);
  }
  // A sheet material and an unknown id are no profiles.
  const OID unknown = oid("{A0000000-0000-0000-0000-000000000077}");
  for (const OID& id : {kSheet, unknown}) EXPECT_EQ(ProfileRailStraightFromMaterial(&id, 500, 0, nullptr, nullptr), nullptr);
}

TEST_F(ProfileRailTest, ProfileSizesFromTheCatalogue) {
  struct Case {
    OID id;
    double width, inner, offset;
  } const cases[] = {
      {kCover, 30, 38, -8},
      {kArch, 30, 25, 5},
      {kPlank, 40, 40, 0},
      {kSheet, 0, 0, 0},
  };
  // Starting from -1 shows that the zeros expected for the sheet are really written. In each row
  // inner plus offset gives the width: 38 - 8 = 30 for kCover, 25 + 5 = 30 for kArch.
  for (const Case& c : cases) {
    double w = -1, i = -1, o = -1;
    DbBridgeGetProfileSizes(&c.id, &w, &i, &o);
    EXPECT_DOUBLE_EQ(w, c.width);
    EXPECT_DOUBLE_EQ(i, c.inner);
    EXPECT_DOUBLE_EQ(o, c.offset);
  }
}

TEST_F(ProfileRailTest, EndCuts) {
  // A mitre at 45 degrees across the width 40 runs back 40 along the rail, so it removes a
  // triangle of 40 * 40 / 2 = 800 over the height 20, which is 16000 of the whole 400000.
  const double whole = 500 * 40 * 20, corner = 40 * 40 / 2.0 * 20;
  struct Case {
    ElemEnd start, finish;
    bool made;
    double volume;
  } const cases[] = {
      {{1, kPi / 4, {}}, {}, true, whole - corner},
      {{}, {1, kPi / 4, {}}, true, whole - corner},
      {{1, -kPi / 4, {}}, {1, -kPi / 4, {}}, true, whole - 2 * corner},
      {{2, kPi / 4, {}}, {}, true, whole},  // not a mitre: uncut
      {{1, kPi / 2, {}}, {}, false, 0},      // square to the end: refused
      {{1, -kPi / 2 + 1e-12, {}}, {}, false, 0},
  };
  // The sign of the angle changes which edge is shortened, not the volume removed. The last case
  // lies 1e-12 away from a right angle and must still be refused, so the limit has to be a
  // tolerance and not an exact comparison.
  for (const Case& c : cases) {
    ENT_HEADER* body = ProfileRailStraightFromMaterial(&kPlank, 500, 0, &c.start, &c.finish);
    ASSERT_EQ(body != nullptr, c.made) << c.start.mitre << " " << c.start.angle;
    if (!body) continue;
    keep(body);
    EXPECT_NEAR(volume(body), c.volume, 1e-3) << c.start.angle << " " << c.finish.angle;
  }
}

// The rail lies on the +y side of the line from a to b. A neighbour towards -y puts it on the
// outside of the corner, so it grows by its width times tan 45, which is 40, and starts at x =
// -40. A neighbour towards +y keeps the length 500 and turns the angle's sign. With both outer
// neighbours, 580 * 800 - 2 * 16000 = 432000.
TEST_F(ProfileRailTest, RunsBetweenPointsMitreTowardsTheirNeighbours) {
  const D_POINT a{0, 0, 0}, b{500, 0, 0};
  const D_POINT outer_prev{0, -300, 0}, inner_prev{0, 300, 0}, in_line{-300, 0, 0}, outer_next{500, -300, 0};
  const double area = 40 * 20, corner = 40 * 40 / 2.0 * 20;
  struct Case {
    const D_POINT* prev;
    const D_POINT* next;
    double length, start_angle, finish_angle, volume, x0, x1;
  } const cases[] = {
      {nullptr, nullptr, 500, 0, 0, 500 * area, 0, 500},
      {&in_line, nullptr, 500, 0, 0, 500 * area, 0, 500},
      {&outer_prev, nullptr, 540, kPi / 4, 0, 540 * area - corner, -40, 500},
      {&inner_prev, nullptr, 500, -kPi / 4, 0, 500 * area - corner, 0, 500},
      {&outer_prev, &outer_next, 580, kPi / 4, -kPi / 4, 580 * area - 2 * corner, -40, 540},
  };
  for (const Case& c : cases) {
    // The call writes the computed length and end cuts back into the description, so each case
    // starts from a fresh one.
    ElemDesc d = profile_desc(kPlank);
    ENT_HEADER* body = ElemStraightProfileBetween(&d, c.prev, &a, &b, c.next, 100);
    ASSERT_NE(body, nullptr);
    keep(body);
    EXPECT_NEAR(d.profile.length, c.length, 1e-9);
    // Without a neighbour, or with one in line, the end stays uncut: the mitre flag must be 0 and
    // not merely the angle.
    EXPECT_EQ(d.profile.start.mitre, c.start_angle != 0 ? 1 : 0);
    EXPECT_NEAR(d.profile.start.angle, c.start_angle, 1e-12);
    EXPECT_NEAR(d.profile.finish.angle, c.finish_angle, 1e-12);
    EXPECT_NEAR(volume(body), c.volume, 1e-3) << c.length;
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(body, &lo, &hi), 1);
    EXPECT_NEAR(lo.x, c.x0, 1e-6);
    EXPECT_NEAR(hi.x, c.x1, 1e-6);
    EXPECT_NEAR(lo.z, 100, 1e-6);
  }
  // Only straight profiles are laid between points.
  ElemDesc panel;
  panel.kind = ELEM_PANEL;
  EXPECT_EQ(ElemStraightProfileBetween(&panel, nullptr, &a, &b, nullptr, 0), nullptr);
}

TEST_F(ProfileRailTest, StraightElementsCarryTheirDescription) {
  ElemDesc d = profile_desc(kPlank);
  d.profile.length = 700;
  d.profile.finish = {1, kPi / 4, {}};
  ENT_HEADER* built = keep(ElemDescToObject(&d));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->type, OT_GROUP);
  EXPECT_EQ(IsObjElemDescBlob(built), 1);
  // The finish mitre takes one corner off the full length: 560000 - 16000 = 544000.
  EXPECT_NEAR(volume(built), 700 * 800 - 16000, 1e-3);

  // The end points differ in height by 50. The rail is still expected level, at b's height, with a
  // length taken in plan: 500 plus 40 for the outer mitre, replacing the 700 set above.
  const D_POINT prev{0, -300, 0}, a{0, 0, 0}, b{500, 0, 50};
  ENT_HEADER* placed = keep(ElemStraightProfilePlaced(&d, &prev, &a, &b, nullptr));
  ASSERT_NE(placed, nullptr);
  ElemDesc back;
  // Reading the description back from the placed object shows that it carries the computed mitre
  // and length, not the values d had before placing.
  ASSERT_EQ(ElemDescFromObject(placed, &back, 0), 1);
  EXPECT_EQ(back.kind, ELEM_PROFILE);
  EXPECT_EQ(back.profile.start.mitre, 1);
  EXPECT_NEAR(back.profile.start.angle, kPi / 4, 1e-12);
  EXPECT_NEAR(back.profile.length, 540, 1e-9);
  D_POINT lo{}, hi{};
  ASSERT_EQ(obj_extents(placed, &lo, &hi), 1);
  EXPECT_NEAR(lo.z, 50, 1e-6);
  ElemDescFree(&back);
}

}  // namespace
