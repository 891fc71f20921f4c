/*
 * Checks how declared column types become ADO field types and how values travel between the
 * platform's Variant, SQLite statements and the library's Cell. The RoundTrip fixture opens an
 * in-memory database for each of its tests and sends one value through a bound parameter and back
 * under the same type. That path is the yardstick for cells made without a statement, while a
 * plain column read is the yardstick for cells whose text sits in a TextStore. The remaining tests
 * run without the fixture and cover declarations written by the Jet translator, the store's UTF-8
 * conversion and the copying of cells.
 */
#include "libs/dbaccess/engine/types.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/text/codepage.h"

namespace {

using namespace ado;

// Letter case and spaces make no difference: "text (  20 )" gives 20. Without a size the name
// decides, so a bare TEXT becomes a long field, VARCHAR falls back to 255 and BINARY to 510. A
// name that is not known as a whole goes by the letters in it, as NVARCHAR2(40) does, and an empty
// declaration reads as text of 255.
TEST(DabrixTypes, DeclaredTypesGiveFields) {
  const struct {
    const char* declared;
    int type;
    // For sized text and binary columns this is the number in the parentheses. Number types have a
    // size of their own, so DECIMAL(10,2) gives 19 and not 10.
    long size;
    // A type can be neither fixed nor long, as TEXT(50) is. The counter flag is what separates
    // COUNTER and AUTOINCREMENT from LONG, whose type and size they share.
    bool fixed, is_long, counter;
  } cases[] = {
      {"TEXT(50)", adVarWChar, 50, false, false, false},
      {"text (  20 )", adVarWChar, 20, false, false, false},
      {"TEXT", adLongVarWChar, 536870910, false, true, false},
      {"VARCHAR", adVarWChar, 255, false, false, false},
      {"CHAR(10)", adWChar, 10, true, false, false},
      {"MEMO", adLongVarWChar, 536870910, false, true, false},
      {"MEMO TEXT", adLongVarWChar, 536870910, false, true, false},  // as the translator declares it
      {"STRING TEXT(20)", adVarWChar, 20, false, false, false},
      {"BYTE", adUnsignedTinyInt, 1, true, false, false},
      {"SHORT", adSmallInt, 2, true, false, false},
      {"LONG", adInteger, 4, true, false, false},
      {"INTEGER", adInteger, 4, true, false, false},
      {"COUNTER", adInteger, 4, true, false, true},
      {"AUTOINCREMENT(1,1)", adInteger, 4, true, false, true},
      {"SINGLE", adSingle, 4, true, false, false},
      {"REAL", adSingle, 4, true, false, false},
      {"DOUBLE", adDouble, 8, true, false, false},
      {"FLOAT", adDouble, 8, true, false, false},
      {"CURRENCY", adCurrency, 8, true, false, false},
      {"DATETIME", adDate, 8, true, false, false},
      {"YESNO", adBoolean, 2, true, false, false},
      {"BIT", adBoolean, 2, true, false, false},
      {"GUID", adGUID, 16, true, false, false},
      {"BINARY(16)", adVarBinary, 16, false, false, false},
      {"BINARY", adVarBinary, 510, false, false, false},
      {"LONGBINARY", adLongVarBinary, 1073741823, false, true, false},
      {"DECIMAL(10,2)", adNumeric, 19, true, false, false},
      {"BIGINT", adInteger, 4, true, false, false},        // SQLite affinity: INT
      {"NVARCHAR2(40)", adVarWChar, 40, false, false, false},  // affinity: CHAR
      {"BLOB", adLongVarBinary, 1073741823, false, true, false},
      {"NUMERICISH", adDouble, 8, true, false, false},
      {"", adVarWChar, 255, false, false, false},
  };
  // The declared text goes into the message because the rows have no other label, and EXPECT lets
  // the rows after a wrong one still run.
  for (const auto& c : cases) {
    const dbx::ColumnType t = dbx::column_type_of(c.declared);
    EXPECT_EQ(t.type, c.type) << c.declared;
    EXPECT_EQ(t.defined_size, c.size) << c.declared;
    EXPECT_EQ(t.fixed, c.fixed) << c.declared;
    EXPECT_EQ(t.is_long, c.is_long) << c.declared;
    EXPECT_EQ(t.counter, c.counter) << c.declared;
  }
  // Precision counts the digits in total and scale those after the point, so 12345678.90 just fits
  // DECIMAL(10,2).
  const dbx::ColumnType dec = dbx::column_type_of("DECIMAL(10,2)");
  EXPECT_EQ(dec.precision, 10);
  EXPECT_EQ(dec.scale, 2);
}

// One value bound as a parameter of a type and read back as a field of that type.
class RoundTrip : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running on a handle that did not open; TearDown
  // still runs.
  void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
  // sqlite3_close refuses to close a connection that has unfinalized statements, so the tests
  // finalize theirs before they end.
  void TearDown() override { sqlite3_close(db_); }

