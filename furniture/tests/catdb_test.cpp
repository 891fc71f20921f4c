// The catalogue-database back end on a copy of the demo catalogue that the
// build puts into the main database; every answer is checked against the
// same rows read with the SQLite C API.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/tests/test_env.h"
#include "core/text/helpers.h"
#include "core/text/textutil.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catdb.h"
#include "furniture/options/options_db.h"
#include "furniture/protocol/protocol.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/request_block.h"
#include "platform/files/paths.h"
#include "testing/temp_folder.h"

namespace {

using Row = std::vector<std::string>;

// Only the GUID is filled in and kind stays 0, which suffices here because the database back end
// compares ids by GUID.
OID oid(const char* text) {
  OID id{};
  guid_from_text(&id.guid, text);
  return id;
}
std::string text_of(const OID& id) {
  char t[GUID_TEXT_LENGTH + 1];
  guid_to_text(t, &id.guid);
  return t;
}

const char* kM1 = "{A0000000-0000-0000-0000-000000000001}";
const char* kM2 = "{A0000000-0000-0000-0000-000000000002}";
const char* kM3 = "{A0000000-0000-0000-0000-000000000003}";
const char* kM6 = "{A0000000-0000-0000-0000-000000000006}";

// A request block built item by item.
struct Request {
  std::vector<_NumUniPar> nums;
  std::vector<_StrUniPar> strs;
  std::vector<_OidUniPar> oids;
  Request& num(int n, double v) {
    nums.emplace_back();
    unipar_num_init(&nums.back(), 1006, 1, 0, n, v);
    return *this;
  }
  Request& str(int n, const char* v) {
    strs.emplace_back();
    unipar_str_init(&strs.back(), 1006, 1, 0, n, v, 0);
    return *this;
  }
  Request& id(int n, const char* guid) {
    const OID o = oid(guid);
    oids.emplace_back();
    unipar_oid_init(&oids.back(), 1006, 1, 0, n, &o);
    return *this;
  }
};

// Every answer has two independent sources: the back end under test, which works through OBdbFunc
// and the program's database layer, and raw_, a separate read-only connection to the same file
// that supplies the expected rows.
class CatdbTest : public furn_test::MainDbCopy, protected furn_test::RequestBlock {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    // A failed ASSERT inside the base SetUp only returns from that function, so it has to be asked
    // for here before path_ is used.
    if (HasFatalFailure()) return;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The text columns name the database library's collation; the oracle's stand-in ignores ASCII case.
    sqlite3_create_collation(raw_, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
      // SQLite passes lengths and no terminators, so only the common part is compared and the
      // shorter text sorts first: ab against abc gives 2 - 3 = -1.
      const int n = std::min(n1, n2);
      const int c = strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b), static_cast<std::size_t>(n));
      return c ? c : n1 - n2;
    });
    furn_module_state.furn_state = &state_;
    OBdbFunc = catdb_table();
  }
  void TearDown() override {
    // The last answer is released first, and the oracle's connection is closed before the base
    // class takes down the database copy.
    release();
    sqlite3_close(raw_);
    MainDbCopy::TearDown();
    OBdbFunc = OBDB_FUNCS{};
    furn_module_state.furn_state = nullptr;
    // Filters outlive a test, and the filter test expects its first one to get number 101, so the
    // list must be emptied each time.
    material_filter_clear();
    EXPECT_EQ(cat_handle_live(), 0);
  }
  // The oracle: rows as texts.
  std::vector<Row> rows(const std::string& sql) {
    std::vector<Row> out;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw_, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    // The check on s skips the loop when preparing failed, so a bad query gives a reported failure
    // and an empty result.
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      Row r;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        // NULL becomes an empty text. Callers that pass a column to std::stod need it filled,
        // since std::stod throws on an empty text.
        r.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(r);
    }
    sqlite3_finalize(s);
    return out;
  }
  std::string id(int n) { return text_of(answered_oid(n)); }
  bool nothing_answered() const { return !b_.ans_nums && !b_.ans_strs && !b_.ans_oids; }

  sqlite3* raw_ = nullptr;
  ModuleState state_{};
};

