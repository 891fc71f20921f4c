// The fixing tables read from dBase tables written on the spot beside a
// stand-in catalogue: what is loaded and looked up, what is reported, and the
// names that never reach a statement.
#include "furniture/panels/fixing_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/model/dbf_out.h"
#include "furniture/model/ust_furn.h"
#include "furniture/tests/placement_fixture.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "platform/text/numfmt.h"
#include "testing/temp_folder.h"

namespace {

using Fields = std::vector<DbfOutField>;
using Rows = std::vector<std::vector<std::string>>;

const Fields kFix = {{"HFID", 'N', 8, 0}, {"HFNAME", 'C', 20, 0}, {"HFIDH", 'N', 8, 0}, {"HFX", 'N', 10, 2},
                     {"HFY", 'N', 10, 2}, {"HFZ", 'N', 10, 2},    {"HFB", 'N', 8, 0},   {"HFC", 'N', 8, 0},
                     {"HFD", 'N', 8, 0},  {"HFE", 'N', 8, 0}};
const Fields kHole = {{"HLID", 'N', 8, 0},  {"HLNAME", 'C', 20, 0}, {"HLD1", 'N', 10, 2},  {"HLH1", 'N', 10, 2},
                      {"HLD2", 'N', 10, 2}, {"HLH2", 'N', 10, 2},   {"HLKY", 'N', 10, 2},  {"HLY", 'N', 10, 2},
                      {"HLKZ", 'N', 10, 2}, {"HLZ", 'N', 10, 2},    {"HLALF", 'N', 10, 2}, {"HLFIX", 'N', 8, 0}};
// HOMARG stands at index 7. The missing-column test erases it by that index, so a column added or
// moved before it means changing that test too.
const Fields kOrder = {{"HOID", 'N', 8, 0},     {"HONAME", 'C', 20, 0},   {"HOTYPE", 'N', 4, 0},
                       {"HOLLEFT", 'N', 10, 2}, {"HOLRIGHT", 'N', 10, 2}, {"HOLSTEP", 'N', 10, 2},
                       {"HONUMB", 'N', 10, 2},  {"HOMARG", 'N', 6, 0},    {"HOTABLE", 'C', 20, 0}};
const Fields kPrice = {{"COD", 'N', 8, 0}, {"MATNAME", 'C', 30, 0}, {"S3", 'C', 30, 0}};
// A row gives a kind its name only when PARID is -19; VALUE is then the kind's HFID and TVALUE the
// name.
const Fields kParam = {{"PARID", 'N', 8, 0}, {"VALUE", 'N', 8, 0}, {"TVALUE", 'C', 30, 0}};

// Builds the layout of a position table: two leading columns and six groups of four, 26 in all.
// position_row pads to the same 26, so the two must change together.
Fields position_fields() {
  static const char* const names[] = {"NOTV1", "X1", "Y1", "Z1", "NOTV2", "X2", "Y2", "Z2", "NOTV3", "X3", "Y3", "Z3",
                                      "NOTV4", "X4", "Y4", "Z4", "NOTV5", "X5", "Y5", "Z5", "NOTV6", "X6", "Y6", "Z6"};
  Fields f = {{"TLENGTH", 'N', 10, 2}, {"KOTV", 'N', 4, 0}};
  for (const char* n : names) f.push_back({n, 'N', 10, 2});
  return f;
}

// A position row: the length, the count and up to six (hole, x, y, z).
std::vector<std::string> position_row(double length, int kotv, const std::vector<std::vector<double>>& at) {
  // Cells are text in column order, because table() takes strings and turns the numeric ones back
  // into numbers.
  std::vector<std::string> row = {plat::c_format("%g", length), std::to_string(kotv)};
  for (const auto& p : at)
    for (double v : p) row.push_back(plat::c_format("%g", v));
  // Unused positions become zeros. One position gives 2 + 4 = 6 cells and 20 zeros are added; a
  // group as short as {2} fills NOTV1 alone and leaves its coordinates zero.
  row.resize(26, "0");
  return row;
}

// Each test writes its own dBase files into a temporary folder, points the global catalogue at
// that folder and then loads. SetUp and TearDown leave the globals as they were found, so tests
// can run in any order.
class FixingTablesTest : public ::testing::Test {
 protected:
  // The expected messages are built from the same language resources as the real ones, so without
  // them the comparisons would mean nothing.
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    text_init_tables();
    // Remembers whether this fixture loaded the library, so that TearDown does not unload one that
    // was already in use.
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    // The global pointer is kept before it is aimed at the member catalogue_, which dies with the
    // fixture.
    kept_catalogue_ = catmem_catalogue;
    // The tables are looked for beside this file: the loaded folder is later compared with
    // folder_.str(), the path without "Kitchen.ptl".
    catalogue_.text3 = folder_.str() + "Kitchen.ptl";
    catalogue_.base_name = "Kitchen";  // cut to "Kitc"
    catmem_catalogue = &catalogue_;
    // Tables left by an earlier test would otherwise answer the lookups of this one.
    FreeFixingTables(0);
  }
  void TearDown() override {
    FreeFixingTables(0);
    // The pointer must leave catalogue_ before the fixture is destroyed, or it would dangle into
    // the next test.
    catmem_catalogue = kept_catalogue_;
    if (bound_here_) dbb_unload_ado_library();
  }

