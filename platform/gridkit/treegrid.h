// The grid kit's tree layer: a grid whose rows are the shown nodes of a tree.
// Every node carries an item record (CItemInfo: its text, the texts of the
// other columns, an item picture and a picture per other column); the first
// column draws the node indented by its level with an expand box and its
// picture. Collapsing a node hides its descendants' rows; expanding shows
// them again in tree order. Row 0 is the header.
//
// A derived grid replaces four hooks: the copy of an item record (CopyData),
// the item picture (GetIcon), the colour of the selected cell (GetCellRGB) and
// the right-click notification (OnRClick). Drag start is a switch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gridkit/gridctrl.h"

namespace gridkit {

class CItemInfo {
 public:
  CItemInfo() = default;
  CItemInfo(const CItemInfo&) = default;
  CItemInfo& operator=(const CItemInfo&) = default;
  virtual ~CItemInfo() = default;

  void SetItemText(std::string_view text) { text_.assign(text); }
  const std::string& GetItemText() const { return text_; }
  // The texts of columns 1.. (sub-item 0 is column 1).
  void AddSubItemText(std::string_view text) { subs_.emplace_back(text); }
  void SetSubItemText(int sub, std::string_view text);
  std::string GetSubItem(int sub) const;
  int GetItemCount() const { return static_cast<int>(subs_.size()); }
  // The item picture (column 0) and the sub-item pictures (-1: none).
  void SetImage(int image) { image_ = image; }
  int GetImage() const { return image_; }
  void SetSubItemImage(int sub, int image);
  int GetSubItemImage(int sub) const;
  void SetItemData(std::intptr_t data) { data_ = data; }
  std::intptr_t GetItemData() const { return data_; }
  // Every field of another record (the default copy hook uses it).
  void CopyObjects(const CItemInfo& from) { *this = from; }

 private:
  std::string text_;
  std::vector<std::string> subs_;
  std::vector<int> sub_images_;
  int image_ = -1;
  std::intptr_t data_ = 0;
};

// A node; the grid owns it. Handles stay valid until the node is deleted.
class CTreeItem {
 public:
  CTreeItem* GetParent() const { return parent_; }
  const std::vector<CTreeItem*>& Children() const { return children_; }
  int GetLevel() const { return level_; }  // 1 for a root
  bool IsExpanded() const { return expanded_; }
  CItemInfo* GetData() const { return info_.get(); }

 private:
  friend class CTreeGridCtrl;
  CTreeItem* parent_ = nullptr;
  std::vector<CTreeItem*> children_;
  std::unique_ptr<CItemInfo> info_;
  int level_ = 1;
  bool expanded_ = false;
};

class CTreeGridCtrl : public CGridCtrl {
 public:
  CTreeGridCtrl();
  ~CTreeGridCtrl() override;
  const char* GetRuntimeClassName() const override { return "CTreeGridCtrl"; }

  // A column at the right end: heading and width. The first is the tree's.
  int InsertColumn(std::string_view heading, int width);

  // --- Nodes ---
  // A root node with a copy of info (through CopyData); null when refused.
  CTreeItem* InsertRootItem(const CItemInfo& info);
  // A last child of parent with a copy of info. With update set the rows
  // are refreshed at once (the node shows when its parent is expanded);
  // without it they wait for the next Refresh, Expand or Collapse.
  CTreeItem* InsertItem(CTreeItem* parent, const CItemInfo& info, bool update = false);
  // Removes the node and its descendants (rows refreshed).
  void DeleteItem(CTreeItem* item);
  // Every node goes; the header row stays.
  void DeleteAll();
  const std::vector<CTreeItem*>& GetRootItems() const { return roots_; }
  CTreeItem* GetParentItem(const CTreeItem* item) const { return item ? item->parent_ : nullptr; }
  int GetIndent(const CTreeItem* item) const { return item ? item->level_ : 0; }
  bool ItemHasChildren(const CTreeItem* item) const { return item && !item->children_.empty(); }
  CItemInfo* GetData(const CTreeItem* item) const { return item ? item->info_.get() : nullptr; }
  // Replaces the node's record by a copy of info (CopyData) and redraws it.
  void UpdateData(CTreeItem* item, const CItemInfo& info);
  // Sets the node's text and redraws its row.
  void SetItemTextOf(CTreeItem* item, std::string_view text);

  // --- Expansion ---
  void Expand(CTreeItem* item);
  void Collapse(CTreeItem* item);
  // Expands a collapsed node with children, collapses an expanded one.
  void ToggleExpand(CTreeItem* item);
  bool IsCollapsed(const CTreeItem* item) const { return item && !item->expanded_; }
  // Rebuilds the rows from the tree.
  void Refresh();

  // --- Rows ---
  // The node shown in a grid row, or null (the header, a row past the end).
  CTreeItem* GetTreeItem(int row) const;
  // The row that shows a node, or -1 when a collapsed ancestor hides it.
  int NodeToIndex(const CTreeItem* item) const;
  // The selected node's row, or -1.
  int GetSelectedItem() const;
  CTreeItem* GetSelectedNode() const { return GetTreeItem(GetSelectedItem()); }
  // Expands the node's ancestors, selects its row and scrolls it into view.
  bool SelectNode(CTreeItem* item);

  // --- Pictures ---
  // Column 0 takes the grid's image list; the others this one.
  void SetSubItemImageList(std::shared_ptr<const GridImageList> images) { sub_images_ = std::move(images); }
  const GridImageList* GetSubItemImageList() const { return sub_images_.get(); }

  void EnableDrag(bool on) { drag_ = on; }
  bool IsDragEnabled() const { return drag_; }

  // --- Hooks a derived grid replaces ---
  virtual std::unique_ptr<CItemInfo> CopyData(const CItemInfo& from);
  virtual int GetIcon(const CTreeItem* item);
  virtual std::uint32_t GetCellRGB() { return GetSelectedBkColor(); }
  // A right click selected the row under the point (row -1: none).
  virtual void OnRClick(int row, GridPoint point);

  // --- Input ---
  // A right button press: selects the row under the point, then OnRClick.
  void OnRButtonDown(GridPoint point);
  // A double click on a node with children expands or collapses it.
  void OnLButtonDblClk(GridPoint point) override;
  // Left and right collapse or expand the selected node; "+" and "-" too.
  void OnKeyDown(unsigned vk, unsigned mods) override;

  // The expand box's rectangle of a row's first cell (empty without children).
  plat::UiRect ExpandBoxRect(int row, const plat::UiRect& cell) const;
  static constexpr int kIndent = 16;

 private:
  void Rebuild(CTreeItem* selected);
  void AppendRows(CTreeItem* item, std::vector<CTreeItem*>& out) const;
  void Forget(CTreeItem* item);
  void FillRow(int row, CTreeItem* item);

  std::vector<std::unique_ptr<CTreeItem>> store_;
  std::vector<CTreeItem*> roots_;
  std::vector<CTreeItem*> shown_;  // row - 1 -> node
  std::shared_ptr<const GridImageList> sub_images_;
  bool drag_ = false;
};

}  // namespace gridkit
