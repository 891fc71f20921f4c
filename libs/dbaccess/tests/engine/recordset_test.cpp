// The recordset inside the library, over a small database made on the spot
// with the declared types that the Jet SQL translator writes.
#include "libs/dbaccess/engine/recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "dabrix/CADODataBase.h"
#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/objects/constructors.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace {

using namespace ado;
using dbx::Recordset;
using dbx::Ref;
using rs_test::code_of;
using rs_test::text_of;

class RecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = folder_.str() + "rs.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* schema =
        "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT(50) NOT NULL, note MEMO,"
        " price CURRENCY, made DATETIME, ok YESNO, qty SHORT, weight SINGLE, pic LONGBINARY);"
        "INSERT INTO item (name, note, price, made, ok, qty, weight, pic)"
        " VALUES ('Шкаф', NULL, 12.5, 36526.5, -1, 3, 1.5, x'0102');"
        "INSERT INTO item (name, price) VALUES ('Полка', 0.1);"
        "CREATE TABLE n (id LONG);"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 25) INSERT INTO n SELECT i FROM k;"
        "CREATE TABLE empty (id LONG);"
        "CREATE TABLE Шкафы (id LONG);"
        "CREATE VIEW big AS SELECT id FROM n WHERE id > 20;"
        "CREATE TABLE furn (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT(20), qty LONG);"
        "INSERT INTO furn (name, qty) VALUES ('Шкаф', 3), ('полка', 2), ('ШКАФЧИК', 3), ('Стол', 1),"
        " ('стул', NULL), ('Ёлка', 2);";
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, plat::cp1251_to_utf8(schema).c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(db);
    connection_ = dbx::make_ref<dbx::Connection>();
    connection_->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path, "", "");
  }

  Ref<Recordset> open(const std::string& source, int cursor = adOpenStatic, int options = adCmdText) {
    auto rs = dbx::make_ref<Recordset>();
    rs->set_cursor_type(cursor);
    rs->set_lock_type(adLockOptimistic);
    rs->open(connection_, source, options);
    return rs;
  }

  static std::int64_t id_here(const Recordset& rs) { return rs.value(0).value().integer(); }

  ordel_test::TempFolder folder_{"dabrix_rs"};
  Ref<dbx::Connection> connection_;
};

TEST_F(RecordsetTest, FieldsComeFromTheDeclaredTypes) {
  const Ref<Recordset> rs = open("item", adOpenStatic, adCmdTable);
  ASSERT_EQ(rs->field_count(), 9);
  const struct {
    const char* name;
    int type;
    long size;
    long attributes;
    bool auto_increment;
  } fields[] = {
      {"id", adInteger, 4, adFldFixed | adFldKeyColumn, true},
      {"name", adVarWChar, 50, adFldUpdatable, false},
      {"note", adLongVarWChar, 536870910, adFldLong | adFldMayDefer | adFldMayBeNull | adFldIsNullable | adFldUpdatable,
       false},
      {"price", adCurrency, 8, adFldFixed | adFldMayBeNull | adFldIsNullable | adFldUpdatable, false},
      {"made", adDate, 8, adFldFixed | adFldMayBeNull | adFldIsNullable | adFldUpdatable, false},
      {"ok", adBoolean, 2, adFldFixed | adFldMayBeNull | adFldIsNullable | adFldUpdatable, false},
      {"qty", adSmallInt, 2, adFldFixed | adFldMayBeNull | adFldIsNullable | adFldUpdatable, false},
      {"weight", adSingle, 4, adFldFixed | adFldMayBeNull | adFldIsNullable | adFldUpdatable, false},
      {"pic", adLongVarBinary, 1073741823,
       adFldLong | adFldMayDefer | adFldMayBeNull | adFldIsNullable | adFldUpdatable, false},
  };
  for (long i = 0; i < 9; ++i) {
    const dbx::Field& f = rs->field(i);
    const auto& want = fields[i];
    EXPECT_EQ(f.name, want.name);
    EXPECT_EQ(f.column.type, want.type) << want.name;
    EXPECT_EQ(f.column.defined_size, want.size) << want.name;
    EXPECT_EQ(f.attributes, want.attributes) << want.name;
    EXPECT_EQ(f.auto_increment, want.auto_increment) << want.name;
    EXPECT_EQ(f.base_table, "item") << want.name;
    EXPECT_EQ(f.base_column, want.name);
  }
  EXPECT_EQ(rs->rows()->base_table, "item");
  EXPECT_EQ(rs->rows()->rows[1].rowid, 2);
  EXPECT_EQ(rs->field_index("NAME"), 1);
  EXPECT_EQ(code_of([&] { rs->field_index("nothing"); }), dbx::kErrItemNotFound);
  EXPECT_EQ(code_of([&] { rs->field(9); }), dbx::kErrItemNotFound);

  // Values as the fields' types hold them.
  EXPECT_EQ(rs->value(1).value().to_text().value, u"Шкаф");
  EXPECT_TRUE(rs->value(2).is_null());
  EXPECT_EQ(rs->value(3).value().cy(), 125000);
  EXPECT_EQ(rs->value(4).value().vt(), plat::VT_DATE);
  EXPECT_EQ(rs->value(4).value().real(), 36526.5);
  EXPECT_EQ(rs->value(5).value().vt(), plat::VT_BOOL);
  EXPECT_EQ(rs->value(5).value().integer(), -1);
  EXPECT_EQ(rs->value(6).value().vt(), plat::VT_I2);
  EXPECT_EQ(rs->value(7).value().vt(), plat::VT_R4);
  EXPECT_EQ(*rs->value(8).data(), std::string("\x01\x02", 2));
  rs->move_next();
  EXPECT_EQ(rs->value(3).value().cy(), 1000);
}

