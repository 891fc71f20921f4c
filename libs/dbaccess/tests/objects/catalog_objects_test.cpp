// The catalogue's objects through libDabrix.so, as the programs use them.
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/objects/catalog_wrappers.h"
#include "libs/dbaccess/tests/support/loaded_library.h"
#include "libs/dbaccess/tests/support/object_fixture.h"

namespace {

using namespace dabrix_test;
using namespace ado;

// The size test comes first because the subtraction is unsigned: with a tail longer than the text
// it would wrap round and compare would throw. The tests check the end of a report since its last
// line names the method and its arguments, while the code and description in the middle are left
// unchecked.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each test gets its own folder, report list and catalogue object, and the catalogue is not yet
// attached to a database. The members are destroyed in reverse order, so catalog_ goes first,
// while the capture can still take a report and the folder still stands; keep catalog_ declared
// last.
class CatalogWrappersTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests can use catalog_
  // without checking it.
  void SetUp() override {
    ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
    catalog_ = new_catalog();
    ASSERT_TRUE(catalog_);
  }

  // Nothing is put between the two parts, so the folder's text has to end with its own separator.
  std::string path(const char* name) const { return folder_.str() + name; }
  std::string connection(const char* name) const { return jet_connection(path(name)); }
  // The list grows over a whole test unless the test clears it, so the sizes the tests expect are
  // running totals, not the number of reports from the last call.
  const std::vector<std::string>& reports() const { return capture_.reports(); }

  // A new database "base.db" holding a table Parent (ID, Name) with a primary key on ID.
  void create_with_parent() {
    // An ASSERT that fails in this helper leaves the helper alone and the calling test runs on, so
    // the first failure in the log is the one to read. The index is given its flag and column,
    // then put on the table before the table goes to the catalogue, so that AddTable makes the
    // table and its primary key together.
    ASSERT_EQ(catalog_->CreateDatabase(connection("base.db").c_str()), 1);
    TablePtr parent = new_table(catalog_.get(), -1);
    ASSERT_EQ(parent->Create("Parent"), 1);
    ASSERT_EQ(parent->AddField("ID", adInteger, 0), 1);
    ASSERT_EQ(parent->AddField("Name", adVarWChar, 50), 1);
    IndexPtr pk = new_index();
    ASSERT_EQ(pk->Create("PrimaryKey"), 1);
    pk->SetPrimaryKey(true);
    ASSERT_EQ(pk->AddField("ID", adInteger, 0), 1);
    ASSERT_EQ(parent->AddIndex(pk.get()), 1);
    ASSERT_EQ(catalog_->AddTable(parent.get()), 1);
  }

  ordel_test::TempFolder folder_{"dabrix_catalog"};
  ReportCapture capture_;
  CatalogPtr catalog_;
};

