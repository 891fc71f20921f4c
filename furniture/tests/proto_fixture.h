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
#include "core/records/rcd.h"
#include "furniture/elements/proto_library.h"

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

}  // namespace proto_test
