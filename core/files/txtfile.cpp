// Text-file lines: the line operations behind the macro built-ins that read
// and edit text files by line number.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "core/files/fileio.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace {

constexpr std::size_t kLineMax = 255;
constexpr std::size_t kFindChunk = 32000;
// Search texts longer than this find nothing.
constexpr std::size_t kSearchMax = 240;

// The whole file, opened without sharing; false when it cannot be opened or read.
bool read_all(const char* name, std::string& out) {
  // Share bits 0 let nobody else use the file meanwhile, so the handle is closed before the
  // content is worked on.
  const int fd = file_open_raw(name, 0, 0, 0);
  if (fd == FILE_INVALID) return false;
  out.clear();
  char buf[16384];
  bool ok = true;
  for (;;) {
    // A result of 0 or less ends the loop. Because errno is cleared before each read, a value
    // still 0 then means end of file, and another value means a failure.
    errno = 0;
    const std::int32_t got = file_read_raw(fd, buf, sizeof buf);
    if (got <= 0) {
      ok = errno == 0;
      break;
    }
    out.append(buf, static_cast<std::size_t>(got));
  }
  file_close_raw(fd);
  return ok;
}

// Replaces the file's content through a temporary file in the same folder,
// flushed and renamed over it; the file is untouched on failure.
bool replace_all(const char* name, std::string_view data) {
  // A plat::ComError raised during the write becomes false here, so the editing functions can
  // answer -1 instead of letting it through.
  return plat::boundary(
      [&] {
        plat::fault_point("txtfile.temp");
        return plat::write_file_atomic(file_native_name(name), data);
      },
      [](const plat::ComError&) { return false; });
}

// Each CR counts as a line, and a last line without its LF adds one: "a\r\nb" has one CR and gives
// 2, and "a\r\nb\r\n" gives 2 as well. The count relies on CR LF line ends, since offset_of_line
// looks for LF.
std::int32_t count_lines(std::string_view data) {
  if (data.empty()) return 0;
  std::int32_t n = 0;
  for (char c : data) n += c == '\r';
  return data.back() != '\n' ? n + 1 : n;
}

// Offset of line n (1-based): past the LF that ends line n - 1; the size when
// the file has fewer lines.
std::size_t offset_of_line(std::string_view data, std::int32_t n) {
  std::size_t pos = 0;
  for (std::int32_t line = 1; line < n; ++line) {
    const std::size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos) return data.size();
    pos = lf + 1;
  }
  return pos;
}

// Line n's text up to its CR (or LF), uncut.
std::string_view line_text(std::string_view data, std::int32_t n) {
  // For a line past the end, start equals the size; substr accepts that and gives an empty view.
  const std::size_t start = offset_of_line(data, n);
  std::string_view rest = data.substr(start);
  const std::size_t end = rest.find_first_of("\r\n");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

// Has no bounds check of its own: the caller must keep at + needle.size() within hay, as the loop
// in find_in does.
bool equal_at(std::string_view hay, std::size_t at, std::string_view needle, bool match_case) {
  for (std::size_t i = 0; i < needle.size(); ++i) {
    const auto a = static_cast<unsigned char>(hay[at + i]), b = static_cast<unsigned char>(needle[i]);
    if (match_case ? a != b : plat::cp1251_to_lower(a) != plat::cp1251_to_lower(b)) return false;
  }
  return true;
}

// 1-based column of text in line from column `from` (1-based), 0 when none.
std::int32_t find_in(std::string_view line, std::string_view text, std::size_t from, bool match_case) {
  if (text.empty() || text.size() > kSearchMax || from < 1) return 0;
  // The bound is written as a sum because line.size() - text.size() would wrap round for a text
  // longer than the line. Searching "abcab" for "ab" from column 2 fails at offsets 1 and 2,
  // matches at 3 and returns column 4.
  for (std::size_t at = from - 1; at + text.size() <= line.size(); ++at)
    if (equal_at(line, at, text, match_case)) return static_cast<std::int32_t>(at + 1);
  return 0;
}

}  // namespace

std::int32_t txtfile_line_count(const char* name) {
  std::string data;
  return read_all(name, data) ? count_lines(data) : 0;
}

std::int32_t txtfile_line_offset(const char* name, std::int32_t n) {
  std::string data;
  if (!read_all(name, data)) return -1;
  return n <= 1 ? 0 : static_cast<std::int32_t>(offset_of_line(data, n));
}

std::int32_t txtfile_read_line(const char* name, char* out, std::int32_t n) {
  out[0] = '\0';
  std::string data;
  if (!read_all(name, data)) return -1;
  const std::string_view line = line_text(data, n < 1 ? 1 : n).substr(0, kLineMax);
  std::memcpy(out, line.data(), line.size());
  out[line.size()] = '\0';
  return static_cast<std::int32_t>(line.size());
}

