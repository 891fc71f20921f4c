// The scene preview picture: made from a view's display list in its three
// kinds, and drawn into a surface at its place.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui/raster.h"
#include "render/ops/draw_ops.h"
#include "render/palette/palette.h"
#include "render/preview/preview.h"
#include "render/tests/displist/dl_fixture.h"
#include "scene/file/scene_info.h"

namespace {

constexpr int W = 104, H = 88;

bool bit(const SCENE_INFO* info, int x, int y) { return (info->picture[(y * W + x) / 8] & (0x80 >> (x % 8))) != 0; }
std::uint8_t index_at(const SCENE_INFO* info, int x, int y) { return info->picture[1024 + y * W + x]; }
std::uint32_t colour_value(const SCENE_INFO* info, int i) {
  std::uint32_t v;
  std::memcpy(&v, info->picture + 4 * i, 4);
  return v;
}

class PreviewTest : public dl_test::DisplistTest {
 protected:
  void SetUp() override {
    DisplistTest::SetUp();
    pal_init();
    info_ = scene_info_new();
    ASSERT_NE(info_, nullptr);
    saved_ops_ = draw_ops;
    draw_ops.render_picture = nullptr;  // no offscreen rendering
  }
  void TearDown() override {
    draw_ops = saved_ops_;
    vfree_if_set(info_);
    DisplistTest::TearDown();
  }
  // One object of the colour with lines (drawing coordinates) in view 0's list.
  static void draw(std::uint8_t colour, std::vector<std::vector<float>> lines) {
    ENT_HEADER* o = object(colour);
    ASSERT_TRUE(displist_begin_object(o, colour, 0, 0, 0));
    for (const auto& s : lines) segment(list(0), s[0], s[1], s[2], s[3]);
    ASSERT_TRUE(displist_end_object(o));
  }
  int set_bits() const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += bit(info_, x, y);
    return n;
  }
  SCENE_INFO* info_ = nullptr;
  DRAW_OPS saved_ops_{};
};

TEST_F(PreviewTest, AListBecomesAPictureOfTheAskedKind) {
  draw(7, {{10, 10, 90, 90}});
  ASSERT_TRUE(scene_preview_render(info_, 0, 0, 0, 1));
  EXPECT_EQ(info_->preview_kind, 1);
  EXPECT_GT(set_bits(), 60);
  // The picture's frame of 2 pixels on the left and top stays empty.
  for (int k = 0; k < W; ++k) EXPECT_FALSE(bit(info_, k, 0) || bit(info_, k, 1)) << k;
  std::vector<bool> mono;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) mono.push_back(bit(info_, x, y));

  // Kind 3 without an offscreen renderer falls back to the palette picture.
  ASSERT_TRUE(scene_preview_render(info_, 0, 1, 0, 3));
  EXPECT_EQ(info_->preview_kind, 2);
  EXPECT_EQ(colour_value(info_, 7), pal_rgb_of_index(7));
  EXPECT_EQ(colour_value(info_, 255), pal_rgb_of_index(245));  // the palette background
  // Every drawn pixel holds the one colour index the replay drew in.
  int drawn = 0, first = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint8_t i = index_at(info_, x, y);
      EXPECT_EQ(i != 255, mono[static_cast<std::size_t>(y * W + x)]) << x << "," << y;
      if (i == 255) continue;
      if (first < 0) first = i;
      EXPECT_EQ(i, first);
      ++drawn;
    }
  EXPECT_GT(drawn, 60);
  EXPECT_TRUE(scene_preview_make(info_, 0, 0, 0, 0));
  EXPECT_EQ(info_->preview_kind, 1);
}

