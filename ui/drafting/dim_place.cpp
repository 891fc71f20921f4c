/*
 * Turns a cursor position into a finished dimension record while a dimension is being placed,
 * chained, dragged by a grip or given its text. The running command fills dim_work with the
 * record, styles, work points and two state words; dim_update picks the routine from the state and
 * the record's kind, and that routine writes the record and rebuilds it. New dimensions first get
 * a plane from dim_set_plane, which stores the frame in the record and its inverse in dim_work.
 * Chained, grip and text updates reuse that pair, so frame and inverse must belong together.
 * dim_preview draws the record as it stands, and dim_place_builder runs the same path without a
 * user.
 */
#include "ui/drafting/dim_place.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geom/curves/predicates.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "input/anchors.h"
#include "macro/input_aids.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/drafting.h"
#include "ui/prompts/dim_preview.h"
#include "ui/prompts/rubber_draw.h"

// Shared by the whole placing path. state[1] says which step is running and state[0] the variant
// or grip within it. The work points are in model coordinates for a new dimension but in plane
// coordinates for chained ones and grips.
DIM_WORK dim_work;

void dim_work_clear() { dim_work = DIM_WORK{}; }

namespace {

D_POINT place_flat(const D_POINT& p) { return {p.x, p.y, 0}; }
D_POINT place_add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT place_sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT place_times(const D_POINT& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
bool place_same(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, geo_tolerance) != 0; }

// The view's direction of sight in model coordinates; false without one.
bool place_view_direction(D_POINT* out) {
  // Two points are mapped and subtracted because the point transform also adds the view's
  // translation; the difference leaves the pure direction.
  const D_POINT o{0, 0, 0}, z{0, 0, 1};
  D_POINT a, b;
  view_view_to_world(&o, &a);
  view_view_to_world(&z, &b);
  *out = place_sub(b, a);
  return vec3_is_finite(out) && vec3_normalize(out);
}

// The view's x axis in model coordinates, of unit length; false without one.
bool place_view_horizontal(D_POINT* out) {
  const D_POINT o{0, 0, 0}, x{1, 0, 0};
  D_POINT a, b;
  view_view_to_world(&o, &a);
  view_view_to_world(&x, &b);
  *out = place_sub(b, a);
  return vec3_is_finite(out) && vec3_normalize(out);
}

// The record's defaults from the settings (the block every new dimension copies).
void place_take_defaults(DIM_REC* d) {
  // This replaces the whole block, flags and placement included, so callers set those afterwards,
  // or save them before and put them back.
  if (drafting_state.draft_settings) d->d = drafting_state.draft_settings->dim;
}

// The last step of every update: rebuilt with the command's styles.
DIM_REC* place_rebuilt(DIM_REC* d, std::int16_t* code) {
  // A dimension whose ends coincide is refused. The record has been written by then and is not
  // rolled back, so after a null result its contents must not be taken for a good dimension.
  // Without a font or a text template the build is skipped and the record is still returned.
  const D_POINT e0 = d->ends[0], e1 = d->ends[1];
  if (place_same(e0, e1)) return nullptr;
  if (dim_work.font && dim_work.text_template && !dim_build(d, dim_work.font, dim_work.text_template)) return nullptr;
  *code = DIM_CODE_NONE;
  return d;
}

// A chained dimension takes over the previous plane; the cursor in it.
bool place_chained_cursor(DIM_REC* d, const D_POINT* cursor, D_POINT* c) {
  // The record's frame and dim_work.inverse are used as a pair here; a record from another plane
  // than the stored inverse would put the cursor in the wrong place.
  const MAT4 frame = d->frame;
  return dim_cursor_to_plane(&frame, &dim_work.inverse, cursor, c) != 0;
}

// Continued from the previous dimension: the work points hold its D1, D2, E1, E2.
DIM_REC* place_update_continued(DIM_REC* d, const D_POINT* cursor, std::int16_t* code) {
  const D_POINT* p = dim_work.points;
  D_POINT c, foot;
  if (!place_chained_cursor(d, cursor, &c) || !pt2_project_on_line(&p[0], &p[1], &c, &foot)) return nullptr;
  // s is the cursor's place along the previous dimension line, 0 at D1 and 1 at D2. With a line
  // from x = 0 to x = 10, a foot at 15 gives 1.5 and the new dimension runs from 10 to 15; a foot
  // at -5 gives -0.5 and it runs from 0 to -5.
  const double s = seg2_param_of_point(&p[0], &p[1], &foot);
  if (s > -geo_angle_tolerance && s < 1 + geo_angle_tolerance) {
    *code = DIM_CODE_WITHIN_PREVIOUS;
    return nullptr;
  }
  place_take_defaults(d);
  const double z = p[0].z;
  // The span between 0 and 1 was refused above, so s >= 0 here means beyond D2, and D2 with its
  // object point becomes the start.
  const D_POINT d1 = s >= 0 ? p[1] : p[0], e1 = s >= 0 ? p[3] : p[2];
  d->ends[0] = D_POINT{d1.x, d1.y, z};
  d->objects[0] = D_POINT{e1.x, e1.y, z};
  d->ends[1] = D_POINT{foot.x, foot.y, z};
  d->objects[1] = D_POINT{c.x, c.y, z};
  // The shared extension line is drawn once, by the previous dimension.
  const bool flips = dim_text_needs_flip(d) != 0;
  d->d.flags = static_cast<std::uint16_t>(d->d.flags | (flips ? DIM_FLAG_NO_EXT2 : DIM_FLAG_NO_EXT1));
  if (d->d.flags & DIM_FLAG_AUTO_TEXT) d->d.placement = flips ? DIM_TEXT_BEFORE : DIM_TEXT_AFTER;
  return place_rebuilt(d, code);
}

// Stacked on the previous dimension, one spacing further out.
DIM_REC* place_update_baseline(DIM_REC* d, const D_POINT* cursor, std::int16_t* code) {
  const D_POINT* p = dim_work.points;
  double a, b, cc;
  if (!line2_from_points(&p[0], &p[1], &a, &b, &cc)) return nullptr;
  // The two object points must not lie on opposite sides of the dimension line, or there would be
  // no outer side to stack towards. A point on the line counts as 0 and passes.
  const int side1 = num_sign_tol(a * p[2].x + b * p[2].y + cc, geo_tolerance);
  const int side2 = num_sign_tol(a * p[3].x + b * p[3].y + cc, geo_tolerance);
  if (side1 * side2 < 0) return nullptr;
  D_POINT c, foot;
  if (!place_chained_cursor(d, cursor, &c) || !pt2_project_on_line(&p[0], &p[1], &c, &foot)) return nullptr;
  const double s = seg2_param_of_point(&p[0], &p[1], &foot);
  // A foot on D1 would give a dimension without length, and one on D2 would only repeat the
  // previous dimension.
  if (std::fabs(s) < geo_angle_tolerance || std::fabs(s - 1) < geo_angle_tolerance) return nullptr;
  // The start is D1, or D2 when the cursor lies before D1. With a previous line from 0 to 10, a
  // foot at 25 gives 0 to 25, and a foot at -5 gives 10 to -5, spanning the previous one. kept is
  // the object point of the other end, used below only to tell on which side the object lies.
  const D_POINT d1 = s >= 0 ? p[0] : p[1], e1 = s >= 0 ? p[2] : p[3], kept = s >= 0 ? p[3] : p[2];
  double na, nb, nc;
  if (!line2_from_points(&d1, &foot, &na, &nb, &nc)) return nullptr;
  const double spacing = draft_text_height() * dim_command_settings.spacing_factor;
  // The sign of v tells whether the object lies on the side the normal (na, nb) points to. A
  // dimension longer than the previous one moves away from the object, a shorter one towards it,
  // so that it fits between. With the previous line at y = 10, the object at y = 0 and a spacing
  // of 3, s = 1.5 gives y = 13 and s = 0.5 gives y = 7.
  const int v = num_sign_tol(na * kept.x + nb * kept.y + nc, geo_tolerance);
  double shift;
  if (s <= 0 || s >= 1)
    shift = v > 0 ? -spacing : spacing;
  else
    shift = v < 0 ? -spacing : spacing;
  const double z = p[0].z;
  // Unlike a continued dimension, a stacked one keeps the flags and placement its record came
  // with, so they are held across the defaults.
  const std::uint16_t flags = d->d.flags;
  const std::uint8_t placement = d->d.placement;
  place_take_defaults(d);
  d->d.flags = flags;
  d->d.placement = placement;
  d->ends[0] = D_POINT{d1.x + shift * na, d1.y + shift * nb, z};
  d->ends[1] = D_POINT{foot.x + shift * na, foot.y + shift * nb, z};
  d->objects[0] = D_POINT{e1.x, e1.y, z};
  d->objects[1] = D_POINT{c.x, c.y, z};
  return place_rebuilt(d, code);
}

// A new linear dimension from the two entered points and the cursor.
DIM_REC* place_update_new_linear(DIM_REC* d, const D_POINT* cursor, std::int16_t* code) {
  D_POINT normal;
  // In the 3D state the cursor itself fixes the plane together with the two points, so the plane
  // turns as the cursor moves. Otherwise the work plane gives the normal.
  if (dim_work.state[1] == DIM_STATE_NEW_3D) {
    double off;
    if (!plane_from_3_points(&dim_work.points[0], &dim_work.points[1], cursor, &normal, &off)) return nullptr;
  } else {
    inp_work_plane_normal(&normal);
  }
  D_POINT e[2], c;
  // From here on everything is in plane coordinates. The record's frame is already replaced even
  // if a later step fails.
  if (!dim_set_plane(d, &normal, e, 2, cursor, &c)) return nullptr;
  const D_POINT e1 = place_flat(e[0]), e2 = place_flat(e[1]);
  c = place_flat(c);
  D_POINT d1, d2;
  switch (dim_work.state[0]) {
    // Both ends take the cursor's x, so only the y difference is measured. For E1 (0,0), E2 (4,3)
    // and the cursor at (6,1) the ends are (6,0) and (6,3), length 3; the horizontal case gives
    // (0,1) and (4,1), length 4.
    case DIM_LINEAR_VERTICAL:
      d1 = {c.x, e1.y, 0};
      d2 = {c.x, e2.y, 0};
      break;
    case DIM_LINEAR_HORIZONTAL:
      d1 = {e1.x, c.y, 0};
      d2 = {e2.x, c.y, 0};
      break;
    // The cursor is D1 itself and D2 follows by the vector E1 to E2, so the true length is kept
    // while the extension lines may slant.
    case DIM_LINEAR_MOVED:
      d1 = c;
      d2 = place_add(c, place_sub(e2, e1));
      break;
    case DIM_LINEAR_FREE: {
      double a1, b1, c1;
      if (!line2_from_points(&e1, &c, &a1, &b1, &c1)) return nullptr;
      // Through E2 along E1→C, and through C square to it.
      const D_POINT along{-b1, a1, 0};
      // For E1 (0,0), E2 (4,3) and C (0,5) the extension lines run along y; the line through C
      // square to them meets the one through E2 at (4,5), so the length is 4, the distance between
      // the two extension lines.
      const D_POINT e2b = place_add(e2, along), cb{c.x + a1, c.y + b1, 0};
      double a2, b2, c2, a3, b3, c3;
      if (!line2_from_points(&e2, &e2b, &a2, &b2, &c2) || !line2_from_points(&c, &cb, &a3, &b3, &c3) ||
          !line2_intersect(a2, b2, c2, a3, b3, c3, &d2))
        return nullptr;
      d1 = c;
      d2.z = 0;
      break;
    }
    default: {  // parallel to E1E2 through the cursor
      double a, b, cc;
      if (!line2_from_points(&e1, &e2, &a, &b, &cc)) return nullptr;
      // The signed distance of the cursor from the line E1E2, which relies on (a, b) having unit
      // length. Both ends move by the same amount along that normal, so the extension lines stay
      // square and the length stays that of E1E2.
      const double off = a * c.x + b * c.y + cc;
      d1 = {e1.x + off * a, e1.y + off * b, 0};
      d2 = {e2.x + off * a, e2.y + off * b, 0};
      break;
    }
  }
  place_take_defaults(d);
  d->objects[0] = e1;
  d->objects[1] = e2;
  d->ends[0] = d1;
  d->ends[1] = d2;
  return place_rebuilt(d, code);
}

// A radius or diameter: from a picked circle (centre, normal, radius in
// P2.x) or from its centre and a point on it.
DIM_REC* place_update_radial(DIM_REC* d, const D_POINT* cursor, std::int16_t* code) {
  const D_POINT* p = dim_work.points;
  D_POINT normal;
  double radius;
  int count;
  // For a picked circle the second work point is a direction and the third holds a number, so
  // count is 1 and dim_set_plane maps just the centre as a point.
  if (dim_work.state[1] == DIM_STATE_CIRCLE_PICKED) {
    normal = p[1];
    radius = p[2].x;
    count = 1;
  } else {
    inp_work_plane_normal(&normal);
    radius = vec3_distance(&p[0], &p[1]);
    count = 2;
  }
  // Written as a negated comparison so that a NaN radius is refused as well as one that is too
  // small.
  if (!(radius >= geo_tolerance) || !std::isfinite(radius)) return nullptr;
  D_POINT pts[2], c;
  if (!dim_set_plane(d, &normal, pts, count, cursor, &c)) return nullptr;
  const D_POINT centre = place_flat(pts[0]);
  c = place_flat(c);
  const double dist = pt2_distance(&centre, &c);
  place_take_defaults(d);
  d->centre = centre;
  if (dist >= geo_tolerance && dim_work.state[0] == DIM_RADIAL_OUTSIDE) {
    // The measured diameter is square to the direction of the cursor and is then shifted so that
    // its line passes through the cursor. For a centre at (0,0), radius 2 and the cursor at (5,0),
    // the object points are (0,2) and (0,-2) and the ends (5,2) and (5,-2).
    const double t = std::atan2(c.y - centre.y, c.x - centre.x) + GEO_PI / 2;
    const D_POINT r{radius * std::cos(t), radius * std::sin(t), 0};
    const D_POINT e1 = place_add(centre, r), e2 = place_sub(centre, r), shift = place_sub(c, centre);
    d->objects[0] = e1;
    d->objects[1] = e2;
    d->ends[0] = place_add(e1, shift);
    d->ends[1] = place_add(e2, shift);
  } else {
    // A cursor on the centre has no direction, so the plane's x axis is taken instead of dividing
    // by zero.
    const D_POINT u = dist >= geo_tolerance ? place_times(place_sub(c, centre), 1 / dist) : D_POINT{1, 0, 0};
    const D_POINT d2 = place_add(centre, place_times(u, radius));
    // A radius runs from the centre to the circle, a diameter from the opposite side through the
    // centre. The ends coincide with the object points.
    const D_POINT d1 = d->kind == DIM_KIND_RADIAL ? centre : place_sub(centre, place_times(u, radius));
    d->ends[0] = d->objects[0] = d1;
    d->ends[1] = d->objects[1] = d2;
    d->d.flags = static_cast<std::uint16_t>(d->d.flags & ~(DIM_FLAG_NO_EXT1 | DIM_FLAG_NO_EXT2));
  }
  return place_rebuilt(d, code);
}


// The polar angle of v in [0, 2π).
double place_polar(const D_POINT& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0) a += GEO_TWO_PI;
  return a;
}

