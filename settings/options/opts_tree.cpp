/*
 * Turns one static table of nodes into what the options dialog displays, and prepares both ways of
 * leaving it. opts_layout picks the nodes and pages for a start node, opts_tree_items puts those
 * nodes in an order where a parent precedes its children, and opts_initial_selection finds the
 * item of the layout's current node; each step builds on the result before it. For OK,
 * opts_effects reduces the pages' flag words to the work that follows. For Cancel,
 * OptsExchangeSnapshot copies back the bytes it took earlier.
 */
#include "settings/options/opts_tree.h"

#include <cstring>

#include "commands/ray_prefs.h"
#include "core/settings/setblocks.h"
#include "exchange/draft2d/export2d_settings.h"
#include "exchange/commands/export_commands.h"
#include "exchange/export3d/polydump.h"
#include "scene/import/frg/import_buffer.h"
#include "settings/options/opts_rst_pages.h"

namespace {
constexpr int kEnv = 16715, kImp = 16716, kExp = 16717;
}  // namespace

// Nodes are found by number, not by position: node 24 sits in the fourth row, and 20, 21, 48 and
// 49 do not occur. Siblings appear in row order, so moving a row moves its item in the tree.
const OPTS_TREE_NODE opts_tree_table[OPTS_TREE_ROWS] = {
    {1, 0, kEnv, 0, 10037, 0, 0, 12459},     {2, 1, kEnv, 1, 10037, 0, 0, 12459},
    {3, 1, kEnv, 2, 10038, 0, 0, 12459},     {24, 1, kEnv, 23, 10054, 0, 0, 12459},
    {4, 1, kEnv, 3, 10039, 0, 0, 0},         {5, 4, kEnv, 4, 10039, 0, 2217, 0},
    {6, 4, kEnv, 5, 10040, 0, 0, 0},         {7, 1, kEnv, 6, 10042, 0, 0, 0},
    {8, 1, kEnv, 7, 10041, 0, 0, 0},         {9, 1, kEnv, 8, 10036, 0, 2206, 0},
    {10, 1, kEnv, 9, 10035, 0, 2241, 0},     {11, 0, kEnv, 10, 10049, 0, 0, 12113},
    {12, 11, kEnv, 11, 10049, 0, 0, 12113},  {13, 12, kEnv, 12, 10049, 0, 2084, 12113},
    {14, 12, kEnv, 13, 10050, 0, 0, 12113},  {15, 12, kEnv, 14, 10051, 0, 2338, 12113},
    {16, 11, kEnv, 15, 10048, 0, 2035, 0},   {17, 11, kEnv, 16, 10047, 0, 2078, 12453},
    {18, 11, kEnv, 17, 10046, 0, 2055, 12454}, {19, 11, kEnv, 18, 10045, 0, 2127, 12455},
    {22, 11, kEnv, 21, 10044, 0, 2036, 12457}, {23, 11, kEnv, 22, 10043, 0, 0, 0},
    {25, 0, kImp, 0, 10055, 46, 0, 0},       {26, 25, kImp, 1, 10055, 46, 0, 0},
    {27, 25, kImp, 2, 10055, 42, 0, 12428},  {28, 25, kImp, 3, 10055, 52, 0, 12428},
    {29, 25, kImp, 4, 10055, 40, 0, 12428},  {30, 25, kImp, 5, 10055, 39, 0, 12428},
    {31, 25, kImp, 6, 10055, 23, 0, 12428},  {32, 25, kImp, 7, 10055, 38, 0, 12428},
    {33, 25, kImp, 8, 10056, 0, 0, 12428},   {34, 0, kExp, 0, 10057, 0, 0, 12426},
    {35, 34, kExp, 1, 10057, 0, 0, 12426},   {36, 35, 0, 46, 10057, 0, 0, 12426},
    {37, 35, 0, 42, 10058, 0, 0, 12426},     {38, 35, 0, 40, 10060, 0, 0, 12426},
    {39, 35, 0, 39, 10059, 0, 0, 12426},     {40, 35, 0, 38, 10061, 0, 0, 12426},
    {41, 35, kExp, 8, 10062, 0, 0, 12426},   {42, 41, kExp, 9, 10062, 0, 0, 12426},
    {43, 41, kExp, 10, 10063, 0, 0, 12426},  {44, 35, 0, 1, 48, 0, 0, 12426},
    {45, 34, kExp, 2, 10064, 0, 0, 12427},   {46, 45, kExp, 3, 10064, 0, 0, 12427},
    {47, 45, kExp, 4, 10065, 0, 0, 12427},   {50, 45, kExp, 7, 10066, 0, 0, 12427},
};

