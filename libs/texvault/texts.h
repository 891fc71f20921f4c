// The component's own string table (texts 100-117), compiled in: the library
// does not load the program's language library. Texts are Windows-1251.
#pragma once

#include <string>

namespace texvault {

enum : int {
  TXT_PROJECT = 100,
  TXT_OUT_OF_RANGE = 101,
  TXT_NOT_A_NUMBER = 102,
  TXT_LIB_NOT_FOUND = 107,
  TXT_LIB_FILE_MISSING = 108,
  TXT_LIB_BAD_FORMAT = 109,
  TXT_DUPLICATE_NAME = 110,
  TXT_NO_TEXTURE = 111,
  TXT_USED_IN = 112,
  TXT_SCALE_POSITIVE = 113,
  TXT_JPG_UNSUPPORTED = 114,
  TXT_OPEN_FILTER = 115,
  TXT_DEFAULT_TITLE = 116,
  TXT_TOTAL = 117,
};

// The text of an id; empty for an id the table lacks.
const std::string& text(int id);

// A plain message box with an OK button, captioned with the project's name.
void show_message(const std::string& cp1251, unsigned icon = 0);

}  // namespace texvault
