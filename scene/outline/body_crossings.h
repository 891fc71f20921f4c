// A straight segment against the faces of a body, and the point tests of a
// face that it and the nearest-point search share.
//
// A face is projected for the point tests onto x and y when its normal's z
// is at least the larger of its x and y, else onto y and z when |x| > |y|,
// else onto x and z. Everything runs on the current contour record: the
// body's faces are walked through it one piece at a time.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"

struct CNTR;
struct ENT_HEADER;

// Where the segment meets a face: the hit point, the ends E and F of the
// face's first edge (F replaced as the crossing rules say), the kind and the
// distance from the segment's start.
enum BodyCrossingKind : std::int32_t {
  CROSS_INSIDE = 0,        // crosses the face's plane inside the face
  CROSS_END_INSIDE = 1,    // an end of the segment lies on the plane inside the face
  CROSS_BOUNDARY = 2,      // crosses on the face's boundary
  CROSS_END_BOUNDARY = 3,  // an end lies on the plane on the boundary
};
struct BODY_CROSSING {
  D_POINT x;
  D_POINT e;
  D_POINT f;
  std::int32_t kind;
  double distance;
};

// 2 on the face's boundary (at a vertex: its number in *vertex; on an edge:
// its number in *edge), 1 outside, 0 inside.
int loop_point_classify(const CNTR* r, const D_POINT* p, int face, int* edge, int* vertex);
// 1 inside the face or on one of its vertices, 0 otherwise.
int loop_point_inside(const CNTR* r, const D_POINT* p, int face);

// The crossings of A-B with every face of the record (planes computed)
// appended to out (BODY_CROSSING items); 0 when one cannot be appended.
int body_segment_crossings(const CNTR* r, const D_POINT* a, const D_POINT* b, BARR* out);
// The same for a body object, in world coordinates; out must be initialised
// for BODY_CROSSING items. 1 when the walk ran (hits or none); 0 otherwise,
// a non-body with message 13001 (text 5029).
int body_segment_crossings_obj(const D_POINT* a, const D_POINT* b, ENT_HEADER* body, BARR* out);

// The distance from p to the faces of the record (planes computed), with
// the nearest point; 1e35 and p unchanged in *nearest when it has no face.
double cntr_point_body_distance(const CNTR* r, const D_POINT* p, D_POINT* nearest);
