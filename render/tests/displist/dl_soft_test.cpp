#include "render/displist/dl_soft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geom/kernel/vp2.h"
#include "render/displist/dl_format.h"
#include "render/palette/palette.h"
#include "render/views/view_rec.h"

namespace {

class SoftPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    pal_init();
    view_set_current(0);
    VP2_MAP& m = views_state.view_array[1].proj.window;
    vp2_set_device_rect(&m, 0, 0, 99, 99);
    vp2_set_world_window(&m, 0, 0, 100, 100);
  }
  void TearDown() override { views_free(); }
  static void object(std::uint8_t colour, std::uint16_t flags) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_object({nullptr, 0, colour, 0, flags}, p);
    dl_put_record(&views_state.view_array[1].display_list, DL_OBJECT, p);
  }
  static void segment(float x0, float y0, float x1, float y1) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    const float s[4] = {x0, y0, x1, y1};
    dl_encode_segment(s, p);
    dl_put_record(&views_state.view_array[1].display_list, DL_SEGMENT, p);
  }
};

// The view's window is shown at the picture's size: records of shown objects
// in their colours, hidden objects left out, the background the other views'.
TEST_F(SoftPicture, DisplayListIsReplayedOverTheBackground) {
  object(3, 0);
  segment(10, 50, 90, 50);
  object(4, 0x100);  // hidden
  segment(10, 20, 90, 20);
  object(5, 0);
  std::uint8_t g[DL_PAYLOAD_MAX];
  dl_encode_seggroup({{50, 10, 50, 90}, 1}, g);
  dl_put_record(&views_state.view_array[1].display_list, DL_SEGGROUP, g);
  std::uint8_t item[DL_SEGITEM_SIZE];
  dl_encode_segitem({0, {50, 10, 50, 90}}, item);
  bstream_write(&views_state.view_array[1].display_list, DL_SEGITEM_SIZE, item);
  dl_put_record(&views_state.view_array[1].display_list, DL_END, nullptr);

  std::vector<std::uint32_t> rgb;
  int w = 0, h = 0;
  ASSERT_EQ(view_picture_soft_draw(1, 50, 50, rgb, &w, &h), 1);
  ASSERT_EQ(w, 50);
  ASSERT_EQ(h, 50);
  const auto at = [&](int x, int y) { return rgb[static_cast<std::size_t>(y * w + x)]; };
  // World 100 units over 50 pixels: y 50 is row 24 or 25, x 50 column 24 or 25.
  int horizontal = 0, vertical = 0, hidden = 0, background = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      horizontal += at(x, y) == pal_rgb_of_index(3);
      vertical += at(x, y) == pal_rgb_of_index(5);
      hidden += at(x, y) == pal_rgb_of_index(4);
      background += at(x, y) == pal_rgb_of_index(246);
    }
  EXPECT_GE(horizontal, 39);
  EXPECT_GE(vertical, 39);
  EXPECT_EQ(hidden, 0);
  EXPECT_EQ(horizontal + vertical + background, w * h);
  EXPECT_EQ(at(0, 0), pal_rgb_of_index(246));
  EXPECT_EQ(view_picture_soft_draw(4, 50, 50, rgb, &w, &h), 0);
  // The current view's background; a request above 2048 is fitted.
  ASSERT_EQ(view_picture_soft_draw(0, 4096, 100, rgb, &w, &h), 1);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(rgb[0], pal_rgb_of_index(245));
}

// Colour codes from 240 up, the first object's 243 among them, draw in the
// other view's background: the picture of view 1 (on 246) shows them in 245.
TEST_F(SoftPicture, CodesFrom240DrawInTheOtherBackground) {
  for (const std::uint8_t code : {243, 240, 244, 252}) {
    views_free();
    SetUp();
    pal_set_entry(245, 0x123456);  // told apart from 246
    object(code, 0);
    segment(10, 50, 90, 50);
    dl_put_record(&views_state.view_array[1].display_list, DL_END, nullptr);
    std::vector<std::uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_EQ(view_picture_soft_draw(1, 50, 50, rgb, &w, &h), 1) << int{code};
    const auto drawn = std::count(rgb.begin(), rgb.end(), pal_rgb_of_index(245));
    EXPECT_GE(drawn, 39) << int{code};
    EXPECT_EQ(drawn + std::count(rgb.begin(), rgb.end(), pal_rgb_of_index(246)), w * h) << int{code};
  }
}

// A list that breaks off gives no picture rather than a part of one.
TEST_F(SoftPicture, ABrokenListGivesNoPicture) {
  object(3, 0);
  segment(10, 50, 90, 50);
  const std::uint8_t broken = 30;
  bstream_write(&views_state.view_array[1].display_list, 1, &broken);
  std::vector<std::uint32_t> rgb;
  int w = 0, h = 0;
  EXPECT_EQ(view_picture_soft_draw(1, 50, 50, rgb, &w, &h), 0);
}

}  // namespace
