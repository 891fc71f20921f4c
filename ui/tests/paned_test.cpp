// The panel editor's list and tree kept in step with the panel items, on a
// stand-in of the editor window's controls.
#include "ui/menued/paned.h"

#include "ui/menued/menued_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "frame/panels/panel_items.h"
#include "frame/tests/frame_test_env.h"

namespace {

struct Node {
  std::string text;
  int image, selected;
  std::int32_t data;
  // Not owning. Top-level nodes point at Views::root, not null, so deletion finds the vector to
  // erase from in the same way at every depth.
  Node* parent;
  std::vector<std::unique_ptr<Node>> children;
  bool expanded = false;
};
struct Row {
  std::string text;
  int image;
  std::int32_t data;
};
struct Views {
  Node root{};
  std::vector<Row> rows;
  // Starts at neither a row nor the -1 that stands for no hot row, so a test can tell a call never
  // made from one that cleared it.
  int hot = -2;
  Node* caret = nullptr;
  std::string caption;
};
// The seams are lambdas without captures and ignore their window argument, so this pointer is
// their only way to the test's views. It must be set before a seam runs.
Views* g_views = nullptr;

// A null handle means the top level, which is the root node here.
Node* node_of(PanedNode n) { return n ? static_cast<Node*>(n) : &g_views->root; }

void install_views() {
  PANED_VIEW_SEAMS& s = paned_view_seams;
  s.list_append = [](void*, const char* text, int image, std::int32_t data) {
    g_views->rows.push_back({text, image, data});
    return static_cast<int>(g_views->rows.size()) - 1;
  };
  s.list_set = [](void*, int row, const char* text, int image) {
    g_views->rows[static_cast<std::size_t>(row)].text = text;
    g_views->rows[static_cast<std::size_t>(row)].image = image;
  };
  s.list_set_hot = [](void*, int row) { g_views->hot = row; };
  s.list_clear = [](void*) { g_views->rows.clear(); };
  // A null `after` puts the node first. Otherwise it goes right behind `after`: with children A
  // and B and `after` A, it lands at position 1, before B. If `after` is not a child of this
  // parent, the loop runs out and the node is appended.
  s.tree_insert = [](void*, PanedNode parent, PanedNode after, const char* text, int image, int selected,
                     std::int32_t data) -> PanedNode {
    Node* p = node_of(parent);
    auto made = std::make_unique<Node>(Node{text, image, selected, data, p, {}});
    // Taken before the move below, which leaves `made` empty.
    Node* raw = made.get();
    auto at = p->children.begin();
    if (after)
      for (; at != p->children.end(); ++at)
        if (at->get() == after) {
          ++at;
          break;
        }
    p->children.insert(at, std::move(made));
    return raw;
  };
  s.tree_delete = [](void*, PanedNode node) {
    // A null handle empties the whole tree, while the root itself stays.
    if (!node) return g_views->root.children.clear();
    Node* n = static_cast<Node*>(node);
    std::erase_if(n->parent->children, [n](const std::unique_ptr<Node>& c) { return c.get() == n; });
  };
  s.tree_select = [](void*, PanedNode node) { g_views->caret = static_cast<Node*>(node); };
  s.tree_expand = [](void*, PanedNode node) { static_cast<Node*>(node)->expanded = true; };
  s.set_caption = [](void*, const char* text) { g_views->caption = text; };
  // Folds group and number into one value so that expectations can be read back: image 1 of group
  // 1 is 101, image 8 of group 2 is 208.
  s.image_child = [](std::int32_t group, int n) { return static_cast<int>(group) * 100 + n; };
}

class PanelEditorViews : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    g_views = &views_;
    saved_ = paned_view_seams;
    install_views();
    ctx_.root = panel_item_add_root("Panels", "Panels", 0);
    ctx_.current_images = 1, ctx_.panel_images = 2;
    p1_ = panel_item_add_root("P1", "Файл", ctx_.root);
    p2_ = panel_item_add_root("P2", "Правка", ctx_.root);
    open_ = Child(p1_, "&Open", 0x08 | 0x100);
    // Flag 0x04 makes this a separator: its label never shows, and the tree has 19 dashes in its
    // place.
    Child(p1_, "ignored", 0x04);
    sub_ = Child(p1_, "Sub", 0x02 | 0x800);
    Child(sub_, "C", 0);
    // Runs last because the rows come from the panels added above: P1 becomes row 0 and P2 row 1.
    paned_list_fill(ctx_);
  }
  void TearDown() override {
    paned_view_seams = saved_;
    g_views = nullptr;
    StoreTest::TearDown();
  }
  // Adds an item and returns its index, by which the panel functions name it. The flags replace
  // whatever the new item had.
  static std::int32_t Child(std::int32_t parent, const char* label, unsigned flags) {
    std::int32_t index = 0;
    PANEL_ITEM* item = panel_item_add_child(parent, &index);
    panel_text_set(&item->label, label);
    item->flags = static_cast<std::uint16_t>(flags);
    return index;
  }
  // Top level only, in display order; nested items such as "C" are left out.
  std::vector<std::string> TopTexts() const {
    std::vector<std::string> out;
    for (const auto& n : views_.root.children) out.push_back(n->text);
    return out;
  }

  Views views_;
  PANED_VIEW_SEAMS saved_{};
  PANED_CONTEXT ctx_;
  std::int32_t p1_ = 0, p2_ = 0, open_ = 0, sub_ = 0;
};

