// Number, array-search and drawing-state built-ins, and the type-code mapping
// of database values.
#include <cstring>
#include <string>

#include <cstdio>

#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "macro/adb_wrappers.h"
#include "macro/handles.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "macro/number_builtins.h"
#include "macro/tests/macro_test_env.h"
#include "platform/types/variant.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::MacroTest;
using macro_test::value_text;

// Evaluates macro expressions given as text through value_text and compares the text that comes
// back, where a failure reads as <error n>. Several tests define macro arrays and then walk a
// table of expressions and expected values. GetSnap and ReSnap reach the drawing state through
// replaceable hooks and global records, so the fixture puts those back after a test. The recordset
// tests build on the same fixture and add a small database, whose open recordsets the macros see
// as numeric handles.
class NumberBuiltinsTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    mac_number_builtins_install();
    saved_points_ = inp_point_state;
  }
  void TearDown() override {
    // Shutdown empties the saved-state stack, so a GetSnap without its ReSnap leaves no level to
    // the next test.
    mac_number_builtins_shutdown();
    drawing_state_access = {};
    inp_point_state = saved_points_;  // GetSnap clears the point prompts' switches
    app_seams.body_pair_relation = nullptr;
    MacroTest::TearDown();
  }
  // A one-dimensional array v of the numbers given, and w[2,3] of 1..6 in storage order.
  void arrays() {
    ASSERT_TRUE(mac_define_array("v", 5, 0));
    ASSERT_TRUE(mac_define_array("w", 2, 3));
    const char* fills[] = {"v[1]=7", "v[2]=\"Ab\"", "v[3]=7", "v[4]=\"ab\"", "v[5]=3",
                           "w[1,1]=1", "w[1,2]=2", "w[1,3]=3", "w[2,1]=4", "w[2,2]=5", "w[2,3]=6"};
    // rfind from position 0 matches only at the start of the text, so a result of 0 means the
    // assignment failed.
    for (const char* f : fills) ASSERT_NE(value_text(f).rfind("<error", 0), 0u) << f;
  }

  INP_POINT_STATE saved_points_{};
};

// sgn gives 0 within the tolerance: 0.5 against 1 is 0, while -2 lies outside and gives -1. round
// takes halves upwards, so -2.5 gives -2; with a step it takes the nearest multiple, 1.5 for 1.26.
// fmod keeps the dividend's sign. mid counts from 1, raises a start of 0 to 1, drops the start's
// fraction and cuts a length that runs past the end, but a start past the end is an error.
TEST_F(NumberBuiltinsTest, NumbersAndTexts) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"sgn(-0.5)", "-1"},
      {"sgn(0.5,1)", "0"},
      {"sgn(-2,1)", "-1"},
      {"sgn(0.5,-1)", "1"},  // a negative tolerance counts as 0
      {"sgn(0)", "0"},
      {"floor(-1.5)", "-2"},
      {"ceil(-1.5)", "-1"},
      {"round(2.5)", "3"},
      {"round(-2.5)", "-2"},
      {"round(1.26,0.5)", "1.5"},
      {"round(1.26,-0.5)", "1.5"},
      {"round(7,1e-7)", "<error 13>"},
      {"fmod(-7,3)", "-1"},
      {"fmod(7,-3)", "1"},
      {"fmod(7,0)", "<error 13>"},
      {"mid(\"abcde\",4,10)", "de"},
      {"mid(\"abcde\",2)", "b"},
      {"mid(\"abcde\",0,2)", "ab"},
      {"mid(\"abcde\",2,0)", "b"},
      {"mid(\"abcde\",2,3,9)", "b"},  // not three arguments: length 1
      {"mid(\"abcde\",6)", "<error 34>"},
      {"mid(\"\",1)", "<error 34>"},
      {"mid(\"abcde\",5.9)", "e"},
      {"mid(\"abcde\",2,1e300)", "bcde"},
      {"mid(\"abcde\",1e300)", "<error 34>"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_text(c.expression), c.value) << c.expression;
  value_text("fmod(1,0)");
  EXPECT_STREQ(app_state.mac_error_detail, "fmod");
  value_text("mid(\"a\",3)");
  EXPECT_STREQ(app_state.mac_error_detail, "Mid");
}

