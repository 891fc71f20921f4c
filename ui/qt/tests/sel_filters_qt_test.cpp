// The selection filter dialogs on Qt widgets: the answer script's list steps
// played on a list of several rows, and a user's clicks on the rows and
// buttons, the count field following each change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/sel_filters.h"

namespace {

// Runs the object filter dialog on a list of three types and checks which of them end up in the
// shared sel_req. SetUp saves sel_req and fills a fresh one, the dialog call reads and changes it,
// and TearDown puts the saved one back. One test answers with script steps; the other turns
// scripting off and clicks the widgets from a timer, because the dialog call does not return until
// the dialog closes.
class SelFiltersQtTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    saved_ = sel_req;
    sel_req = SEL_REQ{};
    // Starting from the type for all makes each allowed row begin chosen, which is why the first
    // count read below is 3.
    bitset_add(&sel_req.filter_types, omod_table.all);
    for (int t : {int(OT_LINE), int(OT_CIRCLE), int(OT_ARC)}) bitset_add(&sel_req.allowed_types, t);
  }
  void TearDown() override {
    sel_req = saved_;
    plat::qtui::ui_stop_qt();
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // Walks the type numbers upwards, so the result is in rising order however the rows were chosen,
  // and expected lists must be written that way.
  static std::vector<int> types_in(const OMOD_TYPESET& set) {
    std::vector<int> out;
    for (int t = 0; t < omod_table.type_count; ++t)
      if (bitset_test(&set, t)) out.push_back(t);
    return out;
  }
  SEL_REQ saved_{};
};

TEST_F(SelFiltersQtTest, ScriptedRowsOfAListOfSeveral) {
  // Rows 2 and 0 are arc and line. All three rows start chosen, so losing circle shows that the
  // step replaces the choice and does not add to it.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nselect 401 2 0\n").empty());
  EXPECT_EQ(uses_ObjectFilter(), plat::IDOK);
  EXPECT_EQ(types_in(sel_req.filter_types), (std::vector<int>{OT_LINE, OT_ARC}));
  // An empty choice is still accepted with OK, and the ticked box comes back as lock_filter_types.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nselect 401 none\ncheck 431 1\n").empty());
  EXPECT_EQ(uses_ObjectFilter(), plat::IDOK);
  EXPECT_TRUE(types_in(sel_req.filter_types).empty());
  EXPECT_EQ(sel_req.lock_filter_types, 1);
}

TEST_F(SelFiltersQtTest, ClicksChooseRowsAndTheCountFollows) {
  auto* backend = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui());
  ASSERT_NE(backend, nullptr);
  // Off only for this call, so that the dialog waits for real clicks; the flag is set again as
  // soon as it returns.
  backend->set_scripted(false);
  std::vector<std::string> counts;
  // Queued before the dialog opens and fired from the dialog's own event loop, when its widgets
  // can be found and clicked.
  QTimer::singleShot(0, [&counts] {
    QDialog* d = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ObjectFilter" && w->isVisible()) d = qobject_cast<QDialog*>(w);
    ASSERT_NE(d, nullptr);
    auto* list = d->findChild<QListWidget*>("items");
    auto* count = d->findChild<QLabel*>("count");
    ASSERT_TRUE(list && count);
    const auto read = [&] { counts.push_back(count->text().toStdString()); };
    read();  // all three start chosen
    QTest::mouseClick(d->findChild<QPushButton*>("none"), Qt::LeftButton);
    read();
    for (int row : {0, 2}) {
      // The click goes to the viewport because item rectangles are in its coordinates. Plain
      // clicks add rows here: after "none" the count goes 0, 1, 2.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
      read();
    }
    QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  const int result = uses_ObjectFilter();
  backend->set_scripted(true);
  EXPECT_EQ(result, plat::IDOK);
  EXPECT_EQ(counts, (std::vector<std::string>{"3", "0", "1", "2"}));
  EXPECT_EQ(types_in(sel_req.filter_types), (std::vector<int>{OT_LINE, OT_ARC}));
}

}  // namespace