// The angle from the start angle to v's direction, measured the way the
// sweep turns, in [0, 2π).
double place_angle_from(double start, double sweep, const D_POINT& v) {
  // With a start of 350° and a positive sweep, a direction of 10° gives -340°, brought up to 20°.
  // With a start of 10° and a negative sweep, a direction of 350° gives the same 20°.
  double a = sweep >= 0 ? place_polar(v) - start : start - place_polar(v);
  while (a < 0) a += GEO_TWO_PI;
  while (a >= GEO_TWO_PI) a -= GEO_TWO_PI;
  return a;
}

D_POINT place_on_ray(const D_POINT& c, double angle, double r) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle), c.z};
}

// A new angle between the legs P0-P1 and P2-P3; the cursor picks the side
// of each leg's line and the radius.
DIM_REC* place_update_new_angular(DIM_REC* d, const D_POINT* cursor, std::int16_t* code) {
  D_POINT normal;
  if (dim_work.state[1] == DIM_STATE_NEW_3D) {
    const LINE_DATA s{dim_work.points[0], dim_work.points[1]}, t{dim_work.points[2], dim_work.points[3]};
    double off;
    // The plane is taken from the two legs, and the cursor has no part in it; a result other than
    // 1 means they give no usable plane.
    if (seg_pair_plane(&s, &t, &normal, &off) != 1) return nullptr;
  } else {
    inp_work_plane_normal(&normal);
  }
  D_POINT p[4], c;
  if (!dim_set_plane(d, &normal, p, 4, cursor, &c)) return nullptr;
  for (D_POINT& q : p) q = place_flat(q);
  c = place_flat(c);
  double a1, b1, c1, a2, b2, c2;
  D_POINT centre;
  // The centre is where the lines of the legs meet, so the legs need not touch; parallel legs have
  // no centre and are refused.
  if (!line2_from_points(&p[0], &p[1], &a1, &b1, &c1) || !line2_from_points(&p[2], &p[3], &a2, &b2, &c2) ||
      !line2_intersect(a1, b1, c1, a2, b2, c2, &centre))
    return nullptr;
  centre.z = 0;
  const double r = pt2_distance(&c, &centre);
  if (!(r >= geo_tolerance)) return nullptr;
  const D_POINT to_cursor = place_sub(c, centre);
  D_POINT ends[2], objects[2];
  for (int k = 0; k < 2; ++k) {
    // The leg's end farther from the centre gives the direction, because the nearer one may lie on
    // the centre and give none.
    const D_POINT& a = p[2 * k];
    const D_POINT& b = p[2 * k + 1];
    // The leg's direction from the centre, turned to the cursor's side.
    D_POINT u = place_sub(vec3_distance(&a, &centre) > vec3_distance(&b, &centre) ? a : b, centre);
    if (!vec3_normalize(&u)) return nullptr;
    // Each leg is turned by itself, which lets the cursor reach the other sectors of the crossing.
    // With legs along x and y and the cursor at (-1,1), the first direction becomes (-1,0) and the
    // second stays (0,1).
    if (vec3_dot(&u, &to_cursor) < 0) u = place_times(u, -1);
    ends[k] = place_add(centre, place_times(u, r));
    const D_POINT da = place_sub(a, centre), db = place_sub(b, centre);
    // The object point is the leg's end lying farther out in the chosen direction, which may be
    // the other end than the one that gave the direction.
    objects[k] = vec3_dot(&da, &u) >= vec3_dot(&db, &u) ? a : b;
  }
  place_take_defaults(d);
  d->centre = centre;
  d->ends[0] = ends[0];
  d->ends[1] = ends[1];
  d->objects[0] = objects[0];
  d->objects[1] = objects[1];
  d->arc_dir = static_cast<std::uint8_t>(dim_work.state[0] ? 1 : 0);
  return place_rebuilt(d, code);
}

