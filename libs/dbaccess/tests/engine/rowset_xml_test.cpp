// Recordsets saved to and opened from XML files in ADO's rowset layout.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"

namespace {

using namespace ado;
using dbx::Cell;
using dbx::Recordset;
using dbx::Ref;
using plat::Variant;
using rs_test::code_of;
using rs_test::column;
using rs_test::text_of;

using rs_test::text;

// Two cells hold the same value of the same type (numbers bit for bit).
::testing::AssertionResult same_cell(const Cell& a, const Cell& b) {
  // Nulls and binaries are settled here, before value() is used. Both flags must agree, so a null
  // never equals an empty binary, and data() is dereferenced only when both cells are binary.
  if (a.is_null() || b.is_null() || a.is_binary() || b.is_binary()) {
    if (a.is_null() == b.is_null() && a.is_binary() == b.is_binary() && (!a.is_binary() || *a.data() == *b.data()))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "null or bytes differ";
  }
  const Variant& x = a.value();
  const Variant& y = b.value();
  if (x.vt() != y.vt()) return ::testing::AssertionFailure() << "types " << x.vt() << " and " << y.vt();
  // The accessor follows the type tag, which both cells share by now. Currency is compared through
  // cy() and so never passes through a double; reals use plain == with no tolerance, because a
  // saved number has to read back exactly.
  const bool same = x.vt() == plat::VT_BSTR ? text_of(a) == text_of(b)
                    : x.vt() == plat::VT_CY ? x.cy() == y.cy()
                    : (x.vt() == plat::VT_R8 || x.vt() == plat::VT_R4 || x.vt() == plat::VT_DATE) ? x.real() == y.real()
                                                                                                     : x.integer() == y.integer();
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << text_of(a) << "' and '" << text_of(b) << "'";
}

// Each test gets a fresh item table of three rows: one filled, one almost all nulls, one of empty
// and extreme values. Tests rely on these exact rows and on the field order id, name, note, price,
// made, ok, qty, weight, ratio, pic (0 to 9).
class RowsetXmlTest : public rs_test::RecordsetFixture {
 protected:
  void SetUp() override {
    make_database({
        "CREATE TABLE item (id COUNTER, name TEXT(20) NOT NULL, note MEMO, price CURRENCY, made DATETIME, ok YESNO,"
        " qty SHORT, weight SINGLE, ratio DOUBLE, pic LONGBINARY)",
        "INSERT INTO item (name, price, made, ok, qty, weight, ratio)"
        " VALUES ('Шкаф \"Ясень\"', 12.5, #1/1/2000 12:30:00#, True, -3, 1.5, 0.1)",
        "INSERT INTO item (name) VALUES ('полка')",
        "INSERT INTO item (name, note, price, made, ok, qty, weight, ratio)"
        " VALUES ('', '', -0.0001, #12/30/1899#, False, 0, 3.4e38, 1e-300)",
    });
    // Values that SQL literals do not write easily.
    const Ref<Recordset> rs = open("item");
    // The cursor is on the first row after opening. The newline and tab matter: an XML parser
    // turns raw ones inside an attribute into blanks, so they survive only if written as &#10; and
    // &#9;.
    rs->set_value(2, text("строка 1\n<b> & 'Ё'\tконец"));
    // The length is passed because the data starts with a zero byte; without it std::string would
    // stop there and be empty.
    rs->set_value(9, Cell::bytes(std::string("\0\xff\x10", 3)));
    rs->update();
    rs->move_last();
    // Zero bytes, not null: this must come out as pic="" while the second row has no pic attribute
    // at all.
    rs->set_value(9, Cell::bytes(""));
    rs->update();
    file_ = folder_.str() + plat::cp1251_to_utf8("набор.xml");
  }

  // A file that cannot be read gives an empty string, so the test fails on its comparison instead
  // of stopping here.
  static std::string read(const std::string& path) { return plat::read_file(path).value_or(""); }
  // Binary mode keeps line ends as given. The stream is a temporary, so the file is flushed and
  // closed before the statement ends.
  void write(const std::string& utf8) const { std::ofstream(file_, std::ios::binary) << utf8; }

  // Uses a new Recordset per call, since open_xml refuses one that is already open.
  Ref<Recordset> opened_from_file() const {
    auto rs = dbx::make_ref<Recordset>();
    rs->open_xml(file_);
    return rs;
  }

