// Changes written back to the base table by rowid, and rows read again from it.
#include <gtest/gtest.h>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"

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

class RecordsetEditTest : public rs_test::RecordsetFixture {
 protected:
  void SetUp() override {
    make_database({
        "CREATE TABLE part (id COUNTER, name TEXT(5), qty LONG DEFAULT 7, made DATETIME, ok YESNO, pic LONGBINARY)",
        "INSERT INTO part (name, qty) VALUES ('Шкаф', 1)",
        "INSERT INTO part (name, qty) VALUES ('Полка', 2)",
        "CREATE TABLE tag (part LONG, label TEXT(10))",
        "INSERT INTO tag VALUES (1, 'дуб')",
    });
  }

  // A field's values in the table, read afresh.
  std::string stored(const char* field) { return column(*open("SELECT " + std::string(field) + " FROM part"), 0); }
};

TEST_F(RecordsetEditTest, AddNewThenUpdateShowsTheCounterAndDefaults) {
  const Ref<Recordset> rs = open("part");
  rs->add_new();
  EXPECT_EQ(rs->edit_mode(), adEditAdd);
  EXPECT_FALSE(rs->eof());
  EXPECT_TRUE(rs->value(0).is_null());  // no counter before the row is written
  rs->set_value(1, text("Стол"));
  rs->set_value(3, Cell(Variant::from_utf8("36526.25")));  // converted to the field's type
  EXPECT_EQ(rs->value(3).value().vt(), plat::VT_DATE);
  rs->update();

  EXPECT_EQ(rs->edit_mode(), adEditNone);
  EXPECT_EQ(rs->value(0).value().integer(), 3);  // read back: the counter and the default
  EXPECT_EQ(rs->value(2).value().integer(), 7);
  EXPECT_EQ(rs->value(4).value().vt(), plat::VT_BOOL);
  EXPECT_EQ(rs->record_count(), 3);
  EXPECT_EQ(rs->absolute_position(), 3);  // the new row is current
  EXPECT_EQ(stored("name"), "Шкаф|Полка|Стол");

  // A row of nothing but defaults.
  rs->add_new();
  rs->update();
  EXPECT_EQ(rs->value(0).value().integer(), 4);
  EXPECT_EQ(stored("qty"), "1|2|7|7");

  // Cancelled, nothing is written and the position is back where it was.
  rs->move_first();
  rs->add_new();
  rs->set_value(1, text("Тумба"));
  rs->cancel_update();
  EXPECT_EQ(rs->absolute_position(), 1);
  EXPECT_EQ(text_of(rs->value(1)), "Шкаф");
  EXPECT_EQ(stored("count(*)"), "4");
}

TEST_F(RecordsetEditTest, UpdateWritesTheChangedFields) {
  const Ref<Recordset> rs = open("SELECT name, qty, id, pic FROM part ORDER BY id DESC");
  rs->set_value(1, Cell(Variant::from_utf8("42")));
  EXPECT_EQ(rs->edit_mode(), adEditInProgress);
  EXPECT_EQ(rs->value(1).value().vt(), plat::VT_I4);  // the pending value, as the field holds it
  EXPECT_EQ(rs->value(1).value().integer(), 42);
  EXPECT_EQ(stored("qty"), "1|2");  // not written yet
  rs->set_value(3, Cell::bytes(std::string("\0\1", 2)));
  rs->update();
  EXPECT_EQ(stored("qty"), "1|42");
  EXPECT_EQ(*rs->value(3).data(), std::string("\0\1", 2));

  // Moving writes a pending change, as ADO does.
  rs->move_next();
  rs->set_value(0, Cell::null());
  rs->move_previous();
  EXPECT_EQ(stored("name"), "<null>|Полка");

  // Cancelled, the row keeps its values.
  rs->set_value(1, Cell(Variant::from_i4(5)));
  rs->cancel_update();
  EXPECT_EQ(rs->value(1).value().integer(), 42);
  EXPECT_EQ(rs->edit_mode(), adEditNone);
  rs->update();  // nothing pending: nothing happens

  // Values the field cannot take are refused when set, without starting an edit.
  EXPECT_EQ(code_of([&] { rs->set_value(1, text("много")); }), dbx::kErrDataConversion);
  EXPECT_EQ(code_of([&] { rs->set_value(1, Cell::bytes("x")); }), dbx::kErrDataConversion);
  EXPECT_EQ(code_of([&] { rs->set_value(1, Cell(Variant::from_r8(1e12))); }), dbx::kErrDataConversion);
  EXPECT_EQ(code_of([&] { rs->set_value(2, Cell(Variant::from_i4(9))); }), dbx::kErrFeatureNotAvailable);  // counter
  EXPECT_EQ(code_of([&] { rs->set_value(4, Cell(Variant::from_i4(9))); }), dbx::kErrItemNotFound);
  EXPECT_EQ(rs->edit_mode(), adEditNone);
  rs->move_last();
  rs->move_next();
  EXPECT_EQ(code_of([&] { rs->set_value(1, Cell(Variant::from_i4(9))); }), dbx::kErrNoCurrentRecord);
}