// Chained from the previous angle (its D1, D2, E1, E2 and centre in the work
// points): continued from its end, or stacked on its start one spacing out.
DIM_REC* place_update_chained_angular(DIM_REC* d, const D_POINT* cursor, std::int16_t* code) {
  const D_POINT* p = dim_work.points;
  const D_POINT centre = p[4];
  D_POINT c;
  if (!place_chained_cursor(d, cursor, &c)) return nullptr;
  // The centre's height is given to the cursor so that the vector between them lies in the plane.
  c.z = centre.z;
  if (!(pt2_distance(&c, &centre) >= geo_tolerance)) return nullptr;
  double start = 0, sweep = 0, radius = 0;
  if (!arc_angles_from_points(&centre, &p[0], &p[1], dim_work.previous_arc_dir, &start, &sweep, &radius))
    return nullptr;
  const D_POINT v = place_sub(c, centre);
  // Measured from the previous start in its own turning direction, so that a lying between 0 and
  // the size of the sweep means the cursor is inside the previous angle, whichever way that angle
  // turns.
  const double a = place_angle_from(start, sweep, v);
  const double turn = sweep >= 0 ? 1.0 : -1.0;
  const std::uint16_t flags = d->d.flags;
  const std::uint8_t placement = d->d.placement;
  place_take_defaults(d);
  d->centre = centre;
  const double cursor_angle = place_polar(v);
  if (dim_work.state[1] == DIM_STATE_CONTINUED) {
    if (a > -geo_angle_tolerance && a < std::fabs(sweep) + geo_angle_tolerance) {
      *code = DIM_CODE_WITHIN_PREVIOUS;
      return nullptr;
    }
    // How far the cursor lies past the previous end. For a previous angle of 30° and a cursor at
    // 50° from its start, 20° remain; more than half a turn starts with the other arc direction.
    const double swept = a - std::fabs(sweep);
    d->ends[0] = p[1];
    d->objects[0] = p[3];
    d->ends[1] = place_on_ray(centre, cursor_angle, radius);
    d->objects[1] = c;
    d->arc_dir = static_cast<std::uint8_t>(swept > GEO_PI ? 1 : 0);
    // Which way round: the arc from the previous end towards the cursor.
    double s2 = 0, w2 = 0, r2 = 0;
    const D_POINT e0 = d->ends[0], e1 = d->ends[1];
    arc_angles_from_points(&centre, &e0, &e1, d->arc_dir, &s2, &w2, &r2);
    // The chosen arc must turn the same way as the previous angle; opposite signs of the two
    // sweeps mean the other arc is wanted.
    if (w2 * turn < 0) d->arc_dir = static_cast<std::uint8_t>(1 - d->arc_dir);
    const bool flips = dim_text_needs_flip(d) != 0;
    d->d.flags = static_cast<std::uint16_t>(d->d.flags | (flips ? DIM_FLAG_NO_EXT2 : DIM_FLAG_NO_EXT1));
    if (d->d.flags & DIM_FLAG_AUTO_TEXT) d->d.placement = flips ? DIM_TEXT_BEFORE : DIM_TEXT_AFTER;
    return place_rebuilt(d, code);
  }
  // Baseline: the start ray kept (the second one for the second angular kind).
  const double spacing = draft_text_height() * dim_command_settings.spacing_factor;
  const bool from_second = dim_work.state[0] != 0;
  const D_POINT kept_end = from_second ? p[1] : p[0], kept_object = from_second ? p[3] : p[2];
  // Normally one spacing outside the previous arc. A negative spacing factor can use up the
  // radius, and then the spacing is taken the other way: radius 3 with spacing -5 gives -2, so 8
  // is used.
  double r = radius + spacing;
  if (!(r >= geo_tolerance)) r = radius - spacing;
  if (!(r >= geo_tolerance)) {
    *code = DIM_CODE_NO_RADIUS;
    return nullptr;
  }
  const D_POINT kept_dir = place_sub(kept_end, centre);
  const double kept_angle = place_polar(kept_dir);
  d->d.flags = flags;
  d->d.placement = placement;
  d->ends[0] = place_on_ray(centre, kept_angle, r);
  d->objects[0] = kept_object;
  d->ends[1] = place_on_ray(centre, cursor_angle, r);
  d->objects[1] = c;
  // The same way round as the previous angle from the kept ray.
  d->arc_dir = 0;
  double s2 = 0, w2 = 0, r2 = 0;
  const D_POINT e0 = d->ends[0], e1 = d->ends[1];
  // Direction 0 is tried first and its sweep compared with the previous one; if they turn opposite
  // ways, direction 1 is taken.
  arc_angles_from_points(&centre, &e0, &e1, 0, &s2, &w2, &r2);
  if (w2 * turn < 0) d->arc_dir = 1;
  return place_rebuilt(d, code);
}

}  // namespace

