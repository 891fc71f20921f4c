// The recordset's field values through libDabrix.so: typed getters and their
// conversions, texts, null tests, descriptions, provider properties, long values.
#include <sqlite3.h>

#include <cstring>
#include <functional>

#include "libs/dbaccess/tests/support/object_fixture.h"
#include "platform/text/numfmt.h"

namespace {

using namespace dabrix_test;

// Row 1 holds a value in every field, row 2 only nulls.
class RecordsetFieldsTest : public RecordsetFixture {
 protected:
  // V is built after the base SetUp, which prepares the database that execute() and path_ refer
  // to. K numbers the rows 1 and 2, so even the second row has a value there, and its F reads as
  // False rather than null.
  void SetUp() override {
    RecordsetFixture::SetUp();
    execute({"CREATE TABLE V (K COUNTER, I LONG, S SHORT, D DOUBLE, C CURRENCY, DT DATETIME, F YESNO, TX TEXT(10),"
             " TL TEXT(10), M MEMO, BIN LONGBINARY)",
             "INSERT INTO V (I, S, D, C, DT, F, TX, TL, M)"
             " VALUES (70000, -5, 2.5, 12.3456, #12/31/1999 07:05:00#, True, '12', 'abc', 'Длинный текст')",
             "INSERT INTO V (I) VALUES (NULL)"});
    // BIN is filled through a separate SQLite handle, with SQLite's own blob literal, because the
    // INSERT above leaves it out. The three bytes 00 FF 7F include a zero, so a reader that
    // stopped at a terminator would be noticed.
    sqlite3* raw = nullptr;
    // A fatal failure here ends SetUp, and the test body is then skipped instead of running
    // against a table without its bytes.
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE V SET BIN = x'00FF7F' WHERE K = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    // Tests compare the number of reports and the last call line, so they must start from an empty
    // list.
    capture_.reports().clear();
  }

