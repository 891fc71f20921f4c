// A stacked dialog of three test pages on real widgets: the order of the
// notifications, re-showing, destruction, and Enter and Esc inside a page;
// the same dialog on the Qt template host played by the answer script as
// headless.
#include "ui/qt/stacked_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/qt/qt_tmpl.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "ui/tests/stacked_scenario.h"

namespace {

using namespace uiqt;

// Filled by the pages and the dialog below. Being a global it outlives them, so lines written
// during destruction can still be compared afterwards.
std::vector<std::string> g_log;
void note(const std::string& line) { g_log.push_back(line); }

// Writes its notifications into g_log with the page id in front, so one list shows the order
// across several pages: "102 show 7" is page 102 receiving the data 7.
class LogPage : public TStackedPage {
 public:
  explicit LogPage(int id) : TStackedPage(0), id_(id) {
    resize(200, 100);
    // The page is the parent and deletes both edits. Made in this order, first comes before second
    // in Qt's tab order, the way the Enter test expects the focus to go.
    first = new QLineEdit(this);
    first->setGeometry(10, 10, 80, 24);
    second = new QLineEdit(this);
    second->setGeometry(10, 40, 80, 24);
  }
  void OnPageActivate() override { note(name("activate")); }
  void OnPageDeactivate() override { note(name("deactivate")); }
  void OnPageCreated() override { note(name("created")); }
  void OnPageDestroy() override { note(name("destroy")); }
  void OnPageShow(int data) override { note(name("show " + std::to_string(data))); }
  void OnPageHide(int data) override { note(name("hide " + std::to_string(data))); }
  QLineEdit* first;
  QLineEdit* second;

 private:
  std::string name(const std::string& what) const { return std::to_string(id_) + " " + what; }
  int id_;
};

class LogDialog : public TStackedDialog {
 public:
  LogDialog() : TStackedDialog(1200, 0) {
    resize(400, 200);
    auto* frame = new QLabel(this);
    // The same number goes to the TStackedDialog constructor, and the pages are expected at this
    // label's top-left, (150, 20). The label itself stays hidden and serves as a marker.
    frame->setProperty("ctlId", 1200);
    frame->setGeometry(150, 20, 10, 10);
    frame->hide();
  }
  // The base initialises first, then the pages are added. The id is passed twice: FindPage looks a
  // page up by it, and nUser1 gives it back.
  bool OnInitDialog() override {
    TStackedDialog::OnInitDialog();
    for (int id : {101, 102, 103}) AddPage(id, id, 0, 0);
    return true;
  }
  // The dialog gets its pages from here, which is what makes the fixture's cast to LogPage valid.
  TStackedPage* CreatePage(int id) override {
    auto* page = new LogPage(id);
    page->m_pOwner = this;
    return page;
  }
  void OnPageShown(int id, bool shown) override { note("dialog " + std::to_string(id) + (shown ? " on" : " off")); }
};

class StackedQtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }
  void SetUp() override {
    g_log.clear();
    // On the heap, so that a test can delete the dialog itself and read the log of its
    // destruction.
    dialog_ = new LogDialog;
    // Called by hand before the window is shown; the three "created" lines it logs are what a test
    // finds in g_log at its start.
    dialog_->OnInitDialog();
    dialog_->show();
    dialog_->activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so setFocus and hasFocus in the
    // Enter test depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
  }
  void TearDown() override { delete dialog_; }
  // Needs an id that was added: FindPage returns null for others, such as 999, and the result is
  // dereferenced here.
  LogPage* page(int id) { return static_cast<LogPage*>(dialog_->FindPage(id)->GetPage()); }

  LogDialog* dialog_ = nullptr;
};