// A computed field is what its expression is in Jet, so that grids and
// reports show dates as dates and money as money.
TEST_F(RecordsetTest, ComputedFieldsKeepTheirJetTypes) {
  const Ref<Recordset> rs = open(
      "SELECT Max(made) AS m, IIf(True, made, made) AS i, DateAdd('d', 1, made) AS a, #1/2/2003# AS l, Not ok AS n,"
      " price * qty AS pq, Min(name) AS t, Count(*) AS c, qty + 1 AS q FROM item WHERE id = 1");
  const struct {
    int type, vt;
    double value;
  } expected[] = {{adDate, plat::VT_DATE, 36526.5},   {adDate, plat::VT_DATE, 36526.5}, {adDate, plat::VT_DATE, 36527.5},
                  {adDate, plat::VT_DATE, 37623.0},   {adBoolean, plat::VT_BOOL, 0},    {adCurrency, plat::VT_CY, 37.5},
                  {adVarWChar, plat::VT_BSTR, 0},     {adInteger, plat::VT_I4, 1},      {adInteger, plat::VT_I4, 4}};
  ASSERT_EQ(rs->field_count(), 9);
  for (long i = 0; i < 9; ++i) {
    const auto& want = expected[i];
    EXPECT_EQ(rs->field(i).column.type, want.type) << rs->field(i).name;
    const plat::Variant v = rs->value(i).value();
    EXPECT_EQ(v.vt(), want.vt) << rs->field(i).name;
    if (want.vt != plat::VT_BSTR) {
      EXPECT_EQ(v.to_double().value, want.value) << rs->field(i).name;
    }
  }
  EXPECT_EQ(rs->field(6).column.defined_size, 50);

  const Ref<Recordset> sums = open("SELECT Sum(price) AS s, Avg(price) AS v, Sum(qty) AS q FROM item");
  EXPECT_EQ(sums->field(0).column.type, adCurrency);
  EXPECT_EQ(sums->value(0).value().cy(), 126000);
  EXPECT_EQ(sums->field(1).column.type, adCurrency);
  EXPECT_EQ(sums->value(1).value().cy(), 63000);
  EXPECT_EQ(sums->field(2).column.type, adInteger);
}

// Jet's truth reaches the caller: a condition read as a field is -1 or 0, and
// Not of a Yes/No field is the opposite of whatever truth the field holds.
TEST_F(RecordsetTest, ConditionsReadAsJetTruths) {
  connection_->execute("UPDATE item SET ok = 1 WHERE id = 2", adCmdText);  // a truth written as SQLite writes it
  const Ref<Recordset> rs = open("SELECT qty > 2 AS q, (Not ok) + 0 AS n, ok And price > 1 AS b FROM item ORDER BY id");
  EXPECT_EQ(rs->value(0).value().vt(), plat::VT_I4);
  EXPECT_EQ(rs_test::column(*rs, 0), "-1|<null>");
  EXPECT_EQ(rs_test::column(*rs, 1), "0|0");
  EXPECT_EQ(rs_test::column(*rs, 2), "-1|0");
}

// A Yes/No field keeps Jet's -1 for any value that is not 0, whatever writes
// it (INSERT, INSERT ... SELECT, UPDATE); a Null stays Null.
TEST_F(RecordsetTest, YesNoFieldsKeepMinusOne) {
  connection_->execute("CREATE TABLE y (id COUNTER, ok YESNO, n LONG)", adCmdText);
  for (const char* v : {"1", "7", "0", "-1", "True", "'False'", "0.5", "Null"})
    connection_->execute(std::string("INSERT INTO y (ok) VALUES (") + v + ")", adCmdText);
  connection_->execute("UPDATE y SET ok = 3 WHERE id = 3", adCmdText);
  connection_->execute("UPDATE y SET n = 2 WHERE id = 1", adCmdText);
  connection_->execute("INSERT INTO y (ok) SELECT n FROM y WHERE id = 1", adCmdText);
  EXPECT_EQ(rs_test::column(*open("SELECT ok + 0 FROM y ORDER BY id"), 0), "-1|-1|-1|-1|-1|0|-1|<null>|-1");
  EXPECT_EQ(open("SELECT id FROM y WHERE ok = 1")->record_count(), 0);
  EXPECT_EQ(rs_test::column(*open("SELECT Sum(ok) FROM y WHERE ok = -1"), 0), "-7");
}

