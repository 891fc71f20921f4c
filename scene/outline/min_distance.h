// The shortest distance between two objects, and whether they touch, measured
// on the polygons their outlines give (edges for line work, faces for bodies),
// with the segment routines it is built from.
//
// obj_min_distance answers the distance (>= 0), -1 when the objects touch or
// cross, and MINDIST_NONE (the largest double) when nothing could be
// measured. The largest double alone does not tell "far apart" from "could
// not run": a run that could not collect, pair or allocate also sets
// *failed, which callers test. The nearest points are written only with a
// distance. Everything runs at a length tolerance set from the two objects'
// extents for the run and put back after it; main thread only.
//
// The segment routines take segments as LINE_DATA (start A0 / B0, end A1 /
// B1) and work at the current length tolerance.
#pragma once

#include <cfloat>
#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"

struct ENT_HEADER;

constexpr double MINDIST_NONE = DBL_MAX;

// A polygon of one object kept for pairing: its box, its box distance d to
// the other object's box, its reach b (the diagonal of the union of the two
// boxes: no point pair of the two lies farther apart) and its index in the
// object's face set.
struct MINDIST_CANDIDATE {
  D_POINT box[2];
  double d;
  double b;
  std::int16_t index;
};
struct MINDIST_PAIR {
  std::int16_t first;
  std::int16_t second;
  double d;
};
struct FACE_EDGE_PAIR {
  std::int16_t face;
  std::int16_t edge;
  double d;
};

// The run. failed may be null.
double obj_min_distance(ENT_HEADER* first, ENT_HEADER* second, D_POINT* on_first, D_POINT* on_second,
                        int* failed = nullptr);

// The distance of two segments with their nearest points (on A, on B); -1
// when they touch or cross (the points then say nothing).
double seg3_segment_distance(const LINE_DATA* a, const LINE_DATA* b, D_POINT* on_a, D_POINT* on_b);
// 1 collinear or degenerate, 2 parallel, 3 coplanar and not parallel, 4 skew,
// 0 when a direction cannot be formed.
int seg3_relation(const LINE_DATA* a, const LINE_DATA* b);
// 1 coplanar (plane out), -1 not, 0 when both are points or no plane forms.
int seg3_coplanar(const LINE_DATA* a, const LINE_DATA* b, CNTR_PLANE* plane);
// The least distance from an end point of one segment to the other.
double seg3_endpoint_distance(const LINE_DATA* a, const LINE_DATA* b, D_POINT* on_a, D_POINT* on_b);
// 1 same direction (or either a point, or a direction that cannot be
// normalised), -1 opposite, 0 otherwise; unit directions compared per
// coordinate within the length tolerance.
int seg3_direction_relation(const D_POINT* a0, const D_POINT* a1, const D_POINT* b0, const D_POINT* b1);

// Inverse of the row-major 2 x 2 matrix by Gauss-Jordan elimination with full
// pivoting; 0 (out unchanged) when a pivot is below 1e-35 in size.
int mat2_invert_pivot(const double in[4], double out[4]);
// The foot of the point on the plane (the plane's normal need not be unit).
void plane_project_point(const D_POINT* point, const CNTR_PLANE* plane, D_POINT* out);
// The distance between two boxes (0 where they overlap on every axis).
double box_gap_distance(const D_POINT a[2], const D_POINT b[2]);
// The box of the vertices of the face's outer ring.
void cntr_face_box(const CNTR* polygon, int face, D_POINT box[2]);

// Two polygons (kind 1 edges, kind 2 faces with planes): lowers *best with
// the points (on P, on Q) when they come nearer; 1 to go on, 0 to stop
// (*best -1 when they touch, or a user break).
int poly_distance(double* best, CNTR* p, CNTR* q, D_POINT* on_p, D_POINT* on_q);
// 1 when the two polygons touch or cross. The upper vertex regions of both
// are used and reset; face flag 0x40 of Q's faces is overwritten.
int poly_interfere(CNTR* p, CNTR* q);

// Fills the application's object distance and segment relation slots.
void min_distance_install();
