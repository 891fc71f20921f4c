// The options dialog's tree without a window: the table of its 46 nodes, the
// nodes and pages a start node keeps, the order pages are made and applied,
// the node selected at opening, the effects gathered from the pages' flag
// words on OK, and the snapshot of the exchange values that Cancel restores.
#pragma once

#include <cstdint>
#include <vector>

struct OPTS_TREE_NODE {
  int node;
  int parent;        // 0: a root item
  int caption_text;  // field caption_field of this '~' text; 0: the caption of file kind caption_field
  int caption_field;
  int page_id;
  int page_arg;
  int shortcut_command;  // 0: none
  int help_topic;        // 0: none
};

constexpr int OPTS_TREE_ROWS = 46;
extern const OPTS_TREE_NODE opts_tree_table[OPTS_TREE_ROWS];

// Page ids in the order they are made and applied.
constexpr int OPTS_PAGE_COUNT = 31;
extern const int opts_page_order[OPTS_PAGE_COUNT];

constexpr int OPTS_PAGE_RASTER2 = 10063;

// Page flag bits.
enum : std::uint32_t {
  OPTS_FLAG_ONE_NODE = 1,
  OPTS_FLAG_SHOWN = 2,
  OPTS_FLAG_CHANGED = 4,
  OPTS_FLAG_LANGUAGE = 8,
  OPTS_FLAG_CMD_FONT = 0x20,
  OPTS_FLAG_REDRAW = 0x100,
};

// Set while the view export dialog is open: the second raster page is left out
// (exchange/print/tvi_dialogs.cpp owns it).
extern int tvi_export_busy;

// What the dialog shows for a start node (0: the whole tree) and a node to
// select (0: the stored one).
struct OPTS_LAYOUT {
  std::vector<OPTS_TREE_NODE> nodes;  // the node array
  std::vector<int> branch;            // table rows kept; empty for the whole tree
  std::vector<int> pages;             // page ids to make, in order
  int current = 0;                    // the node to show
};
// `stored` is the "Opts.Page" value. An unknown start node opens the whole tree.
OPTS_LAYOUT opts_layout(int start_node, int select_node, int stored, bool raster2_excluded);

// The tree's items in insertion order: each an index into the node array and
// the position (in this list) of its parent's item, -1 for a root item. A
// node whose page is excluded is left out with every node below it.
struct OPTS_TREE_ITEM {
  int index;
  int parent;
};
std::vector<OPTS_TREE_ITEM> opts_tree_items(const OPTS_LAYOUT& layout, bool raster2_excluded);

// The position (in the items) to select at opening and whether the tree is
// expanded fully (the current node not in the tree) or only above it.
struct OPTS_SELECTION {
  int item = -1;
  bool expand_all = false;
};
OPTS_SELECTION opts_initial_selection(const OPTS_LAYOUT& layout, const std::vector<OPTS_TREE_ITEM>& items);

// The table row of a node; -1 for none.
int opts_tree_row(int node);

// What OK does after the pages applied, from their flag words (a page not
// made: 0).
struct OPTS_EFFECTS {
  bool command_font = false;  // the command window's font recreated, then the frame laid out
  bool colours = false;
  bool journal_line = false;  // only when the journal is on; the caller checks
  bool language = false;
  bool coordinates = false;
  bool redraw_all = false;
  bool raster_records = false;  // the raster records stored, when the keep value is set
};
OPTS_EFFECTS opts_effects(std::uint32_t (*flags_of)(int page_id, void* user), void* user, bool raster2_excluded);

// The exchange values (exports and imports) as they were when the dialog opened.
class OptsExchangeSnapshot {
 public:
  void take();
  void restore() const;

 private:
  struct Block {
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Block> blocks_;
  std::vector<std::uint8_t> command_state_;
};
