// The database object through libDabrix.so, as the programs use it.
#include <fstream>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/tests/support/loaded_library.h"
#include "libs/dbaccess/tests/support/object_fixture.h"
#include "platform/files/paths.h"
#include "platform/text/numfmt.h"
#include "testing/run_program.h"

namespace {

using namespace dabrix_test;

// Exercises the database object the way a program uses it: opening by connection string, running
// statements, transactions, properties, share modes and the report made on failure. Every test
// gets its own folder with an empty database file and a closed object, and opens it itself, since
// several tests are about opening. A failure shows in three places that are checked together: the
// return value, the last error kept in the object, and the report that reaches the capture.
// Switching reports off silences only the last of these, so tests that provoke many errors do so
// and read the stored code instead.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
    path_ = make_empty_file(folder_, "base.db");
    db_ = new_database();
    ASSERT_TRUE(db_);
  }

  // Opens the fresh file with a table "t" (id, name) of `rows` rows.
  void open_with_table(int rows) {
    // A fatal assertion in this helper ends only the helper; the test that called it goes on.
    ASSERT_EQ(db_->Open(jet_connection(path_).c_str(), "", ""), 1);
    ASSERT_EQ(db_->Execute("CREATE TABLE t (id LONG, name TEXT(50))"), 1);
    // The ids run from 1 to the number of rows, so tests add their own rows from the next number
    // up.
    for (int i = 1; i <= rows; ++i)
      ASSERT_EQ(db_->Execute(("INSERT INTO t (id, name) VALUES (" + std::to_string(i) + ", 'row')").c_str()), 1);
  }

  // Declared first and so destroyed last, after the connection to the file inside it is gone.
  ordel_test::TempFolder folder_{"dabrix_db"};
  std::string path_;
  DbPtr db_;
  ReportCapture capture_;
};

TEST_F(DatabaseTest, OpensClosesAndReopensTheStoredString) {
  EXPECT_EQ(db_->IsOpen(), 0);
  open_with_table(2);
  EXPECT_EQ(db_->IsOpen(), 1);
  // The string reads back exactly as it was given to Open.
  EXPECT_EQ(text_of(db_->GetConnectionString()), jet_connection(path_));
  db_->Close();
  EXPECT_EQ(db_->IsOpen(), 0);
  db_->Close();  // closing a closed object does nothing

  EXPECT_EQ(db_->Open("", "", ""), 1);  // the stored string
  EXPECT_EQ(count_rows(db_.get(), "t"), 2);
  EXPECT_EQ(db_->Open(nullptr, nullptr, nullptr), 1);  // open again: closes first
  EXPECT_EQ(db_->IsOpen(), 1);
  EXPECT_TRUE(capture_.reports().empty());

  // A string set beforehand is what an empty argument opens.
  DbPtr other = new_database();
  other->SetConnectionString(jet_connection(path_).c_str());
  EXPECT_EQ(other->Open("", "", ""), 1);
  // With nothing stored, an empty string fails with the provider's error.
  DbPtr empty = new_database();
  EXPECT_EQ(empty->Open("", "", ""), 0);
  // Each object keeps its own last error, so the failure is read from this one.
  EXPECT_EQ(empty->GetLastErrorCode(), dbx::kErrProviderNotFound);
  EXPECT_EQ(capture_.reports().size(), 1u);
}

