// The tip edit and the styled button on real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/qt/qt_ui.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/qt/dlg_bases.h"
#include "ui/qt/styled_button.h"
#include "ui/qt/tip_edit.h"

namespace {

using namespace uiqt;

// Stands in as the button's parent and records its notifications as id, code and sender, so that a
// test can count them and check their contents.
class NotedDialog : public CDialogJ7 {
 public:
  NotedDialog() : CDialogJ7(0) {}
  std::vector<std::tuple<int, int, QWidget*>> notes;
  void OnControlNotify(int id, int code, QWidget* control) override { notes.emplace_back(id, code, control); }
};

class TipButtonQtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    // Loaded once for the suite, after Qt has started, and freed before Qt stops.
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  }
  static void TearDownTestSuite() {
    txt_lang_free();
    plat::qtui::ui_stop_qt();
  }
  void SetUp() override {
    dialog_ = new NotedDialog;
    dialog_->resize(300, 200);
    dialog_->move(100, 100);
    edit_ = new CEditTip(dialog_);
    edit_->setGeometry(60, 80, 100, 24);
    button_ = new CButtonStyled(dialog_);
    // This number comes back as the id in OnControlNotify; the right click at the end of the
    // button test checks it.
    button_->setProperty("ctlId", 321);
    button_->setGeometry(200, 80, 24, 24);
    dialog_->show();
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
    // TipPopup::Show does nothing while no widget has the focus, so without this the tip would not
    // appear.
    edit_->setFocus();
  }
  void TearDown() override { delete dialog_; }
  // Sends the enter and leave events straight to the button, so the result doesn't depend on where
  // the real pointer is.
  void hover(bool on) {
    if (on) {
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button_->mapToGlobal(QPointF(5, 5)));
      QApplication::sendEvent(button_, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(button_, &leave);
    }
  }
  // The temporary folder lives until the comparison has read the file. A failed save returns a
  // non-empty text and so fails the caller's check against "".
  std::string picture_mismatch(QWidget* w, const char* name) {
    const ordel_test::TempFolder folder("tipbutton");
    const std::string path = folder.str() + "/" + name;
    if (!w->grab().save(QString::fromStdString(path))) return "not saved";
    return ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + name),
                                        ordel_test::file_bytes(path));
  }

  NotedDialog* dialog_ = nullptr;
  CEditTip* edit_ = nullptr;
  CButtonStyled* button_ = nullptr;
};

TEST_F(TipButtonQtTest, TheTipKeepsItsTextAndGoesWithTheUsersEdit) {
  // A zero offset is reported as 0 even though the tip already has its parent.
  EXPECT_EQ(edit_->OffsetTip(0, 0), 0);
  edit_->ShowTip(true, "first");
  ASSERT_TRUE(edit_->IsTipVisible());
  // Ignored, because the tip is already visible: the text stays "first", with the space that Show
  // puts on both sides.
  edit_->ShowTip(true, "second");
  EXPECT_EQ(edit_->tip().m_strText, " first ");
  // Above the edit: the text ends 2 pixels, the window 3 pixels above its top.
  const int edit_top = edit_->mapToGlobal(QPoint(0, 0)).y();
  EXPECT_EQ(edit_->tip().m_rcText.bottom, edit_top - 2);
  // The window has the text rectangle's height but starts 1 pixel higher, so it ends at edit_top -
  // 3 where the text ends at edit_top - 2. QRect::bottom() is the last row inside, hence the + 1.
  EXPECT_EQ(edit_->tip().geometry().bottom() + 1, edit_top - 3);
  EXPECT_EQ(picture_mismatch(&edit_->tip(), "tip.png"), "");

  const QPoint before = edit_->tip().pos();
  EXPECT_EQ(edit_->OffsetTip(0, 0), 0);
  EXPECT_EQ(edit_->OffsetTip(5, -2), 1);
  EXPECT_EQ(edit_->tip().pos(), before + QPoint(5, -2));

  // setText doesn't send textEdited, so the tip stays; the key click below does send it and hides
  // the tip.
  edit_->setText("set by the program");
  EXPECT_TRUE(edit_->IsTipVisible());
  QTest::keyClicks(edit_, "x");
  EXPECT_FALSE(edit_->IsTipVisible());
  edit_->ShowTip(true, nullptr);  // the previous text again
  EXPECT_EQ(edit_->tip().m_strText, " first ");
  edit_->ShowTip(false, nullptr);
  EXPECT_FALSE(edit_->IsTipVisible());
}

TEST_F(TipButtonQtTest, TheStyledButtonShowsItsStates) {
  ASSERT_TRUE(button_->SetStyleState(2, 1, 1));
  EXPECT_EQ(button_->m_cxImage, 16);
  EXPECT_FALSE(button_->m_hImageGray.isNull());
  // A failed load leaves the button without its image, which is why SetStyleState is called again
  // before the pictures are taken.
  EXPECT_FALSE(button_->SetImage(9999, 0, true, CButtonStyled::IMAGE_ICON, 16, 16));  // no such icon
  EXPECT_TRUE(button_->m_hImage.isNull());
  ASSERT_TRUE(button_->SetStyleState(2, 1, 1));

  // Flat: no border and the gray image until the mouse is over it.
  EXPECT_EQ(picture_mismatch(button_, "button_idle.png"), "");
  hover(true);
  EXPECT_TRUE(button_->m_bHover);
  EXPECT_EQ(picture_mismatch(button_, "button_hover.png"), "");
  hover(false);
  // The border is changed while the mouse is away, so the next hover picture differs from the
  // earlier one by the missing border.
  button_->SetBorder(0);
  hover(true);
  EXPECT_EQ(picture_mismatch(button_, "button_hover_noborder.png"), "");
  hover(false);
  button_->setEnabled(false);
  EXPECT_EQ(picture_mismatch(button_, "button_idle.png"), "");  // disabled: gray
  button_->setEnabled(true);

  // With the toggle on, one click checks the button and the next unchecks it.
  button_->m_bToggle = true;
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_TRUE(button_->m_bChecked);
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_FALSE(button_->m_bChecked);

  QTest::mouseClick(button_, Qt::RightButton);
  // A count of one also shows that the two left clicks above sent nothing through OnControlNotify.
  ASSERT_EQ(dialog_->notes.size(), 1u);
  EXPECT_EQ(std::get<0>(dialog_->notes[0]), 321);
  EXPECT_EQ(std::get<1>(dialog_->notes[0]), 0x8100);
  EXPECT_EQ(std::get<2>(dialog_->notes[0]), button_);
}

}  // namespace
