// The structure editor without a window, on a database made here through the
// real libDabrix.so; what the commands change is read back with the sqlite3
// tool and by showing the database again. Texts are Windows-1251.
#include "tesmar/core/db_structure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXView.h"
#include "platform/libraries/boundary.h"
#include "platform/libraries/export.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/tests/fixtures.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

namespace gk = gridkit;
using tesmar::ado;
using tesmar::CMyTreeGrid;

// These are the usual Windows answers of a Yes/No box. The tests queue them with push_answers
// before running a command that asks.
constexpr int kYes = 6, kNo = 7;

// The type names the tree shows (texts 132 to 140 of the string table).
bool type_texts(unsigned id, std::string& text) {
  // One text holds several names parted by '~', and a type is found by its place in the list: LONG
  // takes the third name of text 133. Text 139 has the same name in its fifth and sixth places,
  // which the dialog test relies on.
  static const std::pair<unsigned, const char*> table[] = {
      {132, "Пустое"},
      {133, "1b~2b~4-х байтовое целое со знаком~8b"},
      {134, "u1~u2~u4~u8"},
      {135, "Single~Double~Денежное~Decimal~Numeric"},
      {136, "Логическое~Error~UserDefined~Variant"},
      {137, "IDispatch~IUnknown~GUID"},
      {138, "Дата и время~Date~Time~Stamp"},
      {139, "Строка Unicode~Строка символов~Строка~Длинная строка~Строка Unicode с 0 в конце~Строка Unicode с 0 в "
            "конце~Длинная строка Unicode(MEMO)"},
      {140, "Двоичные данные~Chapter~FileTime~PropVariant~VarNumeric"},
  };
  for (const auto& [key, value] : table)
    if (key == id) {
      text = value;
      return true;
    }
  return false;
}