// For w[2,3] the inquiry gives 2 rows, 3 columns and 2 * 3 = 6 elements. FindInArray takes a start
// and a count, so (v,3,2,2) misses the 3 in element 5. Values like 1e300 have to be limited while
// still doubles, because converting them to an integer type is undefined.
TEST_F(NumberBuiltinsTest, ArrayDimensionsAndSearch) {
  arrays();
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"GetDimArray(v)", "5"},
      {"GetDimArray(v,2)", "0"},
      {"GetDimArray(v,3)", "0"},
      {"GetDimArray(w)", "2"},
      {"GetDimArray(w,2)", "3"},
      {"GetDimArray(w,3)", "6"},
      {"GetDimArray(v,1,2)", "<error 6>"},
      {"FindInArray(v,7)", "1"},
      {"FindInArray(v,7,2)", "3"},          // from 2 to the end
      {"FindInArray(v,\"AB\")", "2"},       // case-blind
      {"FindInArray(v,\"ab\",3)", "4"},
      {"FindInArray(v,3,2,2)", "0"},        // elements 2 and 3 only
      {"FindInArray(v,7,9,2)", "1"},        // a start past the rows begins at 1
      {"FindInArray(v,\"7\")", "0"},        // a text never equals a number
      {"FindInArray(w,3)", "0"},            // only the first (rows) elements
      {"FindInArray(w,2)", "2"},
      {"FindInArray(v,7,1,1,1)", "<error 6>"},
      {"FindInArray(v,3,2,1e300)", "5"},
      {"FindInArray(v,3,-1e300)", "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_text(c.expression), c.value) << c.expression;
}

TEST_F(NumberBuiltinsTest, SplitByDelimiterWithAndWithoutEmptyParts) {
  ASSERT_TRUE(mac_define_array("p", 4, 0));
  EXPECT_EQ(value_text("SplitByDelim(\"1;;abc\",\";\",p)"), "2");
  EXPECT_EQ(value_text("p[1]+1"), "2");
  EXPECT_EQ(value_text("p[2]"), "abc");
  // The fourth argument keeps empty parts, hence three instead of two; the blanks around 1 do not
  // stop it from becoming a number.
  EXPECT_EQ(value_text("SplitByDelim(\" 1 ;;abc\",\";\",p,1)"), "3");
  EXPECT_EQ(value_text("p[1]+1"), "2");
  EXPECT_EQ(value_text("p[2]"), "");
  EXPECT_EQ(value_text("p[3]"), "abc");
  // Storing stops at the array's end; "2x" is a text.
  ASSERT_TRUE(mac_define_array("q", 2, 0));
  EXPECT_EQ(value_text("SplitByDelim(\"a,2x,c\",\",\",q)"), "2");
  EXPECT_EQ(value_text("q[2]"), "2x");
}

// Stand-in owners of the drawing state; the point prompts' switches are the
// input's own.
std::int32_t g_snap_mode;
std::int16_t g_style;
double g_ucs[9];

// The first GetSnap saves mode 17051, style 4 and colour 3 as level 1; the second saves style 9
// and colour 5 as level 2. ReSnap(2) has to bring back level 1, so finding 9 or 5 would mean it
// stopped one level short.
TEST_F(NumberBuiltinsTest, ReSnapPutsBackWhatGetSnapSavedAndCleared) {
  drawing_state_access.snap_mode_get = [] { return g_snap_mode; };
  drawing_state_access.snap_mode_set = [](std::int32_t m) { g_snap_mode = m; };
  drawing_state_access.style_get = [] { return g_style; };
  drawing_state_access.style_set = [](std::int16_t s) { g_style = s; };
  // The size is taken from g_ucs because p is a pointer here, and sizeof p would not cover nine
  // doubles.
  drawing_state_access.ucs_get = [](double p[9]) { std::memcpy(p, g_ucs, sizeof g_ucs); };
  drawing_state_access.ucs_set = [](const double p[9]) { std::memcpy(g_ucs, p, sizeof g_ucs); };
  inp_point_state.relative_default = 1;
  inp_point_state.ortho_default = 1;
  inp_point_state.polar_default = 0;
  g_snap_mode = 17051;
  g_style = 4;
  g_ucs[0] = 10;
  scene_state.ent_defaults.colour = 3;

  EXPECT_EQ(value_text("GetSnap()"), "1");
  EXPECT_EQ(inp_point_state.relative_default + inp_point_state.ortho_default + inp_point_state.polar_default, 0);
  EXPECT_EQ(g_snap_mode, 17058);
  // Changes after the save, then a second level.
  g_style = 9;
  g_ucs[0] = 0;
  scene_state.ent_defaults.colour = 5;
  EXPECT_EQ(value_text("GetSnap()"), "2");
  // Two levels up: the first entry comes back and both go.
  EXPECT_EQ(value_text("ReSnap(2)"), "0");
  EXPECT_EQ(inp_point_state.relative_default, 1);
  EXPECT_EQ(inp_point_state.ortho_default, 1);
  EXPECT_EQ(inp_point_state.polar_default, 0);
  EXPECT_EQ(g_snap_mode, 17051);
  EXPECT_EQ(g_style, 4);
  EXPECT_EQ(g_ucs[0], 10);
  EXPECT_EQ(scene_state.ent_defaults.colour, 3);
  EXPECT_EQ(mac_snap_depth(), 0);
}

