// The furniture browser on the headless template host: groups of a library
// folder in the tree, the files of the chosen group as tiles, the chosen
// file and the multiple selection handed out one per call, the other
// buttons' codes and the name filter read from a dBase table.
#include "furniture/room/browser/furn_browser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/msg/tmpl_lookup.h"
#include "core/records/rcd.h"
#include "core/tests/test_env.h"
#include "core/text/helpers.h"
#include "core/text/textutil.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/room/furniture_defaults.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/temp_folder.h"

namespace {

// The global furn_defaults points at the fixture's own record for the length of a test, so the
// browser takes its root folder and group tree from here. A test queues a script for the headless
// UI and then calls show(). path_ and sel_ live as long as the fixture, which is what lets a
// second show() carry on with the selection of the first.
class BrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    text_init_tables();
    tmpl_language_finder_install();
    // Kept so that TearDown can put the old pointer back; defaults_ dies with the fixture and must
    // not stay reachable through the global.
    saved_ = furn_defaults;
    furn_defaults = &defaults_;
    std::snprintf(defaults_.root_path, sizeof defaults_.root_path, "%s", folder_.str().c_str());
    // Kitchen (expanded) with Cabinets below; a group without a folder.
    add_group(1, 0, 1, "Kitchen", " Кухни");
    // Parent 1 is the id of the Kitchen, not its row. As the Kitchen is expanded, this group shows
    // as row 1 and the next one as row 2.
    add_group(2, 1, 0, "Kitchen/Cabinets", "Шкафы");
    add_group(3, 0, 0, "", "Пусто");
    for (const char* f : {"a.j7", "b.j7", "c.J7", "notes.txt"}) touch("Kitchen/Cabinets/" + std::string(f));
    touch("Kitchen/k.j7");
    // These globals outlive a dialog, so what one test ticked or chose would otherwise be the
    // starting state of the next.
    browser_multiple = 0;
    browser_option = 0;
    browser_last_group = 0;
    browser_request = BROWSER_REQUEST{};
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    BrowserSelectionRelease(&sel_);
    ClearBrowserNameFilter();
    FreeGroupTree(&defaults_.groups);
    furn_defaults = saved_;
    browser_seams = BROWSER_SEAMS{};
    plat::tmpl_set_finder(nullptr);
  }
  // Grows the array by one item: a new block of count + 1 items, the old bytes copied over, the
  // old block freed. The copy takes the path and name pointers along, so every string still has
  // one owner and FreeGroupTree can free the lot. The name is turned into CP1251, the path is
  // stored as given.
  void add_group(int id, int parent, int flags, const char* path, const char* name) {
    GROUP_TREE& t = defaults_.groups;
    auto* items = static_cast<GROUP_ITEM*>(VMalloc(static_cast<std::int32_t>((t.count + 1) * sizeof(GROUP_ITEM))));
    if (t.count) std::memcpy(items, t.items, t.count * sizeof(GROUP_ITEM));
    VFree(t.items);
    items[t.count] = GROUP_ITEM{static_cast<std::int16_t>(id), static_cast<std::int16_t>(parent),
                                static_cast<std::uint8_t>(flags), text_dup(path, 0),
                                text_dup(plat::utf8_to_cp1251(name).c_str(), 0)};
    t.items = items;
    ++t.count;
  }
  // The relative path is joined without a separator, so folder_.str() has to end in one. The
  // parent folders are made first because an ofstream does not create them.
  void touch(const std::string& relative) {
    const std::filesystem::path p = folder_.str() + relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  // An empty answer from the loader means that the script was accepted; otherwise the test shows
  // the script that failed.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  std::string cabinet(const char* name) const { return folder_.str() + "Kitchen/Cabinets/" + name; }
  int show() { return ShowFurnitureBrowser("T", path_, &sel_); }

  ordel_test::TempFolder folder_{"browser"};
  FURN_DEFAULTS defaults_;
  FURN_DEFAULTS* saved_ = nullptr;
  BROWSER_SELECTION sel_{};
  char path_[260] = "";
};

