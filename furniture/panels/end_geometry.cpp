/*
 * Works out in plan how long profile elements must be, and at what angle their ends are cut, to
 * meet a cutting line or one another. The catalogue sizes w1 and w2 come in through profile_sizes
 * and feed the two tangent formulas behind trimming and joining. TrimElemToLine changes one
 * element's description; JoinStraightElemsSized works from the crossing of two axes, while
 * JoinBentElems crosses the offset sides and lets TrimElemToLine cut both elements along the line
 * found. Placements are only read: a moved origin is reported as a shift that the caller has to
 * apply. A result of 0 is a refusal, after which the descriptions are as they were.
 */
#include "furniture/panels/end_geometry.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "furniture/elements/bent_path.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/profile_section.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/seg2d.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The tangent grows without bound near a quarter turn, so both extension functions make this test
// before they call std::tan.
bool near_quarter_turn(double angle) { return std::fabs(std::fabs(angle) - kPi / 2) <= geo_angle_tolerance; }

// The callers here start both sizes at 0, so a profile for which nothing is written counts as
// having no width and its ends grow by nothing.
void profile_sizes(const ObjId* profile, double* w1, double* w2) {
  const OID id = oid_of(*profile);
  DbBridgeGetProfileSizes(&id, nullptr, w1, w2);
}

double cross2(const D_POINT& a, const D_POINT& b) { return a.x * b.y - a.y * b.x; }

// The crossing of the lines a0-a1 and b0-b1 with its parameters along each;
// 0 for degenerate lines and lines whose angle's sine is within sin_tol.
int line_crossing(const D_POINT& a0, const D_POINT& a1, const D_POINT& b0, const D_POINT& b1, D_POINT* x,
                  double* t, double* u, double sin_tol = geo_angle_tolerance) {
  // Solves a0 + t*da = b0 + u*db with cross products. For a from (0,0) to (10,0) and b from (4,-2)
  // to (4,2), den is 40, t is 16/40 = 0.4 and u is 20/40 = 0.5, which gives the point (4,0). The
  // lines are endless: t or u outside 0 to 1 means the crossing lies beyond that segment, and
  // callers rely on this.
  const D_POINT da{a1.x - a0.x, a1.y - a0.y, 0}, db{b1.x - b0.x, b1.y - b0.y, 0};
  const double den = cross2(da, db);
  const double la = std::hypot(da.x, da.y), lb = std::hypot(db.x, db.y);
  // Dividing den by both lengths gives the sine of the angle between the lines, so the test does
  // not depend on how long the segments are. It also keeps den from being 0 in the divisions
  // below, even when sin_tol is 0.
  if (la <= geo_tolerance || lb <= geo_tolerance || std::fabs(den) <= sin_tol * la * lb) return 0;
  const D_POINT w{b0.x - a0.x, b0.y - a0.y, 0};
  const double tt = cross2(w, db) / den, uu = cross2(w, da) / den;
  if (x) *x = {a0.x + tt * da.x, a0.y + tt * da.y, 0};
  if (t) *t = tt;
  if (u) *u = uu;
  return 1;
}

}  // namespace

int EndExtensionBySizes(double angle, double w1, double w2, int at_start, double* length) {
  if (near_quarter_turn(angle)) return 0;
  const double tol = geo_tolerance;
  // The sign of the angle tells which side of the section sticks out, and the choice is reversed
  // between the two ends. With w1 20, w2 30 and an angle of +45 degrees, the start grows by 20 and
  // the finish by 30. A square end may take either size, since its tangent is 0.
  const double w = at_start ? (angle > -tol ? w1 : w2) : (angle < -tol ? w1 : w2);
  *length = std::tan(std::fabs(angle)) * w;
  return 1;
}

int MitreExtensionBySizes(double turn, double w1, double w2, int at_start, double* length, double* half) {
  // The two ends of a joint get half the turn with opposite signs. As the side test is reversed
  // between the ends too, both pick the same size: a turn of +90 degrees gives +45 at the start
  // and -45 at the finish, and each grows by w1. A turn of -90 degrees makes both grow by w2.
  const double h = at_start ? turn / 2 : -turn / 2;
  if (near_quarter_turn(h)) return 0;
  const double tol = geo_tolerance;
  const bool inner = at_start ? h > -tol : h < -tol;
  *length = std::tan(std::fabs(turn / 2)) * (inner ? w1 : w2);
  if (half) *half = h;
  return 1;
}