void dim_orient_normal(D_POINT* normal) {
  if (dim_work.fixed_set) {
    // With a fixed direction the normal must lie clearly on its side; one square to it within the
    // tolerance is reversed too.
    if (!(vec3_dot(normal, &dim_work.fixed_direction) > geo_angle_tolerance)) *normal = place_times(*normal, -1);
    return;
  }
  // Without a fixed direction the normal is turned towards the view's positive z. Its sign decides
  // the handedness of the plane as seen on the screen, because dim_set_plane makes y from the
  // normal and x.
  const D_POINT o{0, 0, 0};
  D_POINT a, b;
  view_world_to_view(&o, &a);
  view_world_to_view(normal, &b);
  if (b.z - a.z < 0) *normal = place_times(*normal, -1);
}

int dim_cursor_to_plane(const MAT4* frame, const MAT4* inverse, const D_POINT* cursor, D_POINT* out) {
  // The matrix is stored row by row, so the normal is its third column and the origin its fourth.
  const D_POINT n{frame->m[2], frame->m[6], frame->m[10]}, o{frame->m[3], frame->m[7], frame->m[11]};
  D_POINT c = *cursor, v;
  if (place_view_direction(&v)) {
    const double dn = vec3_dot(&v, &n);
    if (std::fabs(dn) >= geo_angle_tolerance) {
      // The cursor slides along the line of sight until it meets the plane, which keeps it under
      // the same screen point. For the plane z = 0, sight along z and a cursor at (3,4,7), the
      // step is -7 and the result (3,4,0). When the view looks along the plane there is no such
      // meeting point and the cursor is only transformed, so its z may be nonzero.
      const D_POINT to = place_sub(o, c);
      c = place_add(c, place_times(v, vec3_dot(&to, &n) / dn));
    }
  }
  D_POINT r;
  mat4_xform_point(inverse, &c, &r);
  if (!vec3_is_finite(&r)) return 0;
  *out = r;
  return 1;
}

