// The value kind of every DXF group code, shared by the DXF writer and
// reader, and the number text of the text exports (DXF reals, STL
// coordinates) with the program's export decimals.
#pragma once

#include <cstdint>

#include "core/text/numbers/numtext.h"

enum DxfValueKind : int {
  DXF_VALUE_NONE = 0,  // no group has this code
  DXF_VALUE_TEXT,      // text: "as is"; binary: the bytes and a NUL
  DXF_VALUE_REAL,      // text: export_format_real; binary: 8-byte double
  DXF_VALUE_INT16,     // text: "%6d"; binary: 2 bytes
  DXF_VALUE_INT32,     // text: "%12d"; binary: 4 bytes
  DXF_VALUE_INT8,      // text: "%6d"; binary: 1 byte (280..289, 290..299 true/false)
  DXF_VALUE_CHUNK,     // text: hexadecimal digits; binary: a length byte and the bytes
  DXF_VALUE_INT64,     // text: "%d"; binary: 8 bytes
};

DxfValueKind dxf_group_value_kind(int code);

// The export decimals: one 16-bit setting (block 1022) kept within 0..16 on
// reading; a negative stored value selects exponent notation with that many
// decimals.
std::int16_t export_decimals();
void export_decimals_set(int decimals);

// The value as the text exports write numbers: fixed-point with the export
// decimals while the integer part fits in 23 characters, no leading blanks,
// a bare "-0" written "0". out holds TEXT_NUMBER_SIZE bytes.
char* export_format_real(double value, char* out);