TEST_F(DatabaseTest, RefusesWhatItCannotOpen) {
  const std::string jet = folder_.str() + "old.mdb";
  const std::string ace = folder_.str() + "old.accdb";
  const std::string text = folder_.str() + "notes.txt";
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // The text holds zero bytes, so the length must be given: 4 + 15 + 4 = 23. Built from a plain C
  // string it would end at the first byte. The padding makes the file longer than its signature.
  write(jet, std::string("\0\1\0\0Standard Jet DB\0\1\0\0", 23) + std::string(100, '\0'));
  write(ace, std::string("\0\1\0\0Standard ACE DB\0\2\0\0", 23) + std::string(100, '\0'));
  write(text, "This is not a database, only some text long enough to have a header.");
  const std::string missing = folder_.str() + "missing.db";

  // Each case pairs a connection with the code and a piece of the description it must produce. The
  // piece is mostly the file, the provider or the missing key, so a general message with the right
  // code would still fail the test.
  const struct {
    const char* what;
    std::string connection;
    const char* password;
    HRESULT code;
    std::string in_description;
  } cases[] = {
      {"missing file", jet_connection(missing), "", dbx::kErrFileNotFound, missing},
      {"Jet file", jet_connection(jet), "", E_FAIL, "old.mdb' - база данных Jet"},
      {"ACE file", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + ace, "", E_FAIL, "old.accdb"},
      {"not a database", jet_connection(text), "", E_FAIL, "не является базой данных SQLite"},
      {"password in the string", jet_connection(path_) + ";Jet OLEDB:Database Password=secret", "", dbx::kDbAuthFailed,
       "с паролем"},
      {"password argument", jet_connection(path_), "secret", dbx::kDbAuthFailed, "с паролем"},
      {"other provider", "Provider=MSDASQL;Data Source=" + path_, "", dbx::kErrProviderNotFound, "MSDASQL"},
      {"SQL Server", "Provider=SQLOLEDB;Data Source=" + path_, "", dbx::kErrProviderNotFound,
       "Источник SQL Server недоступен"},
      {"no provider", "Data Source=" + path_, "", dbx::kErrProviderNotFound, "Provider"},
      {"no data source", "Provider=Microsoft.Jet.OLEDB.4.0", "", dbx::kErrFileNotFound, "Data Source"},
      {"a source other than dBase or Excel", jet_connection(folder_.str()) + "; Extended Properties=Text", "",
       dbx::kErrFeatureNotAvailable, "Text"},
      {"a workbook that is not there", jet_connection(missing) + "; Extended Properties=Excel 8.0", "",
       dbx::kErrFileNotFound, "missing.db"},
      {"unclosed quote", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path_, "", E_FAIL, "записана неверно"},
  };
  // Only the display is off; code and description are still stored, and the loop reads them.
  db_->SetShowErrors(0);
  // One object serves all the cases, so a failed open must also leave it fit for the next one.
  for (const auto& c : cases) {
    EXPECT_EQ(db_->Open(c.connection.c_str(), "Admin", c.password), 0) << c.what;
    EXPECT_EQ(db_->IsOpen(), 0) << c.what;
    EXPECT_EQ(db_->GetLastErrorCode(), c.code) << c.what;
    EXPECT_NE(text_of(db_->GetErrorDescription()).find(c.in_description), std::string::npos)
        << c.what << ": " << text_of(db_->GetErrorDescription());
  }
  EXPECT_FALSE(plat::file_exists(missing));  // never created silently
  EXPECT_TRUE(capture_.reports().empty());
  // An empty password in the string is no password.
  EXPECT_EQ(db_->Open((jet_connection(path_) + ";Jet OLEDB:Database password=").c_str(), "Admin", ""), 1);
}

TEST_F(DatabaseTest, ExecuteCountsTheRecordsAffected) {
  open_with_table(0);
  ASSERT_EQ(db_->Execute("CREATE TABLE digit (n LONG)"), 1);
  EXPECT_EQ(db_->GetRecordsAffected(), 0);
  ASSERT_EQ(db_->BeginTransaction(), 1);
  for (int d = 0; d < 10; ++d)
    ASSERT_EQ(db_->Execute(("INSERT INTO digit (n) VALUES (" + std::to_string(d) + ")").c_str()), 1);
  ASSERT_EQ(db_->CommitTransaction(), 0);
  // The commit does not touch the count: it is still that of the last INSERT, one row.
  EXPECT_EQ(db_->GetRecordsAffected(), 1);

  // Joining the ten digits five times gives each number from 0 to 99999 once, and the condition
  // keeps those below 70000. That is more than 16 bits can hold; a count cut to 16 bits would read
  // 4464.
  ASSERT_EQ(db_->Execute("INSERT INTO t (id, name) SELECT a.n + 10 * b.n + 100 * c.n + 1000 * d.n + 10000 * e.n, 'x' "
                         "FROM digit AS a, digit AS b, digit AS c, digit AS d, digit AS e "
                         "WHERE a.n + 10 * b.n + 100 * c.n + 1000 * d.n + 10000 * e.n < 70000"),
            1);
  EXPECT_EQ(db_->GetRecordsAffected(), 70000);
  ASSERT_EQ(db_->Execute("DELETE FROM t WHERE id >= 69990"), 1);
  // Ids 69990 to 69999.
  EXPECT_EQ(db_->GetRecordsAffected(), 10);
  ASSERT_EQ(db_->Execute("CREATE TABLE other (id LONG)"), 1);
  EXPECT_EQ(db_->GetRecordsAffected(), 0);  // a definition changes no rows

  db_->SetShowErrors(0);
  EXPECT_EQ(db_->Execute("INSERT INTO nowhere (id) VALUES (1)"), 0);
  EXPECT_EQ(db_->GetRecordsAffected(), 0);
  // A missing table and a statement that does not parse must be told apart by their codes.
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kDbNoTable);
  EXPECT_EQ(db_->Execute("SELEKT nonsense"), 0);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kDbErrorsInCommand);
}

