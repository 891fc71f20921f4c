/*
 * Turns a curve object into one rational spline object. curve_to_spline_object walks the source
 * with its own converters for lines, circles, arcs and splines and an element callback for
 * PolyLines. Each builds a piece in the walk's coordinates and hands it to take_record, which
 * reverses it if needed and joins it to the ToSpline state that the whole walk shares. After the
 * walk the knots are brought to 0..1, the spline is solved and the result is stored in the new
 * object. The line, circle and arc builders need a record that spline_init has already given room.
 */
#include "geom/model/curve_to_spline.h"

#include <cmath>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/spline_edit.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"

namespace {

// Enough for the largest piece built here, a four-part arc with 9 control points and 12 knots.
constexpr int CS_CAPACITY = 35;
constexpr std::int16_t CURVE_FLAG_CLOSED = 0x10;

// The conversion's state, reached through the walk's first user word.
struct ToSpline {
  // Owns the spline joined so far; whoever creates the state frees it.
  SPLINE record{};
  // True until a piece has been stored, so it also tells that nothing was converted.
  bool first = true;
  // Set by a failing converter and not cleared again; the final check reads it beside the walk's
  // own result.
  bool failed = false;
};

// The word holds the address of a local variable of curve_to_spline_object, so it is valid only
// while that call runs.
ToSpline* state_of(OMOD_WALK* walk) { return reinterpret_cast<ToSpline*>(walk->user[0]); }

// Stores the sizes and knots of a quadratic record of n points.
int finish_piece(SPLINE* s, int n, const double* inner, int inner_count) {
  // The three equal knots at each end make the curve start and end on its outer control points.
  // The count must come to n + 3, so inner_count has to be n - 3: none for a line's 3 points, 4
  // for a circle's 7. Capacity is the caller's duty.
  int k = 0;
  for (int i = 0; i < 3; ++i) s->knots[k++] = 0;
  for (int i = 0; i < inner_count; ++i) s->knots[k++] = inner[i];
  for (int i = 0; i < 3; ++i) s->knots[k++] = 1;
  s->ctrl_count = static_cast<std::int16_t>(n);
  s->fit_count = static_cast<std::int16_t>(n);
  s->knot_count = static_cast<std::int16_t>(k);
  spline_params_uniform(n - 1, 2, nullptr, s->params, nullptr);
  return 1;
}

D_POINT axpy(const D_POINT* c, double a, const D_POINT* u, double b, const D_POINT* v) {
  return {c->x + a * u->x + b * v->x, c->y + a * u->y + b * v->y, c->z + a * u->z + b * v->z};
}

void xform(const OMOD_WALK* walk, D_POINT* p) {
  if (walk->transform) mat4_xform_point(walk->transform, p, p);
}

// Reverses a piece the walk runs backwards, then stores it as the first or
// joins it after the spline so far.
int take_record(ToSpline* st, SPLINE* piece, bool reversed) {
  if (reversed && !spline_reverse(piece)) return 0;
  if (st->first) {
    spline_free(&st->record);
    // The buffers move by plain copy. The piece is then emptied, so that the caller's spline_free
    // does not release what the record now owns.
    st->record = *piece;
    *piece = SPLINE{};
    st->first = false;
    return 1;
  }
  // From here the piece stays with the caller, who frees it whether or not the join succeeds.
  SPLINE& so_far = st->record;
  // One degree for both: the lower one is raised.
  if (piece->degree < so_far.degree && !spline_raise_degree(piece, so_far.degree)) return 0;
  if (so_far.degree < piece->degree && !spline_raise_degree(&so_far, piece->degree)) return 0;
  spline_params_uniform(so_far.ctrl_count - 1, so_far.degree, nullptr, so_far.params, nullptr);
  // The join goes into a separate record because it reads so_far, which can be freed only
  // afterwards. If it fails, so_far stays intact for its owner to free.
  SPLINE joined{};
  if (!spline_join(piece, &so_far, &joined)) return 0;
  spline_free(&so_far);
  so_far = joined;
  return 1;
}

int take_piece(ToSpline* st, SPLINE* piece, OMOD_WALK* walk) {
  // The direction comes from the walk's flag word, not from the object's own flags2.
  return take_record(st, piece, (walk->flag_word & ENT2_REVERSED_PATH) != 0);
}

// The arc as rational quadratic pieces: its in-plane directions at the angles
// 0 and pi/2 are the start direction turned back by the start angle.
int arc_piece(const ARC_DATA& a, SPLINE* piece) {
  D_POINT n = a.normal, u0;
  vec3_sub(&a.start, &a.centre, &u0);
  // An arc whose start lies on its centre, or whose normal is zero, has no frame and fails here.
  if (!vec3_normalize(&n) || !vec3_normalize(&u0)) return 0;
  D_POINT w0;
  vec3_cross(&n, &u0, &w0);
  // This turns u0 by minus the start angle. With normal z, start angle pi/2 and u0 = (0, 1, 0), w0
  // is (-1, 0, 0) and u comes out as (1, 0, 0).
  const double c = std::cos(a.start_angle), s = std::sin(a.start_angle);
  const D_POINT u = {u0.x * c - w0.x * s, u0.y * c - w0.y * s, u0.z * c - w0.z * s};
  D_POINT v;
  vec3_cross(&n, &u, &v);
  return spline_init(2, SPL_RATIONAL, piece, CS_CAPACITY) &&
         arc_to_spline(piece, &a.centre, &u, &v, a.radius, a.start_angle, a.sweep);
}

int circle_piece(const CIRCLE_DATA& a, SPLINE* piece) {
  ARC_EVAL eval;
  if (arc_local_matrix(&eval, &a, 0, geo_tolerance) < 0) return 0;
  D_POINT p0, p1, u, v;
  // The points at 0 and a quarter turn give the two perpendicular axes, and the spline begins and
  // ends at the first of them.
  arc_point_at(&eval, 0, &p0);
  arc_point_at(&eval, 0.25, &p1);
  vec3_sub(&p0, &a.centre, &u);
  vec3_sub(&p1, &a.centre, &v);
  return vec3_normalize(&u) && vec3_normalize(&v) && spline_init(2, SPL_RATIONAL, piece, CS_CAPACITY) &&
         circle_to_spline(piece, &a.centre, &u, &v, a.radius, a.radius);
}

// A walk entry's end: the piece record freed, a failure remembered.
int entry_result(ToSpline* st, SPLINE* piece, int ok) {
  // Freeing is right after a successful take too: a piece that was moved is empty by now, and one
  // that was joined is still owned here.
  spline_free(piece);
  if (!ok) st->failed = true;
  return ok ? 1 : 0;
}

int entry_line(ENT_HEADER* object, OMOD_WALK* walk) {
  ToSpline* st = state_of(walk);
  // Works on a copy, so the walk's transform does not alter the source object.
  LINE_DATA l = *ent_data_as<LINE_DATA>(object);
  xform(walk, &l.start);
  xform(walk, &l.end);
  // Starts empty so that entry_result can free it even when spline_init fails.
  SPLINE piece{};
  const int ok = spline_init(2, SPL_RATIONAL, &piece, CS_CAPACITY) && line_to_spline(&piece, &l.start, &l.end) &&
                 take_piece(st, &piece, walk);
  return entry_result(st, &piece, ok);
}

// The arc's (or circle's) data carried into the walk's coordinates.
int placed_circle(ENT_HEADER* object, OMOD_WALK* walk, ARC_DATA* out, int kind) {
  // Kind 1 is an arc, 0 a circle. A circle fills only the CIRCLE_DATA part, and the arc fields
  // keep the zeros its caller set.
  if (kind == 1)
    *out = *ent_data_as<ARC_DATA>(object);
  else
    static_cast<CIRCLE_DATA&>(*out) = *ent_data_as<CIRCLE_DATA>(object);
  return !walk->transform || arc_record_transform(out, walk->transform, kind);
}

int entry_arc(ENT_HEADER* object, OMOD_WALK* walk) {
  ToSpline* st = state_of(walk);
  ARC_DATA a{};
  SPLINE piece{};
  const int ok = placed_circle(object, walk, &a, 1) && arc_piece(a, &piece) && take_piece(st, &piece, walk);
  return entry_result(st, &piece, ok);
}

int entry_circle(ENT_HEADER* object, OMOD_WALK* walk) {
  ToSpline* st = state_of(walk);
  // A circle met after another piece is passed over and counts as success, so it does not fail the
  // conversion.
  if (!st->first) return 1;  // only ever the first piece
  ARC_DATA a{};
  SPLINE piece{};
  const int ok = placed_circle(object, walk, &a, 0) && circle_piece(a, &piece) && take_piece(st, &piece, walk);
  return entry_result(st, &piece, ok);
}

// One piece of a PolyLine's outline, carried by the walk's transform.
int prim_piece(const CNT_PRIM& prim, const OMOD_WALK* walk, SPLINE* piece, bool* skip) {
  *skip = false;
  auto placed = [walk](const D_POINT& p) {
    D_POINT q = p;
    xform(walk, &q);
    return q;
  };
  switch (prim.kind) {
    case CNTP_LINE: {
      const D_POINT a = placed(prim.g.line.start), b = placed(prim.g.line.end);
      return spline_init(2, SPL_RATIONAL, piece, CS_CAPACITY) && line_to_spline(piece, &a, &b);
    }
    case CNTP_ARC: {
      // The three points are moved first and the arc is found anew through them, so its centre,
      // radius and angles belong to the placed curve.
      const D_POINT a = placed(prim.g.arc[0]), m = placed(prim.g.arc[1]), b = placed(prim.g.arc[2]);
      ARC_DATA arc{};
      return arc_from_three_points3d(&a, &m, &b, &arc) && arc_piece(arc, piece);
    }
    case CNTP_SPLINE: {
      BARR pieces = prim.g.spline.pieces;
      if (!spline_from_bezier_list(piece, &pieces)) return 0;
      // The control points are homogeneous: the weight is taken out before the point is moved and
      // put back unchanged.
      for (int i = 0; i < piece->ctrl_count; ++i) {
        D_POINT p;
        double w = 1;
        hpoint_to_point(&piece->ctrl[i], &p, &w);
        p = placed(p);
        hpoint_from_point(&piece->ctrl[i], &p, w);
      }
      return 1;
    }
    default:
      *skip = true;  // a lone vertex adds nothing
      return 1;
  }
}

// A PolyLine: its pieces joined in their own order, then taken as one.
int element_polyline(ENT_HEADER* object, OMOD_WALK* walk) {
  ToSpline* st = state_of(walk);
  if (object->type != OT_POLYLINE) return 1;
  BARR prims{};
  // A local chain keeps the pieces in outline order, none of them reversed. take_piece then
  // reverses the whole chain once if the walk runs backwards; turning the pieces one by one would
  // break their joints.
  ToSpline chain;
  int ok = cnt_contour_prims(ent_data_as<CONTOUR>(object), 0, &prims);
  for (std::int32_t i = 0; ok && i < prims.count; ++i) {
    SPLINE piece{};
    bool skip = false;
    ok = prim_piece(*static_cast<const CNT_PRIM*>(barr_at(&prims, i)), walk, &piece, &skip);
    if (ok && !skip) ok = take_record(&chain, &piece, false);
    // Runs on each pass, also for a skipped vertex or a failure; a piece moved into the chain is
    // already empty.
    spline_free(&piece);
  }
  cnt_prim_list_free(&prims);
  // A PolyLine that yields no pieces adds nothing and still succeeds.
  ok = ok && (chain.first || take_piece(st, &chain.record, walk));
  spline_free(&chain.record);
  if (!ok) st->failed = true;
  return ok ? 1 : 0;
}

int entry_spline(ENT_HEADER* object, OMOD_WALK* walk) {
  ToSpline* st = state_of(walk);
  SPLINE piece{};
  int ok = spline_from_object_data(ent_data_as<SPLINE_DATA>(object), &piece);
  if (ok && !(piece.flags & SPL_RATIONAL)) {
    // The interpolated control points stand as they are.
    piece.flags = (piece.flags | SPL_RATIONAL) & ~SPL_CLOSED;
    piece.tangent_count = 0;
    // The record now needs as many parameters as control points, so room is made before they are
    // filled.
    ok = spline_reserve(&piece, piece.ctrl_count, piece.ctrl_count, 0, piece.ctrl_count);
    if (ok) spline_params_uniform(piece.ctrl_count - 1, piece.degree, nullptr, piece.params, nullptr);
  }
  // Each piece must be open to be joined; the closed mark is set again at the end from the source
  // object.
  piece.flags &= ~SPL_CLOSED;
  // Only a full knot vector is accepted: a cubic with 7 control points needs 7 + 3 + 1 = 11 knots.
  ok = ok && piece.ctrl_count >= 2 && piece.knot_count == piece.ctrl_count + piece.degree + 1;
  if (ok && walk->transform) {
    for (int i = 0; i < piece.ctrl_count; ++i) {
      D_POINT p;
      double w = 1;
      hpoint_to_point(&piece.ctrl[i], &p, &w);
      mat4_xform_point(walk->transform, &p, &p);
      hpoint_from_point(&piece.ctrl[i], &p, w);
    }
  }
  ok = ok && take_piece(st, &piece, walk);
  return entry_result(st, &piece, ok);
}

}  // namespace