// Builds the plane's frame through the first work point, or through the cursor when count is 0,
// and maps count work points and the cursor into it. The frame and its inverse are stored together
// after the last step that can fail, so a refusal leaves the old pair intact.
int dim_set_plane(DIM_REC* d, const D_POINT* normal, D_POINT* out_points, int count, const D_POINT* cursor,
                  D_POINT* out_cursor) {
  D_POINT n = *normal;
  if (!vec3_is_finite(&n) || !vec3_normalize(&n)) return 0;
  dim_orient_normal(&n);
  // x along the view's horizontal, so that a turned view keeps the text
  // level on the screen; with a fixed direction, or a view that looks along
  // the plane, along the world x axis where the plane allows it, else along y.
  D_POINT x{0, 0, 0};
  bool level = false;
  if (!dim_work.fixed_set && place_view_horizontal(&x)) {
    x = place_sub(x, place_times(n, vec3_dot(&x, &n)));
    // The length left after removing the part along the normal is the sine of the angle between
    // the two. Below 0.1, about 6°, the view's horizontal is nearly the normal itself and would
    // give an unsteady axis.
    level = std::sqrt(vec3_dot(&x, &x)) > 0.1 && vec3_normalize(&x);
  }
  if (!level) {
    x = std::fabs(n.x) > 0.9 ? D_POINT{0, 1, 0} : D_POINT{1, 0, 0};
    x = place_sub(x, place_times(n, vec3_dot(&x, &n)));
    if (!vec3_normalize(&x)) return 0;
  }
  D_POINT y;
  vec3_cross(&n, &x, &y);
  // The fixed angle is in radians and turns both axes within the plane; at a quarter turn x
  // becomes the old y, and y the old x reversed.
  if (dim_work.fixed_set && dim_work.fixed_angle != 0) {
    const double cs = std::cos(dim_work.fixed_angle), sn = std::sin(dim_work.fixed_angle);
    const D_POINT rx = place_add(place_times(x, cs), place_times(y, sn)), ry = place_sub(place_times(y, cs), place_times(x, sn));
    x = rx;
    y = ry;
  }
  const D_POINT first = count > 0 ? dim_work.points[0] : *cursor;
  // The origin is the plane's point nearest the model origin, not the first work point, so it does
  // not depend on where in the plane the dimension begins. For the normal (0,0,1) and a first
  // point (3,4,5) the origin is (0,0,5) and the point maps to (3,4,0).
  const D_POINT o = place_times(n, vec3_dot(&n, &first));
  const MAT4 frame{{x.x, y.x, n.x, o.x, x.y, y.y, n.y, o.y, x.z, y.z, n.z, o.z, 0, 0, 0, 1}};
  MAT4 inverse;
  if (!mat4_invert(&frame, &inverse)) return 0;
  // Work points off the plane keep their height as z, and the callers flatten it away, which
  // projects them square onto the plane.
  for (int k = 0; k < count; ++k) mat4_xform_point(&inverse, &dim_work.points[k], &out_points[k]);
  if (!dim_cursor_to_plane(&frame, &inverse, cursor, out_cursor)) return 0;
  d->frame = frame;
  dim_work.inverse = inverse;
  return 1;
}

DIM_REC* dim_update_linear(const D_POINT* cursor, std::int16_t* code) {
  *code = DIM_CODE_NONE;
  DIM_REC* d = dim_work.dim;
  if (!d || !vec3_is_finite(cursor)) return nullptr;
  switch (dim_work.state[1]) {
    case DIM_STATE_CONTINUED:
      return place_update_continued(d, cursor, code);
    case DIM_STATE_BASELINE:
      return place_update_baseline(d, cursor, code);
    case DIM_STATE_CIRCLE_PICKED:
    case DIM_STATE_CIRCLE_POINTS:
      return place_update_radial(d, cursor, code);
    default:
      return place_update_new_linear(d, cursor, code);
  }
}

DIM_REC* dim_update_angular(const D_POINT* cursor, std::int16_t* code) {
  *code = DIM_CODE_NONE;
  DIM_REC* d = dim_work.dim;
  if (!d || !vec3_is_finite(cursor)) return nullptr;
  if (dim_work.state[1] == DIM_STATE_CONTINUED || dim_work.state[1] == DIM_STATE_BASELINE)
    return place_update_chained_angular(d, cursor, code);
  return place_update_new_angular(d, cursor, code);
}

namespace {
// Where the line through a along u meets the line through b along w (plane xy).
bool place_meet(const D_POINT& a, const D_POINT& u, const D_POINT& b, const D_POINT& w, D_POINT* out) {
  const double den = u.x * w.y - u.y * w.x;
  // The limit is relative to both lengths, so it tests the angle between the lines and not their
  // size. The separate test for zero catches a direction without length, where both sides of the
  // comparison are 0.
  if (std::fabs(den) < 1e-12 * (std::hypot(u.x, u.y) * std::hypot(w.x, w.y)) || den == 0) return false;
  const double s = ((b.x - a.x) * w.y - (b.y - a.y) * w.x) / den;
  *out = place_add(a, place_times(u, s));
  return vec3_is_finite(out);
}

// The grip's record: the work points (D1, D2, E1, E2, centre) flattened and
// stored, then rebuilt.
DIM_REC* place_grip_store(DIM_REC* d, const D_POINT* p, std::int16_t* code) {
  d->ends[0] = place_flat(p[0]);
  d->ends[1] = place_flat(p[1]);
  d->objects[0] = place_flat(p[2]);
  d->objects[1] = place_flat(p[3]);
  return place_rebuilt(d, code);
}
}  // namespace