// Money is exact to four decimals, as Jet's Currency is: every value written
// into a Currency field is rounded, so sums and comparisons are exact.
TEST_F(RecordsetTest, MoneyIsExactToFourDecimals) {
  connection_->execute("CREATE TABLE cash (id COUNTER, amount CURRENCY, note TEXT(10))", adCmdText);
  for (const char* amount : {"0.1", "0.2", "0.3"})
    connection_->execute(std::string("INSERT INTO cash (amount) VALUES (") + amount + ")", adCmdText);
  EXPECT_EQ(open("SELECT Sum(amount) AS s FROM cash HAVING Sum(amount) = 0.6")->record_count(), 1);
  EXPECT_EQ(open("SELECT id FROM cash WHERE (SELECT Sum(amount) FROM cash) = 0.6")->record_count(), 3);
  EXPECT_EQ(id_here(*open("SELECT id FROM cash WHERE amount * 3 = 0.9")), 3);

  // Written rounded whichever way the value comes: SQL, a parameter, an update
  // by arithmetic, a recordset's field.
  connection_->execute("INSERT INTO cash (amount, note) VALUES (0.12345, 'sql')", adCmdText);
  connection_->execute("UPDATE cash SET amount = amount / 3 WHERE id = 1", adCmdText);
  const Ref<Recordset> editable = open("SELECT * FROM cash");
  editable->add_new();
  editable->set_value(1, dbx::Cell(plat::Variant::from_r8(2.00005)));
  editable->update();
  dbx::Statement param = connection_->prepare("INSERT INTO cash (amount, note) VALUES (?, 'param')", adCmdText);
  dbx::bind_variant(param.get(), 1, plat::Variant::from_r8(1.23456));
  connection_->run(param);
  EXPECT_EQ(rs_test::column(*open("SELECT amount FROM cash ORDER BY id"), 0), "0.0333|0.2|0.3|0.1235|2.0001|1.2346");

  // The stored numbers themselves are the four-decimal ones.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((folder_.str() + "rs.db").c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM cash WHERE amount IN (0.0333, 0.1235, 2.0001, 1.2346)", -1, &st,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 4);
  sqlite3_finalize(st);
  // A value stored unrounded by another program reads as before.
  ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO cash (amount, note) VALUES (0.98765, 'raw')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_EQ(open("SELECT amount FROM cash WHERE note = 'raw'")->value(0).value().cy(), 9877);
}

TEST_F(RecordsetTest, QueriesOfOneTableKnowTheirRowids) {
  // The auto-increment key among the fields gives each row's rowid.
  const Ref<Recordset> keyed = open("SELECT name, id FROM item WHERE id > 1");
  EXPECT_EQ(keyed->rows()->base_table, "item");
  ASSERT_EQ(keyed->rows()->rows.size(), 1u);
  EXPECT_EQ(keyed->rows()->rows[0].rowid, 2);
  EXPECT_EQ(keyed->field(0).attributes & adFldUpdatable, adFldUpdatable);

  // Without it the rowid is read beside the fields, whatever key the table has.
  const Ref<Recordset> unkeyed = open("SELECT name FROM item WHERE id > 1");
  EXPECT_EQ(unkeyed->rows()->base_table, "item");
  ASSERT_EQ(unkeyed->rows()->rows.size(), 1u);
  EXPECT_EQ(unkeyed->rows()->rows[0].rowid, 2);
  EXPECT_EQ(unkeyed->field(0).attributes & adFldUpdatable, adFldUpdatable);
  EXPECT_EQ(unkeyed->field_count(), 1);
  const Ref<Recordset> plain = open("SELECT id FROM n WHERE id > 23");
  EXPECT_EQ(plain->rows()->base_table, "n");
  EXPECT_EQ(plain->rows()->rows[1].rowid, 25);

  // Rows that no rowid tells apart: distinct ones, a view's; a column put in
  // front would shift an ORDER BY by position, so that query reads none.
  EXPECT_EQ(open("SELECT DISTINCT name FROM item")->rows()->base_table, "");
  EXPECT_EQ(open("SELECT id FROM big")->rows()->base_table, "");
  const Ref<Recordset> by_position = open("SELECT qty FROM furn WHERE qty IS NOT NULL ORDER BY 1");
  EXPECT_EQ(by_position->rows()->base_table, "");
  EXPECT_EQ(rs_test::column(*by_position, 0), "1|2|2|3|3");
}

TEST_F(RecordsetTest, QueriesWithoutOneTableCannotWriteBack) {
  const Ref<Recordset> joined = open("SELECT item.name, n.id FROM item, n WHERE n.id = item.id");
  EXPECT_EQ(joined->rows()->base_table, "");
  EXPECT_EQ(joined->field(0).base_table, "item");
  EXPECT_EQ(joined->field(1).base_table, "n");
  EXPECT_EQ(joined->field(0).attributes & adFldUpdatable, 0);

  const Ref<Recordset> sums = open("SELECT count(*) AS c, max(name) AS top, 1.5 AS r, NULL AS none_here FROM item");
  EXPECT_EQ(sums->field(0).column.type, adInteger);
  EXPECT_EQ(sums->field(0).base_table, "");
  EXPECT_EQ(sums->field(0).attributes, adFldFixed | adFldMayBeNull);
  EXPECT_EQ(sums->field(1).column.type, adVarWChar);
  EXPECT_EQ(sums->field(2).column.type, adDouble);
  EXPECT_EQ(sums->field(3).column.type, adVarWChar);
  EXPECT_EQ(sums->value(0).value().integer(), 2);

  const Ref<Recordset> view = open("big", adOpenStatic, adCmdTable);  // a view has no rowid
  EXPECT_EQ(view->record_count(), 5);
  EXPECT_EQ(view->rows()->base_table, "");
}

