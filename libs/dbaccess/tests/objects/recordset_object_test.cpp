// The recordset object through libDabrix.so: opening, navigation, counting, its
// error report, schema rowsets and commands.
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/tests/support/object_fixture.h"
#include "platform/text/numfmt.h"

namespace {

using namespace dabrix_test;

// Adds nothing to the fixture. The tests use its table T, with IDs 1 to 3, N holding 'A', 'Б' and
// a null, and B holding 3, a null and 255.
class RecordsetObjectTest : public RecordsetFixture {};

// Stepping off either end is a successful move; it is the next one, from beyond the end, that
// fails and reports.
TEST_F(RecordsetObjectTest, WalksBothWaysAndStopsAtTheEnds) {
  RsPtr rs = open("SELECT ID FROM T ORDER BY ID");
  int id = 0;
  std::vector<int> ids;
  for (; !rs->IsEof(); rs->MoveNext()) {
    EXPECT_EQ(rs->GetFieldValue(0, id), 1);
    ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  // IsEof and IsEOF are separate methods, as are IsBof and IsBOF below, and must give the same
  // answer.
  EXPECT_EQ(rs->IsEOF(), 1);
  EXPECT_EQ(rs->GetAbsolutePosition(), ado::adPosEOF);
  EXPECT_TRUE(reports().empty());

  // Past the end: the move fails with its own call line; the position stays.
  EXPECT_EQ(rs->MoveNext(), 0);
  EXPECT_EQ(last_line(), "RS Method: MoveNext()");
  // MoveLast works from past the end, so a finished walk can be taken up again without reopening.
  EXPECT_EQ(rs->MoveLast(), 1);
  EXPECT_EQ(rs->GetFieldValue(0, id), 1);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(rs->MoveFirst(), 1);
  // From the first row this move still succeeds and lands before it, where IsBof is 1 and IsEof is
  // 0.
  EXPECT_EQ(rs->MovePrevious(), 1);
  EXPECT_EQ(rs->IsBof(), 1);
  EXPECT_EQ(rs->IsBOF(), 1);
  EXPECT_EQ(rs->IsEof(), 0);
  EXPECT_EQ(rs->MovePrevious(), 0);
  EXPECT_EQ(last_line(), "RS Method: MovePrevious()");

  // Gives the position reached, counted from 1, and not a plain success flag; a failure gives -1.
  EXPECT_EQ(rs->SetAbsolutePosition(2), 2);
  EXPECT_EQ(rs->GetFieldValue("id", id), 1);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(rs->SetAbsolutePosition(9), -1);
  EXPECT_EQ(last_line(), "RS Method: SetAbsolutePosition(9)");
  // The refused move to 9 has left the row at 2.
  EXPECT_EQ(rs->GetAbsolutePosition(), 2);
}

// Three rows at two to a page make two pages, the last one half full. Page 2 starts at row (2 - 1)
// * 2 + 1 = 3.
TEST_F(RecordsetObjectTest, PagesFollowThePageSize) {
  RsPtr rs = open("SELECT * FROM T");
  EXPECT_EQ(rs->GetPageSize(), 10);
  rs->SetPageSize(2);
  EXPECT_EQ(rs->GetPageSize(), 2);
  EXPECT_EQ(rs->GetPageCount(), 2);
  EXPECT_EQ(rs->SetAbsolutePage(2), 1);
  EXPECT_EQ(rs->GetAbsolutePosition(), 3);
  EXPECT_EQ(rs->GetAbsolutePage(), 2);
  // One page past the last is refused with a report.
  EXPECT_EQ(rs->SetAbsolutePage(3), 0);
  EXPECT_EQ(last_line(), "RS Method: SetAbsolutePage(3)");
  // SetPageSize has its result ignored here; the report is what shows that a size of 0 is refused.
  rs->SetPageSize(0);
  EXPECT_EQ(last_line(), "RS Method: SetPageSize(0)");
}

TEST_F(RecordsetObjectTest, CountsRowsByTheCursorType) {
  // Static: the provider's count, without moving.
  RsPtr fixed = open("SELECT * FROM T");
  fixed->MoveLast();
  EXPECT_EQ(fixed->GetRecordCount(), 3);
  EXPECT_EQ(fixed->GetAbsolutePosition(), 3);

  // Forward-only: counted by walking, and left on the first row.
  RsPtr forward = open("SELECT ID FROM T ORDER BY ID DESC", ado::adOpenForwardOnly);
  // Moved off the first row on purpose, so that the check of ID below can tell a return to the
  // start from staying in place. The order is descending, so the first row has ID 3.
  forward->MoveNext();
  EXPECT_EQ(forward->GetRecordCount(), 3);
  int id = 0;
  forward->GetFieldValue(0, id);
  EXPECT_EQ(id, 3);

  // Dynamic: the provider does not know (-1), so the rows are walked as well.
  RsPtr dynamic = open("SELECT * FROM T", ado::adOpenDynamic);
  EXPECT_EQ(dynamic->GetRecordCount(), 3);
  EXPECT_EQ(dynamic->GetAbsolutePosition(), 1);

  RsPtr empty = open("SELECT * FROM T WHERE ID > 10");
  // No rows is an ordinary answer, 0, and not a failure.
  EXPECT_EQ(empty->GetRecordCount(), 0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(RecordsetObjectTest, OpenTrimsKeepsAndReopensTheQuery) {
  RsPtr rs = new_recordset(db_.get());
  // The blanks and line breaks before the text are cut, and GetQuery gives the trimmed text.
  EXPECT_EQ(rs->Open(" \r\n\tSELECT N FROM T WHERE ID = 2", 0), 1);
  EXPECT_EQ(text_of(rs->GetQuery()), "SELECT N FROM T WHERE ID = 2");
  EXPECT_EQ(text_of(rs->GetFieldAsStr("N")), "Б");

  // An empty text opens the stored query again, with the settings given since.
  execute({"UPDATE T SET N = 'В' WHERE ID = 2"});
  // Closed first because the cursor type cannot be changed while the recordset is open.
  rs->Close();
  rs->SetCursorType(ado::adOpenForwardOnly);
  EXPECT_EQ(rs->Open("", 0), 1);
  // Reading the new letter proves that the query was run again and not served from the rows kept
  // before.
  EXPECT_EQ(text_of(rs->GetFieldAsStr("N")), "В");
  EXPECT_EQ(rs->GetCursorType(), ado::adOpenForwardOnly);

  // Kind 2 opens a whole table; an unknown kind closes and gives 0 quietly.
  EXPECT_EQ(rs->Open("t", 2), 1);
  EXPECT_EQ(rs->GetFieldCount(), 3);
  // The recordset was open on T before this call, so IsOpen below shows that an unknown kind
  // really closes it.
  EXPECT_EQ(rs->Open("SELECT * FROM T", 5), 0);
  EXPECT_EQ(rs->IsOpen(), 0);
  EXPECT_TRUE(reports().empty());
}

// Values outside the accepted ones are not refused: the setters give 1 and store the default
// instead, so a caller has to read the setting back to know what it got.
TEST_F(RecordsetObjectTest, StoredSettingsFallBackToStaticClientOptimistic) {
  RsPtr rs = new_recordset(db_.get());
  EXPECT_EQ(rs->SetCursorType(7), 1);
  EXPECT_EQ(rs->SetLockType(0), 1);
  EXPECT_EQ(rs->SetCursorLocation(1), 1);
  EXPECT_EQ(rs->GetCursorType(), ado::adOpenStatic);
  EXPECT_EQ(rs->GetLockType(), ado::adLockOptimistic);
  EXPECT_EQ(rs->GetCursorLocation(), ado::adUseClient);
  EXPECT_EQ(rs->SetMaxRecords(2), 1);
  ASSERT_EQ(rs->Open("SELECT * FROM T", 1), 1);
  // The limit of 2 cuts the three rows of T.
  EXPECT_EQ(rs->GetRecordCount(), 2);
  EXPECT_EQ(rs->GetMaxRecords(), 2);
  // Only while closed, as ADO has it.
  EXPECT_EQ(rs->SetMaxRecords(5), 0);
  EXPECT_EQ(last_line(), "RS Method: SetMaxRecords(5)");
  // While open, changing the cursor type raises ComError, unlike SetMaxRecords above, which gives
  // 0 and a report.
  EXPECT_THROW(rs->SetCursorType(ado::adOpenKeyset), plat::ComError);
  // A cache size of 0 is refused, but 4 is accepted although the recordset is open, so this
  // setting is not bound to the closed state.
  EXPECT_EQ(rs->SetCasheSize(0), 0);
  EXPECT_EQ(rs->SetCasheSize(4), 1);
  EXPECT_EQ(rs->GetCacheSize(), 4);
}

TEST_F(RecordsetObjectTest, BindsToTheFirstConnectionItIsGiven) {
  // Unbound: the first open binds the object; a closed connection reports.
  RsPtr rs = new_recordset();
  EXPECT_EQ(rs->IsConnectionOpen(), 0);
  EXPECT_EQ(rs->Open("SELECT * FROM T", 1), 0);
  EXPECT_EQ(last_line(), "RS Method: Open(pConn,SELECT * FROM T,1)");
  // This form brings the connection along. Later openings without one use the same database
  // object.
  EXPECT_EQ(rs->Open(db_.get(), "SELECT * FROM T", 1), 1);
  EXPECT_EQ(rs->IsConnectionOpen(), 1);
  // The caller receives a reference of its own and has to release it, as is done below; the same
  // holds for GetRecordset.
  IDbxConnection* connection = rs->GetActiveConnection();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->GetState(), ado::adStateOpen);
  connection->Release();
  IDbxRecordset* rows = rs->GetRecordset();
  ASSERT_NE(rows, nullptr);
  // The database object can count the rows of the raw recordset interface too.
  EXPECT_EQ(db_->GetRecordCount(rows), 3);
  rows->Release();

  // Closing the database closes what it serves.
  db_->Close();
  EXPECT_EQ(rs->IsOpen(), 0);
  // With empty arguments the database opens again as before, and the recordset, still bound to it,
  // can then run its stored query.
  EXPECT_EQ(db_->Open("", "", ""), 1);
  EXPECT_EQ(rs->Open("", 1), 1);

  // Asking for a recordset on a null connection raises ComError, whereas creating one with no
  // argument gives a usable unbound object.
  EXPECT_THROW(new_recordset(nullptr), plat::ComError);
}

TEST_F(RecordsetObjectTest, ReportsInItsOwnWordsAndKeepsTheFailure) {
  RsPtr rs = new_recordset(db_.get());
  EXPECT_EQ(rs->Open("SELEKT * FROM T", 0), 0);
  ASSERT_EQ(reports().size(), 1u);
  const std::string& report = reports()[0];
  // The code appears in the report as eight lower-case hexadecimal digits, filled with zeros on
  // the left.
  const std::string code = plat::c_format("%08x", static_cast<unsigned>(dbx::kDbErrorsInCommand));
  // rfind with position 0 matches only at the very start, so this checks the opening of the
  // report, and the later parts are just searched for.
  EXPECT_EQ(report.rfind("Ошибка CADORecordset\n\tКод = " + code + "\n\tЗначение = ", 0), 0u) << report;
  EXPECT_NE(report.find("\n\tИсточник = "), std::string::npos);
  EXPECT_NE(report.find("\n\tОписание = "), std::string::npos);
  EXPECT_EQ(last_line(), "RS Method: Open(pConn,SELEKT * FROM T,0)");
  EXPECT_EQ(rs->GetLastErrorCode(), static_cast<std::uint32_t>(dbx::kDbErrorsInCommand));
  // The kept text starts with the query and leaves out the call line, so it is not the same text
  // as the report that was shown.
  const std::string kept = text_of(rs->GetLastErrorString());
  EXPECT_EQ(kept.rfind("Query = SELEKT * FROM T\nОшибка CADORecordset\n", 0), 0u) << kept;
  EXPECT_EQ(kept.find("RS Method"), std::string::npos);

  // Switched off: recorded, not shown; switched on later, the old one stays unshown.
  rs->SetShowErrors(0);
  EXPECT_EQ(rs->Open("SELECT * FROM Nowhere", 0), 0);
  // The count is still 1, yet the error code below is the new one: the switch affects showing, not
  // recording.
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(rs->GetLastErrorCode(), static_cast<std::uint32_t>(dbx::kDbNoTable));
  rs->SetShowErrors(1);
  // The recordset is closed after the failed opening, so the test itself fails. Giving 1 keeps a
  // loop that runs until IsEof from going on forever.
  EXPECT_EQ(rs->IsEof(), 1);  // a failing test still ends a loop
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(last_line(), "RS Method: IsEof()");
  // The second report must describe just the IsEof failure, with no trace of the table error that
  // was recorded while showing was off.
  EXPECT_EQ(reports()[1].find("Nowhere"), std::string::npos);
}

TEST_F(RecordsetObjectTest, WithoutACallbackAMessageBoxShowsTheReport) {
  RsPtr rs = open("SELECT * FROM T");
  // These two moves go past the last row, so that the next MoveNext is sure to fail.
  rs->MoveLast();
  rs->MoveNext();
  // A null handler removes the callback, which leaves the message box as the way to show a report.
  dabrix_export<VSetErrHandleFn>("VSetErrHandle")(nullptr);
  plat::headless_ui().set_echo_to_stderr(false);
  // Boxes are counted relative to this point, since the list belongs to the process-wide interface
  // and may already hold some.
  const std::size_t before = plat::headless_ui().boxes().size();
  EXPECT_EQ(rs->MoveNext(), 0);
  ASSERT_EQ(plat::headless_ui().boxes().size(), before + 1);
  const std::string& text = plat::headless_ui().boxes().back().text;
  EXPECT_TRUE(text.ends_with("\n\tRS Method: MoveNext()")) << text;
  EXPECT_EQ(plat::headless_ui().boxes().back().type, plat::MB_ICONERROR | plat::MB_OK);
}

// Closing twice is harmless. On the closed object a move fails and reports, the count is 0, and
// Requery and Resync succeed without doing anything.
TEST_F(RecordsetObjectTest, CloseCancelsQuietlyAndTheObjectOpensAgain) {
  RsPtr rs = open("SELECT * FROM T");
  rs->Close();
  rs->Close();
  EXPECT_EQ(rs->IsOpen(), 0);
  EXPECT_EQ(rs->MoveFirst(), 0);
  EXPECT_EQ(last_line(), "RS Method: MoveFirst()");
  EXPECT_EQ(rs->GetRecordCount(), 0);
  EXPECT_EQ(rs->Requery(), 1);  // nothing to read again while closed
  EXPECT_EQ(rs->Resync(), 1);
  // The query survives Close, so an empty text is enough to open it again.
  EXPECT_EQ(rs->Open("", 1), 1);
  EXPECT_EQ(rs->GetRecordCount(), 3);
  EXPECT_EQ(rs->Reserved1(), 0);
  EXPECT_EQ(rs->Reserved2(1, 2, 3), 0);
}

TEST_F(RecordsetObjectTest, ExecutesACommandIntoItsRows) {
  // The question mark takes the parameter added below. With 2 it selects IDs 2 and 3, hence two
  // rows starting at 'Б'.
  CommandPtr command = new_command(db_.get(), "SELECT N FROM T WHERE ID >= ? ORDER BY ID", ado::adCmdText);
  ASSERT_EQ(command->AddParameter("from", ado::adInteger, ado::adParamInput, 4, 2L), 1);
  RsPtr rs = new_recordset(db_.get());
  ASSERT_EQ(rs->Execute(command.get()), 1);
  EXPECT_EQ(rs->IsOpen(), 1);
  EXPECT_EQ(rs->GetRecordCount(), 2);
  EXPECT_EQ(text_of(rs->GetFieldAsStr(0)), "Б");
  // Rows that come from a command are read-only, though the recordset's own default lock is
  // optimistic.
  EXPECT_EQ(rs->GetLockType(), ado::adLockReadOnly);

  // A null command is refused with a report rather than an exception.
  EXPECT_EQ(rs->Execute(nullptr), 0);
  EXPECT_EQ(last_line(), "RS Method: Execute(CADOCommand*)");
  // A stored procedure runs through the object's command: one the database lacks fails.
  EXPECT_EQ(rs->Open("Proc", 3), 0);
  EXPECT_EQ(rs->GetLastErrorCode(), static_cast<std::uint32_t>(dbx::kDbNoTable));
}

// Rowset 20 lists tables, 4 columns and 28 primary keys. The view is there to show that it is
// listed as a table of its own type and that its column is counted as well.
TEST_F(RecordsetObjectTest, OpensSchemaRowsets) {
  execute({"CREATE VIEW V AS SELECT N FROM T"});
  RsPtr rs = new_recordset(db_.get());
  ASSERT_EQ(rs->OpenSchema(20, ""), 1);
  std::vector<std::string> tables;
  for (; !rs->IsEof(); rs->MoveNext())
    tables.push_back(text_of(rs->GetFieldAsStr("TABLE_NAME")) + ":" + text_of(rs->GetFieldAsStr("TABLE_TYPE")));
  // SQLite's own tables (sqlite_sequence of T's counter) are no tables of the database.
  EXPECT_EQ(tables, (std::vector<std::string>{"T:TABLE", "V:VIEW"}));

  ASSERT_EQ(rs->OpenSchema(4, ""), 1);
  ASSERT_EQ(rs->GetRecordCount(), 4);  // three of T, one of V
  EXPECT_EQ(rs->GetFieldCount(), 28);
  // Columns come by table and then by ordinal, so the second row is N of T.
  ASSERT_EQ(rs->SetAbsolutePosition(2), 2);
  int type = 0, length = 0, position = 0;
  rs->GetFieldValue("DATA_TYPE", type);
  rs->GetFieldValue("CHARACTER_MAXIMUM_LENGTH", length);
  rs->GetFieldValue("ORDINAL_POSITION", position);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("COLUMN_NAME")), "N");
  // The schema gives the type as adWChar, while GetFieldInfo describes the same column of an open
  // query as adVarWChar.
  EXPECT_EQ(type, ado::adWChar);
  EXPECT_EQ(length, 20);
  EXPECT_EQ(position, 2);

  // One row, since T is the one table with a key and the view has none.
  ASSERT_EQ(rs->OpenSchema(28, ""), 1);
  EXPECT_EQ(rs->GetRecordCount(), 1);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("COLUMN_NAME")), "ID");

  // A provider-specific rowset, asked for with -1 and a GUID, is not supported: the call gives 0
  // and the line repeats both arguments.
  EXPECT_EQ(rs->OpenSchema(-1, "{DE2B6AA0-ED3B-11D1-9B1A-000000000000}"), 0);
  EXPECT_EQ(last_line(), "RS Method: OpenSchema(-1,{DE2B6AA0-ED3B-11D1-9B1A-000000000000})");
}