  // Writes one table: create the file, then blank, fill and store the record for every row, and
  // finish. An ASSERT in here leaves only this helper, so the calling test goes on.
  void table(const std::string& name, const Fields& fields, const Rows& rows) {
    const std::string path = folder_.str() + name + ".dbf";
    RCD t{};
    ASSERT_EQ(dbf_out_create(&t, path.c_str(), fields.data(), int(fields.size())), 1);
    for (const auto& values : rows) {
      // The record is one buffer used for all rows; without blanking, a short row would keep cells
      // of the row before it.
      rcd_blank(&t);
      const DbfOutRow row{&t};
      for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i) {
        // Only character columns may be given "". A numeric cell goes through std::stod, which
        // throws on empty text, so it needs at least "0".
        if (fields[i].type == 'C')
          row.text(fields[i].name, values[i]);
        else
          row.number(fields[i].name, std::stod(values[i]));
      }
      ASSERT_TRUE(rcd_update(&t));
    }
    ASSERT_EQ(dbf_out_finish(&t, path.c_str(), true), 1);
  }

  // Two kinds with names (10 of two elements, 20 of one), a kind 30 without a
  // name row, holes out of order with a material, and two orders.
  void catalogue(const std::string& code = "Kitc", const Rows& more_orders = {}) {
    // The rows are written out of order on purpose, 20 before 10 and element 2 before element 1,
    // so that a sorted result cannot come from the file order.
    table("HLFIX", kFix,
          {{"20", "", "2", "5", "0", "0", "101", "0", "0", "0"},
           {"10", "", "2", "0", "8", "12.5", "100", "1", "2", "3"},
           {"10", "", "1", "0", "0", "0", "100", "0", "0", "0"},
           {"30", "", "1", "0", "0", "0", "100", "0", "0", "0"}});
    // Hole 1 carries 500 in HLFIX, the COD of the only price row, and so gets its material; hole 2
    // carries 0 and gets none. The row with id 0 checks that such rows are skipped.
    table("HLHOLE", kHole,
          {{"2", "", "5", "12", "0", "0", "0.5", "0", "0", "-9", "90", "0"},
           {"1", "", "15", "13", "8", "30", "0", "0", "1", "2", "0", "500"},
           {"0", "", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0"}});
    Rows orders = {{"101", "", "2", "40", "40", "32", "250", "0", ""},
                   {"100", "", "1", "40", "40", "32", "4", "10", ""},
                   {"0", "", "1", "0", "0", "0", "0", "0", ""}};
    // Extra orders follow the row with id 0, so that row must be skipped and not taken for the end
    // of the table.
    orders.insert(orders.end(), more_orders.begin(), more_orders.end());
    table("HLORDER", kOrder, orders);
    // The price tables carry the code in their file names, while the three HL tables have fixed
    // names. A test can therefore change the code alone.
    table("PTM_" + code, kPrice, {{"500", "Evro", "evro.j7"}});
    // Kind 30 appears only under -5, which is why its row in HLFIX finds no name and is dropped.
    table("PTS_" + code, kParam, {{"-19", "10", "Конфирмат"}, {"-19", "20", "Шкант"}, {"-5", "30", "Прочее"}});
  }

  // The texts used here: 0 names an order without a table name, 1 an order and the file it could
  // not use, 2 is the closing line of a failed load, 4 a bad position count.
  static std::string field(int n) { return txt_res_field(29474, n); }
  // Whether a line of the message window holds the text.
  static bool said(const std::string& part) {
    const auto& l = test_capture::lines();
    return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  }

  // Declared first and so destroyed last: the folder outlives the other members.
  ordel_test::TempFolder folder_{"fixing_tables"};
  R3_LL catalogue_;
  R3_LL* kept_catalogue_ = nullptr;
  bool bound_here_ = false;
  test_capture::Capture capture_;
};

TEST_F(FixingTablesTest, TablesLoadJoinedSortedAndAnswerTheLookups) {
  catalogue();
  ASSERT_EQ(LoadFixingTables(), 1);
  ASSERT_EQ(FixingTablesLoaded(), 1);
  EXPECT_TRUE(test_capture::lines().empty());
  const FixingTables& t = *fixing_tables();
  EXPECT_EQ(t.folder, folder_.str());

  // Kind 30 has no name row of parameter -19: dropped. By HFID, then HFIDH.
  ASSERT_EQ(t.fixes.size(), 3u);
  // Four rows were written as 20/2, 10/2, 10/1, 30/1. Dropping 30 and sorting gives 10/1, 10/2,
  // 20/2.
  EXPECT_EQ(t.fixes[0].HFID, 10);
  EXPECT_EQ(t.fixes[0].HFIDH, 1);
  EXPECT_EQ(t.fixes[1].HFIDH, 2);
  EXPECT_DOUBLE_EQ(t.fixes[1].HFZ, 12.5);
  EXPECT_EQ(t.fixes[1].HFE, 3);
  EXPECT_EQ(t.fixes[1].name, "Конфирмат");
  EXPECT_EQ(t.fixes[2].name, "Шкант");

  // Rows with id 0 are not loaded; holes by id, with the price table's columns.
  ASSERT_EQ(t.holes.size(), 2u);
  EXPECT_EQ(t.holes[0].HLID, 1);
  EXPECT_EQ(t.holes[0].material_name, "Evro");
  EXPECT_EQ(t.holes[0].model_file, "evro.j7");
  EXPECT_DOUBLE_EQ(t.holes[0].HLH2, 30);
  // A hole without a matching price row is still loaded, with an empty material name.
  EXPECT_EQ(t.holes[1].material_name, "");
  EXPECT_DOUBLE_EQ(t.holes[1].HLAlf, 90);
  ASSERT_EQ(t.orders.size(), 2u);
  EXPECT_EQ(t.orders[0].HOID, 100);
  EXPECT_EQ(t.orders[0].HOMarg, 10);
  // Orders 100 and 101 are of types 1 and 2; position rows come only with orders of type 3.
  EXPECT_TRUE(t.tables.empty());

  // Starts with other text to show that success overwrites it. The failed lookup of kind 30 must
  // then clear "Шкант", so a caller never sees the name of an earlier kind.
  std::string name = "old";
  EXPECT_EQ(FixingKindName(20, &name), 1);
  EXPECT_EQ(name, "Шкант");
  EXPECT_EQ(FixingKindName(30, &name), 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(FixingKindName(0, &name), 0);
  // Three fixes make two kinds, because the two elements of kind 10 count once.
  const std::vector<FIXING_KIND> kinds = FixingKindList();
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0].kind, 10);
  EXPECT_EQ(kinds[1].name, "Шкант");
  ASSERT_NE(FixingHoleById(2), nullptr);
  EXPECT_DOUBLE_EQ(FixingHoleById(2)->HLKY, 0.5);
  EXPECT_EQ(FixingHoleById(3), nullptr);
  ASSERT_NE(FixingOrderById(101), nullptr);
  EXPECT_EQ(FixingOrderById(101)->HOType, 2);
  EXPECT_EQ(FixingOrderById(0), nullptr);

  // From here fixing_tables() is null, so the reference t must not be read any more. The lookups
  // still have to answer 0 or null without tables.
  FreeFixingTables(0);
  EXPECT_EQ(fixing_tables(), nullptr);
  EXPECT_EQ(FixingKindName(10, &name), 0);
  EXPECT_EQ(FixingHoleById(1), nullptr);

  // A six-character code names the same price tables: its first four characters.
  catalogue_.base_name = "Kitche";
  EXPECT_EQ(LoadFixingTables(), 1);
  ASSERT_NE(fixing_tables(), nullptr);
  EXPECT_EQ(fixing_tables()->holes[0].material_name, "Evro");
  EXPECT_TRUE(test_capture::lines().empty());
}

// Every case writes the full catalogue, takes something away and loads. Having none of the three
// HL tables is a silent success; once HLFIX is there, a missing companion is a failure that gets
// reported. No case leaves tables behind.
TEST_F(FixingTablesTest, MissingTablesAndColumnsAreReportedAndLeaveNoTables) {
  struct Case {
    const char* what;
    std::vector<std::string> remove;  // files taken away after writing the catalogue
    bool drop_column;                 // HLORDER written without HOMARG
    int result;
    std::string said;  // a part of a line; empty: nothing at all is said
    // Zero means that no message number is checked, as in the column case, whose expected text is
    // already the complete message.
    int text = 0;      // the message whose text that line holds too
  } cases[] = {
      {"no main table", {"HLFIX", "HLHOLE", "HLORDER"}, false, 1, ""},
      {"no main table, no price tables", {"HLFIX", "HLHOLE", "HLORDER", "PTM_Kitc", "PTS_Kitc"}, false, 1, ""},
      {"no holes", {"HLHOLE"}, false, 0, folder_.str() + "HLHOLE.dbf", 13007},
      {"only fixes", {"HLHOLE", "HLORDER"}, false, 0, folder_.str() + "HLHOLE.dbf", 13007},
      {"no parameter table", {"PTS_Kitc"}, false, 0, folder_.str() + "PTS_Kitc.dbf", 13007},
      {"no column",
       {},
       true,
       0,
       plat::c_format(txt_res_field(29459, 1), (folder_.str() + "HLORDER.dbf").c_str(), "HOMarg")},
  };
  for (const Case& c : cases) {
    test_capture::lines().clear();
    // The folder is emptied first, so a file removed or rewritten by the previous case cannot
    // affect this one.
    std::filesystem::remove_all(folder_.path());
    std::filesystem::create_directories(folder_.path());
    catalogue();
    if (c.drop_column) {
      // Replaces the table catalogue() has just written. Erasing index 7 leaves eight columns, and
      // the row below has eight cells to match.
      Fields f = kOrder;
      f.erase(f.begin() + 7);
      table("HLORDER", f, {{"100", "", "1", "40", "40", "32", "4", ""}});
    }
    for (const std::string& r : c.remove) std::filesystem::remove(folder_.str() + r + ".dbf");
    EXPECT_EQ(LoadFixingTables(), c.result) << c.what;
    EXPECT_EQ(fixing_tables(), nullptr) << c.what;
    if (c.said.empty()) {
      EXPECT_TRUE(test_capture::lines().empty()) << c.what;
    } else {
      EXPECT_TRUE(said(c.said)) << c.what;
      const auto& l = test_capture::lines();
      // said() alone would accept the path and the message text in two different lines; here one
      // line must hold both.
      if (c.text) {
        EXPECT_TRUE(std::any_of(l.begin(), l.end(), [&](const std::string& s) {
          return s.find(c.said) != std::string::npos && s.find(txt_load(c.text)) != std::string::npos;
        })) << c.what;
      }
      // Must stop the test when nothing was said, since back() on an empty vector is undefined.
      ASSERT_FALSE(test_capture::lines().empty());
      // A failed load ends with the closing line, after the line that gives the cause.
      EXPECT_EQ(test_capture::lines().back(), field(2)) << c.what;
    }
  }
}

TEST_F(FixingTablesTest, ACodeOrTableNameOutsideLettersDigitsAndUnderscoreNeverReachesAStatement) {
  // The files are there under those names: the names are refused, not missed.
  catalogue_.base_name = "a;b";
  // The code has three characters, so it is not shortened and the semicolon reaches the name
  // check.
  catalogue("a;b");
  EXPECT_EQ(LoadFixingTables(), 0);
  EXPECT_EQ(fixing_tables(), nullptr);
  EXPECT_TRUE(said(folder_.str() + "PTM_a;b.dbf"));

  // Lines of the refused code must not satisfy the checks that follow.
  test_capture::lines().clear();
  catalogue_.base_name = "Kitc";
  catalogue("Kitc",
            {{"102", "", "3", "0", "0", "0", "0", "0", "P1 or 1=1"}, {"103", "", "3", "0", "0", "0", "0", "0", "P2"}});
  // Only P2 gets a file. It shows that the order after a refused one still receives its table.
  table("P2", position_fields(), {position_row(300, 1, {{1, 5, 6, 7}})});
  // A refused price table name fails the whole load, but a refused position table name costs only
  // its own order.
  EXPECT_EQ(LoadFixingTables(), 1);
  EXPECT_TRUE(said(plat::c_format(field(1).c_str(), 102, (folder_.str() + "P1 or 1=1.dbf").c_str())));
  EXPECT_EQ(FixingOrderById(102)->table_number, 0);
  // The refused name used up no number: order 103 gets 1, not 2.
  EXPECT_EQ(FixingOrderById(103)->table_number, 1);
}

// Orders are written as 103, 102, 104 and numbered after sorting by HOID, so POS_A of order 102
// becomes table 1 and POS_B table 2. A number ties an order to its rows in the shared tables
// array.
TEST_F(FixingTablesTest, TypeThreeOrdersGetTheirPositionTablesNumberedInOrder) {
  catalogue("Kitc", {{"103", "", "3", "0", "0", "0", "0", "0", "POS_B"},
                     {"102", "", "3", "0", "0", "0", "0", "0", "POS_A"},
                     {"104", "", "3", "0", "0", "0", "0", "0", ""}});
  table("POS_A", position_fields(),
        {position_row(800, 2, {{1, 30, 0, 0}, {2, 770, 0, 0}}), position_row(400, 1, {{1, 200, 0, 9}})});
  // Six positions is the largest count allowed. The sixth fills the last columns of the layout,
  // which Z[5] = 6 checks below.
  table("POS_B", position_fields(),
        {position_row(100, 6, {{1, 1, 2, 3}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {2, 4, 5, 6}})});
  EXPECT_EQ(LoadFixingTables(), 1);
  // The order without a table name is named; the others load.
  EXPECT_TRUE(said(plat::c_format(field(0).c_str(), 104)));
  EXPECT_EQ(FixingOrderById(102)->table_number, 1);  // orders by HOID: 102 first
  EXPECT_EQ(FixingOrderById(103)->table_number, 2);
  EXPECT_EQ(FixingOrderById(104)->table_number, 0);
  // Two rows of POS_A and one of POS_B lie in the one array.
  ASSERT_EQ(fixing_tables()->tables.size(), 3u);

  const auto a = FixingTableRows(1);
  ASSERT_EQ(a.size(), 2u);
  // Rows come sorted by TLENGTH: 800 was written first, yet 400 is first here.
  EXPECT_DOUBLE_EQ(a[0].TLength, 400);
  EXPECT_EQ(a[0].KOTV, 1);
  EXPECT_DOUBLE_EQ(a[0].Z[0], 9);
  EXPECT_EQ(a[1].NOTV[1], 2);
  EXPECT_DOUBLE_EQ(a[1].X[1], 770);
  const auto b = FixingTableRows(2);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].KOTV, 6);
  EXPECT_EQ(b[0].NOTV[5], 2);
  EXPECT_DOUBLE_EQ(b[0].Z[5], 6);
  // Number 3 was never given out, and 0 is what an order without a table holds; both give an empty
  // list, not an error.
  EXPECT_TRUE(FixingTableRows(3).empty());
  EXPECT_TRUE(FixingTableRows(0).empty());
}

