// The flagged points of a contour record: one run holds every contour's
// lines, three-point arcs and spline pieces, each point saying what starts at
// it. The contour code and its piece reader share this layout.
#pragma once

#include <cstdint>

enum ContourPointFlag : std::uint16_t {
  CNT_PT_VERTEX = 0x0001,
  CNT_PT_INNER = 0x0002,  // arc middle point or spline point
  CNT_PT_SMOOTH = 0x0008,
  CNT_PT_LINE = 0x0010,    // a line starts here
  CNT_PT_ARC = 0x0020,     // an arc starts here: middle point, then end
  CNT_PT_SPLINE = 0x0040,  // a spline piece starts here; value = degree
  CNT_PT_FIRST = 0x0100,
  CNT_PT_LAST = 0x0200,
  CNT_PT_RUN_FIRST = 0x0400,
  CNT_PT_RUN_LAST = 0x0800,
};

// Packed to its 31 bytes: points are written to scene files as they lie.
// The tag is a number (a handle where it ties the point to an object).
#pragma pack(push, 1)
struct CNT_PT {
  double x;
  double y;
  double value;  // spline degree at a piece start, weight at inner points
  std::uint16_t flags;
  std::uint32_t tag;
  std::uint8_t attribute;
};
#pragma pack(pop)
static_assert(sizeof(CNT_PT) == 31);
