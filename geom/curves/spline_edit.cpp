/*
 * Edits a spline record in place, one point, tangent, weight or degree at a time, and then brings
 * its derived arrays up to date. The public functions check their input and branch on the
 * SPL_RATIONAL flag: with it set, control points and knots are changed directly; without it, fit
 * points and tangents are changed and interpolated again. Edits that move, add or remove fit
 * points take a FitBackup before the first change and end in rebuild_or_restore. A closed curve
 * stores its first point again as its last, so work at either end has to treat the two as one
 * point. Parameters and knots run from 0 to 1, which evaluation and spline_reverse rely on.
 */
#include "geom/curves/spline_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/msg/msg.h"
#include "geom/curves/curve_nearest.h"
#include "geom/curves/spline_restructure.h"

namespace {

// The flag alone decides the form: a record with SPL_RATIONAL set is edited by its control points
// even when their weights are equal.
bool ctrl_form(const SPLINE* s) { return (s->flags & SPL_RATIONAL) != 0; }
bool closed(const SPLINE* s) { return (s->flags & SPL_CLOSED) != 0; }
// Public point indices are checked against this count, so the same index means a control point in
// one form and a fit point in the other.
int point_count(const SPLINE* s) { return ctrl_form(s) ? s->ctrl_count : s->fit_count; }
// Counted with the degree the evaluators use: a record with no more control
// points than its degree is evaluated at a lower one.
bool knots_fit(const SPLINE* s) { return s->knot_count == s->ctrl_count + spline_effective_degree(s) + 1; }

// Homogeneous points store coordinates multiplied by their weight, so distances have to be
// measured after this conversion.
D_POINT cart(const HPOINT& h) {
  D_POINT p;
  hpoint_to_point(&h, &p, nullptr);
  return p;
}

// Makes the derived arrays current. The fit form is interpolated again; the
// control-point form keeps its knots while their count fits the control
// points (its shape is the control points'), else it is given uniform ones.
int edit_rebuild(SPLINE* s) {
  // With 6 control points of degree 3 the knots fit at 6 + 3 + 1 = 10; any other count sends the
  // record to spline_rebuild.
  if (ctrl_form(s) && s->ctrl_count >= 3 && knots_fit(s)) return spline_solve(s, SPLK_OPEN);
  return spline_rebuild(s, 1);
}

// Brings knots and parameters back to 0..1. Evaluation rejects parameters outside that range and
// treats t = 1 as the closed end of the last span, so knots ending elsewhere would cut the curve
// short.
int normalise(SPLINE* s) {
  return spline_reparametrize(s->ctrl_count, s->knot_count, 0, 1, s->degree, s->knots, s->ctrl, s->params);
}

// Room for one more point when the record is full.
int room_for_one(SPLINE* s) {
  // Tangents run parallel to the fit points, so the fit form is full as soon as either of the two
  // arrays is.
  const bool full = ctrl_form(s) ? s->ctrl_count >= s->ctrl_cap : s->fit_count >= s->fit_cap ||
                                                                      s->fit_count >= s->tangent_cap;
  return !full || spline_grow(s, SPL_GROW_STEP);
}

// The count is the one before the insertion, and the array must have room for one more. With from
// = 1 and count = 4, elements 1..3 move to 2..4 and slot 1 is free to overwrite. The ranges
// overlap, hence memmove.
template <typename T>
void shift_up(T* a, int from, int count) {
  std::memmove(a + from + 1, a + from, sizeof(T) * static_cast<std::size_t>(count - from));
}
// Also takes the count before the change: at = 1 and count = 4 moves elements 2 and 3 onto 1 and
// 2. The caller lowers the count afterwards, and for the last element nothing is moved.
template <typename T>
void shift_down(T* a, int at, int count) {
  std::memmove(a + at, a + at + 1, sizeof(T) * static_cast<std::size_t>(count - at - 1));
}

// The fit form's points and tangents, put back when a rebuild fails.
struct FitBackup {
  std::vector<D_POINT> points;
  std::vector<SPLINE_TANGENT> tangents;
  std::int16_t fit_count = 0, tangent_count = 0;
  std::int32_t flags = 0;
  // Copies rather than keeps pointers, because the edit overwrites the record's arrays. Control
  // points and knots are left out, since restore derives them again from the fit data.
  void take(const SPLINE* s) {
    points.assign(s->fit_points, s->fit_points + s->fit_count);
    tangents.assign(s->tangents, s->tangents + s->fit_count);
    fit_count = s->fit_count;
    tangent_count = s->tangent_count;
    flags = s->flags;
  }
  // Writes through the record's current array pointers, so it also works after a grow between take
  // and restore. The flags come back too, which undoes a closing or opening that failed.
  void restore(SPLINE* s) const {
    std::copy(points.begin(), points.end(), s->fit_points);
    std::copy(tangents.begin(), tangents.end(), s->tangents);
    s->fit_count = fit_count;
    s->tangent_count = tangent_count;
    s->flags = flags;
    spline_rebuild(s, 1);
  }
};

// In the control-point form the backup may never have been filled, and restoring it would set the
// fit counts to zero; hence the test of the form.
int rebuild_or_restore(SPLINE* s, const FitBackup& b) {
  if (edit_rebuild(s)) return 1;
  if (!ctrl_form(s)) b.restore(s);
  return 0;
}

int move_ctrl(SPLINE* s, int i, const D_POINT* p) {
  const int n = s->ctrl_count;
  const double tol = geo_tolerance;
  // The weight is read before the point is overwritten, so that the move changes the position and
  // keeps the weight.
  const double w = s->ctrl[i].w;
  // The neighbours as the curve has them, whatever their weights.
  if (i > 0) {
    const D_POINT q = cart(s->ctrl[i - 1]);
    if (vec3_distance(p, &q) < tol) return 0;
  }
  if (i + 1 < n) {
    const D_POINT q = cart(s->ctrl[i + 1]);
    if (vec3_distance(p, &q) < tol) return 0;
  }
  // Done after the refusals and before the first write, since fit_points[i] is written below even
  // though this form is defined by its control points.
  if (!spline_reserve(s, n, 0, 0, n)) return 0;
  hpoint_from_point(&s->ctrl[i], p, w);
  s->fit_points[i] = *p;
  if (closed(s) && n > 1) {
    // Moving point 0 of a closed curve also moves point n - 1 and the other way round; an interior
    // point has no partner and gives -1.
    const int other = i == 0 ? n - 1 : i == n - 1 ? 0 : -1;
    if (other >= 0) {
      s->ctrl[other] = s->ctrl[i];
      s->fit_points[other] = *p;
    }
  }
  // One or two control points are evaluated directly as a segment, so there are no knots or
  // parameters to bring up to date.
  if (n <= 2) return 1;
  if ((s->options & SPL_OPT_CHORD) && i > 0 && knots_fit(s)) {
    const D_POINT c = cart(s->ctrl[i - 1]);
    const double g = vec3_distance(p, &c);
    if (g < tol) return 1;
    double len = 0;
    // Sums the square roots of the chord lengths, not the lengths, to match the square root taken
    // of g below: chords of 1, 4 and 4 give 1 + 2 + 2 = 5.
    for (int k = 1; k < s->fit_count; ++k) len += std::sqrt(vec3_distance(&s->fit_points[k], &s->fit_points[k - 1]));
    if (!(len > 0)) return 0;
    // With g = 4 and len = 5 the step is 2 / 5 = 0.4.
    const double step = std::sqrt(g) / len;
    s->params[i] = s->params[i - 1] + step;
    // Sets the last degree + 1 knots to one value, so the end stays clamped: with 5 points of
    // degree 3 these are knots 5..8, placed one step after knot 4. That value need not be 1, which
    // is why normalise follows.
    for (int k = n; k <= n + s->degree && k < s->knot_count; ++k) s->knots[k] = s->knots[n - 1] + step;
    if (!normalise(s)) return 0;
  } else if (s->options & SPL_OPT_REPARAM) {
    if (!nurbs_prepare(s, SPLK_OPEN, 1)) return 0;
  }
  return spline_solve(s, SPLK_OPEN);
}

int move_fit(SPLINE* s, int i, const D_POINT* p) {
  const int n = s->fit_count;
  const double tol = geo_tolerance;
  const bool cl = closed(s) && n > 2;
  auto dist_to = [&](int k) { return vec3_distance(p, &s->fit_points[k]); };
  // The last point of a closed curve repeats the first, so the real neighbour before point 0 is n
  // - 2 and the one after point n - 1 is 1. An open end has no neighbour there, and 10 * tol
  // simply passes the test below.
  const double d_prev = i > 0 ? dist_to(i - 1) : cl ? dist_to(n - 2) : 10 * tol;
  const double d_next = i < n - 1 ? dist_to(i + 1) : cl ? dist_to(1) : 10 * tol;
  if (d_prev < tol || d_next < tol) return 0;
  FitBackup b;
  b.take(s);
  s->fit_points[i] = *p;
  // The closing duplicate has to follow its partner before the rebuild, otherwise the curve would
  // be interpolated with its ends apart.
  if (cl && i == 0) s->fit_points[n - 1] = *p;
  if (cl && i == n - 1) s->fit_points[0] = *p;
  return rebuild_or_restore(s, b);
}

// Drops the last point (the first is dropped between two reversals).
int drop_last(SPLINE* s) {
  FitBackup b;
  if (!ctrl_form(s)) b.take(s);
  const int p = s->degree;
  // Only with an interior knot: a single span's knots would all fold onto
  // its start, leaving nothing to normalise.
  if (p + 1 < s->ctrl_count && s->knot_count >= p + 2) {
    const int c = s->knot_count;
    // Folds the end knots onto the last interior one. Degree 3 with 5 points has 0 0 0 0 0.5 1 1 1
    // 1; knots 5..7 become 0.5 and the last is cut off, leaving 0 0 0 0 0.5 0.5 0.5 0.5, which
    // normalise stretches to 0..1.
    for (int k = c - p - 1; k <= c - 2; ++k) s->knots[k] = s->knots[c - p - 2];
    --s->ctrl_count;
    --s->knot_count;
    if (s->fit_count > 0) --s->fit_count;
    if (!ctrl_form(s)) {
      const int n = s->ctrl_count;
      if (n >= 1 && n - 1 < s->fit_count) hpoint_from_point(&s->ctrl[n - 1], &s->fit_points[n - 1], 1);
    }
    if (!normalise(s)) {
      if (!ctrl_form(s)) b.restore(s);
      return 0;
    }
  } else {
    if (s->ctrl_count > 0) --s->ctrl_count;
    if (s->fit_count > 0) --s->fit_count;
    if (s->knot_count > 0) --s->knot_count;
  }
  if (!ctrl_form(s)) {
    // The dropped fit point takes its tangent with it.
    if (s->tangents[s->fit_count].given) {
      s->tangents[s->fit_count].given = 0;
      --s->tangent_count;
    }
  }
  return rebuild_or_restore(s, b);
}

int delete_ctrl(SPLINE* s, int i) {
  const int p = s->degree;
  // With fewer than degree + 2 points the closed curve cannot lose one and stay closed, so it is
  // opened by dropping the closing duplicate. An index that named the duplicate now names point 0,
  // the same point.
  if (closed(s) && s->ctrl_count < p + 2) {
    const int last = s->ctrl_count - 1;
    s->flags &= ~SPL_CLOSED;
    --s->ctrl_count;
    if (i == last) i = 0;
  }
  if (s->ctrl_count < 2) return 0;
  if (closed(s) && (i == 0 || i == s->ctrl_count - 1)) s->ctrl[s->ctrl_count - 1] = s->ctrl[1];
  shift_down(s->ctrl, i, s->ctrl_count);
  shift_down(s->params, i, s->ctrl_count);
  --s->ctrl_count;
  // Under this option the knots are laid out afresh from the remaining points, so no single knot
  // has to be picked for removal.
  if (s->options & SPL_OPT_REPARAM) {
    if (!nurbs_prepare(s, SPLK_OPEN, 1)) return 0;
    return spline_solve(s, SPLK_OPEN);
  }
  const int n = s->ctrl_count;
  // d counts knots from 1, and n is the count after the deletion. Going from 6 points to 5 at
  // degree 3, point 0 gives d = 5, index 4, the first interior knot; the last point gives d = 6,
  // index 5, the last interior knot.
  const int d = i == 0 ? p + 2 : i == n ? n + 1 : i == n - 1 ? p + i : p + i + 1;
  if (d - 1 >= 0 && d - 1 < s->knot_count) {
    shift_down(s->knots, d - 1, s->knot_count);
    --s->knot_count;
  }
  // An opened closed curve loses a point more than its knots say: its knots
  // are laid out again.
  if (!knots_fit(s)) {
    if (!nurbs_prepare(s, SPLK_OPEN, 1)) return 0;
  } else if ((i == 0 || i == n) && !normalise(s)) {
    return 0;
  }
  return spline_solve(s, SPLK_OPEN);
}

int delete_fit(SPLINE* s, int i) {
  const int p = s->degree;
  const double tol = geo_tolerance;
  int n = s->fit_count;
  bool cl = closed(s);
  bool opening = false;
  // Below degree + 2 points the curve opens as part of the delete. Here only locals change, n now
  // leaving out the closing duplicate; the record itself follows after the checks and the backup.
  if (cl && n < p + 2) {
    opening = true;
    cl = false;
    if (i == n - 1) i = 0;
    --n;
  }
  // Refusals first, so that a refused delete changes nothing.
  if (n < 1) return 0;
  if (i > 0 && i < n - 1) {
    // Points i - 1 and i + 1 become adjacent once i is gone, and coincident neighbours cannot be
    // interpolated.
    if (vec3_distance(&s->fit_points[i - 1], &s->fit_points[i + 1]) < tol) {
      spline_error_message(SPL_ERR_EDIT);
      return 0;
    }
  } else if (cl && n > 2) {
    // Deleting the seam point brings point 1 and point n - 2 together: in A B C D A, removing A
    // leaves B C D B, where D and B are adjacent.
    if (vec3_distance(&s->fit_points[1], &s->fit_points[n - 2]) < tol) {
      spline_error_message(SPL_ERR_EDIT);
      return 0;
    }
  }
  FitBackup b;
  b.take(s);
  if (opening) {
    s->flags &= ~SPL_CLOSED;
    if (s->tangents[n].given) {
      s->tangents[n].given = 0;
      --s->tangent_count;
    }
    s->fit_count = static_cast<std::int16_t>(n);
  }
  // The seam moves to point 1. A B C D A first becomes A B C D B, and removing index 0 leaves B C
  // D B, closed again. Deleting by the last index is turned into index 0, because both name the
  // same point.
  if (cl && n > 2 && (i == 0 || i == n - 1)) {
    s->fit_points[n - 1] = s->fit_points[1];
    // The overwritten tangent leaves the count before the copied one enters it, so tangent_count
    // stays equal to the number of given flags.
    if (s->tangents[n - 1].given) --s->tangent_count;
    s->tangents[n - 1] = s->tangents[1];
    if (s->tangents[n - 1].given) ++s->tangent_count;
    i = 0;
  }
  if (s->tangents[i].given) --s->tangent_count;
  shift_down(s->fit_points, i, n);
  shift_down(s->tangents, i, n);
  s->fit_count = static_cast<std::int16_t>(n - 1);
  return rebuild_or_restore(s, b);
}

int close_fit(SPLINE* s) {
  // The room is made before the backup and before any write, so a failed grow returns with the
  // points untouched.
  if ((s->fit_count >= s->fit_cap || s->fit_count >= s->tangent_cap || s->ctrl_count + 2 >= s->ctrl_cap) &&
      !spline_grow(s, SPL_GROW_STEP))
    return 0;
  FitBackup b;
  b.take(s);
  const int n = s->fit_count;
  // Ends already within tolerance need no extra point: the last one is snapped onto the first.
  // Otherwise a duplicate is appended with its tangent cleared, so that old contents of that slot
  // are not taken for a given one.
  if (!vec3_equal_tol(&s->fit_points[0], &s->fit_points[n - 1], geo_tolerance)) {
    s->tangents[n] = {{0, 0, 0}, 0};
    s->fit_count = static_cast<std::int16_t>(n + 1);
  }
  s->fit_points[s->fit_count - 1] = s->fit_points[0];
  s->flags |= SPL_CLOSED;
  return rebuild_or_restore(s, b);
}

// The unit derivative at an end; 0 when it has no length.
int end_direction(const SPLINE* s, double t, D_POINT* out) {
  double xyz[3];
  if (!curve_point_at(s, t, xyz, 1)) return 0;
  *out = {xyz[0], xyz[1], xyz[2]};
  return vec3_normalize(out);
}

// A record owned by a scope.
struct TempSpline {
  // Starts zeroed because the destructor also runs on records that an early return never filled.
  SPLINE s{};
  ~TempSpline() { spline_free(&s); }
};

// Copies every array of a record into a fresh one.
int spline_copy(const SPLINE* from, SPLINE* to) {
  const int cap = std::max({from->ctrl_count, from->fit_count, static_cast<std::int16_t>(3)});
  if (!spline_init(from->degree, from->flags, to, cap)) return 0;
  if (!spline_reserve(to, cap, cap, std::max<int>(from->knot_count, 1), cap)) return 0;
  to->options = from->options;
  std::copy(from->ctrl, from->ctrl + from->ctrl_count, to->ctrl);
  // Parameters belong to control points in one form and to fit points in the other, so the larger
  // count covers both.
  std::copy(from->params, from->params + std::max(from->ctrl_count, from->fit_count), to->params);
  std::copy(from->knots, from->knots + from->knot_count, to->knots);
  std::copy(from->fit_points, from->fit_points + from->fit_count, to->fit_points);
  std::copy(from->tangents, from->tangents + from->fit_count, to->tangents);
  to->ctrl_count = from->ctrl_count;
  to->fit_count = from->fit_count;
  to->knot_count = from->knot_count;
  to->tangent_count = from->tangent_count;
  return 1;
}

// Closes by building a bridge curve from the end back to the start and joining it to a copy of the
// curve. The record's own arrays are replaced only after the joined result has passed its checks.
int close_ctrl(SPLINE* s) {
  if (s->ctrl_count + 3 >= s->ctrl_cap && !spline_grow(s, SPL_GROW_STEP)) return 0;
  if (!knots_fit(s)) return 0;
  TempSpline copy, bridge, joined;
  if (!spline_copy(s, &copy.s)) return 0;
  // These refer into s->ctrl, so they must be taken after the grow above, which could leave them
  // pointing at an old array.
  const HPOINT& first = s->ctrl[0];
  const HPOINT& last = s->ctrl[s->ctrl_count - 1];
  const D_POINT e = cart(last), st = cart(first);
  // The inner bridge points lie three tenths of the gap from the ends, along the end directions: a
  // gap of 10 puts them 3 away. The bridge thus leaves and arrives in the curve's own direction,
  // without a corner at either end.
  const double d = 0.3 * hpoint_distance_cart(&first, &last);
  D_POINT t_end, t_start;
  if (!end_direction(s, 1, &t_end) || !end_direction(s, 0, &t_start)) return 0;
  // Four points carry a cubic at most; a higher degree is reached by raising it.
  if (!spline_init(std::min<int>(s->degree, 3), SPL_RATIONAL, &bridge.s, 35)) return 0;
  const D_POINT pts[4] = {e,
                          {e.x + d * t_end.x, e.y + d * t_end.y, e.z + d * t_end.z},
                          {st.x - d * t_start.x, st.y - d * t_start.y, st.z - d * t_start.z},
                          st};
  for (int k = 0; k < 4; ++k)
    if (!nurbs_append_point(&bridge.s, &pts[k], k)) return 0;
  if (!spline_rebuild(&bridge.s, 1)) return 0;
  if (s->degree > bridge.s.degree && !spline_raise_degree(&bridge.s, s->degree)) return 0;
  if (!spline_join(&bridge.s, &copy.s, &joined.s)) return 0;
  // The junction point goes, with the knot beside it.
  const int n = copy.s.ctrl_count, m = copy.s.knot_count;
  // The indices below take the curve's own points to come first in the joined record and the
  // bridge's after them. With 6 points of degree 3, n = 6 and m = 10, so point 5 and knot 8 are
  // removed.
  SPLINE& r = joined.s;
  if (n - 1 < r.ctrl_count && m - 2 < r.knot_count) {
    shift_down(r.ctrl, n - 1, r.ctrl_count);
    shift_down(r.params, n - 1, r.ctrl_count);
    --r.ctrl_count;
    shift_down(r.knots, m - 2, r.knot_count);
    --r.knot_count;
  }
  if (r.knot_count != r.ctrl_count + r.degree + 1) return 0;
  if (!spline_reparametrize(r.ctrl_count, r.knot_count, 0, 1, r.degree, r.knots, r.ctrl, r.params)) return 0;
  // Read before spline_set_arrays and written back after it, so the closed curve keeps its options
  // and flags whatever that call sets.
  const std::int16_t options = s->options;
  const std::int32_t flags = s->flags;
  if (!spline_set_arrays(s, r.knots, r.knot_count, r.ctrl, r.params, r.ctrl_count, r.degree)) return 0;
  s->options = options;
  s->flags = flags | SPL_CLOSED;
  return edit_rebuild(s);
}

}  // namespace

