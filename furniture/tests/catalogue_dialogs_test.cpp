// The article browser, the article header editor and the set chooser on the
// demo catalogue, played headless by answer scripts: filters, the typed
// prefix, what OK hands back, the header written in one transaction (read
// back with the SQLite C API), and the set made current.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "dabrix/CADODataBase.h"
#include "furniture/dialogs/article_dlg.h"
#include "furniture/dialogs/article_head_dlg.h"
#include "furniture/dialogs/set_dlg.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/sqlite_file.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

using Rows = std::vector<std::string>;

class CatalogueDialogsTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  void TearDown() override {
    dialog_.reset();
    opt_clear();
    ClearCurrentSet();
    TObjEngineRelease();
    plat::tmpl_set_finder(nullptr);
    MainDbCopy::TearDown();
  }
  static void exec(const char* sql) { ASSERT_TRUE(furn_options_db()->Execute(sql)) << sql; }
  // The test's texts are Windows-1251; a script is UTF-8.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(text)).empty()) << text;
  }
  Rows rows(const std::string& sql) {
    Rows out;
    for (const std::string& r : sqlite_file::rows(path_, plat::cp1251_to_utf8(sql), "NULL"))
      out.push_back(plat::utf8_to_cp1251(r));
    return out;
  }
  // Runs the browser on the engine's catalogue; the dialog's result.
  int browse(const std::string& steps, int edit_mode = 0) {
    script("dialog\n" + steps);
    dialog_ = std::make_unique<CTObjArticleDlg>(tobj_state, "", 1, edit_mode);
    return dialog_->DoModal();
  }
  // What the journal got since `before` (its length then; a continued line
  // takes back its line end, so a few bytes before it are included).
  static std::string journal_since(std::size_t before) {
    before = before > 4 ? before - 4 : 0;
    std::ifstream in(jou_native_path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    return all.size() > before ? all.substr(before) : std::string();
  }
  static std::size_t journal_size() {
    std::ifstream in(jou_native_path(), std::ios::binary | std::ios::ate);
    return in ? static_cast<std::size_t>(in.tellg()) : 0;
  }
  static std::string row_name(const std::string& row) { return row.substr(0, row.find(' ')); }
  Rows listed() const {
    Rows names;
    for (const std::string& r : dialog_->AtClose().rows) names.push_back(row_name(r));
    return names;
  }

  ordel_test::HeadlessBoxes boxes_;
  std::unique_ptr<CTObjArticleDlg> dialog_;
};

