// The panel editor's list of panels and menus and its tree of the shown
// panel's items, kept in step with the panel item records. The list rows and
// tree nodes belong to the editor's window; these routines reach them through
// paned_view_seams, which that window fills when it is built.
#pragma once

#include <cstdint>
#include <map>

#include "ui/menued/menued_layout.h"

using PanedNode = void*;  // a tree node of the editor's tree; null none

// What the editor's window does for its list and tree. Empty: nothing shows
// (inserting answers -1 or null, reading answers none).
struct PANED_VIEW_SEAMS {
  // List: a row appended with its text, image and data; its index, -1 when it cannot be.
  int (*list_append)(void* list, const char* text, int image, std::int32_t data);
  void (*list_set)(void* list, int row, const char* text, int image);
  int (*list_count)(void* list);
  void (*list_clear)(void* list);
  // A row's data; false when there is no such row.
  bool (*list_data)(void* list, int row, std::int32_t* data);
  int (*list_selection_mark)(void* list);  // -1 none
  void (*list_select)(void* list, int row);
  void (*list_set_hot)(void* list, int row);  // -1 none
  // Tree: a node under parent (null: the root) after `after` (null: first); null when it cannot be.
  PanedNode (*tree_insert)(void* tree, PanedNode parent, PanedNode after, const char* text, int image,
                           int selected_image, std::int32_t data);
  void (*tree_set)(void* tree, PanedNode node, const char* text, int image, int selected_image);
  void (*tree_delete)(void* tree, PanedNode node);  // with its children; null: every node
  void (*tree_select)(void* tree, PanedNode node);
  void (*tree_expand)(void* tree, PanedNode node);
  PanedNode (*tree_first_child)(void* tree, PanedNode node);
  PanedNode (*tree_caret)(void* tree);
  bool (*tree_data)(void* tree, PanedNode node, std::int32_t* data);
  void (*set_caption)(void* caption, const char* text);
  // The global image of child n of an image group item (-1 none).
  int (*image_child)(std::int32_t group, int n);
};
extern PANED_VIEW_SEAMS paned_view_seams;

// The editor's context: its caption, tree and list, the item whose children
// are the listed panels, the panel shown in the tree and whether it stands
// for another menu; the image groups of its rows and nodes.
struct PANED_CONTEXT {
  void* caption = nullptr;
  void* tree = nullptr;
  void* list = nullptr;
  std::int32_t root = 0;
  std::int32_t shown = 0;
  bool reference = false;
  std::int32_t current_images = 0, panel_images = 0;
  std::map<std::int32_t, int> rows;         // a panel's list row
  std::map<std::int32_t, PanedNode> nodes;  // an item's tree node
};

// Set while the routines change the tree: its selection news are not the user's.
extern bool paned_tree_rebuilding;

int paned_list_add(PANED_CONTEXT& ctx, std::int32_t panel);
void paned_list_fill(PANED_CONTEXT& ctx);
int paned_list_reindex(PANED_CONTEXT& ctx);
int paned_list_update(PANED_CONTEXT& ctx, std::int32_t panel);
std::int32_t paned_list_selected(PANED_CONTEXT& ctx);
void paned_list_select(PANED_CONTEXT& ctx, std::int32_t panel);
int paned_tree_insert(PANED_CONTEXT& ctx, std::int32_t item);
void paned_tree_update(PANED_CONTEXT& ctx, std::int32_t item);
void paned_tree_clear_children(PANED_CONTEXT& ctx, PanedNode node);
std::int32_t paned_tree_selected(PANED_CONTEXT& ctx);
void paned_show_panel(PANED_CONTEXT& ctx, std::int32_t panel);
