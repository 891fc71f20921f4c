// The element buffer of an import and the import's settings. Readers of old
// drawing formats either make one scene object per line, circle or arc, or,
// when the user asks to collect them, write the elements into a chunked byte
// stream that becomes a Frame object (type 11) every 32,499 elements; a Frame
// keeps thousands of elements as one object the scene draws and saves fast.
//
// An element in the stream is the Frame item record: i32 type code, i16
// colour, a zero byte, f32 scale 1.0, a zero byte, then the type's data.
//
// Failures answer 0 or null; what was already added stays in the list.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"

struct ENT_HEADER;
struct ENT_LIST;

constexpr std::int32_t IMPORT_BUFFER_LIMIT = 32499;

struct IMPORT_ELEMENTS {
  BSTREAM stream;
  std::int16_t count;  // elements in the stream
  std::int32_t total;  // elements gone into Frames during this import
};
// The buffer of the running import (one import at a time, main thread).
extern IMPORT_ELEMENTS import_elements;

// Empties the buffer for a new import: the stream freed, both counts 0.
void import_elements_reset(IMPORT_ELEMENTS* buffer);

// With collect: the element goes into the buffer (a full buffer first
// becoming a Frame appended to the list); without: a new object of the type
// with the colour and a copy of the type data, appended to the list. 1, or 0
// when an allocation or a write fails.
int import_add_element(int type, int colour, const void* data, ENT_LIST* list, IMPORT_ELEMENTS* buffer,
                       int collect);
// The Frame of the buffer's elements (identity placement, its box from its
// items): the stream passes to it, count joins the total and the buffer is
// empty again. Null when the Frame cannot be made or measured (the buffer's
// elements are then dropped).
ENT_HEADER* import_flush_elements(IMPORT_ELEMENTS* buffer, std::int32_t count);

// The persistent import settings and the values they replace during an import.
struct IMPORT_SETTINGS {
  int filter = 1;           // 1..8, the kind last chosen
  int collect = 0;          // collect simple elements into Frames
  char folder[260] = {};    // the folder of the last imported file
  double scale[3] = {1.0, 1.0, 1.0};  // STL facets, x y z
  double angle = 0.5235987755982988;  // the contour builder's angle, radians
  std::int16_t decimals = 4;          // numbers read from texts
  int round = 0;                      // round them to decimals
  int into_current_layer = 0;         // imported objects on the current layer, not the file's
  // The two display values given to each surface made from an IGES B-spline
  // surface (kept for the converters; the options dialog edits them).
  std::int32_t surface_values[2] = {0, 0};
};
extern IMPORT_SETTINGS import_settings;
// The number rounding the text readers apply now (the import puts its own in place).
struct IMPORT_ROUNDING {
  int round = 0;
  std::int16_t decimals = 4;
};
extern IMPORT_ROUNDING import_rounding;

// Reads up to *count numbers separated by blanks, tabs and one comma each,
// each rounded by import_rounding when it is on. *count becomes the number
// read; 1, or 0 when something that is not a number stands in their place.
int text_parse_number_list(const char* text, double* out, int* count);
// Frees each non-null text of the table (made with mem_alloc) and clears it.
void free_text_table8(char* table[8]);
