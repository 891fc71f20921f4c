/*
 * Checks how the global raster1_settings record is initialised and repaired, and which options
 * page belongs to each export kind. The fixture sets up one view with a known rectangle and
 * background, so the repaired values can be worked out by hand. Functions that take a plain value
 * are checked at the edges of their ranges. The options button is run with a stub in place of the
 * dialog, which records the pages asked for.
 */
#include "exchange/draft2d/export2d_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/app/seams.h"
#include "geom/tests/geo_test.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"

namespace export2d_settings_cases {

class Export2dSettings : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    // The record is global, so each test must hand it back as it was; TearDown writes this copy
    // back.
    kept_ = raster1_settings;
    views_init();
    views_state.view_layout_current = 0;  // one view
    view_set_current(0);
    // Both corners belong to the view: 409 - 10 + 1 gives the width 400 and 319 - 20 + 1 the
    // height 300 expected below.
    views_state.view_screen_rects[0][0] = 10, views_state.view_screen_rects[0][1] = 20;
    views_state.view_screen_rects[0][2] = 409, views_state.view_screen_rects[0][3] = 319;
  }
  void TearDown() override {
    raster1_settings = kept_;
    views_free();
    GeoMessagesTest::TearDown();
  }
  RASTER1_SETTINGS kept_;
};

TEST_F(Export2dSettings, TheRecordIsRepairedAgainstTheViewsAndTheirBackgrounds) {
  RASTER1_SETTINGS& r = raster1_settings;
  r.border_colour = 9, r.border_width = -7;
  export2d_settings_init(&r);
  EXPECT_EQ(r.width, 512);
  EXPECT_EQ(r.background, 242);
  EXPECT_EQ(r.border_width, -7);  // not touched
  // View 3 of a one-view layout, a colour from 240 up: the active view and its background, its size.
  r.view = 3, r.background_chosen = 1;
  // The repair takes no argument and works on the global record, which r refers to, so the results
  // can be read through r.
  export2d_settings_fix();
  EXPECT_EQ(r.view, 0);
  EXPECT_EQ(r.background_chosen, 0);
  EXPECT_EQ(r.background, CLR_MARKER_CURRENT);
  EXPECT_EQ(r.width, 400);
  EXPECT_EQ(r.height, 300);
  // A chosen colour stays; a size of 0 takes the view's again.
  r.background = 12, r.background_chosen = 1, r.use_view_size = 0, r.width = 0, r.height = 77;
  export2d_settings_fix();
  EXPECT_EQ(r.background, 12);
  EXPECT_EQ(r.use_view_size, 1);
  EXPECT_EQ(r.width, 400);
}

TEST_F(Export2dSettings, SidesBorderWidthsKindsAndPagesKeepTheirRanges) {
  // Pairs of input and result: 1 and -3 rise to the lower bound 2, 6000 drops to 5000, and both
  // bounds stay as they are.
  const int sides[][2] = {{1, 2}, {2, 2}, {5000, 5000}, {6000, 5000}, {-3, 2}};
  for (const auto& s : sides) EXPECT_EQ(export2d_picture_side(s[0]), s[1]) << s[0];
  for (int code : {7, 305, 306, 307}) EXPECT_EQ(is_bitmap_export_format(code), 1) << code;
  for (int code : {0, 3, 6, 308}) EXPECT_EQ(is_bitmap_export_format(code), 0) << code;
  const struct {
    const char* typed;
    int ok;
  } widths[] = {{"-50", 1}, {"50", 1}, {"0", 1}, {"51", 0}, {"-51", 0}, {"1.5", 0}, {"", 0}, {"x", 0}};
  for (const auto& w : widths) EXPECT_EQ(export2d_border_width_check(w.typed), w.ok) << w.typed;
  int start = 0, select = 0;
  // Each row is kind, start node, selected node. Only 306 tells the two outputs apart: it starts
  // at 41 but selects 42.
  const int pages[][3] = {{0, 38, 38}, {2, 36, 36}, {6, 40, 40}, {306, 41, 42}, {308, 44, 44}};
  for (const auto& p : pages) {
    ASSERT_EQ(export2d_options_nodes(p[0], &start, &select), 1) << p[0];
    EXPECT_EQ(start, p[1]) << p[0];
    EXPECT_EQ(select, p[2]) << p[0];
  }
  EXPECT_EQ(export2d_options_nodes(4, &start, &select), 0);
}

// The file dialog's options button: the options dialog at the kind's page;
// after the scene objects' page, and for a kind without one, the record takes
// the exported view.
TEST_F(Export2dSettings, TheOptionsButtonOpensTheKindsPage) {
  // A lambda without captures can still reach a static local, but it outlives one run of the test,
  // hence the clear.
  static std::vector<int> pages;
  pages.clear();
  const auto kept = app_seams.options_dialog_run;
  app_seams.options_dialog_run = [](int page) {
    pages.push_back(page);
    return 1;
  };
  const struct {
    // The record starts at view 9 and the button is given view 2, so view_after tells whether it
    // was overwritten. Four kinds leave three pages, as kind 5 opens none.
    int code, view_after;
  } cases[] = {{3, 9}, {7, 9}, {308, 2}, {5, 2}};
  for (const auto& c : cases) {
    raster1_settings.view = 9;
    export2d_options_button(c.code, 2);
    EXPECT_EQ(raster1_settings.view, c.view_after) << c.code;
  }
  app_seams.options_dialog_run = kept;
  EXPECT_EQ(pages, (std::vector<int>{37, 41, 44}));
}

}  // namespace export2d_settings_cases
