/*
 * Exercises the small helpers for dialogs, rectangles, texts, checksums and pictures. Dialog tests
 * act on the headless user interface, where the address of a plain int serves as a window handle
 * and the state recorded for it is read back. Picture tests draw on a raster surface in memory and
 * look at single pixels. Some tests change state shared by the process, such as the loaded
 * language library, the drawing seam or the surface size, and set it again before they end.
 */
#include "testing/build_paths.h"
#include "core/text/helpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "platform/ui/raster.h"
#include "testing/headless_boxes.h"

namespace {

class DialogHelpersTest : public ::testing::Test {
 protected:
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  plat::HeadlessUi::WindowState& item(int id) { return ui().window(ui().dialog_item(dialog_, id)); }

  ordel_test::HeadlessBoxes boxes_;
  int dialog_tag_ = 0;
  // Only the address matters: it is the dialog's identity, under which the interface looks up
  // controls by id.
  plat::WindowHandle dialog_ = &dialog_tag_;
};

TEST_F(DialogHelpersTest, ItemGroupsByTheirIds) {
  // The first number is the state to set, and the list of ids ends with 0. Item 12 is not in the
  // list and must stay enabled.
  EXPECT_EQ(dlg_enable_items(dialog_, 0, 10, 11, 0), 0);
  EXPECT_FALSE(item(10).enabled);
  EXPECT_FALSE(item(11).enabled);
  EXPECT_TRUE(item(12).enabled);
  EXPECT_EQ(dlg_hide_items(dialog_, 11, 12, 0), 0);
  EXPECT_FALSE(item(12).visible);
  EXPECT_EQ(dlg_show_items(dialog_, 12, 0), 0);
  EXPECT_TRUE(item(12).visible);
  EXPECT_FALSE(item(11).visible);
  dlg_set_default_font_items(dialog_, 10, 0);
  EXPECT_EQ(item(10).font, ui().dialog_font());
  int font_tag = 0;
  dlg_set_font_items(&font_tag, dialog_, 11, 0);
  EXPECT_EQ(item(11).font, &font_tag);
  int a = 0, b = 0;
  // Lists of windows end with nullptr, not 0. Enabling and showing are separate states, so window
  // a ends up disabled but still visible.
  dlg_enable_windows(0, &a, &b, nullptr);
  dlg_show_windows(0, &b, nullptr);
  EXPECT_FALSE(ui().window(&a).enabled);
  EXPECT_FALSE(ui().window(&b).visible);
  EXPECT_TRUE(ui().window(&a).visible);
}

TEST_F(DialogHelpersTest, NumbersInItems) {
  dlg_set_item_double(dialog_, 20, 1234.5);
  EXPECT_EQ(item(20).text, "1234.5");
  // At most three decimals are kept, and 1234.5 above shows that no zeros are added to fill them.
  dlg_set_item_double(dialog_, 20, -0.12345);
  EXPECT_EQ(item(20).text, "-0.123");
  dlg_set_item_int(dialog_, 21, -42);
  EXPECT_EQ(item(21).text, "-42");
  // Blanks between digits are skipped, the no-break space 0xA0 included, but a comma ends the
  // number: "1 234,5" reads as 1234. Whole numbers drop the fraction, so -7.25 gives -7. The
  // literal with \xA0 is split because the zeros after it would otherwise be read as part of the
  // escape.
  const struct {
    const char* text;
    double number;
    int whole;
  } reads[] = {{"1 234,5", 1234, 1234}, {"1 234.5", 1234.5, 1234}, {"12\xA0" "000", 12000, 12000},
               {"abc", 0, 0}, {"", 0, 0}, {"  -7.25 ", -7.25, -7}};
  for (const auto& r : reads) {
    ui().window_set_text(ui().dialog_item(dialog_, 22), r.text);
    EXPECT_DOUBLE_EQ(dlg_get_item_double(dialog_, 22), r.number) << r.text;
    EXPECT_EQ(dlg_get_item_int(dialog_, 22), r.whole) << r.text;
  }
  // Only the first 39 characters count.
  ui().window_set_text(ui().dialog_item(dialog_, 22), (std::string(38, '0') + "12").c_str());
  // The 38 zeros and the "1" make 39 characters; the "2" is cut off, so the result is 1 and not
  // 12.
  EXPECT_EQ(dlg_get_item_int(dialog_, 22), 1);
}

TEST_F(DialogHelpersTest, ComboDataAndTreeHits) {
  int combo = 0, tree = 0, node = 0;
  // Two entries carry 7, and the search must answer with the first of them, index 1. It only
  // searches: the selection is still -1 afterwards.
  for (int data : {5, 7, 7}) ui().combo_set_data(&combo, ui().combo_add(&combo, "x"), data);
  EXPECT_EQ(combo_find_by_data(&combo, 7), 1);
  EXPECT_EQ(combo_find_by_data(&combo, 9), -1);
  EXPECT_EQ(ui().combo_selection(&combo), -1);
  EXPECT_EQ(tree_hit_at_cursor(&tree), nullptr);
  ui().window(&tree).item_at_cursor = &node;
  // A hit does more than return the node: it also makes it the tree's selected item.
  EXPECT_EQ(tree_hit_at_cursor(&tree), &node);
  EXPECT_EQ(ui().window(&tree).selected_item, &node);
}

TEST(RectHelpers, DoublesAndIntegers) {
  DBL_RECT a, b, out;
  dbl_rect_set(&a, 0, 0, 10, 10);
  dbl_rect_set(&b, 10, 2, 20, 8);
  // The overlap is the line x = 10 from y = 2 to y = 8: width 0 and height 6, yet still counted as
  // a meeting.
  EXPECT_EQ(dbl_rect_intersect(&out, &a, &b), 1);  // sharing an edge
  EXPECT_EQ(dbl_rect_width(&out), 0);
  EXPECT_EQ(dbl_rect_height(&out), 6);
  dbl_rect_offset(&b, 0.5, 0);
  // Moved by 0.5, b starts at 10.5, past a's edge at 10. The output is cleared on a miss, so x2
  // does not keep its earlier 10.
  EXPECT_EQ(dbl_rect_intersect(&out, &a, &b), 0);
  EXPECT_EQ(out.x2, 0);
  dbl_rect_inflate(&a, 1, 2);
  EXPECT_EQ(a.x1, -1);
  EXPECT_EQ(a.y2, 12);
  dbl_rect_clear(nullptr);
  INT_RECT r;
  const DBL_RECT big{-1e300, -5, 1e300, 1e9};
  // Each side is multiplied by 2 and then limited to -32767..32767: -5 becomes -10, while 1e9 and
  // both 1e300 values end at the limits.
  dbl_rect_to_int_scaled(&r, &big, 2);
  EXPECT_EQ(r.left, -32767);
  EXPECT_EQ(r.top, -10);
  EXPECT_EQ(r.right, 32767);
  EXPECT_EQ(r.bottom, 32767);
  const INT_RECT area{0, 0, 400, 100};
  // At height 100 a ratio of 2 needs a width of 200; the other 200 are shared out, giving
  // 100..300.
  rect_fit_aspect(&r, &area, 2.0);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 100);
  rect_copy_offset(&r, &area, 5, -5);
  EXPECT_EQ(r.top, -5);
  plat::RasterSurface surface(10, 10);
  // The width is in the low 16 bits and the height in the high ones: 24 and 16 for three
  // characters.
  EXPECT_EQ(gdi_text_extent(&surface, "abc", 3), (16u << 16) | 24u);
}

