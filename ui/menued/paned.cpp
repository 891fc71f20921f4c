/*
 * Mirrors the panel item store into the editor's list and tree through the paned_view_seams table.
 * The list shows the children of the context's root, and paned_show_panel fills the tree with one
 * panel's items by walking children.first and next. The context maps each panel to its row and
 * each item to its node, and these maps have to follow every change in the view, because later
 * updates find their target there. Item number 0 ends a chain and stands for no item.
 */
#include "ui/menued/paned.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/msg/txt.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_store.h"

PANED_VIEW_SEAMS paned_view_seams;
// While this is true paned_tree_selected answers 0, so a caret that moves during a rebuild is not
// taken for a selected item.
bool paned_tree_rebuilding = false;

namespace {

// Used for an item whose own image is negative.
constexpr int kDefaultImage = 4;

// The item's text as the panel text store has it: its label, else its name.
std::string item_text(const PANEL_ITEM* item) {
  char buf[PANEL_TEXT_BUFFER] = "";
  panel_item_text(item->label ? item->label : item->name, buf, sizeof buf);
  return buf;
}

bool is_reference(const PANEL_ITEM* panel) { return panel && panel->source != 0; }

int image_child(std::int32_t group, int n) {
  return paned_view_seams.image_child ? paned_view_seams.image_child(group, n) : -1;
}

// Forgets the nodes of an item's subtree (their nodes went with an ancestor's).
void forget_nodes(PANED_CONTEXT& ctx, std::int32_t item) {
  // Walks the store's links, not the view, so it still works after the nodes are gone. The item's
  // own entry stays; the caller replaces or erases it.
  const PANEL_ITEM* p = panel_item(item);
  if (!p) return;
  for (std::int32_t c = p->children.first; c;) {
    forget_nodes(ctx, c);
    ctx.nodes.erase(c);
    const PANEL_ITEM* child = panel_item(c);
    c = child ? child->next : 0;
  }
}

// Raises the rebuilding flag for a scope and puts back the value it found. paned_tree_insert calls
// itself, and an inner call must not lower the flag while the outer one is still at work.
struct Guard {
  bool before = paned_tree_rebuilding;
  Guard() { paned_tree_rebuilding = true; }
  ~Guard() { paned_tree_rebuilding = before; }
};

}  // namespace

int paned_list_add(PANED_CONTEXT& ctx, std::int32_t panel) {
  if (!panel_item(panel) || !paned_view_seams.list_append) return 0;
  const int row = paned_view_seams.list_append(ctx.list, "", -1, panel);
  if (row < 0) return 0;
  // The row starts out empty and is recorded first, because paned_list_update finds it through
  // this map.
  ctx.rows[panel] = row;
  paned_list_update(ctx, panel);
  return 1;
}

void paned_list_fill(PANED_CONTEXT& ctx) {
  const PANEL_ITEM* root = panel_item(ctx.root);
  for (std::int32_t p = root ? root->children.first : 0; p;) {
    // Success shows that the item exists, so its next link can be read below.
    if (!paned_list_add(ctx, p)) break;
    p = panel_item(p)->next;
  }
}

// Reads each row's data back to learn which panel it shows, for use when row numbers have shifted.
// Entries are overwritten but not removed, and a row without a valid item stops it with 0, the
// rows before it already recorded.
int paned_list_reindex(PANED_CONTEXT& ctx) {
  if (!paned_view_seams.list_count || !paned_view_seams.list_data) return 0;
  const int n = paned_view_seams.list_count(ctx.list);
  for (int row = 0; row < n; ++row) {
    std::int32_t panel = 0;
    if (!paned_view_seams.list_data(ctx.list, row, &panel) || !panel_item(panel)) return 0;
    ctx.rows[panel] = row;
  }
  return 1;
}