// The second row of POS_A has a count of 8. Reading stops there, POS_B is not read, and the load
// returns 0 while the tables already loaded stay available.
TEST_F(FixingTablesTest, APositionCountOutsideOneToSixEndsThePositionTables) {
  catalogue("Kitc",
            {{"102", "", "3", "0", "0", "0", "0", "0", "POS_A"}, {"103", "", "3", "0", "0", "0", "0", "0", "POS_B"}});
  table("POS_A", position_fields(),
        {position_row(100, 1, {{1, 10, 0, 0}}), position_row(200, 8, {{1, 20, 0, 0}}), position_row(300, 1, {{2}})});
  table("POS_B", position_fields(), {position_row(100, 1, {{1, 10, 0, 0}})});
  EXPECT_EQ(LoadFixingTables(), 0);
  const auto& lines = test_capture::lines();
  // Exactly two lines: the bad count and the closing line. Nothing is said about POS_B, as reading
  // never got that far.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], plat::c_format(field(4).c_str(), "POS_A", 200.0, 8));
  EXPECT_EQ(lines[1], field(2));
  // The main arrays stay; neither order has a table, the rows read before stay.
  ASSERT_NE(fixing_tables(), nullptr);
  EXPECT_EQ(FixingOrderById(102)->table_number, 0);
  EXPECT_EQ(FixingOrderById(103)->table_number, 0);
  const auto& rows = fixing_tables()->tables;
  // All three rows of POS_A have a place in the array and none of POS_B, so the size alone does
  // not tell how many rows were filled.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].table_number, 1);
  EXPECT_DOUBLE_EQ(rows[0].X[0], 10);
  // The row after the bad one was written with length 300 and one position, but it was not filled
  // and keeps its zeros.
  EXPECT_EQ(rows[2].table_number, 0);
  EXPECT_EQ(rows[2].KOTV, 0);
}

