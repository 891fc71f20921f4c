// The plane prompt over typed lines: the four ways to give a plane, the
// refusals and the orientation stages. World coordinates (mode 3).
#include "ui/prompts/plane_prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/point_state.h"
#include "macro/tests/macro_test_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/curve_pick.h"
#include "ui/prompts/point_prompt.h"

namespace {

using macro_test::said;

class PlanePromptTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    inp_plane_set_mode(1);
    inp_plane_set_reverse(0);
  }
  void TearDown() override {
    macro_seams.req_coordinate_entry = nullptr;
    inp_point_state_reset();
    views_free();
    MacroTest::TearDown();
  }
  // View 0 looking straight down (plan) or along +y (front).
  static void look(bool down) {
    VIEW_PROJ* v = &views_state.view_array[0].proj;
    if (down) {
      ASSERT_EQ(view_init_plan(v, 0, 0, 100, 100), 1);
    } else {
      const D_POINT eye = {0, -100, 0}, target = {0, 0, 0}, lo = {-50, -50, -50}, hi = {50, 50, 50};
      ASSERT_EQ(view_setup_parallel_by_points(v, &eye, &target, &lo, &hi, 0), 1);
    }
    view_set_current(0);
  }
  // Keywords as typed: their command-line words.
  static std::string kw(int id) {
    switch (id) {
      case 17002: return "done";
      case 17007: return "undo";
      case 17025: return "horizontal";
      case 17026: return "vertical";
      case 17108: return "3points";
      case 17109: return "2points";
      case 17296: return "continue";
      default: return "?";
    }
  }
  int ask(const std::vector<std::string>& lines, double plane[4], int oriented = 0) {
    macro_test::Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = lines;
    return inp_plane_prompt(nullptr, nullptr, "", plane, nullptr, 0, oriented, nullptr);
  }
  static int count(int id) {
    int n = 0;
    for (const std::string& s : shown())
      if (s == said(id)) ++n;
    return n;
  }
};

void expect_plane(const double got[4], std::vector<double> want, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[static_cast<std::size_t>(i)], 1e-9) << what << " [" << i << "]";
}

TEST_F(PlanePromptTest, OnePointModesNeedALineOfSightThatIsNotVertical) {
  look(true);
  double plane[4];
  // Looking down, mode 1 is refused and asked again; then mode 2 likewise.
  EXPECT_NE(ask({"0,0,0", kw(17025), "0,0,0"}, plane), 3);
  EXPECT_EQ(count(12618), 2);

  look(false);
  for (int mode : {1, 2}) {
    inp_plane_set_mode(static_cast<std::int16_t>(mode));
    ASSERT_EQ(ask({"5,5,5"}, plane), 3) << mode;
    // Mode 1 holds the line of sight (y) and z: the plane x = 5; mode 2 the plane z = 5.
    const double n[3] = {plane[0], plane[1], plane[2]};
    const int axis = mode == 1 ? 0 : 2;
    EXPECT_NEAR(std::fabs(n[axis]), 1, 1e-9) << mode;
    EXPECT_NEAR(n[axis] * 5 + plane[3], 0, 1e-9) << mode;
  }
}

TEST_F(PlanePromptTest, TwoAndThreePointModesRefuseDegeneratePoints) {
  look(true);  // work plane: the xy plane, normal z
  double plane[4];
  inp_plane_set_mode(3);
  // Points differing only along the work-plane normal, then a good second point.
  ASSERT_EQ(ask({"1,1,0", "1,1,7", "4,1,0"}, plane), 3);
  EXPECT_EQ(count(12547), 1);
  EXPECT_NEAR(std::fabs(plane[1]), 1, 1e-9);  // the plane y = 1
  EXPECT_NEAR(plane[1] + plane[3], 0, 1e-9);

  inp_plane_set_mode(4);
  ASSERT_EQ(ask({"0,0,0", "1,0,0", "1,0,0", "0,1,0"}, plane), 3);
  EXPECT_EQ(count(12548), 1);
  expect_plane(plane, {0, 0, 1, 0}, "z = 0");
  // Collinear points make no plane: the third point is asked again.
  ASSERT_EQ(ask({"0,0,0", "1,0,0", "2,0,0", "0,0,3"}, plane), 3);
  EXPECT_EQ(count(12618), 1);
  EXPECT_NEAR(std::fabs(plane[1]), 1, 1e-9);
}

