/*
 * Cuts, joins, refines and converts splines held as control points, weights and knots, where most
 * operations come down to inserting or removing knots. They copy the curve into a Work, which owns
 * its arrays and swaps them at each insertion, then either write the result back through
 * spline_set_arrays or build a new record with record_of. Cutting, Bézier conversion and degree
 * raising all lift knots to multiplicity degree + 1, at which the curve falls into independent
 * pieces. spline_set_arrays also has spline_solve recompute the fit points, so these stay in step
 * with the new control points.
 */
#include "geom/curves/spline_restructure.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "geom/curves/nurbs_knots.h"

namespace {

constexpr int kCutCapacity = 35;
constexpr int kRaiseFailedField = 1;

// Requires the relation knots = points + degree + 1 that the index arithmetic of the functions
// below relies on, as well as counts within the capacities. Four points of degree 3 need exactly 8
// knots.
bool ctrl_form_sound(const SPLINE* s) {
  const int p = s->degree;
  return (s->flags & SPL_RATIONAL) && p >= 1 && s->ctrl && s->knots && s->params && s->ctrl_count >= p + 1 &&
         s->ctrl_count <= s->ctrl_cap && s->knot_count == s->ctrl_count + p + 1 && s->knot_count <= s->knot_cap;
}

// Both ends of the range are allowed; NaN is refused.
bool in_knot_range(const SPLINE* s, double t) {
  return !std::isnan(t) && t >= s->knots[0] && t <= s->knots[s->knot_count - 1];
}

// Working copies of a spline's knots, control points and per-point values;
// knot insertion replaces them.
struct Work {
  double* knots = nullptr;
  HPOINT* ctrl = nullptr;
  double* params = nullptr;
  int count = 0;
  int p = 0;

  Work() = default;
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  ~Work() { release(); }

  int knot_count() const { return count + p + 1; }
  void release() {
    for (void* a : {static_cast<void*>(knots), static_cast<void*>(ctrl), static_cast<void*>(params)})
      if (a) VFree(a);
    // Cleared so that a second release, such as the one in the destructor, frees nothing twice.
    knots = nullptr;
    ctrl = nullptr;
    params = nullptr;
  }
  // Hands the arrays to the caller.
  void give(double** k, HPOINT** c, double** v) {
    *k = knots;
    *c = ctrl;
    *v = params;
    // The caller now owns the arrays and frees them with VFree; the destructor finds nothing left.
    knots = nullptr;
    ctrl = nullptr;
    params = nullptr;
  }
  // The old arrays are freed first, so the source must not be this object's own. After a failure
  // the arrays that were obtained remain here and go with the destructor.
  bool take(const double* k, const HPOINT* c, const double* v, int n, int degree) {
    release();
    p = degree;
    count = n;
    knots = spl_alloc_of<double>(knot_count());
    ctrl = spl_alloc_of<HPOINT>(n);
    params = spl_alloc_of<double>(n);
    if (!knots || !ctrl || !params) return false;
    std::memcpy(knots, k, sizeof(double) * static_cast<std::size_t>(knot_count()));
    std::memcpy(ctrl, c, sizeof(HPOINT) * static_cast<std::size_t>(n));
    std::memcpy(params, v, sizeof(double) * static_cast<std::size_t>(n));
    return true;
  }
  bool copy_of(const SPLINE* s) { return take(s->knots, s->ctrl, s->params, s->ctrl_count, s->degree); }

