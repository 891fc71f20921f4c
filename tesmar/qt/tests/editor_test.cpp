// The script editor on real widgets: colouring, commands, markers, search,
// wheel and read-only. Texts are Windows-1251.
#include "tesmar/qt/editor.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include "tesmar/core/syntax.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"

namespace {

using Editor = tesmar_test::QtFixture;
using tesmar::kColourComment, tesmar::kColourKeyword, tesmar::kColourNormal, tesmar::kColourNumber,
    tesmar::kColourPreprocessor, tesmar::kColourString;

// Checks the script editor against the text buffer it edits: after typing, commands, undo or edits
// from a second view, the buffer's lines and flags and the editor's markers must agree.
// editor_over puts a new buffer in the fixture and an editor over it; the tests then drive the
// editor with calls or synthetic keys and read the result back from the buffer or the widget.
// Colours are read as Scintilla style numbers, while the execution arrow is looked for in grabbed
// pixels.
int style_at(tesmar::qt::ScriptEditor& ed, int line, int column) {
  // Scintilla positions count bytes, so the character column has to be converted, which matters
  // for Cyrillic lines.
  const long pos = ed.positionFromLineIndex(line, column);
  return static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos));
}

std::vector<std::string> lines_of(const tesmar::TextBuffer& b) {
  std::vector<std::string> out;
  for (int i = 0; i < b.line_count(); ++i) out.push_back(b.line(i));
  return out;
}

TEST_F(Editor, ColoursLinesAsTheParserSays) {
  struct Check {
    int line, column, style;
  };
  // The rows pin down the parser's own rules. In s = "a\"b"; var the backslash does not escape:
  // the quote at 7 ends the string, b at 8 is normal, and the quote at 9 opens a string that runs
  // on over var. With language 2 a single quote starts a comment, so x at 15 after 'abc'; is still
  // coloured as one.
  const struct Case {
    int language;
    std::initializer_list<const char*> lines;
    std::vector<Check> checks;
  } cases[] = {
      {1,
       {"Dim x ' remark"},
       {{0, 0, kColourKeyword}, {0, 4, kColourNormal}, {0, 6, kColourComment}, {0, 12, kColourComment}}},
      {1, {"dim x"}, {{0, 0, kColourNormal}}},
      {1,
       {"#include x", "  #y"},
       {{0, 0, kColourPreprocessor}, {0, 5, kColourPreprocessor}, {1, 2, kColourPreprocessor}}},
      {1, {"x = 1 // c"}, {{0, 6, kColourComment}, {0, 9, kColourComment}}},
      {1,
       {"LoadPicture Space UCase Year Property If"},
       {{0, 0, kColourNormal},
        {0, 12, kColourNormal},
        {0, 18, kColourNormal},
        {0, 24, kColourNormal},
        {0, 29, kColourNormal},
        {0, 38, kColourKeyword}}},
      {1,
       {"x = 0x1F + 1.5e3 + 0x + 5a + 7"},
       {{0, 4, kColourNumber},
        {0, 11, kColourNumber},
        {0, 19, kColourNormal},
        {0, 24, kColourNormal},
        {0, 29, kColourNumber}}},
      {1, {"' Привет, мир", "Dim ы"}, {{0, 3, kColourComment}, {0, 12, kColourComment}, {1, 0, kColourKeyword}}},
      {2, {"var s = 'abc'; x"}, {{0, 0, kColourKeyword}, {0, 8, kColourComment}, {0, 15, kColourComment}}},
      {2,
       {"s = \"a\\\"b\"; var"},
       {{0, 4, kColourString}, {0, 7, kColourString}, {0, 8, kColourNormal}, {0, 12, kColourString}}},
      {2,
       {"a /* start", "middle var", "end */ var", "Var"},
       {{0, 0, kColourNormal},
        {0, 2, kColourComment},
        {1, 0, kColourComment},
        {1, 7, kColourComment},
        {2, 4, kColourComment},
        {2, 7, kColourKeyword},
        {3, 0, kColourNormal}}},
  };
  for (const Case& c : cases) {
    auto ed = editor_over(c.lines, c.language);
    // Scintilla styles text when it is needed for painting, and this editor is never shown;
    // without the call the style bytes would not be set.
    ed->SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    for (const Check& k : c.checks)
      EXPECT_EQ(style_at(*ed, k.line, k.column), k.style)
          << *c.lines.begin() << " line " << k.line << " col " << k.column;
  }
}

