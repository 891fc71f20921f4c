// Value lists: value handling by type, display texts, the index lists of
// snaps, viewports and mappers, the style lists, the fatal path of a bad
// list, and the drawing of an item with its image.
#include "ui/values/pval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/params/mapper.h"
#include "frame/panels/image_list.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "ui/dialogs/palette.h"

namespace {

// Copies each display text into a string of its own, so a test can compare a whole list at once
// and a failure prints all its items.
std::vector<std::string> shown(PVAL_LIST* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->GetCount(); ++i) out.emplace_back(list->GetDisplayText(i));
  return out;
}

// The store comes from StoreTest; this fixture adds only the reset of pval_seams. The seams are
// global, so a layout or snap count set by one test would otherwise reach the next. The viewport
// test counts on this: its first snap list must show the two fixed items before it sets
// snap_mode_count.
class PvalTest : public frame_test::StoreTest {
 protected:
  void TearDown() override {
    pval_seams = {};
    StoreTest::TearDown();
  }
};

TEST(PvalValues, SizesTextsAndComparisonByType) {
  // Indexed by type code 0 to 11. Codes 0 and 11 have no size, and 11 is the bad type that the
  // fatal test passes. Code 9 is a text held by pointer, so its size follows the platform's
  // pointer width.
  const int sizes[] = {0, 1, 2, 4, 4, 8, 4, 8, 8, int(sizeof(char*)), 4, 0};
  for (int t = 0; t <= 11; ++t) EXPECT_EQ(pval_type_size(t), sizes[t]) << t;

  const std::uint8_t b = 200;
  const std::int16_t s = -7;
  const float f = 2.5f;
  const double d = 0.1;
  char text[8];
  // The result counts the terminating NUL: "200" gives 4.
  EXPECT_EQ(pval_value_to_text(1, &b, text, sizeof text), 4);
  EXPECT_STREQ(text, "200");
  pval_value_to_text(2, &s, text, sizeof text);
  EXPECT_STREQ(text, "-7");
  pval_value_to_text(4, &f, text, sizeof text);
  EXPECT_STREQ(text, "2.5");
  pval_value_to_text(5, &d, text, sizeof text);
  EXPECT_STREQ(text, "0.1");
  EXPECT_EQ(pval_value_to_text(9, "a long text", text, 5), 5);  // cut to size - 1
  EXPECT_STREQ(text, "a lo");
  // Type 7 has a size of 8 but no text form. It answers 0 and empties the buffer, so the "a lo"
  // left by the call before does not linger.
  EXPECT_EQ(pval_value_to_text(7, &d, text, sizeof text), 0);
  EXPECT_STREQ(text, "");

  const std::uint8_t b2 = 20;  // unsigned: 200 is above 20
  EXPECT_EQ(pval_value_compare(1, &b, &b2), 1);
  const std::int32_t i1 = -1, i2 = 1;
  EXPECT_EQ(pval_value_compare(3, &i1, &i2), -1);
  EXPECT_EQ(pval_value_compare(6, &i2, &i2), 0);
  EXPECT_EQ(pval_value_compare(9, "abc", "abd"), -1);
  // -1 against 1 is in order for type 3 above, yet type 8 and the unknown 42 answer 0. A 0
  // therefore means equal or not comparable, and a caller cannot tell the two apart.
  EXPECT_EQ(pval_value_compare(8, &i1, &i2), 0);
  EXPECT_EQ(pval_value_compare(42, &i1, &i2), 0);
}