// The side point (a displacement from the first point) turns the plane to
// it; the question that follows ("continue", or Enter) turns it over once more.
TEST_F(PlanePromptTest, TheSidePointOrientsThePlaneAndBackReturnsToTheLastPoint) {
  look(true);
  double plane[4];
  inp_plane_set_mode(4);
  const std::string go = kw(17296);
  // In the plane: refused; then below it.
  ASSERT_EQ(ask({"0,0,0", "1,0,0", "0,1,0", "3,3,0", "0,0,-2", go}, plane, 1), 3);
  EXPECT_EQ(count(12728), 1);
  expect_plane(plane, {0, 0, 1, 0}, "mode 4");

  // Back at the side point asks the third point again (mode 4) ...
  ASSERT_EQ(ask({"0,0,0", "1,0,0", "0,1,0", kw(17007), "0,0,5", "0,1,0", go}, plane, 1), 3);
  expect_plane(plane, {0, -1, 0, 0}, "back to the third point");
  // ... and the second point in mode 3.
  inp_plane_set_mode(3);
  ASSERT_EQ(ask({"0,0,0", "5,0,0", kw(17007), "0,5,0", "1,0,0", go}, plane, 1), 3);
  expect_plane(plane, {-1, 0, 0, 0}, "back to the second point");
  // Back at the question asks the side point again; Enter answers it.
  ASSERT_EQ(ask({"0,0,0", "5,0,0", "0,1,0", kw(17007), "0,-1,0", ""}, plane, 1), 3);
  expect_plane(plane, {0, 1, 0, 0}, "asked again");
  // A break at the question leaves the plane as the side point turned it.
  EXPECT_EQ(ask({"0,0,0", "5,0,0", "0,1,0", "<esc>"}, plane, 1), 0);
}

TEST_F(PlanePromptTest, ModeKeywordsAndTheCallersKeyword) {
  look(false);
  double plane[4];
  const std::int32_t mine[] = {17070, 0x7fff};
  macro_test::Feed feed(std::initializer_list<std::string>{});
  macro_test::g_feed = {kw(17025), kw(17108), "overwrite"};
  EXPECT_EQ(inp_plane_prompt(mine, nullptr, "", plane, nullptr, 0, 0, nullptr), 6);
  EXPECT_EQ(inp_answer.chosen_id, 17070);
  EXPECT_EQ(inp_plane_mode_value(), 4);  // kept for the next call
}

// Arcs set up from points in the work plane (the xy plane here).
TEST_F(PlanePromptTest, ArcsByPoints) {
  look(true);
  ARC_DATA arc{};
  const D_POINT centre = {1, 1, 0}, start = {4, 1, 0}, above = {4, 1, 2}, end_far = {1, 11, 0};
  EXPECT_EQ(arc_set_by_point(0, &centre, &arc), 13001);
  EXPECT_EQ(arc_set_by_point(1, &above, &arc), 12546);
  EXPECT_EQ(arc_set_by_point(1, &centre, &arc), 12537);
  ASSERT_EQ(arc_set_by_point(1, &start, &arc), 13001);
  EXPECT_NEAR(arc.radius, 3, 1e-12);
  EXPECT_EQ(arc_set_by_point(2, &centre, &arc), 12538);
  ASSERT_EQ(arc_set_by_point(2, &end_far, &arc), 13001);
  EXPECT_NEAR(arc.end.y, 4, 1e-12);  // moved onto the circle
  EXPECT_NEAR(arc.start_angle, 0, 1e-12);
  EXPECT_NEAR(arc.sweep, GEO_HALF_PI, 1e-12);
  // Seen from below the same points run the other way round.
  const D_POINT eye = {0, 0, -100}, target = {0, 0, 0}, lo = {-50, -50, -50}, hi = {50, 50, 50};
  ASSERT_EQ(view_setup_parallel_by_points(&views_state.view_array[0].proj, &eye, &target, &lo, &hi, 0), 1);
  ASSERT_EQ(arc_set_by_point(2, &end_far, &arc), 13001);
  EXPECT_NEAR(arc.sweep, GEO_HALF_PI - GEO_TWO_PI, 1e-12);
}

}  // namespace
