/*
 * Exercises the service panel from its bare geometry up to its live windows: where the splitter
 * and the lower pane go, how the grip is painted, how the panel's sizes are saved and refused, and
 * how a sub-panel and a mouse drag change the layout. The tests share bars_state.servpanel, which
 * the fixture sets back to its defaults around each test. Those that look at windows install a
 * local HeadlessWindows layer before the first window is made, build the panel through
 * make_panel_window, show a sub-panel in it and read the rectangles back. They detach the layer at
 * the end, because it dies with the test.
 */
#include "frame/bars/bars_state.h"
#include "frame/bars/service_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "frame/bars/bar_windows.h"
#include "frame/panels/panel_registry.h"
#include "frame/tests/frame_test_env.h"
#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "frame/bars/bar_draw.h"
#include "platform/ui/raster.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace {

// The least a sub-panel handler has to do here. On the create request `a` is the address of a
// PANEL_CREATE_REC; the new window goes back to the caller through rec->window, and the result is
// 0 if it could not be made. Other requests are simply answered 1.
std::intptr_t plain_subpanel(std::int32_t, int request, std::intptr_t a, std::intptr_t) {
  if (request == PANEL_REQ_CREATE) {
    auto* rec = reinterpret_cast<PANEL_CREATE_REC*>(a);
    rec->window = plat::wnd_create("TbPanelOptions", rec->parent, {0, 0, 10, 10}, rec->child_id);
    return rec->window ? 1 : 0;
  }
  return 1;
}

class ServicePanelTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The defaults include a height of 200 and a width of 120, which the block tests below rely on
    // to see that a refused read changed nothing.
    bars_state.servpanel = SERVPANEL{};
  }
  void TearDown() override {
    // Cleared before the base class tears down, in the reverse of the set-up order, so that no
    // panel number or window handle is carried into the next test.
    bars_state.servpanel = SERVPANEL{};
    StoreTest::TearDown();
  }
  // The service panel's window, 120 by 300, in a shown parent, with a lower
  // pane of 40 pixels asked for.
  plat::WindowHandle make_panel_window() {
    // The number is stored before the create request, since both the record and the handler call
    // below take it from here.
    bars_state.servpanel.panel = ui_register_handler_panel(3, 3890, &servpanel_handler);
    plat::WindowHandle parent = plat::wnd_create("TbPanelOptions", nullptr, {0, 0, 200, 300});
    PANEL_CREATE_REC rec{parent, bars_state.servpanel.panel, 5, nullptr};
    // The handler is called directly, with the record's address passed as an integer. It fills
    // rec.window, which the lines below use.
    if (!servpanel_handler(bars_state.servpanel.panel, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0))
      return nullptr;
    plat::wnd_move(rec.window, {0, 0, 120, 300});
    plat::wnd_show(parent, true);
    plat::wnd_show(rec.window, true);
    // In the window of 300 this puts the pane's top at 300 - 40 = 260 and the splitter's at 254;
    // the window tests expect these numbers.
    bars_state.servpanel.lower_height = 40;
    return rec.window;
  }
};