// Each test builds a small shop database, shows it in a CMyTreeGrid without a window and drives
// the grid by selecting a node and sending a command. The dialogs are replaced by functions in
// dialogs_, and boxes_ answers the questions. Results are read from the tree, from the file
// through sqlite(), or after reopen(), which builds the tree anew.
class Structure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    make_database();
    open();
  }
  void TearDown() override { close(); }

  void make_database() {
    plat::Owned<CADOXCatalog> c(ado().NewADOX_Catalog());
    ASSERT_EQ(c->CreateDatabase(connection_.c_str()), 1);
    // The catalog is released by hand here because its variable lives to the end of the function,
    // while the same file is about to be opened as a database.
    c.reset();
    plat::Owned<CADODataBase> db(ado().NewADO_Database());
    ASSERT_EQ(db->Open(connection_.c_str(), "", ""), 1);
    // Customers must come before the constraint that refers to it, and the tables before their
    // indexes and rows. Code gets a unique and an ordinary index so that the tree has to choose
    // between them.
    for (const char* sql :
         {"CREATE TABLE Customers (CustomerID COUNTER PRIMARY KEY, Name TEXT(40) NOT NULL, Born DATETIME)",
          "CREATE TABLE Orders (OrderID LONG PRIMARY KEY, CustomerID LONG, Amount CURRENCY, Note TEXT(50), "
          "Code TEXT(10))",
          "CREATE INDEX NoteIdx ON Orders (Note)", "CREATE UNIQUE INDEX Code_Index ON Orders (Code)",
          "CREATE INDEX Twin ON Orders (Code)",
          "ALTER TABLE Orders ADD CONSTRAINT fkCust FOREIGN KEY (CustomerID) REFERENCES Customers",
          "CREATE TABLE [Order Details] (OrderID LONG, Qty LONG)",
          "INSERT INTO Customers (Name) VALUES ('Ann')", "INSERT INTO Customers (Name) VALUES ('Bob')",
          "INSERT INTO Orders VALUES (1, 1, 120.5, 'first', 'A')", "INSERT INTO Orders VALUES (2, 2, 7, 'second', 'B')",
          "CREATE VIEW Big AS SELECT OrderID, Amount FROM Orders WHERE Amount > 100"})
      ASSERT_EQ(db->Execute(sql), 1) << sql;
    // The connection is closed before a catalog opens the same file to add the procedure and the
    // link.
    db->Close();
    {
      plat::Owned<CADOXCatalog> c2(ado().NewADOX_Catalog());
      ASSERT_EQ(c2->Open(connection_.c_str()), 1);
      plat::Owned<CADOXProcedure> p(ado().NewADOX_Procedure(c2.get()));
      ASSERT_EQ(p->Create("ByCustomer", "PARAMETERS [c] Long; SELECT * FROM Orders WHERE CustomerID = [c]"), 1);
      // A linked table of another database.
      const std::string other = folder_.str() + "other.mdb";
      plat::Owned<CADOXCatalog> o(ado().NewADOX_Catalog());
      ASSERT_EQ(o->CreateDatabase(tesmar::JetConnection(other).c_str()), 1);
      o.reset();
      plat::Owned<CADODataBase> odb(ado().NewADO_Database());
      ASSERT_EQ(odb->Open(tesmar::JetConnection(other).c_str(), "", ""), 1);
      ASSERT_EQ(odb->Execute("CREATE TABLE Parts (PartID LONG, Title TEXT(20))"), 1);
      // The other database is complete and closed before the link to its table is made.
      odb->Close();
      // Index -1 stands for no existing table; Create then gives the new one its name, and
      // CreateLink points it at Parts in the other file.
      plat::Owned<CADOXTable> link(ado().NewADOX_TableI(c2.get(), -1));
      ASSERT_EQ(link->Create("Parts"), 1);
      ASSERT_EQ(link->CreateLink(other.c_str(), "Parts", nullptr), 1);
    }
  }

  void open() {
    catalog_.reset(ado().NewADOX_Catalog());
    ASSERT_EQ(catalog_->Open(connection_.c_str()), 1);
    grid_ = std::make_unique<CMyTreeGrid>(types_);
    // Tests that put a new function into dialogs_ call SetDialogs again before the next command.
    // Here a reopened grid receives the functions set so far.
    grid_->SetDialogs(dialogs_);
    grid_->ShowDatabase(catalog_.get(), connection_);
  }
  void close() {
    // The grid goes first because it was given a plain pointer to the catalog and must not outlive
    // it.
    grid_.reset();
    catalog_.reset();
  }
  // Shows the file anew, as a reopened window does.
  void reopen() {
    // Tree nodes found before this call belong to the old grid and must be looked up again by name
    // afterwards.
    close();
    open();
  }

  gk::CTreeItem* table(const char* name) const { return grid_->Child(grid_->tables_node(), name); }
  gk::CTreeItem* field(const char* t, const char* f) const { return grid_->Child(table(t), f); }
  // Columns are counted as the tree shows them, with the name in column 0. Sub-items start at 0,
  // so column 4 is sub-item 3, the number the picture checks use directly.
  std::string sub(gk::CTreeItem* node, int column) const { return node->GetData()->GetSubItem(column - 1); }
  // The names keep the tree's own order, so a comparison checks the order of the nodes as well as
  // their presence.
  std::string children(gk::CTreeItem* node) const {
    std::string out;
    for (gk::CTreeItem* c : node->Children()) out += (out.empty() ? "" : ",") + c->GetData()->GetItemText();
    return out;
  }
  bool run(gk::CTreeItem* node, int command) {
    // OnCommand works on the selected node. Its result tells whether the command belongs to that
    // node, not whether the database changed: a rename that is refused or a question answered No
    // still gives true.
    EXPECT_TRUE(grid_->SelectNode(node));
    return grid_->OnCommand(command);
  }
  // This reads the file with the sqlite3 tool, past the library and the tree. Each row ends in a
  // line feed, hence expected texts such as "2\n".
  std::string sqlite(const std::string& sql) const { return tesmar_test::sqlite_read(file_, sql); }

  ordel_test::TempFolder folder_{"tesmar_structure"};
  const std::string file_ = folder_.str() + "shop.mdb";
  // Each member uses those above it: the connection needs the file name, the type names need the
  // texts, and the grid needs the types. Since destruction runs backwards, grid_ is also released
  // before catalog_.
  const std::string connection_ = tesmar::JetConnection(file_);
  tesmar::CResStr texts_{type_texts};
  tesmar::CAdoTypes types_{texts_};
  tesmar::StructureDialogs dialogs_;
  plat::Owned<CADOXCatalog> catalog_;
  std::unique_ptr<CMyTreeGrid> grid_;
  ordel_test::HeadlessBoxes boxes_;
};

// A view's fields come from an empty run of it: a name with an apostrophe
// and a blank is bracketed; one holding ']' is run by no statement.
TEST_F(Structure, ViewsWithHostileNamesShowWhatTheyCan) {
  {
    // This second catalog ends with its block, so the views are stored and the file let go before
    // the tree is built anew.
    plat::Owned<CADOXCatalog> c(ado().NewADOX_Catalog());
    ASSERT_EQ(c->Open(connection_.c_str()), 1);
    for (const char* name : {"O'Brien's view", "Big] WHERE 1=1; DROP TABLE Orders; --"}) {
      plat::Owned<CADOXView> v(ado().NewADOX_View(c.get()));
      ASSERT_EQ(v->Create(name, "SELECT Note FROM Orders"), 1) << name;
    }
  }
  reopen();
  EXPECT_EQ(children(grid_->Child(grid_->views_node(), "O'Brien's view")), "Note");
  gk::CTreeItem* odd = grid_->Child(grid_->views_node(), "Big] WHERE 1=1; DROP TABLE Orders; --");
  ASSERT_TRUE(odd);
  // The node is there but has no fields: the ']' would end the bracketed name, so no statement is
  // run to learn them.
  EXPECT_EQ(children(odd), "");
  // Both orders are still in the table, so the DROP in the view's name never reached the database.
  EXPECT_EQ(sqlite("SELECT count(*) FROM Orders"), "2\n");
}

