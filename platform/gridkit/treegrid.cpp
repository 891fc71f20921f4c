/*
 * Shows a tree of nodes as the flat rows of a grid. store_ owns the nodes, while roots_, children_
 * and shown_ only point at them; shown_ lists the visible nodes in row order, so row n is shown_[n
 * - 1] and row 0 is the heading. Changes to the tree's shape end in Rebuild, which flattens the
 * open branches, refills the rows and puts the selection back. The cells keep no node of their
 * own: they look it up by row when they draw or are clicked, so shown_ and the row count must stay
 * in step.
 */
#include "platform/gridkit/treegrid.h"

#include <algorithm>

namespace gridkit {

void CItemInfo::SetSubItemText(int sub, std::string_view text) {
  if (sub < 0) return;
  // Setting sub-item 3 of an item that has one makes four entries, the ones between left empty.
  if (static_cast<std::size_t>(sub) >= subs_.size()) subs_.resize(static_cast<std::size_t>(sub) + 1);
  subs_[static_cast<std::size_t>(sub)].assign(text);
}

std::string CItemInfo::GetSubItem(int sub) const {
  if (sub < 0 || static_cast<std::size_t>(sub) >= subs_.size()) return {};
  return subs_[static_cast<std::size_t>(sub)];
}

void CItemInfo::SetSubItemImage(int sub, int image) {
  if (sub < 0) return;
  // The gaps are filled with -1, no picture; the default 0 would show the strip's first picture
  // there.
  if (static_cast<std::size_t>(sub) >= sub_images_.size()) sub_images_.resize(static_cast<std::size_t>(sub) + 1, -1);
  sub_images_[static_cast<std::size_t>(sub)] = image;
}

int CItemInfo::GetSubItemImage(int sub) const {
  if (sub < 0 || static_cast<std::size_t>(sub) >= sub_images_.size()) return -1;
  return sub_images_[static_cast<std::size_t>(sub)];
}

namespace {

// Draws a picture of a strip at the left of rect and moves rect's left edge past it.
void draw_picture(plat::Surface2D& surface, const GridImageList* images, int image, plat::UiRect& rect) {
  // Without a picture rect stays as it is, so the text starts right at the left edge.
  if (!images || image < 0 || image >= static_cast<int>(images->images.size())) return;
  const int w = images->width, h = images->height;
  // A 16 high picture in a 20 high row starts 2 down; one taller than the row starts at its top
  // instead of above it.
  const int top = rect.top + std::max(0, (rect.bottom - rect.top - h) / 2);
  surface.draw_image(images->images[static_cast<std::size_t>(image)].data(), w, h,
                     {rect.left + 1, top, rect.left + 1 + w, top + h}, images->transparent);
  // One pixel is left free on each side of the picture.
  rect.left += w + 2;
}

// The background as the plain cell draws it, the selected colour from the tree's hook.
void tree_background(plat::Surface2D& surface, const CGridCellBase& cell, CTreeGridCtrl* tree,
                     const plat::UiRect& rect, std::uint32_t* fore) {
  std::uint32_t back = tree->GetTextBkColor();
  *fore = tree->GetTextColor();
  // The order sets the precedence: the tree's colours, then the cell's own where it has them, then
  // the selection, which overrides both.
  if (cell.GetBackClr() != CLR_DEFAULT) back = cell.GetBackClr();
  if (cell.GetTextClr() != CLR_DEFAULT) *fore = cell.GetTextClr();
  if (cell.IsSelected()) {
    back = tree->GetCellRGB();
    *fore = 0x00FFFFFF;
  }
  surface.fill_rect(rect, back);
}

// A node's cell: the plain cell's look for the header, else the background
// in the tree's colours and what the column draws.
class CTreeCellBase : public CGridCell {
 public:
  void Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) override {
    // The cast gives null when the cell sits in another kind of grid, and GetTreeItem gives null
    // for rows without a node; both fall back to the plain look.
    auto* tree = dynamic_cast<CTreeGridCtrl*>(grid_);
    CTreeItem* item = tree ? tree->GetTreeItem(row) : nullptr;
    if (!item || IsFixed()) return CGridCell::Draw(surface, row, col, rect);
    std::uint32_t fore = 0;
    tree_background(surface, *this, tree, rect, &fore);
    DrawNode(surface, *tree, *item, row, col, rect, fore);
  }

