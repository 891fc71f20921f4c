/*
 * Makes bodies by turning a profile about the z axis, with circular or elliptic sections: cones
 * and frustums, ellipsoids, sphere zones and tori. A maker first builds a degree 2 rational
 * profile in the xz plane and a ratio of the x half axis to the y half axis. The profile then
 * becomes a builder net, a ring of seven points for each profile point, placed by
 * surf_state.construction_frame. The net gives the definition first and then a sampled grid, and
 * the body is made from those two. A separate routine draws the outline of a sphere zone as a Path
 * object.
 */
#include "geom/surface/surf_revolve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"

namespace {

// A profile control point in plain coordinates with its weight beside it; hpoint_from_point joins
// the two when a record or net is filled.
struct sv_Point {
  D_POINT p;
  double w;
};

// A degree 2 rational profile through the control points over the knots,
// parameters by averaging (Greville).
int sv_profile(const std::vector<sv_Point>& pts, const std::vector<double>& knots, const std::vector<double>& params,
               SPLINE* out) {
  const int n = static_cast<int>(pts.size());
  if (!spline_init(2, SPL_RATIONAL, out, n < 35 ? 35 : n)) return 0;
  for (int i = 0; i < n; ++i) {
    hpoint_from_point(&out->ctrl[i], &pts[static_cast<std::size_t>(i)].p, pts[static_cast<std::size_t>(i)].w);
    // Without given parameters each point gets the mean of the two knots after its own: knots 0 0
    // 0 0.5 0.5 1 1 1 give 0, 0.25, 0.5, 0.75, 1. Degree 2 needs three more knots than points.
    out->params[i] = params.empty() ? (knots[static_cast<std::size_t>(i) + 1] + knots[static_cast<std::size_t>(i) + 2]) / 2
                                    : params[static_cast<std::size_t>(i)];
  }
  for (std::size_t k = 0; k < knots.size(); ++k) out->knots[k] = knots[k];
  out->ctrl_count = static_cast<std::int16_t>(n);
  out->knot_count = static_cast<std::int16_t>(knots.size());
  return 1;
}

// Pieces of a rational quadratic chain (three points each, the first of each
// after the first shared with the one before) on knots k/K, each doubled.
int sv_chain(const std::vector<std::array<sv_Point, 3>>& pieces, SPLINE* out) {
  std::vector<sv_Point> pts;
  std::vector<double> knots = {0, 0, 0};
  const int count = static_cast<int>(pieces.size());
  for (int k = 0; k < count; ++k) {
    // Only the first piece adds its start point, so K pieces give 2K + 1 points and 2K + 4 knots.
    // Pieces must run end to end, since the start of a later one is dropped.
    if (k == 0) pts.push_back(pieces[0][0]);
    pts.push_back(pieces[static_cast<std::size_t>(k)][1]);
    pts.push_back(pieces[static_cast<std::size_t>(k)][2]);
    if (k + 1 < count) {
      // The doubled knot makes the curve pass through the shared point, so a corner between a line
      // and an arc stays sharp.
      knots.push_back(static_cast<double>(k + 1) / count);
      knots.push_back(static_cast<double>(k + 1) / count);
    }
  }
  knots.insert(knots.end(), {1, 1, 1});
  return sv_profile(pts, knots, {}, out);
}

// A straight piece as a quadratic, with the middle control point halfway and all weights 1, so
// that it can be chained with arcs.
std::array<sv_Point, 3> sv_line(const D_POINT& a, const D_POINT& b) {
  return {sv_Point{a, 1}, sv_Point{{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, 1}, sv_Point{b, 1}};
}

// Arc pieces of at most a quarter turn in the xz plane about the origin,
// angle measured from +x towards +z.
void sv_arc(double radius, double from, double to, std::vector<std::array<sv_Point, 3>>* pieces) {
  // The 1e-9 keeps rounding from adding a piece: a full turn stays at 4 when the quotient lands
  // just above it. Pieces this short also keep cos(half) well away from zero for the division
  // below.
  const int k = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / (GEO_PI / 2) - 1e-9)));
  for (int i = 0; i < k; ++i) {
    const double a = from + (to - from) * i / k, b = from + (to - from) * (i + 1) / k;
    // The middle control point lies where the end tangents meet and weighs cos(half): for a
    // quarter turn of radius 1 it is 1.414 out with weight 0.707.
    const double half = (b - a) / 2, m = (a + b) / 2, far = radius / std::cos(half);
    pieces->push_back({sv_Point{{radius * std::cos(a), 0, radius * std::sin(a)}, 1},
                       sv_Point{{far * std::cos(m), 0, far * std::sin(m)}, std::cos(half)},
                       sv_Point{{radius * std::cos(b), 0, radius * std::sin(b)}, 1}});
  }
}

}  // namespace