TEST_F(PvalTest, FindingShowingAndIndexesOutside) {
  const double values[] = {1.5, 2, 7.25};
  const std::int32_t texts[] = {16321, 16322, 16323};
  // After the type and the count come the flag that GetFlag returns, the values, the text ids, the
  // normal images and the selected images. Without text ids the display texts are made from the
  // values, so 1.5 shows as "1.5"; with them the item shows the loaded text.
  PVAL_LIST* numbers = rval_list_create(PVAL_DOUBLE, 3, 0, values, nullptr, nullptr, nullptr);
  PVAL_LIST* named = rval_list_create(PVAL_DOUBLE, 3, 1, values, texts, nullptr, nullptr);
  const std::int64_t odd[] = {5, 6};
  PVAL_LIST* meaningless = rval_list_create(7, 2, 0, odd, nullptr, nullptr, nullptr);
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(shown(numbers), (std::vector<std::string>{"1.5", "2", "7.25"}));
  EXPECT_EQ(shown(named)[1], txt_load(16322));
  EXPECT_EQ(numbers->GetFlag(), 0);
  EXPECT_EQ(named->GetFlag(), 1);
  const double two = 2, three = 3;
  EXPECT_EQ(named->FindValue(&two), 1);
  EXPECT_EQ(named->FindValue(&three), -1);
  const std::int64_t any = 99;
  EXPECT_EQ(meaningless->FindValue(&any), 0);  // everything compares equal

  // Valid indexes are 0 to 2. One past the end and -1 both answer null, and GetText below answers
  // 0 for the same kind of index.
  EXPECT_EQ(numbers->GetValue(3), nullptr);
  EXPECT_EQ(numbers->GetValue(-1), nullptr);
  char buffer[16] = "x";
  EXPECT_EQ(named->GetText(3, buffer, sizeof buffer), 0);
  plat::RasterSurface s(100, 20);
  const plat::UiRect r{0, 0, 100, 20};
  EXPECT_EQ(numbers->DrawItem(0, &s, &r, plat::ODA_DRAWENTIRE, 0), 0);  // no images: the control draws

  // A text of one character shows the value instead.
  struct OneLetter final : PVAL_LIST {
    // Must be 32 bits wide, since GetType says PVAL_INT and the value is reached through the
    // untyped pointer of GetItemPtr.
    std::int32_t v = 42;
    const void* GetItemPtr(int) override { return &v; }
    int GetCount() override { return 1; }
    std::int16_t GetType() override { return PVAL_INT; }
    // The comma operator copies the text first and then returns its length, 1.
    int GetItemText(int, char* b, int) override { return std::strcpy(b, "Z"), 1; }
  } one;
  EXPECT_STREQ(one.GetDisplayText(0), "42");
}

TEST_F(PvalTest, ViewportsSnapsAxisOrdersAndMappers) {
  // Layout 9 has four viewports. The current one is counted from 0, so 2 puts the star on the item
  // shown as "3*". Argument 1 of viewport_list_get adds a fifth item with text 4177, and argument
  // 0 leaves it out.
  pval_seams.view_layout = [] { return 9; };
  pval_seams.view_current = [] { return 2; };
  PVAL_LIST* vp = viewport_list_get(1);
  // GetImages is reached through PIMG_LIST. A static_cast checks nothing at run time, so this
  // holds only as long as viewport_list_get returns a list of that class.
  auto* images = static_cast<PIMG_LIST*>(vp);
  EXPECT_EQ(shown(vp), (std::vector<std::string>{"1", "2", "3*", "4", txt_load(4177)}));
  std::vector<int> normal;
  for (int i = 0; i < vp->GetCount(); ++i) {
    std::int16_t n = 0, sel = 0;
    images->GetImages(i, &n, &sel);
    EXPECT_EQ(n, sel);
    normal.push_back(n);
  }
  EXPECT_EQ(normal, (std::vector<int>{23, 24, 25, 26, 27}));
  EXPECT_EQ(viewport_list_get(0)->GetCount(), 4);
  // The values count from 0 while the texts count from 1: value 2 is at index 2 and shows as "3*".
  const std::int32_t third = 2;
  EXPECT_EQ(vp->FindValue(&third), 2);
  // Changing the seam and asking again gives three items, so the layout is read on each
  // viewport_list_get call and not kept from the first.
  pval_seams.view_layout = [] { return 3; };
  EXPECT_EQ(viewport_list_get(0)->GetCount(), 3);

  // No snap modes: the two fixed items.
  EXPECT_EQ(shown(snap_list_get()), (std::vector<std::string>{txt_load(16084), txt_load(4134)}));
  pval_seams.snap_mode_count = [] { return 2; };
  // Mode 0 has a text id and shows that text. Mode 1 answers 0, which means no text, and its item
  // falls back to the number "3".
  pval_seams.snap_mode_text = [](int i) { return i == 0 ? std::int32_t(6290) : 0; };
  EXPECT_EQ(shown(snap_list_get()), (std::vector<std::string>{txt_load(16084), txt_load(4134), txt_load(6290), "3"}));

  const std::vector<std::string> orders = shown(crd_tex_list_get());
  // An ASSERT, because the lines below index up to orders[11] and a shorter list would be read
  // past its end.
  ASSERT_EQ(orders.size(), 12u);
  EXPECT_EQ(orders[1], txt_load(6316));
  EXPECT_EQ(orders[2], "XYZ");
  EXPECT_EQ(orders[11], "Z_Y_X");
  // Value 8 sits at index 9: the values do not run in step with the indexes, so code must go
  // through FindValue and not use a value as an index.
  const std::uint8_t zxy = 8;
  EXPECT_EQ(crd_tex_list_get()->FindValue(&zxy), 9);

  // Emptied first so that only the two fixed items are left. Registering the core mappers and
  // sorting then brings the list to four, with 1005 last and its number in brackets after the
  // name. The registry is global and is freed again below.
  mapper_registry_free();
  EXPECT_EQ(shown(mappers_list_get()), (std::vector<std::string>{txt_load(6207), txt_load(6317)}));
  mapper_register_core();
  mapper_registry_sort();
  PVAL_LIST* mappers = mappers_list_get();
  ASSERT_EQ(mappers->GetCount(), 4);
  EXPECT_EQ(*static_cast<const std::int32_t*>(mappers->GetValue(3)), 1005);
  EXPECT_NE(std::string(mappers->GetDisplayText(3)).find(" (1005)"), std::string::npos);
  mapper_registry_free();

  char label[PVAL_TEXT_SIZE];
  // The label is written into the caller's buffer, so it is copied or compared before the next
  // call reuses the buffer. Kind 2 gets its number, a dot and a text; kind 9 has no text and shows
  // the bare number.
  EXPECT_EQ(std::string(mapper_kind_label(2, label)), std::string("2. ") + txt_load(6309));
  EXPECT_STREQ(mapper_kind_label(9, label), "9");
}

