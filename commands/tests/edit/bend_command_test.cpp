// bend without its conversions: it says so and leaves the scene and the
// undo journal as they were; three points of which two coincide are refused.
#include "commands/edit/bend_command.h"

#include "commands/tests/edit/edit_env.h"
#include "geom/model/conv_walk.h"

namespace {

class BendTest : public edit_test::EditTest {};

TEST_F(BendTest, WithoutItsConversionsNothingChanges) {
  ENT_HEADER* ln = line("ln", {0, 0, 0}, {10, 0, 0});
  shown();
  type({"bend all done", "0,0,0", "0,0,0", "5,5,0", "10,0,0"});
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 12582));  // the second point was the first again
  EXPECT_TRUE(has(lines, 5367));
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(scene_of(OT_LINE)[0], ln);
  EXPECT_EQ(undo_count(), 0);
}

double g_bend_value2 = 0;
int g_bend_calls = 0;

// With its conversions the angle is typed in degrees and kept in radians,
// the unit the conversions get it in, run after run.
TEST_F(BendTest, TheAngleIsAskedInDegreesAndKeptInRadians) {
  const CONV_SEAMS saved = conv_seams;
  const double angle = bend_angle;
  conv_seams.transform_record = [](const D_POINT*, double, double value2, std::uint8_t*) {
    g_bend_value2 = value2;
    ++g_bend_calls;
    return 1;
  };
  conv_seams.convert_element = [](const std::uint8_t*, ENT_HEADER*, const MAT4*, ENT_LIST* made) {
    lst_append_in_slot(0, made, obj_alloc(OT_LINE));
    return 1;
  };
  line("ln", {0, 0, 0}, {10, 0, 0});
  const struct {
    const char* answer;
    double radians;
  } cases[] = {{"45", GEO_PI / 4}, {"90", GEO_PI / 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    g_bend_calls = 0;
    type({"bend ln done", "0,0,0", "10,0,0", "0,10,0", k.answer});
    EXPECT_EQ(g_bend_calls, 1);
    EXPECT_NEAR(g_bend_value2, k.radians, 1e-12);
    EXPECT_NEAR(bend_angle, k.radians, 1e-12);
  }
  conv_seams = saved;
  bend_angle = angle;
}

}  // namespace
