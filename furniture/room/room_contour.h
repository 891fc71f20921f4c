// The room contour: its points (numbered from 1) and its edges, each edge the
// base line of one wall, with the room's next wall and opening numbers; and
// the contour's part of the room's scene-file record (little-endian, packed):
// point count n (4), edge count m (4), next wall number (4), next opening
// number (4), n points of 27 bytes (x, y, z, flags i16, one byte), m edges of
// 24 bytes (first, middle and second point numbers, wall number, changed
// mark, hidden flag; i32 each). The arrays grow as needed.
//
// Failure: the reader answers 0 with a reason for a record whose counts pass
// the bytes there are or whose edges name points outside 1..n; the contour is
// then left empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ROOM_POINT {
  double x, y, z;
  std::int16_t flags;  // 2: the wall from the previous point to the next runs through it as an arc
  std::uint8_t extra;
};
struct ROOM_EDGE {
  std::int32_t first;   // point numbers from 1
  std::int32_t middle;  // 0 a straight wall, else the point an arc wall runs through
  std::int32_t second;
  std::int32_t wall_no;
  std::int32_t changed;  // 1 when an end point moved since the wall was built
  std::int32_t hidden;
};
struct ROOM_CONTOUR {
  std::vector<ROOM_POINT> points;  // point k is points[k - 1]
  std::vector<ROOM_EDGE> edges;    // edge k is edges[k - 1]
  std::int32_t next_wall = 0;
  std::int32_t next_opening = 0;
};

constexpr std::size_t ROOM_POINT_BYTES = 27;
constexpr std::size_t ROOM_EDGE_BYTES = 24;
constexpr std::size_t ROOM_CONTOUR_HEADER_BYTES = 16;

enum RoomContourError : int {
  RCE_NONE = 0,
  RCE_SHORT_HEADER,  // fewer than 16 bytes
  RCE_BAD_COUNT,     // a negative count, or more points or edges than the bytes hold
  RCE_BAD_EDGE,      // an edge names a point outside 1..n
};

// Appends the record's contour part to out.
void RoomContourPack(const ROOM_CONTOUR& contour, std::vector<std::uint8_t>* out);
// Reads the contour part from the bytes there are; 1 with the bytes it took
// in *used, or 0 with the reason in *error.
int RoomContourUnpack(const std::uint8_t* bytes, std::size_t size, ROOM_CONTOUR* out, std::size_t* used,
                      RoomContourError* error);
