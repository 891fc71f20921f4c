// Accessory, band, baluster, profile and long-element rows of the model
// database, written through the whole writer and read back with the SQLite C API.
#include "furniture/model/modeldb_longs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/model/modeldb_write.h"
#include "furniture/tests/modeldb_fixture.h"
#include "geom/model/o_attr.h"
#include "macro/scratch/scratch.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/panel/pnl_work.h"

namespace {

// Builds scenes of long elements, profiles, accessories and bands, writes them with ModelDbWrite
// and compares the rows read back. An element's FurnType digits choose its kind, and its numbers
// come from an attached description, from attributes or, for bands, from parameters or a machining
// definition. Elements must be complete before the write, since the writer reads them from the
// scene, and rows are told apart by UnitPos, which follows the order of adding in these scenes.
// Band reading is also checked directly on BAND_RECORD, with the seams of furn_model_seams
// replaced by the test and put back by the base fixture.
ObjId longs_test_id(std::int32_t number) {
  ObjId id{};
  // The low byte goes to position 16 and the next one to 17, so 77 gives 77 and 0 there and comes
  // back from the database as 77. Bits above the lowest sixteen are dropped.
  id[16] = static_cast<std::uint8_t>(number & 0xFF);
  id[17] = static_cast<std::uint8_t>((number >> 8) & 0xFF);
  return id;
}

class ModelDbLongsTest : public furn_test::ModelDbScene {
 protected:
  // A long element of the FurnType carrying an element description of the kind.
  ENT_HEADER* long_element(const char* type, ElemDesc* d) {
    ENT_HEADER* g = element(nullptr, type);
    // Overwrites the caller's description, so an element whose description is read shows LongID
    // 77.
    d->element = longs_test_id(77);
    EXPECT_EQ(ElemDescToBlob(g, d), 1);
    return g;
  }
  // The "TParams" rows of the table, in the order written.
  std::vector<std::string> params(const char* table) const {
    // Several tables share TParams, and HoldTable tells whose row it is. Ordering by rowid keeps
    // the order of writing, which the expected lists check.
    return rows(std::string("SELECT ParamName, NumValue FROM TParams WHERE HoldTable = '") + table + "' ORDER BY rowid");
  }
};

TEST_F(ModelDbLongsTest, FurnTypeDigitsSelectTheKindTableEntry) {
  struct Case {
    const char* type;  // null: no FurnType
    std::int32_t long_type, mat_type;
    int entry;
  } const cases[] = {
      {"030100", 0, 0, 0},  {"030400", 3, 1, 3},    {"030600", 6, 1, 5},    {"030700", 7, 2, 6},
      {"030800", 5, 1, 7},  {"031000", 9, 4, 9},    {"031500", 99, 99, 10}, {"030000", 99, 99, 10},
      {"03xx00", 99, 99, 10}, {nullptr, 99, 99, 10},
  };
  // The third and fourth characters of FurnType are the digits that count, and the entry is their
  // number less one: 04 gives entry 3, 08 gives entry 7. The long type is a separate numbering,
  // since 08 has type 5 and 06 has type 6. Digits 00 or 15, letters and a missing attribute all
  // give type 99 and the last entry, 10.
  for (const Case& c : cases) {
    ENT_HEADER* g = composite(OT_GROUP);
    if (c.type) elem_attr_set_text(g, "FurnType", c.type);
    const std::int32_t t = LongTypeFromObject(g);
    EXPECT_EQ(t, c.long_type) << (c.type ? c.type : "none");
    EXPECT_EQ(LongKindEntry(t), c.entry) << (c.type ? c.type : "none");
    EXPECT_EQ(LONG_KIND_TABLE[LongKindEntry(t)].LongMatType, c.mat_type) << (c.type ? c.type : "none");
    obj_destroy(g, nullptr);
  }
  // LongKindEntry searches by long type, not by position: type 5 sits at entry 7, and a type the
  // table lacks, such as 42, falls to entry 10.
  EXPECT_EQ(LongKindEntry(5), 7);
  EXPECT_EQ(LongKindEntry(42), 10);
}

// Digits 04: a straight profile-built element with its TProfiles row; its
// start cut of kind 2 gives "Ang3" then "Ang1".
TEST_F(ModelDbLongsTest, ProfileBuiltLongElementWritesElementProfileAndLongRows) {
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  d.profile.profile = longs_test_id(15);
  d.profile.length = 1234.5;
  d.profile.start = ElemEnd{2, 0.25, {}};
  d.profile.finish = ElemEnd{1, 0.5, {}};
  long_element("030400", &d);
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, FurnType FROM TElems"), std::vector<std::string>{"1|030400"});
  // LongTable and LongID say where the element's own numbers are: here the TProfiles row and the
  // catalogue number 77 set by long_element.
  EXPECT_EQ(rows("SELECT UnitPos, LongType, LongMatType, LongTable, LongID, LongPreType FROM TLongs"),
            std::vector<std::string>{"1|3|1|TProfiles|77|0"});
  EXPECT_EQ(rows("SELECT UnitPos, Length, ColorID, FormType FROM TProfiles"), std::vector<std::string>{"1|1234.5|15|0"});
  // A cut's kind decides which of its two angles takes the value; that row comes first and the
  // other follows as 0. The start has kind 2, so Ang3 is 0.25 and Ang1 is 0; the finish has kind
  // 1, so Ang2 is 0.5 and Ang4 is 0.
  EXPECT_EQ(params("TProfiles"),
            (std::vector<std::string>{"P_1|0.0", "P_2|0.0", "Angle|0.0", "Sd_X|0.0", "Sd_Y|0.0", "SymX|0.0", "SymY|0.0",
                                      "TexRotate|0.0", "Ang3|0.25", "Ang1|0.0", "Ang2|0.5", "Ang4|0.0"}));
  // The version rows under TVers live in the same table and have to be left out. Hold1 is the
  // element's UnitPos.
  EXPECT_EQ(rows("SELECT DISTINCT Hold1, Hold2, Hold3, ParamType FROM TParams WHERE HoldTable <> 'TVers'"), std::vector<std::string>{"1|0|0|0"});
}

// Bent elements: the bend's sign gives the angle and the symmetry flag.
TEST_F(ModelDbLongsTest, BentElementsTurnTheirBendIntoLinesAndArc) {
  // The bend's size becomes R and its sign goes elsewhere: -30 gives R 30, A -90 and Sym 1, while
  // 30 gives R 30, A 90 and Sym 0. The two straight parts, 600 and 400, pass through unchanged.
  for (const double bend : {-30.0, 30.0}) {
    ElemDesc d;
    d.kind = ELEM_BENT_PROFILE;
    d.profile.profile = longs_test_id(15);
    d.profile.arc[0] = 600;
    d.profile.arc[1] = 400;
    d.profile.arc[2] = bend;
    // The Length column comes from this attribute; it is not worked out from the parts 600 and
    // 400.
    elem_attr_set_number(long_element("030500", &d), "Length", 1100);
  }
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, Length, FormType FROM TProfiles ORDER BY UnitPos"),
            (std::vector<std::string>{"1|1100.0|2", "2|1100.0|2"}));
  EXPECT_EQ(rows("SELECT Hold1, ParamName, NumValue FROM TParams WHERE ParamName LIKE 'LinesArc.%' ORDER BY rowid"),
            (std::vector<std::string>{"1|LinesArc.L1|600.0", "1|LinesArc.L2|400.0", "1|LinesArc.A|-90.0",
                                      "1|LinesArc.R|30.0", "1|LinesArc.Sym|1.0", "2|LinesArc.L1|600.0",
                                      "2|LinesArc.L2|400.0", "2|LinesArc.A|90.0", "2|LinesArc.R|30.0",
                                      "2|LinesArc.Sym|0.0"}));
  EXPECT_EQ(rows("SELECT LongType, LongMatType FROM TLongs"), (std::vector<std::string>{"4|1", "4|1"}));
}

