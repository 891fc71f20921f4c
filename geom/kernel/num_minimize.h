// Minimisation of a smooth, non-negative function of at most five unknowns by
// the variable-metric method: the inverse Hessian is approximated from the
// identity, each iteration searches along the direction it gives with cubic
// interpolation on the line, and the matrix is updated from the change of
// position and gradient. Nothing is allocated and nothing is kept between
// calls; the two tolerances are read at entry.
#pragma once

#include <cmath>

#include "geom/kernel/vec.h"

constexpr int NUM_MAX_UNKNOWNS = 5;
// Each search loop on the line (moving back along an uphill direction,
// doubling the step, shrinking the interval) stops after this many rounds.
constexpr int NUM_LINE_SEARCH_CAP = 60;

// The value to minimise at x, and its gradient into g with the gradient's
// norm as the answer. The two contexts pass through untouched.
using NumObjectiveFn = double (*)(const void* context1, const void* context2, const double* x);
using NumGradientFn = double (*)(const void* context1, const void* context2, const double* x, double* g);

// Minimises from the start point in x (n unknowns, 1..5); at most limit + 1
// iterations. 0 as soon as a value falls below the squared length tolerance,
// else the square root of the smallest value of the last line search. x holds
// the last point evaluated. A value or slope that is not finite ends the
// search with the smallest finite value met in it (x may then be NaN); a count
// n outside 1..5 answers 0 and leaves x alone.
double num_minimize(NumObjectiveFn objective, NumGradientFn gradient, const void* context1, const void* context2,
                    double* x, int n, int limit);

inline double vec3_distance_sq(const D_POINT* a, const D_POINT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}
// 2 (p - q) . d
inline double dist_sq_slope(const D_POINT* p, const D_POINT* q, const D_POINT* d) {
  return 2 * ((p->x - q->x) * d->x + (p->y - q->y) * d->y + (p->z - q->z) * d->z);
}
// The Euclidean norm of n doubles.
inline double vec_norm_n(const double* v, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}
