// The plain C look-ups that a language library exports. The library holds the
// program's texts in Windows-1251; the core binds these by name at start-up.
#pragma once

extern "C" {
// The text of an id: *text points into the library (not NUL-terminated past
// *length), valid while the library is loaded. 1 found, 0 no such id.
using LangTextByIdFn = int (*)(int id, const char** text, int* length);
}

constexpr const char* LANG_TEXT_BY_ID = "LangTextById";
