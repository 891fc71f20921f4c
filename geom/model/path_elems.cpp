/*
 * Turns a path into a flat list of PATH_ELEM records and works on the list, leaving the source
 * objects as they are. A fillet takes two steps: pathed_fillet looks for a pair of elements that
 * can carry the arc and fills a PATHED_FILLET, and pathed_fillet_apply writes that into the list.
 * The indices from the first step hold only until the list changes, so the second must follow
 * directly. pathed_fillet_every repeats both along a contour. The elements of a contour are
 * neighbours in the list, which wraps from its end to its start; the PATHED_STARTS and PATHED_ENDS
 * flags mark where a contour is open.
 */
#include "geom/model/path_elems.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/curves/arc_construct.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/point_on.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

namespace {

// ---- collecting ------------------------------------------------------------

int pe_collect(ENT_HEADER* path, const MAT4* outer, bool reversed, BARR* list, int depth) {
  // Results are 1 for done, 2 when a spline is met and 0 for other failures; a nested path passes
  // its code up. Records appended before a failure stay in the list.
  if (depth > 64) return 0;
  const auto* pd = ent_data_as<PATH_DATA>(path);
  MAT4 m = pd->placement;
  // The matrices multiply on the way down, so a member of a nested path gets its own path's
  // placement first and the outer ones after it.
  if (outer) mat4_premultiply(&m, outer);
  for (ENT_HEADER* e = reversed ? pd->members.last : pd->members.first; e;
       e = reversed ? e->links[0].prev : e->links[0].next) {
    const bool rev = reversed != ((e->flags2 & ENT2_REVERSED_PATH) != 0);
    if (e->type == OT_PATH) {
      if (const int r = pe_collect(e, &m, rev, list, depth + 1); r != 1) return r;
      continue;
    }
    if (e->type == OT_SPLINE) return 2;
    if (e->type != OT_LINE && e->type != OT_ARC) return 0;
    PATH_ELEM rec;
    // Clears the fields that are not set below, such as flags, so a collected element starts
    // without marks for the ends of a contour.
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    rec.kind = e->type;
    if (e->type == OT_LINE) {
      const auto* l = ent_data_as<LINE_DATA>(e);
      mat4_xform_point(&m, &l->start, &rec.data.line.start);
      mat4_xform_point(&m, &l->end, &rec.data.line.end);
    } else {
      rec.data.arc = *ent_data_as<ARC_DATA>(e);
      if (!arc_record_transform(&rec.data.arc, &m, 1)) return 0;
    }
    if (rev) path_elem_reverse(&rec);
    rec.p0 = e->type == OT_LINE ? rec.data.line.start : rec.data.arc.start;
    rec.p1 = e->type == OT_LINE ? rec.data.line.end : rec.data.arc.end;
    rec.colour = e->colour;
    rec.layer = e->layer;
    rec.ltype = e->line_type;
    rec.width = e->line_scale;
    rec.extra_byte = e->line_width;
    rec.extra_word = static_cast<std::int32_t>(e->flags);
    rec.hflags = static_cast<std::uint16_t>(e->flags2 & ~ENT2_REVERSED_PATH);
    rec.source = e;
    if (!barr_append(list, &rec)) return 0;
  }
  return 1;
}

// ---- the fillet --------------------------------------------------------------

const PATH_ELEM* pe_at(const BARR* list, std::int32_t i) { return static_cast<const PATH_ELEM*>(barr_at(list, i)); }

// The travel direction at the element's end (at_end) or start.
D_POINT pe_tangent(const PATH_ELEM* e, bool at_end) {
  D_POINT t;
  if (e->kind == OT_LINE) {
    vec3_sub(&e->p1, &e->p0, &t);
  } else {
    const ARC_DATA& a = e->data.arc;
    const D_POINT& at = at_end ? e->p1 : e->p0;
    D_POINT radius;
    vec3_sub(&at, &a.centre, &radius);
    // Normal × radius points counterclockwise: with normal +z and the point on the +x side it
    // gives +y. A negative sweep travels the other way.
    vec3_cross(&a.normal, &radius, &t);
    if (a.sweep < 0) vec3_negate(&t, &t);
  }
  vec3_normalize(&t);
  return t;
}

// Only the fields of the kind that is_line names are set: a, b and c for a line, centre and radius
// for an arc.
struct PeLocal {
  int is_line;
  double a, b, c;  // a line: its 2D line with the left normal
  D_POINT centre;  // an arc: its centre in the frame
  double radius;
};

// The element in the corner frame: a line by its own line, an arc by its circle.
bool pe_local(const PATH_ELEM* e, const MAT4* to_local, PeLocal* out) {
  out->is_line = e->kind == OT_LINE;
  if (out->is_line) {
    D_POINT p, q;
    mat4_xform_point(to_local, &e->p0, &p);
    mat4_xform_point(to_local, &e->p1, &q);
    return line2_from_points(&p, &q, &out->a, &out->b, &out->c) != 0;
  }
  mat4_xform_point(to_local, &e->data.arc.centre, &out->centre);
  out->radius = e->data.arc.radius;
  return true;
}

// The offset of the element by r into the corner, as geo2_object_intersect
// takes it; false when an offset circle shrinks away.
bool pe_offset(const PeLocal& l, const D_POINT& tangent_at, const D_POINT& tangent_dir, double r, std::int32_t* kind,
               double out[3], double* offset_radius) {
  if (l.is_line) {
    *kind = 2;
    // Moves the line to its left by r. The frame's z is the cross product of the two tangents, so
    // the path turns left at the corner and left is the inside.
    out[0] = l.a, out[1] = l.b, out[2] = l.c - r;
    return true;
  }
  // Inside the corner is left of the travel direction at the corner.
  const double side = tangent_dir.x * (l.centre.y - tangent_at.y) - tangent_dir.y * (l.centre.x - tangent_at.x);
  // A circle with its centre on the inside shrinks, any other grows: radius 10 and r 2 give 8 or
  // 12.
  const double rr = side > 0 ? l.radius - r : l.radius + r;
  if (rr < geo_tolerance) return false;
  *kind = 3;
  out[0] = l.centre.x, out[1] = l.centre.y, out[2] = rr;
  *offset_radius = rr;
  return true;
}

bool pe_touch(const PeLocal& l, double rr, const D_POINT& c, D_POINT* out) {
  // Crosses the line with its perpendicular through c, which gives the foot of c on the line; rr
  // is not used here.
  if (l.is_line) return line2_intersect(l.a, l.b, l.c, -l.b, l.a, l.b * c.x - l.a * c.y, out) != 0;
  // Moves c along the ray from the arc's centre onto the arc. With radius 10 and rr 8, k is 1.25.
  // pe_offset has refused an rr near zero, so the division holds.
  const double k = l.radius / rr;
  *out = {l.centre.x + (c.x - l.centre.x) * k, l.centre.y + (c.y - l.centre.y) * k, 0};
  return true;
}

// The element cut to run from its start to p (end 1) or from p to its end.
void pe_trim(PATH_ELEM* e, const D_POINT& p, bool keep_start) {
  if (keep_start)
    e->p1 = p;
  else
    e->p0 = p;
  if (e->kind == OT_LINE) {
    e->data.line = LINE_DATA{e->p0, e->p1};
    return;
  }
  ARC_DATA& a = e->data.arc;
  const double old = a.sweep;
  a.start = e->p0;
  a.end = e->p1;
  arc_update_end_angle(&a);
  // The recomputed sweep can come out with the wrong sign for an arc that runs clockwise. If -90°
  // is cut to its half and comes back as 315°, taking off a full turn gives -45°.
  if ((a.sweep > 0) != (old > 0)) a.sweep -= 2 * GEO_PI;
}

bool pe_holds(const PATH_ELEM* e, const D_POINT& p) {
  // The ends are compared first, so a touch point that lies past an end by less than the tolerance
  // still counts as on the element.
  if (vec3_equal_tol(&p, &e->p0, geo_tolerance) || vec3_equal_tol(&p, &e->p1, geo_tolerance)) return true;
  return elem_point_on(0, &p, e->kind, &e->data, 1) != 0;
}

// Side a moves A to the element before it, side b moves B to the one after it.
enum class PeStep { none, a, b };

// One try at the pair; 0 made, a code, or -1 with *step saying which side to step.
int pe_try(const BARR* list, std::int32_t ia, std::int32_t ib, double r, PATHED_FILLET* out, PeStep* step) {
  // Two lines from (0, 0) to (10, 0) and on to (10, 10) with r 2 have the offsets y = 2 and x = 8.
  // These cross at the centre (8, 2), the touch points are (8, 0) and (10, 2), and the lines are
  // cut back to them.
  const PATH_ELEM* A = pe_at(list, ia);
  const PATH_ELEM* B = pe_at(list, ib);
  const D_POINT corner = A->p1;
  const D_POINT ta = pe_tangent(A, true), tb = pe_tangent(B, false);
  D_POINT normal;
  vec3_cross(&ta, &tb, &normal);
  // Parallel tangents, from a smooth joint or an exact turn back, span no plane and leave no
  // corner to round.
  if (vec3_length(&normal) < geo_angle_tolerance || !vec3_normalize(&normal)) return PATHED_FILLET_NOT_PLANAR;
  const double d = -vec3_dot(&normal, &corner);
  // Every point of the construction lies in the corner's plane.
  const PATH_ELEM* both[2] = {A, B};
  for (const PATH_ELEM* e : both) {
    D_POINT pts[3] = {e->p0, e->p1, e->kind == OT_ARC ? e->data.arc.centre : e->p0};
    for (const D_POINT& p : pts)
      if (std::fabs(plane_signed_distance(&normal, &p, d)) > geo_tolerance) return PATHED_FILLET_NOT_PLANAR;
  }
  MAT4 to_local, to_world;
  mat4_identity(&to_local);
  // With z along the normal, all points of the construction share the height h. The work is done
  // in x and y, and h is put back before the way to world coordinates.
  if (!mat4_align_z_to_dir(&to_local, &normal, 0) || !mat4_invert(&to_local, &to_world)) return PATHED_FILLET_NOT_PLANAR;
  D_POINT lc, lta, ltb;
  mat4_xform_point(&to_local, &corner, &lc);
  mat4_xform_vector(&to_local, &ta, &lta);
  mat4_xform_vector(&to_local, &tb, &ltb);
  const double h = lc.z;
  PeLocal la, lb;
  if (!pe_local(A, &to_local, &la) || !pe_local(B, &to_local, &lb)) return PATHED_FILLET_NO_LINE;
  D_POINT lb_start;
  // B's own start is used for its side test, because after a step B need not begin where A ends.
  mat4_xform_point(&to_local, &B->p0, &lb_start);
  std::int32_t kinds[2];
  double objects[6], ra = 0, rb = 0;
  const bool oka = pe_offset(la, lc, lta, r, &kinds[0], objects, &ra);
  const bool okb = pe_offset(lb, lb_start, ltb, r, &kinds[1], objects + 3, &rb);
  // The element whose far end is nearer to the corner is given up first; on a tie it is B.
  if (!oka || !okb) {
    *step = vec3_distance(&B->p1, &corner) > vec3_distance(&A->p0, &corner) ? PeStep::a : PeStep::b;
    return -PATHED_FILLET_TOO_SMALL;
  }
  D_POINT found[2];
  const int n = geo2_object_intersect(kinds, objects, found);
  if (n < 0) return PATHED_FILLET_NO_CROSSING;
  if (n == 0) return PATHED_FILLET_NO_ARC;
  D_POINT c = found[0];
  // Offsets with a circle can cross twice; the centre nearer to the corner belongs to this corner.
  if (n > 1 && pt2_distance(&found[1], &lc) < pt2_distance(&found[0], &lc)) c = found[1];
  c.z = h;
  D_POINT x, y;
  if (!pe_touch(la, ra, c, &x)) return PATHED_FILLET_FOOT_A;
  if (!pe_touch(lb, rb, c, &y)) return PATHED_FILLET_FOOT_B;
  x.z = y.z = h;
  ARC_DATA arc{};
  arc.normal = {0, 0, 1};
  if (!arc_from_centre(&x, &y, &c, 1, 0, 0, &arc) || vec3_equal_tol(&x, &y, geo_tolerance))
    return PATHED_FILLET_NO_ARC;
  // The sweep is kept aside because arc_update_angle works on the record again after its points
  // and normal have changed to world coordinates.
  const double sweep = arc.sweep;
  D_POINT wx, wy, wc;
  mat4_xform_point(&to_world, &x, &wx);
  mat4_xform_point(&to_world, &y, &wy);
  mat4_xform_point(&to_world, &c, &wc);
  arc.centre = wc;
  arc.start = wx;
  arc.end = wy;
  arc.normal = normal;
  arc_update_angle(&arc);
  arc.sweep = sweep;
  // The touch points were found on the unbounded line or full circle, so they may lie beyond the
  // element's ends.
  const bool x_on = pe_holds(A, wx), y_on = pe_holds(B, wy);
  if (x_on && y_on) {
    out->arc = arc;
    out->a = *A;
    out->b = *B;
    // A touch point on the far end leaves nothing of the element. Its exact end point is then used
    // for the cut, so both of its ends coincide.
    out->a_vanishes = vec3_equal_tol(&wx, &A->p0, geo_tolerance);
    out->b_vanishes = vec3_equal_tol(&wy, &B->p1, geo_tolerance);
    pe_trim(&out->a, out->a_vanishes ? A->p0 : wx, true);
    pe_trim(&out->b, out->b_vanishes ? B->p1 : wy, false);
    return 0;
  }
  if (!x_on && !y_on)
    *step = vec3_distance(&A->p0, &corner) < vec3_distance(&B->p1, &corner) ? PeStep::a : PeStep::b;
  else
    *step = x_on ? PeStep::b : PeStep::a;
  return -1;
}

}  // namespace