TEST_F(CatdbTest, MaterialByIdIsTheRow) {
  for (const Row& m : rows("SELECT MTGuidID, ColorGuidID, ProcGuidID, Name, Art, UnitID, Purpose, Type, TypeParGuidID, "
                           "istypesize, Price FROM MTMaterial")) {
    // Kind 0 looks a material up by the id in item 40. ASSERT stops at the first row that fails,
    // because the checks below read the answer's items.
    ASSERT_EQ(ask(&catdb_material, Request().num(1, 0).id(40, m[0].c_str()), DB_MATERIAL), 1) << m[0];
    EXPECT_EQ(id(1001), m[0]);
    EXPECT_EQ(id(1002), m[1]);
    EXPECT_EQ(id(1003), m[2]);
    EXPECT_EQ(text(1004), m[3]);
    EXPECT_EQ(text(1005), m[4]);
    EXPECT_EQ(num(1006), std::stod(m[5]));
    EXPECT_EQ(num(1007), std::stod(m[6]));
    EXPECT_EQ(num(1008), std::stod(m[7]));
    EXPECT_EQ(id(1009), m[8]);
    EXPECT_EQ(num(1010), 0);
    // The database stores true as -1 or another non-zero value, while the answer carries 1, so
    // both sides are reduced to 0 or 1 before comparing.
    EXPECT_EQ(num(1011), std::stod(m[9]) != 0 ? 1 : 0);  // a Yes/No field keeps -1
    EXPECT_EQ(num(1012), std::stod(m[10]));
  }
  EXPECT_EQ(ask(&catdb_material, Request().num(1, 0).id(40, "{A0000000-0000-0000-0000-000000000077}"), DB_MATERIAL), 0);
  EXPECT_TRUE(nothing_answered());
}

TEST_F(CatdbTest, CategoryListAndNthMaterial) {
  const char* kCategory = "Plity";
  ASSERT_EQ(ask(&catdb_material, Request().num(1, 1).num(2, 0).str(61, kCategory), DB_MATERIAL), 1);
  EXPECT_EQ(id(40), kM1);
  EXPECT_EQ(id(41), "{C0000000-0000-0000-0000-000000000001}");
  // The left join keeps usages whose material does not exist. Such a usage is listed by its GUID,
  // the others as name and article in brackets.
  std::vector<std::string> expected;
  for (const Row& u : rows("SELECT u.MTGuidID, m.Name, m.Art FROM MTUsage u LEFT JOIN MTMaterial m ON m.MTGuidID = "
                           "u.MTGuidID WHERE u.CategoryID = 1 ORDER BY u.rowid"))
    expected.push_back(u[1].empty() ? u[0] : u[1] + " (" + u[2] + ")");
  const DB_NAME_LIST list = names();
  EXPECT_EQ(list.names, expected);
  EXPECT_EQ(list.marks[0], 0);

  // A name holding both quote characters reaches SQL as a bound value.
  ASSERT_EQ(ask(&catdb_material, Request().num(1, 1).num(2, 0).str(61, "Fasad \"Lux\" 'A'"), DB_MATERIAL), 1);
  EXPECT_EQ(names().names, (std::vector<std::string>{"Venge (VG18)"}));
  EXPECT_EQ(ask(&catdb_material, Request().num(1, 1).num(2, 0).str(61, "Pustaya"), DB_MATERIAL), 0);
  EXPECT_TRUE(nothing_answered());

  // Kind 2: n clamped to 1..count; the second usage names no material.
  struct Case {
    // The category has three usages, so 0 is raised to 1 and 99 lowered to 3. Position 2 is within
    // range but names no material, and the call answers 0 instead of moving on to a neighbour.
    int n;
    const char* material;
  } cases[] = {{0, kM1}, {1, kM1}, {3, kM2}, {99, kM2}, {2, nullptr}};
  for (const Case& c : cases) {
    const int r = ask(&catdb_material, Request().num(1, 2).num(2, 0).num(20, c.n).str(61, kCategory), DB_MATERIAL);
    EXPECT_EQ(r, c.material ? 1 : 0) << c.n;
    if (c.material) {
      EXPECT_EQ(id(1001), c.material);
    }
  }
}

