// The list and tree functions on the library's own controls: items and nodes
// by every code, moves with their no-op ends, and handles that are refused
// once their object is gone or when they are of another kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/reports/qt/common.h"
#include "libs/reports/qt/lists.h"
#include "libs/reports/qt/registry.h"
#include "repvex/repvex.h"
#include "testing/headless_boxes.h"

namespace {

using repvex::RepItem;
using repvex::RepTree;

// Drives the exported list and tree functions against real RepTree widgets and checks both what
// the calls return and what the widget then holds. The add functions hand out a token for each row
// or node, the action functions take it back, and reg_get turns it into the RepItem where a test
// must see its fields. The tests build their own views once the fixture has made sure of an
// application. Tree layouts are compared as text made by shape, so one string covers order and
// nesting. Integers travel through the pointer-typed arguments and results by the two casts here.
void* as_arg(std::intptr_t v) { return reinterpret_cast<void*>(v); }
std::intptr_t as_int(void* p) { return reinterpret_cast<std::intptr_t>(p); }

// A level as text: "a(a1,a2) b", children in brackets.
std::string shape(QTreeWidgetItem* level, bool top = true) {
  std::string out;
  for (int i = 0; i < level->childCount(); ++i) {
    QTreeWidgetItem* node = level->child(i);
    // Only the outermost level is parted by spaces; the recursion passes false, so deeper levels
    // use commas, and a childless node gets no brackets.
    if (i) out += top ? " " : ",";
    out += node->text(0).toStdString();
    if (node->childCount()) out += "(" + shape(node, false) + ")";
  }
  return out;
}

class ListsTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is made, and every test here starts by
  // making views.
  void SetUp() override { repvex::ensure_app(); }
  ordel_test::HeadlessBoxes boxes;
};

TEST_F(ListsTest, ListItemsTakeCaptionSubItemsAndDataByCount) {
  std::unique_ptr<RepTree> list(repvex::new_list_view(1));
  char a[] = "caption", b[] = "second", c[] = "third";
  char* texts[] = {a, b, c};
  int tag = 0;
  // The count covers the caption too, so 3 texts make a caption and two sub-items. With a count of
  // 0 or below, the item is still added, but blank and without the data pointer that the call
  // passes.
  const struct {
    int count;
    const char* caption;
    int subitems;
    bool data;
  } cases[] = {{0, "", 0, false}, {-1, "", 0, false}, {1, "caption", 0, true}, {3, "caption", 2, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.count);
    void* item = _AddListViewItem(list->token(), texts, k.count, &tag);
    ASSERT_NE(item, nullptr);
    auto* text = static_cast<const char*>(_ListItemAction(item, REP_GET_TEXT, nullptr));
    ASSERT_NE(text, nullptr);  // an empty caption is an empty text, never null
    EXPECT_STREQ(text, k.caption);
    EXPECT_EQ(_ListItemAction(item, REP_GET_DATA, nullptr), k.data ? &tag : nullptr);
    // The row is reached through its token, because the exported functions offer no code here that
    // reads sub-items back.
    auto* row = repvex::reg_get<RepItem>(item, repvex::Kind::ListItem);
    EXPECT_EQ(row->subitems, k.subitems);
    for (int i = 1; i <= k.subitems; ++i) EXPECT_EQ(row->text(i).toStdString(), texts[i]);
  }
  // One row for each case, the two blank ones included.
  EXPECT_EQ(list->topLevelItemCount(), 4);
}

