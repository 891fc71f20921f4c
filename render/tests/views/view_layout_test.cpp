// The panes of the ten layouts: their rectangles in a roomy and in a too
// narrow client, the splitters that move the ratios, and the ratios a damaged
// settings block gives.
#include "render/views/view_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Rect = std::array<int, 4>;

Rect pane(const std::int16_t client[4], int layout, int view, const double* ratios = view_ratios_default,
          VIEW_LAYOUT_STATE* splitters = nullptr) {
  std::int16_t out[4];
  view_layout_rect(VIEW_LAYOUT_MARGIN, out, client, layout, VIEW_LAYOUT_GAP, view, 0, ratios, splitters);
  return {out[0], out[1], out[2], out[3]};
}

TEST(ViewLayout, TenLayoutsIn800By600) {
  const std::int16_t client[4] = {0, 0, 799, 599};
  // Splits: x 399, y 299; columns 267 and 531; rows 200 and 398.
  const std::vector<std::vector<Rect>> expected = {
      {{4, 4, 795, 595}},
      {{4, 4, 795, 295}, {4, 303, 795, 595}},
      {{4, 4, 395, 595}, {403, 4, 795, 595}},
      {{4, 4, 795, 196}, {4, 204, 795, 394}, {4, 402, 795, 595}},
      {{4, 4, 263, 595}, {271, 4, 527, 595}, {535, 4, 795, 595}},
      {{4, 4, 795, 295}, {4, 303, 395, 595}, {403, 303, 795, 595}},
      {{4, 4, 395, 295}, {403, 4, 795, 295}, {4, 303, 795, 595}},
      {{4, 4, 395, 595}, {403, 4, 795, 295}, {403, 303, 795, 595}},
      {{4, 4, 395, 295}, {403, 4, 795, 595}, {4, 303, 395, 595}},
      {{4, 4, 395, 295}, {403, 4, 795, 295}, {4, 303, 395, 595}, {403, 303, 795, 595}},
  };
  for (int layout = 0; layout < 10; ++layout)
    for (int view = 0; view < static_cast<int>(expected[layout].size()); ++view)
      EXPECT_EQ(pane(client, layout, view), expected[layout][view]) << layout << " " << view;
  // A maximised view takes the whole area whatever its place.
  std::int16_t out[4];
  view_layout_rect(VIEW_LAYOUT_MARGIN, out, client, 9, VIEW_LAYOUT_GAP, 3, 1, view_ratios_default, nullptr);
  EXPECT_EQ((Rect{out[0], out[1], out[2], out[3]}), (Rect{4, 4, 795, 595}));
  // A damaged settings block's ratios (all 0) are the defaults.
  const double zero[VIEW_RATIOS] = {};
  EXPECT_EQ(pane(client, 9, 3, zero), expected[9][3]);
  // A printed sheet: no margin, no gap, right and bottom one past the pane.
  const std::int32_t sheet[4] = {0, 0, 800, 600};
  std::int32_t printed[4];
  view_layout_rect_in(2, 1, sheet, printed);
  EXPECT_EQ((Rect{printed[0], printed[1], printed[2], printed[3]}), (Rect{399, 0, 800, 600}));
}

TEST(ViewLayout, NarrowClientKeepsTenPixelsEitherSideOfASplit) {
  // 26 pixels wide: 17 between the margins.
  const std::int16_t client[4] = {0, 0, 25, 599};
  EXPECT_EQ(pane(client, 2, 0), (Rect{4, 4, 10, 595}));   // split at 4 + 10
  EXPECT_EQ(pane(client, 2, 1), (Rect{18, 4, 21, 595}));
  // Three columns: the second split pulled back from the right, the first
  // then 20 pixels from the right; the panes overlap.
  EXPECT_EQ(pane(client, 4, 0), (Rect{4, 4, -3, 595}));
  EXPECT_EQ(pane(client, 4, 1), (Rect{5, 4, 7, 595}));
  EXPECT_EQ(pane(client, 4, 2), (Rect{15, 4, 21, 595}));
}

TEST(ViewLayout, SplittersMoveTheirRatios) {
  const std::int16_t client[4] = {0, 0, 799, 599};
  struct Case {
    int layout;
    std::vector<std::array<int, 6>> bars;  // rectangle, ratio x, ratio y
  } cases[] = {
      {0, {}},
      {1, {{4, 296, 795, 302, -1, VIEW_RATIO_Y}}},
      {3, {{4, 197, 795, 203, -1, VIEW_RATIO_Y1}, {4, 395, 795, 401, -1, VIEW_RATIO_Y2}}},
      {4, {{264, 4, 270, 595, VIEW_RATIO_X1, -1}, {528, 4, 534, 595, VIEW_RATIO_X2, -1}}},
      {5,
       {{396, 296, 402, 302, VIEW_RATIO_X, VIEW_RATIO_Y},
        {4, 296, 795, 302, -1, VIEW_RATIO_Y},
        {396, 299, 402, 595, VIEW_RATIO_X, -1}}},
      {7,
       {{396, 296, 402, 302, VIEW_RATIO_X, VIEW_RATIO_Y},
        {399, 296, 795, 302, -1, VIEW_RATIO_Y},
        {396, 4, 402, 595, VIEW_RATIO_X, -1}}},
      {8,
       {{396, 296, 402, 302, VIEW_RATIO_X, VIEW_RATIO_Y},
        {4, 296, 399, 302, -1, VIEW_RATIO_Y},
        {396, 4, 402, 595, VIEW_RATIO_X, -1}}},
  };
  for (const Case& c : cases) {
    VIEW_LAYOUT_STATE s;
    pane(client, c.layout, 0, view_ratios_default, &s);
    ASSERT_EQ(s.splitter_count, static_cast<int>(c.bars.size())) << c.layout;
    for (int i = 0; i < s.splitter_count; ++i) {
      const VIEW_SPLITTER& b = s.splitters[i];
      EXPECT_EQ((std::array<int, 6>{b.rect[0], b.rect[1], b.rect[2], b.rect[3], b.ratio_x, b.ratio_y}), c.bars[i])
          << c.layout << " " << i;
    }
  }
  // A maximised view has no bars.
  VIEW_LAYOUT_STATE s;
  std::int16_t out[4];
  view_layout_rect(VIEW_LAYOUT_MARGIN, out, client, 9, VIEW_LAYOUT_GAP, 0, 1, view_ratios_default, &s);
  EXPECT_EQ(s.splitter_count, 0);
}

}  // namespace