// Rewrites one row from the store: a changed panel gets a leading "*", and the image depends on
// whether it is the panel in the tree, so ctx.shown must be current before the call.
int paned_list_update(PANED_CONTEXT& ctx, std::int32_t panel) {
  const PANEL_ITEM* p = panel_item(panel);
  const auto row = ctx.rows.find(panel);
  if (!p || row == ctx.rows.end() || !paned_view_seams.list_set) return 0;
  std::string text = (p->flags & PANED_CHANGED ? "*" : "") + item_text(p);
  text.resize(std::min<std::size_t>(text.size(), PANED_TEXT_SIZE - 1));
  const int image = panel == ctx.shown ? image_child(ctx.current_images, 1)
                                       : image_child(ctx.panel_images, is_reference(p) ? 6 : 8);
  paned_view_seams.list_set(ctx.list, row->second, text.c_str(), image);
  return 1;
}

// Gives 0 when no row is selected or its data cannot be read.
std::int32_t paned_list_selected(PANED_CONTEXT& ctx) {
  if (!paned_view_seams.list_selection_mark || !paned_view_seams.list_data) return 0;
  const int row = paned_view_seams.list_selection_mark(ctx.list);
  std::int32_t panel = 0;
  return row >= 0 && paned_view_seams.list_data(ctx.list, row, &panel) ? panel : 0;
}

void paned_list_select(PANED_CONTEXT& ctx, std::int32_t panel) {
  const auto row = ctx.rows.find(panel);
  if (row != ctx.rows.end() && paned_view_seams.list_select) paned_view_seams.list_select(ctx.list, row->second);
}

// Adds an item with its submenu to the tree, or replaces its node if it has one. Siblings must go
// in from first to last, since each is placed behind the node of the one before it. A failure
// returns 0 and leaves what was inserted so far.
int paned_tree_insert(PANED_CONTEXT& ctx, std::int32_t item) {
  PANEL_ITEM* p = panel_item(item);
  if (!p || !paned_view_seams.tree_insert) return 0;
  const Guard guard;
  const PANEL_ITEM* parent = panel_item(p->parent);
  const auto node_of = [&ctx](std::int32_t i) -> PanedNode {
    const auto n = ctx.nodes.find(i);
    return n == ctx.nodes.end() ? nullptr : n->second;
  };
  // Children of a top-level panel have no parent node, because the panel itself is shown in the
  // list and not in the tree.
  const PanedNode parent_node = !parent || (parent->flags & PANED_TOP_LEVEL) ? nullptr : node_of(p->parent);
  const PanedNode after = p->prev ? node_of(p->prev) : nullptr;
  // One more than PANED_TEXT_SIZE for the NUL, the room paned_item_display_text needs to add
  // brackets and prefix in place.
  char text[PANED_TEXT_SIZE + 1];
  std::snprintf(text, sizeof text, "%s", item_text(p).c_str());
  paned_item_display_text(text, p->flags);
  const int image = p->image < 0 ? kDefaultImage : p->image;
  const int selected = p->image2 < 0 ? image : p->image2;
  const PanedNode old = node_of(item);
  if (old && paned_view_seams.tree_delete) {
    paned_view_seams.tree_delete(ctx.tree, old);
    // The view deleted the descendants along with the old node, so their recorded handles must go
    // too.
    forget_nodes(ctx, item);
  }
  const PanedNode made = paned_view_seams.tree_insert(ctx.tree, parent_node, after, text, image, selected, item);
  if (!made) {
    ctx.nodes.erase(item);
    return 0;
  }
  ctx.nodes[item] = made;
  // Deleting the old node may have taken the caret with it, so a replaced item is selected again;
  // a newly added one is not.
  if (old && paned_view_seams.tree_select) paned_view_seams.tree_select(ctx.tree, made);
  if (p->flags & PANED_SUBMENU) {
    for (std::int32_t c = p->children.first; c;) {
      // Without an entry the child counts as new. A leftover one would make the call below delete
      // a dead node and move the selection to the child.
      ctx.nodes.erase(c);
      if (!paned_tree_insert(ctx, c)) return 0;
      c = panel_item(c)->next;
    }
    if ((p->flags & PANED_CHANGED) && paned_view_seams.tree_expand) paned_view_seams.tree_expand(ctx.tree, made);
  }
  return 1;
}

