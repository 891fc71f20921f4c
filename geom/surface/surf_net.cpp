/*
 * Edits the control net of a surface builder in two ways. Point and line edits write straight into
 * the net, carrying along the points tied to them by a pole or a closed direction. Edits that
 * change the number of controls or the degree go through each_line, which lifts every line that is
 * not a pole into a SPLINE, runs one curve operation on it and hands the results to rebuild. The
 * pole bits in flags2 and the closed bits in flags steer both ways, so they must agree with the
 * net at all times.
 */
#include "geom/surface/surf_net.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "geom/curves/spline_edit.h"
#include "geom/curves/spline_restructure.h"
#include "geom/surface/surf_revolve.h"

namespace {

constexpr int SN_CURVE_CAPACITY = 256;

int n1(const SURF_BUILDER* b) { return b->nu; }
int n2(const SURF_BUILDER* b) { return b->nv; }
bool has_net(const SURF_BUILDER* b) { return (b->flags & SURF_NET) != 0; }
bool closed_first(const SURF_BUILDER* b) { return (b->flags & SURF_CLOSED_FIRST) != 0; }
bool closed_second(const SURF_BUILDER* b) { return (b->flags & SURF_CLOSED_SECOND) != 0; }

HPOINT* at(SURF_BUILDER* b, int i, int j) { return static_cast<HPOINT*>(barr_at(&b->ctrl, i + j * b->nu)); }
const HPOINT* at(const SURF_BUILDER* b, int i, int j) {
  return static_cast<const HPOINT*>(barr_at(&b->ctrl, i + j * b->nu));
}
bool valid(const SURF_BUILDER* b, int i, int j) {
  return i >= 0 && j >= 0 && i < b->nu && j < b->nv && b->ctrl.count >= b->nu * b->nv;
}

int changed(SURF_BUILDER* b) {
  if (b->u_density > 2 && b->v_density > 2) return surf_builder_refresh(b);
  return 1;
}

// The weight is read first and written back with the new place, so a move does not change how
// strongly the point pulls.
void set_position(HPOINT* h, const D_POINT& p) {
  double w = 1;
  D_POINT old;
  hpoint_to_point(h, &old, &w);
  hpoint_from_point(h, &p, w);
}
// The counterpart of set_position: the Cartesian place is kept, and the homogeneous coordinates
// are formed anew from it with the new weight.
void set_weight(HPOINT* h, double w) {
  D_POINT p;
  hpoint_to_point(h, &p, nullptr);
  hpoint_from_point(h, &p, w);
}
D_POINT position(const HPOINT* h) {
  D_POINT p;
  hpoint_to_point(h, &p, nullptr);
  return p;
}

// The points a single-point change reaches: a collapsed border whole, the
// tied border points of a closed direction, else the point alone.
std::vector<std::pair<int, int>> tied_points(const SURF_BUILDER* b, int i, int j, bool both_closed_ties) {
  const int a = n1(b), c = n2(b);
  const std::uint16_t poles = b->flags2;
  std::vector<std::pair<int, int>> out;
  // Poles are tested before the closed ties because a collapsed border already includes its own
  // end points. A change to one of its points must reach all of them, or the border would stop
  // being a single point.
  if ((j == 0 && (poles & SURF_POLE_ROW0)) || (j == c - 1 && (poles & SURF_POLE_ROW_LAST))) {
    for (int k = 0; k < a; ++k) out.emplace_back(k, j);
    return out;
  }
  if ((i == 0 && (poles & SURF_POLE_COL0)) || (i == a - 1 && (poles & SURF_POLE_COL_LAST))) {
    for (int k = 0; k < c; ++k) out.emplace_back(i, k);
    return out;
  }
  if (closed_first(b) && (i == 0 || i == a - 1)) {
    out.emplace_back(0, j);
    out.emplace_back(a - 1, j);
    // The list may name a corner twice. The callers write an absolute place or weight, so the
    // repeat changes nothing; a relative change applied through this list would count double.
    if (both_closed_ties && closed_second(b) && (j == 0 || j == c - 1)) {
      // The four corners of a net closed both ways are one point.
      out.emplace_back(0, 0);
      out.emplace_back(0, c - 1);
      out.emplace_back(a - 1, 0);
      out.emplace_back(a - 1, c - 1);
    }
    return out;
  }
  if (closed_second(b) && (j == 0 || j == c - 1)) {
    out.emplace_back(i, 0);
    out.emplace_back(i, c - 1);
    return out;
  }
  out.emplace_back(i, j);
  return out;
}

// The curve record of a line: direction 1 a row j, 0 a column i.
int line_curve(const SURF_BUILDER* b, int direction, int index, SPLINE* out) {
  const bool rows = direction == 1;
  const int n = rows ? n1(b) : n2(b);
  const int p = rows ? b->du : b->dv;
  const int kc = rows ? b->u_knot_count : b->v_knot_count;
  const double* params = rows ? b->u_params : b->v_params;
  const double* knots = rows ? b->u_knots : b->v_knots;
  const bool cl = rows ? closed_first(b) : closed_second(b);
  *out = SPLINE{};
  // The knot count must match the controls and the degree: 4 controls of degree 3 need 8 knots.
  // The index is checked against the number of lines in the other direction.
  if (n < 1 || kc != n + p + 1 || index < 0 || index >= (rows ? n2(b) : n1(b))) return 0;
  if (!spline_init(p, SPL_RATIONAL | (cl ? SPL_CLOSED : 0), out, std::max(n, SN_CURVE_CAPACITY))) return 0;
  if (!spline_reserve(out, 0, 0, std::max(kc, SN_CURVE_CAPACITY + p + 1), 0)) return 0;
  for (int k = 0; k < n; ++k) {
    out->ctrl[k] = rows ? *at(b, k, index) : *at(b, index, k);
    out->params[k] = params[k];
  }
  std::memcpy(out->knots, knots, sizeof(double) * static_cast<std::size_t>(kc));
  out->ctrl_count = static_cast<std::int16_t>(n);
  out->fit_count = 0;
  out->knot_count = static_cast<std::int16_t>(kc);
  return n >= 3 ? spline_solve(out, SPLK_OPEN) : 1;
}

// Replaces the net by lines of the curve's control count (rows or columns,
// points line after line), with its knots, parameters and degree.
int rebuild(SURF_BUILDER* b, int direction, const HPOINT* points, const SPLINE* curve) {
  // Works in two stages: the new net is gathered in an array of its own, then it replaces the old
  // one together with knots, parameters, count and degree. The other direction keeps its knots and
  // parameters. The points must hold as many lines as the net has now, since that number is taken
  // from the builder.
  const bool rows = direction == 1;
  const int c = curve->ctrl_count, kc = curve->knot_count, p = curve->degree;
  const int lines = rows ? n2(b) : n1(b);
  if (c < 1 || c > SURF_PARAMS_MAX || kc != c + p + 1 || lines < 1) return 0;
  double*& knots = rows ? b->u_knots : b->v_knots;
  const int room = 2 * (rows ? b->du : b->dv) + 702;
  // The present buffer is taken to hold 2 * degree + 702 knots, which is 708 for degree 3. When it
  // is replaced the old one is freed before the copy below, so the curve must own its knots and
  // not borrow the builder's.
  if (kc > room) {
    auto* grown = static_cast<double*>(VMalloc(static_cast<std::int32_t>((2 * p + 702 + kc) * sizeof(double))));
    if (!grown) return 0;
    VFree(knots);
    knots = grown;
  }
  BARR net{};
  if (!barr_init(&net, sizeof(HPOINT))) return 0;
  const int a = rows ? c : n1(b), d = rows ? n2(b) : c;
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < a; ++i) {
      // The input runs line after line, but the net is stored row after row, so columns are read
      // crosswise. With 3 controls in a column, input point 4 is control 1 of column 1.
      const HPOINT& h = rows ? points[j * c + i] : points[i * c + j];
      if (!barr_append(&net, &h)) {
        barr_free(&net);
        return 0;
      }
    }
  // The array changes hands by plain assignment: the builder owns the storage from here on, and
  // net must not be freed.
  barr_free(&b->ctrl);
  b->ctrl = net;
  std::memcpy(knots, curve->knots, sizeof(double) * static_cast<std::size_t>(kc));
  std::memcpy(rows ? b->u_params : b->v_params, curve->params, sizeof(double) * static_cast<std::size_t>(c));
  if (rows) {
    b->nu = static_cast<std::int16_t>(c);
    b->u_knot_count = static_cast<std::int16_t>(kc);
    b->du = static_cast<std::int16_t>(p);
  } else {
    b->nv = static_cast<std::int16_t>(c);
    b->v_knot_count = static_cast<std::int16_t>(kc);
    b->dv = static_cast<std::int16_t>(p);
  }
  return 1;
}

