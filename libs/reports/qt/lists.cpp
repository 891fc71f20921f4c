/*
 * Implements the list and tree controls and the exports that add, move, read and delete their
 * entries. Lists and trees share one widget class, and items and nodes one item class; a
 * constructor flag sets the kind they are registered under. The exports look a handle up under the
 * kind they expect and give up when nothing is found. Tokens are added in the constructors and
 * removed in the destructors, so a handle ends with its object even when Qt does the deleting.
 */
#include "libs/reports/qt/lists.h"

#include <cstdint>
#include <functional>

#include "repvex/repvex.h"
#include "libs/reports/qt/common.h"
#include "libs/reports/qt/registry.h"
#include "platform/libraries/export.h"
#include "platform/qt/qt_text.h"

namespace repvex {
namespace {

using plat::qtui::qstr;

RepTree* list_of(void* token) { return reg_get<RepTree>(token, Kind::ListView); }
RepTree* tree_of(void* token) { return reg_get<RepTree>(token, Kind::TreeView); }
RepItem* item_of(void* token) { return reg_get<RepItem>(token, Kind::ListItem); }
RepItem* node_of(void* token) { return reg_get<RepItem>(token, Kind::TreeNode); }

// Nothing owns the new item until the caller puts it into a view or under another node.
RepItem* new_item(bool node, const char* text, void* data) {
  auto* item = new RepItem(node);
  item->set_caption(text);
  item->data = data;
  return item;
}

// The parent a node sits under: its parent node, else the tree's root.
QTreeWidgetItem* level_of(QTreeWidgetItem* node) {
  // parent() is null for a top-level node too, so the view's invisible root stands in for it. A
  // node in no view has no level, and the callers have to check for null.
  if (node->parent()) return node->parent();
  return node->treeWidget() ? node->treeWidget()->invisibleRootItem() : nullptr;
}

void* selected_of(RepTree* tree) {
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  // The cast relies on the view holding nothing but RepItems; a plain QTreeWidgetItem added some
  // other way would break it.
  return selected.isEmpty() ? nullptr : static_cast<RepItem*>(selected.front())->token();
}

void* view_action(RepTree* view, int code) {
  if (!view) return nullptr;
  switch (code) {
    case REP_BEGIN_UPDATE: view->begin_update(); break;
    case REP_END_UPDATE: view->end_update(); break;
    // Deletes the items, whose destructors remove their tokens, so handles to them stop working.
    case REP_CLEAR: view->clear(); break;
    case REP_SELECTED: return selected_of(view);
    default: break;
  }
  return nullptr;
}

// Sets both the current item and the selection: selected_of reads the selection, move_to looks
// after the current item.
void select(RepItem* item) {
  QTreeWidget* view = item->treeWidget();
  if (!view) return;
  view->clearSelection();
  view->setCurrentItem(item);
  item->setSelected(true);
}

void expand_all(QTreeWidgetItem* node) {
  node->setExpanded(true);
  for (int i = 0; i < node->childCount(); ++i) expand_all(node->child(i));
}

// Moves a node to `index` of `level` (its own level or another), subtree and all.
void move_to(QTreeWidgetItem* node, QTreeWidgetItem* level, int index) {
  QTreeWidgetItem* from = level_of(node);
  // Noted before the node leaves the view, since taking it out makes the view choose another
  // current item.
  const bool current = node->treeWidget() && node->treeWidget()->currentItem() == node;
  QTreeWidget* view = node->treeWidget();
  // The node is out before it is inserted, so `index` counts the level without it. Moving A down
  // in A, B, C: taken out, B, C remain, and inserting at 1 gives B, A, C.
  from->takeChild(from->indexOfChild(node));
  level->insertChild(index, node);
  if (current && view) view->setCurrentItem(node);
}

// Serves both _MoveTreeNode and _TreeNodeAction. A move with nowhere to go does nothing: the first
// node up or in, the last one down, a top-level one out.
void move_node(RepItem* node, int code) {
  QTreeWidgetItem* level = level_of(node);
  if (!level) return;
  const int at = level->indexOfChild(node);
  switch (code) {
    case REP_MOVE_UP:
      if (at > 0) move_to(node, level, at - 1);
      break;
    case REP_MOVE_DOWN:
      // In front of the next sibling's next sibling: after the next one.
      if (at + 1 < level->childCount()) move_to(node, level, at + 1);
      break;
    case REP_MOVE_OUT:
      if (QTreeWidgetItem* parent = node->parent()) {
        QTreeWidgetItem* outer = level_of(parent);
        // The node leaves the parent's children, not the outer level, so the parent's index still
        // holds. A child of P in P, Q goes to index 1, between the two.
        move_to(node, outer, outer->indexOfChild(parent) + 1);
      }
      break;
    case REP_MOVE_IN:
      if (at > 0) {
        QTreeWidgetItem* before = level->child(at - 1);
        // The node becomes the last child of the sibling above it.
        move_to(node, before, before->childCount());
      }
      break;
    default: break;
  }
}

}  // namespace

RepTree::RepTree(bool tree, int columns, QWidget* parent) : QTreeWidget(parent), tree_(tree) {
  token_ = reg_add(tree ? Kind::TreeView : Kind::ListView, this);
  // A list keeps at least the caption's column, whatever number is asked for.
  setColumnCount(tree ? 1 : std::max(columns, 1));
  setRootIsDecorated(tree);
  setHeaderHidden(tree);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

RepTree::~RepTree() {
  // Items go first, while the token still finds the view (their own tokens end with them).
  clear();
  reg_remove(token_);
}

// Calls nest: only the outermost begin and end switch painting, so a caller may wrap functions
// that do the same.
void RepTree::begin_update() {
  if (updates_++ == 0) setUpdatesEnabled(false);
}

void RepTree::end_update() {
  // An end without a begin is ignored; a negative depth would keep the next begin from switching
  // painting off.
  if (updates_ == 0) return;
  if (--updates_ == 0) {
    setUpdatesEnabled(true);
    viewport()->update();
  }
}

RepItem::RepItem(bool node) : token_(reg_add(node ? Kind::TreeNode : Kind::ListItem, this)) {}

RepItem::~RepItem() {
  // Set before the children go: the token still works until the end, and a REP_DELETE arriving
  // meanwhile has to see that the node is already being deleted.
  deleting = true;
  // Children go before the token, as QTreeWidgetItem would delete them after.
  for (QTreeWidgetItem* child : takeChildren()) delete child;
  reg_remove(token_);
}

void RepItem::set_caption(const char* cp1251) {
  // The Windows-1251 bytes are kept beside the Unicode cell text because caption() hands out a
  // pointer into them. Null counts as empty.
  caption_ = cp1251 ? cp1251 : "";
  setText(0, qstr(caption_));
}

RepTree* new_list_view(int columns, QWidget* parent) { return new RepTree(false, columns, parent); }
RepTree* new_tree_view(QWidget* parent) { return new RepTree(true, 1, parent); }

}  // namespace repvex

using namespace repvex;

ORDEL_EXPORT void* _AddListViewItem(void* list_view, char** texts, int count, void* data) {
  return run_export("_AddListViewItem", static_cast<void*>(nullptr), [&]() -> void* {
    RepTree* view = list_of(list_view);
    if (!view) return nullptr;
    // With a count of 0 or less the item is added blank, and `data` is not stored.
    auto* item = new RepItem(false);
    if (count > 0) {
      item->set_caption(texts ? texts[0] : nullptr);
      item->data = data;
      // Columns only grow, so a shorter item does not cut off the texts of longer ones. A count of
      // 4 means the caption and 3 sub-items.
      if (view->columnCount() < count) view->setColumnCount(count);
      for (int i = 1; i < count; ++i) item->setText(i, qstr(texts ? texts[i] : nullptr));
      item->subitems = count - 1;
    }
    view->addTopLevelItem(item);
    return item->token();
  });
}

ORDEL_EXPORT void* _ListViewAction(void* list_view, int code) {
  return run_export("_ListViewAction", static_cast<void*>(nullptr), [&] { return view_action(list_of(list_view), code); });
}

ORDEL_EXPORT void* _TreeViewAction(void* tree_view, int code) {
  return run_export("_TreeViewAction", static_cast<void*>(nullptr), [&] { return view_action(tree_of(tree_view), code); });
}

// What `arg` is depends on the code: the data pointer itself, one text, or an array of texts. Only
// the two reading codes return something; the others give null whether or not they changed
// anything.
ORDEL_EXPORT void* _ListItemAction(void* handle, int code, char* arg) {
  return run_export("_ListItemAction", static_cast<void*>(nullptr), [&]() -> void* {
    RepItem* item = item_of(handle);
    if (!item) return nullptr;
    switch (code) {
      // Qt's item destructor takes the item out of its view, and ~RepItem ends the handle.
      case REP_DELETE: delete item; break;
      case REP_SELECT: select(item); break;
      case REP_GET_DATA: return item->data;
      case REP_SET_DATA: item->data = arg; break;
      case REP_GET_TEXT: return const_cast<char*>(item->caption());
      case REP_SET_TEXT: item->set_caption(arg); break;
      case REP_SET_SUBITEMS: {
        if (!arg) break;
        // Here `arg` is an array of texts ended by a null pointer, and texts[0] belongs to column
        // 1, the first sub-item. With 2 sub-items and 3 texts, two are set and the third is only
        // counted for the journal.
        char** texts = reinterpret_cast<char**>(arg);
        int i = 0;
        for (; texts[i]; ++i)
          if (i < item->subitems) item->setText(i + 1, qstr(texts[i]));
        if (i > item->subitems)
          journal("_ListItemAction 143: " + std::to_string(i) + " texts for " + std::to_string(item->subitems) +
                  " sub-items, the rest ignored");
        break;
      }
      default: break;
    }
    return nullptr;
  });
}

// A tree alone adds at the top level, a parent alone brings its own tree, and given both they have
// to belong together. A handle that is given but unknown fails the call instead of being treated
// as left out.
ORDEL_EXPORT void* _AddTreeNode(void* tree_view, void* parent, char* text, void* data) {
  return run_export("_AddTreeNode", static_cast<void*>(nullptr), [&]() -> void* {
    if (!tree_view && !parent) return nullptr;
    RepTree* view = tree_view ? tree_of(tree_view) : nullptr;
    RepItem* under = parent ? node_of(parent) : nullptr;
    if ((tree_view && !view) || (parent && !under)) return nullptr;
    // `under` is set here, because a call with neither handle was refused above.
    if (!view) view = static_cast<RepTree*>(under->treeWidget());
    // A parent of another tree is not this tree's node.
    if (!view || (under && under->treeWidget() != view)) return nullptr;
    // Made only after all the checks, so a refused call leaves no node without an owner.
    RepItem* node = new_item(true, text, data);
    (under ? static_cast<QTreeWidgetItem*>(under) : view->invisibleRootItem())->addChild(node);
    return node->token();
  });
}

ORDEL_EXPORT void* _InsertTreeNodeAfter(void* handle, int flag, char* text, void* data) {
  return run_export("_InsertTreeNodeAfter", static_cast<void*>(nullptr), [&]() -> void* {
    RepItem* node = node_of(handle);
    QTreeWidgetItem* level = node ? level_of(node) : nullptr;
    if (!level) return nullptr;
    const int at = level->indexOfChild(node);
    RepItem* added = new_item(true, text, data);
    // After A in A, B, C, flag 0 gives A, X, B, C; another flag appends and gives A, B, C, X.
    // After the last node both come to the same.
    if (flag == 0 && at + 1 < level->childCount()) level->insertChild(at + 1, added);
    else level->addChild(added);
    return added->token();
  });
}

ORDEL_EXPORT void _MoveTreeNode(void* handle, int code) {
  run_export("_MoveTreeNode", [&] {
    if (RepItem* node = node_of(handle)) move_node(node, code);
  });
}

ORDEL_EXPORT void* _TreeNodeAction(void* handle, int code, void* arg) {
  return run_export("_TreeNodeAction", static_cast<void*>(nullptr), [&]() -> void* {
    RepItem* node = node_of(handle);
    if (!node) return nullptr;
    switch (code) {
      case REP_DELETE:
        if (!node->deleting) delete node;
        break;
      case REP_SELECT: select(node); break;
      case REP_EXPAND: node->setExpanded(true); break;
      case REP_EXPAND_ALL: expand_all(node); break;
      case REP_DELETE_CHILDREN:
        // The children are detached first, so deleting one does not change the list being walked.
        // Handles of the whole subtree end with them.
        for (QTreeWidgetItem* child : node->takeChildren()) delete child;
        node->setExpanded(false);
        break;
      case REP_GET_DATA: return node->data;
      case REP_SET_DATA: node->data = arg; break;
      case REP_GET_TEXT: return const_cast<char*>(node->caption());
      case REP_SET_TEXT: node->set_caption(static_cast<const char*>(arg)); break;
      case REP_MOVE_UP:
      case REP_MOVE_DOWN:
      case REP_MOVE_OUT:
      case REP_MOVE_IN: move_node(node, code); break;
      // The answer is the pointer's value, so a collapsed node and an unknown handle both read as
      // null.
      case REP_IS_EXPANDED: return reinterpret_cast<void*>(static_cast<std::intptr_t>(node->isExpanded() ? 1 : 0));
      // `arg` carries the number itself, not the address of one.
      case REP_SET_IMAGE: node->image = static_cast<int>(reinterpret_cast<std::intptr_t>(arg)); break;
      case REP_SET_SELECTED_IMAGE: node->selected_image = static_cast<int>(reinterpret_cast<std::intptr_t>(arg)); break;
      default: break;
    }
    return nullptr;
  });
}