int line_to_spline(SPLINE* s, const D_POINT* p0, const D_POINT* p1) {
  if (s->ctrl_cap < 3 || s->knot_cap < 6) return 0;
  D_POINT mid;
  // With the midpoint as middle control point and equal weights, the quadratic runs evenly along
  // the line, and its degree already matches the arc pieces.
  vec3_lerp(p0, p1, 0.5, &mid);
  hpoint_from_point(&s->ctrl[0], p0, 1);
  hpoint_from_point(&s->ctrl[1], &mid, 1);
  hpoint_from_point(&s->ctrl[2], p1, 1);
  s->degree = 2;
  return finish_piece(s, 3, nullptr, 0);
}

int circle_to_spline(SPLINE* s, const D_POINT* c, const D_POINT* u, const D_POINT* v, double a, double b) {
  if (s->ctrl_cap < 7 || s->knot_cap < 10) return 0;
  // The control points run round the square about the circle, starting and ending at c + a u.
  // Separate half-axes a and b allow an ellipse as well.
  const double su[7] = {1, 1, -1, -1, -1, 1, 1}, sv[7] = {0, 1, 1, 0, -1, -1, 0};
  const double w[7] = {1, 0.5, 0.5, 1, 0.5, 0.5, 1};
  for (int i = 0; i < 7; ++i) {
    const D_POINT p = axpy(c, su[i] * a, u, sv[i] * b, v);
    hpoint_from_point(&s->ctrl[i], &p, w[i]);
  }
  s->degree = 2;
  // The double knot at 0.5 puts the curve on control point 3, opposite the start, so two half
  // turns meet there; at 0.25 and 0.75 it touches the square's other two sides.
  const double inner[4] = {0.25, 0.5, 0.5, 0.75};
  return finish_piece(s, 7, inner, 4);
}