// Entries 8 to 10 read nothing of their own; the element keeps its TElems row.
// A description of the wrong kind fails the element but its rows stay.
TEST_F(ModelDbLongsTest, UnknownKindsAndWrongDescriptionsKeepElementAndLongRows) {
  // Type 99 stands for unknown digits, while 09 is a known type, 8, with material type 3. Neither
  // names a table, so LongTable is NULL, shown as ~, and LongID is 0.
  element(nullptr, "031500");
  element(nullptr, "030900");
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, LongType, LongMatType, LongTable, LongID FROM TLongs ORDER BY UnitPos"),
            (std::vector<std::string>{"1|99|99|~|0", "2|8|3|~|0"}));
  EXPECT_EQ(count("TElems"), "2");
  EXPECT_EQ(count("TProfiles"), "0");

  // The second write starts without a file. The two elements above still stand in the scene, so it
  // covers four elements and not two.
  ASSERT_EQ(std::remove(path_.c_str()), 0);
  ElemDesc d;
  d.kind = ELEM_BALUSTRADE;
  long_element("030400", &d);  // profile-built, but a balustrade
  element(nullptr, "030700");   // no description at all
  EXPECT_EQ(ModelDbWrite(path_.c_str(), 0), 0);
  // The failed elements keep the long type taken from their digits, but get no table, and LongID
  // stays 0 even where the description holds 77.
  EXPECT_EQ(rows("SELECT LongType, LongTable, LongID FROM TLongs ORDER BY UnitPos"),
            (std::vector<std::string>{"99|~|0", "8|~|0", "3|~|0", "7|~|0"}));
  EXPECT_EQ(count("TElems"), "4");
  EXPECT_EQ(count("TProfiles"), "1");  // the profile rows are still written
}

