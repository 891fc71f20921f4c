#include "scene/export/model_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/files/bfs.h"
#include "testing/temp_folder.h"

using ordel_test::folder_names;
using ordel_test::TempFolder;

namespace {

int g_seen_whole = -1;
int put_head(BFS* s) { return bfs_write(s, 5, "head\n"); }
int put_objects(BFS* s, int whole) {
  g_seen_whole = whole;
  return bfs_write(s, 8, "facets\n\n");
}
int put_end(BFS* s) { return bfs_write(s, 4, "end\n"); }
int fail_end(BFS*) { return 0; }

class ModelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_seams_ = model_export_seams;
    saved_state_ = model_export_state;
    model_export_seams = MODEL_EXPORT_SEAMS{};
    model_export_state = MODEL_EXPORT_STATE{};
    target_ = dir_.str() + "model.stl";
    std::ofstream(target_) << "old model";
  }
  void TearDown() override {
    model_export_seams = saved_seams_;
    model_export_state = saved_state_;
  }
  TempFolder dir_{"model_export"};
  std::string target_;
  MODEL_EXPORT_SEAMS saved_seams_{};
  MODEL_EXPORT_STATE saved_state_{};
};

TEST_F(ModelExportTest, WithoutWritersNothingIsWritten) {
  EXPECT_EQ(export_stl(target_.c_str()), 0);
  EXPECT_EQ(export_polygon_dump((dir_.str() + "dump.txt").c_str()), 0);
  EXPECT_EQ(ordel_test::file_bytes(target_), "old model");
  EXPECT_EQ(folder_names(dir_.str()).size(), 1u);
}

TEST_F(ModelExportTest, AFailedExportLeavesTheOldFile) {
  model_export_seams.stl_head = put_head;
  model_export_seams.stl_objects = put_objects;
  model_export_seams.stl_end = fail_end;
  EXPECT_EQ(export_stl(target_.c_str()), 0);
  EXPECT_EQ(ordel_test::file_bytes(target_), "old model");
  EXPECT_EQ(folder_names(dir_.str()).size(), 1u);
}

TEST_F(ModelExportTest, AWholeExportReplacesTheFileWithTheWholeScene) {
  model_export_seams.stl_head = model_export_seams.dump_head = put_head;
  model_export_seams.stl_objects = model_export_seams.dump_objects = put_objects;
  model_export_seams.stl_end = model_export_seams.dump_end = put_end;
  g_seen_whole = -1;
  EXPECT_EQ(export_stl(target_.c_str()), 1);
  EXPECT_EQ(g_seen_whole, 1);
  EXPECT_EQ(ordel_test::file_bytes(target_), "head\nfacets\n\nend\n");
  model_export_state.dump_whole_scene = 0;
  const std::string dump = dir_.str() + "dump.txt";
  EXPECT_EQ(export_polygon_dump(dump.c_str()), 1);
  EXPECT_EQ(g_seen_whole, 0);
  EXPECT_EQ(ordel_test::file_bytes(dump), "head\nfacets\n\nend\n");
}

}  // namespace