 protected:
  virtual void DrawNode(plat::Surface2D& surface, CTreeGridCtrl& tree, CTreeItem& item, int row, int col,
                        const plat::UiRect& rect, std::uint32_t fore) = 0;
};

// The first column: indentation, expand box, item picture, text.
class CTreeCell : public CTreeCellBase {
 public:
  static const GridCellClass& Class() {
    static const GridCellClass cls{"CTreeCell", []() -> CGridCellBase* { return new CTreeCell; }};
    return cls;
  }
  const GridCellClass& GetRuntimeClass() const override { return Class(); }

  void OnClickDown(GridPoint point) override {
    auto* tree = dynamic_cast<CTreeGridCtrl*>(grid_);
    if (!tree) return;
    const CCellID cell = tree->GetCellFromPt(point);
    plat::UiRect rect;
    // ExpandBoxRect gives an empty rectangle for a node without children, so no point can hit it
    // and such a node never toggles here.
    if (cell.col != 0 || !tree->GetCellRect(cell.row, 0, rect)) return;
    const plat::UiRect box = tree->ExpandBoxRect(cell.row, rect);
    if (point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom)
      tree->ToggleExpand(tree->GetTreeItem(cell.row));
  }
  void GetCellExtent(int* cx, int* cy) const override {
    CGridCell::GetCellExtent(cx, cy);
    *cx += 4 * CTreeGridCtrl::kIndent;
  }

 protected:
  void DrawNode(plat::Surface2D& surface, CTreeGridCtrl& tree, CTreeItem& item, int row, int,
                const plat::UiRect& rect, std::uint32_t fore) override {
    const plat::UiRect box = tree.ExpandBoxRect(row, rect);
    if (box.right > box.left) {
      const std::uint32_t frame = 0x00808080;
      surface.fill_rect({box.left, box.top, box.right, box.top + 1}, frame);
      surface.fill_rect({box.left, box.bottom - 1, box.right, box.bottom}, frame);
      surface.fill_rect({box.left, box.top, box.left + 1, box.bottom}, frame);
      surface.fill_rect({box.right - 1, box.top, box.right, box.bottom}, frame);
      // For a box from 10 to 19 the middle is 14, so the strokes run from 12 to 16 with a pixel
      // free inside the frame. The level stroke alone is a minus; the upright one makes it a plus
      // for a closed node.
      const int my = (box.top + box.bottom) / 2, mx = (box.left + box.right) / 2;
      surface.fill_rect({box.left + 2, my, box.right - 2, my + 1}, fore);
      if (!item.IsExpanded()) surface.fill_rect({mx, box.top + 2, mx + 1, box.bottom - 2}, fore);
    }
    plat::UiRect inner = rect;
    // Picture and text start a full indent step right of where the box's own step starts, so the
    // box never lies under them.
    inner.left += item.GetLevel() * CTreeGridCtrl::kIndent;
    draw_picture(surface, tree.GetImageList(), tree.GetIcon(&item), inner);
    DrawText(surface, inner, GetText(), fore);
  }
};

// The other columns: the sub-item picture, then the text.
class CTreeSubCell : public CTreeCellBase {
 public:
  static const GridCellClass& Class() {
    static const GridCellClass cls{"CTreeSubCell", []() -> CGridCellBase* { return new CTreeSubCell; }};
    return cls;
  }
  const GridCellClass& GetRuntimeClass() const override { return Class(); }