TEST_F(StackedQtTest, PagesAreAddedHiddenAndShownInOrder) {
  EXPECT_EQ(g_log, (std::vector<std::string>{"101 created", "102 created", "103 created"}));
  for (int id : {101, 102, 103}) {
    EXPECT_FALSE(page(id)->isVisible());
    EXPECT_EQ(page(id)->pos(), QPoint(150, 20));  // the frame's top-left
    EXPECT_EQ(dialog_->FindPage(id)->nUser1, id);
    EXPECT_EQ(page(id)->m_pOwner, dialog_);
  }
  EXPECT_EQ(dialog_->FindPage(999), nullptr);

  g_log.clear();
  dialog_->ShowPage(102, 7);
  EXPECT_TRUE(page(102)->isVisible());
  EXPECT_EQ(g_log, (std::vector<std::string>{"102 show 7", "102 activate", "dialog 102 on"}));

  g_log.clear();
  // The data of the new call goes to both pages: 102 is hidden with 5, not with the 7 it was shown
  // with, before 103 is shown with 5.
  dialog_->ShowPage(103, 5);
  EXPECT_EQ(g_log, (std::vector<std::string>{"102 hide 5", "102 deactivate", "dialog 102 off", "103 show 5",
                                             "103 activate", "dialog 103 on"}));
  EXPECT_FALSE(page(102)->isVisible());

  g_log.clear();
  dialog_->ShowPage(103, 1);  // the shown page again: hidden and shown
  EXPECT_EQ(g_log, (std::vector<std::string>{"103 hide 1", "103 deactivate", "dialog 103 off", "103 show 1",
                                             "103 activate", "dialog 103 on"}));
  g_log.clear();
  dialog_->ShowPage(999, 2);  // no such page: the current one only hides
  EXPECT_EQ(g_log, (std::vector<std::string>{"103 hide 2", "103 deactivate", "dialog 103 off"}));
  g_log.clear();
  dialog_->ShowPage(101, 0);
  dialog_->HideCurrentPage();
  // Showing 101 logs three lines, at 0 to 2, because 103 was already hidden by the call before.
  // Index 3 is therefore the first line of HideCurrentPage, which passes 0 as its data.
  EXPECT_EQ(g_log.at(3), "101 hide 0");
  EXPECT_EQ(dialog_->CurrentPage(), nullptr);
}

TEST_F(StackedQtTest, DestroyingTheDialogDestroysEveryPageInOrder) {
  dialog_->ShowPage(102, 0);
  g_log.clear();
  // Pages 101 and 103 were not shown, yet they too are deactivated before being destroyed.
  // Clearing the pointer afterwards turns the delete in TearDown into a no-op.
  delete dialog_;
  dialog_ = nullptr;
  EXPECT_EQ(g_log, (std::vector<std::string>{"101 deactivate", "101 destroy", "102 deactivate", "102 destroy",
                                             "103 deactivate", "103 destroy"}));
}

TEST_F(StackedQtTest, EnterMovesOnInsideAPageAndEscReachesTheDialog) {
  dialog_->ShowPage(101, 0);
  page(101)->first->setFocus();
  // Return must neither hide the page nor close the dialog, as it could through a default button;
  // it moves the focus to the second edit.
  QTest::keyClick(page(101)->first, Qt::Key_Return);
  EXPECT_TRUE(page(101)->second->hasFocus());
  EXPECT_TRUE(page(101)->isVisible());
  EXPECT_TRUE(dialog_->isVisible());
  QTest::keyClick(page(101)->second, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
}

TEST_F(StackedQtTest, TheTemplateDialogIsPlayedByItsTreeAsHeadless) {
  // Comparing addresses proves that starting Qt made its template host the current one; otherwise
  // the scenario would pass without touching Qt.
  ASSERT_EQ(&plat::tmpl_host(), &plat::qtui::qt_tmpl_host());
  plat::tmpl_set_finder(stacked_scenario::find_form);
  plat::headless_ui().clear_scripts();
  ASSERT_TRUE(plat::headless_ui().load_answer_script(stacked_scenario::kSteps).empty());
  stacked_scenario::log().clear();
  {
    // This is the scenario's own LogDialog, not the one above. The inner scope destroys it while
    // the form finder is still installed.
    stacked_scenario::LogDialog dialog;
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(stacked_scenario::log(), stacked_scenario::kExpected);
    EXPECT_EQ(dialog.values, stacked_scenario::kValues);
  }
  plat::headless_ui().clear_scripts();
  plat::tmpl_set_finder(nullptr);
}

}  // namespace