TEST_F(DatabaseTest, TransactionsNestAsSavepoints) {
  open_with_table(1);
  // BeginTransaction returns the level it opened, so success is 1 or more and 0 is left for
  // failure.
  EXPECT_EQ(db_->BeginTransaction(), 1);
  ASSERT_EQ(db_->Execute("INSERT INTO t (id, name) VALUES (2, 'outer')"), 1);
  EXPECT_EQ(db_->BeginTransaction(), 2);
  ASSERT_EQ(db_->Execute("INSERT INTO t (id, name) VALUES (3, 'inner')"), 1);
  EXPECT_EQ(db_->CommitTransaction(), 0);  // inner: kept within the outer one
  // The row already there, the outer one and the inner one.
  EXPECT_EQ(count_rows(db_.get(), "t"), 3);
  EXPECT_EQ(db_->BeginTransaction(), 2);
  ASSERT_EQ(db_->Execute("INSERT INTO t (id, name) VALUES (4, 'dropped')"), 1);
  EXPECT_EQ(db_->RollbackTransaction(), 0);  // inner: only its own row goes
  EXPECT_EQ(count_rows(db_.get(), "t"), 3);
  EXPECT_EQ(db_->RollbackTransaction(), 0);  // outer: everything since it began goes
  // Row 3 goes as well, although its own level was committed: an inner commit lasts only if the
  // outer level commits. What remains is the row from before the first level.
  EXPECT_EQ(count_rows(db_.get(), "t"), 1);
  EXPECT_TRUE(capture_.reports().empty());

  // Five levels at most, as Jet; a failure differs from success.
  for (int level = 1; level <= 5; ++level) EXPECT_EQ(db_->BeginTransaction(), level);
  // The sixth level is refused and the five open ones stay usable, as the commits below show.
  EXPECT_EQ(db_->BeginTransaction(), 0);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kXactTooDeep);
  for (int level = 5; level >= 1; --level) EXPECT_EQ(db_->CommitTransaction(), 0);
  // Success is 0 here, so a failure returns the error code itself instead of 0.
  EXPECT_EQ(db_->CommitTransaction(), dbx::kXactNoTransaction);
  EXPECT_EQ(db_->RollbackTransaction(), dbx::kXactNoTransaction);
  // One for the sixth level, one for the commit and one for the rollback, in the order of the
  // calls.
  ASSERT_EQ(capture_.reports().size(), 3u);
  EXPECT_NE(capture_.reports()[1].find("\n\tDB Method: CommitTransaction()"), std::string::npos);
  EXPECT_NE(capture_.reports()[2].find("\n\tDB Method: RollbackTransaction()"), std::string::npos);
}

TEST_F(DatabaseTest, AnOpenTransactionKeepsTheConnectionOpen) {
  open_with_table(1);
  ASSERT_EQ(db_->BeginTransaction(), 1);
  ASSERT_EQ(db_->Execute("INSERT INTO t (id, name) VALUES (2, 'pending')"), 1);
  // Close returns nothing, so the refusal is an exception; the connection and its transaction stay
  // as they were.
  EXPECT_THROW(db_->Close(), plat::ComError);
  EXPECT_EQ(db_->IsOpen(), 1);
  db_.reset();  // destruction rolls back and closes

  DbPtr again = new_database();
  ASSERT_EQ(again->Open(jet_connection(path_).c_str(), "", ""), 1);
  // Only the row from before the transaction is in the file; the pending one was rolled back.
  EXPECT_EQ(count_rows(again.get(), "t"), 1);
}