int spline_move_point(SPLINE* s, int i, const D_POINT* point) {
  if (i < 0 || i >= point_count(s) || !vec3_is_finite(point)) return 0;
  return ctrl_form(s) ? move_ctrl(s, i, point) : move_fit(s, i, point);
}

int spline_insert_point(SPLINE* s, int i, const D_POINT* point) {
  const int n = point_count(s);
  // Insertion needs a neighbour on both sides, so nothing can be added before the first point or
  // after the last.
  if (i < 1 || i > n - 1 || !vec3_is_finite(point)) return 0;
  if (!room_for_one(s)) return 0;
  if (ctrl_form(s)) {
    if (!knots_fit(s)) return 0;
    double w0 = 0, w1 = 0;
    D_POINT q0, q1;
    hpoint_to_point(&s->ctrl[i - 1], &q0, &w0);
    hpoint_to_point(&s->ctrl[i], &q1, &w1);
    const double d0 = vec3_distance(point, &q0), d1 = vec3_distance(point, &q1);
    // The test below is written as not greater than zero so that a NaN is refused along with zero
    // and negative sums.
    const double den = w0 * d0 + d1 * w1;
    if (!(den > 0)) return 0;
    // Knots i to i + degree bound the range in which the step from control point i - 1 to i
    // affects the derivative. With equal weights, d0 = 1, d1 = 3 and a range of 0.2 to 0.6, the
    // knot falls at 0.2 + 0.25 * 0.4 = 0.3.
    const double t = s->knots[i] + w0 * d0 / den * (s->knots[i + s->degree] - s->knots[i]);
    return spline_insert_knot(s, t, 21);
  }
  // Taken after room_for_one, because growing may move the array.
  const D_POINT* f = s->fit_points;
  const double d0 = vec3_distance(point, &f[i - 1]), d1 = vec3_distance(point, &f[i]);
  if (!(d0 + d1 > 0)) return 0;
  // Only a starting guess for the search, dividing the parameter interval in the ratio of the
  // distances; t then comes back as the parameter of the nearest point.
  double t = s->params[i - 1] + d0 / (d1 + d0) * (s->params[i] - s->params[i - 1]);
  double dist = 0;
  if (!curve_nearest_to_point(s, point, &t, &dist) || !std::isfinite(t)) return 0;
  double xyz[3];
  if (!curve_point_at(s, t, xyz, 0)) return 0;
  // The curve's nearest point may be a neighbour itself (a point given past
  // an end): two coincident fit points cannot be interpolated.
  const D_POINT on = {xyz[0], xyz[1], xyz[2]};
  if (vec3_distance(&on, &f[i - 1]) < geo_tolerance || vec3_distance(&on, &f[i]) < geo_tolerance) return 0;
  FitBackup b;
  b.take(s);
  shift_up(s->fit_points, i, n);
  shift_up(s->tangents, i, n);
  s->fit_points[i] = on;
  // The new point has no given tangent, so tangent_count stays as it is.
  s->tangents[i] = {{0, 0, 0}, 0};
  s->fit_count = static_cast<std::int16_t>(n + 1);
  return rebuild_or_restore(s, b);
}