int EndCutExtension(double angle, const ObjId* profile, int at_start, double* length) {
  double w1 = 0, w2 = 0;
  profile_sizes(profile, &w1, &w2);
  return EndExtensionBySizes(angle, w1, w2, at_start, length);
}

int MitreExtension(double turn, const ObjId* profile, int at_start, double* length, double* half) {
  double w1 = 0, w2 = 0;
  profile_sizes(profile, &w1, &w2);
  return MitreExtensionBySizes(turn, w1, w2, at_start, length, half);
}

int BalusterMitreExtension(double angle, const double* rail_dims, int at_start, double* length, double* half) {
  // Only the outer side reaches beyond the axis: the w1 side grows nothing.
  return MitreExtensionBySizes(angle, 0, rail_dims[0], at_start, length, half);
}

void ProfileEndExtensions(const ElemProfileBlock* b, double* start_extra, double* finish_extra) {
  double w1 = 0, w2 = 0;
  profile_sizes(&b->profile, &w1, &w2);
  *start_extra = *finish_extra = 0;
  // Only an end whose mitre is exactly 1 is measured. A refused angle counts as no extension, so
  // the caller gets a usable number for both ends in each case.
  if (b->start.mitre == 1 && !EndExtensionBySizes(b->start.angle, w1, w2, 1, start_extra)) *start_extra = 0;
  if (b->finish.mitre == 1 && !EndExtensionBySizes(b->finish.angle, w1, w2, 0, finish_extra)) *finish_extra = 0;
}

namespace {

// The bent element's path lengthened to the stock length on both legs,
// moved to start where its own path starts: its pieces.
int bent_axis(const ElemDesc* d, std::vector<CNT_PRIM>* pieces) {
  double stock = 0;
  if (!LongDescMaxLength(d, &stock) || stock <= 0) stock = 6000;
  const D_POINT origin{0, 0, 0};
  // arc holds the size across, the size down and the radius, whose sign tells which leg comes
  // first. The long path replaces both sizes by the stock length but keeps the radius, so the
  // corner has the same shape and direction.
  const double* a = d->profile.arc;
  CONTOUR own{}, long_path{};
  if (!BentPathBuild(&origin, a[0], a[1], a[2], &own)) return 0;
  const D_POINT own_start{own.points[0].x, own.points[0].y, 0};
  cnt_free_points(&own);
  if (!BentPathBuild(&origin, stock, stock, a[2], &long_path)) return 0;
  MAT4 move;
  mat4_identity(&move);
  const D_POINT shift{own_start.x - long_path.points[0].x, own_start.y - long_path.points[0].y, 0};
  mat4_translate(&move, &shift);
  std::int32_t cursor = 0;
  CNT_PRIM e{};
  while (cursor >= 0 && cnt_next_element0(&long_path, &e, &cursor)) {
    // The move is made on a copy, so the record that goes back to the iterator with its cursor
    // stays as the iterator filled it.
    CNT_PRIM piece = e;
    seg2d_transform(&piece, &move);
    pieces->push_back(piece);
  }
  cnt_free_points(&long_path);
  return !pieces->empty();
}

}  // namespace

