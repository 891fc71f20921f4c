/*
 * Exercises two layers over one collection table: an engine that finds, reads, writes, deletes and
 * renames the rows of one owner, and a library that builds a tree from those rows and carries node
 * changes back to them. A path ending in '|' is a folder and any other path is an item. The tests
 * plant rows, act through one layer, and compare the result with what a second connection reads.
 * Many of them also plant near matches, such as a sibling with a longer name or a row of another
 * owner, which must stay as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "furniture/model/collection_store.h"
#include "furniture/tests/collection_fixture.h"

namespace {

using Rows = std::vector<std::string>;
constexpr const char* kTable = "CutCollection";

class CollectionStoreTest : public furn_test::CollectionDb {
 protected:
  CC_ROW read_at(CCutCollectionEngine& e, int index, int* result = nullptr) {
    std::uint8_t bytes[CC_ROW_SIZE];
    // Filled with a nonzero byte, so zero fields after a failed read show that ReadAt cleared the
    // record itself.
    std::memset(bytes, 0x5a, sizeof bytes);
    const int r = e.ReadAt(index, bytes);
    if (result) *result = r;
    CC_ROW row;
    cc_row_from_bytes(bytes, row);
    return row;
  }
  // Returns the engine's answer: nonzero when the row was stored, 0 when it was refused.
  int append(CCutCollectionEngine& e, int id, const std::string& path, int who) {
    std::uint8_t bytes[CC_ROW_SIZE];
    cc_row_to_bytes(cc_row_make(id, path, who), bytes);
    return e.AppendRecord(bytes);
  }
  // Names of the tree below a node, depth first, folders with a trailing '/'.
  std::string shape(CCutCollectionLibVrt& lib, VRT_NODE* node) {
    std::string out;
    // Each node is written as name, '#' and number, followed by its children in brackets and a
    // space, as in "A/#4(x#3 ) ". Children keep the library's order, so comparing the text checks
    // the order too.
    for (VRT_NODE* c = lib.GetFirstChild(node); c; c = lib.GetNextSibling(c)) {
      out += c->data.name + (lib.IsFile(c) ? "" : "/") + "#" + std::to_string(c->data.tag);
      if (lib.HasChildren(c)) out += "(" + shape(lib, c) + ")";
      out += " ";
    }
    return out;
  }
};

TEST_F(CollectionStoreTest, RowRecordIsLittleEndianWithAPathOf255AndANul) {
  std::uint8_t bytes[CC_ROW_SIZE];
  // The number takes bytes 0 to 3, the path with its NUL 4 to 259, and the owner 260 to 263. The
  // path of 300 is cut to 255, and -2 is 0xfffffffe, so its low byte 0xfe comes first.
  cc_row_to_bytes(cc_row_make(0x01020304, std::string(300, 'p'), -2), bytes);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[4 + 254], 'p');
  EXPECT_EQ(bytes[4 + 255], 0);
  EXPECT_EQ(bytes[260], 0xfe);
  EXPECT_EQ(bytes[263], 0xff);
  CC_ROW back;
  cc_row_from_bytes(bytes, back);
  EXPECT_EQ(back.id, 0x01020304);
  EXPECT_EQ(std::strlen(back.path), 255u);
  EXPECT_EQ(back.who, -2);
}

TEST_F(CollectionStoreTest, EmptyTableAndARowOfAnotherCollection) {
  CCutCollectionEngine e;
  ASSERT_EQ(e.Open(kTable, 0), 1);
  EXPECT_EQ(e.GetCount(), 0);
  int result = -1;
  const CC_ROW none = read_at(e, 0, &result);
  // Reading past the last row answers 0 and gives a blank record.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(none.id, 0);
  EXPECT_EQ(none.path[0], '\0');
  EXPECT_EQ(none.who, 0);
  EXPECT_EQ(e.IsFolderAt(0), 0);
  // The record's Who is stored, so the row is not the engine's.
  ASSERT_NE(append(e, 1, "Other|", 5), 0);
  // The row was stored for owner 5 while the engine counts those of owner 0, so the count stays 0.
  EXPECT_EQ(e.GetCount(), 0);
  EXPECT_EQ(rows("SELECT Id, Path, Who FROM CutCollection"), Rows({"1;Other|;5"}));
  // Closed, or on a name no statement may hold, nothing answers.
  CCutCollectionEngine refused;
  // Open answers 0 for such a name and the engine stays closed, so the find and the append below
  // answer 0 as well.
  EXPECT_EQ(refused.Open("Cut]Collection", 0), 0);
  EXPECT_EQ(refused.Open("x; DROP TABLE CutCollection", 0), 0);
  EXPECT_EQ(refused.FindById(1), 0);
  EXPECT_EQ(append(refused, 2, "A|", 0), 0);
}

TEST_F(CollectionStoreTest, DeletesByPathAndByPrefixTouchOnlyTheirRows) {
  row(kTable, 1, "A|", 0);
  row(kTable, 2, "A|B|", 0);
  row(kTable, 3, "A|B|x", 0);
  row(kTable, 4, "A|B|C|", 0);
  row(kTable, 5, "A|B|C|y", 0);
  row(kTable, 6, "A|BC|", 0);
  row(kTable, 7, "A|BC|z", 0);
  row(kTable, 8, "A|B|", 1);  // another collection
  row(kTable, 9, "A|y", 0);
  CCutCollectionEngine e;
  ASSERT_EQ(e.Open(kTable, 0), 1);
  // Nine rows were planted, but row 8 belongs to owner 1.
  ASSERT_EQ(e.GetCount(), 8);
  // Takes the folder's own row and what lies below it, rows 2 to 5, leaving 8 - 4 = 4. "A|BC|"
  // does not start with "A|B|" because the separator is part of the prefix. The answer is 1 for
  // success, not the number of rows.
  EXPECT_EQ(e.DeleteByPrefix("A|B|"), 1);
  EXPECT_EQ(e.GetCount(), 4);
  EXPECT_EQ(e.DeleteByPath("A|y"), 1);
  EXPECT_EQ(e.GetCount(), 3);
  EXPECT_EQ(paths(kTable, 0), Rows({"1;A|", "6;A|BC|", "7;A|BC|z"}));
  EXPECT_EQ(paths(kTable, 1), Rows({"8;A|B|"}));
}

TEST_F(CollectionStoreTest, QuotesAndLikeCharactersInNamesChangeNothing) {
  // A quote would end an SQL string, and '%' and '_' are wildcards in LIKE, so each name would go
  // wrong if paths were pasted into a statement or matched as patterns.
  const std::vector<std::string> names = {"O'Neil", "50%", "a_b", "[x]"};
  CCutCollectionEngine e;
  ASSERT_EQ(e.Open(kTable, 0), 1);
  int id = 0;
  for (const std::string& n : names) {
    ASSERT_NE(append(e, ++id, n + "|", 0), 0) << n;
    ASSERT_NE(append(e, ++id, n + "|item", 0), 0) << n;
  }
  // The four names used numbers 1 to 8, so the two lures are rows 9 and 10, the ones that must
  // remain after the deletes.
  ASSERT_NE(append(e, ++id, "50X|", 0), 0);  // what "50%" would match as a pattern
  ASSERT_NE(append(e, ++id, "aXb|", 0), 0);  // and "a_b"
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(e.FindByPath((n + "|item").c_str()), 1);
    EXPECT_EQ(e.DeleteByPrefix((n + "|").c_str()), 1);
  }
  EXPECT_EQ(paths(kTable, 0), Rows({"9;50X|", "10;aXb|"}));
  // The prefix is given without its separator, and the rest of each path, here the final '|', is
  // kept.
  ASSERT_EQ(e.RenamePrefix("50X", "it's 100%"), 1);
  EXPECT_EQ(paths(kTable, 0), Rows({"9;it's 100%|", "10;aXb|"}));
}

TEST_F(CollectionStoreTest, RenameMovesTheNodeAndWhatIsBelowItButNotASibling) {
  row(kTable, 1, "A|", 0);
  row(kTable, 2, "A|B|", 0);
  row(kTable, 3, "A|B|x", 0);
  row(kTable, 4, "A|BC|", 0);
  row(kTable, 5, "A|BC|z", 0);
  row(kTable, 6, "A|Bq", 0);
  row(kTable, 7, "A|B", 0);  // an item of the same name as the folder
  CCutCollectionEngine e;
  ASSERT_EQ(e.Open(kTable, 0), 1);
  // Matches a path equal to "A|B" or starting with "A|B|", which are rows 2, 3 and 7. "A|BC|" and
  // "A|Bq" merely begin with the same letters and stay.
  ASSERT_EQ(e.RenamePrefix("A|B", "A|C"), 1);
  EXPECT_EQ(paths(kTable, 0), Rows({"1;A|", "2;A|C|", "3;A|C|x", "4;A|BC|", "5;A|BC|z", "6;A|Bq", "7;A|C"}));
  // A rename that would make a path longer than 255 characters changes nothing.
  const std::string long_path = "A|" + std::string(252, 'n');
  // The new prefix has 2 + 252 = 254 characters. The folder's row would fit at 255, but "x" below
  // it would need 256, so the whole rename is refused, including the rows that would fit.
  EXPECT_EQ(e.RenamePrefix("A|C", long_path.c_str()), 0);
  EXPECT_EQ(paths(kTable, 0)[1], "2;A|C|");
}

TEST_F(CollectionStoreTest, FindReadWriteAndNumbersAboveTheRowCount) {
  row(kTable, 3, "F|", 0);
  row(kTable, 17, "F|item", 0);
  CCutCollectionEngine e;
  ASSERT_EQ(e.Open(kTable, 0), 1);
  ASSERT_EQ(e.GetCount(), 2);
  // Numbers are never reused, so the highest ones lie above the count.
  ASSERT_EQ(e.FindById(17), 1);
  std::uint8_t bytes[CC_ROW_SIZE];
  // A buffer one byte short is refused without losing the current row, as the full read that
  // follows shows.
  EXPECT_EQ(e.ReadCurrent(bytes, CC_ROW_SIZE - 1), 0);
  ASSERT_EQ(e.ReadCurrent(bytes, CC_ROW_SIZE), CC_ROW_SIZE);
  CC_ROW r;
  cc_row_from_bytes(bytes, r);
  EXPECT_EQ(r.id, 17);
  EXPECT_STREQ(r.path, "F|item");
  cc_row_to_bytes(cc_row_make(17, "F|renamed", 0), bytes);
  EXPECT_EQ(e.WriteCurrent(bytes, CC_ROW_SIZE - 1), 0);
  ASSERT_EQ(e.WriteCurrent(bytes, CC_ROW_SIZE), 1);
  EXPECT_EQ(paths(kTable, 0), Rows({"3;F|", "17;F|renamed"}));
  EXPECT_EQ(e.FindByPath("F|item"), 0);
  // The failed find above leaves no current row, so there is nothing to read.
  EXPECT_EQ(e.ReadCurrent(bytes, CC_ROW_SIZE), 0);
  EXPECT_EQ(e.FindById(0), 0);
  EXPECT_EQ(e.FindById(99), 0);
}

TEST_F(CollectionStoreTest, LibraryLoadsFoldersBeforeItemsEachInItsOwnFolder) {
  row(kTable, 1, "B|", 0);
  row(kTable, 2, "B|A|", 0);
  row(kTable, 3, "A|x", 0);  // its folder comes later in the table
  row(kTable, 4, "A|", 0);
  row(kTable, 5, "X|Y", 0);  // no row for "X|"
  row(kTable, 6, "B|A|C|D|", 0);  // nor for "B|A|C|"
  row(kTable, 7, "B|A|w", 0);
  row(kTable, 8, "Q|", 1);
  CCutCollectionLibVrt lib;
  ASSERT_EQ(lib.Open(kTable, "Подрезки", "0,7", '|'), 1);
  // The owner is the number before the comma, so row 8 of owner 1 stays out of the tree.
  EXPECT_EQ(lib.GetWho(), 0);
  VRT_NODE* top = lib.GetLibraryRoot();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->data.name, "Подрезки");
  // The root stands for no row, and its tag of -1 cannot be taken for a row number.
  EXPECT_EQ(top->data.tag, -1);
  // Tags are row numbers. Row 3 lands in "A" although that folder's row comes later. Rows 5 and 6
  // are left out because a folder on their path has no row of its own.
  EXPECT_EQ(shape(lib, top), "B/#1(A/#2(w#7 ) ) A/#4(x#3 ) ");
  EXPECT_EQ(lib.GetHighestId(), 7);
  EXPECT_EQ(lib.RowPath(lib.FindNode("B|A|w")), "B|A|w");
  // Items are read by their node's path or by number.
  std::int32_t size = -1;
  void* block = lib.ReadItemByPath("A|x", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, CC_ROW_SIZE);
  CC_ROW r;
  cc_row_from_bytes(block, r);
  EXPECT_EQ(r.id, 3);
  // The block belongs to the caller, who must free it with VFree.
  VFree(block);
  // Row 5 is in the table but has no node, so the read gives null and sets the size to 0.
  EXPECT_EQ(lib.ReadItemByPath("X|Y", &size), nullptr);
  EXPECT_EQ(size, 0);
  block = lib.ReadItemById(7, &size);
  ASSERT_NE(block, nullptr);
  VFree(block);
}

TEST_F(CollectionStoreTest, NewNodesTakeTheNextNumberAndDefaultNames) {
  {
    CCutCollectionLibVrt lib;
    ASSERT_EQ(lib.Open(kTable, "", "2", '|'), 1);
    EXPECT_EQ(lib.GetLibraryRoot()->data.name, kTable);
    VRT_NODE* folder = lib.NewFolder(lib.GetLibraryRoot(), "", 1);
    ASSERT_NE(folder, nullptr);
    // The default name carries the new row's number. Folders and items share one numbering, so the
    // item made next is 2.
    EXPECT_EQ(folder->data.name, "Папка 1");
    VRT_NODE* item = lib.NewItem(folder, "", 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data.name, "Подрезка 2");
    // Three refusals: a parent that is an item, a name holding the separator, and a path that is
    // too long, 8 + 250 + 1 = 259 characters against 255. None of them leaves a row behind.
    EXPECT_EQ(lib.NewItem(item, "under an item", 1), nullptr);
    EXPECT_EQ(lib.NewFolder(folder, "a|b", 1), nullptr);
    EXPECT_EQ(lib.NewFolder(folder, std::string(250, 'n').c_str(), 1), nullptr);
    EXPECT_EQ(paths(kTable, 2), Rows({"1;Папка 1|", "2;Папка 1|Подрезка 2"}));
  }
  // Planted after the first library has gone, so the second one meets number 17 when it opens.
  row(kTable, 17, "Old|", 2);
  CCutCollectionLibVrt lib;
  ASSERT_EQ(lib.Open(kTable, "", "2", '|'), 1);
  VRT_NODE* folder = lib.NewFolder(lib.GetLibraryRoot(), nullptr, 1);
  ASSERT_NE(folder, nullptr);
  // The next number is the highest plus one, 17 + 1 = 18. Counting the three rows would have given
  // 4.
  EXPECT_EQ(folder->data.name, "Папка 18");
  EXPECT_EQ(folder->data.tag, 18);
  EXPECT_EQ(paths(kTable, 2).back(), "18;Папка 18|");
}

TEST_F(CollectionStoreTest, RemovingAndRenamingNodesChangeTheirRows) {
  row(kTable, 1, "A|", 0);
  row(kTable, 2, "A|B|", 0);
  row(kTable, 3, "A|B|x", 0);
  row(kTable, 4, "A|BC|", 0);
  row(kTable, 5, "A|BC|y", 0);
  row(kTable, 6, "A|z", 0);
  CCutCollectionLibVrt lib;
  ASSERT_EQ(lib.Open(kTable, "", "0", '|'), 1);
  // RenameNode takes the bare new name, not a path, and changes both the tree and the rows of the
  // folder and its contents.
  ASSERT_EQ(lib.RenameNode(lib.FindNode("A|B|"), "C"), 1);
  EXPECT_EQ(lib.RenameNode(lib.FindNode("A|C|"), ""), 0);
  EXPECT_EQ(lib.RenameNode(lib.GetLibraryRoot(), "top"), 0);
  EXPECT_EQ(paths(kTable, 0), Rows({"1;A|", "2;A|C|", "3;A|C|x", "4;A|BC|", "5;A|BC|y", "6;A|z"}));
  ASSERT_NE(lib.FindNode("A|C|x"), nullptr);
  // With 1 as the second argument the node itself goes too; the call with 0 further down keeps it.
  EXPECT_EQ(lib.RemoveNode(lib.FindNode("A|z"), 1), 1);
  EXPECT_EQ(lib.RemoveNode(lib.FindNode("A|BC|"), 1), 1);
  EXPECT_EQ(lib.RemoveNode(lib.GetLibraryRoot(), 1), 0);
  EXPECT_EQ(paths(kTable, 0), Rows({"1;A|", "2;A|C|", "3;A|C|x"}));
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "A/#1(C/#2(x#3 ) ) ");
  // Removing only what lies below a folder keeps the folder's node.
  EXPECT_EQ(lib.RemoveNode(lib.FindNode("A|"), 0), 1);
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "A/#1 ");
  // The folder's own row is gone as well, so the table is empty while the open tree still shows
  // "A".
  EXPECT_EQ(paths(kTable, 0), Rows());
}

}  // namespace
