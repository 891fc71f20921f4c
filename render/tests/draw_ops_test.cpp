/*
 * Checks the table of drawing functions with its stubs and null back end, the release of the font
 * table, and the palette's colour lookups. The function table, the drawing state, the palette and
 * the application seams are all global. The tests therefore set up the state they rely on, and
 * where they put in functions of their own or change colours they undo it at the end.
 */
#include <gtest/gtest.h>

#include "core/app/seams.h"
#include "render/ops/draw_ops.h"
#include "render/palette/palette.h"

namespace {

int plot(int, int, int) { return 1; }
void picture_writes(std::uint8_t) {}

TEST(DrawOpsTable, StubsAnswerTheirValuesBeforeInstallation) {
  draw_ops_reset();
  EXPECT_EQ(draw_ops.context_create(nullptr, 1), nullptr);
  EXPECT_EQ(draw_ops.make_current(nullptr), 0);
  EXPECT_EQ(draw_ops.saved_buffers(nullptr), 0);
  // The 77 is there to show that the stub leaves the caller's depth untouched when it answers 0.
  std::uint32_t depth = 77;
  EXPECT_EQ(draw_ops.pick_end(&depth), 0);
  EXPECT_EQ(depth, 77u);
  EXPECT_EQ(draw_ops.render_picture(nullptr), 0);
  EXPECT_EQ(draw_ops.show_raster(0, 1), 1);
  EXPECT_EQ(draw_ops_state.dop_point, nullptr);
  draw_ops.draw_mesh();  // does nothing
}

// Installing the null back end does not wipe the whole table: a colour_writes_off set earlier
// survives, while the point function is cleared.
TEST(DrawOpsTable, NullBackEndKeepsSlots23And24AndClearsThePointSlot) {
  draw_ops_reset();
  draw_ops.colour_writes_off = picture_writes;
  draw_ops_state.dop_point = plot;
  draw_null_backend_install();
  EXPECT_EQ(draw_ops.colour_writes_off, picture_writes);
  EXPECT_EQ(draw_ops_state.dop_point, nullptr);
  EXPECT_EQ(draw_ops.saved_buffers, draw_null_query_false);
  EXPECT_EQ(draw_ops.context_create(nullptr, 0), nullptr);
  EXPECT_EQ(draw_ops.show_raster(1, 0), 1);
  draw_ops_reset();
}

TEST(DrawOpsTable, FontTableGoesWithItsBuffers) {
  font_table_alloc();
  ASSERT_NE(draw_ops_state.font_table, nullptr);
  draw_ops_state.font_table[3].used = 1;
  // The test frees neither buffer itself: once stored here they belong to the font state and go
  // with font_table_free.
  draw_ops_state.font_table[3].buffer = std::malloc(10);
  draw_ops_state.font_second_buffer = std::malloc(5);
  font_table_free();
  EXPECT_EQ(draw_ops_state.font_table, nullptr);
  EXPECT_EQ(draw_ops_state.font_second_buffer, nullptr);
}

TEST(Palette, EntriesAsTheTablesGiveThem) {
  pal_init();
  pal_install_seam();
  struct Case {
    int index;
    std::uint32_t rgb;
  };
  // Blue is in the top byte of these values: 0xB1E2FF for index 17 has blue 0xB1, the byte stored
  // first in its entry.
  const Case cases[] = {
      {0, 0x000000},  {15, 0xFFFFFF}, {16, 0xD4F0FF},  {17, 0xB1E2FF}, {30, 0x8EB1FF}, {46, 0x0000FF},
      {54, 0xB18EFF}, {129, 0xFF5722}, {204, 0x00B933}, {231, 0x005050}, {232, 0xEEEEEE}, {239, 0x707070},
      {242, 0x000000},
  };
  for (const Case& c : cases) EXPECT_EQ(pal_rgb_of_index(c.index), c.rgb) << c.index;
  // Entries 0..15 answer from the base table even after an entry changed.
  pal_set_entry(3, 0x123456);
  EXPECT_EQ(pal_rgb_of_index(3), 0x123456u);
  // The two lookups part here: pal_rgb_of_index follows the changed entry 3, while the seam still
  // gives the base colour.
  EXPECT_EQ(app_seams.pal_index_to_rgb(3), pal_base_colours[3]);
  EXPECT_EQ(app_seams.pal_index_to_rgb(17), 0xB1E2FFu);
  EXPECT_EQ(pal_state.pal_entries[17][0], 0xB1);  // blue first
  pal_init();
  app_seams.pal_index_to_rgb = nullptr;
}

}  // namespace
