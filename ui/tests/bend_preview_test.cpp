// The bending command's previews and the group of pieces it makes, in a view
// looking straight down, the cursor given through the request's converter.
#include "ui/prompts/bend_preview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "input/point_state.h"
#include "macro/input_aids.h"
#include "macro/request.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"

namespace {
namespace bend_cases {

D_POINT g_cursor;
int cursor_point(int, int, double* p) {
  p[0] = g_cursor.x, p[1] = g_cursor.y, p[2] = g_cursor.z;
  return 1;
}

// The construction the tests stand in for: pieces Lines, counted; 0 makes
// one piece and then fails, to show that the failure leaves nothing behind.
int g_pieces = 2;
int g_builds = 0;
double g_radius = 0, g_angle = 0;
int make_pieces(ENT_HEADER*, const D_POINT*, double radius, double angle, int flag, ENT_LIST* pieces) {
  ++g_builds;
  g_radius = radius;
  g_angle = angle;
  EXPECT_EQ(flag, 0);
  for (int i = 0; i < (g_pieces ? g_pieces : 1); ++i) {
    ENT_HEADER* line = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(line) = {{0, 0, 0}, {radius, angle, 0}};
    lst_append(pieces, line);
  }
  return g_pieces ? 1 : 0;
}

void expect_near(const D_POINT& a, const D_POINT& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

class BendPreviewTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    view_set_current(0);
    req_set_preview_callbacks(&cursor_point, &cursor_point);
    bend_input_reset();
    bend_input.base[0] = {10, 10, 0};
    bend_input.base[1] = {30, 10, 0};
    bend_input.base[2] = {10, 20, 0};
    object_ = obj_alloc(OT_LINE);
    bend_input.object = object_;
    g_pieces = 2;
    g_builds = 0;
  }
  void TearDown() override {
    bend_input_reset();
    bend_seams = BEND_SEAMS{};
    obj_destroy(object_, nullptr);
    req_set_preview_callbacks(nullptr, nullptr);
    views_free();
    MacroSceneTest::TearDown();
  }
  ENT_HEADER* object_ = nullptr;
};

TEST_F(BendPreviewTest, TheGroupHoldsThePiecesOrTheObjectStandsForItself) {
  // Without the construction: the object.
  EXPECT_EQ(bend_build_group(5, 90, object_), object_);
  bend_seams.construct = make_pieces;
  ENT_HEADER* group = bend_build_group(5, 90, object_);
  ASSERT_NE(group, object_);
  EXPECT_EQ(group->type, OT_GROUP);
  EXPECT_EQ(omod_member_list(group)->count, 2);
  EXPECT_EQ(g_radius, 5);
  EXPECT_EQ(g_angle, 90);
  obj_destroy(group, nullptr);
  // A failed construction frees what it made and gives the object.
  g_pieces = 0;
  EXPECT_EQ(bend_build_group(5, 90, object_), object_);
}

TEST_F(BendPreviewTest, TheCornerLiesSquareToTheBaseLineThroughTheCursor) {
  const D_POINT b0{0, 0, 0}, b1{10, 0, 0};
  const struct {
    D_POINT cursor;
    int found;
    D_POINT x, y;
  } cases[] = {
      {{4, 6, 0}, 1, {0, 6, 0}, {10, 6, 0}},
      {{-3, -2, 5}, 1, {0, -2, 5}, {10, -2, 5}},
      // On the base line (or at its start) there is no corner.
      {{7, 0, 0}, 0, {}, {}},
      {{0, 0, 0}, 0, {}, {}},
  };
  for (const auto& c : cases) {
    D_POINT x{}, y{};
    EXPECT_EQ(bend_corner_points(&b0, &b1, &c.cursor, &x, &y), c.found) << c.cursor.x;
    if (c.found) {
      expect_near(x, c.x);
      expect_near(y, c.y);
    }
  }
  g_cursor = {15, 25, 0};
  EXPECT_EQ(bend_preview_corner(0, 0), 1);
  EXPECT_EQ(bend_preview_line(0, 0), 1);
}

TEST_F(BendPreviewTest, TheAngleAtTheCursorBecomesTheDefaultAndTheShapeIsRebuiltForIt) {
  bend_seams.construct = make_pieces;
  bend_input.first = 3;
  inp_req.label_count = 1;
  const struct {
    D_POINT cursor;
    double degrees;
  } cases[] = {{{10, 40, 0}, 90}, {{0, 10, 0}, 180}, {{40, 40, 0}, 45}};
  ENT_HEADER* before = nullptr;
  for (const auto& c : cases) {
    g_cursor = c.cursor;
    EXPECT_EQ(bend_preview_angle(0, 0), 1);
    EXPECT_NEAR(bend_input.second, c.degrees, 1e-9);
    EXPECT_EQ(inp_req.number_count, 1);
    EXPECT_NEAR(inp_req.numbers[0], c.degrees, 1e-9);
    EXPECT_NEAR(g_angle, c.degrees, 1e-9);
    EXPECT_EQ(g_radius, 3);
    ASSERT_NE(bend_input.shape, nullptr);
    // A new shape each time; the one before was destroyed (a leak shows).
    EXPECT_NE(bend_input.shape, before);
    before = bend_input.shape;
  }
  EXPECT_EQ(g_builds, 3);
}

TEST_F(BendPreviewTest, TheRadiusIsTheCursorsDistanceFromTheLastPoint) {
  bend_seams.construct = make_pieces;
  bend_input.second = 60;
  const D_POINT last{10, 10, 0};
  inp_set_last_point(&last);
  g_cursor = {13, 14, 0};
  EXPECT_EQ(bend_preview_radius(0, 0), 1);
  EXPECT_NEAR(bend_input.first, 5, 1e-9);
  for (double v : bend_input.preview) EXPECT_NEAR(v, 5, 1e-9);
  EXPECT_NEAR(g_radius, 5, 1e-9);
  EXPECT_EQ(g_angle, 60);
  // Without the construction the object stands for itself and is kept.
  bend_seams.construct = nullptr;
  EXPECT_EQ(bend_preview_radius(0, 0), 1);
  EXPECT_EQ(bend_input.shape, object_);
}

}  // namespace bend_cases
}  // namespace
