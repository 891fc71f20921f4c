/*
 * Repeats one round: take value and gradient at x, form a direction d from the matrix h, bracket a
 * low point between x0 and x0 + lambda d, interpolate inside the bracket, then correct h. The
 * callbacks read x, so each move writes x before the value and then the gradient are taken there.
 * NumState also keeps the lowest finite value of the round, from which finite_result builds the
 * answer once a value or slope stops being finite.
 */
#include "geom/kernel/num_minimize.h"

#include <algorithm>
#include <limits>

namespace {

struct NumState {
  NumObjectiveFn objective;
  NumGradientFn gradient;
  const void* c1;
  const void* c2;
  int n;
  // The smallest finite value of the current line search, the answer when a
  // value turns out not finite.
  double finite_min = std::numeric_limits<double>::infinity();
};

double dot_n(const double* a, const double* b, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// x = base + step d
void move_n(double* x, const double* base, double step, const double* d, int n) {
  for (int i = 0; i < n; ++i) x[i] = base[i] + step * d[i];
}

double finite_result(const NumState& st) {
  return std::isfinite(st.finite_min) ? std::sqrt(std::max(0.0, st.finite_min)) : st.finite_min;
}

}  // namespace

double num_minimize(NumObjectiveFn objective, NumGradientFn gradient, const void* context1, const void* context2,
                    double* x, int n, int limit) {
  if (n < 1 || n > NUM_MAX_UNKNOWNS) return 0;
  const double len_tol = geo_tolerance;
  const double t1 = len_tol * len_tol;
  const double t2 = geo_angle_tolerance * geo_angle_tolerance;
  NumState st{objective, gradient, context1, context2, n};

  double h[NUM_MAX_UNKNOWNS * NUM_MAX_UNKNOWNS];
  double x0[NUM_MAX_UNKNOWNS], xprev[NUM_MAX_UNKNOWNS], g[NUM_MAX_UNKNOWNS], gprev[NUM_MAX_UNKNOWNS];
  double d[NUM_MAX_UNKNOWNS], hy[NUM_MAX_UNKNOWNS], s[NUM_MAX_UNKNOWNS], y[NUM_MAX_UNKNOWNS];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) h[i * n + j] = i == j ? 1.0 : 0.0;

  double fa = 0, fb = 0, fc = 0;
  // Evaluates the objective at x into *f: 1 to go on, 0 when the value is
  // below T1 (the answer is then 0), -1 when it is not finite.
  auto value_at = [&](double* f) {
    const double v = st.objective(st.c1, st.c2, x);
    if (!std::isfinite(v)) return -1;
    *f = v;
    st.finite_min = std::min(st.finite_min, v);
    return std::fabs(v) < t1 ? 0 : 1;
  };
  auto slope_ok = [](double v) { return std::isfinite(v); };

  for (int k = 0;;) {
    st.finite_min = std::numeric_limits<double>::infinity();
    std::copy(x, x + n, x0);
    std::copy(x, x + n, xprev);
    int r = value_at(&fa);
    if (r <= 0) return r == 0 ? 0 : finite_result(st);
    st.gradient(st.c1, st.c2, x, g);
    std::copy(g, g + n, gprev);
    // While h is still the identity this is plain steepest descent, d = -g.
    for (int i = 0; i < n; ++i) d[i] = -dot_n(&h[i * n], g, n);

    // Steps along an uphill direction move the left end back, same direction.
    double sa = 0, lambda = 1;
    // sa is the slope along d, negative when d runs downhill. On an uphill slope x0 steps back and
    // fa, g and sa are taken again, so they describe the same left end. xprev and gprev keep the
    // round's start for the matrix update.
    for (int back = 0;; ++back) {
      sa = dot_n(d, g, n);
      if (!slope_ok(sa)) return finite_result(st);
      if (std::fabs(sa) < t1) {
        lambda = 1;
        break;
      }
      // For a parabola that touches zero, 2 fa / |sa| is the exact distance to its bottom: fa = 1
      // and sa = -4 give 0.5.
      lambda = std::min(1.0, std::fabs(2 * fa / sa));
      if (sa < -t1 || back >= NUM_LINE_SEARCH_CAP) break;
      move_n(x0, x0, -lambda, d, n);
      std::copy(x0, x0 + n, x);
      r = value_at(&fa);
      if (r <= 0) return r == 0 ? 0 : finite_result(st);
      st.gradient(st.c1, st.c2, x, g);
    }

    // Extrapolation: the step doubles while the far end still runs downhill.
    double sb = 0;
    for (int grow = 0;; ++grow) {
      move_n(x, x0, lambda, d, n);
      r = value_at(&fb);
      if (r <= 0) return r == 0 ? 0 : finite_result(st);
      st.gradient(st.c1, st.c2, x, g);
      sb = dot_n(d, g, n);
      if (!slope_ok(sb)) return finite_result(st);
      // The far end is measured from x0 each time, so fa and sa stay valid while lambda doubles.
      if (sb <= t1 && fb <= fa && grow < NUM_LINE_SEARCH_CAP) {
        lambda *= 2;
        continue;
      }
      break;
    }

    // Cubic interpolation on [x0, x0 + lambda d].
    double gnorm = 0;
    for (int shrink = 0;; ++shrink) {
      // For (1 - t)² and lambda = 2: fa = fb = 1, sa = -2, sb = 2, hence z = 0, w = 2, den = 8 and
      // mu = 1, the true minimum.
      const double z = 3 * (fa - fb) / lambda + sa + sb;
      const double w2 = z * z - sa * sb;
      const double w = w2 > 0 ? std::sqrt(w2) : 0.0;
      const double den = sb - sa + 2 * w;
      const double mu = den != 0 ? lambda * (1 - (sb + w - z) / den) : lambda / 2;
      move_n(x, x0, mu, d, n);
      r = value_at(&fc);
      if (r <= 0) return r == 0 ? 0 : finite_result(st);
      gnorm = st.gradient(st.c1, st.c2, x, g);
      const double sc = dot_n(d, g, n);
      if (!slope_ok(sc)) return finite_result(st);
      if (std::fabs(sc) < t1) break;
      if ((fc < fa || std::fabs(fa - fc) <= t1) && (fc < fb || std::fabs(fb - fc) <= t1)) break;
      if (sc > t1) {
        fb = fc;
        break;
      }
      if (shrink >= NUM_LINE_SEARCH_CAP || !(lambda - mu > 0)) break;
      // The trial point becomes the left end; taking mu off lambda leaves the right end in place,
      // so fb and sb still hold.
      lambda -= mu;
      std::copy(x, x + n, x0);
      fa = fc;
      sa = sc;
    }

    // The metric update from the change of position and gradient.
    for (int i = 0; i < n; ++i) {
      s[i] = x[i] - xprev[i];
      y[i] = g[i] - gprev[i];
    }
    const double a = dot_n(s, s, n);
    const double b = dot_n(s, y, n);
    for (int i = 0; i < n; ++i) hy[i] = dot_n(&h[i * n], y, n);
    const double c = dot_n(y, hy, n);
    // Both are divisors, so a zero leaves h as it was. After the update h maps y to s, as the
    // inverse Hessian does on a quadratic.
    if (c != 0 && b != 0) {
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) h[i * n + j] += s[i] * s[j] / b - hy[i] * hy[j] / c;
    }
    if (a < t2 || gnorm < len_tol) break;
    if (++k > limit) break;
  }
  return std::sqrt(std::max(0.0, std::min({fa, fc, fb})));
}