TEST_F(ServicePanelTest, SplitterStaysSixPixelsBelowTheTop) {
  // The pane is measured up from the bottom and the splitter sits on top of it: with a height of
  // 50 in 200 pixels the pane starts at 150 and the splitter at 144. A height of 500 would put
  // both above the panel, so the splitter stops at 0 and the pane starts at 6.
  const struct {
    const char* what;
    int lower_height;
    int shown;
    int splitter_top, lower_top;
  } cases[] = {
      {"no lower pane: the splitter at the bottom", 0, 1, 194, 200},
      {"a pane of 50", 50, 1, 144, 150},
      {"a pane taller than the panel", 500, 1, 0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bars_state.servpanel.lower_height = c.lower_height;
    bars_state.servpanel.lower_shown = c.shown;
    plat::UiRect splitter{}, lower{};
    EXPECT_EQ(servpanel_fit_rects({0, 0, 120, 200}, &splitter, &lower), 1);
    EXPECT_EQ(splitter.top, c.splitter_top);
    EXPECT_EQ(splitter.bottom - splitter.top, SPLITTER_HEIGHT);
    EXPECT_EQ(lower.top, c.lower_top);
    EXPECT_EQ(lower.bottom, 200);
  }
  // Dragged far above the top, and below the bottom.
  servpanel_drag_to(400, 0, -1000);
  // The new height is the distance from the dragged position to the bottom at 400: 400 - (-1000) =
  // 1400. The drag stores it without an upper limit; it is servpanel_fit_rects that holds the
  // splitter at the top.
  EXPECT_EQ(bars_state.servpanel.lower_height, 1400);
  plat::UiRect splitter{}, lower{};
  servpanel_fit_rects({0, 0, 120, 200}, &splitter, &lower);
  EXPECT_EQ(splitter.top, 0);
  servpanel_drag_to(400, 0, 900);
  // Here 400 - 900 is negative, and the drag itself raises it to 0.
  EXPECT_EQ(bars_state.servpanel.lower_height, 0);
}

TEST_F(ServicePanelTest, OwnBlockRefusedWhenShortOrNegative) {
  std::array<std::uint8_t, SERVPANEL_BLOCK_SIZE> block{};
  bars_state.servpanel.height = 300, bars_state.servpanel.width = 150;
  servpanel_block_write(block.data());
  // Back to the defaults, so that values taken from a refused block would show.
  bars_state.servpanel = SERVPANEL{};
  EXPECT_EQ(servpanel_block_read(block.data(), SERVPANEL_BLOCK_SIZE - 1), 0);
  EXPECT_EQ(bars_state.servpanel.height, 200);
  auto negative = block;
  // The height lies in bytes 1 to 4, low byte first, so this byte carries its sign bit and 0xFF
  // makes the number negative.
  negative[4] = 0xFF;  // the height's top byte
  EXPECT_EQ(servpanel_block_read(negative.data(), SERVPANEL_BLOCK_SIZE), 0);
  EXPECT_EQ(bars_state.servpanel.height, 200);
  // The width in the block was a valid 150, yet it is not taken either: a block is accepted or
  // refused as a whole.
  EXPECT_EQ(bars_state.servpanel.width, 120);
  EXPECT_EQ(servpanel_block_read(block.data(), SERVPANEL_BLOCK_SIZE), 1);
  EXPECT_EQ(bars_state.servpanel.height, 300);
  EXPECT_EQ(bars_state.servpanel.width, 150);
}

TEST_F(ServicePanelTest, BandLayoutOfTheClient) {
  using plat::UiRect;
  const UiRect hidden = PANEL_HIDDEN_RECT;
  // The client is divided from the bottom up. With a pane of 100 in 300 pixels the pane starts at
  // 200, the band covers 194 to 200 and the upper part gets the rest. The band has priority over
  // the pane: a client of 6 pixels keeps the band alone, and one of 5 has no room even for that.
  // With shown at 0 the height is ignored.
  const struct {
    const char* what;
    UiRect client;
    int shown, height;
    UiRect upper, band, pane;
  } cases[] = {
      {"a pane of 100", {0, 0, 200, 300}, 1, 100, {0, 0, 200, 194}, {0, 194, 200, 200}, {0, 200, 200, 300}},
      {"a pane taller than the client", {0, 0, 200, 300}, 1, 1000, {0, 0, 200, 0}, {0, 0, 200, 6}, {0, 6, 200, 300}},
      {"a pane of 0 keeps its band", {0, 0, 200, 300}, 1, 0, {0, 0, 200, 294}, {0, 294, 200, 300}, hidden},
      {"a client of 6 is all band", {0, 0, 200, 6}, 1, 50, {0, 0, 200, 0}, {0, 0, 200, 6}, hidden},
      {"a client of 5 hides both", {0, 0, 200, 5}, 1, 50, {0, 0, 200, 5}, hidden, hidden},
      {"no lower pane", {0, 0, 200, 300}, 0, 100, {0, 0, 200, 300}, hidden, hidden},
      {"an offset client", {10, 20, 110, 220}, 1, 50, {10, 20, 110, 164}, {10, 164, 110, 170}, {10, 170, 110, 220}},
  };
  auto same = [](const UiRect& a, const UiRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bars_state.servpanel.lower_shown = c.shown;
    bars_state.servpanel.lower_height = c.height;
    UiRect upper{}, band{}, pane{};
    panel_band_layout(c.client, &upper, &band, &pane);
    EXPECT_TRUE(same(upper, c.upper));
    EXPECT_TRUE(same(band, c.band));
    EXPECT_TRUE(same(pane, c.pane));
  }
}

TEST_F(ServicePanelTest, GripIsARaisedRidgeOfSixRows) {
  plat::RasterSurface surface(20, 12, 0x00123456);
  // The rectangle is ten rows high, but just the first six are painted; rows 8 to 11 must keep the
  // background.
  panel_band_draw_grip(&surface, {5, 2, 15, 12});
  const std::uint32_t rows[SPLITTER_HEIGHT] = {
      bars::sys_colour(plat::COLOR_BTNFACE),   bars::sys_colour(plat::COLOR_BTNHIGHLIGHT),
      bars::sys_colour(plat::COLOR_BTNFACE),   bars::sys_colour(plat::COLOR_BTNFACE),
      bars::sys_colour(plat::COLOR_BTNSHADOW), bars::sys_colour(plat::COLOR_BTNSHADOW)};
  int painted = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 15 && y >= 2 && y < 2 + SPLITTER_HEIGHT;
      if (inside) EXPECT_EQ(surface.pixel(x, y), rows[y - 2]) << x << "," << y;
      else EXPECT_EQ(surface.pixel(x, y), 0x00123456u) << x << "," << y;
      painted += inside;
    }
  // Ten columns by six rows. The count proves that the loop really met the painted area.
  EXPECT_EQ(painted, 60);
  plat::RasterSurface untouched(4, 8, 0x00123456);
  // Left and right are equal, so the rectangle is empty and no pixel may change.
  panel_band_draw_grip(&untouched, {2, 0, 2, 8});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(untouched.pixel(x, y), 0x00123456u);
}