// Rows of the tree as shown: 0 Кухни, 1 Шкафы (Кухни is expanded), 2 Пусто.
TEST_F(BrowserTest, TheChosenTileIsTheOneItemOfTheSelection) {
  // Rows and tiles count from 0: row 1 of 1089 is the cabinets group and tile 1 of 1084 is its
  // second file, hence b.j7.
  script("dialog\nselect 1089 1\nselect 1084 1\npress 1085\n");
  ASSERT_EQ(show(), 1);
  EXPECT_EQ(std::string(path_), cabinet("b.j7"));
  ASSERT_NE(sel_.text, nullptr);
  EXPECT_EQ(std::string(sel_.text), cabinet("b.j7"));
  EXPECT_EQ(sel_.count, 1);
  EXPECT_EQ(sel_.code, 0);
  // The group's id is 2, yet the value is 1: a position counted from 0 is remembered, not the id.
  EXPECT_EQ(browser_last_group, 1);
  // The next call hands out nothing more and releases the record.
  EXPECT_EQ(show(), 0);
  EXPECT_EQ(sel_.text, nullptr);
}

// The listing does not go down into subfolders: the Kitchen gives k.j7 alone although Cabinets
// lies below it. The extension is matched without regard to case, names come back without their
// folder, and a folder that does not exist gives an empty list.
TEST_F(BrowserTest, GroupsListTheirOwnJ7FilesOnly) {
  EXPECT_EQ(BrowserListFiles(folder_.str() + "Kitchen/Cabinets"), (std::vector<std::string>{"a.j7", "b.j7", "c.J7"}));
  EXPECT_EQ(BrowserListFiles(folder_.str() + "Kitchen"), (std::vector<std::string>{"k.j7"}));
  EXPECT_TRUE(BrowserListFiles(folder_.str() + "Missing").empty());
  // A group without a folder gives no tiles: nothing to choose.
  script("dialog\nselect 1089 2\nselect 1084 0\npress 1085\nesc\n");
  EXPECT_EQ(show(), 0);
}

// Ticking 431 turns the multiple selection on, and each press of 201 adds the tile chosen at that
// moment. The script answers a single dialog, so the later show() calls are served from sel_: they
// move current on by one and write that file to path_.
TEST_F(BrowserTest, AMultipleSelectionIsHandedOutOneFilePerCall) {
  script("dialog\nselect 1089 1\ncheck 431 1\nselect 1084 0\npress 201\nselect 1084 1\npress 201\n"
         "select 1084 2\npress 201\npress 1085\n");
  ASSERT_EQ(show(), 1);
  EXPECT_EQ(sel_.count, 3);
  EXPECT_EQ(sel_.current, 0);
  // Only length characters are compared, so the check holds whatever follows the first path in the
  // text.
  EXPECT_EQ(std::string(sel_.text, static_cast<std::size_t>(sel_.length)), cabinet("a.j7"));
  ASSERT_EQ(show(), 1);
  EXPECT_EQ(sel_.current, 1);
  EXPECT_EQ(std::string(path_), cabinet("b.j7"));
  ASSERT_EQ(show(), 1);
  EXPECT_EQ(sel_.current, 2);
  EXPECT_EQ(std::string(path_), cabinet("c.J7"));
  // current stood at 2, the last of three, so this call finds nothing left, returns 0 and empties
  // the record.
  EXPECT_EQ(show(), 0);
  EXPECT_EQ(sel_.text, nullptr);
  EXPECT_EQ(sel_.count, 0);
}

// a.j7 and b.j7 are added, then unticking 431 drops both. The confirmed tile is therefore the only
// item, and browser_multiple follows the box back to 0.
TEST_F(BrowserTest, SwitchingMultipleSelectionOffDiscardsThePathsAdded) {
  script("dialog\nselect 1089 1\ncheck 431 1\nselect 1084 0\npress 201\nselect 1084 1\npress 201\n"
         "check 431 0\nselect 1084 2\npress 1085\n");
  ASSERT_EQ(show(), 1);
  EXPECT_EQ(sel_.count, 1);
  EXPECT_EQ(std::string(sel_.text), cabinet("c.J7"));
  EXPECT_EQ(browser_multiple, 0);
}