// The table is put together in memory, columns and unique index first, and reaches the database
// with AddTable; the foreign key follows on the table that now exists. The second half opens new
// objects by name or position, so what it checks comes from the catalogue and not from the objects
// that did the building.
TEST_F(CatalogWrappersTest, BuildsAWholeTableAndReadsItBack) {
  create_with_parent();

  // Child (ID, ParentID, Code): columns built as the flat interface builds them.
  TablePtr child = new_table(catalog_.get(), "");
  ASSERT_EQ(child->Create("Child"), 1);
  const struct {
    const char* name;
    int type;
    int size;
  } columns[] = {{"ID", adInteger, 0}, {"ParentID", adInteger, 0}, {"Code", adVarWChar, 20}};
  for (const auto& c : columns) {
    ColumnPtr column = new_column(child.get(), -1);
    ASSERT_EQ(column->Create(c.name), 1);
    ASSERT_EQ(column->SetType(c.type), 1);
    ASSERT_EQ(column->SetSize(c.size), 1);
    // ADOX wants a column's parent catalogue set before its provider properties are used, and
    // Nullable below is such a property, so this step stays ahead of SetColumnValueProp.
    ASSERT_EQ(column->SetParent(catalog_.get()), 1);
    const plat::Variant nullable = plat::Variant::from_bool(false);
    ASSERT_EQ(column->SetColumnValueProp("Nullable", &nullable), 1);
    ASSERT_EQ(child->AddColumn(column.get()), 1);
  }
  IndexPtr unique = new_index(child.get(), -1);
  ASSERT_EQ(unique->Create("CodeIdx"), 1);
  ASSERT_EQ(unique->SetUnique(1), 1);
  ASSERT_EQ(unique->AddField("Code", adVarWChar, 20), 1);
  ASSERT_EQ(child->AddIndex(unique.get()), 1);
  ASSERT_EQ(catalog_->AddTable(child.get()), 1);

  // The foreign key goes onto the table in the database.
  KeyPtr fk = new_key();
  ASSERT_EQ(fk->Create("FK_Parent"), 1);
  ASSERT_EQ(fk->SetType(dbx::cat::kKeyForeign), 1);
  ASSERT_EQ(fk->SetRelatedTable("Parent"), 1);
  ASSERT_EQ(fk->SetDeleteRule(dbx::cat::kRuleCascade), 1);
  {
    // The key must have its column before new_column_key can find it at position 0, which is where
    // the related column is then set. Both wrappers are gone at the closing brace, before AddKey
    // runs, so the key has to hold on to what they described by itself.
    ColumnPtr column = new_column(child.get(), -1);
    ASSERT_EQ(column->Create("ParentID"), 1);
    ASSERT_EQ(column->SetType(adInteger), 1);
    ASSERT_EQ(fk->AddColumn(column.get()), 1);
    ColumnKeyPtr first = new_column_key(fk.get(), 0);
    ASSERT_EQ(first->SetRelatedColumn("ID"), 1);
  }
  ASSERT_EQ(child->AddKey(fk.get()), 1);
  // The streamed text is evaluated just when the expectation fails, and then the list has at least
  // one entry, so front() is not called on an empty list.
  EXPECT_TRUE(reports().empty()) << reports().front();

  // Read back through new objects.
  EXPECT_EQ(catalog_->GetTableCount(), 2);
  // The lookup ignores case: "child" finds the table, and its name comes back in the spelling it
  // was created with.
  TablePtr table = new_table(catalog_.get(), "child");
  EXPECT_EQ(text_of(table->GetTableName()), "Child");
  ASSERT_EQ(table->GetCountColumns(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(text_of(table->GetColumnName(i)), columns[i].name);
    EXPECT_EQ(table->GetColumnType(i), columns[i].type);
  }
  EXPECT_EQ(table->GetColumnSize(2), 20);
  plat::Variant type;
  ASSERT_EQ(table->GetTableType(&type), 1);
  EXPECT_EQ(text_of(type), "TABLE");

  IndexPtr code = new_index(table.get(), "CodeIdx");
  EXPECT_EQ(text_of(code->GetIndexName()), "CodeIdx");
  // Flags are read back as -1 for true and 0 for false, whatever non-zero value set them; this
  // index was given 1.
  EXPECT_EQ(code->GetUnique(), -1);
  EXPECT_EQ(code->GetPrimaryKey(), 0);
  EXPECT_EQ(code->GetCountColumns(), 1);
  EXPECT_EQ(text_of(new_column_index(code.get(), 0)->GetColumnName()), "Code");

  // Child was given no primary key, so the foreign key is its one key and stands at position 0.
  // Its update rule was not set above and reads back as kRuleNone.
  ASSERT_EQ(table->GetCountKeys(), 1);
  EXPECT_EQ(text_of(table->GetKeyName(0)), "FK_Parent");
  KeyPtr key = new_key(table.get(), 0);
  EXPECT_EQ(key->GetType(), dbx::cat::kKeyForeign);
  EXPECT_EQ(text_of(key->GetRelatedTable()), "Parent");
  EXPECT_EQ(key->GetDeleteRule(), dbx::cat::kRuleCascade);
  EXPECT_EQ(key->GetUpdateRule(), dbx::cat::kRuleNone);
  ColumnKeyPtr key_column = new_column_key(key.get(), "ParentID");
  EXPECT_EQ(text_of(key_column->GetColumnName()), "ParentID");
  EXPECT_EQ(text_of(key_column->GetRelatedColumn()), "ID");

  TablePtr parent = new_table(catalog_.get(), "Parent");
  IndexPtr pk = new_index(parent.get(), "PrimaryKey");
  // The primary key was made through AddIndex with the flag on and without AddKey. It still shows
  // up on both sides: as an index that is also unique, and as the table's one key, of type
  // kKeyPrimary.
  EXPECT_EQ(pk->GetPrimaryKey(), -1);
  EXPECT_EQ(pk->GetUnique(), -1);
  EXPECT_EQ(parent->GetCountKeys(), 1);
  EXPECT_EQ(new_key(parent.get(), 0)->GetType(), dbx::cat::kKeyPrimary);

  // Index names are per table: both tables may have an index "ID".
  for (CADOXTable* t : {table.get(), parent.get()}) {
    IndexPtr id = new_index(t, -1);
    ASSERT_EQ(id->Create("ID"), 1);
    ASSERT_EQ(id->AddField("ID", adInteger, 0), 1);
    EXPECT_EQ(t->AddIndex(id.get()), 1);
  }
  // Deleting "ID" from Child must leave the index of the same name on Parent alone, which the next
  // line checks by opening it.
  EXPECT_EQ(table->DeleteIndex("ID"), 1);
  EXPECT_EQ(new_index(parent.get(), "ID")->GetCountColumns(), 1);
  EXPECT_EQ(table->DeleteKey("FK_Parent"), 1);
  EXPECT_EQ(table->GetCountKeys(), 0);
  // Its index holds "Code": refused until the index goes.
  EXPECT_EQ(table->DeleteField("Code"), 0);
  ASSERT_EQ(reports().size(), 1u);
  // The one expected report is dropped here so that the check for an empty list at the end covers
  // the steps after it.
  capture_.reports().clear();
  EXPECT_EQ(table->DeleteIndex("CodeIdx"), 1);
  EXPECT_EQ(table->DeleteField("Code"), 1);
  EXPECT_EQ(table->GetCountColumns(), 2);
  EXPECT_TRUE(reports().empty()) << reports().front();
}

TEST_F(CatalogWrappersTest, CatalogueFailuresReportWithTheirLinesAndValues) {
  // Not attached to any database yet.
  EXPECT_EQ(catalog_->GetTableCount(), 0);
  EXPECT_EQ(catalog_->GetViewCount(), -1);
  EXPECT_EQ(catalog_->GetTableName(0).vt(), plat::VT_EMPTY);
  EXPECT_THROW(catalog_->GetProcedureCount(), plat::ComError);
  ASSERT_EQ(reports().size(), 3u);
  // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means the
  // report begins with this text.
  EXPECT_EQ(reports()[0].rfind("CADOXCatalog Error\n\tCode = ", 0), 0u) << reports()[0];
  EXPECT_TRUE(ends_with(reports()[0], "\n\tCatalog Method: GetTableCount()")) << reports()[0];
  EXPECT_TRUE(ends_with(reports()[1], "\n\tCatalog Method: GetViewCount()")) << reports()[1];
  EXPECT_TRUE(ends_with(reports()[2], "\n\tCatalog Method: GetTableName(0)")) << reports()[2];

  // Switched off: nothing shown; switched on again, only the new line.
  catalog_->SetShowErrors(0);
  // The report is dropped while showing is off, not kept for later: the total stays at 3, and the
  // fourth report, made by DeleteView after the switch back, has no trace of DeleteTable.
  EXPECT_EQ(catalog_->DeleteTable("Nope"), 0);
  EXPECT_EQ(reports().size(), 3u);
  catalog_->SetShowErrors(1);
  EXPECT_EQ(catalog_->DeleteView(7), 0);
  ASSERT_EQ(reports().size(), 4u);
  EXPECT_EQ(reports()[3].find("DeleteTable"), std::string::npos) << reports()[3];
  EXPECT_TRUE(ends_with(reports()[3], "\n\tCatalog Method: DeleteView(7)")) << reports()[3];

  // A failed Open names the text; the same object then opens another.
  const std::string missing = connection("missing.db");
  EXPECT_EQ(catalog_->Open(missing.c_str()), 0);
  ASSERT_EQ(reports().size(), 5u);
  EXPECT_TRUE(ends_with(reports()[4], "\n\tCatalog Method: Open(" + missing + ")")) << reports()[4];
  const std::string empty = make_empty_file(folder_, "empty.db");
  // A file of zero length opens as a database with nothing in it. A table count of 0 is also what
  // the failed call gave earlier, so the value alone proves little; the view count of 0 instead of
  // -1, and the total of 6 after the next failure, show that these three calls succeeded.
  EXPECT_EQ(catalog_->Open(jet_connection(empty).c_str()), 1);
  EXPECT_EQ(catalog_->GetTableCount(), 0);
  EXPECT_EQ(catalog_->GetViewCount(), 0);
  EXPECT_EQ(catalog_->GetProcedureCount(), 0);

  // Creating over an existing file fails.
  EXPECT_EQ(catalog_->CreateDatabase(jet_connection(empty).c_str()), 0);
  ASSERT_EQ(reports().size(), 6u);
  EXPECT_TRUE(ends_with(reports()[5], "\n\tCatalog Method: CreateDatabase(" + jet_connection(empty) + ")"));
}

TEST_F(CatalogWrappersTest, OpenAgainAttachesToTheNewDatabase) {
  // Each pass makes one database with one table whose name tells the two files apart. The maker
  // goes out of scope at the end of the pass, so the fixture's catalogue is the one that opens the
  // files afterwards.
  for (const char* name : {"a.db", "b.db"}) {
    CatalogPtr maker = new_catalog();
    ASSERT_EQ(maker->CreateDatabase(connection(name).c_str()), 1);
    TablePtr t = new_table(maker.get(), -1);
    ASSERT_EQ(t->Create(name[0] == 'a' ? "InA" : "InB"), 1);
    ASSERT_EQ(t->AddField("ID", adInteger, 0), 1);
    ASSERT_EQ(maker->AddTable(t.get()), 1);
  }
  ASSERT_EQ(catalog_->Open(connection("a.db").c_str()), 1);
  EXPECT_EQ(text_of(catalog_->GetTableName(0)), "InA");
  ASSERT_EQ(catalog_->Open(connection("b.db").c_str()), 1);
  // One table, not two: nothing of a.db stays listed after the second Open.
  EXPECT_EQ(catalog_->GetTableCount(), 1);
  EXPECT_EQ(text_of(catalog_->GetTableName(0)), "InB");
  EXPECT_TRUE(reports().empty()) << reports().front();
}

// Inside the library: the catalogue's connection is closed with the object,
// whichever operation made it.
TEST_F(CatalogWrappersTest, DestroyingTheCatalogueClosesItsConnection) {
  // The order matters: the pass with true creates closed.db, and the pass with false then opens
  // that same file.
  for (bool create : {true, false}) {
    CADOXCatalog* catalog = dbx::new_catalog();
    const std::string text = connection("closed.db");
    ASSERT_EQ(create ? catalog->CreateDatabase(text.c_str()) : catalog->Open(text.c_str()), 1);
    auto* model = dynamic_cast<dbx::ModelOf<dbx::cat::Catalog>*>(catalog)->model_object();
    // This reference keeps the connection object alive past Destroy, so its state can still be
    // asked for. is_open turning false therefore shows that the catalogue closed the connection,
    // not just that it let go of it. The local name hides the fixture's connection() from here on,
    // which is why the connection text is built above.
    const dbx::Ref<dbx::Connection> connection = model->active_connection();
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->is_open());
    catalog->Destroy(1);
    EXPECT_FALSE(connection->is_open()) << (create ? "CreateDatabase" : "Open");
  }
}

