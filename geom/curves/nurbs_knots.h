// The low-level knot operations of the spline kernel on plain arrays: knot
// insertion (Boehm), knot removal, degree elevation of Bézier pieces, the
// binomial coefficients they use, and row tables of doubles and points.
//
// Points are homogeneous; each control point carries one per-point value (the
// spline's parameter of that point) that is combined with the same
// coefficients. Insertion and elevation answer 0 when their arguments do not
// describe a valid operation or an array would exceed 32767 entries; removal
// answers how often it succeeded. Row tables report spline error 1 and answer
// null when they cannot be had.
#pragma once

#include <cstdint>

#include "geom/curves/spline.h"

// Inserts u r times into the N points of degree p (N + p + 1 knots), u lying
// in span k with present multiplicity s (knot_find_span). The three new
// arrays are allocated (N + p + 1 + r knots, N + r points and values) and
// owned by the caller, the new count in *out_count. 0 for NaN, u outside the
// span, a span or multiplicity that does not fit, or s + r above p + 1.
int nurbs_knot_insert(const double* knots, const HPOINT* points, const double* values, int count, int p, double u,
                      int k, int s, int r, double** out_knots, HPOINT** out_points, double** out_values,
                      int* out_count);
// The same into arrays the caller gives.
int nurbs_knot_insert_into(const double* knots, const HPOINT* points, const double* values, int count, int p,
                           double u, int k, int s, int r, double* out_knots, HPOINT* out_points,
                           double* out_values);
// Removes u (knots within geo_angle_tolerance) up to r times in place while
// the curve stays within geo_tolerance; answers the number of removals, by
// which *count and the caller's knot count drop. A zero knot span or a blend
// factor of 0 or 1 makes the knot not removable.
int nurbs_knot_remove(double* knots, HPOINT* points, double* values, std::int16_t* count, int knot_count, int p,
                      double u, int r);
// Raises each Bézier piece of a split spline (pieces of p + 1 points, the end
// of one doubling the start of the next) by t. The output arrays are
// allocated and owned by the caller. 0 when a piece is not of p + 1 points.
int nurbs_bezier_elevate(const HPOINT* points, const double* values, int n, int p, int t, HPOINT** out_points,
                         double** out_values, int* out_count);
// One piece: p + 1 points and values in, p + t + 1 out.
void bezier_elevate_piece(const HPOINT* points, const double* values, int p, int t, HPOINT* out_points,
                          double* out_values);
// n over k as a double, 0 outside 0 <= k <= n.
double binomial(int n, int k);
// n! for n in 0..12 (what 32 bits hold); 0 for any other n.
std::int32_t factorial(int n);

// Row tables: rows zero-filled blocks of doubles or of points. On failure the
// rows already made are freed, spline error 1 is shown and the answer is null.
double** mat_rows_alloc(int rows, int columns);
D_POINT** mat_rows_alloc_points(int rows, int columns);
void mat_rows_free(double** table, int rows);
void mat_rows_free_points(D_POINT** table, int rows);