// A line's data is rebuilt from p0 and p1, while an arc swaps the ends in its own data. The arc's
// normal stays and its negated sweep carries the new direction.
void path_elem_reverse(PATH_ELEM* e) {
  const D_POINT p = e->p0;
  e->p0 = e->p1;
  e->p1 = p;
  if (e->kind == OT_LINE) {
    e->data.line = LINE_DATA{e->p0, e->p1};
    return;
  }
  ARC_DATA& a = e->data.arc;
  const D_POINT s = a.start;
  a.start = a.end;
  a.end = s;
  a.sweep = -a.sweep;
  arc_update_angle(&a);
}

int path_elem_collect(ENT_HEADER* path, BARR* list) {
  if (!path || path->type != OT_PATH) return 0;
  return pe_collect(path, nullptr, (path->flags2 & ENT2_REVERSED_PATH) != 0, list, 0);
}

// When an element is too short for the radius, the search steps over it to the next one. After a
// result of 0, *ia and *ib name the pair that takes the arc, which need not be the pair asked for.
int pathed_fillet(const BARR* list, std::int32_t* ia, double r, std::int32_t* ib, PATHED_FILLET* out) {
  if (!list || !std::isfinite(r) || r < geo_tolerance || !pe_at(list, *ia) || !pe_at(list, *ib))
    return PATHED_FILLET_ARGS;
  const std::int32_t n = list->count;
  const std::int32_t first_a = *ia, first_b = *ib;
  // A turn moves one of the two indices by one place, so the count of elements bounds the number
  // of tries.
  for (std::int32_t guard = 0; guard <= n; ++guard) {
    const PATH_ELEM* A = pe_at(list, *ia);
    const PATH_ELEM* B = pe_at(list, *ib);
    // A break of the contour between A and B means that they do not meet in a corner.
    if ((B->flags & PATHED_STARTS) || (A->flags & PATHED_ENDS)) return PATHED_FILLET_NO_CORNER;
    const auto line_or_arc = [](const PATH_ELEM* e) { return e->kind == OT_LINE || e->kind == OT_ARC; };
    if (!line_or_arc(A) || !line_or_arc(B)) return PATHED_FILLET_KIND;
    PeStep step = PeStep::none;
    const int code = pe_try(list, *ia, *ib, r, out, &step);
    if (code >= 0) return code;
    const int fail_a = code == -PATHED_FILLET_TOO_SMALL ? PATHED_FILLET_TOO_SMALL : PATHED_FILLET_BEYOND_A;
    const int fail_b = code == -PATHED_FILLET_TOO_SMALL ? PATHED_FILLET_TOO_SMALL : PATHED_FILLET_BEYOND_B;
    if (step == PeStep::a) {
      if (A->flags & PATHED_STARTS) return fail_a;
      *ia = (*ia + n - 1) % n;
      if (*ia == *ib) return fail_a;
    } else {
      if (B->flags & PATHED_ENDS) return fail_b;
      *ib = (*ib + 1) % n;
      if (*ib == *ia) return fail_b;
    }
  }
  *ia = first_a, *ib = first_b;
  return PATHED_FILLET_NO_ARC;
}

