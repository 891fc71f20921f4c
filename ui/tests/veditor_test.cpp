// The editor model: undo groups, line limits, joins, caret commands, the
// selection, the clipboard, and texts cut from files and saved back.
#include "ui/texted/veditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/kerr.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"
#include "testing/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// Drives one editor object through commands, typed characters and direct loads, then compares its
// lines, caret, selection and history with what a user would expect to see. Type and Load prepare
// the text, DoCommand runs the step under test, and undo and redo show how edits were grouped.
// Positions count from 1, and EDIT_POS holds line then column while PlaceCaret takes column then
// line. The clipboard and the error kernel are shared by the process, so the fixture saves or
// starts them before a test and restores or frees them after it.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    err_kernel_init();
    saved_clip_ = plat::ui().clipboard_text();
  }
  void TearDown() override {
    plat::ui().set_clipboard_text(saved_clip_);
    err_kernel_free();
  }
  // Feeds single characters, as a keyboard would, so that the grouping of typing into one undo
  // step is exercised.
  void Type(std::string_view s) {
    for (const char c : s) ed.TypeChar(c);
  }
  // The lines are assigned directly, past the commands that record undo steps, so ResetText has to
  // follow. Tests that load a text count on it being unmodified with nothing to undo.
  void Load(const Lines& lines) {
    ed.text.lines = lines;
    ed.ResetText();
  }
  VEDITOR ed;
  std::string saved_clip_;
};

TEST_F(Editor, ATypedWordIsUndoneAndRedoneInOneStep) {
  Type("word");
  EXPECT_EQ(ed.text.lines, Lines{"word"});
  EXPECT_TRUE(ed.modified);
  ed.DoCommand(EDC_UNDO);
  EXPECT_TRUE(ed.text.lines.empty());
  EXPECT_FALSE(ed.modified);  // undone to the start
  ed.DoCommand(EDC_REDO);
  EXPECT_EQ(ed.text.lines, Lines{"word"});
  // Four characters put the caret in column 5, one past the last character.
  EXPECT_EQ(ed.caret, (EDIT_POS{1, 5}));
  EXPECT_TRUE(ed.modified);

  // Typing elsewhere starts a new step; Backspace right after typing stays in it.
  ed.DoCommand(EDC_HOME);
  // Home has ended the first group. "ab" before "word" makes "abword" and Backspace leaves
  // "aword"; a single undo then returns to "word", which shows that both belonged to one step. The
  // text stays modified because the first typing step is still there.
  Type("ab");
  ed.DoCommand(EDC_BACKSPACE);
  EXPECT_EQ(ed.text.lines, Lines{"aword"});
  ed.DoCommand(EDC_UNDO);
  EXPECT_EQ(ed.text.lines, Lines{"word"});
  EXPECT_TRUE(ed.modified);
  ed.DoCommand(EDC_UNDO);
  EXPECT_TRUE(ed.text.lines.empty());
  EXPECT_FALSE(ed.modified);
}

TEST_F(Editor, UndoingEveryStepClearsModifiedAndANewEditDropsTheRedoList) {
  Load({"one", "two", "three"});
  ed.PlaceCaret(4, 1);
  ed.DoCommand(EDC_ENTER);
  ed.DoCommand(EDC_SELECT_ALL);
  ed.DoCommand(EDC_DELETE);
  // Deleting the whole selection leaves one empty line, unlike a fresh editor, which has none.
  EXPECT_EQ(ed.text.lines, Lines{""});
  ed.DoCommand(EDC_UNDO);
  EXPECT_EQ(ed.text.lines, (Lines{"one", "", "two", "three"}));
  EXPECT_TRUE(ed.modified);
  ed.DoCommand(EDC_UNDO);
  EXPECT_EQ(ed.text.lines, (Lines{"one", "two", "three"}));
  EXPECT_FALSE(ed.modified);
  ed.DoCommand(EDC_UNDO);  // nothing left
  EXPECT_EQ(ed.text.lines, (Lines{"one", "two", "three"}));
  ed.DoCommand(EDC_REDO);
  EXPECT_EQ(ed.text.lines, (Lines{"one", "", "two", "three"}));
  ed.PlaceCaret(1, 1);
  // At this point the undone deletion still waits in the redo list. The typed character must drop
  // it, because redoing it would apply to a text that has since changed; the redo below therefore
  // does nothing.
  Type("x");
  EXPECT_TRUE(ed.redo_list.empty());
  ed.DoCommand(EDC_REDO);
  EXPECT_EQ(ed.text.lines, (Lines{"xone", "", "two", "three"}));
}

