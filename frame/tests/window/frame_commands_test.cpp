/*
 * Drives the frame window's commands and events without a desktop. The fixture builds a frame with
 * one scene child on the headless host; the tests then call the command and event functions
 * directly and read the outcome from the host's records, frame_state, the message boxes and
 * replaced seams. Seams and hooks are plain function pointers, so their lambdas capture nothing
 * and report through static variables. A test that sets a seam or hook also puts it back, because
 * these are shared by the whole process.
 */
#include "frame/window/frame_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "frame/fonts.h"
#include "frame/seams.h"
#include "frame/std_materials.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_events.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_layout.h"
#include "frame/window/frame_state.h"
#include "platform/files/paths.h"
#include "platform/ui/window.h"

namespace {

class FrameCommandsTest : public frame_test::StoreTest {
 protected:
  // The order matters: the window classes are registered before the frame is created, and the
  // scene's handle is stored after frame_state_reset so that the reset cannot wipe it.
  void SetUp() override {
    StoreTest::SetUp();
    app_records_alloc();
    ASSERT_TRUE(ui_register_classes());
    frame_state_reset();
    ASSERT_TRUE(host().create_frame("J7W32", "Ordel"));
    frame_state.scene_window = host().create_scene_child();
  }
  // The host and the changed flag outlive a test, so both are cleared here; a flag left at 1 would
  // add a star to the next test's titles.
  void TearDown() override {
    host().reset();
    app_records_free();
    app_state.scene_changed = 0;
    StoreTest::TearDown();
  }
  static HeadlessFrameHost& host() { return headless_frame_host(); }
};

TEST_F(FrameCommandsTest, TheSceneWindowsTitle) {
  EXPECT_EQ(scene_window_title(nullptr), txt_load(5059));
  EXPECT_EQ(scene_window_title("Своё"), "Своё");
  // No file name after either separator: still untitled.
  for (const char* folder : {"/home/u/dir/", "C:\\Ordel\\Сцены\\", "/home/u/dir\\"}) {
    // With a separator as the last character there is no file name to show, whether the path uses
    // slashes, backslashes or both.
    std::snprintf(app_record->scene_file, APP_PATH_SIZE, "%s", folder);
    EXPECT_EQ(scene_window_title(nullptr), txt_load(5059)) << folder;
  }
  std::snprintf(app_record->scene_file, APP_PATH_SIZE, "/home/u/кухня.j7");
  app_state.scene_changed = 1;
  // The title keeps the full path, and the star marks unsaved changes.
  EXPECT_EQ(scene_window_title(nullptr), "/home/u/кухня.j7 *");
  // The hook writes its title into the caller's buffer. The star is added after the hook has run,
  // so "[М]" becomes "[М] *".
  hook_set(HOOK_WINDOW_TITLE, +[](char* title, int size) { std::snprintf(title, static_cast<std::size_t>(size), "[%s]", "М"); });
  scene_window_set_title(nullptr);
  app_hooks[HOOK_WINDOW_TITLE] = nullptr;
  EXPECT_EQ(host().child_title(frame_state.scene_window), "[М] *");
}

TEST_F(FrameCommandsTest, TheLayoutLeavesTheSeparatorLineAndACurrentPanelMenuFocusesTheCommandWindow) {
  frame_layout();
  // One pixel at the top is kept for the separator line: of a height of 1000 the client area gets
  // 999.
  EXPECT_EQ(host().mdi_client().top, 1);
  EXPECT_EQ(host().mdi_client().bottom, 1000);
  EXPECT_EQ(frame_state.client_area.height, 999);
  EXPECT_EQ(host().command_focus(), 0);
  EXPECT_EQ(host().child(frame_state.scene_window)->invalidations, 1);
  // Answering 1 makes a panel menu current, so the resize also hands the focus to the command
  // window; the plain layout above left it alone.
  frame_seams.panels.menu_current = [] { return 1; };
  frame_on_size();
  frame_seams.panels.menu_current = nullptr;
  EXPECT_EQ(host().mdi_client().top, 1);
  EXPECT_EQ(host().command_focus(), 1);
}

TEST_F(FrameCommandsTest, WindowCommandsByKind) {
  plat::WindowHandle text = host().add_child("TextEditorMDI", false);
  plat::WindowHandle menu = host().add_child("MenuEditorMDI", false);
  // The last argument makes this window refuse to close, which the closing of all windows below
  // runs into.
  plat::WindowHandle stubborn = host().add_child("TextEditorMDI", true);
  // Minimise the kind at position 2 (the text editor), then restore them all.
  EXPECT_EQ(frame_window_command(1103), 1);
  EXPECT_TRUE(host().child(text)->minimized);
  EXPECT_FALSE(host().child(menu)->minimized);
  EXPECT_EQ(frame_window_command(1150), 1);
  EXPECT_FALSE(host().child(text)->minimized);
  // Close the menu editors (position 1); the scene is never asked.
  EXPECT_EQ(frame_window_command(1052), 1);
  EXPECT_EQ(host().child(menu), nullptr);
  // Closing all stops at the first refusal.
  EXPECT_EQ(frame_window_command(1050), 0);
  EXPECT_EQ(host().child(stubborn)->close_requests, 1);
  EXPECT_EQ(host().child(frame_state.scene_window)->close_requests, 0);
  EXPECT_EQ(frame_window_command(1055), 0);  // no fifth kind
  frame_window_command(1322);
  frame_window_command(1320);
  EXPECT_EQ(host().arrangements(), (std::vector<FrameHost::Arrange>{FrameHost::Arrange::cascade,
                                                                     FrameHost::Arrange::tile_horizontally}));
}

TEST_F(FrameCommandsTest, ClosingTheActiveSceneClosesTheProgramTheFramesWay) {
  // The command loop's pass ends; the Scene goes only after the save question.
  frame_state.command_loop_flag = 1;
  ASSERT_EQ(host().active_child(), frame_state.scene_window);
  // With the scene active, closing the active window only clears the loop flag. The scene gets no
  // close request here, so it is still there when the save question comes.
  EXPECT_EQ(frame_window_command(1326), 1);
  EXPECT_EQ(frame_state.command_loop_flag, 0);
  EXPECT_EQ(host().child(frame_state.scene_window)->close_requests, 0);
}

TEST_F(FrameCommandsTest, EventsOfTheFrameWindow) {
  // A command with a notification other than menu or accelerator is left to the default.
  frame_state.menu_depth = 3;
  // The menu depth drops from 3 to 0 even though the command itself is not handled.
  EXPECT_FALSE(frame_on_wm_command(1300, 2, nullptr));
  EXPECT_EQ(frame_state.menu_depth, 0);
  frame_state.command_loop_flag = 1;
  EXPECT_TRUE(frame_on_wm_command(1300, 0, nullptr));  // "exit": the command loop's pass ends
  EXPECT_EQ(frame_state.command_loop_flag, 0);
  EXPECT_TRUE(host().frame_exists());
  // Menus opening and closing; a closed menu never takes the depth below 0.
  frame_on_menu_select(0, 0xFFFF);
  EXPECT_EQ(frame_state.menu_depth, 0);
  frame_state.menu_depth = -5;
  // A negative depth is raised to 0 before the new menu is counted, so -5 gives 1 and not -4.
  frame_on_init_menu(nullptr);
  EXPECT_EQ(frame_state.menu_depth, 1);
  frame_on_init_menu(nullptr);
  frame_on_menu_select(0, 0xFFFF);
  EXPECT_EQ(frame_state.menu_depth, 1);
  static std::string status;
  frame_seams.panels.status_text_show = [](const char* text) { status = text; };
  // Text travels through two seams: this one fills the buffer for the command number and answers
  // 1, then status_text_show receives the result.
  frame_seams.menucmd.status_text = [](std::int32_t id, char* buffer, int size) {
    std::snprintf(buffer, static_cast<std::size_t>(size), "команда %d", id);
    return 1;
  };
  frame_on_menu_select(1320, 0);
  frame_seams.panels.status_text_show = nullptr;
  frame_seams.menucmd.status_text = nullptr;
  EXPECT_EQ(status, "команда 1320");
  // The session may always end; the check state of 1302 toggles.
  EXPECT_EQ(frame_on_query_end_session(), 1);
  frame_close_command(1302);
  EXPECT_EQ(frame_state.close_check, 0);
  int width = 0, height = 0;
  frame_on_min_max_info(&width, &height);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 150);
}