// Tells whether a line is itself a pole. A line that merely ends in a pole does not count, and is
// still treated as a curve.
bool line_collapsed(const SURF_BUILDER* b, int direction, int index) {
  const std::uint16_t poles = b->flags2;
  if (direction == 1)
    return (index == 0 && (poles & SURF_POLE_ROW0)) || (index == n2(b) - 1 && (poles & SURF_POLE_ROW_LAST));
  return (index == 0 && (poles & SURF_POLE_COL0)) || (index == n1(b) - 1 && (poles & SURF_POLE_COL_LAST));
}

// Runs the curve operation over every row (direction 1) or column (0) and
// rebuilds the net; a collapsed border line is its point repeated to the new
// count. The curve records carry the edit options given.
int each_line(SURF_BUILDER* b, int direction, std::int16_t options, const std::function<int(SPLINE*)>& op) {
  // Collects the changed points of every line before touching the net, so a failing operation on a
  // late line leaves no half-changed rows behind. The net has to stay rectangular, hence all lines
  // must come out with the same control count. Knots and parameters are shared by the whole
  // direction and are taken from the last curve worked on.
  const int lines = direction == 1 ? n2(b) : n1(b);
  std::vector<std::vector<HPOINT>> got(static_cast<std::size_t>(lines));
  SPLINE last{};
  int count = -1;
  for (int k = 0; k < lines; ++k) {
    // A pole has no extent to run an operation on; its entry stays empty and is filled once the
    // new count is known.
    if (line_collapsed(b, direction, k)) continue;
    SPLINE c{};
    int ok = line_curve(b, direction, k, &c);
    c.options = options;
    ok = ok && op(&c) && (count < 0 || c.ctrl_count == count);
    if (!ok) {
      spline_free(&c);
      spline_free(&last);
      return 0;
    }
    count = c.ctrl_count;
    got[static_cast<std::size_t>(k)].assign(c.ctrl, c.ctrl + c.ctrl_count);
    // The newest curve is kept for its knots and the one before it is freed. The struct is handed
    // over by assignment, so c is not freed here.
    spline_free(&last);
    last = c;
  }
  if (count < 0) return 0;  // every line a pole: nothing to shape the direction
  std::vector<HPOINT> points;
  points.reserve(static_cast<std::size_t>(count * lines));
  for (int k = 0; k < lines; ++k) {
    std::vector<HPOINT>& line = got[static_cast<std::size_t>(k)];
    // An empty entry marks a pole. If the rows grew from 4 to 5 controls, a collapsed row 0
    // becomes five copies of its point (0, 0).
    if (line.empty()) line.assign(static_cast<std::size_t>(count), direction == 1 ? *at(b, 0, k) : *at(b, k, 0));
    points.insert(points.end(), line.begin(), line.end());
  }
  const int ok = rebuild(b, direction, points.data(), &last);
  spline_free(&last);
  return ok && changed(b);
}