  // u r times at its span and multiplicity.
  bool insert(double u, int r, int k, int s) {
    double* nk = nullptr;
    HPOINT* nc = nullptr;
    double* nv = nullptr;
    int n = 0;
    const int ok = nurbs_knot_insert(knots, ctrl, params, count, p, u, k, s, r, &nk, &nc, &nv, &n);
    if (!ok) {
      for (void* a : {static_cast<void*>(nk), static_cast<void*>(nc), static_cast<void*>(nv)})
        if (a) VFree(a);
      return false;
    }
    release();
    knots = nk;
    ctrl = nc;
    params = nv;
    count = n;
    return true;
  }
  // u up to multiplicity target: the number inserted, or -1 on failure.
  int raise_to(double u, int target) {
    int s = 0, k = 0;
    // Looked up anew at each call, because earlier insertions have moved the spans.
    knot_find_span(knots, p, u, count, &s, &k);
    if (s >= target) return 0;
    return insert(u, target - s, k, s) ? target - s : -1;
  }
  // Span and multiplicity of u in the current knots.
  void span(double u, int* s, int* k) const { knot_find_span(knots, p, u, count, s, k); }
};

// The knots and parameters moved linearly from the knot range onto 0..1.
void normalize_unit(SPLINE* s) {
  const double u0 = s->knots[0], ul = s->knots[s->knot_count - 1];
  const double d = ul - u0;
  if (!(d > 0)) return;
  for (int i = 0; i < s->knot_count; ++i) s->knots[i] = (s->knots[i] - u0) / d;
  for (int i = 0; i < s->ctrl_count; ++i) s->params[i] = (s->params[i] - u0) / d;
  s->knots[0] = 0;
  s->knots[s->knot_count - 1] = 1;
}

// A new control-point record holding the arrays, with room for at least `room` points.
int record_of(SPLINE* out, const double* knots, const HPOINT* ctrl, const double* params, int n, int p, int room) {
  if (!spline_init(p, SPL_RATIONAL, out, n > room ? n : room)) return 0;
  std::memcpy(out->ctrl, ctrl, sizeof(HPOINT) * static_cast<std::size_t>(n));
  std::memcpy(out->params, params, sizeof(double) * static_cast<std::size_t>(n));
  std::memcpy(out->knots, knots, sizeof(double) * static_cast<std::size_t>(n + p + 1));
  // The control points, divided by their weights, stand in as fit points until a solve replaces
  // them with points on the curve.
  for (int i = 0; i < n; ++i) hpoint_to_point(&ctrl[i], &out->fit_points[i], nullptr);
  out->fit_count = out->ctrl_count = static_cast<std::int16_t>(n);
  out->knot_count = static_cast<std::int16_t>(n + p + 1);
  return 1;
}

int raise_failed() {
  const char* text = txt_res_field(SPL_TXT_EDIT_FIELDS, kRaiseFailedField);
  msg_show(TXT_ID_BARE, text ? text : "", 0);
  return 0;
}

}  // namespace

int spline_insert_knot(SPLINE* s, double t, int mode) {
  if (!ctrl_form_sound(s) || !in_knot_range(s, t)) return 0;
  const int p = s->degree;
  // A value within the tolerance of a knot is that knot: the span must be the
  // one the multiplicity counts, not the one beside it.
  for (int i = 0; i < s->knot_count; ++i)
    if (std::fabs(s->knots[i] - t) <= geo_angle_tolerance) {
      t = s->knots[i];
      break;
    }
  int mult = 0, k = 0;
  knot_find_span(s->knots, p, t, s->ctrl_count, &mult, &k);
  // By default the knot is raised to multiplicity p, and mode 1 adds one more, which splits the
  // curve there. A mode above 20 gives the number itself. With p = 3 and a knot present once, mode
  // 0 inserts 2, mode 1 inserts 3 and mode 21 inserts 1.
  int r = p - mult;
  if (mode == 1) r += 1;
  if (mode > 20) r = mode - 20;
  // The knot is already there often enough, which counts as success.
  if (r < 1) return 1;
  Work w;
  if (!w.copy_of(s) || !w.insert(t, r, k, mult)) return 0;
  return spline_set_arrays(s, w.knots, w.knot_count(), w.ctrl, w.params, w.count, p);
}

