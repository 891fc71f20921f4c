// The catalogue's table side: tables, columns, indexes and keys made through
// the model, read back from the file, and changed by ALTER or a rebuild.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <string>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/catalog/links.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/schema_rowsets.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"

namespace {

using namespace dbx::cat;
using dbx::Ref;
using dbx::make_ref;
using rs_test::code_of;


// Checks the catalogue model against a real SQLite file, a new one for each test. Tests build
// unattached tables, columns, indexes and keys, append them through catalog_, then look them up
// again by name or position. Two other routes reach the same connection: exec() sends Jet SQL
// through the engine, and values() asks SQLite directly, which shows stored names and types that
// the model hides. Properties can be set only once an element has a catalogue or, for a column,
// belongs to a table, so many tests call set_parent_catalog first.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.str() + "base.db";
    catalog_ = make_ref<Catalog>();
    // create() both makes the file and leaves the catalogue connected to it, which conn() relies
    // on.
    catalog_->create(kJetProvider + path_);
  }

  dbx::Connection& conn() { return *catalog_->active_connection(); }
  // A failing statement throws, so tests that expect a refusal wrap exec() in code_of and compare
  // the code.
  void exec(const std::string& jet) { conn().execute(jet, ado::adCmdText); }
  // The values of one column of a query joined by ',' (null as "-").
  std::string values(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    // Bypasses the engine's Jet SQL, so the text must be SQLite's own. If it does not prepare, the
    // message becomes the result and shows up in the failed comparison.
    if (sqlite3_prepare_v2(conn().db(), plat::cp1251_to_utf8(sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
      return std::string("error: ") + sqlite3_errmsg(conn().db());
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Only the first result column is read; tests that need several values join them in the SQL
      // with ||.
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      out += (out.empty() ? "" : ",") + (t ? plat::utf8_to_cp1251(t) : std::string("-"));
    }
    // An unfinished statement would keep its read open and could block the schema changes that
    // follow in the same test.
    sqlite3_finalize(st);
    return out;
  }

  Ref<Column> column(const char* name, int type, long size, bool nullable = true) {
    Ref<Column> c = make_ref<Column>();
    c->set_name(name);
    c->set_type(type);
    c->set_defined_size(size);
    // Sets the whole attribute value, so false means 0. The fixed-length flag is never given here;
    // it appears on reading back, as for "price".
    c->set_attributes(nullable ? kColNullable : 0);
    return c;
  }

  // A fresh table "Шкафы" (id LONG key "PK_Шкафы", name TEXT(20), price
  // CURRENCY, an index "ID" on name), appended.
  Ref<Table> append_cabinets() {
    Ref<Table> t = make_ref<Table>();
    t->set_name("Шкафы");
    t->append_column("id", ado::adInteger, 0);
    t->append_column(*column("name", ado::adVarWChar, 20));
    t->append_column(*column("price", ado::adCurrency, 0));
    // Both indexes join while the table is still unattached, so they are created together with it
    // by append_table.
    Ref<Index> pk = make_ref<Index>();
    pk->set_name("PK_Шкафы");
    pk->set_primary_key(true);
    pk->append_column("id", ado::adInteger, 0);
    t->append_index(*pk);
    Ref<Index> ix = make_ref<Index>();
    // Differs from the field "id" only by letter case, and a later test gives another table an
    // index of the same name.
    ix->set_name("ID");
    ix->append_column("name", ado::adVarWChar, 20);
    t->append_index(*ix);
    // Attaches t itself, so the returned object is the live table and not a leftover draft.
    catalog_->append_table(*t);
    return t;
  }

  std::string index_names(Table& t) {
    std::string out;
    for (long i = 0; i < t.index_count(); ++i) out += (i ? "," : "") + t.index(i)->name();
    return out;
  }

  // Members are destroyed in reverse order, so catalog_ gives up its reference to the open
  // database before folder_ goes.
  ordel_test::TempFolder folder_{"dabrix_catalog"};
  std::string path_;
  Ref<Catalog> catalog_;
};

TEST_F(CatalogTest, CreateRefusesAnExistingFileAndLeavesNoFileAfterAFailedOpen) {
  Ref<Catalog> other = make_ref<Catalog>();
  // SetUp has already made path_, so a second create must fail and not overwrite it.
  EXPECT_EQ(code_of([&] { other->create(kJetProvider + path_); }), dbx::kErrFileExists);
  const std::string locked = folder_.str() + "pw.db";
  // The path is new, so the refusal comes from the password, at the opening step, after the check
  // for an existing file.
  EXPECT_EQ(code_of([&] { other->create(kJetProvider + locked + ";Jet OLEDB:Database Password=x"); }), dbx::kDbAuthFailed);
  // A stream that cannot open the path shows that the failed create left no file behind.
  EXPECT_FALSE(std::ifstream(locked).good());
  // Two failed creates must leave the object without a connection, not half open.
  EXPECT_EQ(code_of([&] { other->table_count(); }), dbx::kErrInvalidConnection);
}

TEST_F(CatalogTest, AppendedTableReadsBackWithColumnsIndexesAndKey) {
  Ref<Table> fresh = append_cabinets();
  EXPECT_TRUE(fresh->attached());
  EXPECT_EQ(catalog_->table_count(), 1);
  // Lower case on purpose: names are matched without regard to case for Cyrillic too, which
  // SQLite's built-in NOCASE does not do, as it folds only ASCII letters.
  Ref<Table> t = catalog_->table(std::string("шкафы"));
  EXPECT_EQ(t->name(), "Шкафы");
  EXPECT_EQ(t->type(), "TABLE");
  ASSERT_EQ(t->column_count(), 3);
  struct Expect {
    const char* name;
    int type;
    long size;
    // Expected values differ from those given: "id" and "price" were made with size 0 and read
    // back as 4 and 8, and both gain kColFixed. "id" is not nullable, being the primary key.
    long attributes;
  } const expect[] = {{"id", ado::adInteger, 4, kColFixed},
                      {"name", ado::adVarWChar, 20, kColNullable},
                      {"price", ado::adCurrency, 8, kColFixed | kColNullable}};
  for (long i = 0; i < 3; ++i) {
    Ref<Column> c = t->column(i);
    EXPECT_EQ(c->name(), expect[i].name);
    EXPECT_EQ(c->type(), expect[i].type) << expect[i].name;
    EXPECT_EQ(c->defined_size(), expect[i].size) << expect[i].name;
    EXPECT_EQ(c->attributes(), expect[i].attributes) << expect[i].name;
    EXPECT_TRUE(c->attached());
  }
  EXPECT_EQ(index_names(*t), "PK_Шкафы,ID");
  EXPECT_TRUE(t->index(std::string("pk_шкафы"))->primary_key());
  // Only set_primary_key was called on this index; uniqueness follows from it.
  EXPECT_TRUE(t->index(std::string("PK_Шкафы"))->unique());
  EXPECT_FALSE(t->index(std::string("ID"))->unique());
  EXPECT_EQ(t->index(std::string("ID"))->column(0L)->name(), "name");
  // No key was appended by hand: the primary index alone makes the table report one key of the
  // same name.
  ASSERT_EQ(t->key_count(), 1);
  EXPECT_EQ(t->key(0L)->name(), "PK_Шкафы");
  EXPECT_EQ(t->key(0L)->type(), kKeyPrimary);
  // The fresh column objects became the table's columns.
  EXPECT_EQ(fresh->column(std::string("price"))->type(), ado::adCurrency);
  // Names are taken; an attached table cannot be appended again.
  Ref<Table> again = make_ref<Table>();
  // Upper case, so the clash must be found by a comparison that ignores case.
  again->set_name("ШКАФЫ");
  again->append_column("x", ado::adInteger, 0);
  EXPECT_EQ(code_of([&] { catalog_->append_table(*again); }), dbx::kErrObjectInCollection);
  EXPECT_EQ(code_of([&] { catalog_->append_table(*t); }), dbx::kErrObjectInCollection);
  EXPECT_EQ(code_of([&] { catalog_->table(std::string("нет")); }), dbx::kErrItemNotFound);
  // The table has positions 0 to 2, so 7 is out of range and raises the same code as an unknown
  // name.
  EXPECT_EQ(code_of([&] { t->column(7L); }), dbx::kErrItemNotFound);
  // Texts are held to their size.
  exec("INSERT INTO Шкафы (id, name) VALUES (1, 'Короткий')");
  // The text has 23 characters against the field's 20; the 8 characters of the first insert fit.
  EXPECT_EQ(code_of([&] { exec("INSERT INTO Шкафы (id, name) VALUES (2, 'Очень длинное имя шкафа')"); }),
            dbx::kDbDataOverflow);
}

// Each case gives the type and size asked for, the type text SQLite should store, and what the
// model should read back. Some do not return as given: adWChar comes back as adVarWChar, and a
// text of size 0 as 255.
TEST_F(CatalogTest, TypesAreStoredAsJetNamesAndUnknownTypesRefused) {
  struct Case {
    int type;
    long size;
    const char* declared;
    int read_type;
    long read_size;
  } const cases[] = {
      {ado::adBoolean, 0, "BIT", ado::adBoolean, 2},
      {ado::adUnsignedTinyInt, 0, "BYTE", ado::adUnsignedTinyInt, 1},
      {ado::adSmallInt, 0, "SHORT", ado::adSmallInt, 2},
      {ado::adSingle, 0, "SINGLE", ado::adSingle, 4},
      {ado::adDouble, 0, "DOUBLE", ado::adDouble, 8},
      {ado::adDate, 0, "DATETIME", ado::adDate, 8},
      {ado::adGUID, 0, "GUID", ado::adGUID, 16},
      {ado::adVarWChar, 0, "TEXT(255)", ado::adVarWChar, 255},
      {ado::adWChar, 10, "TEXT(10)", ado::adVarWChar, 10},
      {ado::adLongVarWChar, 0, "MEMO TEXT", ado::adLongVarWChar, 0},
      {ado::adVarBinary, 50, "BINARY(50)", ado::adVarBinary, 50},
      {ado::adLongVarBinary, 0, "LONGBINARY", ado::adLongVarBinary, 0},
  };
  Ref<Table> t = make_ref<Table>();
  t->set_name("types");
  // Names the columns c0, c1 and so on by position, which the insert and the c0 query below depend
  // on.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    t->append_column(*column(("c" + std::to_string(i)).c_str(), cases[i].type, cases[i].size));
  catalog_->append_table(*t);
  // The list is written out in the order of cases and is not built from the declared field, so a
  // new case must be added here too.
  EXPECT_EQ(values("SELECT type FROM pragma_table_info('types')"),
            "BIT,BYTE,SHORT,SINGLE,DOUBLE,DATETIME,GUID,TEXT(255),TEXT(10),MEMO TEXT,BINARY(50),LONGBINARY");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Ref<Column> c = t->column(static_cast<long>(i));
    EXPECT_EQ(c->type(), cases[i].read_type) << cases[i].declared;
    // A read_size of 0, as for the memo and long binary cases, switches the size check off.
    if (cases[i].read_size) {
      EXPECT_EQ(c->defined_size(), cases[i].read_size) << cases[i].declared;
    }
  }
  // A boolean is never null and defaults to false.
  exec("INSERT INTO types (c1) VALUES (1)");
  // The row gave only c1, and c0 was asked for as nullable, yet it holds 0 and not null.
  EXPECT_EQ(values("SELECT c0 FROM types"), "0");

  Ref<Table> bad = make_ref<Table>();
  bad->set_name("bad");
  // A fresh table accepts the unsupported type; the refusal comes only when append_table has to
  // turn it into a stored type.
  bad->append_column("v", ado::adVariant, 0);
  EXPECT_EQ(code_of([&] { catalog_->append_table(*bad); }), dbx::kErrInvalidArgument);
  // This table is attached, so the size is checked at once: 300 is over the 255 a text field may
  // have.
  EXPECT_EQ(code_of([&] { t->append_column("big", ado::adVarWChar, 300); }), dbx::kErrInvalidArgument);
  EXPECT_EQ(catalog_->table_count(), 1);
}

