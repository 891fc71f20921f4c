/*
 * Keeps a Scintilla view and a line buffer in step and colours the script shown. reload() fills
 * the view from the buffer, and on_modified() carries each later edit back line by line, with
 * loading_ keeping the first from setting off the second. Flags set by the program go to the
 * buffer first and then to the markers, while after an edit sync_flags() takes them from the
 * markers back to the buffer. Line indexes therefore have to mean the same on both sides, which
 * the conversion of line ends inside a line preserves.
 */
#include "tesmar/qt/editor.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "tesmar/core/syntax.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

namespace {

constexpr char16_t kShownCr = 0x240D;
constexpr char16_t kShownLf = 0x240A;

// Red is in the lowest byte: 0xC08000 gives red 0, green 0x80, blue 0xC0.
QColor colour_of(int colorref) { return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF); }

// Marker 0 is 0x10000 and marker 3 is 0x80000; the execution arrow has no flag of its own.
std::uint32_t flag_of(int marker) { return 0x10000u << marker; }

}  // namespace

QString view_line(std::string_view bytes) {
  std::u16string wide = plat::cp1251_to_utf16(bytes);
  for (char16_t& c : wide) {
    if (c == u'\r')
      c = kShownCr;
    else if (c == u'\n')
      c = kShownLf;
  }
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string buffer_line(const QString& text) {
  std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  for (char16_t& c : wide) {
    // The shown signs have to be turned back before the conversion, because Windows-1251 has no
    // place for them.
    if (c == kShownCr)
      c = u'\r';
    else if (c == kShownLf)
      c = u'\n';
  }
  return plat::utf16_to_cp1251(wide);
}

// --- lexer ---------------------------------------------------------------

ScriptLexer::ScriptLexer(int language, const LookSettings& look, QObject* parent)
    : QsciLexerCustom(parent), language_(language), look_(look) {}

const char* ScriptLexer::language() const { return language_ == 2 ? "JScript" : "VBScript"; }

// QScintilla takes a style with an empty description as not in use, so a style written by
// styleText() needs a name here.
QString ScriptLexer::description(int style) const {
  switch (style) {
    case kColourNormal:
      return QStringLiteral("Text");
    case kColourKeyword:
      return QStringLiteral("Keyword");
    case kColourComment:
      return QStringLiteral("Comment");
    case kColourNumber:
      return QStringLiteral("Number");
    case kColourString:
      return QStringLiteral("String");
    case kColourPreprocessor:
      return QStringLiteral("Preprocessor");
    default:
      break;
  }
  return style == 0 ? QStringLiteral("Default") : QString();
}

QColor ScriptLexer::defaultColor(int style) const {
  switch (style) {
    case kColourKeyword:
      return colour_of(look_.color_keyword);
    case kColourComment:
      return colour_of(look_.color_comment);
    case kColourString:
      return colour_of(look_.color_string);
    case kColourNumber:
      return QColor(0xFF, 0x00, 0x00);
    case kColourPreprocessor:
      return QColor(0x00, 0x80, 0xC0);
    default:
      break;
  }
  return QColor(Qt::black);
}

QColor ScriptLexer::defaultPaper(int) const { return QColor(Qt::white); }

QFont ScriptLexer::defaultFont(int) const {
  QFont font(QStringLiteral("Liberation Mono"));
  font.setStyleHint(QFont::Monospace);
  // The height may be negative, and only its size counts: -16 gives 12 points, as does 0 through
  // the fallback of 16.
  const int height = look_.font.height < 0 ? -look_.font.height : look_.font.height;
  // Scintilla takes sizes in points: the font's pixel height at 96 dots an inch.
  font.setPointSizeF((height > 0 ? height : 16) * 0.75);
  return font;
}

// Styles whole lines: it goes back to the start of the line holding start and runs through the
// line holding end, because the parser can only begin at a line's start with the state left by the
// line before.
void ScriptLexer::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  if (!ed) return;
  int line = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
  const int last = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end));
  // The first line has no predecessor and begins with state 0.
  std::uint32_t state =
      line > 0 ? static_cast<std::uint32_t>(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, line - 1)) : 0;
  // The parser runs on the view's UTF-8 bytes: every character it looks at
  // is ASCII, and a character of more bytes is to it what as many other
  // characters are, so its columns are Scintilla's positions.
  const char* text = reinterpret_cast<const char*>(ed->SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
  std::vector<ColourBlock> blocks;
  const int first = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
  // One style byte a position, handed over in one call.
  std::string styles;
  for (; line <= last; ++line) {
    const int line_start = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
    const int line_end = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line));
    const int next = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1));
    const std::string_view bytes(text + line_start, static_cast<std::size_t>(line_end - line_start));
    blocks.clear();
    state = colour_line(bytes, state, language_, &blocks);
    ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, line, static_cast<long>(state));
    const std::size_t base = styles.size();
    // The bytes up to the next line's start are included, so the line feed gets a style too and
    // the styles stay aligned with the positions. The larger of the two ends keeps the length from
    // going negative where no next line follows.
    styles.append(static_cast<std::size_t>(std::max(next, line_end) - line_start), static_cast<char>(kColourNormal));
    const int length = line_end - line_start;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const int from = std::clamp(blocks[b].start, 0, length);
      // A block reaches to the start of the next one, the last to the line's end: starts 0 and 4
      // in a line of 10 bytes colour 0-3 and 4-9. Bytes before the first block keep the normal
      // colour.
      const int to = b + 1 < blocks.size() ? std::clamp(blocks[b + 1].start, 0, length) : length;
      if (to > from) std::memset(styles.data() + base + from, blocks[b].colour, static_cast<std::size_t>(to - from));
    }
  }
  // Styling has to begin at the first line's start, not at start, since that is where the
  // collected bytes begin.
  startStyling(first);
  ed->SendScintilla(QsciScintilla::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.data());
}

