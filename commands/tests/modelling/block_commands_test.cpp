// block and insert at the command prompt: suggested names, the base point,
// several inserts in one step.
#include "commands/modelling/block_commands.h"

#include <cstring>
#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/o_extents.h"
#include "scene/blocks/blockdefs.h"
#include "scene/undo/undo.h"
#include "macro/scanner.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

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

D_POINT g_cursor;
int cursor_point(int, int, double* p) {
  p[0] = g_cursor.x, p[1] = g_cursor.y, p[2] = g_cursor.z;
  return 1;
}

// The insertion preview in a plan view of 101 x 101 pixels (one a unit, y
// down): the definition's box where an Insert made at the cursor would lie,
// in world and in a turned user frame; nothing once the question is over.
TEST_F(BlockCommandsTest, TheInsertionPreviewDrawsTheBoxAtTheCursor) {
  views_free();
  views_init();
  pal_init();
  ASSERT_EQ(pic_alloc(101, 101), 1);
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
  views_state.view_screen_rects[0][2] = views_state.view_screen_rects[0][3] = 100;
  view_set_current(0);
  redraw_state = REDRAW_STATE{};
  redraw_state.pass_background = 9;  // the box's colour 240 draws in it
  req_set_preview_callbacks(&cursor_point, &cursor_point);
  const MAT4 saved[2] = {view_coords_state.ucs_pair[0], view_coords_state.ucs_pair[1]};
  insert_preview.box[0] = {0, 0, 0};
  insert_preview.box[1] = {10, 5, 0};
  const MAT4 turned = {{0, -1, 0, 50, 1, 0, 0, 40, 0, 0, 1, 0, 0, 0, 0, 1}};
  const struct {
    bool user_frame;
    D_POINT cursor;
    int x0, x1, y0, y1;  // the box's pixels, world y turned down
  } cases[] = {
      {false, {50, 20, 0}, 50, 60, 75, 80},
      {true, {70, 70, 0}, 65, 70, 20, 30},  // the frame's x runs along world y
  };
  for (const auto& c : cases) {
    view_coords_state.ucs_pair[1] = c.user_frame ? turned : saved[1];
    ASSERT_EQ(mat4_invert(&view_coords_state.ucs_pair[1], &view_coords_state.ucs_pair[0]), 1);
    g_cursor = c.cursor;
    for (int on : {1, 0}) {
      insert_preview.on = on;
      pic_clear(0);
      EXPECT_EQ(drag_preview_insert(static_cast<int>(c.cursor.x), static_cast<int>(c.cursor.y)), 1);
      int on_box = 0, elsewhere = 0;
      for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x) {
          if (screen_maps.screen_map[y * screen_maps.stride + x] != 9) continue;
          const bool near_box = x >= c.x0 - 1 && x <= c.x1 + 1 && y >= c.y0 - 1 && y <= c.y1 + 1;
          (near_box ? on_box : elsewhere) += 1;
        }
      EXPECT_EQ(on_box > 8, on == 1) << c.user_frame << " " << on_box;
      EXPECT_EQ(elsewhere, 0) << c.user_frame;
    }
  }
  view_coords_state.ucs_pair[0] = saved[0];
  view_coords_state.ucs_pair[1] = saved[1];
  req_set_preview_callbacks(nullptr, nullptr);
  redraw_state = REDRAW_STATE{};
  pic_free();
}

}  // namespace