  // Binds the value to ?1 as the given type, steps once and reads column 0 as the same type. A
  // bare parameter has no column affinity, so SQLite converts nothing by itself and the result
  // shows what bind_as_type and cell_of_column do. A refused value leaves as the ComError they
  // throw.
  dbx::Cell through(const plat::Variant& value, int ado_type) {
    sqlite3_stmt* st = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
    // functions that return void.
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT ?1", -1, &st, nullptr), SQLITE_OK);
    dbx::Cell out;
    try {
      dbx::bind_as_type(st, 1, value, ado_type);
      EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
      // The callers look at the cell after the statement is finalized, so it must not point into
      // the statement's row.
      out = dbx::cell_of_column(st, 0, ado_type);
    } catch (...) {
      // Without this a refused value would leave the statement open and TearDown could not close
      // the database. The bare throw passes on the same exception, so the callers can still catch
      // it as ComError.
      sqlite3_finalize(st);
      throw;
    }
    sqlite3_finalize(st);
    return out;
  }

  // Starts as null, which sqlite3_close accepts as a call with nothing to do.
  sqlite3* db_ = nullptr;
};

TEST_F(RoundTrip, ValuesTakeTheFieldsType) {
  using plat::Variant;
  // Some rows show a conversion. A double of 2.5 becomes 2 in a long field. Currency counts
  // ten-thousandths, so 125000 is 12.5 and 1.23456 is rounded to 1.2346. A date counts days from
  // 30 December 1899 with the time as a fraction, so 36526.5 is noon on 1 January 2000. A number
  // other than 0 becomes the boolean -1.
  const struct {
    const char* what;
    Variant in;
    int type;
    // The Variant type the field must give, whatever type went in: the text " 12 " comes back from
    // an adInteger field as VT_I4.
    plat::VarType vt;
    const char* text;  // the value read back, as text
  } cases[] = {
      {"long", Variant::from_i4(70000), adInteger, plat::VT_I4, "70000"},
      {"long from text", Variant::from_utf8(" 12 "), adInteger, plat::VT_I4, "12"},
      {"long from double", Variant::from_r8(2.5), adInteger, plat::VT_I4, "2"},
      {"short", Variant::from_i2(-5), adSmallInt, plat::VT_I2, "-5"},
      {"byte", Variant::from_i4(200), adUnsignedTinyInt, plat::VT_UI1, "200"},
      {"single", Variant::from_r8(0.1), adSingle, plat::VT_R4, "0.1"},
      {"double", Variant::from_r8(0.1), adDouble, plat::VT_R8, "0.1"},
      {"currency", Variant::from_cy(125000), adCurrency, plat::VT_CY, "12.5"},
      {"currency from double", Variant::from_r8(1.23456), adCurrency, plat::VT_CY, "1.2346"},
      {"date", Variant::from_date(36526.5), adDate, plat::VT_DATE, "01.01.2000 12:00:00"},
      {"bool true", Variant::from_bool(true), adBoolean, plat::VT_BOOL, "-1"},
      {"bool from number", Variant::from_i4(5), adBoolean, plat::VT_BOOL, "-1"},
      {"bool false", Variant::from_i4(0), adBoolean, plat::VT_BOOL, "0"},
      {"text", Variant::from_text(u"Шкаф"), adVarWChar, plat::VT_BSTR, "Шкаф"},
      {"text from number", Variant::from_r8(2.5), adVarWChar, plat::VT_BSTR, "2.5"},
      {"guid", Variant::from_utf8("{0000050C-0000-0010-8000-00AA006D2EA4}"), adGUID, plat::VT_BSTR,
       "{0000050C-0000-0010-8000-00AA006D2EA4}"},
      {"variant keeps its type", Variant::from_i8(1LL << 40), adVariant, plat::VT_I8, "1099511627776"},
      {"null", Variant::null(), adInteger, plat::VT_NULL, nullptr},
      {"empty", Variant(), adVarWChar, plat::VT_NULL, nullptr},
  };
  for (const auto& c : cases) {
    const dbx::Cell cell = through(c.in, c.type);
    EXPECT_EQ(cell.value().vt(), c.vt) << c.what;
    // The null and empty rows have no text. For them the type alone is checked, and an empty
    // Variant must come back as VT_NULL just as a null does.
    if (c.text) {
      // The narrow literals here are in CP1251, so the UTF-16 text is converted to that before the
      // two are compared.
      EXPECT_EQ(plat::utf16_to_cp1251(cell.value().to_text().value), c.text) << c.what;
    }
  }
}

