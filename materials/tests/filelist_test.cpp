/*
 * Takes the material manager's list of files through loading and saving, against a registry file
 * and a program folder inside a temporary folder. Loading goes to the load hook if one is set,
 * else to the stored MatFile entries, else to a default library. Saving does nothing unless
 * list_changed is set; it then offers the paths to the store hook and writes them to the registry
 * if the hook answers 0. The fixture creates the manager anew for each test and clears the shared
 * hooks, paths and globals afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/text/textutil.h"
#include "core/app/seams.h"
#include "frame/seams.h"
#include "furniture/room/room_seams.h"
#include "geom/model/o_seams.h"
#include "materials/layer.h"
#include "materials/manager/manager.h"
#include "materials/tests/library_files.h"
#include "platform/files/paths.h"
#include "platform/image/picture.h"
#include "platform/settings/registry.h"
#include "render/ops/render_hooks.h"
#include "testing/temp_folder.h"

namespace {

std::vector<std::string> g_stored;
int g_store_answer = 0;

// Takes list as an array of count C strings and copies them, so the test can compare them after
// the call. The answer decides who stores the list: 1 means the hook did, 0 leaves it to the
// registry.
int store_hook(int count, void* list) {
  const auto* paths = static_cast<const char* const*>(list);
  g_stored.assign(paths, paths + count);
  return g_store_answer;
}
// Answers 1, which claims the list as loaded, so the registry's MatFile entries are not read.
int load_hook(void*) { return 1; }

class FileListTest : public ::testing::Test {
 protected:
  // The registry file and the program folder are redirected before the manager exists, so no test
  // reads or writes the user's own settings.
  void SetUp() override {
    text_init_tables();
    plat::registry().set_file(dir_.str() + "registry.reg");
    std::filesystem::create_directories(program_);
    plat::set_program_folder(program_.string() + "/");
    MatLibCreate();
    m_ = matlib_manager();
  }
  // The hooks, the paths and the two globals outlive the fixture object; left set, they would leak
  // into the next test.
  void TearDown() override {
    MatLibDestroy();
    hook_set(HOOK_MATERIAL_FILES_LOAD, static_cast<int (*)(void*)>(nullptr));
    hook_set(HOOK_MATERIAL_FILES_STORE, static_cast<int (*)(int, void*)>(nullptr));
    plat::set_program_folder("");
    plat::registry().set_file("");
    g_stored.clear();
    g_store_answer = 0;
  }
  // Reads entry n of the stored list, counted from 1; a missing entry gives an empty string.
  std::string value(int n) {
    char text[261] = {};
    reg_read_text(("MatFile" + std::to_string(n)).c_str(), nullptr, text, "");
    return text;
  }
  // Writes a library with one material and no pictures, and returns the path of its ".iml", the
  // file a list entry names.
  std::string library(const std::string& folder, const char* name) {
    Library lib;
    lib.materials = {{"[Oak] Дуб", 0}};
    matlib_test::write_library(folder, name, lib);
    return folder + name + ".iml";
  }
  std::string picture(const char* name) {
    plat::Picture p;
    p.create(2, 2, 24);
    p.clear(0);
    p.save(dir_.str() + name, plat::PictureFormat::Bmp);
    return dir_.str() + name;
  }
  using Library = matlib_test::Library;
  ordel_test::TempFolder dir_{"matlib_filelist"};
  // Built from dir_, so it has to stay declared after it: members are initialised in the order of
  // declaration.
  std::filesystem::path program_ = dir_.path() / "program";
  MatLibManager* m_ = nullptr;
};

TEST_F(FileListTest, NoListAndNoDefaultLibraryStoresCountZero) {
  m_->LoadFileList();
  // The default of -1 tells a count stored as 0 from a count never written.
  EXPECT_EQ(reg_read_int("MatFilesCount", -1), 0);
  EXPECT_EQ(m_->files_loaded, 0);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kLb, false), 0);
  EXPECT_EQ(m_->store_library_items, 0);  // library items by name unless asked
}

TEST_F(FileListTest, TheDefaultLibraryStartsTheList) {
  // The registry's default first; else the program folder's first "*.iml", any case.
  library(program_.string() + "/", "b");
  // "A" is written after "b" and still found first, so the choice goes by name and not by the
  // order of writing.
  library(program_.string() + "/", "A");
  std::string found;
  ASSERT_EQ(MatLibDefaultLibraryPath(&found), 1);
  EXPECT_EQ(found, program_.string() + "/A.iml");
  const std::string chosen = library(dir_.str(), "chosen");
  reg_write_string("DefTexvault", chosen.c_str());
  m_->LoadFileList();
  EXPECT_EQ(reg_read_int("MatFilesCount", -1), 1);
  EXPECT_EQ(value(1), chosen);
  // The folder is named after the file with the dot turned into an underscore: chosen.iml becomes
  // chosen_iml.
  EXPECT_NE(m_->FindLibraryFolder("chosen_iml"), 0);
  EXPECT_EQ(m_->list_changed, 0);
}

TEST_F(FileListTest, TheStoredListLoadsAndIsWrittenBackWhenItChanged) {
  const std::string lib = library(dir_.str(), "oak"), pic = picture("wall.bmp");
  reg_write_int("MatFilesCount", 4);
  reg_write_string("MatFile1", pic.c_str());
  reg_write_string("MatFile2", "");  // an empty entry is passed over
  reg_write_string("MatFile3", lib.c_str());
  reg_write_string("MatFile4", (dir_.str() + "gone.iml").c_str());  // errors are not reported
  m_->LoadFileList();
  // Three of the four entries count: the empty one is skipped, while gone.iml counts as tried
  // although it could not be loaded.
  EXPECT_EQ(m_->files_loaded, 3);
  EXPECT_NE(m_->FindLibraryFolder("oak_iml"), 0);
  EXPECT_NE(m_->KeptFolder(MatLibManager::kAtTx, false), 0);
  EXPECT_EQ(m_->list_changed, 0);

  m_->SaveFileList();  // unchanged: nothing written
  EXPECT_EQ(reg_read_int("MatFilesCount", -1), 4);

  // Libraries first, then the linked pictures, in tree order.
  const std::string second = picture("floor.bmp");
  ASSERT_NE(MatLibLoadFile(second.c_str(), nullptr), 0);
  m_->SaveFileList();
  // The list is rebuilt from what is in the tree, so the empty entry and gone.iml drop out: one
  // library and two pictures remain.
  EXPECT_EQ(reg_read_int("MatFilesCount", -1), 3);
  EXPECT_EQ(value(1), lib);
  EXPECT_EQ(value(2), pic);
  EXPECT_EQ(value(3), second);
  EXPECT_EQ(m_->list_changed, 0);
}

// The switch that keeps library items with scene data is the registry's even
// when the module takes the list.
TEST_F(FileListTest, TheModuleHooksTakeTheListOver) {
  reg_write_int("MatSaveLibData", 1);
  reg_write_int("MatFilesCount", 1);
  reg_write_string("MatFile1", library(dir_.str(), "oak").c_str());
  hook_set(HOOK_MATERIAL_FILES_LOAD, &load_hook);
  hook_set(HOOK_MATERIAL_FILES_STORE, &store_hook);
  // Set beforehand, so that the 0 expected below shows that loading through the hook clears the
  // flag too.
  m_->list_changed = 1;
  m_->LoadFileList();
  EXPECT_EQ(m_->files_loaded, 0);
  EXPECT_EQ(m_->list_changed, 0);
  EXPECT_EQ(m_->store_library_items, 1);

  const std::string pic = picture("wall.bmp");
  ASSERT_NE(MatLibLoadFile(pic.c_str(), nullptr), 0);
  g_store_answer = 1;
  m_->SaveFileList();
  EXPECT_EQ(g_stored, std::vector<std::string>{pic});
  EXPECT_EQ(reg_read_int("MatFilesCount", -1), 1);  // the hook stored it
  // A hook that stores nothing leaves it to the registry.
  ASSERT_NE(MatLibLoadFile(picture("b.bmp").c_str(), nullptr), 0);
  g_store_answer = 0;
  m_->SaveFileList();
  // The hook was handed both pictures before it declined; the registry then takes the same two.
  EXPECT_EQ(g_stored.size(), 2u);
  EXPECT_EQ(reg_read_int("MatFilesCount", -1), 2);
}

TEST_F(FileListTest, TheLayerFillsTheFramesSlots) {
  materials_layer_init();
  ASSERT_NE(frame_seams.matlib.load_file_list, nullptr);
  ASSERT_NE(frame_seams.matlib.save_state, nullptr);
  reg_write_int("MatFilesCount", 1);
  reg_write_string("MatFile1", library(dir_.str(), "oak").c_str());
  frame_seams.matlib.load_file_list();
  EXPECT_NE(m_->FindLibraryFolder("oak_iml"), 0);
  // Deleting the only library marks the list as changed; without that, save_state would leave the
  // stored count at 1.
  m_->DeleteRequested(m_->FindLibraryFolder("oak_iml"));
  frame_seams.matlib.save_state();
  EXPECT_EQ(reg_read_int("MatFilesCount", -1), 0);
  // The slots are globals filled by materials_layer_init. They are emptied here so that nothing
  // later calls into a manager that TearDown has destroyed.
  frame_seams.matlib = MATLIB_SEAMS{};
  app_seams.mat_lib_find_look_by_name = nullptr;
  model_seams.matlib_resolve_look_id = nullptr;
  room_seams.mat_lib_manager_add = nullptr;
  render_hooks.matlib_forget_textures = nullptr;
  material_library_seams.library_table = nullptr;
}

}  // namespace
