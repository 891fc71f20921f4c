// A list view of columns headless: the script's rows, label edits and double
// click as the procedure hears them.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tests/ui/list_columns_scenario.h"
#include "platform/ui/tmpl_headless.h"
#include "platform/ui/ui_headless.h"

namespace {

using namespace plat;

bool find_columns_form(const char* name, std::string& xml) {
  if (std::string(name) != "Columns") return false;
  xml = list_columns_scenario::kForm;
  return true;
}

TEST(ListColumnsTest, RowsLabelsAndActivationAsTheUserGivesThem) {
  tmpl_set_finder(find_columns_form);
  headless_ui().set_echo_to_stderr(false);
  ASSERT_TRUE(headless_ui().load_answer_script(list_columns_scenario::kSteps).empty());
  std::vector<std::string> journal;
  headless_ui().set_journal_sink([&journal](const std::string& line) { journal.push_back(line); });
  list_columns_scenario::Log r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Columns", list_columns_scenario::Log::proc, &r, 0),
            list_columns_scenario::kCode);
  headless_ui().set_journal_sink(nullptr);
  tmpl_set_finder(nullptr);
  headless_ui().clear_scripts();
  EXPECT_EQ(r.messages, list_columns_scenario::kExpected);
  // The refused edit and the row that is not there.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Columns: step refused (control 600)"), 2);
}

}  // namespace
