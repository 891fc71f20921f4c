// The grid kit's tree layer: rows follow expansion, the selection follows its
// node, the four hooks are used where a derived grid expects them.
#include <gtest/gtest.h>

#include "platform/gridkit/treegrid.h"
#include "platform/ui/raster.h"

namespace gk = gridkit;

namespace {

gk::CItemInfo info(const char* text, int image = -1) {
  gk::CItemInfo i;
  i.SetItemText(text);
  i.SetImage(image);
  return i;
}

std::string rows_of(const gk::CTreeGridCtrl& g) {
  std::string out;
  for (int r = 1; r < g.GetRowCount(); ++r) out += g.GetItemText(r, 0) + (r + 1 < g.GetRowCount() ? " " : "");
  return out;
}

// A tree that records its hooks and marks every copied record.
class Hooked : public gk::CTreeGridCtrl {
 public:
  std::unique_ptr<gk::CItemInfo> CopyData(const gk::CItemInfo& from) override {
    auto copy = CTreeGridCtrl::CopyData(from);
    copy->SetItemData(from.GetItemData() + 1);
    return copy;
  }
  int GetIcon(const gk::CTreeItem* item) override { return item->GetLevel() == 1 ? 0 : 1; }
  std::uint32_t GetCellRGB() override { return 0x00FF4040; }
  void OnRClick(int row, gk::GridPoint) override { clicked.push_back(row); }
  std::vector<int> clicked;
};

struct Tree {
  Tree() {
    g.InsertColumn("Objects", 120);
    g.InsertColumn("Type", 60);
    root = g.InsertRootItem(info("root"));
    a = g.InsertItem(root, info("a"));
    b = g.InsertItem(root, info("b"));
    a1 = g.InsertItem(a, info("a1"));
    a2 = g.InsertItem(a, info("a2"));
    g.Refresh();
  }
  Hooked g;
  gk::CTreeItem *root, *a, *b, *a1, *a2;
};

}  // namespace

TEST(TreeGrid, RowsFollowExpansionAndTheSelectionFollowsItsNode) {
  Tree t;
  EXPECT_EQ(rows_of(t.g), "root");
  t.g.Expand(t.root);
  EXPECT_EQ(rows_of(t.g), "root a b");
  ASSERT_TRUE(t.g.SelectNode(t.a2));  // expands "a" on the way
  EXPECT_EQ(rows_of(t.g), "root a a1 a2 b");
  EXPECT_EQ(t.g.GetSelectedItem(), 4);
  EXPECT_EQ(t.g.GetIndent(t.a2), 3);

  // A node added with update shows at once; the selected node keeps its selection.
  t.g.InsertItem(t.a, info("a3"), true);
  EXPECT_EQ(rows_of(t.g), "root a a1 a2 a3 b");
  EXPECT_EQ(t.g.GetSelectedNode(), t.a2);

  // Collapsing hides the selected node: its ancestor takes the selection.
  t.g.Collapse(t.a);
  EXPECT_EQ(rows_of(t.g), "root a b");
  EXPECT_EQ(t.g.GetSelectedNode(), t.a);

  // Deleting the selected node's ancestor selects that ancestor's parent.
  t.g.SelectNode(t.a1);
  t.g.DeleteItem(t.a);
  EXPECT_EQ(rows_of(t.g), "root b");
  EXPECT_EQ(t.g.GetSelectedNode(), t.root);
  EXPECT_EQ(t.g.NodeToIndex(t.b), 2);

  t.g.DeleteAll();
  EXPECT_EQ(t.g.GetRowCount(), 1);
  EXPECT_EQ(t.g.GetSelectedItem(), -1);
  EXPECT_EQ(t.g.GetItemText(0, 1), "Type");
}