// Being out of range and being of the wrong form end in the same error code. A byte takes 0 to
// 255, so 300 and -1 fail where 200 passed above, and 70000 is past the 32767 of a short. A date
// written as text is not parsed for an adDate field.
TEST_F(RoundTrip, ValuesThatDoNotFitAreRefused) {
  using plat::Variant;
  const struct {
    const char* what;
    Variant in;
    int type;
  } cases[] = {
      {"letters as a number", Variant::from_utf8("abc"), adInteger},
      {"300 as a byte", Variant::from_i4(300), adUnsignedTinyInt},
      {"-1 as a byte", Variant::from_i4(-1), adUnsignedTinyInt},
      {"70000 as a short", Variant::from_i4(70000), adSmallInt},
      {"a date text", Variant::from_utf8("01.01.2000"), adDate},
      {"an error value", Variant::from_error(E_FAIL), adVariant},
  };
  for (const auto& c : cases) {
    try {
      through(c.in, c.type);
      // Reached when nothing was thrown. An exception of another type is not caught here, and the
      // test framework reports it as a failure.
      ADD_FAILURE() << c.what << " was taken";
    } catch (const plat::ComError& e) {
      EXPECT_EQ(e.code(), dbx::kErrDataConversion) << c.what;
    }
  }
  // A missing optional argument binds as no value.
  EXPECT_TRUE(through(Variant::from_error(DISP_E_PARAMNOTFOUND), adVariant).is_null());
}

