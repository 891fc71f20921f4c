// Changing a spline's knot structure without changing its shape, and cutting
// and joining splines: knot insertion, array replacement, reparametrisation,
// sub-curves, Bézier pieces, joining, degree raising and common knot vectors.
//
// All of these take control-point records (SPL_RATIONAL) whose knot count is
// ctrl_count + degree + 1; any other record is refused with 0. Parameters
// that are NaN or outside the knot range are refused with 0 before anything
// changes. Out of memory gives 0 after freeing the temporaries; only degree
// raising reports (text 5986, field 1). A failed operation leaves the record
// as it was unless the arrays were already being replaced.
#pragma once

#include "core/containers/barr.h"
#include "geom/curves/spline.h"

// Mode 0: up to multiplicity degree; mode 1: up to degree + 1; a mode k above
// 20: exactly k - 20 times. 1 also when nothing needs inserting.
int spline_insert_knot(SPLINE* s, double t, int mode);
// Copies the arrays in (growing the record by 17 beyond what they need) and
// recomputes the display points. 1, or 0 when the room cannot be had.
int spline_set_arrays(SPLINE* s, const double* knots, int knot_count, const HPOINT* ctrl, const double* params,
                      int n, int degree);
// Maps knots and parameters onto a..b with end weights w0, wl through
// f = w0^(1/p), g = wl^(1/p): u -> (a f (ul - u) + b g (u - u0)) / (f (ul - u) + g (u - u0));
// equal end weights give the linear map. Each homogeneous point is scaled so
// that the curve keeps its shape (by (b - a)^p for equal end weights), and the
// end weights become equal. 0, with nothing changed, for
// p < 1, end weights that are not positive, b - a or the knot range not above
// geo_angle_tolerance, or a denominator below it.
int spline_reparametrize(int n, int m, double a, double b, int p, double* knots, HPOINT* ctrl, double* params);
// New arrays (the caller's, freed with VFree) of the spline with t1 and t2 at
// multiplicity degree + 1; i1 is the first knot of the group at t1, i2 the
// last of the group at t2. 0 unless t1 < t2 inside the knot range.
int spline_cut_arrays(const SPLINE* s, double t1, double t2, double** knots, HPOINT** ctrl, double** params, int* i1,
                      int* i2);
// A control-point record of the cut range, with room for at least 35 points.
int spline_from_cut_arrays(const double* knots, const HPOINT* ctrl, const double* params, int i1, int i2, int p,
                           SPLINE* out);
int spline_sub_curve(const SPLINE* s, double t1, double t2, SPLINE* out);
// The sub-curve normalised to 0..1 as object data (spline_data_free releases it).
int spline_sub_curve_data(const SPLINE* s, double t1, double t2, SPLINE_DATA* data);
// Appends the spline's Bézier pieces (points Cartesian with their weights) to
// a block array of BEZIER_PIECE (initialised here when it is all zero). 0 for
// a degree of 11 or more, or a run of points that is no piece of the degree.
int spline_to_bezier_list(const SPLINE* s, BARR* list);
// Joins the pieces into one spline on 0..1. 0 for an empty list or failures.
int spline_from_bezier_list(SPLINE* out, BARR* list);
// B followed by A in a new record out: A's first control point replaces B's
// last, A's knots follow B's, and the junction knot is removed up to
// degree - 1 times where the curve allows. 0 for different degrees.
int spline_join(const SPLINE* a, const SPLINE* b, SPLINE* out);
// Raises the degree to q, keeping the shape.
int spline_raise_degree(SPLINE* s, int q);
// Gives every SPLINE of the block array the union of their knot vectors. 0 for
// different degrees, counts past 32767, or a knot that finds no place in the
// union (ranges that differ).
int splines_make_compatible(BARR* list);
// Distinct values (within geo_angle_tolerance) of a knot vector and their
// multiplicities, at most limit of them; 0 when the limit cut the list short.
int knots_distinct(int* count, const double* knots, int knot_count, double* values, int* mults, int limit);
// Merges distinct knots into a union: a value the union holds takes the larger
// multiplicity, one between two union values is inserted; 0 when a value
// found no place (the union full, or the value outside its range).
int knots_merge(int count, const int* mults, const double* values, int* union_mults, int* union_count,
                double* union_values, int limit);