TEST_F(Structure, TheTreeShowsCategoriesTablesLinksViewsProceduresAndFields) {
  gk::CTreeItem* root = grid_->root();
  EXPECT_EQ(root->GetData()->GetItemText(), connection_);
  EXPECT_EQ(children(root), "Таблицы,Представления,Процедуры");
  // The linked table Parts stands among the ordinary tables and is sorted with them by name.
  EXPECT_EQ(children(grid_->tables_node()), "Customers,Order Details,Orders,Parts");
  EXPECT_EQ(children(grid_->views_node()), "Big");
  EXPECT_EQ(children(grid_->procedures_node()), "ByCustomer");

  const struct {
    gk::CTreeItem* node;
    int picture, menu;
  } nodes[] = {
      {root, tesmar::kPicRoot, 0},
      {grid_->tables_node(), tesmar::kPicTables, tesmar::kMenuTables},
      {grid_->views_node(), tesmar::kPicViews, tesmar::kMenuViews},
      {grid_->procedures_node(), tesmar::kPicProcedures, tesmar::kMenuProcedures},
      {table("Orders"), tesmar::kPicTable, tesmar::kMenuTable},
      {table("Parts"), tesmar::kPicLink, tesmar::kMenuTable},
      {grid_->Child(grid_->views_node(), "Big"), tesmar::kPicView, tesmar::kMenuView},
      {grid_->Child(grid_->procedures_node(), "ByCustomer"), tesmar::kPicProcedure, tesmar::kMenuProcedure},
      {field("Orders", "OrderID"), tesmar::kPicPrimaryField, tesmar::kMenuField},
      {field("Orders", "CustomerID"), tesmar::kPicForeignField, tesmar::kMenuField},
      {field("Orders", "Note"), tesmar::kPicField, tesmar::kMenuField},
      {grid_->Child(grid_->Child(grid_->views_node(), "Big"), "Amount"), tesmar::kPicField, 0},
  };
  for (const auto& n : nodes) {
    // A node that was not found would be null, and the lines below read through it, so the test
    // stops here instead of going on.
    ASSERT_TRUE(n.node);
    // Picture and menu are separate: a linked table has its own picture but a table's menu, and a
    // view's field looks like a plain field but has menu 0, which means none.
    EXPECT_EQ(grid_->GetIcon(n.node), n.picture) << n.node->GetData()->GetItemText();
    EXPECT_EQ(grid_->MenuOf(n.node), n.menu) << n.node->GetData()->GetItemText();
  }
  // A link present at the start has no fields; a view has its own.
  EXPECT_TRUE(table("Parts")->Children().empty());
  EXPECT_EQ(children(grid_->Child(grid_->views_node(), "Big")), "OrderID,Amount");

  EXPECT_EQ(sub(table("Orders"), 1), "Создана:");
  EXPECT_FALSE(sub(table("Orders"), 2).empty());  // its date, or "--" when the file does not know
  EXPECT_EQ(children(table("Orders")), "OrderID,CustomerID,Amount,Note,Code");

  // Field rows: type, size, required, indexed (text and picture).
  const struct {
    const char *t, *f, *type, *size, *required, *indexed;
    int type_picture, index_picture;
  } rows[] = {
      {"Customers", "CustomerID", "Счётчик", "4", "Да", "Совп-я не доп.", tesmar::kSubCounter, tesmar::kSubUnique},
      {"Customers", "Name", "Строка Unicode с 0 в конце", "40", "Да", "Нет", -1, -1},
      {"Customers", "Born", "Дата и время", "8", "Нет", "Нет", -1, -1},
      {"Orders", "Amount", "Денежное", "8", "Нет", "Нет", -1, -1},
      {"Orders", "Note", "Строка Unicode с 0 в конце", "50", "Нет", "Доп. совп-я", -1, tesmar::kSubDuplicates},
      // Of two indexes on one column the first in the index order decides.
      {"Orders", "Code", "Строка Unicode с 0 в конце", "10", "Нет", "Совп-я не доп.", -1, tesmar::kSubUnique},
  };
  // For texts the size is the declared length, for other types the size in bytes, such as 8 for a
  // date. The counter is required and unique without saying so in the SQL, because it is the
  // primary key. Picture -1 means none.
  for (const auto& r : rows) {
    gk::CTreeItem* f = field(r.t, r.f);
    ASSERT_TRUE(f) << r.f;
    EXPECT_EQ(sub(f, 1), r.type) << r.f;
    EXPECT_EQ(sub(f, 2), r.size) << r.f;
    EXPECT_EQ(sub(f, 3), r.required) << r.f;
    EXPECT_EQ(sub(f, 4), r.indexed) << r.f;
    EXPECT_EQ(f->GetData()->GetSubItemImage(0), r.type_picture) << r.f;
    EXPECT_EQ(f->GetData()->GetSubItemImage(3), r.index_picture) << r.f;
  }

  // The root has no menu; a right click on no row does nothing.
  int asked = 0;
  // The comma expression counts the call and returns 0, which means that no command was chosen, so
  // the menu is opened but nothing runs.
  dialogs_.menu = [&](int, gk::GridPoint) { return ++asked, 0; };
  grid_->SetDialogs(dialogs_);
  grid_->SelectNode(root);
  grid_->OnRClick(grid_->NodeToIndex(root), {});
  grid_->OnRClick(-1, {});
  EXPECT_EQ(asked, 0);
  // This click on a node that has a menu shows that the counter works, so the 0 above is a real
  // result.
  grid_->OnRClick(grid_->NodeToIndex(grid_->tables_node()), {});
  EXPECT_EQ(asked, 1);
  // A command of another node's menu does not run.
  grid_->SelectNode(table("Orders"));
  // Adding a table belongs to the node of all tables; on a single table it is turned down with
  // false.
  EXPECT_FALSE(grid_->OnCommand(tesmar::kCmdAddTable));
}

