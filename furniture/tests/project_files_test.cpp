// The project file set's services in a module folder of the test: paths in
// the root folder and their length limit, CR LF lines, "CUSTOM.J7" read back,
// a module report found in the root folder.
#include "furniture/elements/project_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scene/file/scene_body.h"
#include "commands/tests/modelling/modelling_env.h"
#include "core/files/bfs.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "geom/model/o_slots.h"
#include "input/select/sel_list.h"
#include "platform/files/paths.h"
#include "furniture/tests/proto_fixture.h"

namespace {

std::string g_module;

class ProjectFilesTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    g_module = folder_.str() + "module/";
    std::filesystem::create_directories(g_module);
    catalogue_seams.module_path = [] { return g_module.c_str(); };
    slot_set_save_scene([](const char* path, int mode, std::int32_t* count, void*, void* a, void* b) {
      return scene_save(path, mode, count, nullptr, static_cast<const MAT4*>(a), static_cast<const MAT4*>(b));
    });
  }
  void TearDown() override {
    slot_set_save_scene(nullptr);
    catalogue_seams.module_path = nullptr;
    while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
    obj_destroy_list(&scene_state.scene_objects);
    ModellingTest::TearDown();
  }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ProjectFilesTest, ModulePathsStopAt259Characters) {
  char path[MODULE_PATH_SIZE] = "x";
  ASSERT_EQ(MakeModulePath(path, "CUSTOM.J7"), 1);
  EXPECT_EQ(std::string(path), g_module + "CUSTOM.J7");
  const std::size_t room = 259 - g_module.size();
  struct Case {
    std::size_t length;
    int made;
  };
  for (const Case c : {Case{room, 1}, Case{room + 1, 0}, Case{room + 300, 0}}) {
    std::strcpy(path, "x");
    EXPECT_EQ(MakeModulePath(path, std::string(c.length, 'n').c_str()), c.made) << c.length;
    EXPECT_EQ(std::strlen(path), c.made ? 259u : 0u);
  }
  catalogue_seams.module_path = nullptr;  // no module folder and an unnamed scene: no root
  EXPECT_EQ(MakeModulePath(path, "CUSTOM.J7"), 0);
}

TEST_F(ProjectFilesTest, LinesEndWithCrLfEvenWhenEmpty) {
  const std::string file = folder_.str() + "lines.txt";
  BFS s{};
  ASSERT_TRUE(bfs_open_replace(&s, file.c_str()));
  for (const char* text : {"", "Шкаф 1", ""}) EXPECT_EQ(WriteLineCRLF(text, &s), 1);
  ASSERT_TRUE(bfs_close(&s));
  EXPECT_EQ(slurp(file), "\r\nШкаф 1\r\n\r\n");
}

TEST_F(ProjectFilesTest, TheCustomSceneHoldsEveryObjectOrTheSelection) {
  type({"box 0,0,0 100,200,0 300", "box 500,0,0 600,100,0 100"});
  ASSERT_EQ(scene_count(), 2);
  for (const int all : {1, 0}) {
    if (!all) sel_add(scene_state.scene_objects.first, 1);
    char path[MODULE_PATH_SIZE] = "";
    ASSERT_EQ(WriteCustomScene(path, all), 1);
    EXPECT_EQ(std::string(path), g_module + "CUSTOM.J7");
    // The file opens as a scene whose stored extents are those of what was saved.
    SCENE_EXTENT_POINT lo{}, hi{};
    ASSERT_TRUE(proto_test::scene_file_extents(path, &lo, &hi));
    EXPECT_NEAR(hi.x - lo.x, all ? 600 : 100, 1e-6);
  }
}

// A report of the root folder (a project's own) comes first, then the one
// installed beside the program; neither gives 0 and an empty path.
TEST_F(ProjectFilesTest, ModuleReportsFromTheRootFolderThenTheProgramFolder) {
  const std::string program = folder_.str() + "program/";
  std::filesystem::create_directories(program);
  plat::set_program_folder(program);
  std::ofstream(program + "Ordel.exd") << "installed";
  std::ofstream(program + "ORDELC.EXD") << "installed";
  std::ofstream(g_module + "Ordel.exd") << "own";
  struct Case {
    const char* name;
    std::string path;
  };
  for (const Case& c : {Case{"Ordel.exd", g_module + "Ordel.exd"}, Case{"ORDELC.EXD", program + "ORDELC.EXD"},
                        Case{"ORDELS.EXD", ""}, Case{"", ""}}) {
    char path[MODULE_PATH_SIZE] = "x";
    EXPECT_EQ(ModuleReportPath(path, c.name), c.path.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(std::string(path), c.path) << c.name;
  }
  plat::set_program_folder("");
}

TEST_F(ProjectFilesTest, AModuleReportMissingFromTheRootFolderIsQuiet) {
  plat::set_program_folder(folder_.str());  // no installed one either
  shown();
  const std::string out = folder_.str() + "CUSTOM.dbf";
  EXPECT_EQ(RunModuleReport(out.c_str(), "Ordel.exd", 1), 0);
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(std::filesystem::exists(out));
  plat::set_program_folder("");
}

}  // namespace