TEST_F(CatdbTest, PurposeListMarksAtMostFourAndFollowsTheFilter) {
  // Builds the expected lines from name, article and the D2 value of the type parameters. The text
  // passed in continues the WHERE clause, so a condition has to begin with AND.
  auto list_of = [&](const std::string& where_order) {
    std::vector<std::string> out;
    for (const Row& r : rows("SELECT m.Name, m.Art, t.D2, m.MTGuidID FROM MTMaterial m JOIN MTTypePars t ON "
                             "m.TypeParGuidID = t.GuidID WHERE m.Purpose = 1" + where_order))
      out.push_back(r[0] + " (" + r[1] + "), h=" + text_number_slot(std::stod(r[2]), 0, 3));
    return out;
  };
  // Item 40 is the reference and the ids to be marked start at 41. The request claims seven but
  // supplies five: one is unknown and gets mark 0, and kM2 in fifth place gets no mark at all.
  Request seven = Request().num(1, 3).num(2, 0).num(20, 1).num(21, 7).id(40, kM1);
  seven.id(41, kM3).id(42, kM6).id(43, "{A0000000-0000-0000-0000-000000000099}").id(44, kM1).id(45, kM2);
  ASSERT_EQ(ask(&catdb_material, seven, DB_MATERIAL), 1);
  EXPECT_EQ(b_.ans_num_count, 9);
  const std::vector<std::string> all = list_of(" ORDER BY m.rowid");
  const DB_NAME_LIST list = names();
  EXPECT_EQ(list.names, all);
  EXPECT_EQ(list.marks[0], 3);  // Venge is the third row
  // Marks are 1-based rows of the list, which leaves 0 free to mean not found.
  EXPECT_EQ(list.marks[1], 5);
  EXPECT_EQ(list.marks[2], 0);
  EXPECT_EQ(list.marks[3], 1);
  double unused = 0;
  EXPECT_FALSE(answer_num(&b_, 2011, &unused));

  // A count of 0 in item 21 means no id is to be marked, although item 41 holds one that is in the
  // list.
  ASSERT_EQ(ask(&catdb_material, Request().num(1, 3).num(2, 0).num(20, 1).num(21, 0).id(40, kM1).id(41, kM1),
                DB_MATERIAL),
            1);
  const DB_NAME_LIST none = names();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(none.marks[k], 0);

  // Filter 101: D2 at least the reference's 16, by article.
  EXPECT_EQ(material_filter_add({2, 0, 2, 1, 0, 0}), 101);
  // The filter's number goes into item 2, and the reference in item 40 supplies the value to
  // measure against: kM1 has a D2 of 16, so rows below that drop out.
  ASSERT_EQ(ask(&catdb_material, Request().num(1, 3).num(2, 101).num(20, 1).num(21, 0).id(40, kM1), DB_MATERIAL), 1);
  EXPECT_EQ(names().names, list_of(" AND t.D2 >= 16 ORDER BY m.Art ASC"));

  // Kind 4: the material at row n of kind 3's list (the purpose, the filter
  // measured against the reference), n clamped to the list.
  auto guids_of = [&](const std::string& where_order) {
    std::vector<std::string> out;
    for (const Row& r : rows("SELECT m.MTGuidID FROM MTMaterial m JOIN MTTypePars t ON m.TypeParGuidID = t.GuidID "
                             "WHERE m.Purpose = 1" + where_order))
      out.push_back(r[0]);
    return out;
  };
  const std::vector<std::string> in_order = guids_of(" ORDER BY m.rowid");
  // The table below indexes rows 1 and 2 directly, so the demo data must hold at least three
  // materials of this purpose.
  ASSERT_GE(in_order.size(), 3u);
  // Row numbers are 1-based and clamped: 0 gives the first row and 99 the last. With filter 101,
  // row 1 is the first by article among the remaining materials, not the first stored.
  const struct {
    int filter, n;
    std::string material;
  } nth[] = {{0, 2, in_order[1]}, {0, 3, in_order[2]}, {0, 0, in_order[0]}, {0, 99, in_order.back()},
             {101, 1, guids_of(" AND t.D2 >= 16 ORDER BY m.Art ASC")[0]}};
  for (const auto& c : nth) {
    ASSERT_EQ(ask(&catdb_material, Request().num(1, 4).num(2, c.filter).num(20, 1).num(21, c.n).id(40, kM1), DB_MATERIAL),
              1)
        << c.n;
    EXPECT_EQ(id(1001), c.material) << c.n;
  }
  // A purpose no material has: nothing to answer.
  EXPECT_EQ(ask(&catdb_material, Request().num(1, 4).num(2, 0).num(20, 77).num(21, 1).id(40, kM3), DB_MATERIAL), 0);
}