TEST_F(Structure, ShowingNeedsAnMdbNameInTheConnection) {
  const struct {
    const char* connection;
    bool shown;
  } cases[] = {{"Data Source=/x/a.mdb", true}, {"Data Source=/x/A.MDB", true}, {"Data Source=/x/a.Mdb", false},
               {"", false}};
  // The extension counts in all small or all capital letters; the mixed ".Mdb" is not accepted,
  // nor is an empty connection.
  for (const auto& c : cases) EXPECT_EQ(tesmar::ShowsMdb(c.connection), c.shown) << c.connection;
}

TEST_F(Structure, FieldsAreAddedWithTheirIndexAndDeletedWithIt) {
  // Index choice 1 makes an index that allows duplicates, so its unique flag is 0, and 2 makes a
  // unique one with flag 1. An empty table_info leaves that check out for the counter. The size
  // matters for the text field alone: 30 gives TEXT(30), while 255 leaves no trace on the LONG.
  const struct {
    tesmar::FieldDefinition d;
    const char* table_info;  // PRAGMA table_info row after cid
    const char* index;       // index_list row of "<name>_Index", or ""
    const char *type, *indexed;
  } cases[] = {
      {{"Serial", 3, 255, true, true, 2, false, "", "serial no"}, "", "1", "Счётчик", "Совп-я не доп."},
      {{"Title", 202, 30, false, true, 1, false, "'none'", ""}, "Title|TEXT(30)|1|'none'", "0", "Строка Unicode с 0 в конце",
       "Доп. совп-я"},
      {{"Ref", 3, 255, false, false, 2, false, "", ""}, "Ref|LONG|0|NULL", "1", "4-х байтовое целое со знаком",
       "Совп-я не доп."},
  };
  // The node is opened first because the check for "shown at once" needs a row on the grid, and a
  // field under a closed node would have none.
  grid_->Expand(table("Customers"));
  for (const auto& c : cases) {
    tesmar::FieldDefinition d = c.d;
    // The function copies the case into the dialog's definition and returns true, as OK would. It
    // refers to d, which lives until the command of this round has ended.
    dialogs_.field = [&](tesmar::FieldDefinition& out) { return out = d, true; };
    grid_->SetDialogs(dialogs_);
    ASSERT_TRUE(run(table("Customers"), tesmar::kCmdAddField));
    gk::CTreeItem* f = field("Customers", d.name.c_str());
    ASSERT_TRUE(f) << d.name;
    EXPECT_EQ(sub(f, 1), c.type) << d.name;
    EXPECT_EQ(sub(f, 4), c.indexed) << d.name;
    EXPECT_NE(grid_->NodeToIndex(f), -1) << "shown at once";
    // A missing default is turned into the word NULL, since joining a real null with || would make
    // the whole row null.
    const std::string info = sqlite("SELECT name||'|'||type||'|'||[notnull]||'|'||ifnull(dflt_value,'NULL') FROM "
                                    "pragma_table_info('Customers') WHERE name='" + d.name + "'");
    if (*c.table_info) {
      EXPECT_EQ(info, std::string(c.table_info) + "\n") << d.name;
    }
    // The leading '%' allows for anything the stored index name carries before the field's name.
    const std::string unique = sqlite("SELECT [unique] FROM pragma_index_list('Customers') WHERE name LIKE '%" +
                                      d.name + "_Index'");
    EXPECT_EQ(unique, *c.index ? std::string(c.index) + "\n" : std::string()) << d.name;
  }
  // The counter numbers the rows there are; the description is kept.
  EXPECT_EQ(sqlite("SELECT Serial FROM Customers ORDER BY CustomerID"), "1\n2\n");
  // Reading after a reopen shows that the type, the description and the required flag come from
  // the file and not from the node the command made.
  reopen();
  EXPECT_EQ(sub(field("Customers", "Serial"), 1), "Счётчик");
  EXPECT_EQ(sub(field("Customers", "Serial"), 6), "serial no");
  EXPECT_EQ(sub(field("Customers", "Title"), 3), "Да");

  // "Удалить поле" drops the index named after the field, then the field; "No" keeps both.
  boxes_.ui().push_answers({kNo, kYes});
  ASSERT_TRUE(run(field("Customers", "Title"), tesmar::kCmdDeleteField));
  EXPECT_TRUE(field("Customers", "Title"));
  ASSERT_TRUE(run(field("Customers", "Title"), tesmar::kCmdDeleteField));
  EXPECT_FALSE(field("Customers", "Title"));
  EXPECT_EQ(sqlite("SELECT count(*) FROM pragma_table_info('Customers') WHERE name='Title'"), "0\n");
  EXPECT_EQ(sqlite("SELECT count(*) FROM pragma_index_list('Customers') WHERE name LIKE '%Title_Index'"), "0\n");

  // A field another index holds: "<name>_Index" is asked for and missing, the field is refused and stays.
  boxes_.ui().push_answers({kYes});
  const std::size_t before = boxes_.count();
  // The index on Note is called NoteIdx, so the search for Note_Index finds nothing and the index
  // keeps the field in place. The command still counts as run.
  ASSERT_TRUE(run(field("Orders", "Note"), tesmar::kCmdDeleteField));
  EXPECT_TRUE(field("Orders", "Note"));
  EXPECT_EQ(boxes_.count(), before + 3);  // the question and the library's two reports
  EXPECT_EQ(sqlite("SELECT count(*) FROM pragma_table_info('Orders') WHERE name='Note'"), "1\n");
}

