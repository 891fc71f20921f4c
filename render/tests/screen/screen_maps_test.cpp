/*
 * Checks the 8-bit pixel maps behind the window: their allocation and row padding, the writers
 * that fill them, and the dirty rectangle that decides which part is copied out. Drawing widens
 * the dirty rectangle in screen_maps, and a flush, directly or at the end of the outermost batch,
 * hands the cut rectangle to screen_seams.show. The tests replace that seam with a recorder and
 * compare the list of copies. The fixture must put back the seams and the allocation failure
 * setting, since both are global.
 */
#include "render/screen/screen_maps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"
#include "render/tests/pic_rows.h"
#include "render/redraw/redraw.h"
#include "scene/params/colours.h"

namespace {

struct Shown {
  int x, y, w, h;
  bool operator==(const Shown&) const = default;
};
std::vector<Shown> g_shown;

// Keeps the target position and size of the copy and ignores the pixels, the header and the first
// two numbers.
void record_show(const std::uint8_t*, int, int, int x, int y, int w, int h, const std::uint8_t*) {
  g_shown.push_back({x, y, w, h});
}

class ScreenMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown.clear();
    screen_seams = {};
    screen_seams.show = &record_show;
    redraw_state = REDRAW_STATE{};
    plat::headless_ui().set_clock(1000);
    // 20 columns are padded to a stride of 24, so columns 20..23 of each row exist in memory but
    // are not part of the picture.
    ASSERT_EQ(pic_alloc(20, 10), 1);
  }
  void TearDown() override {
    pic_free();
    pic_fail_allocations(0);
    screen_seams = {};
    redraw_state = REDRAW_STATE{};
    plat::headless_ui().clear_clock();
  }
  // Has no bounds check, and returns a reference so that tests can also plant pixels.
  static std::uint8_t& screen(int x, int y) { return screen_maps.screen_map[y * screen_maps.stride + x]; }
  static std::uint8_t& base(int x, int y) { return screen_maps.base_map[y * screen_maps.stride + x]; }
};

TEST_F(ScreenMaps, OddWidthRoundsRowsUpToEightAndShowsTheClientWidth) {
  // 801 rounds up to the next multiple of 8, which is 808.
  ASSERT_EQ(pic_alloc(801, 3), 1);
  EXPECT_EQ(screen_maps.stride, 808);
  EXPECT_EQ(screen_maps.map_size, 808 * 3);
  // The fields follow the Windows bitmap header: the width is the padded 808, and the negative
  // height means the top row comes first.
  struct Field {
    int offset, size, value;
  } fields[] = {{0, 4, 40}, {4, 4, 808}, {8, 4, -3}, {12, 2, 1}, {14, 2, 8}, {16, 4, 0}, {32, 4, 256}, {36, 4, 0}};
  for (const Field& f : fields) EXPECT_EQ(screen_header_field(f.offset, f.size), f.value) << f.offset;
  // The palette follows directly after the 40 header bytes: 256 entries of 4 bytes make 1024.
  EXPECT_EQ(std::memcmp(screen_maps.bitmap_header + 40, pal_state.pal_entries, 1024), 0);
  redraw_full_flush();
  EXPECT_EQ(g_shown, (std::vector<Shown>{{0, 0, 801, 3}}));
}

TEST_F(ScreenMaps, NestedBatchesFlushOnceAndAnExtraEndFlushesAgain) {
  EXPECT_EQ(draw_batch_begin(), 1);
  EXPECT_EQ(draw_batch_begin(), 2);
  // The corners are given in reverse and get sorted: x 1..3 and y 2..4, both inclusive, give a
  // copy of 3 by 3 at (1, 2).
  redraw_add_dirty(3, 4, 1, 2);
  EXPECT_EQ(draw_batch_end(), 1);
  EXPECT_TRUE(g_shown.empty());
  // An inner end returns the depth that is left; the end that flushes returns -1.
  EXPECT_EQ(draw_batch_end(), -1);
  EXPECT_EQ(g_shown, (std::vector<Shown>{{1, 2, 3, 3}}));
  redraw_add_dirty(0, 0, 0, 0);
  // There is no open batch here, yet the end flushes, and the depth stays at 0 instead of going
  // negative.
  EXPECT_EQ(draw_batch_end(), -1);
  EXPECT_EQ(screen_maps.batch_depth, 0);
  EXPECT_EQ(g_shown.size(), 2u);
  // An empty rectangle shows nothing.
  EXPECT_EQ(draw_batch_end(), -1);
  EXPECT_EQ(g_shown.size(), 2u);
}