// Swaps the two directions: the net transposed, counts, degrees, arrays.
void transpose(SURF_BUILDER* b) {
  // The point at (i, j) goes to i * c + j, which is where (j, i) lies once nu has become c. In a
  // net of 2 by 3, point (1, 0) moves from element 1 to element 3. The copy is needed because
  // writing in place would overwrite points not yet read.
  const int a = n1(b), c = n2(b);
  std::vector<HPOINT> t(static_cast<std::size_t>(a * c));
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < a; ++i) t[static_cast<std::size_t>(i * c + j)] = *at(b, i, j);
  for (std::size_t k = 0; k < t.size(); ++k) barr_set(&b->ctrl, static_cast<std::int32_t>(k), &t[k]);
  std::swap(b->nu, b->nv);
  std::swap(b->du, b->dv);
  std::swap(b->u_params, b->v_params);
  std::swap(b->u_knots, b->v_knots);
  std::swap(b->u_knot_count, b->v_knot_count);
  // Both closed bits are read before either is written, since each one is the source of the other.
  const std::uint16_t cf = b->flags & SURF_CLOSED_FIRST, cs = b->flags & SURF_CLOSED_SECOND;
  b->flags = static_cast<std::uint16_t>((b->flags & ~(SURF_CLOSED_FIRST | SURF_CLOSED_SECOND)) |
                                        (cs ? SURF_CLOSED_FIRST : 0) | (cf ? SURF_CLOSED_SECOND : 0));
  // The collapsed borders follow their lines: column bits become row bits.
  const std::uint16_t p = b->flags2;
  const std::uint16_t rows = p & (SURF_POLE_ROW0 | SURF_POLE_ROW_LAST);
  const std::uint16_t cols = p & (SURF_POLE_COL0 | SURF_POLE_COL_LAST);
  // Shifting by two turns column bits 4 and 8 into row bits 1 and 2, and the reverse. A net with
  // row 0 and the last column collapsed has 1 + 8 = 9 and ends with 4 + 2 = 6. Bits above the low
  // four stay as they are.
  b->flags2 = static_cast<std::uint16_t>((p & ~0x0f) | (cols >> 2) | (rows << 2));
}

}  // namespace

