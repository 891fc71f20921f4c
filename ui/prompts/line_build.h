// The geometry behind the line command: its stage records, the segment
// constructor that turns stage inputs into a segment, and the last segment
// that line and the curve commands leave for the next one to continue.
//
// Stages: 0 the start, 1 the end, 2 a length. A stage's mode word says how its
// input is read: 0x1000 on a picked object, 0x70 a length along the stage's
// direction, 0x80 continue from the last segment (stage 0 only).
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"

constexpr std::uint16_t LINE_MODE_POINT = 0x1;
constexpr std::uint16_t LINE_MODE_END = 0x2;
constexpr std::uint16_t LINE_MODE_LENGTH_INPUT = 0x10;
constexpr std::uint16_t LINE_MODE_LENGTH = 0x70;
constexpr std::uint16_t LINE_MODE_CONTINUE = 0x80;
constexpr std::uint16_t LINE_MODE_ON_OBJECT = 0x1000;
constexpr std::uint16_t LINE_MODE_FREE_START = 0x1080;

constexpr std::int32_t LINE_KIND_POINT = 1;
constexpr std::int32_t LINE_KIND_LINE = 2;

// The error of a segment whose ends coincide.
constexpr int LINE_ERROR_ZERO_LENGTH = 12547;
// The error of a segment that misses an object one of its ends was put on.
constexpr int LINE_ERROR_MISSES_OBJECT = 13194;

struct LINE_STAGE {
  std::uint16_t mode;
  std::int32_t kind;
  // What the stage is tied to: for kind 2 a line (its direction runs from
  // the first point to the second); with LINE_MODE_ON_OBJECT the picked
  // element's data, kind its element kind (2 line, 3 circle, 4 arc).
  std::uint8_t constraint[120];
  D_POINT point;
};

struct LINE_STATE {
  std::int16_t stage_count;
  std::int16_t stage;          // the stage being read
  std::uint16_t combined_mode;  // the modes of the stages up to it
  LINE_STAGE stages[3];
  D_POINT plane_normal;
  double plane_offset;
  double measure;  // the length a length stage gives
  int error;       // the constructor's error id, 0 none
};

// line_build_state.line_state: stage records cleared, mode words 1, 2, 16 with kind 1.
void line_state_reset();
// Stage `stage` becomes the one read, with its mode word; the combined mode
// is that of the stages up to it.
void line_stage_set_mode(int stage, std::uint16_t mode);

// Takes the point (a length stage: the length in line_build_state.line_state.measure) for the
// current stage: 1 with *kind 1 (more input) or 2 (the segment is in *out);
// 0 with line_build_state.line_state.error set.
int seg_construct_from_input(const D_POINT* point, int* kind, LINE_DATA* out);
// The line a stage is tied to (the last segment for a continued start):
// base a and direction point b; 0 when it has none.
int line_stage_line(int stage, D_POINT* a, D_POINT* b);

// The last straight segment or curve end drawn: its end, the direction there
// (unit), and kind 0 when there is none.
struct LAST_SEGMENT {
  D_POINT end;
  D_POINT direction;
  D_POINT start;
  D_POINT normal;
};
static_assert(sizeof(LAST_SEGMENT) == 96);

struct LINE_BUILD_STATE {
  LINE_STATE line_state;
  LAST_SEGMENT last_segment;
  std::int32_t last_segment_kind;
};
extern LINE_BUILD_STATE line_build_state;
// Back to the state at start (all zero; line_state_reset prepares the stages).
void line_build_state_reset();
// Kind 2 a LINE_DATA, 4 an ARC_DATA (reversed: the start, going backwards);
// 1, or 0 for another kind or a curve without a direction (nothing changes).
int last_segment_store(std::int32_t kind, const void* data, int reversed);
// The end of a picked curve (kind 2 a line, 4 an arc) nearest to the point
// becomes the last segment, leaving the curve there; 0 when the curve has
// no ends or no direction at them (nothing changes).
int curve_end_as_last_segment(const void* data, std::int32_t kind, const D_POINT* point);

// The distance from a point to an element (kind 2 a line, 3 a circle, 4 an
// arc); -1 for another kind.
double line_element_distance(std::int32_t kind, const void* data, const D_POINT* point);
// A new segment (kind 2, a LINE_DATA) has to touch the element each stage on
// an object was put on (stage 0 at its start, stage 1 at its end); a new arc
// (kind 4, an ARC_DATA; a circle as a full turn) has to meet the element of
// every one of its count stages on an object. 1, or 0 with 13194 in
// line_build_state.line_state.error and geo_error.
int line_check_intersections(std::int32_t kind, const void* geometry, const LINE_STAGE* stages, int count = 2);