int ElemOutline(const ElemDesc* d, const MAT4* placement, std::vector<CNT_PRIM>* left,
                std::vector<CNT_PRIM>* right, std::vector<CNT_PRIM>* axis, int* count) {
  if (d->kind != ELEM_PROFILE && d->kind != ELEM_BENT_PROFILE) return 0;
  double w1 = 0, w2 = 0;
  profile_sizes(&d->profile.profile, &w1, &w2);
  std::vector<CNT_PRIM> pieces;
  if (d->kind == ELEM_PROFILE) {
    CNT_PRIM a{};
    seg2d_set_line(&a, 0, 0, d->profile.length, 0);
    pieces.push_back(a);
  } else if (!bent_axis(d, &pieces)) {
    return 0;
  }
  // The results are gathered in local lists and handed over only after the last piece is done, so
  // a side that cannot be offset leaves the caller's lists untouched. Any of the four outputs may
  // be null, which is how ElemAxis asks for the axis alone.
  std::vector<CNT_PRIM> l, r, x;
  for (const CNT_PRIM& p : pieces) {
    CNT_PRIM pl{}, pr{}, px = p;
    // Positive offsets lie to the right of the direction of travel.
    if (!seg2d_offset_side(&p, -w1, 0, nullptr, &pl) || !seg2d_offset_side(&p, w2, 0, nullptr, &pr)) return 0;
    for (CNT_PRIM* e : {&pl, &pr, &px}) seg2d_transform(e, placement);
    l.push_back(pl), r.push_back(pr), x.push_back(px);
  }
  if (left) *left = std::move(l);
  if (right) *right = std::move(r);
  if (axis) *axis = std::move(x);
  if (count) *count = static_cast<int>(pieces.size());
  return 1;
}

int ElemAxis(const ElemDesc* d, const MAT4* placement, std::vector<CNT_PRIM>* axis, int* count) {
  return ElemOutline(d, placement, nullptr, nullptr, axis, count);
}

int ElemAxisEnds(const ElemDesc* d, D_POINT* start, D_POINT* end) {
  if (d->kind == ELEM_PROFILE) {
    *start = {0, 0, 0};
    *end = {d->profile.length, 0, 0};
    return 1;
  }
  if (d->kind != ELEM_BENT_PROFILE) return 0;
  const D_POINT origin{0, 0, 0};
  CONTOUR path{};
  const double* a = d->profile.arc;
  if (!BentPathBuild(&origin, a[0], a[1], a[2], &path)) return 0;
  // The point count is kept because the contour is freed before the result is decided. With fewer
  // than two points, start and end are not written.
  const int n = path.point_count;
  if (n >= 2) {
    *start = {path.points[0].x, path.points[0].y, 0};
    *end = {path.points[n - 1].x, path.points[n - 1].y, 0};
  }
  cnt_free_points(&path);
  return n >= 2;
}

int AxisEndsAtCorner(const D_POINT* b_start, D_POINT* crossing, const D_POINT* b_end, const D_POINT* a_start,
                     const D_POINT* a_end, int flags[2]) {
  // t is measured along A and u along B, with 0 at the start and 1 at the end. A crossing before
  // A's start (t < 0) makes A meet the corner with its start, one past its end (t > 1) with its
  // end. For parallel lines neither the crossing nor the flags are written.
  double t = 0, u = 0;
  if (!line_crossing(*a_start, *a_end, *b_start, *b_end, crossing, &t, &u)) return 0;
  if (t < 0) {
    flags[0] = 1;
    flags[1] = u < 0 ? 1 : 0;
  } else if (t > 1) {
    flags[0] = 0;
    flags[1] = u <= 1 ? 1 : 0;
  } else {
    // The crossing lies within A, so B's course decides. This reads A's axis as y = 0 and
    // therefore needs the points in A's frame. B from (5,1) to (5,9) leads away from the axis, so
    // A's end meets B's start; the same line run backwards leads towards it, and A's start meets
    // B's end.
    const double m = (b_end->y + b_start->y) / 2;
    const bool differs = (b_end->y < b_start->y) != (m < 0);
    flags[0] = differs ? 1 : 0;
    flags[1] = differs ? 0 : 1;
  }
  return 1;
}