  RsPtr open_v(int row) {
    RsPtr rs = open("SELECT * FROM V ORDER BY K");
    rs->SetAbsolutePosition(row);
    return rs;
  }
};

// "result:value" of a getter, for the table below.
template <class T>
std::string got(int result, const T& value) {
  // Currency prints its raw units, ten thousandths, so 12.3456 becomes "123456/0" and no rounding
  // hides in the text. A bool or a short goes through the last branch and prints as a plain
  // number.
  std::string v;
  if constexpr (std::is_same_v<T, OleCurrency>)
    v = std::to_string(value.units) + "/" + std::to_string(value.status);
  else if constexpr (std::is_same_v<T, OleDateTime>)
    v = plat::c_format("%.6f/%d", value.date, value.status);
  else if constexpr (std::is_same_v<T, double>)
    v = plat::c_format("%g", value);
  else
    v = std::to_string(value);
  // The result stays in front of the value because the two vary independently: a failed call can
  // still store a default, as in "0:7".
  return std::to_string(result) + ":" + v;
}

// The lambda builds its own variable from start on each call. With a start unlike the expected
// value, a case can tell a getter that left the variable alone from one that wrote zero.
template <class T>
std::function<std::string(CADORecordset*)> get(const char* field, T start) {
  // Captured by copy, since the lambda is stored in the case table and runs after get() has
  // returned.
  return [=](CADORecordset* rs) {
    T v = start;
    const int r = rs->GetFieldValue(field, v);
    return got(r, v);
  };
}

// The same as get(), but through the overload with a default. A failed conversion stores the
// default and still gives 0, while a null field stores it and gives 1.
template <class T>
std::function<std::string(CADORecordset*)> get_or(const char* field, T start, T by_default) {
  return [=](CADORecordset* rs) {
    T v = start;
    const int r = rs->GetFieldValue(field, v, by_default);
    return got(r, v);
  };
}

// Without a default, a failed conversion leaves the variable as it was ("0:9") and a null clears
// it ("1:0"). Wrapping is accepted from signed to unsigned, so -5 reads as 4294967291, but 70000
// does not fit a short and fails. The date is day 36525 plus 425 of 1440 minutes, 0.295139.
TEST_F(RecordsetFieldsTest, TypedGettersConvertAsTheVariantRulesSay) {
  const OleCurrency cy0{};
  const OleDateTime dt0{};
  const struct {
    int row;
    const char* what;
    std::function<std::string(CADORecordset*)> read;
    // Text in the form that got() makes, "result:value", with the status after a slash for
    // currencies and dates.
    const char* expected;
    // Compared character by character, so the dots, the spacing and the way a default is written
    // differ between overloads and must be kept as they stand.
    const char* line;  // the call line of a failure, "" for none
  } cases[] = {
      {1, "32-bit as 32-bit", get<long>("I", 0), "1:70000", ""},
      {1, "32-bit as int", get<int>("I", 0), "1:70000", ""},
      {1, "32-bit as unsigned", get<std::uint32_t>("S", 0), "1:4294967291", ""},
      {1, "small 32-bit as 16-bit", get<short>("K", 9), "1:1", ""},
      {1, "large 32-bit as 16-bit", get<short>("I", 9), "0:9", "RS Method: GetFieldValue(I,...)"},
      {1, "large 32-bit as 16-bit, default", get_or<short>("I", 9, 7), "0:7", "RS Method: GetFieldValue(I,...)"},
      {1, "16-bit as 32-bit", get<long>("S", 0), "1:-5", ""},
      {1, "double rounds half to even", get<long>("D", 0), "1:2", ""},
      {1, "double as currency", get<OleCurrency>("D", cy0), "1:25000/0", ""},
      {1, "currency", get<OleCurrency>("C", cy0), "1:123456/0", ""},
      {1, "currency as double", get<double>("C", 0.0), "1:12.3456", ""},
      {1, "date", get<OleDateTime>("DT", {1.0, kOleInvalid}), "1:36525.295139/0", ""},
      {1, "number as boolean", get<bool>("S", false), "1:1", ""},
      {1, "boolean as short", get<short>("F", 0), "1:-1", ""},
      {1, "boolean", get<bool>("F", false), "1:1", ""},
      {1, "digits as a number", get<int>("TX", 0), "1:12", ""},
      {1, "letters as a number", get<int>("TL", 5), "0:5", "RS Method: GetFieldValue(TL,...)"},
      {1, "letters as a number, default", get_or<int>("TL", 5, 4), "0:4", "RS Method: GetFieldValue(TL,...,4)"},
      {1, "letters as a long, default", get_or<long>("TL", 5, 4), "0:4", "RS Method: GetFieldValue(TL,..,4)"},
      {1, "letters as a double, default", get_or<double>("TL", 0.0, 1.5), "0:1.5",
       "RS Method: GetFieldValue(TL,...,        1.50)"},
      {1, "letters as a date, default", get_or<OleDateTime>("TL", dt0, {2.0, kOleValid}), "0:2.000000/0",
       "RS Method: GetFieldValue(TL,...,DataTime)"},
      {1, "letters as a boolean, default", get_or<bool>("TL", false, true), "0:1",
       "RS Method: GetFieldValue(TL,...,1)"},
      {1, "letters as currency, default", get_or<OleCurrency>("TL", cy0, {7, kOleValid}), "0:7/0",
       "RS Method: GetFieldValue(TL,...,Currency)"},
      {1, "long binary", get<int>("BIN", 3), "0:3", "RS Method: GetFieldValue(BIN,...)"},
      {1, "no such field", get<int>("nope", 3), "0:3", "RS Method: GetFieldValue(nope,...)"},
      {2, "null short", get<short>("S", 9), "1:0", ""},
      {2, "null short, default", get_or<short>("S", 9, 7), "1:7", ""},
      {2, "null date", get<OleDateTime>("DT", {5.0, kOleInvalid}), "1:0.000000/0", ""},
      {2, "null currency", get<OleCurrency>("C", {5, kOleNull}), "1:0/0", ""},
      {2, "null boolean, default", get_or<bool>("D", false, true), "1:1", ""},
      {2, "a boolean is never null", get<bool>("F", true), "1:0", ""},
      {2, "null unsigned, default", get_or<std::uint32_t>("I", 1, 0xFFFFFFFF), "1:4294967295", ""},
  };
  // Both recordsets stay open through the loop, each parked on its row. The getters do not move
  // them, so the cases may stand in any order.
  RsPtr rows[] = {open_v(1), open_v(2)};
  for (const auto& c : cases) {
    // Cleared for every case, so that the checks below see just this case's report and last_line()
    // gives "" when there was none.
    reports().clear();
    EXPECT_EQ(c.read(rows[c.row - 1].get()), c.expected) << c.what;
    EXPECT_EQ(last_line(), c.line) << c.what;
    // A failing case must report exactly once; a second report from an inner step would be caught
    // here even if the last line were right.
    EXPECT_EQ(reports().size(), *c.line ? 1u : 0u) << c.what;
  }
}

// 65537 is 0x10001, whose low half is 1, so it reads field I. 65535 is 0xFFFF, which as a signed
// 16-bit number is -1 and matches no field.
TEST_F(RecordsetFieldsTest, IndexFormsTakeTheLow16Bits) {
  RsPtr rs = open_v(1);
  long i = 0;
  EXPECT_EQ(rs->GetFieldValue(65537 + 0, i), 1);  // field 1, I
  EXPECT_EQ(i, 70000);
  // 70000 is above the short limit of 32767, so the conversion fails, the default 7 is stored and
  // the result is 0.
  short s = 0;
  EXPECT_EQ(rs->GetFieldValue(1, s, short{7}), 0);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(last_line(), "RS Method: GetFieldValue(1,...,7)");
  EXPECT_EQ(rs->GetFieldValue(65535, i), 0);  // -1
  // The line shows the index after narrowing, -1, and not the 65535 that was passed.
  EXPECT_EQ(last_line(), "RS Method: GetFieldValue(-1,...)");
}

// Walks the untyped side: a text default stands in for a null or a missing field, but just the
// missing field is reported.
TEST_F(RecordsetFieldsTest, TextsNullsAndVariants) {
  RsPtr rs = open_v(1);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("D")), "2.5");
  // The text puts the day first and gives the hour without a leading zero, whereas the SQL literal
  // in SetUp has the month first.
  EXPECT_EQ(text_of(rs->GetFieldAsStr("DT")), "31.12.1999 7:05:00");
  EXPECT_EQ(text_of(rs->GetFieldAsStr("F")), "-1");
  // Field 7 is TX, which holds '12', so the default is not used.
  EXPECT_EQ(text_of(rs->GetFieldAsStr(7, "нет")), "12");
  EXPECT_EQ(text_of(rs->GetFieldAsStr("nope", "нет")), "нет");
  EXPECT_EQ(last_line(), "RS Method: GetFieldAsStr(nope,нет)");
  // With no default given, an index beyond the fields yields an empty text, and the report is what
  // tells it from an empty value.
  EXPECT_EQ(text_of(rs->GetFieldAsStr(99)), "");
  EXPECT_EQ(last_line(), "RS Method: GetFieldAsStr(99)");
  EXPECT_EQ(rs->IsFieldNull("I"), 0);
  EXPECT_EQ(rs->IsFieldEmpty("BIN"), 0);

  plat::Variant v;
  EXPECT_EQ(rs->GetFieldValue("I", v), 1);
  EXPECT_EQ(v.vt(), plat::VT_I4);
  EXPECT_EQ(v.integer(), 70000);
  // Long binary read into a variant counts as a success but carries no bytes: v held an integer
  // before and comes back VT_EMPTY. The bytes themselves are read with GetChunk.
  EXPECT_EQ(rs->GetFieldValue("BIN", v), 1);
  EXPECT_EQ(v.vt(), plat::VT_EMPTY);

  RsPtr nulls = open_v(2);
  EXPECT_EQ(text_of(nulls->GetFieldAsStr("TX", "нет")), "нет");
  // A null pointer is accepted as the default and stands for an empty text.
  EXPECT_EQ(text_of(nulls->GetFieldAsStr("TX", nullptr)), "");
  EXPECT_EQ(nulls->IsFieldNull(1), 1);
  EXPECT_EQ(nulls->IsFieldEmpty("M"), 1);
  EXPECT_EQ(nulls->GetFieldValue(1, v), 1);
  // A null value arrives as VT_NULL, which keeps it apart from the VT_EMPTY given for long binary.
  EXPECT_EQ(v.vt(), plat::VT_NULL);

  // Row 2 is the last, so one move reaches the end. Both null tests then give 0, the same as for a
  // field with a value, and just the report shows that there was no row to ask about.
  nulls->MoveNext();  // at EOF nothing is current
  EXPECT_EQ(nulls->IsFieldNull(1), 0);
  EXPECT_EQ(last_line(), "RS Method: IsFieldNull(1)");
  EXPECT_EQ(nulls->IsFieldEmpty("I"), 0);
  EXPECT_EQ(last_line(), "RS Method: IsFieldEmpty(I)");
}

