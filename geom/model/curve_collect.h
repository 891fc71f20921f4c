// Curve objects turned into point runs: an object tree's lines, circles,
// arcs, splines and polylines collected into flagged points, and a plane
// element swept between two placements written as the items of a Frame.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"

enum CurvePointFlag : std::uint16_t {
  CURVE_PT_INNER = 1,    // inside a piece
  CURVE_PT_END = 2,      // a piece ends (or starts) here: a corner
  CURVE_PT_EDGE = 3,     // an end marked by the object's edge flag: a smooth joint
  CURVE_PT_QUARTER = 4,  // added at circle and arc quarter points and spline span ends
};
#pragma pack(push, 1)
struct CURVE_PT {
  D_POINT p;
  std::uint16_t flags;
  std::uint8_t zero;
};
#pragma pack(pop)
static_assert(sizeof(CURVE_PT) == 27);

// Record i of a collected array, copied out of its packed place.
inline CURVE_PT curve_pt_at(const BARR* points, std::int32_t i) {
  CURVE_PT r;
  std::memcpy(&r, barr_at(points, i), sizeof r);
  return r;
}

// Initialises points (CURVE_PT records) and collects the object tree's curve
// points: polylines at the chord tolerance (0: the sampling step), circles and
// arcs at the sampling step (curve_sample_step), splines by their walk.
// Consecutive pieces share their joint point; a closed object ends on its
// first point. 1, or 0 with the array released.
int obj_collect_curves(BARR* points, ENT_HEADER* object, double tolerance);

// The wire-frame of a plane element (data a CNT_PRIM of that kind; as
// geometry only a Line, Arc or Spline is written) swept from placement b to
// placement a, as Line and Arc item records of a Frame: both placements of
// the element, then the Lines joining them (a spline's at every walk point).
// mirror negates an arc's sweep first. The counter stops the items at 32,000
// (answer 0 then). 1, or 0 when the geometry cannot be had.
int frame_add_swept_element(std::int32_t kind, const void* data, BSTREAM* stream, std::int32_t* counter,
                            const MAT4* a, const MAT4* b, int mirror);
