// A list view of columns on real widgets: the Qt host gives the procedure the
// messages the headless host gives it, and draws the columns under a header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>

#include "platform/qt/qt_tmpl.h"
#include "platform/qt/qt_ui.h"
#include "platform/tests/ui/list_columns_scenario.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/ui_headless.h"

namespace {

using namespace plat;

bool find_columns_qt(const char* name, std::string& xml) {
  if (std::string(name) != "Columns") return false;
  xml = list_columns_scenario::kForm;
  return true;
}

// What the header shows once the procedure has set the columns.
std::vector<std::string> g_columns_seen;
std::intptr_t look_at_header(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
  const std::intptr_t r = list_columns_scenario::Log::proc(d, m, w, l, context);
  if (m == WM_INITDIALOG) {
    auto* list = qobject_cast<QListWidget*>(qtui::tmpl_control_widget(d, 600));
    auto* header = list ? list->findChild<QHeaderView*>() : nullptr;
    if (header)
      for (int i = 0; i < header->count(); ++i)
        g_columns_seen.push_back(header->model()->headerData(i, Qt::Horizontal).toString().toStdString() + " " +
                                 std::to_string(header->sectionSize(i)));
    for (const TmplColumn& c : tmpl_list_columns(d, 600)) g_columns_seen.push_back(std::to_string(c.width));
  }
  return r;
}

TEST(ListColumnsQtTest, RowsLabelsAndActivationAsHeadless) {
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(qtui::ui_start_qt(1, argv));
  tmpl_set_finder(find_columns_qt);
  headless_ui().set_echo_to_stderr(false);
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(list_columns_scenario::kSteps).empty());
  list_columns_scenario::Log r;
  g_columns_seen.clear();
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Columns", look_at_header, &r, 0), list_columns_scenario::kCode);
  EXPECT_EQ(r.messages, list_columns_scenario::kExpected);
  EXPECT_EQ(g_columns_seen, (std::vector<std::string>{"Имя 150", "N 100", "150", "100"}));
  qtui::ui_stop_qt();
  tmpl_set_finder(nullptr);
  headless_ui().clear_scripts();
}

}  // namespace
