// The production export over a scene of furniture elements, in a module
// folder of the test, the neighbours' steps taken by stand-ins.
#include "furniture/model/artexport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/tmpl_lookup.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/elements/project_links.h"
#include "furniture/elements/project_views.h"
#include "furniture/elements/seams.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "furniture/tests/modeldb_fixture.h"

namespace {

std::string art_test_root;
std::vector<MODEL_EXPORT_VIEW> art_test_views;
std::vector<std::string> art_test_calls;

class ArtExportTest : public furn_test::ModelDbScene {
 protected:
  void SetUp() override {
    ModelDbScene::SetUp();
    if (HasFatalFailure()) return;
    art_test_root = folder_.str() + "module/";
    std::filesystem::create_directories(art_test_root);
    catalogue_seams.module_path = [] { return art_test_root.c_str(); };
    art_test_views.clear();
    art_test_calls.clear();
    FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
    // Each report writes its output naming itself.
    x.run_report = [](const char* output, const char* report) {
      art_test_calls.push_back(std::string("report ") + report);
      std::ofstream(output) << report;
      return 1;
    };
    x.views = [] { return &art_test_views; };
    x.ask_views = [](std::vector<MODEL_EXPORT_VIEW>*) { return 3; };
    x.write_view_pictures = [](const std::vector<MODEL_EXPORT_VIEW>& views, const char*) {
      for (const MODEL_EXPORT_VIEW& v : views)
        if (v.ticked && v.macro.empty()) art_test_calls.push_back("picture " + v.name);
      return 1;
    };
    x.run_view_macro = [](const char* path, const std::vector<std::int32_t>& objects) {
      art_test_calls.push_back("macro " + std::filesystem::path(path).filename().string() + " " +
                               std::to_string(objects.size()));
      return 3;
    };
    x.write_view_picture = [](const char*, int number) {
      art_test_calls.push_back("picture " + std::to_string(number));
      return 1;
    };
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    project_views = ProjectViewList{};
    furn_elem_seams.views = FURN_ELEM_VIEW_SEAMS{};
    catalogue_seams.module_path = nullptr;
    ModelDbScene::TearDown();
  }
  static void put(const char* name) { std::ofstream(art_test_root + name) << "definition"; }
  static bool has(const char* name) { return std::filesystem::exists(art_test_root + name); }
  static std::string read(const char* name) {
    std::ifstream in(art_test_root + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ArtExportTest, WritesTheSetAndItsMarker) {
  element(nullptr, "100000");
  put("Ordel.exd");
  put("ZIROVO.EXD");
  put("ORDELC.EXD");
  put("ORDELR.EXD");  // no "ORDELS.EXD"
  ASSERT_EQ(ArtExport(), 3);
  EXPECT_EQ(art_test_calls, (std::vector<std::string>{"report Ordel.exd", "report ZIROVO.EXD", "report ORDELC.EXD",
                                                       "report ORDELR.EXD"}));
  EXPECT_FALSE(has("CUSTOM.dbf"));
  EXPECT_EQ(read("CUSTOM.dst"), "Ordel.exd");  // moved
  EXPECT_TRUE(has("CUSTOM.dsk"));
  EXPECT_TRUE(has("CUSTOM.dsc"));
  EXPECT_FALSE(has("CUSTOM.dss"));
  EXPECT_TRUE(has("CUSTOM.dsr"));
  for (const char* table : {"BOutTbl.dbf", "LOutTbl.dbf", "BendTbl.dbf", "NewCustom.MDB"}) EXPECT_TRUE(has(table)) << table;
  EXPECT_EQ(read("CUSTOM.EXM"), "-1\r\n");
  EXPECT_EQ(read("ORDEL.MPR"), art_test_root + "CUSTOM\r\n");
}

// A writer that had nothing to write (an empty prototype list) leaves no
// file, and no message says it was written.
TEST_F(ArtExportTest, OnlyAFileWrittenIsSaidWritten) {
  element(nullptr, "100000");
  put("Ordel.exd");
  furn_model_seams.exports.write_proto_list_file = [](const char*) { return 1; };
  static std::vector<std::string> said;
  said.clear();
  const auto kept = msg_seams.msg_window_add_line;
  msg_seams.msg_window_add_line = [](const char* line, int) { said.push_back(line); };
  const int exported = ArtExport();
  msg_seams.msg_window_add_line = kept;
  ASSERT_EQ(exported, 3);
  EXPECT_FALSE(has("CUSTOM.dns"));
  int dns = 0, tables = 0;
  for (const std::string& l : said) {
    dns += l.find("CUSTOM.dns") != std::string::npos;
    tables += l.find("BOutTbl.dbf") != std::string::npos;
  }
  EXPECT_EQ(dns, 0);
  EXPECT_EQ(tables, 1);
}

TEST_F(ArtExportTest, RefusedWithoutTheUnitTableReport) {
  element(nullptr, "100000");
  // No unit table report, in the root folder nor installed beside the
  // program: nothing written, an old marker gone.
  plat::set_program_folder(art_test_root);
  put("ORDEL.MPR");
  EXPECT_EQ(ArtExport(), 0);
  plat::set_program_folder("");
  EXPECT_FALSE(has("ORDEL.MPR"));
  EXPECT_FALSE(has("BOutTbl.dbf"));
  EXPECT_FALSE(has("NewCustom.MDB"));
  EXPECT_TRUE(art_test_calls.empty());

  put("Ordel.exd");
  // A unit table report that fails aborts before the tables.
  furn_model_seams.exports.run_report = [](const char*, const char*) { return 0; };
  EXPECT_EQ(ArtExport(), 0);
  EXPECT_FALSE(has("BOutTbl.dbf"));

  // A cancelled view choice.
  art_test_views.push_back(MODEL_EXPORT_VIEW{"A", "", {}, 1, 7});
  furn_model_seams.exports.ask_views = [](std::vector<MODEL_EXPORT_VIEW>*) { return 2; };
  EXPECT_EQ(ArtExport(), 0);
}

// Three ticked views, the second with a macro: its picture is number 2.
TEST_F(ArtExportTest, ViewsWithAMacroAndTheirList) {
  element(nullptr, "100000");
  put("Ordel.exd");
  art_test_views = {MODEL_EXPORT_VIEW{"A", "", {}, 1, 11}, MODEL_EXPORT_VIEW{"B", "b.mac", {4, 5}, 1, -12},
                    MODEL_EXPORT_VIEW{"C", "", {}, 0, 13}, MODEL_EXPORT_VIEW{"D", "", {}, 1, 14}};
  ASSERT_EQ(ArtExport(), 3);
  EXPECT_EQ(art_test_calls, (std::vector<std::string>{"report Ordel.exd", "picture A", "picture D", "macro b.mac 2",
                                                       "picture 2"}));
  EXPECT_EQ(read("CUSTOM.EXM"), "3\r\n11\r\n-12\r\n14\r\n");

  // None ticked: -1 alone.
  for (MODEL_EXPORT_VIEW& v : art_test_views) v.ticked = 0;
  art_test_calls.clear();
  ASSERT_EQ(ArtExport(), 3);
  EXPECT_EQ(read("CUSTOM.EXM"), "-1\r\n");
  EXPECT_EQ(art_test_calls, std::vector<std::string>{"report Ordel.exd"});

  // A view macro whose command loop does not end with 3 aborts before the list.
  art_test_views[1].ticked = 1;
  std::filesystem::remove(art_test_root + "CUSTOM.EXM");
  furn_model_seams.exports.run_view_macro = [](const char*, const std::vector<std::int32_t>&) { return 0; };
  EXPECT_EQ(ArtExport(), 0);
  EXPECT_FALSE(has("CUSTOM.EXM"));
  EXPECT_FALSE(has("ORDEL.MPR"));
}

// The module's own views through the export: the selection dialog answered,
// the ticked plan view written, the macro's view after its macro, their ids listed.
TEST_F(ArtExportTest, TheModulesViewsGoThroughTheExport) {
  element(nullptr, "100000");
  put("Ordel.exd");
  project_exports_install();
  tmpl_language_finder_install();
  std::vector<ProjectViewEntry>& e = project_views.entries;
  e.resize(3);
  for (int i = 0; i < 3; ++i) {
    e[i].name = std::string(1, static_cast<char>('A' + i));
    e[i].window = 1;
    e[i].direction = {0, 0, 1};
    e[i].selected = 1;
    e[i].id = 11 + i;
  }
  e[1].macro = "b.mac";
  e[1].objects = {4, 5};
  furn_elem_seams.views.export_metafile = [](const char* path, const VIEW_REC*, const double[4], const double[2],
                                             int) {
    art_test_calls.push_back("metafile " + std::filesystem::path(path).filename().string());
    return 1;
  };
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 508 0\npress 1201\n").empty());
  ASSERT_EQ(ArtExport(), 3);
  EXPECT_EQ(art_test_calls, (std::vector<std::string>{"report Ordel.exd", "metafile CUSTOM.W1", "macro b.mac 2",
                                                       "metafile CUSTOM.W2"}));
  EXPECT_EQ(read("CUSTOM.EXM"), "2\r\n11\r\n12\r\n");
  EXPECT_EQ(e[2].selected, 0);
  EXPECT_TRUE(project_key_lists.longs.empty());

  // The dialog cancelled: no set.
  std::filesystem::remove(art_test_root + "CUSTOM.EXM");
  art_test_calls.clear();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1202\n").empty());
  EXPECT_EQ(ArtExport(), 0);
  EXPECT_FALSE(has("CUSTOM.EXM"));
  EXPECT_TRUE(art_test_calls.empty());
}

// A folder where the model database goes is refused before anything is
// written or deleted: the folder stays and no marker names a half set.
TEST_F(ArtExportTest, AFolderAtTheModelDatabasesNameStopsTheExportFirst) {
  element(nullptr, "100000");
  put("Ordel.exd");
  std::filesystem::create_directories(art_test_root + "NewCustom.MDB/kept");
  ASSERT_EQ(ArtExport(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(art_test_root + "NewCustom.MDB/kept"));
  EXPECT_FALSE(has("ORDEL.MPR"));
  EXPECT_FALSE(has("CUSTOM.EXM"));
}

TEST_F(ArtExportTest, EmptySceneExportsNothing) {
  put("Ordel.exd");
  EXPECT_EQ(ArtExport(), 0);
  EXPECT_TRUE(art_test_calls.empty());
  EXPECT_FALSE(has("CUSTOM.EXM"));
}

}  // namespace
