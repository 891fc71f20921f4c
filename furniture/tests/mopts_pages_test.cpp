// The furniture options pages' logic on their templates, headless: each page
// run alone as a dialog whose OK saves it as the options dialog's OK does;
// the node table's start selection; the records read back from the copy of
// the main database.
#include "furniture/dialogs/mopts_pages.h"

#include "furniture/dialogs/mopts_dlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "core/msg/tmpl_lookup.h"
#include "core/objects/dbhelp.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/tests/db_fixture.h"
#include "core/text/textutil.h"
#include "core/tests/test_env.h"
#include "furniture/options/option_records.h"
#include "furniture/options/options_db.h"
#include "furniture/plugins/event_dll.h"
#include "furniture/protocol/protocol.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/fieldpad_class.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/sqlite_file.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlgrun.h"

namespace {

// A page as a dialog of its own: made, shown (unless `shown` is false), and
// saved by OK; the page's controls answered in between.
struct PageRun {
  std::unique_ptr<CMoptsPageLogic> logic;
  bool shown = true;
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
    auto* self = static_cast<PageRun*>(context);
    if (message == plat::WM_INITDIALOG) {
      self->logic->Init(d);
      if (self->shown) self->logic->OnPageActivated();
      return 1;
    }
    if (message != plat::WM_COMMAND) return 0;
    const int id = static_cast<int>(plat::lo_word(wparam));
    if (id == plat::IDOK) {
      self->logic->SaveChanges(d);
      d.end(plat::IDOK);
      return 1;
    }
    if (id == plat::IDCANCEL) {
      d.end(plat::IDCANCEL);
      return 1;
    }
    return self->logic->Command(d, id, plat::hi_word(wparam)) ? 1 : 0;
  }
  int Run(int template_id, const std::string& steps) {
    logic = MoptsMakePageLogic(template_id);
    EXPECT_TRUE(logic);
    EXPECT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8("dialog\n" + steps)).empty());
    const std::string name = "#" + std::to_string(template_id);
    return dlg_run_template(name.c_str(), nullptr, &PageRun::Proc, this, 0);
  }
};

class MoptsPagesTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    ASSERT_EQ(OptionRecordsLoad(), 1);
  }
  void TearDown() override {
    OptionRecordsFree();
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopy::TearDown();
  }
  static WorkOptions& work() { return furn_options_session_edit()->work; }
  std::vector<std::string> rows(const std::string& statement) {
    return test_db::recordset_rows(furn_options_db(), statement);
  }
  ordel_test::HeadlessBoxes boxes_;
};

TEST(MoptsNodesTest, TheRememberedKeyElseNodeFourteen) {
  ASSERT_TRUE(test_env::load_language());
  text_init_tables();
  EXPECT_EQ(MoptsNodeTable[MoptsStartRow(0)].key, 14);    // first run
  EXPECT_EQ(MoptsNodeTable[MoptsStartRow(99)].key, 14);   // a key no row has
  EXPECT_EQ(MoptsNodeTable[MoptsStartRow(8)].key, 8);     // 8 and 14 show one page, each keeps its key
  EXPECT_EQ(MoptsNodeTable[MoptsStartRow(10)].page, 6063);
  EXPECT_EQ(MoptsNodeTable[MoptsStartRow(8)].page, MoptsNodeTable[MoptsStartRow(14)].page);
  for (int row = 0; row < MOPTS_NODE_COUNT; ++row) {
    const MOPTS_NODE& n = MoptsNodeTable[row];
    EXPECT_TRUE(n.parent == 0 || MoptsRowOfKey(n.parent) >= 0) << n.key;
    EXPECT_TRUE(n.page >= 6063 && n.page <= 6070) << n.key;
    EXPECT_FALSE(MoptsNodeCaption(row).empty()) << n.key;
  }
}