TEST_F(DatabaseTest, ReportReachesTheCallbackWithoutThePassword) {
  const std::string connection = jet_connection(path_) + ";Jet OLEDB:Database Password=secret";
  // Two different passwords, one inside the string and one as an argument, because each reaches
  // the report by its own way and must be masked there.
  EXPECT_EQ(db_->Open(connection.c_str(), "Admin", "hunter2"), 0);
  ASSERT_EQ(capture_.reports().size(), 1u);
  const std::string& report = capture_.reports()[0];
  // A search that may match only at position 0, which makes it a test of how the report begins.
  EXPECT_EQ(report.rfind("CADODataBase Error\n\tCode = 80040e4d\n\tCode meaning = Проверка подлинности не пройдена\n"
                         "\tSource = Dabrix\n\tDescription = ",
                         0),
            0u)
      << report;
  const std::string line = "\n\tDB Method: Open(" + jet_connection(path_) + ";Jet OLEDB:Database Password=***,Admin,***)";
  // The method line must be the very end of the report, so nothing can follow the masked call.
  EXPECT_EQ(report.substr(report.size() - line.size()), line);
  EXPECT_EQ(report.find("secret"), std::string::npos);
  EXPECT_EQ(report.find("hunter2"), std::string::npos);

  const std::string last = text_of(db_->GetLastErrorString());
  // The stored text puts the connection string before the report, with the password masked there
  // too.
  EXPECT_EQ(last.rfind("Connection String = " + jet_connection(path_) + ";Jet OLEDB:Database Password=***\n"
                       "CADODataBase Error\n",
                       0),
            0u)
      << last;
  EXPECT_EQ(last.find("secret"), std::string::npos);
  EXPECT_EQ(last.find("DB Method"), std::string::npos);  // the stored text is the report alone

  // A second failure carries only its own line.
  EXPECT_EQ(db_->Execute("DROP TABLE nowhere"), 0);
  ASSERT_EQ(capture_.reports().size(), 2u);
  // The failed Open must not be mentioned again; a call line kept from the first failure would
  // show up here.
  EXPECT_EQ(capture_.reports()[1].find("Open("), std::string::npos);
  EXPECT_NE(capture_.reports()[1].find("\n\tDB Method: Execute(DROP TABLE nowhere)"), std::string::npos);
}

TEST_F(DatabaseTest, ReportSwitchOffShowsNothingButRecords) {
  open_with_table(0);
  // The list of boxes belongs to the process and may hold earlier ones, so the test compares with
  // a count taken now.
  const std::size_t boxes = plat::headless_ui().boxes().size();
  db_->SetShowErrors(0);
  EXPECT_EQ(db_->Execute("SELECT * FROM nowhere"), 0);
  EXPECT_TRUE(capture_.reports().empty());
  EXPECT_EQ(plat::headless_ui().boxes().size(), boxes);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kDbNoTable);
  EXPECT_NE(text_of(db_->GetErrorDescription()).find("nowhere"), std::string::npos);
  // The same failure as the stored code above, now in the text form that a report would have had.
  EXPECT_NE(text_of(db_->GetLastErrorString()).find("Code = 80040e37"), std::string::npos);

  // Switching it on later does not show the old failure; the next one shows alone.
  db_->SetShowErrors(1);
  // A successful statement is a chance for the held-back report to slip out, so nothing may have
  // arrived after it.
  EXPECT_EQ(db_->Execute("DELETE FROM t"), 1);
  EXPECT_TRUE(capture_.reports().empty());
  EXPECT_EQ(db_->Execute("DELETE FROM nowhere"), 0);
  ASSERT_EQ(capture_.reports().size(), 1u);
  EXPECT_EQ(capture_.reports()[0].find("SELECT"), std::string::npos);
}

TEST_F(DatabaseTest, WithoutACallbackTheReportIsAMessageBox) {
  // Takes the report callback away, so the library has to fall back on its own display.
  dabrix_export<VSetErrHandleFn>("VSetErrHandle")(nullptr);
  const std::size_t before = plat::headless_ui().boxes().size();
  EXPECT_EQ(db_->Execute("DELETE FROM t"), 0);  // not open
  ASSERT_EQ(plat::headless_ui().boxes().size(), before + 1);
  // The newest box is the last in the list.
  const plat::HeadlessUi::ShownBox& box = plat::headless_ui().boxes().back();
  EXPECT_EQ(box.type, plat::MB_ICONERROR | plat::MB_OK);
  EXPECT_EQ(box.text.rfind("CADODataBase Error\n\tCode = 800a0e7d\n", 0), 0u) << box.text;
  EXPECT_NE(box.text.find("\n\tDB Method: Execute(DELETE FROM t)"), std::string::npos);
}