TEST_F(PvalTest, TheSevenStyleLists) {
  style_lists_init();
  struct Want {
    std::int16_t type;
    int count, flag;
    std::int32_t first_text;  // 0: numbers
  };
  // One row for each style list, in list order. The loop indexes this table up to
  // STYLE_LIST_COUNT, so a new list needs a row here. Lists 3, 4 and 5 have equal rows; the single
  // checks after the loop look at lists 4 and 5 further.
  const Want want[] = {{PVAL_DOUBLE, 6, 0, 0},     {PVAL_DOUBLE, 15, 1, 16314}, {PVAL_INT, 4, 1, 16332},
                       {PVAL_BYTE, 5, 1, 6207},    {PVAL_BYTE, 5, 1, 6207},     {PVAL_BYTE, 5, 1, 6207},
                       {PVAL_INT, 3, 1, 6282}};
  for (int n = 0; n < STYLE_LIST_COUNT; ++n) {
    PVAL_LIST* l = style_list(n);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetType(), want[n].type) << n;
    EXPECT_EQ(l->GetCount(), want[n].count) << n;
    EXPECT_EQ(l->GetFlag(), want[n].flag) << n;
    if (want[n].first_text) {
      EXPECT_EQ(std::string(l->GetDisplayText(0)), txt_load(want[n].first_text)) << n;
    }
  }
  EXPECT_EQ(shown(style_list(0)), (std::vector<std::string>{"0", "0.1", "0.5", "1", "5", "10"}));
  // Millimetres in an inch, the eighth item of list 1.
  const double inch = 25.4;
  EXPECT_EQ(style_list(1)->FindValue(&inch), 7);
  EXPECT_EQ(std::string(style_list(1)->GetDisplayText(14)), txt_load(16328));
  // Zero is the last of the four values of list 2, not the first.
  const std::int32_t zero = 0;
  EXPECT_EQ(style_list(2)->FindValue(&zero), 3);
  // In list 4 the byte 255 is the first item, the one with text 6207, so it is an ordinary value
  // to be found there and no sign of a failed search.
  const std::uint8_t none = 255, three = 3;
  EXPECT_EQ(style_list(4)->FindValue(&none), 0);
  EXPECT_EQ(std::string(style_list(4)->GetDisplayText(style_list(4)->FindValue(&three))), txt_load(6210));
  EXPECT_EQ(std::string(style_list(5)->GetDisplayText(4)), txt_load(6255));
  EXPECT_EQ(std::string(style_list(6)->GetDisplayText(2)), txt_load(6284));
}