int spline_drop_end_point(SPLINE* s, int which) {
  if (point_count(s) < 1) return 0;
  if (which != 0) return drop_last(s);
  if (!spline_reverse(s)) return 0;
  const int r = drop_last(s);
  // Runs even when the drop failed, so that the curve gets its original direction back; the drop's
  // own result is what is returned.
  if (!spline_reverse(s)) return 0;
  return r;
}

int spline_delete_point(SPLINE* s, int i) {
  if (i < 0 || i >= point_count(s)) return 0;
  return ctrl_form(s) ? delete_ctrl(s, i) : delete_fit(s, i);
}

int spline_remove_point(SPLINE* s, int i) {
  const int n = point_count(s);
  if (i < 0 || i >= n) return 0;
  if (i == 0 || i == n - 1) return spline_drop_end_point(s, i == 0 ? 0 : 1);
  if (!ctrl_form(s) || i + 2 > n) return 0;
  // Nine tenths of the way from the previous parameter: between 0.4 and 0.5 the knot goes to 0.49.
  const double before = s->params[i] - (s->params[i] - s->params[i - 1]) / 10;
  if (!spline_insert_knot(s, before, 21)) return 0;
  if (i + 2 < s->ctrl_count) {
    // Counts and parameters are read again here, because the first insertion has changed them.
    const double after = s->params[i + 1] + (s->params[i + 2] - s->params[i + 1]) / 10;
    if (!spline_insert_knot(s, after, 21)) return 0;
  }
  return spline_delete_point(s, i);
}