TEST(TreeGrid, RecordsAreCopiedThroughTheHookAndSubItemsFillTheColumns) {
  Tree t;
  gk::CItemInfo i = info("field", 8);
  i.SetSubItemText(0, "Integer");
  i.SetSubItemImage(0, 0);
  i.SetItemData(41);
  gk::CTreeItem* f = t.g.InsertItem(t.b, i, true);
  EXPECT_EQ(t.g.GetData(f)->GetItemData(), 42);
  i.SetSubItemText(0, "changed");  // the node holds a copy
  t.g.SelectNode(f);
  const int row = t.g.NodeToIndex(f);
  EXPECT_EQ(t.g.GetItemText(row, 0), "field");
  EXPECT_EQ(t.g.GetItemText(row, 1), "Integer");
  EXPECT_EQ(t.g.GetData(f)->GetSubItemImage(0), 0);
  EXPECT_EQ(t.g.GetData(f)->GetSubItemImage(3), -1);

  t.g.SetItemTextOf(f, "renamed");
  EXPECT_EQ(t.g.GetItemText(row, 0), "renamed");
}

TEST(TreeGrid, MouseAndKeysExpandCollapseAndReportRightClicks) {
  Tree t;
  plat::UiRect rect;
  ASSERT_TRUE(t.g.GetCellRect(1, 0, rect));
  const gk::GridPoint on_root{rect.left + 40, (rect.top + rect.bottom) / 2};
  t.g.OnLButtonDblClk(on_root);
  EXPECT_EQ(rows_of(t.g), "root a b");
  // A click on the expand box of "a" opens it.
  ASSERT_TRUE(t.g.GetCellRect(2, 0, rect));
  const plat::UiRect box = t.g.ExpandBoxRect(2, rect);
  ASSERT_LT(box.left, box.right);
  t.g.OnLButtonDown({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  t.g.OnLButtonUp({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  EXPECT_EQ(rows_of(t.g), "root a a1 a2 b");
  t.g.OnKeyDown(gk::VK_LEFT, 0);  // "a" is selected: it closes
  EXPECT_EQ(rows_of(t.g), "root a b");
  t.g.OnKeyDown(gk::VK_LEFT, 0);  // then the parent is chosen
  EXPECT_EQ(t.g.GetSelectedNode(), t.root);

  // The right button selects the row under it before the hook; below the rows it keeps the selection.
  ASSERT_TRUE(t.g.GetCellRect(3, 1, rect));
  t.g.OnRButtonDown({rect.left + 2, rect.top + 2});
  t.g.OnRButtonDown({rect.left + 2, rect.bottom + 200});
  EXPECT_EQ(t.g.clicked, (std::vector<int>{3, 3}));
  EXPECT_EQ(t.g.GetSelectedNode(), t.b);

  t.g.DeleteAll();
  t.g.OnRButtonDown({5, 30});
  EXPECT_EQ(t.g.clicked.back(), -1);
}

TEST(TreeGrid, DrawsIndentedPicturesAndTheSelectedRowInTheHooksColour) {
  Tree t;
  auto images = std::make_shared<gk::GridImageList>();
  images->width = images->height = 4;
  images->images = {std::vector<std::uint32_t>(16, 0x000000FF), std::vector<std::uint32_t>(16, 0x0000FF00)};
  t.g.SetImageList(images);
  t.g.SelectNode(t.b);
  plat::RasterSurface surface(t.g.VirtualWidth() + 2, t.g.VirtualHeight() + 2);
  t.g.OnDraw(surface);
  plat::UiRect root_rect, b_rect;
  ASSERT_TRUE(t.g.GetCellRect(1, 0, root_rect));
  ASSERT_TRUE(t.g.GetCellRect(3, 0, b_rect));
  const int mid_root = (root_rect.top + root_rect.bottom) / 2, mid_b = (b_rect.top + b_rect.bottom) / 2;
  // The root's picture (GetIcon: 0, red) one indent in; "b"'s (1, green) two.
  EXPECT_EQ(surface.pixel(root_rect.left + gk::CTreeGridCtrl::kIndent + 2, mid_root), 0x000000FFu);
  EXPECT_EQ(surface.pixel(b_rect.left + 2 * gk::CTreeGridCtrl::kIndent + 2, mid_b), 0x0000FF00u);
  // The selected row's background is the hook's colour, in the other column too.
  plat::UiRect sub;
  ASSERT_TRUE(t.g.GetCellRect(3, 1, sub));
  EXPECT_EQ(surface.pixel(sub.right - 4, sub.top + 3), 0x00FF4040u);
}
