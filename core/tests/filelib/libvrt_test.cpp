/*
 * Checks the node tree that the file libraries share: finding nodes by path, inserting, changing
 * and removing them, matching names against masks, and cutting a picture strip into an image list.
 * A stub subclass answers 0 to the container calls and re-declares a few base helpers as public,
 * so the base code runs with no archive or table behind it. The fixture builds one small tree
 * before a test, and results are compared by node pointer or by a one-line text of the tree's
 * shape.
 */
#include "core/filelib/libvrt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/textutil.h"

namespace {

// A library without a container: the tree operations of the base alone.
class TreeLib : public CFileLibVRT {
 public:
  TreeLib() { text_init_tables(); }
  int Create(const char*, const char*, const char*, char) override { return 0; }
  int Open(const char*, const char*, const char*, char) override { return 0; }
  int Close() override { return 0; }
  int AddFolder(const char*, int) override { return 0; }
  int AddFile(const char*, int) override { return 0; }
  int OpenItem(const char*) override { return 0; }
  int CloseItem() override { return 0; }
  std::int32_t Read(void*, std::int32_t) override { return 0; }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int32_t GetLength() override { return 0; }
  std::int64_t Seek(std::int32_t, int) override { return 0; }
  int Delete(const char*, int) override { return 0; }

  using CFileLibVRT::AddByComponents;
  using CFileLibVRT::SetMasks;
  using CFileLibVRT::StartTree;

