// The component's own string table (res/texts.txt), compiled in with its
// dialog templates: the library does not load the program's language
// library. Texts are Windows-1251.
#pragma once

#include <map>
#include <string>

namespace texvault {

enum : int {
  TXT_PROJECT = 100,
  TXT_OUT_OF_RANGE = 101,
  TXT_NOT_A_NUMBER = 102,
  TXT_IMAGE_TOO_LARGE = 104,
  TXT_LIBRARY_FOLDER = 105,
  TXT_SAVE_IMAGE = 106,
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
  TXT_NEW_LIB_INCOMPLETE = 120,
  TXT_NEW_LIB_EXISTS = 121,
  TXT_NEW_LIB_NO_FOLDER = 122,
  TXT_NEW_LIB_WRITE = 123,
  TXT_REMOVE_MATERIAL = 124,
};

// The text of an id; empty for an id the table lacks.
const std::string& text(int id);

// A plain message box with an OK button, captioned with the project's name.
void show_message(const std::string& cp1251, unsigned icon = 0);

}  // namespace texvault

#include "platform/ui/dlg_template.h"

namespace texvault {

// Runs one of the component's own templates modally: its templates are found
// before the program's while it is up. The code it ended with, or TMPL_MISSING.
int run_template(plat::WindowHandle owner, const char* name, plat::TmplProc proc, void* context);

}  // namespace texvault
