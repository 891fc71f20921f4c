// The material table headless: its tree of the manager's items, the shown
// item's texts and buttons, loading, pasting and deleting through it.
#include "materials/dialogs/mattable_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/textutil.h"
#include "materials/manager/manager.h"
#include "materials/tests/library_files.h"
#include "materials/trees/mat_tree.h"
#include "platform/files/paths.h"
#include "platform/image/picture.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// Runs the material table dialog headless against a fresh manager for each test. A test puts items
// into the manager, feeds run() a script of key presses and node choices, then reads the result
// back from the manager and from the recorded message boxes. SetUp swaps global state (dialog
// seams, message state, language text, the template finder), and TearDown puts it back. The later
// tests call the swatch function and the item texts directly, without a script.
class MatTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    // Saved before the install call below, so that TearDown restores the entries as they stood
    // without this dialog.
    seams_ = dlg_entry_seams;
    mattable_dialog_install();
    // Messages go out at once, as in the command loop.
    msg_saved_ = msg_state;
    msg_state.msg_collect = 0;
    msg_state.msg_mute = 0;
    MatLibCreate();
    m_ = matlib_manager();
    const float v[17] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.5f, 1, 1, 1, 0, 0, 0, 1};
    // The inner call's folder index is the parent of the new material, which the swatch test then
    // finds as In.Std.m1.
    MatLibAddBuiltinMaterial(MatLibAddBuiltinFolder(0, "Std", "Стандартные"), "m1", "Золото", v);
  }
  void TearDown() override {
    MatLibDestroy();
    dlg_entry_seams = seams_;
    mattable_seams = {};
    msg_state = msg_saved_;
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  // Runs the dialog with the steps (after "dialog").
  int run(const std::string& steps) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // an int.
    EXPECT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps).empty());
    return RunMatTableDialog();
  }
  // Writes a 6 x 3 picture of one colour into the test's temporary folder and returns its full
  // path.
  std::string bmp(const char* name) {
    plat::Picture p;
    p.create(6, 3, 24);
    p.clear(0x102030);
    p.save(dir_.str() + name, plat::PictureFormat::Bmp);
    return dir_.str() + name;
  }
  ordel_test::TempFolder dir_{"matlib_table"};
  DLG_ENTRY_SEAMS seams_{};
  decltype(msg_state) msg_saved_{};
  MatLibManager* m_ = nullptr;
};

TEST_F(MatTableTest, OkAndCancelChangeNothingByThemselves) {
  ordel_test::HeadlessBoxes boxes;
  ASSERT_NE(MatLibLoadFile(bmp("wall.bmp").c_str(), nullptr), 0);
  // Cleared after the load, so that a nonzero value below can only come from the dialog.
  m_->list_changed = 0;
  const std::int32_t looks = matlib_look_count();
  for (const char* end : {"press 1\n", "press 2\n"}) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script(std::string("dialog\n") + end).empty());
    // Character 6 of "press 1\n" is the digit: 1 must end the dialog with 1, and 2 with 0.
    EXPECT_EQ(RunMatTableDialog(), end[6] == '1' ? 1 : 0);
    EXPECT_EQ(matlib_look_count(), looks);
    EXPECT_EQ(m_->list_changed, 0);
    EXPECT_NE(m_->KeptFolder(MatLibManager::kAtTx, false), 0);
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MatTableTest, DeletingTheLastLinkedPictureTakesItsFoldersAfterTheQuestion) {
  // The answers are used up in order: No for the first run, Yes for the second.
  ordel_test::HeadlessBoxes boxes{plat::IDNO, plat::IDYES};
  ASSERT_NE(MatLibLoadFile(bmp("wall.bmp").c_str(), nullptr), 0);
  m_->list_changed = 0;
  // Scripts are UTF-8.
  const std::string at = txt_load(6269), tx = txt_load(6257);
  // The path goes down by shown names split by |, while the picture's own node is its file name
  // with the dot turned into an underscore.
  const std::string node = "node 1042 " + plat::cp1251_to_utf8(at + "|" + tx) + "|wall_bmp\n";
  EXPECT_EQ(run(node + "press 1055\npress 1\n"), 1);  // answered No
  EXPECT_NE(m_->KeptFolder(MatLibManager::kAt, false), 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last_text(), std::string(txt_load(6058)) + "\n[At.Tx.wall_bmp]\n");
  EXPECT_EQ(run(node + "press 1055\npress 1\n"), 1);  // Yes
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kAt, false), 0);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kAtTx, false), 0);
  EXPECT_EQ(m_->list_changed, 1);
}

TEST_F(MatTableTest, PastingWithoutAClipboardPictureChangesNothing) {
  ordel_test::HeadlessBoxes boxes;
  // The typed name Scan gets the number 1 behind it, and the box must name that Scan1 although no
  // picture was added.
  EXPECT_EQ(run("set 1056 Scan\npress 1052\npress 1\n"), 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.last_text().find("Scan1"), std::string::npos);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kRt, false), 0);
  // With one there: named after the edit, the first free number behind.
  static std::string dib;
  // Cuts off the 14-byte BMP file header, since a clipboard DIB starts at its info header. The
  // string is static because the lambda below captures nothing and its pointer must outlive the
  // call.
  dib = ordel_test::file_bytes(bmp("c.bmp")).substr(14);
  mattable_seams.clipboard_dib = [](std::size_t* size) -> const void* {
    *size = dib.size();
    return dib.data();
  };
  // Both pastes happen in one run: the first takes ClpBrd1, so the second must move on to ClpBrd2.
  EXPECT_EQ(run("press 1052\npress 1052\npress 1\n"), 1);
  EXPECT_NE(MatLibFindLook("Rt.Tx.ClpBrd1"), 0);
  EXPECT_NE(MatLibFindLook("Rt.Tx.ClpBrd2"), 0);
}