// The sizes read back from the first `length` bytes of a block; 0 or 1.
int load_sizes(const std::vector<std::uint8_t>& bytes, int length) {
  void* block = VMalloc(length + 1);
  std::memcpy(block, bytes.data(), static_cast<std::size_t>(length));
  BFS in{};
  // An answer of -1 keeps a stream that did not open apart from a block that the loader refused.
  if (!bfs_open_mem(&in, block, length)) return -1;
  const int ok = panel_sizes_load(&in);
  bfs_close(&in);
  return ok;
}

TEST_F(ServicePanelTest, SizesBlockRoundTripsThroughTheStream) {
  bars_state.servpanel.height = 321, bars_state.servpanel.width = 222;
  BFS out{};
  // Opened without a block of its own, the stream collects what is written in memory, which
  // bfs_close_mem then hands over to the caller to free.
  ASSERT_TRUE(bfs_open_mem(&out, nullptr, 64));
  ASSERT_EQ(panel_sizes_save(&out), 1);
  void* block = nullptr;
  std::int32_t size = 0;
  bfs_close_mem(&out, &block, &size);
  ASSERT_EQ(size, SERVPANEL_BLOCK_SIZE);
  std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(block),
                                  static_cast<const std::uint8_t*>(block) + size);
  VFree(block);
  EXPECT_EQ(bytes[0], 1);
  // The marker takes byte 0 and the height starts at byte 1, low byte first: 321 is 65 + 1 * 256.
  // The width follows from byte 5.
  EXPECT_EQ(bytes[1] | bytes[2] << 8, 321);
  EXPECT_EQ(bytes[5] | bytes[6] << 8, 222);
  bars_state.servpanel = SERVPANEL{};
  bytes[0] = 0x7E;  // any marker is taken
  ASSERT_EQ(load_sizes(bytes, SERVPANEL_BLOCK_SIZE), 1);
  EXPECT_EQ(bars_state.servpanel.height, 321);
  EXPECT_EQ(bars_state.servpanel.width, 222);
  bars_state.servpanel = SERVPANEL{};
  // Five bytes hold the marker and the whole height but no width. The height must stay at its
  // default too, so nothing is stored until both are read.
  EXPECT_EQ(load_sizes(bytes, 5), 0);
  EXPECT_EQ(bars_state.servpanel.height, 200);
  EXPECT_EQ(bars_state.servpanel.width, 120);
}

