// Small in-place text routines that dialogs and reports share: a path
// shortened for showing, digits grouped in threes, a character removed, a text
// inserted. Windows-1251 texts; every routine that grows a text takes the size
// of its buffer and leaves the text as it was when the result would not fit.
#pragma once

#include <string>

// The longest path the routines take, and the longest grouped text.
constexpr int STR_PATH_MAX = 259;
constexpr int STR_GROUPED_MAX = 255;

// A path longer than max characters becomes its first three characters, "..."
// and the tail from the leftmost folder separator ('\\' or '/') whose tail
// fits in max - 6 characters (nothing when none does). Below 7 the path is
// cut to its first max characters. The new length.
int text_path_shorten(char* path, int max);
// The seam's form: the shortened copy of path in out (width + 1 bytes).
void text_path_shorten_copy(const char* path, char* out, int width);

// The first run of digits rewritten with separator (a blank for '\0') between
// groups of three counted from the right; the text around it kept. The new
// length; the old one when there is no digit or the result would pass size - 1
// or STR_GROUPED_MAX characters; 0 for an empty text.
int str_split_number_suffix(char* text, int size, char separator);
// The same on a string.
int text_group_digits(std::string& text, char separator);
// Removes every c.
void str_remove_char(char* text, char c);
// Inserts insert before position when position is inside the text and the
// result fits in size - 1 characters. The new length.
int text_insert_at(char* text, int size, const char* insert, int position);

// The next numbered name: the decimal digits at the end of src, plus one,
// after the text before them (Block gives Block1, Block9 Block10, A007 A8).
// Digits that do not fit into size - 1 characters lose their first ones
// (Block99 in 8 gives Block00); a prefix that leaves no room for them is cut
// to size - 1 characters. Nothing written when size is below 1.
void name_next_number(const char* src, char* dst, int size);
