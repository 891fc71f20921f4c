// The collection dialogs on Qt widgets, offscreen, answered by the scripts
// their headless tests use: what they write is the same, and a picture of
// each dialog as it shows is compared with the expected one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "furniture/model/collection_entry.h"
#include "furniture/qt/tests/qt_checks.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/collection_fixture.h"
#include "furniture/tests/fieldpad_class.h"
#include "core/text/resfield.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "render/palette/palette.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"

namespace {

using furn_qt_test::same_picture;
using furn_qt_test::script;

using Rows = std::vector<std::string>;

// The fixture adds to the collection database what a dialog needs to show itself: the template
// finder, empty options, the palette and a running Qt session. Qt is started last and stopped
// first, so it runs only while the templates and the database are there. Each test loads a script,
// runs a dialog that the script answers, and checks the stored rows or the returned record as well
// as the picture.
class CollectionQtTest : public furn_test::CollectionDb {
 protected:
  void SetUp() override {
    CollectionDb::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before anything is built on the database.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    pal_init();  // the styled labels' palette colours
    // The argument vector has the form main gets: a writable program name and a closing null
    // pointer, with a count of 1.
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  // GoogleTest calls this also when SetUp stopped at a failure, so ui_stop_qt can be reached with
  // no session started.
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    CollectionDb::TearDown();
  }
  // The name is joined without a separator, so folder_.str() has to end in one.
  std::string grab(const char* name) { return folder_.str() + name; }

  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(CollectionQtTest, TheEditorMakesAndFillsACuttingAsHeadless) {
  const std::string picture = grab("editor.png");
  // The whole script is loaded before the dialog runs. The first menu command makes the folder,
  // the second the cutting inside it. The title typed into 105 is then replaced by the tree edit,
  // which is why the path below ends in "Край" and not in "Фаска". The picture is taken before
  // "press 1", while the dialog is still open.
  script(
      "dialog\n"
      "click 701 right\nmenu 1012\n"
      "select 701 1\n"
      "click 701 right\nmenu 1013\n"
      "select 701 2\n"
      "set 105 Фаска\nset 107 Ф1\nselect 231 1\nset 101 2.5\nset 102 1e-3\n"
      "treeedit 701 2 Край\n"
      "grab " + picture + "\n"
      "press 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  EXPECT_EQ(paths("CutCollection", 0), Rows({"1;Папка 1|", "2;Папка 1|Край"}));
  // Key2 = 2 is the cutting's key from the paths above. The 2.5 typed into 101 comes back as
  // ParCode 5 and the 1e-3 typed into 102 as ParCode 6, written 0.001; codes 7 and 8 are stored as
  // 0.0 rather than left out.
  EXPECT_EQ(rows("SELECT ParCode, ParValue FROM CutCollectionNum WHERE Key1 = 0 AND Key2 = 2 ORDER BY ParCode"),
            Rows({"4;1.0", "5;2.5", "6;0.001", "7;0.0", "8;0.0"}));
  // The options were emptied in SetUp, so the default of -1 would show that the dialog wrote no
  // type at all.
  EXPECT_EQ(opt_get_int("CuttingCollection.Type", -1), 0);
  same_picture("editor.png", picture);
}

// The styled-captions option is on by default (the other editor pictures show
// the hint line and the labels on their colours); off, the hint is hidden and
// the frame keeps its caption.
TEST_F(CollectionQtTest, WithoutStyledCaptionsTheEditorHidesItsHint) {
  // The settings are global to the process, so the whole structure is copied and put back before
  // the picture is compared; otherwise later tests would run with the option off.
  const FURN_SETTINGS kept = furn_module_state.furn_settings;
  furn_module_state.furn_settings.more_colours_db = 0;
  const std::string picture = grab("editor_plain.png");
  script("dialog\ngrab " + picture + "\nesc\n");
  RunCuttingCollection();
  furn_module_state.furn_settings = kept;
  same_picture("editor_plain.png", picture);
}

TEST_F(CollectionQtTest, TheApplyDialogHandsBackThePickedCuttingAsHeadless) {
  // A folder's path ends in "|", and an entry's path is its folder's path with the title added.
  // Key 2 is the one SaveCutting fills below.
  row("CutCollection", 1, "Столы|", 0);
  row("CutCollection", 2, "Столы|Фаска", 0);
  CUT_RECORD stored;
  stored.Title = "Фаска";
  // The name is longer than what the dialog hands back: 70 letters go in and the first 63 come
  // out.
  stored.Name = std::string(70, 'f');
  stored.Kind = 1;
  ASSERT_EQ(CCollectionRecords::SaveCutting(stored, 0, 2), 1);
  // The script opens no folder itself: it picks entry 0 of list 777 with this path already in the
  // options.
  opt_set_text("CuttingCollection.DesktopRun", "Столы|");
  const std::string picture = grab("apply.png");
  script("dialog\nselect 777 0\ngrab " + picture + "\npress 1\n");
  CUT_RECORD r;
  ASSERT_EQ(RunCuttingCollectionApply(&r, 0), 1);
  EXPECT_EQ(r.Title, "Фаска");
  EXPECT_EQ(r.Name, std::string(63, 'f'));
  same_picture("apply.png", picture);
}

TEST_F(CollectionQtTest, TheIncutApplyDialogHandsBackThePickedIncutAsHeadless) {
  // The rows and SaveIncut must use the same owner code, CC_WHO_INCUTS, and the same key 2, or the
  // record would not belong to the listed entry.
  row("IncutCollection", 1, "Пазы|", CC_WHO_INCUTS);
  row("IncutCollection", 2, "Пазы|Паз", CC_WHO_INCUTS);
  INCUT_RECORD stored;
  stored.Title = "Паз";
  stored.Kind = 1;
  stored.Shape = 3;
  ASSERT_EQ(CCollectionRecords::SaveIncut(stored, CC_WHO_INCUTS, 2), 1);
  opt_set_text("IncutCollection.NameRun", "Пазы|");
  const std::string picture = grab("incut_apply.png");
  script("dialog\nselect 778 0\ngrab " + picture + "\npress 1\n");
  INCUT_RECORD r;
  ASSERT_EQ(RunIncutCollectionApply(&r), 1);
  EXPECT_EQ(r.Title, "Паз");
  EXPECT_EQ(r.Shape, 3);
  same_picture("incut_apply.png", picture);
}

TEST_F(CollectionQtTest, TheIncutEditorRebuildsItsRowsByTheShapeAsHeadless) {
  furn_test::FieldpadClass pad;
  // A fatal failure inside Offer would only end Offer, so the macro is needed to end the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(pad.Offer());
  const std::string picture = grab("incut_editor.png");
  // One field at a time: the language texts share one buffer.
  auto field = [](int id, int n) { return std::string(txt_res_field(id, n)); };
  // Each call copies its text into a std::string before the next one can overwrite the buffer, so
  // the order in which the operands of + are evaluated does not matter.
  const std::string shape = field(29368, 1) + "|" + field(29369, 1) + "|" + field(29373, 1);
  const std::string fourth = field(29368, 2) + "|" + field(29373, 6) + "|12.5";
  script("dialog\n"
         "click 701 right\nmenu 1008\n"
         "click 701 right\nmenu 1009\n"
         "set 105 Паз\n"
         "prop 999 " + shape + "\n"
         "prop 999 " + fourth + "\n"
         "grab " + picture + "\n"
         "press 1\n");
  ASSERT_EQ(RunIncutCollection(), 1);
  // Only two codes are read: the 12.5 from the second "prop" line has to arrive as ParCode 7,
  // beside 3.0 in ParCode 3.
  EXPECT_EQ(rows("SELECT ParCode, ParValue FROM IncutCollectionNum WHERE Key2 = 2 AND ParCode IN (3, 7) ORDER BY ParCode"),
            Rows({"3;3.0", "7;12.5"}));
  same_picture("incut_editor.png", picture);
}

}  // namespace