TEST_F(RecordsetTest, MovesFailAtTheEndsAsAdoDoes) {
  const Ref<Recordset> rs = open("SELECT id FROM n WHERE id <= 3");
  EXPECT_FALSE(rs->bof());
  EXPECT_EQ(id_here(*rs), 1);
  rs->move_previous();
  EXPECT_TRUE(rs->bof());
  EXPECT_FALSE(rs->eof());
  EXPECT_EQ(rs->absolute_position(), adPosBOF);
  EXPECT_EQ(code_of([&] { rs->move_previous(); }), dbx::kErrNoCurrentRecord);
  EXPECT_EQ(code_of([&] { rs->value(0); }), dbx::kErrNoCurrentRecord);
  rs->move_last();
  EXPECT_EQ(id_here(*rs), 3);
  rs->move_next();
  EXPECT_TRUE(rs->eof());
  EXPECT_EQ(rs->absolute_position(), adPosEOF);
  EXPECT_EQ(rs->absolute_page(), adPosEOF);
  EXPECT_EQ(code_of([&] { rs->move_next(); }), dbx::kErrNoCurrentRecord);
  rs->move_first();
  EXPECT_EQ(id_here(*rs), 1);

  const Ref<Recordset> none = open("empty", adOpenStatic, adCmdTable);
  EXPECT_TRUE(none->bof());
  EXPECT_TRUE(none->eof());
  EXPECT_EQ(none->record_count(), 0);
  EXPECT_EQ(none->absolute_position(), adPosUnknown);
  for (auto move : {&Recordset::move_first, &Recordset::move_last, &Recordset::move_next, &Recordset::move_previous})
    EXPECT_EQ(code_of([&] { ((*none).*move)(); }), dbx::kErrNoCurrentRecord);
}

TEST_F(RecordsetTest, CountsAndPositionsByCursorType) {
  const struct {
    int cursor;
    long count;
    long position;  // on the first row
    long pages;
  } cases[] = {
      {adOpenForwardOnly, -1, adPosUnknown, -1},
      {adOpenUnspecified, -1, adPosUnknown, -1},
      {adOpenKeyset, 25, 1, 3},
      {adOpenDynamic, -1, 1, -1},
      {adOpenStatic, 25, 1, 3},
  };
  for (const auto& c : cases) {
    const Ref<Recordset> rs = open("n", c.cursor, adCmdTable);
    EXPECT_EQ(rs->cursor_type(), c.cursor);
    EXPECT_EQ(rs->record_count(), c.count) << c.cursor;
    EXPECT_EQ(rs->absolute_position(), c.position) << c.cursor;
    EXPECT_EQ(rs->page_count(), c.pages) << c.cursor;
    const bool backward = c.cursor != adOpenForwardOnly && c.cursor != adOpenUnspecified;
    EXPECT_EQ(code_of([&] { rs->move_previous(); }), backward ? S_OK : dbx::kErrFeatureNotAvailable) << c.cursor;
  }

  const Ref<Recordset> rs = open("n", adOpenStatic, adCmdTable);
  rs->set_absolute_page(3);
  EXPECT_EQ(rs->absolute_position(), 21);
  EXPECT_EQ(rs->absolute_page(), 3);
  rs->set_page_size(5);
  EXPECT_EQ(rs->page_count(), 5);
  EXPECT_EQ(rs->absolute_page(), 5);
  rs->set_absolute_position(25);
  EXPECT_EQ(id_here(*rs), 25);
  EXPECT_EQ(code_of([&] { rs->set_absolute_page(6); }), dbx::kErrInvalidArgument);
  EXPECT_EQ(code_of([&] { rs->set_absolute_position(0); }), dbx::kErrInvalidArgument);
  EXPECT_EQ(code_of([&] { rs->set_absolute_position(26); }), dbx::kErrInvalidArgument);
  EXPECT_EQ(code_of([&] { open("n", adOpenForwardOnly, adCmdTable)->set_absolute_position(1); }),
            dbx::kErrFeatureNotAvailable);
}

