// The database built-ins over the real database library and a file in a fresh
// folder: connections and recordsets as checked numbers, field values by type,
// moves at the ends, statements joined from arrays, file creation modes,
// stored procedures with missing values, and the select-from statement.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXView.h"
#include "macro/adb_builtins.h"
#include "macro/handles.h"
#include "macro/run.h"
#include "macro/tests/macro_test_env.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::MacroTest;

// Gives each test the state of a running macro and a database path in its own folder. Tests speak
// to the built-ins through value(), which evaluates a macro expression and returns text, so
// handles travel between calls as decimal numbers inside expressions.
class AdbBuiltinsTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    adb_builtins_set_handler();
    // Without this bit the built-ins refuse every call with error 0, as
    // OutsideAMacroEveryCallFails shows.
    mac_run.running |= MAC_RUNNING;
    path_ = folder_.str() + "t.db";
  }
  void TearDown() override {
    // Closes the connections and recordsets a test left open. It comes before the base class is
    // torn down, and before folder_ goes, since members are destroyed only after TearDown.
    mac_level_end();
    mac_run.running = 0;
    MacroTest::TearDown();
  }
  // The value as text: strings as they are, numbers exactly, errors as "<error n>".
  static std::string value(const std::string& expression) { return macro_test::value_text(expression, "%.17g"); }
  // A one-dimensional global array of numbers and texts.
  static void array(const char* name, const std::vector<std::variant<double, std::string>>& elements) {
    // Defining a name again replaces the earlier array, which tests rely on when they reuse
    // "parts" or "v". A failed ASSERT in this helper leaves only the helper, not the test that
    // called it.
    const MAC_REF ref = mac_define_array(name, static_cast<int>(elements.size()), 0);
    MAC_ARRAY a{};
    ASSERT_TRUE(ref && mac_get_array_arg(ref, &a));
    for (std::size_t i = 0; i < elements.size(); ++i) {
      // Macro arrays count from 1, so element 0 of the vector goes to index 1; the second index is
      // 0 because there is one dimension.
      const MAC_REF e = mac_array_elem_ptr(a, static_cast<int>(i) + 1, 0);
      if (const auto* x = std::get_if<double>(&elements[i]))
        ASSERT_TRUE(mac_store_value(e, MAC_NUMBER, x));
      else
        ASSERT_TRUE(mac_store_value(e, MAC_STRING, std::get<std::string>(elements[i]).c_str()));
    }
  }
  // Adds the quotes of a macro string and escapes nothing, so the text must hold no double quote
  // itself.
  std::string q(const std::string& s) const { return "\"" + s + "\""; }
  // A connection to the test file with table T filled.
  std::string filled() {
    // Mode 1 makes a new file in place of an old one. The checks in this helper are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(value("adbcreatemdb(" + q(path_) + ",1)"), "1");
    const std::string db = value("adbcon(" + q(std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path_) + ")");
    // Handle numbers start at 2 or above, which keeps them apart from the 0 and 1 that other
    // built-ins answer for failure and success.
    EXPECT_GE(std::stod(db), 2.0);
    // Field positions in the tests count from 0 in this order: ID 0, OK 1, D 2, S 3, F 4. Row 2
    // has nulls in D and S, row 3 in D only.
    EXPECT_EQ(value("adbmodify(" + db + ",\"CREATE TABLE T (ID LONG PRIMARY KEY, OK BIT, D DATETIME, S TEXT(20), F SINGLE)\")"), "1");
    EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO T VALUES (1, TRUE, #2024-03-05#, 'a', 1.5)\")"), "1");
    EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO T VALUES (2, FALSE, NULL, NULL, 2)\")"), "1");
    EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO T VALUES (3, FALSE, NULL, 'c', 3)\")"), "1");
    return db;
  }

  ordel_test::TempFolder folder_{"adb_builtins"};
  std::string path_;
};