TEST_F(Editor, LinesNeverPassTheirLimit) {
  Load({std::string(EDIT_MAX_LINE, 'x')});
  ed.DoCommand(EDC_END);
  // A character typed into a full line is dropped, both at its end and at its start: nothing
  // wraps, and no character is pushed off the end.
  ed.TypeChar('y');
  EXPECT_EQ(ed.text.lines, Lines{std::string(EDIT_MAX_LINE, 'x')});
  ed.DoCommand(EDC_HOME);
  ed.TypeChar('y');
  EXPECT_EQ(ed.text.lines, Lines{std::string(EDIT_MAX_LINE, 'x')});

  Load({});
  plat::ui().set_clipboard_text(std::string(600, 'p') + "\r\nnext");
  ed.DoCommand(EDC_PASTE);
  EXPECT_EQ(ed.text.lines, (Lines{std::string(EDIT_MAX_LINE, 'p'), "next"}));
}

TEST_F(Editor, BackspaceAndDeleteJoinLines) {
  Load({"ab", "cd"});
  ed.PlaceCaret(1, 2);
  ed.DoCommand(EDC_BACKSPACE);
  EXPECT_EQ(ed.text.lines, Lines{"abcd"});
  // The caret stays at the joint: column 3 follows the two characters of "ab".
  EXPECT_EQ(ed.caret, (EDIT_POS{1, 3}));

  Load({"ab", "cd"});
  ed.DoCommand(EDC_END);
  ed.DoCommand(EDC_DELETE);
  EXPECT_EQ(ed.text.lines, Lines{"abcd"});
  ed.DoCommand(EDC_UNDO);
  EXPECT_EQ(ed.text.lines, (Lines{"ab", "cd"}));

  // At the start of the text Backspace does nothing.
  ed.PlaceCaret(1, 1);
  ed.DoCommand(EDC_BACKSPACE);
  EXPECT_EQ(ed.text.lines, (Lines{"ab", "cd"}));
}

TEST_F(Editor, JoiningTooLongLinesLeavesTheRestOnTheNextLine) {
  Load({std::string(500, 'a'), std::string(20, 'b')});
  ed.JoinLines(1);
  EXPECT_EQ(ed.text.lines, (Lines{std::string(500, 'a') + std::string(12, 'b'), std::string(8, 'b')}));
}

TEST_F(Editor, CaretCommands) {
  // The first line has 11 characters: three blanks, then text from column 4, with its end position
  // in column 12. The cases share this one text because caret commands do not change it.
  Load({"   indented", "x"});
  const struct {
    int id;
    EDIT_POS from, to;
  } cases[] = {
      {EDC_HOME, {1, 9}, {1, 4}},   // to the first non-blank
      {EDC_HOME, {1, 4}, {1, 1}},   // already there: column 1
      {EDC_HOME, {1, 2}, {1, 1}},   // before it
      {EDC_END, {1, 1}, {1, 12}},   // after the last character
      {EDC_RIGHT, {1, 12}, {2, 1}}, // across the line end
      {EDC_LEFT, {2, 1}, {1, 12}},
      {EDC_LEFT, {1, 1}, {1, 1}},   // stays at the start
      {EDC_RIGHT, {2, 2}, {2, 2}},  // and at the end
      {EDC_DOWN, {1, 9}, {2, 2}},   // clamped to the shorter line
      {EDC_TEXT_END, {1, 1}, {2, 2}},
      {EDC_TEXT_START, {2, 2}, {1, 1}},
  };
  for (const auto& c : cases) {
    ed.PlaceCaret(c.from.column, c.from.line);
    ed.DoCommand(c.id);
    EXPECT_EQ(ed.caret, c.to) << c.id << " from " << c.from.line << "," << c.from.column;
  }
}

