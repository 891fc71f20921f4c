// The text of the program's own plain-text editor: lines of at most
// EDIT_MAX_LINE characters (Windows-1251), cut from a text or a file, joined
// back for saving. Lines and columns count from 1.
//
// Failures: a line out of range raises kernel error 9 (LineAt answers an
// empty line when the error is not raised); file failures set kernel error 10
// with ": " and the file name added, and answer -1 (LoadFile) or 0 (SaveFile).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int EDIT_MAX_LINE = 512;
// The editor loads with tabs to the next multiple of this.
constexpr int EDIT_TAB_WIDTH = 2;

struct EDIT_POS {
  std::int32_t line = 1;
  std::int16_t column = 1;
  friend bool operator==(const EDIT_POS&, const EDIT_POS&) = default;
  friend auto operator<=>(const EDIT_POS& a, const EDIT_POS& b) {
    if (a.line != b.line) return a.line <=> b.line;
    return a.column <=> b.column;
  }
};

class EDIT_TEXT {
 public:
  // Cuts text (up to a NUL byte) into lines and puts them before `line`, or at
  // the end when `line` is 0. CR LF, LF CR, CR and LF are one break each; a
  // tab becomes spaces to the next multiple of tab_width (a space when the
  // width is 1 or less), other characters below 32 spaces. A line longer
  // than EDIT_MAX_LINE continues on the next line, so nothing is dropped.
  // The number of lines made.
  std::int32_t InsertText(std::int32_t line, std::string_view text, int tab_width);
  // Reads the whole file and inserts it; the number of lines or -1.
  std::int32_t LoadFile(std::int32_t line, const std::string& path, int tab_width);
  // Writes every line followed by CR LF, through a temporary file renamed over
  // the old one. 1 when written, 0 on failure.
  int SaveFile(const std::string& path) const;
  // Every line followed by CR LF.
  std::string JoinAll() const;

  std::string& LineAt(std::int32_t line);
  const std::string& LineAt(std::int32_t line) const;
  void DeleteLines(std::int32_t first, std::int32_t count);
  void Clear() { lines.clear(); }
  std::int32_t LineCount() const { return static_cast<std::int32_t>(lines.size()); }

  std::vector<std::string> lines;
};

// The piece of `text` from `at` up to its next line break (or NUL, or end);
// `at` moves past the break. `broke` tells whether a break ended the piece.
std::string_view edit_next_piece(std::string_view text, std::size_t& at, bool& broke);
// Characters below 32 become spaces; tabs go to the next multiple of
// tab_width from the piece's start when tab_width is above 1.
std::string edit_clean_piece(std::string_view piece, int tab_width);
