// block and insert at the command prompt: suggested names, the base point,
// several inserts in one step.
#include "commands/modelling/block_commands.h"

#include <cstring>
#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/o_extents.h"
#include "scene/blocks/blockdefs.h"
#include "scene/undo/undo.h"
#include "geom/model/scene_state.h"
#include "core/msg/txt.h"
#include "macro/line_reader.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "ui/prompts/xform_preview.h"

namespace {

using modelling_test::ModellingTest;
using macro_test::Feed;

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

// What the insert prompt's preview shows while the point is asked: the
// cursor stands at a world point, and the preview is drawn once.
struct InsertAtPrompt {
  bool asked = false;
  int listed = 0;
  int drawn = 0;
  D_POINT box[2]{};
} g_at_insert;
D_POINT g_insert_cursor;
int insert_cursor(int, int, double* p) {
  p[0] = g_insert_cursor.x, p[1] = g_insert_cursor.y, p[2] = g_insert_cursor.z;
  return 1;
}
int line_previewing_insert(const char* prompt, const std::int32_t* options, const std::int32_t* ints,
                           const char* default_text, ReqLineFn callback, int mode) {
  if (std::string(prompt).find(txt_load(15766)) != std::string::npos && !g_at_insert.asked) {
    g_at_insert.asked = true;
    for (ENT_HEADER* e = xform_state.xform_preview_list ? xform_state.xform_preview_list->first : nullptr; e;
         e = e->links[1].next)
      ++g_at_insert.listed;
    req_set_preview_callbacks(&insert_cursor, &insert_cursor);
    dyn_insert_preview(10, 10);
    req_set_preview_callbacks(nullptr, nullptr);
    g_at_insert.drawn = xform_state.xform_last_drawn;
    for (int k = 0; k < 2; ++k)
      mat4_xform_point(&xform_state.xform_last_matrix, &xform_state.xform_ref_points[k], &g_at_insert.box[k]);
  }
  return macro_test::fed_line(prompt, options, ints, default_text, callback, mode);
}

// In a user frame turned a quarter about z away from the origin, the preview
// shows the Insert exactly where the point under the cursor places it; the
// preview leaves no Insert and no extra use of the definition behind.
TEST_F(BlockCommandsTest, TheInsertPreviewShowsTheInsertWhereThePointPlacesIt) {
  line("a", {0, 0, 0}, {10, 0, 0});
  line("b", {0, 0, 0}, {0, 5, 0});
  type({"block a b done 0,0,0 \"shelf\""});
  std::int32_t index = 0;
  ASSERT_TRUE(blockdef_find("shelf", &index));
  const int uses = block_at(index)->uses;

  const MAT4 saved[2] = {view_coords_state.ucs_pair[0], view_coords_state.ucs_pair[1]};
  view_coords_state.ucs_pair[1] = {{0, -1, 0, 100, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  ASSERT_EQ(mat4_invert(&view_coords_state.ucs_pair[1], &view_coords_state.ucs_pair[0]), 1);
  g_at_insert = InsertAtPrompt{};
  g_insert_cursor = {100, 50, 7};
  {
    Feed feed({"insert \"shelf\"", "100,50,7", "done"});
    macro_seams.read_line = &line_previewing_insert;
    mac_cmd_loop();
  }
  view_coords_state.ucs_pair[0] = saved[0];
  view_coords_state.ucs_pair[1] = saved[1];

  ASSERT_TRUE(g_at_insert.asked);
  EXPECT_EQ(g_at_insert.listed, 1);
  EXPECT_EQ(g_at_insert.drawn, 1);
  const auto inserts = scene_of(OT_INSERT);
  ASSERT_EQ(inserts.size(), 2u);
  D_POINT lo, hi;
  ASSERT_TRUE(obj_extents(inserts[1], &lo, &hi));
  // The block's x runs along the world's y: 10 long up from the cursor, 5 wide to its left.
  EXPECT_NEAR(lo.x, 95, 1e-9);
  EXPECT_NEAR(hi.y, 60, 1e-9);
  EXPECT_NEAR(lo.z, 7, 1e-9);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(g_at_insert.box[k].x, k ? hi.x : lo.x, 1e-9) << k;
    EXPECT_NEAR(g_at_insert.box[k].y, k ? hi.y : lo.y, 1e-9) << k;
    EXPECT_NEAR(g_at_insert.box[k].z, k ? hi.z : lo.z, 1e-9) << k;
  }
  EXPECT_EQ(xform_state.xform_preview_list, nullptr);
  EXPECT_EQ(block_at(index)->uses, uses + 1);
}

}  // namespace