TEST_F(PreviewTest, FittingWidensADegenerateAxisAndKeepsAnEmptyView) {
  ASSERT_TRUE(scene_preview_render(info_, 1, 0, 0, 1));
  EXPECT_EQ(set_bits(), 0);
  ASSERT_TRUE(scene_preview_render(info_, 1, 0, 0, 2));
  for (int i = 0; i < W * H; ++i) ASSERT_EQ(info_->picture[1024 + i], 255) << i;

  // A horizontal line: its zero height becomes 20 units about it, so the
  // line runs along the middle of the picture from one side to the other.
  draw(7, {{0, 30, 100, 30}});
  ASSERT_TRUE(scene_preview_render(info_, 1, 0, 0, 1));
  int rows_low = H, rows_high = -1, left = W, right = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (bit(info_, x, y)) {
        rows_low = std::min(rows_low, y), rows_high = std::max(rows_high, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  EXPECT_GE(rows_low, 42);
  EXPECT_LE(rows_high, 46);
  EXPECT_LE(left, 3);
  EXPECT_GE(right, 101);
}

TEST_F(PreviewTest, APictureIsCentredInALargerRectangleAndCutInASmaller) {
  info_->preview_kind = 1;
  std::memset(info_->picture, 0, 1144);
  info_->picture[0] = 0x80;                             // (0, 0)
  info_->picture[(87 * W + 103) / 8] |= 0x80 >> 7;      // (103, 87)
  const std::uint32_t bg = 0x00112233, fg = 0x00445566;
  const struct {
    plat::UiRect rect;
    int first_x, first_y;  // where (0, 0) lands
    bool last_shown;
  } cases[] = {
      {{0, 0, 200, 100}, 48, 6, true},
      {{10, 10, 60, 50}, 10, 10, false},
      {{0, 0, 104, 88}, 0, 0, true},
  };
  for (const auto& c : cases) {
    plat::RasterSurface surface(220, 120, 0x00FFFFFF);
    scene_preview_draw(info_, &surface, c.rect, 1, bg, 1, fg);
    EXPECT_EQ(surface.pixel(c.first_x, c.first_y), fg) << c.rect.right;
    EXPECT_EQ(surface.pixel(c.first_x + 1, c.first_y), bg) << c.rect.right;
    if (c.last_shown) {
      EXPECT_EQ(surface.pixel(c.first_x + 103, c.first_y + 87), fg) << c.rect.right;
    }
    EXPECT_EQ(surface.pixel(c.rect.right - 1, c.rect.bottom - 1) == fg, c.last_shown && c.rect.right == 104);
    EXPECT_EQ(surface.pixel(c.rect.right, c.rect.top), 0x00FFFFFFu) << "outside the rectangle";
  }
  // No record: the background alone.
  plat::RasterSurface empty(10, 10, 0);
  scene_preview_draw(nullptr, &empty, {0, 0, 10, 10}, 1, bg, 0, 0);
  EXPECT_EQ(empty.pixel(5, 5), bg);
}

TEST_F(PreviewTest, PaletteAndTrueColourPicturesKeepOrReplaceTheirColours) {
  info_->preview_kind = 2;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t v = 0x00010101u * static_cast<std::uint32_t>(i);
    std::memcpy(info_->picture + 4 * i, &v, 4);
  }
  std::memset(info_->picture + 1024, 255, W * H);
  info_->picture[1024 + 0] = 3;
  info_->picture[1024 + 1] = 9;
  plat::RasterSurface a(104, 88), b(104, 88);
  scene_preview_draw(info_, &a, {0, 0, 104, 88}, 0, 0, 0, 0);
  EXPECT_EQ(a.pixel(0, 0), 0x00030303u);
  EXPECT_EQ(a.pixel(1, 0), 0x00090909u);
  EXPECT_EQ(a.pixel(2, 0), 0x00FFFFFFu);  // colour value 255 is the background
  scene_preview_draw(info_, &b, {0, 0, 104, 88}, 0, 0, 1, 0x00ABCDEF);
  EXPECT_EQ(b.pixel(0, 0), 0x00ABCDEFu);
  EXPECT_EQ(b.pixel(1, 0), 0x00ABCDEFu);

  // True colour: pixels bottom row first as blue, green, red; the mask marks the background.
  info_->preview_kind = 3;
  info_->picture_background = 0x000000FF;
  std::memset(info_->picture, 0, 1144);
  std::memset(info_->picture + 1144, 0, W * H * 3);
  info_->picture[0] = 0x40;  // (1, 0) is background
  std::uint8_t* top_row = info_->picture + 1144 + (H - 1) * W * 3;
  top_row[0] = 0x30, top_row[1] = 0x20, top_row[2] = 0x10;  // (0, 0)
  plat::RasterSurface kept(104, 88), replaced(104, 88);
  scene_preview_draw(info_, &kept, {0, 0, 104, 88}, 0, 0, 0, 0);
  EXPECT_EQ(kept.pixel(0, 0), 0x00302010u);
  EXPECT_EQ(kept.pixel(1, 0), 0u);
  scene_preview_draw(info_, &replaced, {0, 0, 104, 88}, 1, 0x0000FF00, 0, 0);
  EXPECT_EQ(replaced.pixel(0, 0), 0x00302010u);
  EXPECT_EQ(replaced.pixel(1, 0), 0x0000FF00u);
}

}  // namespace