TEST_F(CatalogWrappersTest, ElementsBuiltForMissingNamesRaiseExceptTheKey) {
  create_with_parent();
  TablePtr parent = new_table(catalog_.get(), "Parent");
  // A failed lookup in these constructors throws and leaves no report, as the empty list below
  // confirms. The positions are past the end: the database has one table, and Parent has two
  // columns, at 0 and 1, so 2 is the first bad one. "Name" is a column of the table but not of the
  // primary key, so the index does not find it.
  EXPECT_THROW(new_table(catalog_.get(), "Nope"), plat::ComError);
  EXPECT_THROW(new_table(catalog_.get(), 5), plat::ComError);
  EXPECT_THROW(new_column(parent.get(), "Nope"), plat::ComError);
  EXPECT_THROW(new_column(parent.get(), 2), plat::ComError);
  EXPECT_THROW(new_index(parent.get(), "Nope"), plat::ComError);
  IndexPtr pk = new_index(parent.get(), 0);
  EXPECT_THROW(new_column_index(pk.get(), "Name"), plat::ComError);
  EXPECT_TRUE(reports().empty());

  // A key differs from the other elements: the failed lookup is reported, and the caller still
  // gets a usable object holding a new key without columns.
  KeyPtr key = new_key(parent.get(), "Nope");
  ASSERT_TRUE(key);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].rfind("CADOXKey Error", 0), 0u) << reports()[0];
  EXPECT_TRUE(ends_with(reports()[0], "\n\tKey Method: Open(Nope)")) << reports()[0];
  EXPECT_EQ(new_key(parent.get(), 3)->GetCountColumns(), 0);  // still its fresh key
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_TRUE(ends_with(reports()[1], "\n\tKey Method: Open(3)")) << reports()[1];

  // Fresh objects from position -1 and an empty name; a name given looks up at once.
  ColumnPtr fresh = new_column(parent.get(), -1);
  EXPECT_EQ(text_of(fresh->GetName()), "");
  ColumnPtr name = new_column(parent.get(), "Name");
  EXPECT_EQ(name->GetType(), adVarWChar);
  EXPECT_EQ(name->GetSize(), 50);
  EXPECT_EQ(text_of(new_table(catalog_.get(), "")->GetTableName()), "");

  // A child outlives the object it was built from.
  ColumnPtr id = new_column(parent.get(), 0);
  parent.reset();
  EXPECT_EQ(text_of(id->GetName()), "ID");

  // An object with its model released reports with the failure value.
  key->Destroy(0);
  EXPECT_EQ(key->GetDeleteRule(), -1);
  ASSERT_EQ(reports().size(), 3u);
  EXPECT_TRUE(ends_with(reports()[2], "\n\tKey Method: GetDeleteRule()")) << reports()[2];
}