TEST_F(FrameCommandsTest, ThePromptsMenus) {
  static std::vector<std::vector<int>> shown;
  // A static keeps its contents if the test runs again in the same process, so it starts out
  // emptied.
  shown.clear();
  frame_seams.command_loop.prompt_menu_show = [](int full, int x, int y) { shown.push_back({full, x, y}); };
  // The packed point holds y in the high word and x in the low one, here 40 and 30. Without a
  // window it is taken as a screen point unchanged.
  EXPECT_EQ(frame_show_context_menu(nullptr, (40u << 16) | 30u), 1);
  EXPECT_EQ(frame_show_context_menu_ex(nullptr, 4, 5, 6), 1);  // Shift: the context menu
  EXPECT_EQ(frame_show_context_menu_ex(nullptr, 0, 7, 8), 1);  // else the whole prompt menu
  // A window's client point opens the menu at the screen point under it.
  ASSERT_TRUE(plat::wnd_register_class("MenuPointHost", [](plat::WindowHandle, unsigned, std::uintptr_t,
                                                           std::intptr_t) -> std::intptr_t { return 0; }));
  // From here on this local hides the fixture's host() function.
  plat::WindowHandle host = plat::wnd_create("MenuPointHost", nullptr, {200, 100, 400, 300});
  ASSERT_NE(host, nullptr);
  const plat::UiRect at = plat::wnd_screen_rect(host);
  EXPECT_EQ(frame_show_context_menu(host, (40u << 16) | 30u), 1);
  EXPECT_EQ(frame_show_context_menu_ex(host, 0, 7, 8), 1);
  plat::wnd_destroy(host);
  frame_seams.command_loop.prompt_menu_show = nullptr;
  // Each entry is the full-menu flag, x and y. For the window at left 200, the client x of 30
  // arrives as 230.
  EXPECT_EQ(shown, (std::vector<std::vector<int>>{{0, 30, 40},
                                                  {0, 5, 6},
                                                  {1, 7, 8},
                                                  {0, at.left + 30, at.top + 40},
                                                  {1, at.left + 7, at.top + 8}}));
  // Shows that the window really is away from the screen's left edge; at 0 the conversion of x
  // would go unnoticed.
  EXPECT_EQ(at.left, 200);
}