int surf_net_row_curve(const SURF_BUILDER* b, int j, SPLINE* out) { return line_curve(b, 1, j, out); }
int surf_net_column_curve(const SURF_BUILDER* b, int i, SPLINE* out) { return line_curve(b, 0, i, out); }
int surf_net_rebuild_rows(SURF_BUILDER* b, const HPOINT* points, const SPLINE* curve) {
  return rebuild(b, 1, points, curve);
}
int surf_net_rebuild_columns(SURF_BUILDER* b, const HPOINT* points, const SPLINE* curve) {
  return rebuild(b, 0, points, curve);
}

// Puts the point at an absolute place, together with everything tied to it: a whole collapsed
// border, the partner across a closed seam, or all four corners of a net closed both ways.
int surf_net_move_point(SURF_BUILDER* b, int i, int j, const D_POINT* point) {
  if (!has_net(b)) return 1;
  if (!valid(b, i, j) || !vec3_is_finite(point)) return 0;
  for (const auto& [x, y] : tied_points(b, i, j, true)) set_position(at(b, x, y), *point);
  return changed(b);
}

int surf_net_set_weight(double weight, SURF_BUILDER* b, int i, int j) {
  if (!has_net(b)) return 1;
  if (!valid(b, i, j) || !std::isfinite(weight)) return 0;
  // Without the corner tie, a corner of a net closed both ways passes its weight to its partner in
  // the first direction alone.
  for (const auto& [x, y] : tied_points(b, i, j, false)) set_weight(at(b, x, y), weight);
  return changed(b);
}

int surf_net_set_line_weight(SURF_BUILDER* b, int i, int j, double weight) {
  if (!has_net(b)) return 1;
  if (!std::isfinite(weight)) return 0;
  const int a = n1(b), c = n2(b);
  if (j < 0) {
    if (i < 0 || i >= a) return 0;
    for (int k = 0; k < c; ++k) {
      set_weight(at(b, i, k), weight);
      if (closed_first(b) && (i == 0 || i == a - 1)) set_weight(at(b, a - 1 - i, k), weight);
    }
  } else {
    if (j >= c) return 0;
    for (int k = 0; k < a; ++k) {
      set_weight(at(b, k, j), weight);
      if (closed_second(b) && (j == 0 || j == c - 1)) set_weight(at(b, k, c - 1 - j), weight);
    }
  }
  // The parameters are renewed before the grid is sampled, so that the samples are taken at the
  // new ones.
  if (b->u_density > 2 && b->v_density > 2) {
    if (!surf_builder_uniform_params(b, 0)) return 0;
    return surf_builder_refresh(b);
  }
  return 1;
}

// Moves by direction times distance, and the direction is not normalised: a vector of length 3
// with distance 2 shifts the line by 6. A negative j selects column i, as for the line weights.
int surf_net_move_line(SURF_BUILDER* b, int i, int j, double distance, const D_POINT* direction) {
  if (!has_net(b)) return 1;
  const int a = n1(b), c = n2(b);
  const D_POINT shift = {direction->x * distance, direction->y * distance, direction->z * distance};
  if (!vec3_is_finite(&shift)) return 0;
  auto move = [&](int x, int y) {
    const D_POINT p = position(at(b, x, y));
    set_position(at(b, x, y), {p.x + shift.x, p.y + shift.y, p.z + shift.z});
  };
  if (j < 0) {
    if (i < 0 || i >= a) return 0;
    // A column has just one of the points of a collapsed row. Moving that one would pull the pole
    // apart, so a line stops short of the poles at its ends.
    const int from = (b->flags2 & SURF_POLE_ROW0) ? 1 : 0, to = (b->flags2 & SURF_POLE_ROW_LAST) ? c - 2 : c - 1;
    const bool partner = closed_first(b) && (i == 0 || i == a - 1);
    for (int k = from; k <= to; ++k) {
      move(i, k);
      if (partner) move(a - 1 - i, k);
    }
  } else {
    if (j >= c) return 0;
    const int from = (b->flags2 & SURF_POLE_COL0) ? 1 : 0, to = (b->flags2 & SURF_POLE_COL_LAST) ? a - 2 : a - 1;
    const bool partner = closed_second(b) && (j == 0 || j == c - 1);
    for (int k = from; k <= to; ++k) {
      move(k, j);
      if (partner) move(k, c - 1 - j);
    }
  }
  return changed(b);
}