TEST_F(Structure, FieldDialogRulesFollowTheChosenType) {
  // The property rows as a table: value and enabled state by caption.
  struct Rows : tesmar::PropertyRows {
    struct Row {
      std::string caption;
      plat::Variant value;
      bool enabled = true;
    };
    std::vector<Row> rows;
    // The pointer leads into the vector, so it holds good only as long as no further row is added.
    Row* find(const char* c) {
      for (Row& r : rows)
        if (r.caption == c) return &r;
      return nullptr;
    }
    void Add(const char*, const char* caption, const plat::Variant& value, long) override {
      rows.push_back({caption, value, true});
    }
    void AddChoices(const char*, const char* caption, const std::vector<std::string>&) override {
      // A row of choices starts with an empty value, which means that nothing is chosen yet;
      // Accept is tested against exactly that state.
      rows.push_back({caption, plat::Variant(), true});
    }
    plat::Variant Get(const char* caption) override { return find(caption)->value; }
    void Enable(const char* caption, bool on) override { find(caption)->enabled = on; }
    // One digit for each row in the order they were added, so a whole state can be compared as one
    // string.
    std::string enabled() {
      std::string out;
      for (const Row& r : rows) out += r.enabled ? '1' : '0';
      return out;
    }
  } rows;
  tesmar::FieldForm form(types_);
  form.Start(rows);
  ASSERT_EQ(rows.rows.size(), 9u);
  EXPECT_EQ(rows.enabled(), "111111111");
  // The two entries of one name: the first gives 130, the second 202.
  std::vector<int> twins;
  // The list is searched by name because the user would see two equal entries; the position alone
  // tells them apart.
  for (std::size_t i = 0; i < form.TypeNames().size(); ++i)
    if (form.TypeNames()[i] == "Строка Unicode с 0 в конце") twins.push_back(static_cast<int>(i));
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_EQ(form.CodeAt(twins[0]), 130);
  EXPECT_EQ(form.CodeAt(twins[1]), 202);
  int counter_at = -1, binary_at = -1;
  // Positions are looked up by type code, so the test does not depend on where the list puts a
  // type.
  for (int i = 0; i < static_cast<int>(form.TypeNames().size()); ++i) {
    if (form.CodeAt(i) == 3) counter_at = i;
    if (form.CodeAt(i) == 205) binary_at = i;
  }
  // Rows: name, type, size, indexed, counter, required, key, default, comment.
  const struct {
    int position;
    const char* enabled;
  } changes[] = {{twins[1], "111101111"}, {twins[0], "110101111"}, {counter_at, "110111111"}, {binary_at, "110000011"}};
  // Type 202 turns off the counter alone, while 130 also turns off the size. Type 3 turns the
  // counter back on, so a change must enable rows as well as disable them. Type 205 leaves just
  // name, type, default and comment.
  for (const auto& c : changes) {
    // The new value is stored in the row before OnChange is called, as a real dialog would have
    // done, and the same value is passed along.
    rows.find(tesmar::FieldForm::kType)->value = plat::Variant::from_i4(c.position);
    form.OnChange(rows, tesmar::FieldForm::kType, rows.find(tesmar::FieldForm::kType)->value);
    EXPECT_EQ(rows.enabled(), c.enabled) << c.position;
  }

  // OK: no name, no chosen type, a size out of range or no index entry keep the dialog open.
  tesmar::FieldDefinition d;
  // From here each step repairs one fault and leaves the next, so every refusal has a different
  // cause: the name, then the type, the size and the index entry.
  rows.find(tesmar::FieldForm::kType)->value = plat::Variant();
  EXPECT_FALSE(form.Accept(rows, d));
  rows.find(tesmar::FieldForm::kName)->value = plat::Variant::from_utf8("Qty");
  EXPECT_FALSE(form.Accept(rows, d));
  rows.find(tesmar::FieldForm::kType)->value = plat::Variant::from_i4(counter_at);
  rows.find(tesmar::FieldForm::kCounter)->value = plat::Variant::from_bool(true);
  // The size is checked even for type 3, for which the size row is turned off: 0 is refused and
  // 255 goes through.
  rows.find(tesmar::FieldForm::kSize)->value = plat::Variant::from_i4(0);
  EXPECT_FALSE(form.Accept(rows, d));
  rows.find(tesmar::FieldForm::kSize)->value = plat::Variant::from_i4(255);
  EXPECT_FALSE(form.Accept(rows, d));  // no index entry chosen
  rows.find(tesmar::FieldForm::kIndexed)->value = plat::Variant::from_i4(2);
  ASSERT_TRUE(form.Accept(rows, d));
  EXPECT_EQ(d.name, "Qty");
  EXPECT_EQ(d.type, 3);
  EXPECT_TRUE(d.counter);
  // The position in the index list is handed on unchanged, and 2 stands for the unique index.
  EXPECT_EQ(d.index, 2);
  EXPECT_EQ(d.default_value, " ");  // untouched rows hand a blank back
  EXPECT_EQ(d.comment, " ");
  // The counter is read only for type 3.
  rows.find(tesmar::FieldForm::kType)->value = plat::Variant::from_i4(binary_at);
  ASSERT_TRUE(form.Accept(rows, d));
  EXPECT_FALSE(d.counter);
}