int spline_close(SPLINE* s) {
  if (closed(s)) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  if (point_count(s) < 3) {
    msg_show(SPL_TXT_TOO_FEW_CTRL, nullptr, 0);
    return 0;
  }
  return ctrl_form(s) ? close_ctrl(s) : close_fit(s);
}

int spline_open(SPLINE* s, int n) {
  if (!closed(s)) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  const int count = point_count(s);
  if (count < 2 || n < 0) return 0;
  const int k = count - 1;  // the points without the closing duplicate
  if (n < count - 1) {
    // For A B C D A opened after point 1, k = 4 and shift = 2, giving C D A B. Opening after point
    // 3 gives shift 0, as the seam is already there. The duplicate lies outside the rotated range
    // and falls away with the count.
    const int shift = (n + 1) % k;
    if (ctrl_form(s)) {
      std::rotate(s->ctrl, s->ctrl + shift, s->ctrl + k);
    } else {
      std::rotate(s->fit_points, s->fit_points + shift, s->fit_points + k);
      std::rotate(s->tangents, s->tangents + shift, s->tangents + k);
    }
  }
  if (ctrl_form(s)) {
    s->ctrl_count = static_cast<std::int16_t>(k);
    if (s->knot_count > 0) --s->knot_count;
    s->fit_count = std::min(s->fit_count, s->ctrl_count);
  } else {
    s->fit_count = static_cast<std::int16_t>(k);
  }
  // Clears up to the capacity, not just the count, so a flag left in an unused slot cannot come
  // back when points are added.
  for (int j = 0; j < s->tangent_cap; ++j) s->tangents[j].given = 0;
  s->tangent_count = 0;
  s->flags &= ~SPL_CLOSED;
  // The old knots belong to the old starting point and do not match the rotated points, so they
  // are laid out again before the rebuild.
  if (ctrl_form(s) && !nurbs_prepare(s, SPLK_OPEN, 1)) return 0;
  return edit_rebuild(s);
}

