// Prototype libraries made by the tests: a library file with its two tokens
// and the three record files written field by field, over a scene in which
// the modelling commands run. The current library and its history start
// empty and are emptied again after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/app/app_record.h"
#include "core/files/bfs.h"
#include "core/files/scene_header.h"
#include "core/records/rcd.h"
#include "furniture/elements/proto_build.h"
#include "furniture/elements/proto_library.h"
#include "input/select/sel_list.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"

namespace proto_test {

struct Field {
  const char* name;
  char type;  // 'C' or 'N'
  int width;
  int decimals;
};

// A dBase table of the fields with rows of texts: a number field's text is
// parsed, an empty one is left blank (an empty field). Texts are
// Windows-1251, as the sources' literals are compiled.
inline void write_table(const std::string& path, const std::vector<Field>& fields,
                        const std::vector<std::vector<std::string>>& rows) {
  std::vector<RCD_FIELD> f(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::snprintf(f[i].name, sizeof f[i].name, "%s", fields[i].name);
    f[i].type = fields[i].type;
    f[i].width = static_cast<std::uint8_t>(fields[i].width);
    f[i].decimals = static_cast<std::uint8_t>(fields[i].decimals);
  }
  RCD h{};
  ASSERT_EQ(rcd_create(&h, nullptr, path.c_str(), f.data(), static_cast<int>(f.size())), 1);
  for (const auto& row : rows) {
    ASSERT_EQ(rcd_blank(&h), 1);
    for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) {
      if (fields[i].type == 'N') {
        if (row[i].empty()) continue;
        const double x = std::strtod(row[i].c_str(), nullptr);
        rcd_put(&h, static_cast<int>(i), &x);
      } else {
        rcd_put(&h, static_cast<int>(i), row[i].c_str());
      }
    }
    ASSERT_EQ(rcd_update(&h), 1);
  }
  rcd_close(&h);
}

// A parameter text of those items: byte 1, each item and its zero, byte 1.
inline std::string text_of(std::initializer_list<std::string> items) {
  std::string t(1, '\x01');
  for (const std::string& i : items) t += i + '\0';
  return t + '\x01';
}

// The stored extents of a scene file, read as the loader reads its header.
inline bool scene_file_extents(const char* path, SCENE_EXTENT_POINT* lo, SCENE_EXTENT_POINT* hi) {
  BFS s{};
  if (!bfs_open(&s, path, 1)) return false;
  std::uint8_t version = 0;
  const int read = scene_read_header(&s, lo, hi, nullptr, &version);
  bfs_close(&s);
  return read == 1;
}

inline const std::vector<Field> kPrototypeFields = {
    {"ProtoName", 'C', 40, 0}, {"ProtoID", 'N', 8, 0}, {"ProtoMacro", 'C', 40, 0}, {"ProtoPic", 'C', 40, 0}};
inline const std::vector<Field> kParameterFields = {{"ProtoID", 'N', 8, 0},  {"ParPrompt", 'C', 60, 0},
                                                     {"ParName", 'C', 12, 0}, {"ParID", 'N', 8, 0},
                                                     {"ParType", 'N', 4, 0},  {"DefValue", 'N', 12, 3},
                                                     {"MinValue", 'N', 12, 3}, {"MaxValue", 'N', 12, 3}};
inline const std::vector<Field> kListFields = {{"ParID", 'N', 8, 0}, {"Value", 'N', 12, 3}, {"TValue", 'C', 40, 0}};

class ProtoTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    SetProtoLibPath("");
    ClearProtoLibHistory();
    if (app_record) {
      kept_folder_ = app_record->proto_folder;
      app_record->proto_folder[0] = '\0';
    }
  }
  void TearDown() override {
    SetProtoLibPath("");
    ClearProtoLibHistory();
    if (app_record) std::snprintf(app_record->proto_folder, sizeof app_record->proto_folder, "%s", kept_folder_.c_str());
    ModellingTest::TearDown();
  }
  // The library's files in the folder (made when missing): ".ptl" with the
  // tokens, and the tables named in which ("ttpps": the three). The library path.
  std::string library(const std::string& folder, const std::string& name, const std::string& tokens,
                      const std::string& tables = "tps") {
    const std::string dir = folder_.str() + folder;
    std::filesystem::create_directories(dir);
    const std::string base = dir + name;
    if (!tokens.empty()) std::ofstream(base + ".ptl", std::ios::binary) << tokens << "\r\n";
    if (tables.find('t') != std::string::npos)
      write_table(base + ".ptt", kPrototypeFields, prototypes_);
    if (tables.find('p') != std::string::npos) write_table(base + ".ptp", kParameterFields, parameters_);
    if (tables.find('s') != std::string::npos) write_table(base + ".pts", kListFields, lists_);
    return base + ".ptl";
  }
  std::vector<std::vector<std::string>> prototypes_ = {{"Шкаф", "12", "box", "box.bmp"}, {"Полка", "14", "shelf", ""}};
  std::vector<std::vector<std::string>> parameters_;
  std::vector<std::vector<std::string>> lists_;

 private:
  std::string kept_folder_;
};

// Prototypes built over the scene: the attribute stores with "$ProtoInfo"
// as the program defines it; the preview, the selection and the scene's
// objects go after each test.
class ProtoSceneTest : public ProtoTest {
 protected:
  void SetUp() override {
    ProtoTest::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    ASSERT_GT(attr_def_create("$ProtoInfo", "", ATTR_LINES, 30, 255, 0x02, nullptr), 0);
  }
  void TearDown() override {
    proto_command_line_id = 0;
    FreeProtoPreviewEntity();
    while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
    obj_destroy_list(&scene_state.scene_objects);
    attr_seams_remove();
    blk_free_stores();
    ProtoTest::TearDown();
  }
};

}  // namespace proto_test