TEST_F(CatalogWrappersTest, PropertiesByPositionGoThroughTheirNames) {
  create_with_parent();
  TablePtr table = new_table(catalog_.get(), "Parent");
  // Checked first so that position 0, read further down, is known to exist.
  ASSERT_GT(table->GetCountTableProp(), 0);
  plat::Variant value;

  // A table's bad position: the name getter reports, then the lookup of the empty name.
  const plat::Variant name = table->GetTableNameProp(-1);
  EXPECT_EQ(name.vt(), plat::VT_BSTR);
  EXPECT_EQ(text_of(name), "");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].rfind("CADOXTable Error", 0), 0u);
  EXPECT_TRUE(ends_with(reports()[0], "\n\tTable Method: GetTableNameProp(-1)")) << reports()[0];
  // One call adds two reports, taking the total from 1 to 3. The name getter returns an empty
  // string for -1 and does not stop the caller, so the lookup goes on with that empty name and
  // fails as well; the second report has no method line.
  EXPECT_EQ(table->GetTableValueProp(-1, &value), 0);
  ASSERT_EQ(reports().size(), 3u);
  EXPECT_TRUE(ends_with(reports()[1], "\n\tTable Method: GetTableNameProp(-1)")) << reports()[1];
  EXPECT_EQ(reports()[2].find("Method:"), std::string::npos) << reports()[2];

  // A good position reads the same as its name.
  const std::string first = text_of(table->GetTableNameProp(0));
  ASSERT_FALSE(first.empty());
  plat::Variant by_name;
  EXPECT_EQ(table->GetTableValueProp(0, &value), 1);
  EXPECT_EQ(table->GetTableValueProp(first.c_str(), &by_name), 1);
  // The two readings are compared by variant type alone, not by value.
  EXPECT_EQ(value.vt(), by_name.vt());

  // A column's bad position for a write reports once.
  ColumnPtr column = new_column(table.get(), -1);
  ASSERT_EQ(column->SetParent(catalog_.get()), 1);
  // Positions run from 0 to count - 1, so count itself is the smallest position past the end. The
  // report of the write names GetColumnNameProp because the position is turned into a name first,
  // and the write stops there.
  const int count = column->GetCountColumnProp();
  ASSERT_GT(count, 0);
  const plat::Variant yes = plat::Variant::from_bool(true);
  std::size_t before = reports().size();
  EXPECT_EQ(column->SetColumnValueProp(count, &yes), 0);
  ASSERT_EQ(reports().size(), before + 1);
  EXPECT_TRUE(ends_with(reports().back(), "\n\tColumn Method: GetColumnNameProp(" + std::to_string(count) + ")"));
  EXPECT_EQ(column->GetColumnValueProp("NoSuchProperty", &value), 0);
  EXPECT_TRUE(ends_with(reports().back(), "\n\tColumn Method: GetColumnValueProp(NoSuchProperty,...)"));

  // An index: a bad position for a write reports once; the by-name reader's line names the name getter.
  IndexPtr index = new_index(table.get(), "PrimaryKey");
  before = reports().size();
  plat::Variant on = plat::Variant::from_bool(true);
  EXPECT_EQ(index->SetIndexValueProp(-1, &on), 0);
  EXPECT_EQ(reports().size(), before + 1);
  EXPECT_EQ(index->GetIndexValueProp("NoSuchProperty", &value), 0);
  EXPECT_TRUE(ends_with(reports().back(), "\n\tIndex Method: GetIndexNameProp(NoSuchProperty,...)"));
}

