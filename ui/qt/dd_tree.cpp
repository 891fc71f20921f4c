/*
 * Implements dragging, editing, inserting, deleting and sorting of tree items. Mouse events carry
 * a drag from press through a distance threshold to StartDrag, then each move goes through
 * UpdateDropTarget, which stores the target and position in the CDragData that the drop later
 * uses. A left-button drag ends in Drop; a right-button drag stays open until the drop menu or
 * EndDrag closes it. DoDrop makes every drop out of a cloned branch, and a move also deletes the
 * source. Keys go through a table of member functions, and the drag cursors live in one table
 * shared by all trees.
 */
#include "ui/qt/dd_tree.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>
#include <array>

#include "core/msg/txt.h"
#include "frame/panels/resources.h"
#include "lang/lang_api.h"
#include "platform/text/codepage.h"

namespace {

enum : int { kMenuCopy = 15, kMenuMove = 16, kMenuCancel = 17 };

QString text_of(int id) { return QString::fromStdString(plat::cp1251_to_utf8(txt_load(id))); }

// A cursor of the language library: its hot spot (two 16-bit little-endian
// numbers), then a PNG picture; false when it has none by that name.
bool library_cursor(const char* name, QCursor& out) {
  const void* data = nullptr;
  int length = 0;
  // The four bytes of the hot spot must be followed by at least one byte of picture. On either
  // failure return, out is untouched, so the caller's stock cursor survives.
  if (!res_find(res_language_module(), name, LANG_RES_CURSOR, &data, &length) || length <= 4) return false;
  const auto* b = static_cast<const unsigned char*>(data);
  QPixmap picture;
  if (!picture.loadFromData(b + 4, static_cast<unsigned>(length - 4), "PNG")) return false;
  // The low byte comes first: bytes 5 and 1 give 5 + 256 = 261.
  out = QCursor(picture, b[0] | b[1] << 8, b[2] | b[3] << 8);
  return true;
}

// The last item a user sees at the tree's end.
QTreeWidgetItem* last_visible(const QTreeWidget* tree) {
  // Walks down through last children only as long as each is expanded, so children of a collapsed
  // item do not count. An empty tree gives null.
  QTreeWidgetItem* last = tree->topLevelItemCount() ? tree->topLevelItem(tree->topLevelItemCount() - 1) : nullptr;
  while (last && last->isExpanded() && last->childCount()) last = last->child(last->childCount() - 1);
  return last;
}

// Strict: an item is not below itself, so callers compare the two for equality as well. A null
// item is below nothing.
bool is_below(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
  for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace

const QCursor& dd_drag_cursor(int position, bool copy, bool children_only) {
  // By position 0..3 and copy; the first tree that needs them fills the table.
  static std::array<std::array<QCursor, 2>, 4> table;
  static bool filled = false;
  if (!filled) {
    // Set before the loading, so a picture that cannot be found is not looked for again; its stock
    // shape stays in the table for good.
    filled = true;
    static const struct {
      const char *name, *second;
      Qt::CursorShape shape;
    } kNames[4][2] = {{{"DragMoveBelowCur", "IDC_DD_MOVE_BELOW", Qt::DragMoveCursor},
                       {"DragCopyBelowCur", "IDC_DD_COPY_BELOW", Qt::DragCopyCursor}},
                      {{"DragMoveAboveCur", "IDC_DD_MOVE_ABOVE", Qt::DragMoveCursor},
                       {"DragCopyAboveCur", "IDC_DD_COPY_ABOVE", Qt::DragCopyCursor}},
                      {{"DragMoveChildCur", "IDC_DD_MOVE_CHILD", Qt::DragMoveCursor},
                       {"DragCopyChildCur", "IDC_DD_COPY_CHILD", Qt::DragCopyCursor}},
                      {{"DragNoCur", nullptr, Qt::ForbiddenCursor}, {"DragNoCur", nullptr, Qt::ForbiddenCursor}}};
    for (int p = 0; p < 4; ++p)
      for (int c = 0; c < 2; ++c) {
        // Starts from the stock shape. The first name is tried, then the second if there is one,
        // and a picture found by either replaces the shape.
        QCursor cursor(kNames[p][c].shape);
        if (!library_cursor(kNames[p][c].name, cursor) && kNames[p][c].second)
          library_cursor(kNames[p][c].second, cursor);
        table[std::size_t(p)][std::size_t(c)] = cursor;
      }
  }
  // With children_only, the positions that come before DD_CHILD show its cursor too. The clamp
  // keeps any other number inside the four rows of the table.
  const int p = children_only && position < DD_CHILD ? DD_CHILD : position;
  return table[std::size_t(std::clamp(p, 0, 3))][copy ? 1 : 0];
}

CDragData::CDragData(CDDTTreeCtrl* t, QTreeWidgetItem* s, bool right) : tree(t), source(s), right_button(right) {}

void CDragData::Begin() {
  // The cursor has to be saved before the first SetDragCursor replaces it. The grab brings moves
  // and the release to the viewport even when the pointer has left it.
  saved_cursor = tree->viewport()->cursor();
  tree->viewport()->grabMouse();
}

void CDragData::ShowImage(const QPoint& at) {
  // The picture is taken once per drag and then only moved. If the source has no row to show,
  // nothing is made and the next mouse move tries again.
  if (!image) {
    const QRect row = tree->visualItemRect(source);
    if (row.isEmpty()) return;
    auto* label = new QLabel(tree->viewport());
    label->setPixmap(tree->viewport()->grab(row));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWindowOpacity(0.7);
    label->resize(row.size());
    image = label;
  }
  image->move(at + QPoint(12, 4));
  image->show();
  image->raise();
}

// The QPointer turns null by itself, so ShowImage can make a new picture afterwards. Without a
// picture this deletes null, which does nothing.
void CDragData::HideImage() { delete image.data(); }

void CDragData::End() {
  HideImage();
  tree->SetHighlight(nullptr);
  // Hovering may have scrolled the tree away, so the view returns to the current item, which after
  // a completed drop is the new copy.
  if (QTreeWidgetItem* current = tree->currentItem()) tree->scrollToItem(current);
  tree->viewport()->setCursor(saved_cursor);
  tree->viewport()->releaseMouse();
}

CDDTTreeCtrl::CDDTTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  // Qt's own drag and its edit triggers are both off: dragging runs through the mouse handlers
  // below, and an editor opens only when code calls editItem.
  setDragEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The indexes are key, Ctrl held, Shift held. The handlers are virtual, so a call through these
  // pointers reaches a subclass's override.
  keys_[Qt::Key_F2][false][false] = &CDDTTreeCtrl::EditItem;
  keys_[Qt::Key_Insert][false][false] = &CDDTTreeCtrl::InsertSibling;
  keys_[Qt::Key_Insert][true][false] = &CDDTTreeCtrl::InsertChild;
  keys_[Qt::Key_Insert][false][true] = &CDDTTreeCtrl::InsertRoot;
  keys_[Qt::Key_Delete][false][false] = &CDDTTreeCtrl::DeleteItemChecked;
  keys_[Qt::Key_S][true][false] = &CDDTTreeCtrl::SortLevelKey;
  keys_[Qt::Key_S][true][true] = &CDDTTreeCtrl::SortBranchKey;
}

CDDTTreeCtrl::~CDDTTreeCtrl() {
  // A drag still open holds the mouse grab and a highlighted item, which End must release while
  // the viewport and the items still exist.
  if (drag_) drag_->End();
}

bool CDDTTreeCtrl::CanDrop(QTreeWidgetItem* source, QTreeWidgetItem* target, int position) {
  if (!target) return false;
  // Without a filter, any non-null target is accepted. The answer is also kept for before_drop and
  // after_drop, which receive it as their last argument.
  drop_allowed_ = !drop_filter || drop_filter(this, source, target, position);
  return drop_allowed_;
}

std::unique_ptr<CDragData> CDDTTreeCtrl::NewDragData(QTreeWidgetItem* item, bool right_button) {
  return std::make_unique<CDragData>(this, item, right_button);
}

void CDDTTreeCtrl::StartDrag(QTreeWidgetItem* item, bool right_button) {
  // A refusal is silent; mouseMoveEvent learns of it by finding drag_ still null.
  if (!item || drag_ || !CanBeginDrag(item)) return;
  drag_ = NewDragData(item, right_button);
  drag_->Begin();
  setCurrentItem(item);
}

void CDDTTreeCtrl::SetHighlight(QTreeWidgetItem* item) {
  // Mouse moves within one item end here and do not set its colours again.
  if (item == highlight_) return;
  // The drop target shows selected; a highlight left behind goes back to its colours.
  const QPalette& p = palette();
  if (highlight_) highlight_->setData(0, Qt::BackgroundRole, QVariant()), highlight_->setData(0, Qt::ForegroundRole, QVariant());
  highlight_ = item;
  if (item) {
    item->setBackground(0, p.brush(QPalette::Highlight));
    item->setForeground(0, p.brush(QPalette::HighlightedText));
  }
}

void CDDTTreeCtrl::UpdateDropTarget(const QPoint& at) {
  if (!drag_) return;
  QTreeWidgetItem* item = itemAt(at);
  int position = DD_NONE;
  if (drop_position_override) {
    position = item ? drop_position_override(this, item) : DD_NONE;
  } else {
    DdHit hit = DdHit::Elsewhere;
    const QRect r = item ? visualItemRect(item) : QRect();
    if (item) {
      // The 4 is the gap after the icon, the 6 below a margin after the text. With a row starting
      // at 20, an icon 16 wide and text 50 wide, text_left is 40 and text_right 96: x 39 is Icon,
      // 40 to 95 is Label, 96 and up is RightOfText.
      const int text_left = r.left() + (item->icon(0).isNull() ? 0 : iconSize().width() + 4);
      const int text_right = text_left + QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)) + 6;
      hit = at.x() >= text_right ? DdHit::RightOfText : at.x() < text_left ? DdHit::Icon : DdHit::Label;
    } else if (!last_visible(this) || at.y() > visualItemRect(last_visible(this)).bottom()) {
      hit = DdHit::BelowItems;
    }
    // QRect::bottom() is the last row of pixels inside, so a row at top 40 with height 20 has
    // bottom 59 and is passed as 40 to 60. Without an item both edges are 0.
    position = dd_drop_position(hit, at.y(), r.top(), r.bottom() + 1);
  }
  if (item) {
    SetHighlight(item);
    // The hover state advances with these calls, so it depends on mouse events and not on a timer
    // here.
    if (drag_->HoverTick(item)) item->setExpanded(true);
    // Bringing both neighbours into view makes the tree scroll by itself when the pointer nears
    // its upper or lower edge.
    if (QTreeWidgetItem* above = itemAbove(item)) scrollToItem(above);
    if (QTreeWidgetItem* below = itemBelow(item)) scrollToItem(below);
    // A branch cannot go onto itself or into its own descendants. These tests come first, so the
    // filter is not asked about such targets.
    if (item == drag_->source || is_below(item, drag_->source) || !CanDrop(drag_->source, item, position))
      position = DD_NONE;
  } else {
    // Leaving the items clears the hover state, so coming back to the same item starts afresh.
    drag_->hover = {};
    SetHighlight(nullptr);
    if (position != DD_NONE && !CanDrop(drag_->source, nullptr, position)) position = DD_NONE;
  }
  drag_->target = item;
  drag_->position = position;
  drag_->ShowImage(at);
  SetDragCursor(item, position);
}