int spline_set_tangent(SPLINE* s, int i, const D_POINT* v) {
  const int n = s->fit_count;
  if (i < 0 || i >= n || !vec3_is_finite(v)) return 0;
  if (ctrl_form(s)) return 1;
  FitBackup b;
  b.take(s);
  if (!closed(s) || (i > 0 && i < n - 1)) {
    s->tangents[i].v = *v;
    if (!s->tangents[i].given) {
      s->tangents[i].given = 1;
      ++s->tangent_count;
    }
  } else if (vec3_equal_tol(&s->fit_points[0], &s->fit_points[n - 1], geo_tolerance)) {
    D_POINT t = *v;
    // A vector too short to give a direction is replaced by the curve's own derivative at this
    // point. The dot product is the squared length, and it is that which is compared with the
    // tolerance.
    if (vec3_dot(&t, &t) < geo_tolerance) {
      double xyz[3];
      curve_point_at(s, s->params[i], xyz, 1);
      t = {xyz[0], xyz[1], xyz[2]};
    }
    // Both ends get the same tangent whichever was named, so the closed curve passes through its
    // seam without a corner.
    for (int k : {0, n - 1}) {
      s->tangents[k].v = t;
      if (!s->tangents[k].given) {
        s->tangents[k].given = 1;
        ++s->tangent_count;
      }
    }
  }
  // The tangents are already changed at this point, so a failed grow has to put them back as well.
  if (s->ctrl_count + 1 >= s->ctrl_cap && !spline_grow(s, SPL_GROW_STEP)) {
    b.restore(s);
    return 0;
  }
  return rebuild_or_restore(s, b);
}