// The cells made without a statement equal those the statement reads back,
// values refused are refused alike, and the other types are left to it.
TEST_F(RoundTrip, CellsMadeDirectlyEqualTheStatementsOnes) {
  using plat::Variant;
  // The rows lie where two ways of converting can drift apart: halves such as 2.5, 3.5 and -2.5,
  // the sign of -0.0, infinity, and currency at half of its last decimal. SQLite turns a NaN bound
  // as a double into NULL, which a cell made without SQLite has to reproduce by itself.
  const struct {
    Variant in;
    int type;
  } cases[] = {
      {Variant::from_i4(70000), adInteger},        {Variant::from_utf8(" 12 "), adInteger},
      {Variant::from_r8(2.5), adInteger},          {Variant::from_r8(3.5), adInteger},
      {Variant::from_r8(-2.5), adInteger},         {Variant::from_bool(true), adInteger},
      {Variant::from_i2(-5), adSmallInt},          {Variant::from_i4(200), adUnsignedTinyInt},
      {Variant::from_i4(-100), adTinyInt},         {Variant::from_i4(60000), adUnsignedSmallInt},
      {Variant::from_i8(1LL << 40), adBigInt},     {Variant::from_i4(7), adUnsignedInt},
      {Variant::from_r8(0.1), adSingle},           {Variant::from_r8(0.1), adDouble},
      {Variant::from_r8(-0.0), adDouble},          {Variant::from_r8(std::nan("")), adDouble},
      {Variant::from_r8(HUGE_VAL), adDouble},      {Variant::from_utf8("1e3"), adDouble},
      {Variant::from_cy(125000), adCurrency},      {Variant::from_r8(1.23456), adCurrency},
      {Variant::from_r8(0.00005), adCurrency},     {Variant::from_date(36526.5), adDate},
      {Variant::from_r8(12.25), adNumeric},        {Variant::from_bool(true), adBoolean},
      {Variant::from_i4(5), adBoolean},            {Variant::from_i4(0), adBoolean},
      {Variant::from_text(u"Шкаф"), adVarWChar},   {Variant::from_text(u""), adVarWChar},
      {Variant::from_r8(2.5), adVarWChar},         {Variant::from_i4(-3), adLongVarWChar},
      {Variant::from_utf8("x"), adChar},           {Variant::null(), adInteger},
      {Variant::from_utf8("{0000050C-0000-0010-8000-00AA006D2EA4}"), adGUID},
      {Variant(), adVarWChar},                     {Variant::null(), adLongVarBinary},
      {Variant::from_utf8("abc"), adInteger},      {Variant::from_i4(300), adUnsignedTinyInt},
      {Variant::from_i4(70000), adSmallInt},       {Variant::from_utf8("abc"), adBoolean},
      {Variant::from_r8(1e300), adCurrency},
  };
  // The rows have no names, so the index in the messages tells which one failed.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    dbx::Cell slow, fast;
    // Zero means that nothing was thrown. The codes are kept so that a refusal on one side alone,
    // or for another reason, shows as a difference.
    int slow_error = 0, fast_error = 0;
    try {
      slow = through(c.in, c.type);
    } catch (const plat::ComError& e) {
      slow_error = static_cast<int>(e.code());
    }
    bool made = false;
    try {
      // True means the cell was made, false means the type is left to the statement, and a refused
      // value throws.
      made = dbx::cell_as_type(c.in, c.type, &fast);
    } catch (const plat::ComError& e) {
      fast_error = static_cast<int>(e.code());
      // A refusal is also an answer by the direct way, so it must not be mistaken for a type left
      // to the statement.
      made = true;
    }
    // Stops the test if a listed type was left to the statement, since fast would then hold
    // nothing to compare.
    ASSERT_TRUE(made) << i;
    EXPECT_EQ(fast_error, slow_error) << i;
    // A value refused by the statement leaves no cell to compare, and the codes were checked just
    // above.
    if (slow_error) continue;
    const Variant a = slow.value(), b = fast.value();
    ASSERT_EQ(b.vt(), a.vt()) << i;
    // In C++ -0.0 equals 0.0, so the sign bit is compared on its own.
    EXPECT_EQ(std::signbit(b.real()), std::signbit(a.real())) << i;
    EXPECT_EQ(b.to_text().value, a.to_text().value) << i;
  }
  // Types the statement alone knows: binary fields and variants.
  dbx::Cell untouched;
  EXPECT_FALSE(dbx::cell_as_type(Variant::from_utf8("ab"), adVarBinary, &untouched));
  EXPECT_FALSE(dbx::cell_as_type(Variant::from_i4(1), adVariant, &untouched));
  // Answering false must leave the caller's cell as it was, so that the statement's result can
  // still go into it.
  EXPECT_TRUE(untouched.is_empty());
}

TEST_F(RoundTrip, BinaryValuesKeepTheirBytes) {
  sqlite3_stmt* st = nullptr;
  // One row serves for the whole test: a blob with a zero as its first byte, a text and a NULL.
  ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT x'00FF10', 'abc', NULL", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const dbx::Cell blob = dbx::cell_of_column(st, 0, adLongVarBinary);
  ASSERT_TRUE(blob.is_binary());
  // The length is given because the first byte is zero; built from a plain C string, the expected
  // value would be empty.
  EXPECT_EQ(*blob.data(), std::string("\0\xFF\x10", 3));
  EXPECT_FALSE(blob.is_null());
  // Text read as a binary field gives its bytes, while a NULL in the next line stays null and does
  // not become a binary value of no bytes.
  EXPECT_EQ(*dbx::cell_of_column(st, 1, adVarBinary).data(), "abc");
  EXPECT_TRUE(dbx::cell_of_column(st, 2, adLongVarBinary).is_null());
  // Text stored in a number field stays text.
  EXPECT_EQ(dbx::cell_of_column(st, 1, adInteger).value().vt(), plat::VT_BSTR);
  sqlite3_finalize(st);
}