std::int32_t pathed_fillet_apply(BARR* list, std::int32_t ia, std::int32_t ib, const PATHED_FILLET* f) {
  // Remove what lies strictly between A and B, from the back so that indices hold.
  std::int32_t n = list->count;
  // k is the place after A; a deletion moves the next element into it or wraps it to the start.
  // With 6 elements, ia 4 and ib 1, elements 5 and 0 go, which leaves ia 3 and ib 0 of 4. The two
  // indices must differ.
  for (std::int32_t k = (ia + 1) % n; k != ib; k = (ia + 1) % n) {
    barr_delete_at(list, k);
    n = list->count;
    if (k < ia) --ia;
    if (k < ib) --ib;
  }
  // The copy gives the arc B's colour, layer and other attributes. Its data is cleared and its
  // source is null, as no object of the path stands behind it.
  PATH_ELEM arc = f->b;
  std::memset(static_cast<void*>(&arc.data), 0, sizeof arc.data);
  arc.kind = OT_ARC;
  arc.data.arc = f->arc;
  arc.p0 = f->arc.start;
  arc.p1 = f->arc.end;
  arc.source = nullptr;
  // The arc inherits a contour mark only from an element that vanishes; otherwise the mark stays
  // on the shortened element.
  arc.flags = static_cast<std::uint16_t>((f->a_vanishes ? f->a.flags & PATHED_STARTS : 0) |
                                         (f->b_vanishes ? f->b.flags & PATHED_ENDS : 0));
  barr_set(list, ia, &f->a);
  barr_set(list, ib, &f->b);
  // The arc between them; a vanished element gives its place up to it.
  std::int32_t at;
  if (f->a_vanishes && f->b_vanishes) {
    barr_set(list, ia, &arc);
    barr_delete_at(list, ib);
    // When B lies before A, deleting it moves the arc down by one place.
    at = ib < ia ? ia - 1 : ia;
  } else if (f->a_vanishes) {
    barr_set(list, ia, &arc);
    at = ia;
  } else if (f->b_vanishes) {
    barr_set(list, ib, &arc);
    at = ib;
  } else {
    // If B has wrapped to index 0, A is the last element and the arc goes to the end of the list.
    barr_insert_at(list, ia + 1, &arc);
    at = ia + 1;
  }
  return at;
}