TEST_F(FrameCommandsTest, RoutinesOfTheCommandWords) {
  EXPECT_EQ(cmd_nosuchfeature(), 0);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, txt_load(5367));
  EXPECT_EQ(boxes_.shown()[0].type, plat::MB_OK | plat::MB_ICONERROR);
  // Starts at -1 because 0 is the mode expected, so a preview that never ran would be noticed.
  static int previews = -1;
  frame_seams.reports.print_preview_run = [](int mode) { previews = mode; };
  EXPECT_EQ(cmd_preprint(), 3);
  frame_seams.reports.print_preview_run = nullptr;
  EXPECT_EQ(previews, 0);
}

TEST_F(FrameCommandsTest, TheStandardMaterials) {
  struct Added {
    std::string key, name;
    float ambient0, shininess, extra6;
  };
  static std::vector<Added> added;
  static std::string group;
  added.clear();
  // The string's address serves as the group's handle; add_material checks that the same pointer
  // comes back with each material.
  frame_seams.matlib.add_group = [](void*, const char* key, const char* name) -> void* {
    group = std::string(key) + "|" + name;
    return &group;
  };
  frame_seams.matlib.add_material = [](void* g, const char* key, const char* name, const float ambient[3], const float*,
                           const float*, float shininess, const float extra[7]) {
    EXPECT_EQ(g, &group);
    added.push_back({key, name, ambient[0], shininess, extra[6]});
  };
  app_add_standard_materials();
  frame_seams.matlib = MATLIB_SEAMS{};
  EXPECT_EQ(group, std::string("|") + txt_load(6273));
  ASSERT_EQ(added.size(), 6u);
  EXPECT_EQ(added[0].key, "m1");
  EXPECT_EQ(added[5].name, txt_load(6279));
  EXPECT_FLOAT_EQ(added[0].ambient0, 0.329412f);
  EXPECT_FLOAT_EQ(added[0].shininess, 0.21794872f);
  EXPECT_FLOAT_EQ(added[3].shininess, 0.1f);
  EXPECT_FLOAT_EQ(added[2].extra6, 0.1f);
}

