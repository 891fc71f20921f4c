// A tree whose items the user rearranges with the mouse and edits with keys:
// a branch dragged above, below or into another item moves there (Ctrl held
// at the drop: copied); a right-button drag ends with a menu (copy, move,
// cancel). While keyboard commands are on, F2 edits an item's text, Insert
// adds a sibling (Ctrl: a child, Shift: a top-level item), Delete deletes and
// Ctrl+S sorts a level (Ctrl+Shift+S the whole branch). The owner steers it
// through five optional callbacks.
#pragma once

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>

#include "ui/dialogs/ddtree_rules.h"

class CDDTTreeCtrl;

// The state of one drag.
class CDragData {
 public:
  CDragData(CDDTTreeCtrl* tree, QTreeWidgetItem* source, bool right_button);
  virtual ~CDragData() = default;
  virtual void Begin();
  virtual void End();
  // The dragged item's picture beside the cursor (client point); none when it has no row shown.
  virtual void ShowImage(const QPoint& at);
  virtual void HideImage();
  // True when the item has been hovered long enough to expand.
  virtual bool HoverTick(QTreeWidgetItem* item) { return dd_hover_tick(hover, item); }

  CDDTTreeCtrl* tree;
  QCursor saved_cursor;
  QTreeWidgetItem* source;
  QTreeWidgetItem* target = nullptr;
  DD_HOVER hover;
  bool right_button;
  int position = DD_NONE;
  QPointer<QWidget> image;  // owned by the tree's viewport while shown
};

class CDDTTreeCtrl : public QTreeWidget {
 public:
  using BeginDragFilter = std::function<bool(CDDTTreeCtrl*, QTreeWidgetItem*)>;
  using DropFilter = std::function<bool(CDDTTreeCtrl*, QTreeWidgetItem* source, QTreeWidgetItem* target, int position)>;
  using AfterDrop = std::function<void(CDDTTreeCtrl*, QTreeWidgetItem* source, QTreeWidgetItem* target, int position,
                                       bool allowed)>;
  using DropPositionOverride = std::function<int(CDDTTreeCtrl*, QTreeWidgetItem* highlighted)>;
  // True when it made the drop itself.
  using BeforeDrop = std::function<bool(CDDTTreeCtrl*, QTreeWidgetItem* source, QTreeWidgetItem* target, int position,
                                        bool allowed)>;

  explicit CDDTTreeCtrl(QWidget* parent = nullptr);
  ~CDDTTreeCtrl() override;

  BeginDragFilter begin_drag_filter;
  DropFilter drop_filter;
  AfterDrop after_drop;
  DropPositionOverride drop_position_override;
  BeforeDrop before_drop;

  virtual void EnableKeyboard(bool on) { keyboard_ = on; }
  bool KeyboardEnabled() const { return keyboard_; }
  virtual bool CanDelete(QTreeWidgetItem*) { return true; }
  virtual bool CanInsert(QTreeWidgetItem* /*parent*/) { return true; }
  virtual bool CanSort(QTreeWidgetItem*) { return true; }
  virtual bool CanBeginDrag(QTreeWidgetItem* item) { return !begin_drag_filter || begin_drag_filter(this, item); }
  // False without a target; the answer is kept as the drop-allowed flag.
  virtual bool CanDrop(QTreeWidgetItem* source, QTreeWidgetItem* target, int position);
  // A key while keyboard commands are on; true when it was taken.
  virtual bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // A new empty item as the last child of parent (null: top level): selected
  // and its text opened for editing; false when CanInsert refuses.
  virtual bool InsertNewItem(QTreeWidgetItem* parent);
  virtual void OnItemInserted(QTreeWidgetItem*) {}
  virtual void LoadDragCursors();
  // The item's level (the top level when it has no parent) sorted by text; null: the selected item.
  virtual void SortLevel(QTreeWidgetItem* item);
  virtual void SortBranch(QTreeWidgetItem* item);
  virtual void StartDrag(QTreeWidgetItem* item, bool right_button);
  virtual void DragMove(const QPoint& at);
  virtual void Drop(const QPoint& at);
  virtual void EndDrag();
  virtual void SetDragCursor(QTreeWidgetItem* target, int position);
  virtual void DoDrop(QTreeWidgetItem* source, QTreeWidgetItem* target, int position, bool copy);
  virtual void ShowDropMenu(const QPoint& global);
  virtual std::unique_ptr<CDragData> NewDragData(QTreeWidgetItem* item, bool right_button);

  // The key commands.
  virtual bool EditItem(QTreeWidgetItem* item);
  virtual bool InsertSibling(QTreeWidgetItem* item);
  virtual bool InsertChild(QTreeWidgetItem* item);
  virtual bool InsertRoot(QTreeWidgetItem* item);
  virtual bool DeleteItemChecked(QTreeWidgetItem* item);
  virtual bool SortLevelKey(QTreeWidgetItem* item);
  virtual bool SortBranchKey(QTreeWidgetItem* item);

  // A copy of the item and its branch under parent (null: top level) after
  // `after` (null: first); the copy.
  QTreeWidgetItem* CopyBranch(QTreeWidgetItem* item, QTreeWidgetItem* parent, QTreeWidgetItem* after);

  // Tests and owners.
  CDragData* drag() const { return drag_.get(); }
  bool drop_allowed() const { return drop_allowed_; }
  QTreeWidgetItem* drop_highlight() const { return highlight_; }
  QMenu* drop_menu() const { return menu_; }
  QWidget* drag_image() const { return drag_ ? drag_->image.data() : nullptr; }
  bool Editing() const { return state() == EditingState; }
  bool children_only_cursors = false;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class CDragData;
  // Where a drop at the point lands and on which item; the drag's target and position follow.
  void UpdateDropTarget(const QPoint& at);
  void SetHighlight(QTreeWidgetItem* item);
  void MenuCommand(int id);

  using KeyHandler = bool (CDDTTreeCtrl::*)(QTreeWidgetItem*);
  std::map<int, std::map<bool, std::map<bool, KeyHandler>>> keys_;
  std::unique_ptr<CDragData> drag_;
  bool drop_allowed_ = true;
  bool keyboard_ = false;
  QTreeWidgetItem* pressed_ = nullptr;
  Qt::MouseButton pressed_button_ = Qt::NoButton;
  QPoint press_at_;
  Qt::KeyboardModifiers modifiers_;  // held at the last mouse event: Ctrl copies
  QTreeWidgetItem* highlight_ = nullptr;
  QPointer<QMenu> menu_;
};

// The drag cursors, by position (DD_*) and copy; loaded once for every tree.
const QCursor& dd_drag_cursor(int position, bool copy, bool children_only);