namespace {

double stock_length(const ElemDesc* d) {
  double stock = 0;
  return LongDescMaxLength(d, &stock) && stock > 0 ? stock : 6000;
}

// The straight leg of a bent element's path at one end, in its frame: the
// point it is measured from (the start, or where the corner ends), its
// direction from the element's start towards its end, and where along it
// the straight part lies (from lo to hi).
struct BentLeg {
  D_POINT from, dir;
  double lo, hi;
};

// 0 when the radius leaves that leg no straight part.
int bent_leg(const double arc[3], int at_end, BentLeg* leg) {
  // With arc {1000, 800, 100} the start leg runs from (0,0) along +x for 900, and the end leg from
  // (1000,-100) down for 700. With radius -100 the start leg runs down for 700, and the end leg
  // from (100,-800) along +x for 900.
  const double w = arc[0], h = arc[1], r = arc[2], big = std::fabs(r);
  const bool across_first = r > 0;  // else the leg down comes first
  if (!at_end) {
    leg->from = {0, 0, 0};
    leg->dir = across_first ? D_POINT{1, 0, 0} : D_POINT{0, -1, 0};
    leg->lo = 0, leg->hi = (across_first ? w : h) - big;
  } else {
    leg->from = across_first ? D_POINT{w, -big, 0} : D_POINT{big, -h, 0};
    leg->dir = across_first ? D_POINT{0, -1, 0} : D_POINT{1, 0, 0};
    leg->lo = 0, leg->hi = (across_first ? h : w) - big;
  }
  // A leg used up exactly by the radius still counts, because the cut may lie on its extension
  // past the free end.
  return leg->hi >= -geo_tolerance;
}

// The bent element cut at one end to the line through p and q: the end's
// leg runs to where the cut meets it (lengthened past its free end by up to
// the stock length), plus the mitre's extension. A cut that meets only the
// corner, or no leg, is refused (0) and nothing changes.
int trim_bent(const D_POINT* p, ElemDesc* d, const D_POINT* q, int at_end, double* origin_shift,
              double* second_shift) {
  ElemProfileBlock& b = d->profile;
  BentLeg leg{};
  if (!bent_leg(b.arc, at_end, &leg)) return 0;
  // The second point lies one unit along the leg, so the crossing's t is a plain distance from
  // leg.from and can be compared with lo, hi and the stock length.
  const D_POINT ahead{leg.from.x + leg.dir.x, leg.from.y + leg.dir.y, 0};
  D_POINT x{};
  double t = 0;
  if (!line_crossing(leg.from, ahead, *q, *p, &x, &t, nullptr)) return 0;
  const double stock = stock_length(d), tol = geo_tolerance;
  // The straight part, lengthened past the free end (the start's before 0).
  if (at_end ? (t < leg.lo - tol || t > leg.hi + stock) : (t > leg.hi + tol || t < leg.lo - stock)) return 0;
  // The cut's angle in the leg's own frame (+y to its left, w1's side).
  const D_POINT along{p->x - q->x, p->y - q->y, 0};
  double g = std::atan2(leg.dir.x * along.y - leg.dir.y * along.x, leg.dir.x * along.x + leg.dir.y * along.y);
  while (g <= 0) g += kPi;
  while (g > kPi) g -= kPi;
  // Measured from the square cut: a cut crossing the leg at 90 degrees gives 0, one at 135 degrees
  // gives +45. A cut nearly parallel to the leg comes close to a quarter turn and is refused.
  const double m = g - kPi / 2;
  if (near_quarter_turn(m)) return 0;
  double w1 = 0, w2 = 0;
  profile_sizes(&b.profile, &w1, &w2);
  const bool mitred = std::fabs(m) > geo_angle_tolerance;
  double e = 0;
  if (mitred && !EndExtensionBySizes(m, w1, w2, at_end ? 0 : 1, &e)) return 0;
  // The extension always lengthens the leg: forwards along dir at the end, backwards at the start.
  // All refusals lie above this point, so the description is changed completely or not at all.
  const double k = at_end ? e : -e;
  const D_POINT cut{x.x + k * leg.dir.x, x.y + k * leg.dir.y, 0};
  const bool across_first = b.arc[2] > 0;
  ElemEnd& end = at_end ? b.finish : b.start;
  end.mitre = mitred ? 1 : 0;
  end.angle = mitred ? m : 0;
  // The leg that is cut decides which of the two sizes changes; the radius stays. A cut at the
  // start also moves the origin, since the path begins there: with a width of 1000 and the cut at
  // x = -50, the width becomes 1050 and origin_shift 50, which puts the origin 50 further back.
  if (across_first && at_end) {
    b.arc[1] = -cut.y;
  } else if (across_first) {
    b.arc[0] -= cut.x;
    *origin_shift = -cut.x;
  } else if (at_end) {
    b.arc[0] = cut.x;
  } else {
    b.arc[1] += cut.y;
    *second_shift = -cut.y;
  }
  return 1;
}

}  // namespace