TEST_F(FrameCommandsTest, TheCommandWindowsFontSizeStaysWithinItsSteps) {
  // The size is held between 2 and 10 and written back to the record: 12 becomes 10, 0 and -3
  // become 2, and 5 stays.
  for (const auto& [given, kept] : {std::pair{0, 2}, {12, 10}, {5, 5}, {-3, 2}}) {
    ui_record->cmd_font_size = given;
    frame_apply_fonts();
    EXPECT_EQ(ui_record->cmd_font_size, kept) << given;
  }
  app_free_fonts();
  EXPECT_EQ(ui_record->cmd_font_handle, nullptr);
}

TEST_F(FrameCommandsTest, TheMailAddressIsPercentEncoded) {
  EXPECT_EQ(mailto_url("support@vorn.example"), "mailto:support@vorn.example");
  EXPECT_EQ(mailto_url("a b&c?d\"@x"), "mailto:a%20b%26c%3Fd%22@x");
  // The text is in Windows-1251, one byte to a letter, so five letters give five escapes; UTF-8
  // would give ten.
  EXPECT_EQ(mailto_url("почта@x"), "mailto:%EF%EE%F7%F2%E0@x");  // the address's own bytes
}

// The web and mail addresses go to xdg-open as one argument each, never through a shell.
TEST_F(FrameCommandsTest, HelpOpensTheAddressesWithTheDesktop) {
  ordel_test::TempFolder bin("xdg_open");
  const std::string log = bin.str() + "args.txt";
  {
    std::ofstream script(bin.str() + "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\n";
  }
  ASSERT_EQ(chmod((bin.str() + "xdg-open").c_str(), 0755), 0);
  // Copied into a string, because the pointer from getenv may not survive the setenv that follows.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.str() + ":" + path).c_str(), 1);
  frame_help_command(1334);
  frame_help_command(1335);
  setenv("PATH", path.c_str(), 1);
  std::string written;
  // The children write on their own time.
  for (int i = 0; i < 500 && std::count(written.begin(), written.end(), '\n') < 2; ++i) {
    written = plat::read_file(log).value_or("");
    usleep(10000);
  }
  // Either may write first.
  EXPECT_TRUE(written == "https://vorn.example/\nmailto:support@vorn.example\n" ||
              written == "mailto:support@vorn.example\nhttps://vorn.example/\n")
      << written;
}

TEST_F(FrameCommandsTest, TheAboutBoxWithoutTheModulesOwn) {
  std::snprintf(app_record->title_line, APP_PATH_SIZE, "Заголовок");
  std::snprintf(app_record->build_line, APP_PATH_SIZE, "Сборка");
  frame_help_command(1336);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), "Заголовок\nСборка");
  static int abouts = 0;
  // Once the hook is set it replaces the built-in box: it is called once and the box count stays
  // at 1.
  hook_set(HOOK_ABOUT_BOX, +[] { ++abouts; });
  frame_help_command(1336);
  app_hooks[HOOK_ABOUT_BOX] = nullptr;
  EXPECT_EQ(abouts, 1);
  EXPECT_EQ(boxes_.count(), 1u);
}

}  // namespace
