// The conversion walk of the bend: every elementary geometry of an object
// tree turned into new objects by a transformation record, packed back the
// way the source was built (paths stay paths, groups stay groups), and the
// small records and routines around it: the circle through three points, the
// arc preview's segment count, the box element of another conversion and a
// 16-bit comparison.
//
// The conversion of one element and the record itself belong to the curve
// and body commands (conv_seams); while they are empty the walk converts
// nothing. Nothing here touches the scene.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

struct ENT_HEADER;
struct OMOD_WALK;

// Three points and the centre of the circle through them.
struct ARC3_RECORD {
  D_POINT p[4];
};
// The arc the angle prompt shows: its radius, start point, a unit value, the
// angle (2π at start) and the radius again.
struct ARC_RECORD {
  double radius;
  D_POINT start;
  double unit;
  double angle;
  double radius2;
};

// The centre of the circle through the record's three points into out: 1,
// or 0 when the perpendicular bisectors of the first two chords do not meet
// in one point (collinear or coincident points).
int arc3_center(const ARC3_RECORD* r, D_POINT* out);
// The midpoint of a and b into out[0], of the record's first two points into
// out[1]; the distance between the two midpoints.
double arc3_midpoints(const ARC3_RECORD* r, const D_POINT* a, const D_POINT* b, D_POINT out[2]);
// Turns the points round (1→2→3→1), then the centre; the radius (centre to
// the first point) into *radius. 0 when there is no centre.
int arc3_rotate_and_center(ARC3_RECORD* r, D_POINT* centre, double* radius);
// The record filled from three points, its centre in p[3]; 1, or 0.
int arc3_fit_circle(const D_POINT points[3], ARC3_RECORD* out);
void arc_record_init(ARC_RECORD* r, double radius);
// The segments the arc preview draws an angle with: |angle| / 2π × 24, at
// least 3.
int arc_preview_segments(double angle);
// -1, 0 or 1 by signed comparison.
int cmp_int16(const void* a, const void* b);

// One entry of the result: the objects made for one level of the source.
struct CONV_ENTRY {
  ENT_LIST objects;  // through slot 0
  std::int32_t count;
  std::int32_t counter;
  ENT_HEADER* source;  // the composite the entry collects for; null at the top
};
struct CONV_RESULT {
  std::uint8_t record[512];  // the transformation record
  BARR entries;              // CONV_ENTRY, the top one last
  std::int32_t counters[3];
  int attributes;            // copy attribute data into new groups
};

struct CONV_SEAMS {
  // The transformation record from the three points and centre and the two
  // values. Filled by the curve and body commands. Empty: no record, conv_walk fails.
  int (*transform_record)(const D_POINT points[4], double value1, double value2, std::uint8_t* record) = nullptr;
  // One elementary geometry (its object, in the walk's transform) converted
  // by the record, the new objects appended to `made` (slot 0): 1, 0
  // failed. Empty: nothing is converted.
  int (*convert_element)(const std::uint8_t* record, ENT_HEADER* element, const MAT4* transform,
                         ENT_LIST* made) = nullptr;
};
extern CONV_SEAMS conv_seams;

// Walks the object: 1 with the converted objects in the top entry of the
// result (released with conv_result_free), 0 when the walk failed or made no
// entry (everything made is destroyed).
int conv_walk(ENT_HEADER* object, const D_POINT points[4], double value1, double value2, int flag,
              CONV_RESULT* result);
void conv_result_free(CONV_RESULT* result);
// The walk callbacks.
int conv_element(ENT_HEADER* element, OMOD_WALK* walk);
int conv_group_end(ENT_HEADER* group, OMOD_WALK* walk);
// Moves a converted object into the entry; a Path's members go one by one
// (reversed ones keep their mark by the entry's counter) and the emptied
// path is destroyed.
void conv_element_move(CONV_ENTRY* entry, ENT_HEADER* made);
// The closing of an entry by its source's type: a Path (1 made), a Group
// (1 made); an empty entry is dropped (1). 0 on failure.
int conv_end_as_path(CONV_ENTRY* entry, ENT_LIST* into);
int conv_end_as_group(CONV_ENTRY* entry, ENT_LIST* into, int attributes);
// A walk callback stopping at the user's break (message 13003, 0), else 1.
int conv_break_check(ENT_HEADER* element, OMOD_WALK* walk);
// The answer of the box conversion by walk kind: 1 for 1-4, 7, 10-12 and
// 14, 3 for 5 and the others; kind 6 builds the box (not here: 1).
int conv_box_element(const OMOD_WALK* walk, ENT_HEADER* element);