TEST_F(CatalogWrappersTest, IndexFlagsAndKeysWithoutColumns) {
  create_with_parent();
  IndexPtr index = new_index();
  // Any non-zero value turns the flag on: 5 is read back as -1. The primary key flag is separate
  // at this point and stays 0.
  ASSERT_EQ(index->SetUnique(5), 1);
  EXPECT_EQ(index->GetUnique(), -1);
  EXPECT_EQ(index->GetPrimaryKey(), 0);
  index->SetPrimaryKey(true);
  EXPECT_EQ(index->GetPrimaryKey(), -1);
  index->SetPrimaryKey(false);
  EXPECT_EQ(index->GetUnique(), 0);  // off with the primary key
  // An index built without a table cannot look anything up.
  EXPECT_THROW(index->Open("PrimaryKey"), plat::ComError);

  TablePtr parent = new_table(catalog_.get(), "Parent");
  const int keys = parent->GetCountKeys();
  KeyPtr empty = new_key();
  ASSERT_EQ(empty->Create("Nothing"), 1);
  // A key without columns is accepted with 1 but nothing is added, so the return value alone does
  // not show that the table gained a key; the unchanged count does. A null key is a failure with a
  // report, whose line gives the parameter's name and not a value.
  EXPECT_EQ(parent->AddKey(empty.get()), 1);
  EXPECT_EQ(parent->GetCountKeys(), keys);
  EXPECT_EQ(parent->AddKey(nullptr), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_TRUE(ends_with(reports()[0], "\n\tTable Method: AddKey(pKey)")) << reports()[0];
  // Raising operations of the table.
  EXPECT_THROW(parent->GetColumnType(9), plat::ComError);
  EXPECT_THROW(parent->GetIndexName(9), plat::ComError);
}

TEST_F(CatalogWrappersTest, LinksATableOfAnotherDatabase) {
  {
    // The block closes the source catalogue before the link is made, so the link has to reach the
    // table through the file itself.
    CatalogPtr source = new_catalog();
    ASSERT_EQ(source->CreateDatabase(connection("source.db").c_str()), 1);
    TablePtr remote = new_table(source.get(), -1);
    ASSERT_EQ(remote->Create("Remote"), 1);
    ASSERT_EQ(remote->AddField("ID", adInteger, 0), 1);
    ASSERT_EQ(source->AddTable(remote.get()), 1);
  }
  create_with_parent();

  TablePtr link = new_table(catalog_.get(), -1);
  ASSERT_EQ(link->Create("Linked"), 1);
  const std::string source = path("source.db");
  // CreateLink takes the bare path, not a connection text, and appends the table by itself: there
  // is no AddTable, yet the count becomes 2, Parent and Linked.
  ASSERT_EQ(link->CreateLink(source.c_str(), "Remote", nullptr), 1);
  EXPECT_EQ(catalog_->GetTableCount(), 2);
  TablePtr opened = new_table(catalog_.get(), "Linked");
  plat::Variant type;
  ASSERT_EQ(opened->GetTableType(&type), 1);
  EXPECT_EQ(text_of(type), "LINK");
  plat::Variant remote;
  ASSERT_EQ(opened->GetTableValueProp(dbx::cat::kPropRemoteTableName, &remote), 1);
  EXPECT_EQ(text_of(remote), "Remote");
  EXPECT_TRUE(reports().empty()) << reports().front();

  // No source: the flag and the remote name are set, the table is not appended.
  TablePtr broken = new_table(catalog_.get(), -1);
  ASSERT_EQ(broken->Create("Broken"), 1);
  // Null arguments are written as empty text in the report, hence the two bare commas. The flag is
  // read below from the object in memory, since the table did not reach the catalogue.
  EXPECT_EQ(broken->CreateLink(nullptr, "Remote", nullptr), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_TRUE(ends_with(reports()[0], "\n\tTable Method: CreateLink(,Remote,)")) << reports()[0];
  EXPECT_EQ(catalog_->GetTableCount(), 2);
  plat::Variant flag;
  ASSERT_EQ(broken->GetTableValueProp(dbx::cat::kPropCreateLink, &flag), 1);
  EXPECT_EQ(flag.vt(), plat::VT_BOOL);
  EXPECT_EQ(flag.integer(), -1);
}

TEST_F(CatalogWrappersTest, ViewsProceduresAndUsers) {
  create_with_parent();

  ViewPtr view = new_view(catalog_.get());
  // Before Open or Create the view has nothing behind it, and its methods differ in how they say
  // so: GetName reports and returns an empty variant, SetCommand throws without a report. That is
  // why the failed Open below brings the total to 2 and not 3.
  EXPECT_EQ(view->GetName().vt(), plat::VT_EMPTY);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].rfind("CADOXView Error", 0), 0u);
  EXPECT_TRUE(ends_with(reports()[0], "\n\tView Method: GetName()")) << reports()[0];
  EXPECT_THROW(view->SetCommand("SELECT ID FROM Parent"), plat::ComError);
  EXPECT_EQ(view->Open("Missing"), 0);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_TRUE(ends_with(reports()[1], "\n\tView Method: Open(Missing)")) << reports()[1];

  const char* select = "SELECT Name FROM Parent";
  ASSERT_EQ(view->Create("Names", select), 1);
  EXPECT_EQ(text_of(view->GetName()), "Names");
  EXPECT_EQ(text_of(view->GetCommand()), select);
  EXPECT_EQ(catalog_->GetViewCount(), 1);
  EXPECT_EQ(text_of(catalog_->GetViewName(0)), "Names");
  ViewPtr again = new_view(catalog_.get());
  // Two objects now stand for one stored view. The command changed through this one is what the
  // first one reads next, so neither may be taken to hold a text of its own.
  EXPECT_EQ(again->Open("names"), 1);
  EXPECT_EQ(again->SetCommand("SELECT ID FROM Parent"), 1);
  EXPECT_EQ(text_of(view->GetCommand()), "SELECT ID FROM Parent");
  EXPECT_EQ(reports().size(), 2u);

  ProcedurePtr procedure = new_procedure(catalog_.get());
  // Open of a missing procedure throws, where Open of a missing view returned 0 with a report.
  EXPECT_THROW(procedure->Open("Missing"), plat::ComError);
  EXPECT_THROW(procedure->SetCommand("DELETE FROM Parent"), plat::ComError);
  ASSERT_EQ(procedure->Create("Clear", "DELETE FROM Parent"), 1);
  EXPECT_EQ(catalog_->GetProcedureCount(), 1);
  EXPECT_EQ(text_of(procedure->GetCommand()), "DELETE FROM Parent");
  EXPECT_EQ(procedure->SetCommand("DELETE FROM Parent WHERE ID = 1"), 1);
  // Deleted from the catalogue under the object's hands: the change fails.
  EXPECT_EQ(catalog_->DeleteProcedure("Clear"), 1);
  EXPECT_EQ(catalog_->GetProcedureCount(), 0);
  EXPECT_EQ(procedure->SetCommand("DELETE FROM Parent"), 0);
  ASSERT_EQ(reports().size(), 3u);
  EXPECT_EQ(reports()[2].rfind("CADOXProcedure Error", 0), 0u);
  EXPECT_TRUE(ends_with(reports()[2], "\n\tProcedure Method: SetCommand(pCommand)")) << reports()[2];
  EXPECT_EQ(catalog_->DeleteView(0), 1);
  EXPECT_EQ(catalog_->GetViewCount(), 0);

  // No user accounts.
  UserPtr user = new_user(catalog_.get());
  // Create just names the object, so it succeeds without accounts; the failure comes with AddUser.
  // The last line of that report has the word pUser, with neither the user's name nor the password
  // in it.
  EXPECT_EQ(user->Create("bob"), 1);
  std::string name;
  user->GetName(name);
  EXPECT_EQ(name, "bob");
  EXPECT_EQ(catalog_->AddUser(user.get(), "secret"), 0);
  EXPECT_TRUE(ends_with(reports().back(), "\n\tCatalog Method: AddUser(pUser)")) << reports().back();
  EXPECT_THROW(user->Open("bob"), plat::ComError);
  EXPECT_THROW(user->ChangePassword("", "new"), plat::ComError);
  EXPECT_EQ(catalog_->GetUserCount(), 0);
  EXPECT_EQ(catalog_->GetGroupCount(), 0);
  EXPECT_THROW(catalog_->GetGroupName(0), plat::ComError);
  EXPECT_EQ(catalog_->DeleteGroup("admins"), 0);
  EXPECT_TRUE(ends_with(reports().back(), "\n\tCatalog Method: DeleteGroup(admins)")) << reports().back();
}

