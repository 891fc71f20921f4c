// The compound library work dialog and the prepared ware picker on Qt
// widgets: answered by the same script steps as headless, and grabbed while
// they are up to match the expected pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "core/filelib/compound.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/tests/frame_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "render/pictures/pictures.h"
#include "scene/file/scene_info.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/compound_work.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/pic_library_choice.h"
#include "ui/dialogs/prepared_ware.h"

namespace {

class LibraryDialogsQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    scene_file_seams_install();
    pictures_install();
    saved_ = dlg_entry_seams;
    compound_work_install();
    prepared_ware_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    dlg_entry_seams = saved_;
    scene_file_seams_remove();
    filetype_registry_clear();
    plat::tmpl_set_finder(nullptr);
    plat::tmpl_set_picture_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  static std::string mismatch(const std::string& written, const char* expected) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + expected), ordel_test::file_bytes(written));
  }
  DLG_ENTRY_SEAMS saved_{};
  const ordel_test::TempFolder folder_{"library_dialogs"};
};

// A library of two folders and three items, one a picture; opened by a name
// relative to the folder it lies in, so the root's label is the same on every run.
TEST_F(LibraryDialogsQt, TheCompoundLibraryShowsItsTreeWithPicturesAndThePreview) {
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  {
    CCompoundLibVrt lib;
    ASSERT_TRUE(lib.Create("lib.jcf", "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("A", 1));
    ASSERT_TRUE(lib.AddFile("A|b.txt", 1));
    ASSERT_EQ(lib.Write("bee", 3), 1);
    ASSERT_TRUE(lib.AddFolder("A|C", 1));
    plat::RasterSurface square(24, 24, 0x00FFFFFF);
    square.fill_rect({4, 4, 20, 20}, 0x000000C0);
    const std::string png = plat::png_bytes(square).value_or("");
    ASSERT_TRUE(lib.AddFile("red.png", 1));
    ASSERT_EQ(lib.Write(png.data(), static_cast<std::int32_t>(png.size())), 1);
    ASSERT_TRUE(lib.AddFile("top.bin", 1));
    ASSERT_EQ(lib.Write("12345", 5), 1);
    ASSERT_TRUE(lib.Close());
  }
  // Rows: 0 root, 1 A, 2 C, 3 b.txt, 4 red.png, 5 top.bin. top.bin is
  // copied into C (Ctrl), then red.png chosen and previewed.
  const std::string path = folder_.str() + "compound.png";
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\ntreedrag 701 5 2 ctrl\nselect 701 5\ngrab " + path + "\npress 1\n")
                  .empty());
  char name[260] = "lib.jcf", data[260] = {};
  std::int32_t flags = 0;
  const int result = RunCompoundWorkDialog(nullptr, name, data, &flags);
  std::filesystem::current_path(kept);
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(data, "red.png");
  EXPECT_EQ(mismatch(path, "compound.png"), "");
}

// Without the Help button OK and Cancel stand centred, on Qt as headless.
TEST_F(LibraryDialogsQt, WithoutHelpOkAndCancelStandCentred) {
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  {
    CCompoundLibVrt lib;
    ASSERT_TRUE(lib.Create("lib.jcf", "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("A", 1));
    ASSERT_TRUE(lib.Close());
  }
  const REG_SETTINGS settings = reg_settings;
  reg_settings.reg_work_no_help_button = 1;
  const std::string path = folder_.str() + "compound_no_help.png";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + path + "\npress 2\n").empty());
  char name[260] = "lib.jcf", data[260] = {};
  std::int32_t flags = 0;
  const int result = RunCompoundWorkDialog(nullptr, name, data, &flags);
  reg_settings = settings;
  std::filesystem::current_path(kept);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(mismatch(path, "compound_no_help.png"), "");
}

// The picture-library chooser: two pictures of a folder and one at the top,
// the second preselected by its name.
TEST_F(LibraryDialogsQt, ThePictureChooserShowsTheLibrarysPictures) {
  const std::string library = folder_.str() + "pics.lib";
  {
    CCompoundLibVrt lib;
    ASSERT_TRUE(lib.Create(library.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("A", 1));
    const std::pair<const char*, std::uint32_t> items[] = {
        {"A|red.png", 0x000000C0}, {"A|green.png", 0x0000A000}, {"blue.png", 0x00C00000}};
    for (const auto& [item, colour] : items) {
      plat::RasterSurface square(32, 32);
      square.fill_rect({6, 6, 26, 26}, colour);
      const std::string png = plat::png_bytes(square).value_or("");
      ASSERT_TRUE(lib.AddFile(item, 1));
      ASSERT_EQ(lib.Write(png.data(), static_cast<std::int32_t>(png.size())), 1);
    }
    ASSERT_TRUE(lib.Close());
  }
  const std::string path = folder_.str() + "pic_library.png";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + path + "\npress 1\n").empty());
  std::string name = "a|GREEN.png";
  EXPECT_EQ(pic_choose_from_library("Картинка подрезки", library.c_str(), name, 3), 1);
  EXPECT_EQ(name, "A|green.png");
  EXPECT_EQ(mismatch(path, "pic_library.png"), "");
}

PREPARED_WARE_LIST g_qt_wares;

std::string qt_ware_header(const char* title) {
  SCENE_INFO* info = scene_info_new();
  scene_info_set_title(info, title);
  const std::string bytes = file_bytes::written([&](BFS* s) { return scene_write_header(s, info); });
  vfree_if_set(info);
  return bytes;
}

// A folder named relative to the current one, so its label is the same on every run.
TEST_F(LibraryDialogsQt, ThePreparedWarePickerShowsTheFoldersWares) {
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  std::filesystem::create_directory("wares");
  for (const auto& [file, title] : {std::pair{"a.j7", ""}, std::pair{"b.j7", "Шкаф"}, std::pair{"c.j7", "Стол"}})
    std::ofstream(std::string("wares/") + file, std::ios::binary) << qt_ware_header(title);
  g_qt_wares.names = {"Кухни"};
  g_qt_wares.paths = {"wares"};
  g_qt_wares.current = 0;
  dlg_entry_seams.prepared_ware_list = [](PREPARED_WARE_LIST* out) { return *out = g_qt_wares, 1; };
  dlg_entry_seams.prepared_ware_set_current = [](int) {};
  const std::string path = folder_.str() + "wares.png";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nselect 777 1\ngrab " + path + "\npress 1\n").empty());
  char out[256] = "";
  const int result = RunPreparedWarePicker(out);
  std::filesystem::current_path(kept);
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(out, "wares/b.j7");
  EXPECT_EQ(mismatch(path, "wares.png"), "");
}

}  // namespace
