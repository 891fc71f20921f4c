// The flat database and recordset functions through libDabrix.so's exports.
#include <sqlite3.h>

#include <string>
#include <string_view>

#include "libs/dbaccess/tests/support/object_fixture.h"

namespace {

using namespace dabrix_test;

class FlatDbTest : public RecordsetFixture {
 protected:
  void SetUp() override {
    RecordsetFixture::SetUp();
    db_->Close();  // the flat functions open the file themselves
    flat_db_ = flat<VDB_OpenDBFn>("VDB_OpenDB")(path_.c_str());
    ASSERT_NE(flat_db_, nullptr);
  }
  void TearDown() override {
    if (flat_db_) {
      EXPECT_EQ(flat<VDB_CloseDBFn>("VDB_CloseDB")(&flat_db_), 1);
    }
  }

  // VDB_Execute; the counts go to rows_ and fields_.
  CADORecordset* query(const char* sql) {
    rows_ = fields_ = -1;
    return flat<VDB_ExecuteFn>("VDB_Execute")(flat_db_, sql, &rows_, &fields_);
  }
  // Runs SQLite statements on the file beside the library's connection.
  void execute_raw(const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(raw);
  }
  static int close(CADORecordset*& rs) { return flat<VRS_CloseRSFn>("VRS_CloseRS")(&rs); }
  // The rows of a query through a connection of its own, fields joined by ' ',
  // rows by '|'.
  std::string stored(const char* sql) const {
    CADODataBase* fresh = flat<VDB_OpenDBFn>("VDB_OpenDB")(path_.c_str());
    if (!fresh) return "<no connection>";
    int rows = 0, fields = 0;
    CADORecordset* rs = flat<VDB_ExecuteFn>("VDB_Execute")(fresh, sql, &rows, &fields);
    std::string out;
    for (int r = 0; rs && r < rows; ++r, flat<VRS_Fn>("VRS_Next")(rs)) {
      out += r ? "|" : "";
      for (int f = 0; f < fields; ++f) {
        plat::Variant v;
        flat<VRS_GetIFieldFn>("VRS_GetIField")(rs, f, &v);
        out += (f ? " " : "") + v.to_utf8().value;
      }
    }
    if (rs) close(rs);
    flat<VDB_CloseDBFn>("VDB_CloseDB")(&fresh);
    return out;
  }
  static int call(const char* name, CADORecordset* rs) { return flat<VRS_Fn>(name)(rs); }

  CADODataBase* flat_db_ = nullptr;
  int rows_ = -1;
  int fields_ = -1;
};

TEST_F(FlatDbTest, WalksATableToTheEnd) {
  CADORecordset* rs = query("SELECT ID, N, B FROM T ORDER BY ID");
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rows_, 3);
  EXPECT_EQ(fields_, 3);
  const auto get = flat<VRS_GetIFieldFn>("VRS_GetIField");
  std::vector<std::string> seen;
  int step = 1;
  for (; step == 1; step = call("VRS_Next", rs)) {
    plat::Variant id, name, b = plat::Variant::from_i2(-1);
    ASSERT_EQ(get(rs, 0, &id), 1);
    ASSERT_EQ(get(rs, 1, &name), 1);
    ASSERT_EQ(get(rs, 2, &b), 1);
    EXPECT_EQ(id.vt(), plat::VT_I4);
    EXPECT_EQ(name.vt(), plat::VT_BSTR);  // a null text reads as an empty one
    EXPECT_EQ(b.vt(), plat::VT_I2);       // a BYTE field is not written
    seen.push_back(std::to_string(id.integer()) + text_of(name));
  }
  EXPECT_EQ(step, VRS_NO_ROW);
  EXPECT_EQ(seen, (std::vector<std::string>{"1A", "2Б", "3"}));
  // Still on the last row, and it knows it is the last.
  EXPECT_EQ(call("VRS_IsEOF", rs), 1);
  plat::Variant id;
  flat<VRS_GetFieldFn>("VRS_GetField")(rs, "ID", &id);
  EXPECT_EQ(id.integer(), 3);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(close(rs), 1);
  EXPECT_EQ(rs, nullptr);
}