// Grips 0 and 1 drag an object point, higher ones the dimension line. The work points are copied
// and not changed, so each mouse move starts again from the dimension as it was when the drag
// began and no error builds up.
DIM_REC* dim_move_grip_linear(const D_POINT* cursor, std::int16_t* code) {
  *code = DIM_CODE_NONE;
  DIM_REC* d = dim_work.dim;
  D_POINT c;
  if (!d || !vec3_is_finite(cursor) || !place_chained_cursor(d, cursor, &c)) return nullptr;
  c = place_flat(c);
  D_POINT p[4] = {dim_work.points[0], dim_work.points[1], dim_work.points[2], dim_work.points[3]};
  const D_POINT ext[2] = {place_sub(p[2], p[0]), place_sub(p[3], p[1])};
  const bool has[2] = {!place_same(p[0], p[2]), !place_same(p[1], p[3])};
  const D_POINT u = place_sub(p[1], p[0]);
  if (place_same(p[0], p[1])) return nullptr;
  const int g = dim_work.state[0];
  if (g < 2) {
    const int side = g < 0 ? 0 : g;
    p[2 + side] = c;
    if (has[0] || has[1]) {
      // The dragged point's end slides along the dimension line and the extension line keeps its
      // direction. With ends (0,5) and (10,5) over objects (0,0) and (10,0), dragging the first
      // object to (2,1) puts its end at (2,5). An end without an extension line borrows the
      // other's direction.
      if (!place_meet(p[0], u, c, has[0] ? ext[0] : ext[1], &p[side])) return nullptr;
    } else {
      p[side] = c;
    }
  } else if (!has[0] && !has[1]) {
    // With no extension lines the object points lie on the ends, so the whole dimension moves, its
    // middle to the cursor.
    const D_POINT shift = place_sub(c, place_times(place_add(p[0], p[1]), 0.5));
    for (D_POINT& q : p) q = place_add(q, shift);
  } else {
    D_POINT slide{0, 0, 0};
    for (int k = 0; k < 2; ++k) {
      if (!has[k]) continue;
      D_POINT moved;
      if (!place_meet(p[2 + k], ext[k], c, u, &moved)) return nullptr;
      // The slide must be taken before the end is overwritten; the loop below needs it for an end
      // that has no extension line of its own.
      slide = place_sub(moved, p[k]);
      p[k] = moved;
    }
    for (int k = 0; k < 2; ++k)
      if (!has[k]) {
        // An end without an extension line moves together with its object point, so the two stay
        // coincident. With ends (0,5) and (10,5), objects (0,0) and (10,5) and the cursor at
        // (4,8), the first end goes to (0,8) and the second end and object to (10,8).
        p[k] = place_add(p[k], slide);
        p[2 + k] = place_add(p[2 + k], slide);
      }
  }
  return place_grip_store(d, p, code);
}

DIM_REC* dim_move_grip_radial(const D_POINT* cursor, std::int16_t* code) {
  *code = DIM_CODE_NONE;
  DIM_REC* d = dim_work.dim;
  D_POINT c;
  if (!d || !vec3_is_finite(cursor) || !place_chained_cursor(d, cursor, &c)) return nullptr;
  c = place_flat(c);
  D_POINT p[4] = {dim_work.points[0], dim_work.points[1], dim_work.points[2], dim_work.points[3]};
  const D_POINT centre = place_flat(dim_work.points[4]);
  const double to_cursor = pt2_distance(&centre, &c);
  if (!(to_cursor >= geo_tolerance)) return nullptr;
  const D_POINT toward = place_times(place_sub(c, centre), 1 / to_cursor);
  const int g = dim_work.state[0];
  if (g < 2) {
    const int side = g < 0 ? 0 : g;
    // Dragging an object point turns its end to the cursor's direction but leaves it at this
    // distance from the centre.
    const double radius = pt2_distance(&centre, &p[0]);
    p[2 + side] = c;
    p[side] = place_add(centre, place_times(toward, radius));
  } else {
    for (int k = 0; k < 2; ++k) {
      const D_POINT flat = place_flat(p[k]);
      const double r = pt2_distance(&centre, &flat);
      // A radius dimension's end on the centre stays there.
      if (r < geo_tolerance) continue;
      // The ends are scaled from the centre so that they pass at the cursor's distance: at radius
      // 4 with the cursor at 6 the factor is 1.5. The object points stay.
      p[k] = place_add(centre, place_times(place_sub(flat, centre), to_cursor / r));
    }
  }
  return place_grip_store(d, p, code);
}

int dim_grip_at_cursor(int x, int y, int aperture, int count, const D_POINT* points) {
  for (int k = 0; k < count; ++k) {
    std::int16_t sx = 0, sy = 0;
    view_project_point(&points[k], &sx, &sy);
    // The aperture is a square and its edge counts. Where grips overlap the first in the list
    // wins, so the order of the points matters.
    if (std::abs(sx - x) <= aperture && std::abs(sy - y) <= aperture) return k;
  }
  return -1;
}

int dim_point_at_share(const DIM_REC* d, double share, D_POINT* out) {
  const D_POINT e0 = d->ends[0], e1 = d->ends[1];
  if (d->kind == DIM_KIND_ANGULAR) {
    const D_POINT c = d->centre;
    double angle = 0;
    int turned = 0;
    return dim_angle_layout(&c, &e0, &e1, d->arc_dir, share, out, &angle, &turned);
  }
  if (place_same(e0, e1)) return 0;
  vec3_lerp(&e0, &e1, share, out);
  return 1;
}

