// block and insert at the command prompt: suggested names, the base point,
// several inserts in one step.
#include "commands/modelling/block_commands.h"

#include <cstring>
#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/o_extents.h"
#include "scene/blocks/blockdefs.h"
#include "scene/undo/undo.h"

namespace {

using modelling_test::ModellingTest;

class BlockCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    std::snprintf(block_last_name, sizeof block_last_name, "%s", "\xC1\xEB\xEE\xEA_");
  }
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    ModellingTest::TearDown();
  }
};

TEST(BlockNameNext, TrailingDigitsCountOn) {
  const struct {
    std::string last, next;
  } cases[] = {
      {"\xC1\xEB\xEE\xEA_", "\xC1\xEB\xEE\xEA_1"}, {"shelf7", "shelf8"},  {"door099", "door100"},
      {"door", "door1"},                           {"a9999999999999999999999", "a10000000000000000000000"},
      {"", "1"},
  };
  for (const auto& c : cases) {
    char out[256];
    block_name_next(c.last.c_str(), out, sizeof out);
    EXPECT_EQ(out, c.next) << c.last;
  }
  // A name that would pass 255 characters keeps the number's last digits.
  const std::string long_name = std::string(252, 'x') + "9999";
  char out[256];
  block_name_next(long_name.c_str(), out, sizeof out);
  EXPECT_EQ(std::strlen(out), 255u);
  EXPECT_EQ(std::string(out).substr(252), "000");
}

TEST_F(BlockCommandsTest, ABlockFarAwayComesBackInPlaceAndInsertsAreOneStep) {
  line("a", {1000, 2000, 30}, {1010, 2000, 30});
  line("b", {1000, 2000, 30}, {1000, 2005, 30});
  // An empty name takes the suggestion: the initial name with 1.
  type({"block a b done 1000,2000,30", ""});
  EXPECT_EQ(std::string(block_last_name), "\xC1\xEB\xEE\xEA_1");
  ASSERT_EQ(scene_of(OT_INSERT).size(), 1u);
  EXPECT_TRUE(scene_of(OT_LINE).empty());
  D_POINT lo, hi;
  ASSERT_TRUE(obj_extents(scene_of(OT_INSERT)[0], &lo, &hi));
  EXPECT_NEAR(lo.x, 1000, 1e-9);
  EXPECT_NEAR(hi.x, 1010, 1e-9);
  EXPECT_NEAR(hi.y, 2005, 1e-9);
  EXPECT_NEAR(lo.z, 30, 1e-9);
  // The definition holds the objects relative to the base point.
  std::int32_t index = 0;
  ASSERT_TRUE(blockdef_find(block_last_name, &index));

  const int steps = undo_count();
  type({std::string("insert \"") + block_last_name + "\" 0,0,0 1000,2000,30 5,5,5 done"});
  ASSERT_EQ(scene_of(OT_INSERT).size(), 4u);
  ASSERT_TRUE(obj_extents(scene_of(OT_INSERT)[2], &lo, &hi));
  EXPECT_NEAR(lo.x, 1000, 1e-9);
  EXPECT_NEAR(hi.y, 2005, 1e-9);
  ASSERT_TRUE(obj_extents(scene_of(OT_INSERT)[1], &lo, &hi));
  EXPECT_NEAR(lo.x, 0, 1e-9);
  EXPECT_EQ(undo_count(), steps + 1);
  type({"undo 1"});
  EXPECT_EQ(scene_of(OT_INSERT).size(), 1u);

  // The next block is suggested with 2; a name in use is refused.
  line("c", {0, 0, 0}, {1, 0, 0});
  shown();
  type({std::string("block c done 0,0,0 \"") + block_last_name + "\""});
  EXPECT_TRUE(has(shown(), 12566));
  type({"block c done 0,0,0", ""});
  EXPECT_EQ(std::string(block_last_name), "\xC1\xEB\xEE\xEA_2");
  // Undone, the block gives its objects back in place.
  ASSERT_EQ(scene_of(OT_LINE).size(), 0u);
  type({"undo 1"});
  ASSERT_EQ(scene_of(OT_LINE).size(), 1u);
  EXPECT_NEAR(ent_data_as<LINE_DATA>(scene_of(OT_LINE)[0])->end.x, 1, 1e-12);
  EXPECT_EQ(scene_of(OT_INSERT).size(), 1u);
}

}  // namespace