TEST_F(ScreenMaps, DirtyRectangleIsCutToTheMaps) {
  // The far edges are cut to the 20 by 10 picture: x 15..40 keeps columns 15..19, a width of 5.
  struct Case {
    int x0, y0, x1, y1;
    Shown shown;
  } cases[] = {
      {-5, 1, 4, 2, {0, 1, 10, 2}},   // the width counts from -5, the copy starts at 0
      {15, 0, 40, 9, {15, 0, 5, 10}},  // past the right edge
      {-3, -3, 30, 30, {0, 0, 20, 10}},
  };
  for (const Case& c : cases) {
    g_shown.clear();
    redraw_add_dirty(c.x0, c.y0, c.x1, c.y1);
    redraw_flush_dirty();
    EXPECT_EQ(g_shown, (std::vector<Shown>{c.shown})) << c.x0 << "," << c.y0;
    // A flush leaves the rectangle empty, with -1 as its right edge, so the next case does not
    // inherit this one.
    EXPECT_EQ(screen_maps.dirty_max_x, -1);
  }
}

TEST_F(ScreenMaps, ComposeLaysCapturedOverlaysOverThePreviewOverTheBase) {
  // 242 lets the layer below show through. In the last case both upper layers have a colour, and
  // the dirty map's 3 wins over the preview's 4.
  struct Case {
    std::uint8_t base, dirty, preview, shown;
  } cases[] = {{7, 242, 242, 7}, {7, 3, 242, 3}, {7, 242, 4, 4}, {7, 3, 4, 3}};
  for (int i = 0; i < 4; ++i) {
    const std::size_t p = static_cast<std::size_t>(i);
    screen_maps.base_map[p] = cases[i].base;
    screen_maps.dirty_map[p] = cases[i].dirty;
    screen_maps.preview_map[p] = cases[i].preview;
  }
  pic_compose();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(screen(i, 0), cases[i].shown) << i;
}

TEST_F(ScreenMaps, SmallerResizeKeepsTheMapsLargerRemakesThem) {
  // An unchanged pointer shows that the old block was reused.
  const std::uint8_t* before = screen_maps.screen_map;
  ASSERT_EQ(pic_resize(9, 12), 1);  // 16 x 12 < 24 x 10
  EXPECT_EQ(screen_maps.screen_map, before);
  EXPECT_EQ(screen_maps.stride, 16);
  EXPECT_EQ(screen_header_field(8, 4), -12);
  // The alloc fields describe the block as allocated, not the picture now in it, so they stay at
  // 24 while the stride drops to 16.
  EXPECT_EQ(screen_maps.alloc_stride, 24);
  // 32 x 10 = 320 bytes no longer fit in the 24 x 10 = 240 of the first block, so new maps are
  // made.
  ASSERT_EQ(pic_resize(30, 10), 1);
  EXPECT_EQ(screen_maps.alloc_stride, 32);
  EXPECT_EQ(screen_maps.alloc_height, 10);
}

TEST_F(ScreenMaps, FillsRecoloursAndWritersTouchOnlyTheInside) {
  pic_clear(1);
  pic_fill_rect(-4, 8, 30, 9, 5, 1);  // rows 8, 9 only
  EXPECT_EQ(screen(0, 8), 5);
  EXPECT_EQ(base(19, 9), 5);
  EXPECT_EQ(screen(0, 7), 1);
  EXPECT_EQ(screen_maps.dirty_map[9 * screen_maps.stride + 19], 242);
  // Makes the shown pixel differ from the base, as something drawn on top would.
  screen(19, 9) = 6;
  // Turns 5 into 2 in the base map, and on the screen just where the screen showed 5 too.
  // Otherwise recolouring would wipe out what lies on top.
  pic_recolour_rect(15, 5, 100, 100, 5, 2);
  EXPECT_EQ(base(19, 9), 2);
  EXPECT_EQ(screen(19, 9), 6);  // shown differently: left alone
  EXPECT_EQ(screen(15, 8), 2);
  EXPECT_EQ(base(14, 8), 5);
  // Outside the maps (and in the row padding) nothing is written.
  for (int x : {-1, 20, 23}) EXPECT_EQ(plot_screen_byte(x, 0, 9), 1);
  // Index 20 is the first padding byte of row 0; it still holds the 1 from pic_clear.
  EXPECT_EQ(screen_maps.screen_map[20], 1);
  EXPECT_EQ(plot_screen_byte(0, 10, 9), 1);
  // Takes a position and a size: rows -2..1 are cut to 0..1 and columns 18..27 to 18..19.
  pic_show_rect(18, -2, 10, 4);
  EXPECT_EQ(g_shown, (std::vector<Shown>{{18, 0, 2, 2}}));
}

