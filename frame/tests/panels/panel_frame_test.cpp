// The frame around a docked panel: where its grip, band and close button lie
// for each style and orientation, the item's offset inside it, the painted
// patterns, and the close button's press.
#include "frame/panels/panel_frame.h"

#include <gtest/gtest.h>

#include "frame/panels/panel_registry.h"
#include "frame/tests/panels/panel_fixture.h"
#include "platform/ui/raster.h"
#include "platform/ui/window_headless.h"

namespace {

using panel_test::sent;

// In the tables below the first bit adds a band 6 pixels thick along one long edge, and the second
// makes room for a close button before or beside the grip.
constexpr std::uint16_t kBand = PANEL_WIDE_ACROSS, kClose = PANEL_WIDE_ALONG;

bool same_rect(const plat::UiRect& a, const plat::UiRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PanelFrameLayout, GripBandAndCloseButtonByStyleAndOrientation) {
  // The layout marks an absent part with this rectangle rather than with zeros.
  const plat::UiRect none{-1, -1, 0, 0};
  struct Case {
    plat::UiRect client;
    std::uint16_t style;
    int orientation;
    plat::UiRect grip, close, band;
  };
  // The band takes the bottom, top, right or left edge for orientations 0 to 3. In the third case
  // it fills y 0 to 6, the button starts 2 pixels below at 8 and ends at 18, and the grip runs
  // from 20 to 28, 2 short of the client's 30. In the last case the button is refused but its room
  // is still taken, so the grip comes out inverted, with top 14 and bottom 8.
  const Case cases[] = {
      {{0, 0, 100, 30}, 0, 0, {2, 2, 8, 28}, none, none},
      {{0, 0, 100, 30}, kBand, 0, {2, 2, 8, 22}, none, {0, 24, 100, 30}},
      {{0, 0, 100, 30}, kBand | kClose, 1, {4, 20, 10, 28}, {2, 8, 13, 18}, {0, 0, 100, 6}},
      {{0, 0, 30, 100}, kClose, 2, {2, 4, 15, 10}, {17, 2, 28, 12}, none},
      {{0, 0, 30, 100}, kBand, 3, {8, 2, 28, 8}, none, {0, 0, 6, 100}},
      {{0, 0, 30, 100}, kBand, 2, {2, 2, 22, 8}, none, {24, 0, 30, 100}},
      // Too small for the button: none.
      {{0, 0, 10, 10}, kClose, 0, {4, 14, 10, 8}, none, none},
  };
  for (const Case& c : cases) {
    // Zeroed before each case, so an absent part matches only if the call really wrote its -1
    // corners.
    plat::UiRect grip{}, close{}, band{};
    panel_frame_layout(c.client, &grip, &close, &band, c.style, c.orientation);
    EXPECT_TRUE(same_rect(grip, c.grip)) << c.style << " " << c.orientation << ": " << grip.left << "," << grip.top << ","
                                    << grip.right << "," << grip.bottom;
    EXPECT_TRUE(same_rect(close, c.close)) << c.style << " " << c.orientation;
    EXPECT_TRUE(same_rect(band, c.band)) << c.style << " " << c.orientation;
  }
}

TEST(PanelFrameLayout, TheItemSitsAtItsOffsetAndTheMarginsFrameIt) {
  struct Case {
    std::uint16_t style;
    int orientation, x, y;
  };
  // The offset is 9 past the grip and 1 across it. A button adds 5 in orientations 0 and 1 but 4
  // in 2 and 3. A band adds 6 only where it lies before the item, at the top or left: with both
  // bits, orientation 1 gives 9 + 5 = 14 and 1 + 6 = 7. The last two cases have it behind the
  // item, where it shifts nothing.
  const Case cases[] = {{0, 0, 9, 1},      {kClose, 0, 14, 1},  {kBand, 1, 9, 7},  {kBand | kClose, 1, 14, 7},
                        {0, 2, 1, 9},      {kClose, 2, 1, 13},  {kBand, 3, 7, 9},  {kBand | kClose, 3, 7, 13},
                        {kBand, 0, 9, 1},  {kBand, 2, 1, 9}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    panel_item_offset(c.style, c.orientation, &x, &y);
    EXPECT_EQ(x, c.x) << c.style << " " << c.orientation;
    EXPECT_EQ(y, c.y) << c.style << " " << c.orientation;
  }
}

TEST(PanelFramePaint, BandAndGripPatternsOfAMovableAndALockedItem) {
  plat::UiBackend& ui = plat::ui();
  const std::uint32_t H = ui.system_color(plat::COLOR_BTNHIGHLIGHT), F = ui.system_color(plat::COLOR_BTNFACE),
                      S = ui.system_color(plat::COLOR_BTNSHADOW), bg = 0x123456;
  // Reads six pixels. With down false the arguments swap roles: x is then the row and y0 the
  // column to start from.
  auto column = [](const plat::RasterSurface& s, int x, int y0, bool down) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < 6; ++i) out.push_back(down ? s.pixel(x, y0 + i) : s.pixel(y0 + i, x));
    return out;
  };
  using V = std::vector<std::uint32_t>;
  plat::RasterSurface movable(100, 30, bg);
  panel_frame_paint(movable, {0, 0, 100, 30}, kBand, false, 0);
  EXPECT_EQ(column(movable, 1, 24, true), (V{F, H, F, F, S, S}));   // the band's second column
  EXPECT_EQ(column(movable, 0, 24, true), (V{bg, bg, bg, bg, bg, bg}));  // its first is left alone
  EXPECT_EQ(column(movable, 97, 24, true), (V{F, H, F, F, S, S}));  // to its third-last
  EXPECT_EQ(column(movable, 98, 24, true), (V{bg, bg, bg, bg, bg, bg}));
  // The grip covers x 2 to 7 and y 2 to 21, so six pixels span its width. They show two equal ribs
  // of three pixels.
  EXPECT_EQ(column(movable, 2, 2, false), (V{H, H, S, H, H, S}));    // the grip's first row
  EXPECT_EQ(column(movable, 10, 2, false), (V{H, F, S, H, F, S}));
  EXPECT_EQ(column(movable, 21, 2, false), (V{H, S, S, H, S, S}));   // its last

  plat::RasterSurface locked(100, 30, bg);
  panel_frame_paint(locked, {0, 0, 100, 30}, kBand, true, 0);
  // Locking changes the order of the band's lines and swaps highlight with shadow in the grip's
  // first row.
  EXPECT_EQ(column(locked, 1, 24, true), (V{S, H, F, F, F, S}));
  EXPECT_EQ(column(locked, 2, 2, false), (V{S, S, H, S, S, H}));
  plat::RasterSurface locked_top(100, 30, bg);
  panel_frame_paint(locked_top, {0, 0, 100, 30}, kBand, true, 1);
  // Orientation 1 puts the band at y 0. Its lines are no mirror image of the bottom band's, so
  // they need an expectation of their own.
  EXPECT_EQ(column(locked_top, 1, 0, true), (V{H, F, F, F, S, H}));
}

