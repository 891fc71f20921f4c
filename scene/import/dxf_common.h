// What the DXF readers share: the current group record and the readers'
// operations (filled by the owner of the DXF and IGES file readers), the
// translation between DXF colour numbers and the program's colour indices,
// names cleaned for DXF files, skipping a polyline's vertices, import errors
// with the place in the file, and layers added with the drawing defaults.
//
// While a reader slot is empty the DXF entity converters answer 0 (nothing
// converted).
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct BFS;

// The current group of a DXF import (one per import, reachable through
// dxf_group_current while it runs).
struct DXF_GROUP {
  std::int32_t code;
  std::int16_t int_value;    // 60..69, 170..179, 270..289, 1060..1079
  std::int16_t flags_value;  // 70..79
  D_POINT point;             // 10..19, 210..219
  double real_value;         // 50..59, 140..147, 1010..1059 (angles in degrees)
  double real2_value;        // 38..49
  char text[258];            // 0..9, 999..1009 and values not kept
  BFS* stream;
  MAT4 ocs;                  // object coordinates to world, of the entity's extrusion
  MAT4 ocs_inverse;
  std::int32_t progress;
  std::uint8_t binary;
  std::int32_t line;         // ASCII: the number of the line last read
};
extern DXF_GROUP* dxf_group_current;

// The file readers' operations the converters call.
struct IMPORT_READER_SEAMS {
  // The next group into the record: 1, or 0 after an error or a break (reported).
  int (*dxf_read_group)(DXF_GROUP* group);
};
extern IMPORT_READER_SEAMS import_reader_seams;
// dxf_read_group through the seam; 0 while it is empty.
int dxf_next_group(DXF_GROUP* group);

// The colour index of a DXF colour number: the sixteen basic colours by
// their table, others as they stand up to 239; an index equal to a view's
// background gives the current drawing colour.
int dxf_colour_to_index(std::int16_t dxf_colour);
// The DXF colour number of a colour index (0 -> 249, 7 -> 7, 15 -> 7).
int index_to_dxf_colour(std::int16_t index);
// Reads groups up to "SEQEND" and on to the next code 0 group: 1, or 0 when
// the file ends or a read fails first.
int dxf_skip_to_seqend();
// Shows the message with what was found (when given) and the place in the
// file being read: the byte position of a binary file (12579), else the line
// number (12580).
void dxf_report_error(int id, const char* found = nullptr);
// The layer of that name, added with the drawing defaults when missing; 0
// when it cannot be added.
int layer_add_default(const char* name);
// Every character that is not a digit, a Latin or Cyrillic letter or one of
// "$_-" becomes '_' (names are Windows-1251).
void dxf_clean_name(char* name);
int text_equal(const char* a, const char* b);