TEST_F(CatdbTest, LongElementsByTypeFailOutsideTheCount) {
  const std::vector<Row> type0 = rows("SELECT GuidID, Name, DefWidth, MTAble FROM LLList WHERE TypeID = 0 ORDER BY rowid");
  ASSERT_EQ(type0.size(), 2u);
  // Positions are 1-based but, unlike the material kinds, not clamped: with two elements, 0 and 3
  // fail and leave the answer empty.
  struct Case {
    int n;
    int row;  // -1 fails
    const char* category;
  } cases[] = {{0, -1, ""}, {1, 0, "Plity"}, {2, 1, ""}, {3, -1, ""}};
  for (const Case& c : cases) {
    const int r = ask(&catdb_long, Request().num(1, 2).num(2, 0).num(20, 0).num(21, c.n), DB_LONG);
    ASSERT_EQ(r, c.row >= 0 ? 1 : 0) << c.n;
    if (c.row < 0) {
      EXPECT_TRUE(nothing_answered());
      continue;
    }
    EXPECT_EQ(id(1001), type0[static_cast<std::size_t>(c.row)][0]);
    EXPECT_EQ(text(1003), type0[static_cast<std::size_t>(c.row)][1]);
    EXPECT_EQ(num(1007), std::stod(type0[static_cast<std::size_t>(c.row)][2]));
    EXPECT_EQ(text(1004), c.category);
  }
  // The list marks the current element 0-based.
  ASSERT_EQ(ask(&catdb_long, Request().num(1, 1).num(2, 0).num(20, 0).id(40, type0[1][0].c_str()), DB_LONG), 1);
  const DB_NAME_LIST list = names();
  EXPECT_EQ(list.names, (std::vector<std::string>{type0[0][1], type0[1][1]}));
  // The second element gives mark 1 here, whereas the purpose list of materials would give 2 for
  // the second row.
  EXPECT_EQ(list.marks[0], 1);
  EXPECT_EQ(ask(&catdb_long, Request().num(1, 4).num(2, 0).num(20, 0).num(21, 1), DB_LONG), 0);
}

TEST_F(CatdbTest, CategoriesOfUsagesAndUsageValues) {
  const char* kDoors = "Dveri \"Lux\" 'Klass'";
  ASSERT_EQ(ask(&catdb_category, Request().num(1, 0).str(2, kDoors), DB_CATEGORY), 1);
  EXPECT_EQ(num(5), std::stod(rows("SELECT COUNT(*) FROM ZZP2Usage WHERE CategoryID = 1")[0][0]));
  const std::vector<Row> sorted = rows("SELECT ID, Description FROM ZZP2Usage WHERE CategoryID = 1 ORDER BY Sort");
  // Kind 1 picks by position in Sort order, starting at 1, so item 3 with value 1 has to match the
  // first sorted row.
  ASSERT_EQ(ask(&catdb_category, Request().num(1, 1).num(3, 1).str(2, kDoors), DB_CATEGORY), 1);
  EXPECT_EQ(num(5), std::stod(sorted[0][0]));
  EXPECT_EQ(text(4), sorted[0][1]);
  EXPECT_EQ(ask(&catdb_category, Request().num(1, 0).str(2, "Pustaya"), DB_CATEGORY), 0);
  EXPECT_TRUE(nothing_answered());

  const Row m1 = rows(std::string("SELECT Name, Price, UnitID, istypesize FROM MTMaterial WHERE MTGuidID = '") + kM1 +
                      "'")[0];
  // The answered type decides how the value is read: 4 is a text, 1 to 3 are numbers, and 3
  // reduces a Yes/No field to 0 or 1. Type 0 marks a request that must fail: a column name cannot
  // be bound like a value, so text that is no column of the material has to be refused.
  struct Case {
    const char* field;
    int type;
    double value;  // types 1..3
    std::string text;
  } cases[] = {{"Name", 4, 0, m1[0]},
               {"Price", 1, std::stod(m1[1]), ""},
               {"UnitID", 2, std::stod(m1[2]), ""},
               {"istypesize", 3, std::stod(m1[3]) != 0 ? 1.0 : 0.0, ""},
               {"Name FROM MTColor --", 0, 0, ""}};
  for (const Case& c : cases) {
    const int r = ask(&catdb_usage_value, Request().num(2, 1).str(3, c.field), DB_USAGE_VALUE);
    ASSERT_EQ(r, c.type ? 1 : 0) << c.field;
    if (!c.type) continue;
    EXPECT_EQ(num(4), c.type);
    if (c.type == 4) {
      EXPECT_EQ(text(3), c.text);
    } else {
      double v = 0;
      // Numeric values travel as the raw bytes of a double inside the text item. Copying them with
      // memcpy avoids reading the character buffer through a double pointer.
      std::memcpy(&v, b_.ans_strs[0].Text, sizeof v);
      EXPECT_EQ(v, c.value) << c.field;
    }
  }
}

