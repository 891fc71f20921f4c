// The database library bound for a test's scope, a temporary folder for the
// model databases, and the written file read back through the SQLite C API.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/model/modeldb.h"
#include "furniture/model/seams.h"
#include "furniture/tests/cut_fixture.h"
#include "furniture/tests/older_panel_attrs.h"
#include "geom/model/o_attr.h"
#include "platform/text/codepage.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "testing/temp_folder.h"

namespace furn_test {

// Each row's columns joined by '|', NULL as "~" (UTF-8 texts). The text
// columns name the database library's collation; bytes compare here.
inline std::vector<std::string> modeldb_rows(const std::string& path, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
    const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(n1, n2)));
    return c ? c : n1 - n2;
  });
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const unsigned char* t = sqlite3_column_text(s, i);
      row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "~");
    }
    out.push_back(row);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The database library bound while one lives, unless it already was.
class ModelDbLibrary {
 public:
  ModelDbLibrary() {
    text_init_tables();
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) loaded_ = dbb_load_ado_library() == 1;
  }
  ~ModelDbLibrary() {
    if (bound_here_ && loaded_) dbb_unload_ado_library();
  }
  ModelDbLibrary(const ModelDbLibrary&) = delete;
  ModelDbLibrary& operator=(const ModelDbLibrary&) = delete;
  bool ready() const { return !bound_here_ || loaded_; }

 private:
  bool bound_here_ = false;
  bool loaded_ = false;
};

// The attributes of the older panels, which the module itself does not define.
inline void define_older_panel_attributes() {
  const char* failed = older_panel_attributes_define();
  ASSERT_EQ(failed, nullptr) << failed;
}
// An older panel that reads without failing: flat and without fixing lines.
inline void make_older_panel(ENT_HEADER* panel) {
  elem_attr_set_number(panel, "CurvePath", 0);
  EXPECT_TRUE(obj_set_attr(blk_find_by_name("Fix"), panel, "\x01\x01"));
}

class ModelDbFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override { ASSERT_TRUE(library_.ready()); }
  std::string file(const char* name) const { return folder_.str() + name; }

  static std::vector<std::string> rows(const std::string& path, const std::string& sql) {
    return modeldb_rows(path, sql);
  }
  static std::string one(const std::string& path, const std::string& sql) {
    const std::vector<std::string> r = rows(path, sql);
    return r.empty() ? std::string("<none>") : r.front();
  }

  ModelDbLibrary library_;
  ordel_test::TempFolder folder_{"furn_modeldb"};
};

// A fixture that builds furniture elements.
template <class Base>
class ModelDbElements : public Base {
 protected:
  // A furniture element: a group with the type, in the owner or the scene.
  ENT_HEADER* element(ENT_HEADER* owner, const char* type) {
    ENT_HEADER* g = Base::composite(OT_GROUP);
    elem_attr_set_text(g, "FurnType", type);
    if (owner) Base::add(owner, g);
    else lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
};

// Scenes of furniture elements written into "m.mdb" and read back (texts
// Windows-1251); the seams of the model database restored after each test.
class ModelDbScene : public ModelDbElements<CutTest> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    CutTest::SetUp();
    if (HasFatalFailure()) return;
    text_init_tables();
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    ModelDbResetAttrList();
    kept_seams_ = furn_model_seams;
    path_ = folder_.str() + "m.mdb";
  }
  void TearDown() override {
    furn_model_seams = kept_seams_;
    ModelDbResetAttrList();
    if (bound_here_) dbb_unload_ado_library();
    CutTest::TearDown();
  }
  // Texts as Windows-1251.
  std::vector<std::string> rows(const std::string& sql) const {
    std::vector<std::string> out = modeldb_rows(path_, sql);
    for (std::string& row : out) row = plat::utf8_to_cp1251(row);
    return out;
  }
  std::string count(const char* table) const {
    const std::vector<std::string> r = rows(std::string("SELECT COUNT(*) FROM ") + table);
    return r.empty() ? "<none>" : r[0];
  }

  std::string path_;
  bool bound_here_ = false;
  FURN_MODEL_SEAMS kept_seams_;
};

}  // namespace furn_test
