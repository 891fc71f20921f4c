// The exports' small callbacks: the widest line width of a walk and the
// plotter's window.
#include "scene/export/export_cb.h"

#include <gtest/gtest.h>

#include "geom/kernel/vp2.h"
#include "geom/model/o_walk.h"

namespace {

// Calls the two callbacks directly, with no object and no plotter behind them. The width callback
// finds its running maximum through the address in walk.user[0] and the current width in
// walk.extra; of 2, 7 and 5 only 7 exceeds the starting 3.
TEST(ExportCallbacks, TheWidestLineWidthIsKeptAndTheWalkGoesNoDeeper) {
  std::uint8_t widest = 3;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(&widest);
  for (std::uint8_t width : {2, 7, 5}) {
    walk.extra = width;
    EXPECT_EQ(exp_max_line_width(nullptr, &walk), 3);
  }
  EXPECT_EQ(widest, 7);
}

TEST(ExportCallbacks, ThePlotWindowIsMappedInPlotterUnits) {
  struct Case {
    double mm[4];
    int ok;
    std::int16_t units[4];
  };
  // Corners in millimetres become whole units, rounded to the nearest: -50 mm is about -2009.65
  // units and gives -2010.
  const Case cases[] = {
      {{0, 0, 297, 210}, 1, {0, 0, 11937, 8441}},
      {{-100, -50, 500, 400}, 1, {-4019, -2010, 20096, 16077}},
      {{0, 0, 1000, 100}, 0, {}},   // 40,193 units: beyond 32,767
      {{0, 0, 0, 100}, 0, {}},      // no width
  };
  for (const Case& c : cases) {
    VP2_MAP map;
    vp2_init(&map);
    const VP2_MAP before = map;
    ASSERT_EQ(exp_plot_window(c.mm, &map), c.ok) << c.mm[2];
    // A refused window must leave the map as it was; units is only zero-filled in these cases, so
    // the checks below are skipped.
    if (!c.ok) {
      EXPECT_EQ(map.dx1, before.dx1);
      EXPECT_EQ(map.wx1, before.wx1);
      continue;
    }
    EXPECT_EQ(map.dx0, c.units[0]);
    EXPECT_EQ(map.dy0, c.units[1]);
    EXPECT_EQ(map.dx1, c.units[2]);
    EXPECT_EQ(map.dy1, c.units[3]);
    EXPECT_NEAR(map.scale, EXP_PLOT_UNIT_MM, 1e-4);
  }
}

}  // namespace
