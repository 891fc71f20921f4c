// The article browser, the article header editor and the set chooser on Qt
// widgets, offscreen, answered by scripts as their headless tests are: what
// they hand back is the same, and a picture of each is compared with the
// expected one.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "dabrix/CADODataBase.h"
#include "furniture/dialogs/article_dlg.h"
#include "furniture/dialogs/article_head_dlg.h"
#include "furniture/dialogs/set_dlg.h"
#include "furniture/options/options_db.h"
#include "furniture/qt/tests/qt_checks.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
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

class CatalogueDialogsQtTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    ASSERT_EQ(TObjEngineStartup(), 1);
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    plat::qtui::tmpl_grid_views_install();  // the set grid shown
  }
  void TearDown() override {
    gridkit::tmpl_grid_set_view_maker(nullptr);
    plat::qtui::ui_stop_qt();
    opt_clear();
    ClearCurrentSet();
    TObjEngineRelease();
    plat::tmpl_set_finder(nullptr);
    MainDbCopy::TearDown();
  }
  std::string grab(const char* name) { return folder_.str() + name; }

  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(CatalogueDialogsQtTest, TheBrowserPicksAsHeadless) {
  ASSERT_EQ(QuerySets("", 1), 1);
  const std::string picture = grab("article_browser.png");
  script("dialog\ncheck 434 1\nset 103 700\nset 104 900\npress 204\nset 101 шк\ngrab " + picture + "\npress 1\n");
  std::string article;
  int flag = 1;
  ASSERT_EQ(PickCatalogArticle(&article, &flag, 0), 1);
  EXPECT_EQ(article, "ШК800");
  EXPECT_EQ(flag, 0);
  same_picture("article_browser.png", picture);
}

TEST_F(CatalogueDialogsQtTest, TheHeaderEditorRefusesAZeroSizeAsHeadless) {
  const std::string picture = grab("article_header.png");
  script("dialog\nset 106 0\npress 1\ngrab " + picture + "\nesc\n");
  CTObjHeadArticleDlg dialog(tobj_state, "ШК600");
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_EQ(dialog.LastTip(), txt_res_field(TXT_HEAD_RANGE, 6));
  same_picture("article_header.png", picture);
}

TEST_F(CatalogueDialogsQtTest, TheSetChooserMakesItsChoiceCurrentAsHeadless) {
  ASSERT_TRUE(furn_options_db()->Execute("INSERT INTO TSet VALUES (2, 'Кухня', '', '', 'kitchen/', 1, 0)"));
  const std::string picture = grab("set_chooser.png");
  int option = 0;
  script("dialog\ncheck 431 0\nselect 601 0\ncheck 432 1\ngrab " + picture + "\npress 1\n");
  ASSERT_EQ(PickCatalogueSet(&option), 1);
  EXPECT_EQ(tobj_state->set_code, 2);
  EXPECT_EQ(option, 1);
  EXPECT_EQ(tobj_pictures_folder(), tobj_base_folder() + "kitchen/");
  same_picture("set_chooser.png", picture);
}

}  // namespace