TEST_F(AdbBuiltinsTest, ValuesByTypeAndMovesAtTheEnds) {
  const std::string db = filled();
  const std::string rs = value("adbopen(" + db + ",\"SELECT * FROM T ORDER BY ID\")");
  ASSERT_GE(std::stod(rs), 2.0);
  // The order of the cases matters, since they share one cursor. It begins on row 1, the refused
  // moves to 0 and 4 are followed by a move to row 2, one step reaches row 3 and the next one
  // passes the end. After the return to the first row, one step back passes the beginning.
  const struct {
    std::string expression, expected;
  } cases[] = {
      {"adbreccount(" + rs + ")", "3"},
      {"adbfldcount(" + rs + ")", "5"},
      {"adbfldname(" + rs + ",3)", "S"},
      {"adbfldnum(" + rs + ",\"S\")", "3"},
      {"adbfldnum(" + rs + ",\"NOSUCH\")", "-3003"},
      {"adbfldtype(" + rs + ",\"ID\")", "N"},
      {"adbfldtype(" + rs + ",1)", "L"},
      {"adbfldtype(" + rs + ",\"D\")", "D"},
      {"adbfldtype(" + rs + ",\"F\")", "?"},
      {"adbfldsize(" + rs + ",\"S\")", "20"},
      {"adbgetvalue(" + rs + ",\"OK\")", "1"},
      {"adbgetvalue(" + rs + ",0)", "1"},
      {"adbgetvalue(" + rs + ",\"S\")", "a"},
      {"adbgetvalue(" + rs + ",\"NOSUCH\",\"none\")", "none"},
      {"adbgetvalue(" + rs + ",\"NOSUCH\",7)", "7"},
      // By position as by name; a position out of range takes the default.
      {"adbgetvalue(" + rs + ",1)", "1"},
      {"adbgetvalue(" + rs + ",3)", "a"},
      {"adbgetvalue(" + rs + ",9,\"none\")", "none"},
      {"adbgetvalue(" + rs + ",-1,5)", "5"},
      {"adbgetvalue(" + rs + ",4)", "1.5"},
      {"adbgoto(" + rs + ",0)", "0"},
      {"adbgoto(" + rs + ",4)", "0"},
      {"adbgoto(" + rs + ",2)", "1"},
      {"adbgetvalue(" + rs + ",\"S\")", ""},
      {"adbgetvalue(" + rs + ",\"OK\")", "0"},
      {"adbgetvalue(" + rs + ",3)", ""},
      // Nulls by position: a date reads as text, a number as 0.
      {"adbgetvalue(" + rs + ",2)", ""},
      {"adbgetvalue(" + rs + ",4)", "2"},
      {"adbmovenext(" + rs + ")", "1"},
      {"adbiseof(" + rs + ")", "0"},
      {"adbmovenext(" + rs + ")", "1"},
      {"adbiseof(" + rs + ")", "1"},
      {"adbgetvalue(" + rs + ",0,\"end\")", "end"},
      {"adbmovenext(" + rs + ")", "1"},
      {"adbiseof(" + rs + ")", "1"},
      {"adbmovefirst(" + rs + ")", "1"},
      {"adbisbof(" + rs + ")", "0"},
      {"adbmoveprev(" + rs + ")", "1"},
      {"adbisbof(" + rs + ")", "1"},
  };
  // Runs the cases strictly in turn; sorting them or leaving one out changes the row that later
  // ones read.
  for (const auto& c : cases) EXPECT_EQ(value(c.expression), c.expected) << c.expression;
  // A date reads as text.
  EXPECT_EQ(value("adbmovefirst(" + rs + ")"), "1");
  const std::string date = value("adbgetvalue(" + rs + ",\"D\")");
  // Only the year is looked for, so the test does not depend on the way the date is laid out as
  // text.
  EXPECT_NE(date.find("2024"), std::string::npos) << date;
  EXPECT_EQ(value("adbgetvalue(" + rs + ",2)"), date);
  // An unknown field without a default: 0 and error 8 named.
  EXPECT_EQ(value("adbgetvalue(" + rs + ",\"NOSUCH\")"), "0");
  EXPECT_EQ(app_state.mac_error_code, MAC_ERR_TYPE);
  EXPECT_STREQ(app_state.mac_error_detail, "adbGetValue");
}