// Does not test whether p lies on the element; pe_try does that with pe_holds before it cuts.
void pathed_trim_elem(PATH_ELEM* e, const D_POINT& p, bool keep_start) { pe_trim(e, p, keep_start); }

// A corner that takes no fillet stays as it is and is not counted. The count is read anew in each
// turn because the list grows and shrinks: a closed square goes from 4 records to 8 and returns 4.
std::int32_t pathed_fillet_every(BARR* list, double r, int closed) {
  std::int32_t made = 0;
  for (std::int32_t i = 0; i < list->count; ++i) {
    if (!closed && i + 1 >= list->count) break;
    std::int32_t ia = i, ib = (i + 1) % list->count;
    PATHED_FILLET f;
    if (pathed_fillet(list, &ia, r, &ib, &f) != 0) continue;
    const std::int32_t at = pathed_fillet_apply(list, ia, ib, &f);
    ++made;
    // Go on after the arc: its own corners with A and B are tangent.
    i = at;
    // The fillet has joined the end of the list to its start, so the round is complete.
    if (closed && ib < ia) break;
  }
  return made;
}

// Both results count from 1, and element k has the vertices k and k + 1. A point near the end of
// the third element gives element 3 and vertex 4. When nothing is hit, the outputs are left
// untouched.
int pathed_find_vertex_at_point(std::int32_t* element, const D_POINT* p, const BARR* list, std::int32_t n,
                                 std::int32_t* vertex) {
  for (std::int32_t i = 0; i < n && i < list->count; ++i) {
    const PATH_ELEM* e = pe_at(list, i);
    // The first hit wins, so a point on a joint is reported with the earlier element, as its end.
    if (!pe_holds(e, *p)) continue;
    *element = i + 1;
    *vertex = vec3_distance(p, &e->p1) < vec3_distance(p, &e->p0) ? i + 2 : i + 1;
    return 1;
  }
  return 0;
}