int spline_set_arrays(SPLINE* s, const double* knots, int knot_count, const HPOINT* ctrl, const double* params,
                      int n, int degree) {
  // Checked before anything is changed; the counts are stored as 16-bit numbers further down. The
  // arrays passed in must not be the spline's own, as they are copied with memcpy after a possible
  // reallocation.
  if (n < 1 || knot_count < 1 || n > SPL_MAX_COUNT || knot_count > SPL_MAX_COUNT) return 0;
  // Leaves spare room for later growth without going past SPL_MAX_COUNT.
  auto room = [](int want) { return want + SPL_GROW_STEP > SPL_MAX_COUNT ? SPL_MAX_COUNT : want + SPL_GROW_STEP; };
  if (s->knot_cap < knot_count && !spline_reserve(s, 0, 0, room(knot_count), 0)) return 0;
  if (s->ctrl_cap < n && !spline_reserve(s, room(n), room(n), 0, 0)) return 0;
  std::memcpy(s->knots, knots, sizeof(double) * static_cast<std::size_t>(knot_count));
  std::memcpy(s->ctrl, ctrl, sizeof(HPOINT) * static_cast<std::size_t>(n));
  std::memcpy(s->params, params, sizeof(double) * static_cast<std::size_t>(n));
  s->knot_count = static_cast<std::int16_t>(knot_count);
  s->ctrl_count = static_cast<std::int16_t>(n);
  s->degree = static_cast<std::int16_t>(degree);
  spline_solve(s, SPLK_OPEN);
  return 1;
}

// Maps the parameter range onto a..b in place by a linear fraction and makes both end weights
// equal without changing the curve's shape. The knots must number n + p + 1, because the scaling
// reads p knots beyond each point's index.
int spline_reparametrize(int n, int m, double a, double b, int p, double* knots, HPOINT* ctrl, double* params) {
  const double eps = geo_angle_tolerance;
  if (p < 1 || n < 1 || m < 2 || !std::isfinite(a) || !std::isfinite(b)) return 0;
  const double u0 = knots[0], ul = knots[m - 1], w0 = ctrl[0].w, wl = ctrl[n - 1].w;
  if (!(w0 > 0 && wl > 0) || !(ul - u0 > eps) || !(b - a > eps)) return 0;
  // With p = 2 and end weights 1 and 4, f is 1 and g is 2. On a range 0..1 mapped to 0..1, the
  // value 0.5 goes to (2 · 0.5) / 1.5 = 0.667, while the ends stay at 0 and 1.
  const double f = std::pow(w0, 1.0 / p), g = std::pow(wl, 1.0 / p);
  const double v0 = params[0], vl = params[n - 1];
  auto den = [&](double u, double lo, double hi) { return f * (hi - u) + g * (u - lo); };
  // Both loops test every denominator before the first write, so a refused call leaves the arrays
  // untouched.
  for (int i = 0; i < m; ++i)
    if (!(den(knots[i], u0, ul) >= eps)) return 0;
  for (int i = 0; i < n; ++i)
    if (!(den(params[i], v0, vl) >= eps)) return 0;
  auto map = [&](double u, double lo, double hi) {
    return (a * f * (hi - u) + b * g * (u - lo)) / den(u, lo, hi);
  };
  // The knots have to be mapped before the scaling below, as h takes new parameter values.
  for (int i = 0; i < m; ++i) knots[i] = map(knots[i], u0, ul);
  for (int i = 0; i < n; ++i) params[i] = map(params[i], v0, vl);
  // The old parameter is a linear fraction of the new one with denominator
  // h(s); the curve keeps its shape when each homogeneous point is scaled by
  // the product of |h| over the p knots after it. Equal end weights make h
  // constant and the factor (b - a)^p; unequal ones end up equal.
  auto h = [&](double s) { return std::fabs(s * (g - f) + a * f - b * g); };
  // Dividing by the root of the product of the end weights puts both ends at the same value: with
  // weights 1 and 4 on 0..1 and clamped ends, 1 · 4 / 2 and 4 · 1 / 2 are both 2.
  const double norm = std::pow(f * g, p / 2.0);
  for (int i = 0; i < n; ++i) {
    double scale = 1;
    for (int j = 1; j <= p; ++j) scale *= h(knots[i + j]);
    scale /= norm;
    ctrl[i] = {ctrl[i].x * scale, ctrl[i].y * scale, ctrl[i].z * scale, ctrl[i].w * scale};
  }
  return 1;
}