TEST_F(CatdbTest, TypeParametersColoursCoveringsAndOrders) {
  ASSERT_EQ(ask(&catdb_type_pars, Request().num(20, 2).id(40, "{C0000000-0000-0000-0000-000000000004}"), DB_TYPE_PARS), 1);
  const Row t4 = rows("SELECT Name, PTypeID, FName1, D1, D2 FROM MTTypePars WHERE GuidID = '{C0000000-0000-0000-0000-000000000004}'")[0];
  EXPECT_EQ(text(2003), t4[0]);
  EXPECT_EQ(num(2004), std::stod(t4[1]));
  EXPECT_EQ(text(2005), t4[2]);
  EXPECT_EQ(num(2006), std::stod(t4[3]));
  EXPECT_EQ(num(2007), std::stod(t4[4]));
  EXPECT_EQ(num(2014), 0);
  // The same id with another value in item 20 finds nothing, so the id alone does not select the
  // parameters.
  EXPECT_EQ(ask(&catdb_type_pars, Request().num(20, 4).id(40, "{C0000000-0000-0000-0000-000000000004}"), DB_TYPE_PARS), 0);

  // Built by hand because the colour slot takes its id as item 1 under code 1008, while
  // Request::id writes 1006.
  Request colour;
  colour.oids.emplace_back();
  const OID c2 = oid("{D0000000-0000-0000-0000-000000000002}");
  unipar_oid_init(&colour.oids.back(), 1008, 1, 0, 1, &c2);
  ASSERT_EQ(ask(&catdb_color, colour, DB_COLOR), 1);
  EXPECT_EQ(text(2), rows("SELECT Name FROM MTColor WHERE rowid = 2")[0][0]);
  EXPECT_EQ(text(3), "B-02");
  EXPECT_EQ(id(1), text_of(c2));

  ASSERT_EQ(ask(&catdb_cover, Request().num(1, 1).num(2, 0).num(20, 1).num(21, 2), DB_COVER), 1);
  const DB_NAME_LIST group = names();
  EXPECT_EQ(group.names, (std::vector<std::string>{"Ugol 90", "Ugol 135"}));
  // The mark corresponds to Ugol 135, the second name of the group and the covering that item 20
  // with value 2 fetches below.
  EXPECT_EQ(group.marks[0], 2);
  ASSERT_EQ(ask(&catdb_cover, Request().num(1, 0).num(2, 0).num(20, 2), DB_COVER), 1);
  EXPECT_EQ(text(1002), "Ugol 135");
  EXPECT_EQ(text(1003), "Ugly stoleshnits");
  EXPECT_EQ(num(1011), 0.5);
  EXPECT_EQ(ask(&catdb_cover, Request().num(1, 0).num(2, 0).num(20, 3), DB_COVER), 0);  // a group without a head
  // Kind 2 picks by the 0-based position in kind 1's list of the group.
  ASSERT_EQ(ask(&catdb_cover, Request().num(1, 2).num(2, 0).num(20, 1).num(21, 1), DB_COVER), 1);
  EXPECT_EQ(text(1002), "Ugol 135");
  // The group has two names at positions 0 and 1, so position 2 is already outside and is not
  // clamped.
  EXPECT_EQ(ask(&catdb_cover, Request().num(1, 2).num(2, 0).num(20, 1).num(21, 2), DB_COVER), 0);

  Request order = Request().num(1, 5).num(2, 1).num(3, 2).num(4, 3);
  order.str(5, "a").str(6, "b").str(7, "c").str(8, "d");
  ASSERT_EQ(ask(&catdb_order, order, DB_ORDER), 1);
  // The order comes back with the values it was sent: number 4 is still 3 and text 8 is still d.
  EXPECT_EQ(num(4), 3);
  EXPECT_EQ(text(8), "d");
  // Changes request number 1 from 5 to 9 in place. The rest of the order is the same, so the
  // refusal depends on this value alone.
  order.nums[0].Value = 9;
  EXPECT_EQ(ask(&catdb_order, order, DB_ORDER), 0);
}

TEST_F(CatdbTest, ConnectionIsAPlainHandle) {
  std::uint32_t handle = 0;
  ASSERT_EQ(DbBridgeSessionBegin(&handle), 1);
  // Unlike the memory back end, which opens with handle 0, the database gives a real handle that
  // is counted as live until the session ends.
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(cat_handle_live(), 1);
  DB_PARAM_BLOCK account{};
  EXPECT_EQ(OBdbFunc.pGetAccount(&account), 1);
  EXPECT_EQ(account.ans_str_count + account.ans_num_count, 0);
  EXPECT_EQ(DbBridgeSessionEnd(handle), 1);
  EXPECT_EQ(DbBridgeSessionEnd(handle), 0);  // the handle is gone
  std::vector<double> numbers;
  std::vector<std::string> texts;
  // The database back end has no engine to run and answers -100 even with both lists empty.
  EXPECT_EQ(DbBridgeEngineCall(1, &numbers, &texts), -100);
}

}  // namespace
