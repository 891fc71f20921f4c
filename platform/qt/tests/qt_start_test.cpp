/*
 * Starts the user interface under different environment variables and arguments and checks which
 * backend is then in use. The environment belongs to the whole process, so each test sets what it
 * needs and leaves QT_QPA_PLATFORM at offscreen for the next. A platform plugin that cannot start
 * must lead to the headless backend or a refusal, never to the end of the process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_ui.h"
#include "platform/ui/ui.h"

namespace {

TEST(QtStart, EnvironmentPicksTheBackend) {
  char name[] = "t";
  char headless_flag[] = "-headless";
  char slash_flag[] = "/headless";
  char* plain[] = {name, nullptr};
  char* flagged[] = {name, headless_flag, nullptr};
  char* slashed[] = {name, slash_flag, nullptr};
  // With no mode given, a bad plugin falls back to headless and leaves a note. A headless argument
  // wins even over the mode "qt", and an unknown mode such as "gtk" fails.
  struct Case {
    const char* mode;      // null: unset
    const char* platform;  // QT_QPA_PLATFORM; null: unset (and no display at all)
    char** argv;
    int argc;
    plat::qtui::UiStart expected;
    bool headless_after;
    bool note;  // the start note says why not Qt
  } cases[] = {
      {nullptr, nullptr, plain, 1, plat::qtui::UiStart::Headless, true, false},
      {"", nullptr, plain, 1, plat::qtui::UiStart::Headless, true, false},
      {nullptr, "offscreen", plain, 1, plat::qtui::UiStart::Qt, false, false},
      {"", "offscreen", plain, 1, plat::qtui::UiStart::Qt, false, false},
      {nullptr, "no-such-plugin", plain, 1, plat::qtui::UiStart::Headless, true, true},
      {nullptr, "offscreen", slashed, 2, plat::qtui::UiStart::Headless, true, false},
      {"headless", "offscreen", plain, 1, plat::qtui::UiStart::Headless, true, false},
      {"qt", "offscreen", flagged, 2, plat::qtui::UiStart::Headless, true, false},
      {"gtk", "offscreen", plain, 1, plat::qtui::UiStart::Failed, true, false},
      {"qt", "offscreen", plain, 1, plat::qtui::UiStart::Qt, false, false},
  };
  // With a display set, the rows without a platform could start Qt instead of going headless.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    const std::string label = std::string(c.mode ? c.mode : "unset") + "/" + (c.platform ? c.platform : "unset");
    if (c.mode) setenv("ORDEL_UI", c.mode, 1); else unsetenv("ORDEL_UI");
    if (c.platform) setenv("QT_QPA_PLATFORM", c.platform, 1); else unsetenv("QT_QPA_PLATFORM");
    // Cleared for each case, so a note found afterwards comes from this start.
    plat::ui_set_start_note("");
    EXPECT_EQ(plat::qtui::ui_start_from_environment(c.argc, c.argv), c.expected) << label;
    EXPECT_EQ(plat::ui().headless(), c.headless_after) << label;
    EXPECT_EQ(!plat::ui_start_note().empty(), c.note) << label;
    // The argument's choice is told to libraries that start Qt of their own.
    if (c.argv != plain) {
      EXPECT_STREQ(std::getenv("ORDEL_UI"), "headless") << label;
    }
    plat::qtui::ui_stop_qt();
  }
  unsetenv("ORDEL_UI");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::ui_set_start_note("");
}

// The same bad plugin as in the table, but here Qt is asked for by name, so the result is Failed
// and not a quiet fallback.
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

// The plugin is tried in a child process; when it aborts there, the child
// must not run the parent's crash handler (which writes the fatal journal).
int g_marker_fd = -1;
// Runs as a signal handler, so it keeps to write and _exit, which are allowed there.
void mark_crash(int) {
  if (g_marker_fd >= 0) (void)!write(g_marker_fd, "x", 1);
  _exit(3);
}

TEST(QtStart, APluginThatAbortsTheProbeLeavesTheCrashHandlerAlone) {
  char path[] = "/tmp/qt_start_probe_XXXXXX";
  // A child process inherits this descriptor, so a byte written by the handler there would show in
  // the file here.
  g_marker_fd = mkstemp(path);
  ASSERT_GE(g_marker_fd, 0);
  const auto previous = std::signal(SIGABRT, mark_crash);
  setenv("QT_QPA_PLATFORM", "no-such-plugin", 1);
  EXPECT_FALSE(plat::qtui::platform_plugin_starts());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::signal(SIGABRT, previous);
  struct stat st {};
  EXPECT_EQ(fstat(g_marker_fd, &st), 0);
  // Size 1 would mean the handler had run.
  EXPECT_EQ(st.st_size, 0);
  close(g_marker_fd);
  g_marker_fd = -1;
  unlink(path);
}

}  // namespace