TEST_F(DatabaseTest, ConnectionProperties) {
  open_with_table(0);
  // Indexes run from 0, so the count doubles as the first index out of range further down.
  const int count = db_->GetCountConnProp();
  ASSERT_GT(count, 3);
  EXPECT_EQ(text_of(db_->GetConnNameProp(0)), "Data Source");
  // Starts out as a number, so a call that left the variant alone could not pass for one that
  // returned the path.
  plat::Variant value = plat::Variant::from_i4(1);
  EXPECT_EQ(db_->GetConnValueProp(0, &value), 1);
  EXPECT_EQ(text_of(value), path_);
  EXPECT_EQ(db_->GetConnValueProp("dbms name", &value), 1);  // names without regard to case
  EXPECT_EQ(text_of(value), "SQLite");
  EXPECT_TRUE(capture_.reports().empty());

  // Out of range: an empty text and one report naming the index.
  const plat::Variant name = db_->GetConnNameProp(count);
  // The failure value is an empty string, not an empty variant, so a caller may use it as text
  // without a check.
  EXPECT_EQ(name.vt(), plat::VT_BSTR);
  EXPECT_EQ(text_of(name), "");
  ASSERT_EQ(capture_.reports().size(), 1u);
  EXPECT_NE(capture_.reports()[0].find("\n\tDB Method: GetConnNameProp(" + std::to_string(count) + ")"),
            std::string::npos);
  EXPECT_NE(capture_.reports()[0].find("Code = 800a0cc1"), std::string::npos);

  // Setting by an index whose name lookup fails: 0 after that one report.
  plat::Variant seconds = plat::Variant::from_i4(20);
  EXPECT_EQ(db_->SetConnValueProp(count + 5, &seconds), 0);
  // One report from the failed name and none from the set that was then given up.
  EXPECT_EQ(capture_.reports().size(), 2u);
  // A read-only property refuses; the time-out can only change while closed.
  EXPECT_EQ(db_->SetConnValueProp("DBMS Name", &seconds), 0);
  // The name is known and the value is good; what stands in the way is that the connection is
  // open.
  EXPECT_EQ(db_->SetConnValueProp("Connect Timeout", &seconds), 0);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kErrObjectOpen);
  db_->Close();
  EXPECT_EQ(db_->SetConnValueProp("Connect Timeout", &seconds), 1);
  EXPECT_EQ(db_->GetConnValueProp("Connect Timeout", &value), 1);
  // The value set while closed can be read back while still closed.
  EXPECT_EQ(value.to_int32().value, 20);
  EXPECT_EQ(db_->Reserved2(1, 2, 3), 0);
}

TEST_F(DatabaseTest, ReadOnlyModeIsHonoured) {
  open_with_table(1);
  // The mode can be chosen only while closed, and the table had to be made before writing was
  // given up.
  db_->Close();
  db_->SetConnectionMode(ado::adModeRead);
  ASSERT_EQ(db_->Open("", "", ""), 1);
  db_->SetShowErrors(0);
  EXPECT_EQ(db_->Execute("INSERT INTO t (id, name) VALUES (2, 'no')"), 0);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kDbPermissionDenied);
  // The setter returns nothing and does not throw here, so the refusal is read from the last
  // error.
  db_->SetConnectionMode(ado::adModeReadWrite);  // not while open
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kErrObjectOpen);

  DbPtr by_string = new_database();
  // The same restriction asked for in the connection string instead of through the setter.
  ASSERT_EQ(by_string->Open((jet_connection(path_) + ";Mode=Read|Share Deny None").c_str(), "", ""), 1);
  by_string->SetShowErrors(0);
  EXPECT_EQ(by_string->Execute("DELETE FROM t"), 0);
  EXPECT_EQ(by_string->GetLastErrorCode(), dbx::kDbPermissionDenied);
}

TEST_F(DatabaseTest, TwoConnectionsShareTheFile) {
  open_with_table(2);
  DbPtr second = new_database();
  ASSERT_EQ(second->Open(jet_connection(path_).c_str(), "", ""), 1);
  ASSERT_EQ(second->Execute("INSERT INTO t (id, name) VALUES (3, 'second')"), 1);
  // The first connection sees the other's row without being opened again.
  EXPECT_EQ(count_rows(db_.get(), "t"), 3);
  EXPECT_EQ(count_rows(second.get(), "t"), 3);
}