TEST_F(MoptsPagesTest, SubstitutionsAreStoredNegativeAndShownPositive) {
  PageRun page;
  ASSERT_EQ(page.Run(6063, "set 101 -5\nset 102 7\ncheck 432 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(work().Get(2, 2), -5);
  EXPECT_EQ(work().Get(2, 3), -7);
  EXPECT_EQ(work().Get(2, 4), 1);
  EXPECT_EQ(work().Get(2, 8), -41);  // untouched: as loaded
  // Shown as 5 the next time; an unchanged OK keeps it.
  PageRun again;
  ASSERT_EQ(again.Run(6063, "press 1\n"), plat::IDOK);
  EXPECT_EQ(work().Get(2, 2), -5);
  // Changed: written when the module shuts down.
  OptionRecordsFree();
  EXPECT_EQ(sqlite_file::rows(path_, "SELECT ParValue FROM DefsNumArray WHERE Key1 = 7 AND Key2 = 2 AND ParCode = 2",
                              ""),
            (std::vector<std::string>{"-5.0"}));
}

TEST_F(MoptsPagesTest, CheckFourThirtyFourFollowsFourThirtyThree) {
  struct Case {
    double stored433;
    const char* steps;
    double stored434;
  } cases[] = {
      // 433 on from the record: 434 is disabled from the start and the script cannot tick it.
      {1, "check 434 0\npress 1\n", 1},
      {0, "check 434 0\npress 1\n", 0},
      {0, "check 433 1\ncheck 434 0\npress 1\n", 1},
  };
  for (const Case& c : cases) {
    work().Set(2, 14, c.stored433);
    work().Set(2, 15, 1);
    PageRun page;
    ASSERT_EQ(page.Run(6063, c.steps), plat::IDOK) << c.steps;
    EXPECT_EQ(work().Get(2, 15), c.stored434) << c.steps;
  }
}

TEST_F(MoptsPagesTest, APageNeverShownSavesNothingAndNothingIsWrittenAtTheEnd) {
  PageRun page;
  page.shown = false;
  ASSERT_EQ(page.Run(6063, "set 101 3\npress 1\n"), plat::IDOK);
  EXPECT_EQ(work().Get(2, 2), -91);
  OptionRecordsFree();
  EXPECT_EQ(sqlite_file::rows(path_, "SELECT COUNT(*) FROM DefsNumArray WHERE Key1 = 7", ""),
            (std::vector<std::string>{"0"}));
}

TEST_F(MoptsPagesTest, PlacementButtonWritesAtOnceAndResetPutsBackTheBuiltIns) {
  PageRun page;
  ASSERT_EQ(page.Run(6064, "set 101 75\ncheck 431 0\npress 201\nset 102 1\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(rows("SELECT ParCode, ParValue FROM DefsNumArray WHERE Key1 = 6 AND ParCode <= 2 ORDER BY ParCode"),
            (std::vector<std::string>{"0|1", "1|75", "2|250"}));
  PageRun reset;
  ASSERT_EQ(reset.Run(6064, "press 202\npress 1\n"), plat::IDOK);
  EXPECT_EQ(furn_placement_options().snap, 50.0);
  EXPECT_EQ(furn_placement_options().on, 0);
}

TEST_F(MoptsPagesTest, WorkAndOrderPagesKeepTheirFieldsAndRunTimeValues) {
  const int single = reg_settings.reg_app_single_instance;
  PageRun work_page;
  ASSERT_EQ(work_page.Run(6069, "check 433 1\nselect 231 2\ncheck 434 0\npress 1\n"), plat::IDOK);
  EXPECT_EQ(work().Get(3, 4), 1);
  EXPECT_EQ(work().Get(3, 3), 2);
  EXPECT_EQ(reg_settings.reg_app_single_instance, 0);
  reg_settings.reg_app_single_instance = single;

  furn_price_mode() = 12345;  // no pair has it: nothing chosen, stored as -1
  PageRun order;
  ASSERT_EQ(order.Run(6070, "select 233 0\ncheck 431 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(work().Get(4, 3), 0);
  EXPECT_EQ(work().Get(4, 4), 1);
  EXPECT_EQ(furn_price_mode(), -1);
  furn_price_mode() = 0;
}

TEST_F(MoptsPagesTest, ASideNameChangedBackToItsBuiltInValueIsNotStored) {
  furn_test::FieldpadClass pad;
  pad.Offer();
  // One field at a time: the language texts share one buffer.
  const std::string category = txt_res_field(29310, 0);
  const std::string name = txt_res_field(29384, 0);
  const std::string row = category + "|" + name + "|";
  const auto stored = [this] {
    return sqlite_file::rows(path_, "SELECT Key2, ParCode, ParValue FROM DefsStrArray WHERE Key1 = 3 AND Key2 >= 4", "");
  };
  PageRun changed;
  ASSERT_EQ(changed.Run(6065, "prop 999 " + row + "Край\npress 1\n"), plat::IDOK);
  EXPECT_EQ(stored(), (std::vector<std::string>{plat::cp1251_to_utf8("4|0|Край")}));
  PageRun back;
  ASSERT_EQ(back.Run(6065, "prop 999 " + row + name + "\npress 1\n"), plat::IDOK);
  EXPECT_EQ(stored(), std::vector<std::string>{});
  EXPECT_EQ(furn_options_session()->long_kinds.GetGridCell(0, 0), name);
}

// The protocol page edits the bridge's options: a switch and a function
// changed, the file that already exists keeps what it holds, and the options
// reach the registry; Cancel leaves everything as it was.
TEST_F(MoptsPagesTest, ProtocolPageAppliesTheBridgeOptions) {
  furn_test::FieldpadClass pad;
  pad.Offer();
  ordel_test::TempFolder folder("mopts_r4");
  plat::registry().set_file(folder.str() + "registry.reg");
  DB_PROTOCOL_OPTIONS& o = furn_module_state.db_protocol;
  const DB_PROTOCOL_OPTIONS kept = o;
  o = DB_PROTOCOL_OPTIONS{};
  const std::string log = folder.str() + "cat.log";
  std::snprintf(o.path, sizeof o.path, "%s", log.c_str());
  for (std::int32_t& f : o.selected) f = 1;
  {
    std::ofstream(log, std::ios::binary) << "earlier\r\n";
  }
  const std::string category = txt_res_field(38250, 0);
  const std::string to_file = txt_res_field(29315, 1);
  const std::string functions = txt_res_field(29315, 4);
  const std::string material = txt_res_field(28754, 5);
  const std::string steps = "prop 999 " + category + "|" + to_file + "|1\nprop 999 " + functions + "|" + material + "|0\n";
  PageRun cancelled;
  ASSERT_EQ(cancelled.Run(6068, steps + "esc\n"), plat::IDCANCEL);
  EXPECT_EQ(o.to_file, 0);
  EXPECT_EQ(o.selected[5], 1);
  PageRun applied;
  ASSERT_EQ(applied.Run(6068, steps + "press 1\n"), plat::IDOK);
  EXPECT_EQ(o.to_file, 1);
  EXPECT_EQ(o.on, 1);
  EXPECT_EQ(o.selected[5], 0);
  EXPECT_EQ(o.logged[6], 1);
  ProtLogEnd();
  std::ifstream in(log, std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "earlier\r");
  DB_PROTOCOL_OPTIONS stored{};
  DbProtocolOptionsIo(&stored, 0);
  EXPECT_EQ(stored.to_file, 1);
  EXPECT_EQ(stored.selected[5], 0);
  o = kept;
  plat::registry().set_file("");
}

// The event library page: the path and one function row per event, written
// to group 4 with the empty names too.
TEST_F(MoptsPagesTest, EventLibraryPageWritesGroupFour) {
  furn_test::FieldpadClass pad;
  pad.Offer();
  const std::string library = txt_res_field(29345, 2);
  const std::string path = txt_res_field(29345, 3);
  const std::string function = txt_res_field(29345, 1);
  char caption[512];
  EventRowCaption(caption, sizeof caption, 15 * 2);  // event 15, no library: not found
  const std::string steps = "prop 999 " + library + "|" + path + "|events.so\nprop 999 " + function + "|" + caption +
                            "|OnCategory\npress 1\n";
  PageRun run;
  ASSERT_EQ(run.Run(6067, steps), plat::IDOK);
  const auto stored = sqlite_file::rows(
      path_, "SELECT Key2, ParCode, ParValue FROM DefsStrArray WHERE Key1 = 4 ORDER BY Key2, ParCode", "");
  EXPECT_EQ(stored, (std::vector<std::string>{"1|1|events.so", "2|0|", "2|1|", "2|4|", "2|15|OnCategory", "2|19|",
                                              "2|20|"}));
}

// The whole dialog, headless: the tree's rows as shown on the first run are
// the table's order (8, 14, 15, 9, 10, 1, 3, 4, 5, 6, 7), every root open.
TEST_F(MoptsPagesTest, TheDialogOpensAtFourteenAndEachNodeStoresItsOwnKey) {
  const auto run = [](const std::string& steps) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8("dialog\n" + steps)).empty());
    CMoptsStackedDlg dialog;
    const int code = dialog.DoModal();
    return std::make_pair(code, dialog.CurrentKey());
  };
  EXPECT_EQ(run("press 1\n"), std::make_pair(int(plat::IDOK), 14));
  EXPECT_EQ(opt_get_int(MOPTS_PAGE_SETTING, 0), 14);
  EXPECT_EQ(run("select 701 0\npress 1\n"), std::make_pair(int(plat::IDOK), 8));
  EXPECT_EQ(opt_get_int(MOPTS_PAGE_SETTING, 0), 8);
  // Remembered: node 8 opens selected; Cancel keeps the setting.
  EXPECT_EQ(run("press 2\n"), std::make_pair(int(plat::IDCANCEL), 8));
  opt_set_int(MOPTS_PAGE_SETTING, 77);  // no such key: node 14 again
  EXPECT_EQ(run("press 2\n"), std::make_pair(int(plat::IDCANCEL), 14));
}

TEST_F(MoptsPagesTest, TheDialogSavesTheShownPagesOnOkOnly) {
  const auto run = [](const std::string& steps) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8("dialog\n" + steps)).empty());
    CMoptsStackedDlg dialog;
    return dialog.DoModal();
  };
  ASSERT_EQ(run("select 701 4\nset 101 5\ncheck 432 1\npress 2\n"), plat::IDCANCEL);
  EXPECT_EQ(work().Get(2, 2), -91);
  ASSERT_EQ(run("select 701 4\nset 101 5\ncheck 432 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(work().Get(2, 2), -5);
  EXPECT_EQ(work().Get(2, 4), 1);
  EXPECT_EQ(opt_get_int(MOPTS_PAGE_SETTING, 0), 10);
}

}  // namespace
