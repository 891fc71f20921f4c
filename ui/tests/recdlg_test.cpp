/*
 * Checks the list of values behind a record dialog and the rows of controls that scroll over it.
 * Both live in the global recdlg, which the fixture opens after the panel store and closes before
 * it. The tests add texts and numbers, get back entry numbers that start at 1, and read the values
 * by those numbers, while error messages are caught in g_said. The row tests go on to build a
 * headless dialog and tell recdlg which controls make up each row, then scroll it and look at
 * where the windows stand.
 */
#include "ui/dialogs/recdlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/tests/frame_test_env.h"

namespace {

// At file level because the lambda that fills it captures nothing. SetUp clears it, so a test sees
// only its own messages.
std::vector<std::string> g_said;

class RecDlgTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Unmuted before the seam is set, so that messages reach the lambda and get counted.
    msg_state.msg_mute = 0;
    g_said.clear();
    msg_seams.msg_window_add_line = [](const char* text, int) { g_said.emplace_back(text); };
    ASSERT_TRUE(recdlg_open(nullptr));
  }
  void TearDown() override {
    recdlg_close();
    msg_seams.msg_window_add_line = nullptr;
    msg_reset();
    StoreTest::TearDown();
  }
  // Returns the number of the new entry, or 0 if adding failed, which is no valid entry number.
  static std::int32_t add_text(const std::string& text) {
    std::int32_t n = 0;
    RECDLG_ENTRY e{};
    e.type = RECDLG_TEXT;
    EXPECT_TRUE(recdlg_add_entry(e, text.c_str(), &n));
    return n;
  }
  // The value travels through the same pointer as a text; the type in the entry tells recdlg to
  // take the eight bytes of a double and not to look for a NUL.
  static std::int32_t add_number(double x) {
    std::int32_t n = 0;
    RECDLG_ENTRY e{};
    e.type = RECDLG_NUMBER;
    EXPECT_TRUE(recdlg_add_entry(e, reinterpret_cast<const char*>(&x), &n));
    return n;
  }
  // The text is turned into a std::string before the local buffer goes out of scope, so callers
  // may keep the result.
  static std::string text_of(std::int32_t n, int raw = 0) {
    char out[256];
    return recdlg_value_text(n, out, raw);
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
};

// Short values sit in their cells, long ones in the store; both read back
// whole, also when the store runs over several chunks.
TEST_F(RecDlgTest, ValuesReadBackWhateverTheirLength) {
  const std::int32_t nine = add_text("123456789");   // 10 bytes with its NUL: inline
  const std::int32_t ten = add_text("1234567890");   // 11: in the store
  std::vector<std::pair<std::int32_t, std::string>> long_ones;
  // Each text takes 201 bytes with its NUL, about 20,000 in all. The letter changes from one entry
  // to the next, so reading a neighbour's bytes would show.
  for (int i = 0; i < 100; ++i) long_ones.emplace_back(add_text(std::string(200, static_cast<char>('a' + i % 26))), std::string(200, static_cast<char>('a' + i % 26)));
  // A precondition of the test: with fewer chunks, reading back would never cross from one to
  // another.
  ASSERT_GT(recdlg.values.chunks.count, 2);
  const std::int32_t x = add_number(-0.125);

  char out[256];
  EXPECT_EQ(recdlg_get_value(nine, out), 10);
  EXPECT_STREQ(out, "123456789");
  EXPECT_EQ(recdlg_get_value(ten, out), 11);
  EXPECT_STREQ(out, "1234567890");
  for (const auto& [n, text] : long_ones) {
    ASSERT_EQ(recdlg_get_value(n, out), 201);
    ASSERT_EQ(std::string(out), text);
  }
  double value = 0;
  EXPECT_EQ(recdlg_get_value(x, &value), 8);
  EXPECT_EQ(value, -0.125);
  // Two short texts, a hundred long ones and one number.
  EXPECT_EQ(recdlg.list.count, 103);
  EXPECT_TRUE(g_said.empty());
}

TEST_F(RecDlgTest, ATextLongerThanAFieldKeepsItsFirst255Characters) {
  // 255 characters and the NUL make 256 bytes, exactly what the buffer below holds.
  const std::int32_t n = add_text(std::string(300, 'x'));
  char out[256];
  EXPECT_EQ(recdlg_get_value(n, out), 256);
  EXPECT_EQ(std::string(out), std::string(255, 'x'));
}

TEST_F(RecDlgTest, ANumberShowsTenWideWithTheDefaultDecimals) {
  const std::int32_t n = add_number(2.5);
  // Raw gives the padded form, five blanks and "2.500" for ten characters. Without raw the blanks
  // and the trailing zeros go. A text comes back as it was, also outside ASCII.
  EXPECT_EQ(text_of(n, 1), "     2.500");
  EXPECT_EQ(text_of(n, 0), "2.5");
  EXPECT_EQ(text_of(add_text("как есть"), 0), "как есть");
}

TEST_F(RecDlgTest, TheListWalksInOrderAndMeasuresItsWidestValue) {
  const std::int32_t a = add_text("ab");
  const std::int32_t b = add_number(12345);
  const std::int32_t c = add_text("abc");
  EXPECT_EQ(recdlg_next_entry(a), b);
  EXPECT_EQ(recdlg_next_entry(b), c);
  // 0 is the end of the list, which works because entries count from 1; a bad number gives -1
  // instead, so a loop has to tell the two apart.
  EXPECT_EQ(recdlg_next_entry(c), 0);
  int cx = 0, cy = 0;
  ui().text_size(nullptr, "12345", &cx, &cy);
  // The third argument is how many entries to measure from a on. Three of them include the number,
  // whose short form "12345" is the widest; one measures "ab" alone.
  EXPECT_EQ(recdlg_widest_value(nullptr, a, 3), cx);
  ui().text_size(nullptr, "ab", &cx, &cy);
  EXPECT_EQ(recdlg_widest_value(nullptr, a, 1), cx);
}

