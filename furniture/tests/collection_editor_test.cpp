// The cutting collection editor through its entry point on the headless
// template host, answered by answer scripts: the context menu by a right
// click and `menu`, labels by `treeedit`; the tables read back through the
// SQLite C API once the entry point has committed or rolled back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/filelib/compound.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "furniture/dialogs/collection_make_dlg.h"
#include "furniture/model/collection_entry.h"
#include "furniture/tests/collection_fixture.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "platform/ui/tree_pics.h"
#include "render/pictures/pictures.h"
#include "testing/headless_boxes.h"
#include "testing/tmpl_spy_host.h"
#include "ui/dialogs/pic_library_choice.h"

namespace {

using Rows = std::vector<std::string>;

// Fixture for the editor. A test puts rows into the tables, loads a script and calls the entry
// point, which returns 1 after OK and 0 after a cancel; then the tables and settings are compared.
// The program folder is reset afterwards because some tests point it into the fixture's own
// folder.
class CollectionEditorTest : public furn_test::CollectionDb {
 protected:
  void SetUp() override {
    CollectionDb::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
  }
  void TearDown() override {
    opt_clear();
    plat::set_program_folder("");
    plat::tmpl_set_finder(nullptr);
    CollectionDb::TearDown();
  }
  static void script(const std::string& text) {
    // The test's texts are Windows-1251; a script is UTF-8.
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(text)).empty()) << text;
  }
  static std::string setting(const char* key) {
    std::string value;
    opt_get_string(&value, key, "<none>");
    return value;
  }
  // Writes the path row and its parameters under one who and id. Title and picture may be empty,
  // which makes an item the folder check counts as faulty.
  void cutting(int who, int id, const std::string& path, const char* title, const char* name, const char* picture) {
    row("CutCollection", id, path, who);
    CUT_RECORD r;
    r.Title = title;
    r.Name = name;
    r.Picture = picture;
    ASSERT_EQ(CCollectionRecords::SaveCutting(r, who, id), 1);
  }
  // Everything the editor may change, row for row.
  Rows tables() {
    // The fixed order makes two snapshots comparable as plain lists, whatever order the rows were
    // written in.
    Rows all = rows("SELECT Id, Path, Who FROM CutCollection ORDER BY Who, Id");
    for (const char* t : {"CutCollectionNum", "CutCollectionStr"}) {
      const Rows r = rows(std::string("SELECT Key1, Key2, ParCode, ParValue FROM ") + t + " ORDER BY Key1, Key2, ParCode");
      all.insert(all.end(), r.begin(), r.end());
    }
    return all;
  }

  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(CollectionEditorTest, MadeNamedAndFilledCuttingsAreCommittedOnOk) {
  opt_set_int("CuttingCollection.Type", 5);  // held at the last type
  // The order matters: the cutting is renamed while its folder still has its provisional name, and
  // the folder after it, so the folder's new name must also reach the path of the cutting below.
  script(
      "dialog\n"
      "click 701 right\nmenu 1012\n"  // a new folder under the collection node
      "select 701 1\n"
      "click 701 right\nmenu 1013\n"  // a new cutting in it
      "select 701 2\n"
      "set 105 Фаска\nset 107 Ф1\nselect 231 1\nset 101 2.5\nset 102 1e-3\n"
      "treeedit 701 2 Край\n"
      "treeedit 701 1 Столы\n"
      "press 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  // The folder was made first and has id 1, the cutting id 2. Both lie under who 2, the type that
  // the stored 5 was held to.
  EXPECT_EQ(paths("CutCollection", 2), Rows({"1;Столы|", "2;Столы|Край"}));
  // Code 4 holds the choice in 231, codes 5 and 6 the numbers from fields 101 and 102; 1e-3 is
  // read as a number and comes back as 0.001. Fields not filled in are stored as 0.0.
  EXPECT_EQ(rows("SELECT ParCode, ParValue FROM CutCollectionNum WHERE Key1 = 2 AND Key2 = 2 ORDER BY ParCode"),
            Rows({"4;1.0", "5;2.5", "6;0.001", "7;0.0", "8;0.0"}));
  // Codes 0 and 2 are the texts of fields 105 and 107.
  EXPECT_EQ(rows("SELECT ParValue FROM CutCollectionStr WHERE Key1 = 2 AND Key2 = 2 AND ParCode IN (0, 2) ORDER BY ParCode"),
            Rows({"Фаска", "Ф1"}));
  EXPECT_EQ(opt_get_int("CuttingCollection.Type", -1), 2);
  EXPECT_EQ(setting("CuttingCollection.WallPanel"), "Столы|");  // the folder was edited last
  EXPECT_TRUE(boxes_.shown().empty());
}

// The tree's pictures ("Tree16c24"): the collection node and folders the
// folder picture, cuttings the item picture, also after the tree is built anew.
TEST_F(CollectionEditorTest, TheTreeShowsFolderAndItemPictures) {
  ordel_test::TmplSpyHost spy;
  std::vector<std::string> seen;
  // The tree is read when the OK command arrives, while the dialog and its items still exist.
  spy.seen = [&seen](plat::TmplDialog& d, unsigned message, std::uintptr_t w) {
    if (message != plat::WM_COMMAND || plat::lo_word(w) != plat::IDOK) return;
    seen.push_back("count " + std::to_string(plat::tmpl_tree_picture_count(d, 701)));
    // Item handles are counted from 1 until one has no data, which ends the loop.
    for (int item = 1; d.tree_data(701, item); ++item) {
      int normal = 0, selected = 0;
      plat::tmpl_tree_item_pictures(d, 701, item, &normal, &selected);
      seen.push_back(std::to_string(normal) + "/" + std::to_string(selected));
    }
  };
  script("dialog\nclick 701 right\nmenu 1012\nselect 701 1\nclick 701 right\nmenu 1013\npress 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  // Two pictures in the list, then normal/selected for the collection node, the new folder and the
  // new cutting.
  EXPECT_EQ(seen, (std::vector<std::string>{"count 2", "0/0", "0/0", "1/1"}));
}

TEST_F(CollectionEditorTest, TheRememberedTypeIsHeldToTheThreeTypes) {
  // Stored value and the type used: 5 is lowered to 2, -1 raised to 0, and 1 stays.
  for (const auto& [stored, used] : {std::pair{5, 2}, std::pair{-1, 0}, std::pair{1, 1}}) {
    SCOPED_TRACE(stored);
    opt_set_int("CuttingCollection.Type", stored);
    script("dialog\npress 1\n");
    ASSERT_EQ(RunCuttingCollection(), 1);
    // The default -9 is none of the expected types, so a missing key fails as well.
    EXPECT_EQ(opt_get_int("CuttingCollection.Type", -9), used);
  }
}

TEST_F(CollectionEditorTest, CancelLeavesEveryTableAsItWas) {
  row("CutCollection", 1, "A|", 0);
  cutting(0, 2, "A|x", "t", "n", "");
  cutting(0, 3, "A|y", "t", "n", "");
  row("CutCollection", 4, "B|", 0);
  // Taken before the script runs, to be compared with the state after the rollback.
  const Rows before = tables();
  opt_set_text("CuttingCollection.Desktop", "A|x");
  // The entries are A| 1, x 2, y 3 and B| 4. Deleting y and then adding a cutting under A| leaves
  // the count the same, so B| is still entry 4 when it is deleted.
  script(
      "dialog\n"
      "set 105 changed\n"
      "select 701 3\n"  // leaving x saves it
      "treeedit 701 3 renamed\n"
      "click 701 right\nmenu 1014\n"  // y deleted
      "select 701 1\n"
      "click 701 right\nmenu 1013\n"
      "select 701 4\n"  // B
      "click 701 right\nmenu 1014\n"
      "esc\n");
  ASSERT_EQ(RunCuttingCollection(), 0);
  // The script saved, renamed, added and deleted, so equality here means that all of these were
  // undone.
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(setting("CuttingCollection.Desktop"), "A|x");
  // The type is not written on a cancel either: the key stays absent.
  EXPECT_EQ(setting("CuttingCollection.Type"), "<none>");
}

TEST_F(CollectionEditorTest, EnteredNamesAreRepairedAndReportedInOneBox) {
  row("CutCollection", 1, "A|", 0);
  row("CutCollection", 2, "A|b", 0);
  row("CutCollection", 3, "Long|", 0);
  row("CutCollection", 4, "Long|i", 0);
  struct Case {
    const char* steps;
    const char* path;    // the row's path afterwards
    std::size_t lines;   // of the one warning box (0: none)
  } cases[] = {
      {"treeedit 701 2 \"  c|d  \"\n", "A|c_d", 2},
      {"treeedit 701 2 \n", "A|b", 0},      // empty: the old name stays
      {"treeedit 701 2 esc\n", "A|b", 0},   // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    opt_clear();
    opt_set_text("CuttingCollection.Desktop", "A|");
    // Forgets the boxes of the previous case, so the count below belongs to this one.
    boxes_.ui().reset_record();
    script(std::string("dialog\nselect 701 1\nclick 701 right\nmenu 1005\n") + c.steps + "press 1\n");
    ASSERT_EQ(RunCuttingCollection(), 1);
    // Index 1 is the row with id 2. In the first case the outer blanks are dropped and '|' becomes
    // '_', as it would otherwise split the name into a folder and an item.
    EXPECT_EQ(paths("CutCollection", 0)[1], std::string("2;") + c.path);
    ASSERT_EQ(boxes_.count(), c.lines ? 1u : 0u);
    if (c.lines) {
      const std::string text = boxes_.last_text();
      // One line break means two lines: both repairs of the name are told in the same box.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    // Back for the next case.
    ASSERT_EQ(db_execute(furn_options_db(), "UPDATE CutCollection SET Path = 'A|b' WHERE Id = 2", {}), 1);
  }
  // A name that would make the path longer than 255 characters is cut to fit.
  opt_set_text("CuttingCollection.Desktop", "Long|i");
  // A| is not opened here and its child is not counted, so entry 3 is "Long|i".
  script("dialog\ntreeedit 701 3 " + std::string(300, 'n') + "\npress 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  // "Long|" takes 5 of the 255 characters, which leaves 250 of the 300 entered.
  EXPECT_EQ(paths("CutCollection", 0)[3], "4;Long|" + std::string(250, 'n'));
}

TEST_F(CollectionEditorTest, DeletingTakesTheRowsAndTheParametersBelow) {
  row("CutCollection", 1, "A|", 0);
  cutting(0, 2, "A|x", "t", "n", "");
  row("CutCollection", 3, "A|S|", 0);
  cutting(0, 4, "A|S|y", "t", "n", "");
  // An item at the top level, outside any folder.
  cutting(0, 5, "z", "t", "n", "");
  opt_set_text("CuttingCollection.Desktop", "z");
  // The dialog opens on z, so the first delete takes it. Entry 1 is then A|, and deleting it must
  // take x, the subfolder S and y along.
  script("dialog\nclick 701 right\nmenu 1014\nselect 701 1\nclick 701 right\nmenu 1014\npress 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  EXPECT_EQ(paths("CutCollection", 0), Rows());
  // Counted over the whole table, so parameters left behind by a deleted row would show.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM CutCollectionNum"), Rows({"0"}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM CutCollectionStr"), Rows({"0"}));
}

TEST_F(CollectionEditorTest, CheckingAFolderSelectsTheFirstFaultyItemAndCountsTheFaults) {
  const std::string folder = folder_.str() + "program/";
  std::filesystem::create_directories(folder);
  // Set before the library is created, because the library lies in the program folder.
  plat::set_program_folder(folder);
  {
    // The block ends the library object's life before the editor runs.
    CCompoundLibVrt lib;
    ASSERT_EQ(lib.Create(CCollectionRecords::PictureLibrary().c_str(), "", "*.*", '|'), 1);
    ASSERT_EQ(lib.AddFile("a", 1), 1);
    ASSERT_EQ(lib.Write("BM..", 4), 1);
    ASSERT_EQ(lib.Close(), 1);
  }
  row("CutCollection", 1, "F|", 0);
  // Complete: title, name and a picture that the library holds. The next two lack a title, the
  // last one a picture.
  cutting(0, 2, "F|good", "t", "n", "a");
  cutting(0, 3, "F|first", "", "n", "a");
  cutting(0, 4, "F|second", "", "n", "a");
  cutting(0, 5, "F|nopicture", "t", "n", "");
  opt_set_text("CuttingCollection.Desktop", "F|");
  script("dialog\nclick 701 right\nmenu 1010\npress 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  char expected[256];
  // The counts 2, 0 and 1 stand for two items without a title, none for the middle count and one
  // without a picture. The format comes from the text resource, so the expected text is not tied
  // to one language.
  std::snprintf(expected, sizeof expected, txt_res_field(29353, 0), 2, 0, 1);
  EXPECT_EQ(boxes_.last_text(), expected);
  // The check moved the selection from the folder to the first faulty item, and OK remembered it.
  EXPECT_EQ(setting("CuttingCollection.Desktop"), "F|first");
}

// Button 201 runs the picture-library chooser the module installs over the
// program folder's library; the chosen item becomes the cutting's picture.
TEST_F(CollectionEditorTest, ThePictureIsChosenFromTheLibrary) {
  // The seams are global, so they are kept here and put back at the end. Emptying them makes the
  // next check show that the install call itself sets the chooser.
  const COLLECTION_DIALOG_SEAMS kept = collection_dialog_seams;
  collection_dialog_seams = {};
  collections_install();
  EXPECT_EQ(collection_dialog_seams.choose_picture, &pic_choose_from_library);
  pictures_install();
  const std::string folder = folder_.str() + "program/";
  std::filesystem::create_directories(folder);
  plat::set_program_folder(folder);
  {
    plat::RasterSurface square(16, 16);
    const std::string png = plat::png_bytes(square).value_or("");
    CCompoundLibVrt lib;
    ASSERT_EQ(lib.Create(CCollectionRecords::PictureLibrary().c_str(), "", "*.*", '|'), 1);
    ASSERT_EQ(lib.AddFolder("Edges", 1), 1);
    // Two entries with the same bytes: only the stored path can tell which one was chosen.
    for (const char* item : {"Edges|a.png", "Edges|b.png"}) {
      ASSERT_EQ(lib.AddFile(item, 1), 1);
      // Writes into the entry just added, so each AddFile must be followed by its own Write.
      ASSERT_EQ(lib.Write(png.data(), static_cast<std::int32_t>(png.size())), 1);
    }
    ASSERT_EQ(lib.Close(), 1);
  }
  cutting(0, 1, "x", "t", "n", "");
  opt_set_text("CuttingCollection.Desktop", "x");
  // Button 201 opens a second dialog inside the first, hence the second "dialog" line. The first
  // "press 1" closes the chooser, the second the editor.
  script("dialog\npress 201\ndialog\nselect 777 1\npress 1\npress 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  // The picture is stored with its folder inside the library, not as a bare file name.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM CutCollectionStr WHERE Key2 = 1 AND ParValue = 'Edges|b.png'"), Rows({"1"}));
  collection_dialog_seams = kept;
}

TEST_F(CollectionEditorTest, SwitchingTheTypeSavesTheShownCuttingAndRemembersBothPaths) {
  cutting(0, 1, "x", "t", "n", "");
  cutting(1, 2, "y", "t", "n", "");
  opt_set_text("CuttingCollection.Desktop", "x");
  opt_set_text("CuttingCollection.Cornice", "y");
  // Menu item 1002 changes to type 1 with no save step before it, so "saved" can reach the table
  // only if the switch itself stores the shown cutting. The note then goes to y.
  script("dialog\nset 105 saved\nclick 701 right\nmenu 1002\nset 106 note\npress 1\n");
  ASSERT_EQ(RunCuttingCollection(), 1);
  EXPECT_EQ(opt_get_int("CuttingCollection.Type", -1), 1);
  // Codes 0 and 1 for x, then for y: x has its new title and an empty note, y its old title and
  // the new note.
  EXPECT_EQ(rows("SELECT Key1, Key2, ParValue FROM CutCollectionStr WHERE ParCode IN (0, 1) ORDER BY Key1, ParCode"),
            Rows({"0;1;saved", "0;1;", "1;2;t", "1;2;note"}));
  EXPECT_EQ(setting("CuttingCollection.Desktop"), "x");
  EXPECT_EQ(setting("CuttingCollection.Cornice"), "y");
}

}  // namespace
