/*
 * Checks the texts looked up by id in the language library, the message boxes and profile look-ups
 * built on them, and a few small helpers for cursor, text and frames. The fixture loads the
 * library before each of its tests, as one of them frees it. Texts from txt_load stay valid only
 * for a limited number of further loads, while txt_load2 and txt_load3 do not disturb them. Boxes
 * go to the headless backend, where the tests read back text, caption and type.
 */
#include "core/msg/txt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/product.h"
#include "core/tests/test_env.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_env::load_language());
  }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(TextsTest, TextsComeFromTheLanguageLibrary) {
  EXPECT_STREQ(txt_load(6063), "Ошибка");
  char buf[5];
  // Each letter is one byte, so 5 bytes hold four letters and the terminator; the result leaves
  // the terminator out.
  EXPECT_EQ(txt_lang_string(6063, buf, sizeof buf), 4);  // cut to the room, terminated
  EXPECT_STREQ(buf, "Ошиб");
  EXPECT_STREQ(txt_load(12345), "");  // a missing id is empty
  EXPECT_EQ(txt_lang_string(6063, buf, 0), 0);
}

// Texts loaded for one message stand side by side; B and C keep their last text.
TEST_F(TextsTest, LoadedTextsStandApart) {
  const char* first = txt_load(6063);
  const char* second = txt_load(6049);
  EXPECT_STREQ(first, "Ошибка");
  EXPECT_STREQ(second, "Предупреждение");
  // Together with the load of 6049 these make 15 loads since the first.
  for (int i = 0; i < 14; ++i) txt_load(4001);  // the first stays for 15 more
  EXPECT_STREQ(first, "Ошибка");
  EXPECT_STREQ(txt_load2(6063), "Ошибка");
  EXPECT_STREQ(txt_load3(4001), "версия");
  EXPECT_STREQ(txt_load2(6049), "Предупреждение");
  EXPECT_STREQ(second, "Предупреждение");
}

TEST_F(TextsTest, WithoutALibraryEveryTextIsEmpty) {
  txt_lang_free();
  EXPECT_FALSE(txt_lang_loaded());
  EXPECT_STREQ(txt_load(6063), "");
  EXPECT_FALSE(txt_lang_load("/nonexistent/OrdelRu.so"));
  EXPECT_FALSE(txt_lang_load((plat::program_folder() + "libplatform.so").c_str()));  // no text look-up
}

TEST_F(TextsTest, BoxByIdFormatsTheTextWithinItsLimit) {
  const std::string long_path(300, 'x');
  // The headless box answers with its default button, and MB_DEFBUTTON2 makes that No.
  EXPECT_EQ(msg_box_by_id(nullptr, plat::MB_YESNO | plat::MB_DEFBUTTON2, 4278, long_path.c_str()), plat::IDNO);
  // The given 42 comes back whatever the box answers, so a caller can report and return in one
  // statement.
  EXPECT_EQ(msg_box_by_id_ret(42, nullptr, plat::MB_OK, 4278, "a.jou"), 42);
  const auto& boxes = plat::headless_ui().boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The 300 characters of the path alone would exceed this; the finished text is cut to 151.
  EXPECT_EQ(boxes[0].text.size(), 151u);
  EXPECT_EQ(boxes[0].caption, app_window_title());
  char expected[200];
  std::snprintf(expected, sizeof expected, txt_load(4278), "a.jou");
  EXPECT_EQ(boxes[1].text, expected);
}

TEST_F(TextsTest, PrintfBoxWarnsByDefault) {
  msg_box_printf(0, "%d из %s", 3, "5");
  const auto& box = plat::headless_ui().boxes().back();
  EXPECT_EQ(box.text, "3 из 5");
  EXPECT_EQ(box.type & plat::MB_ICONMASK, plat::MB_ICONWARNING);
  EXPECT_EQ(plat::headless_ui().beeps(), 1);
}

TEST_F(TextsTest, ProfileStringByIds) {
  test_env::TempFolder dir("ini");
  const std::string ini = dir.str() + "j7w.ini";
  ASSERT_TRUE(plat::write_file_atomic(ini, "[ошибка]\r\nПРЕДУПРЕЖДЕНИЕ = да\r\n"));
  char out[16];
  // Section 6063, key 6049, default 4001: the key is found without regard to case.
  EXPECT_EQ(ini_get_by_ids(6063, 6049, 4001, out, sizeof out, ini.c_str()), 1);
  EXPECT_STREQ(out, "да");
  // A missing key gives the default text, and the result is 1 just as for a found one.
  EXPECT_EQ(ini_get_by_ids(6063, 4001, 4001, out, sizeof out, ini.c_str()), 1);
  EXPECT_STREQ(out, "версия");
  // A missing file also leads to the default, cut here to one letter and the terminator.
  EXPECT_EQ(ini_get_by_ids(6063, 6049, 4001, out, 2, (dir.str() + "none.ini").c_str()), 1);
  EXPECT_STREQ(out, "в");
}

TEST(TextHelpers, WaitCursorIsSavedOnceAndRestored) {
  plat::HeadlessUi& ui = plat::headless_ui();
  plat::CursorHandle before = ui.current_cursor();
  cur_set_wait();
  // The second call must not save the wait cursor over the first one, or cur_restore would bring
  // back the wait cursor.
  cur_set_wait();
  EXPECT_EQ(ui.current_cursor(), ui.wait_cursor());
  cur_restore();
  EXPECT_EQ(ui.current_cursor(), before);
  cur_restore();
  EXPECT_EQ(ui.current_cursor(), before);
}

TEST(TextHelpers, CutAtCharSplitsInPlace) {
  char text[] = "a~b~c";
  EXPECT_EQ(text_cut_at_char(text, '~'), 5);
  // All 6 bytes are compared, since a string comparison would stop at the first cut. The 5
  // returned above is the length before cutting.
  EXPECT_EQ(std::memcmp(text, "a\0b\0c", 6), 0);
}

TEST(TextHelpers, FrameLinesByStyle) {
  plat::UiLine lines[8];
  plat::UiBackend& ui = plat::ui();
  const std::uint32_t face = ui.system_color(plat::COLOR_BTNFACE), shadow = ui.system_color(plat::COLOR_BTNSHADOW),
                      light = ui.system_color(plat::COLOR_BTNHIGHLIGHT);
  struct Case {
    int style;
    std::uint32_t outer_tl, inner_tl, inner_br, outer_br;
  } cases[] = {{1, face, light, shadow, 0}, {2, shadow, 0, face, light}, {0, shadow, shadow, light, light}};
  // The eight lines come in pairs: outer top-left, inner top-left, inner bottom-right, outer
  // bottom-right. One line of each pair is checked for its colour.
  for (const Case& c : cases) {
    gdi_frame_rect_lines(10, 20, 50, 60, c.style, lines);
    EXPECT_EQ(lines[0].color, c.outer_tl);
    EXPECT_EQ(lines[3].color, c.inner_tl);
    EXPECT_EQ(lines[5].color, c.inner_br);
    EXPECT_EQ(lines[7].color, c.outer_br);
  }
  // The outer bottom-right pair reaches one pixel further, as line ends are exclusive.
  EXPECT_EQ(lines[6].x2, 51);
  EXPECT_EQ(lines[7].y2, 61);
  // The inner pair lies one pixel inside the frame: 10 + 1 and 20 + 1.
  EXPECT_EQ(lines[2].x1, 11);
  EXPECT_EQ(lines[2].y1, 21);
}

}  // namespace