// An index outside the list is the caller's fault: said as an internal error,
// and the call fails instead of ending the program.
TEST_F(RecDlgTest, ABadEntryIndexFailsWithAnInternalError) {
  // With one entry the only valid number is 1, so 0 and 2 are the nearest bad ones on either side.
  add_text("one");
  char out[256] = "x";
  EXPECT_EQ(recdlg_get_value(0, out), -1);
  EXPECT_EQ(recdlg_get_value(2, out), -1);
  EXPECT_EQ(recdlg_next_entry(7), -1);
  EXPECT_STREQ(recdlg_value_text(-3, out, 0), "");
  const std::string internal = txt_load(13004);
  // One message for each of the four bad calls, naming the function and the number it was given.
  ASSERT_EQ(g_said.size(), 4u);
  EXPECT_EQ(g_said[0], internal + ": recdlg_get_value 0");
  EXPECT_EQ(g_said[2], internal + ": recdlg_next_entry 7");
}

// Five rows of a label and an edit, two shown at a time, 20 pixels apart.
class RecDlgRowsTest : public RecDlgTest {
 protected:
  void SetUp() override {
    RecDlgTest::SetUp();
    plat::UiDialog d;
    d.caption = "rows";
    for (int i = 0; i < 5; ++i) {
      // Rows 0 and 1 start at 10 and 30; the others wait above the window at -100. Edits have even
      // ids from 500 and labels odd ones from 501, each label 2 pixels lower than its edit.
      const int y = i < 2 ? 10 + 20 * i : -100;
      d.controls.push_back({plat::UiControlClass::Static, 501 + 2 * i, {10, y + 2, 60, y + 18}, "", 0});
      d.controls.push_back({plat::UiControlClass::Edit, 500 + 2 * i, {70, y, 150, y + 16}, "", 0});
    }
    // Run without a procedure, just to create the controls; their windows can still be asked for
    // and moved through the handle afterwards.
    ui().run_dialog(nullptr, d, nullptr, nullptr);
    dialog_ = ui().dialogs().back().handle;
    // Comes before the loop, which writes into recdlg.rows. The arguments are five rows, two
    // visible, 20 pixels apart, the first at 10.
    ASSERT_TRUE(recdlg_make_rows(5, 2, 20, 10));
    for (int i = 0; i < 5; ++i) recdlg.rows[i] = {static_cast<std::int16_t>(501 + 2 * i), static_cast<std::int16_t>(500 + 2 * i), {10, 0, 50, 16}, {70, 0, 80, 16}, {}};
  }
  int control_y(int i) { return ui().window_rect(ui().dialog_item(dialog_, 500 + 2 * i)).top; }
  int label_y(int i) { return ui().window_rect(ui().dialog_item(dialog_, 501 + 2 * i)).top; }
  plat::WindowHandle dialog_ = nullptr;
};

TEST_F(RecDlgRowsTest, ScrollingOneRowMovesOneOutOfSightAndOneIn) {
  // Row 1 becomes the first visible: rows 1 and 2 take the places at 10 and 30, and row 0 goes
  // above the window. Its label keeps the offset of 2, so it stands at 12.
  recdlg_scroll_rows(dialog_, 1);
  EXPECT_EQ(recdlg.first_visible, 1);
  EXPECT_LT(control_y(0), 0);
  EXPECT_LT(label_y(0), 0);
  EXPECT_EQ(control_y(1), 10);
  EXPECT_EQ(label_y(1), 12);
  EXPECT_EQ(control_y(2), 30);
  for (int i = 3; i < 5; ++i) EXPECT_EQ(control_y(i), -200) << i;
  const plat::UiRect r = ui().window_rect(ui().dialog_item(dialog_, 504));
  EXPECT_EQ(r.right - r.left, 80);  // sizes kept
  EXPECT_EQ(r.bottom - r.top, 16);

  // 3 is the highest first row, five rows less two visible. This jump and the one back to 0 move
  // more than one row, so each place must be worked out from the row number.
  recdlg_scroll_rows(dialog_, 3);  // to the bottom: the last row in the last place
  EXPECT_EQ(control_y(4), 30);
  EXPECT_EQ(control_y(3), 10);
  EXPECT_LT(control_y(2), 0);
  recdlg_scroll_rows(dialog_, 0);
  EXPECT_EQ(control_y(0), 10);
  EXPECT_EQ(control_y(1), 30);
  EXPECT_LT(control_y(4), 0);
}

TEST_F(RecDlgRowsTest, AControlOrLabelGettingTheFocusNamesItsRow) {
  // 506 is 500 + 2 * 3, the edit of row 3, and 501 is the label of row 0. 1201 belongs to no row:
  // the answer is -1 and the current row stays at 0.
  EXPECT_EQ(recdlg_focus_row(506), 3);
  EXPECT_EQ(recdlg.current_row, 3);
  EXPECT_EQ(recdlg_focus_row(501), 0);
  EXPECT_EQ(recdlg_focus_row(1201), -1);
  EXPECT_EQ(recdlg.current_row, 0);
}

}  // namespace