TEST(RectHelpers, FloatExtentsGrowByPointsAndRectangles) {
  // The extent starts inside out, with a huge min and a hugely negative max, so that the first
  // point sets all four values.
  FLT_POINT min{1e35f, 1e35f}, max{-1e35f, -1e35f};
  const FLT_POINT p{2.5f, -3};
  rect2f_extend_point(&min, &max, &p);
  EXPECT_EQ(min.x, 2.5f);
  EXPECT_EQ(min.y, -3);
  EXPECT_EQ(max.x, 2.5f);
  EXPECT_EQ(max.y, -3);
  const FLT_POINT q{1, 4};
  rect2f_extend_point(&min, &max, &q);
  EXPECT_EQ(min.x, 1);
  EXPECT_EQ(min.y, -3);
  EXPECT_EQ(max.x, 2.5f);
  EXPECT_EQ(max.y, 4);
  // each corner is taken coordinate by coordinate: a larger min changes nothing
  const FLT_POINT omin{5, -10}, omax{2, 6};
  // In x, 5 is not below 1 and 2 is not above 2.5, so both stay; in y, both ends move outwards, to
  // -10 and 6.
  rect2f_extend_rect(&min, &max, &omin, &omax);
  EXPECT_EQ(min.x, 1);
  EXPECT_EQ(min.y, -10);
  EXPECT_EQ(max.x, 2.5f);
  EXPECT_EQ(max.y, 6);
}