TEST_F(ListsTest, ListItemCodes) {
  std::unique_ptr<RepTree> list(repvex::new_list_view(3));
  char a[] = "a", s1[] = "s1", s2[] = "s2";
  char* texts[] = {a, s1, s2};
  void* item = _AddListViewItem(list->token(), texts, 3, nullptr);
  void* other = _AddListViewItem(list->token(), texts, 1, nullptr);
  auto* row = repvex::reg_get<RepItem>(item, repvex::Kind::ListItem);

  // Nothing is selected at first, and that reads as null; later the second select replaces the
  // first instead of adding to it.
  EXPECT_EQ(_ListViewAction(list->token(), REP_SELECTED), nullptr);
  EXPECT_EQ(_ListItemAction(item, REP_SELECT, nullptr), nullptr);
  EXPECT_EQ(_ListViewAction(list->token(), REP_SELECTED), item);
  _ListItemAction(other, REP_SELECT, nullptr);
  EXPECT_EQ(_ListViewAction(list->token(), REP_SELECTED), other);

  char data[] = "d";
  _ListItemAction(item, REP_SET_DATA, data);
  EXPECT_EQ(_ListItemAction(item, REP_GET_DATA, nullptr), data);
  char renamed[] = "\xcf\xf0\xe8\xe2\xe5\xf2";  // Windows-1251 "Привет"
  _ListItemAction(item, REP_SET_TEXT, renamed);
  // The caption is decoded from Windows-1251 into Unicode when set and encoded again when read, so
  // the caller gets its own bytes back while the widget holds proper text.
  EXPECT_STREQ(static_cast<const char*>(_ListItemAction(item, REP_GET_TEXT, nullptr)), renamed);
  EXPECT_EQ(row->text(0), QString::fromUtf8("Привет"));

  // Sub-items: fewer texts than sub-items, then more (the rest is ignored).
  char x[] = "x", y[] = "y", z[] = "z";
  // The texts go in as an array ended by a null pointer, cast to the one argument the action
  // takes. They fill from column 1, so the caption stays, and with a single text the second
  // sub-item keeps s2.
  char* one[] = {x, nullptr};
  _ListItemAction(item, REP_SET_SUBITEMS, reinterpret_cast<char*>(one));
  EXPECT_EQ(row->text(1), "x");
  EXPECT_EQ(row->text(2), "s2");
  // Three texts for two sub-items: y and z are stored, x is dropped, and neither a fourth column
  // nor a text in it appears.
  char* three[] = {y, z, x, nullptr};
  EXPECT_EQ(_ListItemAction(item, REP_SET_SUBITEMS, reinterpret_cast<char*>(three)), nullptr);
  EXPECT_EQ(row->text(1), "y");
  EXPECT_EQ(row->text(2), "z");
  EXPECT_EQ(list->columnCount(), 3);
  EXPECT_EQ(row->text(3), "");

  // Codes of other functions do nothing here.
  EXPECT_EQ(_ListItemAction(item, REP_EXPAND, nullptr), nullptr);
  EXPECT_EQ(_ListItemAction(nullptr, REP_GET_TEXT, nullptr), nullptr);

  _ListItemAction(item, REP_DELETE, nullptr);
  EXPECT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(_ListItemAction(item, REP_GET_TEXT, nullptr), nullptr);  // refused, not freed memory
  // A write through the dead handle must not land on the row that is left, which moved up to index
  // 0.
  _ListItemAction(item, REP_SET_TEXT, renamed);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "a");
}