TEST_F(RecordsetEditTest, TextLongerThanItsFieldIsRefused) {
  const Ref<Recordset> rs = open("part");
  rs->set_value(1, text("Тумбоч"));  // six characters in a TEXT(5)
  EXPECT_EQ(code_of([&] { rs->update(); }), dbx::kDbDataOverflow);
  EXPECT_EQ(rs->edit_mode(), adEditInProgress);  // pending until cancelled
  rs->cancel_update();
  EXPECT_EQ(text_of(rs->value(1)), "Шкаф");
  EXPECT_EQ(stored("name"), "Шкаф|Полка");

  rs->set_value(1, text("Тумба"));  // five Cyrillic characters fit (ten bytes in the file)
  rs->update();
  EXPECT_EQ(stored("name"), "Тумба|Полка");

  rs->add_new();
  rs->set_value(1, text("abcdef"));
  EXPECT_EQ(code_of([&] { rs->update(); }), dbx::kDbDataOverflow);
  rs->cancel_update();
  EXPECT_EQ(stored("count(*)"), "2");
}

TEST_F(RecordsetEditTest, DeleteRemovesTheRow) {
  const Ref<Recordset> rs = open("part");
  rs->add_new();
  rs->set_value(1, text("Стол"));
  rs->update();
  rs->move_first();
  rs->move_next();
  rs->delete_current();
  EXPECT_EQ(stored("name"), "Шкаф|Стол");
  EXPECT_EQ(rs->record_count(), 2);
  EXPECT_EQ(code_of([&] { rs->value(1); }), dbx::kErrNoCurrentRecord);
  EXPECT_EQ(code_of([&] { rs->delete_current(); }), dbx::kErrNoCurrentRecord);
  EXPECT_EQ(rs->absolute_position(), adPosUnknown);
  EXPECT_FALSE(rs->eof());
  rs->move_next();  // to the row after the deleted one
  EXPECT_EQ(text_of(rs->value(1)), "Стол");

  // The last row deleted: the next move reaches EOF.
  rs->delete_current();
  rs->move_next();
  EXPECT_TRUE(rs->eof());
  // The only row left.
  rs->move_first();
  rs->delete_current();
  EXPECT_TRUE(rs->bof() && rs->eof());
  EXPECT_EQ(stored("count(*)"), "0");

  // Deleting while adding drops the new row only.
  rs->add_new();
  rs->delete_current();
  EXPECT_EQ(rs->edit_mode(), adEditNone);
  EXPECT_EQ(stored("count(*)"), "0");
}

TEST_F(RecordsetEditTest, RecordsetsThatCannotWriteBackRefuseChanges) {
  const struct {
    const char* what;
    Ref<Recordset> rs;
    HRESULT code;
  } cases[] = {
      {"read-only lock", open("part", adLockReadOnly), dbx::kErrFeatureNotAvailable},
      {"join", open("SELECT part.name, tag.label FROM part, tag WHERE tag.part = part.id"),
       dbx::kErrFeatureNotAvailable},
      {"expression", open("SELECT id, name & '!' AS loud FROM part"), dbx::kErrFeatureNotAvailable},
      {"no rowids", open("SELECT DISTINCT name, qty FROM part"), dbx::kErrFeatureNotAvailable},
  };
  for (const auto& c : cases) {
    Recordset& rs = *c.rs;
    EXPECT_EQ(code_of([&] { rs.add_new(); }), c.code) << c.what;
    EXPECT_EQ(code_of([&] { rs.set_value(1, text("x")); }), c.code) << c.what;
    EXPECT_EQ(code_of([&] { rs.delete_current(); }), c.code) << c.what;
    EXPECT_EQ(rs.edit_mode(), adEditNone) << c.what;
  }
}

TEST_F(RecordsetEditTest, ReadOnlyConnectionRefusesChanges) {
  connection_ = connect(";Mode=Read");
  const Ref<Recordset> rs = open("part");
  EXPECT_EQ(code_of([&] { rs->add_new(); }), dbx::kDbPermissionDenied);
  EXPECT_EQ(code_of([&] { rs->delete_current(); }), dbx::kDbPermissionDenied);
}

TEST_F(RecordsetEditTest, ResyncReadsTheRowsAgain) {
  const Ref<Recordset> rs = open("SELECT id, qty FROM part");
  const Ref<Recordset> copy = rs->clone();
  copy->move_last();
  const Ref<dbx::Connection> other = connect();
  other->execute("UPDATE part SET qty = 8 WHERE id = 1", adCmdText);
  other->execute("DELETE FROM part WHERE id = 2", adCmdText);
  rs->resync();
  EXPECT_EQ(rs->value(1).value().integer(), 8);
  EXPECT_EQ(rs->record_count(), 1);
  EXPECT_EQ(code_of([&] { copy->value(1); }), dbx::kErrNoCurrentRecord);  // its row is gone
  EXPECT_EQ(code_of([&] { open("SELECT DISTINCT label FROM tag")->resync(); }), dbx::kErrFeatureNotAvailable);
}

}  // namespace