int spline_cut_arrays(const SPLINE* s, double t1, double t2, double** knots, HPOINT** ctrl, double** params, int* i1,
                      int* i2) {
  *knots = nullptr;
  *ctrl = nullptr;
  *params = nullptr;
  // The two cuts must lie more than the tolerance apart, so that they do not count as the same
  // knot.
  if (!ctrl_form_sound(s) || !in_knot_range(s, t1) || !in_knot_range(s, t2) || !(t2 - t1 > geo_angle_tolerance))
    return 0;
  const int p = s->degree;
  Work w;
  if (!w.copy_of(s)) return 0;
  int s1 = 0, k1 = 0;
  w.span(t1, &s1, &k1);
  if (s1 < p + 1) {
    if (!w.insert(t1, p + 1 - s1, k1, s1)) return 0;
    *i1 = k1 - s1 + 1;
  } else {
    *i1 = k1;
  }
  int s2 = 0, k2 = 0;
  // Searched only after the first cut, whose insertions moved the later knots. The index i1
  // remains valid, because this insertion happens to its right.
  w.span(t2, &s2, &k2);
  if (s2 < p + 1) {
    if (!w.insert(t2, p + 1 - s2, k2, s2)) return 0;
    *i2 = k2 + p + 1 - s2;
  } else {
    *i2 = k2 + p;
  }
  // Handed over only once both cuts have succeeded; until then the caller's pointers stay null and
  // there is nothing to free.
  w.give(knots, ctrl, params);
  return 1;
}

int spline_from_cut_arrays(const double* knots, const HPOINT* ctrl, const double* params, int i1, int i2, int p,
                           SPLINE* out) {
  // Knots i1 to i2 inclusive are n + p + 1 in number. With p = 3, i1 = 0 and i2 = 7 there are 8
  // knots and so 4 points, the fewest a cubic can have.
  const int n = i2 - i1 - p;
  if (p < 1 || i1 < 0 || n < p + 1) return 0;
  return record_of(out, knots + i1, ctrl + i1, params + i1, n, p, kCutCapacity);
}

int spline_sub_curve(const SPLINE* s, double t1, double t2, SPLINE* out) {
  double* knots = nullptr;
  HPOINT* ctrl = nullptr;
  double* params = nullptr;
  int i1 = 0, i2 = 0;
  if (!spline_cut_arrays(s, t1, t2, &knots, &ctrl, &params, &i1, &i2)) return 0;
  const int ok = spline_from_cut_arrays(knots, ctrl, params, i1, i2, s->degree, out);
  VFree(knots);
  VFree(ctrl);
  VFree(params);
  return ok;
}

int spline_sub_curve_data(const SPLINE* s, double t1, double t2, SPLINE_DATA* data) {
  std::memset(data, 0, sizeof(*data));
  SPLINE sub;
  if (!spline_sub_curve(s, t1, t2, &sub)) return 0;
  // Brings the piece onto 0..1 with equal end weights before it is exported; the temporary curve
  // is freed whether or not this works.
  int ok = spline_reparametrize(sub.ctrl_count, sub.knot_count, 0, 1, sub.degree, sub.knots, sub.ctrl, sub.params);
  if (ok) ok = spline_to_object_data(&sub, data);
  spline_free(&sub);
  return ok;
}

