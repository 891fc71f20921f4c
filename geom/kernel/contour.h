// The contour record: planar outlines of lines, three-point arcs and spline
// runs held as one run of flagged points, placed in space by a matrix. It is
// the type data of the "PolyLine" object and the working shape of panel
// outlines and regions (several contours: the outer boundary, then holes).
// The operations on it come with the contour code; here is the layout, which
// reaches scene files.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

enum ContourFlag : std::uint16_t {
  CNT_REGION = 0x01,      // several contours: outer boundary, then holes
  CNT_LINES_ONLY = 0x10,  // flattened or built straight
  CNT_CLOSED = 0x20,
  CNT_CHECKED = 0x40,  // found free of self-crossings
};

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

// A point of a point chain, the segments between consecutive points of an
// outline as the region checks, the area and inside tests and the crossing
// tests read it.
enum ChainMark : std::uint16_t {
  CHAIN_SAMPLE = 1,  // inside a curve
  CHAIN_VERTEX = 2,  // a piece ends here
};
#pragma pack(push, 1)
struct CHAIN_PT {
  D_POINT p;
  std::uint16_t mark;
  std::uint8_t attribute;
};
#pragma pack(pop)
static_assert(sizeof(CHAIN_PT) == 27);

struct CONTOUR {
  MAT4 placement;  // maps the plane point (x, y, 0) to model space
  std::uint16_t flags;
  std::int32_t point_count;
  std::int32_t contour_count;
  CNT_PT* points;
  // One first-point index per contour, in the same allocation behind the
  // points.
  std::int32_t* starts;
};
