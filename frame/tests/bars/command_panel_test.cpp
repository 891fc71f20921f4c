/*
 * Checks the command panel, which shares its room between the command window and the view
 * indicator, and the option list's rows. Layout is tested as plain arithmetic first and then
 * through real panel windows on a headless window layer. The tests work on the global bars_state
 * and on slots of frame_seams, so the fixture resets what they change. Drawing is judged by
 * counting pixels of known colours.
 */
#include "frame/bars/bars_state.h"
#include "frame/bars/command_panel.h"

#include <gtest/gtest.h>

#include "frame/bars/bar_windows.h"

#include <array>
#include <cstring>

#include "core/app/app_record.h"
#include "core/app/post_input.h"
#include "frame/bars/named_resources.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_state.h"
#include "platform/ui/raster.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace {

// Gives each test a default panel state with a line height of 16. A UI record is lent only when
// there is none, and TearDown takes back just that one, leaving a record owned elsewhere in place.
class CommandPanelTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (!ui_record) ui_record = &record_;
    bars_state.cmdpanel = CMDPANEL{};
    bars_state.cmdpanel.line_height = 16;
  }
  void TearDown() override {
    bars_state.cmdpanel = CMDPANEL{};
    frame_seams.views.indicator_view = nullptr;
    if (ui_record == &record_) ui_record = nullptr;
    StoreTest::TearDown();
  }
  UI_RECORD record_{};
};