// A connection of its own on the fixture's database, which runs statements
// as the relations dialog runs them: a text command, executed and destroyed.
class RelationsBySql : public CatalogWrappersTest {
 protected:
  // The catalogue creates the file and keeps its own connection, then db_ opens a second one to
  // the same file. What the statements change is thus read by the catalogue's objects across
  // connections.
  void open_database(std::initializer_list<const char*> statements) {
    ASSERT_EQ(catalog_->CreateDatabase(connection("base.db").c_str()), 1);
    db_ = new_database();
    ASSERT_EQ(db_->Open(connection("base.db").c_str(), "", ""), 1);
    for (const char* sql : statements) ASSERT_EQ(db_->Execute(sql), 1) << sql;
  }
  // The command is a temporary, so it lives until Execute has returned and is destroyed at the end
  // of the statement. Its failures reach the report list even while db_ has showing switched off;
  // the tests below count on that.
  int send(const std::string& sql) { return new_command(db_.get(), sql.c_str(), ado::adCmdText)->Execute(); }
  // The first field of the first row of a query, as text.
  std::string value(const char* sql) {
    // "failed" and "null" keep a refused query apart from a null field. Other values come back as
    // Windows-1251 text, so expected strings with Cyrillic letters must be in that encoding too.
    RsPtr rs = new_recordset(db_.get());
    if (!rs->Open(sql, ado::adCmdText)) return "failed";
    plat::Variant v;
    rs->GetFieldValue(0, v);
    return v.is_null() ? "null" : plat::utf16_to_cp1251(v.to_text().value);
  }