// A name is a field, or a parameter, or an error: never a text. A misspelt
// field fails with SQLite's words; a name in brackets that is no field is a
// parameter (Jet's "too few parameters" when nobody gives it, its value when a
// command does); Russian names match without regard to case, as Latin ones do.
TEST_F(DatabaseTest, NamesAreFieldsParametersOrErrorsNeverTexts) {
  ASSERT_EQ(db_->Open(jet_connection(path_).c_str(), "", ""), 1);
  // Latin and Russian field names side by side, so the case rules can be tried on both.
  ASSERT_EQ(db_->Execute("CREATE TABLE Goods (Name TEXT(20), Qty LONG, Наименование TEXT(20))"), 1);
  ASSERT_EQ(db_->Execute("INSERT INTO Goods VALUES ('Стол', 3, 'Шкаф')"), 1);
  ASSERT_EQ(db_->Execute("INSERT INTO Goods VALUES ('Стул', 8, 'Полка')"), 1);
  // Turned off so that the capture stays empty through the expected failures and the check at the
  // end means something.
  db_->SetShowErrors(0);

  // A plain name that is no field is a wrong column, a bracketed one a missing parameter. In the
  // fourth case [Name] is a field, so only [Skip] and [MinQty] count and the message asks for 2. A
  // bracketed name behind a table name can only be a field, so it is a wrong column again.
  const struct {
    const char* sql;
    HRESULT code;
    const char* description;
  } refused[] = {
      {"SELECT Nmae FROM Goods", dbx::kDbErrorsInCommand, "no such column: Nmae"},
      {"SELECT * FROM Goods WHERE Nmae = 'Стол'", dbx::kDbErrorsInCommand, "no such column: Nmae"},
      {"SELECT * FROM Goods WHERE Qty >= [MinQty]", dbx::kDbParamNotOptional, "Слишком мало параметров. Требуется 1."},
      {"SELECT [Name], [Skip] FROM Goods WHERE Qty >= [MinQty]", dbx::kDbParamNotOptional,
       "Слишком мало параметров. Требуется 2."},
      {"UPDATE Goods SET Qty = [NewQty]", dbx::kDbParamNotOptional, "Слишком мало параметров. Требуется 1."},
      {"SELECT Goods.[Nmae] FROM Goods", dbx::kDbErrorsInCommand, "no such column: Goods.Nmae"},
  };
  for (const auto& r : refused) {
    RsPtr rs = new_recordset(db_.get());
    // A recordset has a report switch of its own; the one on the database does not cover it.
    rs->SetShowErrors(0);
    EXPECT_EQ(rs->Open(r.sql, ado::adCmdText), 0) << r.sql;
    const std::string report = text_of(rs->GetLastErrorString());
    // The code goes through 32 unsigned bits first. HRESULT failures are negative, and widened
    // directly to a 64-bit long they would print with eight extra f digits.
    EXPECT_NE(report.find(plat::c_format("= %08lx", static_cast<unsigned long>(static_cast<std::uint32_t>(r.code)))), std::string::npos)
        << r.sql << ": " << report;
    EXPECT_NE(report.find(r.description), std::string::npos) << r.sql << ": " << report;
    // The same text through the other entry point must fail with the same code.
    EXPECT_EQ(db_->Execute(r.sql), 0) << r.sql;
    EXPECT_EQ(db_->GetLastErrorCode(), r.code) << r.sql;
  }

  RsPtr rs = new_recordset(db_.get());
  // Table, field and alias are each written in another case than where they were defined, and the
  // value 'шкаф' must still find 'Шкаф'.
  ASSERT_EQ(rs->Open("SELECT наименование AS n FROM goods AS Г WHERE г.НАИМЕНОВАНИЕ = 'шкаф' ORDER BY Г.qty",
                     ado::adCmdText),
            1);
  EXPECT_EQ(rs->GetRecordCount(), 1);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("n")), "Шкаф");
  // Renames the second row's text only; its Qty of 8 stays and is what the command below looks
  // for.
  EXPECT_EQ(db_->Execute("UPDATE goods SET наименование = 'Стеллаж' WHERE НАИМЕНОВАНИЕ = 'ПОЛКА'"), 1);
  EXPECT_EQ(db_->GetRecordsAffected(), 1);

  // A command gives the bracketed name its value.
  CommandPtr cmd = new_command(db_.get(), "SELECT Name FROM Goods WHERE Qty >= [MinQty]", ado::adCmdText);
  // With 5 as the value, Qty 3 is left out and Qty 8 is found, which is 'Стул'.
  ASSERT_EQ(cmd->AddParameter("MinQty", ado::adInteger, ado::adParamInput, 4, 5L), 1);
  RsPtr found = new_recordset(db_.get());
  ASSERT_EQ(found->Execute(cmd.get()), 1);
  EXPECT_EQ(found->GetRecordCount(), 1);
  EXPECT_EQ(text_of(found->GetFieldAsStr("Name")), "Стул");
  EXPECT_TRUE(capture_.reports().empty());
}

