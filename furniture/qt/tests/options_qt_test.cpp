// The catalogue configuration sets and the furniture options on Qt widgets,
// offscreen, answered by the scripts of their headless tests: what they store
// is the same, and a picture of each is compared with the expected one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "furniture/dialogs/exrdt.h"
#include "furniture/dialogs/mopts_dlg.h"
#include "furniture/options/option_records.h"
#include "furniture/qt/tests/qt_checks.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/sqlite_file.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/qt/gridkit/tmplview.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"

namespace {

using furn_qt_test::same_picture;
using furn_qt_test::script;

// The fixture loads the option records from the database copy and starts Qt with its grid views.
// The order matters: the records need the database open, and the view maker is removed before Qt
// stops, so no grid can ask for a Qt view after that.
class OptionsQtTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    // The records are loaded after the options are emptied, and OptionRecordsFree gives them back
    // in TearDown.
    ASSERT_EQ(OptionRecordsLoad(), 1);
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    plat::qtui::tmpl_grid_views_install();
  }
  void TearDown() override {
    gridkit::tmpl_grid_set_view_maker(nullptr);
    plat::qtui::ui_stop_qt();
    OptionRecordsFree();
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopy::TearDown();
  }
  std::string grab(const char* name) { return folder_.str() + name; }

  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(OptionsQtTest, TheConfigurationSetsInsertAndSaveAsHeadless) {
  // The table is cut down to the rows of Who -1 and one known row with Id 16, so the ids expected
  // below do not depend on the rest of the catalogue.
  sqlite_file::exec(path_, "DELETE FROM exRDT WHERE Who <> -1; INSERT INTO exRDT VALUES (16, 0, 'a', 'c');");
  // The answer No is queued before the dialog runs, because DoModal returns only after the whole
  // script has been played.
  boxes_.ui().push_answers({plat::IDNO});
  const std::string picture = grab("exrdt.png");
  script("dialog\ngridclick 531 1 2\npress 204\ngrab " + picture + "\npress 1\n");
  CExRDTDlg dialog;
  ASSERT_EQ(dialog.DoModal(), plat::IDOK);
  // The inserted row gets the next id, 17, and the text "a" of the row that was clicked; the row
  // of Who -1 is left as it was.
  EXPECT_EQ(sqlite_file::rows(path_, "SELECT Id, Who, TextStr FROM exRDT ORDER BY Who, rowid", ""),
            (std::vector<std::string>{"1|-1|0", "16|0|a", "17|0|a"}));
  same_picture("exrdt.png", picture);
}

TEST_F(OptionsQtTest, TheOptionsStoreTheLongElementPageAsHeadless) {
  const std::string picture = grab("options_ll.png");
  script("dialog\nselect 701 4\nset 101 5\ncheck 432 1\ngrab " + picture + "\npress 1\n");
  CMoptsStackedDlg dialog;
  ASSERT_EQ(dialog.DoModal(), plat::IDOK);
  // The 5 typed into 101 is held with its sign turned, as -5.
  EXPECT_EQ(furn_options_session()->work.Get(2, 2), -5);
  EXPECT_EQ(furn_options_session()->work.Get(2, 4), 1);
  // The page is remembered as 10, which is not the position 4 selected in list 701.
  EXPECT_EQ(opt_get_int("MOpts.Page", 0), 10);
  same_picture("options_ll.png", picture);
}

}  // namespace