int spline_clear_tangent(SPLINE* s, int i) {
  if (i < 0 || i >= s->fit_count) return 0;
  if (!s->tangents[i].given) return 1;
  // The flag and the count change together; a point without a given tangent returned above, so the
  // count cannot be lowered twice.
  s->tangents[i].given = 0;
  --s->tangent_count;
  return spline_rebuild(s, 1);
}

int spline_set_weight(SPLINE* s, int i, double w) {
  if (!ctrl_form(s)) return 1;
  if (i < 0 || i >= s->ctrl_count || !std::isfinite(w)) return 0;
  const D_POINT p = cart(s->ctrl[i]);
  // The stored coordinates have to be rescaled with the weight: (2, 4, 6) with weight 2 is the
  // position (1, 2, 3), and weight 4 stores it as (4, 8, 12).
  hpoint_from_point(&s->ctrl[i], &p, w);
  return spline_solve(s, SPLK_OPEN);
}

int spline_knot_at_point(SPLINE* s, int i) {
  if (!ctrl_form(s) || i < 0 || i >= s->ctrl_count) return 0;
  return spline_insert_knot(s, s->params[i], 0);
}

int spline_set_degree(SPLINE* s, int q) {
  if (q <= 0) return 0;
  if (q > SPL_EDIT_MAX_DEGREE) {
    spline_error_message(SPL_ERR_EDIT);
    return 0;
  }
  if (q == s->degree) return 1;
  const int old = s->degree;
  if (q > old && ctrl_form(s)) {
    if (!spline_raise_degree(s, q)) return 0;
  } else {
    // Lowering the degree of a control-point curve leaves too many knots: 6 points have 10 at
    // degree 3 but need 9 at degree 2. edit_rebuild then lays out uniform ones, so the points stay
    // but the shape may change.
    s->degree = static_cast<std::int16_t>(q);
  }
  if (edit_rebuild(s)) return 1;
  if (!ctrl_form(s)) {
    s->degree = static_cast<std::int16_t>(old);
    spline_rebuild(s, 1);
  }
  return 0;
}

int spline_reverse(SPLINE* s) {
  const int c = s->ctrl_count, f = s->fit_count, m = s->knot_count;
  std::reverse(s->ctrl, s->ctrl + c);
  std::reverse(s->fit_points, s->fit_points + f);
  if (!ctrl_form(s)) {
    // A tangent belongs to its point and runs the other way now.
    std::reverse(s->tangents, s->tangents + f);
    for (int j = 0; j < f; ++j) vec3_negate(&s->tangents[j].v, &s->tangents[j].v);
  }
  std::reverse(s->knots, s->knots + m);
  // Relies on knots within 0..1. Reversing 0 0 0 0 0.3 1 1 1 1 and taking the distance from 1
  // gives 0 0 0 0 0.7 1 1 1 1, ascending again.
  for (int j = 0; j < m; ++j) s->knots[j] = std::fabs(s->knots[j] - 1);
  // Parameters are mirrored like the knots, over the count of the points they belong to in this
  // form. Points, knots and parameters stay matched, so no rebuild is needed.
  const int np = ctrl_form(s) ? c : f;
  std::reverse(s->params, s->params + np);
  for (int j = 0; j < np; ++j) s->params[j] = std::fabs(s->params[j] - 1);
  return 1;
}