// Names each page once although nodes share pages, as nodes 1 and 2 share 10037. opts_layout
// filters this list, so a page missing here would never reach layout.pages.
const int opts_page_order[OPTS_PAGE_COUNT] = {10037, 10038, 10054, 10039, 10040, 10042, 10041, 10036,
                                               10035, 10049, 10050, 10051, 10048, 10047, 10046, 10045,
                                               10044, 10043, 10055, 10056, 10057, 10058, 10060, 10059,
                                               10061, 10062, 10063, 48,    10064, 10065, 10066};

int opts_tree_row(int node) {
  for (int i = 0; i < OPTS_TREE_ROWS; ++i)
    if (opts_tree_table[i].node == node) return i;
  return -1;
}

OPTS_LAYOUT opts_layout(int start_node, int select_node, int stored, bool raster2_excluded) {
  OPTS_LAYOUT layout;
  // Start node 0 and an unknown one both give -1, which selects the whole table below.
  const int start_row = start_node ? opts_tree_row(start_node) : -1;
  if (start_row >= 0) {
    // The start node's children (last row first), then the start node and its ancestors.
    for (int i = OPTS_TREE_ROWS - 1; i >= 0; --i)
      if (opts_tree_table[i].parent == start_node) layout.branch.push_back(i);
    // Climbs the parent links until a row whose parent is 0. The branch is then read backwards to
    // get the root first: start node 38 collects nodes 38, 35, 34 and yields 34, 35, 38.
    for (int row = start_row; row >= 0; row = opts_tree_table[row].parent ? opts_tree_row(opts_tree_table[row].parent) : -1)
      layout.branch.push_back(row);
    const OPTS_TREE_NODE& start = opts_tree_table[start_row];
    for (auto it = layout.branch.rbegin(); it != layout.branch.rend(); ++it) {
      OPTS_TREE_NODE row = opts_tree_table[*it];
      // In the copied rows, the other kept nodes take over the start node's page and argument.
      // With start node 38, nodes 34 and 35 lead to page 10060 instead of 10057.
      if (*it != start_row) row.page_id = start.page_id, row.page_arg = start.page_arg;
      layout.nodes.push_back(row);
    }
  } else {
    layout.nodes.assign(opts_tree_table, opts_tree_table + OPTS_TREE_ROWS);
  }
  layout.current = stored;
  // A kept branch ignores the stored node even when select_node is 0. No node has number 0, so
  // opts_initial_selection then uses its fallback.
  if (!layout.branch.empty() || (start_row < 0 && select_node != 0)) layout.current = select_node;
  for (int page : opts_page_order) {
    if (page == OPTS_PAGE_RASTER2 && raster2_excluded) continue;
    bool make = layout.branch.empty();
    // Tests the table's own page ids, not those replaced in layout.nodes: start node 38 yields
    // 10057 as well as 10060.
    for (int row : layout.branch) make = make || opts_tree_table[row].page_id == page;
    if (make) layout.pages.push_back(page);
  }
  return layout;
}

namespace {
void insert_children(const OPTS_LAYOUT& layout, bool raster2_excluded, int parent_node, int parent_item,
                     std::vector<OPTS_TREE_ITEM>& items) {
  for (int i = 0; i < int(layout.nodes.size()); ++i) {
    const OPTS_TREE_NODE& row = layout.nodes[std::size_t(i)];
    if (row.parent != parent_node || (raster2_excluded && row.page_id == OPTS_PAGE_RASTER2)) continue;
    // Pushed before the recursion, so that size() - 1 is this row's own position, which its
    // children record as their parent.
    items.push_back({i, parent_item});
    insert_children(layout, raster2_excluded, row.node, int(items.size()) - 1, items);
  }
}
}  // namespace

std::vector<OPTS_TREE_ITEM> opts_tree_items(const OPTS_LAYOUT& layout, bool raster2_excluded) {
  std::vector<OPTS_TREE_ITEM> items;
  // Roots first, then each root's children below it, in row order.
  for (int i = 0; i < int(layout.nodes.size()); ++i) {
    const OPTS_TREE_NODE& row = layout.nodes[std::size_t(i)];
    if (row.parent != 0 || (raster2_excluded && row.page_id == OPTS_PAGE_RASTER2)) continue;
    items.push_back({i, -1});
  }
  // These entries serve only as a list of roots to visit. The positions that parents refer to are
  // those in `ordered`, where each root is followed directly by everything below it.
  const std::size_t roots = items.size();
  std::vector<OPTS_TREE_ITEM> ordered;
  for (std::size_t r = 0; r < roots; ++r) {
    ordered.push_back(items[r]);
    insert_children(layout, raster2_excluded, layout.nodes[std::size_t(items[r].index)].node, int(ordered.size()) - 1,
                    ordered);
  }
  return ordered;
}

