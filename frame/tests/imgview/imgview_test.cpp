// The picture view window: layout of bars and offsets, painting with the
// frame, scrolling, and finished bands drawn or followed.
#include "frame/imgview/imgview.h"

#include <gtest/gtest.h>

#include "platform/ui/dlg_template.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace imgview_test {

using plat::WindowHandle;

plat::Picture picture(int w, int h) {
  plat::Picture p;
  p.create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set_pixel(x, y, static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF) | 0x00010000);
  return p;
}

class ImgViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::wnd_set_layer(&windows_);
    ASSERT_TRUE(imgview_register());
  }
  void TearDown() override {
    if (view_) plat::wnd_destroy(view_);
    plat::wnd_set_layer(nullptr);
  }
  WindowHandle make(int w, int h, const plat::Picture* p) {
    view_ = imgview_create(nullptr, 7, 0, 0, w, h, 0, 0, p);
    if (view_) plat::wnd_show(view_, true);
    return view_;
  }
  const IMGVIEW_STATE& state() const { return *imgview_state(view_); }

  plat::HeadlessWindows windows_;
  WindowHandle view_ = nullptr;
};

TEST_F(ImgViewTest, LayoutOfBarsAndOffsets) {
  struct Case {
    int pw, ph;
    std::uint32_t bars;
    int view_w, view_h, offset_x, offset_y;
  } cases[] = {
      {100, 80, 0, 200, 150, 50, 35},                                // centred
      {200, 150, 0, 200, 150, 0, 0},                                 // exactly the window's size
      {201, 100, IMGVIEW_HBAR, 200, 133, 0, 16},                     // one pixel wider: a horizontal bar
      {201, 140, IMGVIEW_HBAR | IMGVIEW_VBAR, 183, 133, 0, 0},       // whose room then asks for a vertical one
      {150, 151, IMGVIEW_VBAR, 183, 150, 16, 0},                     // one pixel taller
      {195, 151, IMGVIEW_HBAR | IMGVIEW_VBAR, 183, 133, 0, 0},       // the vertical bar's room makes it too wide
      {300, 200, IMGVIEW_HBAR | IMGVIEW_VBAR, 183, 133, 0, 0},
  };
  for (const Case& c : cases) {
    const plat::Picture p = picture(c.pw, c.ph);
    ASSERT_TRUE(make(200, 150, &p));
    const IMGVIEW_STATE& s = state();
    EXPECT_EQ(s.bars, c.bars) << c.pw << "x" << c.ph;
    EXPECT_EQ(s.view_w, c.view_w) << c.pw << "x" << c.ph;
    EXPECT_EQ(s.view_h, c.view_h) << c.pw << "x" << c.ph;
    EXPECT_EQ(s.offset_x, c.offset_x) << c.pw << "x" << c.ph;
    EXPECT_EQ(s.offset_y, c.offset_y) << c.pw << "x" << c.ph;
    if (s.bars & IMGVIEW_HBAR) {
      EXPECT_EQ(s.hmax, c.pw - 1);
      EXPECT_EQ(s.hpage, s.view_w + 1);
    }
    plat::wnd_destroy(view_);
    view_ = nullptr;
  }
}