// SQLite keeps index names unique across the whole database, while here each table may have its
// own "ID". The stored name therefore carries the table's name, as in "Полки.ID", and the model
// shows it without that prefix.
TEST_F(CatalogTest, IndexNamesBelongToTheirTableAndFollowARename) {
  append_cabinets();
  exec("CREATE TABLE Полки (id LONG, shelf TEXT(10))");
  exec("CREATE INDEX ID ON Полки (shelf)");
  Ref<Table> shelves = catalog_->table(std::string("Полки"));
  EXPECT_EQ(index_names(*shelves), "ID");
  Ref<Index> ix = make_ref<Index>();
  ix->set_name("byId");
  ix->set_unique(true);
  ix->append_column("id", ado::adInteger, 0);
  shelves->append_index(*ix);
  EXPECT_TRUE(ix->attached());
  // Once attached, an index keeps its name; a new one needs the index dropped and made again.
  EXPECT_EQ(code_of([&] { ix->set_name("other"); }), dbx::kErrIllegalOperation);
  // "sql IS NOT NULL" leaves out the indexes SQLite makes by itself. Upper-case letters sort
  // before lower-case ones, so "Полки.ID" precedes "Полки.byId".
  EXPECT_EQ(values("SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"), "Полки.ID,Полки.byId,Шкафы.ID");

  Ref<Table> cabinets = catalog_->table(std::string("Шкафы"));
  // The rename must also carry the stored index names along, or the prefix would no longer match
  // and the table would lose sight of its index.
  cabinets->set_name("Шкафы2");
  EXPECT_EQ(cabinets->name(), "Шкафы2");
  EXPECT_EQ(index_names(*catalog_->table(std::string("Шкафы2"))), "PK_Шкафы,ID");
  EXPECT_EQ(values("SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
            "Полки.ID,Полки.byId,Шкафы2.ID");
  // Jet SQL drops the index of the table it names.
  exec("DROP INDEX ID ON Полки");
  // The same shelves object notices an index dropped through SQL, so its list is not a copy taken
  // at lookup.
  EXPECT_EQ(index_names(*shelves), "byId");
  shelves->delete_index(std::string("byId"));
  EXPECT_EQ(shelves->index_count(), 0);
  EXPECT_EQ(code_of([&] { shelves->delete_index(std::string("byId")); }), dbx::kErrItemNotFound);
}

// Covers both kinds of counter: one that is the primary key and is numbered by SQLite, and one
// beside the key that a trigger numbers as the largest value plus one. The two differ after a
// delete.
TEST_F(CatalogTest, CountersNumberRowsAsTheKeyAndBesideIt) {
  Ref<Table> t = make_ref<Table>();
  t->set_name("orders");
  Ref<Column> id = column("id", ado::adInteger, 0, false);
  // Gives the column its properties before it belongs to any table; without this there would be no
  // "Autoincrement" to set.
  id->set_parent_catalog(catalog_);
  id->properties().item("Autoincrement").set(plat::Variant::from_bool(true));
  t->append_column(*id);
  Ref<Column> number = column("number", ado::adInteger, 0, false);
  t->append_column(*number);
  // Set after joining and without a catalogue of its own: membership of the table is enough for
  // the column to have properties, and the table sees the change.
  number->properties().item("Autoincrement").set(plat::Variant::from_bool(true));
  t->append_column(*column("note", ado::adVarWChar, 10));
  t->append_key("PK", kKeyPrimary, "id", "", "");
  catalog_->append_table(*t);

  // The key counter is stored as INTEGER, the type SQLite requires for its own row numbering; the
  // other keeps the COUNTER name.
  EXPECT_EQ(values("SELECT type FROM pragma_table_info('orders')"), "INTEGER,COUNTER,TEXT(10)");
  for (const char* note : {"a", "b", "c"}) exec(std::string("INSERT INTO orders (note) VALUES ('") + note + "')");
  exec("DELETE FROM orders WHERE note = 'c'");
  exec("INSERT INTO orders (note) VALUES ('d')");
  // Rows a, b and c get 1/1, 2/2 and 3/3. After c is deleted, the key does not reuse 3 and gives
  // 4, while the other counter takes the largest value left, 2, plus one.
  EXPECT_EQ(values("SELECT id || '/' || number FROM orders ORDER BY id"), "1/1,2/2,4/3");
  Ref<Table> back = catalog_->table(std::string("orders"));
  for (const char* name : {"id", "number"}) {
    Ref<Column> c = back->column(std::string(name));
    // A true boolean variant reads as -1, not 1.
    EXPECT_EQ(c->properties().item("Autoincrement").get().integer(), -1) << name;
    EXPECT_EQ(c->attributes() & kColNullable, 0) << name;
  }
  EXPECT_EQ(back->column(std::string("note"))->properties().item("Autoincrement").get().integer(), 0);
  EXPECT_EQ(back->key(0L)->name(), "PK");
  // The trigger's max() has its own index, kept out of the table's list.
  const std::string counter_indexes = "SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL";
  // The index has its table and field in its name, so both renames below must rename it as well.
  EXPECT_EQ(values(counter_indexes), "orders.counter.number");
  EXPECT_EQ(index_names(*back), "PK");
  // The counter's trigger and index follow the table's and the field's names.
  back->set_name("orders2");
  exec("INSERT INTO orders2 (note) VALUES ('e')");
  // The largest number so far is 3, so a trigger that still works after the table's rename gives
  // 4.
  EXPECT_EQ(values("SELECT number FROM orders2 WHERE note = 'e'"), "4");
  back->column(std::string("number"))->set_name("num");
  exec("INSERT INTO orders2 (note) VALUES ('f')");
  // The trigger must now read and write "num"; from 4 it goes on to 5.
  EXPECT_EQ(values("SELECT num FROM orders2 WHERE note = 'f'"), "5");
  EXPECT_EQ(values(counter_indexes), "orders2.counter.num");
  EXPECT_EQ(index_names(*catalog_->table(std::string("orders2"))), "PK");
}

// Checks a foreign key in two settings: made together with its table, with cascading rules, and
// added later to a table that already has rows.
TEST_F(CatalogTest, ForeignKeyWithCascadeIsEnforced) {
  append_cabinets();
  Ref<Table> doors = make_ref<Table>();
  doors->set_name("Двери");
  doors->append_column("cabinet", ado::adInteger, 0);
  doors->append_column(*column("side", ado::adVarWChar, 5));
  Ref<Key> fk = make_ref<Key>();
  fk->set_name("ДверьШкафа");
  fk->set_related_table("Шкафы");
  fk->set_update_rule(kRuleCascade);
  fk->set_delete_rule(kRuleCascade);
  fk->append_column("cabinet", ado::adInteger, 0);
  // The column is appended to the key first, because the related column is set on the key's own
  // column object.
  fk->column(0L)->set_related_column("id");
  doors->append_key(*fk);
  catalog_->append_table(*doors);

  Ref<Key> back = catalog_->table(std::string("Двери"))->key(std::string("дверьшкафа"));
  // No type was set on fk, and it reads back as foreign.
  EXPECT_EQ(back->type(), kKeyForeign);
  EXPECT_EQ(back->related_table(), "Шкафы");
  EXPECT_EQ(back->update_rule(), kRuleCascade);
  EXPECT_EQ(back->delete_rule(), kRuleCascade);
  EXPECT_EQ(back->column(0L)->related_column(), "id");

  exec("INSERT INTO Шкафы (id, name) VALUES (1, 'a')");
  exec("INSERT INTO Двери VALUES (1, 'left')");
  // No cabinet has id 9.
  EXPECT_EQ(code_of([&] { exec("INSERT INTO Двери VALUES (9, 'x')"); }), dbx::kDbIntegrityViolation);
  exec("UPDATE Шкафы SET id = 5");
  // The door row pointed at 1 and follows the cabinet to 5; the delete below then takes the door
  // along.
  EXPECT_EQ(values("SELECT cabinet FROM Двери"), "5");
  exec("DELETE FROM Шкафы");
  EXPECT_EQ(values("SELECT count(*) FROM Двери"), "0");

  // A key added to an existing table rebuilds it; one that the rows break is refused.
  exec("INSERT INTO Шкафы (id, name) VALUES (1, 'a')");
  exec("CREATE TABLE Ручки (cabinet LONG)");
  exec("INSERT INTO Ручки VALUES (2)");
  Ref<Table> handles = catalog_->table(std::string("Ручки"));
  // The row holds 2 and the only cabinet is 1, so the rebuilt table would break the key. The
  // change is undone and no key remains.
  EXPECT_EQ(code_of([&] { handles->append_key("fk", kKeyForeign, "cabinet", "Шкафы", "id"); }),
            dbx::kDbIntegrityViolation);
  EXPECT_EQ(handles->key_count(), 0);
  exec("UPDATE Ручки SET cabinet = 1");
  // With the related column left empty, the key reads back with "id", the primary key of "Шкафы".
  handles->append_key("fk", kKeyForeign, "cabinet", "Шкафы", "");
  EXPECT_EQ(handles->key(std::string("fk"))->column(0L)->related_column(), "id");
  EXPECT_EQ(values("SELECT cabinet FROM Ручки"), "1");
  handles->delete_key(std::string("fk"));
  EXPECT_EQ(handles->key_count(), 0);
}

// Goes through changes that need the table made again and checks after them that rows, indexes and
// the objects already held still work. A rebuild inside an open transaction must be refused with
// nothing changed.
TEST_F(CatalogTest, RebuildKeepsRowsAndIndexesAndRefusesInsideATransaction) {
  append_cabinets();
  exec("INSERT INTO Шкафы (id, name, price) VALUES (1, 'a', 10)");
  exec("INSERT INTO Шкафы (id, name, price) VALUES (2, 'b', 20)");
  Ref<Table> t = catalog_->table(std::string("Шкафы"));
  Ref<Column> price = t->column(std::string("price"));
  price->set_attributes(0);  // not nullable: a rebuild
  EXPECT_EQ(price->attributes() & kColNullable, 0);
  EXPECT_EQ(values("SELECT name || price FROM Шкафы ORDER BY id"), "a10,b20");
  EXPECT_EQ(index_names(*t), "PK_Шкафы,ID");
  // The row leaves out price, which was nullable before the rebuild and is now required.
  EXPECT_EQ(code_of([&] { exec("INSERT INTO Шкафы (id, name) VALUES (3, 'c')"); }), dbx::kDbIntegrityViolation);

  // A default, a type, a new NOT NULL column: each a rebuild.
  Ref<Column> name = t->column(std::string("name"));
  name->properties().item("Default").set(dbx::text_variant("нет"));
  name->set_defined_size(40);
  EXPECT_EQ(name->defined_size(), 40);
  // The default is given as plain text and reads back as a quoted SQL literal.
  EXPECT_EQ(dbx::cp1251_of(name->properties().item("Default").get().bstr()), "'нет'");
  exec("INSERT INTO Шкафы (id, price) VALUES (3, 1)");
  EXPECT_EQ(values("SELECT name FROM Шкафы WHERE id = 3"), "нет");
  Ref<Column> added = column("serial", ado::adInteger, 0);
  added->set_parent_catalog(catalog_);
  added->properties().item("Autoincrement").set(plat::Variant::from_bool(true));
  t->append_column(*added);
  // Rows that existed before the counter was added are numbered too, here in the order of their
  // ids.
  EXPECT_EQ(values("SELECT serial FROM Шкафы ORDER BY id"), "1,2,3");
  t->append_column(*column("plain", ado::adDouble, 0));  // nullable: ALTER
  // id, name, price, serial and plain; dropping plain brings the count to the 4 checked below.
  EXPECT_EQ(t->column_count(), 5);
  t->delete_column(std::string("plain"));
  // An indexed field is refused until its index goes.
  EXPECT_EQ(code_of([&] { t->delete_column(std::string("name")); }), dbx::kErrIllegalOperation);
  EXPECT_EQ(t->column_count(), 4);
  // The index "ID" is on name, so it has to go before the field can.
  t->delete_index(std::string("ID"));
  t->delete_column(std::string("name"));
  EXPECT_EQ(index_names(*t), "PK_Шкафы");

  conn().begin_trans();
  // Making price nullable again also needs a rebuild, which the open transaction rules out; the
  // column must stay as it was after the rollback.
  EXPECT_EQ(code_of([&] { price->set_attributes(kColNullable); }), dbx::kErrInTransaction);
  conn().rollback_trans();
  EXPECT_EQ(price->attributes() & kColNullable, 0);
  EXPECT_EQ(values("SELECT count(*) FROM Шкафы"), "3");
  // Foreign key enforcement must still be on for the connection after all the rebuilds.
  EXPECT_EQ(values("PRAGMA foreign_keys"), "1");
}

// The table has one field of each kind that matters: in a foreign key, required, in a unique
// index, and a counter. Dropping the required one must leave the constraints and numbering of the
// others working.
TEST_F(CatalogTest, DroppingAFieldIsRefusedWhileAnIndexOrKeyHoldsItElseTheRebuildKeepsTheRest) {
  append_cabinets();
  Ref<Table> doors = make_ref<Table>();
  doors->set_name("Двери");
  doors->append_column("cabinet", ado::adInteger, 0);
  doors->append_column(*column("side", ado::adVarWChar, 5, false));  // required: kept by a trigger
  doors->append_column(*column("note", ado::adVarWChar, 10));
  doors->append_column(*column("serial", ado::adInteger, 0));
  doors->column(std::string("serial"))->properties().item("Autoincrement").set(plat::Variant::from_bool(true));
  Ref<Index> ix = make_ref<Index>();
  ix->set_name("note_Index");
  ix->set_unique(true);
  ix->append_column("note", ado::adVarWChar, 10);
  doors->append_index(*ix);
  catalog_->append_table(*doors);
  Ref<Table> t = catalog_->table(std::string("Двери"));
  // Added to the attached table and not to the draft, so this key itself goes through the path for
  // existing tables.
  t->append_key("fk", kKeyForeign, "cabinet", "Шкафы", "id");
  exec("INSERT INTO Шкафы (id, name) VALUES (1, 'a')");
  exec("INSERT INTO Двери (cabinet, side, note) VALUES (1, 'l', 'x')");
  exec("INSERT INTO Двери (cabinet, side, note) VALUES (1, 'r', 'y')");

  for (const char* held : {"note", "cabinet"}) {
    // "note" is held by the unique index and "cabinet" by the key. The count of 4 shows that the
    // refusal came before any change.
    EXPECT_EQ(code_of([&] { t->delete_column(std::string(held)); }), dbx::kErrIllegalOperation) << held;
    EXPECT_EQ(values("SELECT count(*) FROM pragma_table_info('Двери')"), "4") << held;
  }
  // "side" is in a trigger: SQLite's DROP COLUMN refuses, the table is made again.
  t->delete_column(std::string("side"));
  EXPECT_EQ(values("SELECT name FROM pragma_table_info('Двери')"), "cabinet,note,serial");
  // Both rows keep their own note and number, so the copy did not mix up the columns after "side"
  // was left out.
  EXPECT_EQ(values("SELECT note || serial FROM Двери ORDER BY serial"), "x1,y2");
  EXPECT_EQ(index_names(*t), "note_Index");
  EXPECT_EQ(t->key_count(), 1);
  // Repeats the note 'x', so the unique index must have survived; the next insert uses the missing
  // cabinet 7 to test the key.
  EXPECT_EQ(code_of([&] { exec("INSERT INTO Двери (cabinet, note) VALUES (1, 'x')"); }), dbx::kDbIntegrityViolation);
  EXPECT_EQ(code_of([&] { exec("INSERT INTO Двери (cabinet, note) VALUES (7, 'z')"); }), dbx::kDbIntegrityViolation);
  exec("INSERT INTO Двери (cabinet, note) VALUES (1, 'z')");
  // The largest number is 2, and the two refused inserts used none up, so the next is 3.
  EXPECT_EQ(values("SELECT serial FROM Двери WHERE note = 'z'"), "3");
}

// The flag and descriptions are kept beside the schema under table and column names. Each rename,
// rebuild and drop must therefore move or remove them, or they would be lost or turn up on a later
// object of the same name.
TEST_F(CatalogTest, HiddenFlagAndDescriptionsAreKeptAndFollowTheirNames) {
  Ref<Table> fresh = make_ref<Table>();
  fresh->set_name("Заметки");
  fresh->set_parent_catalog(catalog_);
  fresh->append_column(*column("text", ado::adVarWChar, 20));
  fresh->append_column(*column("other", ado::adVarWChar, 20));
  fresh->properties().item(kPropHiddenInAccess).set(plat::Variant::from_bool(true));
  catalog_->append_table(*fresh);
  // Looks the table up again on every call, so the answer does not come from an object that
  // already held the value.
  auto hidden = [&](const char* table) {
    return catalog_->table(std::string(table))->properties().item(kPropHiddenInAccess).get().integer() != 0;
  };
  auto description = [&](const char* table, const char* col) {
    return dbx::cp1251_of(catalog_->table(std::string(table))->column(std::string(col))->properties().item("Description").get().bstr());
  };
  EXPECT_TRUE(hidden("заметки"));
  Ref<Table> t = catalog_->table(std::string("Заметки"));
  // The upper-case "TEXT" must reach the column "text"; the description is then read by its real
  // name.
  t->column(std::string("TEXT"))->properties().item("Description").set(dbx::text_variant("текст"));
  Ref<Column> added = column("note", ado::adInteger, 0);
  added->set_parent_catalog(catalog_);
  added->properties().item("Description").set(dbx::text_variant("новое"));  // given before it joins
  t->append_column(*added);
  EXPECT_EQ(description("Заметки", "text"), "текст");
  EXPECT_EQ(description("Заметки", "note"), "новое");
  EXPECT_EQ(description("Заметки", "other"), "");

  // A rename of the table or the column, and a rebuild, keep them; a dropped column's goes.
  t->set_name("Записи");
  Ref<Table> renamed = catalog_->table(std::string("Записи"));
  renamed->column(std::string("text"))->set_name("body");
  renamed->column(std::string("other"))->set_attributes(0);  // a rebuild
  EXPECT_TRUE(hidden("Записи"));
  EXPECT_EQ(description("Записи", "body"), "текст");
  renamed->delete_column(std::string("note"));
  // Same name as the column just dropped; an empty description proves that the old "новое" was
  // removed with it.
  renamed->append_column(*column("note", ado::adInteger, 0));
  EXPECT_EQ(description("Записи", "note"), "");
  renamed->properties().item(kPropHiddenInAccess).set(plat::Variant::from_bool(false));
  EXPECT_FALSE(hidden("Записи"));
  // A dropped table leaves nothing behind for a new one of its name.
  renamed->properties().item(kPropHiddenInAccess).set(plat::Variant::from_bool(true));
  catalog_->delete_table(std::string("Записи"));
  exec("CREATE TABLE Записи (body TEXT(5))");
  EXPECT_FALSE(hidden("Записи"));
  // The dropped table's "body" had the description "текст", so an empty text here means that
  // column data went as well.
  EXPECT_EQ(description("Записи", "body"), "");
}

// A description given to a column of a table not yet in the database goes in with the table.
TEST_F(CatalogTest, DescriptionsOfAFreshTablesColumnsGoInWithTheTable) {
  Ref<Table> fresh = make_ref<Table>();
  fresh->set_name("Детали");
  fresh->set_parent_catalog(catalog_);
  Ref<Column> a = column("a", ado::adInteger, 0);
  // The draft table has the catalogue, but the column is not in it yet and needs its own before
  // the description can be set.
  a->set_parent_catalog(catalog_);
  a->properties().item("Description").set(dbx::text_variant("номер"));
  fresh->append_column(*a);
  fresh->append_column(*column("b", ado::adVarWChar, 20));
  catalog_->append_table(*fresh);
  auto description = [&](const char* col) {
    return dbx::cp1251_of(catalog_->table(std::string("Детали"))->column(std::string(col))->properties().item("Description").get().bstr());
  };
  EXPECT_EQ(description("a"), "номер");
  EXPECT_EQ(description("b"), "");
}

// Adds a primary key to a table with rows, first while they break it and then after they are
// corrected. Finally drops the key and checks that the rows stay.
TEST_F(CatalogTest, PrimaryKeyAddedAndDroppedOnAnExistingTable) {
  exec("CREATE TABLE t (a LONG NOT NULL, b TEXT(5))");
  exec("INSERT INTO t VALUES (1, 'x')");
  exec("INSERT INTO t VALUES (1, 'y')");
  Ref<Table> t = catalog_->table(std::string("t"));
  Ref<Index> pk = make_ref<Index>();
  pk->set_name("Ключ");
  pk->set_primary_key(true);
  pk->append_column("a", ado::adInteger, 0);
  EXPECT_EQ(code_of([&] { t->append_index(*pk); }), dbx::kDbIntegrityViolation);  // duplicate values
  // The failed append must leave pk free, because the same object is appended again below.
  EXPECT_FALSE(pk->attached());
  EXPECT_EQ(values("SELECT count(*) FROM t"), "2");
  // Turns the values 1, 1 into 1, 2, so the key can now be built.
  exec("UPDATE t SET a = 2 WHERE b = 'y'");
  t->append_index(*pk);
  EXPECT_TRUE(t->index(std::string("Ключ"))->primary_key());
  EXPECT_EQ(t->key(0L)->name(), "Ключ");
  Ref<Index> second = make_ref<Index>();
  second->set_name("other");
  second->set_primary_key(true);
  second->append_column("b", ado::adVarWChar, 5);
  // "b" has no duplicates, so the refusal is about the table already having a primary key, and it
  // uses the code for a taken name.
  EXPECT_EQ(code_of([&] { t->append_index(*second); }), dbx::kErrObjectInCollection);
  t->delete_key(std::string("Ключ"));
  // A primary key and its index are one thing: deleting the key empties the index list too.
  EXPECT_EQ(t->index_count(), 0);
  EXPECT_EQ(values("SELECT count(*) FROM t"), "2");
}

// The reverse direction of the type test: the table is written in Jet SQL and read through the
// model, so both must agree on types, nullability and counters.
TEST_F(CatalogTest, JetSqlTableReadsBack) {
  exec("CREATE TABLE Детали (id COUNTER, code TEXT(8) NOT NULL, qty SHORT, memo MEMO, done YESNO, amount DECIMAL(10,2))");
  exec("CREATE UNIQUE INDEX Код ON Детали (code DESC)");
  Ref<Table> t = catalog_->table(std::string("Детали"));
  struct Expect {
    const char* name;
    int type;
    bool nullable;
    bool autoincrement;
  } const expect[] = {{"id", ado::adInteger, false, true},      {"code", ado::adVarWChar, false, false},
                      {"qty", ado::adSmallInt, true, false},    {"memo", ado::adLongVarWChar, true, false},
                      {"done", ado::adBoolean, false, false},   {"amount", ado::adNumeric, true, false}};
  ASSERT_EQ(t->column_count(), 6);
  for (long i = 0; i < 6; ++i) {
    Ref<Column> c = t->column(i);
    EXPECT_EQ(c->name(), expect[i].name);
    EXPECT_EQ(c->type(), expect[i].type) << expect[i].name;
    EXPECT_EQ((c->attributes() & kColNullable) != 0, expect[i].nullable) << expect[i].name;
    EXPECT_EQ(c->properties().item("Autoincrement").get().integer() != 0, expect[i].autoincrement) << expect[i].name;
  }
  // The SQL names no primary key, yet the COUNTER field becomes one under the default name and
  // comes first in the list.
  EXPECT_EQ(index_names(*t), std::string(kDefaultPrimaryKeyName) + ",Код");
  EXPECT_TRUE(t->index(std::string("Код"))->unique());
  EXPECT_EQ(t->index(std::string("Код"))->properties().item("Unique").get().integer(), -1);
}

// Fixes the defaults of unattached objects, the positions of the properties, and how a table
// without fields behaves before and after it is appended.
TEST_F(CatalogTest, FreshElementsAndProperties) {
  Ref<Column> c = make_ref<Column>();
  EXPECT_EQ(c->type(), ado::adVarWChar);
  EXPECT_EQ(c->attributes() & kColNullable, 0);
  EXPECT_EQ(c->properties().count(), 0);  // no catalogue, no table
  c->set_parent_catalog(catalog_);
  EXPECT_EQ(c->properties().item(0L).name, "Autoincrement");
  EXPECT_EQ(c->properties().item("Jet OLEDB:Allow Zero Length").type, ado::adBoolean);

  Ref<Table> t = make_ref<Table>();
  EXPECT_EQ(t->properties().count(), 0);
  t->set_parent_catalog(catalog_);
  const dbx::Properties p = t->properties();
  // The wrapper's CreateLink sets these four by position, so a change in their order would write
  // its values into the wrong properties.
  EXPECT_EQ(p.item(kPropRemoteTableName).name, "Jet OLEDB:Remote Table Name");
  EXPECT_EQ(p.item(kPropLinkProvider).name, "Jet OLEDB:Link Provider String");
  EXPECT_EQ(p.item(kPropLinkDatasource).name, "Jet OLEDB:Link Datasource");
  EXPECT_EQ(p.item(kPropCreateLink).name, "Jet OLEDB:Create Link");
  EXPECT_TRUE(t->date_created().is_null());

  // A fresh table keeps its own collection until appended.
  t->set_name("f");
  t->append_column("a", ado::adInteger, 0);
  // The draft table already compares names without regard to case, before any database is
  // involved.
  EXPECT_EQ(code_of([&] { t->append_column("A", ado::adInteger, 0); }), dbx::kErrObjectInCollection);
  t->delete_column(std::string("a"));
  EXPECT_EQ(t->column_count(), 0);
  // A table without fields can be made; its first field replaces SQLite's stand-in column.
  catalog_->append_table(*t);
  EXPECT_EQ(t->column_count(), 0);
  // SQLite cannot hold a table without columns, so one exists in the file while the model reports
  // 0.
  EXPECT_EQ(values("SELECT count(*) FROM pragma_table_info('f')"), "1");
  t->append_column("b", ado::adVarWChar, 10);
  EXPECT_EQ(t->column_count(), 1);
  EXPECT_EQ(values("SELECT name FROM pragma_table_info('f')"), "b");
}

// Links a table of a second file, reads through it, and checks how the catalogue and the schema
// rowsets list it beside a local table. Finally deletes both, one by name and one by position.
TEST_F(CatalogTest, LinkedTablesAreListedAndDropped) {
  const std::string source = folder_.str() + "source.db";
  {
    // The inner scope drops this reference to the source catalogue before the link to its file is
    // made.
    Ref<Catalog> other = make_ref<Catalog>();
    other->create(kJetProvider + source);
    other->active_connection()->execute("CREATE TABLE Items (id LONG)", ado::adCmdText);
    other->active_connection()->execute("INSERT INTO Items VALUES (7)", ado::adCmdText);
  }
  append_cabinets();
  Ref<Table> link = make_ref<Table>();
  link->set_name("Внешние");
  link->set_parent_catalog(catalog_);
  dbx::Properties p = link->properties();
  // The create flag is set last here and first in the wrapper's CreateLink. Either order works,
  // because nothing is linked before append_table.
  p.set(p.item(kPropLinkDatasource), dbx::text_variant(source));
  p.set(p.item(kPropRemoteTableName), dbx::text_variant("Items"));
  p.set(p.item(kPropCreateLink), plat::Variant::from_bool(true));
  catalog_->append_table(*link);
  EXPECT_EQ(link->type(), "LINK");
  EXPECT_EQ(catalog_->table_count(), 2);
  // The link was added after "Шкафы" but comes first, so positions follow the names and not the
  // order of creation.
  EXPECT_EQ(catalog_->table(0L)->name(), "Внешние");
  EXPECT_EQ(catalog_->table(1L)->name(), "Шкафы");
  EXPECT_EQ(dbx::cp1251_of(link->properties().item(kPropRemoteTableName).get().bstr()), "Items");
  EXPECT_EQ(values("SELECT id FROM Внешние"), "7");
  // Its columns are the remote table's; its structure is changed only there.
  EXPECT_EQ(link->column_count(), 1);
  EXPECT_EQ(link->column(0L)->name(), "id");
  EXPECT_EQ(code_of([&] { link->append_column("x", ado::adInteger, 0); }), dbx::kErrIllegalOperation);
  // The schema rowsets: metadata tables are system tables, links are links, the key keeps its name.
  std::string rowset;
  for (int schema : {dbx::kSchemaTables, dbx::kSchemaPrimaryKeys}) {
    dbx::Statement st = dbx::schema_statement(conn(), schema, "");
    // Positions count from 0: column 2 is the table's name in both rowsets, column 3 its type in
    // the tables rowset, and column 7 the key's name in the primary keys rowset.
    const int name_col = schema == dbx::kSchemaTables ? 3 : 7;
    while (sqlite3_step(st.get()) == SQLITE_ROW)
      rowset += plat::utf8_to_cp1251(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2))) + ":" +
                reinterpret_cast<const char*>(sqlite3_column_text(st.get(), name_col)) + ";";
  }
  // The loop converts only the table name to cp1251, so the key's name is expected in UTF-8. The
  // two MSys tables appear here although table_count() above gave 2.
  EXPECT_EQ(rowset, "Внешние:LINK;MSysDbxKeys:SYSTEM TABLE;MSysDbxLinks:SYSTEM TABLE;Шкафы:TABLE;Шкафы:" +
                        plat::cp1251_to_utf8("PK_Шкафы") + ";");
  catalog_->delete_table(std::string("внешние"));
  EXPECT_EQ(catalog_->table_count(), 1);
  // With the link gone, "Шкафы" has moved from position 1 to 0.
  catalog_->delete_table(0L);
  EXPECT_EQ(catalog_->table_count(), 0);
}

}  // namespace