// The inverse of dim_point_at_share: 0 at the first end, 1 at the second, and values outside that
// range for points beyond the ends.
int dim_share_of_point(const DIM_REC* d, const D_POINT* point, double* share) {
  const D_POINT e0 = d->ends[0], e1 = d->ends[1], p = place_flat(*point);
  if (d->kind != DIM_KIND_ANGULAR) {
    D_POINT foot;
    if (place_same(e0, e1) || !pt2_project_on_line(&e0, &e1, &p, &foot)) return 0;
    *share = seg2_param_of_point(&e0, &e1, &foot);
    return std::isfinite(*share);
  }
  const D_POINT c = d->centre;
  double start = 0, sweep = 0, radius = 0;
  if (!arc_angles_from_points(&c, &e0, &e1, d->arc_dir, &start, &sweep, &radius)) return 0;
  const double span = std::fabs(sweep);
  const D_POINT v = place_sub(p, c);
  if (span < geo_angle_tolerance || !(std::hypot(v.x, v.y) >= geo_tolerance)) return 0;
  // Beyond the arc the nearer end's side counts, as far round as the point lies.
  const double a = place_angle_from(start, sweep, v);
  // For a span of 90°, a point at 100° is 10° past the end and gives about 1.11, while one at 350°
  // is 10° before the start and gives about -0.11.
  if (a <= span)
    *share = a / span;
  else if (a - span < GEO_TWO_PI - a)
    *share = a / span;
  else
    *share = -(GEO_TWO_PI - a) / span;
  return 1;
}

namespace {

// The direction point's offset from a free text point: along the line, or
// for an angle a chord's length along the text's direction at its share.
D_POINT place_text_direction(const DIM_REC* d) {
  const D_POINT e0 = d->ends[0], e1 = d->ends[1];
  if (d->kind != DIM_KIND_ANGULAR) return place_sub(e1, e0);
  const D_POINT c = d->centre;
  D_POINT at;
  double angle = 0;
  int turned = 0;
  // If the angle's layout fails, the straight line between the ends serves as the direction.
  if (!dim_angle_layout(&c, &e0, &e1, d->arc_dir, d->text_pos, &at, &angle, &turned)) return place_sub(e1, e0);
  const double chord = pt2_distance(&e0, &e1);
  return {chord * std::cos(angle), chord * std::sin(angle), 0};
}

void place_clear_auto_text(DIM_REC* d) { d->d.flags = static_cast<std::uint16_t>(d->d.flags & ~DIM_FLAG_AUTO_TEXT); }

}  // namespace

DIM_REC* dim_update_text(const D_POINT* cursor, std::int16_t* code) {
  *code = DIM_CODE_NONE;
  DIM_REC* d = dim_work.dim;
  D_POINT c;
  if (!d || !vec3_is_finite(cursor) || !place_chained_cursor(d, cursor, &c)) return nullptr;
  c = place_flat(c);
  const std::int16_t state = dim_work.state[1];
  switch (state) {
    case DIM_STATE_TEXT_SHARE:
    case DIM_STATE_LEADER_SHARE:
    case DIM_STATE_TEXT_ALONG:
    case DIM_STATE_LEADER_ALONG: {
      // The two share states take the number already in dim_work and do not use the cursor, though
      // it must still be finite and map to the plane. The two along states work the share out from
      // the cursor and also offer it as the prompt's default.
      double share = dim_work.text_share;
      if (state == DIM_STATE_TEXT_ALONG || state == DIM_STATE_LEADER_ALONG) {
        if (!dim_share_of_point(d, &c, &share)) return nullptr;
        req_set_default_numbers(1, &share);
      }
      if (!std::isfinite(share)) return nullptr;
      d->text_pos = share;
      d->leader = DIM_TEXT_ON_LINE;
      place_clear_auto_text(d);
      const bool plain = state == DIM_STATE_TEXT_SHARE || state == DIM_STATE_TEXT_ALONG;
      d->d.placement = plain ? DIM_TEXT_AT_PARAM : DIM_TEXT_LEADER;
      break;
    }
    case DIM_STATE_LEADER_START: {
      D_POINT on;
      if (!dim_point_at_share(d, d->text_pos, &on)) return nullptr;
      d->text_pts[0] = on;
      d->text_pts[1] = c;
      d->leader = DIM_TEXT_FREE;
      d->d.placement = DIM_TEXT_LEADER;
      break;
    }
    case DIM_STATE_LEADER_END: {
      // Runs on every mouse move, so the shift must happen once. It is done while the leader is
      // still free, and the changed kind then stops the next move from shifting again. The
      // coincident case below restores the free form with the start in the second point, so the
      // next move finds it where it expects.
      if (d->leader == DIM_TEXT_FREE) d->text_pts[0] = d->text_pts[1];
      d->text_pts[1] = c;
      d->leader = DIM_TEXT_WITH_LEADER;
      const D_POINT t0 = d->text_pts[0];
      if (place_same(t0, c)) {
        // No second piece: the leader ends where its start was.
        D_POINT on;
        if (!dim_point_at_share(d, d->text_pos, &on)) return nullptr;
        d->text_pts[1] = t0;
        d->text_pts[0] = on;
        d->leader = DIM_TEXT_FREE;
      }
      break;
    }
    case DIM_STATE_TEXT_POINT:
      d->text_pts[0] = c;
      // The second text point serves as a direction, so it is set at an offset from the first and
      // moves with it.
      d->text_pts[1] = place_add(c, place_text_direction(d));
      place_clear_auto_text(d);
      d->d.placement = DIM_TEXT_AT_POINT;
      break;
    case DIM_STATE_TEXT_DIRECTION: {
      const D_POINT t0 = d->text_pts[0];
      // A cursor on the text point gives no direction, so the dimension's own is used.
      d->text_pts[1] = place_same(c, t0) ? place_add(t0, place_text_direction(d)) : c;
      break;
    }
    default:
      return nullptr;
  }
  return place_rebuilt(d, code);
}

DIM_REC* dim_update(const D_POINT* cursor, std::int16_t* code) {
  *code = DIM_CODE_NONE;
  const DIM_REC* d = dim_work.dim;
  if (!d) return nullptr;
  // Text and grip states are tested before the kind, since they apply to a finished dimension. The
  // text test is a range, so the order of the state constants matters; a state inside it that
  // dim_update_text does not handle gives null.
  if (dim_work.state[1] >= DIM_STATE_TEXT_ALONG && dim_work.state[1] <= DIM_STATE_LEADER_END)
    return dim_update_text(cursor, code);
  if (dim_work.state[1] == DIM_STATE_GRIP)
    return d->kind == DIM_KIND_LINEAR ? dim_move_grip_linear(cursor, code) : dim_move_grip_radial(cursor, code);
  if (d->kind == DIM_KIND_LINEAR || d->kind == DIM_KIND_RADIAL || d->kind == DIM_KIND_DIAMETER)
    return dim_update_linear(cursor, code);
  if (d->kind == DIM_KIND_ANGULAR) return dim_update_angular(cursor, code);
  return nullptr;
}