TEST(TextHelpers, CopiesAndJoins) {
  char buf[TEXT_QUOTE_INPLACE_SIZE];
  const std::string twenty = "abcdefghijklmnopqrst";
  // The dots count towards the limit: seven characters and "..." make 10. With a limit of 5 the
  // text is cut without dots.
  EXPECT_STREQ(text_copy_limited(buf, twenty.c_str(), 10, 1), "abcdefg...");
  EXPECT_STREQ(text_copy_limited(buf, twenty.c_str(), 5, 1), "abcde");
  EXPECT_STREQ(text_copy_limited(buf, "ab", 5, 1), "ab");
  EXPECT_STREQ(text_copy_limited(buf, "ab", 0, 1), "");
  EXPECT_STREQ(text_concat(buf, ", ", "a", "b", "c", nullptr), "a, b, c");
  EXPECT_STREQ(text_concat(buf, nullptr, "a", "b", nullptr), "ab");

  std::strcpy(buf, "say");
  EXPECT_EQ(text_quote_inplace(buf), 1);
  EXPECT_STREQ(buf, "\"say\"");
  // With its quotes the text of 517 grows to 519 characters, the longest accepted. One of 518 is
  // refused and left as it was.
  const std::string fits(517, 'x'), too_long(518, 'y');
  std::strcpy(buf, fits.c_str());
  EXPECT_EQ(text_quote_inplace(buf), 1);
  EXPECT_EQ(std::strlen(buf), 519u);
  std::strcpy(buf, too_long.c_str());
  EXPECT_EQ(text_quote_inplace(buf), 0);
  EXPECT_EQ(std::string(buf), too_long);

  // The copy belongs to the caller, who releases it with VFree, as with text_join_dup and
  // text_list_next below.
  char* dup = text_dup("abcdef", 3);
  EXPECT_STREQ(dup, "abc");
  VFree(dup);
  EXPECT_EQ(text_dup(nullptr, 0), nullptr);
  // The limit of 8 covers the joined text, separator included, so only "f" of the file name is
  // left.
  char* joined = text_join_dup("folder", "file", "/", 8);
  EXPECT_STREQ(joined, "folder/f");
  VFree(joined);
  // An item keeps the \x01 on both sides. If the opening or the closing mark is missing there is
  // no item, and the result is null.
  char* item = text_list_next("\x01" "one\x01two\x01");
  EXPECT_STREQ(item, "\x01" "one\x01");
  VFree(item);
  EXPECT_EQ(text_list_next("one\x01"), nullptr);
  EXPECT_EQ(text_list_next("\x01" "open"), nullptr);

  std::strcpy(buf, "ab");
  // The last argument chooses the side: 1 puts the blanks in front, 0 behind. A text already as
  // wide as asked is not cut.
  EXPECT_STREQ(text_pad(buf, 5, 1), "   ab");
  std::strcpy(buf, "ab");
  EXPECT_STREQ(text_pad(buf, 4, 0), "ab  ");
  EXPECT_STREQ(text_pad(buf, 2, 0), "ab  ");

  EXPECT_EQ(path_join(buf, 64, "/home/u", "a.j7"), 12);
  EXPECT_STREQ(buf, "/home/u/a.j7");
  // A name that is already absolute, with a drive or a leading slash, replaces the folder; 9 is
  // the length of the name alone.
  EXPECT_EQ(path_join(buf, 64, "/home/u/", "C:\\x\\a.j7"), 9);
  EXPECT_EQ(path_join(buf, 64, "/home", "/abs"), 4);
  // Twelve characters do not fit in 8 bytes: the result is 0 and the buffer is emptied, not left
  // with half a path.
  EXPECT_EQ(path_join(buf, 8, "/home/u", "a.j7"), 0);
  EXPECT_STREQ(buf, "");

  EXPECT_EQ(txt_expand_tabs(buf, "a\tb", 100, sizeof buf), 65);
  EXPECT_EQ(int_in_list(3, 1, 2, 3, INT_LIST_END), 1);
  EXPECT_EQ(int_in_list(4, 1, 2, 3, INT_LIST_END), 0);
  // Bit numbers wrap at 32, so 33 sets bit 1; with bits 0 and 31 that makes 0x80000003. The list
  // ends with -1.
  EXPECT_EQ(bits_set_list(0, 0, 33, 31, -1), 0x80000003u);
}