TEST_F(NumberBuiltinsTest, ReSnapBeyondTheDepthSaysSoAndFailsWithoutACode) {
  EXPECT_EQ(value_text("GetSnap()"), "1");
  // Empties the collected messages, so the single line expected below comes from ReSnap.
  shown();
  EXPECT_EQ(value_text("ReSnap(3)"), "<error 0>");
  const auto lines = shown();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(txt_load(5820)), std::string::npos);
  EXPECT_NE(lines[0].find(" 1"), std::string::npos);
  EXPECT_EQ(value_text("ReSnap(0)"), "<error 0>");
  EXPECT_EQ(mac_snap_depth(), 1);  // nothing dropped
  EXPECT_EQ(value_text("ReSnap()"), "0");
}

TEST_F(NumberBuiltinsTest, AnEmptyOwnerSavesZeroAndRestoresNothing) {
  scene_state.ent_defaults.layer = 2;
  EXPECT_EQ(value_text("GetSnap()"), "1");
  scene_state.ent_defaults.layer = 6;
  drawing_state_access.snap_mode_set = [](std::int32_t m) { g_snap_mode = m; };  // owner came after the save
  g_snap_mode = 5;
  EXPECT_EQ(value_text("ReSnap()"), "0");
  EXPECT_EQ(scene_state.ent_defaults.layer, 2);
  // GetSnap had no getter to ask and saved 0, which the setter now receives in place of the 5.
  EXPECT_EQ(g_snap_mode, 0);
}

TEST_F(NumberBuiltinsTest, PenetrateAsksThePairTest) {
  std::int32_t a = 11, b = 12;
  ASSERT_TRUE(mac_store_value(mac_lookup_var("oa", 0, 0), MAC_OBJECT, &a));
  ASSERT_TRUE(mac_store_value(mac_lookup_var("ob", 0, 0), MAC_OBJECT, &b));
  EXPECT_EQ(value_text("Penetrate(oa,ob)"), "-1");  // no pair test yet
  app_seams.body_pair_relation = [](std::int32_t x, std::int32_t y) { return x == 11 && y == 12 ? 2 : 0; };
  EXPECT_EQ(value_text("Penetrate(oa,ob)"), "2");
  EXPECT_EQ(value_text("Penetrate(oa,oa)"), "-1");
  EXPECT_EQ(value_text("Penetrate(oa,1)"), "<error 8>");
}

int g_freed = 0;

TEST_F(NumberBuiltinsTest, ShutdownFreesTheStackAndTheStores) {
  g_freed = 0;  // a repeated run counts afresh
  mac_builtin_store_add([] { ++g_freed; });
  EXPECT_EQ(value_text("GetSnap()"), "1");
  mac_number_builtins_shutdown();
  EXPECT_EQ(mac_snap_depth(), 0);
  EXPECT_EQ(g_freed, 1);
  // TearDown calls shutdown once more after this, so a repeated shutdown has to work as well.
  EXPECT_EQ(value_text("GetSnap()"), "1");  // created again on use
}