// Inserts a knot at the parameter of the chosen control, in every line of the direction. The first
// and last controls stand at the ends of the curve, where there is nothing to refine; they answer
// 1 with the net unchanged.
int surf_net_refine(SURF_BUILDER* b, int a, int b_index) {
  if (!has_net(b)) return 0;
  const int direction = a >= 0 ? 1 : 0;
  const int k = a >= 0 ? a : b_index;
  const int n = direction == 1 ? n1(b) : n2(b);
  if (k < 0 || k >= n) return 0;
  if (k == 0 || k == n - 1) return 1;
  const double t = (direction == 1 ? b->u_params : b->v_params)[k];
  return each_line(b, direction, direction == 1 ? 0 : SPL_OPT_REPARAM,
                   [t](SPLINE* c) { return spline_insert_knot(c, t, 0); });
}

int surf_net_refine_point(SURF_BUILDER* b, int i, int j) {
  // The first call changes the count along the rows and leaves the second direction alone, so j
  // still names the same control for the second call.
  return surf_net_refine(b, i, 0) && surf_net_refine(b, -1, j);
}

int surf_net_insert_at(SURF_BUILDER* b, int direction, int near_index, int second, int line, const D_POINT* point) {
  if (!has_net(b)) return 0;
  (void)near_index;  // the segment is told by its second end
  const bool rows = direction == 1;
  const int n = rows ? n1(b) : n2(b), lines = rows ? n2(b) : n1(b), p = rows ? b->du : b->dv;
  const double* k = rows ? b->u_knots : b->v_knots;
  if (second < 1 || second >= n || line < 0 || line >= lines || second + p >= (rows ? b->u_knot_count : b->v_knot_count))
    return 0;
  const HPOINT* h1 = rows ? at(b, second - 1, line) : at(b, line, second - 1);
  const HPOINT* h2 = rows ? at(b, second, line) : at(b, line, second);
  double w1 = 1, w2 = 1;
  D_POINT p1, p2;
  hpoint_to_point(h1, &p1, &w1);
  hpoint_to_point(h2, &p2, &w2);
  const double d1 = vec3_distance(point, &p1), d2 = vec3_distance(point, &p2);
  // Knot insertion puts the new control between two old ones at the ratio (t - k[second]) /
  // (k[second + p] - k[second]), taken in homogeneous form; this solves it for t. With equal
  // weights, distances 1 and 3 and knots from 0 to 1, t is 0.25. With a weight of 3 on the first
  // control it becomes 3 / 6 = 0.5.
  const double den = d1 * w1 + d2 * w2;
  // Written as a negation so that a NaN is refused along with zero, which comes up when the two
  // controls and the point coincide.
  if (!(den > 0)) return 0;
  const double t = k[second] + d1 * w1 / den * (k[second + p] - k[second]);
  return each_line(b, direction, rows ? 0 : SPL_OPT_REPARAM, [t](SPLINE* c) { return spline_insert_knot(c, t, 21); });
}

int surf_net_delete_line(SURF_BUILDER* b, int i, int j) {
  const bool row = i < 0;
  const int n = row ? n2(b) : n1(b), p = row ? b->dv : b->du;
  const bool cl = row ? closed_second(b) : closed_first(b);
  // After the deletion at least degree + 1 controls must remain, and one more on a closed
  // direction for its closing duplicate. For degree 3 an open direction needs 5 controls to give
  // one up, a closed one 6.
  if (n <= p + (cl ? 2 : 1)) return 0;
  if (!has_net(b)) return 1;
  const int index = row ? j : i;
  if (index < 0 || index >= n) return 0;
  // Taking out row j means taking control j out of every column, so the curves run across the line
  // that goes.
  return each_line(b, row ? 0 : 1, row ? SPL_OPT_REPARAM : 0,
                   [index](SPLINE* c) { return spline_delete_point(c, index); });
}

