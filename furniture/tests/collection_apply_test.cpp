// The collection apply dialogs through their entry points on the headless
// template host, answered by answer scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/dialogs/collection_run_dlg.h"
#include "furniture/model/collection_entry.h"
#include "furniture/tests/collection_fixture.h"
#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"

namespace {

// Fixture for the apply dialogs. A test fills the tables, loads an answer script and calls the
// entry point, which takes its answers from that script; the outcome is then read from the record
// and the settings. The options are emptied before and after a test, so a remembered folder cannot
// pass from one test to the next.
class CollectionApplyTest : public furn_test::CollectionDb {
 protected:
  void SetUp() override {
    CollectionDb::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it is tested here before
    // more is set up on top of it.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
  }
  void TearDown() override {
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    CollectionDb::TearDown();
  }
  // The loader returns an empty text when it accepts the script. A failed ASSERT leaves just this
  // helper, with the test marked as failed.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  static std::string setting(const char* key) {
    std::string value;
    opt_get_string(&value, key, "<none>");
    return value;
  }
  // A cutting item with its parameter rows.
  void cutting(int who, int id, const std::string& path, const std::string& title, const std::string& name, int kind) {
    // The path row and the parameter rows belong together through the same who and id, so both
    // calls must get the same pair.
    row("CutCollection", id, path, who);
    CUT_RECORD r;
    r.Title = title;
    r.Name = name;
    r.Kind = kind;
    // The id is stored as a parameter too, so a test can tell from Values[0] which row was loaded.
    r.Values[0] = id;
    ASSERT_EQ(CCollectionRecords::SaveCutting(r, who, id), 1);
  }
  // Desktops: a folder with a subfolder and two cuttings; wall panels: one cutting.
  void collections() {
    // A path ending in '|' is a folder, one without it an item. Who is 0 for the desktops and 2
    // for the wall panels.
    row("CutCollection", 1, "Столы|", 0);
    row("CutCollection", 2, "Столы|Узкие|", 0);
    // Seventy characters, more than the 63 that come back from the dialog.
    cutting(0, 3, "Столы|Фаска", "Фаска", std::string(70, 'f'), 1);
    cutting(0, 4, "Столы|Без имени", "Без имени", "", 6);
    row("CutCollection", 5, "Панели|", 2);
    cutting(2, 6, "Панели|Срез", "Срез", "P", 5);
  }

  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(CollectionApplyTest, APickedCuttingComesBackWithItsNameCutAndTheFolderRemembered) {
  collections();
  // The dialog opens at the remembered folder, so entry 0 of list 777 is already "Фаска" without a
  // step in the tree.
  opt_set_text("CuttingCollection.DesktopRun", "Столы|");
  CUT_RECORD r;
  r.Name = "before";
  script("dialog\nselect 777 0\npress 1\n");
  ASSERT_EQ(RunCuttingCollectionApply(&r, 0), 1);
  EXPECT_EQ(r.Title, "Фаска");
  EXPECT_EQ(r.Name, std::string(63, 'f'));
  EXPECT_EQ(r.Kind, 1);
  EXPECT_EQ(r.Values[0], 3);
  EXPECT_EQ(setting("CuttingCollection.DesktopRun"), "Столы|");
  // A double click takes the picture at once; an empty name comes back empty.
  script("dialog\ndblclick 777 1\n");
  ASSERT_EQ(RunCuttingCollectionApply(&r, 0), 1);
  EXPECT_EQ(r.Title, "Без имени");
  EXPECT_EQ(r.Name, "");
  EXPECT_EQ(r.Kind, 6);
}

TEST_F(CollectionApplyTest, NothingPickedLeavesTheRecordAndTheSettingAsTheyWere) {
  collections();
  opt_set_text("CuttingCollection.DesktopRun", "Столы|");
  struct Case {
    const char* steps;
  } cases[] = {
      {"select 701 0\npress 1\n"},     // the collection node holds only a folder: OK stays disabled
      {"select 777 1\nesc\n"},         // picked, then cancelled
      {"select 777 1\nselect 701 0\n"},  // another folder empties the pick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    CUT_RECORD r;
    // A marker value: it shows below that a run without a result does not write to the record.
    r.Name = "before";
    script(std::string("dialog\n") + c.steps);
    EXPECT_EQ(RunCuttingCollectionApply(&r, 0), 0);
    EXPECT_EQ(r.Name, "before");
    EXPECT_EQ(setting("CuttingCollection.DesktopRun"), "Столы|");
  }
}

// Types 7 and 2 both lead to the wall panels, -1 to the desktops.
TEST_F(CollectionApplyTest, TheTypeChoosesTheCollectionAndItsKey) {
  collections();
  struct Case {
    int type;
    const char* key;
    const char* title;
    const char* folder;
  } cases[] = {
      {7, "CuttingCollection.WallPanelRun", "Срез", "Панели|"},
      {2, "CuttingCollection.WallPanelRun", "Срез", "Панели|"},
      {-1, "CuttingCollection.DesktopRun", "Фаска", "Столы|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Types 7 and 2 share a key, so without this the folder left by the first case could satisfy
    // the check of the second.
    opt_clear();
    CUT_RECORD r;
    // With no folder remembered, the script must first go to tree entry 1, the first folder below
    // the collection node. It ends without a press, and the pick is still expected to be taken.
    script("dialog\nselect 701 1\nselect 777 0\n");
    EXPECT_EQ(RunCuttingCollectionApply(&r, c.type), 1);
    EXPECT_EQ(r.Title, c.title);
    EXPECT_EQ(setting(c.key), c.folder);
  }
}

TEST_F(CollectionApplyTest, TheTreeMenuOpensTheFoldersBelow) {
  collections();
  // Gives the subfolder an item, so there is something to pick once it is reached.
  cutting(0, 7, "Столы|Узкие|Уз", "Уз", "u", 2);
  CUT_RECORD r;
  // Entry 0 is the collection node and entry 1 "Столы|". Menu item 1001 opens the folders below,
  // after which entry 2 is "Столы|Узкие|" and list 777 shows its one cutting.
  script("dialog\nselect 701 1\nclick 701 right\nmenu 1001\nselect 701 2\nselect 777 0\npress 1\n");
  ASSERT_EQ(RunCuttingCollectionApply(&r, 0), 1);
  EXPECT_EQ(r.Title, "Уз");
  EXPECT_EQ(setting("CuttingCollection.DesktopRun"), "Столы|Узкие|");
}

TEST_F(CollectionApplyTest, AnIncutIsPickedFromItsCollection) {
  row("IncutCollection", 1, "Пазы|", CC_WHO_INCUTS);
  row("IncutCollection", 2, "Пазы|Паз", CC_WHO_INCUTS);
  row("IncutCollection", 3, "Чужой|", 0);
  INCUT_RECORD stored;
  stored.Title = "Паз";
  stored.Shape = 3;
  stored.Params[0] = 12;
  // Saved under id 2, the id of the row "Пазы|Паз"; row 1 is the folder and has no parameters.
  ASSERT_EQ(CCollectionRecords::SaveIncut(stored, CC_WHO_INCUTS, 2), 1);
  opt_set_text("IncutCollection.NameRun", "Пазы|");
  INCUT_RECORD r;
  // Incuts are listed in control 778, cuttings in 777.
  script("dialog\nselect 778 0\npress 1\n");
  ASSERT_EQ(RunIncutCollectionApply(&r), 1);
  EXPECT_EQ(r.Title, "Паз");
  EXPECT_EQ(r.Shape, 3);
  EXPECT_EQ(r.Params[0], 12);
  EXPECT_EQ(setting("IncutCollection.NameRun"), "Пазы|");
}

// A cell whose picture the library does not hold keeps the ground of bitmap 8503: its grey frame, white inside.
TEST_F(CollectionApplyTest, ACellWithoutItsPictureShowsThePlainGround) {
  const plat::StripPicture cell = CollectionCellPicture("нет такой");
  ASSERT_EQ(cell.width, 104);
  ASSERT_EQ(cell.height, 88);
  ASSERT_EQ(cell.pixels.size(), std::size_t(104 * 88));
  // The pixels lie row by row, 104 to a row, so these are the four corners: 0, 103, 9048 and 9151.
  // The mask drops the top byte and leaves the colour.
  for (int at : {0, 103, 87 * 104, 87 * 104 + 103}) EXPECT_EQ(cell.pixels[std::size_t(at)] & 0xFFFFFFu, 0xA0A0A0u) << at;
  // Row 44, column 52: the middle of the cell.
  EXPECT_EQ(cell.pixels[std::size_t(44 * 104 + 52)] & 0xFFFFFFu, 0xFFFFFFu);
}

// The apply dialog keeps its place and size under its section; a larger size kept is shown again.
TEST_F(CollectionApplyTest, TheDialogKeepsItsPlaceAndSize) {
  collections();
  const auto size = [](const std::string& text) {
    int v[6] = {};
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return std::string("?");
    return std::to_string(v[4] - v[2]) + "x" + std::to_string(v[5] - v[3]);
  };
  CUT_RECORD r;
  // Even a cancelled dialog writes its place.
  script("dialog\nesc\n");
  EXPECT_EQ(RunCuttingCollectionApply(&r, 0), 0);
  EXPECT_EQ(size(setting("Collection.CuttingRun")), "560x400");  // the template's
  opt_set_text("Collection.CuttingRun", "0,1,10,20,710,520");
  script("dialog\nesc\n");
  EXPECT_EQ(RunCuttingCollectionApply(&r, 0), 0);
  EXPECT_EQ(size(setting("Collection.CuttingRun")), "700x500");
  // This place is 100x100, so it must come back raised to 560x400.
  opt_set_text("Collection.CuttingRun", "0,1,10,20,110,120");  // never below the template's size
  script("dialog\nesc\n");
  EXPECT_EQ(RunCuttingCollectionApply(&r, 0), 0);
  EXPECT_EQ(size(setting("Collection.CuttingRun")), "560x400");
}

TEST_F(CollectionApplyTest, AMissingTableIsReportedAndNoDialogRuns) {
  // The lambda below captures nothing and can reach the list only because it is static; it is
  // cleared in case the test runs more than once in a process.
  static std::vector<std::string> lines;
  lines.clear();
  const std::int32_t muted = msg_state.msg_mute;
  // Unmuted for the run so that the message gets as far as the hook.
  msg_state.msg_mute = 0;
  msg_seams.msg_window_add_line = [](const char* text, int) { lines.push_back(text); };
  ASSERT_EQ(db_execute(furn_options_db(), "DROP TABLE CutCollectionNum", {}), 1);
  CUT_RECORD r;
  script("dialog\nselect 777 0\npress 1\n");
  EXPECT_EQ(RunCuttingCollectionApply(&r, 0), 0);
  // The other collection's tables are still there. This call comes before the line count, so it
  // also shows that a complete set adds no message.
  EXPECT_EQ(CollectionTablesPresent(CC_TEXT_INCUTS), 1);
  // The hook and the mute are put back before the count is asserted, since a failing ASSERT would
  // leave the test at once.
  msg_seams.msg_window_add_line = nullptr;
  msg_state.msg_mute = muted;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("CutCollectionNum"), std::string::npos) << lines[0];
}

}  // namespace