// The schema rowsets the suite opens, each with the OLE DB rowset's columns
// in their order, read by the positions the programs read them at.
TEST_F(RecordsetObjectTest, OpensTheSchemaRowsetsTheProgramsRead) {
  // The names and options are chosen to fill the rowsets: a descending unique index, a foreign key
  // with a cascade on delete and none on update, and in Lines a counter without a declared key.
  execute({"CREATE TABLE Orders (ID COUNTER CONSTRAINT pk PRIMARY KEY, Code TEXT(10))",
           "CREATE UNIQUE INDEX ByCode ON Orders (Code DESC)",
           "CREATE TABLE Lines (ID COUNTER, OrderId LONG, Qty LONG, CONSTRAINT OrdersLines FOREIGN KEY (OrderId)"
           " REFERENCES Orders (ID) ON DELETE CASCADE)"});
  // The procedure is created through a catalog with its own connection to the same file, and db_
  // has to see it afterwards. Its two parameters, one a number and one a sized text, feed the
  // parameter rowset.
  CatalogPtr catalog = new_catalog();
  ASSERT_EQ(catalog->Open(jet_connection(path_).c_str()), 1);
  ProcedurePtr procedure = new_procedure(catalog.get());
  ASSERT_EQ(procedure->Create("Большие", "PARAMETERS [Least] Long, Who Text(20); SELECT * FROM Lines WHERE Qty >= [Least]"),
            1);

  // The rows as "field:field|..." at the positions given, '~' for a null.
  auto rows = [&](int schema, std::initializer_list<int> at) {
    RsPtr rs = new_recordset(db_.get());
    // EXPECT and not ASSERT, because a fatal check returns without a value and cannot stand in a
    // lambda that returns a string.
    EXPECT_EQ(rs->OpenSchema(schema, ""), 1) << schema;
    std::string out;
    for (; !rs->IsEof(); rs->MoveNext()) {
      std::string row;
      for (int i : at) {
        // A failed read would also give "~", so the check for empty reports at the end of the test
        // is what guarantees that each "~" here is a real null.
        const plat::Variant v = rs->GetFieldAsStr(i, "~");
        row += (row.empty() ? "" : ":") + text_of(v);
      }
      out += (out.empty() ? "" : "|") + row;
    }
    return out;
  };
  auto names = [&](int schema) {
    RsPtr rs = new_recordset(db_.get());
    EXPECT_EQ(rs->OpenSchema(schema, ""), 1) << schema;
    std::vector<std::string> out;
    for (int i = 0; i < rs->GetFieldCount(); ++i) {
      RsFieldInfo info;
      rs->GetFieldInfo(i, &info);
      out.push_back(info.name);
    }
    return out;
  };

  EXPECT_EQ(names(12).size(), 25u);
  EXPECT_EQ(names(16).size(), 8u);
  EXPECT_EQ(names(26).size(), 17u);
  // Listed in full because the programs read by position: a column added or moved would shift the
  // ones after it.
  EXPECT_EQ(names(27), (std::vector<std::string>{"PK_TABLE_CATALOG", "PK_TABLE_SCHEMA", "PK_TABLE_NAME",
                                                 "PK_COLUMN_NAME", "PK_COLUMN_GUID", "PK_COLUMN_PROPID",
                                                 "FK_TABLE_CATALOG", "FK_TABLE_SCHEMA", "FK_TABLE_NAME",
                                                 "FK_COLUMN_NAME", "FK_COLUMN_GUID", "FK_COLUMN_PROPID", "ORDINAL",
                                                 "UPDATE_RULE", "DELETE_RULE", "PK_NAME", "FK_NAME", "DEFERRABILITY"}));
  // Indexes: table, name, primary key, unique, column, collation (a counter
  // is its table's primary key here).
  EXPECT_EQ(rows(12, {2, 5, 6, 7, 17, 20}), "Lines:PrimaryKey:-1:-1:ID:1|Orders:PrimaryKey:-1:-1:ID:1|"
                                            "Orders:ByCode:0:-1:Code:2|T:PrimaryKey:-1:-1:ID:1");
  // The rule for updates reads NO ACTION because the constraint declares none, and CASCADE comes
  // from ON DELETE CASCADE. The first column is the key's side, Orders, and the third the
  // referring side, Lines.
  EXPECT_EQ(rows(27, {2, 3, 8, 9, 12, 13, 14, 15, 16}),
            "Orders:ID:Lines:OrderId:1:NO ACTION:CASCADE:PrimaryKey:OrdersLines");
  EXPECT_EQ(rows(16, {2, 3, 4}),
            "Большие:2:PARAMETERS [Least] Long, Who Text(20); SELECT * FROM Lines WHERE Qty >= [Least]");
  // Parameters: procedure, name, direction (input), data type, size.
  EXPECT_EQ(rows(26, {2, 3, 5, 9, 10}), "Большие:Least:1:3:~|Большие:Who:1:130:20");
  // Columns and tables, read where the programs read them.
  EXPECT_EQ(rows(4, {2, 3, 6, 11, 13}).substr(0, 40), "Lines:ID:1:3:~|Lines:OrderId:2:3:~|Lines");
  // Searched for rather than compared whole, since the rowset lists the other tables as well.
  EXPECT_NE(rows(20, {2, 3}).find("Orders:TABLE"), std::string::npos);

  RsPtr typed = new_recordset(db_.get());
  ASSERT_EQ(typed->OpenSchema(12, ""), 1);
  // The third index row is ByCode on Orders, which is unique but no primary key.
  ASSERT_EQ(typed->SetAbsolutePosition(3), 3);
  // Starts as true, so that a getter which wrote nothing would fail the check below.
  bool primary = true;
  EXPECT_EQ(typed->GetFieldValue("PRIMARY_KEY", primary), 1);
  EXPECT_FALSE(primary);
  RsFieldInfo info;
  ASSERT_EQ(typed->GetFieldInfo("UNIQUE", &info), 1);
  // The texts above show these flags as -1 and 0, but the field itself is a real boolean and not a
  // number.
  EXPECT_EQ(info.type, ado::adBoolean);
  EXPECT_TRUE(reports().empty());
}

}  // namespace
