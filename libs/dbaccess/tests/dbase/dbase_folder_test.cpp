// SQL over a folder of dBase tables: files made in the test, byte by byte
// through the shared layout, read and written through a connection whose
// Extended Properties name dBase. Texts are Windows-1251, as these sources are
// compiled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/records/dbf/dbf.h"
#include "core/records/dbf/share.h"
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace {

using rs_test::code_of;
using rs_test::failure_of;
using rs_test::column;

// Runs SQL over a folder of dBase files and compares the answers with the bytes on disk.
// make_table() turns field definitions and rows of text into a table file, and the fixture writes
// two such files before it opens a connection on their folder. Tests then go through query() for
// values, open() for editable recordsets, or connection_ for statements, and read the file back
// with bytes() where its layout matters. Some tests let Python's dbfread read the result, so that
// the format is judged by another reader.
struct FieldDef {
  const char* name;
  char type;
  int width;
  int decimals;
};

// A table file: the fields, then the rows as texts per field ("" blank; for
// L "T"/"F"; for D "YYYYMMDD"), a leading '*' on the first value deletes the row.
void make_table(const std::string& path, const std::vector<FieldDef>& defs,
                const std::vector<std::vector<std::string>>& rows) {
  std::vector<DBF_FIELD> fields;
  for (const FieldDef& s : defs) {
    // Zeroed first, so that whatever is not set below, including the rest of the name, is zero.
    DBF_FIELD f{};
    std::strcpy(f.name, s.name);
    f.type = s.type;
    f.width = static_cast<std::uint8_t>(s.width);
    f.decimals = static_cast<std::uint8_t>(s.decimals);
    fields.push_back(f);
  }
  // Reused by successive calls; each call rebuilds it before reading it.
  static DBF_LAYOUT layout;
  // The header is 32 bytes, plus 32 for each field, plus one closing byte. Three fields give 32 *
  // 3 + 33 = 129.
  std::vector<std::uint8_t> bytes(32 * fields.size() + 33);
  // The year counts from 1900, so this is 1 January 2024. A fixed date keeps the files equal from
  // run to run.
  const std::uint8_t date[3] = {124, 1, 1};
  ASSERT_EQ(dbf_layout_build(fields.data(), static_cast<int>(fields.size()), 0, date, &layout, bytes.data()), DBF_OK);
  dbf_set_count(bytes.data(), static_cast<std::uint32_t>(rows.size()));
  for (const auto& row : rows) {
    // Starting from spaces makes the record a live one, since byte 0 is the deletion mark, and
    // leaves blank those fields for which the row gives no value.
    std::vector<std::uint8_t> record(layout.record_length, ' ');
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::string value = row[i];
      // The mark is moved into the record's first byte and taken off the value: "*3" becomes a
      // deleted record whose first field is 3.
      if (i == 0 && !value.empty() && value[0] == '*') {
        record[0] = '*';
        value.erase(0, 1);
      }
      const DBF_FIELD& f = layout.fields[i];
      // Text and numbers go through the shared layout's own writers. Logicals and dates are
      // already in their stored form and are copied as they are; an empty number also lands there,
      // copies nothing and stays blank.
      if (f.type == 'C')
        dbf_put_text(&f, record.data(), value.c_str(), false, true);
      else if (!value.empty() && f.type == 'N')
        dbf_put_number(&f, record.data(), std::atof(value.c_str()), true);
      else
        std::memcpy(record.data() + f.offset, value.data(), value.size());
    }
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  // The end mark follows the last record and belongs to the file size: two records of 18 bytes
  // after a header of 129 give 166 bytes in all.
  bytes.push_back(DBF_END_MARK);
  plat::write_file_atomic(path, std::string(bytes.begin(), bytes.end()));
}

class DbaseFolderSql : public ::testing::Test {
 protected:
  void SetUp() override {
    // Record 3 is marked deleted and must not show in any result. The blanks in records 2, 4 and 5
    // serve the tests of Null. The two file names differ in case, and the statements below name
    // the tables in other cases again.
    make_table(dir_.str() + "PARTS.DBF", {{"ID", 'N', 5, 0}, {"NAME", 'C', 12, 0}, {"MAT", 'N', 4, 0},
                                          {"LEN", 'N', 8, 1}, {"OK", 'L', 1, 0}, {"MADE", 'D', 8, 0}},
               {{"1", "Стол", "10", "1200.5", "T", "20240131"},
                {"2", "шкаф", "20", "600", "F", ""},
                {"*3", "gone", "10", "1", "T", ""},
                {"4", "Полка", "10", "800", "", "19991231"},
                {"5", "", "30", "", "T", ""}});
    // PARENT refers to COD and makes a small tree: 20 hangs under 10, and 30 and 40 under 20. No
    // record has the code 0, so 10 is the top.
    make_table(dir_.str() + "mat.dbf", {{"COD", 'N', 4, 0}, {"TITLE", 'C', 10, 0}, {"PARENT", 'N', 4, 0}},
               {{"10", "Дуб", "0"}, {"20", "Бук", "10"}, {"30", "дуб2", "20"}, {"40", "Ель", "20"}});
    connection_ = connect();
  }
  dbx::Ref<dbx::Connection> connect(const char* properties = "dBase IV") const {
    auto c = dbx::make_ref<dbx::Connection>();
    c->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir_.str() + ";Extended Properties=" + properties + ";",
            "", "");
    return c;
  }
  // The static cursor with optimistic locking lets a test add and delete rows. The command type is
  // left unknown so that the source may be either a SELECT or a bare table name.
  dbx::Ref<dbx::Recordset> open(const std::string& source) const {
    auto rs = dbx::make_ref<dbx::Recordset>();
    rs->set_cursor_type(ado::adOpenStatic);
    rs->set_lock_type(ado::adLockOptimistic);
    rs->open(connection_, source, ado::adCmdUnknown);
    return rs;
  }
  std::string query(const std::string& sql, long field = 0) const {
    auto rs = open(sql);
    return column(*rs, field);
  }
  // A file that cannot be read gives an empty string, so a test sees a difference and not an
  // exception.
  std::string bytes(const char* file) const { return plat::read_file(dir_.str() + file).value_or(""); }
  // What dbfread prints of each record of the table by the row expression, in
  // the code page given (none: the one the table's language byte names).
  std::string dbfread(const char* file, const std::string& encoding, const std::string& row) const {
    // The row argument is a Python expression over the record r and is pasted into the script. The
    // file's path is passed as an argument instead and needs no quoting.
    const std::string script = "import sys\nfrom dbfread import DBF\nfor r in DBF(sys.argv[1]" +
                               (encoding.empty() ? "" : ", encoding='" + encoding + "'") + "):\n    print(" + row +
                               ")\n";
    const auto run = ordel_test::run_program("/usr/bin/python3", {"-c", script, dir_.str() + file}, {});
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  }

  // Declared before the connection, so it is destroyed after it: the folder still exists when the
  // fixture lets go of its connection.
  ordel_test::TempFolder dir_{"dbase_folder"};
  dbx::Ref<dbx::Connection> connection_;
};

