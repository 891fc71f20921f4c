// Property-list descriptor tables: a dialog describes the rows of its
// property-list control (`Fieldpad`) in a table whose rows point at the
// dialog's own variables, fills the control from the table in one call and
// reads every value back in one call, learning whether a watched value
// changed. Texts are Windows-1251.
//
// A row keeps the stored layout's fields in their order (a 32-bit and a
// 16-bit word for the owner, the value type, the list, the button type, a
// word for the owner, the caption source and index, the category text and
// index, the variable, the watch switch); the list and the caption source hold
// native addresses where the type says so, which is why the rows live in
// memory only.
#pragma once

#include <cstdint>
#include <string>

namespace fieldpad {
class CFieldpad;
}

// Fills the caption of a row whose caption index is negative: (caption, the
// row's caption index, 0).
using PROP_CAPTION_FN = void (*)(std::string& caption, int index, int reserved);

// Value types of a row and the variable each points at.
enum : std::int32_t {
  PROP_TEXT_BUFFER = 0,    // char[list], read back cut to the buffer
  PROP_DOUBLE = 1,         // 1, 2: double
  PROP_INT32 = 3,          // 3, 4, 7: 32-bit
  PROP_INT16 = 5,          // 5, 8: 16-bit
  PROP_INT8 = 6,           // 6, 9: 8-bit
  PROP_TEXT_SHOWN = 10,    // 10, 18, 22 and every type above 25: char[], shown only
  PROP_STRING = 11,        // std::string; with button 3 the help value is text `list`
  PROP_STRING_SHOWN = 12,  // std::string, shown only
  PROP_NONE = 13,          // 13, 15, 16, 17: no row
  PROP_FLAG = 14,          // 32-bit, a check box
  PROP_CHOICE8 = 19,       // 19, 20, 21: 8-, 16-, 32-bit index into the fields of text `list`
  PROP_CHOICE16 = 20,
  PROP_CHOICE32 = 21,
  PROP_LIST8 = 23,         // 23, 24, 25: the same into the '~' items of the text at address `list`
  PROP_LIST16 = 24,
  PROP_LIST32 = 25,
};

struct PROP_ROW {
  std::int32_t owner0 = 0;
  std::int16_t owner1 = 0;
  std::int32_t type = 0;
  // A text id (choices, the help value), the buffer's size in characters
  // (type 0), or the address of a run-time '~' text (types 23..25).
  std::intptr_t list = 0;
  std::int32_t button = 0;
  std::int32_t owner2 = 0;
  // A text id of a '~' list, or with a negative caption index the address of a PROP_CAPTION_FN.
  std::intptr_t caption_source = 0;
  std::int16_t caption_index = 0;
  std::int32_t category_id = 0;
  std::int16_t category_index = 0;
  void* variable = nullptr;
  std::int32_t watch = 0;
};

// Fills a row in the order of the stored layout's fields; answers the row.
PROP_ROW* prop_row_init(PROP_ROW* row, int type, std::intptr_t list, int button, int reserved,
                        std::intptr_t caption_source, int caption_index, int category_id, int category_index,
                        void* variable, int watch, int owner0, int owner1);

// The row's category and caption as the control knows them.
std::string PropRowCategory(const PROP_ROW& row);
std::string PropRowCaption(const PROP_ROW& row);

// One property a row, in table order (types 13, 15, 16 and 17 add none). The
// control's errors reach the caller as plat::ComError.
void FillFieldpadFromTable(fieldpad::CFieldpad& pad, const PROP_ROW* table, int count);
// Every row's value back into its variable (shown-only and rowless types
// passed over); `changed` (when given) is 1 when a watched value changed, else
// 0. Answers 0 for a null table, else 1; a value the control cannot give
// raises its plat::ComError.
int ReadFieldpadToTable(fieldpad::CFieldpad& pad, const PROP_ROW* table, int count, int* changed);