int arc_to_spline(SPLINE* s, const D_POINT* c, const D_POINT* u, const D_POINT* v, double r, double a0, double sweep) {
  const double tol = geo_angle_tolerance;
  const double m = std::fabs(sweep);
  // Angles that are not finite, or a sweep beyond one full turn, are refused.
  if (!std::isfinite(sweep) || !std::isfinite(a0) || m > GEO_TWO_PI + tol) return 0;
  // The tolerance keeps a quarter turn that rounding made slightly too long in one piece instead
  // of two.
  auto up_to = [&](double bound) { return m < bound || std::fabs(m - bound) <= tol; };
  // One piece for each quarter turn begun. A sweep of pi gives k = 2, n = 5, d = pi/2 and w =
  // cos(pi/4), about 0.707, with 8 knots.
  const int k = up_to(GEO_HALF_PI) ? 1 : up_to(GEO_PI) ? 2 : up_to(1.5 * GEO_PI) ? 3 : 4;
  const int n = 2 * k + 1;
  if (s->ctrl_cap < n || s->knot_cap < n + 3) return 0;
  // A piece spans at most about a quarter turn, so w stays near 0.707 or above and 1 / w is
  // harmless. A negative sweep makes d negative, while w stays positive.
  const double d = sweep / k, w = std::cos(d / 2);
  auto at = [&](double t, double scale) { return axpy(c, r * scale * std::cos(t), u, r * scale * std::sin(t), v); };
  const D_POINT start = at(a0, 1);
  hpoint_from_point(&s->ctrl[0], &start, 1);
  for (int j = 1; j <= k; ++j) {
    const double t = a0 + j * d;
    // The tangents at the piece's two ends meet on its middle ray, 1 / cos(d / 2) out.
    const D_POINT mid = at(t - d / 2, 1 / w), end = at(t, 1);
    hpoint_from_point(&s->ctrl[2 * j - 1], &mid, w);
    hpoint_from_point(&s->ctrl[2 * j], &end, 1);
  }
  double inner[6];
  // Each inner knot is doubled so that the pieces meet on their shared end points; for k = 4 these
  // are 0.25, 0.5 and 0.75, twice each, which fills the six slots.
  for (int j = 1; j < k; ++j) inner[2 * j - 2] = inner[2 * j - 1] = static_cast<double>(j) / k;
  s->degree = 2;
  return finish_piece(s, n, inner, 2 * (k - 1));
}

