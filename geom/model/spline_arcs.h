// A planar quadratic spline replaced by a chain of tangent arcs and lines that
// stays within a distance tolerance of it: the spline is put into its own
// plane, cut into rational quadratic Bézier segments, each segment split at
// its point of greatest curvature, and each part covered from its flatter end
// by arcs, each leaving where the last one ended, tangent to the curve there
// and as long as the tolerance allows. The new "Line" and "Arc" objects (with
// the spline's drawing attributes) are appended to a list; on a failure those
// appended stay for the caller to keep or drop.
#pragma once

#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_model.h"

// A segment: three homogeneous points (x·w, y·w, z·w, w).
struct SPL_SEG {
  HPOINT q[3];
};

// 1 when every segment was converted. 0 for a spline that is not quadratic,
// whose defining points are all on one line, or whose record cannot be had;
// also for a run of control points that is no segment (more than three
// between coincident ones).
int spline_to_arcs(ENT_HEADER* spline, ENT_LIST* list, double tolerance);

// The segment routines, in the plane the conversion works in.
int seg_is_straight(const SPL_SEG* q);
int pts_collinear3(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2);
void seg_end_curvatures(const SPL_SEG* q, double* k0, double* k1);
// The homogeneous derivative points 2 (Q1 - Q0) and 2 (Q2 - Q1).
void seg_derivative(HPOINT* d0, const SPL_SEG* q, HPOINT* d1);
void seg_point_at(double t, const SPL_SEG* q, HPOINT* out);
void seg_split(const SPL_SEG* q, double t, SPL_SEG* left, SPL_SEG* right);
void seg_curvature_at(const SPL_SEG* q, double t, double* k);
// The parameter in a..b of greatest curvature (golden section); never an end.
double seg_max_curvature(double a, double b, const SPL_SEG* q);
// The arc from Q0, tangent to the segment there, to Q2; 0 when none.
int arc_tangent_to_end(const SPL_SEG* q, const HPOINT d[2], ARC_DATA* arc);
// The largest distance of the curve's points over a..b from the arc (from
// its circle within its sweep, else from its nearer end).
void arc_deviation(double a, double b, const ARC_DATA* arc, const SPL_SEG* q, double* deviation);
