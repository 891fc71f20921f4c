/*
 * Holds a document as a vector of lines and converts between that and flat text. Inserting cuts
 * the text at its breaks, cleans each piece, splits the over-long ones and adds all the new lines
 * in one step; loading a file goes the same way. Saving joins the lines again with CR LF. Callers
 * count lines from 1, so line n is lines[n - 1], and 0 means the end where a place to insert is
 * asked for.
 */
#include "ui/texted/edit_text.h"

#include <algorithm>
#include <optional>

#include "core/msg/kerr.h"
#include "platform/files/paths.h"

namespace {

void file_error(const std::string& path) {
  err_check_raise(10, 0);
  err_add_text_current((": " + path).c_str());
}

}  // namespace

// Two break characters count as one only when they differ: "a\r\n\r\nb" gives "a", "" and "b", and
// "\n\n" is two breaks. A NUL moves `at` to the end, so a caller's loop stops there.
std::string_view edit_next_piece(std::string_view text, std::size_t& at, bool& broke) {
  const std::size_t start = at;
  while (at < text.size() && text[at] != '\r' && text[at] != '\n' && text[at] != '\0') ++at;
  const std::string_view piece = text.substr(start, at - start);
  broke = at < text.size() && text[at] != '\0';
  if (broke) {
    const char first = text[at++];
    const char pair = first == '\r' ? '\n' : '\r';
    if (at < text.size() && text[at] == pair) ++at;
  } else {
    at = text.size();  // a NUL ends the text
  }
  return piece;
}

std::string edit_clean_piece(std::string_view piece, int tab_width) {
  std::string out;
  out.reserve(piece.size());
  for (const char c : piece) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t' && tab_width > 1) {
      // Counts from the cleaned output, where earlier tabs are already widened: at width 4, "ab"
      // plus a tab gets 2 spaces, a tab at column 5 gets 4.
      out.append(tab_width - out.size() % tab_width, ' ');
    } else {
      out.push_back(u < 32 ? ' ' : c);
    }
  }
  return out;
}

std::int32_t EDIT_TEXT::InsertText(std::int32_t line, std::string_view text, int tab_width) {
  if (line < 0 || line > LineCount()) {
    err_check_raise(9, 0);
    return 0;
  }
  std::vector<std::string> made;
  std::size_t at = 0;
  bool broke = false;
  // A break at the very end adds no empty line: "a\r\n" makes one line, and empty text makes none.
  while (at < text.size() && text[at] != '\0') {
    std::string piece = edit_clean_piece(edit_next_piece(text, at, broke), tab_width);
    // An over-long line goes on in the lines after it rather than losing its tail.
    for (std::size_t from = EDIT_MAX_LINE; from < piece.size(); from += EDIT_MAX_LINE)
      made.push_back(piece.substr(from - EDIT_MAX_LINE, EDIT_MAX_LINE));
    // The loop above stops short of the last chunk, so 512 characters stay one line and 1025 make
    // 512, 512 and 1. An empty piece is tested first because size() - 1 would wrap round.
    const std::size_t tail = piece.empty() ? 0 : (piece.size() - 1) / EDIT_MAX_LINE * EDIT_MAX_LINE;
    made.push_back(piece.substr(tail));
  }
  const auto where = line == 0 ? lines.end() : lines.begin() + (line - 1);
  lines.insert(where, made.begin(), made.end());
  return static_cast<std::int32_t>(made.size());
}

std::int32_t EDIT_TEXT::LoadFile(std::int32_t line, const std::string& path, int tab_width) {
  if (line < 0 || line > LineCount()) {
    err_check_raise(9, 0);
    return -1;
  }
  const std::optional<std::string> bytes = plat::read_file(path);
  if (!bytes) {
    file_error(path);
    return -1;
  }
  return InsertText(line, *bytes, tab_width);
}

std::string EDIT_TEXT::JoinAll() const {
  std::string out;
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 2;
  out.reserve(size);
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

int EDIT_TEXT::SaveFile(const std::string& path) const {
  if (!plat::write_file_atomic(path, JoinAll())) {
    file_error(path);
    return 0;
  }
  return 1;
}

std::string& EDIT_TEXT::LineAt(std::int32_t line) {
  static std::string scratch;  // what a caller may write when the error is not raised
  if (line < 1 || line > LineCount()) {
    err_check_raise(9, 0);
    // The string is shared by all failing calls, so what an earlier caller wrote must go.
    scratch.clear();
    return scratch;
  }
  return lines[line - 1];
}

const std::string& EDIT_TEXT::LineAt(std::int32_t line) const {
  static const std::string none;
  if (line < 1 || line > LineCount()) {
    err_check_raise(9, 0);
    return none;
  }
  return lines[line - 1];
}

void EDIT_TEXT::DeleteLines(std::int32_t first, std::int32_t count) {
  if (first < 1 || first > LineCount() || count <= 0) return;
  // Cuts the count to the lines left: with 10 lines, first 8 and count 5 delete 3. Subtracting
  // here avoids first + count, which could overflow.
  const std::int32_t n = std::min(count, LineCount() - first + 1);
  lines.erase(lines.begin() + (first - 1), lines.begin() + (first - 1 + n));
}