TEST_F(FixingTablesTest, FreeingTheModelsKeepsTheTables) {
  catalogue();
  ASSERT_EQ(LoadFixingTables(), 1);
  // The lookup returns a pointer into the loaded tables, so a model set through it stays with the
  // hole.
  FixingHoleById(1)->loaded_model = obj_alloc(OT_GROUP);
  // Argument 1 drops the loaded models and keeps the tables; 0 drops everything.
  FreeFixingTables(1);
  ASSERT_NE(fixing_tables(), nullptr);
  EXPECT_EQ(FixingHoleById(1)->loaded_model, nullptr);
  EXPECT_EQ(fixing_tables()->fixes.size(), 3u);
  // A model is attached again so that the full release also runs with one in place.
  FixingHoleById(2)->loaded_model = obj_alloc(OT_GROUP);
  FreeFixingTables(0);
  EXPECT_EQ(fixing_tables(), nullptr);
}

TEST_F(FixingTablesTest, AFailedLoadLeavesTheCatalogueConnectionOpen) {
  // Restores both global tables in its destructor, which runs even when an ASSERT leaves the test
  // early. It must be created before the install call, or it would save the changed hooks.
  struct Kept {
    OBDB_FUNCS funcs = OBdbFunc;
    CATALOGUE_SEAMS seams = catalogue_seams;
    ~Kept() { OBdbFunc = funcs, catalogue_seams = seams; }
  } kept;
  catalogue();
  std::filesystem::remove(folder_.str() + "HLORDER.dbf");
  fixing_tables_install();
  OBdbFunc = catmem_table();
  // Starts at a value other than the expected 0, so the check below proves that the handle was
  // written.
  std::uint32_t handle = 7;
  // The session opens although loading failed: the fault is reported, yet the catalogue stays
  // usable without fixings.
  EXPECT_EQ(DbBridgeSessionBegin(&handle), 1);
  EXPECT_EQ(handle, 0u);  // the memory back end's connection
  EXPECT_TRUE(said(folder_.str() + "HLORDER.dbf"));
  EXPECT_EQ(FixingTablesLoaded(), 0);
  EXPECT_EQ(DbBridgeSessionEnd(handle), 1);

  // Loaded with the connection, freed at its end.
  catalogue();
  EXPECT_EQ(DbBridgeSessionBegin(&handle), 1);
  EXPECT_EQ(FixingTablesLoaded(), 1);
  EXPECT_EQ(DbBridgeSessionEnd(handle), 1);
  EXPECT_EQ(FixingTablesLoaded(), 0);
  fixing_tables_uninstall();
}