TEST_F(Editor, ShiftArrowSelectionsGrowFromTheCaretsSide) {
  Load({"abcdef"});
  ed.PlaceCaret(3, 1);
  // Adding 20 to a caret command's id gives the variant that extends the selection.
  ed.DoCommand(EDC_RIGHT + 20);
  ed.DoCommand(EDC_RIGHT + 20);
  EXPECT_EQ(ed.sel_start, (EDIT_POS{1, 3}));
  EXPECT_EQ(ed.sel_end, (EDIT_POS{1, 5}));
  ed.DoCommand(EDC_LEFT + 20);  // the caret's side shrinks
  EXPECT_EQ(ed.sel_end, (EDIT_POS{1, 4}));
  ed.DoCommand(EDC_LEFT + 20);
  ed.DoCommand(EDC_LEFT + 20);  // past the start it grows the other way
  // From columns 3 to 5 the three steps left give 3 to 4, then nothing, then 2 to 3. The start
  // stays in front of the end even when the caret is on the front side, and the end column itself
  // is not part of the selection.
  EXPECT_EQ(ed.sel_start, (EDIT_POS{1, 2}));
  EXPECT_EQ(ed.sel_end, (EDIT_POS{1, 3}));
  EXPECT_EQ(ed.SelectionSize(2), 1);
  ed.DoCommand(EDC_RIGHT);  // a plain move collapses
  EXPECT_EQ(ed.SelectionSize(-1), 0);
}

TEST_F(Editor, CopyCutAndPaste) {
  Load({"abc", "def"});
  ed.PlaceCaret(2, 1);
  ed.DoCommand(EDC_SELECT_FIRST + 7);  // end, extending
  ed.DoCommand(EDC_RIGHT + 20);        // past the line's end
  // The size counts the line end as two characters: b, c, CR and LF, the same four that are
  // copied.
  EXPECT_EQ(ed.SelectionSize(2), 4);
  ed.DoCommand(EDC_COPY);
  EXPECT_EQ(plat::ui().clipboard_text(), "bc\r\n");

  ed.DoCommand(EDC_CUT);
  EXPECT_EQ(ed.text.lines, Lines{"adef"});
  ed.DoCommand(EDC_PASTE);
  EXPECT_EQ(ed.text.lines, (Lines{"abc", "def"}));
  EXPECT_EQ(ed.caret, (EDIT_POS{2, 1}));

  // A multi-line paste with a tab is one undo step.
  Load({"xy"});
  ed.PlaceCaret(2, 1);
  plat::ui().set_clipboard_text("1\t2\n\n3");
  ed.DoCommand(EDC_PASTE);
  // Bare LF breaks are accepted. The "y" behind the caret moves to the end of the last pasted
  // line, and the caret stands between "3" and "y".
  EXPECT_EQ(ed.text.lines, (Lines{"x1 2", "", "3y"}));
  EXPECT_EQ(ed.caret, (EDIT_POS{3, 2}));
  ed.DoCommand(EDC_UNDO);
  EXPECT_EQ(ed.text.lines, Lines{"xy"});
}

TEST_F(Editor, DeletingSelectedLinesTakesTheEndsLineEvenAtItsFirstColumn) {
  Load({"1", "2", "3", "4"});
  ed.PlaceCaret(1, 2);
  ed.MoveCaret(1, 3, true);
  ed.DoCommand(EDC_DELETE_LINES);
  EXPECT_EQ(ed.text.lines, (Lines{"1", "4"}));
  ed.DoCommand(EDC_UNDO);
  EXPECT_EQ(ed.text.lines, (Lines{"1", "2", "3", "4"}));
}