int spline_to_bezier_list(const SPLINE* s, BARR* list) {
  const int p = s->degree;
  // A piece of degree p stores p + 1 points, so p itself must stay below the array size.
  if (p >= BEZIER_MAX_POINTS || !ctrl_form_sound(s)) return 0;
  if (list->element_size == 0 && !barr_init(list, sizeof(BEZIER_PIECE))) return 0;
  if (list->element_size != static_cast<std::int16_t>(sizeof(BEZIER_PIECE))) return 0;
  Work w;
  if (!w.copy_of(s)) return 0;
  if (s->ctrl_count > p + 1)
    for (int j = p + 1; j <= s->ctrl_count - 1; ++j)
      if (w.raise_to(s->knots[j], p + 1) < 0) return 0;
  // Runs of p + 1 points, each ending where its last point is doubled by the
  // next run's first. A run of any other length is no piece: refused whole.
  std::vector<BEZIER_PIECE> pieces;
  // A cubic with 5 points has one interior knot; inserting it 3 more times makes 8 points, two
  // runs of 4. The next run begins at the duplicate, which is why i moves to j + 1.
  for (int i = 0; i < w.count;) {
    int j = i + p;
    while (j < w.count - 1 && !(hpoint_distance(&w.ctrl[j], &w.ctrl[j + 1]) < geo_tolerance)) ++j;
    if (j != i + p || j > w.count - 1) return 0;
    BEZIER_PIECE piece = {};
    piece.degree = static_cast<std::int16_t>(p);
    for (int q = 0; q <= p; ++q) {
      D_POINT c;
      double weight = 1;
      hpoint_to_point(&w.ctrl[i + q], &c, &weight);
      piece.points[q] = {c.x, c.y, c.z, weight};
    }
    pieces.push_back(piece);
    i = j + 1;
  }
  // Appended only after the whole curve has been split, so a refused curve adds no pieces.
  for (const BEZIER_PIECE& piece : pieces)
    if (!barr_append(list, &piece)) return 0;
  return 1;
}

int spline_from_bezier_list(SPLINE* out, BARR* list) {
  std::memset(out, 0, sizeof(*out));
  if (!list || list->count < 1) return 0;
  const auto* first = static_cast<const BEZIER_PIECE*>(barr_at(list, 0));
  if (!first || !spline_from_bezier(first, out, 1)) {
    spline_free(out);
    return 0;
  }
  for (std::int32_t i = 1; i < list->count; ++i) {
    // The record's pointers move to so_far, and out is cleared so that the two never own the same
    // arrays while spline_join fills out.
    SPLINE so_far = *out;
    std::memset(out, 0, sizeof(*out));
    SPLINE piece;
    const auto* bp = static_cast<const BEZIER_PIECE*>(barr_at(list, i));
    int ok = bp && spline_from_bezier(bp, &piece, 1);
    // The first argument is the one that follows, so the new piece goes in front and the curve
    // built so far second.
    if (ok) ok = spline_join(&piece, &so_far, out);
    spline_free(&piece);
    spline_free(&so_far);
    if (!ok) {
      spline_free(out);
      return 0;
    }
  }
  normalize_unit(out);
  spline_solve(out, SPLK_OPEN);
  return 1;
}

// Places A behind B with one shared point, and so needs equal degrees. Two cubics of 4 points and
// 8 knots each give 7 points and 11 knots before the junction knot is reduced.
int spline_join(const SPLINE* a, const SPLINE* b, SPLINE* out) {
  std::memset(out, 0, sizeof(*out));
  if (!ctrl_form_sound(a) || !ctrl_form_sound(b) || a->degree != b->degree) return 0;
  const int p = a->degree;
  const int na = a->ctrl_count, nb = b->ctrl_count, ka = a->knot_count, kb = b->knot_count;
  const int n = na + nb - 1, kc = ka + kb - p - 2;
  if (n > SPL_MAX_COUNT || kc > SPL_MAX_COUNT) return 0;
  Work w;
  w.p = p;
  w.count = n;
  w.knots = spl_alloc_of<double>(kc);
  w.ctrl = spl_alloc_of<HPOINT>(n);
  w.params = spl_alloc_of<double>(n);
  if (!w.knots || !w.ctrl || !w.params) return 0;
  // A is moved along so that its range starts where B's ends.
  const double junction = b->knots[kb - 1];
  const double knot_shift = junction - a->knots[0];
  const double param_shift = b->params[nb - 1] - a->params[0];
  for (int i = 0; i < nb; ++i) {
    w.ctrl[i] = b->ctrl[i];
    w.params[i] = b->params[i];
  }
  for (int i = 1; i < na; ++i) {
    w.ctrl[nb - 1 + i] = a->ctrl[i];
    w.params[nb - 1 + i] = a->params[i] + param_shift;
  }
  w.ctrl[nb - 1] = a->ctrl[0];
  w.params[nb - 1] = a->params[0] + param_shift;
  // B gives up its last knot and A its first p + 1, which leaves the junction with multiplicity p
  // when the ends are clamped. That matches the single shared point.
  for (int i = 0; i < kb - 1; ++i) w.knots[i] = b->knots[i];
  for (int i = p + 1; i < ka; ++i) w.knots[kb - 1 + i - (p + 1)] = a->knots[i] + knot_shift;
  std::int16_t count = static_cast<std::int16_t>(n);
  // Asks for up to p - 1 removals at the junction; count comes back with the number of points
  // left, and record_of takes its knot count from it.
  nurbs_knot_remove(w.knots, w.ctrl, w.params, &count, kc, p, junction, p - 1);
  return record_of(out, w.knots, w.ctrl, w.params, count, p, kCutCapacity);
}