int TrimElemToLine(const D_POINT* p, ElemDesc* d, const D_POINT* q, int at_end, double* origin_shift,
                   double* second_shift, double* rotation) {
  *origin_shift = 0;
  if (second_shift) *second_shift = 0;
  if (rotation) *rotation = 0;
  if (d->kind == ELEM_BENT_PROFILE) {
    double second = 0;
    const int done = trim_bent(p, d, q, at_end, origin_shift, &second);
    if (second_shift) *second_shift = second;
    return done;
  }
  if (d->kind != ELEM_PROFILE) return 0;
  // Two coinciding points p and q give no direction, so they count as a line that misses the axis:
  // the result is 1 and the element stays unchanged.
  D_POINT cross{};
  double t = 0;
  // Only a line truly along the axis misses it; one within the angle
  // tolerance of it crosses far away and is refused below.
  if (!line_crossing({0, 0, 0}, {1, 0, 0}, *q, *p, &cross, &t, nullptr, 0)) return 1;
  // The crossing angle folded into (0, pi]: a line and its reverse cut alike,
  // and the sign of the mitre picks the side (w1 on +y) the cut reaches last.
  double g = std::atan2(p->y - q->y, p->x - q->x);
  while (g <= 0) g += kPi;
  while (g > kPi) g -= kPi;
  // As for a bent leg, 0 is a square cut. The direction (1,-1) gives -45 degrees, folded to 135,
  // so m is +45; the reversed direction (-1,1) gives the same.
  const double m = g - kPi / 2;
  if (near_quarter_turn(m)) return 0;
  ElemProfileBlock& b = d->profile;
  double w1 = 0, w2 = 0;
  profile_sizes(&b.profile, &w1, &w2);
  const bool mitred = std::fabs(m) > geo_angle_tolerance;
  double e = 0;
  if (mitred && !EndExtensionBySizes(m, w1, w2, at_end ? 0 : 1, &e)) return 0;
  if (at_end) {
    b.length = cross.x + e;
    b.finish.mitre = mitred ? 1 : 0;
    b.finish.angle = mitred ? m : 0;
  } else {
    // Example: a length of 1000 cut square at x = 200 becomes 800 with origin_shift -200, so the
    // origin moves 200 forwards. With a mitre that extends the end by 20, the length is 820 and
    // the shift -180.
    b.length = b.length - cross.x + e;
    *origin_shift = -cross.x + e;
    b.start.mitre = mitred ? 1 : 0;
    b.start.angle = mitred ? m : 0;
  }
  return 1;
}

namespace {

// B's axis ends carried into A's frame.
int b_in_a_frame(const ElemDesc* b, const MAT4* a_place, const MAT4* b_place, D_POINT* bs, D_POINT* be) {
  // The points go from B's frame to the world and from there into A's. The outputs are written
  // only once A's placement has been inverted.
  D_POINT s{}, e{}, ws{}, we{};
  if (!ElemAxisEnds(b, &s, &e)) return 0;
  MAT4 to_a{};
  if (!mat4_invert(a_place, &to_a)) return 0;
  mat4_xform_point(b_place, &s, &ws);
  mat4_xform_point(b_place, &e, &we);
  mat4_xform_point(&to_a, &ws, bs);
  mat4_xform_point(&to_a, &we, be);
  return 1;
}

void join_collinear(ElemDesc* a, ElemDesc* b, const D_POINT& bs, const D_POINT& be, double stock,
                    double* a_shift) {
  // Both points are in A's frame and B runs the same way as A. When the whole run fits the stock
  // length, A takes it over and B is left with length 0. With A 1000 long and B from -600 to -100,
  // A becomes 1600 with a shift of 600. When it does not fit, B keeps its length and A grows at
  // most by the gap between them or is held to the stock length.
  const double la = a->profile.length;
  const D_POINT as{0, 0, 0}, ae{la, 0, 0};
  const double d1 = vec3_distance(&ae, &bs), d2 = vec3_distance(&as, &be);
  double& len = a->profile.length;
  if (d2 <= d1) {  // B lies before A
    if (la - bs.x <= stock) {
      len = la - bs.x, b->profile.length = 0, *a_shift = -bs.x;
    } else if (stock <= la - be.x) {
      len = stock, *a_shift = -be.x;
    } else {
      len = la - be.x, *a_shift = -be.x;
    }
  } else if (be.x <= stock) {
    len = be.x, b->profile.length = 0;
  } else {
    len = stock <= bs.x ? stock : bs.x;
  }
}

}  // namespace