TEST_F(Editor, OverwriteReplacesAndAppendsAtTheEnd) {
  Load({"abc"});
  ed.DoCommand(EDC_TOGGLE_INSERT);
  ed.PlaceCaret(2, 1);
  Type("XYZ");
  // X and Y replace b and c; Z finds nothing left to replace and is appended. The undo takes back
  // the three characters as one step.
  EXPECT_EQ(ed.text.lines, Lines{"aXYZ"});
  ed.DoCommand(EDC_UNDO);
  EXPECT_EQ(ed.text.lines, Lines{"abc"});
  ed.DoCommand(EDC_ENTER);  // only moves in overwrite mode
  EXPECT_EQ(ed.text.lines, Lines{"abc"});
}

TEST(EditText, CutsTextsIntoLines) {
  // CR LF and LF CR each count as one break, as does either character alone, and a break at the
  // very end opens no further line. The NUL case passes its length, 10, because a view made from
  // the literal alone would stop at the NUL. "\x01" and "b" are separate literals since \x01b
  // would be read as a single escape.
  const struct {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"a\r\nb\n\rc\rd\ne", {"a", "b", "c", "d", "e"}},
      {"a\n\nb\r\n", {"a", "", "b"}},
      {"\tx\n1\ty\nab\tz", {"  x", "1 y", "ab  z"}},  // tabs to multiples of 2
      {std::string_view("one\r\n\0junk", 10), {"one"}},  // a NUL ends the text
      {"a\x01" "b", {"a b"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EDIT_TEXT t;
    // The result is the number of lines the text was cut into, so an empty text gives 0.
    EXPECT_EQ(t.InsertText(0, c.text, EDIT_TAB_WIDTH), static_cast<std::int32_t>(c.lines.size()));
    EXPECT_EQ(t.lines, c.lines) << c.text;
  }
  EDIT_TEXT t;
  t.InsertText(0, std::string(EDIT_MAX_LINE + 3, 'q'), EDIT_TAB_WIDTH);
  EXPECT_EQ(t.lines, (Lines{std::string(EDIT_MAX_LINE, 'q'), "qqq"}));
  // Line numbers count from 1 here: 1 puts the text in front of the first line. The 0 used above
  // goes with an empty text.
  t.InsertText(1, "top", EDIT_TAB_WIDTH);
  EXPECT_EQ(t.lines.front(), "top");
}

TEST(EditText, SavesCrLfLinesAndLoadsThemBack) {
  // These tests do without the fixture, so the error kernel is started here; the failing calls at
  // the end leave their error in it.
  err_kernel_init();
  ordel_test::TempFolder dir("edit_text");
  const std::string path = dir.str() + "t.txt";
  EDIT_TEXT t;
  t.lines = {"\xcf\xf0\xe8", "", "end"};
  ASSERT_EQ(t.SaveFile(path), 1);
  // Each line gets CR LF, the last one and the empty one included, and bytes above 127 are written
  // unconverted.
  EXPECT_EQ(plat::read_file(path), std::optional<std::string>("\xcf\xf0\xe8\r\n\r\nend\r\n"));
  EDIT_TEXT back;
  EXPECT_EQ(back.LoadFile(0, path, EDIT_TAB_WIDTH), 3);
  EXPECT_EQ(back.lines, t.lines);

  // A file written with a closing NUL loads the same lines.
  ASSERT_TRUE(plat::write_file_atomic(path, std::string("a\r\nb\r\n\0", 7)));
  EDIT_TEXT nul;
  EXPECT_EQ(nul.LoadFile(0, path, EDIT_TAB_WIDTH), 2);
  EXPECT_EQ(nul.lines, (Lines{"a", "b"}));

  // A failed load gives -1, which cannot be mistaken for a count of lines, while a failed save
  // gives 0 against 1 for success. Saving does not create missing folders.
  EXPECT_EQ(back.LoadFile(0, dir.str() + "missing.txt", EDIT_TAB_WIDTH), -1);
  EXPECT_EQ(err_current_record().code, 10);
  EXPECT_NE(std::strstr(err_current_record().extra, "missing.txt"), nullptr);
  EXPECT_EQ(back.SaveFile(dir.str() + "no/such/folder.txt"), 0);
  EXPECT_EQ(err_current_record().code, 10);
  err_kernel_free();
}

}  // namespace