// The type code picks the conversion, not the type held by the variant: a plain integer 1 is
// unsupported under the codes listed below.
TEST(FieldValue, TypeCodesDecideTheMacroValue) {
  double x = 0;
  std::string s;
  EXPECT_EQ(mac_field_value(11, plat::Variant::from_bool(true), &x, &s), MAC_FIELD_NUMBER);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(mac_field_value(3, plat::Variant::from_i4(-4), &x, &s), MAC_FIELD_NUMBER);
  EXPECT_EQ(x, -4);
  EXPECT_EQ(mac_field_value(131, plat::Variant::from_utf8("2.25"), &x, &s), MAC_FIELD_NUMBER);
  EXPECT_EQ(x, 2.25);
  // A date counts days, with the time as the fraction: 36526.5 is noon on 1 January 2000.
  EXPECT_EQ(mac_field_value(7, plat::Variant::from_date(36526.5), &x, &s), MAC_FIELD_TEXT);
  EXPECT_EQ(s, "01.01.2000 12:00:00");
  EXPECT_EQ(mac_field_value(202, plat::Variant::from_utf8("\xD0\xB4\xD0\xB0"), &x, &s), MAC_FIELD_TEXT);
  EXPECT_EQ(s, "\xE4\xE0");  // Windows-1251
  for (int code : {0, 9, 10, 12, 13, 64, 128, 132, 136, 138, 139, 204, 205, -1})
    EXPECT_EQ(mac_field_value(code, plat::Variant::from_i4(1), &x, &s), MAC_FIELD_UNSUPPORTED) << code;
  EXPECT_EQ(mac_field_value(3, plat::Variant::null(), &x, &s), MAC_FIELD_NULL);
  EXPECT_EQ(mac_field_value(3, plat::Variant::from_utf8("x"), &x, &s), MAC_FIELD_BAD_VALUE);
  // A text of 256 characters is refused rather than cut; 255 still passes.
  EXPECT_EQ(mac_field_value(202, plat::Variant::from_utf8(std::string(256, 'a')), &x, &s), MAC_FIELD_BAD_VALUE);
  EXPECT_EQ(mac_field_value(202, plat::Variant::from_utf8(std::string(255, 'a')), &x, &s), MAC_FIELD_TEXT);
}

