// The plain C look-ups that a language library exports. The library holds the
// program's texts in Windows-1251; the core binds these by name at start-up.
#pragma once

extern "C" {
// The text of an id: *text points into the library (not NUL-terminated past
// *length), valid while the library is loaded. 1 found, 0 no such id.
using LangTextByIdFn = int (*)(int id, const char** text, int* length);
// A resource by name and kind: *data points into the library, valid while it
// is loaded. 1 found, 0 none of that name and kind.
using LangResourceFn = int (*)(const char* name, int kind, const void** data, int* length);
}

constexpr const char* LANG_TEXT_BY_ID = "LangTextById";
constexpr const char* LANG_RESOURCE = "LangResource";

// Resource kinds (the Windows numbers).
constexpr int LANG_RES_CURSOR = 1;  // the hot spot (x, y: 16-bit little-endian), then a PNG picture
constexpr int LANG_RES_BITMAP = 2;  // a PNG picture; a strip of images side by side
constexpr int LANG_RES_MENU = 4;
constexpr int LANG_RES_ICON = 14;   // a window icon: a PNG picture    // a menu in the form below
constexpr int LANG_RES_DIALOG = 5;  // a dialog template: a Designer form (UTF-8); numbered ones as "#<number>"
constexpr int LANG_RES_ACCEL = 9;   // an accelerator table: entries of i32 id, the key text and a NUL

// A menu resource is a sequence of entries, each a tag byte and its fields:
//   'I' item: i32 id (little-endian), the text (Windows-1251) and a NUL
//   'S' separator
//   'P' popup: the text and a NUL, then its entries, then 'E'
// The menu's top level ends with the data.
constexpr char LANG_MENU_ITEM = 'I';
constexpr char LANG_MENU_SEPARATOR = 'S';
constexpr char LANG_MENU_POPUP = 'P';
constexpr char LANG_MENU_END = 'E';
