// Number fields on real widgets: Qt started offscreen, the test forms' finder
// and an empty history, all undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "ui/dialogs/calcedit.h"
#include "ui/tests/calc_fixture.h"

namespace calc_test {

class CalcQtFixture : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    plat::tmpl_set_finder(&find_form);
    calc_history_clear();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    calc_history_clear();
    MacroTest::TearDown();
  }
};

}  // namespace calc_test
