// Tests of the module's macro built-ins over a scene: the interpreter and the
// object model (macro_scene_env.h) with the module's attributes registered as
// at start-up; array elements written and read as macro expressions.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"

namespace furn_test {

class FurnMacroTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
  }
  void TearDown() override {
    frame_seams.attributes.define = nullptr;
    attr_seams_remove();
    blk_free_stores();
    std::memset(furn_attrs, 0, sizeof furn_attrs);
    MacroSceneTest::TearDown();
  }
};

// "a[1]=v1", "a[2]=v2", ... (a value is an expression: a number or a quoted text).
inline void array_fill(const char* array, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string line = std::string(array) + "[" + std::to_string(i + 1) + "]=" + values[i];
    ASSERT_EQ(macro_test::value_text(line).rfind("<error", 0), std::string::npos) << line;
  }
}
// Elements 1..n as the macro shows them, blank-separated.
inline std::string array_text(const char* array, int n) {
  std::string all;
  for (int i = 1; i <= n; ++i)
    all += (i > 1 ? " " : "") + macro_test::value_text(std::string(array) + "[" + std::to_string(i) + "]");
  return all;
}

// A built-in's result as a number in %g, "<none>" when it failed.
inline std::string result_text(MAC_REF r) {
  if (!r) return "<none>";
  double x = 0;
  mac_get_number(r, &x);
  char out[32];
  std::snprintf(out, sizeof out, "%g", x);
  return out;
}

}  // namespace furn_test