// Asking for one cursor fills the whole table; the returned one is not needed.
void CDDTTreeCtrl::LoadDragCursors() { dd_drag_cursor(DD_NONE, false, children_only_cursors); }

void CDDTTreeCtrl::SetDragCursor(QTreeWidgetItem*, int position) {
  const bool copy = (modifiers_ & Qt::ControlModifier) != 0;
  viewport()->setCursor(dd_drag_cursor(position, copy, children_only_cursors));
  // The position may have become DD_NONE although the filter agreed, so the flag is brought into
  // line with the cursor.
  if (position == DD_NONE) drop_allowed_ = false;
}

void CDDTTreeCtrl::DragMove(const QPoint& at) { UpdateDropTarget(at); }

void CDDTTreeCtrl::Drop(const QPoint& at) {
  if (!drag_) return;
  // The target is worked out again at the release point, since the last move may have been
  // elsewhere.
  UpdateDropTarget(at);
  if (!drag_->right_button) {
    const bool copy = (modifiers_ & Qt::ControlModifier) != 0;
    DoDrop(drag_->source, drag_->target, drag_->position, copy);
    EndDrag();
  }
}

void CDDTTreeCtrl::EndDrag() {
  if (!drag_) return;
  // drag_ is emptied before End runs, so anything called from there sees no drag and a nested
  // EndDrag returns at once.
  const std::unique_ptr<CDragData> ending = std::move(drag_);
  ending->End();
}