// A value read with its text kept in a store reads as the same Variant as one
// read without a store, in fields of every kind.
TEST_F(RoundTrip, KeptTextsReadAsTextsReadDirectly) {
  sqlite3_stmt* st = nullptr;
  // SQLite takes the statement as UTF-8, so the CP1251 literal is converted first. char(128512) is
  // U+1F600, which needs two UTF-16 units.
  const std::string sql = plat::cp1251_to_utf8("SELECT 'Шкаф', '12', 42, 2.5, NULL, x'01', '', char(128512)");
  ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Each of the 8 columns is read as each of these 11 types, 88 pairs in all, most of which do not
  // match the stored value.
  const int types[] = {adVarWChar, adLongVarWChar, adGUID, adInteger, adSmallInt, adDouble, adCurrency, adDate,
                       adBoolean, adVarBinary, 0};
  // Declared outside the loops because a kept text is a view into the store, so the store has to
  // outlive the cells read with it.
  dbx::TextStore store;
  for (int col = 0; col < sqlite3_column_count(st); ++col) {
    for (int type : types) {
      const dbx::Cell direct = dbx::cell_of_column(st, col, type);
      dbx::Cell kept;
      {
        // sqlite3_column_value gives an unprotected value, so it is read under the connection's
        // lock. The inner block lets the lock go as soon as the cell is made.
        const dbx::DbLock lock(db_);
        kept = dbx::cell_of_value(sqlite3_column_value(st, col), type, &store);
      }
      const std::string what = std::to_string(col) + " as " + std::to_string(type);
      EXPECT_EQ(kept.is_null(), direct.is_null()) << what;
      // Both cells must agree on being binary before the code picks bytes or a Variant to compare.
      ASSERT_EQ(kept.is_binary(), direct.is_binary()) << what;
      if (direct.is_binary()) {
        EXPECT_EQ(*kept.data(), *direct.data()) << what;
        continue;
      }
      EXPECT_EQ(kept.value().vt(), direct.value().vt()) << what;
      EXPECT_EQ(kept.value().to_text().value, direct.value().to_text().value) << what;
      EXPECT_EQ(kept.text().has_value(), direct.text().has_value()) << what;
    }
  }
  sqlite3_finalize(st);
}

}  // namespace