// Derived only to give the test a suite name of its own; the setup is the fixture's.
class PanelFrameClose : public panel_test::PanelFixture {};

TEST_F(PanelFrameClose, AReleaseOverTheButtonClosesAndElsewhereNothing) {
  const std::int32_t p = handler_panel(0, 300, 24, kClose);
  dock(p, 0);
  // The rebuild works from the kind's dock list, so the panel must be docked before it, and
  // window2 is read after it.
  ASSERT_TRUE(panels_rebuild(1));
  plat::WindowHandle frame = panel(p)->window2;
  ASSERT_TRUE(frame);
  sent().clear();
  // Without a band the button spans x 2 to 13 and y 2 to 12, so (6, 6) and (7, 7) hit it while x
  // 50 and 60 miss.
  plat::wnd_send(frame, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::wnd_make_lparam(6, 6));
  EXPECT_EQ(plat::wnd_capture(), frame);
  plat::wnd_send(frame, plat::WM_LBUTTONUP, 0, plat::wnd_make_lparam(60, 6));  // outside: nothing
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  EXPECT_TRUE(sent().empty());
  plat::wnd_send(frame, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::wnd_make_lparam(6, 6));
  plat::wnd_send(frame, plat::WM_LBUTTONUP, 0, plat::wnd_make_lparam(7, 7));
  ASSERT_EQ(sent().size(), 1u);
  // The fixture's dispatch only records the command, so the panel stays open and the same frame
  // can be pressed again.
  EXPECT_EQ(sent().front(), 1350u);
  // Moving off the button lets it go.
  plat::wnd_send(frame, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::wnd_make_lparam(6, 6));
  plat::wnd_send(frame, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::wnd_make_lparam(50, 6));
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  // ... for good: back over it, the release closes nothing, and the next
  // press and release close as ever.
  plat::wnd_send(frame, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::wnd_make_lparam(6, 6));
  plat::wnd_send(frame, plat::WM_LBUTTONUP, 0, plat::wnd_make_lparam(6, 6));
  // Still the one command from before: leaving the button must drop the press itself as well as
  // the capture.
  EXPECT_EQ(sent().size(), 1u);
  plat::wnd_send(frame, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::wnd_make_lparam(6, 6));
  plat::wnd_send(frame, plat::WM_LBUTTONUP, 0, plat::wnd_make_lparam(6, 6));
  // The list was not cleared in between, so 2 means exactly one more command.
  EXPECT_EQ(sent().size(), 2u);
  EXPECT_EQ(plat::wnd_capture(), nullptr);
}

}  // namespace