int surf_builder_uniform_params(SURF_BUILDER* b, int make_knots) {
  if (!(b->flags & SURF_NET)) return 1;
  const auto one = [&](int n, int degree, double* params, double* knots, std::int16_t* knot_count) {
    const int p = std::min(degree, std::max(1, n - 1));
    // Spaced evenly by index, whatever the distances between the points: five points get 0, 0.25,
    // 0.5, 0.75, 1, and a single point gets 0.
    for (int i = 0; i < n; ++i) params[i] = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
    if (make_knots && n > 1) {
      knots_by_averaging(n - 1, p, params, knots);
      *knot_count = static_cast<std::int16_t>(n + degree + 1);
    }
  };
  one(b->nu, b->du, b->u_params, b->u_knots, &b->u_knot_count);
  one(b->nv, b->dv, b->v_params, b->v_knots, &b->v_knot_count);
  return 1;
}

int surf_builder_refresh(SURF_BUILDER* b) { return (b->flags & SURF_NET) ? surf_builder_fill_grid(b) : 1; }

// The profile supplies v and the ring supplies u. The builder must already carry SURF_NET, or the
// refresh at the end fills no grid. The profile is only read here, and a failed append leaves the
// builder partly filled.
int surf_revolve_profile(const SPLINE* profile, SURF_BUILDER* b, double ratio) {
  const int n = profile->ctrl_count;
  if (n < 1 || n > SURF_PARAMS_MAX || ratio == 0 || !std::isfinite(ratio)) return 0;
  for (int j = 0; j < n; ++j) b->v_params[j] = profile->params[j];
  for (int k = 0; k < profile->knot_count; ++k) b->v_knots[k] = profile->knots[k];
  b->v_knot_count = profile->knot_count;
  // These are the averages of neighbouring knots below, such as (0 + 0.25) / 2 = 0.125 and (0.25 +
  // 0.5) / 2 = 0.375.
  static const double kParams[7] = {0, 0.125, 0.375, 0.5, 0.625, 0.875, 1};
  static const double kKnots[10] = {0, 0, 0, 0.25, 0.5, 0.5, 0.75, 1, 1, 1};
  for (int i = 0; i < 7; ++i) b->u_params[i] = kParams[i];
  for (int i = 0; i < 10; ++i) b->u_knots[i] = kKnots[i];
  b->u_knot_count = 10;
  barr_truncate(&b->ctrl, 0);
  for (int j = 0; j < n; ++j) {
    D_POINT p;
    double w = 1;
    hpoint_to_point(&profile->ctrl[j], &p, &w);
    // Only the distance from the axis counts, so the sign of x is lost. With r = 4 and ratio 2 the
    // ring is an ellipse reaching 4 in x and 2 in y.
    const double r = std::hypot(p.x, p.y), z = p.z, y = r / ratio;
    // Two half ellipses joined at (-r, 0), the last point repeating the first to close the ring.
    // At u = 0.25 the two half-weight corners average to (0, y), the top of the ellipse.
    const sv_Point ring[7] = {{{r, 0, z}, w},          {{r, y, z}, w / 2},  {{-r, y, z}, w / 2}, {{-r, 0, z}, w},
                              {{-r, -y, z}, w / 2},    {{r, -y, z}, w / 2}, {{r, 0, z}, w}};
    for (const sv_Point& q : ring) {
      D_POINT placed;
      mat4_xform_point(&surf_state.construction_frame, &q.p, &placed);
      HPOINT h;
      hpoint_from_point(&h, &placed, q.w);
      if (!barr_append(&b->ctrl, &h)) return 0;
    }
  }
  b->nu = 7;
  b->nv = static_cast<std::int16_t>(n);
  return surf_builder_refresh(b);
}