// Gives the cursor's distance from the line through the first two work points, in text heights: 15
// units at a height of 5 give 3. Here the work points are in model coordinates. If the points make
// no line the value is 0 and the two outputs are left unwritten.
double dim_offset_value(const D_POINT* cursor, D_POINT* first, D_POINT* second) {
  D_POINT c, p0, p1, foot;
  mat4_xform_point(&dim_work.inverse, cursor, &c);
  mat4_xform_point(&dim_work.inverse, &dim_work.points[0], &p0);
  mat4_xform_point(&dim_work.inverse, &dim_work.points[1], &p1);
  c.z = p0.z;
  p1.z = p0.z;
  double value = 0;
  if (pt2_project_on_line(&p0, &p1, &c, &foot)) {
    value = pt2_distance(&c, &foot) / draft_text_height();
    const D_POINT shift = place_sub(c, foot);
    const MAT4 frame = dim_work.dim ? MAT4(dim_work.dim->frame) : dim_work.inverse;
    const D_POINT a = place_add(p0, shift), b = place_add(p1, shift);
    if (first) mat4_xform_point(&frame, &a, first);
    if (second) mat4_xform_point(&frame, &b, second);
  }
  req_set_default_numbers(1, &value);
  return value;
}

int dim_preview() {
  DIM_REC* d = dim_work.dim;
  if (!d) return 1;
  // The dimension prompts' rubber lines: in the current view, stopped by a
  // waiting mouse move.
  struct Run {
    DIM_REC* d;
    int stopped;
  } run{d, 0};
  // The callback answers 0 to make the generator stop and notes the stop in Run, since the
  // generator's own result is not used.
  const DraftSegmentFn segment = [](const D_POINT* a, const D_POINT* b, void* user) {
    auto* r = static_cast<Run*>(user);
    if (dim_preview_segment_cb(a, b, r->d)) return 1;
    r->stopped = 1;
    return 0;
  };
  if (dim_work.font && dim_work.text_template) {
    dim_generate_geometry(d, dim_work.font, dim_work.text_template, segment, &run);
  } else {
    // Without styles: the dimension line and its extension lines.
    const D_POINT ends[2] = {d->ends[0], d->ends[1]}, objects[2] = {d->objects[0], d->objects[1]};
    // The record's points go out in plane coordinates, and the callback gets the record along with
    // them. A stop on any segment leaves out the rest.
    if (segment(&ends[0], &ends[1], &run)) segment(&objects[0], &ends[0], &run);
    if (!run.stopped) segment(&objects[1], &ends[1], &run);
  }
  return run.stopped ? 0 : wnd_redraw_may_continue();
}

int dim_preview_rband(int x, int y) {
  anchors_state.inp_first_draw = 0;
  D_POINT c;
  cursor_model_point(x, y, &c);
  std::int16_t code = 0;
  // A cursor that gives no dimension is not an interruption: nothing is drawn and 1 is returned,
  // the reason code being dropped.
  if (!dim_update(&c, &code)) return 1;
  return dim_preview();
}

ENT_HEADER* dim_place_builder(DIM_REC* prepared, const std::int32_t answers[3], const D_POINT points[3]) {
  std::int32_t n = 0;
  const std::uint8_t* font = prepared->style.font ? draft_font_bytes(prepared->style.font, &n) : nullptr;
  char* text_template =
      prepared->style.text_template ? reinterpret_cast<char*>(draft_block_copy(prepared->style.text_template, &n))
                                    : nullptr;
  // Without answers the code is 2, which leads to option 0 of the default placing; code 1 alone
  // takes the angular path.
  const std::int32_t code = answers ? answers[0] : 2;
  ENT_HEADER* e = nullptr;
  if (code != 1) {
    const int option = code == 3 ? 2 : code == 5 ? 3 : 0;
    e = dim_place_default(prepared, option, points, font, text_template);
  } else {
    // The angular path borrows the shared work state, which a running command may be using, so it
    // is saved whole and put back at the end.
    const DIM_WORK held = dim_work;
    dim_work_clear();
    prepared->kind = DIM_KIND_ANGULAR;
    dim_work.dim = prepared;
    dim_work.font = font;
    dim_work.text_template = text_template;
    dim_work.state[0] = 0;
    dim_work.state[1] = DIM_STATE_NEW_3D;
    // Both legs start at the first point, which makes it the vertex: the legs go from there to the
    // second and the third point.
    dim_work.points[0] = points[0];
    dim_work.points[1] = points[1];
    dim_work.points[2] = points[0];
    dim_work.points[3] = points[2];
    dim_work.count = 4;
    // The cursor between the legs at the second point's distance.
    D_POINT u = place_sub(points[1], points[0]), w = place_sub(points[2], points[0]), between{0, 0, 0};
    const double radius = vec3_distance(&points[0], &points[1]);
    std::int16_t code_out = 0;
    // The bisector of the legs gives the cursor's direction. For points (0,0), (4,0) and (0,3) it
    // is (0.71,0.71) and the cursor stands at about (2.83,2.83). Legs without length or pointing
    // opposite ways have no bisector, and the result is null.
    if (vec3_normalize(&u) && vec3_normalize(&w) && (between = place_add(u, w), vec3_normalize(&between))) {
      const D_POINT cursor = place_add(points[0], place_times(between, radius));
      if (DIM_REC* d = dim_update(&cursor, &code_out)) {
        e = obj_alloc(OT_DIM);
        // The entity gets its own copy of the record; the prepared one stays with the caller.
        if (e) std::memcpy(ent_data(e), d, sizeof *d);
      }
    }
    // Restored on failure too; otherwise dim_work would keep pointing at the caller's record and
    // at the template freed below.
    dim_work = held;
  }
  std::free(text_template);
  return e;
}

void dim_place_install() { draft_seams.dim_builder = &dim_place_builder; }