TEST_F(ListsTest, ViewCodesNestUpdatesAndClear) {
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "tree" : "list");
    std::unique_ptr<RepTree> view(tree ? repvex::new_tree_view() : repvex::new_list_view(1));
    // Both view functions share one signature, so the same steps can run on a list and on a tree.
    auto act = tree ? _TreeViewAction : _ListViewAction;
    char t[] = "t";
    char* texts[] = {t};
    void* first = tree ? _AddTreeNode(view->token(), nullptr, t, nullptr) : _AddListViewItem(view->token(), texts, 1, nullptr);
    // A tree also gets a nested node, to show that a clear ends the handles below the top level as
    // well.
    void* child = tree ? _AddTreeNode(nullptr, first, t, nullptr) : nullptr;

    EXPECT_EQ(act(view->token(), REP_BEGIN_UPDATE), nullptr);
    act(view->token(), REP_BEGIN_UPDATE);
    EXPECT_EQ(view->update_depth(), 2);
    EXPECT_FALSE(view->updatesEnabled());
    act(view->token(), REP_END_UPDATE);
    EXPECT_FALSE(view->updatesEnabled());  // still inside the outer update
    EXPECT_EQ(act(view->token(), REP_END_UPDATE), nullptr);
    EXPECT_TRUE(view->updatesEnabled());
    // If the depth fell below 0 here, the next begin would only bring it back to 0 and leave
    // painting on.
    act(view->token(), REP_END_UPDATE);  // unbalanced: stays at 0
    EXPECT_EQ(view->update_depth(), 0);

    // The other kind's function refuses the view.
    (tree ? _ListViewAction : _TreeViewAction)(view->token(), REP_CLEAR);
    EXPECT_EQ(view->topLevelItemCount(), 1);

    EXPECT_EQ(act(view->token(), REP_CLEAR), nullptr);
    EXPECT_EQ(view->topLevelItemCount(), 0);
    // A clear must drop the tokens with the items, or a caller's old handle would lead to freed
    // memory.
    EXPECT_EQ(repvex::reg_find(first, tree ? repvex::Kind::TreeNode : repvex::Kind::ListItem), nullptr);
    if (tree) {
      EXPECT_EQ(repvex::reg_find(child, repvex::Kind::TreeNode), nullptr);
    }
    EXPECT_EQ(act(view->token(), 169), nullptr);
  }
}

TEST_F(ListsTest, TreeNodesAreAddedAndInserted) {
  std::unique_ptr<RepTree> tree(repvex::new_tree_view()), other(repvex::new_tree_view());
  std::unique_ptr<RepTree> list(repvex::new_list_view(1));
  char a[] = "a", b[] = "b", c[] = "c", x[] = "x", y[] = "y", z[] = "z", a1[] = "a1";
  // With neither a view nor a parent there is no place for the node. A parent alone is enough, as
  // a1 shows below; when both are given they must belong together.
  EXPECT_EQ(_AddTreeNode(nullptr, nullptr, a, nullptr), nullptr);
  EXPECT_EQ(_AddTreeNode(list->token(), nullptr, a, nullptr), nullptr);  // a list is no tree
  void* na = _AddTreeNode(tree->token(), nullptr, a, nullptr);
  void* nb = _AddTreeNode(tree->token(), nullptr, b, nullptr);
  _AddTreeNode(tree->token(), nullptr, c, nullptr);
  void* na1 = _AddTreeNode(nullptr, na, a1, nullptr);
  EXPECT_NE(na1, nullptr);
  EXPECT_EQ(_AddTreeNode(other->token(), na, x, nullptr), nullptr);  // a parent of another tree
  EXPECT_EQ(shape(tree->invisibleRootItem()), "a(a1) b c");

  int tag = 0;
  void* nx = _InsertTreeNodeAfter(na, 0, x, &tag);  // directly behind
  EXPECT_EQ(_TreeNodeAction(nx, REP_GET_DATA, nullptr), &tag);
  _InsertTreeNodeAfter(nb, 1, y, nullptr);             // flag 1: at the end of the level
  _InsertTreeNodeAfter(na1, 0, z, nullptr);            // the last: at the end
  // From a(a1) b c, x lands right behind a. Flag 1 sends y past c although b was named, and z
  // follows a1, the only child of a.
  EXPECT_EQ(shape(tree->invisibleRootItem()), "a(a1,z) x b c y");
}