// The outline runs from the axis along the bottom, up the side and back to the axis at height h. A
// radius within tolerance drops its flat end, so a frustum has 7 points and a pointed cone 5. One
// ratio serves the whole height, taken from the bottom unless b is within tolerance.
int surf_cone_profile(double a, double b, double c, double d, double h, SPLINE* out, double* ratio) {
  const double tol = geo_tolerance;
  std::vector<sv_Point> pts;
  if (a > tol)
    pts.insert(pts.end(), {sv_Point{{0, 0, 0}, 1}, sv_Point{{a / 2, 0, 0}, 1}, sv_Point{{a, 0, 0}, 1}});
  else
    pts.push_back(sv_Point{{0, 0, 0}, 1});
  pts.push_back(sv_Point{{a + (c - a) / 2, 0, h / 2}, 1});
  pts.push_back(sv_Point{{c, 0, h}, 1});
  if (c > tol) pts.insert(pts.end(), {sv_Point{{c / 2, 0, h}, 1}, sv_Point{{0, 0, h}, 1}});
  *ratio = b > tol ? a / b : d > tol ? c / d : 1;
  if (pts.size() == 7)
    return sv_profile(pts, {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1},
                      {0, 1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 1}, out);
  if (pts.size() == 5) return sv_profile(pts, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0.25, 0.5, 0.75, 1}, out);
  return 0;  // both radii zero: nothing to turn
}

// Half an ellipse from pole to pole in four points. At parameter 0.5 the two middle ones, both of
// weight 0.5, average to (a, 0, 0), the equator.
int surf_ellipsoid_profile(double a, double b, double c, SPLINE* out, double* ratio) {
  if (!(b > geo_tolerance)) return 0;
  *ratio = a / b;
  return sv_profile({{{0, 0, -c}, 1}, {{a, 0, -c}, 0.5}, {{a, 0, c}, 0.5}, {{0, 0, c}, 1}}, {0, 0, 0, 0.5, 1, 1, 1},
                    {0, 0.25, 0.75, 1}, out);
}

// s1 and s2 are the sines of the latitudes bounding the zone. The path goes from the axis along
// the lower disc, up the arc and back to the axis; a disc is left out where its bound is a pole.
ENT_HEADER* surf_zone_path(double radius, double s1, double s2) {
  const double tol = geo_angle_tolerance;
  const double r1 = radius * std::sqrt(std::max(0.0, 1 - s1 * s1)), z1 = radius * s1;
  const double r2 = radius * std::sqrt(std::max(0.0, 1 - s2 * s2)), z2 = radius * s2;
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) return nullptr;
  auto* pd = ent_data_as<PATH_DATA>(path);
  mat4_identity(&pd->placement);
  lst_init(&pd->members);
  const auto add = [&](ENT_HEADER* e) {
    lst_append_in_slot(0, &pd->members, e);
    e->owner = path;
  };
  if (s1 > tol - 1) {
    ENT_HEADER* l = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(l) = LINE_DATA{{0, 0, z1}, {r1, 0, z1}};
    add(l);
  }
  ENT_HEADER* arc = obj_alloc(OT_ARC);
  auto* a = ent_data_as<ARC_DATA>(arc);
  a->radius = radius;
  a->centre = {0, 0, 0};
  a->start = {r1, 0, z1};
  a->end = {r2, 0, z2};
  // From pole to pole the ends are opposite, so their cross product vanishes and the normal must
  // be given. It matches the other branch, where s1 < s2 also yields -y; equal bounds give no
  // normal and fail.
  if (s1 <= tol - 1 && s2 >= 1 - tol) {
    a->normal = {0, -1, 0};
  } else {
    D_POINT n;
    vec3_cross(&a->start, &a->end, &n);
    if (!vec3_normalize(&n)) {
      obj_destroy(arc, nullptr);
      obj_destroy(path, nullptr);
      return nullptr;
    }
    a->normal = n;
  }
  a->sweep = std::asin(std::max(-1.0, std::min(1.0, s2))) - std::asin(std::max(-1.0, std::min(1.0, s1)));
  add(arc);
  if (s2 < 1 - tol) {
    ENT_HEADER* l = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(l) = LINE_DATA{{r2, 0, z2}, {0, 0, z2}};
    add(l);
  }
  path->flags2 = static_cast<std::uint16_t>(path->flags2 | 0x1000);
  return path;
}

