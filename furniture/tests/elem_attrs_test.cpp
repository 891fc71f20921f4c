// Element attributes: the codes by sub-kind, the rounded length, the
// database back end leaving the catalogue attributes alone, edge-band
// lengths of a panel, and identity attributes carried over.
#include "furniture/panels/elem_attrs.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/modelling/prim_solids.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/model/unit_numbers.h"

namespace {

using furn_test::ElemTest;

// The fixture builds a panel group together with its description, lets the attribute writer run on
// it and reads the attributes back by name. number() and text() start from marker values, so a
// missing attribute can be told from one holding 0 or an empty text. The catalogue switch is
// global, and TearDown() puts it back for the tests that follow.
class ElemAttrsTest : public ElemTest {
 protected:
  void TearDown() override {
    furn_module_state.furn_catalogue_db = 0;
    ElemTest::TearDown();
  }
  // A kind-1 description of a w by h panel numbered 42, side 0 and 2 faced
  // by profile 7.
  static ElemDesc panel_desc(int sub_kind, double w = 700, double h = 450) {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.sub_kind = sub_kind;
    // The number sits at index 16 of the id and is read back as "42" from "Article"; the profile
    // ids below use the same place.
    d.element[16] = 42;
    d.panel.sizes[0] = w, d.panel.sizes[1] = h;
    for (int side : {0, 2}) {
      d.panel.sides[side].attach.flags = ATTACH_PROFILE;
      d.panel.sides[side].attach.profile[16] = 7;
    }
    // Names at 0 and 2 with none at 1 make the joined text "A||C|", so an empty place keeps its
    // separator.
    std::strcpy(d.panel.cut_names[0], "A");
    std::strcpy(d.panel.cut_names[2], "C");
    return d;
  }
  // The panel group carrying the description.
  ENT_HEADER* element(const ElemDesc& d) {
    // The group is built to the described size, so lengths measured on it match the description.
    ENT_HEADER* g = panel_group(d.panel.sizes[0], d.panel.sizes[1]);
    EXPECT_EQ(ElemDescToBlob(g, &d), 1);
    return g;
  }
  static double number(const ENT_HEADER* e, const char* name) {
    // Stays -1 when the getter writes nothing, which is how a test sees that an attribute is
    // absent.
    double v = -1;
    elem_attr_get_number(e, name, &v);
    return v;
  }
  static std::string text(const ENT_HEADER* e, const char* name) {
    std::string v = "<none>";
    elem_attr_get_text(e, name, &v);
    return v;
  }
};

// Sub-kind 8 gets no "FurnType" at all, 5 is the one case with place type 0, and of the listed
// sub-kinds just 0 and 2 carry the cut names.
TEST_F(ElemAttrsTest, CodesBySubKind) {
  const struct {
    int sub_kind;
    const char* furn_type;
    double place_type;
    const char* cuts;
  } cases[] = {
      {0, "030100", 1, "A||C|"}, {2, "030300", 1, "A||C|"}, {3, "030400", 1, "<none>"},
      {5, "030800", 0, "<none>"}, {7, "030700", 1, "<none>"}, {8, "<none>", 1, "<none>"},
  };
  for (const auto& c : cases) {
    const ElemDesc d = panel_desc(c.sub_kind);
    ENT_HEADER* e = element(d);
    SetElementAttributes(e, &d);
    EXPECT_EQ(number(e, "ObjType"), 1) << c.sub_kind;
    EXPECT_EQ(number(e, "LongsType"), c.sub_kind);
    EXPECT_EQ(number(e, "PlaceType"), c.place_type) << c.sub_kind;
    EXPECT_EQ(text(e, "FurnType"), c.furn_type) << c.sub_kind;
    EXPECT_EQ(text(e, "CutColl"), c.cuts) << c.sub_kind;
    EXPECT_EQ(text(e, "Article"), "42");
    EXPECT_EQ(number(e, "PriceID"), 0);  // no catalogue bound
  }
}

// The length is rounded to whole units with halves going up: 849.5 gives 850 and 849.49 gives 849.
TEST_F(ElemAttrsTest, LengthRoundsTheBoxHalfUp) {
  for (const auto& [w, length] : {std::pair{849.5, 850.0}, {849.49, 849.0}, {599.6, 600.0}}) {
    const ElemDesc d = panel_desc(3, w);
    const D_POINT sizes{w, 100, 16}, corner{-w / 2, 0, 0};
    ENT_HEADER* e = keep(composite(OT_GROUP));
    // The box is the group's whole content, so its x size is the length to be rounded.
    add(e, solid_make_box(&sizes, &corner, nullptr));
    SetElementAttributes(e, &d);
    EXPECT_EQ(number(e, "Length"), length) << w;
  }
}

// Side 0 ends up in the D attributes and side 2 in the E ones, each with the profile number and
// the measured length.
TEST_F(ElemAttrsTest, FacingsAndBandLengths) {
  ElemDesc d = panel_desc(1);
  // Corner 1 cut and faced: its cut adds to "Facer_C"; corner 2 cut without
  // a facing adds nothing.
  d.panel.corners[1].cut.type = 1;
  // The flag is set but no profile number, so "KCID" stays 0 while "Facer_C" still gets the length
  // of the cut.
  d.panel.corners[1].attach.flags = ATTACH_PROFILE;
  d.panel.corners[2].cut.type = 1;
  ENT_HEADER* e = element(d);
  double L[8] = {};
  // The expected lengths are measured on the same group, so the test does not repeat the geometry.
  ASSERT_EQ(ObjectPanelSideLengths(e, L), 1);
  SetElementAttributes(e, &d);
  EXPECT_EQ(number(e, "KDID"), 7);
  EXPECT_EQ(number(e, "KEID"), 7);
  EXPECT_EQ(number(e, "KBID"), 0);
  EXPECT_EQ(number(e, "KCID"), 0);
  EXPECT_DOUBLE_EQ(number(e, "Facer_D"), L[0]);
  EXPECT_DOUBLE_EQ(number(e, "Facer_E"), L[4]);
  EXPECT_DOUBLE_EQ(number(e, "Facer_B"), 0);
  EXPECT_DOUBLE_EQ(number(e, "Facer_C"), L[1]);
  // Without this the comparisons above would also hold if both lengths were 0.
  EXPECT_GT(L[0], 0);

  // The database back end keeps what the catalogue attributes held.
  furn_module_state.furn_catalogue_db = 1;
  // A fresh element, so "KDID" at -1 below proves that it was not written, while "FurnType" still
  // is.
  ENT_HEADER* kept = element(d);
  elem_attr_set_text(kept, "Article", "old");
  elem_attr_set_number(kept, "Facer_D", 5);
  SetElementAttributes(kept, &d);
  EXPECT_EQ(text(kept, "Article"), "old");
  EXPECT_EQ(number(kept, "Facer_D"), 5);
  EXPECT_EQ(number(kept, "KDID"), -1);
  EXPECT_EQ(text(kept, "FurnType"), "030200");
}

// With the last argument 1 the call succeeds but leaves id and size as they were.
TEST_F(ElemAttrsTest, SideFacingSizesAndSkip) {
  const ElemDesc d = panel_desc(1);
  ObjId id{};
  id[0] = 9;
  double size = -1;
  EXPECT_EQ(ElemSideFacing(&d, 0, &id, &size, 1), 1);
  EXPECT_EQ(id[0], 9);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(ElemSideFacing(&d, 2, &id, &size, 0), 1);
  EXPECT_EQ(ElemIdNumber(id), 7);
  EXPECT_EQ(size, 700);
  // An unfaced side clears both outputs, so the 7 and 700 of the call before cannot linger.
  EXPECT_EQ(ElemSideFacing(&d, 1, &id, &size, 0), 1);
  EXPECT_EQ(id, ObjId{});
  EXPECT_EQ(size, 0);
}

// The source has no position, so the target keeps its "K7"; the id is there and is copied over.
TEST_F(ElemAttrsTest, CopyPositionAndUnicIDOnlyWhatTheSourceHas) {
  ENT_HEADER* from = keep(composite(OT_GROUP));
  ENT_HEADER* to = keep(composite(OT_GROUP));
  set_text(to, FA_Position, "K7");
  set_text(from, FA_UnicID, "U1");
  CopyPositionAndUnicID(from, to);
  char value[ATTR_VALUE_MAX + 1] = {};
  ASSERT_TRUE(obj_get_attr(furn_attrs[FA_Position], to, value));
  EXPECT_STREQ(value, "K7");
  ASSERT_TRUE(obj_get_attr(furn_attrs[FA_UnicID], to, value));
  EXPECT_STREQ(value, "U1");
}

}  // namespace