// Texts read by position and by name alike: plain ASCII, Cyrillic (in the
// macro's code page) and a text with a zero inside, which ends at the zero.
TEST_F(AdbBuiltinsTest, TextValuesKeepTheCodePageAndEndAtAZero) {
  const std::string db = filled();
  EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO T VALUES (4, FALSE, NULL, 'Row 12345', 4)\")"), "1");
  EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO T VALUES (5, FALSE, NULL, '\xD1\xF2\xEE\xEB 2', 5)\")"), "1");
  // The zero is made by Chr(0) inside the SQL, as a C string could not carry it. The field then
  // holds four characters, of which the macro sees the two before the zero.
  EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO T VALUES (6, FALSE, NULL, 'ab' & Chr(0) & 'c', 6)\")"), "1");
  const std::string rs = value("adbopen(" + db + ",\"SELECT ID, S FROM T WHERE ID > 3 ORDER BY ID\")");
  ASSERT_GE(std::stod(rs), 2.0);
  // The expected texts stand in the order of the IDs 4, 5 and 6, and each pass ends by moving one
  // row on; after the third the cursor is past the end.
  for (const char* expected : {"Row 12345", "\xD1\xF2\xEE\xEB 2", "ab"}) {
    EXPECT_EQ(value("adbgetvalue(" + rs + ",1)"), expected);
    EXPECT_EQ(value("adbgetvalue(" + rs + ",\"S\")"), expected);
    // Compares the length in bytes: 9 for the first text, 6 for the second with one byte to a
    // character, 2 for the one cut at the zero.
    EXPECT_EQ(value("len(adbgetvalue(" + rs + ",1))"), std::to_string(std::strlen(expected)));
    EXPECT_EQ(value("adbmovenext(" + rs + ")"), "1");
  }
  EXPECT_EQ(value("adbiseof(" + rs + ")"), "1");
}

TEST_F(AdbBuiltinsTest, EditsTransactionsAndArraysOfStatementText) {
  const std::string db = filled();
  EXPECT_EQ(value("adbbegtrans(" + db + ")"), "1");
  EXPECT_EQ(value("adbmodify(" + db + ",\"DELETE FROM T\")"), "1");
  EXPECT_EQ(value("adbroltrans(" + db + ")"), "1");
  // The deletion was rolled back, so a new recordset sees all three rows again.
  EXPECT_EQ(value("adbreccount(adbopen(" + db + ",\"SELECT * FROM T\"))"), "3");
  EXPECT_EQ(value("adbbegtrans(" + db + ")"), "1");
  EXPECT_EQ(value("adbmodify(" + db + ",\"DELETE FROM T WHERE ID = 3\")"), "1");
  EXPECT_EQ(value("adbendtrans(" + db + ")"), "1");
  // The transaction was ended by the call before, so with none open the same call answers 0.
  EXPECT_EQ(value("adbendtrans(" + db + ")"), "0");
  // The pieces are joined as they are, so the blanks at their ends are needed to keep the words
  // apart.
  array("parts", {"SELECT ID, S ", "FROM T ", "WHERE ID > 1"});
  const std::string rs = value("adbopen(" + db + ",parts)");
  ASSERT_GE(std::stod(rs), 2.0) << rs;
  // Row 3 was deleted in the committed transaction, so of the IDs above 1 only row 2 is left.
  EXPECT_EQ(value("adbreccount(" + rs + ")"), "1");
  EXPECT_EQ(value("adbsetvalue(" + rs + ",\"S\",\"zz\")"), "1");
  // Position 0 is ID, so row 2 becomes row 7 once adbupdate is called. The query for ID = 7
  // further down finds it with the new text.
  EXPECT_EQ(value("adbsetvalue(" + rs + ",0,7)"), "1");
  EXPECT_EQ(value("adbsetvalue(" + rs + ",\"NOSUCH\",7)"), "0");
  // An array as the value is an error of type and raises error 8, whereas the unknown field just
  // before only answers 0.
  EXPECT_EQ(value("adbsetvalue(" + rs + ",\"S\",parts)"), "<error 8>");
  EXPECT_STREQ(app_state.mac_error_detail, "adbSetValue");
  EXPECT_EQ(value("adbupdate(" + rs + ")"), "1");
  EXPECT_EQ(value("adbgetvalue(adbopen(" + db + ",\"SELECT S FROM T WHERE ID = 7\"),0)"), "zz");
  // The arguments 1,2 leave the third piece out, so the statement has no WHERE and returns both
  // remaining rows, 1 and 7.
  const std::string two = value("adbopen(" + db + ",parts,1,2)");
  EXPECT_EQ(value("adbreccount(" + two + ")"), "2");
  // A number among the texts fails without a message.
  shown();
  array("parts", {"SELECT ID ", 5.0, "FROM T"});
  EXPECT_EQ(value("adbopen(" + db + ",parts)"), "<error 0>");
  EXPECT_TRUE(shown().empty());
}