  std::string file_;  // UTF-8
};

TEST_F(RowsetXmlTest, RoundTripKeepsFieldsAndValues) {
  const Ref<Recordset> saved = open("item");
  saved->save_xml(file_);
  const Ref<Recordset> rs = opened_from_file();

  // Fatal on mismatch, because the loops below index both recordsets by the same field number.
  ASSERT_EQ(rs->field_count(), saved->field_count());
  for (long i = 0; i < rs->field_count(); ++i) {
    const dbx::Field& a = saved->field(i);
    const dbx::Field& b = rs->field(i);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.column.type, a.column.type) << a.name;
    EXPECT_EQ(b.column.defined_size, a.column.defined_size) << a.name;
    EXPECT_EQ(b.column.precision, a.column.precision) << a.name;
    EXPECT_EQ(b.column.fixed, a.column.fixed) << a.name;
    EXPECT_EQ(b.column.is_long, a.column.is_long) << a.name;
    EXPECT_EQ(b.nullable, a.nullable) << a.name;
    EXPECT_EQ(b.key_column, a.key_column) << a.name;
    EXPECT_EQ(b.auto_increment, a.auto_increment) << a.name;
    // Compared with the literal table name, so the recordset read back must still know its source
    // table although it has no connection to it.
    EXPECT_EQ(b.base_table, "item");
    EXPECT_EQ(b.base_column, a.base_column);
    EXPECT_EQ(b.attributes, a.attributes & ~adFldUpdatable) << a.name;  // nothing to write back to
  }
  ASSERT_EQ(rs->record_count(), 3);
  // Both cursors step together, but only the saved one ends the loop; the eof check after it
  // catches a reader that has more rows.
  for (saved->move_first(), rs->move_first(); !saved->eof(); saved->move_next(), rs->move_next())
    for (long i = 0; i < rs->field_count(); ++i)
      EXPECT_TRUE(same_cell(rs->value(i), saved->value(i))) << "row " << saved->absolute_position() << " field " << i;
  EXPECT_TRUE(rs->eof());

  // Saved again from what was read: the same file, but for the fields' updatable marks.
  std::string first = read(file_);
  const std::string writable = " rs:write=\"true\"";
  // Each pass erases one mark and searches again from the start; the text gets shorter every time,
  // so the loop ends.
  for (std::size_t at; (at = first.find(writable)) != std::string::npos;) first.erase(at, writable.size());
  // Overwrites the very file this recordset was opened from; the earlier text is already held in
  // first.
  rs->save_xml(file_);
  EXPECT_EQ(read(file_), first);
}

TEST_F(RowsetXmlTest, SavedFileHasTheRowsetLayout) {
  open("item")->save_xml(file_);
  const std::string xml = read(file_);
  // Fragments are searched for one by one, so their order and whatever lies between them are not
  // checked. The second row is given whole: its unset fields leave no attribute, except ok, which
  // is written as 0. Binary data appears as lowercase hex, two digits a byte.
  for (const char* part : {
           "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" "
           "xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
           "xmlns:z=\"#RowsetSchema\">",
           "<s:Schema id=\"RowsetSchema\">",
           "<s:ElementType name=\"row\" content=\"eltOnly\">",
           "<s:AttributeType name=\"id\" rs:number=\"1\" rs:basetable=\"item\" rs:basecolumn=\"id\" "
           "rs:keycolumn=\"true\" rs:autoincrement=\"true\">",
           "<s:datatype dt:type=\"int\" dt:maxLength=\"4\" rs:precision=\"10\" rs:fixedlength=\"true\" "
           "rs:maybenull=\"false\"/>",
           "<s:datatype dt:type=\"string\" dt:maxLength=\"20\" rs:maybenull=\"false\"/>",
           "<s:datatype dt:type=\"number\" rs:dbtype=\"currency\" dt:maxLength=\"8\"",
           "<s:extends type=\"rs:rowbase\"/>",
           "<rs:data>",
           // Texts in UTF-8 with XML's escapes; a null is an absent attribute.
           "<z:row id=\"1\" name=\"Шкаф &quot;Ясень&quot;\" note=\"строка 1&#10;&lt;b&gt; &amp; 'Ё'&#9;конец\" "
           "price=\"12.5\" made=\"2000-01-01T12:30:00\" ok=\"1\" qty=\"-3\" weight=\"1.5\" ratio=\"0.1\" "
           "pic=\"00ff10\"/>",
           "<z:row id=\"2\" name=\"полка\" ok=\"0\"/>",
           "price=\"-0.0001\" made=\"1899-12-30T00:00:00\" ok=\"0\" qty=\"0\" weight=\"3.4e+38\" ratio=\"1e-300\" "
           "pic=\"\"/>",
       })
    EXPECT_NE(xml.find(plat::cp1251_to_utf8(part)), std::string::npos) << part;
}