// Compares the four edges one by one, so that a single check covers a whole rectangle.
bool same_rect(const plat::UiRect& a, const plat::UiRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(CommandPanelTest, IndicatorBesideOrBelowTheCommandWindow) {
  // A margin of 2 runs round the panel and a gap of 4 divides its parts. In the first case 30 less
  // 4 leaves a square of 26, from 2 to 28, and the command window starts at 32. The rectangle -1,
  // -1, 0, 0 stands for an indicator that is not placed.
  const struct {
    const char* what;
    int placement;
    plat::UiRect client;
    bool placed;
    plat::UiRect indicator, command;
  } cases[] = {
      {"30 high in the top band: 26 by 26 at the left", BAND_TOP, {0, 0, 400, 30}, true, {2, 2, 28, 28}, {32, 2, 398, 28}},
      {"18 high: none", BAND_TOP, {0, 0, 400, 18}, false, {-1, -1, 0, 0}, {2, 2, 398, 16}},
      {"too narrow for the command window", BAND_BOTTOM, {0, 0, 46, 40}, false, {-1, -1, 0, 0}, {2, 2, 44, 38}},
      {"150 wide in a side band: 100 by 100 at the bottom left", BAND_LEFT, {0, 0, 150, 400}, true,
       {2, 298, 102, 398}, {2, 2, 148, 294}},
      {"a side band too low for two lines", BAND_RIGHT, {0, 0, 150, 130}, false, {-1, -1, 0, 0}, {2, 2, 148, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::UiRect command{}, indicator{};
    // In the narrow case a square of 36 would leave 2 of 42 pixels for commands. In the low side
    // band 126 less 100 and the gap leaves 22, under two lines of 16, so the command window gets
    // all the room.
    EXPECT_EQ(cmdpanel_layout(c.placement, c.client, &command, &indicator), c.placed ? 1 : 0);
    EXPECT_TRUE(same_rect(indicator, c.indicator));
    EXPECT_TRUE(same_rect(command, c.command));
  }
  // The switch overrides the room: the same 30 high band that held the indicator above now gives
  // its whole width to the command window.
  bars_state.cmdpanel.indicator_shown = 0;
  plat::UiRect command{}, indicator{};
  EXPECT_EQ(cmdpanel_layout(BAND_TOP, {0, 0, 400, 30}, &command, &indicator), 0);
  EXPECT_TRUE(same_rect(command, {2, 2, 398, 28}));
}

TEST_F(CommandPanelTest, WindowPlacesTheCommandWindowBesideTheIndicator) {
  plat::HeadlessWindows windows;
  // The layer has to be in place before any window is made, and is taken out at the end of the
  // test, before the local object it points to is gone.
  plat::wnd_set_layer(&windows);
  const std::int32_t panel = ui_register_handler_panel(1, 3840, &cmdpanel_handler);
  plat::WindowHandle parent = plat::wnd_create("CmdWindowSlot", nullptr, {0, 0, 500, 100});
  // The record goes in with the parent and the panel and comes back with the window that the
  // handler made.
  PANEL_CREATE_REC rec{parent, panel, 7, nullptr};
  ASSERT_EQ(cmdpanel_handler(panel, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0), 1);
  ASSERT_TRUE(bars_state.cmdpanel.command_window);
  EXPECT_EQ(plat::wnd_parent(bars_state.cmdpanel.command_window), rec.window);
  // Moving the window is enough: the panel lays itself out again from its new size without a
  // further request.
  plat::wnd_move(rec.window, {0, 0, 400, 30});
  EXPECT_TRUE(same_rect(plat::wnd_rect(bars_state.cmdpanel.command_window), {32, 2, 398, 28}));
  EXPECT_TRUE(same_rect(bars_state.cmdpanel.indicator, {2, 2, 28, 28}));
  plat::wnd_move(rec.window, {0, 0, 400, 18});
  EXPECT_TRUE(same_rect(plat::wnd_rect(bars_state.cmdpanel.command_window), {2, 2, 398, 16}));
  // A right edge of 0 tells that the indicator is not placed.
  EXPECT_EQ(bars_state.cmdpanel.indicator.right, 0);
  plat::wnd_set_layer(nullptr);
}

// The frame's display switch (1364) shows or hides the view indicator: the
// item is checked while it shows, and the command window takes its room.
TEST_F(CommandPanelTest, TheDisplaySwitchHidesTheIndicatorAndLaysThePanelOut) {
  plat::HeadlessWindows windows;
  plat::wnd_set_layer(&windows);
  // The whole table of seams is copied, since the install call may fill several slots, and it is
  // put back in one assignment.
  const FRAME_SEAMS saved = frame_seams;
  named_resources_install_seams();
  const std::int32_t panel = ui_register_handler_panel(1, 3840, &cmdpanel_handler);
  plat::WindowHandle parent = plat::wnd_create("CmdWindowSlot", nullptr, {0, 0, 500, 100});
  PANEL_CREATE_REC rec{parent, panel, 7, nullptr};
  ASSERT_EQ(cmdpanel_handler(panel, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0), 1);
  plat::wnd_move(rec.window, {0, 0, 400, 30});
  plat::wnd_show(rec.window, true);
  // Asks the menu's view hook for item 1364, as the menu would before it is shown. The hook
  // returns 1 for an item it handles and writes the state through the pointer.
  auto checked = [] {
    std::uint16_t state = 0;
    EXPECT_EQ(menuid_view_hook(0, 1364, &state, 0, 0), 1);
    return state == MENU_STATE_CHECKED;
  };
  EXPECT_TRUE(checked());
  // The routine switches: this call hides the indicator and the same call further down brings it
  // back to its old place.
  menuid_panel_view_routine(1364);
  EXPECT_FALSE(checked());
  EXPECT_EQ(bars_state.cmdpanel.indicator.right, 0);
  EXPECT_TRUE(same_rect(plat::wnd_rect(bars_state.cmdpanel.command_window), {2, 2, 398, 28}));
  menuid_panel_view_routine(1364);
  EXPECT_TRUE(checked());
  EXPECT_TRUE(same_rect(bars_state.cmdpanel.indicator, {2, 2, 28, 28}));
  frame_seams = saved;
  plat::wnd_set_layer(nullptr);
}

TEST_F(CommandPanelTest, IndicatorIsEmbossedOutsideTheSceneKind) {
  plat::HeadlessWindows windows;
  plat::wnd_set_layer(&windows);
  frame_seams.views.indicator_view = [](INDICATOR_VIEW* out) {
    *out = INDICATOR_VIEW{1, 0, 3, {{1, 0, 0, 0}, {0, 0.5, 0.5, 0}, {0, 0.5, -0.5, 0}, {0, 0, 0, 1}}, 2, 0x0000FF,
                          0x00FF00};
    return 1;
  };
  std::int32_t scene_kind = 0;
  // The record's index comes back through scene_kind and is later set as the active kind.
  panel_item_add(panel_list(PANEL_LIST_WINDOW_KINDS), 0, &scene_kind);  // the first kind is the scene's
  const std::int32_t panel = ui_register_handler_panel(1, 3840, &cmdpanel_handler);
  plat::WindowHandle parent = plat::wnd_create("CmdWindowSlot", nullptr, {0, 0, 500, 100});
  PANEL_CREATE_REC rec{parent, panel, 7, nullptr};
  ASSERT_EQ(cmdpanel_handler(panel, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0), 1);
  plat::wnd_move(rec.window, {0, 0, 400, 60});
  plat::wnd_show(parent, true);
  plat::wnd_show(rec.window, true);
  // Paints what is pending before it counts, so the numbers belong to the current state. The panel
  // is 60 high, so the indicator's square runs from 2 to 58, the range scanned here.
  auto count = [&](std::uint32_t colour) {
    windows.paint_pending();
    const plat::RasterSurface* raster = windows.surface(rec.window);
    int n = 0;
    for (int y = 2; y < 58; ++y)
      for (int x = 2; x < 58; ++x) n += raster->pixel(x, y) == colour;
    return n;
  };
  const std::uint32_t shadow = plat::ui().system_color(plat::COLOR_BTNSHADOW);
  EXPECT_EQ(count(0x00FF00), 0);  // no window of the scene kind is active
  EXPECT_GT(count(shadow), 0);
  frame_state.kind_active = scene_kind;
  // A change of the active kind does not repaint by itself here, so the window is marked for
  // painting before the next count.
  plat::wnd_invalidate(rec.window);
  EXPECT_GT(count(0x00FF00), 0);
  frame_state.kind_active = 0;
  plat::wnd_set_layer(nullptr);
}

TEST_F(CommandPanelTest, HeightDraggedInLinesAndOneLineRefused) {
  // The height holds the lines and 4 pixels of margin. 26 less 4 leaves room for one line of 16,
  // which is refused and keeps the default of 4 lines.
  int width = 0, height = 16 + 10;
  EXPECT_EQ(cmdpanel_handler(1, PANEL_REQ_RESIZE_H, reinterpret_cast<std::intptr_t>(&width),
                             reinterpret_cast<std::intptr_t>(&height)), 0);
  EXPECT_EQ(bars_state.cmdpanel.lines, 4);
  height = 3 * 16 + 9;
  EXPECT_EQ(cmdpanel_handler(1, PANEL_REQ_RESIZE_H, reinterpret_cast<std::intptr_t>(&width),
                             reinterpret_cast<std::intptr_t>(&height)), 1);
  // 57 less 4 is 53, which holds three whole lines; the height is then written back as 3 times 16
  // and 4, or 52, so the drag moves in steps of a line.
  EXPECT_EQ(bars_state.cmdpanel.lines, 3);
  EXPECT_EQ(height, 3 * 16 + 4);
  EXPECT_EQ(cmdpanel_handler(1, PANEL_REQ_SIZE_FLOAT, 0, 0), 0);  // it does not float
  EXPECT_EQ(cmdpanel_handler(1, PANEL_REQ_AUTOMATION, 0, 0), 1);
}

TEST_F(CommandPanelTest, OwnBlockRefusedWhenShortOrOutOfRange) {
  // Builds a saved block with the program's own writer: the values are put into the global state,
  // written out, and the state is restored, so making a block does not disturb what is tested.
  auto block = [](std::int32_t width, std::int32_t lines, std::int32_t shown) {
    std::array<std::uint8_t, CMDPANEL_BLOCK_SIZE> b{};
    CMDPANEL saved = bars_state.cmdpanel;
    bars_state.cmdpanel.width = width, bars_state.cmdpanel.lines = lines, bars_state.cmdpanel.indicator_shown = shown;
    cmdpanel_block_write(b.data());
    bars_state.cmdpanel = saved;
    return b;
  };
  const struct {
    const char* what;
    std::array<std::uint8_t, CMDPANEL_BLOCK_SIZE> bytes;
    int length;
  } refused[] = {
      {"short", block(300, 6, 0), 12},
      {"one line", block(300, 1, 0), 13},
      {"flag 2", block(300, 6, 2), 13},
      {"negative width", block(-1, 6, 0), 13},
  };
  for (const auto& c : refused) {
    // A refused block must leave all three values at their defaults, so nothing may be stored
    // before the whole block has been checked.
    EXPECT_EQ(cmdpanel_block_read(c.bytes.data(), c.length), 0) << c.what;
    EXPECT_EQ(bars_state.cmdpanel.width, 200);
    EXPECT_EQ(bars_state.cmdpanel.lines, 4);
    EXPECT_EQ(bars_state.cmdpanel.indicator_shown, 1);
  }
  // These are the values of the short case at full length, which shows that the length alone made
  // that one fail.
  const auto good = block(300, 6, 0);
  EXPECT_EQ(cmdpanel_block_read(good.data(), CMDPANEL_BLOCK_SIZE), 1);
  EXPECT_EQ(bars_state.cmdpanel.width, 300);
  EXPECT_EQ(bars_state.cmdpanel.lines, 6);
  EXPECT_EQ(bars_state.cmdpanel.indicator_shown, 0);
}

TEST_F(CommandPanelTest, IndicatorDrawsNothingWithoutAView) {
  // The fill colour is unlike any drawing colour, so a single touched pixel would be noticed.
  plat::RasterSurface surface(40, 40, 0x00ABCDEF);
  EXPECT_EQ(indicator_draw(&surface, {0, 0, 40, 40}, 0), 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(surface.pixel(x, y), 0x00ABCDEFu);
}

TEST_F(CommandPanelTest, IndicatorDrawsTheAxesOfAView) {
  // A view looking down z: x and y lie in the screen, z points at the viewer.
  frame_seams.views.indicator_view = [](INDICATOR_VIEW* out) {
    *out = INDICATOR_VIEW{1, 0, 3, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 2, 0x0000FF, 0x00FF00};
    return 1;
  };
  plat::RasterSurface surface(60, 60, 0x00FFFFFF);
  // Seen from straight above, z shrinks to a point and x and y lie flat, so there must be pixels
  // in the axis colour and none in the colour for axes that point away.
  ASSERT_EQ(indicator_draw(&surface, {0, 0, 60, 60}, 0), 1);
  int axis_pixels = 0, hidden_pixels = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      axis_pixels += surface.pixel(x, y) == 0x00FF00u;
      hidden_pixels += surface.pixel(x, y) == 0x0000FFu;
    }
  EXPECT_GT(axis_pixels, 0);
  EXPECT_EQ(hidden_pixels, 0);  // no axis points away from the viewer
}

TEST_F(CommandPanelTest, OptionRowsAndTheirAnswers) {
  // Row 0 stands before these options. -4174 makes row 1, disabled for its sign, 32766 makes the
  // separator in row 2, and 32767 ends the list, after which the last row follows as row 3.
  static const std::int32_t options[] = {-4174, 32766, 32767};
  static const std::int32_t context[] = {1, 32767};
  UI_RECORD& ui = *ui_record;
  // The record may belong to the program and not to the fixture, so it is copied whole and put
  // back at the end.
  const UI_RECORD saved = ui;
  ui.first_row = 1, ui.option_ids = options, ui.last_row = context, ui.row_count = 1, ui.list_shown = 0;
  ui.pending_flag = 0;
  EXPECT_EQ(optlist_row_count(), 0);  // not shown
  ui.list_shown = 1;
  ASSERT_EQ(optlist_row_count(), 4);
  OPTLIST_ROW row;
  ASSERT_EQ(optlist_row_info(0, 0, &row), 1);
  EXPECT_EQ(row.picture, 3);
  EXPECT_TRUE(row.enabled);
  ASSERT_EQ(optlist_row_info(1, 0, &row), 1);
  EXPECT_FALSE(row.enabled);  // a negative id
  EXPECT_EQ(optlist_click(1), 0);
  ASSERT_EQ(optlist_row_info(2, 0, &row), 1);
  EXPECT_TRUE(row.separator);
  EXPECT_EQ(optlist_click(2), 0);
  ASSERT_EQ(optlist_row_info(3, 0, &row), 1);
  EXPECT_TRUE(row.last);
  EXPECT_EQ(optlist_row_info(4, 0, &row), 0);
  // Rows are 18 high: 55 falls in row 3, which starts at 54, while 73 lies past the fourth row's
  // end at 72 and gives -1.
  EXPECT_EQ(optlist_row_at({0, 0, 100, 200}, 5, 18 * 3 + 1), 3);
  EXPECT_EQ(optlist_row_at({0, 0, 100, 200}, 5, 18 * 4 + 1), -1);
  EXPECT_EQ(ui.pending_flag, 0);  // the disabled row and the separator answered nothing
  // The first row answers with an empty input; the last shows the prompt's menu.
  std::strcpy(ui.pending_command, "left over");
  // An empty answer still counts as one: the flag is raised and the text left from before is
  // cleared.
  EXPECT_EQ(optlist_click(0), 1);
  EXPECT_EQ(ui.pending_flag, 1);
  EXPECT_STREQ(ui.pending_command, "");
  static int menus = 0;
  // Counts a call only when its first argument is 0, so the check below proves both that the menu
  // was asked for and in which form.
  frame_seams.command_loop.prompt_menu_show = [](int full, int, int) { menus += full == 0; };
  EXPECT_EQ(optlist_click(3), 1);
  EXPECT_EQ(menus, 1);
  frame_seams.command_loop.prompt_menu_show = nullptr;
  ui = saved;
}

}  // namespace