TEST_F(AdbBuiltinsTest, HandlesAreCheckedAndClosedWithTheLastLevel) {
  const std::string db = filled();
  const std::string rs = value("adbopen(" + db + ",\"SELECT * FROM T\")");
  // One handle for the connection and one for the recordset.
  EXPECT_EQ(mac_handle_count(), 2);
  shown();
  // A recordset number is no connection, a made-up number nothing at all.
  for (const std::string& call : {"adbmodify(" + rs + ",\"DELETE FROM T\")", std::string("adbclose(12345)"),
                                  std::string("adbiseof(0)"), "adbdiscon(" + rs + ")", "adbiseof(-" + rs + ")",
                                  "adbiseof(" + rs + "+4294967296)", std::string("adbiseof(65535.9)")}) {
    // Adding 4294967296, which is 2 to the 32nd, would give the recordset's own number again if
    // the value were cut to 32 bits, so the check has to look at the whole number. Each refusal
    // must also show exactly one message.
    EXPECT_EQ(value(call), "<error 0>") << call;
    const auto lines = shown();
    ASSERT_EQ(lines.size(), 1u) << call;
  }
  EXPECT_EQ(value("adbfldcount(" + rs + ".75)"), "5");  // a number's fraction is cut
  // Closing answers 0 even when it works; that it worked shows in the next two calls, which no
  // longer accept the number.
  EXPECT_EQ(value("adbclose(" + rs + ")"), "0");
  EXPECT_EQ(value("adbfldcount(" + rs + ")"), "<error 0>");
  EXPECT_EQ(value("adbclose(" + rs + ")"), "<error 0>");
  value("adbopen(" + db + ",\"SELECT * FROM T\")");
  // The closed recordset gave up its place, so the connection and the new recordset make two
  // again.
  EXPECT_EQ(mac_handle_count(), 2);
  // Ends the level by hand to look at the result; TearDown does it once more with no handles left.
  mac_level_end();
  EXPECT_EQ(mac_handle_count(), 0);
  EXPECT_EQ(value("adbbegtrans(" + db + ")"), "<error 0>");
}