std::int16_t curve_object_flags(ENT_HEADER* object) {
  switch (object->type) {
    case OT_CIRCLE: return CURVE_FLAG_CLOSED;
    // Only the stored mark counts here: a spline or arc whose ends merely coincide is not reported
    // as closed.
    case OT_SPLINE: return (ent_data_as<SPLINE_DATA>(object)->kind & SPL_DATA_CLOSED) ? CURVE_FLAG_CLOSED : 0;
    case OT_PATH: return (object->flags2 & ENT2_PATH_CLOSED) ? CURVE_FLAG_CLOSED : 0;
    case OT_POLYLINE: {
      std::int32_t flag = 0;
      omod_object_closure(object, &flag);
      return flag ? CURVE_FLAG_CLOSED : 0;
    }
    default: return 0;
  }
}

int curve_to_spline_object(ENT_HEADER* source, ENT_HEADER** out) {
  *out = nullptr;
  const OmodCell* walk_row = omod_method_row(omod_ops.omod_op_walk);
  if (!source || !walk_row) return 0;
  // The walk row with the four converters: containers are walked as ever.
  std::vector<OmodCell> row(walk_row, walk_row + omod_table.type_count);
  // Only the local copy of the row is changed, so other walks keep their converters. It has to
  // outlive the walk, which reads it through w.row.
  row[OT_LINE] = omod_cell(&entry_line);
  row[OT_CIRCLE] = omod_cell(&entry_circle);
  row[OT_ARC] = omod_cell(&entry_arc);
  row[OT_SPLINE] = omod_cell(&entry_spline);
  // Made before the walk, so each failure after this point has to destroy it.
  ENT_HEADER* made = obj_alloc(OT_SPLINE);
  if (!made) return 0;
  omod_inherit_attrs(source, made);
  ToSpline st;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.row = row.data();
  w.user[0] = reinterpret_cast<std::intptr_t>(&st);
  w.element = &element_polyline;
  const int walked = omod_walk_object(source, &w);
  SPLINE& r = st.record;
  // All three are needed: the walk ran through, no converter failed, and at least one piece was
  // stored. Without a piece the record has no knots for the next test to read.
  int ok = walked == 1 && !st.failed && !st.first;
  // Joining can leave another knot range, and the stored spline is to run from 0 to 1.
  if (ok && (r.knots[0] != 0 || r.knots[r.knot_count - 1] != 1))
    ok = spline_reparametrize(r.ctrl_count, r.knot_count, 0, 1, r.degree, r.knots, r.ctrl, r.params);
  if (ok && r.ctrl_count > 2) ok = spline_solve(&r, SPLK_OPEN);
  if (ok) {
    r.flags |= SPL_RATIONAL;
    // Closure is set after the open solve and comes from the source as a whole, since the pieces
    // lost their own marks.
    if (curve_object_flags(source) & CURVE_FLAG_CLOSED) r.flags |= SPL_CLOSED;
    ok = spline_to_object_data(&r, ent_data_as<SPLINE_DATA>(made));
  }
  // The working record is released on success and failure alike.
  spline_free(&r);
  if (!ok) {
    obj_destroy(made, nullptr);
    return 0;
  }
  *out = made;
  return 1;
}