// Splits the curve into Bézier pieces, raises each one to degree q and then takes out the knots
// that were inserted only for the split.
int spline_raise_degree(SPLINE* s, int q) {
  if (!ctrl_form_sound(s) || q <= s->degree || q > SPL_MAX_COUNT) return raise_failed();
  const int p = s->degree, n = s->ctrl_count, t = q - p;
  const double eps = geo_angle_tolerance;
  const double k0 = s->knots[0], kl = s->knots[s->knot_count - 1];
  Work w;
  if (!w.copy_of(s)) return raise_failed();
  std::vector<std::pair<double, int>> inserted;
  std::vector<double> interior;
  for (int j = p + 1; j <= n - 1; ++j) {
    const double u = s->knots[j];
    if (interior.empty() || std::fabs(u - interior.back()) > eps) interior.push_back(u);
    const int r = w.raise_to(u, p + 1);
    if (r < 0) return raise_failed();
    // Only the first copy of a repeated knot causes insertions, because the later ones find the
    // target multiplicity reached. So each value is listed once.
    if (r > 0) inserted.emplace_back(u, r);
  }
  HPOINT* ctrl = nullptr;
  double* params = nullptr;
  int count = 0;
  if (!nurbs_bezier_elevate(w.ctrl, w.params, w.count, p, t, &ctrl, &params, &count)) {
    if (ctrl) VFree(ctrl);
    if (params) VFree(params);
    return raise_failed();
  }
  // From here on the elevated arrays belong to raised, which frees them on every return.
  Work raised;
  raised.p = q;
  raised.count = count;
  raised.ctrl = ctrl;
  raised.params = params;
  const int kc = (q + 1) * static_cast<int>(interior.size() + 2);
  // Checks that the pieces and the distinct knots agree. Raising degree 2 to 3 with one interior
  // knot gives 8 points, and 4 · 3 = 12 = 8 + 3 + 1 knots.
  if (kc != count + q + 1 || !(raised.knots = spl_alloc_of<double>(kc))) return raise_failed();
  int at = 0;
  for (int i = 0; i <= q; ++i) raised.knots[at++] = k0;
  for (double u : interior)
    for (int i = 0; i <= q; ++i) raised.knots[at++] = u;
  for (int i = 0; i <= q; ++i) raised.knots[at++] = kl;
  std::int16_t left = static_cast<std::int16_t>(count);
  // Removing as many copies as were inserted leaves a knot of multiplicity m at m + q - p, which
  // keeps its smoothness. For degree 2 to 3, a single knot got 2 copies, stands at 4 and returns
  // to 2.
  int knots_left = kc;
  for (const auto& [u, times] : inserted)
    knots_left -= nurbs_knot_remove(raised.knots, raised.ctrl, raised.params, &left, knots_left, q, u, times);
  if (!spline_set_arrays(s, raised.knots, knots_left, raised.ctrl, raised.params, left, q)) return raise_failed();
  return 1;
}

