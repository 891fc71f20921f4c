// The flat catalogue functions through libDabrix.so's exports; what they made
// is read back through the library's schema model on a connection of its own.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dabrix/dabrix_flat.h"
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/tests/support/loaded_library.h"
#include "platform/libraries/boundary.h"
#include "testing/temp_folder.h"

namespace {

using namespace dabrix_test;
namespace cat = dbx::cat;
using dbx::Ref;

// A lookup by name carries no signature, so F is the caller's word for it and must be the type
// that dabrix_flat.h gives for that export.
template <class F>
F vcr(const char* name) {
  return dabrix_export<F>(name);
}

// The files of a folder by name.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
  // The names are sorted because a directory is listed in no fixed order. Comparing the whole list
  // also shows temporary files that were left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A database's schema as the library's model reads it.
class Schema {
 public:
  // The connection is separate from the one the flat functions work on, so a Schema shows what has
  // reached the file. The tests make a new one after a change and not keep an old one.
  explicit Schema(const std::string& path) {
    connection_ = dbx::make_ref<dbx::Connection>();
    connection_->open(jet_connection(path), {}, {});
    catalog_ = dbx::make_ref<cat::Catalog>();
    catalog_->set_active_connection(connection_);
  }
  cat::Catalog& operator*() const { return *catalog_; }
  cat::Catalog* operator->() const { return catalog_.get(); }
  Ref<cat::Table> table(const std::string& name) const { return catalog_->table(name); }
  // The names of the tables that are neither system tables nor links.
  std::vector<std::string> tables() const {
    std::vector<std::string> names;
    for (long i = 0; i < catalog_->table_count(); ++i) {
      const Ref<cat::Table> t = catalog_->table(i);
      if (t->type() == "TABLE") names.push_back(t->name());
    }
    return names;
  }

 private:
  // Declared before the catalogue that works through it, and so released after it.
  Ref<dbx::Connection> connection_;
  Ref<cat::Catalog> catalog_;
};

// The property is read as a number, and anything but 0 counts as true.
bool autoincrement(cat::Column& column) {
  const dbx::Properties p = column.properties();
  return p.item("Autoincrement").get().integer() != 0;
}

// Orders (OrderId counter, the primary key; Name, a nullable text) and Lines
// (LineId counter, the primary key; OrderId, indexed; Qty, a required double).
const DbFieldDesc kOrders[] = {
    {"OrderId", ado::adInteger, 1, 0, 0, -1, 1, 1},
    {"Name", ado::adVarWChar, 0, 50, 0, 1, 0, 0},
};
// A row gives name, type, autoincrement, size, a further word, index mode, required and primary
// key. Index mode -1 asks for a unique index, 0 for a plain one and 1 for none. OrderId is
// required with mode 0, so it gets a plain index; Qty has mode 1 and gets none.
const DbFieldDesc kLines[] = {
    {"LineId", ado::adInteger, 1, 0, 0, -1, 1, 1},
    {"OrderId", ado::adInteger, 0, 0, 0, 0, 1, 0},
    {"Qty", ado::adDouble, 0, 0, 0, 1, 1, 0},
};
// The number after a table's name is the length of its field array. It is written by hand and must
// change with the array.
const DbTableDesc kTables[] = {{"Orders", 2, kOrders}, {"Lines", 3, kLines}};
// Parent table, child table, the field that joins them and its type. It becomes a foreign key of
// Lines.
const DbRelationDesc kRelation = {"Orders", "Lines", "OrderId", ado::adInteger};

class FlatCatalogTest : public ::testing::Test {
 protected:
  // The headless user interface is shared by the tests, so boxes, answers and file choices left by
  // an earlier one are cleared before the test counts its own.
  void SetUp() override {
    ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
    plat::headless_ui().reset_record();
    plat::headless_ui().clear_answers();
    plat::headless_ui().clear_file_choices();
    plat::headless_ui().set_echo_to_stderr(false);
  }
  // The library keeps the opened catalogue between calls. Closing it here keeps it out of the next
  // test and lets go of the file before folder_ is destroyed.
  void TearDown() override { close(); }

  // The name is joined on directly, so the folder's text has to end with a separator.
  std::string path(const char* name) const { return folder_.str() + name; }
  // Orders and Lines, related or not.
  int make_orders(const std::string& file, bool related = true) {
    // The relation count stays 1 in both cases; a null array is what leaves the relation out.
    const DbTreeDesc tree = {file.c_str(), 2, kTables, 1, related ? &kRelation : nullptr};
    return vcr<VCR_TreeFn>("VCR_Tree")(&tree);
  }
  // Gives 1 on success and 0 on failure. No handle comes back: the structure functions called
  // afterwards work on whatever catalogue this opened.
  static int open(const std::string& file) { return vcr<VCR_OpenFn>("VCR_Open")(file.c_str()); }
  static int close() { return vcr<VCR_VoidFn>("VCR_Close")(); }
  static int field_count(const char* table) { return vcr<VCR_NameFn>("VCR_GetFieldCount")(table); }
  // The arguments follow the order of a DbFieldDesc row without its fifth word.
  static int add_field(const char* table, const char* field, int type, int autoinc, int size, int index_mode,
                       int required, int primary_key) {
    return vcr<VCR_AddFieldFn>("VCR_AddField")(table, field, type, autoinc, size, index_mode, required, primary_key);
  }

