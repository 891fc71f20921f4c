// The splitter on real widgets: the bar dragged with the mouse, Esc during a
// drag, resizing and its picture.
#include "ui/qt/splitter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTest>
#include <string>

#include "platform/qt/qt_ui.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/qt/dlg_bases.h"

namespace {

using namespace uiqt;

// Tests dragging the splitter's bar with mouse events sent straight to the widget. A press on the
// bar starts a drag and moves the focus to the splitter, moves shift only a rubber band line, and
// the release gives the panes their new widths, while Esc drops the drag. Qt runs once for the
// whole suite, but each test gets its own dialog with an edit, a splitter and two panes.
int g_left_sized = 0;
void left_sized() { ++g_left_sized; }

class SplitterQtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }
  void SetUp() override {
    // Reset before Attach, since the first test expects the callback to have run by the time SetUp
    // is done.
    g_left_sized = 0;
    dialog_ = new CDialogJ7(0);
    dialog_->resize(400, 200);
    edit_ = new QLineEdit(dialog_);
    edit_->setGeometry(10, 170, 80, 24);
    // The panes start without a parent and Attach puts them under the splitter, so TearDown's one
    // delete of the dialog is enough.
    left_ = new QWidget;
    right_ = new QWidget;
    splitter_ = new CResizableSplitter;
    splitter_->m_pfnLeftSized = &left_sized;
    splitter_->Attach(CResizableSplitter::SPLIT_VERTICAL, dialog_, left_, right_, 500, QRect(10, 10, 300, 150), 10,
                      10);
    dialog_->show();
    dialog_->activateWindow();
    // A widget has the keyboard focus only in an active window, so the focus checks depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
    edit_->setFocus();
  }
  void TearDown() override { delete dialog_; }
  // Mouse events with the left button held, as a drag sends them.
  void mouse(QEvent::Type type, int x) {
    const QPointF at(x, 50);
    // Qt reports the buttons held after the event, so a release carries none.
    QMouseEvent event(type, at, splitter_->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter_, &event);
  }
  QRubberBand* line() const { return splitter_->findChild<QRubberBand*>(); }

  CDialogJ7* dialog_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QWidget *left_ = nullptr, *right_ = nullptr;
  CResizableSplitter* splitter_ = nullptr;
};

TEST_F(SplitterQtTest, StartsOnTheMinimaAndDragsTheBar) {
  EXPECT_EQ(left_->parentWidget(), splitter_);
  EXPECT_EQ(left_->geometry(), QRect(0, 0, 20, 150));
  EXPECT_EQ(right_->geometry().left(), 23);
  EXPECT_GT(g_left_sized, 0);

  // The left pane fills columns 0 to 19 and the right one starts at 23, which leaves 20 to 22 for
  // the bar; 21 is its middle.
  mouse(QEvent::MouseButtonPress, 21);
  ASSERT_TRUE(splitter_->IsDragging());
  mouse(QEvent::MouseMove, 151);
  ASSERT_NE(line(), nullptr);
  EXPECT_TRUE(line()->isVisible());
  EXPECT_EQ(line()->geometry().left(), 151);
  EXPECT_EQ(left_->width(), 20);  // the panes wait for the release
  mouse(QEvent::MouseButtonRelease, 151);
  EXPECT_FALSE(splitter_->IsDragging());
  EXPECT_FALSE(line()->isVisible());
  // The press was one pixel inside the bar's left edge at 20, and that offset is kept: a release
  // at 151 puts the edge at 150.
  EXPECT_EQ(left_->width(), 150);
  EXPECT_EQ(splitter_->GetSplitPos(), 150);
  EXPECT_TRUE(splitter_->hasFocus());

  // Past the right edge the bar stops at right minus the right minimum.
  mouse(QEvent::MouseButtonPress, 151);
  mouse(QEvent::MouseMove, 900);
  mouse(QEvent::MouseButtonRelease, 900);
  // The splitter is 300 wide, so its last column is 299, and 299 - 10 = 289.
  EXPECT_EQ(left_->width(), 289);

  // Resizing keeps the left pane's width.
  splitter_->resize(500, 150);
  EXPECT_EQ(left_->width(), 289);
  EXPECT_EQ(right_->geometry().right(), 499);
}

TEST_F(SplitterQtTest, EscCancelsTheDragAndGivesTheFocusBack) {
  // The focus must begin on the edit, or its return at the end would prove nothing.
  ASSERT_TRUE(edit_->hasFocus());
  mouse(QEvent::MouseButtonPress, 21);
  mouse(QEvent::MouseMove, 120);
  ASSERT_TRUE(splitter_->hasFocus());
  QTest::keyClick(splitter_, Qt::Key_Escape);
  EXPECT_FALSE(splitter_->IsDragging());
  EXPECT_FALSE(line()->isVisible());
  // No width has to be restored, because the drag had moved only the line.
  EXPECT_EQ(left_->width(), 20);
  EXPECT_TRUE(edit_->hasFocus());
  EXPECT_TRUE(dialog_->isVisible());  // the key ended the drag, not the dialog
}

TEST_F(SplitterQtTest, APictureOfTheBar) {
  QApplication::processEvents();
  const ordel_test::TempFolder folder("splitter");
  const std::string path = folder.str() + "/splitter.png";
  // Only the upper left 60 by 40 pixels are compared, enough to hold the bar at columns 20 to 22.
  ASSERT_TRUE(splitter_->grab(QRect(0, 0, 60, 40)).save(QString::fromStdString(path)));
  EXPECT_EQ(
      ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + "splitter.png"),
                                   ordel_test::file_bytes(path)),
      "");
}

}  // namespace