int JoinStraightElemsSized(ElemDesc* a, ElemDesc* b, const MAT4* a_place, const MAT4* b_place,
                           const JoinSizes& z, double* a_shift, double* b_shift, int option) {
  *a_shift = *b_shift = 0;
  if (a->kind != ELEM_PROFILE || b->kind != ELEM_PROFILE) return 0;
  D_POINT bs{}, be{};
  if (!b_in_a_frame(b, a_place, b_place, &bs, &be)) return 0;
  // The heights are compared at B's start only, in A's frame.
  if (std::fabs(bs.z) > z.height) return 0;
  // The y difference is negated, so a positive h means that B turns towards -y, to the right of A.
  // Close to a half turn B runs against A and is refused; close to 0 no corner can be computed, so
  // that case goes to join_collinear.
  const double h = std::atan2(-(be.y - bs.y), be.x - bs.x);
  if (std::fabs(h) > kPi - geo_angle_tolerance) return 0;
  if (std::fabs(h) < geo_angle_tolerance) {
    join_collinear(a, b, bs, be, z.stock, a_shift);
    return 1;
  }
  const double la = a->profile.length;
  const D_POINT as{0, 0, 0}, ae{la, 0, 0};
  D_POINT x{};
  int f[2] = {0, 0};
  if (!AxisEndsAtCorner(&bs, &x, &be, &as, &ae, f)) return 0;
  // The heights are dropped after the test above, so the distances to the crossing are measured in
  // plan and not along a slope.
  bs.z = be.z = x.z = 0;
  const bool butt = a->sub_kind == 5 && option == JOIN_OPTION_BUTT;
  // A butt uses the size of the turn without its sign, so its extension always comes from w1. For
  // a mitre the sign is turned round when A meets the corner with its start, because the outer
  // side is then the other one.
  const double turn = butt ? std::fabs(h) : (f[0] ? -h : h);
  double e1 = 0, a1 = 0, e2 = 0, a2 = 0;
  if (!MitreExtensionBySizes(turn, z.w1, z.w2, 1, &e1, &a1) ||
      !MitreExtensionBySizes(turn, z.w1, z.w2, 0, &e2, &a2))
    return 0;
  ElemProfileBlock& pa = a->profile;
  ElemProfileBlock& pb = b->profile;
  // A's end meets B's start, so B's far end must stay and its origin moves by the change in
  // length. With A 1000 long, B from (1200,100) to (1200,900) and w2 = 30, the turn is -90 degrees
  // and both ends grow by 30: A becomes 1230, B 900 + 30 = 930, and b_shift is 130.
  if (f[0] == 0) {
    const double old_b = pb.length;
    const double to_x = vec3_distance(&be, &x);
    if (butt) {
      pa.length = h >= 0 ? x.x + e2 : x.x;
      pb.length = h >= 0 ? to_x : to_x - e1;
      pa.finish.mitre = 0, pa.finish.angle = 0, pb.start.mitre = 0, pb.start.angle = 0;
    } else {
      pa.finish.mitre = 1, pa.length = x.x + e2, pa.finish.angle = a2;
      pb.start.mitre = 1, pb.length = to_x + e2, pb.start.angle = a1;
    }
    *b_shift = pb.length - old_b;
    return 1;
  }
  // Here A's start meets B's end. A's far end and B's origin stay in place, so only a_shift is
  // set.
  const double to_x = vec3_distance(&bs, &x);
  if (butt) {
    pa.length = h <= 0 ? la - x.x + e1 : la - x.x;
    *a_shift = h <= 0 ? e1 - x.x : -x.x;
    pb.length = h > 0 ? to_x - e2 : to_x;
    pa.start.mitre = 0, pa.start.angle = 0, pb.finish.mitre = 0, pb.finish.angle = 0;
  } else {
    pa.start.mitre = 1, pa.length = la - x.x + e1, *a_shift = e1 - x.x, pa.start.angle = a1;
    pb.finish.mitre = 1, pb.length = to_x + e2, pb.finish.angle = a2;
  }
  return 1;
}