TEST_F(Editor, CommentOutPutsTheLanguagesMarkAfterEveryBreakAsOneStep) {
  for (const auto& [language, mark] : {std::pair{1, "'"}, std::pair{2, "//"}}) {
    auto ed = editor_over({"a", "b", "c"}, language);
    // The selection ends at the start of c, just after a break, so c gets a mark as well though
    // none of its text is selected.
    ed->setSelection(0, 0, 2, 0);  // two whole lines with the break after the second
    ASSERT_TRUE(ed->comment_out());
    const std::string m = mark;
    EXPECT_EQ(lines_of(*buffer), (std::vector<std::string>{m + "a", m + "b", m + "c"}));
    EXPECT_TRUE(buffer->modified());
    ed->undo();
    EXPECT_EQ(lines_of(*buffer), (std::vector<std::string>{"a", "b", "c"}));
  }
  auto ed = editor_over({"a"});
  EXPECT_FALSE(ed->comment_out());  // nothing selected
}

TEST_F(Editor, F9TogglesABreakpointOnlyInTextsOfMoreThanOneLine) {
  auto one = editor_over({"x = 1"});
  QTest::keyClick(one.get(), Qt::Key_F9);
  EXPECT_EQ(buffer->flags(0) & tesmar::kLineBreakpoint, 0u);
  EXPECT_EQ(one->markersAtLine(0), 0u);

  auto two = editor_over({"x = 1", "y = 2"});
  two->setCursorPosition(1, 2);
  QTest::keyClick(two.get(), Qt::Key_F9);
  EXPECT_NE(buffer->flags(1) & tesmar::kLineBreakpoint, 0u);
  // markersAtLine gives a bit mask; comparing all of it also proves that no other marker is on the
  // line.
  EXPECT_EQ(two->markersAtLine(1), 1u << tesmar::qt::ScriptEditor::kMarkBreakpoint);
  QTest::keyClick(two.get(), Qt::Key_F9);
  EXPECT_EQ(buffer->flags(1), 0u);
}

TEST_F(Editor, FlagsAndMarkersAgreeAfterEditsAboveThem) {
  auto ed = editor_over({"l0", "l1", "l2", "l3", "l4"});
  ed->set_line_flag(3, tesmar::kLineBookmark, true);
  ed->set_line_flag(4, tesmar::kLineBreakpoint, true);
  // Flags from bit 16 up follow the order of the editor's marker numbers, so a shift by 16 must
  // give the marker mask; reordering one side means reordering the other. The ASSERT inside leaves
  // just the lambda, not the test.
  const auto agree = [&] {
    ASSERT_EQ(buffer->line_count(), ed->lines());
    for (int i = 0; i < buffer->line_count(); ++i)
      EXPECT_EQ(buffer->flags(i) >> 16, ed->markersAtLine(i) & 0xFu) << "line " << i;
  };
  ed->insertAt(QStringLiteral("x\ny\n"), 1, 0);
  agree();
  EXPECT_NE(buffer->flags(5) & tesmar::kLineBookmark, 0u);
  EXPECT_EQ(buffer->line(1), "x");
  // Of l0, x, y, l1 this removes everything from the 0 up to l1, which joins the rest to ll1.
  // Three breaks go, and the bookmark moves from 5 back to 2.
  ed->setSelection(0, 1, 3, 0);
  ed->removeSelectedText();
  agree();
  EXPECT_EQ(buffer->line(0), "ll1");
  EXPECT_NE(buffer->flags(2) & tesmar::kLineBookmark, 0u);

  // Error and execution marks: one line at a time; a line the text lacks changes nothing.
  ed->mark_error_line(1);
  ed->mark_error_line(2);
  ed->mark_error_line(99);
  EXPECT_EQ(buffer->lines_with(tesmar::kLineError), std::vector<int>{2});
  ed->mark_execution_line(0);
  ed->mark_execution_line(-1);
  EXPECT_EQ(buffer->lines_with(tesmar::kLineExecution), std::vector<int>{0});
  agree();
}