TEST_F(Structure, TablesAreAddedHiddenRenamedAndDeleted) {
  tesmar::TableNameForm answer;
  answer.name = "Notes";
  answer.hidden = 1;
  // The function reads answer by reference, so the test can change the name between commands
  // without calling SetDialogs again.
  dialogs_.table_name = [&](tesmar::TableNameForm& f) {
    if (f.edit) {
      EXPECT_EQ(f.hidden, 1);  // the rename starts from the table's flag
    }
    f.name = answer.name;
    f.hidden = answer.hidden;
    return true;
  };
  grid_->SetDialogs(dialogs_);
  ASSERT_TRUE(run(grid_->tables_node(), tesmar::kCmdAddTable));
  ASSERT_TRUE(table("Notes"));
  EXPECT_TRUE(table("Notes")->Children().empty());
  // A table added while the tree is shown has no creation text in its first column, unlike tables
  // read from the file.
  EXPECT_EQ(sub(table("Notes"), 1), "");
  reopen();
  {
    // The flag is read from the table in the file through the new catalog, since the node alone
    // would not prove that it was stored.
    plat::Owned<CADOXTable> t(ado().NewADOX_TableS(catalog_.get(), "Notes"));
    plat::Variant hidden;
    ASSERT_EQ(t->GetTableValueProp(tesmar::kPropHiddenInAccess, &hidden), 1);
    EXPECT_EQ(hidden.vt(), plat::VT_BOOL);
    // A true value need not be 1 in a variant, so the test asks for anything but 0.
    EXPECT_NE(hidden.integer(), 0);
  }
  // A rename; then one the database refuses keeps the old name on the node.
  answer.name = "Memos";
  ASSERT_TRUE(run(table("Notes"), tesmar::kCmdRenameTable));
  EXPECT_TRUE(table("Memos"));
  EXPECT_EQ(sqlite("SELECT count(*) FROM sqlite_master WHERE name='Memos'"), "1\n");
  // Orders already exists, so the database refuses the rename. The command still returns true, and
  // the node and the file must both keep Memos.
  answer.name = "Orders";
  ASSERT_TRUE(run(table("Memos"), tesmar::kCmdRenameTable));
  EXPECT_TRUE(table("Memos"));
  EXPECT_EQ(sqlite("SELECT count(*) FROM sqlite_master WHERE name='Memos'"), "1\n");
  // Deleting asks first: No keeps it, Yes deletes it.
  boxes_.ui().push_answers({kNo, kYes});
  ASSERT_TRUE(run(table("Memos"), tesmar::kCmdDeleteTable));
  EXPECT_TRUE(table("Memos"));
  EXPECT_EQ(boxes_.last_text(), "Вы уверены, что необходимо удалить таблицу Memos");
  ASSERT_TRUE(run(table("Memos"), tesmar::kCmdDeleteTable));
  EXPECT_FALSE(table("Memos"));
  EXPECT_EQ(sqlite("SELECT count(*) FROM sqlite_master WHERE name='Memos'"), "0\n");
}

