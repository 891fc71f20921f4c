// The drag-and-drop tree on Qt widgets (offscreen): drops refused on a
// descendant and below the items, moves and Ctrl copies, the right-button
// menu, hover expansion and the key commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "platform/qt/qt_ui.h"
#include "ui/qt/dd_tree.h"

namespace dd_tree_cases {

// Drives CDDTTreeCtrl with synthetic mouse and key events and checks the order of the items and
// the state of the drag. gtest builds the fixture, tree_ included, anew for each test, so
// SetUpTestSuite has to start Qt before that. Drag strings press, moves and release together
// through Mouse; Label and Right pick the point that decides between dropping above an item and
// into it; Top and Level read the result. A left drag ends at the release, while a right one stays
// open until an action of its menu is triggered.
class DragDropTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, because Qt's application object may still refer to the arguments after this function
    // returns.
    static char name[] = "t";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }
  // a { a1 { a11 } }, b, c
  void SetUp() override {
    // A height of 300 leaves empty space under the five rows, where a later drop at y 290 lands.
    tree_.resize(300, 300);
    a_ = new QTreeWidgetItem(&tree_, QStringList{"a"});
    a1_ = new QTreeWidgetItem(a_, QStringList{"a1"});
    a11_ = new QTreeWidgetItem(a1_, QStringList{"a11"});
    b_ = new QTreeWidgetItem(&tree_, QStringList{"b"});
    c_ = new QTreeWidgetItem(&tree_, QStringList{"c"});
    tree_.expandAll();
    tree_.show();
    // Label and Right need the row rectangles at once, so pending layout work is finished here.
    QApplication::processEvents();
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, at, tree_.viewport()->mapToGlobal(at), button, held, mods);
    // Item views take the mouse on their viewport, whose coordinates visualItemRect also uses.
    // sendEvent returns after the event is handled, so results can be checked at once.
    QApplication::sendEvent(tree_.viewport(), &e);
  }
  // A press on the item's label, moves to `to` (moves times), a release there.
  void Drag(QTreeWidgetItem* from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier,
            Qt::MouseButton button = Qt::LeftButton, int moves = 1) {
    const QPoint start = Label(from);
    Mouse(QEvent::MouseButtonPress, start, button, button);
    // Twelve pixels exceed Qt's default drag distance of 10, so the drag is under way before the
    // move to the target.
    Mouse(QEvent::MouseMove, start + QPoint(0, 12), Qt::NoButton, button, mods);
    for (int i = 0; i < moves; ++i) Mouse(QEvent::MouseMove, to, Qt::NoButton, button, mods);
    Mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton, mods);
  }
  QPoint Label(QTreeWidgetItem* item) const {
    const QRect r = tree_.visualItemRect(item);
    return {r.left() + 3, r.top() + 2};  // the label's upper half
  }
  QPoint Right(QTreeWidgetItem* item) const {
    const QRect r = tree_.visualItemRect(item);
    return {r.left() + 200, r.center().y()};  // right of its text: into it
  }
  static QStringList Level(QTreeWidgetItem* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
    return out;
  }
  QStringList Top() const {
    QStringList out;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) out << tree_.topLevelItem(i)->text(0);
    return out;
  }

  CDDTTreeCtrl tree_;
  // The tree owns these items. A pointer may be stale once its item is moved or deleted, so a
  // moved item is looked up again by position.
  QTreeWidgetItem *a_, *a1_, *a11_, *b_, *c_;
};