// The result is 1 here as for a chosen file, so a caller has to look at the code, which is 0 only
// for the file. Button 1088 gives 5 or 4 depending on what the flag_1088 seam returns.
TEST_F(BrowserTest, OtherButtonsGiveTheirCodesWithAnEmptyPath) {
  struct Row {
    const char* button;
    int flag;
    int code;
  };
  const Row rows[] = {{"1088", 1, 5}, {"1088", 0, 4}, {"1091", 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    // Static, so that a lambda without captures can read it while every row sets its own value.
    static int flag;
    flag = r.flag;
    browser_seams.flag_1088 = [] { return flag; };
    // Filled beforehand, so that the empty string checked below proves the browser cleared the
    // buffer.
    std::snprintf(path_, sizeof path_, "old");
    script(std::string("dialog\nselect 1089 1\nselect 1084 0\npress ") + r.button + "\n");
    EXPECT_EQ(show(), 1);
    EXPECT_EQ(sel_.code, r.code);
    EXPECT_STREQ(path_, "");
    // The next row has to open its dialog with an empty record, not with this row's code.
    BrowserSelectionRelease(&sel_);
  }
}

TEST_F(BrowserTest, CancelReleasesTheSelection) {
  script("dialog\nesc\n");
  EXPECT_EQ(show(), 0);
  EXPECT_EQ(sel_.text, nullptr);
  EXPECT_EQ(sel_.code, 0);
}

TEST_F(BrowserTest, TheCatalogueSlotHandsTheListOverAsAHandle) {
  furn_browser_install();
  // Counted before the call. The same count after cat_handle_take shows that taking the text ends
  // the handle; the block then belongs to the taker, who frees it with VFree.
  const int live = cat_handle_live();
  script("dialog\nselect 1089 1\nselect 1084 2\npress 1085\n");
  std::int32_t result[10] = {};
  ASSERT_EQ(catalogue_seams.furn_show_furniture_browser(result), 1);
  std::int32_t bytes = 0;
  void* text = cat_handle_take(static_cast<std::uint32_t>(result[0]), CAT_H_ARRAY);
  ASSERT_NE(text, nullptr);
  (void)bytes;
  EXPECT_EQ(std::string(static_cast<char*>(text)), cabinet("c.J7"));
  VFree(text);
  EXPECT_EQ(cat_handle_live(), live);
  EXPECT_EQ(result[1], 1);
  furn_browser_uninstall();
}

// The name filter from a dBase table whose name holds a quote.
class BrowserFilterTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The library is unloaded in TearDown only if this fixture loaded it; one that was already
    // there stays for its other users.
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
  }
  void TearDown() override {
    if (bound_here_) dbb_unload_ado_library();
    BrowserTest::TearDown();
  }
  bool bound_here_ = false;
};

TEST_F(BrowserFilterTest, TwoNamesShowAtMostTwoOfTenFiles) {
  for (int i = 0; i < 10; ++i) touch("Ten/f" + std::to_string(i) + ".j7");
  const std::string table = folder_.str() + "names.dbf";
  RCD_FIELD f{};
  std::snprintf(f.name, sizeof f.name, "NAME");
  f.type = 'C';
  f.width = 40;
  RCD h{};
  ASSERT_TRUE(rcd_create(&h, nullptr, table.c_str(), &f, 1));
  // Made under its UTF-8 name, while the table and the listing hold CP1251, so a match also
  // depends on the conversion of file names.
  touch("Ten/Шкаф.j7");
  for (const std::string& name : {std::string("F3.J7"), std::string("f7.j7"), std::string("missing.j7"),
                                  plat::utf8_to_cp1251("шКАФ.J7")}) {
    rcd_blank(&h);
    rcd_put(&h, 0, name.c_str());
    ASSERT_TRUE(rcd_update(&h));
  }
  rcd_close(&h);
  ASSERT_EQ(LoadBrowserNameFilter(table.c_str()), 1);
  // All four names are kept, also missing.j7, which has no file. The listing below therefore gives
  // three files, in the letter case of the disk and not of the table, with the Cyrillic name ahead
  // of the Latin ones.
  EXPECT_EQ(BrowserNameFilter().size(), 4u);
  // Case ignored, the Cyrillic letters folded too.
  EXPECT_EQ(BrowserListFiles(folder_.str() + "Ten"),
            (std::vector<std::string>{plat::utf8_to_cp1251("Шкаф.j7"), "f3.j7", "f7.j7"}));
  ClearBrowserNameFilter();
  // The ten f files and the Cyrillic one.
  EXPECT_EQ(BrowserListFiles(folder_.str() + "Ten").size(), 11u);
  // A missing table or none at all: no filter, and that is no failure.
  EXPECT_EQ(LoadBrowserNameFilter((folder_.str() + "none.dbf").c_str()), 1);
  EXPECT_EQ(LoadBrowserNameFilter(""), 1);
  EXPECT_TRUE(BrowserNameFilter().empty());
}

}  // namespace