// No edit or new row has been started, so each setter gives 0, the stored value stays 70000 and
// nothing is reported. A caller learns of the refusal from the result alone.
TEST_F(RecordsetFieldsTest, SettersWriteOnlyWhileEditing) {
  RsPtr rs = open_v(1);
  EXPECT_EQ(rs->SetFieldValue("I", 5), 0);
  EXPECT_EQ(rs->SetFieldValue(1, "7"), 0);
  EXPECT_EQ(rs->SetFieldEmpty("I"), 0);
  EXPECT_EQ(rs->AppendChunk("BIN", "x", 1), 0);
  long i = 0;
  rs->GetFieldValue("I", i);
  EXPECT_EQ(i, 70000);
  EXPECT_TRUE(reports().empty());
}

TEST_F(RecordsetFieldsTest, DescribesFields) {
  // The name has 35 characters, more than the description can hold; it is used at the end of the
  // test.
  execute({"CREATE TABLE W (AVeryLongFieldNameOfThirtyFiveChars LONG)", "INSERT INTO W VALUES (1)"});
  RsPtr rs = open("SELECT T.*, ID + 1 AS E FROM T ORDER BY ID");
  RsFieldInfo info;
  // A non-zero pattern makes any member that GetFieldInfo leaves unwritten visible, above all the
  // reserved ones checked below.
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(rs->GetFieldInfo("id", &info), 1);
  EXPECT_STREQ(info.name, "ID");
  EXPECT_EQ(info.type, ado::adInteger);
  EXPECT_EQ(info.defined_size, 4);
  EXPECT_EQ(info.actual_size, 4);
  // True is -1 here, not 1, so it should be tested against zero.
  EXPECT_EQ(info.auto_increment, -1);
  EXPECT_NE(info.attributes & ado::adFldKeyColumn, 0);
  // The four values are joined by OR, so the result is 0 only if every one of them is 0.
  EXPECT_EQ(info.reserved[0] | info.reserved[1] | info.reserved[2] | info.reserved[3], 0);

  ASSERT_EQ(rs->GetFieldInfo(1, &info), 1);
  EXPECT_EQ(info.type, ado::adVarWChar);
  EXPECT_EQ(info.defined_size, 20);
  EXPECT_EQ(info.actual_size, 1);
  EXPECT_EQ(info.auto_increment, 0);
  ASSERT_EQ(rs->GetFieldInfo("B", &info), 1);
  EXPECT_EQ(info.type, ado::adUnsignedTinyInt);

  // Past the last row a field can still be described, since name, type and defined size do not
  // depend on a row; the actual size is 0 there.
  rs->MoveLast();
  rs->MoveNext();
  ASSERT_EQ(rs->GetFieldInfo(1, &info), 1);
  EXPECT_EQ(info.actual_size, 0);
  EXPECT_EQ(rs->GetFieldInfo("nope", &info), 0);
  EXPECT_EQ(last_line(), "RS Method: GetFieldInfo(nope,...)");
  EXPECT_EQ(info.type, 0);  // zeroed before the lookup

  RsPtr w = open("SELECT * FROM W");
  ASSERT_EQ(w->GetFieldInfo(0, &info), 1);
  // The name is cut to its first 29 characters and still terminated, so long names that differ
  // later on would look the same.
  EXPECT_STREQ(info.name, "AVeryLongFieldNameOfThirtyFiv");
}

