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

}  // namespace