TEST_F(DbaseFolderSql, QueriesOverTheFolder) {
  // Each case names the column to compare. Together they show that blank fields read as Null, that
  // text compares without regard to case, and that a true logical reads as -1. In the left join
  // the condition on TITLE stands in ON, so record 5 keeps its row and gets a Null title.
  const struct {
    const char* sql;
    long field;
    const char* want;
  } cases[] = {
      {"SELECT ID FROM parts ORDER BY ID", 0, "1|2|4|5"},
      {"SELECT NAME FROM parts WHERE LEN > 700 ORDER BY NAME", 0, "Полка|Стол"},
      {"SELECT name FROM Parts WHERE NAME = 'СТОЛ'", 0, "Стол"},
      {"SELECT NAME FROM parts WHERE NAME IS NULL", 0, "<null>"},
      {"SELECT DISTINCT MAT FROM parts ORDER BY MAT DESC", 0, "30|20|10"},
      {"SELECT MAT, COUNT(*) AS N FROM parts GROUP BY MAT HAVING COUNT(*) > 1", 1, "2"},
      {"SELECT [ID] FROM [PARTS] WHERE [MAT] IN (20, 30) ORDER BY [ID]", 0, "2|5"},
      {"SELECT p.NAME FROM parts AS p INNER JOIN mat AS m ON p.MAT = m.COD WHERE m.TITLE = 'бук'", 0, "шкаф"},
      {"SELECT p.ID, m.TITLE FROM parts p LEFT JOIN mat m ON p.MAT = m.COD AND m.TITLE <> 'дуб2' ORDER BY p.ID", 1,
       "Дуб|Бук|Дуб|<null>"},
      {"SELECT a.TITLE FROM mat AS a INNER JOIN mat AS b ON a.PARENT = b.COD WHERE b.TITLE = 'Бук'", 0, "дуб2|Ель"},
      {"SELECT OK FROM parts ORDER BY ID", 0, "-1|0|<null>|-1"},
      {"SELECT ID FROM parts WHERE OK = True ORDER BY ID", 0, "1|5"},
      {"SELECT COUNT(*) FROM parts WHERE MADE < #2000-01-01#", 0, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(query(c.sql, c.field), c.want) << c.sql;
}

TEST_F(DbaseFolderSql, UpdatesAndDeletesReachTheFile) {
  // Records 1 and 4 have MAT 10. Record 3 has it too but is deleted, so the count is 2.
  EXPECT_EQ(connection_->execute("UPDATE parts SET LEN = LEN * 2 WHERE MAT = 10", ado::adCmdText), 2);
  EXPECT_EQ(connection_->execute("DELETE FROM parts WHERE ID = 2", ado::adCmdText), 1);
  EXPECT_EQ(connection_->execute("INSERT INTO parts (ID, NAME, OK) VALUES (6, 'Ящик', True)", ado::adCmdText), 1);
  const std::string raw = bytes("PARTS.DBF");
  static DBF_LAYOUT layout;
  ASSERT_EQ(dbf_layout_read(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), raw.size(), &layout),
            DBF_OK);
  // Deleting only marks a record. The five original ones, deleted ones included, plus the inserted
  // one make 6.
  EXPECT_EQ(layout.count, 6);
  const std::size_t rl = layout.record_length;
  EXPECT_EQ(raw[layout.header_length + rl], '*');                       // record 2 deleted
  // LEN starts at 22: one byte for the deletion mark, then 5 for ID, 12 for NAME and 4 for MAT.
  // 1200.5 doubled fills the eight places as "  2401.0".
  EXPECT_EQ(raw.substr(layout.header_length + 22, 8), "  2401.0");      // LEN of record 1
  EXPECT_EQ(raw.back(), '\x1A');
  // A second connection has to find the changes in the file, not in anything the first one may
  // hold.
  auto fresh = connect();
  auto rs = dbx::make_ref<dbx::Recordset>();
  rs->open(fresh, "SELECT NAME FROM parts ORDER BY ID", ado::adCmdText);
  EXPECT_EQ(column(*rs, 0), "Стол|Полка|<null>|Ящик");
}

TEST_F(DbaseFolderSql, JetUpdateOverAJoinRepeatedUntilNothingChanges) {
  // Each pass gives a child its parent's title; repeated until no row changes.
  connection_->execute("UPDATE mat SET TITLE = 'x' WHERE COD = 10 AND PARENT = 0", ado::adCmdText);
  long changed = 0;
  int passes = 0;
  // The new title moves down the tree from code 10, so one pass need not reach 30 and 40. The
  // affected count must drop to 0 once all titles agree, otherwise the loop would run on; the
  // limit of 10 turns that into a failed test.
  do {
    changed = connection_->execute(
        "UPDATE mat AS c INNER JOIN mat AS p ON c.PARENT = p.COD SET c.TITLE = p.TITLE WHERE c.TITLE <> p.TITLE",
        ado::adCmdText);
    ++passes;
  } while (changed > 0 && passes < 10);
  EXPECT_LT(passes, 10);
  EXPECT_EQ(query("SELECT DISTINCT TITLE FROM mat"), "x");
}

// The statements the furniture module sends: a table of units lifted to their
// top unit by a self-join update repeated until the count query finds nothing,
// a table made and filled through a query's recordset, a left outer join.
TEST_F(DbaseFolderSql, StatementsOfTheFurnitureModule) {
  // The rows give only the first four fields, and the rest stay blank. ULayers names the unit
  // above, which makes the chain 4, 3, 2, 1, with unit 1 at the top because its value is blank.
  make_table(dir_.str() + "Custom.dbf",
             {{"NUnit", 'N', 6, 0}, {"ULayers", 'N', 6, 0}, {"UpUnit", 'N', 6, 0}, {"Uzel", 'N', 2, 0},
              {"ElemName", 'C', 20, 0}, {"PriceID", 'N', 10, 0}, {"XUnit", 'N', 10, 2}},
             {{"1", "", "", ""}, {"2", "1", "", ""}, {"3", "2", "", "1"}, {"4", "3", "", ""}});
  const auto run = [&](const char* sql) { return connection_->execute(sql, ado::adCmdText); };
  // Uzel is blank in units 1, 2 and 4, hence three rows.
  EXPECT_EQ(run("update Custom set Uzel = 0 where Uzel is Null"), 3);
  EXPECT_EQ(query("select distinct ULayers from Custom where Ulayers > 0 order by Ulayers"), "1|2|3");
  run("update Custom set Uzel = 1 where NUnit = 2");
  // This must come first: units without one above point to themselves, and the next statement
  // starts the others at their direct upper unit. UpUnit is then 1, 1, 2, 3.
  run("update Custom set UpUnit = Nunit where ULayers is Null or ULayers = 0");
  run("update Custom set UpUnit = ULayers where ULayers <> 0");
  int passes = 0;
  // The first pass lifts unit 3 from 2 to 1 and unit 4 from 3 to 2, and the second lifts unit 4 to
  // 1. The count is then 0, because unit 1 has a Null ULayers and Null <> 0 does not hold, so the
  // loop stops with passes at 2.
  for (; passes < 10; ++passes) {
    const std::string count = query(
        "select count(*) as Cnt from Custom c1 inner join Custom c2 on c1.UpUnit = c2.Nunit "
        "where c1.UpUnit <> c1.NUnit and c2.ULayers <> 0");
    if (count.empty() || std::atoi(count.c_str()) <= 0) break;
    run("update Custom c1 inner join Custom c2 on c1.UpUnit = c2.Nunit set c1.UpUnit = c2.Ulayers "
        "where c1.UpUnit <> c1.NUnit and c2.ULayers <> 0");
  }
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(query("select UpUnit from Custom order by NUnit"), "1|1|1|1");
  EXPECT_EQ(query("select Uzel from Custom order by NUnit"), "0|1|1|0");
  // The widths in the format put spaces in front of the numbers, which the statement has to
  // accept. The value 596.50 reads back as 596.5.
  run(plat::c_format("update %s set ElemName='%s', PriceID=%10.0f, XUnit=%10.2f where NUnit=%d", "Custom", "Фасад",
                     17.0, 596.5, 3)
          .c_str());
  EXPECT_EQ(query("select ElemName, PriceID, XUnit from Custom where NUnit = 3", 2), "596.5");

  run("create table CustomM (SetCode int, PName char(12), PType int, PValue char(254))");
  // The SELECT finds no rows yet, but its recordset still knows the columns and takes new rows.
  auto rs = open("select SetCode, PName, PType, PValue from CustomM");
  const char* names[] = {"Ширина", "Высота"};
  for (int i = 0; i < 2; ++i) {
    rs->add_new();
    rs->set_value(0, dbx::Cell(plat::Variant::from_i4(7)));
    rs->set_value(1, rs_test::text(names[i]));
    // PType becomes 0 for Ширина and 1 for Высота, which the outer join below matches with Uzel.
    rs->set_value(2, dbx::Cell(plat::Variant::from_i4(i)));
    rs->set_value(3, rs_test::text("600"));
    rs->update();
  }
  rs->close();
  EXPECT_EQ(query("select PName from CustomM where SetCode = 7 order by PType"), "Ширина|Высота");

  // Units 1 and 4 have Uzel 0 and units 2 and 3 have 1. Sorted by Uzel first, that gives Ширина
  // twice and then Высота twice.
  EXPECT_EQ(query("select h.NUnit, p.PName  from Custom h left outer join CustomM p on h.Uzel = p.PType  "
                  "where h.NUnit <> 0  order by h.Uzel, h.NUnit",
                  1),
            "Ширина|Ширина|Высота|Высота");
}

// Inside a transaction the connection sees its own changes while the file keeps its old bytes.
TEST_F(DbaseFolderSql, RollbackLeavesTheFileAsItWas) {
  const std::string before = bytes("mat.dbf");
  connection_->begin_trans();
  connection_->execute("UPDATE mat SET TITLE = 'changed'", ado::adCmdText);
  EXPECT_EQ(query("SELECT TOP 1 TITLE FROM mat"), "changed");
  EXPECT_EQ(bytes("mat.dbf"), before);
  connection_->rollback_trans();
  EXPECT_EQ(bytes("mat.dbf"), before);
  EXPECT_EQ(query("SELECT TITLE FROM mat WHERE COD = 40"), "Ель");

  // Of two nested transactions the inner one is rolled back and the outer one committed: the value
  // 2 is dropped, and the 1 set before it reaches the file.
  connection_->begin_trans();
  connection_->execute("UPDATE mat SET PARENT = 1 WHERE COD = 40", ado::adCmdText);
  connection_->begin_trans();
  connection_->execute("UPDATE mat SET PARENT = 2 WHERE COD = 40", ado::adCmdText);
  connection_->rollback_trans();
  connection_->commit_trans();
  EXPECT_EQ(query("SELECT PARENT FROM mat WHERE COD = 40"), "1");
  EXPECT_NE(bytes("mat.dbf"), before);
}

TEST_F(DbaseFolderSql, AWriteWaitsForTheProgramsOwnOpens) {
  // The program's record file holds the table open for reading and writing.
  const int fd = ::open((dir_.str() + "mat.dbf").c_str(), O_RDWR);
  // The share is taken on this descriptor and lasts until it is closed, so the test must hold fd
  // open across the refused update.
  ASSERT_TRUE(file_share_take(fd, true, true, true, true));
  const std::string before = bytes("mat.dbf");
  // The statement has to fail as a whole, with no byte of the table changed.
  EXPECT_NE(code_of([&] { connection_->execute("UPDATE mat SET PARENT = 9", ado::adCmdText); }), S_OK);
  EXPECT_EQ(bytes("mat.dbf"), before);
  close(fd);
  // With the share gone the same update goes through for all four records, so the earlier failure
  // has left nothing blocked.
  EXPECT_EQ(connection_->execute("UPDATE mat SET PARENT = 9", ado::adCmdText), 4);
  EXPECT_EQ(query("SELECT DISTINCT PARENT FROM mat"), "9");
}

TEST_F(DbaseFolderSql, ValuesThatDoNotFitAreRefused) {
  const std::string before = bytes("mat.dbf");
  // TITLE holds 10 characters and the text has 21. It must be refused, not cut short.
  EXPECT_NE(code_of([&] { connection_->execute("UPDATE mat SET TITLE = 'much too long a title'", ado::adCmdText); }),
            S_OK);
  // COD is four digits wide, so 123456 has no room either.
  EXPECT_NE(code_of([&] { connection_->execute("UPDATE mat SET COD = 123456 WHERE COD = 40", ado::adCmdText); }),
            S_OK);
  EXPECT_EQ(bytes("mat.dbf"), before);
}

// A date written as a number keeps its day also before 30.12.1899, where the
// time of day counts forward from the day; a time rounding to midnight ends on
// the next day, as the date's text shows it.
TEST_F(DbaseFolderSql, DatesWrittenAsNumbersKeepTheirDay) {
  // The whole part picks the day and the fraction moves forward from it, so -1.25 is six in the
  // morning of 29.12.1899 and not a time on the 28th. -1.9999999999 is a moment before the end of
  // that same day and rounds to the 30th.
  struct Case {
    const char* ole;
    const char* day;
  } cases[] = {
      {"0.75", "18991230"},       {"-0.25", "18991230"},      {"-1", "18991229"},
      {"-1.25", "18991229"},      {"-2.5", "18991228"},       {"-36522.75", "18000101"},
      {"1.9999999999", "19000101"}, {"-1.9999999999", "18991230"}, {"45000.5", "20230315"},
  };
  for (const Case& c : cases) {
    connection_->execute(std::string("UPDATE PARTS SET MADE = ") + c.ole + " WHERE ID = 1", ado::adCmdText);
    // The sum packs a date into one number: 15 March 2023 gives 2023 * 10000 + 3 * 100 + 15 =
    // 20230315.
    EXPECT_EQ(query("SELECT Year(MADE) * 10000 + Month(MADE) * 100 + Day(MADE) FROM PARTS WHERE ID = 1"), c.day)
        << c.ole;
  }
  const std::string before = bytes("PARTS.DBF");
  // A number far beyond the range of dates is an error and leaves the file alone.
  EXPECT_NE(code_of([&] { connection_->execute("UPDATE PARTS SET MADE = 1e300 WHERE ID = 1", ado::adCmdText); }), S_OK);
  EXPECT_EQ(bytes("PARTS.DBF"), before);
}

TEST_F(DbaseFolderSql, CreateTableRowsThroughARecordsetAndDrop) {
  connection_->execute(
      "CREATE TABLE [new] (NAME char(20), QTY int, SMALL smallint, TINY byte, PRICE double, DONE bit, AT datetime)",
      ado::adCmdText);
  const std::string raw = bytes("new.dbf");
  static DBF_LAYOUT layout;
  ASSERT_EQ(dbf_layout_read(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), raw.size(), &layout),
            DBF_OK);
  // The whole-number widths hold the longest value of the type with its sign: 11 places for
  // -2147483648, 6 for -32768 and 3 for 255. A datetime column becomes a D field of eight digits,
  // which has room for the day only.
  const struct {
    char type;
    int width, decimals;
  } want[] = {{'C', 20, 0}, {'N', 11, 0}, {'N', 6, 0}, {'N', 3, 0}, {'N', 19, 6}, {'L', 1, 0}, {'D', 8, 0}};
  ASSERT_EQ(layout.field_count, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(layout.fields[i].type, want[i].type) << i;
    EXPECT_EQ(layout.fields[i].width, want[i].width) << i;
    EXPECT_EQ(layout.fields[i].decimals, want[i].decimals) << i;
  }
  // Opened by the bare table name. The loop sets only the name, the quantity and the price, and
  // leaves the other columns without a value.
  auto rs = open("new");
  for (int i = 1; i <= 3; ++i) {
    rs->add_new();
    rs->set_value(0, rs_test::text(("Деталь " + std::to_string(i)).c_str()));
    rs->set_value(1, dbx::Cell(plat::Variant::from_i4(i * 10)));
    rs->set_value(4, dbx::Cell(plat::Variant::from_r8(i + 0.25)));
    rs->update();
  }
  // After adding, the current row is not the first, so the cursor is moved back before deleting.
  rs->move_first();
  rs->delete_current();
  EXPECT_EQ(query("SELECT NAME FROM new"), "Деталь 2|Деталь 3");
  // The deleted record keeps its place in the file, so the remaining rows keep the numbers 2 and
  // 3.
  EXPECT_EQ(query("SELECT _rowid_ FROM new"), "2|3");

  // An index is refused in such a folder, and so is a text column of 300, while the furniture test
  // shows that 254 is accepted.
  EXPECT_NE(code_of([&] { connection_->execute("CREATE INDEX ix ON new (QTY)", ado::adCmdText); }), S_OK);
  EXPECT_NE(code_of([&] { connection_->execute("CREATE TABLE wide (T char(300))", ado::adCmdText); }), S_OK);
  // The recordset is closed before its table is dropped; dropping removes the file itself.
  rs->close();
  connection_->execute("DROP TABLE new", ado::adCmdText);
  EXPECT_FALSE(plat::file_exists(dir_.str() + "new.dbf"));
}