TEST_F(ListsTest, MovesAndTheirNoOpEnds) {
  // Each case starts from a(a1,a2,a3) b c. Moving in makes the node the last child of its previous
  // sibling, so b ends up behind a3; moving out puts it directly behind its former parent, so a2
  // lands between a and b. A node without the sibling or parent that a move needs stays where it
  // is.
  const struct {
    const char* node;
    int code;
    const char* after;
  } cases[] = {
      {"a1", REP_MOVE_UP, "a(a1,a2,a3) b c"},  // first child: no previous sibling
      {"a2", REP_MOVE_UP, "a(a2,a1,a3) b c"},
      {"a3", REP_MOVE_DOWN, "a(a1,a2,a3) b c"},  // last child
      {"a1", REP_MOVE_DOWN, "a(a2,a1,a3) b c"},
      {"b", REP_MOVE_DOWN, "a(a1,a2,a3) c b"},  // the next one is the last: to the end
      {"b", REP_MOVE_OUT, "a(a1,a2,a3) b c"},   // top level: no parent
      {"a2", REP_MOVE_OUT, "a(a1,a3) a2 b c"},
      {"a3", REP_MOVE_OUT, "a(a1,a2) a3 b c"},
      {"a1", REP_MOVE_IN, "a(a1,a2,a3) b c"},  // first child
      {"b", REP_MOVE_IN, "a(a1,a2,a3,b) c"},
      {"a3", REP_MOVE_IN, "a(a1,a2(a3)) b c"},
      {"a2", 133, "a(a1,a2,a3) b c"},  // not a move
  };
  // The moves can be asked for through _MoveTreeNode or as codes of _TreeNodeAction, and both ways
  // must give the same tree.
  for (bool by_action : {false, true}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.node) + " " + std::to_string(k.code) + (by_action ? " by action" : ""));
      // A new tree for each case, so that no move builds on the one before.
      std::unique_ptr<RepTree> tree(repvex::new_tree_view());
      std::map<std::string, void*> nodes;
      char a[] = "a", b[] = "b", c[] = "c";
      for (char* t : {a, b, c}) nodes[t] = _AddTreeNode(tree->token(), nullptr, t, nullptr);
      for (const char* name : {"a1", "a2", "a3"}) {
        // The copy gives a writable buffer, since the function takes a non-const pointer; it lives
        // until the call is done.
        std::string n = name;
        nodes[n] = _AddTreeNode(nullptr, nodes["a"], n.data(), nullptr);
      }
      _TreeNodeAction(nodes["a2"], REP_EXPAND, nullptr);
      if (by_action) _TreeNodeAction(nodes[k.node], k.code, nullptr);
      else _MoveTreeNode(nodes[k.node], k.code);
      EXPECT_EQ(shape(tree->invisibleRootItem()), k.after);
      // The moved node is still its handle's.
      EXPECT_STREQ(static_cast<const char*>(_TreeNodeAction(nodes[k.node], REP_GET_TEXT, nullptr)), k.node);
    }
  }
}