// The closed bit is set after the lines are done, because line_curve copies it into each record:
// spline_close is to receive open curves. A direction already closed, or one with fewer than three
// controls, is refused with a message.
int surf_net_close(SURF_BUILDER* b, int i) {
  const bool first = i >= 0;
  if (first ? closed_first(b) : closed_second(b)) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  if ((first ? n1(b) : n2(b)) < 3) {
    msg_show(SPL_TXT_TOO_FEW_CTRL, nullptr, 0);
    return 0;
  }
  if (!has_net(b)) return 1;
  if (!each_line(b, first ? 1 : 0, first ? SPL_OPT_REPARAM : 0, [](SPLINE* c) { return spline_close(c); })) return 0;
  b->flags |= first ? SURF_CLOSED_FIRST : SURF_CLOSED_SECOND;
  return 1;
}

int surf_net_open(SURF_BUILDER* b, int direction, int index) {
  const bool first = direction == 1;
  if (!(first ? closed_first(b) : closed_second(b))) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  if (!has_net(b)) return 1;
  const int n = first ? n1(b) : n2(b);
  const int k = n - 1;  // the points without the closing duplicate
  // With 6 controls k is 5: index 3 gives after = 1, while index 1 gives -1, which the second
  // remainder brings round to 4. The addition is needed because a C++ remainder keeps the sign of
  // its left side.
  if (k < 1) return 0;
  // Open after index - 2, so that index - 1 comes first.
  const int after = ((index - 2) % k + k) % k;
  // The rational flag stays: the weights are the surface's.
  const int ok = each_line(b, first ? 1 : 0, first ? SPL_OPT_REPARAM : 0, [after](SPLINE* c) {
    c->flags |= SPL_CLOSED;
    return spline_open(c, after);
  });
  if (!ok) return 0;
  // Cleared last, since the curves made in each_line take their closed mark from this bit.
  b->flags &= static_cast<std::uint16_t>(~(first ? SURF_CLOSED_FIRST : SURF_CLOSED_SECOND));
  return 1;
}

// Degrees can be raised but not lowered; the present degree is accepted with nothing done. The
// extra controls come from spline_raise_degree, and each_line checks that all lines gained the
// same number.
int surf_net_set_degree(SURF_BUILDER* b, int direction, int degree) {
  if (degree <= 0) return 0;
  const int old = direction == 1 ? b->du : b->dv;
  if (degree == old) return 1;
  if (degree < old) return 0;
  if (!has_net(b)) return 1;
  return each_line(b, direction == 1 ? 1 : 0, 0, [degree](SPLINE* c) { return spline_raise_degree(c, degree); });
}

// A non-negative i collapses column i, a negative one row j. The absolute values give the point to
// collapse onto: a picked row of 7 controls comes as i = -3, so the pole is its control 3, the
// middle one. A direction that is closed cannot have its border line collapsed.
int surf_net_make_pole(SURF_BUILDER* b, int i, int j) {
  const int a = n1(b), c = n2(b);
  const int pi = std::abs(i), pj = std::abs(j);
  if (pi >= a || pj >= c || b->ctrl.count < a * c) return 0;
  // Taken by value, because the loops below overwrite the very element it comes from.
  const HPOINT pole = *at(b, pi, pj);
  if (i >= 0) {
    if (closed_first(b)) return 0;
    if (i == 0 || i == a - 1) {
      for (int k = 0; k < c; ++k) *at(b, i, k) = pole;
      b->flags2 |= i == 0 ? SURF_POLE_COL0 : SURF_POLE_COL_LAST;
    }
    // A collapsed column ends up as a collapsed row: column 0 becomes row 0, the last column the
    // last row. The caller must read counts, degrees and flags again afterwards. The sampled grid
    // is emptied because its layout belongs to the old directions.
    transpose(b);
    barr_truncate(&b->grid, 0);
    return surf_builder_refresh(b);
  }
  if (closed_second(b)) return 0;
  if (j == 0 || j == c - 1) {
    for (int k = 0; k < a; ++k) *at(b, k, j) = pole;
    b->flags2 |= j == 0 ? SURF_POLE_ROW0 : SURF_POLE_ROW_LAST;
    return changed(b);
  }
  return 1;
}
