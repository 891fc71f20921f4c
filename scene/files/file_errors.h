// File error messages: one composer turns a file error code into the text the
// user sees. Codes 100 to 111 are the program's own file errors; 200 and more
// are a system error number (Windows numbering, as platform/files/winerr maps
// errno) plus 200. Texts are Windows-1251.
#pragma once

constexpr int FILE_ERROR_TEXT_MAX = 439;

// The message of a code into out (FILE_ERROR_TEXT_MAX + 1 bytes): text 5196,
// ": " and the code's text, then ": " and the argument where the code takes
// one; every piece is cut to what still fits. Returns out.
char* file_error_text(int code, const char* arg, char* out);

// Shows that message as an error through the message service (id 13001).
// This is what the program installs as its system-error reporter.
void file_error_show(int code, const char* arg);