TEST(TextHelpers, LanguageTextsFormattedOnlyWithTheirOwnConversions) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"Клавиша %s заменена на %s", "Клавиша Q заменена на Ctrl+Alt+Q"},
      {"%s%%: %s", "Q%: Ctrl+Alt+Q"},
      {"Клавиша %d заменена на %s", "Клавиша %d заменена на %s"},  // not a text: shown as it stands
      {"только %s", "только %s"},                                  // one argument too many
      {"%s %s %s", "%s %s %s"},                                    // one too few
      {"в конце %", "в конце %"},
      {"%n%s%s", "%n%s%s"},
  };
  // Two texts are passed, so only a format with exactly two %s is filled in; %% does not count as
  // one.
  for (const auto& c : cases) EXPECT_EQ(text_format_strings(c.format, {"Q", "Ctrl+Alt+Q"}), c.expected) << c.format;
}

TEST(TextHelpers, RotatingNumberSlots) {
  // All four results are held before the first is compared, so none may overwrite another.
  // Trailing zeros are dropped: 1.5 with three decimals stays "1.5".
  const char* a = text_number_slot(1.5, 0, 3);
  const char* b = text_number_slot(-2.26, 1, 1);
  const char* c = text_int_slot(255, 9, 16, 0, 1);
  const char* d = text_int_slot(-255, -3, 10, 1, 0);
  EXPECT_STREQ(a, "1.5");
  EXPECT_STREQ(b, "-2.3");
  EXPECT_STREQ(c, "FF");
  EXPECT_STREQ(d, "-255");
  EXPECT_EQ(c, text_int_slot(0, 4, 10, 0, 0));  // slot 9 is slot 4
  // In base 16 a negative number is shown as its 32 unsigned bits.
  EXPECT_STREQ(text_int_slot(-1, 2, 16, 0, 0), "ffffffff");
}

// zlib has a function of the same name.
std::uint32_t (*const ours)(std::uint32_t, const void*, std::uint32_t) = ::adler32;
// The type of each pointer picks one of the two overloads, so the calls below cannot mix them up.
uLong (*const zlib_adler32)(uLong, const Bytef*, uInt) = ::adler32;