TEST_F(RecordsetTest, OpeningAndSettings) {
  // An action runs and leaves the recordset closed.
  auto rs = dbx::make_ref<Recordset>();
  long affected = 0;
  rs->open(connection_, "UPDATE n SET id = id WHERE id > 20", adCmdText, &affected);
  EXPECT_EQ(affected, 5);
  EXPECT_EQ(rs->state(), adStateClosed);
  EXPECT_EQ(code_of([&] { rs->bof(); }), dbx::kErrObjectClosed);
  EXPECT_EQ(code_of([&] { rs->close(); }), dbx::kErrObjectClosed);

  // MaxRecords limits the rows; settings that shape the opening wait until closed.
  rs->set_max_records(7);
  rs->set_cursor_type(adOpenKeyset);
  rs->open(connection_, "n", adCmdTable);
  EXPECT_EQ(rs->record_count(), 7);
  EXPECT_EQ(rs->GetState(), adStateOpen);
  EXPECT_EQ(code_of([&] { rs->set_max_records(0); }), dbx::kErrObjectOpen);
  EXPECT_EQ(code_of([&] { rs->set_cursor_type(adOpenStatic); }), dbx::kErrObjectOpen);
  EXPECT_EQ(code_of([&] { rs->open(connection_, "n", adCmdTable); }), dbx::kErrObjectOpen);
  rs->set_cache_size(50);
  EXPECT_EQ(rs->cache_size(), 50);
  rs->close();

  const struct {
    const char* what;
    std::function<void()> set;
  } bad[] = {
      {"cursor type", [&] { rs->set_cursor_type(4); }},
      {"lock type", [&] { rs->set_lock_type(0); }},
      {"location", [&] { rs->set_cursor_location(1); }},
      {"max records", [&] { rs->set_max_records(-1); }},
      {"cache size", [&] { rs->set_cache_size(0); }},
      {"page size", [&] { rs->set_page_size(-3); }},
  };
  for (const auto& b : bad) EXPECT_EQ(code_of(b.set), dbx::kErrInvalidArgument) << b.what;
  rs->set_cursor_location(adUseClient);
  EXPECT_EQ(rs->cursor_location(), adUseClient);  // kept as given: the cursor type stays
  EXPECT_EQ(rs->cursor_type(), adOpenKeyset);

  // adCmdUnknown takes a bare name as a table, anything else as a statement.
  EXPECT_EQ(open("[n]", adOpenStatic, adCmdUnknown)->record_count(), 25);
  EXPECT_EQ(open(" N ", adOpenStatic, adCmdUnknown)->rows()->base_table, "n");
  EXPECT_EQ(open("[шкафы]", adOpenStatic, adCmdTable)->rows()->base_table, "Шкафы");  // Cyrillic case too
  EXPECT_EQ(open("SELECT id FROM n WHERE id < 3", adOpenStatic, adCmdUnknown)->record_count(), 2);
  EXPECT_EQ(code_of([&] { open("nothing", adOpenStatic, adCmdTable); }), dbx::kDbNoTable);
  EXPECT_EQ(code_of([&] { open("qry", adOpenStatic, adCmdStoredProc); }), dbx::kDbNoTable);
  EXPECT_EQ(code_of([&] { open("   ", adOpenStatic, adCmdText); }), dbx::kDbNoCommand);
  EXPECT_EQ(code_of([&] { open("SELECT 1; SELECT 2"); }), dbx::kDbErrorsInCommand);
  connection_->close();
  EXPECT_EQ(code_of([&] { open("n", adOpenStatic, adCmdTable); }), dbx::kErrInvalidConnection);
}

// The database object's count of a recordset's rows.
TEST_F(RecordsetTest, DatabaseObjectCountsRows) {
  CADODataBase* db = dbx::new_database();
  const struct {
    const char* what;
    int cursor;
    const char* sql;
    int moves;      // MoveNext calls before counting
    int count;
    std::int64_t id_after;  // 0: at the end of an empty recordset
  } cases[] = {
      {"forward-only counts, back to the first row", adOpenForwardOnly, "SELECT id FROM n WHERE id <= 5", 2, 5, 1},
      {"count unknown (-1): counts, back to the first row", adOpenDynamic, "SELECT id FROM n WHERE id <= 5", 2, 5, 1},
      {"count known: no move", adOpenStatic, "SELECT id FROM n WHERE id <= 7", 3, 7, 4},
      {"empty: 0 without moving", adOpenStatic, "empty", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Ref<Recordset> rs = open(c.sql, c.cursor, adCmdUnknown);
    for (int i = 0; i < c.moves; ++i) rs->move_next();
    EXPECT_EQ(db->GetRecordCount(rs.get()), c.count) << c.what;
    if (c.id_after)
      EXPECT_EQ(id_here(*rs), c.id_after) << c.what;
    else
      EXPECT_TRUE(rs->bof() && rs->eof()) << c.what;
  }
  // The caller keeps its reference; a missing recordset is a COM error for the caller.
  const Ref<Recordset> rs = open("n", adOpenStatic, adCmdTable);
  EXPECT_EQ(db->GetRecordCount(rs.get()), 25);
  rs->AddRef();
  EXPECT_EQ(rs->Release(), 1u);
  EXPECT_EQ(code_of([&] { db->GetRecordCount(nullptr); }), E_POINTER);
  db->Destroy(1);
}

}  // namespace