// Over a join, a field that both tables have is named table.field, as Jet
// names it, and found by that name; a field of one table keeps its bare name;
// an alias stands as given.
TEST_F(RecordsetFieldsTest, FieldsSharedOverAJoinAreNamedByTheirTable) {
  // One row in each table, linked by the second GUID, so the join gives a single row. Name and
  // Type exist in both tables with different values, which shows which table a lookup has reached.
  execute({"CREATE TABLE MTMaterial (MTGuidID GUID, Name TEXT(255), Type LONG, Purpose LONG, TypeParGuidID GUID)",
           "CREATE TABLE MTTypePars (GuidID GUID, Name TEXT(50), Type LONG, D2 DOUBLE)",
           "INSERT INTO MTMaterial VALUES ({guid {00000000-0000-0000-0000-000000000001}}, 'ДСП', 3, 7, "
           "{guid {00000000-0000-0000-0000-000000000002}})",
           "INSERT INTO MTTypePars VALUES ({guid {00000000-0000-0000-0000-000000000002}}, 'Плита', 5, 16)"});
  const char* join =
      "SELECT * FROM MTMaterial INNER JOIN  MTTypePars ON (MTMaterial.TypeParGuidID = MTTypePars.GuidID AND "
      "MTMaterial.MTGuidID = {guid {00000000-0000-0000-0000-000000000001}})";
  // A name counts as shared when the result itself has it twice. In the second case p.Type stays
  // "Type" because m.Type is not selected, and in the third the alias for p.Name leaves m.Name as
  // a bare "Name".
  const struct {
    const char* sql;
    const char* names;
  } cases[] = {
      {join,
       "MTGuidID|MTMaterial.Name|MTMaterial.Type|Purpose|TypeParGuidID|GuidID|MTTypePars.Name|MTTypePars.Type|D2"},
      {"SELECT p.*, m.Name FROM MTMaterial AS m, MTTypePars AS p", "GuidID|p.Name|Type|D2|m.Name"},
      {"SELECT m.Name, p.Name AS Вид, Purpose FROM MTMaterial AS m, MTTypePars AS p", "Name|Вид|Purpose"},
      {"SELECT m.Name, p.Name FROM MTMaterial AS m, MTTypePars AS p", "m.Name|p.Name"},
  };
  for (const auto& c : cases) {
    RsPtr rs = open(c.sql);
    std::string names;
    for (int i = 0; i < rs->GetFieldCount(); ++i) {
      RsFieldInfo info;
      rs->GetFieldInfo(i, &info);
      // The separator goes before every name but the first, so the joined text also checks the
      // number and order of the fields.
      names += (i ? "|" : "") + std::string(info.name);
    }
    EXPECT_EQ(names, c.names) << c.sql;
  }

  RsPtr rs = open(join);
  plat::Variant v;
  ASSERT_EQ(rs->GetFieldValue("MTMaterial.Name", v), 1);
  EXPECT_EQ(text_of(v), "ДСП");
  // Qualified names are matched without regard to case, in the table part as well as the field
  // part.
  ASSERT_EQ(rs->GetFieldValue("mttypepars.name", v), 1);
  EXPECT_EQ(text_of(v), "Плита");
  int number = 0;
  EXPECT_EQ(rs->GetFieldValue("MTMaterial.Type", number), 1);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(rs->GetFieldValue("Purpose", number), 1);
  EXPECT_EQ(number, 7);
  // Checked before the failing lookup below, which adds a report of its own.
  EXPECT_TRUE(reports().empty());
  // The bare name is no field of the join, as in Jet.
  EXPECT_EQ(rs->GetFieldValue("Name", v), 0);
  EXPECT_EQ(last_line(), "RS Method: GetFieldValue(Name,...)");

  plat::Variant name;
  // The flat functions must agree with the object's naming and numbering. Counting from 0, the
  // five fields of MTMaterial take 0 to 4, so MTTypePars.Type is 7 and MTMaterial.Type is 2.
  EXPECT_EQ(flat<VRS_GetFieldNameFn>("VRS_GetFieldName")(rs.get(), 7, &name), 1);
  EXPECT_EQ(text_of(name), "MTTypePars.Type");
  EXPECT_EQ(flat<VRS_NameFn>("VRS_GetFieldNum")(rs.get(), "MTMaterial.Type"), 2);
  EXPECT_EQ(flat<VRS_GetFieldFn>("VRS_GetField")(rs.get(), "MTTypePars.Type", &v), 1);
  EXPECT_EQ(v.integer(), 5);
}

