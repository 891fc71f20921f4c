// Scroll bars of the window layer: which part a press finds and what the
// parent hears, thumb drags, held presses repeating, a disabled bar.
#include "platform/ui/wnd_scrollbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/window_headless.h"

namespace {

using namespace plat;

struct Heard {
  unsigned message, code;
  int pos, id;
  friend bool operator==(const Heard&, const Heard&) = default;
};
std::vector<Heard> g_heard;
WindowHandle g_bar = nullptr;
int g_page_step = 0;  // the parent moves the bar by this on a page down

bool g_destroy_on_press = false;  // the parent destroys the bar when it hears of a press

std::intptr_t parent_proc(WindowHandle, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  if (m != WM_VSCROLL && m != WM_HSCROLL) return 0;
  g_heard.push_back({m, static_cast<unsigned>(wp & 0xFFFF), static_cast<int>((wp >> 16) & 0xFFFF), static_cast<int>(lp)});
  if (g_destroy_on_press) {
    wnd_destroy(g_bar);
    return 0;
  }
  if ((wp & 0xFFFF) == SB_PAGEDOWN && g_page_step) scrollbar_set_pos(g_bar, scrollbar_info(g_bar).pos + g_page_step);
  return 0;
}

// A vertical bar 17 x 170 in a parent at the screen's origin: arrows of 17,
// a track of 136; range 0..99 with a page of 10 at 50 puts the 13-pixel
// thumb at 85 (positions 0..90).
class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wnd_set_layer(&windows_);
    wnd_register_class("sbparent", &parent_proc);
    parent_ = wnd_create("sbparent", nullptr, {0, 0, 100, 200});
    g_bar = scrollbar_create(parent_, true, {0, 0, SCROLLBAR_THICKNESS, 170}, 7);
    ASSERT_NE(g_bar, nullptr);
    wnd_show(parent_, true);
    wnd_show(g_bar, true);
    scrollbar_set_range(g_bar, 0, 99, 10);
    scrollbar_set_pos(g_bar, 50);
    g_heard.clear();
    g_page_step = 0;
    g_destroy_on_press = false;
  }
  void TearDown() override {
    windows_.reset();
    wnd_set_layer(nullptr);
  }
  void At(WndEvent::Kind kind, int y, int x = 8) { windows_.mouse({kind, WndEvent::Left, x, y, 0}); }
  static Heard V(unsigned code, int pos = 0) { return {WM_VSCROLL, code, pos, 7}; }

  HeadlessWindows windows_;
  WindowHandle parent_ = nullptr;
};

TEST_F(ScrollBarTest, APressTellsTheParentWhichPartItHit) {
  const struct {
    int y;
    ScrollPart part;
    unsigned code;
  } cases[] = {{5, ScrollPart::LineUp, SB_LINEUP},      {30, ScrollPart::PageUp, SB_PAGEUP},
               {150, ScrollPart::PageDown, SB_PAGEDOWN}, {165, ScrollPart::LineDown, SB_LINEDOWN}};
  for (const auto& c : cases) {
    g_heard.clear();
    EXPECT_EQ(scrollbar_part_at(g_bar, 8, c.y), c.part) << c.y;
    At(WndEvent::ButtonDown, c.y);
    EXPECT_TRUE(windows_.timer_running(g_bar, 1)) << c.y;
    At(WndEvent::ButtonUp, c.y);
    EXPECT_EQ(g_heard, (std::vector<Heard>{V(c.code), V(SB_ENDSCROLL)})) << c.y;
    EXPECT_FALSE(windows_.timer_running(g_bar, 1));
    EXPECT_EQ(wnd_capture(), nullptr);
  }
  EXPECT_EQ(scrollbar_part_at(g_bar, 8, 90), ScrollPart::Thumb);
  EXPECT_EQ(scrollbar_info(g_bar).pos, 50);  // the parent moves it, not the bar
  // The position stays inside the range less the page.
  EXPECT_EQ(scrollbar_set_pos(g_bar, 200), 90);
  EXPECT_EQ(scrollbar_set_pos(g_bar, -5), 0);
  // The thumb drawn in the face colour on a lighter track.
  scrollbar_set_pos(g_bar, 50);
  wnd_update(g_bar);
  const RasterSurface& s = *windows_.surface(g_bar);
  EXPECT_EQ(s.pixel(8, 90), ui().system_color(COLOR_BTNFACE));
  EXPECT_NE(s.pixel(8, 40), ui().system_color(COLOR_BTNFACE));
  // A range that fits in the page disables the bar: presses go unheard.
  scrollbar_set_range(g_bar, 0, 9, 10);
  g_heard.clear();
  At(WndEvent::ButtonDown, 165);
  At(WndEvent::ButtonUp, 165);
  EXPECT_TRUE(g_heard.empty());
}

