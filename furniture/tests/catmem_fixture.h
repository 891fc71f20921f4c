// A program folder of the in-memory catalogue made in the test: dBase tables
// written with the record file, "ORDEL.RDT", a box scene as the profile
// section, and a dBase connection on the folder as the data connection.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/records/rcd.h"
#include "core/settings/opt.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/long_table.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "platform/files/paths.h"
#include "platform/text/numfmt.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"

namespace catmem_test {

struct Col {
  const char* name;
  char type;
  int width, decimals;
};
// Values by column; for a number column an empty text writes blanks (null).
using Row = std::vector<std::string>;

inline bool write_dbf(const std::string& path, const std::vector<Col>& cols, const std::vector<Row>& rows) {
  std::vector<RCD_FIELD> fields;
  for (const Col& c : cols) {
    RCD_FIELD f{};
    std::snprintf(f.name, sizeof f.name, "%s", c.name);
    f.type = c.type;
    f.width = static_cast<std::uint8_t>(c.width);
    f.decimals = static_cast<std::uint8_t>(c.decimals);
    fields.push_back(f);
  }
  RCD h{};
  if (!rcd_create(&h, nullptr, path.c_str(), fields.data(), static_cast<int>(fields.size()))) return false;
  for (const Row& r : rows) {
    rcd_blank(&h);
    for (std::size_t i = 0; i < cols.size() && i < r.size(); ++i) {
      if (cols[i].type == 'C') {
        rcd_put(&h, static_cast<int>(i), r[i].c_str());
      } else if (r[i].empty()) {
        rcd_put(&h, static_cast<int>(i), nullptr);
      } else {
        const double v = std::strtod(r[i].c_str(), nullptr);
        rcd_put(&h, static_cast<int>(i), &v);
      }
    }
    if (!rcd_update(&h)) return false;
  }
  return rcd_close(&h) == 1;
}

// The long-element table's columns in the order of the column-name list.
inline std::vector<Col> long_columns(bool optional) {
  std::vector<Col> c = {{"LTYPE", 'N', 4, 0},    {"LPRICEID", 'N', 12, 0}, {"NAME", 'C', 60, 0},
                        {"VAL3", 'N', 10, 2},    {"VAL4", 'N', 10, 2},     {"LLEN", 'N', 10, 2},
                        {"DLEN", 'N', 10, 2},    {"PROFFILE", 'C', 40, 0}, {"WIDTH", 'N', 10, 3},
                        {"HEIGHT", 'N', 10, 3},  {"PICTURE", 'C', 50, 0},  {"MATID", 'N', 16, 0}};
  if (optional) {
    c.push_back({"PROFNAME", 'C', 50, 0});
    for (const char* n : {"KNBID", "KNBID2", "KNBID3", "KNBID4", "KCBID", "KCBID2", "KCBID3", "KCBID4"})
      c.push_back({n, 'N', 8, 0});
    for (const char* n : {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"}) c.push_back({n, 'N', 8, 1});
  }
  return c;
}

inline std::vector<Col> material_columns() {
  return {{"COD", 'N', 8, 0},     {"VAL1", 'N', 6, 0},    {"SHORTCOD", 'C', 20, 0}, {"MATNAME", 'C', 80, 0},
          {"TEXT4", 'C', 20, 0},  {"VAL5", 'N', 6, 0},    {"TEXT6", 'C', 20, 0},    {"FACTOR", 'N', 8, 3},
          {"VAL8", 'N', 8, 2},    {"COLORNUM", 'N', 8, 0}, {"PARID", 'N', 6, 0},    {"TEXT11", 'C', 30, 0},
          {"TEXT12", 'C', 30, 0}, {"TEXT13", 'C', 30, 0}};
}
inline std::vector<Col> param_columns() { return {{"PARID", 'N', 6, 0}, {"VALUE", 'N', 8, 0}, {"TVALUE", 'C', 40, 0}}; }

// A material row: code, name, short code, factor, value 8, colour number, parameter id.
inline Row material(int code, const std::string& name, double value8 = 0, int colour = 0, int parid = 0) {
  return {std::to_string(code), "1", "K" + std::to_string(code), name, "", "5", "", "1.5",
          plat::c_format("%g", value8), std::to_string(colour), std::to_string(parid), "", "", ""};
}

class CatmemFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    text_init_tables();
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    had_runtime_ = runtime != nullptr;
    if (runtime) old_runtime_ = runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    plat::set_program_folder(folder_.str());
    catmem_env = CATMEM_ENV{};
    rdt_state = RDT_STATE{};
  }
  void TearDown() override {
    if (model_) sample_model_free();
    model_ = false;
    close_data();
    catmem_env = CATMEM_ENV{};
    rdt_state = RDT_STATE{};
    plat::set_program_folder("");
    if (had_runtime_)
      ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    if (bound_here_) dbb_unload_ado_library();
  }

  std::string path(const std::string& name) const { return folder_.str() + name; }
  void write_text(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  // "ORDEL.RDT" with the lines given (CR LF after each).
  void write_rdt(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    write_text("ORDEL.RDT", text);
  }
  // The box scene (100 x 60 from the origin) saved as the profile file; the
  // object model stays set up for the loads of the test, as in the program.
  void write_box_scene(const std::string& name) {
    ASSERT_EQ(sample_model_setup(), 1);
    model_ = true;
    ASSERT_EQ(box_scene_fill(0), 1);
    std::int32_t count = 0;
    ASSERT_EQ(scene_save(path(name).c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  }
  // The program folder opened as the data connection.
  void open_data() {
    close_data();
    data_ = dbb.NewADO_Database();
    ASSERT_NE(data_, nullptr);
    data_->SetShowErrors(0);
    std::string text = txt_load(13707);
    text += folder_.str();
    text += txt_load(13708);
    std::string error;
    if (!data_->Open(text.c_str(), "", "")) variant_to_text(error, data_->GetLastErrorString());
    ASSERT_EQ(error, "") << text;
    catmem_env.data_database = data_;
  }
  void close_data() {
    if (!data_) return;
    data_->Close();
    data_->Destroy(1);
    data_ = nullptr;
    catmem_env.data_database = nullptr;
    catmem_env.texts_database = nullptr;
  }
  // The four catalogue files under base name `base` in the folder `sub`.
  void write_catalogue(const std::string& sub, const std::string& base, const std::vector<Row>& materials,
                       const std::vector<Row>& params) const {
    std::filesystem::create_directories(folder_.str() + sub);
    const std::string at = folder_.str() + sub + base;
    ASSERT_TRUE(write_dbf(at + ".ptm", material_columns(), materials));
    ASSERT_TRUE(write_dbf(at + ".ptp", {{"PARID", 'N', 6, 0}, {"PNAME", 'C', 30, 0}}, {{"-18", "Покрытие"}}));
    ASSERT_TRUE(write_dbf(at + ".pts", param_columns(), params));
    ASSERT_TRUE(write_dbf(at + ".ptt", {{"TID", 'N', 6, 0}}, {{"1"}}));
  }

  // The module folder's three tables, minimal: no rows, one view without items.
  void write_room_files() const {
    ASSERT_TRUE(write_dbf(path("Room_inf.dbf"), {{"CODE", 'N', 6, 0}, {"VALUE", 'N', 12, 3}, {"TVALUE", 'C', 20, 0}}, {}));
    ASSERT_TRUE(write_dbf(path("Views.dbf"), {{"VIEWCODE", 'N', 6, 0}, {"NAME", 'C', 40, 0}}, {{"1", "Plan"}}));
    ASSERT_TRUE(write_dbf(path("ViewItem.dbf"), {{"VIEWCODE", 'N', 6, 0}, {"ITEMCODE", 'N', 4, 0}}, {}));
  }

  ordel_test::TempFolder folder_{"catmem"};
  ordel_test::TempFolder runtime_{"catmem_run"};
  CADODataBase* data_ = nullptr;
  bool bound_here_ = false, had_runtime_ = false, model_ = false;
  std::string old_runtime_;
};

}  // namespace catmem_test