TEST_F(AdbBuiltinsTest, CreateKeepsOrReplacesAndTheCatalogueChecks) {
  const std::string db = filled();
  // The connection is given up first, because the file is replaced further down and the catalogue
  // checks take a path, not a handle.
  value("adbdiscon(" + db + ")");
  const std::string file = q(path_);
  // The table is asked for as "t" and the field below as "s", though they were created as T and S:
  // names match without regard to case.
  EXPECT_EQ(value("adbchkmdbtbl(" + file + ",\"t\")"), "1");
  EXPECT_EQ(value("adbchkmdbfld(" + file + ",\"T\",\"s\")"), "1");
  EXPECT_EQ(value("adbchkmdbfld(" + file + ",\"T\",\"X\")"), "0");
  // Mode 0 answers 1 for a file that exists and keeps it, so T is still there; mode 1 after it
  // leaves a file without T.
  EXPECT_EQ(value("adbcreatemdb(" + file + ",0)"), "1");
  EXPECT_EQ(value("adbchkmdbtbl(" + file + ",\"T\")"), "1");
  EXPECT_EQ(value("adbcreatemdb(" + file + ",1)"), "1");
  EXPECT_EQ(value("adbchkmdbtbl(" + file + ",\"T\")"), "0");
  // The mode has to be a number; the text "1" is not converted.
  EXPECT_EQ(value("adbcreatemdb(" + file + ",\"1\")"), "<error 8>");
}

// Replacing touches only a regular file: a FIFO, a folder, a link to a
// device and a link to nothing stay as they were (no file appears where the
// last points), and a message naming the file says why.
TEST_F(AdbBuiltinsTest, ReplacingRefusesWhatIsNoRegularFile) {
  namespace fs = std::filesystem;
  const std::string fifo = folder_.str() + "pipe.mdb", dir = folder_.str() + "dir.mdb", null = folder_.str() + "null.mdb";
  const std::string dangling = folder_.str() + "dangling.mdb";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir);
  fs::create_symlink("/dev/null", null);
  fs::create_symlink("nowhere.mdb", dangling);
  for (const std::string& path : {fifo, dir, null, dangling}) {
    // symlink_status looks at the link itself. Plain status would follow it and report the device,
    // or nothing for the dangling link, and so miss a link that was replaced by a file.
    const fs::file_type before = fs::symlink_status(path).type();
    // Made anew for each path, so that last_text() belongs to this call.
    ordel_test::HeadlessBoxes boxes;
    EXPECT_EQ(value("adbcreatemdb(" + q(path) + ",1)"), "0") << path;
    EXPECT_EQ(fs::symlink_status(path).type(), before) << path;
    EXPECT_NE(boxes.last_text().find(path), std::string::npos) << boxes.last_text();
  }
  EXPECT_EQ(fs::read_symlink(null), "/dev/null");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Does not follow links either, so anything at all under the name the dangling link points to
  // fails the test.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_.str() + "nowhere.mdb")));
}

// A path with ';', an apostrophe and blanks is one connection-string value: the file
// is made where it says, and its catalogue is read there.
TEST_F(AdbBuiltinsTest, PathsWithSeparatorsAreOneValue) {
  // Split at the semicolon, this path would end after the apostrophe and s, and the rest would be
  // taken for a setting named Password.
  const std::string path = folder_.str() + " it's; Password=x.mdb";
  EXPECT_EQ(value("adbcreatemdb(\"" + path + "\",1)"), "1");
  // Checks the full name, so a file made under a shortened path does not pass.
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_EQ(value("adbchkmdbtbl(\"" + path + "\",\"T\")"), "0");
}

