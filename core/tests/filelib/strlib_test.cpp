/*
 * Checks a library kept in a database table, where rows become tree nodes carrying the row's Id as
 * their tag. The fixture lends its test database to app_state, where Open finds it, and fills the
 * table directly with SQL. Tests then change the library through nodes or records and compare both
 * sides: the tree as text and the rows as queried. A row with Id 0 is no entry but holds the
 * counter for new Ids, so many queries leave it out.
 */
#include "core/filelib/strlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/app_state.h"
#include "core/objects/dbhelp.h"
#include "core/tests/db_fixture.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "platform/text/numfmt.h"
#include "testing/headless_boxes.h"

namespace {

using Rows = std::vector<std::string>;

class StrLibTest : public ::testing::Test {
 protected:
  // The name given to an unnamed new item comes from the text resources, so the language must be
  // loaded before the tests run.
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override { app_state.app_db_connection = db_.get(); }
  // The database dies with the fixture, so the global pointer to it is cleared first.
  void TearDown() override { app_state.app_db_connection = nullptr; }

  // Rows of the table Items: {Id, Path}; the Name is the Path's last name.
  void insert(std::int32_t id, const char* path) {
    std::string name = path;
    // A folder's trailing '|' goes first, or the last name would come out empty: "x|sub|" becomes
    // "x|sub" and then "sub". The check for empty guards back(), which is undefined on an empty
    // string.
    if (!name.empty() && name.back() == '|') name.pop_back();
    name = name.substr(name.rfind('|') == std::string::npos ? 0 : name.rfind('|') + 1);
    // The values are bound as parameters, so quotes in a path need no escaping. A failed ASSERT
    // leaves just this helper; the calling test runs on, marked as failed.
    ASSERT_EQ(db_execute(db_.get(), "INSERT INTO Items (Id, Path, Name) VALUES (?, ?, ?)", {id, path, name.c_str()}), 1);
  }
  Rows rows(const char* statement) { return db_.rows(statement); }
  // Writes each node as name#Id, with parentheses after folders. It takes the library as an
  // argument because some tests compare a second one opened on the same table.
  static std::string shape(CFileLibVRT& lib, VRT_NODE* n) {
    std::string s;
    for (VRT_NODE* c = lib.GetFirstChild(n); c; c = lib.GetNextSibling(c)) {
      s += (s.empty() ? "" : " ") + c->data.name + "#" + std::to_string(c->data.tag);
      if (!lib.IsFile(c)) s += "(" + shape(lib, c) + ")";
    }
    return s;
  }
  std::string tree() { return shape(lib_, lib_.GetLibraryRoot()); }

