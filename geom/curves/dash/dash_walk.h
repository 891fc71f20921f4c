// Dash patterns along paths: a line type's values fitted to a path's length
// (a whole number of periods, plus the leading dash, so the path ends
// cleanly), then a walker that cuts each segment of the path into the
// visible pieces of the pattern, one piece a call.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

constexpr int DASH_MAX_VALUES = 255;

struct DASH_WALKER {
  int count;
  int index;
  double value_left;    // what is left of the current value
  double segment_left;  // what is left of the current segment; 0: none in progress
  int draws;            // the current value draws
  int pending;          // the segment's last visible piece was handed out
  double values[DASH_MAX_VALUES];
  D_POINT start;        // the rest of the segment: from here
  D_POINT end;          // to here
};

// The line type record (length bytes): a value count n, then n doubles
// (little-endian; positive draws, negative leaves a gap). A value below
// geo_tolerance in magnitude takes zero_dash first; every value is then
// multiplied by size (1 when size is not above geo_angle_tolerance); one
// still of no length is a dot (a dash of four length tolerances). 1 with
// the walker set up; 0 when the path is to be drawn solid: fewer than two
// values, a record shorter than it says, a path or a value that is not
// finite, a path too short for the pattern, or a fitted value below
// geo_tolerance.
int dash_fit(DASH_WALKER* w, const std::uint8_t* record, std::int32_t length, int no_leading_dash,
             double path_length, double zero_dash = 0, double size = 1);

// Feed each segment of the path as p, q and call again with the same
// segment while the answer is 1: each 1 sets p..q to the next visible
// piece; 0 when the segment holds no further one.
int dash_next_piece(DASH_WALKER* w, D_POINT* p, D_POINT* q);
