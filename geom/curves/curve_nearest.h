// Nearest points between a curve and a point, a segment, a three-point patch
// or a second curve, found by the variable-metric solver over the squared
// distance. The curves are spline records evaluated by curve_point_at (kind 0
// the point, 1 the derivative); a parameter outside 0..1 stands for the
// nearer end.
#pragma once

#include "geom/curves/spline.h"

// The objective and gradient pairs: the first context is the curve, the
// second a point, a segment (two points), a patch (three points: A, B, C0,
// Q = A + (B - A) u + (C0 - A) v) or a second curve. Unknowns in that order: t, u, v.
double fit_point_curve_value(const void* curve, const void* point, const double* x);
double fit_point_curve_grad(const void* curve, const void* point, const double* x, double* g);
double fit_segment_curve_value(const void* curve, const void* segment, const double* x);
double fit_segment_curve_grad(const void* curve, const void* segment, const double* x, double* g);
double fit_patch_curve_value(const void* curve, const void* patch, const double* x);
double fit_patch_curve_grad(const void* curve, const void* patch, const double* x, double* g);
double fit_curve_curve_value(const void* curve, const void* other, const double* x);
double fit_curve_curve_grad(const void* curve, const void* other, const double* x, double* g);

// 1 when r0 <= p < r1, or p = 1 with r1 = 1 (a closed end at 1 is reachable).
int curve_param_accepted(double p, const double range[2]);

// Each answers 1 and writes the distance. The point problem (50 iterations)
// stores the solver's t, taken to 0 below minus the angle tolerance and to 1
// above 1 plus it, and measures the distance to C(t); a t that is not finite
// keeps the caller's start. The others (400 iterations) give the solver's
// distance and store t only when the range accepts it, else -1 (for a second
// curve the parameter keeps its start value instead).
int curve_nearest_to_point(const SPLINE* curve, const D_POINT* point, double* t, double* distance);
int curve_nearest_to_patch(const SPLINE* curve, const D_POINT patch[3], double* t, const double range[2],
                           double* distance);
int curve_nearest_to_segment(const SPLINE* curve, const D_POINT segment[2], double* t, double u,
                             const double range[2], double* distance);
int curve_nearest_between_curves(const SPLINE* curve1, const SPLINE* curve2, double* t, double* u,
                                 const double range1[2], const double range2[2], double* distance);