// The field and the property can each be given by name or by index, and the four getters below
// cover the combinations. Property indexes follow the order of the names listed here, so 2 is
// ISAUTOINCREMENT and 3 is KEYCOLUMN.
TEST_F(RecordsetFieldsTest, FieldPropertiesNameTheBaseColumns) {
  RsPtr rs = open("SELECT ID, ID + 1 AS E FROM T");
  EXPECT_EQ(rs->GetCountFieldProp(0), 4);
  std::vector<std::string> names;
  for (int i = 0; i < rs->GetCountFieldProp("E"); ++i) names.push_back(text_of(rs->GetFieldNameProp("E", i)));
  EXPECT_EQ(names, (std::vector<std::string>{"BASECOLUMNNAME", "BASETABLENAME", "ISAUTOINCREMENT", "KEYCOLUMN"}));

  plat::Variant v;
  ASSERT_EQ(rs->GetFieldValuePropSS("ID", "basetablename", &v), 1);
  EXPECT_EQ(text_of(v), "T");
  // Field 1 is the computed E, which comes from no table: the call succeeds and the value is null.
  ASSERT_EQ(rs->GetFieldValuePropIS(1, "BASETABLENAME", &v), 1);
  EXPECT_TRUE(v.is_null());
  ASSERT_EQ(rs->GetFieldValuePropSI("ID", 3, &v), 1);
  EXPECT_EQ(v.vt(), plat::VT_BOOL);
  EXPECT_EQ(v.integer(), VARIANT_TRUE);
  ASSERT_EQ(rs->GetFieldValuePropII(1, 2, &v), 1);
  EXPECT_EQ(v.integer(), VARIANT_FALSE);
  EXPECT_TRUE(reports().empty());

  // A missing field is reported with the line of the method that was called. A missing property is
  // reported with the line of GetFieldValueProp, and when it was asked for by index, its name
  // there is empty.
  const struct {
    std::function<int()> call;
    const char* line;
  } failures[] = {
      {[&] { return rs->GetCountFieldProp("nope"); }, "RS Method: GetCountFieldProp(nope)"},
      {[&] { return rs->GetFieldValuePropSS("nope", "KEYCOLUMN", &v); }, "RS Method: GetFieldValuePropSS(nope,KEYCOLUMN,...)"},
      {[&] { return rs->GetFieldValuePropII(7, 0, &v); }, "RS Method: GetFieldValuePropII(7,0,...)"},
      {[&] { return rs->GetFieldValuePropSS("ID", "nope", &v); }, "RS Method: GetFieldValueProp(fld,nope,...)"},
      {[&] { return rs->GetFieldValuePropSI("ID", 9, &v); }, "RS Method: GetFieldValueProp(fld,,...)"},
  };
  for (const auto& f : failures) {
    EXPECT_EQ(f.call(), 0) << f.line;
    EXPECT_EQ(last_line(), f.line);
  }
  // A bad property index gives an empty name and a report, but a field name that does not exist
  // raises ComError, so callers need to handle both.
  EXPECT_EQ(text_of(rs->GetFieldNameProp(0, 99)), "");
  EXPECT_EQ(last_line(), "RS Method: GetFieldNameProp(Ptr,99,...)");
  EXPECT_THROW(rs->GetFieldNameProp("nope", 0), plat::ComError);
}

