/*
 * Draws line type samples on an in-memory surface and reads the pixels back. SetUp builds the
 * palette and a default line type table, add_line_type appends a pattern to it, and sample_row
 * turns the drawn row into text that dash_runs measures. The table is global drafting state, so it
 * is made anew for each test and freed after it.
 */
#include "frame/helpers/ltype_sample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs_le.h"
#include "platform/ui/raster.h"
#include "render/palette/palette.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"

namespace {

class LineTypeSample : public ::testing::Test {
 protected:
  void SetUp() override {
    pal_init();
    ASSERT_NE(draft_info_create(), nullptr);
    ASSERT_EQ(draft_default_block(DRAFT_LIST_LINETYPES, drafting_state.draft_info->work), 1);
    ASSERT_EQ(draft_build_indexes(), 1);
  }
  void TearDown() override { draft_info_free(); }

  // Lays out one table item: the name in a field of DRAFT_NAME_SIZE bytes, a count byte, then 8
  // bytes per value. The name must fit its field and the count one byte. The indexes are rebuilt
  // before the new type is drawn, and being last in the list its number is count - 1.
  static int add_line_type(const char* name, const std::vector<double>& values) {
    std::vector<std::uint8_t> item(DRAFT_NAME_SIZE + 1 + 8 * values.size(), 0);
    std::memcpy(item.data(), name, std::strlen(name));
    item[DRAFT_NAME_SIZE] = static_cast<std::uint8_t>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) sf::image_put(item.data(), DRAFT_NAME_SIZE + 1 + 8 * k, values[k]);
    EXPECT_GT(draft_set_block(DRAFT_LIST_LINETYPES, item.data(), static_cast<std::int32_t>(item.size())), 0);
    EXPECT_EQ(draft_build_indexes(), 1);
    return drafting_state.draft_info->lists[DRAFT_LIST_LINETYPES].count - 1;
  }

  // The middle row of a sample drawn into (10, 5)-(90, 15) of a grey surface:
  // '#' pen, '.' background; anything else 'x'.
  static std::string sample_row(int line_type, std::string* outside = nullptr) {
    plat::RasterSurface s(100, 20, 0x808080);
    const plat::UiRect r{10, 5, 90, 15};
    line_type_sample_draw(s, r, 1, 7, line_type);
    std::string row;
    const std::uint32_t pen = pal_index_to_rgb_impl(1), back = pal_index_to_rgb_impl(7);
    for (int x = 10; x < 90; ++x) {
      const std::uint32_t p = s.pixel(x, 9);
      row += p == pen ? '#' : p == back ? '.' : 'x';
    }
    if (outside) {
      // The rows above and below the line, and the surface beyond the rectangle.
      outside->clear();
      // Rows 4 and 15 and the columns outside 10 to 89 must still be grey, while rows 8 and 10
      // inside must be background. Each stray pixel adds an 'x', so an empty string means none.
      for (int x = 0; x < 100; ++x)
        for (int y : {4, 8, 10, 15})
          if (x < 10 || x >= 90 || y == 4 || y == 15 ? s.pixel(x, y) != 0x808080 : s.pixel(x, y) != back) *outside += 'x';
    }
    return row;
  }
  // The runs of pen pixels in a row.
  static std::vector<int> dash_runs(const std::string& row) {
    std::vector<int> runs;
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (row[k] != '#') continue;
      // A run starts where the pixel before is not pen, so "##.#" gives 2 and 1.
      if (k == 0 || row[k - 1] != '#') runs.push_back(0);
      ++runs.back();
    }
    return runs;
  }
};

TEST_F(LineTypeSample, SolidTypesAndTypesTheTableLacksDrawOneLineAcross) {
  const int coarse = add_line_type("Coarse", {10, -5});
  // Type 0, the number just past the last entry, a far one and a negative one must all give a
  // solid line: 80 columns less a margin of 2 at each end leaves 76.
  for (int type : {0, coarse + 1, 999, -3}) {
    std::string outside;
    const std::string row = sample_row(type, &outside);
    EXPECT_EQ(row, ".." + std::string(76, '#') + "..") << type;
    EXPECT_EQ(outside, "") << type;
  }
  // TearDown frees the table again, so draft_info_free has to accept a second call.
  draft_info_free();
  EXPECT_EQ(sample_row(coarse), ".." + std::string(76, '#') + "..") << "no table";
}

TEST_F(LineTypeSample, APatternIsScaledToAboutFourPeriodsOfTheSample) {
  const int dash = add_line_type("Dash", {10, -5});
  const int dot = add_line_type("DashDot", {10, -3, 0, -3});
  std::string outside;
  const std::string dashed = sample_row(dash, &outside);
  EXPECT_EQ(outside, "");
  EXPECT_EQ(dashed.substr(0, 3), "..#");
  EXPECT_EQ(dashed.substr(dashed.size() - 3), "#..");
  // Whole periods plus the leading dash: four dashes of about 13 pixels.
  const std::vector<int> runs = dash_runs(dashed);
  // A dash at both ends means four dashes and three gaps, 4 * 10 + 3 * 5 = 55 units over 76
  // pixels, so a dash of 10 comes to about 13.8 pixels.
  ASSERT_EQ(runs.size(), 4u) << dashed;
  for (int n : runs) EXPECT_NEAR(n, 13, 2) << dashed;
  // A zero dash is a dot between the dashes.
  const std::vector<int> dotted = dash_runs(sample_row(dot));
  // Four dashes with three dots between them make seven runs, the dots at the odd places.
  ASSERT_EQ(dotted.size(), 7u) << sample_row(dot);
  for (std::size_t k = 1; k < dotted.size(); k += 2) EXPECT_LE(dotted[k], 2);
}

TEST_F(LineTypeSample, ARectangleWithNoRoomIsLeftAlone) {
  plat::RasterSurface s(10, 10, 0x808080);
  // The first rectangle has no width; the second has its right and bottom edges before its left
  // and top ones.
  line_type_sample_draw(s, {5, 5, 5, 9}, 1, 7, 0);
  line_type_sample_draw(s, {5, 5, 2, 2}, 1, 7, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(s.pixel(x, y), 0x808080u) << x << "," << y;
}

}  // namespace