namespace {

using rs_test::column;

dbx::Cell number(int v) { return dbx::Cell(plat::Variant::from_i4(v)); }
using rs_test::text;

// Rows of furn, in read order (bookmarks 1 to 6): Шкаф 3, полка 2, ШКАФЧИК 3, Стол 1, стул null, Ёлка 2.

TEST_F(RecordsetTest, FindMovesToTheNextMatchingRow) {
  const Ref<Recordset> rs = open("SELECT id, name, qty FROM furn");
  // Find, then FindNext as the wrapper makes it: one row skipped from the found bookmark.
  rs->find("qty = 3", 0, adSearchForward, nullptr);
  EXPECT_EQ(text_of(rs->value(1)), "Шкаф");
  const long found = rs->bookmark();
  rs->find("qty = 3", 0, adSearchForward, nullptr);  // the current row matches: it stays
  EXPECT_EQ(rs->bookmark(), found);
  rs->move_last();
  rs->find("qty = 3", 1, adSearchForward, &found);  // from the bookmark, not the current row
  EXPECT_EQ(text_of(rs->value(1)), "ШКАФЧИК");
  const long next = rs->bookmark();
  rs->find("qty = 3", 1, adSearchForward, &next);
  EXPECT_TRUE(rs->eof());

  // Backward, from the current row; no match ends at BOF.
  rs->move_last();
  rs->find("name LIKE 'ш*'", 0, adSearchBackward, nullptr);
  EXPECT_EQ(text_of(rs->value(1)), "ШКАФЧИК");
  rs->find("name LIKE 'ш*'", 1, adSearchBackward, nullptr);
  EXPECT_EQ(text_of(rs->value(1)), "Шкаф");
  rs->find("name LIKE 'ш*'", 1, adSearchBackward, nullptr);
  EXPECT_TRUE(rs->bof());

  // Skipped rows count whether they match or not.
  rs->move_first();
  rs->find("qty > 0", 2, adSearchForward, nullptr);
  EXPECT_EQ(text_of(rs->value(1)), "ШКАФЧИК");
  rs->find("qty Is Null", 0, adSearchForward, nullptr);
  EXPECT_EQ(text_of(rs->value(1)), "стул");
  rs->find("qty = 3", 1000, adSearchForward, nullptr);
  EXPECT_TRUE(rs->eof());

  // Without a current row or a bookmark there is nowhere to start.
  EXPECT_EQ(code_of([&] { rs->find("qty = 1", 0, adSearchForward, nullptr); }), dbx::kErrNoCurrentRecord);
  rs->move_first();
  const long gone = 99;
  const struct {
    const char* what;
    std::function<void()> find;
  } bad[] = {
      {"two comparisons", [&] { rs->find("qty = 1 AND qty = 2", 0, adSearchForward, nullptr); }},
      {"direction 0", [&] { rs->find("qty = 1", 0, 0, nullptr); }},
      {"negative skip", [&] { rs->find("qty = 1", -1, adSearchForward, nullptr); }},
      {"unknown bookmark", [&] { rs->find("qty = 1", 0, adSearchForward, &gone); }},
  };
  for (const auto& b : bad) EXPECT_EQ(code_of(b.find), dbx::kErrInvalidArgument) << b.what;
  EXPECT_EQ(rs->absolute_position(), 1);

  const Ref<Recordset> forward = open("furn", adOpenForwardOnly, adCmdTable);
  EXPECT_EQ(code_of([&] { forward->find("qty = 1", 0, adSearchBackward, nullptr); }), dbx::kErrFeatureNotAvailable);
  EXPECT_EQ(code_of([&] { forward->bookmark(); }), dbx::kErrFeatureNotAvailable);
  forward->find("qty = 1", 0, adSearchForward, nullptr);
  EXPECT_EQ(text_of(forward->value(1)), "Стол");

  const Ref<Recordset> none = open("empty", adOpenStatic, adCmdTable);
  none->find("id = 1", 0, adSearchForward, nullptr);
  EXPECT_TRUE(none->bof() && none->eof());
}

TEST_F(RecordsetTest, FilterShowsMatchingRowsOnly) {
  const Ref<Recordset> rs = open("furn", adOpenStatic, adCmdTable);
  rs->move_last();
  const long last = rs->bookmark();
  rs->set_filter("name LIKE 'ш*' OR qty = 2 AND name <> 'ПОЛКА'");
  EXPECT_EQ(rs->filter(), "name LIKE 'ш*' OR qty = 2 AND name <> 'ПОЛКА'");
  EXPECT_EQ(rs->record_count(), 3);
  EXPECT_EQ(rs->absolute_position(), 1);  // on the first row shown
  EXPECT_EQ(column(*rs, 1), "Шкаф|ШКАФЧИК|Ёлка");
  rs->move_last();
  EXPECT_EQ(rs->bookmark(), last);  // bookmarks stay those of the row set
  EXPECT_EQ(rs->absolute_position(), 3);
  rs->set_page_size(2);
  EXPECT_EQ(rs->page_count(), 2);
  EXPECT_EQ(code_of([&] { rs->set_bookmark(2); }), dbx::kErrInvalidArgument);  // hidden by the filter

  rs->set_filter("qty > 5");
  EXPECT_TRUE(rs->bof() && rs->eof());
  EXPECT_EQ(rs->record_count(), 0);
  EXPECT_EQ(code_of([&] { rs->set_filter("qty >"); }), dbx::kErrInvalidArgument);
  EXPECT_EQ(rs->filter(), "qty > 5");  // a refused filter leaves the one in force

  rs->set_filter("");
  EXPECT_EQ(rs->filter(), "");
  EXPECT_EQ(rs->record_count(), 6);
  rs->set_bookmark(2);
  EXPECT_EQ(text_of(rs->value(1)), "полка");
}

TEST_F(RecordsetTest, SortIsStableAndWorksWithTheFilter) {
  const Ref<Recordset> rs = open("furn", adOpenStatic, adCmdTable);
  rs->set_sort("qty DESC");
  EXPECT_EQ(column(*rs, 1), "Шкаф|ШКАФЧИК|полка|Ёлка|Стол|стул");  // equal keys keep the read order
  rs->set_sort("[qty], name DESC");
  EXPECT_EQ(column(*rs, 1), "стул|Стол|полка|Ёлка|ШКАФЧИК|Шкаф");  // nulls first, ё after е
  EXPECT_EQ(rs->sort(), "[qty], name DESC");

  rs->set_filter("qty > 1");
  EXPECT_EQ(column(*rs, 1), "полка|Ёлка|ШКАФЧИК|Шкаф");
  rs->move_first();
  EXPECT_EQ(rs->bookmark(), 2);
  EXPECT_EQ(code_of([&] { rs->set_sort("nothing"); }), dbx::kErrItemNotFound);
  EXPECT_EQ(rs->sort(), "[qty], name DESC");
  rs->set_sort("");
  EXPECT_EQ(column(*rs, 1), "Шкаф|полка|ШКАФЧИК|Ёлка");
}

TEST_F(RecordsetTest, ClonesShareTheRows) {
  const Ref<Recordset> rs = open("furn", adOpenStatic, adCmdTable);
  rs->set_filter("qty = 3");
  const Ref<Recordset> copy = rs->clone();
  EXPECT_EQ(copy->record_count(), 6);  // its own filter, none yet
  EXPECT_EQ(copy->lock_type(), adLockOptimistic);
  EXPECT_EQ(copy->absolute_position(), 1);

  // A change written through the clone shows in the original.
  copy->set_value(2, number(5));
  copy->update();
  EXPECT_EQ(rs->value(2).value().integer(), 5);

  // A row added through the clone joins the original's rows at the end.
  copy->add_new();
  copy->set_value(1, text("Тумба"));
  copy->update();
  EXPECT_EQ(rs->record_count(), 3);
  rs->move_last();
  EXPECT_EQ(text_of(rs->value(1)), "Тумба");

  // A row deleted through the original: the clone standing on it has no
  // current row, and moves on from where it stood.
  copy->set_bookmark(3);
  rs->set_bookmark(3);
  rs->delete_current();
  EXPECT_EQ(code_of([&] { copy->value(1); }), dbx::kErrNoCurrentRecord);
  EXPECT_EQ(code_of([&] { copy->bookmark(); }), dbx::kErrNoCurrentRecord);
  copy->move_next();
  EXPECT_EQ(text_of(copy->value(1)), "Стол");
  EXPECT_EQ(copy->record_count(), 6);
  // And the original, as the flat interface deletes (Delete, then MovePrevious).
  rs->move_previous();
  EXPECT_EQ(rs->bookmark(), 1);
  EXPECT_EQ(rs->record_count(), 2);
}

// A run of rows added, then one deleted, then more added: a clone follows each
// step (added rows at its end, the deleted one gone), and every row is written.
TEST_F(RecordsetTest, ClonesFollowAddsAfterADeletion) {
  const Ref<Recordset> rs = open("furn", adOpenStatic, adCmdTable);
  const Ref<Recordset> copy = rs->clone();
  const long before = copy->record_count();
  for (const char* name : {"А1", "А2", "А3"}) {
    rs->add_new();
    rs->set_value(1, text(name));
    rs->update();
  }
  EXPECT_EQ(copy->record_count(), before + 3);
  copy->move_last();
  EXPECT_EQ(text_of(copy->value(1)), "А3");
  copy->move_previous();
  copy->delete_current();
  rs->add_new();
  rs->set_value(1, text("А4"));
  rs->update();
  EXPECT_EQ(copy->record_count(), before + 3);
  copy->move_last();
  EXPECT_EQ(text_of(copy->value(1)), "А4");
  copy->move_previous();
  EXPECT_EQ(text_of(copy->value(1)), "А3");
  const Ref<Recordset> fresh = open("furn", adOpenStatic, adCmdTable);
  EXPECT_EQ(fresh->record_count(), before + 3);
}

// The texts a recordset read stay readable while any recordset holds its rows:
// enough rows to fill several blocks of texts, one text longer than a block,
// read through a clone after the recordset that read them closed.
TEST_F(RecordsetTest, TextsStayWhileACloneHoldsTheRows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_.str() + "rs.db").c_str(), &db), SQLITE_OK);
  const char* fill =
      "CREATE TABLE memo (id LONG, t MEMO);"
      "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000)"
      " INSERT INTO memo SELECT i, 'строка ' || i || replace(printf('%.*c', i % 50 + 1, 'x'), 'x', 'ж') FROM k;"
      "INSERT INTO memo VALUES (0, replace(printf('%.*c', 20000, 'x'), 'x', 'Ё'));";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, plat::cp1251_to_utf8(fill).c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);

  const Ref<Recordset> rs = open("SELECT id, t FROM memo ORDER BY id");
  const Ref<Recordset> copy = rs->clone();
  rs->close();
  long rows = 0;
  for (; !copy->eof(); copy->move_next(), ++rows) {
    const std::int64_t id = id_here(*copy);
    const std::size_t letters = static_cast<std::size_t>(id % 50 + 1);
    const std::string want =
        id == 0 ? std::string(20000, '\xA8') : "строка " + std::to_string(id) + std::string(letters, '\xE6');
    ASSERT_EQ(text_of(copy->value(1)), want) << id;
  }
  EXPECT_EQ(rows, 3001);
}

