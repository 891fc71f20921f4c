// The grid kit's Qt view: mouse and keys reach the same grid operations as
// headless, editors are real widgets, and a row of height 0 is never shown
// nor entered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_ui.h"
#include "testing/headless_boxes.h"

namespace gk = gridkit;

namespace {

class GridView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }

  void SetUp() override {
    for (int r = 0; r < grid.GetRowCount(); ++r)
      for (int c = 0; c < grid.GetColumnCount(); ++c)
        grid.SetItemText(r, c, std::to_string(r) + "," + std::to_string(c));
    grid.SetRowHeight(2, 0);
    grid.SetOwner([this](const gk::NM_GRIDVIEW& n) -> std::intptr_t {
      codes.push_back(n.code);
      return 0;
    });
    view = std::make_unique<plat::qtui::CGridView>(grid);
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setFocus();
  }
  void TearDown() override { view.reset(); }

  QPoint centre(int row, int col) const {
    plat::UiRect r{};
    EXPECT_TRUE(grid.GetCellRect(row, col, r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* target = view->editor_widget() ? view->editor_widget() : static_cast<QWidget*>(view.get());
    QTest::keyClick(target, k, m);
  }

  ordel_test::HeadlessBoxes boxes;
  gk::CGridCtrl grid{5, 4, 1, 1};
  std::unique_ptr<plat::qtui::CGridView> view;
  std::vector<int> codes;
};

TEST_F(GridView, ClicksArrowsAndTabMoveTheFocusAsHeadless) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 2));
  EXPECT_EQ(grid.GetFocusCell(), (gk::CCellID{1, 2}));
  EXPECT_EQ(codes, (std::vector<int>{gk::GVN_SELCHANGING, gk::GVN_SELCHANGED}));
  key(Qt::Key_Down);  // over the hidden row 2
  EXPECT_EQ(grid.GetFocusCell(), (gk::CCellID{3, 2}));
  key(Qt::Key_Up);
  EXPECT_EQ(grid.GetFocusCell(), (gk::CCellID{1, 2}));
  key(Qt::Key_Tab);
  key(Qt::Key_Tab);  // past the row's end: the next shown row's first data column
  EXPECT_EQ(grid.GetFocusCell(), (gk::CCellID{3, 1}));
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(grid.GetFocusCell(), (gk::CCellID{1, 3}));
  // A click where row 2 would be lands on row 3, which follows row 1 at once.
  plat::UiRect r1{}, r3{};
  ASSERT_TRUE(grid.GetCellRect(1, 1, r1));
  ASSERT_TRUE(grid.GetCellRect(3, 1, r3));
  EXPECT_EQ(r1.bottom, r3.top);
}

TEST_F(GridView, F2AndTypingEditInALineEditThatEndsWithEnterOrEscape) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 1));
  key(Qt::Key_F2);
  auto* edit = qobject_cast<QLineEdit*>(view->editor_widget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "1,1");
  QTest::keyClicks(edit, "x");
  key(Qt::Key_Return);
  EXPECT_EQ(view->editor_widget(), nullptr);
  EXPECT_EQ(grid.GetItemText(1, 1), "1,1x");

  QTest::keyClicks(view.get(), "7");  // typing opens the editor with the character
  edit = qobject_cast<QLineEdit*>(view->editor_widget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "7");
  key(Qt::Key_Escape);
  EXPECT_EQ(grid.GetItemText(1, 1), "1,1x");
  EXPECT_EQ(codes.back(), gk::GVN_ENDLABELEDIT);
}

TEST_F(GridView, AnEndedEditorStopsShowingAndTheGridHasTheFocusAgain) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 1));
  key(Qt::Key_F2);
  QPointer<QLineEdit> ended = qobject_cast<QLineEdit*>(view->editor_widget());
  ASSERT_NE(ended, nullptr);
  QTest::keyClicks(ended, "x");
  key(Qt::Key_Return);
  // The grid keeps the ended editor until its call has returned: its widget must not show over the new text.
  EXPECT_TRUE(ended.isNull() || !ended->isVisible());
  EXPECT_TRUE(view->hasFocus());
  EXPECT_EQ(grid.GetItemText(1, 1), "1,1x");

  // Rows going away under an open editor take it off the screen too.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(3, 2));
  key(Qt::Key_F2);
  QPointer<QLineEdit> dropped = qobject_cast<QLineEdit*>(view->editor_widget());
  ASSERT_NE(dropped, nullptr);
  grid.SetRowCount(2);
  EXPECT_EQ(view->editor_widget(), nullptr);
  EXPECT_TRUE(dropped.isNull() || !dropped->isVisible());
}

TEST_F(GridView, CtrlACAndVUseTheGridsClipboard) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 1));
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(grid.GetSelectedCellRange(), (gk::CCellRange{1, 1, 4, 3}));
  grid.SetSelectedRange(1, 1, 1, 2);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(plat::ui().clipboard_text(), "1,1\t1,2\r\n");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(4, 2));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid.GetItemText(4, 2), "1,1");
  EXPECT_EQ(grid.GetItemText(4, 3), "1,2");
}

TEST_F(GridView, ComboCellsEditInAComboBox) {
  grid.SetCellType(3, 1, gk::CGridCellCombo::Class());
  auto* combo = static_cast<gk::CGridCellCombo*>(grid.GetCell(3, 1));
  combo->SetOptions({"a", "b"});
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(3, 1));
  key(Qt::Key_F2);
  auto* box = qobject_cast<QComboBox*>(view->editor_widget());
  ASSERT_NE(box, nullptr);
  box->setCurrentIndex(1);
  key(Qt::Key_Return);
  EXPECT_EQ(grid.GetItemText(3, 1), "b");
  EXPECT_EQ(combo->GetCurSel(), 1);
}

}  // namespace