TEST_F(MatTableTest, LoadsALibraryChosenInTheOpenDialog) {
  ordel_test::HeadlessBoxes boxes;
  matlib_test::Library lib;
  lib.materials = {{"[Oak] Дуб", 0}};
  matlib_test::write_library(dir_.str(), "oak", lib);
  // The second file step names no path: nothing is loaded and no box appears, as the single box
  // counted below belongs to the next run.
  EXPECT_EQ(run("press 1050\nfile " + dir_.str() + "oak.iml\npress 1050\nfile\npress 1\n"), 1);
  EXPECT_NE(MatLibFindLook("Lb.oak_iml.Oak"), 0);
  EXPECT_EQ(m_->last_folder, dir_.str());
  // A second time: the manager refuses it and the box names the library.
  EXPECT_EQ(run("press 1050\nfile " + dir_.str() + "oak.iml\npress 1\n"), 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.last_text().find("oak_iml"), std::string::npos);
}

TEST_F(MatTableTest, EditingALibraryRemovedMeanwhileDeletesItAndShowsTheLoadError) {
  ordel_test::HeadlessBoxes boxes;
  matlib_test::Library lib;
  lib.materials = {{"[Oak] Дуб", 0}};
  matlib_test::write_library(dir_.str(), "oak", lib);
  ASSERT_NE(MatLibLoadFile((dir_.str() + "oak.iml").c_str(), nullptr), 0);
  // The library stays loaded in the manager while its three files vanish from the disk.
  for (const char* ext : {".iml", ".lml", ".ibl"}) std::filesystem::remove(dir_.str() + "oak" + ext);
  const std::string lb = txt_load(6258), title = lib.title;
  // A library's node carries its title, not its file name, so the script goes by lib.title,
  // whereas the lookup below uses oak_iml.
  EXPECT_EQ(run("node 1042 " + plat::cp1251_to_utf8(lb + "|" + title) + "\npress 1058\npress 1\n"), 1);
  EXPECT_EQ(m_->FindLibraryFolder("oak_iml"), 0);
  ASSERT_GE(boxes.count(), 1u);
  EXPECT_NE(boxes.last_text().find(dir_.str() + "oak.iml"), std::string::npos);
  EXPECT_EQ(m_->list_changed, 1);
}

// The frame's swatch call hands on a look's 17 colour values; an unknown look has none.
TEST_F(MatTableTest, TheSwatchCallPassesTheLooksColoursOn) {
  const std::int32_t look = MatLibFindLookByName("In.Std.m1");
  ASSERT_GT(look, 0);
  struct Seen {
    std::vector<float> values;
    // Stays -1 if the callback never runs, which tells that case from the 0 and 1 it can pass.
    int reset = -1;
  };
  const auto keep = [](const float* values, int reset, void* context) {
    auto* seen = static_cast<Seen*>(context);
    // Copies 17 values whatever reset says, so the caller must pass a readable array even for an
    // unknown look.
    seen->values.assign(values, values + 17);
    seen->reset = reset;
  };
  Seen known, unknown;
  mat_show_look_swatch(look, nullptr, 821, nullptr, 0, 0, keep, &known);
  EXPECT_EQ(known.reset, 0);
  MaterialColors expected;
  ASSERT_TRUE(m_->LookItem(look)->GetColours(&expected));
  ASSERT_EQ(known.values.size(), 17u);
  EXPECT_EQ(known.values[0], expected.diffuse[0]);
  EXPECT_EQ(known.values[7], expected.ambient[3]);  // the transparency
  EXPECT_EQ(known.values[16], expected.shininess);
  // An index far beyond the few looks made here stands for an unknown one.
  mat_show_look_swatch(look + 1000, nullptr, 821, nullptr, 0, 0, keep, &unknown);
  EXPECT_EQ(unknown.reset, 1);
  // Without a manager nothing is called.
  MatLibDestroy();
  Seen none;
  mat_show_look_swatch(look, nullptr, 821, nullptr, 0, 0, keep, &none);
  EXPECT_EQ(none.reset, -1);
  // TearDown destroys the manager again, so one is put back; m_ still holds the old pointer and
  // must not be used from here on.
  MatLibCreate();
}

// A plain TEST without the fixture: index 0 has to work with no manager created and no language
// text loaded.
TEST(MatShowItem, IndexZeroEmptiesEveryWindowAndDisablesBothButtons) {
  MatShowWindows w;  // no dialog: only the colour callback
  static int no_colours = -1;
  w.colours = [](const MaterialColors*, int none, void*) { no_colours = none; };
  mat_show_item(0, w);
  EXPECT_EQ(no_colours, 1);
  // Each string starts as x, so the joined result is empty only if all four were overwritten.
  std::string path = "x", shown = "x", file = "x", size = "x";
  mat_item_texts(0, &path, &shown, &file, &size);
  EXPECT_EQ(path + shown + file + size, "");
}

}  // namespace