// Balusters: the section kind gives FormType and the size rows; the cuts in degrees.
TEST_F(ModelDbLongsTest, BalustersWriteTheirFormAndParameters) {
  // The form is translated on the way: 1 is written as FormType 2, 0 as 0, and 5, which has no
  // counterpart, as 99. The dimensions are 10, 20 and so on up to 100, so each value names its
  // index: HTop 30 comes from dims[2] and Radius 100 from dims[9].
  for (const std::int32_t form : {1, 0, 5}) {
    ElemDesc d;
    d.kind = ELEM_BALUSTRADE;
    for (int i = 0; i < 10; ++i) d.rail.dims[i] = 10.0 * (i + 1);
    d.rail.run_form = form;
    if (form == 1) {
      d.rail.start = ElemEnd{1, 3.141592653589793 / 4, {}};
      d.rail.finish = ElemEnd{1, 3.141592653589793 / 6, {}};
    }
    ENT_HEADER* g = long_element("030700", &d);
    // Form 1 is left without the attribute to show that a missing length is written as -1.
    if (form != 1) elem_attr_set_number(g, "Length", 2500);
  }
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, Length, FormType FROM TBalusters ORDER BY UnitPos"),
            (std::vector<std::string>{"1|-1.0|2", "2|2500.0|0", "3|2500.0|99"}));
  EXPECT_EQ(rows("SELECT ParamName, NumValue FROM TParams WHERE Hold1 = 1 ORDER BY rowid"),
            (std::vector<std::string>{"HTop|30.0", "HBottom|40.0", "BegShift|50.0", "EndShift|60.0", "Step|70.0",
                                      "BegCut|45.0", "EndCut|30.0", "LengthX|80.0", "LengthY|90.0", "Radius|100.0"}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM TParams WHERE Hold1 = 2"), std::vector<std::string>{"5"});
  // The parameter rows name their holder TBaluster, while the rows themselves are in TBalusters; a
  // query on HoldTable must use the first spelling.
  EXPECT_EQ(rows("SELECT DISTINCT HoldTable FROM TParams WHERE HoldTable <> 'TVers'"), std::vector<std::string>{"TBaluster"});
  EXPECT_EQ(rows("SELECT DISTINCT LongTable, LongType, LongMatType FROM TLongs"),
            std::vector<std::string>{"TBalusters|7|2"});
}

// Profiles: from their profile description, or from their attributes.
TEST_F(ModelDbLongsTest, ProfilesFromTheirDescriptionOrAttributes) {
  // The attribute has to be defined before the curved profile below can be given a CurvePath
  // value.
  ASSERT_GT(attr_def_create("CurvePath", "", ATTR_NUMBER, 5, 0, 0x02, nullptr), 0);
  ENT_HEADER* described = element(nullptr, "020000");
  ProfileDesc p;
  // Must come before the fields are set, since it initialises the whole description.
  ObjBlob62Init(&p);
  p.colour = 9;
  p.path_kind = 3;
  p.path[0] = 500;
  p.path[1] = 0.5;
  p.path[2] = 1.5;
  p.trim_start = 3;
  p.trim_end = 4;
  p.section_angle = 0.125;
  p.section_offset[0] = 5;
  p.section_offset[1] = 6;
  p.mirror_y = 1;
  p.texture_along = 1;
  // Kind 2 at the finish puts the angle in Ang4 and leaves Ang2 at 0. The start is untouched, so
  // both of its angles are 0.
  p.finish = ElemEnd{2, 0.75, {}};
  ASSERT_EQ(ProfileDescToBlob(described, &p), 1);
  elem_attr_set_number(described, "Length", 812.3456);

  ENT_HEADER* curved = element(nullptr, "020000");
  elem_attr_set_number(curved, "KID", 12.9);
  elem_attr_set_number(curved, "CurvePath", 1);
  ENT_HEADER* plain = element(nullptr, "020000");
  (void)plain;

  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  // The described profile takes its colour and form from the description and its length from the
  // attribute. The curved one has attributes alone: KID 12.9 is cut to 12, and CurvePath 1 gives
  // form 3. The plain one has neither and falls back to length -1, colour -1 and form 0.
  EXPECT_EQ(rows("SELECT UnitPos, Length, ColorID, FormType FROM TProfiles ORDER BY UnitPos"),
            (std::vector<std::string>{"1|812.3456|9|3", "2|-1.0|12|3", "3|-1.0|-1|0"}));
  EXPECT_EQ(rows("SELECT ParamName, NumValue FROM TParams WHERE Hold1 = 1 ORDER BY rowid"),
            (std::vector<std::string>{"P_1|3.0", "P_2|4.0", "Angle|0.125", "Sd_X|5.0", "Sd_Y|6.0", "SymX|0.0",
                                      "SymY|1.0", "TexRotate|1.0", "Ang1|0.0", "Ang3|0.0", "Ang4|0.75", "Ang2|0.0",
                                      "ArcRad.R|500.0", "ArcRad.BegAngle|0.5", "ArcRad.EndAngle|1.5"}));
  // A FurnType beginning with 02 is a profile but no long element, so it gets no TLongs row.
  EXPECT_EQ(count("TLongs"), "0");
}

TEST_F(ModelDbLongsTest, AccessoriesGetTheirOwnRow) {
  ENT_HEADER* unit = element(nullptr, "100000");
  element(unit, "040000");
  element(unit, "040100");
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  // The unit itself takes position 1, ahead of its members, so the accessories are 2 and 3.
  EXPECT_EQ(rows("SELECT UnitPos FROM TAccessories ORDER BY UnitPos"), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(count("TElems"), "3");
}

// A parametric band takes its numbers from its parameter rows.
TEST_F(ModelDbLongsTest, ParametricBandsReadTheirParameters) {
  // Width is required and Side is not. A Side of 2 gives WorkID -2, and without it WorkID is 0.
  // When Width is missing the read fails, yet WorkID already holds -2, so a failed record may be
  // partly filled.
  struct Case {
    const char* what;
    bool width, side;
    bool read;
    std::int32_t work;
  } const cases[] = {
      {"whole", true, true, true, -2},
      {"no side", true, false, true, 0},
      {"no width", false, true, false, -2},
  };
  for (const Case& c : cases) {
    ENT_HEADER* band = element(nullptr, "050000");
    elem_attr_set_number(band, "DetailPos", 4);
    // The band's numbers are the variables of its prototype set's own group.
    const std::int32_t set = scratch_init();
    ASSERT_GT(set, 0);
    // A failed assertion in here leaves just the lambda, and the test goes on.
    auto param = [&](const char* name, double v) {
      ASSERT_TRUE(scratch_set_variable(set, "050000", name, SCRATCH_NUMBER, v, nullptr, nullptr));
    };
    param("BegX", 10);
    param("Length", 300);
    param("ColorID", 7.8);
    if (c.side) param("Side", 2);
    if (c.width) param("Width", 22);
    // The variables must be saved on the band before the set is deleted, because Read later finds
    // them through this attribute.
    ASSERT_TRUE(scratch_save_object_attr(set, "ProtoParams", band));
    scratch_delete_set(set);
    BAND_RECORD r;
    EXPECT_EQ(r.Read(band), c.read) << c.what;
    EXPECT_EQ(r.WorkID, c.work) << c.what;
    EXPECT_EQ(r.band_number, 4) << c.what;
    if (c.read) {
      EXPECT_EQ(r.BegX, 10);
      EXPECT_EQ(r.Length, 300);
      EXPECT_EQ(r.ColorID, 7);
      EXPECT_EQ(r.Width, 22);
    }
    // A band read from parameters adds no TBand rows of its own, whether or not the read succeeds.
    for (const PARAM_ROW& p : r.params) EXPECT_NE(p.HoldTable, "TBand") << c.what;
  }
}

// A band drawn on a panel edge takes its numbers from its machining definition.
TEST_F(ModelDbLongsTest, EdgeBandTakesItsMachiningDefinition) {
  ENT_HEADER* panel = element(nullptr, "010100");
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  ASSERT_EQ(ElemDescToBlob(panel, &d), 1);  // an element description marks the panel
  ENT_HEADER* sheet = add(panel, composite(OT_PANEL));
  (void)sheet;
  ENT_HEADER* band = add(panel, composite(OT_GROUP));
  elem_attr_set_text(band, "FurnType", "050000");
  elem_attr_set_number(band, "DetailPos", 3);

  // A band body carries the band tag (its length and band ids); the seams read it.
  static std::int32_t same_colour = 0;
  // The lambdas capture nothing, so the static same_colour is how the loop below changes what they
  // answer.
  furn_model_seams.bands.strip = [](const ENT_HEADER*, const MAT4*, std::int32_t* work, double* length, double* width) {
    *work = 31;
    *length = 456.78949;
    *width = 19;
    return 1;
  };
  furn_model_seams.bands.definition = [](std::int32_t work, std::int32_t* material, std::vector<std::uint8_t>* data) {
    // Answers just for the 31 that strip hands out, which proves that the reader passes the work
    // number on.
    if (work != 31) return 0;
    *material = 500;
    // The 28 bytes hold two doubles at 0 and 8, then three 32-bit values at 16, 20 and 24:
    // material, colour and flags. The reader expects these offsets, so the copies below must keep
    // to them.
    data->assign(28, 0);
    const double coeff = 1.5, shift = -2;
    const std::int32_t mat = 500, colour = same_colour ? 500 : 600;
    const std::uint32_t flags = 0x80000001u;
    std::memcpy(data->data(), &coeff, 8);
    std::memcpy(data->data() + 8, &shift, 8);
    std::memcpy(data->data() + 16, &mat, 4);
    std::memcpy(data->data() + 20, &colour, 4);
    std::memcpy(data->data() + 24, &flags, 4);
    return 1;
  };
  furn_model_seams.prices.num_param = [](int id, const char* name, double* v) {
    if (id != 500 || std::string(name) != "N3") return 0;
    *v = 701;
    return 1;
  };

  for (const int same : {0, 1}) {
    same_colour = same;
    BAND_RECORD untagged, r;
    // The seams are already in place here, so it is the missing tag that makes the read fail.
    ASSERT_FALSE(untagged.Read(band)) << "an untagged body is no band";
    const std::int32_t tag[3] = {457, 500, 600};
    pnl_tag_values_set(band, tag);
    const bool read = r.Read(band);
    // Freed before the assertion, so that the tag does not outlive a failure and the next pass
    // begins with an untagged body again.
    mem_free_null(&band->blob);
    ASSERT_TRUE(read);
    EXPECT_EQ(r.PriceID, 500);
    // A colour that equals the material, 500, is replaced by the material's N3 parameter, 701; a
    // different colour, 600, is taken as it is.
    EXPECT_EQ(r.ColorID, same ? 701 : 600);
    EXPECT_EQ(r.WorkID, 31);
    // The strip's 456.78949 is rounded to three decimals; the 457 in the tag is not used as the
    // length.
    EXPECT_EQ(r.Length, 456.789);
    EXPECT_EQ(r.Width, 19);
    EXPECT_EQ(r.BegX, 0);
    ASSERT_EQ(r.params.size(), 3u);
    EXPECT_EQ(r.params[0].ParamName, "flWork");
    // The flags are read as unsigned: 0x80000001 is 2147483649, where a signed reading would give
    // a negative number.
    EXPECT_EQ(r.params[0].NumValue, 2147483649.0);
    // Hold2 carries the band's DetailPos, which ties the parameter to its band.
    EXPECT_EQ(r.params[0].Hold2, 3);
    EXPECT_EQ(r.params[1].ParamName, "CoeffH");
    EXPECT_EQ(r.params[2].NumValue, -2);
  }
  // Not a band object, or no reader of band objects: not read.
  BAND_RECORD not_band;
  EXPECT_FALSE(not_band.Read(band));
  furn_model_seams.bands = FURN_MODEL_BAND_SEAMS{};
  band->type = 404;
  BAND_RECORD unread;
  const bool read = unread.Read(band);
  // The type is put back before the check, so the write below and the tear-down meet a group
  // again.
  band->type = OT_GROUP;
  EXPECT_FALSE(read);

  // Written: the TBands row and its material priced once.
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 1), 0);  // the group is no band object: read fails, rows stay
  // The row is written even though the read failed, with its numbers at 0. The panel has position
  // 1 and the band 2.
  EXPECT_EQ(rows("SELECT UnitPos, BegX, Length, Width, WorkID FROM TBands"), std::vector<std::string>{"2|0.0|0.0|0.0|0"});
}

}  // namespace