TEST_F(Structure, ViewsAndProceduresAreAddedShownChangedAndDeleted) {
  tesmar::ViewForm seen;
  std::string name, text;
  dialogs_.view = [&](tesmar::ViewForm& f) {
    // This keeps the form as the command filled it, before the answer is written over it, so the
    // checks can see the caption and the text the user would have been shown.
    seen = f;
    // A name is given for a new item only; when an existing one is edited, the name row is locked
    // and stays as it is.
    if (!f.edit) f.name = name;
    f.text = text;
    return true;
  };
  grid_->SetDialogs(dialogs_);
  name = "Small";
  text = "SELECT OrderID FROM Orders WHERE Amount < 10";
  ASSERT_TRUE(run(grid_->views_node(), tesmar::kCmdAddView));
  EXPECT_EQ(seen.Caption(), "Новое представление");
  ASSERT_TRUE(grid_->Child(grid_->views_node(), "Small"));
  // The new node is also selected, so a following command would act on it.
  EXPECT_EQ(grid_->GetSelectedNode(), grid_->Child(grid_->views_node(), "Small"));

  text = "SELECT OrderID FROM Orders WHERE Amount < 100";
  ASSERT_TRUE(run(grid_->Child(grid_->views_node(), "Small"), tesmar::kCmdShowView));
  EXPECT_EQ(seen.Caption(), "Редактирование представления");
  // The dialog opened with the stored text, the one with 10; the text with 100 is the answer given
  // in this call.
  EXPECT_EQ(seen.text, "SELECT OrderID FROM Orders WHERE Amount < 10");
  EXPECT_FALSE(seen.NameEnabled());
  // Of the amounts 120.5 and 7 one is below 100, so the view gives one row.
  EXPECT_EQ(sqlite("SELECT count(*) FROM Small"), "1\n");

  // A procedure must begin with PARAMETERS in capitals.
  name = "Lower";
  text = "parameters [x] Long; SELECT * FROM Orders WHERE OrderID = [x]";
  ASSERT_TRUE(run(grid_->procedures_node(), tesmar::kCmdAddProcedure));
  // The refusal happens after the dialog: the command counts as run, a box tells the reason and no
  // node is added.
  EXPECT_EQ(boxes_.last_text(), "Не заданы параметры!");
  EXPECT_FALSE(grid_->Child(grid_->procedures_node(), "Lower"));
  name = "ById";
  text = "PARAMETERS [x] Long; SELECT * FROM Orders WHERE OrderID = [x]";
  ASSERT_TRUE(run(grid_->procedures_node(), tesmar::kCmdAddProcedure));
  ASSERT_TRUE(grid_->Child(grid_->procedures_node(), "ById"));
  text = "PARAMETERS [x] Long; SELECT Note FROM Orders WHERE OrderID = [x]";
  ASSERT_TRUE(run(grid_->Child(grid_->procedures_node(), "ById"), tesmar::kCmdShowProcedure));
  EXPECT_EQ(seen.Caption(), "Редактирование процедуры");
  reopen();
  EXPECT_EQ(children(grid_->procedures_node()), "ByCustomer,ById");
  EXPECT_EQ(children(grid_->views_node()), "Big,Small");
  {
    // The procedure is opened anew from the reopened catalog, so the text compared is the one
    // stored by the edit and not the first version.
    plat::Owned<CADOXProcedure> p(ado().NewADOX_Procedure(catalog_.get()));
    ASSERT_EQ(p->Open("ById"), 1);
    EXPECT_EQ(tesmar::ValueText(p->GetCommand()), text);
  }

  // One Yes for the view and one for the procedure; the last box is therefore the procedure's.
  boxes_.ui().push_answers({kYes, kYes});
  ASSERT_TRUE(run(grid_->Child(grid_->views_node(), "Small"), tesmar::kCmdDeleteView));
  ASSERT_TRUE(run(grid_->Child(grid_->procedures_node(), "ById"), tesmar::kCmdDeleteProcedure));
  EXPECT_EQ(boxes_.last_text(), "Вы уверены, что необходимо удалить процедуру ById ?");
  reopen();
  EXPECT_EQ(children(grid_->procedures_node()), "ByCustomer");
  EXPECT_EQ(children(grid_->views_node()), "Big");
}

TEST_F(Structure, ALinkAddedWhileShownHasItsFields) {
  // The function plays the link dialog: it gets the shown catalog and returns a table object that
  // the caller takes over, or null when nothing was linked.
  dialogs_.link = [&](CADOXCatalog* c) -> CADOXTable* {
    CADOXTable* t = ado().NewADOX_TableI(c, -1);
    t->Create("Parts2");
    if (!t->CreateLink((folder_.str() + "other.mdb").c_str(), "Parts", nullptr)) {
      // On failure nobody else receives the table, so it has to be destroyed here before null is
      // returned.
      t->Destroy(1);
      return nullptr;
    }
    return t;
  };
  grid_->SetDialogs(dialogs_);
  ASSERT_TRUE(run(grid_->tables_node(), tesmar::kCmdAddLink));
  ASSERT_TRUE(table("Parts2"));
  EXPECT_EQ(grid_->GetIcon(table("Parts2")), tesmar::kPicLink);
  // The fields are read while the link is being added; the check after the reopen shows that they
  // are not read for links already in the file.
  EXPECT_EQ(children(table("Parts2")), "PartID,Title");
  EXPECT_EQ(grid_->GetSelectedNode(), table("Parts2"));
  reopen();
  EXPECT_TRUE(table("Parts2")->Children().empty());
}