TEST_F(RowsetXmlTest, OnlyTheRowsShownAreSaved) {
  const Ref<Recordset> saved = open("SELECT name, qty FROM item");
  // Drops the second row, leaving qty -3 and 0. Sorted, they give the wardrobe's name and then the
  // empty name, hence the expected text that ends in a bar.
  saved->set_filter("name <> 'полка'");
  saved->set_sort("qty");
  saved->save_xml(file_);
  EXPECT_EQ(column(*opened_from_file(), 0), "Шкаф \"Ясень\"|");
}

TEST_F(RowsetXmlTest, NamesThatAreNotXmlNamesComeBack) {
  // Blanks, a leading digit, the reserved "xml", a name twice, and the stand-in names themselves.
  open("SELECT name AS c1, qty AS [Кол во], name AS [2name], id AS xmlid, name, name FROM item")->save_xml(file_);
  const std::string xml = read(file_);
  EXPECT_NE(xml.find(plat::cp1251_to_utf8("name=\"c1_1\" rs:name=\"Кол во\"")), std::string::npos);
  const Ref<Recordset> rs = opened_from_file();
  const char* names[] = {"c1", "Кол во", "2name", "xmlid", "name", "name"};
  ASSERT_EQ(rs->field_count(), 6);
  for (long i = 0; i < 6; ++i) EXPECT_EQ(rs->field(i).name, names[i]);
  EXPECT_EQ(rs->value(1).value().integer(), -3);
  EXPECT_EQ(text_of(rs->value(5)), "Шкаф \"Ясень\"");
}

TEST_F(RowsetXmlTest, OpenedFromAFileItHasNoConnection) {
  open("item")->save_xml(file_);
  auto rs = dbx::make_ref<Recordset>();
  // Both settings are made before opening to show that they do not prevail: the cursor becomes
  // static, and edits are refused despite the optimistic lock.
  rs->set_cursor_type(adOpenForwardOnly);
  rs->set_lock_type(adLockOptimistic);
  rs->open_xml(file_);
  EXPECT_FALSE(rs->connection());
  EXPECT_EQ(rs->cursor_type(), adOpenStatic);  // a file's recordset is static
  EXPECT_EQ(rs->record_count(), 3);

  // Search, filter and sort need no connection.
  rs->find("name LIKE 'ПОЛ*'", 0, adSearchForward, nullptr);
  // The pattern is in capitals and the stored name in small letters, so the match ignores case. It
  // is found in the second row.
  EXPECT_EQ(rs->bookmark(), 2);
  // The second row's price is null and meets neither comparison. Of 12.5 and -0.0001, in file
  // order, the sort puts the negative one first.
  rs->set_filter("price > 0 OR price < 0");
  rs->set_sort("price");
  EXPECT_EQ(column(*rs, 3), "-0.0001|12.5");

  // Nothing to write back to, nothing to read again.
  EXPECT_EQ(code_of([&] { rs->add_new(); }), dbx::kErrFeatureNotAvailable);
  EXPECT_EQ(code_of([&] { rs->set_value(1, text("x")); }), dbx::kErrFeatureNotAvailable);
  EXPECT_EQ(code_of([&] { rs->delete_current(); }), dbx::kErrFeatureNotAvailable);
  EXPECT_EQ(code_of([&] { rs->requery(); }), dbx::kErrInvalidConnection);
  // Gives requery_row a current row, so that the error it reports is about the connection.
  rs->move_first();
  EXPECT_EQ(code_of([&] { rs->requery_row(-1); }), dbx::kErrInvalidConnection);
  EXPECT_EQ(code_of([&] { rs->open_xml(file_); }), dbx::kErrObjectOpen);
  // Closing makes the object usable again. The reopened recordset shows all three rows, not the
  // two left by the earlier filter.
  rs->close();
  rs->open_xml(file_);
  EXPECT_EQ(rs->filter(), "");
  EXPECT_EQ(rs->record_count(), 3);
}