OPTS_SELECTION opts_initial_selection(const OPTS_LAYOUT& layout, const std::vector<OPTS_TREE_ITEM>& items) {
  OPTS_SELECTION s;
  for (int i = 0; i < int(items.size()); ++i)
    if (layout.nodes[std::size_t(items[std::size_t(i)].index)].node == layout.current) s.item = i;
  if (s.item >= 0) return s;
  // The current node is not among the items, for example because it is 0 or was left out with its
  // page. Parent 0 in the loop below means the item at position 0, the first root; roots
  // themselves carry -1.
  s.expand_all = true;
  // The first child of the first root item (the first root when it has none).
  for (int i = 0; i < int(items.size()); ++i)
    if (items[std::size_t(i)].parent == 0) return s.item = i, s;
  // The list is empty when, for instance, start node 43 is opened with raster2_excluded: every
  // kept node then carries page 10063 and is left out.
  s.item = items.empty() ? -1 : 0;
  return s;
}

OPTS_EFFECTS opts_effects(std::uint32_t (*flags_of)(int page_id, void* user), void* user, bool raster2_excluded) {
  // True when the page is marked changed and also has all of `bits`; with the default 0 the
  // changed mark alone decides. For page 10047, 4 | 0x100 sets redraw_all but 4 alone does not.
  const auto changed = [&](int page, std::uint32_t bits = 0) {
    const std::uint32_t f = flags_of(page, user);
    return (f & OPTS_FLAG_CHANGED) && (f & bits) == bits;
  };
  OPTS_EFFECTS e;
  e.command_font = changed(10037, OPTS_FLAG_CMD_FONT);
  e.colours = changed(10039) || changed(10040);
  e.journal_line = changed(10036);
  e.language = changed(10035, OPTS_FLAG_LANGUAGE);
  e.coordinates = changed(10049) || changed(10050) || changed(10051);
  e.redraw_all = changed(10047, OPTS_FLAG_REDRAW);
  e.raster_records = !raster2_excluded && changed(OPTS_PAGE_RASTER2);
  return e;
}

namespace {
// The settings blocks of the exports (1014-1043), what the export commands
// keep beside them and the import settings.
constexpr std::int16_t kFirstBlock = 1014, kLastBlock = 1043;
}  // namespace

namespace {
// The exchange values kept outside the settings blocks.
struct Region {
  void* at;
  std::size_t size;
};
// take and restore lay these regions end to end in this order with nothing between them, so both
// must work from the same list. The bytes are copied raw, which only suits trivially copyable
// objects.
std::vector<Region> kept_regions() {
  return {{&export_command_state, sizeof export_command_state}, {&polydump_options, sizeof polydump_options},
          {&import_settings, sizeof import_settings},           {&raster1_settings, sizeof raster1_settings},
          {&ray_prefs, sizeof ray_prefs},                       {&opts_rst2_flag, sizeof opts_rst2_flag}};
}
}  // namespace

void OptsExchangeSnapshot::take() {
  // Cleared first, so that a second call replaces the earlier copy instead of adding to it.
  blocks_.clear();
  for (std::int16_t id = kFirstBlock; id <= kLastBlock; ++id) {
    const std::int32_t size = settings_block_size(id);
    const auto* v = static_cast<const std::uint8_t*>(settings_block_variable(id));
    if (size > 0 && v) blocks_.push_back({std::uint16_t(id), std::vector<std::uint8_t>(v, v + size)});
  }
  command_state_.clear();
  for (const Region& r : kept_regions()) {
    const auto* from = static_cast<const std::uint8_t*>(r.at);
    command_state_.insert(command_state_.end(), from, from + r.size);
  }
}

void OptsExchangeSnapshot::restore() const {
  for (const Block& b : blocks_)
    if (void* v = settings_block_variable(std::int16_t(b.id))) std::memcpy(v, b.bytes.data(), b.bytes.size());
  const std::vector<Region> regions = kept_regions();
  std::size_t total = 0;
  for (const Region& r : regions) total += r.size;
  // If take has not run, the stored size is 0 and differs from the total, so nothing is
  // overwritten with missing data.
  if (command_state_.size() != total) return;
  const std::uint8_t* from = command_state_.data();
  for (const Region& r : regions) {
    std::memcpy(r.at, from, r.size);
    from += r.size;
  }
}