TEST_F(FlatDbTest, MovesAndTestsTheEnds) {
  CADORecordset* rs = query("SELECT ID FROM T ORDER BY ID");
  const auto go = flat<VRS_GoToFn>("VRS_GoTo");
  const auto at = [&] {
    plat::Variant v;
    flat<VRS_GetIFieldFn>("VRS_GetIField")(rs, 0, &v);
    return static_cast<int>(v.integer());
  };
  EXPECT_EQ(call("VRS_Prev", rs), VRS_NO_ROW);
  EXPECT_EQ(at(), 1);
  EXPECT_EQ(call("VRS_IsBOF", rs), 1);
  EXPECT_EQ(call("VRS_IsEOF", rs), 0);
  EXPECT_EQ(at(), 1);
  EXPECT_EQ(go(rs, 3), 1);
  EXPECT_EQ(at(), 3);
  EXPECT_EQ(go(rs, 4), VRS_NO_ROW);
  EXPECT_EQ(go(rs, 0), VRS_NO_ROW);
  EXPECT_EQ(at(), 3);
  EXPECT_EQ(call("VRS_First", rs), 1);
  EXPECT_EQ(at(), 1);
  EXPECT_EQ(call("VRS_Last", rs), 1);
  EXPECT_EQ(at(), 3);
  EXPECT_EQ(call("VRS_RowCount", rs), 3);
  EXPECT_EQ(at(), 1);
  EXPECT_EQ(call("VRS_ColCount", rs), 1);
  close(rs);

  // No rows: counts of 0, and the caller still closes the recordset.
  CADORecordset* none = query("SELECT * FROM T WHERE ID = 0");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(rows_, 0);
  EXPECT_EQ(fields_, 0);
  EXPECT_EQ(call("VRS_First", none), VRS_NO_ROW);
  EXPECT_EQ(call("VRS_DelRow", none), VRS_NO_ROW);
  EXPECT_EQ(call("VRS_ColCount", none), 3);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(close(none), 1);
}

TEST_F(FlatDbTest, BadHandlesAreRefusedUntouched) {
  const char* per_recordset[] = {"VRS_First", "VRS_Last", "VRS_Next", "VRS_Prev", "VRS_IsEOF", "VRS_IsBOF",
                                 "VRS_GetBmk", "VRS_SetBmk", "VRS_AddNew", "VRS_DelRow", "VRS_Update"};
  RsPtr closed = new_recordset();
  for (const char* name : per_recordset) {
    EXPECT_EQ(call(name, nullptr), VRS_BAD_RS) << name;
    EXPECT_EQ(call(name, closed.get()), VRS_BAD_RS) << name;
  }
  EXPECT_EQ(call("VRS_RowCount", closed.get()), 0);
  EXPECT_EQ(call("VRS_ColCount", nullptr), 0);
  plat::Variant v;
  EXPECT_EQ(flat<VRS_RowFn>("VRS_GetRow")(closed.get(), &v, 1), VRS_BAD_RS);
  EXPECT_EQ(flat<VRS_GetBlobFn>("VRS_GetBlob")(nullptr, "B", nullptr, 0, nullptr), VRS_BAD_RS);
  CADORecordset* handle = closed.get();
  EXPECT_EQ(close(handle), VRS_BAD_RS);
  EXPECT_EQ(handle, closed.get());
  CADORecordset* no_handle = nullptr;
  EXPECT_EQ(close(no_handle), VRS_BAD_RS);

  CADODataBase* no_db = nullptr;
  EXPECT_EQ(flat<VDB_CloseDBFn>("VDB_CloseDB")(&no_db), VDB_BAD_DB);
  EXPECT_EQ(flat<VDB_CloseDBFn>("VDB_CloseDB")(nullptr), VDB_BAD_DB);
  EXPECT_EQ(flat<VDB_ExecuteFn>("VDB_Execute")(db_.get(), "SELECT * FROM T", nullptr, nullptr), nullptr);
  EXPECT_EQ(flat<VDB_AddRowFn>("VDB_AddRow")(db_.get(), "T", &v, 1), VDB_BAD_DB);
  for (const char* name : {"VDB_BegTransDB", "VDB_EndTransDB", "VDB_BackTransDB"})
    EXPECT_EQ(flat<VDB_TransFn>(name)(nullptr), 0) << name;
  EXPECT_EQ(flat<VDB_OpenDBFn>("VDB_OpenDB")((folder_.str() + "missing.db").c_str()), nullptr);
  EXPECT_EQ(reports().size(), 1u);  // the failed open, reported by the database object
}

