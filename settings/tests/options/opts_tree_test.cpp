// The options dialog's tree without a window: which nodes and pages a start
// node keeps, which node opens selected, the effects of OK and the snapshot
// that Cancel writes back.
#include "settings/options/opts_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/settings/setblocks.h"
#include "exchange/commands/export_commands.h"
#include "exchange/export3d/export_walk.h"
#include "exchange/export3d/polydump.h"

namespace {

// An item holds an index into layout.nodes, not a node number, so each one is looked up there; the
// order of the items is kept.
std::vector<int> node_numbers(const OPTS_LAYOUT& layout, const std::vector<OPTS_TREE_ITEM>& items) {
  std::vector<int> nodes;
  for (const OPTS_TREE_ITEM& item : items) nodes.push_back(layout.nodes[std::size_t(item.index)].node);
  return nodes;
}

// Two lookups lead to the node: s.item picks an entry of items, and its index picks one in
// layout.nodes. A negative s.item means that nothing is selected and gives 0.
int selected_node(const OPTS_LAYOUT& layout, const std::vector<OPTS_TREE_ITEM>& items) {
  const OPTS_SELECTION s = opts_initial_selection(layout, items);
  return s.item < 0 ? 0 : layout.nodes[std::size_t(items[std::size_t(s.item)].index)].node;
}

TEST(OptsTree, TheWholeTreeOpensAtTheStoredNodeOrFullyExpandedAtNodeTwo) {
  struct Case {
    int select, stored;
    int shown;
    bool expand_all;
  };
  // A select argument wins over the stored one, so 9 with 17 shows 9, while 0 with 17 shows 17.
  // When neither names a node, node 2 is shown and the tree is to open fully expanded.
  for (const Case& c : {Case{0, 0, 2, true}, Case{0, 17, 17, false}, Case{9, 17, 9, false},
                        Case{0, 21, 2, true} /* no such node */, Case{0, 43, 43, false}}) {
    const OPTS_LAYOUT layout = opts_layout(0, c.select, c.stored, false);
    const auto items = opts_tree_items(layout, false);
    EXPECT_EQ(items.size(), std::size_t(OPTS_TREE_ROWS));
    EXPECT_EQ(selected_node(layout, items), c.shown) << c.select << " " << c.stored;
    EXPECT_EQ(opts_initial_selection(layout, items).expand_all, c.expand_all);
    EXPECT_EQ(layout.pages.size(), std::size_t(OPTS_PAGE_COUNT));
  }
  // Children sit right under their parent, in row order: 1, 2, 3, 24, 4, 5, 6, ...
  const OPTS_LAYOUT whole = opts_layout(0, 0, 0, false);
  const auto nodes = node_numbers(whole, opts_tree_items(whole, false));
  EXPECT_EQ(std::vector<int>(nodes.begin(), nodes.begin() + 8), (std::vector<int>{1, 2, 3, 24, 4, 5, 6, 7}));
  // Node 24 at index 3 pushes the nodes after it down by one, which is why node 4 has index 4 and
  // node 11 has index 11.
  EXPECT_EQ(nodes[11], 11);
}

TEST(OptsTree, AStartNodeKeepsItsBranchWithItsOwnPage) {
  struct Case {
    int start, select;
    std::vector<int> nodes;
    int shown;
    std::vector<int> pages;
  };
  // Start 41 keeps 34 and 35, which lead to it, and also 42 and 43 below it; start 46 is reached
  // through 45 instead of 35. The stored node 3 lies outside these branches and must not show up.
  const Case cases[] = {
      {41, 42, {34, 35, 41, 42, 43}, 42, {10057, 10062, 10063}},
      {44, 44, {34, 35, 44}, 44, {10057, 48}},
      {46, 46, {34, 45, 46}, 46, {10057, 10064}},
      {37, 37, {34, 35, 37}, 37, {10057, 10058}},
  };
  for (const Case& c : cases) {
    const OPTS_LAYOUT layout = opts_layout(c.start, c.select, 3, false);
    const auto items = opts_tree_items(layout, false);
    EXPECT_EQ(node_numbers(layout, items), c.nodes) << c.start;
    EXPECT_EQ(selected_node(layout, items), c.shown);
    EXPECT_EQ(layout.pages, c.pages);
    // Nodes above the start carry its page too: with start 41, node 34 has the page of the row of
    // 41.
    const int page = opts_tree_table[opts_tree_row(c.start)].page_id;
    for (const OPTS_TREE_NODE& n : layout.nodes) EXPECT_EQ(n.page_id, page) << c.start << " node " << n.node;
  }
  // An unknown start node opens the whole tree.
  EXPECT_EQ(opts_layout(21, 0, 0, false).nodes.size(), std::size_t(OPTS_TREE_ROWS));
}

TEST(OptsTree, TheSecondRasterPageIsLeftOutWhileTheViewExportRuns) {
  // Node 43 is asked for while the last argument drops it, so the selection has to fall back to
  // node 2.
  const OPTS_LAYOUT layout = opts_layout(0, 43, 0, true);
  const auto items = opts_tree_items(layout, true);
  const auto nodes = node_numbers(layout, items);
  EXPECT_EQ(std::count(nodes.begin(), nodes.end(), 43), 0);
  EXPECT_EQ(nodes.size(), std::size_t(OPTS_TREE_ROWS - 1));
  EXPECT_EQ(std::count(layout.pages.begin(), layout.pages.end(), OPTS_PAGE_RASTER2), 0);
  EXPECT_EQ(selected_node(layout, items), 2);  // the remembered node is gone
}

TEST(OptsTree, OkGathersEachEffectFromItsPagesFlags) {
  std::map<int, std::uint32_t> flags;
  const auto of = [](int page, void* user) {
    // The count comes first because operator[] would add an entry of 0 for each page asked about.
    auto& f = *static_cast<std::map<int, std::uint32_t>*>(user);
    return f.count(page) ? f[page] : 0u;
  };
  EXPECT_FALSE(opts_effects(of, &flags, false).command_font);
  flags = {{10037, OPTS_FLAG_CHANGED}, {10047, OPTS_FLAG_REDRAW}, {10035, OPTS_FLAG_CHANGED | OPTS_FLAG_LANGUAGE},
           {10040, OPTS_FLAG_CHANGED}, {10050, OPTS_FLAG_CHANGED}, {10063, OPTS_FLAG_CHANGED}};
  OPTS_EFFECTS e = opts_effects(of, &flags, false);
  EXPECT_FALSE(e.command_font);  // changed, but not its font or colours
  EXPECT_FALSE(e.redraw_all);    // asked, but nothing changed
  EXPECT_TRUE(e.language && e.colours && e.coordinates && e.raster_records);
  EXPECT_FALSE(opts_effects(of, &flags, true).raster_records);
  // Page 10037 now has both the changed and the font bit; the changed bit alone gave no effect
  // above.
  flags[10037] |= OPTS_FLAG_CMD_FONT;
  EXPECT_TRUE(opts_effects(of, &flags, false).command_font);
}

TEST(OptsTree, TheSnapshotWritesEveryExchangeValueBack) {
  // These globals outlive the test, so copies are kept. The checks below are EXPECT, not ASSERT,
  // so a failed one still reaches the lines that put the copies back.
  const EXPORT_COMMAND_STATE kept_state = export_command_state;
  const POLYDUMP_OPTIONS kept_dump = polydump_options;
  exp3d_options_defaults();
  exp3d_option_set(EXP2D_MONOCHROME, 0);
  OptsExchangeSnapshot snapshot;
  // take() has to run after the known values are set and before the changes: the DXF release goes
  // from 12 to 11 and back to 12.
  snapshot.take();
  exp3d_option_set(EXP_DXF_RELEASE, 11);
  exp3d_option_set(EXP_DECIMALS, -2);
  exp3d_option_set(EXP2D_MONOCHROME, 1);
  exp3d_option_real_set(EXP_STL_CHORD, 0.5);
  export_command_state.plot_size[0] = 900;
  polydump_options.colours[1] = 7;
  snapshot.restore();
  EXPECT_EQ(exp3d_option(EXP_DXF_RELEASE), 12);
  EXPECT_EQ(exp3d_option(EXP_DECIMALS), 4);
  EXPECT_EQ(exp3d_option(EXP2D_MONOCHROME), 0);
  EXPECT_EQ(exp3d_option_real(EXP_STL_CHORD), 10.0);
  EXPECT_EQ(export_command_state.plot_size[0], 400.0f);
  EXPECT_EQ(polydump_options.colours[1], 32);
  export_command_state = kept_state;
  polydump_options = kept_dump;
  exp3d_options_defaults();
}

}  // namespace