// --- editor --------------------------------------------------------------

namespace {

// What every view of a script shows besides its text: line ends, lexer,
// the marker margin and the four markers.
void set_up_view(QsciScintilla& view, ScriptLexer* lexer) {
  view.setUtf8(true);
  // Line feeds alone separate lines here, and pasted text is converted to them; on_modified()
  // strips no other line end.
  view.setEolMode(QsciScintilla::EolUnix);
  view.setEolVisibility(false);
  view.SendScintilla(QsciScintilla::SCI_SETPASTECONVERTENDINGS, 1);
  view.setLexer(lexer);
  view.setMarginWidth(0, 0);
  view.setMarginWidth(1, 16);
  view.setMarginSensitivity(1, false);
  // The execution line's colour is no margin symbol: out of the margin, it
  // colours the line.
  view.setMarginMarkerMask(1, (1 << ScriptEditor::kMarkBreakpoint) | (1 << ScriptEditor::kMarkError) |
                                  (1 << ScriptEditor::kMarkBookmark) | (1 << ScriptEditor::kMarkExecutionArrow));
  view.markerDefine(QsciScintilla::Background, ScriptEditor::kMarkExecution);
  view.markerDefine(QsciScintilla::RightArrow, ScriptEditor::kMarkExecutionArrow);
  view.markerDefine(QsciScintilla::Circle, ScriptEditor::kMarkBreakpoint);
  view.markerDefine(QsciScintilla::Rectangle, ScriptEditor::kMarkError);
  view.markerDefine(QsciScintilla::Bookmark, ScriptEditor::kMarkBookmark);
  view.setMarkerBackgroundColor(QColor(0xFF, 0xFF, 0xA0), ScriptEditor::kMarkExecution);
  view.setMarkerBackgroundColor(QColor(0xFF, 0xFF, 0x00), ScriptEditor::kMarkExecutionArrow);
  view.setMarkerBackgroundColor(QColor(0x80, 0x00, 0x00), ScriptEditor::kMarkBreakpoint);
  view.setMarkerBackgroundColor(QColor(0xFF, 0x00, 0x00), ScriptEditor::kMarkError);
  view.setMarkerBackgroundColor(QColor(0x00, 0x00, 0xFF), ScriptEditor::kMarkBookmark);
  view.setMinimumSize(30, 30);
}

}  // namespace

ScriptSecondView::ScriptSecondView(ScriptEditor& editor, const LookSettings& look, QWidget* parent)
    : QsciScintilla(parent) {
  // The view gets a lexer of its own but no connection to on_modified(): the editor already hears
  // of changes to the shared document, and a second listener would apply them to the buffer twice.
  set_up_view(*this, new ScriptLexer(editor.script_language(), look, this));
  setDocument(editor.document());
}

ScriptEditor::ScriptEditor(TextBuffer& buffer, int language, const LookSettings& look, QWidget* parent)
    : QsciScintilla(parent), buffer_(buffer), lexer_(new ScriptLexer(language, look, this)) {
  // The view is set up before reload() puts in text and markers, which depend on the UTF-8 mode
  // and the marker definitions.
  set_up_view(*this, lexer_);
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &ScriptEditor::on_modified);
  reload();
}

