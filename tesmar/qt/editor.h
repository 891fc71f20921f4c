// The script editor on QScintilla. The document's text buffer is the model:
// the view shows its lines joined by line feeds, every byte through the
// Windows-1251 table, with a CR or LF inside a line shown as U+240D or U+240A
// so that the view's line numbers are the buffer's. Every edit is passed on to
// the buffer; undo is the view's. The four line flags are markers.
#pragma once

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tesmar/core/settings.h"
#include "tesmar/core/textbuf.h"

namespace tesmar::qt {

// A buffer line as the view shows it, and back.
QString view_line(std::string_view bytes);
std::string buffer_line(const QString& text);

// Colours the view's lines with the workbench's line parser, carrying the
// parser's state from line to line in Scintilla's line states.
class ScriptLexer final : public QsciLexerCustom {
 public:
  ScriptLexer(int language, const LookSettings& look, QObject* parent = nullptr);

  const char* language() const override;
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;
  void styleText(int start, int end) override;

  int script_language() const { return language_; }
  void set_script_language(int language) { language_ = language; }

 private:
  int language_;
  LookSettings look_;
};

class ScriptEditor : public QsciScintilla {
 public:
  // Markers, in the order of the line flags' bits (0x10000 << marker). The
  // execution line's marker colours the line; its arrow in the margin is a
  // marker of its own, numbered last so that it is drawn over a breakpoint.
  enum Marker { kMarkExecution = 0, kMarkBreakpoint = 1, kMarkError = 2, kMarkBookmark = 3, kMarkExecutionArrow = 4 };

  ScriptEditor(TextBuffer& buffer, int language, const LookSettings& look, QWidget* parent = nullptr);

  TextBuffer& buffer() { return buffer_; }
  int script_language() const { return lexer_->script_language(); }
  void set_script_language(int language);

  // Shows the buffer again (after a load) and drops the view's undo history.
  void reload();

  // A line flag in the buffer and its marker together.
  void set_line_flag(int line, std::uint32_t flag, bool on);
  // The error line: caret to its start, shown, flag on it alone. A line the
  // text no longer has changes nothing.
  void mark_error_line(int line);
  void clear_error_lines();
  // The execution line: as the error line, and remembered until cleared.
  void mark_execution_line(int line);
  void clear_execution_line();

  // Comment-out of the selection: "'" (VBScript) or "//" (JScript) before its
  // text and after each of its line breaks, as one undoable step.
  bool comment_out();
  // Inverts the breakpoint flag of the caret's line, when the text has more
  // than one line.
  bool toggle_breakpoint();
  // Finds the text from the caret; a miss says "Нет строки \"x\"" in a box.
  bool find_text(const QString& what, bool forward, bool match_case, bool whole_word);
  // Replaces every occurrence; their number.
  int replace_all(const QString& what, const QString& with, bool match_case, bool whole_word);
  // The buffer's read-only flag, which the view follows.
  void set_buffer_read_only(bool on);

  // The breakpoint of a line was toggled (the line, whether it is set now).
  std::function<void(int, bool)> on_breakpoint_toggled;
  // A right click: the owner shows the editor's popup menu there.
  std::function<void(const QPoint&)> on_context_menu;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void on_modified(int position, int type, const char* text, int length, int lines_added, int line, int, int, int, int);
  void sync_flags(int from, int to);
  // A line flag's marker (with the execution arrow for the execution line).
  void add_marker(int line, int marker);
  void delete_marker(int line, int marker);

  TextBuffer& buffer_;
  ScriptLexer* lexer_;
  bool loading_ = false;
  int execution_line_ = -1;
};

// A second view of an editor's text below it (the window split): it shares
// the editor's Scintilla document, so its edits reach the buffer through the
// editor, and the markers and undo are the same.
class ScriptSecondView : public QsciScintilla {
 public:
  ScriptSecondView(ScriptEditor& editor, const LookSettings& look, QWidget* parent = nullptr);
};

}  // namespace tesmar::qt