// The comparison goes price, zone, length, then type, and the first difference decides: price 6
// against 7 gives -1 even though zone 9 is above 3.
TEST_F(FixingTablesTest, HingeFittingKeysOrderByPriceZoneLengthAndDirection) {
  // This row covers lengths from 300 to 600. Both limits sit slightly higher in practice: 300.05
  // is still below the range and 300.15 inside, 600.05 still inside and 600.15 above.
  const _HINGE_USTFURN row{7, 3, 300, 600, 0, 0, 0, 2};
  struct Case {
    int price, zone;
    double length;
    int type, expected;
  } cases[] = {
      {6, 9, 500, 2, -1},   {8, 0, 500, 2, 1},    {7, 2, 500, 2, -1},   {7, 4, 500, 2, 1},  {7, 3, 300.05, 2, -1},
      {7, 3, 300.15, 2, 0}, {7, 3, 600.05, 2, 0}, {7, 3, 600.15, 2, 1}, {7, 3, 500, 1, -1}, {7, 3, 500, 3, 1},
  };
  for (const Case& c : cases) {
    const _HINGE_USTFURN key{c.price, c.zone, c.length, 0, 0, 0, 0, c.type};
    EXPECT_EQ(CompareHingeFitting(key, row), c.expected)
        << c.price << " " << c.zone << " " << c.length << " " << c.type;
  }
  // Type 0 in the row matches any type of the key, here 5.
  const _HINGE_USTFURN any{7, 3, 300, 600, 0, 0, 0, 0};
  EXPECT_EQ(CompareHingeFitting({7, 3, 500, 0, 0, 0, 0, 5}, any), 0);
}

