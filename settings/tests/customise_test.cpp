// Menu customisation: the action chooser's layout record in "ActsMap" and the
// menu parameters dialog played by an answer script.
#include "settings/dialogs/customise.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/panels/image_list.h"
#include "frame/tests/frame_test_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"

namespace {

// Checks the small pieces under the customisation dialogs, from stored bytes up to painted pixels.
// A layout record is written to the settings and read back both as a record and as raw bytes, a
// scripted dialog edits two strings in place, rows of the modifier and key lists are combined into
// a key word, and a preview is painted on a surface in memory. The fixture installs the template
// finder before a test, and afterwards clears the settings and removes the finder.
class Customise : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
  }
  void TearDown() override {
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
};

TEST_F(Customise, TheChoosersLayoutIsWrittenAndReadBackEqual) {
  EXPECT_EQ(acts_map_read(), ACTS_MAP{});  // -1, -1, -1, 600, 400 before anything is stored
  ACTS_MAP map;
  // The values are picked to show the layout: -1 proves that the sign survives, and 0x12345678 has
  // four different bytes, which reveals their order.
  map.columns[0] = 240, map.columns[1] = -1, map.columns[2] = 0x12345678;
  map.width = 900, map.height = 455;
  ASSERT_EQ(acts_map_write(map), 1);
  EXPECT_EQ(acts_map_read(), map);
  // Field by field, little-endian.
  unsigned char bytes[20] = {};
  // Five 32-bit fields make 20 bytes: the columns at 0, 4 and 8, the width at 12 and the height at
  // 16.
  ASSERT_EQ(opt_get_raw("ActsMap", bytes, sizeof bytes, OPT_ANY), 20);
  EXPECT_EQ(bytes[0], 240);
  EXPECT_EQ(bytes[4], 0xFF);
  EXPECT_EQ(bytes[8], 0x78);
  EXPECT_EQ(bytes[11], 0x12);
  // 900 is 0x0384, stored as 0x84 and then 0x03.
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 900);
  // A value of another length is not this record.
  const unsigned char short_one[12] = {1};
  // Twelve bytes would fill the three columns, but the reader must fall back to the defaults and
  // not take a part.
  ASSERT_EQ(opt_set_raw("ActsMap", short_one, sizeof short_one, OPT_ANY), 1);
  EXPECT_EQ(acts_map_read(), ACTS_MAP{});
}

TEST_F(Customise, TheMenuParametersNeedAFirstTextAndComeBackOnOkOnly) {
  const struct {
    const char* script;
    int result;
    const char* first;
    const char* second;
  } cases[] = {
      {"dialog\nset 1001 Файл\nset 1002 &F\npress 1\n", 1, "Файл", "&F"},
      {"dialog\nset 1001 Правка\nesc\n", 2, "Вид", "x"},
      // Emptied, the first text leaves OK greyed: the press is refused, Esc ends it.
      {"dialog\nset 1001 \npress 1\nesc\n", 2, "Вид", "x"},
  };
  // The texts here are in the program's code page; the answer script is UTF-8.
  ASSERT_EQ(std::string("Вид"), "\xC2\xE8\xE4");
  for (const auto& c : cases) {
    // The loader's answer is empty when the script was accepted, so a bad script stops the test
    // before the dialog opens.
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(c.script)).empty()) << c.script;
    // Set anew for each case, since the dialog edits them in place; after Esc they must still hold
    // these values.
    std::string first = "Вид", second = "x";
    EXPECT_EQ(menu_params_dialog(nullptr, first, second, 0, 0), c.result) << c.script;
    EXPECT_EQ(first, c.first) << c.script;
    EXPECT_EQ(second, c.second) << c.script;
  }
}

TEST_F(Customise, ABareLetterIsRefusedUnlessSingleCharacterHotkeysAreOn) {
  const auto keys = menu_hotkey_keys();
  ASSERT_EQ(keys.size(), 68u);
  EXPECT_EQ(menu_hotkey_modifiers().size(), 8u);
  const auto row_of = [&](std::string_view name) {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i].name == name) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(keys[static_cast<std::size_t>(row_of("Num-"))].vk, 0x6D);
  // In these cases the modifier row is the high byte of the word and the key code the low byte:
  // row 7 with Del, 0x2E, gives 0x072E. A refusal gives -1.
  const struct {
    int modifier;  // row
    const char* key;
    bool single;
    int word;
  } cases[] = {
      {2, "S", false, 0x0253},   // Ctrl+S
      {0, "F5", false, 0x0074},  // a function key alone
      {0, "S", true, 0x0053},    // single-character hotkeys on
      {0, "S", false, -1},       {0, "7", false, -1}, {0, "Esc", false, -1},
      {0, "", false, 0},         {7, "Del", false, 0x072E},
  };
  for (const auto& c : cases) {
    std::string warning;
    int offered = -1;
    EXPECT_EQ(menu_hotkey_compose(c.modifier, row_of(c.key), c.single, &warning, &offered), c.word) << c.key;
    EXPECT_EQ(warning.empty(), c.word != -1) << c.key;
    // A refusal offers modifier row 4, while an accepted key must leave the starting -1.
    EXPECT_EQ(offered, c.word == -1 ? 4 : -1) << c.key;
  }
  std::string warning;
  // The offered row may be left out by passing null. The texts checked below show that both key
  // names were put into the message.
  menu_hotkey_compose(0, row_of("Q"), false, &warning, nullptr);
  EXPECT_NE(warning.find("Q"), std::string::npos) << warning;
  EXPECT_NE(warning.find("Ctrl+Alt+Q"), std::string::npos) << warning;
  EXPECT_EQ(warning.find("%s"), std::string::npos) << warning;
}

TEST_F(Customise, APreviewShowsItsPictureFourPixelsInOnThePanelBackground) {
  PICTURE strip;
  strip.width = 32, strip.height = 15;
  strip.pixels.assign(32 * 15, 0x000000FF);
  strip.pixels[0] = 0x00FF00FF;  // the top-left pixel's colour is see-through
  // Column 16 + 5 = 21 of the strip is column 5 of its second picture, which makes that column
  // see-through from top to bottom.
  for (int y = 0; y < 15; ++y) strip.pixels[static_cast<std::size_t>(y * 32 + 16 + 5)] = 0x00FF00FF;
  std::int32_t count = 0;
  const std::int32_t first = image_list_add_strip(strip, &count);
  ASSERT_EQ(count, 2);
  const std::uint32_t face = plat::ui().system_color(plat::COLOR_BTNFACE), white = 0x00FFFFFF;
  // With the frame at 6,6 the picture starts at 10,10. Point 15,10 is thus column 5 of the
  // picture, and 30 = 10 + 16 + 4 is the first column past a right margin of four.
  const struct {
    int image;
    int x, y;
    std::uint32_t colour;
  } cases[] = {
      {first, 3, 3, white},          {first, 10, 4 + 14, 0x000000FF}, {first, 10 + 10, 10, 0x000000FF},
      {first + 1, 10 + 5, 10, face},  // a see-through pixel shows the background
      {first, 10 + 4 + 16, 10, white}, {-1, 10 + 5, 10 + 5, face},
  };
  for (const auto& c : cases) {
    // A new white surface for each case, so a white pixel afterwards means that nothing was
    // painted there.
    plat::RasterSurface s(60, 40, white);
    menu_image_preview_paint(s, {6, 6, 60, 40}, c.image);
    EXPECT_EQ(s.pixel(c.x, c.y), c.colour) << c.image << " at " << c.x << "," << c.y;
  }
}

}  // namespace