namespace {

// The element's axis in its frame with its free ends lengthened by the
// stock length: a straight profile both ways, a bent one along its end legs
// (its corner stays where it is).
int joint_axis(const ElemDesc* d, std::vector<CNT_PRIM>* pieces) {
  const double stock = stock_length(d);
  if (d->kind == ELEM_PROFILE) {
    CNT_PRIM a{};
    // Both ends are drawn out so that elements which do not touch yet still give crossings of
    // their sides.
    pieces->push_back(*seg2d_set_line(&a, -stock, 0, d->profile.length + stock, 0));
    return 1;
  }
  if (d->kind != ELEM_BENT_PROFILE) return 0;
  const D_POINT origin{0, 0, 0};
  const double* a = d->profile.arc;
  CONTOUR path{};
  if (!BentPathBuild(&origin, a[0], a[1], a[2], &path)) return 0;
  std::int32_t cursor = 0;
  CNT_PRIM e{};
  while (cursor >= 0 && cnt_next_element0(&path, &e, &cursor)) pieces->push_back(e);
  cnt_free_points(&path);
  if (pieces->empty()) return 0;
  // Only a straight end piece can be lengthened; where the radius leaves no straight leg, the path
  // ends in its arc and stays as it is.
  if (pieces->front().kind == CNTP_LINE) seg2d_extend_end(&pieces->front(), 0, stock);
  if (pieces->back().kind == CNTP_LINE) seg2d_extend_end(&pieces->back(), 1, stock);
  return 1;
}

// Its two sides (w1 to the left of the axis, w2 to the right) in the world.
int joint_sides(const ElemDesc* d, const MAT4* place, std::vector<CNT_PRIM>* left, std::vector<CNT_PRIM>* right) {
  std::vector<CNT_PRIM> pieces;
  if (!joint_axis(d, &pieces)) return 0;
  double w1 = 0, w2 = 0;
  profile_sizes(&d->profile.profile, &w1, &w2);
  for (const CNT_PRIM& p : pieces) {
    CNT_PRIM pl{}, pr{};
    if (!seg2d_offset_side(&p, -w1, 0, nullptr, &pl) || !seg2d_offset_side(&p, w2, 0, nullptr, &pr)) return 0;
    seg2d_transform(&pl, place);
    seg2d_transform(&pr, place);
    left->push_back(pl), right->push_back(pr);
  }
  return 1;
}

// The distinct crossings of a's sides with b's, at most two; the two of one
// pair of pieces in their order along a's piece.
std::vector<D_POINT> side_crossings(const std::vector<CNT_PRIM>& a, const std::vector<CNT_PRIM>& b) {
  std::vector<D_POINT> out;
  for (const CNT_PRIM& pa : a)
    for (const CNT_PRIM& pb : b) {
      D_POINT hits[2] = {};
      std::int16_t count = 0;
      cntprim_intersect(&pa, 1, &pb, 1, hits, &count);
      if (count == 2 && seg2d_param_of_point(&pa, &hits[1]) < seg2d_param_of_point(&pa, &hits[0]))
        std::swap(hits[0], hits[1]);
      for (int i = 0; i < count && out.size() < 2; ++i) {
        const D_POINT h{hits[i].x, hits[i].y, 0};
        bool known = false;
        // A crossing that lies where two pieces of a side meet is found once for each piece.
        // Dropping points within the tolerance keeps it from passing for a second crossing.
        for (const D_POINT& o : out) known = known || pt2_equal_tol(&o, &h, geo_tolerance);
        if (!known) out.push_back(h);
      }
    }
  return out;
}

D_POINT to_frame(const MAT4* place, const D_POINT& world) {
  MAT4 back{};
  D_POINT out{};
  // A placement that cannot be inverted gives the frame's origin.
  if (mat4_invert(place, &back)) mat4_xform_point(&back, &world, &out);
  out.z = 0;
  return out;
}

}  // namespace

