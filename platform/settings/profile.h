// Profile (ini) files: "[section]" lines and "key=value" lines below them.
// Contents are Windows-1251 bytes, read and written as they are; a file that
// begins with a UTF-8 byte-order mark is UTF-8, its names and values converted
// (a character Windows-1251 lacks reads as '?', and matches no name), and stays
// UTF-8 with its mark when rewritten. The file's path is UTF-8 and may use '\' as
// separator.
//
// Section and key names are matched without regard to case (Windows-1251 letters
// included); blanks around names and values are ignored, and a value wrapped in
// double quotes is read without them. Lines beginning with ';' or '#', blank
// lines and lines that are neither section nor entry are kept on rewrite, as
// are the order of the lines and each line's own ending (CR LF, LF or CR; new
// files and lines get the file's first line ending, CR LF when it has none).
// When a section or key appears twice, the first one counts.
// The file is read on every call.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// The value of `key` in `section`, or `fallback` (null: "") when the file, the
// section or the key is missing or section/key is null. Copied to `out` cut to
// size - 1 characters and terminated; returns the number of characters copied.
std::size_t profile_get_string(const std::string& file, const char* section, const char* key, const char* fallback,
                               char* out, std::size_t size);
std::string profile_string(const std::string& file, const char* section, const char* key, const char* fallback);

// The decimal number (with an optional sign) at the start of the value; `fallback`
// when the key is missing or its value does not start with a number that fits.
int profile_get_int(const std::string& file, const char* section, const char* key, int fallback);

// Sets key=value in the section, making the file and the section when missing.
// A null value deletes the key; a null key deletes the section with all its lines.
// False when the file cannot be read or written, or a name or value cannot be
// stored (a line break; '=' in a key, ']' in a section name; an empty key).
// An existing key keeps the spelling it has in the file.
bool profile_write_string(const std::string& file, const char* section, const char* key, const char* value);

// The strict check of a whole file, for programs that must not act on a file
// the lenient reading above would half understand. Fine: every line is a
// section, an entry, a comment (';' or '#') or blank, and no value is longer
// than `max_value` characters (Windows-1251; quotes and blanks around it not
// counted).
enum class ProfileFault {
  none,
  unreadable,     // no such file, or it cannot be read (line 0)
  stray_line,     // neither section, entry, comment nor blank (an entry needs a name before '=')
  open_section,   // a section line without ']'
  long_value,     // a value over max_value characters
};
struct ProfileProblem {
  ProfileFault fault = ProfileFault::none;
  int line = 0;  // from 1: the first bad line
};
ProfileProblem profile_check(const std::string& file, std::size_t max_value);

// The names of the sections, and of the keys of one section, in file order.
std::vector<std::string> profile_sections(const std::string& file);
std::vector<std::string> profile_keys(const std::string& file, const char* section);

}  // namespace plat
