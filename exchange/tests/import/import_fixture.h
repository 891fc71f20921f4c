// The import readers' tests: the object model of the geometry tests with
// messages collected, the scene's layer table, the import settings put back
// after each test, and files written into a temporary folder and read
// through a stream as the import command opens them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "exchange/import/import_install.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/import/dxf_common.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/import/iges_entities.h"
#include "scene/layers/layers.h"
#include "testing/temp_folder.h"

namespace import_test {

class ImportTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(layer_table_reset(), 1);
    settings_ = import_settings;
    rounding_ = import_rounding;
    reader_seams_ = import_reader_seams;
    iges_seams_ = iges_reader_seams;
    import_readers_install();
    lst_init(&list_);
  }
  void TearDown() override {
    obj_destroy_list(&list_);
    import_settings = settings_;
    import_rounding = rounding_;
    import_reader_seams = reader_seams_;
    iges_reader_seams = iges_seams_;
    layer_table_free();
    ModelTest::TearDown();
  }
  std::string put(const std::string& name, const std::string& bytes) {
    const std::string p = folder_.str() + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // The reader over the file's stream, as the import command calls it.
  template <typename Reader>
  std::int32_t read(const std::string& bytes, Reader reader) {
    const std::string p = put("in.bin", bytes);
    BFS s{};
    EXPECT_EQ(bfs_open(&s, p.c_str(), 1), 1);
    const std::int32_t n = reader(&s, &list_);
    bfs_close(&s);
    return n;
  }
  std::vector<ENT_HEADER*> objects() const {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = list_.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  // Whether a message holding the text of this id (up to its first '~' or '%') was shown.
  static bool shown(int id) {
    std::string head = txt_load(id);
    head = head.substr(0, head.find_first_of("~%"));
    for (const std::string& l : lines())
      if (l.find(head) != std::string::npos) return true;
    return false;
  }

  ENT_LIST list_{};
  ordel_test::TempFolder folder_{"imports"};

 private:
  IMPORT_SETTINGS settings_{};
  IMPORT_ROUNDING rounding_{};
  IMPORT_READER_SEAMS reader_seams_{};
  IGES_READER_SEAMS iges_seams_{};
};

}  // namespace import_test
