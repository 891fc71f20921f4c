// pline without its contour editor, and the arc previews the editor draws
// with: the tangent arc with its nudged direction, the three-point arc and
// the modes that cannot make an arc.
#include "commands/edit/pline_command.h"

#include <cmath>

#include "commands/edit/edit_seams.h"
#include "commands/edit/edit_work.h"
#include "commands/tests/edit/edit_env.h"
#include "input/numtext.h"
#include "input/rubber.h"
#include "macro/request.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

class PlineTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    edit_work = EDIT_WORK{};
    mat4_identity(&edit_work.frame);
    mat4_identity(&edit_work.inverse);
  }
  void TearDown() override {
    edit_work = EDIT_WORK{};
    edit_seams = EDIT_SEAMS{};
    EditTest::TearDown();
  }
};

TEST_F(PlineTest, WithoutTheContourEditorNothingIsMade) {
  shown();
  type({"pline"});
  EXPECT_TRUE(has(shown(), 5367));
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(undo_count(), 0);
  // With it, the editor gets a zeroed record and its answer is the command's.
  edit_seams.pdomain_create_new = [](std::uint8_t* data) {
    for (int i = 0; i < 146; ++i)
      if (data[i]) return 0;
    return 3;
  };
  EXPECT_EQ(cmd_pline(), 3);
}

TEST_F(PlineTest, ArcPreviewsByMode) {
  const struct {
    const char* what;
    int mode;
    D_POINT p0, p1, p2, cursor;
    int made;
    D_POINT centre;
    double radius;
  } cases[] = {
      {"tangent to the first segment", 1, {0, 0, 0}, {-5, 0, 0}, {}, {10, -10, 0}, 1, {0, -10, 0}, 10},
      {"a second point on the first is nudged along x", 1, {0, 0, 0}, {0, 0, 0}, {}, {10, 10, 0}, 1, {0, 10, 0}, 10},
      {"through three points", 4, {0, 0, 0}, {}, {10, 0, 0}, {5, 5, 0}, 1, {5, 0, 0}, 5},
      {"three points on a line", 4, {0, 0, 0}, {}, {10, 0, 0}, {5, 0, 0}, 0, {}, 0},
      {"a tangent by the cursor", 5, {0, 0, 0}, {10, 10, 0}, {}, {5, 0, 0}, 1, {0, 10, 0}, 10},
      {"mode 5 with the last two points equal", 5, {3, 3, 0}, {3, 3, 0}, {}, {5, 0, 0}, 0, {}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    edit_work.mode[0] = static_cast<std::int16_t>(k.mode);
    edit_work.points[0] = k.p0;
    edit_work.points[1] = k.p1;
    edit_work.points[2] = k.p2;
    ARC_DATA arc{};
    ASSERT_EQ(pline_preview_arc(&k.cursor, &arc), k.made);
    if (!k.made) continue;
    EXPECT_TRUE(at(arc.centre, k.centre.x, k.centre.y));
    EXPECT_NEAR(arc.radius, k.radius, 1e-9);
    EXPECT_TRUE(at(arc.normal, 0, 0, 1));
    EXPECT_TRUE(at(arc.start, k.p0.x, k.p0.y));
  }
}

TEST_F(PlineTest, TheEndingTangentArcIsTurnedRound) {
  // Mode 6: from point 1 towards point 0, tangent at point 1 to the cursor's
  // direction, then reversed so that it ends at point 1.
  edit_work.mode[0] = 6;
  edit_work.points[0] = {10, 10, 0};
  edit_work.points[1] = {0, 0, 0};
  const D_POINT cursor{5, 0, 0};
  ARC_DATA arc{};
  ASSERT_EQ(pline_preview_arc(&cursor, &arc), 1);
  EXPECT_TRUE(at(arc.start, 10, 10));
  EXPECT_TRUE(at(arc.end, 0, 0));
  EXPECT_TRUE(at(arc.centre, 0, 10));
  EXPECT_LT(arc.sweep, 0);
}

D_POINT g_cursor;
int cursor_point(int, int, double* p) {
  p[0] = g_cursor.x, p[1] = g_cursor.y, p[2] = g_cursor.z;
  return 1;
}

// The straight modes' rubber line: mode 0 boxes the distance from the first
// point at its middle (the marker registers left as they were), 2 and 3 do not.
TEST_F(PlineTest, TheStraightPreviewBoxesItsLength) {
  views_init();
  view_coords_reset();
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  view_set_current(0);
  req_set_preview_callbacks(&cursor_point, &cursor_point);
  const std::int16_t decimals = num_length_decimals;
  num_length_decimals = 4;
  edit_work.points[0] = {1, 1, 0};
  const struct {
    int mode;
    D_POINT cursor;
    const char* label;
  } cases[] = {{0, {4, 5, 0}, "5"}, {0, {2, 2, 0}, "1.4142"}, {2, {4, 5, 0}, ""}, {3, {4, 5, 0}, ""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    edit_work.mode[0] = static_cast<std::int16_t>(k.mode);
    g_cursor = k.cursor;
    rubber_regs_value().label[0] = '\0';
    rubber_regs_value().param_b = 7;
    pline_preview(0, 0);
    EXPECT_STREQ(rubber_regs_value().label, k.label);
    EXPECT_EQ(rubber_regs_value().param_b, 7);
  }
  num_length_decimals = decimals;
  req_set_preview_callbacks(nullptr, nullptr);
  views_free();
}

}  // namespace
