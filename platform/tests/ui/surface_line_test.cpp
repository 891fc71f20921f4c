#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/raster.h"

namespace surface_line_cases {

// The pixels of colour 1 as "x,y" pairs drawn by the default line drawer.
std::vector<std::pair<int, int>> plotted(int x0, int y0, int x1, int y1, int width) {
  plat::RasterSurface s(10, 10, 0);
  s.plat::Surface2D::draw_line(x0, y0, x1, y1, 1, width);
  std::vector<std::uint32_t> px;
  s.read_pixels(px);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < 100; ++i)
    if (px[static_cast<std::size_t>(i)] == 1) out.emplace_back(i % 10, i / 10);
  return out;
}

TEST(SurfaceLine, BothEndsDrawnAndFarEndsCut) {
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(plotted(1, 1, 3, 1, 1), (P{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(plotted(3, 1, 1, 1, 1), (P{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(plotted(0, 0, 2, 2, 1), (P{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(plotted(4, 4, 4, 4, 1), (P{{4, 4}}));
  EXPECT_EQ(plotted(4, 4, 4, 4, 3).size(), 9u);  // a square of the width
  // a line of far ends crosses the whole row, and one outside draws nothing
  EXPECT_EQ(plotted(-1000000, 5, 1000000, 5, 1).size(), 10u);
  EXPECT_TRUE(plotted(-50, -50, -20, -60, 1).empty());
}

}  // namespace surface_line_cases