// Row sets that end leave their storage to the next reading: each reading
// still shows its own texts, long ones too, while others end around it.
TEST_F(RecordsetTest, ReadingsAfterOthersEndedShowTheirOwnTexts) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_.str() + "rs.db").c_str(), &db), SQLITE_OK);
  const char* fill =
      "CREATE TABLE memo (id LONG, t MEMO);"
      "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 4000)"
      " INSERT INTO memo SELECT i, 'строка ' || i || replace(printf('%.*c', i % 50 + 1, 'x'), 'x', 'ж') FROM k;"
      "INSERT INTO memo VALUES (0, replace(printf('%.*c', 9000, 'x'), 'x', 'Ё'));";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, plat::cp1251_to_utf8(fill).c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);

  const auto want = [](std::int64_t id) {
    return id == 0 ? std::string(9000, '\xA8')
                   : "строка " + std::to_string(id) + std::string(static_cast<std::size_t>(id % 50 + 1), '\xE6');
  };
  // Every row of the recordset from where it stands; the count read.
  const auto check = [&](Recordset& rs, int text_field) {
    long rows = 0;
    for (rs.move_first(); !rs.eof(); rs.move_next(), ++rows) {
      const std::int64_t id = rs.value(1 - text_field).value().integer();
      EXPECT_EQ(text_of(rs.value(text_field)), want(id)) << id;
    }
    return rows;
  };
  open("SELECT id, t FROM memo ORDER BY id")->close();
  const Ref<Recordset> down = open("SELECT id, t FROM memo ORDER BY id DESC");
  const Ref<Recordset> even = open("SELECT t, id FROM memo WHERE id MOD 2 = 0");
  EXPECT_EQ(check(*down, 1), 4001);
  down->close();
  const Ref<Recordset> odd = open("SELECT id, t FROM memo WHERE id MOD 2 = 1 ORDER BY id DESC");
  EXPECT_EQ(check(*even, 0), 2001);
  EXPECT_EQ(check(*odd, 1), 2000);
  even->close();
  odd->close();
  EXPECT_EQ(check(*open("SELECT t, id FROM memo WHERE id < 10 OR id > 3990"), 0), 20);
}