TEST_F(AdbBuiltinsTest, StoredProcedurePassesNullForMissingValues) {
  const std::string db = filled();
  {
    // The procedure is stored through the library directly, not through a built-in. It is
    // destroyed before the catalogue it was made from.
    CADOXCatalog* catalog = dbb.NewADOX_Catalog();
    ASSERT_TRUE(catalog->Open((std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path_).c_str()));
    CADOXProcedure* p = dbb.NewADOX_Procedure(catalog);
    // Counts the rows with an ID above pa, or all rows when pb is null, so the count tells which
    // parameter arrived as null.
    ASSERT_TRUE(p->Create("P", "PARAMETERS pa LONG, pb TEXT(20); SELECT COUNT(*) AS N FROM T WHERE ID > pa OR pb IS NULL"));
    p->Destroy(1);
    catalog->Destroy(1);
  }
  // Each array holds pairs of a type number and a value. With pa = 1 and pb given, IDs 2 and 3
  // count, giving 2. With one pair pb is null and all 3 rows count. With an empty first value pa
  // is null, the comparison holds for no row, pb is not null, and the count is 0.
  const struct {
    std::vector<std::variant<double, std::string>> values;
    int pairs;
    std::string count;
  } cases[] = {
      {{3.0, "1", 200.0, "x"}, 2, "2"},  // both given
      {{3.0, "1", 200.0, "x"}, 1, "3"},  // the last missing: NULL
      {{3.0, "", 200.0, "x"}, 2, "0"},   // an empty value: NULL for its own only
      {{3.0, 1.0, 200.0, "x"}, 2, "2"},  // a number as a value
  };
  for (const auto& c : cases) {
    array("v", c.values);
    // The 1 is the element to start from and the last argument the number of pairs, not of
    // elements.
    const std::string rs = value("adbstored(" + db + ",\"P\",v,1," + std::to_string(c.pairs) + ")");
    ASSERT_GE(std::stod(rs), 2.0) << c.pairs;
    EXPECT_EQ(value("adbgetvalue(" + rs + ",\"N\")"), c.count) << c.pairs;
  }
  // An array needs both its start and its number of pairs; leaving out one or both is error 16.
  EXPECT_EQ(value("adbstored(" + db + ",\"P\",v)"), "<error 16>");
  EXPECT_EQ(value("adbstored(" + db + ",\"P\",v,1)"), "<error 16>");
  // A pair whose type number is 0 is refused with error 8.
  array("v", {0.0, "x"});
  EXPECT_EQ(value("adbstored(" + db + ",\"P\",v,1,1)"), "<error 8>");
}

TEST_F(AdbBuiltinsTest, SelectFromStatementQuotesAndRefusesOddNames) {
  std::string sql;
  // An apostrophe is doubled, so it's becomes 'it''s', and an empty value of type 3 becomes Null.
  // Values of types 3, 5 and 11 go in bare only when they read as such: -2.5e1 and True do, while
  // 1,5 and yes are quoted as texts. A closing bracket in the name is refused because it would end
  // the [ ] around it.
  const struct {
    const char* name;
    std::vector<ADB_IN_PARAM> values;
    const char* sql;  // null: refused
  } cases[] = {
      {"P", {{200, "it's"}, {3, ""}, {3, "   12.0000"}}, "SELECT * FROM [P]('it''s',Null,   12.0000)"},
      {"P$1", {}, "SELECT * FROM [P$1]"},
      // Texts of numbers' types that are no numbers are literals.
      {"P", {{3, "1); DROP TABLE T; --"}, {5, "1,5"}, {3, "-2.5e1"}, {11, "True"}, {11, "yes"}, {3, "true"}},
       "SELECT * FROM [P]('1); DROP TABLE T; --','1,5',-2.5e1,True,'yes','true')"},
      {"Итоги за год", {{131, "x'y"}}, "SELECT * FROM [Итоги за год]('x''y')"},
      {"P;DROP TABLE T", {}, "SELECT * FROM [P;DROP TABLE T]"},
      {"P] x", {}, nullptr},
      {"", {}, nullptr},
      {"@p", {}, nullptr},
  };
  for (const auto& c : cases) {
    sql.clear();
    EXPECT_EQ(adb_select_from_text(c.name, c.values, &sql), c.sql != nullptr) << c.name;
    if (c.sql) {
      EXPECT_EQ(sql, c.sql);
    }
  }
  // Through the built-in, with a stand-in server: the odd name fails with error 8.
  const std::string db = filled();
  // The seam is global, so the old function is put back at the end for the tests that follow.
  auto* const was = macro_seams.adb_select_from_server;
  macro_seams.adb_select_from_server = [](void*) { return 1; };
  EXPECT_EQ(value("adbstored(" + db + ",\"P]x\")"), "<error 8>");
  EXPECT_STREQ(app_state.mac_error_detail, "adbStored");
  macro_seams.adb_select_from_server = was;
}