TEST_F(FlatDbTest, DescribesFieldsAndReadsRows) {
  CADORecordset* rs = query("SELECT * FROM T ORDER BY ID");
  const auto field_int = [&](const char* name, int index) { return flat<VRS_FieldIntFn>(name)(rs, index); };
  EXPECT_EQ(field_int("VRS_GetType", 1), ado::adVarWChar);
  EXPECT_EQ(field_int("VRS_GetSize", 1), 20);
  EXPECT_EQ(field_int("VRS_GetType", 7), VRS_BAD_FIELD);
  // The type alone answers what the description answers, and nothing where it fails.
  for (int i : {-1, 0, 1, 2, 3, 7, 70000}) EXPECT_EQ(field_int("VRS_FieldTypeAt", i), field_int("VRS_GetType", i)) << i;
  EXPECT_EQ(flat<VRS_FieldIntFn>("VRS_FieldTypeAt")(nullptr, 0), VRS_BAD_RS);
  plat::Variant name;
  EXPECT_EQ(flat<VRS_GetFieldNameFn>("VRS_GetFieldName")(rs, 2, &name), 1);
  EXPECT_EQ(text_of(name), "B");
  const auto num = flat<VRS_NameFn>("VRS_GetFieldNum");
  EXPECT_EQ(num(rs, "N"), 1);
  EXPECT_EQ(num(rs, "n"), VRS_BAD_FIELD);  // exact, with case

  plat::Variant row[3] = {plat::Variant(), plat::Variant(), plat::Variant::from_i4(77)};
  const auto get_row = flat<VRS_RowFn>("VRS_GetRow");
  EXPECT_EQ(get_row(rs, row, 2), VRS_BAD_FIELD);  // too short for three fields
  EXPECT_TRUE(row[0].is_empty());
  EXPECT_EQ(get_row(rs, row, 3), 1);
  EXPECT_EQ(row[0].vt(), plat::VT_I4);
  EXPECT_EQ(text_of(row[1]), "A");
  EXPECT_EQ(row[2].integer(), 77);  // type 17 is left alone

  plat::Variant out;
  EXPECT_EQ(flat<VRS_GetFieldFn>("VRS_GetField")(rs, "nope", &out), VRS_BAD_FIELD);
  close(rs);
}

// Type and value in one call answer what the type alone and the object's
// value by position answer, row by row; with no current row or no such field
// nothing is read and nothing reported.
TEST_F(FlatDbTest, TypeAndValueInOneCallAnswerAsTheirTwoCalls) {
  CADORecordset* rs = query("SELECT * FROM T ORDER BY ID");
  ASSERT_NE(rs, nullptr);
  const auto value_at = flat<VRS_ValueAtFn>("VRS_ValueAt");
  const auto type_at = flat<VRS_FieldIntFn>("VRS_FieldTypeAt");
  int rows = 0;
  for (; !rs->IsEOF(); rs->MoveNext(), ++rows) {
    for (int i : {-1, 0, 1, 2, 3, 7, 70000}) {
      plat::Variant both = plat::Variant::from_i4(-5), alone;
      const int type = value_at(rs, i, &both);
      EXPECT_EQ(type, type_at(rs, i)) << i;
      if (type <= 0) {
        EXPECT_EQ(both.integer(), -5) << i;
        continue;
      }
      ASSERT_EQ(rs->GetFieldValue(i, alone), 1) << i;
      EXPECT_EQ(both.vt(), alone.vt()) << i;
      EXPECT_EQ(both.to_utf8().value, alone.to_utf8().value) << i;
    }
  }
  EXPECT_GT(rows, 1);
  plat::Variant untouched = plat::Variant::from_i4(-5);
  EXPECT_EQ(value_at(rs, 0, &untouched), VRS_BAD_FIELD);  // past the last row
  EXPECT_EQ(untouched.integer(), -5);
  EXPECT_EQ(value_at(rs, 0, nullptr), VRS_BAD_RS);
  EXPECT_EQ(value_at(nullptr, 0, &untouched), VRS_BAD_RS);
  EXPECT_TRUE(reports().empty());
  close(rs);
}