// T: 5 fields (A long, B text, C double, D bit, E date) of 10 records, A = 1..10;
// U: one binary field. The recordsets of both are held as the macro's rs and ru.
class RecordsetArraysTest : public NumberBuiltinsTest {
 protected:
  void SetUp() override {
    NumberBuiltinsTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only, so this one has to
    // ask before going on.
    if (HasFatalFailure()) return;
    ASSERT_EQ(dbb_load_ado_library(), 1);
    const std::string path = folder_.str() + "t.mdb";
    std::fclose(std::fopen(path.c_str(), "wb"));
    db_ = adb_connect(("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path).c_str());
    ASSERT_NE(db_, nullptr);
    ASSERT_TRUE(adb_modify(db_, "CREATE TABLE T (A LONG, B TEXT(20), C DOUBLE, D BIT, E DATETIME)"));
    // Row 4 becomes (4, 'r4', 4.5, FALSE, #2000-01-05#). The i % 9 + 1 keeps the day to one digit:
    // record 9 gets day 1.
    for (int i = 1; i <= 10; ++i) {
      const std::string row = "INSERT INTO T VALUES (" + std::to_string(i) + ", 'r" + std::to_string(i) + "', " +
                              std::to_string(i) + ".5, " + (i % 2 ? "TRUE" : "FALSE") + ", #2000-01-0" +
                              std::to_string(i % 9 + 1) + "#)";
      ASSERT_TRUE(adb_modify(db_, row.c_str())) << row;
    }
    ASSERT_TRUE(adb_modify(db_, "CREATE TABLE U (X LONGBINARY)"));
    ASSERT_TRUE(adb_modify(db_, "INSERT INTO U VALUES (NULL)"));
    hold("rs", "SELECT * FROM T ORDER BY A");
    hold("ru", "SELECT * FROM U");
  }
  void TearDown() override {
    // The order matters: the handles close their recordsets first, then the connection goes, then
    // the ADO library.
    mac_close_handles();
    if (db_) adb_disconnect(db_);
    dbb_unload_ado_library();
    NumberBuiltinsTest::TearDown();
  }
  void hold(const char* name, const char* sql) {
    CADORecordset* rs = adb_execute(db_, sql);
    ASSERT_NE(rs, nullptr) << sql;
    const double h = mac_handle_open(MAC_HANDLE_RECORDSET, rs,
                                     [](void* o) { adb_rs_close(static_cast<CADORecordset*>(o)); });
    ASSERT_TRUE(mac_store_value(mac_lookup_var(name, 0, 0), MAC_NUMBER, &h));
  }

  ordel_test::TempFolder folder_{"number_builtins_db"};
  CADODataBase* db_ = nullptr;
};

// Rows of m take fields, counted from 0, and columns take records, counted from 1. What does not
// fit is cut, so five fields of ten records fill 3 * 2 = 6 cells. A field outside 0 to 4, a first
// record outside 1 to 10 or a reversed range copies nothing and gives 0, as does a number that is
// no open handle.
TEST_F(RecordsetArraysTest, TableToArrayCopiesFieldsDownAndRecordsAcross) {
  ASSERT_TRUE(mac_define_array("m", 3, 2));
  EXPECT_EQ(value_text("TableToArray(rs,m,0,4)"), "6");  // 3 of 5 fields, 2 of 10 records
  EXPECT_EQ(value_text("m[1,1]"), "1");
  EXPECT_EQ(value_text("m[1,2]"), "2");
  EXPECT_EQ(value_text("m[2,2]"), "r2");
  EXPECT_EQ(value_text("m[3,1]"), "1.5");
  EXPECT_EQ(value_text("TableToArray(rs,m,3,4,4,9)"), "4");  // fields D, E of records 4 and 5
  EXPECT_EQ(value_text("m[1,1]"), "0");                      // false
  EXPECT_EQ(value_text("m[1,2]"), "1");                      // true reads 1
  EXPECT_EQ(value_text("m[2,1]"), "05.01.2000");             // a date as text
  EXPECT_EQ(value_text("TableToArray(rs,m,0,0,9)"), "2");
  EXPECT_EQ(value_text("TableToArray(rs,m,1,1,1,2,99)"), "2");  // seven arguments: as four
  const char* nothing[] = {"TableToArray(rs,m,0,4,11)", "TableToArray(rs,m,0,4,0,2)", "TableToArray(rs,m,0,4,3,2)",
                           "TableToArray(rs,m,-1,2)",   "TableToArray(rs,m,0,5)",     "TableToArray(rs,m,2,1)",
                           "TableToArray(12345,m,0,1)", "TableToArray(0,m,0,1)"};
  for (const char* e : nothing) EXPECT_EQ(value_text(e), "0") << e;
  ASSERT_TRUE(mac_define_array("v", 5, 0));
  EXPECT_EQ(value_text("TableToArray(rs,v,0,4)"), "0");  // no columns: no records
  EXPECT_EQ(value_text("TableToArray(ru,m,0,0)"), "<error 8>");
  EXPECT_STREQ(app_state.mac_error_detail, "TableToArray");
}

// One number after the array is a count from the first record; two are the first and last record,
// so 9,10 puts record 9 into v[1]. A last record of 11 gives 0, not a shortened copy, but an
// unknown field name is an error.
TEST_F(RecordsetArraysTest, FieldToArrayByPositionOrName) {
  ASSERT_TRUE(mac_define_array("v", 4, 0));
  EXPECT_EQ(value_text("FieldToArray(rs,\"B\",v)"), "4");  // cut to the array
  EXPECT_EQ(value_text("v[4]"), "r4");
  EXPECT_EQ(value_text("FieldToArray(rs,0,v,2)"), "2");
  EXPECT_EQ(value_text("v[2]"), "2");
  EXPECT_EQ(value_text("v[3]"), "r3");  // kept
  EXPECT_EQ(value_text("FieldToArray(rs,0,v,9,10)"), "2");
  EXPECT_EQ(value_text("v[1]"), "9");
  EXPECT_EQ(value_text("FieldToArray(rs,0,v,9,11)"), "0");
  EXPECT_EQ(value_text("FieldToArray(rs,\"Z\",v)"), "<error 8>");
  EXPECT_STREQ(app_state.mac_error_detail, "FieldToArray");
  EXPECT_EQ(value_text("FieldToArray(rs,v,v)"), "<error 8>");
}

// A single number after the array is a count of fields, while two are positions from 0: 2,3 means
// C and D, so v[1] becomes 5.5 for record 5. Asking for 6 fields of 5 gives 0.
TEST_F(RecordsetArraysTest, RecToArrayCopiesOneRecord) {
  ASSERT_TRUE(mac_define_array("v", 5, 0));
  EXPECT_EQ(value_text("RecToArray(rs,3,v)"), "5");
  EXPECT_EQ(value_text("v[2]"), "r3");
  EXPECT_EQ(value_text("v[4]"), "1");
  EXPECT_EQ(value_text("RecToArray(rs,4,v,2)"), "2");  // the first two fields
  EXPECT_EQ(value_text("v[2]"), "r4");
  EXPECT_EQ(value_text("v[3]"), "3.5");                // kept
  EXPECT_EQ(value_text("RecToArray(rs,5,v,2,3)"), "2");
  EXPECT_EQ(value_text("v[1]"), "5.5");
  const char* nothing[] = {"RecToArray(rs,5,v,3,5)", "RecToArray(rs,5,v,6)", "RecToArray(rs,5,v,3,2)",
                           "RecToArray(rs,11,v)", "RecToArray(7,1,v)"};
  for (const char* e : nothing) EXPECT_EQ(value_text(e), "0") << e;
  EXPECT_EQ(value_text("RecToArray(ru,1,v)"), "<error 8>");
  EXPECT_STREQ(app_state.mac_error_detail, "RecToArray");
}

}  // namespace
