// The drafting data's messages about its files (each takes the file's name).
#pragma once

enum : int {
  TXT_FONT_BAD_FORMAT = 13440,
  TXT_FONT_READ_FAILED = 13441,
  TXT_FONT_NOT_READ = 13442,
  TXT_FONT_NO_CHARACTERS = 13443,
  TXT_FONT_TOO_LARGE = 13444,
  TXT_FONT_NOT_FOUND = 13445,
  TXT_FONT_NOT_STORED = 13446,
  TXT_DRAFT_FILE_BAD = 13447,
  TXT_DRAFT_FILE_NOT_WRITTEN = 13448,
};

// The message of a font error code 1..7 (the draft record's codes).
inline int draft_font_error_text(int error) {
  constexpr int texts[] = {TXT_FONT_BAD_FORMAT,   TXT_FONT_READ_FAILED, TXT_FONT_NOT_READ,    TXT_FONT_NO_CHARACTERS,
                           TXT_FONT_TOO_LARGE,    TXT_FONT_NOT_FOUND,   TXT_FONT_NOT_STORED};
  return error >= 1 && error <= 7 ? texts[error - 1] : TXT_FONT_BAD_FORMAT;
}