TEST_F(AdbBuiltinsTest, DiagnozSilencesTheLibrarysReportsAndGivesTheSwitchBack) {
  const std::string db = filled();
  // Static because a lambda that captures nothing, as a plain function pointer needs, can still
  // reach it. It is set to 0 separately, since the initialiser runs only once per process.
  static int reports = 0;
  reports = 0;
  const VErrHandleFn was = dbb.VSetErrHandle([](const char*) { ++reports; });
  EXPECT_EQ(value("adbmodify(" + db + ",\"SELECT * FROM NOWHERE\")"), "0");
  EXPECT_EQ(reports, 1);
  // A query that fails gives no recordset.
  EXPECT_EQ(value("adbopen(" + db + ",\"SELECT * FROM NOWHERE\")"), "0");
  // Only the connection is counted: the failed adbopen left no handle behind.
  EXPECT_EQ(mac_handle_count(), 1);
  // Starts the count again, because the failed adbopen may have reported as well.
  reports = 0;
  // The answer is the argument itself, fraction included, not a 0 or 1 made from it.
  EXPECT_EQ(value("adbDiagnoz(0.5)"), "0.5");
  EXPECT_EQ(value("adbmodify(" + db + ",\"SELECT * FROM NOWHERE\")"), "0");
  EXPECT_EQ(reports, 0);
  // The handler belongs to the library object shared by all tests, so the former one is put back.
  dbb.VSetErrHandle(was);
}

TEST_F(AdbBuiltinsTest, OutsideAMacroEveryCallFails) {
  // Undoes what SetUp did, so that the call meets the state outside a macro.
  mac_run.running = 0;
  shown();
  EXPECT_EQ(value("adbiseof(1)"), "<error 0>");
  EXPECT_EQ(shown().size(), 1u);
}

// With a counter, another key or none; read back through a new connection.
TEST_F(AdbBuiltinsTest, EditsAndDeletionsAreWritten) {
  const std::string db = filled();
  // Kept as an expression, not a value, so that each pass of the loop opens its own connection.
  const std::string connection = "adbcon(" + q(std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path_) + ")";
  const struct {
    const char* table;
    const char* fields;
  } cases[] = {{"E1", "ID COUNTER, S TEXT(20), N DOUBLE"},
               {"E2", "ID LONG, S TEXT(20), N DOUBLE"},
               {"E3", "ID LONG PRIMARY KEY, S TEXT(20), N DOUBLE"}};
  for (const auto& c : cases) {
    const std::string table = c.table;
    EXPECT_EQ(value("adbmodify(" + db + ",\"CREATE TABLE " + table + " (" + c.fields + ")\")"), "1") << table;
    EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO " + table + " (ID, S, N) VALUES (1, 'a', 1)\")"), "1");
    EXPECT_EQ(value("adbmodify(" + db + ",\"INSERT INTO " + table + " (ID, S, N) VALUES (2, 'b', 2)\")"), "1");
    // The order by ID decides which row is which: the edits fall on row 1, and adbmovelast then
    // goes to row 2, which is deleted. What remains is one row with zz and 7.5.
    const std::string rs = value("adbopen(" + db + ",\"SELECT * FROM " + table + " ORDER BY ID\")");
    EXPECT_EQ(value("adbsetvalue(" + rs + ",\"S\",\"zz\")"), "1") << table;
    EXPECT_EQ(value("adbsetvalue(" + rs + ",2,7.5)"), "1") << table;
    EXPECT_EQ(value("adbupdate(" + rs + ")"), "1") << table;
    EXPECT_EQ(value("adbmovelast(" + rs + ")"), "1") << table;
    EXPECT_EQ(value("adbdelrec(" + rs + ")"), "1") << table;
    // Reading through the recordset that made the edits would not prove that they reached the
    // file.
    const std::string fresh = value(connection);
    const std::string again = value("adbopen(" + fresh + ",\"SELECT * FROM " + table + "\")");
    EXPECT_EQ(value("adbreccount(" + again + ")"), "1") << table;
    EXPECT_EQ(value("adbgetvalue(" + again + ",\"S\")"), "zz") << table;
    EXPECT_EQ(value("adbgetvalue(" + again + ",\"N\")"), "7.5") << table;
  }
  // Rows that cannot be told apart refuse the change.
  const std::string distinct = value("adbopen(" + db + ",\"SELECT DISTINCT S FROM E1\")");
  for (const std::string& call : {"adbsetvalue(" + distinct + ",\"S\",\"x\")", "adbupdate(" + distinct + ")",
                                  "adbdelrec(" + distinct + ")"})
    EXPECT_EQ(value(call), "0") << call;
  // The refused calls left the table alone: its one row still has the text from the loop.
  EXPECT_EQ(value("adbgetvalue(adbopen(" + db + ",\"SELECT S FROM E1\"),0)"), "zz");
}

