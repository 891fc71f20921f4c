// What the editing commands ask of neighbours not built yet. Each empty slot
// answers as noted; the owner fills it at its start-up step.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

struct EDIT_SEAMS {
  // The contour editor of the panel domains: draws a new PolyLine into the
  // zeroed 146-byte PolyLine data record; the command's result. Filled by the
  // furniture module's figure editor. Empty: pline shows 5367 and answers 0.
  int (*pdomain_create_new)(std::uint8_t* polyline_data) = nullptr;
  // The bend's transformation record from the three points, the circle's
  // centre and the two values into `record` (room for 512 bytes); 1 made.
  // Filled by the curve and body commands. Empty: bend shows 5367 and
  // cancels its step.
  int (*bend_transform_record)(const D_POINT points[4], double value1, double value2, std::uint8_t* record) = nullptr;
  // One elementary geometry (a walk element: its type and data) converted by
  // the record; the new objects appended to `made` through slot 0. 1 done, 0
  // failed. Empty: the conversion walk converts nothing.
  int (*bend_convert_element)(const std::uint8_t* record, int type, const void* data, const MAT4* placement,
                              void* made) = nullptr;
};
extern EDIT_SEAMS edit_seams;
