/*
 * Lays out text in a rectangle: marks are stripped first, so that widths are measured on what is
 * shown, then the text is split into lines, broken between words when asked, shortened and drawn
 * from the top down. The helpers measure through the same surface that draws, so its selected font
 * must not change in between. Nothing here clips to the rectangle.
 */
#include "platform/ui/text_format.h"

#include <string>
#include <vector>

namespace plat {

namespace text_format_detail {

int text_width(Surface2D& s, const std::string& text) {
  if (text.empty()) return 0;
  int cx = 0, cy = 0;
  s.text_extent(text.data(), static_cast<int>(text.size()), &cx, &cy);
  return cx;
}

std::string without_prefix(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The lines of a text at its line ends (CR LF, LF or CR).
std::vector<std::string> split_lines(const std::string& text) {
  // Starting with one line, an empty text gives one empty line, and "a" with a line end gives "a"
  // and an empty one.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back() += text[i];
  }
  return lines;
}

// A line broken between words so that each part fits `width`; a word wider
// than the width stands alone on its line.
void break_words(Surface2D& s, const std::string& line, int width, std::vector<std::string>& out) {
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t space = line.find(' ', i);
    const std::size_t end = space == std::string::npos ? line.size() : space;
    const std::string word = line.substr(i, end - i);
    const std::string joined = current.empty() ? word : current + ' ' + word;
    // At 8 pixels a character and width 40, "one two" is 56, so "one" goes out and "two" starts
    // the next line.
    if (!current.empty() && text_width(s, joined) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    i = end + (space == std::string::npos ? 0 : 1);
  }
  // Also reached for an empty line, which so keeps its height in the output.
  out.push_back(current);
}

std::string with_ellipsis(Surface2D& s, const std::string& line, int width) {
  if (text_width(s, line) <= width) return line;
  // At 8 pixels a character and width 48, "abcdefgh" is cut to "abc...". The dots stay even when
  // they alone are wider than the width.
  std::string cut = line;
  while (!cut.empty() && text_width(s, cut + "...") > width) cut.pop_back();
  return cut + "...";
}

}  // namespace text_format_detail

void draw_text_formatted(Surface2D& s, const UiRect& rect, std::string_view text, unsigned format,
                         std::uint32_t colour) {
  using namespace text_format_detail;
  const std::string shown = format & DTF_NOPREFIX ? std::string(text) : without_prefix(text);
  const int width = rect.right - rect.left;
  std::vector<std::string> lines;
  if (format & DTF_SINGLELINE) {
    lines.push_back(shown);
  } else {
    for (const std::string& line : split_lines(shown)) {
      if (format & DTF_WORDBREAK) break_words(s, line, width, lines);
      else lines.push_back(line);
    }
  }
  int cx = 0, line_height = 0;
  s.text_extent("A", 1, &cx, &line_height);
  int y = rect.top;
  // Vertical placing is for a single line; with both flags set, bottom wins.
  if (format & DTF_SINGLELINE) {
    if (format & DTF_BOTTOM) y = rect.bottom - line_height;
    else if (format & DTF_VCENTER) y = rect.top + (rect.bottom - rect.top - line_height) / 2;
  }
  for (std::string& line : lines) {
    if (format & DTF_END_ELLIPSIS) line = with_ellipsis(s, line, width);
    const int w = text_width(s, line);
    const int x = format & DTF_CENTER ? rect.left + (width - w) / 2 : format & DTF_RIGHT ? rect.right - w : rect.left;
    // An empty line draws nothing but still moves y.
    if (!line.empty()) s.draw_text(x, y, line.data(), static_cast<int>(line.size()), colour);
    y += line_height;
  }
}

}  // namespace plat