TEST_F(ImgViewTest, PaintingACentredPictureWithItsFrame) {
  const plat::Picture p = picture(4, 3);
  ASSERT_TRUE(make(10, 9, &p));
  imgview_paint(view_);
  const plat::RasterSurface* r = windows_.surface(view_);
  ASSERT_NE(r, nullptr);
  // Offsets (3, 3): the picture's pixels there, a frame one pixel outside, background beyond.
  EXPECT_EQ(state().offset_x, 3);
  EXPECT_EQ(state().offset_y, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(r->pixel(3 + x, 3 + y), p.colour(x, y)) << x << "," << y;
  const std::uint32_t frame = r->pixel(2, 2);
  for (int x = 2; x <= 7; ++x) {
    EXPECT_EQ(r->pixel(x, 2), frame);
    EXPECT_EQ(r->pixel(x, 6), frame);
  }
  EXPECT_EQ(r->pixel(2, 4), frame);
  EXPECT_EQ(r->pixel(7, 4), frame);
  EXPECT_NE(r->pixel(0, 0), frame);
  EXPECT_NE(r->pixel(9, 8), frame);
  // A picture exactly the window's size: no frame, every pixel the picture's.
  const plat::Picture q = picture(10, 9);
  imgview_set_picture(view_, &q, 1);
  EXPECT_EQ(r->pixel(0, 0), q.colour(0, 0));
  EXPECT_EQ(r->pixel(9, 8), q.colour(9, 8));
}

TEST_F(ImgViewTest, ScrollingStaysInRange) {
  const plat::Picture p = picture(300, 200);
  ASSERT_TRUE(make(200, 150, &p));
  auto vscroll = [this](int code, int pos = 0) {
    plat::wnd_send(view_, plat::WM_VSCROLL, static_cast<std::uintptr_t>(code) | static_cast<std::uintptr_t>(pos) << 16);
    return state().scroll_y;
  };
  // The room: 200 - 133 rows.
  EXPECT_EQ(vscroll(plat::SB_LINEDOWN), 1);
  EXPECT_EQ(vscroll(plat::SB_PAGEDOWN), 67);
  EXPECT_EQ(vscroll(plat::SB_LINEUP), 66);
  EXPECT_EQ(vscroll(plat::SB_TOP), 0);
  EXPECT_EQ(vscroll(plat::SB_LINEUP), 0);
  EXPECT_EQ(vscroll(plat::SB_THUMBTRACK, 30), 30);
  EXPECT_EQ(vscroll(plat::SB_BOTTOM), 67);
  plat::wnd_send(view_, plat::WM_HSCROLL, plat::SB_PAGEDOWN);
  EXPECT_EQ(state().scroll_x, 117);  // 300 - 183
  // The view shows the picture from the scroll position.
  const plat::RasterSurface* r = windows_.surface(view_);
  EXPECT_EQ(r->pixel(0, 0), p.colour(117, 67));
  // A press on the vertical bar above the thumb pages up.
  plat::wnd_send(view_, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::wnd_make_lparam(190, 2));
  EXPECT_EQ(state().scroll_y, 0);
  // Larger: the positions are kept within the new room; a new picture starts at the top.
  plat::wnd_move(view_, {0, 0, 250, 190});
  EXPECT_EQ(state().scroll_x, 67);  // 300 - 233
  imgview_set_picture(view_, &p, 0);
  EXPECT_EQ(state().scroll_x, 0);
  imgview_set_picture(view_, nullptr, 1);
  EXPECT_EQ(state().has_picture, 0);
  EXPECT_EQ(state().bars, 0u);
}

TEST_F(ImgViewTest, FinishedBandsAreDrawnWhereTheyShowOrFollowed) {
  const plat::Picture p = picture(300, 200);
  ASSERT_TRUE(make(200, 150, &p));
  plat::UiRect r{};
  // Rows 100..139 with rows 0..132 in view: the part down to the view's bottom.
  ASSERT_TRUE(imgview_band_rect(view_, 100, 40, &r));
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.bottom, 133);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 183);
  // Scrolled to 60: a band above the visible rows shows only its rows from 60.
  plat::wnd_send(view_, plat::WM_VSCROLL, plat::SB_THUMBPOSITION | 60u << 16);
  ASSERT_TRUE(imgview_band_rect(view_, 40, 40, &r));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 20);
  EXPECT_FALSE(imgview_band_rect(view_, 10, 20, &r));
  imgview_band_done(view_, &p, 10, 20, 0);
  EXPECT_EQ(state().scroll_y, 60);

  struct Case {
    int start, first, count, scroll;
  } follow[] = {
      {60, 150, 20, 60},   // inside the visible rows: nothing moves
      {0, 150, 20, 37},    // below: its last row at the bottom
      {60, 190, 10, 67},   // as far as the picture goes
      {67, 0, 150, 0},     // higher than the view: its first row at the top
      {67, 10, 10, 0},     // above
  };
  for (const Case& c : follow) {
    plat::wnd_send(view_, plat::WM_VSCROLL, plat::SB_THUMBPOSITION | static_cast<unsigned>(c.start) << 16);
    imgview_band_done(view_, &p, c.first, c.count, 1);
    EXPECT_EQ(state().scroll_y, c.scroll) << c.first << "+" << c.count << " from " << c.start;
  }
  // A followed band is painted: the view shows the rows from the new position.
  EXPECT_EQ(windows_.surface(view_)->pixel(5, 0), p.colour(5, 0));
}

}  // namespace imgview_test