TEST_F(AdbBuiltinsTest, LongStatementsJoinAndLongFieldTextsFail) {
  const std::string db = filled();
  EXPECT_EQ(value("adbmodify(" + db + ",\"CREATE TABLE M (ID COUNTER, S MEMO)\")"), "1");
  // A statement of 370 characters from an array of texts.
  array("parts", {"INSERT INTO M (S) VALUES ('", std::string(200, 'x'), std::string(140, 'y'), "')"});
  EXPECT_EQ(value("adbmodify(" + db + ",parts)"), "1");
  const std::string rs = value("adbopen(" + db + ",\"SELECT * FROM M\")");
  // The field holds 200 + 140 = 340 characters. Joining them into a statement works, but handing
  // them back as one macro string fails instead of cutting the text.
  EXPECT_EQ(value("adbgetvalue(" + rs + ",\"S\")"), "<error 8>");
  EXPECT_STREQ(app_state.mac_error_detail, "adbGetValue");
}

TEST_F(AdbBuiltinsTest, TheModulesConnectionsStayOpen) {
  CADODataBase* own = nullptr;
  {
    const std::string db = filled();
    // Takes the connection out of the handle table, so ending the level no longer closes it and
    // the test has to do so itself.
    own = static_cast<CADODataBase*>(mac_handle_take(MAC_HANDLE_DATABASE, std::stod(db)));
  }
  ASSERT_NE(own, nullptr);
  // Static so that the lambda below can use it without a capture, as the seam takes a plain
  // function pointer.
  static CADODataBase* module = nullptr;
  module = own;
  app_seams.module_db_connection = [](int which) -> void* { return which == 0 ? module : nullptr; };
  const std::string db = value("adbcon(0)");
  // Asking twice for the same module connection gives the same number, not a second handle.
  EXPECT_EQ(value("adbcon(0)"), db);
  EXPECT_EQ(value("adbcon(1)"), "0");
  shown();
  // The seam's function returns null for 1 and 2 alike, so the difference between a plain 0 and an
  // error comes from the built-in, which refuses 2 as a number.
  EXPECT_EQ(value("adbcon(2)"), "<error 0>");
  EXPECT_EQ(shown().size(), 1u);
  // Answers 0 and leaves the connection usable, as the query on the next line shows.
  EXPECT_EQ(value("adbdiscon(" + db + ")"), "0");
  EXPECT_EQ(value("adbreccount(adbopen(" + db + ",\"SELECT * FROM T\"))"), "3");
  mac_level_end();
  // Held, not owned: the module's connection is still open.
  EXPECT_EQ(module->IsOpen(), 1);
  // The seam is emptied before the connection is closed, so that it cannot hand out a closed one.
  app_seams.module_db_connection = nullptr;
  dbb.VDB_CloseDB(&own);
}

}  // namespace
