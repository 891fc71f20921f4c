// The ten long-element defaults of the defaults record as element
// descriptions, description n made from the LLDefs row of type n
// (configuration record layout) and written back into it. The type decides
// the kind: types 0..2 panel-type (kind 1), type 7 balustrade (kind 4), the
// others profiles (kind 2).
//
// Nothing the row holds for its kind is lost on the way back: the third id of
// a side or an end travels in the first 20 bytes of its attachment's spare
// bytes (flag bit 1), a profile end's second to fourth cut parameters in the
// end record's spare bytes; columns the kind has no use for stay as the row
// has them.
#pragma once

#include <cstdint>

struct ElemDesc;

// The marker of a default description's editing state.
constexpr std::int16_t LONG_DEFAULT_MARKER = 28608;

// Kind 1, 2 or 4 for long-element type n.
int LongDefaultKind(int n);
// Description n from its row (a missing row is all zero: the description
// then has type n, a null id and all values 0).
void LongDescFromRow(int n, const std::uint8_t* row, ElemDesc* d);
// The description's values into the row; the row's type, group and the
// columns its kind does not use are left alone.
void LongDescToRow(const ElemDesc& d, std::uint8_t* row);
