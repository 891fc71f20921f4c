// The 3D exports' tests: the object model of the geometry tests, the
// writers installed as the program installs them, the export options and
// every seam they touch put back after each test, and a folder for files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/setblocks.h"
#include "exchange/export3d/exp3d_dispatch.h"
#include "exchange/export3d/export_walk.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_slots.h"
#include "geom/model/stl_mesh.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/export/model_export.h"
#include "testing/temp_folder.h"

namespace export_test {

class ExportTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    seams_ = model_export_seams;
    state_ = model_export_state;
    stl_seams_ = stl_mesh_seams;
    progress_ = geo_progress;
    for (std::int16_t id : kOptions) std::memcpy(options_[slot(id)], settings_block_variable(id), size(id));
    exp3d_options_defaults();
    exp3d_install();
  }
  void TearDown() override {
    slot_set_export_3d(nullptr);
    model_export_seams = seams_;
    model_export_state = state_;
    stl_mesh_seams = stl_seams_;
    geo_progress = progress_;
    for (std::int16_t id : kOptions) std::memcpy(settings_block_variable(id), options_[slot(id)], size(id));
    ModelTest::TearDown();
  }
  // A box body of the given size with its corner at the origin, in the scene.
  static ENT_HEADER* scene_box(D_POINT size, double dx = 0) {
    CNTR* p = box_piece(1, dx, size);
    ENT_HEADER* b = body({p});
    cntr_free(&p);
    lst_append_in_slot(0, &scene_state.scene_objects, b);
    return b;
  }
  std::string path(const char* name) const { return folder_.str() + name; }
  static std::string read(const std::string& p) { return ordel_test::file_bytes(p); }
  // The text's lines without their CR LF; a line that lacks CR LF ends the list with "<no CR LF>".
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        out.push_back("<no CR LF>");
        break;
      }
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }

  ordel_test::TempFolder folder_{"exp3d"};

 private:
  static constexpr std::int16_t kOptions[] = {1018, 1019, 1020, 1021, 1022, 1036, 1037, 1038, 1039, 1040};
  static int slot(std::int16_t id) { return id < 1036 ? id - 1018 : id - 1036 + 5; }
  static std::size_t size(std::int16_t id) { return id == 1039 ? 8 : id == 1021 || id == 1022 ? 2 : 4; }
  unsigned char options_[10][8] = {};
  MODEL_EXPORT_SEAMS seams_{};
  MODEL_EXPORT_STATE state_{};
  STL_MESH_SEAMS stl_seams_{};
  GEO_PROGRESS progress_{};
};

}  // namespace export_test
