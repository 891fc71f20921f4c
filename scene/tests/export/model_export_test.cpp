/*
 * Drives four export entries, STL, polygon dump, DXF and VRML, with stub writers put into the
 * global model_export_seams. The stubs write fixed text to the stream or report failure, and
 * g_seen_whole records the scene option that reached the objects step. Every test begins with
 * default seams and state and a target holding "old model", so results are judged by the return
 * value, the file's bytes and the number of names in the folder.
 */
#include "scene/export/model_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/files/bfs.h"
#include "testing/temp_folder.h"

using ordel_test::TempFolder;

namespace {

// -1 stands for no call yet, since the objects step is expected to receive 0 or 1.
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
    // The seams and the state are global, so what was there is kept and put back in TearDown for
    // tests that run later.
    saved_seams_ = model_export_seams;
    saved_state_ = model_export_state;
    model_export_seams = MODEL_EXPORT_SEAMS{};
    model_export_state = MODEL_EXPORT_STATE{};
    target_ = dir_.str() + "model.stl";
    // The unnamed stream closes at the end of this statement, so the old content is in the file
    // before an export runs.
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
  EXPECT_EQ(ordel_test::folder_names(dir_.str()).size(), 1u);
}

TEST_F(ModelExportTest, AFailedExportLeavesTheOldFile) {
  model_export_seams.stl_head = put_head;
  model_export_seams.stl_objects = put_objects;
  // Head and objects have already been written when the last step fails; the single name in the
  // folder shows that no partial file stays behind.
  model_export_seams.stl_end = fail_end;
  EXPECT_EQ(export_stl(target_.c_str()), 0);
  EXPECT_EQ(ordel_test::file_bytes(target_), "old model");
  EXPECT_EQ(ordel_test::folder_names(dir_.str()).size(), 1u);
}

TEST_F(ModelExportTest, AWholeExportReplacesTheFileWithTheWholeScene) {
  model_export_seams.stl_head = model_export_seams.dump_head = put_head;
  model_export_seams.stl_objects = model_export_seams.dump_objects = put_objects;
  model_export_seams.stl_end = model_export_seams.dump_end = put_end;
  g_seen_whole = -1;
  EXPECT_EQ(export_stl(target_.c_str()), 1);
  EXPECT_EQ(g_seen_whole, 1);
  EXPECT_EQ(ordel_test::file_bytes(target_), "head\nfacets\n\nend\n");
  // The dump takes its whole-scene flag from the state, whereas the STL export passed 1 above.
  model_export_state.dump_whole_scene = 0;
  const std::string dump = dir_.str() + "dump.txt";
  EXPECT_EQ(export_polygon_dump(dump.c_str()), 1);
  EXPECT_EQ(g_seen_whole, 0);
  EXPECT_EQ(ordel_test::file_bytes(dump), "head\nfacets\n\nend\n");
}

int put_lights(BFS* s) { return bfs_write(s, 7, "lights\n"); }
int warn_objects(BFS* s, int whole) {
  model_export_state.dxf3d_warnings = 2;
  return put_objects(s, whole);
}

TEST_F(ModelExportTest, DxfAndVrmlEntriesWriteTheirStepsInOrderOrLeaveTheOldFile) {
  // Holds the addresses of seam slots, not the writers themselves, so one loop can fill either
  // format's steps. Resetting m assigns in place and leaves these addresses valid.
  struct Entry {
    int (*run)(const char*);
    int (**first)(BFS*);
    int (**second)(BFS*);
    int (**objects)(BFS*, int);
  };
  MODEL_EXPORT_SEAMS& m = model_export_seams;
  const Entry entries[] = {{&dxf3d_export_file, &m.dxf_header, &m.dxf_entities, &m.dxf_objects},
                           {&vrml_export_file, &m.vrml_header, &m.vrml_lights, &m.vrml_objects}};
  for (const Entry& e : entries) {
    m = MODEL_EXPORT_SEAMS{};
    std::ofstream(target_) << "old model";
    EXPECT_EQ(e.run(target_.c_str()), 0);  // no writer
    *e.first = put_head;
    *e.second = put_lights;
    *e.objects = put_objects;
    *e.second = fail_end;
    EXPECT_EQ(e.run(target_.c_str()), 0);
    EXPECT_EQ(ordel_test::file_bytes(target_), "old model");
    EXPECT_EQ(ordel_test::folder_names(dir_.str()).size(), 1u);
    *e.second = put_lights;
    EXPECT_EQ(e.run((dir_.str() + "none/x").c_str()), 0);  // a folder that is not there
    EXPECT_EQ(e.run(target_.c_str()), 1);
    EXPECT_EQ(ordel_test::file_bytes(target_), "head\nlights\nfacets\n\n");
  }
  // The DXF entry follows the whole-scene option; VRML always writes the whole scene.
  m.dxf_header = put_head;
  // The loop's second reset cleared the DXF writers, while the VRML ones set after it are still in
  // place for the call below.
  m.dxf_entities = put_lights;
  m.dxf_objects = put_objects;
  model_export_state.dxf3d_whole_scene = 0;
  EXPECT_EQ(dxf3d_export_file(target_.c_str()), 1);
  EXPECT_EQ(g_seen_whole, 0);
  EXPECT_EQ(vrml_export_file(target_.c_str()), 1);
  EXPECT_EQ(g_seen_whole, 1);
  // Warnings the writer counted are cleared before the next file and shown after it.
  m.dxf_objects = warn_objects;
  EXPECT_EQ(dxf3d_export_file(target_.c_str()), 1);
  EXPECT_EQ(model_export_state.dxf3d_warnings, 2);
  m.dxf_objects = put_objects;
  EXPECT_EQ(dxf3d_export_file(target_.c_str()), 1);
  EXPECT_EQ(model_export_state.dxf3d_warnings, 0);
}

}  // namespace
