/*
 * Checks the two property records, REND_INFO for the header and TEX_MAP for one mapping. Both
 * start from default bytes, take values by property code through a setter, and are compared into
 * bit masks that drive apply and emit. A setter's result tells whether the code belongs to the
 * record, not whether the value was stored.
 */
#include "core/params/rendinfo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using ProgressReports = std::vector<std::pair<int, float>>;

void record(int code, float value, void* user) { static_cast<ProgressReports*>(user)->emplace_back(code, value); }

TEST(RendInfoTest, DefaultsAreTheFreshRecords) {
  REND_INFO r;
  rend_info_copy_default(&r);
  EXPECT_EQ(r.switch17, 1);
  EXPECT_EQ(r.transparency, 0.0f);
  EXPECT_TRUE(rend_info_is_default(&r));
  TEX_MAP m;
  tex_map_copy_default(&m);
  EXPECT_EQ(m.mix, 2);
  EXPECT_EQ(m.scale_u, 1.0f);
  EXPECT_TRUE(tex_map_is_default(&m));
  // -0.0 reads as 0 but is not the default's bytes.
  r.transparency = -0.0f;
  EXPECT_EQ(rend_info_diff_default(&r), 0u);
  // The diff compares values and the default test compares bytes, so a mask of 0 does not promise
  // a true answer here.
  EXPECT_FALSE(rend_info_is_default(&r));
}

TEST(RendInfoTest, SettersTakeTheLowByteOfSelectorsAndKeepRanges) {
  TEX_MAP m;
  tex_map_copy_default(&m);
  // The cases share one record, so a refused value shows as the previous one. 259 is 0x103 and its
  // low byte is 3; -1 gives 255, which is refused and leaves 3; 2.9 is cut to 2; 4 and 1e20 leave
  // that 2.
  struct Case {
    int code;
    float value;
    int selector14;  // expected afterwards
  } cases[] = {{14, 259.0f, 3}, {14, -1.0f, 3}, {14, 2.9f, 2}, {14, 4.0f, 2}, {14, 1e20f, 2}, {14, 0.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(tex_map_set_prop(&m, c.code, c.value), 1);
    EXPECT_EQ(m.selector14, c.selector14) << c.value;
  }
  // A scale this close to zero is refused though the answer is 1; a negative scale passes.
  EXPECT_EQ(tex_map_set_prop(&m, 2, 5e-8f), 1);
  EXPECT_EQ(m.scale_u, 1.0f);
  EXPECT_EQ(tex_map_set_prop(&m, 3, -2.5f), 1);
  EXPECT_EQ(m.scale_v, -2.5f);
  EXPECT_EQ(tex_map_set_prop(&m, 11, 0.5f), 0);  // a render-info code
  EXPECT_EQ(tex_map_set_prop(&m, 1, 7.0f), 0);   // the material is no field here

  REND_INFO r;
  rend_info_copy_default(&r);
  // 1.5 lies outside the range and leaves 0, again with an answer of 1.
  EXPECT_EQ(rend_info_set_prop(&r, 11, 1.5f), 1);
  EXPECT_EQ(r.transparency, 0.0f);
  EXPECT_EQ(rend_info_set_prop(&r, 11, 0.25f), 1);
  EXPECT_EQ(r.transparency, 0.25f);
  EXPECT_EQ(rend_info_set_prop(&r, 13, 239.0f), 1);
  EXPECT_EQ(rend_info_set_prop(&r, 13, 240.0f), 1);
  EXPECT_EQ(r.colour, 239);
  EXPECT_EQ(rend_info_set_prop(&r, 2, 1.0f), 0);
  EXPECT_EQ(rend_info_set_prop(&r, 37, 1.0f), 0);
}

TEST(RendInfoTest, LevelCountFollowsTheLevelJustSet) {
  REND_INFO r;
  rend_info_copy_default(&r);
  // Code 31 is levels[0], so 35 is levels[4] and makes the count 5.
  rend_info_set_prop(&r, 35, 4.0f);
  EXPECT_EQ(r.level_count, 5);
  rend_info_set_prop(&r, 32, 2.0f);
  EXPECT_EQ(r.level_count, 2);  // at or below level 2
  rend_info_set_prop(&r, 33, 0.0f);
  EXPECT_EQ(r.level_count, 2);
  // Trailing zeros drop out of the count. Clearing code 33 left 2, as levels[1] still held 2;
  // clearing 32 finds levels[0] zero too, so the count falls to 0.
  rend_info_set_prop(&r, 32, 0.0f);
  EXPECT_EQ(r.level_count, 0);
  rend_info_set_prop(&r, 31, 7.0f);  // refused
  EXPECT_EQ(r.levels[0], 0);
  EXPECT_EQ(r.level_count, 0);
}

TEST(RendInfoTest, DiffApplyAndEmitAgree) {
  REND_INFO a, b;
  rend_info_copy_default(&a);
  rend_info_copy_default(&b);
  rend_info_set_prop(&b, 12, 2.0f);
  rend_info_set_prop(&b, 10, 7.0f);
  rend_info_set_prop(&b, 32, 3.0f);
  const std::uint32_t mask = rend_info_diff(&a, &b);
  EXPECT_EQ(mask, REND_MASK_SELECTOR12 | REND_MASK_SELECTOR10 | REND_MASK_LEVELS);
  // Levels past the count do not count as a difference.
  REND_INFO c = a;
  c.levels[4] = 3;
  EXPECT_EQ(rend_info_diff(&a, &c), 0u);

  ProgressReports reports;
  // Three mask bits give four reports, because the levels bit reports every level up to the count
  // of 2, including the zero in levels[0].
  EXPECT_EQ(rend_info_emit(&b, mask, &record, &reports), 4);
  EXPECT_EQ(reports, (ProgressReports{{12, 2.0f}, {10, 7.0f}, {31, 0.0f}, {32, 3.0f}}));

  // The masks of the two records do not overlap, so bits meant for a mapping change nothing in a
  // render record; the reverse is checked further down.
  EXPECT_EQ(rend_info_apply(&a, TEX_MASK_ALL, &b), 0);
  EXPECT_EQ(rend_info_apply(&a, REND_MASK_LEVELS, &b), 1);
  EXPECT_EQ(a.level_count, 2);
  EXPECT_EQ(a.selector12, 0);

  TEX_MAP m, n;
  tex_map_copy_default(&m);
  tex_map_copy_default(&n);
  tex_map_set_prop(&n, 15, 1.0f);
  tex_map_set_prop(&n, 7, 0.0f);
  tex_map_set_prop(&n, 6, 45.0f);
  tex_map_set_prop(&n, 9, 0.0f);
  reports.clear();
  EXPECT_EQ(tex_map_emit(&n, tex_map_diff_default(&n), &record, &reports), 4);
  // Reports follow a fixed order of the properties: they were set as 15, 7, 6, 9 and come out as
  // 6, 9, 7, 15.
  EXPECT_EQ(reports, (ProgressReports{{6, 45.0f}, {9, 0.0f}, {7, 0.0f}, {15, 1.0f}}));
  EXPECT_EQ(tex_map_apply(&m, REND_MASK_ALL, &n), 0);
  EXPECT_TRUE(tex_map_is_default(&m));
  EXPECT_EQ(tex_map_apply(&m, TEX_MASK_ANGLE | TEX_MASK_MIX, &n), 1);
  EXPECT_EQ(tex_map_diff(&m, &n), TEX_MASK_SMOOTH | TEX_MASK_SELECTOR15);
}

}  // namespace