TEST_F(ScrollBarTest, TheThumbDraggedTellsEveryMoveAndItsPlaceAtTheRelease) {
  At(WndEvent::ButtonDown, 91);  // 6 below the thumb's top
  At(WndEvent::Move, 17 + 6);    // the thumb at the track's top
  At(WndEvent::Move, 500);       // far below: the last place
  EXPECT_EQ(scrollbar_info(g_bar).track, 90);
  EXPECT_EQ(scrollbar_info(g_bar).pos, 50);
  At(WndEvent::ButtonUp, 500);
  EXPECT_EQ(g_heard, (std::vector<Heard>{V(SB_THUMBTRACK, 0), V(SB_THUMBTRACK, 90), V(SB_THUMBPOSITION, 90),
                                         V(SB_ENDSCROLL)}));
  // A drag that loses the capture ends without a place.
  g_heard.clear();
  At(WndEvent::ButtonDown, 90);
  At(WndEvent::Move, 120);
  wnd_release_capture();
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].code, static_cast<unsigned>(SB_THUMBTRACK));
  EXPECT_EQ(g_heard[1], V(SB_ENDSCROLL));
  EXPECT_EQ(scrollbar_info(g_bar).track, 50);
}

TEST_F(ScrollBarTest, AHeldPressRepeatsWhileTheMouseStaysOnItsPart) {
  // Page down at 150: the thumb comes down a page each time until it is under the mouse.
  g_page_step = 10;
  At(WndEvent::ButtonDown, 150);
  for (int i = 0; i < 6; ++i) windows_.fire_timer(g_bar, 1);
  At(WndEvent::ButtonUp, 150);
  EXPECT_EQ(g_heard, (std::vector<Heard>{V(SB_PAGEDOWN), V(SB_PAGEDOWN), V(SB_PAGEDOWN), V(SB_PAGEDOWN),
                                         V(SB_ENDSCROLL)}));
  // A line press held off its arrow is quiet until the mouse comes back.
  g_heard.clear();
  At(WndEvent::ButtonDown, 165);
  At(WndEvent::Move, 100);
  windows_.fire_timer(g_bar, 1);
  At(WndEvent::Move, 160);
  windows_.fire_timer(g_bar, 1);
  At(WndEvent::ButtonUp, 160);
  EXPECT_EQ(g_heard, (std::vector<Heard>{V(SB_LINEDOWN), V(SB_LINEDOWN), V(SB_ENDSCROLL)}));
  // A parent that destroys the bar as it hears of the press: the press ends
  // there (the capture's loss closes it as the window goes).
  g_heard.clear();
  g_destroy_on_press = true;
  At(WndEvent::ButtonDown, 165);
  EXPECT_FALSE(wnd_exists(g_bar));
  EXPECT_EQ(wnd_capture(), nullptr);
  EXPECT_EQ(g_heard, (std::vector<Heard>{V(SB_LINEDOWN), V(SB_ENDSCROLL)}));
  EXPECT_EQ(scrollbar_info(g_bar).max, 0);
}

}  // namespace