void ScriptEditor::set_script_language(int language) {
  lexer_->set_script_language(language);
  // A change of language alters no text, so the colouring has to be asked for.
  recolor();
}

void ScriptEditor::reload() {
  // setText() raises the same notifications as typing; without this on_modified() would write the
  // text back into the buffer being read.
  loading_ = true;
  QString all;
  for (int i = 0; i < buffer_.line_count(); ++i) {
    // The feed goes between lines, not after the last: three buffer lines give two feeds and three
    // view lines.
    if (i > 0) all += QLatin1Char('\n');
    all += view_line(buffer_.line(i));
  }
  setText(all);
  markerDeleteAll();
  for (int i = 0; i < buffer_.line_count(); ++i)
    for (int m = 0; m < 4; ++m)
      if (buffer_.flags(i) & flag_of(m)) add_marker(i, m);
  // Otherwise undo could go back to the text before the load.
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  setModified(false);
  setReadOnly(buffer_.read_only());
  loading_ = false;
}

void ScriptEditor::on_modified(int position, int type, const char*, int, int lines_added, int, int, int, int, int) {
  if (loading_ || !(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) return;
  // The view has a line even when the buffer has none, so the buffer is started before its lines
  // are addressed.
  if (!buffer_.has_lines()) buffer_.init_new();
  const int line = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, position));
  const bool was_read_only = buffer_.read_only();
  buffer_.set_read_only(false);  // the view refuses edits while it is read-only
  if (lines_added > 0) {
    for (int i = 1; i <= lines_added; ++i) buffer_.insert_line(line + i, {});
  } else if (lines_added < 0) {
    buffer_.remove_lines(line + 1, -lines_added);
  }
  for (int i = line; i <= line + std::max(lines_added, 0); ++i) {
    // The view's line text includes its line feed, which a buffer line does not hold.
    QString text = this->text(i);
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    buffer_.set_line(i, buffer_line(text));
  }
  buffer_.set_read_only(was_read_only);
  // Scintilla moves markers along with the lines, so after an edit the view knows the flags of the
  // touched lines.
  sync_flags(line, line + std::max(lines_added, 0));
}

void ScriptEditor::sync_flags(int from, int to) {
  for (int i = from; i <= to && i < buffer_.line_count(); ++i) {
    const unsigned markers = markersAtLine(i);
    for (int m = 0; m < 4; ++m) buffer_.set_flag(i, flag_of(m), (markers >> m) & 1u);
  }
}

void ScriptEditor::set_line_flag(int line, std::uint32_t flag, bool on) {
  // When the buffer reports false, the markers are left alone.
  if (!buffer_.set_flag(line, flag, on)) return;
  for (int m = 0; m < 4; ++m) {
    // The flag may hold several bits, each handled by its own marker: 0x40000 is marker 2.
    if (!(flag & flag_of(m))) continue;
    if (on)
      add_marker(line, m);
    else
      delete_marker(line, m);
  }
}

void ScriptEditor::add_marker(int line, int marker) {
  // Scintilla stacks repeated markers and removes one copy at a time, so a second copy would
  // outlive delete_marker().
  if (!(markersAtLine(line) & (1u << marker))) markerAdd(line, marker);
  if (marker == kMarkExecution) add_marker(line, kMarkExecutionArrow);
}

void ScriptEditor::delete_marker(int line, int marker) {
  markerDelete(line, marker);
  if (marker == kMarkExecution) markerDelete(line, kMarkExecutionArrow);
}

void ScriptEditor::mark_error_line(int line) {
  if (line < 0 || line >= buffer_.line_count()) return;
  setCursorPosition(line, 0);
  ensureLineVisible(line);
  // Clearing comes before setting, or the new mark would be wiped with the old ones.
  clear_error_lines();
  set_line_flag(line, kLineError, true);
}

void ScriptEditor::clear_error_lines() {
  buffer_.clear_flag_everywhere(kLineError);
  markerDeleteAll(kMarkError);
}

void ScriptEditor::mark_execution_line(int line) {
  if (line < 0 || line >= buffer_.line_count()) return;
  // This needs the old execution_line_, so it runs before the new line is stored.
  clear_execution_line();
  setCursorPosition(line, 0);
  ensureLineVisible(line);
  set_line_flag(line, kLineExecution, true);
  execution_line_ = line;
}

void ScriptEditor::clear_execution_line() {
  if (execution_line_ >= 0) set_line_flag(execution_line_, kLineExecution, false);
  execution_line_ = -1;
}