TEST_F(RecordsetFieldsTest, LongValuesAreReadWhole) {
  RsPtr rs = open_v(1);
  // The 9s mark bytes that nobody has written.
  unsigned char buffer[4] = {9, 9, 9, 9};
  // Two bytes are too few for the three stored. The call fails and writes nothing, rather than
  // handing back a part.
  EXPECT_EQ(rs->GetChunk("BIN", buffer, 2), 0);
  EXPECT_EQ(last_line(), "RS Method: GetChunk(Fld,...)");
  EXPECT_EQ(buffer[0], 9);
  // A buffer of the exact size is enough, and the fourth byte keeps its 9, so nothing is written
  // past the value.
  EXPECT_EQ(rs->GetChunk(10, buffer, 3), 1);
  EXPECT_EQ(buffer[0], 0x00);
  EXPECT_EQ(buffer[1], 0xFF);
  EXPECT_EQ(buffer[2], 0x7F);
  EXPECT_EQ(buffer[3], 9);
  RsFieldInfo info;
  rs->GetFieldInfo("BIN", &info);
  // The actual size equals the number of bytes GetChunk needs, so a caller can size its buffer
  // from it.
  EXPECT_EQ(info.actual_size, 3);
  EXPECT_EQ(info.type, ado::adLongVarBinary);
  EXPECT_THROW(rs->GetChunk("nope", buffer, 4), plat::ComError);

  plat::Variant memo;
  EXPECT_EQ(rs->GetMemo("M", &memo), 1);
  EXPECT_EQ(text_of(memo), "Длинный текст");
  // GetMemo also takes a field that is not a memo and gives its text.
  EXPECT_EQ(rs->GetMemo("D", &memo), 1);
  EXPECT_EQ(text_of(memo), "2.5");

  RsPtr nulls = open_v(2);
  EXPECT_EQ(nulls->GetChunk("BIN", nullptr, 0), 1);  // nothing to write
  EXPECT_EQ(nulls->GetMemo("M", &memo), 1);
  // A null memo replaces the earlier text with an empty one and counts as a success.
  EXPECT_EQ(text_of(memo), "");
  EXPECT_EQ(nulls->GetMemo("M", nullptr), 0);
  EXPECT_EQ(last_line(), "RS Method: GetMemo(Fld,...)");
}