QTreeWidgetItem* CDDTTreeCtrl::CopyBranch(QTreeWidgetItem* item, QTreeWidgetItem* parent, QTreeWidgetItem* after) {
  // The clone carries the text, icon, flags, data and the whole branch.
  QTreeWidgetItem* copy = item->clone();
  if (parent) {
    // After a child at index 2 the copy goes to index 3; with a null `after` it goes to index 0.
    parent->insertChild(after ? parent->indexOfChild(after) + 1 : 0, copy);
  } else {
    insertTopLevelItem(after ? indexOfTopLevelItem(after) + 1 : 0, copy);
  }
  return copy;
}

void CDDTTreeCtrl::DoDrop(QTreeWidgetItem* source, QTreeWidgetItem* target, int position, bool copy) {
  // Checked again here, because the menu's command can come well after the target was chosen.
  // CanDrop also refreshes the flag that the callbacks receive.
  if (!source || position == DD_NONE || target == source || is_below(target, source) ||
      !CanDrop(source, target, position))
    return;
  QTreeWidgetItem* parent = nullptr;
  QTreeWidgetItem* after = nullptr;
  switch (position) {
    case DD_BELOW:
      parent = target->parent();
      after = target;
      break;
    case DD_ABOVE: {
      parent = target->parent();
      // "Above" becomes "after the previous sibling": target index 3 gives the item at 2, and
      // index 0 gives null, which CopyBranch takes as first place.
      const int index = parent ? parent->indexOfChild(target) : indexOfTopLevelItem(target);
      after = index > 0 ? (parent ? parent->child(index - 1) : topLevelItem(index - 1)) : nullptr;
      break;
    }
    case DD_CHILD:
      parent = target;
      after = target->childCount() ? target->child(target->childCount() - 1) : nullptr;
      break;
    default: break;
  }
  // A callback that made the drop itself ends it here: no copy, no after_drop, and the source
  // stays in its place.
  if (before_drop && before_drop(this, source, target, position, drop_allowed_)) return;
  QTreeWidgetItem* made = CopyBranch(source, parent, after);
  setCurrentItem(made);
  if (after_drop) after_drop(this, source, target, position, drop_allowed_);
  // The source goes last, so after_drop still gets a live pointer to it. After a move, pointers to
  // the old items are invalid and only the copies remain.
  if (!copy) delete source;
}