TEST_F(PvalTest, ABadListIsFatalAndNoneIsMadeBeforeTheStore) {
  const double v[] = {1};
  // EXPECT_EXIT runs the block in a child process, so neither the exit nor the changed fatal
  // report reaches the other tests. The message is matched against the child's stderr. Type 11 is
  // refused here, and a count of 0 in the block below.
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        rval_list_create(11, 1, 0, v, nullptr, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        rval_list_create(PVAL_DOUBLE, 0, 0, v, nullptr, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
  // Without the panel store a well-formed list gives null and no fatal error. The store is made
  // again afterwards, so the fixture gets it back in place.
  panel_store_free();
  EXPECT_EQ(rval_list_create(PVAL_DOUBLE, 1, 0, v, nullptr, nullptr, nullptr), nullptr);
  ASSERT_TRUE(panel_store_init());
}

TEST_F(PvalTest, AnItemIsDrawnWithItsImageAndTheSelectionColours) {
  ui_palette_init();
  // Two pictures: nothing (all of the transparent white) and a red square.
  PICTURE strip;
  // Two cells side by side. Cell 0 stays wholly transparent; cell 1 gets a square of 10 by 10
  // pixels, starting 2 pixels in from its left and top edges.
  strip.width = IMAGE_WIDTH * 2, strip.height = IMAGE_HEIGHT;
  strip.pixels.assign(std::size_t(strip.width) * IMAGE_HEIGHT, 0x00FFFFFF);
  for (int y = 2; y < 12; ++y)
    for (int x = IMAGE_WIDTH + 2; x < IMAGE_WIDTH + 12; ++x) strip.pixels[std::size_t(y) * strip.width + x] = 0x000000FF;
  std::int32_t added = 0;
  ASSERT_EQ(image_list_add_strip(strip, &added), 0);
  const std::int32_t values[] = {10, 20};
  // Item 0 has picture 0 when normal and picture 1 when selected, so the two draws below must
  // differ at the same pixel.
  const std::int16_t normal[] = {0, 1}, selected[] = {1, -1};
  PVAL_LIST* list = rval_list_create(PVAL_INT, 2, 1, values, nullptr, normal, selected);
  int w = 0, h = 0;
  list->MeasureItem(nullptr, &w, &h);
  EXPECT_EQ(w, 16 + 17 + 4 + 18);  // "10" in the 8-pixel cells
  EXPECT_EQ(h, 17);

  // Filled with a colour of its own, so a pixel that the drawing left out would not pass for a
  // palette colour.
  plat::RasterSurface s(120, 20, 0x00123456);
  const plat::UiRect r{0, 0, 120, 20};
  ASSERT_EQ(list->DrawItem(0, &s, &r, plat::ODA_DRAWENTIRE, plat::ODS_SELECTED), 1);
  EXPECT_EQ(s.pixel(8, 8), 0x000000FFu);   // the selected image (1), red square
  // The last pixel of the rectangle, far from picture and text, so it shows the background.
  EXPECT_EQ(s.pixel(119, 19), ui_palette.system[PAL_HIGHLIGHT]);
  EXPECT_EQ(s.pixel(20, 8), ui_palette.system[PAL_HIGHLIGHT_TEXT]);  // the text "10"
  EXPECT_EQ(s.pixel(0, 0), ui_palette.system[PAL_WINDOW_TEXT]);      // the focus frame
  // Drawn over the selected item on the same surface: the red square, the highlight and its text
  // colour must all be replaced, not just painted around.
  ASSERT_EQ(list->DrawItem(0, &s, &r, plat::ODA_DRAWENTIRE, 0), 1);
  EXPECT_EQ(s.pixel(8, 8), ui_palette.system[PAL_BUTTON_FACE]);  // the normal image (0) shows the cell
  EXPECT_EQ(s.pixel(119, 19), ui_palette.system[PAL_WINDOW]);
  EXPECT_EQ(s.pixel(20, 8), ui_palette.system[PAL_WINDOW_TEXT]);
  ui_palette_free();
}

}  // namespace