  // AddNode takes two flags: folder (1) or file (0), then last (1) or first (0) among the
  // children. Both helpers therefore append.
  VRT_NODE* folder(VRT_NODE* in, const char* name) { return AddNode(in, payload(name), 1, 1); }
  VRT_NODE* file(VRT_NODE* in, const char* name) { return AddNode(in, payload(name), 0, 1); }
  static CFileNodeVRT payload(const char* name) {
    CFileNodeVRT p;
    p.SetName(name);
    return p;
  }
  std::string path_of(const VRT_NODE* n) const {
    std::string out;
    GetNodePath(n, out);
    return out;
  }
  // The tree below a node as "name(children...)".
  std::string shape(VRT_NODE* n) {
    std::string s;
    for (VRT_NODE* c = GetFirstChild(n); c; c = GetNextSibling(c)) {
      s += (s.empty() ? "" : " ") + c->data.name;
      // A folder gets its parentheses even when empty, so "back()" reads as an empty folder and
      // "b" as a file.
      if (!IsFile(c)) s += "(" + shape(c) + ")";
    }
    return s;
  }
};

// Holds Lib with the folders A (file b) and doc (file item). The members are public because the
// path table forms &LibVrtTest::b_, which C++ refuses for a protected member named through the
// base class.
class LibVrtTest : public ::testing::Test {
 public:
  void SetUp() override {
    root_ = lib_.StartTree("Lib");
    a_ = lib_.folder(root_, "A");
    b_ = lib_.file(a_, "b");
    doc_ = lib_.folder(root_, "doc");
    item_ = lib_.file(doc_, "item");
  }
  TreeLib lib_;
  // Borrowed pointers into the tree of lib_; one goes stale as soon as its node is removed.
  VRT_NODE *root_, *a_, *b_, *doc_, *item_;
};

// Names match regardless of case, and empty parts are passed over, so "A||b" and "|A|b|" both
// reach b. One unknown leading name counts as a library title: "X|A|b" drops X and goes on with
// A|b.
TEST_F(LibVrtTest, PathsFindTheirNodes) {
  struct Case {
    const char* path;
    VRT_NODE* LibVrtTest::*expected;
  } cases[] = {{"A|b", &LibVrtTest::b_},   {"X|A|b", &LibVrtTest::b_}, {"A||b", &LibVrtTest::b_},
               {"|A|b|", &LibVrtTest::b_}, {"DOC|ITEM", &LibVrtTest::item_}, {"A|", &LibVrtTest::a_},
               {"Lib|A", &LibVrtTest::a_}};
  for (const Case& c : cases) EXPECT_EQ(lib_.FindNode(c.path), this->*c.expected) << c.path;
  // No second name may be dropped: "X|Y|b" still fails at Y, and a lone "X" leaves nothing to
  // find. "A|b|c" fails because the file b has nothing below it.
  for (const char* missing : {"", "|", "X", "A|Missing|b", "A|b|c", "A|x", "X|Y|b"})
    EXPECT_EQ(lib_.FindNode(missing), nullptr) << missing;

  // A folder's path ends with the separator and a file's does not; the library root adds nothing,
  // so its own path is empty.
  EXPECT_EQ(lib_.path_of(b_), "A|b");
  EXPECT_EQ(lib_.path_of(a_), "A|");
  EXPECT_EQ(lib_.path_of(root_), "");
  // The separator is looked up at call time, both for building and for splitting paths, so the
  // existing tree answers to the new one at once.
  lib_.separator = '/';
  EXPECT_EQ(lib_.path_of(item_), "doc/item");
  EXPECT_EQ(lib_.FindNode("doc/item"), item_);
}

TEST_F(LibVrtTest, DeepestNodes) {
  EXPECT_EQ(lib_.FindDeepestNode("A|new|x"), a_);
  EXPECT_EQ(lib_.FindDeepestNode("A|b"), b_);
  // A path of one name answers the root whether the name exists (A) or not (new), while "new|x",
  // whose folder is missing, gives null.
  EXPECT_EQ(lib_.FindDeepestNode("new"), root_);
  EXPECT_EQ(lib_.FindDeepestNode("A"), root_);
  EXPECT_EQ(lib_.FindDeepestNode("new|x"), nullptr);
  EXPECT_EQ(lib_.FindDeepestNode(""), nullptr);
}

TEST_F(LibVrtTest, NodesGoWhereTheyAreAsked) {
  VRT_NODE* empty = lib_.folder(root_, "E");
  // In an empty folder the first and the last place are the same, so either flag must set
  // first_child.
  EXPECT_EQ(lib_.AddNode(empty, TreeLib::payload("first"), 1, 0), empty->first_child);
  VRT_NODE* empty2 = lib_.folder(root_, "F");
  EXPECT_EQ(lib_.AddNode(empty2, TreeLib::payload("first"), 0, 1), empty2->first_child);
  lib_.AddNode(a_, TreeLib::payload("front"), 0, 0);
  lib_.AddNode(a_, TreeLib::payload("back"), 1, 1);
  EXPECT_EQ(lib_.shape(a_), "front b back()");
  EXPECT_EQ(lib_.AddNode(b_, TreeLib::payload("x"), 0, 1), nullptr);  // into a file
  EXPECT_EQ(lib_.AddNode(nullptr, TreeLib::payload("x"), 0, 1), nullptr);
  // Here the last argument means something else than in AddNode: 1 puts the new node inside the
  // given one, 0 beside it, directly after. A file refuses the first and allows the second.
  EXPECT_EQ(lib_.AddFolderNode(b_, TreeLib::payload("x"), 1), nullptr);
  EXPECT_NE(lib_.AddFolderNode(b_, TreeLib::payload("after b"), 0), nullptr);
  const int files = lib_.file_count;
  VRT_NODE* f = lib_.AddFileNode(doc_, TreeLib::payload("new"), 1);
  EXPECT_EQ(lib_.file_count, files + 1);
  // Placed inside a folder, the new file goes to the front, ahead of item.
  EXPECT_EQ(lib_.GetFirstChild(doc_), f);
  EXPECT_EQ(lib_.GetLastChild(doc_), item_);
  // "after b" is one name containing a space, so the text shows four children, the number
  // GetChildren answers next.
  EXPECT_EQ(lib_.shape(a_), "front b after b() back()");

  OCArray<VRT_NODE*> children;
  EXPECT_EQ(lib_.GetChildren(a_, children), 4);
  EXPECT_EQ(children[1], b_);
  EXPECT_EQ(lib_.GetChildren(b_, children), 0);
  EXPECT_EQ(lib_.GetChildren(nullptr, children), 0);
  EXPECT_EQ(lib_.GetParent(b_), a_);
  EXPECT_EQ(lib_.GetParent(nullptr), nullptr);
  EXPECT_EQ(lib_.HasChildren(b_), 0);
  // Reading data through a null node falls back to the root's data, whereas SetNodeData below
  // refuses null with 0.
  EXPECT_EQ(lib_.GetNodeData(nullptr), &lib_.GetRoot()->data);

  CFileNodeVRT other = TreeLib::payload("renamed");
  other.tag = 42;
  other.is_file = 1;
  EXPECT_EQ(lib_.SetNodeData(a_, other), 1);
  EXPECT_EQ(a_->data.name, "renamed");
  EXPECT_EQ(a_->data.tag, 42);
  EXPECT_EQ(lib_.SetNodeData(nullptr, other), 0);
  EXPECT_EQ(a_->data.NodeQuery(1, 2), 0);
}

TEST_F(LibVrtTest, RemovingFreesWholeSubtrees) {
  const int before = lib_.tree.count;
  lib_.file(a_, "c");
  EXPECT_EQ(lib_.tree.count, before + 1);
  lib_.RemoveChildren(a_);
  // From before + 1, the files b and c go: before - 1. A itself stays, now empty.
  EXPECT_EQ(lib_.tree.count, before - 1);
  EXPECT_EQ(lib_.HasChildren(a_), 0);
  lib_.RemoveNode(doc_);
  // Removing doc takes item along, two nodes, hence before - 3.
  EXPECT_EQ(lib_.tree.count, before - 3);
  EXPECT_EQ(lib_.shape(root_), "A()");
  // Clearing takes the library root as well, so root_ must not be used after this.
  lib_.ClearTree();
  EXPECT_EQ(lib_.tree.count, 0);
  EXPECT_EQ(lib_.file_count, 0);
  EXPECT_EQ(lib_.GetLibraryRoot(), nullptr);
}

TEST_F(LibVrtTest, SubtreeSearchGoesDepthFirst) {
  VRT_NODE* x = lib_.folder(a_, "X");
  VRT_NODE* inner = lib_.file(x, "same");
  lib_.file(root_, "same");
  // The match inside A|X wins over the one directly under the root, since the walk finishes A's
  // branch before it reaches later siblings. The search ignores case.
  EXPECT_EQ(lib_.FindInSubtree(root_, "SAME"), inner);
  // The library root is itself found when the search starts one level higher, at GetRoot().
  EXPECT_EQ(lib_.FindInSubtree(lib_.GetRoot(), "lib"), root_);
  EXPECT_EQ(lib_.FindInSubtree(root_, "nothing"), nullptr);
  EXPECT_EQ(lib_.FindInSubtree(nullptr, "A"), nullptr);
}

TEST_F(LibVrtTest, PathWalksPutEntriesInTheirOwnFolder) {
  // A folder X inside A, and a folder X at the top: "X|y" belongs to the top one.
  lib_.folder(a_, "X");
  VRT_NODE* top_x = lib_.folder(root_, "X");
  // A search by name alone would meet the X inside A first; the walk has to look among the root's
  // own children.
  VRT_NODE* y = lib_.AddByComponents({"X", "y"}, TreeLib::payload("y"), 0);
  EXPECT_EQ(lib_.GetParent(y), top_x);
  // A missing folder on the way is not created; the entry is refused.
  EXPECT_EQ(lib_.AddByComponents({"Q", "z"}, TreeLib::payload("z"), 0), nullptr);
  EXPECT_EQ(lib_.GetParent(lib_.AddByComponents({"top"}, TreeLib::payload("top"), 0)), root_);
}

TEST_F(LibVrtTest, DepthOrderedWalk) {
  // A library of its own, because the fixture's tree already has entries.
  TreeLib lib;
  lib.StartTree("R");
  auto add = [&](int depth, const char* name, int folder) {
    // AddAtDepth takes its level from the depth member, so that must be set before the call. Depth
    // 1 lies directly under the root, and going from 3 back to 1 climbs out of B and A.
    lib.depth = depth;
    lib.AddAtDepth(name, folder);
  };
  add(1, "A", 1);
  add(2, "a1", 0);
  add(2, "B", 1);
  add(3, "b1", 0);
  add(1, "C", 1);
  add(1, "top", 0);
  EXPECT_EQ(lib.shape(lib.GetLibraryRoot()), "A(a1 B(b1)) C() top");
  EXPECT_EQ(lib.file_count, 3);
}

// An empty mask list matches nothing, and "*.*" accepts even a name without a dot. Otherwise the
// last extension decides: "x.dat.bak" counts as bak, so "*.dat" refuses it.
TEST_F(LibVrtTest, Masks) {
  struct Case {
    const char* masks;
    const char* name;
    int matches;
  } cases[] = {{"", "a.txt", 0},          {"*.*", "anything", 1},     {"*.dat", "x.DAT", 1},
               {"*.dat", "x.dat.bak", 0}, {"*.txt,,*.dat", "y.dat", 1}, {",*.DAT", "y.dat", 1},
               {"*.dat", "noext", 0}};
  for (const Case& c : cases) {
    lib_.SetMasks(c.masks);
    EXPECT_EQ(lib_.MatchesMask(c.name), c.matches) << c.masks << " " << c.name;
  }
  lib_.SetMasks(",a,,b,");
  EXPECT_EQ(lib_.masks, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(TreeLib::GetExtension("a.b.c"), "c");
  // Without a dot the whole name comes back, not an empty string.
  EXPECT_EQ(TreeLib::GetExtension("abc"), "abc");
}

}  // namespace

namespace {

TEST(LibVrtImages, CreateImageListCutsTheStripAndReplacesTheOldList) {
  TreeLib lib;
  // A strip of three 4 x 2 pictures and a column left over, numbered by picture.
  std::vector<std::uint32_t> strip(13 * 3);
  // Columns 0-3 hold 1, 4-7 hold 2, 8-11 hold 3, and the spare column 12 holds 4, which must end
  // up in no picture.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 13; ++x) strip[std::size_t(y * 13 + x)] = std::uint32_t(x / 4 + 1);
  // The answer 1 means success, not a count: 13 / 4 gives three pictures. The capacity of 6
  // checked below is the call's last two numbers added, 2 + 4.
  EXPECT_EQ(lib.CreateImageList(strip.data(), 13, 3, 4, 2, 0x21, 2, 4), 1);
  const VrtImageList* first = lib.image_list.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(lib.image_list->Count(), 3);
  EXPECT_EQ(lib.image_list->capacity(), 6);
  EXPECT_EQ(lib.image_list->flags(), 0x21u);
  // Index 7 is the last pixel of a 4 x 2 picture. For picture 2 it comes from strip column 2 * 4 +
  // 3 = 11, which holds 3.
  EXPECT_EQ(lib.image_list->Pixels(2)[7], 3u);
  EXPECT_EQ(lib.image_list->Pixels(3), nullptr);
  // Pictures taller than the strip: the rows it lacks are black.
  EXPECT_EQ(lib.CreateImageList(strip.data(), 13, 3, 13, 5, 0, 0, 0), 1);
  // first serves for its address alone; the call has already replaced the list it pointed to.
  EXPECT_NE(lib.image_list.get(), first);
  EXPECT_EQ(lib.image_list->Count(), 1);
  // Row 4 of the picture starts at 4 * 13 = 52, past the strip's 39 pixels.
  EXPECT_EQ(lib.image_list->Pixels(0)[4 * 13], 0u);
  // A strip narrower than one picture adds none.
  EXPECT_EQ(lib.CreateImageList(strip.data(), 13, 3, 14, 2, 0, 1, 1), 0);
  // The old list is still replaced, here by an empty one.
  EXPECT_EQ(lib.image_list->Count(), 0);
  EXPECT_EQ(lib.CreateImageList(nullptr, 13, 3, 4, 2, 0, 1, 1), 0);
}

}  // namespace