  ordel_test::HeadlessBoxes boxes_;
  // Declared before lib_ and therefore destroyed after it.
  test_db::Database db_{{"CREATE TABLE Items (Id LONG, Path TEXT(255), Name TEXT(255))"}};
  CAnyStrLibVrt lib_;
};

TEST_F(StrLibTest, RowsBecomeFoldersAndItems) {
  insert(1, "x|");
  insert(2, "x|y");
  insert(3, "lost|z");  // its folder has no row
  insert(4, "top");
  insert(5, "x|sub|");
  insert(6, "");        // an empty Path: no node
  ASSERT_EQ(lib_.Open("Items", "Коллекция", "", '|'), 1);
  EXPECT_EQ(lib_.GetLibraryRoot()->data.name, "Коллекция");
  // Folders stand before items, so sub#5 precedes y#2 although its row came later. "lost|z" is
  // dropped: no folder is invented for it.
  EXPECT_EQ(tree(), "x#1(sub#5() y#2) top#4");
  // This answers the last Id in use, not the next free one; a new entry gets this value plus one.
  // The row with the empty Path counts too.
  EXPECT_EQ(lib_.GetNextId(), 6);
  EXPECT_EQ(lib_.path, "Items");
  // An empty title falls back to the table name.
  ASSERT_EQ(lib_.Open("Items", "", "", '/'), 1);
  EXPECT_EQ(lib_.title, "Items");
  std::int32_t size = 0;
  // The block belongs to the caller, who copies the record out and then releases it with VFree.
  void* block = lib_.ReadWholeByPath("x/y", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, STR_ITEM_SIZE);
  STR_ITEM item;
  str_item_from_bytes(block, item);
  VFree(block);
  EXPECT_EQ(item.id, 2);
  // The separator given to Open applies to lookups; the stored path keeps its '|'.
  EXPECT_STREQ(item.path, "x|y");
  EXPECT_STREQ(item.name, "y");
}

TEST_F(StrLibTest, TheCounterComesFromTheHeaderOrTheRows) {
  insert(1, "a");
  insert(2, "b");
  insert(3, "c");
  ASSERT_EQ(lib_.Open("Items", "", "", '|'), 1);
  EXPECT_EQ(lib_.GetNextId(), 3);  // the count; the largest Id is no larger
  // Three rows with Ids up to 3 agree with the count, so Open writes no counter row.
  EXPECT_TRUE(rows("SELECT * FROM Items WHERE Id = 0").empty());

  // Execute answers 1 for success, not for the rows removed, which are three here.
  ASSERT_EQ(db_.get()->Execute("DELETE FROM Items"), 1);
  insert(5, "a");
  insert(9, "b");
  // New objects make sure that the counter is read from the table and not carried over from an
  // earlier Open.
  CAnyStrLibVrt other;
  ASSERT_EQ(other.Open("Items", "", "", '|'), 1);
  EXPECT_EQ(other.GetNextId(), 9);
  // Two rows but a largest Id of 9: the count alone would hand out Ids already taken, so 9 is
  // stored in the Path of row 0.
  EXPECT_EQ(rows("SELECT Id, Path, Name FROM Items WHERE Id = 0"), Rows{"0|9|1"});

  // A header with a higher counter wins.
  ASSERT_EQ(db_.get()->Execute("UPDATE Items SET Path = '40' WHERE Id = 0"), 1);
  CAnyStrLibVrt third;
  ASSERT_EQ(third.Open("Items", "", "", '|'), 1);
  EXPECT_EQ(third.GetNextId(), 40);
}

TEST_F(StrLibTest, ARootPrefixShowsOneBranch) {
  const char* paths[] = {"A|", "A|B|", "A|B|C|", "A|B|C|deep", "A|B|item", "A|other|", "A|other|x", "A|direct",
                         "C|", "C|hidden", "top"};
  std::int32_t id = 0;
  for (const char* p : paths) insert(++id, p);
  // The second element of the comma list is the prefix. Folders off the way to A|B vanish with
  // their contents (other, C), while items lying in folders on the way, such as direct and top,
  // stay.
  ASSERT_EQ(lib_.Open("Items", "", "x,A|B", '|'), 1);
  EXPECT_EQ(tree(), "A#1(B#2(C#3(deep#4) item#5) direct#8) top#11");
  ASSERT_EQ(lib_.Open("Items", "", ",A|B|", '|'), 1);  // a leading comma makes no element: no prefix
  EXPECT_EQ(tree(), "A#1(B#2(C#3(deep#4) item#5) other#6(x#7) direct#8) C#9(hidden#10) top#11");
}

TEST_F(StrLibTest, NewFoldersAndItemsTakeTheNextId) {
  insert(1, "F|");
  ASSERT_EQ(lib_.Open("Items", "", "", '|'), 1);
  VRT_NODE* root = lib_.GetLibraryRoot();
  VRT_NODE* item = lib_.NewItem(root, "", 1);
  ASSERT_NE(item, nullptr);
  // An empty name is replaced by a resource text formatted with the new Id, here 2.
  const std::string name = plat::c_format(std::string(txt_res_field(13954, 6)).c_str(), 2);
  EXPECT_EQ(item->data.name, name);
  EXPECT_EQ(item->data.tag, 2);
  EXPECT_EQ(lib_.GetNextId(), 2);
  EXPECT_EQ(rows("SELECT Id, Path, Name FROM Items WHERE Id = 2"), Rows{"2|" + name + "|" + name});
  // The first new entry also creates the counter row, which Open had not needed.
  EXPECT_EQ(rows("SELECT Path FROM Items WHERE Id = 0"), Rows{"2"});

  VRT_NODE* folder = lib_.FindNode("F");
  VRT_NODE* sub = lib_.NewFolder(folder, "It's", 1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(rows("SELECT Path FROM Items WHERE Id = 3"), Rows{"F|It's|"});
  // Sibling names are compared regardless of case.
  EXPECT_EQ(lib_.NewFolder(folder, "IT'S", 1), nullptr);  // a sibling has the name
  EXPECT_EQ(lib_.NewItem(folder, "a|b", 1), nullptr);
  EXPECT_EQ(lib_.NewItem(item, "x", 1), nullptr);  // into an item
  EXPECT_EQ(lib_.NewItem(nullptr, "x", 1), nullptr);
  // The folder's path "F|It's|" has 7 characters, and 7 + 251 = 258.
  EXPECT_EQ(lib_.NewItem(sub, std::string(251, 'n').c_str(), 1), nullptr);  // the Path would pass 255
  // The refused calls used up no Id.
  EXPECT_EQ(lib_.GetNextId(), 3);
  VRT_NODE* in = lib_.NewItem(sub, "in", 0);
  EXPECT_EQ(in, lib_.FindNode("F|It's|in"));
  EXPECT_EQ(rows("SELECT Path FROM Items WHERE Id = 0"), Rows{"4"});

  CAnyStrLibVrt again;
  ASSERT_EQ(again.Open("Items", "", "", '|'), 1);
  EXPECT_EQ(shape(again, again.GetLibraryRoot()), "F#1(It's#3(in#4)) " + name + "#2");
  EXPECT_EQ(again.GetNextId(), 4);
}

TEST_F(StrLibTest, ItemsAreReadAndWrittenAsRecords) {
  insert(1, "a");
  insert(2, "b");
  ASSERT_EQ(lib_.Open("Items", "", "", '|'), 1);
  // Records have a fixed size, so the length is known before an item is open.
  EXPECT_EQ(lib_.GetLength(), STR_ITEM_SIZE);
  ASSERT_EQ(lib_.OpenItem("b"), 1);
  char small[515];
  std::memset(small, 'q', sizeof small);
  // A buffer too small for the record gets nothing at all, not a part of it.
  EXPECT_EQ(lib_.Read(small, 515), 0);
  EXPECT_EQ(small[0], 'q');
  char buffer[600];
  EXPECT_EQ(lib_.Read(buffer, 600), STR_ITEM_SIZE);
  STR_ITEM item;
  str_item_from_bytes(buffer, item);
  std::strcpy(item.name, "Береза 'белая'");
  str_item_to_bytes(item, buffer);
  // Write likewise wants the whole record. On success it answers 1, while Read answers the number
  // of bytes.
  EXPECT_EQ(lib_.Write(buffer, 515), 0);
  EXPECT_EQ(lib_.Write(buffer, STR_ITEM_SIZE), 1);
  EXPECT_EQ(rows("SELECT Name FROM Items WHERE Id = 2"), Rows{"Береза 'белая'"});
  EXPECT_EQ(lib_.Read(buffer, STR_ITEM_SIZE), STR_ITEM_SIZE);  // reads as written
  str_item_from_bytes(buffer, item);
  EXPECT_STREQ(item.name, "Береза 'белая'");
  lib_.CloseItem();
  EXPECT_EQ(lib_.Read(buffer, STR_ITEM_SIZE), 0);

  // By Id, wherever the row stands: an Id above the row count still opens.
  insert(50, "far");
  // Row 50 was inserted after Open, so the tree has no node for it; the Id is looked up in the
  // table.
  EXPECT_EQ(lib_.OpenItemById(50), 1);
  EXPECT_EQ(lib_.OpenItemById(51), 0);
  EXPECT_EQ(lib_.OpenItemById(0), 0);
  std::int32_t size = 0;
  void* block = lib_.ReadWholeById(1, &size);
  ASSERT_NE(block, nullptr);
  VFree(block);
  EXPECT_EQ(lib_.ReadWholeById(99, &size), nullptr);
  // A failed read resets the size left by the earlier successful one.
  EXPECT_EQ(size, 0);
  EXPECT_EQ(lib_.OpenItem("missing"), 0);
  // The calls that take a path are refused here, even for the existing "a"; entries are added and
  // removed through NewFolder, NewItem and DeleteNode.
  EXPECT_EQ(lib_.AddFolder("x", 1), 0);
  EXPECT_EQ(lib_.AddFile("x", 1), 0);
  EXPECT_EQ(lib_.Delete("a", 0), 0);
  EXPECT_EQ(lib_.Create("x", "", "", '|'), 0);
}

TEST_F(StrLibTest, DeletingAFolderTakesExactlyItsRows) {
  // The names are chosen to catch loose matching: '_' is a wildcard in SQL LIKE, so a pattern for
  // "a_b" could also take "axb", and "a_bc" merely starts with the same letters.
  const char* paths[] = {"a_b|", "a_b|one", "a_b|two|", "a_b|two|three", "axb|", "axb|kept", "a_bc|", "a_bc|kept"};
  std::int32_t id = 0;
  for (const char* p : paths) insert(++id, p);
  ASSERT_EQ(lib_.Open("Items", "", "", '|'), 1);
  // With 0 the folder's own row goes too, but its node stays in the tree; with 1, as below, the
  // node is removed as well.
  EXPECT_EQ(lib_.DeleteNode(lib_.FindNode("a_b"), 0), 1);
  EXPECT_EQ(rows("SELECT Path FROM Items WHERE Id <> 0 ORDER BY Id"), (Rows{"axb|", "axb|kept", "a_bc|", "a_bc|kept"}));
  VRT_NODE* emptied = lib_.FindNode("a_b");
  ASSERT_NE(emptied, nullptr);  // left in the tree, empty
  EXPECT_EQ(lib_.HasChildren(emptied), 0);
  EXPECT_EQ(lib_.DeleteNode(lib_.FindNode("axb|kept"), 1), 1);
  EXPECT_EQ(lib_.FindNode("axb|kept"), nullptr);
  EXPECT_EQ(lib_.DeleteNode(nullptr, 1), 0);
}

TEST_F(StrLibTest, RenamingFollowsTheNodeAndNothingElse) {
  const char* paths[] = {"a|", "a|x", "a|in|", "a|in|y", "ab|", "ab|z", "it", "item"};
  std::int32_t id = 0;
  for (const char* p : paths) insert(++id, p);
  ASSERT_EQ(lib_.Open("Items", "", "", '|'), 1);
  // Rows below the folder are rewritten with it: "a|in|y" becomes "b|in|y". "ab|" begins with the
  // same letter and must stay, as "item" must when "it" is renamed.
  EXPECT_EQ(lib_.RenameNode(lib_.FindNode("a"), "b"), 1);
  EXPECT_EQ(rows("SELECT Path FROM Items WHERE Id <> 0 ORDER BY Id"),
            (Rows{"b|", "b|x", "b|in|", "b|in|y", "ab|", "ab|z", "it", "item"}));
  EXPECT_EQ(lib_.RenameNode(lib_.FindNode("it"), "O'Neil"), 1);
  EXPECT_EQ(rows("SELECT Path FROM Items WHERE Id >= 7 ORDER BY Id"), (Rows{"O'Neil", "item"}));
  EXPECT_EQ(lib_.FindNode("b")->data.name, "b");
  // "AB" clashes with the folder ab because case is ignored. A refused rename leaves the node's
  // name as it was, checked further down.
  EXPECT_EQ(lib_.RenameNode(lib_.FindNode("b"), "AB"), 0);  // a sibling has the name
  EXPECT_EQ(lib_.RenameNode(lib_.FindNode("b"), "c|d"), 0);
  EXPECT_EQ(lib_.RenameNode(nullptr, "c"), 0);
  EXPECT_EQ(lib_.FindNode("b")->data.name, "b");
  std::string name;
  EXPECT_EQ(lib_.GetNodeName(lib_.FindNode("b|in|y"), name), 1);
  EXPECT_EQ(name, "y");
  EXPECT_EQ(lib_.GetNodeName(nullptr, name), 0);
  // On a null node the output is emptied, so the earlier "y" cannot be mistaken for an answer.
  EXPECT_EQ(name, "");

  CAnyStrLibVrt again;
  ASSERT_EQ(again.Open("Items", "", "", '|'), 1);
  EXPECT_EQ(shape(again, again.GetLibraryRoot()), "b#1(in#3(y#4) x#2) ab#5(z#6) O'Neil#7 item#8");
}

TEST_F(StrLibTest, NothingOpensWithoutTheProgramsConnection) {
  app_state.app_db_connection = nullptr;
  EXPECT_EQ(lib_.Open("Items", "", "", '|'), 0);
  app_state.app_db_connection = db_.get();
  EXPECT_EQ(lib_.Open("Missing", "", "", '|'), 0);
  EXPECT_EQ(lib_.Open("Bad]name", "", "", '|'), 0);
  // After three failed opens there is nothing to close, hence 0.
  EXPECT_EQ(lib_.Close(), 0);
  ASSERT_EQ(lib_.Open("Items", "", "", '|'), 1);
  EXPECT_EQ(lib_.Close(), 1);
  EXPECT_EQ(lib_.NewItem(lib_.GetLibraryRoot(), "x", 1), nullptr);  // the engine forgot the connection
}

}  // namespace
