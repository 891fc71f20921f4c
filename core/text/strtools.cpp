/*
 * Edits short texts where they lie, or in a caller's buffer. Inserting and grouping work out the
 * final length before they move characters, so a refusal leaves the text whole. Digit grouping
 * works on a string; the buffer form runs it on a copy and writes back only a result that fits.
 * Path shortening has a copying form that leaves the source path alone.
 */
#include "core/text/strtools.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_folder_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int text_path_shorten(char* path, int max) {
  if (!path) return 0;
  const int length = static_cast<int>(std::strlen(path));
  if (max < 0) max = 0;
  if (length <= max) return length;
  if (max < 7) {
    path[max] = '\0';
    return max;
  }
  // Six characters are spoken for: the three kept in front and the dots. With max 16 the room is
  // 10, so C:\folder\sub\file.txt (22 characters) keeps the tail \file.txt and becomes
  // C:\...\file.txt, 15 long.
  const int room = max - 6;
  int tail = length;  // none fits: nothing after "..."
  for (int i = 0; i < length; ++i)
    if (is_folder_separator(path[i]) && length - i <= room) {
      tail = i;
      break;
    }
  const int tail_length = length - tail;
  // The tail lies to the right of index 6, as length is above max, so this moves left over itself
  // and takes the terminator along.
  std::memmove(path + 6, path + tail, static_cast<std::size_t>(tail_length) + 1);
  std::memcpy(path + 3, "...", 3);
  return 6 + tail_length;
}

void text_path_shorten_copy(const char* path, char* out, int width) {
  if (!out || width < 0) return;
  char buffer[STR_PATH_MAX + 1];
  std::size_t n = path ? std::min<std::size_t>(std::strlen(path), STR_PATH_MAX) : 0;
  if (n) std::memcpy(buffer, path, n);
  buffer[n] = '\0';
  text_path_shorten(buffer, width);
  const std::size_t kept = std::min<std::size_t>(std::strlen(buffer), static_cast<std::size_t>(width));
  std::memcpy(out, buffer, kept);
  out[kept] = '\0';
}

int text_group_digits(std::string& text, char separator) {
  if (text.empty()) return 0;
  const std::size_t first = text.find_first_of("0123456789");
  if (first == std::string::npos) return static_cast<int>(text.size());
  std::size_t end = first;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  const std::size_t digits = end - first;
  const std::size_t grown = text.size() + (digits - 1) / 3;
  if (grown > static_cast<std::size_t>(STR_GROUPED_MAX)) return static_cast<int>(text.size());
  std::string run;
  for (std::size_t i = 0; i < digits; ++i) {
    // A separator goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before 2 and one before 5, the two counted in grown.
    if (i && (digits - i) % 3 == 0) run += separator ? separator : ' ';
    run += text[first + i];
  }
  text.replace(first, digits, run);
  return static_cast<int>(text.size());
}

int str_split_number_suffix(char* text, int size, char separator) {
  if (!text || !*text) return 0;
  const int length = static_cast<int>(std::strlen(text));
  std::string s(text, static_cast<std::size_t>(length));
  text_group_digits(s, separator);
  if (static_cast<int>(s.size()) > size - 1) return length;
  std::memcpy(text, s.c_str(), s.size() + 1);
  return static_cast<int>(s.size());
}

void str_remove_char(char* text, char c) {
  if (!text) return;
  char* out = text;
  for (const char* p = text; *p; ++p)
    if (*p != c) *out++ = *p;
  *out = '\0';
}

int text_insert_at(char* text, int size, const char* insert, int position) {
  if (!text) return 0;
  const int length = static_cast<int>(std::strlen(text));
  const int extra = insert ? static_cast<int>(std::strlen(insert)) : 0;
  if (position < 0 || position >= length || length + extra > size - 1) return length;
  // The gap is opened first, terminator included; copying the insert earlier would overwrite
  // characters still to be moved.
  std::memmove(text + position + extra, text + position, static_cast<std::size_t>(length - position) + 1);
  std::memcpy(text + position, insert, static_cast<std::size_t>(extra));
  return length + extra;
}

void name_next_number(const char* src, char* dst, int size) {
  if (!dst || size < 1) return;
  const std::size_t length = src ? std::strlen(src) : 0;
  std::size_t prefix = length;
  while (prefix > 0 && src[prefix - 1] >= '0' && src[prefix - 1] <= '9') --prefix;
  // Long runs of digits count as their value would: the increment carries
  // through the text, so no number type limits it.
  std::string digits(src ? src + prefix : "", length - prefix);
  if (digits.empty()) digits = "0";
  int i = int(digits.size()) - 1;
  // Trailing nines roll to 0 and the digit before them goes up: 199 becomes 200. For 99 no such
  // digit remains, so a 1 is put in front: 100.
  for (; i >= 0 && digits[std::size_t(i)] == '9'; --i) digits[std::size_t(i)] = '0';
  if (i >= 0)
    ++digits[std::size_t(i)];
  else
    digits.insert(digits.begin(), '1');
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  const std::size_t room = std::size_t(size) - 1;
  // The prefix is cut to fit rather than written past the buffer.
  const std::size_t kept_prefix = std::min(prefix, room);
  const std::size_t kept_digits = std::min(digits.size(), room - kept_prefix);
  // memmove, and the digits held in their own string, let dst be the same buffer as src.
  if (kept_prefix) std::memmove(dst, src, kept_prefix);
  std::memcpy(dst + kept_prefix, digits.data() + (digits.size() - kept_digits), kept_digits);
  dst[kept_prefix + kept_digits] = '\0';
}