int surf_zone_profile(double radius, double s1, double s2, SPLINE* out, double* ratio) {
  // The negated comparisons also turn away NaN, and the range check keeps the square roots and
  // arcsines below defined.
  if (!(radius > geo_tolerance) || !(s1 >= -1) || !(s2 <= 1) || !(s1 < s2)) return 0;
  const double tol = geo_angle_tolerance;
  const double r1 = radius * std::sqrt(1 - s1 * s1), z1 = radius * s1;
  const double r2 = radius * std::sqrt(1 - s2 * s2), z2 = radius * s2;
  std::vector<std::array<sv_Point, 3>> pieces;
  if (s1 > tol - 1) pieces.push_back(sv_line({0, 0, z1}, {r1, 0, z1}));
  sv_arc(radius, std::asin(s1), std::asin(s2), &pieces);
  if (s2 < 1 - tol) pieces.push_back(sv_line({r2, 0, z2}, {0, 0, z2}));
  *ratio = 1;
  return sv_chain(pieces, out);
}

// The tube circle is moved out by radius along x. The ratio squeezes the whole section in y:
// radius 10, radius2 5 and r 1 reach 11 in x and 5.5 in y.
int surf_torus_profile(double radius, double radius2, double r, SPLINE* out, double* ratio) {
  if (!(r > geo_tolerance) || !(radius2 > geo_tolerance)) return 0;
  std::vector<std::array<sv_Point, 3>> pieces;
  sv_arc(r, 0, GEO_TWO_PI, &pieces);
  for (auto& piece : pieces)
    for (sv_Point& q : piece) q.p.x += radius;
  *ratio = radius / radius2;
  return sv_chain(pieces, out);
}

// Takes over the profile, freeing it on success and failure alike. On success the caller must free
// the builder; on failure it is already freed.
int surf_revolve_builder(SPLINE* profile, double ratio, int flags, SURF_BUILDER* b) {
  int ok = surf_builder_init(1 | SURF_NET, 2, 2, 0, b) && surf_revolve_profile(profile, b, ratio);
  spline_free(profile);
  if (!ok) {
    surf_builder_free(b);
    return 0;
  }
  b->flags = static_cast<std::uint16_t>(b->flags | flags);
  // 12 joins the bits 4 and 8 of SurfCollapsedEdge. The cone, ellipsoid and zone profiles start
  // and end on the axis, so their end rings shrink to points; a torus, closed both ways, has none.
  if ((flags & (SURF_CLOSED_FIRST | SURF_CLOSED_SECOND)) != (SURF_CLOSED_FIRST | SURF_CLOSED_SECOND)) b->flags2 = 12;
  return ok;
}

namespace {

// Consumes the profile and returns null if a step fails. The grid starts zeroed because it is
// freed even when its initialisation fails.
ENT_HEADER* sv_tail(SPLINE* profile, double ratio, int flags) {
  SURF_BUILDER b;
  if (!surf_revolve_builder(profile, ratio, flags, &b)) return nullptr;
  SURF_DEF def;
  ENT_HEADER* body = nullptr;
  if (surf_builder_to_definition(&b, &def)) {
    SURF_GRID grid{};
    if (surf_grid_init(&grid, 2) && surf_builder_sample(&b, &grid)) body = surf_body_from_grid(&def, &grid);
    surf_grid_free(&grid);
    surf_definition_free(&def);
  }
  surf_builder_free(&b);
  return body;
}

}  // namespace

ENT_HEADER* surf_make_cone(double a, double b, double c, double d, double h) {
  SPLINE p;
  double ratio = 1;
  if (!surf_cone_profile(a, b, c, d, h, &p, &ratio)) return nullptr;
  return sv_tail(&p, ratio, SURF_CLOSED_FIRST);
}

ENT_HEADER* surf_make_ellipsoid(double a, double b, double c) {
  SPLINE p;
  double ratio = 1;
  if (!surf_ellipsoid_profile(a, b, c, &p, &ratio)) return nullptr;
  return sv_tail(&p, ratio, SURF_CLOSED_FIRST);
}

ENT_HEADER* surf_make_sphere_zone(double radius, double s1, double s2) {
  SPLINE p;
  double ratio = 1;
  if (!surf_zone_profile(radius, s1, s2, &p, &ratio)) return nullptr;
  return sv_tail(&p, ratio, SURF_CLOSED_FIRST);
}

// The profile circle is itself closed, hence both closed flags. The last argument is ignored.
ENT_HEADER* surf_make_torus(double radius, double radius2, double r, double) {
  SPLINE p;
  double ratio = 1;
  if (!surf_torus_profile(radius, radius2, r, &p, &ratio)) return nullptr;
  return sv_tail(&p, ratio, SURF_CLOSED_FIRST | SURF_CLOSED_SECOND);
}