TEST_F(ScreenMaps, BlinkSwapNeedsABlinkingPixelOrTheFlag) {
  // Reads an entry of the palette stored behind the bitmap header, while pal reads the program's
  // own palette; comparing them shows which colour a blinking entry has now.
  const auto entry = [](int i) {
    std::uint32_t v;
    std::memcpy(&v, screen_maps.bitmap_header + 40 + 4 * i, 4);
    return v;
  };
  const auto pal = [](int i) {
    std::uint32_t v;
    std::memcpy(&v, pal_state.pal_entries[i], 4);
    return v;
  };
  pic_clear(1);
  const std::uint32_t before = entry(252);
  EXPECT_EQ(pic_blink_swap(), 0);
  EXPECT_EQ(entry(252), before);
  // With equal colours a swap could not be seen, and the checks below would prove nothing.
  ASSERT_NE(pal(core_colours.clr_blink1), pal(core_colours.clr_blink2));
  // 252 shows the second colour of its pair: the first ones come back.
  std::memcpy(screen_maps.bitmap_header + 40 + 4 * 252, pal_state.pal_entries[core_colours.clr_blink2], 4);
  // The flag is enough by itself, as no pixel of a blinking colour is on the screen yet. It is
  // cleared again so that the next swap has to come from the pixel.
  redraw_state.blink_used = 1;
  EXPECT_EQ(pic_blink_swap(), 1);
  redraw_state.blink_used = 0;
  // The rubber pair starts the other way round, with its second colour at 254.
  const std::uint32_t first[4] = {pal(core_colours.clr_blink1), pal(core_colours.clr_blink2),
                                  pal(core_colours.clr_rubber_blink2), pal(core_colours.clr_rubber_blink1)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(entry(252 + i), first[i]) << i;
  // A single pixel of 254 makes all four entries swap, not just its own pair.
  screen(3, 3) = 254;
  EXPECT_EQ(pic_blink_swap(), 1);
  const std::uint32_t second[4] = {pal(core_colours.clr_blink2), pal(core_colours.clr_blink1),
                                   pal(core_colours.clr_rubber_blink1), pal(core_colours.clr_rubber_blink2)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(entry(252 + i), second[i]) << i;
}

// Frames and bevels go into the screen and the base map, reach 2 pixels
// outside their rectangle, and leave out what falls outside the maps.
TEST_F(ScreenMaps, FramesAndBevelsDrawIntoBothMapsAndStayInside) {
  // Gives each letter of the drawn rows its palette index; a dot is the background that
  // pic_clear(1) leaves.
  const std::vector<pic_rows::Key> keys = {{'.', 1}, {'H', 251}, {'F', 250}, {'S', 249}, {'D', 248}, {'x', 5}};
  struct Case {
    const char* name;
    void (*draw)();
    std::vector<std::string> rows;
    int dirty[4];
  } cases[] = {
      {"raised", [] { scrmap_draw_bevel(2, 2, 5, 4, 0); },
       {"HHHHHHHD..", "HFFFFFSD..", "HF....SD..", "HF....SD..", "HF....SD..", "HSSSSSSD..", "DDDDDDDD..",
        ".........."},
       {0, 0, 7, 6}},
      {"pressed", [] { scrmap_draw_bevel(2, 2, 5, 4, 1); },
       {"SSSSSSSH..", "SDDDDDFH..", "SD....FH..", "SD....FH..", "SD....FH..", "SFFFFFFH..", "HHHHHHHH..",
        ".........."},
       {0, 0, 7, 6}},
      {"at the corner", [] { scrmap_draw_bevel(0, 0, 3, 2, 0); },
       {"....SD....", "....SD....", "....SD....", "SSSSSD....", "DDDDDD....", "..........", "..........",
        ".........."},
       {-2, -2, 5, 4}},
      {"frame", [] { scrmap_draw_frame(8, 5, 11, 7, 5); },
       {"..........", "..........", "..........", "..........", "..........", "........xx", "........x.",
        "........xx"},
       {8, 5, 11, 7}},
  };
  // A width of 10 gives a stride of 16, hence the padding columns 10..15 checked at the end.
  ASSERT_EQ(pic_alloc(10, 8), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pic_clear(1);
    // Empties the dirty rectangle that the clear may have left, so the corners compared below come
    // from the drawing alone.
    redraw_flush_dirty();
    c.draw();
    EXPECT_TRUE(pic_rows::map_is(screen_maps.screen_map, screen_maps.stride, 0, 0, c.rows, keys, c.name));
    EXPECT_TRUE(pic_rows::map_is(screen_maps.base_map, screen_maps.stride, 0, 0, c.rows, keys, c.name));
    // The stored rectangle is not cut: the bevel at the corner leaves -2, -2. Cutting is left to
    // the flush.
    const int dirty[4] = {screen_maps.dirty_min_x, screen_maps.dirty_min_y, screen_maps.dirty_max_x,
                          screen_maps.dirty_max_y};
    EXPECT_EQ(std::vector<int>(dirty, dirty + 4), std::vector<int>(c.dirty, c.dirty + 4));
    // Nothing in the rows' padding.
    for (int y = 0; y < 8; ++y)
      for (int x = 10; x < 16; ++x) EXPECT_EQ(screen_maps.screen_map[y * 16 + x], 1) << x << "," << y;
  }
}

TEST_F(ScreenMaps, FailedAllocationLeavesTheMapsMissingAndDrawingANoOp) {
  // Makes the next allocation fail; the pic_resize at the end succeeds without this being reset.
  pic_fail_allocations(1);
  EXPECT_EQ(pic_alloc(20, 10), 0);
  EXPECT_EQ(screen_maps.maps_missing, 1);
  EXPECT_EQ(screen_maps.screen_map, nullptr);
  EXPECT_EQ(draw_batch_begin(), 0);
  EXPECT_EQ(draw_batch_end(), 0);
  // These calls have no map to write to, so getting past them without a crash is itself the check.
  pic_fill_rect(0, 0, 5, 5, 3, 1);
  pic_clear(3);
  pic_compose();
  scrmap_save_copy();
  EXPECT_EQ(plot_screen_byte(1, 1, 3), 1);
  // Answers 1 even without maps, so drawing loops run on as usual, but with a writer that does
  // nothing.
  EXPECT_EQ(redraw_select_plot(), 1);
  EXPECT_EQ(redraw_state.plot, &plot_nothing);
  redraw_full_flush();
  EXPECT_EQ(pic_blink_swap(), 0);
  EXPECT_TRUE(g_shown.empty());
  // A later resize that succeeds brings them back.
  EXPECT_EQ(pic_resize(20, 10), 1);
  EXPECT_EQ(screen_maps.maps_missing, 0);
}

TEST_F(ScreenMaps, LongDrawingsFlushEveryLimitOfItemsOnceTheIntervalPassed) {
  screen_maps.flush_item_limit = 3;
  draw_batch_begin();
  redraw_add_dirty(1, 1, 2, 2);
  // Set by hand to go over the limit of 3, as if four items had been drawn.
  screen_maps.drawn_items = 4;
  plat::headless_ui().advance_clock(500);  // not more than the interval
  redraw_flush_if_due();
  EXPECT_TRUE(g_shown.empty());
  // The count starts again although nothing was flushed, so the clock is not asked again until
  // more items have been drawn.
  EXPECT_EQ(screen_maps.drawn_items, 0);
  screen_maps.drawn_items = 4;
  // 501 ms after the batch began at 1000 is more than the interval, so a flush happens inside the
  // open batch, and 1501 becomes the start of the next interval.
  plat::headless_ui().advance_clock(1);
  redraw_flush_if_due();
  EXPECT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(screen_maps.batch_time, 1501u);
  draw_batch_end();
}

}  // namespace