void CDDTTreeCtrl::ShowDropMenu(const QPoint& global) {
  delete menu_.data();
  menu_ = new QMenu(this);
  menu_->setAttribute(Qt::WA_DeleteOnClose);
  const bool copy = (modifiers_ & Qt::ControlModifier) != 0;
  for (const int id : {int(kMenuCopy), int(kMenuMove), 0, int(kMenuCancel)}) {
    if (!id) {
      menu_->addSeparator();
      continue;
    }
    QAction* a = menu_->addAction(text_of(id == kMenuCopy ? 9523 : id == kMenuMove ? 9524 : 9525));
    connect(a, &QAction::triggered, this, [this, id] { MenuCommand(id); });
    // The default entry shows what a left-button drop would have done with the same Ctrl state.
    if (id == (copy ? kMenuCopy : kMenuMove)) menu_->setDefaultAction(a);
  }
  // A menu closed without a choice leaves nothing to drop.
  connect(menu_, &QMenu::aboutToHide, this, [this] {
    QMetaObject::invokeMethod(this, [this] { if (drag_ && !menu_) EndDrag(); }, Qt::QueuedConnection);
  });
  menu_->popup(global);
}

void CDDTTreeCtrl::MenuCommand(int id) {
  if (!drag_) return;
  if (id == kMenuCancel) {
    drop_allowed_ = false;
  } else {
    // The entry chosen decides between copy and move, whatever Ctrl says. Target and position are
    // the ones stored in the drag.
    DoDrop(drag_->source, drag_->target, drag_->position, id == kMenuCopy);
    drop_allowed_ = true;
  }
  EndDrag();
}

bool CDDTTreeCtrl::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!keyboard_) return false;
  if (state() == QAbstractItemView::EditingState) return false;  // the editor takes its keys
  if (key == Qt::Key_Escape && drag_) {
    EndDrag();
    return true;
  }
  // Looked up with find, since operator[] would add null handlers. Combinations that are not in
  // the table, such as Ctrl+F2, return false and go on to QTreeWidget. Alt is not examined.
  const auto k = keys_.find(key);
  if (k == keys_.end()) return false;
  const auto c = k->second.find((modifiers & Qt::ControlModifier) != 0);
  if (c == k->second.end()) return false;
  const auto s = c->second.find((modifiers & Qt::ShiftModifier) != 0);
  if (s == c->second.end()) return false;
  // The current item may be null. A handler's false, as from Delete with no item, also leaves the
  // key to QTreeWidget.
  return (this->*(s->second))(currentItem());
}

bool CDDTTreeCtrl::InsertNewItem(QTreeWidgetItem* parent) {
  if (!CanInsert(parent)) return false;
  auto* item = new QTreeWidgetItem(QStringList{QString()});
  // Items are not editable by default, and editItem would open no editor without this flag.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  if (parent) {
    parent->addChild(item);
    parent->setExpanded(true);
  } else {
    addTopLevelItem(item);
  }
  setCurrentItem(item);
  // The hook runs while the text is still empty, before the editor opens.
  OnItemInserted(item);
  editItem(item);
  return true;
}

