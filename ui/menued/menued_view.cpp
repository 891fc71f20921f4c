// The editor's list and tree as paned_view_seams reaches them: rows and
// nodes are kept here, and the form's list view and tree show them again
// once an editor step is over (the form's controls take rows at the end and
// nodes under a parent only, so a change in the middle is shown by filling
// them anew).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/panels/panel_items.h"
#include "ui/menued/menued.h"

namespace {

// A tree node whose address is the handle given to callers. The parent and children pointers own
// nothing; View::nodes owns the nodes, and the address stays the same when that vector grows.
struct Node {
  Node* parent = nullptr;
  std::vector<Node*> children;
  std::string text;
  int image = -1, selected_image = -1;
  std::int32_t data = 0;
  bool expanded = false;
};

struct Row {
  std::string text;
  int image = -1;
  std::int32_t data = 0;
};

// The whole state behind the seams. The top node is a root held by value and is not in nodes, so
// it has no handle and a null parent stands for it. The dirty flags ask menued_view_flush to
// refill the matching control.
struct View {
  std::vector<std::unique_ptr<Node>> nodes;
  Node top;
  Node* caret = nullptr;
  std::vector<Row> rows;
  int hot = -1;
  bool tree_dirty = false, list_dirty = false;
};

View g_view;

// Looks the handle up by address without reading through it, so a null handle or one whose node
// has been deleted gives null instead of a bad access.
Node* node_of(PanedNode n) {
  for (const auto& p : g_view.nodes)
    if (p.get() == n) return p.get();
  return nullptr;
}

// Destroys a whole subtree, children first because n's own child list goes with n. It does not
// unlink n from its parent; the caller does that beforehand.
void drop(Node* n) {
  for (Node* c : n->children) drop(c);
  if (g_view.caret == n) g_view.caret = nullptr;
  std::erase_if(g_view.nodes, [n](const std::unique_ptr<Node>& p) { return p.get() == n; });
}

// A null parent means the top level and an unknown one fails with null. The returned handle stays
// good until the node or an ancestor is deleted, or the view is reset.
PanedNode tree_insert(void*, PanedNode parent, PanedNode after, const char* text, int image, int selected,
                      std::int32_t data) {
  Node* under = parent ? node_of(parent) : &g_view.top;
  if (!under) return nullptr;
  auto made = std::make_unique<Node>();
  made->parent = under;
  made->text = text ? text : "";
  made->image = image, made->selected_image = selected, made->data = data;
  // A null after puts the node first, a known sibling puts it right behind that sibling, and an
  // after that is not among these children puts it last.
  auto at = under->children.begin();
  if (after) {
    at = std::find(under->children.begin(), under->children.end(), static_cast<Node*>(after));
    at = at == under->children.end() ? under->children.end() : at + 1;
  }
  under->children.insert(at, made.get());
  g_view.nodes.push_back(std::move(made));
  g_view.tree_dirty = true;
  return g_view.nodes.back().get();
}

void tree_set(void*, PanedNode node, const char* text, int image, int selected) {
  if (Node* n = node_of(node)) {
    n->text = text ? text : "";
    n->image = image, n->selected_image = selected;
    g_view.tree_dirty = true;
  }
}

// A null node empties the whole tree; otherwise the node goes with its descendants.
void tree_delete(void*, PanedNode node) {
  g_view.tree_dirty = true;
  if (!node) {
    g_view.nodes.clear();
    g_view.top.children.clear();
    g_view.caret = nullptr;
    return;
  }
  Node* n = node_of(node);
  if (!n) return;
  // Unlinking comes first because drop destroys n, and n->parent could not be read afterwards.
  std::erase(n->parent->children, n);
  drop(n);
}

// A null or unknown node leaves no caret.
void tree_select(void*, PanedNode node) {
  g_view.caret = node_of(node);
  g_view.tree_dirty = true;
}

void tree_expand(void*, PanedNode node) {
  if (Node* n = node_of(node)) n->expanded = true, g_view.tree_dirty = true;
}

PanedNode tree_first_child(void*, PanedNode node) {
  const Node* n = node ? node_of(node) : &g_view.top;
  return n && !n->children.empty() ? n->children.front() : nullptr;
}

PanedNode tree_caret(void*) { return g_view.caret; }

bool tree_data(void*, PanedNode node, std::int32_t* data) {
  const Node* n = node_of(node);
  if (!n) return false;
  *data = n->data;
  return true;
}

// Returns the new row's index, which is what paned_list_add records for the panel.
int list_append(void*, const char* text, int image, std::int32_t data) {
  g_view.rows.push_back({text ? text : "", image, data});
  g_view.list_dirty = true;
  return static_cast<int>(g_view.rows.size()) - 1;
}

void list_set(void*, int row, const char* text, int image) {
  if (row < 0 || row >= static_cast<int>(g_view.rows.size())) return;
  g_view.rows[static_cast<std::size_t>(row)].text = text ? text : "";
  g_view.rows[static_cast<std::size_t>(row)].image = image;
  g_view.list_dirty = true;
}

int list_count(void*) { return static_cast<int>(g_view.rows.size()); }

void list_clear(void*) {
  g_view.rows.clear();
  g_view.hot = -1;
  g_view.list_dirty = true;
}

bool list_data(void*, int row, std::int32_t* data) {
  if (row < 0 || row >= static_cast<int>(g_view.rows.size())) return false;
  *data = g_view.rows[static_cast<std::size_t>(row)].data;
  return true;
}

// The form's own selection, as the user left it.
int list_selection_mark(void* list) {
  // Asks the control rather than g_view. The row number fits g_view.rows because menued_view_flush
  // adds the rows in the same order.
  auto* form = static_cast<plat::TmplDialog*>(list);
  return form ? form->list_selection(MENUED_LIST) : -1;
}

void list_select(void* list, int row) {
  if (auto* form = static_cast<plat::TmplDialog*>(list)) {
    // Rows appended in this step are not in the control yet, so it is filled before a row is
    // selected by number.
    menued_view_flush(form);
    form->list_select(MENUED_LIST, row);
  }
}

void list_set_hot(void*, int row) { g_view.hot = row; }

void set_caption(void* caption, const char* text) {
  if (auto* form = static_cast<plat::TmplDialog*>(caption)) form->set_text(MENUED_TREE_CAPTION, text);
}

// Copies the children of one node into the form's tree, depth first; handle 0 is the form's top
// level. The node's address travels as data, so menued_view_caret_from can find it again after a
// click. Through caret it reports the form's handle for the caret node.
void add_nodes(plat::TmplDialog& form, const Node& under, int handle, int* caret) {
  for (const Node* n : under.children) {
    const int made = form.tree_add(MENUED_TREE, handle, n->text.c_str(), reinterpret_cast<std::intptr_t>(n));
    // A node the form did not take is skipped with its whole subtree, as there is no handle to
    // hang the children on.
    if (!made) continue;
    if (n == g_view.caret) *caret = made;
    add_nodes(form, *n, made, caret);
    // Expanded after the recursion, when its children are already in the control.
    if (n->expanded) form.tree_expand(MENUED_TREE, made, true);
  }
}

}  // namespace

