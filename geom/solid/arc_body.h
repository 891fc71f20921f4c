// Where curves pass through the faces of a polygon record: the intersection
// record that the curve cuts collect and sort, the points of an arc (or full
// circle) and of a segment against the faces of one piece, and the position
// of a point against one face.
//
// A face is met along its whole trace: the crossings of every ring with the
// arc's plane are paired by parity along the trace, so a non-convex face or a
// face with holes gives every segment of its trace, not only the first one.
// Points are kept when they lie on the face (inside or on its border).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/elem_data.h"

struct CNTR;

// Kinds of an intersection record.
enum IsectKind : std::int32_t {
  ISECT_IN_FACE = 0,    // strictly inside a face
  ISECT_END_IN = 1,     // the curve's own end point, inside a face
  ISECT_ON_BORDER = 2,  // on a face's border
  ISECT_END_ON = 3,     // the curve's own end point, on a face's border
};

// One point where a curve meets a body, the parameter last. In memory only:
// its doubles stay aligned, so it takes 88 bytes rather than a packed 84.
struct ISECT_REC {
  D_POINT point;       // world coordinates
  std::int32_t kind;   // IsectKind
  std::int32_t face;   // the face of the piece it lies on
  std::int32_t piece;  // the piece's id
  D_POINT normal;      // that face's unit normal
  std::uint8_t spare[16];
  double param;  // along the curve: |angle| from an arc's start, a line's or spline's parameter
};
static_assert(sizeof(ISECT_REC) == 88 && alignof(ISECT_REC) == alignof(double));

// The block-array comparator of intersection records: 1 when a's parameter is
// greater, else -1 (equal parameters never compare equal).
int isect_by_param_cmp(const void* a, const void* b);

// Where the point lies against face f of a record with planes (the point is
// taken as lying in the face's plane): 0 inside, 1 outside, 2 on the border
// (length tolerance); -1 for a broken ring.
int cntr_point_in_face(const CNTR* r, int f, const D_POINT* p);

// The faces of one piece (planes computed) against the arc (an ARC_DATA; a
// full turn has sweep ±2π and end = start): one record per point on a face,
// appended to out (element size sizeof(ISECT_REC)). Faces parallel to the arc's plane give
// nothing. With endpoint_flag a point at the arc's start or end gets kind 1
// or 3. 1, or 0 on failure (a broken ring, a failed append).
int geo_arc_face_intersections(CNTR* piece, const ARC_DATA* arc, int endpoint_flag, BARR* out);
// The faces of one piece against the segment a-b: records with the parameter
// 0..1 along it. Faces whose plane holds the segment give nothing. With
// endpoint_flag a point at a or b gets kind 1 or 3. 1, or 0 on failure.
int geo_segment_face_intersections(CNTR* piece, const D_POINT* a, const D_POINT* b, int endpoint_flag, BARR* out);

// The signed angle from the arc's start to the point along the sweep: 0 at
// the start, the sweep at the end.
double arc_param_of_point(const ARC_DATA* arc, const D_POINT* point);