TEST_F(ServicePanelTest, SubPanelWithFlagTwoHidesTheLowerPane) {
  plat::HeadlessWindows windows;
  plat::wnd_set_layer(&windows);
  const std::int32_t with_pane = ui_register_subpanel(0, &plain_subpanel);
  // The first argument holds the flags; 2 asks for a panel without the lower pane.
  const std::int32_t without = ui_register_subpanel(2, &plain_subpanel);
  plat::WindowHandle window = make_panel_window();
  ASSERT_TRUE(window);
  ASSERT_EQ(servpanel_show_subpanel(window, with_pane), 1);
  EXPECT_TRUE(plat::wnd_visible(bars_state.servpanel.splitter));
  EXPECT_TRUE(plat::wnd_visible(bars_state.servpanel.lower));
  EXPECT_EQ(plat::wnd_rect(bars_state.servpanel.lower).top, 260);
  ASSERT_EQ(servpanel_show_subpanel(window, without), 1);
  EXPECT_FALSE(plat::wnd_visible(bars_state.servpanel.splitter));
  EXPECT_FALSE(plat::wnd_visible(bars_state.servpanel.lower));
  // Showing the second sub-panel hides the window of the first.
  EXPECT_FALSE(plat::wnd_visible(panel_rec<SUBPANEL>(with_pane)->window));
  plat::wnd_set_layer(nullptr);
}

TEST_F(ServicePanelTest, SplitterDraggedAboveTheTopStopsSixPixelsBelowIt) {
  plat::HeadlessWindows windows;
  plat::wnd_set_layer(&windows);
  const std::int32_t sub = ui_register_subpanel(0, &plain_subpanel);
  plat::WindowHandle window = make_panel_window();
  ASSERT_TRUE(window);
  ASSERT_EQ(servpanel_show_subpanel(window, sub), 1);
  const plat::UiRect grip = plat::wnd_screen_rect(bars_state.servpanel.splitter);
  ASSERT_EQ(grip.top, 254);
  // The moves and the release are queued before the press, because handling the press takes events
  // from the queue until the button is up. Queued later, they would come too late for the drag.
  windows.queue_event({plat::WndEvent::Move, plat::WndEvent::Left, 10, 100, plat::MK_LBUTTON});
  EXPECT_EQ(windows.queued_events(), 1u);
  windows.queue_event({plat::WndEvent::Move, plat::WndEvent::Left, 10, -500, plat::MK_LBUTTON});
  windows.queue_event({plat::WndEvent::ButtonUp, plat::WndEvent::Left, 10, -500, 0});
  // Two pixels below the splitter's top at 254, so inside its six rows. The call comes back after
  // the whole drag, which is why the queue is empty on the next line.
  windows.mouse({plat::WndEvent::ButtonDown, plat::WndEvent::Left, 10, grip.top + 2, plat::MK_LBUTTON});
  EXPECT_EQ(windows.queued_events(), 0u);
  EXPECT_EQ(plat::wnd_rect(bars_state.servpanel.splitter).top, 0);
  EXPECT_EQ(plat::wnd_rect(bars_state.servpanel.lower).top, SPLITTER_HEIGHT);
  // The drag must give the mouse capture back when the button is released.
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  plat::wnd_set_layer(nullptr);
}

TEST_F(ServicePanelTest, ShowByNameNeedsTheShownPanel) {
  bars_state.servpanel.panel = ui_register_handler_panel(3, 3890, &servpanel_handler);
  ui_register_subpanel(0, &plain_subpanel);
  // Panel and sub-panel are registered here but no window was created, so the request is refused
  // and the current sub-panel stays 0.
  EXPECT_EQ(servpanel_show_by_name("AddMenuSubPan"), 0);
  EXPECT_EQ(bars_state.servpanel.current, 0);
}

}  // namespace
