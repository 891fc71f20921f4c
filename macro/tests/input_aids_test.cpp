// The live values of a request, its default text, the snap steps and the
// C-locale number texts.
#include <gtest/gtest.h>

#include <string>

#include "testing/build_paths.h"
#include "geom/kernel/vec.h"
#include "input/point_state.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/views/view_rec.h"
#include "testing/comma_locale.h"
#include "testing/oracle.h"

namespace {

// The text is built in a local buffer and leaves as a std::string copy, so no caller holds a
// pointer into the dead array.
std::string default_text() {
  char text[REQ_DEFAULT_TEXT_SIZE];
  req_default_text_build(0, 0, text);
  return text;
}

TEST(InputAidsTest, DefaultTextShowsEachLabelWithItsNumberOrStars) {
  struct Case {
    int labels;
    int numbers;
    double values[3];
    std::string text;
    int built;
  };
  // A label without a number is followed by ten characters, six stars between pairs of spaces. A
  // number is written with three decimals if that takes at most ten characters, as 123456.125
  // does; a longer one becomes five stars.
  const Case cases[] = {
      {0, 0, {}, "", 0},
      {3, 2, {1.5, 2}, "a1.500b2.000c  ******  ", 1},
      {1, 3, {7, 8, 9}, "a7.000", 1},                      // the count is cut to the labels
      {2, 2, {12345678.123, -0.25}, "a*****b-0.250", 1},  // 12 characters do not fit
      {1, 1, {1234567.125}, "a*****", 1},  // 11 do not either
      {1, 1, {123456.125}, "a123456.125", 1},
  };
  for (const Case& c : cases) {
    req_reset();
    // Labels go in before numbers because the number count is cut to the label count: three
    // numbers on one label leave 1, two on three labels leave 2.
    req_set_value_labels(c.labels, "a", "b", "c");
    req_set_default_numbers(c.numbers, c.values);
    EXPECT_EQ(inp_req.number_count, std::min(c.numbers, c.labels));
    char text[REQ_DEFAULT_TEXT_SIZE];
    EXPECT_EQ(inp_req.default_text_builder(0, 0, text), c.built) << c.text;
    EXPECT_EQ(default_text(), c.text);
  }
  // More than three labels keep three; the reset forgets them.
  req_set_value_labels(5, "x", "y", "z");
  EXPECT_EQ(inp_req.label_count, 3);
  req_reset();
  EXPECT_EQ(default_text(), "");
}

TEST(InputAidsTest, SnapRoundsToTheStepOnlyWhenOnAndNotTooFine) {
  const SNAP_GRID saved = macro_state.snap_grid;
  struct Case {
    int on;
    int axis;
    double step;
    double in, out;
  };
  // 1.26 / 0.5 = 2.52 rounds to 3 steps, giving 1.5, and the negative value mirrors it. For axis
  // 1, 0.3 is about 1.15 steps of pi/12, so one step results. A step of 1e-9 leaves the value
  // alone.
  const Case cases[] = {
      {1, 0, 0.5, 1.26, 1.5},  {1, 0, 0.5, -1.26, -1.5}, {0, 0, 0.5, 1.26, 1.26},
      {1, 0, 1e-9, 1.26, 1.26}, {1, 1, GEO_PI / 12, 0.3, GEO_PI / 12}, {1, 2, 0.5, 1.26, 1.26},
  };
  for (const Case& c : cases) {
    macro_state.snap_grid.snap_on = c.on;
    // Axis 1 has its own step slot. The axis 2 row puts 0.5 in slot 0 and still expects 1.26 back,
    // so that axis must not borrow the slot.
    macro_state.snap_grid.snap_step[c.axis == 1 ? 1 : 0] = c.step;
    double v = c.in;
    snap_round_value(c.axis, &v);
    EXPECT_DOUBLE_EQ(v, c.out) << c.in << " step " << c.step;
  }
  macro_state.snap_grid = saved;
}

TEST(InputAidsTest, GridSnapsEachCoordinateOrOnlyTheLargerMoveInOrtho) {
  const SNAP_GRID saved = macro_state.snap_grid;
  const INP_POINT_STATE saved_points = inp_point_state;
  VIEW_REC view{};
  // The current view will point at a local, so the saved pointer has to be put back before this
  // function returns.
  VIEW_REC* const saved_view = views_state.view_current;
  const std::uint8_t saved_index = views_state.view_current_index;
  views_state.view_current = &view;
  views_state.view_current_index = 0;
  macro_state.snap_grid.grid_step = 1;
  macro_state.snap_grid.grid_view[0] = 1;
  inp_point_state.last_point = {0, 0, 5};
  struct Case {
    int grid_on, ortho;
    D_POINT in, out;
    int snapped;
  };
  // In the ortho rows only x and y compete: z differs from the last point by 5 and then by 4, more
  // than either, yet x and then y wins. The losing coordinates come from the last point, hence z =
  // 5. Without ortho all three are rounded, with -0.5 going to -1. With the grid off, the point is
  // still copied to the output.
  const Case cases[] = {
      {1, 1, {3.2, 1.1, 0}, {3, 0, 5}, 1},
      {1, 1, {0.4, -2.6, 9}, {0, -3, 5}, 1},
      {1, 0, {3.2, 1.6, -0.5}, {3, 2, -1}, 1},
      {0, 0, {3.2, 1.6, -0.5}, {3.2, 1.6, -0.5}, 0},
  };
  for (const Case& c : cases) {
    macro_state.snap_grid.grid_on = c.grid_on;
    inp_point_state.ortho = c.ortho;
    D_POINT out;
    EXPECT_EQ(snap_point_to_grid(&c.in, &out), c.snapped);
    EXPECT_DOUBLE_EQ(out.x, c.out.x);
    EXPECT_DOUBLE_EQ(out.y, c.out.y);
    EXPECT_DOUBLE_EQ(out.z, c.out.z);
  }
  // A view without its grid switch snaps nothing.
  macro_state.snap_grid.grid_on = 1;
  macro_state.snap_grid.grid_view[0] = 0;
  const D_POINT p{3.2, 1.1, 0};
  D_POINT out;
  EXPECT_EQ(snap_point_to_grid(&p, &out), 0);
  views_state.view_current = saved_view;
  views_state.view_current_index = saved_index;
  inp_point_state = saved_points;
  macro_state.snap_grid = saved;
}

TEST(InputAidsTest, NumbersAreWrittenWithAPointUnderACommaLocale) {
  testing_locale::CommaLocale comma(ordel_test::build_path(ORDEL_TEST_LOCPATH).c_str());
  char text[FMT_POINT_SIZE];
  const D_POINT p{10, -2.5, 1234.5678};
  EXPECT_STREQ(fmt_point_c(&p, text), "  10.000,   -2.500, 1234.568");
  EXPECT_STREQ(fmt_fixed_c(90, 8, 3, text, sizeof text), "  90.000");
  // A point a hair below an axis is echoed on it.
  const D_POINT near_axis{-0.0001, -0.0004999, -0.0};
  EXPECT_STREQ(fmt_point_c(&near_axis, text), "   0.000,    0.000,    0.000");
  EXPECT_STREQ(fmt_fixed_c(-0.4, 3, 0, text, sizeof text), "  0");
  req_reset();
  const double values[1] = {0.5};
  req_set_value_labels(1, "r=", nullptr, nullptr);
  req_set_default_numbers(1, values);
  EXPECT_EQ(default_text(), "r=0.500");
  // Asked last, so the text checks above run whether or not the locale took effect.
  ORDEL_REQUIRE_ORACLE(comma.active()) << "no decimal-comma locale here";
}

}  // namespace