// The read without a Variant agrees with VRS_ValueAt on every kind of value
// it gives (null, number, text) and leaves the rest to it: numbers of several
// types, nulls, a text in a number column, Cyrillic text, a binary value, and
// a value set by the caller; it fails as VRS_ValueAt fails. A single (rounded
// to float), a currency, a date and a Boolean read as their Variants give them.
TEST_F(FlatDbTest, ReadWithoutAVariantAgreesWithTheVariant) {
  execute_raw("CREATE TABLE W (I LONG, R DOUBLE, C CURRENCY, D DATETIME, L BIT, S TEXT(20), M MEMO, P LONGBINARY,"
              " F SINGLE, H SHORT, B BYTE);"
              "INSERT INTO W VALUES (7, 2.5, 3.25, 45000.5, 1, '\xD0\xA1\xD1\x82\xD0\xBE\xD0\xBB', 'memo', x'0102',"
              " 0.1, -300, 200);"
              "INSERT INTO W VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
              "INSERT INTO W VALUES ('x', -1e300, 1.00005, 0, 0, '', '', x'', 3, 70000, 2.5);");
  CADORecordset* rs = query("SELECT * FROM W");
  ASSERT_NE(rs, nullptr);
  const auto read_at = flat<VRS_ReadAtFn>("VRS_ReadAt");
  const auto value_at = flat<VRS_ValueAtFn>("VRS_ValueAt");
  int kinds[4] = {};
  const auto agree = [&](int i, const std::string& where) {
    VRS_READ r{-7, -7, -7, nullptr};
    plat::Variant v;
    const int type = read_at(rs, i, &r);
    ASSERT_EQ(type, value_at(rs, i, &v)) << where;
    if (type <= 0) {
      EXPECT_EQ(r.kind, -7) << where;
      return;
    }
    ASSERT_TRUE(r.kind >= VRS_READ_NULL && r.kind <= VRS_READ_OTHER) << where;
    ++kinds[r.kind];
    if (r.kind == VRS_READ_NULL) {
      EXPECT_TRUE(v.is_null() || v.is_empty()) << where;
    } else if (r.kind == VRS_READ_NUMBER) {
      EXPECT_EQ(r.number, v.to_double().value) << where;
    }
    if (r.kind == VRS_READ_TEXT) {
      ASSERT_EQ(v.vt(), plat::VT_BSTR) << where;
      EXPECT_TRUE(std::u16string_view(r.text, static_cast<std::size_t>(r.length)) ==
                  std::u16string_view(v.bstr(), SysStringLen(v.bstr()))) << where;
    }
  };
  int row = 0;
  for (; !rs->IsEOF(); rs->MoveNext(), ++row)
    for (int i : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) agree(i, "row " + std::to_string(row) + " field " + std::to_string(i));
  EXPECT_EQ(row, 3);
  EXPECT_GT(kinds[VRS_READ_NULL], 0);
  EXPECT_GT(kinds[VRS_READ_NUMBER], 0);
  EXPECT_GT(kinds[VRS_READ_TEXT], 0);
  EXPECT_GT(kinds[VRS_READ_OTHER], 0);  // the binary values
  VRS_READ untouched{-7, -7, -7, nullptr};
  EXPECT_EQ(read_at(rs, 0, &untouched), VRS_BAD_FIELD);  // past the last row
  EXPECT_EQ(untouched.kind, -7);
  // A value the caller set is read through the Variant's way as well.
  ASSERT_EQ(flat<VRS_Fn>("VRS_First")(rs), 1);
  const plat::Variant set = plat::Variant::from_utf8("\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xB5");
  ASSERT_EQ(flat<VRS_PutIFieldFn>("VRS_PutIField")(rs, 5, &set), 1);
  agree(5, "set text");
  EXPECT_EQ(read_at(rs, 0, nullptr), VRS_BAD_RS);
  EXPECT_EQ(read_at(nullptr, 0, &untouched), VRS_BAD_RS);
  EXPECT_TRUE(reports().empty());
  close(rs);
}

TEST_F(FlatDbTest, PutFieldRefusesValuesThatDoNotConvert) {
  CADORecordset* rs = query("SELECT * FROM T ORDER BY ID");
  const auto put = flat<VRS_PutFieldFn>("VRS_PutField");
  const plat::Variant letters = plat::Variant::from_utf8("abc");
  const plat::Variant big = plat::Variant::from_i4(300);
  EXPECT_EQ(put(rs, "ID", &letters), VRS_FAILED);
  EXPECT_EQ(put(rs, "B", &big), VRS_FAILED);  // no byte holds 300
  EXPECT_EQ(put(rs, "nope", &big), VRS_BAD_FIELD);
  EXPECT_EQ(flat<VRS_PutIFieldFn>("VRS_PutIField")(rs, 1, nullptr), VRS_FAILED);
  close(rs);
}

