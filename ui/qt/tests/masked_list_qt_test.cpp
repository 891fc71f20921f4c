// The masked edit and the list box with tooltips on real widgets, driven by
// keys and tooltip events offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <string>

#include "platform/qt/qt_ui.h"
#include "testing/picture_compare.h"
#include "ui/qt/dlg_bases.h"
#include "ui/qt/listbox_tt.h"
#include "ui/qt/masked_edit.h"

namespace {

using namespace uiqt;

// Drives a masked edit and a list box with key clicks, focus changes and tooltip events sent to
// live widgets. Qt is started once for a suite, and each test gets a new dialog holding the masked
// edit, a plain edit and a cancel button, so focus can leave in two ways. The validator counts its
// calls, which lets a test tell a skipped check from a passed one. The list tests reuse the
// fixture for its dialog, the list's parent.
class DigitsOnly final : public CMaskValidator {
 public:
  std::string Check(std::string& text) override {
    ++checks;
    return text.find_first_not_of("0123456789") == std::string::npos ? "" : "digits only";
  }
  int checks = 0;
};

class MaskedQtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }
  void SetUp() override {
    dialog_ = new CDialogJ7(0);
    dialog_->resize(300, 200);
    edit_ = new CEditMasked(dialog_);
    edit_->setGeometry(10, 60, 80, 24);
    // Qt's default tab order follows creation, so making next_ straight after edit_ puts it next
    // in line.
    next_ = new QLineEdit(dialog_);
    next_->setGeometry(10, 100, 80, 24);
    cancel_ = new QPushButton("Cancel", dialog_);
    cancel_->setProperty("ctlId", 2);
    cancel_->setGeometry(200, 160, 80, 24);
    dialog_->show();
    dialog_->activateWindow();
    // A widget has the keyboard focus only in the active window, so the hasFocus() checks depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
    edit_->setFocus();
  }
  void TearDown() override { delete dialog_; }
  void type(const char* keys) { QTest::keyClicks(edit_, QString::fromLatin1(keys)); }
  std::string text() const { return edit_->text().toStdString(); }

  CDialogJ7* dialog_ = nullptr;
  CEditMasked* edit_ = nullptr;
  QLineEdit* next_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

TEST_F(MaskedQtTest, TheTabCharacterAndTheLengthMoveOn) {
  type("12.");
  EXPECT_EQ(text(), "12");
  EXPECT_TRUE(next_->hasFocus());

  edit_->setFocus();
  edit_->clear();
  // With a limit of 4, "123" leaves the focus in place; the fourth character is kept and moves it
  // on.
  edit_->m_nMaxLen = 4;
  type("123");
  EXPECT_TRUE(edit_->hasFocus());
  type("4");
  EXPECT_EQ(text(), "1234");
  EXPECT_TRUE(next_->hasFocus());
}

TEST_F(MaskedQtTest, AllowedCharactersAndSigns) {
  edit_->m_pszAllowed = std::string("0123456789-+");
  type("1a2");
  EXPECT_EQ(text(), "12");
  QTest::keyClick(edit_, Qt::Key_Backspace);
  EXPECT_EQ(text(), "1");
  type("2");
  edit_->m_bSignFirst = true;
  type("-");
  EXPECT_EQ(text(), "-12");
  type("+");
  EXPECT_EQ(text(), "+12");

  edit_->m_bSignFirst = false;
  edit_->m_bOneSign = true;
  edit_->SetText("-5");
  // The cursor goes to the end with nothing selected, so a second "-" is refused. With all of "-5"
  // selected it is accepted, since it replaces the old sign.
  edit_->end(false);
  type("-");
  EXPECT_EQ(text(), "-5");
  edit_->selectAll();
  type("-");
  EXPECT_EQ(text(), "-");
}

TEST_F(MaskedQtTest, LeavingChecksUnlessForCancel) {
  DigitsOnly digits;
  edit_->m_pValidator = &digits;
  edit_->m_bKeepFocus = true;
  edit_->SetText("1x");
  cancel_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(digits.checks, 0);
  EXPECT_FALSE(edit_->info().isVisible());

  edit_->setFocus();
  next_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(digits.checks, 1);
  EXPECT_TRUE(edit_->info().isVisible());
  EXPECT_EQ(edit_->info().m_strText, " digits only ");
  EXPECT_TRUE(edit_->hasFocus());  // keep-focus brings it back
  EXPECT_EQ(edit_->selectedText().toStdString(), "1x");

  // Typing checks each character with the text as it will be.
  edit_->m_bCheckChars = true;
  edit_->SetText("12");
  edit_->end(false);
  // Hides the message left by the focus check, so the one seen below comes from refusing "y".
  edit_->info().Hide();
  type("3");
  EXPECT_EQ(text(), "123");
  type("y");
  EXPECT_EQ(text(), "123");
  EXPECT_TRUE(edit_->info().isVisible());
  // The validator is a local that dies before TearDown() deletes the dialog, so the edit must let
  // go of it here.
  edit_->m_pValidator = nullptr;
}

class ListTipQtTest : public MaskedQtTest {
 protected:
  // A tooltip request at a viewport point; the text shown, empty for none.
  std::string tip_at(CListBoxTT& list, QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    help.setAccepted(true);
    QApplication::sendEvent(list.viewport(), &help);
    // A refused request is ignored (the tip may still be fading away).
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text().toStdString() : "";
  }
};

TEST_F(ListTipQtTest, TipsForItemsThatDoNotFit) {
  // The list is destroyed at the end of the test, before its parent, and takes itself out of the
  // dialog's children, so it is not deleted twice.
  CListBoxTT list(dialog_);
  list.setGeometry(100, 10, 150, 120);
  list.addItem(QStringLiteral("short"));
  list.addItem(QStringLiteral("a text of some length"));
  list.show();
  QApplication::processEvents();
  const int text_width = list.fontMetrics().horizontalAdvance(list.item(1)->text());
  const int height = list.visualItemRect(list.item(1)).height();
  // The item made 3 (then 5) pixels wider than its text, in a list narrower than both.
  list.resize(60, list.height());
  // A text 100 wide gets a tip in an item of 103 but none in one of 105.
  for (int narrower : {3, 5}) {
    list.item(1)->setSizeHint(QSize(text_width + narrower, height));
    list.doItemsLayout();
    QApplication::processEvents();
    ASSERT_EQ(list.visualItemRect(list.item(1)).width() - text_width, narrower);
    const QPoint on_item = list.visualItemRect(list.item(1)).center();
    EXPECT_EQ(tip_at(list, on_item), narrower == 3 ? "a text of some length" : "") << narrower;
  }
  list.item(1)->setSizeHint(QSize(text_width, height));
  list.doItemsLayout();
  EXPECT_EQ(tip_at(list, QPoint(10, 100)), "a text of some length");  // below the last item
  EXPECT_EQ(list.OnToolHitTest(QPoint(10, 2), nullptr, nullptr), -1);  // "short" fits
  // Mode 2 reports item 0 although it fits; mode 0 gives no tip even where one was just shown.
  list.m_nTipMode = 2;
  EXPECT_EQ(list.OnToolHitTest(QPoint(10, 2), nullptr, nullptr), 0);
  list.m_nTipMode = 0;
  EXPECT_EQ(tip_at(list, QPoint(10, 100)), "");
  EXPECT_TRUE(list.IsItemVisible(1));
  EXPECT_TRUE(list.IsItemVisible(7));
}

}  // namespace