int JoinBentElems(ElemDesc* a, ElemDesc* b, const MAT4* a_place, const MAT4* b_place, ElemMove* a_move,
                  ElemMove* b_move) {
  *a_move = ElemMove{}, *b_move = ElemMove{};
  std::vector<CNT_PRIM> al, ar, bl, br;
  if (!joint_sides(a, a_place, &al, &ar) || !joint_sides(b, b_place, &bl, &br)) return 0;
  const std::vector<D_POINT> left = side_crossings(al, bl), right = side_crossings(ar, br);
  if (left.empty() || left.size() != right.size()) return 0;
  std::size_t k = 0;
  if (left.size() == 2) {
    const D_POINT first = to_frame(a_place, left[0]), second = to_frame(a_place, left[1]);
    const double tol = geo_tolerance;
    // The comparison gives 0 or 1, the index of the pair. A bent path leaves its start along +x or
    // down, so a smaller x or a larger y is nearer to the start. The index found from the left
    // sides is used for the right ones too, so both lists must be in the same order.
    k = a->kind == ELEM_PROFILE ? second.x > first.x + tol : first.x > second.x + tol || second.y > first.y + tol;
  }
  // A is cut before it is known whether B can be, so both blocks are kept and put back when either
  // cut is refused.
  const ElemProfileBlock a_was = a->profile, b_was = b->profile;
  const D_POINT la = to_frame(a_place, left[k]), ra = to_frame(a_place, right[k]);
  const D_POINT lb = to_frame(b_place, left[k]), rb = to_frame(b_place, right[k]);
  if (TrimElemToLine(&la, a, &ra, 0, &a_move->shift, &a_move->second_shift, &a_move->rotation) &&
      TrimElemToLine(&lb, b, &rb, 1, &b_move->shift, &b_move->second_shift, &b_move->rotation))
    return 1;
  a->profile = a_was, b->profile = b_was;
  *a_move = ElemMove{}, *b_move = ElemMove{};
  return 0;
}

int JoinStraightElems(ElemDesc* a, ElemDesc* b, const MAT4* a_place, const MAT4* b_place, double* a_shift,
                      double* b_shift, int option) {
  *a_shift = *b_shift = 0;
  if ((a->kind == ELEM_BENT_PROFILE || b->kind == ELEM_BENT_PROFILE) &&
      (a->kind == ELEM_PROFILE || a->kind == ELEM_BENT_PROFILE) &&
      (b->kind == ELEM_PROFILE || b->kind == ELEM_BENT_PROFILE)) {
    // am.second_shift and bm.second_shift are dropped here, so a caller that needs a bent
    // element's movement along y has to call JoinBentElems itself.
    ElemMove am, bm;
    if (!JoinBentElems(a, b, a_place, b_place, &am, &bm)) return 0;
    *a_shift = am.shift, *b_shift = bm.shift;
    return 1;
  }
  if (a->kind != ELEM_PROFILE || b->kind != ELEM_PROFILE) return 0;
  JoinSizes z;
  // The sizes are A's alone: B's end is mitred with the same w1 and w2, without looking up B's own
  // profile.
  profile_sizes(&a->profile.profile, &z.w1, &z.w2);
  double first = 0;
  LongDescResolveCatalogue(a, &first, &z.height);
  double stock = 0;
  if (LongDescMaxLength(a, &stock) && stock > 0) z.stock = stock;
  return JoinStraightElemsSized(a, b, a_place, b_place, z, a_shift, b_shift, option);
}
