#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/qt_ui.h"
#include "platform/ui/ui.h"

namespace {

TEST(QtStart, EnvironmentPicksTheBackend) {
  char name[] = "t";
  char headless_flag[] = "-headless";
  char* plain[] = {name, nullptr};
  char* flagged[] = {name, headless_flag, nullptr};
  struct Case {
    const char* mode;  // null: unset
    char** argv;
    int argc;
    plat::qtui::UiStart expected;
    bool headless_after;
  } cases[] = {
      {nullptr, plain, 1, plat::qtui::UiStart::Headless, true},
      {"headless", plain, 1, plat::qtui::UiStart::Headless, true},
      {"qt", flagged, 2, plat::qtui::UiStart::Headless, true},
      {"gtk", plain, 1, plat::qtui::UiStart::Failed, true},
      {"qt", plain, 1, plat::qtui::UiStart::Qt, false},
  };
  for (const Case& c : cases) {
    if (c.mode) setenv("ORDEL_UI", c.mode, 1); else unsetenv("ORDEL_UI");
    EXPECT_EQ(plat::qtui::ui_start_from_environment(c.argc, c.argv), c.expected) << (c.mode ? c.mode : "unset");
    EXPECT_EQ(plat::ui().headless(), c.headless_after) << (c.mode ? c.mode : "unset");
    plat::qtui::ui_stop_qt();
  }
  unsetenv("ORDEL_UI");
}

TEST(QtStart, AMissingPlatformPluginIsRefusedWithoutAborting) {
  setenv("ORDEL_UI", "qt", 1);
  setenv("QT_QPA_PLATFORM", "no-such-plugin", 1);
  char name[] = "t";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(plat::qtui::ui_start_from_environment(1, argv), plat::qtui::UiStart::Failed);
  EXPECT_TRUE(plat::ui().headless());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("ORDEL_UI");
}

}  // namespace