TEST_F(DbaseFolderSql, FilesCopiedInLaterAppear) {
  // The failed query comes first on purpose: a table once found missing must still be found when
  // its file turns up, on the same open connection.
  EXPECT_NE(code_of([&] { query("SELECT * FROM later"); }), S_OK);
  make_table(dir_.str() + "Later.dbf", {{"X", 'N', 3, 0}}, {{"7"}});
  EXPECT_EQ(query("SELECT X FROM later"), "7");
}

TEST_F(DbaseFolderSql, OtherSourcesAreRefused) {
  // The kind of source is read from Extended Properties. Several dBase versions are taken, in
  // either case of letters, and another format is refused when the connection opens.
  EXPECT_NE(code_of([&] { connect("Excel 8.0"); }), S_OK);
  EXPECT_EQ(code_of([&] { connect("dBase III"); }), S_OK);
  EXPECT_EQ(code_of([&] { connect("DBASE 5.0"); }), S_OK);
  auto c = dbx::make_ref<dbx::Connection>();
  // A folder that does not exist is likewise reported by open(), not by the first statement.
  EXPECT_NE(code_of([&] {
              c->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir_.str() + "missing/;Extended Properties=dBase IV",
                      "", "");
            }),
            S_OK);
}

// A file that is no sound table makes no table, and says so: a statement
// naming it fails with what is wrong with which file; the folder's other
// tables work, and once the file is mended it is a table again.
TEST_F(DbaseFolderSql, DamagedTableSaysWhatIsWrongWithWhichFile) {
  // ID N 5, NAME C 8, QTY N 4.1 and two rows: a header of 129 bytes, records of 18.
  const std::string sound = dir_.str() + "sound.dbf";
  make_table(sound, {{"ID", 'N', 5, 0}, {"NAME", 'C', 8, 0}, {"QTY", 'N', 4, 1}}, {{"1", "a", "1"}, {"2", "b", "2"}});
  const std::string good = bytes("sound.dbf");
  // The header is 32 + 3 * 32 + 1 = 129 bytes and a record is 1 + 5 + 8 + 4 = 18. The damages
  // below are written at fixed places and count on this size.
  ASSERT_EQ(good.size(), 129u + 2 * 18 + 1);
  // Writes a two-byte number with the low byte first, as the header stores its lengths.
  auto u16 = [](std::string& b, std::size_t at, int v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  // Start of a field's description, counting fields from 0. The messages count from 1, so
  // descriptor(1) is "поля 2".
  auto descriptor = [](int field) { return static_cast<std::size_t>(32 + 32 * field); };
  // Each case changes one thing in a sound file and gives the words expected for it. A record of 9
  // bytes is too short because ID and NAME with the deletion mark already need 14. The doubled
  // name "id" differs from ID in case only, and its length is given explicitly so that the closing
  // zero is written too.
  const struct {
    const char* damage;
    std::function<void(std::string&)> make;
    const char* says;
  } cases[] = {
      {"records beyond the file", [](std::string& b) { b[4] = 5; },
       "в заголовке записей 5, а в файле место только для 2"},
      {"header length", [&](std::string& b) { u16(b, 8, 100); }, "неверная длина заголовка (100 байт)"},
      {"record length", [&](std::string& b) { u16(b, 10, 0); }, "неверная длина записи (0 байт)"},
      {"record shorter than its fields", [&](std::string& b) { u16(b, 10, 9); },
       "поля не помещаются в запись длиной 9 байт (нужно 14)"},
      {"a name twice", [&](std::string& b) { b.replace(descriptor(2), 3, std::string("id\0", 3)); },
       "поле id описано дважды"},
      {"an empty name", [&](std::string& b) { b[descriptor(1)] = '\0'; }, "у поля 2 нет имени"},
      {"decimals above the width", [&](std::string& b) { b[descriptor(2) + 17] = 6; },
       "у поля QTY знаков после запятой (6) не меньше ширины (4)"},
      {"no dBase file", [](std::string& b) { b[0] = 0; }, "это не таблица dBase (первый байт 00)"},
      {"cut within the header", [](std::string& b) { b.resize(20); }, "файл короче заголовка (20 байт, нужно 32)"},
  };
  const std::string broken = dir_.str() + "BROKEN.DBF";
  // The report starts with the error code in hexadecimal and names the file as it is spelled on
  // disk, although the statements write the table as broken or Broken.
  auto report_of = [](const char* says) {
    return plat::c_format("%08x ", static_cast<std::uint32_t>(E_FAIL)) + "Таблица dBase 'BROKEN.DBF' повреждена: " + says;
  };
  for (const auto& c : cases) {
    // Every case starts again from the good bytes, so damages do not add up.
    std::string damaged = good;
    c.make(damaged);
    plat::write_file_atomic(broken, damaged);
    const std::string report = report_of(c.says);
    // The same report must come by three ways: a plain query, a join with a sound table, and a
    // recordset opened by table name.
    EXPECT_EQ(failure_of([&] { query("SELECT * FROM broken"); }), report) << c.damage;
    EXPECT_EQ(failure_of([&] { query("SELECT p.ID FROM parts AS p INNER JOIN Broken AS b ON p.ID = b.ID"); }), report)
        << c.damage;
    EXPECT_EQ(failure_of([&] { open("broken"); }), report) << c.damage;
    EXPECT_EQ(query("SELECT COUNT(*) FROM sound"), "2") << c.damage;
  }
  // The file still has the last case's damage, so that is the report expected. A refused DROP must
  // not remove the file.
  EXPECT_EQ(failure_of([&] { connection_->execute("DROP TABLE broken", ado::adCmdText); }),
            report_of(std::end(cases)[-1].says));
  EXPECT_TRUE(plat::file_exists(broken));
  // Writing the good bytes back is enough; the connection is not reopened.
  plat::write_file_atomic(broken, good);
  EXPECT_EQ(query("SELECT NAME FROM broken ORDER BY ID"), "a|b");
}

// What the caller is told through the library's error callback.
std::vector<std::string>& told() {
  static std::vector<std::string> texts;
  return texts;
}
// A plain function, because the error callback is handed over as a function pointer.
void tell(const char* text) { told().push_back(text); }

// A date field holding a day its month does not have reads as Null, not as a
// day of the next month, and the caller is told once for each such field.
TEST_F(DbaseFolderSql, ImpossibleDateReadsAsNullAndIsToldOnce) {
  // 2024 is a leap year, so 20240229 is a real day while 20240230 is not; 20230229 fails because
  // 2023 has no such day. The blank DONE in row 3 is an ordinary Null and gives no report.
  make_table(dir_.str() + "dates.dbf", {{"ID", 'N', 3, 0}, {"MADE", 'D', 8, 0}, {"DONE", 'D', 8, 0}},
             {{"1", "20240229", "20240230"}, {"2", "20240230", "20230229"}, {"3", "20240301", ""}});
  // The list outlives a single test, so earlier texts are removed before counting.
  told().clear();
  // The handler is shared by the whole library. The previous one is kept and put back before the
  // results are checked.
  const VErrHandleFn before = dbx_error_handler();
  dbx_set_error_handler(&tell);
  const std::string made = query("SELECT Year(MADE) * 10000 + Month(MADE) * 100 + Day(MADE) FROM dates ORDER BY ID");
  const std::string done = query("SELECT ID FROM dates WHERE DONE IS NULL ORDER BY ID");
  // Reads the same bad MADE value a second time, to show that a repeated query does not repeat the
  // report.
  const std::string again = query("SELECT COUNT(*) FROM dates WHERE MADE IS NULL");
  dbx_set_error_handler(before);
  EXPECT_EQ(made, "20240229|<null>|20240301");
  EXPECT_EQ(done, "1|2|3");
  EXPECT_EQ(again, "1");
  // Two fields hold impossible dates, so there are two reports, in the order in which the queries
  // first read those fields.
  ASSERT_EQ(told().size(), 2u);
  EXPECT_EQ(told()[0], "Таблица dBase 'dates.dbf': в поле MADE записана несуществующая дата '20240230'; такие даты "
                       "читаются как пустые");
  EXPECT_NE(told()[1].find("в поле DONE"), std::string::npos);
}

TEST_F(DbaseFolderSql, DbfreadReadsWhatWasWritten) {
  ORDEL_REQUIRE_ORACLE(plat::file_exists("/usr/bin/python3")) << "no python3";
  connection_->execute("INSERT INTO mat (COD, TITLE, PARENT) VALUES (50, 'Сосна', 40)", ado::adCmdText);
  // The comparison ignores case, so 'дуб' finds Дуб, but not дуб2.
  connection_->execute("UPDATE mat SET TITLE = 'ДУБ' WHERE TITLE = 'дуб'", ado::adCmdText);
  // The code page is given as cp866 because it is not left to this table's language byte. The
  // script prints UTF-8, so the expected text is converted to that.
  EXPECT_EQ(dbfread("mat.dbf", "cp866", "'%d|%s|%d' % (r['COD'], r['TITLE'], r['PARENT'])"),
            plat::cp1251_to_utf8("10|ДУБ|0\n20|Бук|10\n30|дуб2|20\n40|Ель|20\n50|Сосна|40\n"));
}

// A table made here ends with the format's end mark even while empty, and its
// language byte names the code page of its texts, so readers need no hint.
TEST_F(DbaseFolderSql, AMadeTableNamesItsCodePageAndEndsWithTheMark) {
  connection_->execute("CREATE TABLE [made] (NAME char(12), QTY int)", ado::adCmdText);
  std::string raw = bytes("made.dbf");
  // Two fields make a header of 97 bytes, and the end mark is the only byte after it.
  ASSERT_EQ(raw.size(), 32u * 2 + 33 + 1);
  EXPECT_EQ(static_cast<std::uint8_t>(raw[29]), DBF_LANG_1251);
  EXPECT_EQ(static_cast<std::uint8_t>(raw.back()), DBF_END_MARK);
  connection_->execute("INSERT INTO made (NAME, QTY) VALUES ('Шкаф', 2)", ado::adCmdText);
  raw = bytes("made.dbf");
  // The new record takes 24 bytes: the deletion mark, 12 for the name and 11 for the number. The
  // mark is written again behind it, not left in between.
  ASSERT_EQ(raw.size(), 32u * 2 + 33 + 24 + 1);
  EXPECT_EQ(static_cast<std::uint8_t>(raw.back()), DBF_END_MARK);
  EXPECT_EQ(query("SELECT NAME FROM made"), "Шкаф");
  // Only the outside reader needs Python, so the checks of the bytes have run before the test can
  // be skipped.
  if (!plat::file_exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  // No code page is passed, so the text comes out right only if the language byte names the one it
  // was written in.
  EXPECT_EQ(dbfread("made.dbf", "", "'%s|%d' % (r['NAME'], r['QTY'])"), plat::cp1251_to_utf8("Шкаф|2\n"));
}

// The lookup of a table and a column as the furniture module makes it through
// the catalogue: 0 no table, 1 table without the column, k + 2 the k-th column.
int find_table_column(dbx::cat::Catalog& catalog, const std::string& table, const std::string& column) {
  // The name is compared with each table in turn, and the first match decides: a missing column
  // gives 1 without looking at further tables.
  for (long i = 0; i < catalog.table_count(); ++i) {
    dbx::Ref<dbx::cat::Table> t = catalog.table(dbx::cat::ItemKey(i));
    if (!plat::cp1251_equal_nocase(t->name(), table)) continue;
    if (column.empty()) return 1;
    for (long k = 0; k < t->column_count(); ++k)
      if (plat::cp1251_equal_nocase(t->column(dbx::cat::ItemKey(k))->name(), column)) return static_cast<int>(k + 2);
    return 1;
  }
  return 0;
}

TEST_F(DbaseFolderSql, TheCatalogueListsTablesAndColumns) {
  auto catalog = dbx::make_ref<dbx::cat::Catalog>();
  catalog->set_active_connection(connection_);
  EXPECT_EQ(catalog->table_count(), 2);
  // LEN is the fourth field, at position 3, and 3 + 2 gives 5.
  EXPECT_EQ(find_table_column(*catalog, "parts", "len"), 5);
  EXPECT_EQ(find_table_column(*catalog, "MAT", ""), 1);
  EXPECT_EQ(find_table_column(*catalog, "mat", "none"), 1);
  EXPECT_EQ(find_table_column(*catalog, "none", ""), 0);
  dbx::Ref<dbx::cat::Table> parts = catalog->table(dbx::cat::ItemKey(std::string("PARTS")));
  // N fields show as doubles even without decimals, and C fields as text with the field's width as
  // size. A size of 0 here means that the size is not compared.
  const struct {
    const char* name;
    int type;
    long size;
  } want[] = {{"ID", ado::adDouble, 0}, {"NAME", ado::adVarWChar, 12}, {"OK", ado::adBoolean, 0},
              {"MADE", ado::adDate, 0}};
  for (const auto& w : want) {
    dbx::Ref<dbx::cat::Column> c = parts->column(dbx::cat::ItemKey(std::string(w.name)));
    EXPECT_EQ(c->type(), w.type) << w.name;
    if (w.size) {
      EXPECT_EQ(c->defined_size(), w.size) << w.name;
    }
  }
  catalog->set_active_connection({});
}

}  // namespace