// Share modes hold between programs: what a second program (a small one built
// beside the tests, opening through libDabrix.so) gets while this one holds
// the file in a mode. A second connection of one program is held off alike.
TEST_F(DatabaseTest, ShareModesHoldBetweenPrograms) {
  open_with_table(1);
  db_->Close();
  // The helper program lies beside the test program, so its path is built from the running one.
  const std::string probe = plat::path_folder(plat::program_file()) + "dabrix_open_probe";
  // The complete output of a refused helper, code and message with the file's path, compared as a
  // whole.
  const std::string in_use = plat::c_format("refused %08x: Не удается использовать '%s'; файл уже используется.\n",
                                            static_cast<std::uint32_t>(dbx::kErrSharingViolation), path_.c_str());
  // Runs the helper with the given mode added to the connection string and returns what it
  // printed.
  auto other_program = [&](const char* mode) {
    return ordel_test::run_program(probe, {jet_connection(path_) + mode}).output;
  };
  // A pair must agree in both directions: each side's access has to be allowed by the other's
  // sharing, whichever came first. So a reader gets on with a holder that denies writing, but a
  // newcomer that denies writing is refused while the holder itself may write.
  const struct {
    const char* held;   // this program's mode
    const char* other;  // the other program's
    bool opens;
  } cases[] = {
      {";Mode=Share Exclusive", "", false},
      {";Mode=Share Exclusive", ";Mode=Read", false},
      {";Mode=Share Deny Write", "", false},
      {";Mode=Share Deny Write", ";Mode=Read", true},
      {";Mode=Share Deny Write", ";Mode=Read|Share Deny Write", false},  // this program writes
      {";Mode=Read|Share Deny Write", ";Mode=Read|Share Deny Write", true},
      {";Mode=Read|Share Deny Write", ";Mode=ReadWrite", false},
      {"", "", true},
      {"", ";Mode=Share Exclusive", false},
      {"", ";Mode=Share Deny Write", false},
      {";Mode=Read", ";Mode=Share Deny Write", true},
      {";Mode=Share Deny Read", ";Mode=Write", true},
      {";Mode=Share Deny Read", ";Mode=Read", false},
  };
  for (const auto& c : cases) {
    // Lives for one round only, so its hold on the file ends before the next case begins.
    DbPtr held = new_database();
    ASSERT_EQ(held->Open((jet_connection(path_) + c.held).c_str(), "", ""), 1) << c.held;
    // Run before the second connection is made, so the helper meets only the held mode.
    EXPECT_EQ(other_program(c.other), c.opens ? "opened\n" : in_use) << c.held << " / " << c.other;
    DbPtr second = new_database();
    second->SetShowErrors(0);
    EXPECT_EQ(second->Open((jet_connection(path_) + c.other).c_str(), "", ""), c.opens ? 1 : 0)
        << c.held << " / " << c.other;
    // After a successful open the last error is 0.
    EXPECT_EQ(second->GetLastErrorCode(), c.opens ? 0 : dbx::kErrSharingViolation) << c.held << " / " << c.other;
  }
  // Closed, the file is free for any mode; a refused program left nothing held.
  EXPECT_EQ(other_program(";Mode=Share Exclusive"), "opened\n");
  // Exclusive use shuts out other connections, not this one: its own query still works.
  ASSERT_EQ(db_->Open((jet_connection(path_) + ";Mode=Share Exclusive").c_str(), "", ""), 1);
  EXPECT_EQ(count_rows(db_.get(), "t"), 1);
  EXPECT_TRUE(capture_.reports().empty());
}

TEST_F(DatabaseTest, ActiveConnectionIsACountedReference) {
  open_with_table(0);
  // The caller receives a reference of its own and has to release it.
  IDbxConnection* connection = db_->GetActiveConnection();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->GetState(), ado::adStateOpen);
  EXPECT_EQ(connection->AddRef(), 3u);  // the database object's, the one handed out, this one
  EXPECT_EQ(connection->Release(), 2u);
  db_.reset();  // destroying the object closes the connection it handed out
  // The reference keeps the connection object alive, but not open: its state can still be asked
  // after the database object is gone.
  EXPECT_EQ(connection->GetState(), ado::adStateClosed);
  // The last reference; the pointer must not be used after this.
  EXPECT_EQ(connection->Release(), 0u);
}

