// The editing commands typed at the command prompt over a real scene, with
// the change kinds of the core registered so that their steps undo.
#pragma once

#include <cmath>

#include "commands/tests/modelling/modelling_env.h"
#include "scene/undo/undo.h"

namespace edit_test {

class EditTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
  }
  void TearDown() override {
    undo_clear_history();
    undo_kinds_clear();
    ModellingTest::TearDown();
  }
  static bool at(const D_POINT& p, double x, double y, double z = 0) {
    return std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9 && std::fabs(p.z - z) < 1e-9;
  }
  // Whether a line shown holds the text.
  static bool has_text(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace edit_test
