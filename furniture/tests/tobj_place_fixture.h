// The engine with the module's vocabulary over a copy of the main database,
// so that product macros run: for placing, rebuilding and testing objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/lang_text.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_place.h"
#include "furniture/tobj/tobj_place_seams.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "macro/control.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"
#include "testing/headless_boxes.h"

namespace furn_test {

// The vocabulary registered again with the module's words, as at start-up
// (a product macro's words meet the module's keywords), then the attribute
// stores with the description definition. Callers check HasFatalFailure().
inline void register_module_vocabulary() {
  mac_release();
  cmdreg_free();
  panel_store_free();
  ASSERT_TRUE(panel_store_init());
  ui_registration_open = 1;
  vocab_register_core();
  furn_register_tables();
  ui_registration_open = 0;
  ASSERT_TRUE(cmdreg_build_command_index());
  ASSERT_TRUE(cmdreg_build_keyword_index());
  ASSERT_TRUE(cmdreg_build_function_index());
  mac_setup();
  mac_control_set_handlers();
  commands_set_handlers();
  blk_create_stores();
  attr_seams_install();
  ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
}

// The engine with the module's vocabulary, so that product macros run.
class TObjPlaceTest : public furn_test::MainDbCopyOver<modelling_test::ModellingTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    register_module_vocabulary();
    if (HasFatalFailure()) return;
    ASSERT_GT(blk_create("Stand", "Stand", ATTR_TEXT, 10, 20, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
    tobj_prompting = 1;
    shown();
  }
  void TearDown() override {
    opt_set_int("TObj.UserLevel", 0);
    ClearCurrentSet();
    TObjEngineRelease();
    attr_seams_remove();
    blk_free_stores();
    MainDbCopyOver::TearDown();
  }
  static void exec(const char* sql) { ASSERT_TRUE(furn_options_db()->Execute(sql)) << sql; }
  static void restart() {
    TObjEngineRelease();
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  // A parameter of the object's description as "value" plus its flags text.
  static std::string param(ENT_HEADER* object, const char* name) {
    int count = 0;
    char** names = nullptr;
    std::int32_t* types = nullptr;
    void** values = nullptr;
    std::int32_t* flags = nullptr;
    if (!TObjReadObjectInfo(object, 2, &count, &names, nullptr, &types, &values, &flags, nullptr, nullptr,
                            nullptr))
      return "<unread>";
    std::string out = "<none>";
    const int i = TObjFindName(name, names, count, 0);
    if (i >= 0) out = tobj_cell_text(types[i], values[i]) + TObjFlagsText(flags[i] & TOBJ_FLAG_SOURCE);
    for (int k = 0; k < count; ++k) {
      std::free(names[k]);
      std::free(values[k]);
    }
    std::free(names);
    std::free(types);
    std::free(values);
    std::free(flags);
    return out;
  }
  static std::string stand(ENT_HEADER* object) {
    std::vector<char> value(ATTR_VALUE_MAX + 1);
    return obj_get_attr(blk_find_by_name("Stand"), object, value.data()) ? value.data() : "<none>";
  }
  // The command line the call starts on (what follows the command word).
  static void on_line(const std::string& text) {
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text.c_str());
    cmd_line.pc = 0;
  }
  static ENT_HEADER* last() { return scene_state.scene_objects.last; }
  static bool said(const std::string& line) {
    const std::vector<std::string> all = shown();
    for (const std::string& l : all)
      if (l == line) return true;
    return false;
  }
};

}  // namespace furn_test