TEST_F(FlatDbTest, BlobsCarryTheirSizes) {
  execute_raw("CREATE TABLE P (ID INTEGER PRIMARY KEY, M MEMO, PIC LONGBINARY);"
              "INSERT INTO P VALUES (1, 'text', x'0102030405');");
  CADORecordset* rs = query("SELECT * FROM P");
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(flat<VRS_NameFn>("VRS_SizeBlob")(rs, "PIC"), 5);
  EXPECT_EQ(flat<VRS_NameFn>("VRS_SizeBlob")(rs, "M"), 0);

  const auto get = flat<VRS_GetBlobFn>("VRS_GetBlob");
  unsigned char buffer[8] = {};
  std::uint32_t needed = 0;
  EXPECT_EQ(get(rs, "PIC", buffer, 4, &needed), VRS_BAD_FIELD);
  EXPECT_EQ(needed, 5u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(get(rs, "PIC", buffer, 4, nullptr), VRS_BAD_FIELD);  // a caller need not ask for the size
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(get(rs, "PIC", buffer, sizeof buffer, nullptr), 1);
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(get(rs, "M", buffer, sizeof buffer, &needed), VRS_BAD_FIELD);
  EXPECT_EQ(flat<VRS_PutBlobFn>("VRS_PutBlob")(rs, "M", "ab", 2), VRS_BAD_FIELD);
  EXPECT_TRUE(reports().empty());
  close(rs);
}

TEST_F(FlatDbTest, RowBuffersAreReadByTheFieldTypes) {
  ASSERT_EQ(flat_db_->Execute("CREATE TABLE S (ID COUNTER, X SINGLE, N TEXT(10), C CURRENCY, DT DATETIME,"
                              " Y YESNO, SH SHORT, M MEMO)"),
            1);
  plat::Variant row[8] = {plat::Variant::from_i4(99),      plat::Variant::from_r4(1.5f),
                          plat::Variant::from_utf8("abc"), plat::Variant::from_cy(25000),
                          plat::Variant::from_date(36526.5), plat::Variant::from_bool(true),
                          plat::Variant::from_i2(-4),      plat::Variant::from_utf8("memo")};
  const auto add = flat<VDB_AddRowFn>("VDB_AddRow");
  EXPECT_EQ(add(flat_db_, "S", row, 7), VRS_BAD_FIELD);  // one entry short
  EXPECT_EQ(row[2].vt(), plat::VT_BSTR);
  ASSERT_EQ(add(flat_db_, "S", row, 8), 1);
  EXPECT_TRUE(row[2].is_empty());            // the library freed the text
  EXPECT_EQ(row[7].vt(), plat::VT_BSTR);     // a memo is not a field the row buffer writes

  CADORecordset* rs = query("SELECT * FROM S");
  ASSERT_EQ(rows_, 1);
  plat::Variant got[8];
  ASSERT_EQ(flat<VRS_RowFn>("VRS_GetRow")(rs, got, 8), 1);
  EXPECT_EQ(got[0].integer(), 1);  // the counter's, not the entry's 99
  EXPECT_EQ(got[1].vt(), plat::VT_R8);
  EXPECT_EQ(got[1].real(), 1.5);
  EXPECT_EQ(text_of(got[2]), "abc");
  EXPECT_EQ(got[3].cy(), 25000);
  EXPECT_EQ(got[4].real(), 36526.5);
  EXPECT_EQ(got[5].vt(), plat::VT_BOOL);
  EXPECT_EQ(got[5].integer(), VARIANT_TRUE);
  EXPECT_EQ(got[6].vt(), plat::VT_I2);
  EXPECT_EQ(got[6].integer(), -4);
  EXPECT_TRUE(got[7].is_empty());

  // Writing a row back reads a single-precision entry as a double.
  got[1] = plat::Variant::from_r8(2.5);
  got[2] = plat::Variant::from_utf8("xyz");
  ASSERT_EQ(flat<VRS_RowFn>("VRS_PutRow")(rs, got, 8), 1);
  plat::Variant x, n;
  flat<VRS_GetIFieldFn>("VRS_GetIField")(rs, 1, &x);
  flat<VRS_GetIFieldFn>("VRS_GetIField")(rs, 2, &n);
  EXPECT_EQ(x.real(), 2.5);
  EXPECT_EQ(text_of(n), "xyz");
  // The result is the update's: a text too long for its field fails it.
  got[2] = plat::Variant::from_utf8("far too long for ten");
  EXPECT_EQ(flat<VRS_RowFn>("VRS_PutRow")(rs, got, 8), VRS_BAD_RS);
  EXPECT_EQ(last_line(), "RS Method: Update()");
  close(rs);

  EXPECT_EQ(add(flat_db_, "Nowhere", row, 8), VRS_FAILED);
}

TEST_F(FlatDbTest, FieldsBlobsAndRowsAreWrittenByUpdate) {
  ASSERT_EQ(flat_db_->Execute("CREATE TABLE P (ID COUNTER, PIC LONGBINARY)"), 1);
  ASSERT_EQ(flat_db_->Execute("INSERT INTO P (PIC) VALUES (NULL)"), 1);
  CADORecordset* rs = query("SELECT * FROM T ORDER BY ID");
  const plat::Variant twelve = plat::Variant::from_utf8("12");
  EXPECT_EQ(flat<VRS_PutFieldFn>("VRS_PutField")(rs, "B", &twelve), 1);
  EXPECT_EQ(call("VRS_Update", rs), 1);

  EXPECT_EQ(call("VRS_AddNew", rs), 1);
  const plat::Variant text = plat::Variant::from_utf8("Новая");
  EXPECT_EQ(flat<VRS_PutIFieldFn>("VRS_PutIField")(rs, 1, &text), 1);
  EXPECT_EQ(call("VRS_Update", rs), 1);
  EXPECT_EQ(call("VRS_RowCount", rs), 4);

  EXPECT_EQ(call("VRS_Last", rs), 1);
  EXPECT_EQ(call("VRS_DelRow", rs), 1);
  EXPECT_EQ(call("VRS_RowCount", rs), 3);

  // A bookmark leads back to its row.
  flat<VRS_GoToFn>("VRS_GoTo")(rs, 2);
  EXPECT_EQ(call("VRS_GetBmk", rs), 2);
  EXPECT_EQ(call("VRS_First", rs), 1);
  EXPECT_EQ(call("VRS_SetBmk", rs), 1);
  plat::Variant id;
  flat<VRS_GetIFieldFn>("VRS_GetIField")(rs, 0, &id);
  EXPECT_EQ(id.integer(), 2);
  close(rs);

  CADORecordset* check = query("SELECT B FROM T WHERE ID = 1");
  plat::Variant b;
  ASSERT_EQ(flat<VRS_GetIFieldFn>("VRS_GetIField")(check, 0, &b), 1);
  EXPECT_TRUE(b.is_empty());  // a BYTE field is not read into an entry; the object reads it
  int byte = 0;
  check->GetFieldValue(0, byte);
  EXPECT_EQ(byte, 12);
  close(check);

  CADORecordset* pics = query("SELECT * FROM P");
  EXPECT_EQ(flat<VRS_PutBlobFn>("VRS_PutBlob")(pics, "PIC", "\x01\x02\x03", 3), 1);
  EXPECT_EQ(call("VRS_Update", pics), 1);
  EXPECT_EQ(flat<VRS_NameFn>("VRS_SizeBlob")(pics, "PIC"), 3);
  unsigned char bytes[3] = {};
  EXPECT_EQ(flat<VRS_GetBlobFn>("VRS_GetBlob")(pics, "PIC", bytes, 3, nullptr), 1);
  EXPECT_EQ(bytes[2], 3);
  close(pics);
  EXPECT_TRUE(reports().empty());
}

// Whatever key the table has, or none, its rows are told apart by their rowids:
// an edit and a deletion are kept, also through a query without the key.
TEST_F(FlatDbTest, EditsAndDeletionsAreKeptWhateverTheKey) {
  const auto put = flat<VRS_PutFieldFn>("VRS_PutField");
  const plat::Variant zz = plat::Variant::from_utf8("zz"), yy = plat::Variant::from_utf8("yy");
  for (const char* table : {"CREATE TABLE E (ID COUNTER, NAME TEXT(20))", "CREATE TABLE E (ID LONG, NAME TEXT(20))",
                            "CREATE TABLE E (ID LONG PRIMARY KEY, NAME TEXT(20))",
                            "CREATE TABLE E (ID LONG, NAME TEXT(20) PRIMARY KEY)"}) {
    execute_raw("DROP TABLE IF EXISTS E");
    ASSERT_EQ(flat_db_->Execute(table), 1) << table;
    for (const char* row : {"INSERT INTO E (ID, NAME) VALUES (1, 'a')", "INSERT INTO E (ID, NAME) VALUES (2, 'b')",
                            "INSERT INTO E (ID, NAME) VALUES (3, 'c')"})
      ASSERT_EQ(flat_db_->Execute(row), 1) << table;
    CADORecordset* rs = query("SELECT * FROM E ORDER BY ID");
    EXPECT_EQ(put(rs, "NAME", &zz), 1) << table;
    EXPECT_EQ(call("VRS_Update", rs), 1) << table;
    EXPECT_EQ(call("VRS_Last", rs), 1) << table;
    EXPECT_EQ(call("VRS_DelRow", rs), 1) << table;
    close(rs);
    rs = query("SELECT NAME FROM E WHERE ID = 2");
    EXPECT_EQ(put(rs, "NAME", &yy), 1) << table;
    EXPECT_EQ(call("VRS_Update", rs), 1) << table;
    close(rs);
    EXPECT_EQ(stored("SELECT ID, NAME FROM E ORDER BY ID"), "1 zz|2 yy") << table;
  }
  EXPECT_TRUE(reports().empty());
}

// Rows without rowids cannot be written back: the value, the update and the
// deletion fail with the library's refusal, and the table stays as it was.
TEST_F(FlatDbTest, RowsThatCannotBeToldApartRefuseChanges) {
  execute_raw("CREATE TABLE W (ID INTEGER PRIMARY KEY, NAME TEXT(20)) WITHOUT ROWID;"
              "CREATE TABLE P (ID INTEGER, NAME TEXT(20)); CREATE VIEW V AS SELECT ID, NAME FROM P;"
              "INSERT INTO W VALUES (1, 'a'), (2, 'b'); INSERT INTO P VALUES (1, 'a'), (2, 'b');");
  const plat::Variant zz = plat::Variant::from_utf8("zz");
  for (const char* sql : {"SELECT * FROM W ORDER BY ID", "SELECT * FROM V ORDER BY ID",
                          "SELECT DISTINCT ID, NAME FROM P ORDER BY ID"}) {
    CADORecordset* rs = query(sql);
    ASSERT_NE(rs, nullptr) << sql;
    reports().clear();
    EXPECT_EQ(flat<VRS_PutFieldFn>("VRS_PutField")(rs, "NAME", &zz), VRS_BAD_FIELD) << sql;
    EXPECT_EQ(call("VRS_Update", rs), VRS_BAD_RS) << sql;
    EXPECT_EQ(last_line(), "RS Method: Update()") << sql;
    EXPECT_EQ(call("VRS_DelRow", rs), VRS_BAD_RS) << sql;
    EXPECT_EQ(last_line(), "RS Method: Delete()") << sql;
    close(rs);
  }
  EXPECT_EQ(stored("SELECT ID, NAME FROM W ORDER BY ID"), "1 a|2 b");
  EXPECT_EQ(stored("SELECT ID, NAME FROM P ORDER BY ID"), "1 a|2 b");
}

TEST_F(FlatDbTest, TransactionsNest) {
  EXPECT_EQ(flat<VDB_TransFn>("VDB_BegTransDB")(flat_db_), 1);
  EXPECT_EQ(flat<VDB_TransFn>("VDB_BegTransDB")(flat_db_), 2);
  EXPECT_EQ(flat<VDB_TransFn>("VDB_EndTransDB")(flat_db_), 0);
  // Closing with a transaction open fails and leaves the database open.
  CADODataBase* handle = flat_db_;
  EXPECT_EQ(flat<VDB_CloseDBFn>("VDB_CloseDB")(&handle), VRS_FAILED);
  EXPECT_EQ(handle, flat_db_);
  EXPECT_EQ(flat<VDB_TransFn>("VDB_BackTransDB")(flat_db_), 0);
  EXPECT_EQ(flat<VDB_TransFn>("VDB_EndTransDB")(flat_db_), static_cast<int>(0x8004D00E));  // none open
}

}  // namespace
