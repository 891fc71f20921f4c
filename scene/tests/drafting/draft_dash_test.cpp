// Line types of the draft record fitted to a path: the entry found by its
// number, scaled, with the drafting size factor and the zero-dash value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/files/bfs_le.h"
#include "geom/curves/dash/dash_walk.h"
#include "scene/drafting/draft_dash.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using draft_test::DraftTest;

class DraftDashTest : public DraftTest {
 protected:
  // A line type entry: its name, the value count and the values.
  static std::int32_t add_line_type(const char* name, const std::vector<double>& values) {
    std::vector<std::uint8_t> item(DRAFT_NAME_SIZE + 1 + 8 * values.size(), 0);
    std::memcpy(item.data(), name, std::strlen(name));
    item[DRAFT_NAME_SIZE] = static_cast<std::uint8_t>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) sf::image_put(item.data(), DRAFT_NAME_SIZE + 1 + 8 * k, values[k]);
    const std::int32_t block =
        draft_set_block(DRAFT_LIST_LINETYPES, item.data(), static_cast<std::int32_t>(item.size()));
    EXPECT_GT(block, 0);
    EXPECT_EQ(draft_build_indexes(), 1);
    return drafting_state.draft_info->lists[DRAFT_LIST_LINETYPES].count - 1;
  }
};

TEST_F(DraftDashTest, ALineTypeOfTheTableIsScaledAndFittedToThePath) {
  const std::int32_t dash = add_line_type("Dash", {10, -5});
  const std::int32_t zero = add_line_type("Dot", {10, 0});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::int32_t number;
    double scale, size, length, zero_dash;
    int fitted;
    double first, second;
  };
  const std::vector<Case> cases = {
      // Without a leading dash: 6.67 periods of 15 round to 7, so 105 is stretched onto 100.
      {"plain", dash, 1, 1, 100, 0, 1, 10 * 100 / 105.0, -5 * 100 / 105.0},
      {"scale 2", dash, 2, 1, 100, 0, 1, 20 * 100 / 90.0, -10 * 100 / 90.0},
      {"a scale within the tolerance of 1", dash, 1 + 1e-9, 1, 100, 0, 1, 10 * 100 / 105.0, -5 * 100 / 105.0},
      {"the size factor", dash, 1, 2, 100, 0, 1, 20 * 100 / 90.0, -10 * 100 / 90.0},
      {"a zero dash takes the setting", zero, 1, 1, 120, 2, 1, 10, 2},
      {"the solid default", 0, 1, 1, 100, 0, 0, 0, 0},
      {"a number beyond the table", dash + 5, 1, 1, 100, 0, 0, 0, 0},
      {"a scale that is no number", dash, nan, 1, 100, 0, 0, 0, 0},
      {"a path too short", dash, 1, 1, 5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    drafting_state.draft_settings->size_factor = c.size;
    DASH_WALKER w{};
    ASSERT_EQ(dash_fit_linetype(&w, c.number, c.scale, 1, c.length, c.zero_dash), c.fitted) << c.what;
    if (!c.fitted) continue;
    EXPECT_NEAR(w.values[0], c.first, 1e-9) << c.what;
    EXPECT_NEAR(w.values[1], c.second, 1e-9) << c.what;
  }
  // The table's entry itself is left as it was.
  std::vector<std::uint8_t> item(DRAFT_WORK_SIZE);
  std::int32_t length = 0;
  draft_get_item(DRAFT_LIST_LINETYPES, dash, item.data(), &length);
  EXPECT_EQ(sf::image_get<double>(item.data(), DRAFT_NAME_SIZE + 1), 10);
}

}  // namespace