TEST(Checksums, HexAndSums) {
  char hex[8];
  hex_pair(hex, 0xAB, 1);
  // Exactly two characters are compared, as hex has not been filled any further.
  EXPECT_EQ(std::string(hex, 2), "AB");
  // A character that is no hex digit counts as 15, hence 0xF1 and no error.
  EXPECT_EQ(hex_to_byte("g1"), 0xF1);
  EXPECT_EQ(hex_to_byte("aB"), 0xAB);
  const unsigned char bytes[] = {0x01, 0xFE, 0x7A};
  bytes_to_hex(hex, bytes, 3, 0);
  EXPECT_STREQ(hex, "01fe7a");
  unsigned char back[3];
  hex_to_bytes(back, 3, hex);
  EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
  const unsigned char words[] = {0x01, 0x02, 0x10, 0x20, 0xFF};
  // Pairs are read low byte first: 0x0201 xor 0x2010 is 0x2211. The odd last byte, 0xFF, is left
  // out.
  EXPECT_EQ(xor_check16(words, 5), 0x2211);
  // Null data gives the starting value 1, whatever seed was passed.
  EXPECT_EQ(ours(7, nullptr, 0), 1u);
}

TEST(Checksums, Adler32AgreesWithZlib) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 gen(11);
  std::string data(200000, '\0');
  for (char& c : data) c = static_cast<char>(gen());
  // The sums of Adler-32 fit in 32 bits for at most 5552 bytes before they must be reduced, so
  // lengths on both sides of that and of 65536 are tried.
  for (std::size_t n : {0ul, 1ul, 5552ul, 5553ul, 65535ul, 65536ul, 200000ul}) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    EXPECT_EQ(ours(1, p, static_cast<std::uint32_t>(n)), zlib_adler32(1, p, static_cast<uInt>(n))) << n;
  }
  // Continuing from a seed gives the sum of the whole.
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  EXPECT_EQ(ours(ours(1, p, 1000), p + 1000, 3000), zlib_adler32(1, p, 4000));
}

class PictureTest : public ::testing::Test {
 protected:
  static PICTURE make(int w, int h, std::uint32_t fill) {
    PICTURE p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, fill);
    return p;
  }
  // The surface starts white, so a pixel that is still white was not drawn on.
  plat::RasterSurface surface_{40, 30, 0x00FFFFFF};
};

TEST_F(PictureTest, SmallPicturesAreCentredAndLargeOnesScaledDown) {
  PICTURE small = make(4, 2, 0x0000FF);
  const plat::UiRect rect{0, 0, 40, 30};
  // The picture is not enlarged: (40 - 4) / 2 = 18 and (30 - 2) / 2 = 14, so it covers columns
  // 18..21 and rows 14..15.
  ASSERT_EQ(image_draw_fit(&small, &surface_, &rect, 0, 0), 1);
  EXPECT_EQ(surface_.pixel(18, 14), 0x0000FFu);
  EXPECT_EQ(surface_.pixel(21, 15), 0x0000FFu);
  EXPECT_EQ(surface_.pixel(17, 14), 0x00FFFFFFu);
  PICTURE big = make(80, 20, 0x00FF00);
  const plat::UiRect box{0, 0, 20, 30};
  ASSERT_EQ(image_draw_fit(&big, &surface_, &box, 0, 0), 1);
  // 80 x 20 into 20 wide: 20 x 5, centred at rows 12..16, never past the box.
  EXPECT_EQ(surface_.pixel(0, 12), 0x00FF00u);
  EXPECT_EQ(surface_.pixel(19, 16), 0x00FF00u);
  EXPECT_EQ(surface_.pixel(0, 11), 0x00FFFFFFu);
  EXPECT_EQ(surface_.pixel(0, 17), 0x00FFFFFFu);
  EXPECT_EQ(image_draw_fit(nullptr, &surface_, &rect, 0, 0), 0);
}