TEST_F(RecordsetTest, RequerySeesChangesOfAnotherConnection) {
  const Ref<Recordset> rs = open("SELECT id, name, qty FROM furn WHERE qty >= 2");
  rs->set_sort("name");
  auto other = dbx::make_ref<dbx::Connection>();
  other->open(connection_->connection_string(), "", "");
  other->execute("UPDATE furn SET qty = 2 WHERE name = 'Стол'", adCmdText);
  other->execute("DELETE FROM furn WHERE name = 'полка'", adCmdText);
  EXPECT_EQ(rs->record_count(), 4);
  const Ref<Recordset> copy = rs->clone();

  rs->requery();
  EXPECT_EQ(rs->sort(), "name");
  EXPECT_EQ(column(*rs, 1), "Ёлка|Стол|Шкаф|ШКАФЧИК");
  EXPECT_EQ(copy->record_count(), 4);  // the clone keeps the rows it had

  // One row read again by its key, the row set left as it is.
  rs->move_first();
  other->execute("UPDATE furn SET qty = 9 WHERE name = 'Ёлка'", adCmdText);
  const std::vector<dbx::Cell> fresh = rs->requery_row(-1);
  ASSERT_EQ(fresh.size(), 3u);
  EXPECT_EQ(text_of(fresh[1]), "Ёлка");
  EXPECT_EQ(fresh[2].value().integer(), 9);
  EXPECT_EQ(rs->value(2).value().integer(), 2);
  EXPECT_EQ(rs->requery_row(0).size(), 3u);  // the key field
  EXPECT_TRUE(rs->requery_row(1).empty());   // not a key
  EXPECT_TRUE(rs->requery_row(3).empty());   // no such field
  other->execute("DELETE FROM furn WHERE name = 'Ёлка'", adCmdText);
  EXPECT_TRUE(rs->requery_row(-1).empty());
  EXPECT_TRUE(open("SELECT count(*) AS c FROM furn")->requery_row(-1).empty());  // no key fields

  rs->set_value(2, number(1));
  EXPECT_EQ(code_of([&] { rs->requery(); }), dbx::kErrIllegalOperation);
  rs->cancel_update();
  connection_->close();
  EXPECT_EQ(code_of([&] { rs->requery(); }), dbx::kErrInvalidConnection);
}

}  // namespace
