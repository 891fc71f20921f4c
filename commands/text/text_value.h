// Text values of the text command and the text input: a zero-terminated
// line, or several lines in the multi-line form (the byte 0x01, each line
// followed by a zero byte, then 0x01 again); one line is always kept plain.
// And the line offsets of a laid-out text of several lines.
//
// Failures: out of memory is message 13012 and 0 (or null); nothing else is
// reported.
#pragma once

#include <cstdint>

#include "input/txtlist.h"
#include "scene/drafting/draft_types.h"

// The stored length of a value (plain: with its zero; multi-line: through
// the closing 0x01); 0 for none.
std::int32_t text_value_length(const char* value);
// The value's lines appended to the list (initialised by the caller), read
// no further than length bytes. The number of lines, or 0 (13012) when the
// list cannot take them.
std::int32_t text_value_to_list(const char* value, std::int32_t length, TXT_LIST* list);
// The list's lines joined into one new value (std::free releases it) and its
// stored length; null for an empty list, or with 13012 when memory runs out.
char* text_entity_get_string(const TXT_LIST* list, std::int32_t* length);

// The line height h of the text (draft_text_height x the style's height) and
// the total offset of its lines after the first: each adds
// -((h / c) x (c + g) + h x s / 100), c the font's cell height (h alone when
// it is 0), g its gap below the line, s the style's line spacing per cent.
// 0 when the text is vertical and its font has no vertical forms, or the
// lines are fewer than two.
double text_line_offsets(const TEXT_REC* text, std::int32_t lines, double* line_height);