std::int32_t txtfile_get_line(const char* name, char* out, std::int32_t n) {
  out[0] = '\0';
  std::string data;
  // The answer 0 stands for a bad number, an unreadable file and a missing line, but also for an
  // existing empty line; txtfile_read_line answers -1 for the unreadable file.
  if (n < 1 || !read_all(name, data) || count_lines(data) < n) return 0;
  const std::string_view line = line_text(data, n).substr(0, kLineMax);
  std::memcpy(out, line.data(), line.size());
  out[line.size()] = '\0';
  return static_cast<std::int32_t>(line.size());
}

std::int32_t txtfile_insert_line(const char* name, const char* text, std::int32_t n) {
  std::string data;
  if (!read_all(name, data)) return -1;
  // The old line n moves down to n + 1. With n = 2 in "a\r\nb\r\n" the offset is 3, and inserting
  // "x" gives "a\r\nx\r\nb\r\n".
  const std::size_t at = n < 2 ? 0 : offset_of_line(data, n);
  data.insert(at, std::string(text ? text : "") + "\r\n");
  return replace_all(name, data) ? 0 : -1;
}

std::int32_t txtfile_put_line(const char* text, const char* name, std::int32_t n) {
  const std::string line = std::string(text ? text : "") + "\r\n";
  std::string data;
  const bool exists = read_all(name, data);
  // Only file not found (2) and path not found (3) count as a missing file. After another failure,
  // such as a sharing violation, going on would replace content that was never read.
  if (!exists && file_last_error() != 2 && file_last_error() != 3) return -1;
  // A negative n replaces the whole file with this one line, and a missing file is created with
  // it. Further down, 0 or a number past the last line appends, and a number from 1 to the count
  // inserts before that line.
  if (n < 0 || (!exists && n > 0)) return replace_all(name, line) ? 0 : -1;
  if (n == 0 || n > count_lines(data)) return replace_all(name, data + line) ? 0 : -1;
  return txtfile_insert_line(name, text, n);
}

std::int32_t txtfile_copy_range(const char* target, const char* source, std::int32_t offset, std::int32_t count,
                                int append) {
  std::string src, dst;
  if (!read_all(source, src)) return -1;
  if (append && !read_all(target, dst)) {
    // A missing target counts as empty when appending. Other failures stop here, since the write
    // below would otherwise drop what the target already holds.
    if (file_last_error() != 2) return -1;
    dst.clear();
  }
  // The offset is held within 0 and the source's size because substr throws beyond it: offset 12
  // in a 10-byte source becomes 10 and copies nothing. A negative count takes everything from
  // there on.
  const std::size_t from = offset < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(offset), src.size());
  dst += count < 0 ? src.substr(from) : src.substr(from, static_cast<std::size_t>(count));
  return replace_all(target, dst) ? 0 : -1;
}

std::int32_t txtfile_remove_line(std::int32_t n, const char* name) {
  std::string data;
  if (!read_all(name, data)) return -1;
  const std::int32_t count = count_lines(data);
  // A file of one line or none is deleted rather than left empty.
  if (count <= 1) return file_delete(name) == 0 ? 0 : -1;
  std::string kept;
  if (n == 1)
    kept = data.substr(offset_of_line(data, 2));
  else if (n == count)
    kept = data.substr(0, offset_of_line(data, n));
  else
    kept = data.substr(0, offset_of_line(data, n)) + data.substr(offset_of_line(data, n + 1));
  return replace_all(name, kept) ? 0 : -1;
}

std::int32_t txtfile_delete_line(char* out, const char* name, std::int32_t n) {
  if (out) out[0] = '\0';
  // The range is tested first because txtfile_remove_line deletes a one-line file whatever n is.
  if (n >= 1 && txtfile_line_count(name) >= n) txtfile_remove_line(n, name);
  return 0;
}

std::int32_t txtfile_find_in_line_from(std::int32_t n, const char* name, const char* text, std::int32_t column,
                                       int match_case) {
  std::string data;
  if (!read_all(name, data)) return -1;
  if (n < 1 || count_lines(data) < n || !text) return 0;
  // Only the line's first 32000 characters are searched here, so a column beyond them finds
  // nothing.
  const std::string_view line = line_text(data, n).substr(0, kFindChunk);
  if (column < 1 || static_cast<std::size_t>(column) > line.size()) return 0;
  return find_in(line, text, static_cast<std::size_t>(column), match_case != 0);
}

std::int32_t txtfile_find_in_line(std::int32_t n, const char* name, const char* text, int match_case) {
  return txtfile_find_in_line_from(n, name, text, 1, match_case);
}

std::int32_t txtfile_find_line(const char* name, const char* text, std::int32_t first, int match_case) {
  std::string data;
  if (!read_all(name, data) || !text) return 0;
  if (first < 1) first = 1;
  // Every line is searched whole, however long.
  const std::int32_t count = count_lines(data);
  // The view moves on line by line, which spares a new scan from the start of the file for each
  // number.
  std::string_view rest = std::string_view(data).substr(offset_of_line(data, first));
  for (std::int32_t n = first; n <= count; ++n) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (const std::size_t cr = line.find('\r'); cr != std::string_view::npos) line = line.substr(0, cr);
    if (find_in(line, text, 1, match_case != 0)) return n;
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return 0;
}