// Works on the selected text as one string: "a", feed, "b" becomes "'a", feed, "'b" in VBScript.
// It returns false, changing nothing, for a read-only view or an empty selection.
bool ScriptEditor::comment_out() {
  if (isReadOnly() || !hasSelectedText()) return false;
  int line_from = 0, index_from = 0, line_to = 0, index_to = 0;
  getSelection(&line_from, &index_from, &line_to, &index_to);
  const QString mark = script_language() == 2 ? QStringLiteral("//") : QStringLiteral("'");
  QString text = selectedText();
  text.replace(QLatin1Char('\n'), QLatin1Char('\n') + mark);
  text.prepend(mark);
  beginUndoAction();
  removeSelectedText();
  insertAt(text, line_from, index_from);
  endUndoAction();
  // The caret goes to the end of what was put in.
  const int start = static_cast<int>(positionFromLineIndex(line_from, index_from));
  // Scintilla positions count UTF-8 bytes, so a Cyrillic letter counts as two and the length in
  // characters would fall short.
  const int end = start + text.toUtf8().size();
  SendScintilla(SCI_GOTOPOS, end);
  ensureCursorVisible();
  return true;
}

bool ScriptEditor::toggle_breakpoint() {
  if (!buffer_.has_lines() || buffer_.line_count() <= 1) return false;
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  const bool on = !(buffer_.flags(line) & kLineBreakpoint);
  set_line_flag(line, kLineBreakpoint, on);
  // The owner is told after buffer and marker have changed, so it can read the new state.
  if (on_breakpoint_toggled) on_breakpoint_toggled(line, on);
  return true;
}

bool ScriptEditor::find_text(const QString& what, bool forward, bool match_case, bool whole_word) {
  if (what.isEmpty()) return false;
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  // A backward search starts at the selection's beginning; from its end it could find the selected
  // match again.
  if (!forward && hasSelectedText()) {
    int lf = 0, ifr = 0, lt = 0, it = 0;
    getSelection(&lf, &ifr, &lt, &it);
    line = lf;
    index = ifr;
  }
  // The search wraps round the text's end, so a miss means the text is nowhere in it.
  if (findFirst(what, false, match_case, whole_word, true, forward, line, index, true)) return true;
  const std::string message = text_of(8606);
  const std::string needle = buffer_line(what);
  std::string shown;
  // The first "%s" gives way to the sought text in Windows-1251; a message without one is shown
  // unchanged.
  if (const std::size_t at = message.find("%s"); at != std::string::npos)
    shown = message.substr(0, at) + needle + message.substr(at + 2);
  else
    shown = message;
  plat::ui().message_box(nullptr, shown.c_str(), "Tesmar", 0);
  return false;
}

int ScriptEditor::replace_all(const QString& what, const QString& with, bool match_case, bool whole_word) {
  if (what.isEmpty() || isReadOnly()) return 0;
  int count = 0;
  beginUndoAction();
  // The search runs once from the top without wrapping, and findNext() goes on behind the text put
  // in. Replacing "a" by "aa" in "a a" therefore ends after two replacements.
  bool found = findFirst(what, false, match_case, whole_word, false, true, 0, 0, false);
  while (found) {
    replace(with);
    ++count;
    found = findNext();
  }
  endUndoAction();
  return count;
}

void ScriptEditor::set_buffer_read_only(bool on) {
  buffer_.set_read_only(on);
  setReadOnly(on);
}

void ScriptEditor::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) {
    QsciScintilla::wheelEvent(event);
    return;
  }
  // Two lines a notch, whatever the system's setting.
  const int notches = std::max(1, std::abs(delta) / 120);
  SendScintilla(SCI_LINESCROLL, 0, static_cast<long>((delta < 0 ? 2 : -2) * notches));
  event->accept();
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
  // Other modifiers, such as the keypad's, are masked out so that they don't hide a shortcut.
  // Ctrl+Shift+R is not taken here and goes on to Scintilla.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  if (event->key() == Qt::Key_F9 && mods == Qt::NoModifier) {
    toggle_breakpoint();
    return;
  }
  if (event->key() == Qt::Key_R && mods == Qt::ControlModifier) {
    comment_out();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void ScriptEditor::contextMenuEvent(QContextMenuEvent* event) {
  if (on_context_menu) on_context_menu(event->globalPos());
  // The base class is not called, so Scintilla's own menu doesn't appear, even when no handler is
  // set.
  event->accept();
}

}  // namespace tesmar::qt