 protected:
  void DrawNode(plat::Surface2D& surface, CTreeGridCtrl& tree, CTreeItem& item, int, int col,
                const plat::UiRect& rect, std::uint32_t fore) override {
    plat::UiRect inner = rect;
    // Sub-items count from 0 but the first column is the item itself, so column 1 shows sub-item
    // 0.
    draw_picture(surface, tree.GetSubItemImageList(), item.GetData()->GetSubItemImage(col - 1), inner);
    DrawText(surface, inner, GetText(), fore);
  }
};

}  // namespace

CTreeGridCtrl::CTreeGridCtrl() : CGridCtrl(1, 0, 1, 0) {
  SetListMode(true);
  SetSingleRowSelection(true);
  SetEditable(false);
}

CTreeGridCtrl::~CTreeGridCtrl() = default;

int CTreeGridCtrl::InsertColumn(std::string_view heading, int width) {
  const int col = GetColumnCount();
  // The column's type is set before the column exists, so cells made by SetColumnCount can take
  // it. Rows already shown are given the type again below, but their text in this column waits for
  // the next FillRow.
  SetColumnCellType(col, col == 0 ? &CTreeCell::Class() : &CTreeSubCell::Class());
  SetColumnCount(col + 1);
  SetColumnWidth(col, width);
  if (GetRowCount() > 0) SetItemText(0, col, heading);
  for (int r = 1; r < GetRowCount(); ++r) SetCellType(r, col, col == 0 ? CTreeCell::Class() : CTreeSubCell::Class());
  return col;
}

// The node keeps this copy, separate from the caller's object. It is a plain CItemInfo whatever
// class was passed in. Callers take a null result as a refusal.
std::unique_ptr<CItemInfo> CTreeGridCtrl::CopyData(const CItemInfo& from) {
  auto copy = std::make_unique<CItemInfo>();
  copy->CopyObjects(from);
  return copy;
}

int CTreeGridCtrl::GetIcon(const CTreeItem* item) { return item && item->info_ ? item->info_->GetImage() : -1; }

void CTreeGridCtrl::OnRClick(int row, GridPoint point) { (void)row, (void)point; }

CTreeItem* CTreeGridCtrl::InsertRootItem(const CItemInfo& info) {
  std::unique_ptr<CItemInfo> copy = CopyData(info);
  if (!copy) return nullptr;
  auto node = std::make_unique<CTreeItem>();
  node->info_ = std::move(copy);
  CTreeItem* item = node.get();
  // Nodes are held by pointer, so item stays valid as store_ grows.
  store_.push_back(std::move(node));
  roots_.push_back(item);
  Refresh();
  return item;
}

CTreeItem* CTreeGridCtrl::InsertItem(CTreeItem* parent, const CItemInfo& info, bool update) {
  // Without a parent the item becomes a root and update has no effect: the rows are rebuilt at
  // once.
  if (!parent) return InsertRootItem(info);
  std::unique_ptr<CItemInfo> copy = CopyData(info);
  if (!copy) return nullptr;
  auto node = std::make_unique<CTreeItem>();
  node->info_ = std::move(copy);
  node->parent_ = parent;
  node->level_ = parent->level_ + 1;
  CTreeItem* item = node.get();
  store_.push_back(std::move(node));
  parent->children_.push_back(item);
  // With update false the new node has no row until the next Refresh, which lets a caller add many
  // nodes and rebuild once.
  if (update) Refresh();
  return item;
}

// Frees a node and everything below it, children first. The caller must already have unlinked the
// node from its parent or roots_, and must rebuild afterwards, since shown_ still points at the
// freed nodes.
void CTreeGridCtrl::Forget(CTreeItem* item) {
  for (CTreeItem* child : item->children_) Forget(child);
  item->children_.clear();
  std::erase_if(store_, [item](const std::unique_ptr<CTreeItem>& n) { return n.get() == item; });
}

