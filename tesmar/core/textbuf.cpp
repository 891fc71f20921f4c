/*
 * Holds a text as lines with per-line flags and moves it between memory, files and stored rows.
 * Text from a row is cut at CR LF only, while a file is cut at the style of its first line end and
 * saved with that same style. Line ends are never kept in the list; they are put back between
 * lines on output. Edits go through a check of the read-only state and the range, then through
 * set_modified, which tells the observer. Flag changes skip both the read-only check and the
 * modified state.
 */
#include "tesmar/core/textbuf.h"

#include "platform/files/paths.h"
#include "tesmar/core/settings.h"

namespace tesmar {

namespace {

std::string_view end_text(LineEnds ends) {
  switch (ends) {
    case LineEnds::lf: return "\n";
    case LineEnds::cr: return "\r";
    case LineEnds::crlf: break;
  }
  return "\r\n";
}

// The style of the first line end in the text; CR LF when there is none.
LineEnds detect_ends(std::string_view text) {
  // The first CR or LF decides for the whole text: "a\nb\r\n" is LF. A CR counts as CR LF only if
  // an LF follows directly, so a CR as the last character is plain CR.
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return LineEnds::crlf;
  if (text[at] == '\n') return LineEnds::lf;
  return at + 1 < text.size() && text[at + 1] == '\n' ? LineEnds::crlf : LineEnds::cr;
}

}  // namespace

void TextBuffer::init_new() {
  lines_.assign(1, Line{});
  ends_ = LineEnds::crlf;
  set_modified(false);
}

void TextBuffer::free_all() { lines_.clear(); }

bool TextBuffer::load_from_text(std::string_view text) {
  lines_.clear();
  ends_ = LineEnds::crlf;
  set_modified(false);
  // Empty text leaves no lines at all and gives false; load_file makes one empty line of an empty
  // file.
  if (text.empty()) return false;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find("\r\n", from);
    if (at == std::string_view::npos) break;
    lines_.push_back(Line{std::string(text.substr(from, at - from))});
    from = at + 2;
  }
  lines_.push_back(Line{std::string(text.substr(from))});
  return true;
}

bool TextBuffer::load_file(const std::string& path) {
  const std::optional<std::string> bytes = plat::read_file(path);
  if (!bytes) return false;
  const LineEnds ends = detect_ends(*bytes);
  const std::string_view end = end_text(ends);
  // The lines are gathered apart and moved in at the end; a file that cannot be read has returned
  // before this and leaves the buffer as it was. Other line ends stay in the text: with LF,
  // "a\nb\r\nc" gives "a", "b\r" and "c".
  std::vector<Line> lines;
  std::string_view text = *bytes;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(end, from);
    if (at == std::string_view::npos) break;
    lines.push_back(Line{std::string(text.substr(from, at - from))});
    from = at + end.size();
  }
  lines.push_back(Line{std::string(text.substr(from))});
  lines_ = std::move(lines);
  ends_ = ends;
  set_modified(false);
  return true;
}

bool TextBuffer::save_file(const std::string& path) {
  const std::string_view end = end_text(ends_);
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Ends go between lines only. A file that ended in a line end has an empty last line, which
    // brings that end back, so an unedited file is written with the same bytes.
    if (i > 0) out += end;
    out += lines_[i].text;
  }
  // On a failed write the modified flag stays, so the changes still count as unsaved.
  if (!plat::write_file_atomic(path, out)) return false;
  set_modified(false);
  return true;
}

std::string TextBuffer::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // CR LF whatever the file's style, which is also the only end load_from_text cuts at.
    if (i > 0) out += "\r\n";
    out += lines_[i].text;
  }
  return out;
}

std::uint32_t TextBuffer::flags(int index) const {
  if (index < 0 || index >= line_count()) return 0;
  return lines_[static_cast<std::size_t>(index)].flags;
}

bool TextBuffer::set_flag(int index, std::uint32_t flag, bool on) {
  if (index < 0 || index >= line_count()) return false;
  std::uint32_t& f = lines_[static_cast<std::size_t>(index)].flags;
  f = on ? (f | flag) : (f & ~flag);
  return true;
}

void TextBuffer::clear_flag_everywhere(std::uint32_t flag) {
  for (Line& l : lines_) l.flags &= ~flag;
}

std::vector<int> TextBuffer::lines_with(std::uint32_t flag) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].flags & flag) out.push_back(static_cast<int>(i));
  return out;
}

bool TextBuffer::set_line(int index, std::string_view text) {
  if (read_only_ || index < 0 || index >= line_count()) return false;
  lines_[static_cast<std::size_t>(index)].text.assign(text);
  set_modified(true);
  return true;
}

// An index equal to the line count appends. Flags are stored with their lines, so the marks below
// move down with the text.
bool TextBuffer::insert_line(int index, std::string_view text) {
  if (read_only_ || index < 0 || index > line_count()) return false;
  lines_.insert(lines_.begin() + index, Line{std::string(text)});
  set_modified(true);
  return true;
}

// Removes the lines from index up to, but not including, index + count. A count of 0 is accepted
// and still sets the modified flag, and removing every line leaves the buffer without any.
bool TextBuffer::remove_lines(int index, int count) {
  if (read_only_ || index < 0 || count < 0 || index + count > line_count()) return false;
  lines_.erase(lines_.begin() + index, lines_.begin() + index + count);
  set_modified(true);
  return true;
}

void TextBuffer::set_modified(bool on) {
  // The observer hears of changes only, not of every edit, and the new state is stored before it
  // is called.
  if (on == modified_) return;
  modified_ = on;
  if (observer_) observer_(on);
}

std::vector<std::string> split_reference(std::string_view reference) {
  std::vector<std::string> out;
  SplitText(reference, ";", out);
  return out;
}

}  // namespace tesmar
