// The callbacks a hidden-line projection gives its object walk: the break
// check before each object and the contour callback, the consumer of the
// outline operation, which puts each contour of an object's outline into the
// projection's pass in view coordinates (the projection then takes the
// visible segments out and makes Lines or Frame items of them).
//
// One projection at a time, on the main thread (the pass, the current
// contour record and frame_hl_user are process-wide).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/kernel/viewdef.h"

class HlRun;
struct CNTR;
struct ENT_HEADER;
struct MAT4;
struct OMOD_WALK;

// The projection's record of the walk.
struct FRAME_HL_USER {
  HlRun* run = nullptr;              // the pass the contours go into
  const VIEW_PROJ* view = nullptr;   // the projection; null: one along direction
  D_POINT direction{0, 0, 1};        // looked along when no view is given
  std::uint16_t flag_word = 0;       // the marker word of the object walked
  std::int32_t object = 0;           // the projection's number of that object
  std::uint8_t colour = 0;
  std::uint8_t line_type = 255;
  int stopped = 0;                   // set when the user broke the walk
  int failed = 0;                    // set when a contour could not go in
};
extern FRAME_HL_USER* frame_hl_user;

// A parallel projection looking along direction: the turn that makes it +z
// and its inverse, no clipping. 0 for a direction without length.
int frame_hl_view_along(const D_POINT* direction, VIEW_PROJ* out);

// Before each object: on a user break message 13003, the walk's two
// callbacks taken out so the rest of the walk does nothing, and the record
// marked stopped; else the flag word cleared. 1.
int frame_hl_break_check(ENT_HEADER* object, OMOD_WALK* walk);
// The per-element handler: the object's type puts its outline into the
// current contour record with frame_hl_contour_cb as the consumer.
int frame_hl_element(ENT_HEADER* object, OMOD_WALK* walk);
// The consumer: the current contour record into the pass (frame_hl_add), then
// emptied in every case. 1 to go on, 0 to stop the walk.
int frame_hl_contour_cb(OMOD_WALK* walk, std::int16_t* attributes);

// One contour record into the pass: its edges numbered 1..n in bits 6..15
// (line work's edges all candidates), a record with faces given its planes
// and edge classes, then projected, stored with the object, colour and flag
// word of the user record. The number of summaries the pass added (0 when
// nothing shows), -1 on failure.
int frame_hl_add(FRAME_HL_USER* user, CNTR* piece, const MAT4* transform);
