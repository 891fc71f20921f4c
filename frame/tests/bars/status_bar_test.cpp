/*
 * Checks the status bar from its arithmetic to its mouse handling: cells laid out from a list of
 * widths, durations turned into text, items repainted when their value changes, and text drawn
 * into a cell. The last test creates a bar window on a headless layer, with two items registered
 * for the active window kind, and follows clicks through to the seams that run commands and show
 * the prompt menu. The tests work on global state such as bars_state, frame_state and frame_seams,
 * so they clear the fields they set before they end.
 */
#include "frame/bars/bars_state.h"
#include "frame/bars/status_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/tests/frame_test_env.h"
#include "frame/bars/bar_windows.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"
#include "frame/window/frame_state.h"
#include "geom/model/scene_state.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"
#include "platform/ui/raster.h"

namespace {

using StatusBarTest = frame_test::StoreTest;

// One bar width with its item widths and the edges expected. Cell 0 is the general cell and the
// items follow it from cell 1, so `count` is one more than the number of widths.
struct LayoutCase {
  const char* what;
  int right;
  std::vector<int> widths;
  int first_left;   // -1: no item cell
  int last_right;
  int general_right;
  int count;
};

TEST_F(StatusBarTest, CellsKeepTheirPlaceOnEveryWidth) {
  // Items are packed against the right edge with gaps of 4: in a bar of 600 the last ends at 598
  // and starts at 498, the one before covers 424 to 494, and the general cell ends at 420. When
  // that would start the items left of 100 they start at 100 and run past the edge; a bar of 50
  // starts them at 46 instead, 4 pixels before its edge.
  const LayoutCase cases[] = {
      {"no items: the general cell spans the bar", 600, {}, -1, -1, 598, 1},
      {"items that fit end 2 pixels before the edge", 600, {70, 100}, 424, 598, 420, 3},
      {"items that do not fit still start at x 100", 300, {70, 100, 38, 38, 28, 100}, 100, 494, 96, 7},
      {"a bar of 104 pixels: first cell at 100", 104, {20}, 100, 120, 96, 2},
      {"a narrow bar shifts the cells past its edge", 50, {20}, 46, 66, 42, 2},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    plat::UiRect cells[STATUS_CELLS_MAX];
    const int count = status_layout_widths({0, 0, c.right, 24}, c.widths.data(), static_cast<int>(c.widths.size()), cells);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(cells[0].left, 2);
    EXPECT_EQ(cells[0].right, c.general_right);
    EXPECT_EQ(cells[0].top, 2);
    EXPECT_EQ(cells[0].bottom, 22);
    // Without items cells[1] is not filled in, so the checks below have nothing to read.
    if (c.first_left < 0) continue;
    EXPECT_EQ(cells[1].left, c.first_left);
    EXPECT_EQ(cells[0].right, cells[1].left - 4);
    EXPECT_EQ(cells[count - 1].right, c.last_right);
    for (int i = 2; i < count; ++i) EXPECT_EQ(cells[i].left, cells[i - 1].right + 4);
  }
}

TEST_F(StatusBarTest, NoMoreThanNineteenItemCells) {
  // Twenty-five items are offered, but the general cell and nineteen items fill the array; the
  // rest are dropped.
  std::vector<int> widths(25, 10);
  plat::UiRect cells[STATUS_CELLS_MAX + 1];
  cells[STATUS_CELLS_MAX] = {-7, -7, -7, -7};
  EXPECT_EQ(status_layout_widths({0, 0, 1000, 20}, widths.data(), 25, cells), STATUS_CELLS_MAX);
  EXPECT_EQ(cells[STATUS_CELLS_MAX].left, -7);  // nothing written past the twenty cells
}

TEST_F(StatusBarTest, DurationsInSecondsMinutesAndHours) {
  // Below two minutes the text is in seconds, with the tenths cut and not rounded: 119999 ms gives
  // 119,9. From 120000 ms on it is minutes and seconds, and from an hour on hours as well: 3725000
  // ms is 3600 + 2 * 60 + 5 seconds, so 1:02:05. A negative time counts as 0.
  const struct {
    long ms;
    const char* text;
  } cases[] = {{119999, "119,9 с"}, {120000, "2:00"}, {3600000, "1:00:00"}, {-5, "0,0 с"}, {3725000, "1:02:05"}};
  for (const auto& c : cases) {
    char text[64];
    ASSERT_EQ(duration_format(c.ms, text, sizeof text), 1);
    EXPECT_STREQ(text, c.text) << c.ms;
  }
}

TEST_F(StatusBarTest, ItemRedrawsOnlyOnChangeUnlessForced) {
  // Forgets the values last drawn; otherwise the first call below could find its value unchanged
  // and return 0.
  status_reset();
  plat::RasterSurface surface(100, 20);
  const plat::UiRect cell{0, 0, 40, 20};
  scene_state.ent_defaults.line_width = 5;
  EXPECT_EQ(status_item_weight(1, &surface, &cell, 0), 1);
  EXPECT_EQ(status_item_weight(1, &surface, &cell, 0), 0);
  // The last argument forces a redraw although the width is still 5.
  EXPECT_EQ(status_item_weight(1, &surface, &cell, 1), 1);
  scene_state.ent_defaults.line_width = 7;
  EXPECT_EQ(status_item_weight(1, &surface, &cell, 0), 1);
  scene_state.ent_defaults.line_width = 0;
}

TEST_F(StatusBarTest, TextOfAMissingBarOrCellDrawsNothing) {
  plat::RasterSurface surface(100, 20);
  // A panel number of 0 means that there is no bar, so neither text nor rectangle is given.
  bars_state.status_bar = STATUS_BAR{};
  EXPECT_EQ(status_text_draw(&surface, 0, "abc", 0), 0);
  plat::UiRect rect;
  EXPECT_EQ(status_bar_rect(&rect), 0);
  bars_state.status_bar.panel = 1;
  // A null list of widths is fine with a count of 0; just the general cell is laid out.
  status_layout_widths({0, 0, 300, 20}, nullptr, 0, bars_state.status_bar.cells);
  bars_state.status_bar.cell_count = 1;
  // Cell 1 is outside the single cell counted above and is refused before anything is drawn.
  EXPECT_EQ(status_text_draw(&surface, 1, "abc", 0), 0);
  EXPECT_EQ(status_text_draw(&surface, 0, "abc", 0), 3);
  bars_state.status_bar = STATUS_BAR{};
}

// The seam lambdas below capture nothing, so what they record has to live outside the test.
std::vector<std::uint32_t> status_picked;
int status_menus_shown = 0;

TEST_F(StatusBarTest, ReleaseOnACellSendsItsCommandAndAPressBesideShowsTheMenu) {
  plat::HeadlessWindows windows;
  plat::wnd_set_layer(&windows);
  ASSERT_EQ(ui_register_classes(), 1);
  // The bar takes its items from the active window kind, so the kind is chosen and its items are
  // added before the bar is created.
  frame_state.kind_active = panel_list(PANEL_LIST_WINDOW_KINDS)->first;
  // An item 70 pixels wide with no command; the next is 100 wide and sends 2199. The numbers 6024
  // and 6025 are their tip texts.
  ui_register_kind_extra(frame_state.kind_active, 70, 0, 0, 6024, nullptr);
  ui_register_kind_extra(frame_state.kind_active, 100, 2199, 0, 6025, nullptr);
  status_picked.clear();
  status_menus_shown = 0;
  frame_seams.menucmd.dispatch = [](std::uint32_t, void*, std::uint32_t id, void*) { status_picked.push_back(id); };
  frame_seams.command_loop.prompt_menu_show = [](int, int, int) { ++status_menus_shown; };
  plat::WindowHandle parent = plat::wnd_create("TbPanelOptions", nullptr, {0, 0, 600, 30});
  plat::wnd_show(parent, true);
  PANEL_CREATE_REC rec{parent, 1, 999, nullptr};
  ASSERT_EQ(status_panel_proc(1, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0), 1);
  plat::wnd_move(rec.window, {0, 0, 600, 24});
  plat::wnd_show(rec.window, true);
  ASSERT_EQ(bars_state.status_bar.cell_count, 3);
  const plat::UiRect colour = bars_state.status_bar.cells[2];
  EXPECT_EQ(colour.right, 598);
  const int y = 10;
  // A release alone is enough to send the command; no press has to come first.
  windows.mouse({plat::WndEvent::ButtonUp, plat::WndEvent::Left, colour.left + 5, y, 0});
  windows.mouse(
      {plat::WndEvent::ButtonUp, plat::WndEvent::Left, bars_state.status_bar.cells[1].left + 5, y, 0});  // no command
  EXPECT_EQ(status_picked, (std::vector<std::uint32_t>{2199}));
  windows.mouse({plat::WndEvent::ButtonDown, plat::WndEvent::Right, 20, y, plat::MK_RBUTTON});
  windows.mouse({plat::WndEvent::ButtonDown, plat::WndEvent::Right, colour.left + 5, y, plat::MK_RBUTTON});
  EXPECT_EQ(status_menus_shown, 2);  // beside the items, and on an item without a right command
  char tip[PANEL_TEXT_BUFFER];
  EXPECT_EQ(status_tip_text(2, tip, sizeof tip), 0);  // the panel shows no tips
  // Tips depend on a flag in the panel's record, so the bar needs the number of a registered panel
  // before the flag can be set.
  bars_state.status_bar.panel = ui_register_handler_panel(65, 964, &status_panel_proc);
  panel_rec<PANEL>(bars_state.status_bar.panel)->placement |= PANEL_TIPS;
  EXPECT_GT(status_tip_text(2, tip, sizeof tip), 0);
  EXPECT_STREQ(tip, txt_load(6025));
  // The cells are numbered 0 to 2, so 3 has no tip.
  EXPECT_EQ(status_tip_text(3, tip, sizeof tip), 0);
  frame_seams.menucmd.dispatch = nullptr;
  frame_seams.command_loop.prompt_menu_show = nullptr;
  frame_state.kind_active = 0;
  bars_state.status_bar = STATUS_BAR{};
  plat::wnd_set_layer(nullptr);
}

}  // namespace