// Groups a sorted knot vector into values and multiplicities: 0, 0, 0, 0.5, 1, 1, 1 becomes 0,
// 0.5, 1 with 3, 1, 3. Each run is compared with its first knot, so small differences do not add
// up. Returns 0 if the limit is reached with knots left over.
int knots_distinct(int* count, const double* knots, int knot_count, double* values, int* mults, int limit) {
  int c = 0, i = 0;
  while (i < knot_count && c < limit) {
    int m = 1;
    while (i + m < knot_count && std::fabs(knots[i + m] - knots[i]) <= geo_angle_tolerance) ++m;
    values[c] = knots[i];
    mults[c] = m;
    ++c;
    i += m;
  }
  *count = c;
  return i >= knot_count;
}

int knots_merge(int count, const int* mults, const double* values, int* union_mults, int* union_count,
                double* union_values, int limit) {
  int ok = 1;
  for (int v = 0; v < count; ++v) {
    const double x = values[v];
    int j = 0;
    while (j < *union_count && !(std::fabs(union_values[j] - x) <= geo_angle_tolerance)) ++j;
    if (j < *union_count) {
      // The larger multiplicity wins rather than the sum, since the union has to cover each curve
      // on its own.
      if (mults[v] > union_mults[j]) union_mults[j] = mults[v];
      continue;
    }
    j = 0;
    while (j + 1 < *union_count && !(union_values[j] < x && x < union_values[j + 1])) ++j;
    // A value outside the union's range, or one for which there is no room, is skipped and
    // reported as failure, while the remaining values are still merged.
    if (j + 1 >= *union_count || *union_count >= limit) {
      ok = 0;
      continue;
    }
    for (int i = *union_count; i > j + 1; --i) {
      union_values[i] = union_values[i - 1];
      union_mults[i] = union_mults[i - 1];
    }
    union_values[j + 1] = x;
    union_mults[j + 1] = mults[v];
    ++*union_count;
  }
  return ok;
}

int splines_make_compatible(BARR* list) {
  if (!list || list->count < 1 || list->element_size != static_cast<std::int16_t>(sizeof(SPLINE))) return 0;
  const std::int32_t records = list->count;
  std::int64_t sum = 0;
  int largest = 0, degree = -1;
  // The whole list is checked for form and equal degree before any curve is altered.
  for (std::int32_t r = 0; r < records; ++r) {
    const auto* s = static_cast<const SPLINE*>(barr_at(list, r));
    if (!s || !ctrl_form_sound(s) || (degree >= 0 && s->degree != degree)) return 0;
    degree = s->degree;
    sum += s->knot_count;
    if (s->knot_count > largest) largest = s->knot_count;
  }
  if (sum >= 32768 || largest >= 32768) return 0;
  // The union cannot hold more distinct values than there are knots altogether, so this size is
  // enough for all the buffers.
  const int limit = static_cast<int>(sum);
  std::vector<double> values(static_cast<std::size_t>(limit)), own(static_cast<std::size_t>(limit));
  std::vector<int> mults(static_cast<std::size_t>(limit)), own_mults(static_cast<std::size_t>(limit));
  int union_count = 0;
  for (std::int32_t r = 0; r < records; ++r) {
    const auto* s = static_cast<const SPLINE*>(barr_at(list, r));
    if (r == 0) {
      if (!knots_distinct(&union_count, s->knots, s->knot_count, values.data(), mults.data(), limit)) return 0;
      continue;
    }
    int n = 0;
    if (!knots_distinct(&n, s->knots, s->knot_count, own.data(), own_mults.data(), limit) ||
        !knots_merge(n, own_mults.data(), own.data(), mults.data(), &union_count, values.data(), limit))
      return 0;
  }
  // Inserting the missing knots refines a curve without changing its shape, and afterwards the
  // curves share the multiplicities collected in the union.
  for (std::int32_t r = 0; r < records; ++r) {
    auto* s = static_cast<SPLINE*>(barr_at(list, r));
    Work w;
    if (!w.copy_of(s)) return 0;
    for (int i = 0; i < union_count; ++i)
      if (w.raise_to(values[static_cast<std::size_t>(i)], mults[static_cast<std::size_t>(i)]) < 0) return 0;
    if (!spline_set_arrays(s, w.knots, w.knot_count(), w.ctrl, w.params, w.count, w.p)) return 0;
  }
  return 1;
}
