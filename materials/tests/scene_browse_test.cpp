// The browse command through the organiser's scene file browser, headless:
// the browser opens where the remembered path lies and hands the chosen
// scene file back; cancelled, the command ends as a cancelled prompt does.
#include "materials/scene_browse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/modelling/object_service_commands.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/textutil.h"
#include "materials/organiser/browse_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_info.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/sel_by_name.h"

namespace {

class SceneBrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    scene_file_seams_install();
    matorg_seams = {};
    browse_dialog_install();
    scene_browse_uninstall();
    const char* home = std::getenv("HOME");
    home_ = home ? home : "";
    setenv("HOME", dir_.path().c_str(), 1);
    std::filesystem::create_directory(dir_.path() / "plans");
    for (const char* name : {"plans/a.j7", "b.j7"}) scene(name);
  }
  void TearDown() override {
    scene_browse_uninstall();
    matorg_seams = {};
    browse_folder[0] = '\0';
    setenv("HOME", home_.c_str(), 1);
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  void scene(const char* name) {
    SCENE_INFO* info = scene_info_new();
    scene_info_set_title(info, name);
    std::ofstream(dir_.path() / name, std::ios::binary)
        << file_bytes::written([&](BFS* s) { return scene_write_header(s, info); });
    vfree_if_set(info);
  }
  std::string at(const char* name) const { return plat::utf8_to_cp1251((dir_.path() / name).string()); }
  void script(const char* steps) {
    ASSERT_TRUE(boxes_.ui().load_answer_script(std::string("dialog\n") + steps).empty());
  }

  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder dir_{"scene_browse"};
  std::string home_;
};

TEST_F(SceneBrowseTest, TheBrowseCommandRunsTheSceneBrowser) {
  // The remembered path is a scene of the plans folder.
  std::snprintf(browse_folder, sizeof browse_folder, "%s", at("plans/a.j7").c_str());
  EXPECT_EQ(cmd_browse(), 0);  // unconnected: not available
  scene_browse_install();
  script("press 2\n");
  EXPECT_EQ(cmd_browse(), 2);
  EXPECT_EQ(std::string(browse_folder), at("plans/a.j7"));

  // Chosen: the browser opened in the plans folder, not the home one.
  char path[sizeof browse_folder];
  std::snprintf(path, sizeof path, "%s", browse_folder);
  script("press 202\n");
  EXPECT_EQ(browse_seams.library_browse(path), 3);
  EXPECT_EQ(std::string(path), at("plans/a.j7"));
  std::snprintf(path, sizeof path, "%s", at("plans").c_str());
  script("press 201\n");
  EXPECT_EQ(browse_seams.library_browse(path), 2);
  EXPECT_EQ(std::string(path), at("plans/a.j7"));
  // Cancelled: the path stays.
  script("press 2\n");
  EXPECT_EQ(browse_seams.library_browse(path), 0);
  EXPECT_EQ(std::string(path), at("plans/a.j7"));
}

}  // namespace