// Connects the functions above to the table paned.cpp calls through. That code tests an entry
// before calling it, so its list and tree work has no effect until this has run. The image lookup
// comes from the panel code.
void menued_view_install() {
  PANED_VIEW_SEAMS& s = paned_view_seams;
  s.list_append = &list_append;
  s.list_set = &list_set;
  s.list_count = &list_count;
  s.list_clear = &list_clear;
  s.list_data = &list_data;
  s.list_selection_mark = &list_selection_mark;
  s.list_select = &list_select;
  s.list_set_hot = &list_set_hot;
  s.tree_insert = &tree_insert;
  s.tree_set = &tree_set;
  s.tree_delete = &tree_delete;
  s.tree_select = &tree_select;
  s.tree_expand = &tree_expand;
  s.tree_first_child = &tree_first_child;
  s.tree_caret = &tree_caret;
  s.tree_data = &tree_data;
  s.set_caption = &set_caption;
  s.image_child = &panel_image_index;
}

// Brings the form up to date with g_view, refilling just the control whose data changed. A null
// form drops all rows, nodes and the caret, after which earlier node handles are no longer found.
void menued_view_flush(plat::TmplDialog* form) {
  if (!form) {
    g_view = {};
    return;
  }
  if (g_view.list_dirty) {
    // Read before the reset empties the control. It is put back by row number, not by item, and
    // dropped when out of range: row 2 is not selected again if two rows remain.
    const int selected = form->list_selection(MENUED_LIST);
    form->list_reset(MENUED_LIST);
    for (std::size_t r = 0; r < g_view.rows.size(); ++r) {
      const int row = form->list_add(MENUED_LIST, g_view.rows[r].text.c_str());
      form->list_set_data(MENUED_LIST, row, g_view.rows[r].data);
    }
    if (selected >= 0 && selected < static_cast<int>(g_view.rows.size())) form->list_select(MENUED_LIST, selected);
    g_view.list_dirty = false;
  }
  if (g_view.tree_dirty) {
    form->tree_reset(MENUED_TREE);
    // Stays 0 when there is no caret node or the form did not take it, and then nothing is
    // selected.
    int caret = 0;
    add_nodes(*form, g_view.top, 0, &caret);
    if (caret) form->tree_select(MENUED_TREE, caret);
    g_view.tree_dirty = false;
  }
}

// The user's click on a node: the caret follows it.
void menued_view_caret_from(std::intptr_t node_data) { g_view.caret = node_of(reinterpret_cast<PanedNode>(node_data)); }
