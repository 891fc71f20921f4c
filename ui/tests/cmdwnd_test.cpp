// The command window's model: lines, input editing, keys, paste and copy,
// recall, selection, history, measuring, painting and its lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/jou.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "ui/cmdwnd/cmdwnd.h"

namespace {

int g_tag;
// Only the address matters: it is a non-null handle with no window behind it. Null would not do,
// since cmdwnd_measure answers 0 for it.
plat::WindowHandle const kWnd = &g_tag;

class CmdWndTest : public ::testing::Test {
 protected:
  // The backend and the records are in place before the create message, and the size message comes
  // last because it gives the window its rows: 100 pixels hold 6 lines. The journal switch is
  // saved before it is cleared so that TearDown can put it back.
  void SetUp() override {
    plat::ui_set_backend(&ui_);
    app_records_alloc();
    saved_jou_ = jou_settings.on;
    jou_settings.on = 0;
    cmdwnd_set_host({});
    cmdwnd_history_clear();
    cmdwnd_wnd_proc(kWnd, CMDWND_WM_CREATE, 0, 0);
    size(400, 100);
  }
  // Runs SetUp backwards. The window goes while its records and backend still exist, and the
  // backend pointer is dropped before ui_ is destroyed with the fixture.
  void TearDown() override {
    cmdwnd_wnd_proc(kWnd, CMDWND_WM_NCDESTROY, 0, 0);
    cmdwnd_set_host({});
    jou_settings.on = saved_jou_;
    app_records_free();
    plat::ui_set_backend(nullptr);
  }

  // WM_SIZE carries the width in the low 16 bits of the last argument and the height in the high
  // 16.
  static void size(int w, int h) { cmdwnd_wnd_proc(kWnd, plat::WM_SIZE, 0, w | (h << 16)); }
  static void key(unsigned vk, unsigned mods = 0) { cmdwnd_wnd_proc(kWnd, plat::WM_KEYDOWN, vk, mods); }
  // The unsigned parameter keeps bytes from 128 up positive; a signed char would be sign-extended
  // on its way to the message.
  static void chr(unsigned char c) { cmdwnd_wnd_proc(kWnd, plat::WM_CHAR, c, 0); }
  static std::string input(int line = -1) {
    const CmdWndView v = cmdwnd_view();
    const CMDWND_LINE* l = cmdwnd_line(line < 0 ? v.current : line);
    return l ? l->input_text : "<none>";
  }
  // Needs at least one line in the buffer, because the result of cmdwnd_line is dereferenced
  // without a test for null.
  static int caret() { return cmdwnd_line(cmdwnd_view().current)->caret; }
  // A prompt line with the text typed after it.
  static void prompt_and_type(const char* prompt, const char* typed) {
    cmdwnd_print_line(kWnd, prompt, CMDWND_STYLE_PROMPT);
    cmdwnd_type_text(typed);
  }