TEST_F(PictureTest, TheTopLeftColourIsTransparentWhenAsked) {
  PICTURE p = make(2, 1, 0x123456);
  // The two pixels differ so that only the first has the top left colour; it must leave the white
  // surface showing.
  p.pixels[1] = 0x00AA00;
  const plat::UiRect rect{0, 0, 2, 1};
  ASSERT_EQ(image_draw_fit(&p, &surface_, &rect, 1, 0), 1);
  EXPECT_EQ(surface_.pixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(surface_.pixel(1, 0), 0x00AA00u);
  ASSERT_EQ(image_draw_fit(&p, &surface_, &rect, 0, 0), 1);
  EXPECT_EQ(surface_.pixel(0, 0), 0x123456u);
}

TEST_F(PictureTest, AQuarterTurnSwapsTheSides) {
  PICTURE p = make(4, 2, 0x0000FF);
  const plat::UiRect rect{0, 0, 40, 30};
  // Turned by 90 degrees, 4 x 2 becomes 2 x 4. Row 15 and column 20 both cross the centred
  // picture, so counting along them gives its sides.
  ASSERT_EQ(image_draw_fit(&p, &surface_, &rect, 0, 90), 1);
  int width = 0, height = 0;
  for (int x = 0; x < 40; ++x) width += surface_.pixel(x, 15) == 0x0000FFu;
  for (int y = 0; y < 30; ++y) height += surface_.pixel(20, y) == 0x0000FFu;
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 4);
}

TEST_F(PictureTest, LanguageLibraryPicturesArePng) {
  // Picture 7 exists in the test library only. The usual library is loaded again further down,
  // which also gives later tests their texts back.
  ASSERT_EQ(txt_lang_load(ordel_test::build_path(ORDEL_LIST_TEST_LANG).c_str()), 1);
  const plat::UiRect rect{0, 0, 3, 2};
  EXPECT_EQ(image_draw_resource(7, &surface_, &rect, 0, 0), 1);
  // Red is in the lowest byte of a pixel and blue in the third.
  EXPECT_EQ(surface_.pixel(0, 0), 0x0000FFu);  // red
  EXPECT_EQ(surface_.pixel(2, 0), 0xFF0000u);  // blue
  EXPECT_EQ(surface_.pixel(2, 1), 0x000000u);
  EXPECT_EQ(image_draw_resource(8, &surface_, &rect, 0, 0), 0);
  ASSERT_TRUE(test_env::load_language());
  EXPECT_EQ(image_draw_resource(7, &surface_, &rect, 0, 0), 0);  // the program's library has none
  PICTURE bad;
  EXPECT_FALSE(picture_from_png("not a png", 9, &bad));
}

struct DrawCall {
  std::string path;
  plat::UiRect rect;
};
DrawCall g_draw;
// The seam is a plain function pointer and cannot carry state, so the call is recorded in g_draw.
// Path and rectangle are copied there for the checks made after the drawing has returned.
void draw_stand_in(plat::Surface2D*, const char* path, const plat::UiRect* rect) { g_draw = {path, *rect}; }

TEST_F(PictureTest, PreviewsFillTheWindowAndDrawIntoA4To3Rectangle) {
  ordel_test::HeadlessBoxes boxes;
  ordel_test::HeadlessBoxes::ui().set_surface_size(100, 60);
  int window = 0;
  app_seams.picture_file_draw = &draw_stand_in;
  wnd_draw_preview(&window, 0x00112233, "pic.bmp");
  app_seams.picture_file_draw = nullptr;
  ordel_test::HeadlessBoxes::ui().set_surface_size(320, 240);
  auto* s = static_cast<plat::RasterSurface*>(plat::ui().window_surface(&window));
  // The fill begins at (3, 3); the column before it keeps the white background.
  EXPECT_EQ(s->pixel(3, 3), 0x00112233u);
  EXPECT_EQ(s->pixel(2, 3), 0x00FFFFFFu);
  EXPECT_EQ(g_draw.path, "pic.bmp");
  // Inside (4,4)-(96,56): 92 x 52, so 69 x 52 centred.
  EXPECT_EQ(g_draw.rect.left, 15);
  // 52 * 4 / 3 gives 69 after the fraction is dropped. Of the 23 columns left over, 11 go to the
  // left: 4 + 11 = 15, and 15 + 69 = 84.
  EXPECT_EQ(g_draw.rect.right, 84);
  EXPECT_EQ(g_draw.rect.top, 4);
  EXPECT_EQ(g_draw.rect.bottom, 56);
}

}  // namespace