  static const std::vector<std::string>& reports() { return ReportCapture::reports(); }

  ordel_test::TempFolder folder_{"dabrix_vcr"};
  ReportCapture capture_;
};

TEST_F(FlatCatalogTest, TreeMakesRelatedTablesWithTheirIndexesAndKey) {
  const std::string file = path("orders.mdb");
  ASSERT_EQ(make_orders(file), 1);
  EXPECT_TRUE(reports().empty());
  // The new database must be alone in the folder, with no journal or temporary file beside it.
  EXPECT_EQ(files_in(folder_.path()), std::vector<std::string>{"orders.mdb"});

  const Schema schema(file);
  // The model lists tables by name, so Lines comes first although Orders was made first.
  EXPECT_EQ(schema.tables(), (std::vector<std::string>{"Lines", "Orders"}));
  const Ref<cat::Table> orders = schema.table("Orders");
  ASSERT_EQ(orders->column_count(), 2);
  EXPECT_TRUE(autoincrement(*orders->column(std::string("OrderId"))));
  EXPECT_TRUE(orders->column(std::string("Name"))->attributes() & cat::kColNullable);
  EXPECT_EQ(orders->column(std::string("Name"))->defined_size(), 50);
  // OrderId asks for a unique index and is the primary key as well, yet one index serves both.
  // VCR_Tree names it after the field.
  ASSERT_EQ(orders->index_count(), 1);
  const Ref<cat::Index> pk = orders->index(0L);
  EXPECT_EQ(pk->name(), "OrderId");
  EXPECT_TRUE(pk->primary_key());
  EXPECT_TRUE(pk->unique());

  const Ref<cat::Table> lines = schema.table("Lines");
  EXPECT_FALSE(lines->column(std::string("Qty"))->attributes() & cat::kColNullable);
  // Each table has an index named "OrderId": the names are per table.
  const Ref<cat::Index> by_order = lines->index(std::string("OrderId"));
  EXPECT_FALSE(by_order->primary_key());
  EXPECT_FALSE(by_order->unique());
  // The key belongs to the child table and its name is the two table names joined, parent first:
  // Orders + Lines.
  const Ref<cat::Key> key = lines->key(std::string("OrdersLines"));
  EXPECT_EQ(key->type(), cat::kKeyForeign);
  EXPECT_EQ(key->related_table(), "Orders");
  // A changed OrderId in Orders is carried on to the rows of Lines.
  EXPECT_EQ(key->update_rule(), cat::kRuleCascade);
  ASSERT_EQ(key->column_count(), 1);
  EXPECT_EQ(key->column(0L)->name(), "OrderId");
  EXPECT_EQ(key->column(0L)->related_column(), "OrderId");
}

TEST_F(FlatCatalogTest, TreeWithoutRelationArrayMakesNoKeysWhateverTheCount) {
  const std::string file = path("plain.mdb");
  // The count says 5 while the array is null, so the null has to be tested before the count is
  // used.
  const DbTreeDesc tree = {file.c_str(), 2, kTables, 5, nullptr};
  ASSERT_EQ(vcr<VCR_TreeFn>("VCR_Tree")(&tree), 1);
  const Schema schema(file);
  EXPECT_EQ(schema.table("Lines")->key_count(), 1);  // its primary key only
}

TEST_F(FlatCatalogTest, TreeReplacesAFileOnlyWhenTheWholeDescriptionWentIn) {
  const std::string file = path("orders.mdb");
  // A file that is no database stands in the way at first. A description that goes in whole
  // replaces it, whatever it held.
  std::ofstream(file) << "not a database";
  ASSERT_EQ(make_orders(file), 1);
  EXPECT_EQ(Schema(file).tables().size(), 2u);
  // The bytes of the good database, against which each failing description below is checked.
  const std::string before = ordel_test::file_bytes(file);

  // The same table twice: the second append fails; a relation to a table that
  // is not there fails at the key.
  const DbTableDesc twice[] = {{"T", 2, kOrders}, {"t", 2, kOrders}};
  const DbRelationDesc dangling = {"Orders", "Missing", "OrderId", ado::adInteger};
  // Both fields are marked as the primary key, each asking for one of its own. The table itself
  // can be made, so the failure carries the index code and not the table code.
  const DbFieldDesc bad_pk[] = {{"A", ado::adVarWChar, 0, 10, 0, 0, 1, 1}, {"B", ado::adVarWChar, 0, 10, 0, 0, 1, 1}};
  const DbTableDesc two_keys[] = {{"T", 2, bad_pk}};
  struct Case {
    DbTreeDesc tree;
    int result;
  } cases[] = {
      {{file.c_str(), 2, twice, 0, nullptr}, VCR_NO_TABLE},
      {{file.c_str(), 2, kTables, 1, &dangling}, VCR_RELATION_FAILED},
      {{file.c_str(), 1, two_keys, 0, nullptr}, VCR_INDEX_FAILED},
  };
  for (const Case& c : cases) {
    // Besides the code, the old file must keep its exact bytes and no half-made file may stay in
    // the folder.
    EXPECT_EQ(vcr<VCR_TreeFn>("VCR_Tree")(&c.tree), c.result) << c.result;
    EXPECT_EQ(ordel_test::file_bytes(file), before);
    EXPECT_EQ(files_in(folder_.path()), std::vector<std::string>{"orders.mdb"});
  }
  EXPECT_TRUE(reports().empty());  // steps with a code of their own fail quietly

  // A folder that does not exist: no file can be made there.
  const std::string nowhere = path("none/orders.mdb");
  const DbTreeDesc lost = {nowhere.c_str(), 2, kTables, 0, nullptr};
  EXPECT_EQ(vcr<VCR_TreeFn>("VCR_Tree")(&lost), VCR_NO_TABLE);
  // The code is the same as for the repeated table above, but here the failure is also reported,
  // so the code alone does not tell the two apart.
  EXPECT_EQ(reports().size(), 1u);
}

// A fault while the new database is written: the target stays as it was, the
// temporary file goes, and the same description goes in once the fault is gone.
TEST_F(FlatCatalogTest, TreeThatFailsMidWayLeavesTheFileAsItWas) {
  const std::string file = path("orders.mdb");
  // The first file is made without the relation, so the success at the end can be told from this
  // one by the extra key in Lines.
  ASSERT_EQ(make_orders(file, false), 1);
  const std::string before = ordel_test::file_bytes(file);
  const struct {
    const char* point;
    HRESULT code;
    // How many times the point is passed before the fault strikes: 0 fails the first pass and 1
    // lets one go by.
    int skip;
    int result;
    bool reported;  // a failure without a code of its own is reported
  } cases[] = {
      {"dabrix.step", dbx::kErrDiskFull, 1, VCR_NO_TABLE, false},  // after one statement went in
      {"dabrix.step", E_OUTOFMEMORY, 0, VCR_NO_TABLE, false},
      {"dabrix.tree.write", dbx::kErrDiskFull, 0, VCR_NO_TABLE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    // Cleared in each pass so that the count below belongs to this case alone.
    ReportCapture::reports().clear();
    plat::fault_arm(c.point, c.code, c.skip);
    EXPECT_EQ(make_orders(file), c.result);
    // The armed fault must have struck. If it were still pending, the failure would have come from
    // something else.
    EXPECT_FALSE(plat::fault_pending());
    plat::fault_clear();
    EXPECT_EQ(ordel_test::file_bytes(file), before);
    EXPECT_EQ(files_in(folder_.path()), std::vector<std::string>{"orders.mdb"});
    ASSERT_EQ(reports().size(), c.reported ? 1u : 0u);
    if (c.reported) {
      // The report ends with a line naming the function and its argument, here the path of the
      // file.
      EXPECT_TRUE(reports()[0].ends_with("\n\tVCR_Tree(" + file + ")")) << reports()[0];
    }
  }
  ASSERT_EQ(make_orders(file), 1);
  EXPECT_EQ(Schema(file).tables().size(), 2u);
  EXPECT_EQ(Schema(file).table("Lines")->key_count(), 2);  // the primary key and the relation
}

TEST_F(FlatCatalogTest, StructureFunctionsNeedAnOpenCatalogue) {
  const std::string junk = path("junk.mdb");
  std::ofstream(junk) << "this is not a database at all, not even close to one";
  const std::string junk_before = ordel_test::file_bytes(junk);
  // The empty name stands for no open at all and comes first, before any call to VCR_Open in this
  // test. The other two are a missing file and a file that is no database.
  const std::string opens[] = {"", path("missing.mdb"), junk};
  for (const std::string& file : opens) {
    if (!file.empty()) {
      EXPECT_EQ(open(file), 0) << file;
    }
    EXPECT_EQ(vcr<VCR_NameFn>("VCR_AddTable")("T"), VCR_NO_CATALOG) << file;
    EXPECT_EQ(vcr<VCR_AddLinkFn>("VCR_AddLink")(junk.c_str(), "T"), VCR_NO_CATALOG);
    EXPECT_EQ(vcr<VCR_NameFn>("VCR_DelTable")("T"), VCR_NO_CATALOG);
    EXPECT_EQ(field_count("T"), VCR_NO_CATALOG);
    EXPECT_EQ(vcr<VCR_DelFieldFn>("VCR_DelField")("T", "F"), VCR_NO_CATALOG);
    // VCR_AddField answers with a plain 0 here, where the other functions give VCR_NO_CATALOG.
    EXPECT_EQ(add_field("T", "F", ado::adInteger, 0, 0, 1, 0, 0), 0);
  }
  // The failed opens may neither change the junk file nor create the missing one.
  EXPECT_EQ(ordel_test::file_bytes(junk), junk_before);
  EXPECT_FALSE(std::filesystem::exists(path("missing.mdb")));
  // A failed open also drops the catalogue that was open before it.
  const std::string file = path("orders.mdb");
  ASSERT_EQ(make_orders(file), 1);
  ASSERT_EQ(open(file), 1);
  // Shows that the catalogue really was open, so that the loss after the failed open means
  // something.
  EXPECT_EQ(field_count("Orders"), 2);
  EXPECT_EQ(open(path("missing.mdb")), 0);
  EXPECT_EQ(field_count("Orders"), VCR_NO_CATALOG);
}

TEST_F(FlatCatalogTest, TablesAndFieldsAreAddedCountedAndDeleted) {
  const std::string file = path("orders.mdb");
  const DbFieldDesc spare[] = {{"Spare", ado::adVarWChar, 0, 100, 0, 1, 1, 0}};
  const DbTableDesc tables[] = {{"Orders", 2, kOrders}, {"Lines", 3, kLines}, {"Parts", 1, spare}};
  const DbTreeDesc tree = {file.c_str(), 3, tables, 0, nullptr};
  ASSERT_EQ(vcr<VCR_TreeFn>("VCR_Tree")(&tree), 1);
  ASSERT_EQ(open(file), 1);
  const auto add_table = vcr<VCR_NameFn>("VCR_AddTable");
  const auto del_table = vcr<VCR_NameFn>("VCR_DelTable");
  const auto del_field = vcr<VCR_DelFieldFn>("VCR_DelField");

  // The table was made as "Parts", so the name counts as taken in other letter case too.
  EXPECT_EQ(add_table("parts"), VCR_ADD_TABLE_FAILED);  // the name is taken
  // A table made empty and given its fields one by one, as record files are made.
  EXPECT_EQ(add_table("Notes"), 1);
  // An existing table without fields gives 0, which is a count and not an error.
  EXPECT_EQ(field_count("Notes"), 0);
  EXPECT_EQ(add_field("Notes", "Id", ado::adInteger, 1, 0, -1, 1, 1), 1);
  EXPECT_EQ(add_field("Notes", "Text", ado::adVarWChar, 0, 50, 1, 0, 0), 1);
  EXPECT_EQ(field_count("Notes"), 2);
  EXPECT_EQ(field_count("LINES"), 3);
  EXPECT_EQ(field_count("Parts"), 1);
  // Parts starts with Spare alone. The six calls that succeed, Id to Done, bring it to 7 fields,
  // and the two refused ones add nothing.
  EXPECT_EQ(add_field("Parts", "Id", ado::adInteger, 1, 0, -1, 1, 1), 1);
  EXPECT_EQ(add_field("Parts", "Code", ado::adVarWChar, 0, 20, 0, 1, 0), 1);
  EXPECT_EQ(add_field("Parts", "Serial", ado::adInteger, 0, 0, -1, 1, 0), 1);
  EXPECT_EQ(add_field("Parts", "Note", ado::adVarWChar, 0, 100, 0, 0, 0), 1);   // nullable: no index
  EXPECT_EQ(add_field("Parts", "Other", ado::adVarWChar, 0, 100, 1, 1, 0), 1);  // index mode 1: none
  EXPECT_EQ(add_field("Parts", "Done", ado::adBoolean, 0, 0, 1, 0, 0), 1);
  EXPECT_EQ(add_field("Nowhere", "X", ado::adInteger, 0, 0, 1, 0, 0), 0);
  EXPECT_EQ(add_field("Parts", "Code", ado::adInteger, 0, 0, 1, 0, 0), 0);  // the name is taken
  EXPECT_EQ(field_count("Parts"), 7);
  {
    // The schema lives in a block of its own so that its connection is closed before the deletions
    // below change the file.
    const Schema schema(file);
    const Ref<cat::Table> parts = schema.table("Parts");
    EXPECT_TRUE(autoincrement(*parts->column(std::string("Id"))));
    EXPECT_FALSE(parts->column(std::string("Code"))->attributes() & cat::kColNullable);
    EXPECT_TRUE(parts->column(std::string("Note"))->attributes() & cat::kColNullable);
    // A boolean gets no "Nullable" and stays required, as booleans are.
    EXPECT_FALSE(parts->column(std::string("Done"))->attributes() & cat::kColNullable);
    struct Expected {
      // VCR_AddField names an index after the field with "_Index" added, unlike VCR_Tree, which
      // uses the field's name as it is.
      const char* name;
      bool primary, unique;
    } indexes[] = {{"Id_Index", true, true}, {"Code_Index", false, false}, {"Serial_Index", false, true}};
    // Six fields were added but three got an index. Note asked for one and is nullable, while
    // Other and Done have index mode 1.
    EXPECT_EQ(parts->index_count(), 3);
    for (const Expected& e : indexes) {
      const Ref<cat::Index> index = parts->index(std::string(e.name));
      EXPECT_EQ(index->primary_key(), e.primary) << e.name;
      EXPECT_EQ(index->unique(), e.unique) << e.name;
    }
  }

  EXPECT_EQ(del_field("Parts", "Spare"), 1);
  EXPECT_EQ(field_count("Parts"), 6);
  // Taken as a starting point because the refused calls above may have reported too; each of the
  // two failures below must add one report.
  const std::size_t reported = reports().size();
  EXPECT_EQ(del_field("Parts", "Spare"), VCR_DEL_FIELD_FAILED);
  EXPECT_EQ(del_field("Nowhere", "Id"), VCR_DEL_FIELD_FAILED);
  EXPECT_EQ(reports().size(), reported + 2);

  EXPECT_EQ(del_table("Parts"), 1);
  EXPECT_EQ(del_table("Parts"), VCR_DEL_TABLE_FAILED);
  // A failed VCR_DelTable shows no message box, so the box found below comes from counting the
  // fields of a missing table.
  EXPECT_TRUE(plat::headless_ui().boxes().empty());
  // Orders, Lines and Notes are still there. With other tables in the database a missing one
  // brings up a box, which an empty database does not do.
  EXPECT_EQ(field_count("Parts"), VCR_NO_TABLE);
  ASSERT_EQ(plat::headless_ui().boxes().size(), 1u);
  EXPECT_EQ(plat::headless_ui().boxes()[0].text, "No Table - Error!");
  EXPECT_EQ(plat::headless_ui().boxes()[0].type, plat::MB_OK);
}

// A required field, and so an indexed one, added to a table that has rows:
// the rows there keep Null in it, as Jet keeps them, and every row written
// from then on must give it a value.
TEST_F(FlatCatalogTest, RequiredAndIndexedFieldsJoinATableWithRows) {
  const std::string file = path("orders.mdb");
  ASSERT_EQ(make_orders(file, false), 1);
  {
    // The block closes this connection before VCR_Open takes the file. The rows give no OrderId
    // because the counter fills it.
    const Schema schema(file);
    for (const char* sql : {"INSERT INTO Orders (Name) VALUES ('first')", "INSERT INTO Orders (Name) VALUES ('second')"})
      schema->active_connection()->execute(sql, ado::adCmdText);
  }
  ASSERT_EQ(open(file), 1);
  // Both rows there get Null in Code, so the unique index has to accept more than one Null.
  EXPECT_EQ(add_field("Orders", "Code", ado::adVarWChar, 0, 10, -1, 1, 0), 1);   // unique index
  EXPECT_EQ(add_field("Orders", "Weight", ado::adDouble, 0, 0, 0, 1, 0), 1);     // index
  EXPECT_EQ(add_field("Orders", "Made", ado::adDate, 0, 0, 1, 1, 0), 1);         // no index
  // The two fields of Orders and the three added here.
  EXPECT_EQ(field_count("Orders"), 5);
  EXPECT_TRUE(reports().empty()) << reports().front();
  // Closes the library's catalogue before the test goes on with a connection of its own, since the
  // steps below change both rows and structure.
  close();

  const Schema schema(file);
  const Ref<cat::Table> orders = schema.table("Orders");
  // The fields read as required although the two old rows hold Null in them.
  for (const char* name : {"Code", "Weight", "Made"})
    EXPECT_FALSE(orders->column(std::string(name))->attributes() & cat::kColNullable) << name;
  EXPECT_TRUE(orders->index(std::string("Code_Index"))->unique());
  EXPECT_FALSE(orders->index(std::string("Weight_Index"))->unique());
  // A reference to the connection that the schema owns, so it is good for as long as schema lives.
  dbx::Connection& c = *schema->active_connection();
  auto count = [&](const char* where) {
    auto rs = dbx::make_ref<dbx::Recordset>();
    rs->open(schema->active_connection(), std::string("SELECT Count(*) FROM Orders WHERE ") + where, ado::adCmdText);
    return rs->value(0).value().integer();
  };
  EXPECT_EQ(count("Code IS NULL AND Weight IS NULL AND Made IS NULL"), 2);

  // New rows and changes must give the required fields a value.
  auto refusal = [&](const char* sql) {
    try {
      c.execute(sql, ado::adCmdText);
    } catch (const plat::ComError& e) {
      return e.code();
    }
    return S_OK;
  };
  // Made is left out, so the row is refused although the other required fields have values.
  EXPECT_EQ(refusal("INSERT INTO Orders (Name, Code, Weight) VALUES ('third', 'C', 1)"), dbx::kDbIntegrityViolation);
  EXPECT_EQ(refusal("UPDATE Orders SET Code = Null WHERE Name = 'first'"), dbx::kDbIntegrityViolation);
  EXPECT_EQ(refusal("INSERT INTO Orders (Name, Code, Weight, Made) VALUES ('third', 'C', 1, #1/1/2000#)"), S_OK);
  // This row still has Null in Code, Weight and Made. An update that does not touch them must
  // pass, or the old rows could no longer be edited.
  EXPECT_EQ(refusal("UPDATE Orders SET Name = 'first!' WHERE Name = 'first'"), S_OK);
  EXPECT_EQ(refusal("INSERT INTO Orders (Name, Code, Weight, Made) VALUES ('fourth', 'C', 2, #1/1/2000#)"),
            dbx::kDbIntegrityViolation);  // the unique index
  // The one row is 'third'; the refused inserts with 'C' left nothing behind.
  EXPECT_EQ(count("Code = 'C'"), 1);

  // The requirement stays through a change that makes the table again, and
  // through renames.
  orders->column(std::string("Weight"))->set_name("Mass");
  orders->set_name("Purchases");
  const Ref<cat::Index> pk = orders->index(0L);
  EXPECT_TRUE(pk->primary_key());
  // Dropping the primary key is the change that makes the table again.
  orders->delete_index(*pk);
  const Ref<cat::Table> renamed = schema.table("Purchases");
  EXPECT_FALSE(renamed->column(std::string("Mass"))->attributes() & cat::kColNullable);
  // Mass is left out, so the refusal shows that the rule followed the field to its new name and
  // into the new table.
  EXPECT_EQ(refusal("INSERT INTO Purchases (Name, Code, Made) VALUES ('fifth', 'E', #1/1/2000#)"),
            dbx::kDbIntegrityViolation);
  EXPECT_EQ(refusal("INSERT INTO Purchases (Name, Code, Mass, Made) VALUES ('fifth', 'E', 3, #1/1/2000#)"), S_OK);
  // Its index holds the field: the field goes after it.
  EXPECT_THROW(renamed->delete_column(std::string("Mass")), plat::ComError);
  renamed->delete_index(std::string("Weight_Index"));
  renamed->delete_column(std::string("Mass"));
  // With Mass gone its rule must be gone as well, so a row without it goes in.
  EXPECT_EQ(refusal("INSERT INTO Purchases (Name, Code, Made) VALUES ('sixth', 'F', #1/1/2000#)"), S_OK);
}

TEST_F(FlatCatalogTest, FieldCountOfAnEmptyDatabaseShowsNoBox) {
  const std::string file = path("empty.mdb");
  // A count of 0 with no table array is a valid description and makes a database without tables.
  const DbTreeDesc tree = {file.c_str(), 0, nullptr, 0, nullptr};
  ASSERT_EQ(vcr<VCR_TreeFn>("VCR_Tree")(&tree), 1);
  ASSERT_EQ(open(file), 1);
  EXPECT_EQ(field_count("Orders"), VCR_NO_TABLE);
  EXPECT_EQ(vcr<VCR_DelFieldFn>("VCR_DelField")("Orders", "Id"), VCR_DEL_FIELD_FAILED);
  EXPECT_TRUE(plat::headless_ui().boxes().empty());
}

TEST_F(FlatCatalogTest, LinkedTableIsReadableAfterReopening) {
  const std::string source = path("source.mdb");
  const std::string target = path("target.mdb");
  ASSERT_EQ(make_orders(source), 1);
  {
    // The block lets go of the source database before it is linked.
    DbPtr db = new_database();
    ASSERT_EQ(db->Open(jet_connection(source).c_str(), "", ""), 1);
    ASSERT_EQ(db->Execute("INSERT INTO Orders (Name) VALUES ('first')"), 1);
  }
  const DbTreeDesc empty = {target.c_str(), 0, nullptr, 0, nullptr};
  ASSERT_EQ(vcr<VCR_TreeFn>("VCR_Tree")(&empty), 1);
  ASSERT_EQ(open(target), 1);
  const auto add_link = vcr<VCR_AddLinkFn>("VCR_AddLink");
  EXPECT_EQ(add_link(source.c_str(), "Orders"), 1);
  EXPECT_EQ(add_link(source.c_str(), "Orders"), VCR_ADD_TABLE_FAILED);  // the name is taken
  // The source file is opened when the link is made, so a missing one is refused at once and not
  // at the first read.
  EXPECT_EQ(add_link(path("missing.mdb").c_str(), "Other"), VCR_ADD_TABLE_FAILED);
  ASSERT_EQ(close(), 1);

  // After closing and opening again the link can come from the file alone and not from the
  // library's memory.
  ASSERT_EQ(open(target), 1);
  EXPECT_EQ(add_link(source.c_str(), "Orders"), VCR_ADD_TABLE_FAILED);  // kept in the file
  EXPECT_EQ(Schema(target).table("Orders")->type(), "LINK");
  EXPECT_EQ(vcr<VCR_NameFn>("VCR_GetFieldCount")("Orders"), 2);
  DbPtr db(vcr<VCR_ConnectFn>("VCR_Connect")(jet_connection(target).c_str()));
  ASSERT_NE(db, nullptr);
  // The -1 values cannot come from a real result, so rows being 1 below shows that the call filled
  // it.
  int rows = -1, fields = -1;
  // The table name is that of the link, while the row was written to the source file, so the read
  // has to go through the link.
  CADORecordset* rs = vcr<VDB_ExecuteFn>("VDB_Execute")(db.get(), "SELECT Name FROM Orders", &rows, &fields);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rows, 1);
  plat::Variant name;
  EXPECT_EQ(vcr<VRS_GetIFieldFn>("VRS_GetIField")(rs, 0, &name), 1);
  EXPECT_EQ(text_of(name), "first");
  EXPECT_EQ(vcr<VRS_CloseRSFn>("VRS_CloseRS")(&rs), 1);

  // Deleting the link leaves the source alone.
  EXPECT_EQ(vcr<VCR_NameFn>("VCR_DelTable")("Orders"), 1);
  EXPECT_TRUE(Schema(target).tables().empty());
  // Both tables of the source must still be there after the link to one of them is deleted.
  EXPECT_EQ(Schema(source).tables().size(), 2u);
}

TEST_F(FlatCatalogTest, CompactRefusesEqualOrMissingPathsAndReportsAFailure) {
  const std::string file = path("orders.mdb");
  ASSERT_EQ(make_orders(file), 1);
  const std::string before = ordel_test::file_bytes(file);
  // The time of the last change is kept along with the bytes, since rewriting the same content
  // would leave the bytes equal.
  struct stat st_before {};
  ASSERT_EQ(stat(file.c_str(), &st_before), 0);
  const auto compact = vcr<VCR_CompactDBFn>("VCR_CompactDB");

  // Equal, empty and null paths are turned down without a report. The code is about the arguments:
  // no catalogue is opened in this test, and VCR_CompactDB works on the paths alone.
  EXPECT_EQ(compact(file.c_str(), file.c_str()), VCR_NO_CATALOG);
  EXPECT_EQ(compact(file.c_str(), ""), VCR_NO_CATALOG);
  EXPECT_EQ(compact(nullptr, file.c_str()), VCR_NO_CATALOG);
  EXPECT_EQ(ordel_test::file_bytes(file), before);
  struct stat st_after {};
  ASSERT_EQ(stat(file.c_str(), &st_after), 0);
  EXPECT_EQ(st_after.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
  EXPECT_TRUE(reports().empty());

  const std::string copy = path("copy.mdb");
  EXPECT_EQ(compact(file.c_str(), copy.c_str()), 1);
  EXPECT_EQ(Schema(copy).tables().size(), 2u);
  // The destination exists now: compacting onto it fails and says why.
  EXPECT_EQ(compact(file.c_str(), copy.c_str()), 0);
  EXPECT_EQ(reports().size(), 1u);
  // A failure during the work itself gives 0 and one report, so this second failure brings the
  // count to 2.
  EXPECT_EQ(compact(path("missing.mdb").c_str(), path("other.mdb").c_str()), 0);
  EXPECT_EQ(reports().size(), 2u);
}

TEST_F(FlatCatalogTest, ConnectionStringComesFromAChosenFile) {
  const auto get = vcr<VCR_GetConnStrFn>("VCR_GetConnStr");
  // The call receives no size, so the buffer must have VCR_CONNSTR_SIZE characters. It must also
  // hold a text beforehand, because a Data Source in it is offered as the first choice.
  char buffer[VCR_CONNSTR_SIZE] = "";
  // Nobody answers: cancelled, the buffer stays as it was.
  EXPECT_EQ(get(buffer), 0);
  EXPECT_STREQ(buffer, "");

  // Answers are queued and each dialog takes one; an empty answer, as further down, is a cancel.
  plat::headless_ui().push_file_choices({"/data/base.mdb"});
  EXPECT_EQ(get(buffer), 1);
  EXPECT_STREQ(buffer, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/base.mdb");

  // The current Data Source is offered first; a scripted cancel keeps the buffer.
  plat::headless_ui().push_file_choices({""});
  EXPECT_EQ(get(buffer), 0);
  EXPECT_STREQ(buffer, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/base.mdb");
  // Three dialogs so far: the unanswered one, the choice and the cancel. The last was offered the
  // path that the second had put into the buffer.
  ASSERT_EQ(plat::headless_ui().file_choices().size(), 3u);
  EXPECT_EQ(plat::headless_ui().file_choices()[0].initial, "");
  EXPECT_EQ(plat::headless_ui().file_choices()[2].initial, "/data/base.mdb");
  EXPECT_TRUE(plat::headless_ui().boxes().empty());

  // A dBase table, in any letter case, gives its folder as dBase IV tables.
  for (const char* table : {"/data/dbf/goods.dbf", "/data/dbf/GOODS.DBF", "/data/dbf/Goods.Dbf"}) {
    plat::headless_ui().push_file_choices({table});
    EXPECT_EQ(get(buffer), 1);
    // The Data Source is the folder with its closing slash. The file name is dropped because in
    // dBase the folder is the database and its files are the tables.
    EXPECT_STREQ(buffer, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/dbf/;Extended Properties=dBase IV") << table;
  }
  plat::headless_ui().push_file_choices({"/data/base.mdb"});
  ASSERT_EQ(get(buffer), 1);

  // The longest path that fits, and one character more.
  const std::string prefix = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
  // The slash and SIZE - 2 - prefix letters after the prefix make SIZE - 1 characters, and the
  // closing zero fills the buffer exactly.
  const std::string fits = "/" + std::string(VCR_CONNSTR_SIZE - 2 - prefix.size(), 'a');
  plat::headless_ui().push_file_choices({fits, fits + "b"});
  EXPECT_EQ(get(buffer), 1);
  EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(VCR_CONNSTR_SIZE - 1));
  const std::string kept = buffer;
  // One letter more leaves no room for the zero. The text is not cut short: the call gives 0,
  // keeps the old text and shows a warning.
  EXPECT_EQ(get(buffer), 0);
  EXPECT_EQ(buffer, kept);
  ASSERT_EQ(plat::headless_ui().boxes().size(), 1u);
  EXPECT_EQ(plat::headless_ui().boxes()[0].type, plat::MB_ICONWARNING | plat::MB_OK);
}

TEST_F(FlatCatalogTest, ConnectOpensADatabaseOrReportsWhyNot) {
  const std::string file = path("orders.mdb");
  ASSERT_EQ(make_orders(file), 1);
  const auto connect = vcr<VCR_ConnectFn>("VCR_Connect");
  DbPtr db(connect(jet_connection(file).c_str()));
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->IsOpen(), 1);
  EXPECT_TRUE(reports().empty());

  // An unknown provider, a missing file and a text without name and value pairs. Each gives null
  // and one report, which makes the 3 counted below.
  const std::string bad[] = {"Provider=Nobody;Data Source=" + file, jet_connection(path("missing.mdb")),
                             "no pairs here"};
  for (const std::string& text : bad) {
    EXPECT_EQ(connect(text.c_str()), nullptr) << text;
  }
  EXPECT_EQ(reports().size(), 3u);
  EXPECT_EQ(connect(nullptr), nullptr);
}

TEST_F(FlatCatalogTest, FileAndTextAreOneFunctionDoingNothing) {
  const auto file = vcr<VCR_VoidFn>("VCR_File");
  // Equal pointers mean that the two names are exported for a single function.
  EXPECT_EQ(file, vcr<VCR_VoidFn>("VCR_Text"));
  EXPECT_EQ(file(), 1);
}

// A table whose counter is no key (index word 1) and whose other fields are
// a unique name and plain columns: written through recordsets on a connection
// of its own, from the first row on, and a statement's recordset closes.
const DbFieldDesc kModules[] = {
    {"Num", ado::adInteger, 1, 0, 0, 1, 0, 0},          {"Name", ado::adVarWChar, 0, 128, 0, -1, 1, 1},
    {"Body", ado::adLongVarBinary, 0, 0, 0, 1, 0, 0},    {"Lang", ado::adVarWChar, 0, 50, 0, 1, 0, 0},
    {"Kind", ado::adInteger, 0, 0, 0, 1, 0, 0},          {"Func", ado::adVarWChar, 0, 128, 0, 1, 0, 0},
    {"Params", ado::adVarWChar, 0, 128, 0, 1, 0, 0},     {"Ret", ado::adVarWChar, 0, 128, 0, 1, 0, 0},
    {"Line", ado::adInteger, 0, 0, 0, 1, 0, 0},          {"Env", ado::adLongVarBinary, 0, 0, 0, 1, 0, 0},
};
// The 10 must match the rows of kModules. The primary key there is the text field Name, not the
// counter Num.
const DbTableDesc kModuleTable[] = {{"M", 10, kModules}};

TEST_F(FlatCatalogTest, TreeTableWithAPlainCounterTakesRowsThroughRecordsets) {
  const std::string file = path("modules.mdb");
  const DbTreeDesc tree = {file.c_str(), 1, kModuleTable, 0, nullptr};
  ASSERT_EQ(vcr<VCR_TreeFn>("VCR_Tree")(&tree), 1);
  // VDB_OpenDB takes the bare path here, where VCR_Connect takes a whole connection string.
  CADODataBase* db = vcr<VDB_OpenDBFn>("VDB_OpenDB")(file.c_str());
  ASSERT_NE(db, nullptr);
  const auto execute = vcr<VDB_ExecuteFn>("VDB_Execute");
  const auto put = vcr<VRS_PutIFieldFn>("VRS_PutIField");
  const auto close_rs = vcr<VRS_CloseRSFn>("VRS_CloseRS");
  // The first pass adds to an empty table and the second to one that has a row. Each opens and
  // closes a recordset of its own.
  for (const char* name : {"first", "second"}) {
    int rows = -1, fields = -1;
    CADORecordset* rs = execute(db, "SELECT * FROM M", &rows, &fields);
    ASSERT_NE(rs, nullptr) << name;
    EXPECT_EQ(vcr<VRS_Fn>("VRS_AddNew")(rs), 1) << name;
    const plat::Variant n = plat::Variant::from_utf8(name), kind = plat::Variant::from_i4(0);
    // Fields count from 0, so 1 is Name. The 3 in the next line is Lang, a text field given an
    // integer, which has to be converted.
    EXPECT_EQ(put(rs, 1, &n), 1) << name;
    EXPECT_EQ(put(rs, 3, &kind), 1) << name;
    // The length of 3 takes in the zero at the end, which a length found by strlen would lose.
    EXPECT_EQ(vcr<VRS_PutBlobFn>("VRS_PutBlob")(rs, "Body", "ab\0", 3), 1) << name;
    EXPECT_EQ(vcr<VRS_Fn>("VRS_Update")(rs), 1) << name;
    EXPECT_EQ(close_rs(&rs), 1) << name;
  }
  int rows = -1, fields = -1;
  CADORecordset* rs = execute(db, "SELECT * FROM M WHERE Name = 'second'", &rows, &fields);
  ASSERT_EQ(rows, 1);
  // There is no VRS_AddNew before this, so it changes the row the recordset stands on, and
  // VRS_Update writes the change.
  EXPECT_EQ(vcr<VRS_PutBlobFn>("VRS_PutBlob")(rs, "Body", "wxyz", 4), 1);
  EXPECT_EQ(vcr<VRS_Fn>("VRS_Update")(rs), 1);
  EXPECT_EQ(close_rs(&rs), 1);
  rs = execute(db, "SELECT Num, Name, Body FROM M ORDER BY Num", &rows, &fields);
  ASSERT_EQ(rows, 2);
  std::string seen;
  // The row count from VDB_Execute bounds the loop, and VRS_Next moves the recordset on after each
  // row.
  for (int r = 0; r < rows; ++r, vcr<VRS_Fn>("VRS_Next")(rs)) {
    plat::Variant num, name;
    vcr<VRS_GetIFieldFn>("VRS_GetIField")(rs, 0, &num);
    vcr<VRS_GetIFieldFn>("VRS_GetIField")(rs, 1, &name);
    seen += num.to_utf8().value + " " + name.to_utf8().value + " " +
            std::to_string(vcr<VRS_NameFn>("VRS_SizeBlob")(rs, "Body")) + ";";
  }
  // The counter gave 1 and 2 although it is no key. The first blob kept its 3 bytes, zero
  // included, and the second went from 3 to the 4 of "wxyz".
  EXPECT_EQ(seen, "1 first 3;2 second 4;");
  EXPECT_EQ(close_rs(&rs), 1);
  // A statement that returns no rows still gives a recordset, which the caller has to close like
  // any other.
  CADORecordset* modified = vcr<VDB_ModifyFn>("VDB_Modify")(db, "DELETE FROM M WHERE Name = 'first'");
  ASSERT_NE(modified, nullptr);
  EXPECT_EQ(close_rs(&modified), 1);
  // VRS_CloseRS takes the address of the pointer and sets it to null, so the closed recordset
  // cannot be used through it.
  EXPECT_EQ(modified, nullptr);
  EXPECT_EQ(vcr<VDB_CloseDBFn>("VDB_CloseDB")(&db), 1);
  EXPECT_TRUE(reports().empty()) << reports().front();
}

}  // namespace