TEST_F(Structure, RelationsAreShownAddedWithCascadesAndDeleted) {
  const struct {
    const char *table, *name, *field, *related;
    // The order here is delete first, then update, as RelationStatement takes them. The function
    // passed to Add further down receives them the other way round.
    bool del, upd;
    const char* sql;
  } statements[] = {
      {"Orders", "CustomersOrders", "CustomerID", "Customers", true, true,
       "ALTER TABLE [Orders] ADD CONSTRAINT [CustomersOrders] FOREIGN KEY ([CustomerID]) REFERENCES [Customers] ON "
       "DELETE CASCADE ON UPDATE CASCADE"},
      {"Order Details", "r", "OrderID", "Orders", false, true,
       "ALTER TABLE [Order Details] ADD CONSTRAINT [r] FOREIGN KEY ([OrderID]) REFERENCES [Orders] ON UPDATE CASCADE"},
      {"a]b", "r", "f", "t", false, false, ""},
  };
  // A clause appears only for a cascade that is set, and a name holding ']' gives an empty
  // statement, since brackets cannot hold it.
  for (const auto& s : statements)
    EXPECT_EQ(tesmar::RelationStatement(s.table, s.name, s.field, s.related, s.del, s.upd), s.sql) << s.table;
  // The offered name is the related table followed by the table itself, with nothing between them.
  EXPECT_EQ(tesmar::DefaultRelationName("Orders", "Customers"), "CustomersOrders");

  // The model works on the same catalog as the tree but does not go through it, so the tree shows
  // the changes only after reopen().
  tesmar::RelationsModel m(catalog_.get(), connection_);
  m.FillTables();
  // The linked table Parts is not offered, although the tree lists it.
  EXPECT_EQ(m.tables(), (std::vector<std::string>{"Customers", "Order Details", "Orders"}));
  m.ChooseTable("Orders");
  // The foreign key's field is red; choosing it shows the referenced side.
  for (const auto& line : m.fields())
    EXPECT_EQ(line.colour, line.text == "CustomerID" ? tesmar::RelationsModel::kRed : tesmar::RelationsModel::kPlain)
        << line.text;
  m.ChooseField("CustomerID");
  // A field that already has a relation can lose it but not get another, so the two buttons are
  // never both on for it.
  EXPECT_FALSE(m.add_enabled());
  EXPECT_TRUE(m.delete_enabled());
  EXPECT_EQ(m.relation(), "fkCust");
  EXPECT_EQ(m.related_table(), "Customers");
  EXPECT_EQ(m.related_field(), "CustomerID");

  // Delete after the question (No first).
  boxes_.ui().push_answers({kNo, kYes});
  // No returns false and leaves the choice as it was, so the second call can delete without
  // choosing again.
  EXPECT_FALSE(m.Delete());
  ASSERT_TRUE(m.Delete());
  EXPECT_EQ(sqlite("SELECT count(*) FROM pragma_foreign_key_list('Orders')"), "0\n");

  // Add a relation from a table whose name has a blank, with both cascades.
  m.ChooseTable("Order Details");
  m.ChooseField("OrderID");
  EXPECT_TRUE(m.add_enabled());
  m.ChooseRelatedTable("Order Details");
  m.ChooseRelatedField("OrderID");
  int asked = 0;
  // A relation of a table with itself is turned down before the name is asked for, as the counter
  // shows.
  EXPECT_FALSE(m.Add([&](std::string&, bool&, bool&) { return ++asked, true; }));  // self-relation
  EXPECT_EQ(asked, 0);
  m.ChooseRelatedTable("Orders");
  m.ChooseRelatedField("OrderID");
  std::string offered;
  // The first argument arrives with the suggested name and may be changed; update comes before
  // delete here. Returning true goes ahead with the relation.
  ASSERT_TRUE(m.Add([&](std::string& name, bool& update, bool& del) {
    offered = name;
    update = del = true;
    return true;
  }));
  EXPECT_EQ(offered, "OrdersOrder Details");
  // The word table is bracketed because it is a keyword of SQL.
  EXPECT_EQ(sqlite("SELECT [table]||'|'||on_update||'|'||on_delete FROM pragma_foreign_key_list('Order Details')"),
            "Orders|CASCADE|CASCADE\n");
  reopen();
  EXPECT_EQ(grid_->GetIcon(field("Order Details", "OrderID")), tesmar::kPicForeignField);
}

TEST_F(Structure, CompactionKeepsTheRowsAndLeavesNoTemporaryFile) {
  // The grid and its catalog have to let go of the file before it is compacted and replaced.
  close();
  // The temporary file has the database's name without its last letter, so shop.mdb is compacted
  // by way of shop.md.
  const std::string md = folder_.str() + "shop.md";
  ASSERT_EQ(tesmar::CompactDatabase(file_), 1);
  EXPECT_FALSE(std::filesystem::exists(md));
  EXPECT_EQ(sqlite("SELECT count(*) FROM Orders"), "2\n");
  EXPECT_EQ(sqlite("SELECT Name FROM Customers ORDER BY CustomerID"), "Ann\nBob\n");

  // A rename that cannot happen leaves the database and no ".md" file.
  plat::fault_arm("tesmar.compact.rename", E_FAIL);
  EXPECT_EQ(tesmar::CompactDatabase(file_), 0);
  plat::fault_clear();
  EXPECT_FALSE(std::filesystem::exists(md));
  EXPECT_EQ(sqlite("SELECT count(*) FROM Orders"), "2\n");

  // An ".md" file already there fails the compaction and both files stay.
  std::ofstream(md) << "keep";
  EXPECT_EQ(tesmar::CompactDatabase(file_), 0);
  // The file was not made by this compaction, so unlike its own temporary file it must not be
  // removed.
  EXPECT_TRUE(std::filesystem::exists(md));
  EXPECT_EQ(sqlite("SELECT count(*) FROM Orders"), "2\n");
  // Opening once more checks that the file still serves as a catalog and fills the tree after the
  // good compaction and the two failed ones.
  open();
}

}  // namespace