  // As a member of the derived class it is destroyed before the fixture's own members, so this
  // connection goes before the catalogue, the capture and the folder.
  DbPtr db_;
};

// A key added to a table with rows: refused while a row breaks it, the table
// left as it was; else made with the rows, counter and indexes kept, and seen
// by the catalogue's objects and the schema rowset of foreign keys.
TEST_F(RelationsBySql, AForeignKeyIsAddedWhenTheRowsKeepIt) {
  // The counter numbers the customers 1 and 2 and the orders 1, 2 and 3. The third order names
  // customer 9, who does not exist, and is the row that breaks the key.
  open_database({"CREATE TABLE Клиенты (Код COUNTER CONSTRAINT pk PRIMARY KEY, Имя TEXT(50))",
                 "CREATE TABLE Заказы (Номер COUNTER, Клиент LONG, Заметка TEXT(20))",
                 "CREATE INDEX ПоЗаметке ON Заказы (Заметка)",
                 "INSERT INTO Клиенты (Имя) VALUES ('Первый')", "INSERT INTO Клиенты (Имя) VALUES ('Второй')",
                 "INSERT INTO Заказы (Клиент, Заметка) VALUES (1, 'а')",
                 "INSERT INTO Заказы (Клиент, Заметка) VALUES (2, 'б')",
                 "INSERT INTO Заказы (Клиент, Заметка) VALUES (9, 'ничей')"});
  // Names as the statement writes them, in another case than the tables'.
  const std::string add =
      "ALTER TABLE заказы ADD CONSTRAINT КлиентыЗаказы FOREIGN KEY (клиент) REFERENCES КЛИЕНТЫ ON DELETE CASCADE";
  EXPECT_EQ(send(add), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("Code = 80040e2f"), std::string::npos) << reports()[0];
  TablePtr orders = new_table(catalog_.get(), "Заказы");
  EXPECT_EQ(orders->GetCountKeys(), 1);  // the counter's primary key
  EXPECT_EQ(value("SELECT Count(*) FROM Заказы WHERE Клиент = 9"), "1");

  ASSERT_EQ(db_->Execute("DELETE FROM Заказы WHERE Клиент = 9"), 1);
  ASSERT_EQ(send(add), 1);
  orders = new_table(catalog_.get(), "Заказы");
  // The two keys are the counter's primary key and the new foreign key. The statement names no
  // column after REFERENCES, so the key ends at the primary key of the related table, and the
  // names read back have the tables' own spelling, not the statement's.
  ASSERT_EQ(orders->GetCountKeys(), 2);
  KeyPtr key = new_key(orders.get(), "КлиентыЗаказы");
  EXPECT_EQ(key->GetType(), dbx::cat::kKeyForeign);
  EXPECT_EQ(text_of(key->GetRelatedTable()), "Клиенты");
  EXPECT_EQ(key->GetDeleteRule(), dbx::cat::kRuleCascade);
  EXPECT_EQ(key->GetUpdateRule(), dbx::cat::kRuleNone);
  ColumnKeyPtr column = new_column_key(key.get(), 0);
  EXPECT_EQ(text_of(column->GetColumnName()), "Клиент");
  EXPECT_EQ(text_of(column->GetRelatedColumn()), "Код");
  EXPECT_EQ(new_index(orders.get(), "ПоЗаметке")->GetCountColumns(), 1);
  EXPECT_EQ(value("SELECT Номер & ':' & Клиент & ':' & Заметка FROM Заказы WHERE Номер = 2"), "2:2:б");
  // The counter goes on past the number of the order deleted before.
  ASSERT_EQ(db_->Execute("INSERT INTO Заказы (Клиент, Заметка) VALUES (2, 'в')"), 1);
  EXPECT_EQ(value("SELECT Max(Номер) FROM Заказы"), "4");
  RsPtr schema = new_recordset(db_.get());
  ASSERT_EQ(schema->OpenSchema(27, ""), 1);
  ASSERT_FALSE(schema->IsEof());
  // Each pair is a field's position in the rowset, counted from 0, and the text expected there:
  // related table, table, column, delete rule and key name.
  for (const auto& [at, expected] : {std::pair{2, "Клиенты"}, std::pair{8, "Заказы"}, std::pair{9, "Клиент"},
                                     std::pair{14, "CASCADE"}, std::pair{16, "КлиентыЗаказы"}})
    EXPECT_EQ(text_of(schema->GetFieldAsStr(at, "~")), expected) << at;

  // The key holds from now on, and deleting a customer deletes its orders.
  db_->SetShowErrors(0);
  EXPECT_EQ(db_->Execute("INSERT INTO Заказы (Клиент) VALUES (7)"), 0);
  EXPECT_EQ(db_->GetLastErrorCode(), dbx::kDbIntegrityViolation);
  ASSERT_EQ(db_->Execute("DELETE FROM Клиенты WHERE Код = 1"), 1);
  // Orders 1, 2 and 4 were left, for customers 1, 2 and 2. Deleting customer 1 takes order 1 with
  // it, so two orders remain, both for customer 2.
  EXPECT_EQ(value("SELECT Count(*) & ':' & Max(Клиент) FROM Заказы"), "2:2");
  EXPECT_EQ(reports().size(), 1u);
}