void CTreeGridCtrl::DeleteItem(CTreeItem* item) {
  if (!item) return;
  CTreeItem* selected = GetSelectedNode();
  // If the selected node is the deleted one or lies below it, the selection goes to the deleted
  // node's parent: with A over B over C and C selected, deleting B selects A. Deleting a root this
  // way leaves nothing selected.
  for (CTreeItem* up = selected; up; up = up->parent_)
    if (up == item) selected = item->parent_;
  auto& siblings = item->parent_ ? item->parent_->children_ : roots_;
  std::erase(siblings, item);
  Forget(item);
  // Refresh would not do here: it asks for the selected node through shown_, which still holds
  // freed pointers.
  Rebuild(selected);
}

void CTreeGridCtrl::DeleteAll() {
  roots_.clear();
  // The row list is emptied before the grid calls and the nodes are freed last, so no lookup made
  // in between can reach a freed node. The heading row and the columns stay.
  shown_.clear();
  SetFocusCell(-1, -1);
  ResetSelectedRange();
  SetRowCount(1);
  store_.clear();
}

void CTreeGridCtrl::UpdateData(CTreeItem* item, const CItemInfo& info) {
  if (!item) return;
  if (std::unique_ptr<CItemInfo> copy = CopyData(info)) item->info_ = std::move(copy);
  // A node in a closed branch has no row; its new data is written to the grid when a rebuild shows
  // it.
  if (const int row = NodeToIndex(item); row > 0) FillRow(row, item);
  Invalidate();
}

void CTreeGridCtrl::SetItemTextOf(CTreeItem* item, std::string_view text) {
  if (!item) return;
  item->info_->SetItemText(text);
  if (const int row = NodeToIndex(item); row > 0) FillRow(row, item);
  Invalidate();
}

void CTreeGridCtrl::Expand(CTreeItem* item) {
  if (!item || item->expanded_) return;
  item->expanded_ = true;
  Refresh();
}

void CTreeGridCtrl::Collapse(CTreeItem* item) {
  if (!item || !item->expanded_) return;
  // Nodes below keep their own expanded_ flags, so opening this one again shows the branch as it
  // was.
  item->expanded_ = false;
  Refresh();
}

void CTreeGridCtrl::ToggleExpand(CTreeItem* item) {
  if (!item) return;
  if (item->expanded_) Collapse(item);
  else if (!item->children_.empty()) Expand(item);
}

void CTreeGridCtrl::AppendRows(CTreeItem* item, std::vector<CTreeItem*>& out) const {
  out.push_back(item);
  if (!item->expanded_) return;
  // Parents come before their children: an open A with children B (closed, holding D) and C gives
  // the rows A, B, C.
  for (CTreeItem* child : item->children_) AppendRows(child, out);
}

void CTreeGridCtrl::FillRow(int row, CTreeItem* item) {
  // Relies on info_ being set: the insert methods and UpdateData store only a copy that is not
  // null.
  const CItemInfo& info = *item->info_;
  SetItemText(row, 0, info.GetItemText());
  for (int c = 1; c < GetColumnCount(); ++c) SetItemText(row, c, info.GetSubItem(c - 1));
}

// The selected node is read before the rebuild, because afterwards the same row number may belong
// to another node.
void CTreeGridCtrl::Refresh() { Rebuild(GetSelectedNode()); }

void CTreeGridCtrl::Rebuild(CTreeItem* selected) {
  // The selection follows its node, or the nearest ancestor that still shows.
  std::vector<CTreeItem*> rows;
  for (CTreeItem* root : roots_) AppendRows(root, rows);
  // Focus and selection are row numbers, so they are dropped before the rows change meaning.
  SetFocusCell(-1, -1);
  ResetSelectedRange();
  shown_ = std::move(rows);
  SetRowCount(1 + static_cast<int>(shown_.size()));
  for (std::size_t i = 0; i < shown_.size(); ++i) FillRow(static_cast<int>(i) + 1, shown_[i]);
  while (selected && NodeToIndex(selected) < 1) selected = selected->parent_;
  // NodeToIndex gives -1 for null, so with no node to select the grid stays without selection and
  // focus.
  if (const int row = NodeToIndex(selected); row > 0) {
    SelectRows({row, 0});
    SetFocusCell(row, 0);
  }
  Invalidate();
}