TEST_F(CatalogueDialogsTest, TheBrowserListsWhatPassesTheFilters) {
  // An X-name, a type-1 article and a service article (kind 5) beside the demo's.
  exec("INSERT INTO TArticles VALUES (10, 'XШК900', 100, 'Служебный', '', 720, 900, 560, 'ORD-X', 0, 0, 0)");
  exec("INSERT INTO TArticles VALUES (11, 'xШК950', 100, 'Служебный', '', 720, 950, 560, 'ORD-x', 0, 0, 0)");
  exec("INSERT INTO TArticles VALUES (12, 'Тумба', 101, 'Тумба', '', 500, 400, 450, 'ORD-T', 1, 0, 0)");
  struct Case {
    const char* steps;
    Rows names;
    std::string picked;
    std::string width_min;  // as stored at OK
  };
  const std::vector<Case> cases = {
      {"set 101 шк\npress 1\n", {"П600", "СЯ600", "Тумба", "ШВ600", "ШК600", "ШК800", "ШН400", "ШН600", "ШН800"},
       "ШК600", ""},
      // Width 700 to 900: the wider cabinets only, never the X-names.
      {"check 434 1\nset 103 700\nset 104 900\npress 204\nset 101 ШК\npress 1\n", {"ШК800", "ШН800"}, "ШК800", "700"},
      // A bound that is no number is emptied and dropped: only the maximum counts.
      {"check 434 1\nset 103 12abc\nset 104 700\npress 204\nset 101 ШК\npress 1\n",
       {"П600", "СЯ600", "Тумба", "ШВ600", "ШК600", "ШН400", "ШН600"}, "ШК600", ""},
      // The product filter (products by name: Cabinet, Side).
      {"check 432 1\nselect 231 1\npress 204\nset 101 Т\npress 1\n", {"Тумба"}, "Тумба", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    opt_clear();
    ASSERT_EQ(browse(c.steps), plat::IDOK);
    EXPECT_EQ(listed(), c.names);
    EXPECT_EQ(dialog_->Flag(), 0);  // whatever came in
    EXPECT_EQ(dialog_->Article(), c.picked);
    std::string stored;
    opt_get_string(&stored, "CTObjArticleDlg.WidthMin", "?");
    EXPECT_EQ(stored, c.width_min);
  }
}

TEST_F(CatalogueDialogsTest, APrefixOutsideTheListKeepsOkDisabled) {
  struct Case {
    const char* typed;
    std::string status;
  };
  // The shelf exists (kind 5, never listed); the other name nowhere.
  const std::vector<Case> cases = {
      {"полка", plat::c_format(txt_res_field(TXT_ART_SETS, 5), "полка")},
      {"Нет", plat::c_format(txt_load(TXT_ART_NOT_FOUND), "Нет")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(browse(std::string("set 101 ") + c.typed + "\npress 1\nesc\n"), plat::IDCANCEL);
    EXPECT_EQ(dialog_->AtClose().status, c.status);
    EXPECT_FALSE(dialog_->AtClose().ok_enabled);
  }
  // OK while the filters are pending only moves the focus to 204.
  ASSERT_EQ(browse("set 101 ШК6\ncheck 435 1\nenter\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(dialog_->AtClose().focus, ART_ID_APPLY);
}

TEST_F(CatalogueDialogsTest, TheSetGridShowsWhereTheArticleIsListed) {
  exec("INSERT INTO TSet VALUES (2, 'Кухня', '', '', '', 1, 2)");
  exec("INSERT INTO TCatalogItems VALUES (2, 'ORD-800', 1, 0)");
  exec("INSERT INTO TArticles VALUES (12, 'Тумба', 101, 'Тумба', '', 500, 400, 450, 'ORD-T', 1, 0, 0)");
  struct Case {
    const char* typed;
    bool shown;
    std::vector<int> images;  // sets 1 and 2
  };
  const std::vector<Case> cases = {
      {"ШК6", true, {1, 0}}, {"ШК8", true, {1, 1}}, {"Тум", false, {2, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(browse(std::string("set 101 ") + c.typed + "\nesc\n"), plat::IDCANCEL);
    EXPECT_EQ(dialog_->AtClose().sets_visible, c.shown);
    gridkit::CGridCtrl& grid = dialog_->SetGrid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(2, 2), "Кухня");
    EXPECT_EQ((std::vector<int>{grid.GetItemImage(1, 3), grid.GetItemImage(2, 3)}), c.images);
  }
}

TEST_F(CatalogueDialogsTest, AnArticleTheCurrentSetHidesAsksFirst) {
  ASSERT_EQ(QuerySets("", 1), 1);
  exec("INSERT INTO TArticles VALUES (13, 'ШК1000', 100, 'Шкаф', '', 720, 1000, 560, 'ORD-1000', 0, 0, 0)");
  // Without the set filter the hidden article is listed; OK asks, No cancels.
  boxes_.ui().push_answers({plat::IDNO});
  ASSERT_EQ(browse("check 433 0\npress 204\nset 101 ШК1\npress 1\n"), plat::IDCANCEL);
  EXPECT_EQ(boxes_.count(), 1u);
  // At user level 1 the dialog stays open without a question.
  opt_set_int("TObj.UserLevel", 1);
  boxes_.ui().reset_record();
  ASSERT_EQ(browse("check 433 0\npress 204\nset 101 ШК1\npress 1\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_NE(dialog_->AtClose().status.find("ШК1000"), std::string::npos);
}

TEST_F(CatalogueDialogsTest, PickCatalogArticleHandsBackTheNameAndFlagZero) {
  std::string article = "как было";
  int flag = 1;
  const std::size_t before = journal_size();
  script("dialog\nset 101 шк8\npress 1\n");
  ASSERT_EQ(PickCatalogArticle(&article, &flag, 0), 1);
  EXPECT_EQ(article, "ШК800");
  EXPECT_EQ(flag, 0);
  EXPECT_NE(journal_since(before).find("// \"ШК800\""), std::string::npos) << journal_since(before);
  // Cancelled: both as they were.
  script("dialog\nesc\n");
  ASSERT_EQ(PickCatalogArticle(&article, &flag, 0), 0);
  EXPECT_EQ(article, "ШК800");
}

TEST_F(CatalogueDialogsTest, EditModeMakesAndDeletesArticles) {
  // New: the header editor's OK lists the article and selects it by name.
  ASSERT_EQ(browse("press 201\ndialog\nset 101 Новый\nset 102 100\nset 105 700\nset 106 500\nset 107 400\n"
                   "press 1\n",
                   1),
            plat::IDOK);
  EXPECT_EQ(dialog_->Article(), "Новый");
  // The next code after the demo catalogue's last (25).
  EXPECT_EQ(rows("SELECT ArticleName, Width FROM TArticles WHERE ArticleCode = 26"), Rows({"Новый|500.0"}));
  // Delete, answered yes: the row goes and the list no longer shows it.
  boxes_.ui().push_answers({plat::IDYES});
  ASSERT_EQ(browse("set 101 ШК8\npress 203\nesc\n", 1), plat::IDCANCEL);
  EXPECT_EQ(rows("SELECT count(Width) FROM TArticles WHERE ArticleCode = 3"), Rows({"0"}));
  EXPECT_EQ(listed(), Rows({"Новый", "П600", "СЯ600", "ШВ600", "ШК600", "ШН400", "ШН600", "ШН800"}));
}

// The header editor writes one transaction; read back with the C API.
TEST_F(CatalogueDialogsTest, TheHeaderEditorWritesWhatChanged) {
  // (The text columns compare by the library's own collation, which the C API lacks: rows by code.)
  const auto header = [this](int code) {
    return rows("SELECT ArticleName, Article, ProductCode, ArticlePrompt, ArticleDraw, Height, Width, Depth, "
                "ArticleTypeID FROM TArticles WHERE ArticleCode = " + std::to_string(code));
  };
  // Unchanged: committed, the file as it was.
  const auto bytes = [this] {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = bytes();
  std::string name = "ШК600";
  script("dialog\npress 1\n");
  ASSERT_EQ(EditArticleHeader(&name), 1);
  EXPECT_EQ(bytes(), before);

  // A rename in letter case only, and an empty prompt stored as NULL.
  script("dialog\nset 101 шк600\nset 103 \npress 1\n");
  ASSERT_EQ(EditArticleHeader(&name), 1);
  EXPECT_EQ(name, "шк600");
  EXPECT_EQ(header(1), Rows({"шк600|ORD-600|100|NULL||720.0|600.0|560.0|0"}));

  // A name with an apostrophe loads and saves.
  name = "Полка 'Люкс'";
  script("dialog\nset 106 570\npress 1\n");
  ASSERT_EQ(EditArticleHeader(&name), 1);
  EXPECT_EQ(rows("SELECT Width FROM TArticles WHERE ArticleCode = 2"), Rows({"570.0"}));
}

TEST_F(CatalogueDialogsTest, TheHeaderEditorRefusesAndRollsBack) {
  const auto count = [this] { return rows("SELECT count(Width) FROM TArticles").front(); };
  const std::string articles = count();
  // A new article under a taken name (any letter case): 5848 before any row, the dialog open;
  // then a free name in the same dialog commits (the failed attempt left no transaction).
  std::string name;
  script("dialog\nset 101 шк800\nset 102 100\nset 105 700\nset 106 500\nset 107 400\npress 1\n"
         "set 101 Новый\npress 1\n");
  ASSERT_EQ(EditArticleHeader(&name), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), plat::c_format(txt_load(TXT_HEAD_TAKEN), "шк800"));
  EXPECT_EQ(name, "Новый");
  EXPECT_EQ(rows("SELECT ArticleName, Height, Width, Depth, ArticlePrompt FROM TArticles WHERE ArticleCode = 26"),
            Rows({"Новый|700.0|500.0|400.0|NULL"}));
  EXPECT_EQ(std::stoi(count()), std::stoi(articles) + 1);

  // A size of 0: 13984 field 6 in the size's tip, nothing written.
  name = "ШК600";
  script("dialog\nset 106 0\npress 1\nesc\n");
  CTObjHeadArticleDlg dialog(tobj_state, name);
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_EQ(dialog.LastTip(), txt_res_field(TXT_HEAD_RANGE, 6));
  EXPECT_EQ(rows("SELECT Width FROM TArticles WHERE ArticleCode = 1"), Rows({"600.0"}));
}

TEST_F(CatalogueDialogsTest, DrawFolderRules) {
  const std::string base = tobj_base_folder();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", tobj_default_pictures_folder()}, {"/srv/pics/", "/srv/pics/"},
      {"//server/pics/", "//server/pics/"}, {"c:\\pics\\", "c:\\pics\\"},
      {"kitchen/", base + "kitchen/"}};
  for (const auto& [folder, expected] : cases) EXPECT_EQ(tobj_set_folder_for(folder), expected) << folder;
}

TEST_F(CatalogueDialogsTest, TheSetChooserMakesItsChoiceCurrent) {
  exec("INSERT INTO TSet VALUES (2, 'Кухня', '', 'k.png', 'kitchen/', 1, 0)");
  // By order: Кухня (0) first, Demo (1) second.
  int option = 0;
  script("dialog\ncheck 431 0\nselect 601 0\ncheck 432 1\npress 1\n");
  ASSERT_EQ(PickCatalogueSet(&option), 1);
  EXPECT_EQ(tobj_state->set_code, 2);
  EXPECT_STREQ(tobj_state->set_name, "Кухня");
  EXPECT_STREQ(tobj_state->set_draw, "k.png");
  EXPECT_EQ(tobj_pictures_folder(), tobj_base_folder() + "kitchen/");
  EXPECT_EQ(option, 1);

  // No set: the set cleared, the option left as it was.
  option = 7;
  const std::size_t before = journal_size();
  script("dialog\ncheck 431 1\npress 1\n");
  ASSERT_EQ(PickCatalogueSet(&option), 1);
  EXPECT_NE(journal_since(before).find("// \"" + std::string(txt_res_field(TXT_SET_NONE, TXT_SET_NONE_FIELD)) + "\""),
            std::string::npos);
  EXPECT_EQ(tobj_state->set_code, 0);
  EXPECT_EQ(tobj_pictures_folder(), tobj_default_pictures_folder());
  EXPECT_EQ(option, 7);

  // Above user level 0 the option is always 0 for a chosen set.
  opt_set_int("TObj.UserLevel", 1);
  option = 1;
  script("dialog\ncheck 431 0\nselect 601 1\ncheck 432 1\npress 1\n");
  ASSERT_EQ(PickCatalogueSet(&option), 1);
  EXPECT_EQ(tobj_state->set_code, 1);
  EXPECT_EQ(option, 0);

  // No visible set: OK stays disabled, only Cancel ends it.
  exec("UPDATE TSet SET Visible = 0");
  script("dialog\npress 1\nesc\n");
  EXPECT_EQ(PickCatalogueSet(&option), 0);
  EXPECT_EQ(tobj_state->set_code, 1);
}

}  // namespace