// The translator declares the columns; the types read them back: both must agree.
TEST(DabrixTypes, TranslatedTablesGiveTheirJetFields) {
  dbx::JetTranslation t;
  std::string error;
  ASSERT_TRUE(dbx::jet_translate("CREATE TABLE t (a TEXT, b TEXT(20), m MEMO, s STRING(30), n NOTE, c COUNTER)", t,
                                 error))
      << error;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(dbx::jet_setup_connection(db), SQLITE_OK);
  // Runs the translated text and not the Jet one. SQLite keeps a column's declared type as it was
  // written, and that text is what the types are read from below.
  ASSERT_EQ(sqlite3_exec(db, t.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << t.sql;
  // TEXT without a size, MEMO and NOTE must end as long text, while STRING(30) keeps its 30
  // through the translation.
  const struct {
    const char* column;
    int type;
    long size;
  } expected[] = {{"a", adLongVarWChar, 536870910}, {"b", adVarWChar, 20},  {"m", adLongVarWChar, 536870910},
                  {"s", adVarWChar, 30},            {"n", adLongVarWChar, 536870910}, {"c", adInteger, 4}};
  for (const auto& e : expected) {
    const char* declared = nullptr;
    // The declared type is SQLite's own memory and may change with the next call to it, so it is
    // used within the same pass.
    ASSERT_EQ(sqlite3_table_column_metadata(db, nullptr, "t", e.column, &declared, nullptr, nullptr, nullptr, nullptr),
              SQLITE_OK);
    // SQLite gives null for a column declared without a type; that is read like an empty
    // declaration.
    const dbx::ColumnType type = dbx::column_type_of(declared ? declared : "");
    EXPECT_EQ(type.type, e.type) << e.column << ": " << declared;
    EXPECT_EQ(type.defined_size, e.size) << e.column << ": " << declared;
  }
  // A TEXT without a size holds more than 255 characters.
  const std::string long_text(300, 'x');
  EXPECT_EQ(sqlite3_exec(db, ("INSERT INTO t (a) VALUES ('" + long_text + "')").c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Texts kept in a store read back as the platform converts UTF-8, bad bytes
// included, and stay where they are while the store fills block after block.
TEST(DabrixTypes, StoredTextsConvertAsThePlatformDoes) {
  // The expected texts come from plat::utf8_to_utf16, so no count of replacement characters is
  // fixed here. The literal "a\x80" "b" is in two pieces because the hex escape would otherwise
  // take the b as one more digit.
  const std::string cases[] = {
      "",
      "Row 1",
      plat::cp1251_to_utf8("Шкаф-купе Ёлка"),
      "\xF0\x9F\x98\x80",      // beyond the first plane: a surrogate pair
      "a\x80" "b",              // a lone continuation byte
      "\xC3",                   // cut short at the end
      "x\xE2\x82",              // cut short after two bytes
      "\xC0\xAF",               // overlong
      "\xED\xA0\x80",           // a surrogate written as UTF-8
      "\xF4\x90\x80\x80",       // past U+10FFFF
      "\xEF\xBF\xBD",           // U+FFFD itself
      std::string("a\0b", 3),  // a zero inside
      std::string(3000, 'm'),   // shares blocks with the short ones
      std::string(5000, 'L'),   // longer than a quarter block: a block of its own
      std::string(40000, 'H'),  // longer than a block
  };
  dbx::TextStore store;
  // These are views and not copies, so a block that moved or was written over would show in the
  // comparison at the end.
  std::vector<std::u16string_view> kept;
  constexpr int kRounds = 30;
  // All 450 texts, 30 rounds of 15, are kept before the first is compared, so the early ones have
  // to last through the filling of later blocks.
  for (int round = 0; round < kRounds; ++round)
    for (const std::string& c : cases) kept.push_back(store.keep_utf8(c));
  std::size_t i = 0;
  for (int round = 0; round < kRounds; ++round)
    for (const std::string& c : cases)
      EXPECT_EQ(std::u16string(kept[i++]), plat::utf8_to_utf16(c)) << round << ": " << c;
}

// Cells of every kind keep their value when copied, moved and assigned over
// one another.
TEST(DabrixTypes, CellsOfEveryKindCopyAndMove) {
  // Declared before the cells, and so destroyed after them, since the stored text cell refers to
  // it.
  dbx::TextStore store;
  // The checks below pick entries 4, 5 and 6 by position, so a new kind belongs at the end.
  const std::vector<dbx::Cell> cells = {
      dbx::Cell(),
      dbx::Cell::null(),
      dbx::Cell(plat::Variant::from_utf8("value")),
      dbx::Cell::integer(70000, adInteger),
      dbx::Cell::integer(200, adUnsignedTinyInt),
      dbx::Cell::real(2.5, adCurrency),
      dbx::Cell::stored_text(store.keep_utf8("kept")),
      dbx::Cell::bytes(std::string("\x01\0\x02", 3)),
  };
  // The flags are compared first because they decide what may be read: binary cells by their
  // bytes, the others by Variant type and text.
  auto same = [](const dbx::Cell& a, const dbx::Cell& b) {
    if (a.is_null() != b.is_null() || a.is_empty() != b.is_empty() || a.is_binary() != b.is_binary()) return false;
    if (a.is_binary()) return *a.data() == *b.data();
    const plat::Variant x = a.value();
    const plat::Variant y = b.value();
    return x.vt() == y.vt() && x.to_text().value == y.to_text().value;
  };
  EXPECT_EQ(cells[4].value().vt(), plat::VT_UI1);
  // The cell was made from 2.5, and a currency holds ten-thousandths: 2.5 * 10000 = 25000.
  EXPECT_EQ(cells[5].value().cy(), 25000);
  EXPECT_EQ(cells[6].value().to_text().value, u"kept");
  // Goes through the 64 pairs of kinds, a kind with itself included, so that each kind is put over
  // each other one. An assignment must let go of the old content as well as take the new.
  for (std::size_t a = 0; a < cells.size(); ++a) {
    for (std::size_t b = 0; b < cells.size(); ++b) {
      dbx::Cell copy = cells[a];
      EXPECT_TRUE(same(copy, cells[a])) << a;
      copy = cells[b];
      EXPECT_TRUE(same(copy, cells[b])) << a << " <- " << b;
      // From here copy is moved from and is not read again; only the receiving cell is checked.
      dbx::Cell moved(std::move(copy));
      EXPECT_TRUE(same(moved, cells[b])) << a << " <- " << b;
      dbx::Cell other = cells[a];
      other = std::move(moved);
      EXPECT_TRUE(same(other, cells[b])) << a << " <- " << b;
    }
  }
}