TEST_F(ListsTest, NodeCodes) {
  std::unique_ptr<RepTree> tree(repvex::new_tree_view());
  char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
  void* na = _AddTreeNode(tree->token(), nullptr, a, nullptr);
  void* nb = _AddTreeNode(nullptr, na, b, nullptr);
  void* nc = _AddTreeNode(nullptr, nb, c, nullptr);
  _AddTreeNode(nullptr, nc, d, nullptr);
  // The answer comes back as the pointer's own value, 1 or 0, and must not be dereferenced.
  auto expanded = [](void* n) { return as_int(_TreeNodeAction(n, REP_IS_EXPANDED, nullptr)); };

  _TreeNodeAction(na, REP_EXPAND, nullptr);
  EXPECT_EQ(expanded(na), 1);
  EXPECT_EQ(expanded(nb), 0);  // one level only
  // The nodes form one chain, a over b over c over d, so opening everything under a has to reach
  // c, two levels down.
  _TreeNodeAction(na, REP_EXPAND_ALL, nullptr);
  EXPECT_EQ(expanded(nb), 1);
  EXPECT_EQ(expanded(nc), 1);

  EXPECT_EQ(_TreeNodeAction(nb, REP_SELECT, nullptr), nullptr);
  EXPECT_EQ(_TreeViewAction(tree->token(), REP_SELECTED), nb);

  // The image index is the argument's value itself, not the address of a number.
  _TreeNodeAction(nb, REP_SET_IMAGE, as_arg(7));
  _TreeNodeAction(nb, REP_SET_SELECTED_IMAGE, as_arg(9));
  // This pointer is good only while nb lives; the delete of na further down frees the node, and
  // from there on only tokens are used.
  auto* node = repvex::reg_get<RepItem>(nb, repvex::Kind::TreeNode);
  EXPECT_EQ(node->image, 7);
  EXPECT_EQ(node->selected_image, 9);
  char renamed[] = "bb";
  _TreeNodeAction(nb, REP_SET_TEXT, renamed);
  EXPECT_STREQ(static_cast<const char*>(_TreeNodeAction(nb, REP_GET_TEXT, nullptr)), "bb");
  _TreeNodeAction(nb, REP_SET_DATA, renamed);
  // Data is kept as the bare pointer: the same address comes back, not a copy of the text.
  EXPECT_EQ(_TreeNodeAction(nb, REP_GET_DATA, nullptr), renamed);
  EXPECT_EQ(_TreeNodeAction(nb, REP_SET_SUBITEMS, nullptr), nullptr);  // a list code
  EXPECT_EQ(_TreeNodeAction(nullptr, REP_IS_EXPANDED, nullptr), nullptr);
  EXPECT_EQ(_ListItemAction(nb, REP_GET_TEXT, nullptr), nullptr);  // a node is no list item

  // Children deleted: the node stays, collapsed; the children's handles die.
  _TreeNodeAction(nb, REP_DELETE_CHILDREN, nullptr);
  EXPECT_EQ(shape(tree->invisibleRootItem()), "a(bb)");
  EXPECT_EQ(expanded(nb), 0);
  EXPECT_EQ(_TreeNodeAction(nc, REP_GET_TEXT, nullptr), nullptr);
  EXPECT_EQ(node->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

  // A deleted node takes its subtree; a freed node's handle is refused everywhere.
  void* ne = _AddTreeNode(nullptr, nb, d, nullptr);
  _TreeNodeAction(na, REP_DELETE, nullptr);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  // Only na was deleted by name; nb and ne went as its descendants, and their tokens must be just
  // as dead.
  for (void* gone : {na, nb, ne}) {
    EXPECT_EQ(_TreeNodeAction(gone, REP_GET_TEXT, nullptr), nullptr);
    _TreeNodeAction(gone, REP_DELETE, nullptr);
    _MoveTreeNode(gone, REP_MOVE_UP);
    EXPECT_EQ(_InsertTreeNodeAfter(gone, 0, d, nullptr), nullptr);
    EXPECT_EQ(_AddTreeNode(nullptr, gone, d, nullptr), nullptr);
  }
  // Inserting behind or below a dead node must not fall back to the top level, so the tree is
  // still empty.
  EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ListsTest, AViewThatGoesTakesItsHandles) {
  // The registry is shared by the whole program, so the count is compared with its value at the
  // start and not with zero.
  const std::size_t before = repvex::reg_live();
  auto* tree = repvex::new_tree_view();
  void* token = tree->token();
  char a[] = "a";
  void* node = _AddTreeNode(token, nullptr, a, nullptr);
  _AddTreeNode(nullptr, node, a, nullptr);
  // Deleted by hand in the middle of the test, as the tokens of the view and both nodes are tried
  // afterwards.
  delete tree;
  EXPECT_EQ(repvex::reg_live(), before);
  EXPECT_EQ(_AddTreeNode(token, nullptr, a, nullptr), nullptr);
  EXPECT_EQ(_TreeNodeAction(node, REP_GET_TEXT, nullptr), nullptr);
}

}  // namespace