// Carriers (unit code "2D") and the other parts the hinge walk meets.
class HingeWalkTest : public place_test::PlacementTest {};

TEST_F(HingeWalkTest, OnlyTheRememberedCarrierIsForgotten) {
  // All three objects have the same shape, so only identity and unit code can decide the outcome.
  ENT_HEADER* carrier = in_scene(cabinet({0, 0, 0}, {100, 10, 10}, -1));
  text(carrier, FA_UnitCode, "2D");
  ENT_HEADER* other = in_scene(cabinet({0, 0, 0}, {100, 10, 10}, -1));
  text(other, FA_UnitCode, "2D");
  ENT_HEADER* zone = in_scene(cabinet({0, 0, 0}, {100, 10, 10}, -1));
  text(zone, FA_UnitCode, "50");
  struct Case {
    ENT_HEADER* remembered;
    ENT_HEADER* met;
    ENT_HEADER* after;
  } cases[] = {{carrier, carrier, nullptr}, {carrier, other, carrier}, {zone, zone, zone}};
  // user[0] holds the remembered object as an integer. It is cleared only when the object met is
  // that very one and its code is "2D"; the zone with "50" stays remembered even when met itself.
  for (const Case& c : cases) {
    OMOD_WALK walk{};
    walk.user[0] = reinterpret_cast<std::intptr_t>(c.remembered);
    EXPECT_EQ(ForgetHingeObject(c.met, &walk), 1);
    EXPECT_EQ(reinterpret_cast<ENT_HEADER*>(walk.user[0]), c.after);
  }
}

}  // namespace
