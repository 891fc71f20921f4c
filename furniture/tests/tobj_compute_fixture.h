// The engine over a copy of the main database with the interpreter, a scene,
// the attribute store and the description attribute, for the computation's
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "dabrix/CADODataBase.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_state.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"
#include "testing/headless_boxes.h"

namespace furn_test {

class TObjComputeTest : public MainDbCopyOver<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  void TearDown() override {
    TObjClearPartList();
    TObjEngineRelease();
    attr_seams_remove();
    blk_free_stores();
    MainDbCopyOver::TearDown();
  }
  static void exec(const char* sql) { ASSERT_TRUE(furn_options_db()->Execute(sql)) << sql; }
  // The start reads the cached tables once; rows added later need a new start.
  static void restart() {
    TObjEngineRelease();
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  static bool defined(const char* name) { return mac_lookup_var(name, 1, 0) != 0; }

  ordel_test::HeadlessBoxes boxes_;
};

// Owned rows as a caller or the engine's tables hold them.
struct Rows {
  std::vector<char*> names;
  std::vector<void*> values;
  std::vector<std::int32_t> types, flags;
  void add(const char* name, int type, const char* value, int flags_word = 0) {
    names.push_back(tobj_text_new(name));
    types.push_back(type);
    values.push_back(value ? tobj_cell_new(type, value) : nullptr);
    flags.push_back(flags_word);
  }
  ~Rows() {
    for (char* n : names) std::free(n);
    for (void* v : values) std::free(v);
  }
  int count() const { return static_cast<int>(names.size()); }
};

}  // namespace furn_test