// Stopped at a breakpoint far down the text: the line comes into view and its
// execution arrow is drawn over the breakpoint's circle.
TEST_F(Editor, TheExecutionLineIsScrolledToAndItsArrowDrawn) {
  std::vector<std::string> texts;
  for (int i = 0; i < 100; ++i) texts.push_back("x = " + std::to_string(i));
  std::string all;
  for (const std::string& t : texts) all += (all.empty() ? "" : "\r\n") + t;
  buffer = std::make_unique<tesmar::TextBuffer>();
  buffer->load_from_text(all);
  tesmar::qt::ScriptEditor ed(*buffer, 1, tesmar::LookSettings{});
  ed.resize(400, 300);
  ed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ed));
  ed.set_line_flag(60, tesmar::kLineBreakpoint, true);
  const QColor arrow = tesmar_test::kArrowColour;
  EXPECT_EQ(tesmar_test::margin_pixels(ed, 60, arrow), 0);
  ed.mark_execution_line(60);
  QApplication::processEvents();
  EXPECT_NE(ed.markersAtLine(60) & (1u << tesmar::qt::ScriptEditor::kMarkExecution), 0u);
  EXPECT_LE(ed.firstVisibleLine(), 60);
  EXPECT_GT(ed.firstVisibleLine() + ed.SendScintilla(QsciScintilla::SCI_LINESONSCREEN), 60);
  const int shown = tesmar_test::margin_pixels(ed, 60, arrow);
  // margin_pixels counts exact matches of the colour, so blended edge pixels do not help to reach
  // the 20 asked for.
  EXPECT_GE(shown, 20) << shown;
  ed.clear_execution_line();
  EXPECT_EQ(tesmar_test::margin_pixels(ed, 60, arrow), 0);
  // The breakpoint's circle must be visible again: clearing the execution mark leaves the other
  // flag alone.
  EXPECT_GT(tesmar_test::margin_pixels(ed, 60, QColor(0x80, 0x00, 0x00)), 0);
}

TEST_F(Editor, AMissedSearchSaysSoAndAHitSelects) {
  // Records the message boxes, so it has to exist before the search that misses.
  ordel_test::HeadlessBoxes boxes;
  auto ed = editor_over({"alpha", "beta Жук"});
  EXPECT_TRUE(ed->find_text(QStringLiteral("Жук"), true, false, false));
  EXPECT_EQ(tesmar::qt::buffer_line(ed->selectedText()), "Жук");
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_FALSE(ed->find_text(QStringLiteral("x"), true, false, false));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last_text(), "Нет строки \"x\"");
  EXPECT_EQ(boxes.shown().back().caption, "Tesmar");
}

TEST_F(Editor, TheWheelScrollsTwoLinesANotch) {
  std::initializer_list<const char*> many = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12",
                                             "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24",
                                             "25", "26", "27", "28", "29", "30", "31", "32", "33", "34", "35", "36",
                                             "37", "38", "39", "40", "41", "42", "43", "44", "45", "46"};
  auto ed = editor_over(many);
  ed->resize(200, 100);
  ed->show();
  const auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(ed->viewport(), &event);
  };
  EXPECT_EQ(ed->firstVisibleLine(), 0);
  wheel(-120);
  EXPECT_EQ(ed->firstVisibleLine(), 2);
  wheel(-240);
  EXPECT_EQ(ed->firstVisibleLine(), 6);
  wheel(120);
  EXPECT_EQ(ed->firstVisibleLine(), 4);
}

TEST_F(Editor, ASecondViewEditsTheSameBufferOnceAndShowsTheSameMarkers) {
  auto ed = editor_over({"a", "b"});
  tesmar::qt::ScriptSecondView second(*ed, tesmar::LookSettings{});
  // Both views show one text; if each of them passed this change on to the buffer, it would go in
  // twice.
  second.insertAt(QStringLiteral("x\ny"), 1, 1);
  EXPECT_EQ(lines_of(*buffer), (std::vector<std::string>{"a", "bx", "y"}));
  EXPECT_EQ(ed->lines(), 3);
  ed->set_line_flag(2, tesmar::kLineBookmark, true);
  EXPECT_EQ(second.markersAtLine(2), 1u << tesmar::qt::ScriptEditor::kMarkBookmark);
  second.undo();
  EXPECT_EQ(lines_of(*buffer), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Editor, ReadOnlyBlocksTyping) {
  auto ed = editor_over({"abc"});
  ed->set_buffer_read_only(true);
  QTest::keyClicks(ed.get(), "xy");
  EXPECT_EQ(buffer->line(0), "abc");
  EXPECT_FALSE(buffer->modified());
  ed->set_buffer_read_only(false);
  // Typing goes in at the cursor, so it is moved to the end to get abcxy.
  ed->setCursorPosition(0, 3);
  QTest::keyClicks(ed.get(), "xy");
  EXPECT_EQ(buffer->line(0), "abcxy");
  EXPECT_TRUE(buffer->modified());
}

}  // namespace