// A text written into a Date/Time field is stored as the date CDate reads in
// it, as the catalogue's upgrade runner writes its version rows, and found by
// a date literal; a text that is no date is refused and nothing is stored.
TEST_F(DatabaseTest, TextsWrittenIntoDateFieldsBecomeDates) {
  ASSERT_EQ(db_->Open(jet_connection(path_).c_str(), "", ""), 1);
  ASSERT_EQ(db_->Execute("create table Versions (ID int not null primary key, Description varchar(255), "
                         "UpgradeDate datetime)"),
            1);
  // Read with the day first: 5 March 2025, 9:07. The hour and minute need no leading zeros.
  ASSERT_EQ(db_->Execute("insert into Versions (ID, Description, UpgradeDate) values (3, 'Индексы', '5.3.2025 9:7')"),
            1);
  ASSERT_EQ(db_->Execute("INSERT INTO Versions (ID, UpgradeDate) VALUES (5, #1/1/2000#)"), 1);
  ASSERT_EQ(db_->Execute("UPDATE Versions SET UpgradeDate = '8.3.2025 8:05' WHERE ID = 5"), 1);
  // The same conversion has to happen for a bound text parameter, not only for a text written in
  // the statement.
  CommandPtr insert = new_command(db_.get(), "INSERT INTO Versions (ID, UpgradeDate) VALUES (?, ?)", ado::adCmdText);
  ASSERT_EQ(insert->AddParameter("id", ado::adInteger, ado::adParamInput, 4, 4L), 1);
  ASSERT_EQ(insert->AddParameter("at", ado::adVarWChar, ado::adParamInput, 20, "7.3.2025 18:30"), 1);
  ASSERT_EQ(insert->Execute(), 1);
  db_->SetShowErrors(0);
  EXPECT_EQ(db_->Execute("insert into Versions (ID, Description, UpgradeDate) values (6, 'x', 'вчера')"), 0);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kDbCantConvertValue);
  // An empty text is no date either and does not turn into null; the checks below find row 3 with
  // its old date.
  EXPECT_EQ(db_->Execute("UPDATE Versions SET UpgradeDate = '' WHERE ID = 3"), 0);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kDbCantConvertValue);

  // Each row: ID, the date's parts, and the ID the literal of its date finds.
  const struct {
    int id;
    const char* parts;
    // Slashed literals put the month first: #3/7/2025# is 7 March, the day that row 4 got from the
    // text '7.3.2025'.
    const char* literal;
  } rows[] = {{3, "2025-3-5 9:7", "#2025-03-05 09:07:00#"},
              {4, "2025-3-7 18:30", "#3/7/2025 6:30 PM#"},
              {5, "2025-3-8 8:5", "#2025-03-08 08:05#"}};
  // Returns the first field of the first row as text; a failed query and an empty result both give
  // "none", which none of the expected values equals.
  auto first = [&](const std::string& sql) {
    RsPtr rs = new_recordset(db_.get());
    if (!rs->Open(sql.c_str(), ado::adCmdText) || rs->IsEof()) return std::string("none");
    return text_of(rs->GetFieldAsStr(0));
  };
  for (const auto& r : rows) {
    const std::string id = std::to_string(r.id);
    // The parts are joined as plain numbers, so 9:07 appears as "9:7".
    EXPECT_EQ(first("SELECT Year(UpgradeDate) & '-' & Month(UpgradeDate) & '-' & Day(UpgradeDate) & ' ' & "
                    "Hour(UpgradeDate) & ':' & Minute(UpgradeDate) FROM Versions WHERE ID = " + id),
              r.parts);
    // Compares for equality, so the stored date has to be the same value as the literal, not just
    // the same when printed.
    EXPECT_EQ(first(std::string("SELECT ID FROM Versions WHERE UpgradeDate = ") + r.literal), id);
  }
  RsPtr rs = new_recordset(db_.get());
  ASSERT_EQ(rs->Open("SELECT UpgradeDate FROM Versions WHERE ID = 3", ado::adCmdText), 1);
  OleDateTime at{};
  ASSERT_EQ(rs->GetFieldValue("UpgradeDate", at, OleDateTime{}), 1);
  double expected = 0;
  // The time is given in seconds since midnight: 9 * 3600 + 7 * 60 = 32820.
  ASSERT_TRUE(dbx::jet_ole_from_civil(2025, 3, 5, 9 * 3600 + 7 * 60, expected));
  EXPECT_EQ(at.date, expected);
  // Rows 3, 4 and 5; the refused row 6 left nothing behind.
  EXPECT_EQ(first("SELECT Count(*) FROM Versions"), "3");
}

}  // namespace