  plat::HeadlessUi ui_;
  int saved_jou_ = 0;
};

TEST_F(CmdWndTest, TheBufferKeepsThreeHundredLinesAndDropsTheOldest) {
  // 301 lines go into 300 places, so "1" falls out, "2" moves down to index 0 and "301" ends at
  // 299. Indexes therefore shift by one with each line printed into a full buffer.
  for (int i = 1; i <= 301; ++i) cmdwnd_print_line(kWnd, std::to_string(i).c_str(), i % 4);
  const CmdWndView v = cmdwnd_view();
  EXPECT_EQ(v.newest, 299);
  EXPECT_EQ(v.current, 299);
  EXPECT_EQ(v.recall, 299);
  EXPECT_EQ(cmdwnd_line(0)->msg_text, "2");
  EXPECT_EQ(cmdwnd_line(299)->msg_text, "301");
  EXPECT_EQ(cmdwnd_line(299)->msg_width, 30);
  EXPECT_EQ(cmdwnd_line(299)->style, 301 % 4);
  EXPECT_EQ(cmdwnd_line(300), nullptr);
  // A style above 3 is the input's.
  cmdwnd_print_line(kWnd, "x", 9);
  EXPECT_EQ(cmdwnd_line(299)->style, 3);
}

TEST_F(CmdWndTest, TypingStopsAtTwoHundredFiftyFiveCharactersWithABeep) {
  cmdwnd_print_line(kWnd, ">", 1);
  cmdwnd_type_text(std::string(255, 'a').c_str());
  EXPECT_EQ(input().size(), 255u);
  // input_size counts the terminating zero: 255 characters make 256. It is 0 for a line without
  // input.
  EXPECT_EQ(cmdwnd_line(0)->input_size, 256);
  EXPECT_EQ(ui_.beeps(), 0);
  chr('b');
  EXPECT_EQ(input(), std::string(255, 'a'));
  EXPECT_EQ(ui_.beeps(), 1);
  // Control characters are ignored, every byte from 32 on is typed.
  cmdwnd_new_line();
  // The blank after \xFF ends the hex escape and is itself typed, being byte 32, the lowest one
  // accepted.
  cmdwnd_type_text("\x01\t\xC0\xFF z");
  EXPECT_EQ(input(), "\xC0\xFF z");
}

TEST_F(CmdWndTest, PasteCutsAtTwoHundredFiftySixAndTurnsControlsIntoBlanks) {
  cmdwnd_print_line(kWnd, ">", 1);
  ui_.set_clipboard_text(std::string(300, 'p'));
  key(plat::VK_INSERT, plat::KEYMOD_SHIFT);
  // Paste lets in one character more than typing does, 256 against 255, so input_size reaches 257.
  EXPECT_EQ(input(), std::string(256, 'p'));
  EXPECT_EQ(caret(), 256);
  EXPECT_EQ(cmdwnd_line(0)->input_size, 257);
  // Room for the longest input, 256 pasted characters, and its terminating zero. A smaller buffer
  // could be overrun by cmdwnd_set_line, which is told no size.
  char buffer[257];
  EXPECT_EQ(cmdwnd_set_line(buffer), 1);

  struct Case {
    const char* before;
    // Counts only in cases without a selection; with one, cmdwnd_select places the caret.
    int caret;
    // Both ends are inclusive: 1 and 2 cover "bc" of "abcd".
    int sel_first, sel_last;  // -1: none
    const char* clip;
    const char* after;
    int caret_after;
  };
  const Case cases[] = {
      {"abcd", 2, -1, -1, "XY", "abXYcd", 2},     // at the caret, the caret before it
      {"abcd", 0, 1, 2, "XY", "aXYd", 1},         // in place of the selection
      {"", 0, -1, -1, "a\r\nb\tc", "a  b c", 6},  // line ends and tabs as blanks
  };
  for (const Case& c : cases) {
    cmdwnd_print_line(kWnd, ">", 1);
    cmdwnd_type_text(c.before);
    if (c.sel_first >= 0) cmdwnd_select(-1, c.sel_first, c.sel_last);
    else for (int i = static_cast<int>(std::string(c.before).size()); i > c.caret; --i) key(plat::VK_LEFT);
    ui_.set_clipboard_text(c.clip);
    key(plat::VK_INSERT, plat::KEYMOD_SHIFT);
    EXPECT_EQ(input(), c.after) << c.before << " + " << c.clip;
    // In a line that already has text the caret stays where the pasted text begins, at 2 and at 1.
    // In an empty input it ends up behind the pasted text, at 6.
    EXPECT_EQ(caret(), c.caret_after) << c.before << " + " << c.clip;
    EXPECT_FALSE(cmdwnd_view().selection);
  }
}

TEST_F(CmdWndTest, AnOlderLineIsCopiedToTheNewestBeforeTypingOrSubmitting) {
  prompt_and_type("1>", "first");
  prompt_and_type("2>", "second");
  cmdwnd_print_line(kWnd, "3>", 1);
  key(plat::VK_UP);
  key(plat::VK_UP);
  EXPECT_EQ(cmdwnd_view().current, 0);
  chr('!');
  EXPECT_EQ(cmdwnd_view().current, 2);
  EXPECT_EQ(input(2), "first!");
  EXPECT_EQ(input(0), "first");

  key(plat::VK_UP);
  char buffer[257] = "untouched";
  EXPECT_EQ(cmdwnd_set_line(buffer), 1);
  EXPECT_STREQ(buffer, "second");
  EXPECT_EQ(cmdwnd_view().current, 2);
  // Enter hands over through the pending flag and leaves the input.
  chr(13);
  EXPECT_EQ(ui_record->pending_flag, CMDWND_PENDING_ENTER);
  EXPECT_EQ(input(2), "second");
  chr(27);
  EXPECT_EQ(ui_record->pending_flag, CMDWND_PENDING_ESC);
  EXPECT_EQ(cmdwnd_line(2)->input_size, 0);
  // After Esc has emptied the input there is nothing to submit: the result is 0 and the buffer
  // keeps the text of the earlier call.
  EXPECT_EQ(cmdwnd_set_line(buffer), 0);
  EXPECT_STREQ(buffer, "second");
}

TEST_F(CmdWndTest, CtrlUpAndDownRecallTheInputsOfEarlierLines) {
  cmdwnd_print_line(kWnd, "no input", 2);
  cmdwnd_print_line(kWnd, ">", 1);
  // With no earlier input to find, the recall leaves the newest line empty and current.
  key(plat::VK_UP, plat::KEYMOD_CTRL);
  EXPECT_EQ(cmdwnd_line(1)->input_size, 0);
  EXPECT_EQ(cmdwnd_view().current, 1);

  prompt_and_type(">", "a=1");
  cmdwnd_print_line(kWnd, "message", 2);
  prompt_and_type(">", "a=a+1");
  cmdwnd_print_line(kWnd, ">", 1);
  const std::vector<std::pair<unsigned, std::string>> steps = {
      {plat::VK_UP, "a=a+1"}, {plat::VK_UP, "a=1"}, {plat::VK_UP, "a=1"},
      {plat::VK_DOWN, "a=a+1"}, {plat::VK_DOWN, "a=a+1"}};
  for (const auto& [vk, expected] : steps) {
    key(vk, plat::KEYMOD_CTRL);
    EXPECT_EQ(input(cmdwnd_view().newest), expected);
    EXPECT_EQ(cmdwnd_view().current, cmdwnd_view().newest);
  }
  // Ctrl+Enter recalls the line scrolled to.
  key(plat::VK_UP);
  key(plat::VK_UP);
  key(plat::VK_UP);
  key(plat::VK_RETURN, plat::KEYMOD_CTRL);
  EXPECT_EQ(input(cmdwnd_view().newest), "a=1");
}

TEST_F(CmdWndTest, TheHistoryRefusesRepeatsAndDropsTheOldestWhenFull) {
  EXPECT_EQ(cmdwnd_history_add("", 0), 0);
  EXPECT_EQ(cmdwnd_history_add("b", 0), 1);
  EXPECT_EQ(cmdwnd_history_add("a", 0), 1);
  // A repeat is judged by its text alone: the different value 5 does not make it new, nor does it
  // replace the stored 0. Case does count, so "B" is accepted next.
  EXPECT_EQ(cmdwnd_history_add("b", 5), 0);
  EXPECT_EQ(cmdwnd_history_add("B", 0), 1);
  EXPECT_STREQ(cmdwnd_history()[0].text, "b");
  EXPECT_STREQ(cmdwnd_history()[1].text, "a");
  EXPECT_EQ(cmdwnd_history()[0].value, 0);
  // Three entries are already stored, so starting at 3 fills the history exactly. The next add
  // then pushes out "b" and moves "a" to index 0.
  for (int i = 3; i < CMDWND_HISTORY_SIZE; ++i) EXPECT_EQ(cmdwnd_history_add(std::to_string(i).c_str(), i), 1);
  EXPECT_EQ(cmdwnd_history_add("41st", 41), 1);
  EXPECT_STREQ(cmdwnd_history()[0].text, "a");
  EXPECT_STREQ(cmdwnd_history()[CMDWND_HISTORY_SIZE - 1].text, "41st");
  EXPECT_EQ(cmdwnd_history()[CMDWND_HISTORY_SIZE - 1].value, 41);
}

TEST_F(CmdWndTest, SelectClearsOnAReversedRangeAndCutsAtTheInputsEnd) {
  EXPECT_EQ(cmdwnd_select(-1, 0, 3), 0);  // no line yet
  prompt_and_type(">", "abcdef");
  struct Case {
    int first, last;
    int result, start, end;
  };
  // The result is the number of characters selected, and sel_end lies one past the last of them:
  // 4..99 on six characters gives 2, from 4 to 6. A negative first is raised to 0. A range that is
  // reversed or begins past the end selects nothing.
  const Case cases[] = {{0, 5, 6, 0, 6}, {-3, 1, 2, 0, 2}, {4, 99, 2, 4, 6}, {3, 2, 0, -1, -1}, {7, 9, 0, -1, -1}};
  for (const Case& c : cases) {
    // A reversed range clears the selection left by the previous case, so each case starts without
    // one.
    cmdwnd_select(-1, 1, 0);
    EXPECT_EQ(cmdwnd_select(-1, c.first, c.last), c.result) << c.first << ".." << c.last;
    const CmdWndView v = cmdwnd_view();
    EXPECT_EQ(v.selection, c.start >= 0);
    if (c.start >= 0) {
      EXPECT_EQ(v.sel_start, c.start);
      EXPECT_EQ(v.sel_end, c.end);
      EXPECT_EQ(caret(), c.end);
    }
  }
  // A line without input selects nothing; a line number beyond is the newest.
  cmdwnd_print_line(kWnd, ">", 1);
  EXPECT_EQ(cmdwnd_select(-1, 0, 3), 0);
  EXPECT_EQ(cmdwnd_select(0, 0, 1), 2);
  EXPECT_EQ(cmdwnd_view().current, 0);
  EXPECT_EQ(cmdwnd_select(50, 1, 0), 0);
  EXPECT_EQ(cmdwnd_view().current, 1);
}

TEST_F(CmdWndTest, OverwriteReplacesUnderTheCaretAndAppendsAtTheEnd) {
  prompt_and_type(">", "abc");
  key(plat::VK_INSERT);
  EXPECT_FALSE(cmdwnd_view().insert_mode);
  // Moves the caret from the end onto "c", so that it covers a character and takes that
  // character's width.
  key(plat::VK_LEFT);
  EXPECT_EQ(cmdwnd_caret_rect().right - cmdwnd_caret_rect().left, CMDWND_DEFAULT_WIDTH);
  chr('X');
  EXPECT_EQ(input(), "abX");
  chr('Y');
  EXPECT_EQ(input(), "abXY");
  key(plat::VK_INSERT);
  EXPECT_EQ(cmdwnd_caret_rect().right - cmdwnd_caret_rect().left, 2);
  // Without input the overwrite caret is as wide as the line is high.
  cmdwnd_print_line(kWnd, ">", 1);
  key(plat::VK_INSERT);
  EXPECT_EQ(cmdwnd_caret_rect().right - cmdwnd_caret_rect().left, cmdwnd_view().line_height);
}

TEST_F(CmdWndTest, PrintTypesIntoTheNewestLine) {
  cmdwnd_print_line(kWnd, ">", 1);
  // With a last argument of 1 the text is appended after a blank, even when the input is still
  // empty, hence " line". With 0 it replaces the input.
  cmdwnd_print("line", 0, 0, 1);
  EXPECT_EQ(input(), " line");
  cmdwnd_print("other", 0, 0, 0);
  EXPECT_EQ(input(), "other");
  cmdwnd_print("more", 0, 0, 1);
  EXPECT_EQ(input(), "other more");
}

TEST_F(CmdWndTest, ShiftWithHomeEndLeftAndRightSelects) {
  struct Case {
    int caret;  // before the keys
    std::vector<std::pair<unsigned, unsigned>> keys;
    bool selection;
    int start, end, caret_after;
  };
  const unsigned S = plat::KEYMOD_SHIFT;
  // The place where Shift was first used stays fixed and the caret moves away from it. From 3,
  // Right, Left, Left first selects 3..4, then nothing, then 2..3 with the caret at 2. A key that
  // cannot move the caret selects nothing, and an arrow without Shift drops the selection.
  const Case cases[] = {
      {3, {{plat::VK_HOME, S}}, true, 0, 3, 0},
      {0, {{plat::VK_HOME, S}}, false, 0, 0, 0},
      {2, {{plat::VK_END, S}}, true, 2, 5, 5},
      {5, {{plat::VK_END, S}}, false, 0, 0, 5},
      {3, {{plat::VK_LEFT, S}}, true, 2, 3, 2},
      {3, {{plat::VK_RIGHT, S}}, true, 3, 4, 4},
      {3, {{plat::VK_RIGHT, S}, {plat::VK_RIGHT, S}}, true, 3, 5, 5},
      {3, {{plat::VK_RIGHT, S}, {plat::VK_LEFT, S}, {plat::VK_LEFT, S}}, true, 2, 3, 2},
      {3, {{plat::VK_LEFT, S}, {plat::VK_RIGHT, 0}}, false, 0, 0, 3},
      {5, {{plat::VK_RIGHT, S}}, false, 0, 0, 5},
      {0, {{plat::VK_LEFT, 0}}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    cmdwnd_print_line(kWnd, ">", 1);
    cmdwnd_type_text("abcde");
    for (int i = 5; i > c.caret; --i) key(plat::VK_LEFT);
    for (const auto& [vk, mods] : c.keys) key(vk, mods);
    const CmdWndView v = cmdwnd_view();
    SCOPED_TRACE(testing::Message() << "caret " << c.caret << ", first key " << c.keys[0].first);
    EXPECT_EQ(v.selection, c.selection);
    if (c.selection) {
      EXPECT_EQ(v.sel_start, c.start);
      EXPECT_EQ(v.sel_end, c.end);
    }
    EXPECT_EQ(caret(), c.caret_after);
  }
}

TEST_F(CmdWndTest, DeleteAndBackspaceRemoveTheSelectionOrOneCharacter) {
  struct Case {
    unsigned key;  // VK_DELETE or VK_BACK
    int caret, sel_first, sel_last;
    const char* after;
    int caret_after;
  };
  // With a selection the whole of it goes and the caret lands on its start: "abcde" without 1..3
  // is "ae", caret 1. At the end Delete does nothing, and at the start Backspace does nothing.
  const Case cases[] = {
      {plat::VK_DELETE, 1, -1, -1, "acde", 1}, {plat::VK_DELETE, 5, -1, -1, "abcde", 5},
      {plat::VK_DELETE, 4, 1, 3, "ae", 1},     {plat::VK_BACK, 1, -1, -1, "bcde", 0},
      {plat::VK_BACK, 0, -1, -1, "abcde", 0},  {plat::VK_BACK, 2, 0, 1, "cde", 0},
  };
  for (const Case& c : cases) {
    cmdwnd_print_line(kWnd, ">", 1);
    cmdwnd_type_text("abcde");
    if (c.sel_first >= 0) cmdwnd_select(-1, c.sel_first, c.sel_last);
    // In the selection cases the caret already stands one past sel_last, as c.caret says, so no
    // Left is sent that could disturb the selection before the removal.
    for (int i = caret(); i > c.caret; --i) key(plat::VK_LEFT);
    // Backspace reaches the window as character 8, while Delete comes as a key message.
    if (c.key == plat::VK_BACK) chr(8);
    else key(plat::VK_DELETE);
    EXPECT_EQ(input(), c.after) << c.key << " at " << c.caret;
    EXPECT_EQ(caret(), c.caret_after) << c.key << " at " << c.caret;
    // The pixel offset has to follow the caret: caret 1 lies at 10.
    EXPECT_EQ(cmdwnd_line(cmdwnd_view().current)->caret_offset, c.caret_after * CMDWND_DEFAULT_WIDTH);
  }
}

TEST_F(CmdWndTest, ASelectionIsCutToTheInputAsItIsNowAndCopiedThroughTheClipboard) {
  prompt_and_type(">", "ab");
  prompt_and_type(">", "abcdef");
  cmdwnd_select(-1, 2, 5);
  key(plat::VK_INSERT, plat::KEYMOD_CTRL);
  EXPECT_EQ(ui_.clipboard_text(), "cdef");
  // A recall puts a shorter input under the selection: nothing of it is left
  // to copy, and typing inserts.
  ui_.set_clipboard_text("kept");
  // The selection ran from 2 to 6, and the recalled "ab" ends at 2, so none of it remains. The
  // clipboard was set to "kept" beforehand to show that the copy below writes nothing.
  key(plat::VK_UP, plat::KEYMOD_CTRL);
  ASSERT_EQ(input(), "ab");
  EXPECT_FALSE(cmdwnd_view().selection);
  key(plat::VK_INSERT, plat::KEYMOD_CTRL);
  EXPECT_EQ(ui_.clipboard_text(), "kept");
  chr('x');
  EXPECT_EQ(input(), "abx");
  // Cyrillic bytes reach the clipboard as they are; the backend converts.
  cmdwnd_print_line(kWnd, ">", 1);
  cmdwnd_type_text("\xC0\xE1");
  cmdwnd_select(-1, 0, 9);
  key(plat::VK_INSERT, plat::KEYMOD_CTRL);
  EXPECT_EQ(ui_.clipboard_text(), "\xC0\xE1");
}

TEST_F(CmdWndTest, ScrollKeysAndTheScrollBarMoveTheCurrentLine) {
  for (int i = 0; i < 20; ++i) cmdwnd_print_line(kWnd, std::to_string(i).c_str(), 2);
  ASSERT_EQ(cmdwnd_view().rows, 6);
  struct Step {
    unsigned message;
    unsigned code;  // key or SB_*
    int position;
    int current;
  };
  // Each step starts from the line the one before it left. A page is the 6 visible rows, so 18
  // goes to 12 and back, and positions are held within 0..19: a thumb at 99 gives 19.
  const Step steps[] = {
      {plat::WM_KEYDOWN, plat::VK_UP, 0, 18},     {plat::WM_KEYDOWN, plat::VK_PRIOR, 0, 12},
      {plat::WM_KEYDOWN, plat::VK_NEXT, 0, 18},   {plat::WM_KEYDOWN, plat::VK_DOWN, 0, 19},
      {plat::WM_KEYDOWN, plat::VK_DOWN, 0, 19},   {plat::WM_VSCROLL, plat::SB_LINEUP, 0, 18},
      {plat::WM_VSCROLL, plat::SB_PAGEUP, 0, 12}, {plat::WM_VSCROLL, plat::SB_LINEDOWN, 0, 13},
      {plat::WM_VSCROLL, plat::SB_PAGEDOWN, 0, 19}, {plat::WM_VSCROLL, plat::SB_THUMBTRACK, 3, 3},
      {plat::WM_VSCROLL, plat::SB_THUMBPOSITION, 99, 19}, {plat::WM_VSCROLL, plat::SB_PAGEUP, 0, 13},
  };
  for (const Step& s : steps) {
    if (s.message == plat::WM_KEYDOWN) key(s.code);
    else cmdwnd_wnd_proc(kWnd, plat::WM_VSCROLL, s.code | (static_cast<unsigned>(s.position) << 16), 0);
    EXPECT_EQ(cmdwnd_view().current, s.current) << s.message << " " << s.code;
  }
  // A resize moves one line towards the newest; a message goes back to it.
  size(400, 160);
  EXPECT_EQ(cmdwnd_view().rows, 10);
  EXPECT_EQ(cmdwnd_view().current, 14);
  cmdwnd_print_line(kWnd, "new", 2);
  EXPECT_EQ(cmdwnd_view().current, 20);
}

TEST_F(CmdWndTest, WidthsComeFromTheFontOrCountTenEach) {
  cmdwnd_print_line(kWnd, "abc", 1);
  EXPECT_EQ(cmdwnd_line(0)->msg_width, 30);
  EXPECT_EQ(cmdwnd_text_width(kWnd, "abc", 2), 20);
  EXPECT_EQ(cmdwnd_text_width(kWnd, "abc", 0), 0);
  // A font that measures: byte b is (b % 7) + 3 wide, lines 20 high.
  CmdWndHost host;
  // Stands in for a font: it fills the 256 byte widths and the line height, and returns true to
  // say that they are valid.
  host.measure = [](void*, int widths[256], int* h) {
    for (int b = 0; b < 256; ++b) widths[b] = b % 7 + 3;
    *h = 20;
    return true;
  };
  cmdwnd_set_host(host);
  // Setting the host alone is not enough; measuring again is what renews the width of the line
  // already printed. The byte codes 97, 98 and 99 give 9 + 3 + 4 = 16, and 100 pixels now hold 5
  // lines of 20.
  cmdwnd_measure(kWnd, 1);
  EXPECT_EQ(cmdwnd_view().line_height, 20);
  EXPECT_EQ(cmdwnd_view().rows, 5);
  EXPECT_EQ(cmdwnd_line(0)->msg_width, ('a' % 7 + 3) + ('b' % 7 + 3) + ('c' % 7 + 3));
  // A font that cannot say.
  host.measure = [](void*, int[256], int*) { return false; };
  cmdwnd_set_host(host);
  cmdwnd_measure(kWnd, 1);
  EXPECT_EQ(cmdwnd_line(0)->msg_width, 30);
  EXPECT_EQ(cmdwnd_measure(nullptr, 1), 0);
}

TEST_F(CmdWndTest, AfterDestructionNothingIsPrinted) {
  cmdwnd_print_line(kWnd, "kept", 2);
  EXPECT_EQ(cmdwnd_is_missing(), 0);
  cmdwnd_wnd_proc(kWnd, CMDWND_WM_NCDESTROY, 0, 0);
  EXPECT_EQ(cmdwnd_is_missing(), 1);
  EXPECT_EQ(cmdwnd_print_line(kWnd, "lost", 2), 0);
  EXPECT_EQ(cmdwnd_view().newest, -1);
  EXPECT_EQ(cmdwnd_line(0), nullptr);
  // With the window gone, neither typing nor Enter may touch a line. Creating it again starts with
  // an empty buffer, so "kept" does not come back.
  cmdwnd_type_text("ignored");
  chr(13);
  cmdwnd_wnd_proc(kWnd, CMDWND_WM_CREATE, 0, 0);
  EXPECT_EQ(cmdwnd_is_missing(), 0);
  EXPECT_EQ(cmdwnd_view().newest, -1);
}

TEST_F(CmdWndTest, PaintingPutsTheCurrentLineOnTheBottomRowWithTheSelectionInverted) {
  // Styles 0 and 3 are the error line and the input. The first two values are the text and
  // background colours, with red in the low byte.
  ui_record->cmd_styles[0] = {0x000000FF, 0x00FFFFFF, 0, 0, 0, 0};
  ui_record->cmd_styles[3] = {0x00000000, 0x00FFFFFF, 0, 0, 1, 0};
  cmdwnd_print_line(kWnd, "e", 0);
  prompt_and_type("p", "abc");
  cmdwnd_select(-1, 1, 1);
  // The starting colour is none of those used in painting, so pixel (0, 0) turning white proves
  // the erase.
  plat::RasterSurface s(400, 100, 0x00123456);
  // The surface to paint on travels as a pointer in the last argument.
  cmdwnd_wnd_proc(kWnd, plat::WM_PAINT, 1, reinterpret_cast<std::intptr_t>(&s));
  const int rows = cmdwnd_view().rows, h = cmdwnd_view().line_height;
  // With 6 rows of 16, the current line starts at y = 80 and the error line at 64.
  const int bottom = (rows - 1) * h, above = (rows - 2) * h;
  EXPECT_EQ(s.pixel(0, 0), 0x00FFFFFFu);  // erased with the background
  // The error line's text is red on its own background, one row up.
  bool red = false;
  for (int x = 2; x < 12; ++x)
    for (int y = above; y < above + h; ++y) red = red || s.pixel(x, y) == 0x000000FFu;
  EXPECT_TRUE(red);
  // The input's second character (x 22..32) is inverted; the first is not.
  EXPECT_EQ(s.pixel(22 + 9, bottom + 15), 0x00000000u);
  EXPECT_EQ(s.pixel(12 + 9, bottom + 15), 0x00FFFFFFu);
  // The caret stands after the selection.
  EXPECT_EQ(cmdwnd_caret_rect().left, 2 + 10 + 20);
  EXPECT_EQ(cmdwnd_caret_rect().top, bottom);
}

}  // namespace