CTreeItem* CTreeGridCtrl::GetTreeItem(int row) const {
  if (row < 1 || static_cast<std::size_t>(row) > shown_.size()) return nullptr;
  return shown_[static_cast<std::size_t>(row) - 1];
}

int CTreeGridCtrl::NodeToIndex(const CTreeItem* item) const {
  if (!item) return -1;
  const auto it = std::find(shown_.begin(), shown_.end(), item);
  // Rows start at 1 below the heading, so 0 is never returned and callers can test for row > 0.
  return it == shown_.end() ? -1 : static_cast<int>(it - shown_.begin()) + 1;
}

int CTreeGridCtrl::GetSelectedItem() const {
  const CCellID focus = GetFocusCell();
  // The focus row counts as the selected one; the heading and no focus both give -1.
  return focus.row >= 1 && GetTreeItem(focus.row) ? focus.row : -1;
}

bool CTreeGridCtrl::SelectNode(CTreeItem* item) {
  if (!item) return false;
  bool changed = false;
  // Closed ancestors are all opened first, then the rows are rebuilt once. The node's own flag is
  // not changed.
  for (CTreeItem* up = item->parent_; up; up = up->parent_)
    if (!up->expanded_) up->expanded_ = changed = true;
  if (changed) Refresh();
  const int row = NodeToIndex(item);
  // A node inserted without update may still have no row when all its ancestors were already open;
  // it is not selected then.
  if (row < 1) return false;
  SelectRows({row, 0});
  SetFocusCell(row, 0);
  EnsureVisible(row, 0);
  return true;
}

plat::UiRect CTreeGridCtrl::ExpandBoxRect(int row, const plat::UiRect& cell) const {
  const CTreeItem* item = GetTreeItem(row);
  if (!item || item->children_.empty()) return {cell.left, cell.top, cell.left, cell.top};
  const int side = 9;
  // The box is centred in the indent step before the node's text. Drawing and click testing both
  // use this rectangle, so they agree. In a 20 high row the box starts 5 down.
  const int left = cell.left + (item->level_ - 1) * kIndent + (kIndent - side) / 2;
  const int top = cell.top + (cell.bottom - cell.top - side) / 2;
  return {left, top, left + side, top + side};
}

void CTreeGridCtrl::OnRButtonDown(GridPoint point) {
  const CCellID cell = GetCellFromPt(point);
  if (cell.row >= 1 && GetTreeItem(cell.row)) SelectNode(GetTreeItem(cell.row));
  // Selecting first makes the row passed on the one under the pointer. Off the nodes the selection
  // stays, and its row, or -1, is passed.
  OnRClick(GetSelectedItem(), point);
}

void CTreeGridCtrl::OnLButtonDblClk(GridPoint point) {
  const CCellID cell = GetCellFromPt(point);
  if (cell.row >= 1) {
    if (CTreeItem* item = GetTreeItem(cell.row)) {
      // Toggling changes only the rows below the node, so cell.row still names it in the message
      // to the parent.
      ToggleExpand(item);
      SelectNode(item);
      SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
      return;
    }
  }
  CGridCtrl::OnLButtonDblClk(point);
}

void CTreeGridCtrl::OnKeyDown(unsigned vk, unsigned mods) {
  CTreeItem* item = GetSelectedNode();
  if (item && mods == 0) {
    if (vk == VK_LEFT || vk == 0x6D) {  // left, numeric minus
      if (item->expanded_) Collapse(item);
      else if (item->parent_) SelectNode(item->parent_);
      // The key counts as used even on a closed root, where nothing happens, so the plain grid
      // does not act on it as well. With Ctrl or Shift held the grid handles it.
      return;
    }
    if (vk == VK_RIGHT || vk == 0x6B) {  // right, numeric plus
      Expand(item);
      return;
    }
  }
  CGridCtrl::OnKeyDown(vk, mods);
}

}  // namespace gridkit