TEST_F(RecordsetFieldsTest, GetStringWritesTheRemainingRows) {
  RsPtr rs = open("SELECT ID, N, B FROM T ORDER BY ID");
  // Empty separators mean a tab between fields and a carriage return after each row, nulls are
  // written as nothing, and a count of 0 takes every remaining row.
  EXPECT_EQ(text_of(rs->GetString("", "", "", 0)), "1\tA\t3\r2\tБ\t\r3\t\t255\r");
  EXPECT_EQ(rs->IsEof(), 1);
  rs->MoveFirst();
  // Two rows are written, with "-" for the null B of row 2, and the third row becomes the current
  // one.
  EXPECT_EQ(text_of(rs->GetString(";", "|\n", "-", 2)), "1;A;3|\n2;Б;-|\n");
  int id = 0;
  rs->GetFieldValue("ID", id);
  EXPECT_EQ(id, 3);
  rs->MoveNext();
  // With no row left, GetString raises ComError instead of giving an empty text.
  EXPECT_THROW(rs->GetString("", "", "", 1), plat::ComError);
}

TEST_F(RecordsetFieldsTest, RecordsetPropertiesByIndexAndName) {
  RsPtr rs = open("SELECT * FROM T");
  ASSERT_EQ(rs->GetCountRsProp(), 3);
  EXPECT_EQ(text_of(rs->GetRsNameProp(0)), "Bookmarkable");
  plat::Variant v;
  // Properties are looked up without regard to case.
  ASSERT_EQ(rs->GetRsValueProp("unique table", &v), 1);
  EXPECT_EQ(text_of(v), "T");
  ASSERT_EQ(rs->GetRsValueProp(1, &v), 1);
  EXPECT_EQ(v.integer(), 0);
  EXPECT_TRUE(reports().empty());

  plat::Variant two = plat::Variant::from_i4(2);
  EXPECT_EQ(rs->SetRsValueProp(9, &two), 0);  // no such property: its name is empty
  EXPECT_EQ(last_line(), "RS Method: GetRsNameProp(9)");
  // Refused with a report, as the next line shows; the same value is later accepted for another
  // property.
  EXPECT_EQ(rs->SetRsValueProp("Bookmarkable", &two), 0);
  EXPECT_EQ(last_line(), "RS Method: SetRsValueProp(Bookmarkable)");
  EXPECT_EQ(rs->SetRsValueProp(1, &two), 0);  // Maximum Rows, only while closed
  rs->Close();
  // The limit set while closed takes effect at the next opening: the stored query is run again and
  // gives 2 of the 3 rows.
  EXPECT_EQ(rs->SetRsValueProp(1, &two), 1);
  ASSERT_EQ(rs->Open("", 1), 1);
  EXPECT_EQ(rs->GetRecordCount(), 2);
}

}  // namespace