TEST_F(DragDropTree, ADropOnADescendantOrBelowTheItemsChangesNothing) {
  // a11 lies inside a, so accepting this drop would put a branch inside itself.
  Drag(a_, Right(a11_));
  EXPECT_EQ(Top(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(Level(a1_), QStringList{"a11"});
  EXPECT_EQ(tree_.drag(), nullptr);
  Drag(b_, {20, 290});
  EXPECT_EQ(Top(), (QStringList{"a", "b", "c"}));
  EXPECT_FALSE(tree_.drop_allowed());
}

TEST_F(DragDropTree, ADragMovesAndCtrlCopiesTheBranch) {
  int after = 0;
  tree_.after_drop = [&after](CDDTTreeCtrl*, QTreeWidgetItem*, QTreeWidgetItem*, int position, bool) {
    // The added 10 keeps a position of 0 apart from a callback that never ran.
    after = position + 10;
  };
  Drag(a1_, Right(c_));  // into c, moved
  EXPECT_EQ(after, 10 + DD_CHILD);
  EXPECT_EQ(Level(a_), QStringList{});
  ASSERT_EQ(tree_.topLevelItem(2)->childCount(), 1);
  QTreeWidgetItem* moved = tree_.topLevelItem(2)->child(0);
  EXPECT_EQ(Level(moved), QStringList{"a11"});  // with its branch
  Drag(b_, Label(a_), Qt::ControlModifier);  // above a, copied
  EXPECT_EQ(Top(), (QStringList{"b", "a", "b", "c"}));
}

TEST_F(DragDropTree, ARightDragEndsWithTheMenu) {
  Drag(c_, Label(a_), Qt::NoModifier, Qt::RightButton);
  ASSERT_NE(tree_.drag(), nullptr);  // open until the menu answers
  ASSERT_NE(tree_.drag_image(), nullptr);  // the dragged row's picture follows the cursor
  EXPECT_TRUE(tree_.drag_image()->isVisible());
  ASSERT_NE(tree_.drop_menu(), nullptr);
  const QList<QAction*> items = tree_.drop_menu()->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(tree_.drop_menu()->defaultAction(), items[1]);  // move without Ctrl
  items[0]->trigger();  // copy
  EXPECT_EQ(tree_.drag(), nullptr);
  EXPECT_TRUE(tree_.viewport()->findChildren<QLabel*>().isEmpty());  // and went with the drag
  EXPECT_EQ(Top(), (QStringList{"c", "a", "b", "c"}));
  Drag(b_, Label(a_), Qt::NoModifier, Qt::RightButton);
  tree_.drop_menu()->actions()[3]->trigger();  // cancel
  EXPECT_EQ(Top(), (QStringList{"c", "a", "b", "c"}));
  EXPECT_FALSE(tree_.drop_allowed());
}

TEST_F(DragDropTree, HoveringFifteenMovesExpandsAnItem) {
  a_->setExpanded(false);
  QApplication::processEvents();
  const QPoint over = Right(a_);
  Mouse(QEvent::MouseButtonPress, Label(c_), Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, Label(c_) + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
  // With DD_HOVER_EXPAND at the fifteen of the test's name, the loop's first move just arrives at
  // a and 14 count; the extra move below is the fifteenth and expands it.
  for (int i = 0; i < DD_HOVER_EXPAND; ++i) Mouse(QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
  EXPECT_FALSE(a_->isExpanded());  // arriving was not a hover move
  Mouse(QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(a_->isExpanded());
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // No release was sent, so the drag is still open for Escape to end; the tree ignores its key
  // commands until they are enabled.
  tree_.EnableKeyboard(true);
  QApplication::sendEvent(&tree_, &esc);
  EXPECT_EQ(tree_.drag(), nullptr);
}

TEST_F(DragDropTree, KeysWorkOnlyWhileEnabledAndInsertOpensTheNewItemsEditor) {
  tree_.setCurrentItem(a1_);
  const auto press = [this](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&tree_, &e);
  };
  press(Qt::Key_Insert);
  press(Qt::Key_Delete);
  EXPECT_EQ(Level(a_), QStringList{"a1"});
  tree_.EnableKeyboard(true);
  press(Qt::Key_Insert);
  // Insert puts the new item beside a1, not under it, with an empty text.
  EXPECT_EQ(Level(a_), (QStringList{"a1", ""}));
  EXPECT_EQ(tree_.currentItem(), a_->child(1));
  EXPECT_TRUE(tree_.Editing());
  tree_.reset();  // the editor closed
  tree_.setCurrentItem(c_);
  // "0" sorts before the letters, so Ctrl+S moves this item from last to first. It stays current
  // through the sort, which is why Delete then removes it.
  c_->setText(0, "0");
  press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Top(), (QStringList{"0", "a", "b"}));
  press(Qt::Key_Delete);
  EXPECT_EQ(Top(), (QStringList{"a", "b"}));
}

}  // namespace dd_tree_cases