bool CDDTTreeCtrl::EditItem(QTreeWidgetItem* item) {
  if (!item) return false;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  editItem(item);
  return true;
}
// The new item becomes the last of its level, not the neighbour of the current one. With no
// current item it goes to the top level.
bool CDDTTreeCtrl::InsertSibling(QTreeWidgetItem* item) { return InsertNewItem(item ? item->parent() : nullptr); }
bool CDDTTreeCtrl::InsertChild(QTreeWidgetItem* item) { return InsertNewItem(item); }
bool CDDTTreeCtrl::InsertRoot(QTreeWidgetItem*) { return InsertNewItem(nullptr); }
// Deleting an item takes its whole branch with it.
bool CDDTTreeCtrl::DeleteItemChecked(QTreeWidgetItem* item) {
  if (!item || !CanDelete(item)) return false;
  delete item;
  return true;
}
// Reports the key as taken even when CanSort refuses or there is no item.
bool CDDTTreeCtrl::SortLevelKey(QTreeWidgetItem* item) {
  SortLevel(item);
  return true;
}
bool CDDTTreeCtrl::SortBranchKey(QTreeWidgetItem* item) {
  SortBranch(item);
  return true;
}

void CDDTTreeCtrl::SortLevel(QTreeWidgetItem* item) {
  if (!item) item = currentItem();
  if (!item || !CanSort(item)) return;
  if (QTreeWidgetItem* parent = item->parent()) {
    parent->sortChildren(0, Qt::AscendingOrder);
  } else {
    // The top level alone: QTreeWidget sorts every level at once. Taken out
    // and put back, the items keep their branches; the selection is restored.
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> top;
    while (topLevelItemCount()) top.append(takeTopLevelItem(0));
    // Compares plain QString order of the first column; items with equal text keep their order.
    std::stable_sort(top.begin(), top.end(),
                     [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return a->text(0) < b->text(0); });
    addTopLevelItems(top);
    if (current) setCurrentItem(current);
  }
}

// Covers the item's whole level and everything beneath it, so the branches of its siblings are
// sorted too. SortLevel reaches a level through any one of its items, hence the recursion into
// just the first child. A level that CanSort refuses keeps its order, but the levels below it are
// still visited.
void CDDTTreeCtrl::SortBranch(QTreeWidgetItem* item) {
  if (!item) item = currentItem();
  if (!item) return;
  SortLevel(item);
  QTreeWidgetItem* parent = item->parent();
  const int n = parent ? parent->childCount() : topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* at = parent ? parent->child(i) : topLevelItem(i);
    if (at->childCount()) SortBranch(at->child(0));
  }
}

void CDDTTreeCtrl::mousePressEvent(QMouseEvent* event) {
  modifiers_ = event->modifiers();
  if (drag_) return;  // a button pressed during a drag is the drag's
  pressed_ = itemAt(event->position().toPoint());
  pressed_button_ = event->button();
  press_at_ = event->position().toPoint();
  QTreeWidget::mousePressEvent(event);
}

void CDDTTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  modifiers_ = event->modifiers();
  const QPoint at = event->position().toPoint();
  if (drag_) {
    DragMove(at);
    return;
  }
  // Manhattan distance: with a threshold of 10, a move of 6 across and 4 down starts the drag.
  if (pressed_ && (event->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
      (at - press_at_).manhattanLength() >= QApplication::startDragDistance()) {
    QTreeWidgetItem* item = pressed_;
    // Cleared before the attempt, so a refused drag is not tried again until the next press.
    pressed_ = nullptr;
    StartDrag(item, pressed_button_ == Qt::RightButton);
    if (drag_) return DragMove(at);
  }
  QTreeWidget::mouseMoveEvent(event);
}

void CDDTTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  modifiers_ = event->modifiers();
  pressed_ = nullptr;
  if (!drag_) return QTreeWidget::mouseReleaseEvent(event);
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && !drag_->right_button) {
    Drop(at);
  } else if (event->button() == Qt::RightButton && drag_->right_button) {
    // The menu opens only over a valid position. A right release during a left-button drag cancels
    // it, while a left release during a right-button drag is ignored.
    UpdateDropTarget(at);
    if (drag_->position == DD_NONE) EndDrag();
    else ShowDropMenu(viewport()->mapToGlobal(at));
  } else if (event->button() == Qt::RightButton) {
    EndDrag();
  }
}

void CDDTTreeCtrl::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown(event->key(), event->modifiers())) return event->accept();
  QTreeWidget::keyPressEvent(event);
}