TEST_F(PanelEditorViews, ShowingAPanelFillsTheTreeAndTheCaption) {
  ASSERT_EQ(views_.rows.size(), 2u);
  EXPECT_EQ(views_.rows[1].text, "Правка");  // unchanged: no "*"
  EXPECT_EQ(views_.rows[1].image, 208);      // not shown, no reference: image 8 of the panel group
  paned_show_panel(ctx_, p1_);
  EXPECT_EQ(TopTexts(), (std::vector<std::string>{"{A}<Open>", std::string(19, '-'), "Sub"}));
  ASSERT_EQ(views_.root.children[2]->children.size(), 1u);
  EXPECT_EQ(views_.root.children[2]->children[0]->text, "C");
  EXPECT_TRUE(views_.root.children[2]->expanded);  // a changed submenu
  EXPECT_EQ(views_.root.children[0]->image, 4);    // no image of its own
  EXPECT_EQ(views_.caption, std::string(txt_load(6029)) + "Файл");
  EXPECT_EQ(views_.hot, 0);
  EXPECT_EQ(views_.rows[0].image, 101);  // the shown panel
  // Nothing shown: an empty tree, no hot row, the text alone.
  paned_show_panel(ctx_, 0);
  EXPECT_TRUE(views_.root.children.empty());
  EXPECT_EQ(views_.hot, -1);
  EXPECT_EQ(views_.caption, std::string(txt_load(6029)));
  EXPECT_EQ(views_.rows[0].image, 208);
}

TEST_F(PanelEditorViews, ReinsertingAnItemReplacesItsNodeAndSelectsIt) {
  paned_show_panel(ctx_, p1_);
  panel_text_set(&panel_item(sub_)->label, "Sub2");
  // The item already has a node. Three top-level texts afterwards, not four, show that the old
  // node was removed and the new one took its position.
  ASSERT_EQ(paned_tree_insert(ctx_, sub_), 1);
  EXPECT_EQ(TopTexts(), (std::vector<std::string>{"{A}<Open>", std::string(19, '-'), "Sub2"}));
  ASSERT_NE(views_.caret, nullptr);
  EXPECT_EQ(views_.caret->text, "Sub2");
  EXPECT_EQ(views_.caret->children.size(), 1u);  // with its children again
  EXPECT_FALSE(paned_tree_rebuilding);
}

TEST_F(PanelEditorViews, AChangedPanelShowsAStar) {
  // Setting the flag alone redraws nothing; the row gains its star in the update call below.
  panel_item(p2_)->flags |= 0x800;
  paned_list_update(ctx_, p2_);
  EXPECT_EQ(views_.rows[1].text, "*Правка");
}

}  // namespace

namespace {

// The menu editor window's list shows the children of its item: captions,
// and the open item's image apart.
TEST_F(PanelEditorViews, TheMenuEditorListsItsItemsChildren) {
  MENUED_WINDOW window;
  EXPECT_EQ(menued_fill_window(&window, 1, 2), 0);  // no item
  window.item = ctx_.root;
  ASSERT_EQ(menued_fill_window(&window, 1, 2), 1);
  // SetUp had already listed two rows, so a count of two, not four, shows that the fill replaces
  // the old rows.
  ASSERT_EQ(views_.rows.size(), 2u);
  EXPECT_EQ(views_.rows[0].text, "Файл");
  EXPECT_EQ(views_.rows[0].data, p1_);
  EXPECT_EQ(views_.rows[1].image, 208);
  window.open_item = p2_;
  MENUED_ROW_INFO row;
  ASSERT_TRUE(menued_list_dispinfo(&window, p2_, 1, 1, 2, &row));
  EXPECT_EQ(row.text, "P2");  // column 1: the item's name
  EXPECT_EQ(row.image, 101);
  // An index that names no item is refused.
  EXPECT_FALSE(menued_list_dispinfo(&window, 9999, 0, 1, 2, &row));
}

}  // namespace