// Changes text and images in place, so the node keeps its position, children and handle; a moved
// item needs paned_tree_insert.
void paned_tree_update(PANED_CONTEXT& ctx, std::int32_t item) {
  const PANEL_ITEM* p = panel_item(item);
  const auto n = ctx.nodes.find(item);
  if (!p || n == ctx.nodes.end() || !paned_view_seams.tree_set) return;
  char text[PANED_TEXT_SIZE + 1];
  std::snprintf(text, sizeof text, "%s", item_text(p).c_str());
  paned_item_display_text(text, p->flags);
  const int image = p->image < 0 ? kDefaultImage : p->image;
  paned_view_seams.tree_set(ctx.tree, n->second, text, image, p->image2 < 0 ? image : p->image2);
}

// Empties a node but keeps the node itself. The flag ends as false whatever it was before, so this
// must not be called in the middle of another rebuild.
void paned_tree_clear_children(PANED_CONTEXT& ctx, PanedNode node) {
  paned_tree_rebuilding = true;
  for (const auto& [item, n] : ctx.nodes)
    if (n == node) {
      // This erases from the map being walked, which is why the loop has to stop right after it.
      forget_nodes(ctx, item);
      break;
    }
  while (paned_view_seams.tree_first_child && paned_view_seams.tree_delete) {
    // Asks for the first child anew each time, as the one before has just been deleted.
    const PanedNode child = paned_view_seams.tree_first_child(ctx.tree, node);
    if (!child) break;
    paned_view_seams.tree_delete(ctx.tree, child);
  }
  paned_tree_rebuilding = false;
}

std::int32_t paned_tree_selected(PANED_CONTEXT& ctx) {
  if (paned_tree_rebuilding || !paned_view_seams.tree_caret || !paned_view_seams.tree_data) return 0;
  const PanedNode caret = paned_view_seams.tree_caret(ctx.tree);
  std::int32_t item = 0;
  return caret && paned_view_seams.tree_data(ctx.tree, caret, &item) ? item : 0;
}

// Switches the tree to another panel: old nodes out, both affected rows redrawn, new items in,
// caption last. A panel that is not in the store leaves an empty tree, no hot row and the plain
// caption.
void paned_show_panel(PANED_CONTEXT& ctx, std::int32_t panel) {
  paned_tree_rebuilding = true;
  if (paned_view_seams.tree_delete) paned_view_seams.tree_delete(ctx.tree, nullptr);
  // Emptying the tree made these handles invalid.
  ctx.nodes.clear();
  const std::int32_t previous = ctx.shown;
  // Set before the two updates, so the previous panel returns to its ordinary image and the new
  // one gets the current image.
  ctx.shown = panel;
  if (previous) paned_list_update(ctx, previous);
  if (panel) paned_list_update(ctx, panel);
  ctx.reference = false;
  std::string caption = txt_load(6029);
  if (const PANEL_ITEM* p = panel_item(panel)) {
    const auto row = ctx.rows.find(panel);
    if (paned_view_seams.list_set_hot) paned_view_seams.list_set_hot(ctx.list, row == ctx.rows.end() ? -1 : row->second);
    bool all = true;
    for (std::int32_t c = p->children.first; c && all;) {
      ctx.nodes.erase(c);
      all = paned_tree_insert(ctx, c) != 0;
      c = panel_item(c)->next;
    }
    // The panel's name joins the caption only when all its items went in; a reference also swaps
    // the leading text.
    if (all) {
      if (is_reference(p)) {
        ctx.reference = true;
        caption = txt_load(6037);
      }
      caption += item_text(p);
    }
  } else if (paned_view_seams.list_set_hot) {
    paned_view_seams.list_set_hot(ctx.list, -1);
  }
  caption.resize(std::min<std::size_t>(caption.size(), PANED_TEXT_SIZE));
  if (paned_view_seams.set_caption) paned_view_seams.set_caption(ctx.caption, caption.c_str());
  paned_tree_rebuilding = false;
}