// A file as another program writes the documented layout: single quotes, no
// declaration, type names of its own choice (i4), booleans as words.
TEST_F(RowsetXmlTest, ReadsTheLayoutAsDocumented) {
  // The second row omits c1 and Since, carries an attribute the schema does not declare, and has a
  // word in a float field.
  write(plat::cp1251_to_utf8(
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
      "     xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
      "<s:Schema id='RowsetSchema'>\n"
      " <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
      "  <s:AttributeType name='ShipperID' rs:number='1' rs:keycolumn='true'>\n"
      "   <s:datatype dt:type='i4' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>\n"
      "  </s:AttributeType>\n"
      "  <s:AttributeType name='c1' rs:name='Компания' rs:number='2' rs:nullable='true' rs:write='true'>\n"
      "   <s:datatype dt:type='string' dt:maxLength='40'/>\n"
      "  </s:AttributeType>\n"
      "  <s:AttributeType name='Since' rs:number='3'><s:datatype dt:type='dateTime'/></s:AttributeType>\n"
      "  <s:AttributeType name='Active' rs:number='4'><s:datatype dt:type='boolean'/></s:AttributeType>\n"
      "  <s:AttributeType name='Rate' rs:number='5'><s:datatype dt:type='float'/></s:AttributeType>\n"
      "  <s:extends type='rs:rowbase'/>\n"
      " </s:ElementType>\n"
      "</s:Schema>\n"
      "<rs:data>\n"
      " <z:row ShipperID='1' c1='Быстрая &amp; точная' Since='1999-03-04T05:06:07' Active='True' Rate='2.5'/>\n"
      " <z:row ShipperID='2' Unknown='x' Active='False' Rate='много'/>\n"
      "</rs:data>\n"
      "</xml>\n"));
  const Ref<Recordset> rs = opened_from_file();
  // The undeclared attribute Unknown adds no field and does not make the open fail.
  ASSERT_EQ(rs->field_count(), 5);
  EXPECT_EQ(rs->field(0).column.type, adInteger);
  EXPECT_TRUE(rs->field(0).key_column);
  // Comes from rs:maybenull on the inner datatype element, whereas the next field states
  // rs:nullable on the AttributeType itself.
  EXPECT_FALSE(rs->field(0).nullable);
  EXPECT_EQ(rs->field(1).name, "Компания");
  EXPECT_EQ(rs->field(1).column.defined_size, 40);
  EXPECT_EQ(rs->field(2).column.type, adDate);
  EXPECT_EQ(rs->field(3).column.type, adBoolean);

  EXPECT_EQ(rs->value(0).value().vt(), plat::VT_I4);
  EXPECT_EQ(text_of(rs->value(1)), "Быстрая & точная");
  // The file has year, month, day; the text form puts the day first and drops the hour's leading
  // zero, so 1999-03-04T05:06:07 is 4 March at 5:06:07.
  EXPECT_EQ(text_of(rs->value(2)), "04.03.1999 5:06:07");
  // VARIANT_TRUE is -1, so the word True must not be stored as 1.
  EXPECT_EQ(rs->value(3).value().integer(), VARIANT_TRUE);
  EXPECT_EQ(rs->value(4).value().real(), 2.5);
  rs->move_next();
  // An attribute absent from the row reads as null, not as an empty string.
  EXPECT_TRUE(rs->value(1).is_null());
  EXPECT_EQ(rs->value(3).value().integer(), VARIANT_FALSE);
  EXPECT_EQ(text_of(rs->value(4)), "много");  // not a number: kept as the text it is
}

TEST_F(RowsetXmlTest, FilesThatAreNotRowsetsAreRefused) {
  // One object serves all the cases, so a failed open has to leave it closed; otherwise the next
  // case would report kErrObjectOpen instead of E_FAIL.
  auto rs = dbx::make_ref<Recordset>();
  // A missing file has its own code, distinct from the E_FAIL for a file that exists but holds no
  // usable rowset.
  EXPECT_EQ(code_of([&] { rs->open_xml(folder_.str() + plat::cp1251_to_utf8("нет.xml")); }), dbx::kErrFileNotFound);
  const struct {
    const char* what;
    const char* xml;
  } cases[] = {
      {"not XML", "<xml><rs:data>"},
      {"no schema", "<xml xmlns:rs='urn:schemas-microsoft-com:rowset'><rs:data/></xml>"},
      {"no fields",
       "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset'>"
       "<s:Schema><s:ElementType name='row'/></s:Schema><rs:data/></xml>"},
      {"an entity from outside",
       "<!DOCTYPE xml [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><xml>&e;</xml>"},
  };
  for (const auto& c : cases) {
    write(c.xml);
    EXPECT_EQ(code_of([&] { rs->open_xml(file_); }), E_FAIL) << c.what;
    EXPECT_EQ(rs->state(), adStateClosed) << c.what;
  }
  // Still closed after all the failed opens, so there is nothing to save.
  EXPECT_EQ(code_of([&] { rs->save_xml(file_); }), dbx::kErrObjectClosed);
  // An open recordset is needed here so that the save gets as far as the file system. The target
  // folder does not exist and is not created, and the errno reaches the caller as an HRESULT.
  const Ref<Recordset> open_one = open("item");
  EXPECT_EQ(code_of([&] { open_one->save_xml(folder_.str() + plat::cp1251_to_utf8("нет/набор.xml")); }),
            HRESULT_FROM_WIN32(plat::win_error_from_errno(ENOENT)));
}

}  // namespace