// The four statements the relations dialog sends, each with its rules, and
// the relation dropped again by its name.
TEST_F(RelationsBySql, EachFormKeepsItsRulesAndDropsByName) {
  open_database({"CREATE TABLE Customers (ID LONG CONSTRAINT pk PRIMARY KEY, Name TEXT(50))",
                 "CREATE TABLE Orders (ID COUNTER, CustomerID LONG)"});
  // Some statements in the loop are meant to be refused, and their return value is enough.
  // Commands made by send still report, which the checks on reports().back() at the end need.
  db_->SetShowErrors(0);
  const struct {
    const char* tail;
    bool cascade_delete, cascade_update;
  } forms[] = {{"", false, false},
               {" ON DELETE CASCADE", true, false},
               {" ON UPDATE CASCADE", false, true},
               {" ON DELETE CASCADE ON UPDATE CASCADE", true, true}};
  for (const auto& f : forms) {
    // Each pass starts from the same rows, customers 1 and 2 with one order each. The counter in
    // Orders keeps growing from pass to pass, so the checks read CustomerID and not ID.
    for (const char* sql : {"DELETE FROM Orders", "DELETE FROM Customers", "INSERT INTO Customers VALUES (1, 'a')",
                            "INSERT INTO Customers VALUES (2, 'b')", "INSERT INTO Orders (CustomerID) VALUES (1)",
                            "INSERT INTO Orders (CustomerID) VALUES (2)"})
      ASSERT_EQ(db_->Execute(sql), 1) << sql;
    ASSERT_EQ(send(std::string("ALTER TABLE Orders ADD CONSTRAINT CustomersOrders FOREIGN KEY (CustomerID) "
                               "REFERENCES Customers") + f.tail),
              1)
        << f.tail;
    KeyPtr key = new_key(new_table(catalog_.get(), "Orders").get(), "CustomersOrders");
    EXPECT_EQ(key->GetDeleteRule(), f.cascade_delete ? dbx::cat::kRuleCascade : dbx::cat::kRuleNone) << f.tail;
    EXPECT_EQ(key->GetUpdateRule(), f.cascade_update ? dbx::cat::kRuleCascade : dbx::cat::kRuleNone) << f.tail;
    // Both customers have an order, so without the matching cascade the change or the deletion is
    // refused with 0 and the rows stay. The orders left for the four forms are "1,2", "2", "1,5"
    // and "5"; the query sorts them so that the text is fixed.
    EXPECT_EQ(db_->Execute("UPDATE Customers SET ID = 5 WHERE ID = 2"), f.cascade_update ? 1 : 0) << f.tail;
    EXPECT_EQ(db_->Execute("DELETE FROM Customers WHERE ID = 1"), f.cascade_delete ? 1 : 0) << f.tail;
    const std::string left = std::string(f.cascade_delete ? "" : "1,") + (f.cascade_update ? "5" : "2");
    std::string got;
    RsPtr rs = new_recordset(db_.get());
    ASSERT_EQ(rs->Open("SELECT CustomerID FROM Orders ORDER BY CustomerID", ado::adCmdText), 1);
    for (; !rs->IsEof(); rs->MoveNext()) got += (got.empty() ? "" : ",") + text_of(rs->GetFieldAsStr(0));
    EXPECT_EQ(got, left) << f.tail;

    // The drop has to succeed in each pass, because the next one adds a constraint of the same
    // name. The one key left on Orders belongs to its counter.
    ASSERT_EQ(send("ALTER TABLE Orders DROP CONSTRAINT CustomersOrders"), 1) << f.tail;
    EXPECT_EQ(new_table(catalog_.get(), "Orders")->GetCountKeys(), 1) << f.tail;
  }
  // There is no customer 42, so the insert succeeding shows that the dropped relation is no longer
  // enforced.
  ASSERT_EQ(db_->Execute("INSERT INTO Orders (CustomerID) VALUES (42)"), 1);
  EXPECT_EQ(send("ALTER TABLE Orders DROP CONSTRAINT CustomersOrders"), 0);  // gone already
  EXPECT_NE(reports().back().find("Code = 800a0cc1"), std::string::npos) << reports().back();
  // A relation ends at fields that tell the related rows apart.
  EXPECT_EQ(send("ALTER TABLE Customers ADD CONSTRAINT OrdersCustomers FOREIGN KEY (ID) "
                 "REFERENCES Orders (CustomerID)"),
            0);
  EXPECT_NE(reports().back().find("Code = 800a0bb9"), std::string::npos) << reports().back();
  // The refused statement left no key behind: Customers still has just its primary key.
  EXPECT_EQ(new_table(catalog_.get(), "Customers")->GetCountKeys(), 1);
}

}  // namespace