// Writes two points even when max is smaller, so out needs room for at least two. An arc gets
// three or more when max allows it.
int pathed_elem_points(const PATH_ELEM* e, double chord, D_POINT* out, int max) {
  if (e->kind != OT_ARC || max < 3) {
    out[0] = e->p0;
    out[1] = e->p1;
    return 2;
  }
  const ARC_DATA& a = e->data.arc;
  int count = 2;
  if (chord > 0 && chord < a.radius) {
    // chord is the largest gap between arc and chord. With radius 10 and 0.1 the step is 2 ×
    // acos(0.99) = 0.283, so a quarter turn of 1.571 needs 6 pieces and 7 points. A smaller max
    // makes the steps coarser.
    const double step = 2 * std::acos(1 - chord / a.radius);
    count = static_cast<int>(std::ceil(std::fabs(a.sweep) / step)) + 1;
  }
  count = std::max(3, std::min(count, max));
  // arc_eval_current is given no arc and works on the one prepared here, so no other arc may be
  // prepared before the loop ends.
  arc_prepare_eval(&a, 1);
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / (count - 1);
    // The ends are copied, not evaluated, so that neighbouring elements join without a gap from
    // rounding.
    if (i == 0) {
      out[i] = e->p0;
    } else if (i == count - 1) {
      out[i] = e->p1;
    } else {
      arc_eval_current(t, &out[i]);
    }
  }
  return count;
}
