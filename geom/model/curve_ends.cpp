/*
 * Reads a curve's two ends at two levels. For objects, geo_curve_end_point follows nested paths
 * down to one leaf curve, and the reversed bits met on the way decide which end of that leaf is
 * read; the closed test and path_orient_members build on those points. For bare type records,
 * get_geo_endpoints_and_vectors gives points and directions from the data alone, without looking
 * at a reversed bit. path_end_pair_set turns that result into the shared path_end_pair, which
 * holds one pair at a time.
 */
#include "geom/model/curve_ends.h"

#include <utility>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/helpers.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

namespace {

// One bit value serves both as the "read the end" selector and as the reversed mark, so a single
// XOR combines the two.
constexpr int kEndBit = ENT2_REVERSED_PATH;
constexpr int kTextNotACurve = 12598;

int ce_reversed(const ENT_HEADER* e) { return e->flags2 & kEndBit; }

// The element of a PolyLine that ends its first loop; the last element when
// no element carries the mark.
std::int32_t ce_first_loop_end(const CONTOUR* c) {
  // A contour without points gives -1, so the caller tests point_count before it uses the index.
  for (std::int32_t i = 0; i < c->point_count; ++i)
    if (c->points[i].flags & CNT_PT_LAST) return i;
  return c->point_count - 1;
}

bool ce_same(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, geo_tolerance) != 0; }

D_POINT ce_point(ENT_HEADER* e, int which) {
  // The origin stands in when geo_curve_end_point writes nothing, so two objects without ends
  // compare as touching at (0, 0, 0).
  D_POINT p{0, 0, 0};
  geo_curve_end_point(e, &p, which);
  return p;
}

}  // namespace

ENT_HEADER* path_end_member(ENT_HEADER* object, int* which) {
  // Any nonzero *which becomes the end bit before the XOR. The object must not be null here, as
  // its flags are read before the loop tests it.
  int w = (*which ? kEndBit : 0) ^ ce_reversed(object);
  // Each level turns the wanted end by that member's own reversed bit. Asking for the start of a
  // reversed path gives w = 0x20 and picks the last member; if that member is reversed too, w
  // returns to 0 and its start is read.
  for (int depth = 0; object && object->type == OT_PATH; ++depth) {
    // Bounds the walk, so a path that contains itself ends in null too; *which is then left as it
    // was.
    if (depth >= PATH_NEST_MAX) return nullptr;
    const ENT_LIST& m = ent_data_as<PATH_DATA>(object)->members;
    object = w ? m.last : m.first;
    if (object) w ^= ce_reversed(object);
  }
  *which = w;
  return object;
}

void geo_curve_end_point(ENT_HEADER* object, D_POINT* out, int which) {
  int w = which ? kEndBit : 0;
  // A PolyLine is answered here because its points are local to its placement. Met as a leaf
  // inside a path, it falls to the default case below and writes nothing.
  if (object->type == OT_POLYLINE) {
    const auto* c = ent_data_as<CONTOUR>(object);
    if (c->point_count < 1 || !c->points) return;
    // Both ends of a closed PolyLine are its point 0. An open one gives the end of its first loop
    // when exactly one of "end wanted" and "reversed" holds.
    const std::int32_t i = (c->flags & CNT_CLOSED) || !(ce_reversed(object) ^ w) ? 0 : ce_first_loop_end(c);
    const D_POINT p{c->points[i].x, c->points[i].y, 0};
    mat4_xform_point(&c->placement, &p, out);
    return;
  }
  ENT_HEADER* leaf = path_end_member(object, &w);
  if (!leaf) return;
  switch (leaf->type) {
    case OT_LINE: {
      const auto* d = ent_data_as<LINE_DATA>(leaf);
      *out = w ? d->end : d->start;
      break;
    }
    case OT_CIRCLE: {
      MAT4 to_local, to_world;
      // The start and end of a circle are one point, (radius, 0) in its own frame, so w plays no
      // part.
      mat4_from_frame_record(ent_data_as<CIRCLE_DATA>(leaf), &to_local, &to_world);
      const D_POINT p{ent_data_as<CIRCLE_DATA>(leaf)->radius, 0, 0};
      mat4_xform_point(&to_world, &p, out);
      break;
    }
    case OT_ARC: {
      const auto* d = ent_data_as<ARC_DATA>(leaf);
      *out = w ? d->end : d->start;
      break;
    }
    case OT_SPLINE: {
      const auto* d = ent_data_as<SPLINE_DATA>(leaf);
      // Without points *out keeps the caller's value, so callers preset it when they need to
      // notice that.
      if (d->point_count < 1 || !d->points) break;
      *out = d->points[w ? d->point_count - 1 : 0];
      break;
    }
    default:
      break;
  }
}

int geo_curve_endpoints(ENT_HEADER* object, std::uint16_t* kind) {
  std::uint16_t k = 0;
  switch (object->type) {
    case OT_LINE:
      k = CURVE_FLAT | CURVE_SIMPLE;
      break;
    case OT_CIRCLE:
      k = CURVE_FLAT | CURVE_CLOSED | CURVE_SIMPLE;
      break;
    case OT_ARC: {
      const auto* a = ent_data_as<ARC_DATA>(object);
      // A full-turn arc has no closed mark of its own; its ends meeting within tolerance make it
      // closed.
      k = CURVE_FLAT | CURVE_SIMPLE | (ce_same(a->start, a->end) ? CURVE_CLOSED : 0);
      break;
    }
    case OT_PATH:
      if (ent_data_as<PATH_DATA>(object)->members.first)
        k = static_cast<std::uint16_t>(object->flags2 & (CURVE_FLAT | CURVE_CLOSED | CURVE_SIMPLE));
      break;
    case OT_SPLINE: {
      k = static_cast<std::uint16_t>(object->flags2 & (CURVE_FLAT | CURVE_SIMPLE));
      const auto* d = ent_data_as<SPLINE_DATA>(object);
      // The count test matters: for a spline without points both ce_point calls would give the
      // origin and the curve would pass as closed.
      if ((d->kind & SPL_DATA_CLOSED) || (d->point_count > 0 && ce_same(ce_point(object, 0), ce_point(object, 1))))
        k |= CURVE_CLOSED;
      break;
    }
    case OT_POLYLINE:
      k = static_cast<std::uint16_t>((object->flags2 & CURVE_SIMPLE) | CURVE_FLAT |
                                     ((ent_data_as<CONTOUR>(object)->flags & CNT_CLOSED) ? CURVE_CLOSED : 0));
      break;
    default:
      *kind = 0;
      msg_show(kTextNotACurve, text_number_slot(object->type, 0, 0), 0);
      return 0;
  }
  *kind = k;
  return 1;
}

ENT_HEADER* curve_toggle_reversed(ENT_HEADER* object) {
  object->flags2 ^= kEndBit;
  return object;
}

void path_orient_members(ENT_HEADER* path) {
  if (path->type != OT_PATH) return;
  ENT_HEADER* a = ent_data_as<PATH_DATA>(path)->members.first;
  ENT_HEADER* b = a ? a->links[0].next : nullptr;
  if (!b) return;
  // From here on e is the free end of the chain built so far, which the next member has to meet.
  D_POINT e = ce_point(a, 1);
  // Both ends of the second member are read before any toggle, so once it is turned its new end is
  // the old b_start. With A running 0 to 1 and B running 2 to 1, B is turned and e becomes 2.
  const D_POINT b_start = ce_point(b, 0), b_end = ce_point(b, 1);
  if (ce_same(e, b_start)) {
    e = b_end;
  } else if (ce_same(e, b_end)) {
    curve_toggle_reversed(b);
    e = b_start;
  } else {
    // The first member meets the second at its own start: turn it round.
    e = ce_point(curve_toggle_reversed(a), 1);
    // With A running 1 to 0 and B running 1 to 2, A has just been turned to end at 1; B stays as
    // it is and e becomes 2.
    if (ce_same(e, b_start)) {
      e = b_end;
    } else if (ce_same(e, b_end)) {
      curve_toggle_reversed(b);
      e = b_start;
    }
  }
  for (ENT_HEADER* m = b->links[0].next; m; m = m->links[0].next) {
    const D_POINT m_start = ce_point(m, 0);
    if (ce_same(m_start, e)) {
      e = ce_point(m, 1);
    } else {
      curve_toggle_reversed(m);
      // m_start was read before the toggle; a turned member ends where it used to start.
      e = m_start;
    }
  }
}

namespace {

constexpr int kMsgInternal = 13004;
constexpr int kTextNoEnds = 5038;

// N × (p - C) of a circle or arc, turned round for a clockwise sweep.
D_POINT ce_arc_dir(const CIRCLE_DATA* c, const D_POINT* p, double sweep) {
  D_POINT r, t;
  vec3_sub(p, &c->centre, &r);
  // The length is that of the normal times the radius. With normal (0, 0, 1) and p two units along
  // x from the centre, t is (0, 2, 0), and a negative sweep makes it (0, -2, 0).
  vec3_cross(&c->normal, &r, &t);
  if (sweep < 0) vec3_negate(&t, &t);
  return t;
}

// The point and direction at one end (which 0 start, 1 end) of a Line, Circle,
// Arc or Spline record; 0 for another type or a spline that cannot be built.
int ce_elem_end(int type, const void* data, int which, D_POINT* point, D_POINT* dir) {
  switch (type) {
    case GEO_KIND_LINE: {
      const auto* l = static_cast<const LINE_DATA*>(data);
      *point = which ? l->end : l->start;
      // The chord is the same at both ends and its length is the line's length.
      vec3_sub(&l->end, &l->start, dir);
      return 1;
    }
    case GEO_KIND_CIRCLE: {
      const auto* c = static_cast<const CIRCLE_DATA*>(data);
      MAT4 to_local, to_world;
      mat4_from_frame_record(c, &to_local, &to_world);
      const D_POINT p{c->radius, 0, 0};
      mat4_xform_point(&to_world, &p, point);
      *dir = ce_arc_dir(c, point, 1);
      return 1;
    }
    case GEO_KIND_ARC: {
      const auto* a = static_cast<const ARC_DATA*>(data);
      *point = which ? a->end : a->start;
      *dir = ce_arc_dir(a, point, a->sweep);
      return 1;
    }
    case GEO_KIND_SPLINE: {
      SPLINE s;
      if (!spline_from_object_data(static_cast<const SPLINE_DATA*>(data), &s)) return 0;
      double p[3], d[3];
      // The selector is passed on as the curve parameter, so it has to be exactly 0 or 1 here; the
      // last argument picks the point or the first derivative.
      const int ok = curve_point_at(&s, which, p, 0) && curve_point_at(&s, which, d, 1);
      // Freed before the result is tested, so a failed evaluation releases the spline as well.
      spline_free(&s);
      if (!ok) return 0;
      *point = {p[0], p[1], p[2]};
      *dir = {d[0], d[1], d[2]};
      return 1;
    }
    default:
      return 0;
  }
}

// One end of a PolyLine's element in model space; a line's direction is the
// difference of its moved ends.
int ce_polyline_elem_end(const CONTOUR* c, const GEO_ELEM* e, int which, D_POINT* point, D_POINT* dir) {
  if (e->type != GEO_KIND_LINE && e->type != GEO_KIND_ARC && e->type != GEO_KIND_SPLINE) {
    msg_show(kMsgInternal, "get_geo_endpoints_and_vectors", 0);
    return 0;
  }
  D_POINT p, d;
  if (!ce_elem_end(e->type, &e->data, which, &p, &d)) return 0;
  mat4_xform_point(&c->placement, &p, point);
  // Subtracting the moved ends cancels the placement's translation, which must not enter a
  // direction.
  if (e->type == GEO_KIND_LINE) {
    D_POINT a, b;
    mat4_xform_point(&c->placement, &e->data.line.start, &a);
    mat4_xform_point(&c->placement, &e->data.line.end, &b);
    vec3_sub(&b, &a, dir);
  } else {
    mat4_xform_vector(&c->placement, &d, dir);
  }
  return 1;
}

int ce_polyline_ends(const CONTOUR* c, D_POINT points[2], D_POINT dirs[2]) {
  std::int32_t cursor = 0;
  int last = 0, have_start = 0;
  GEO_ELEM e;
  while (cnt_next_geo_elem(c, &cursor, &e, &last)) {
    int ok = 1;
    // Only the first element gives the start. An element that is both first and last fills both
    // ends in the same pass.
    if (!have_start) ok = have_start = ce_polyline_elem_end(c, &e, 0, &points[0], &dirs[0]);
    if (ok && last) ok = ce_polyline_elem_end(c, &e, 1, &points[1], &dirs[1]);
    // The element is released on each pass before either return, since the next call fills e anew.
    geo_elem_free(&e);
    if (!ok) return 0;
    if (last) return 1;
  }
  geo_elem_free(&e);
  return 0;
}

}  // namespace

int get_geo_endpoints_and_vectors(int type, const void* data, D_POINT points[2], D_POINT dirs[2]) {
  switch (type) {
    case GEO_KIND_LINE:
    case GEO_KIND_ARC:
    case GEO_KIND_SPLINE:
      return ce_elem_end(type, data, 0, &points[0], &dirs[0]) && ce_elem_end(type, data, 1, &points[1], &dirs[1]);
    case GEO_KIND_CIRCLE:
      if (!ce_elem_end(type, data, 0, &points[0], &dirs[0])) return 0;
      points[1] = points[0];
      dirs[1] = dirs[0];
      return 1;
    case GEO_KIND_POLYLINE:
      return ce_polyline_ends(static_cast<const CONTOUR*>(data), points, dirs);
    default:
      msg_show(kMsgInternal, txt_load(kTextNoEnds), 0);
      return 0;
  }
}

void geo_reverse_curve(int type, void* data) {
  if (type == GEO_KIND_LINE) {
    auto* l = static_cast<LINE_DATA*>(data);
    std::swap(l->start, l->end);
  } else if (type == GEO_KIND_ARC) {
    auto* a = static_cast<ARC_DATA*>(data);
    std::swap(a->start, a->end);
    // The angles have to follow the swapped points: start angle 0.5 with sweep 1 becomes 1.5 with
    // sweep -1, which ends at 0.5 again. The normal stays, and the angle is not brought back into
    // one turn.
    a->start_angle += a->sweep;
    a->sweep = -a->sweep;
  }
}

PATH_END_PAIR path_end_pair;

std::uint32_t type_mask_of(int type) {
  // The tables are tested first because type_count and geometry_bits are meaningful only once they
  // are built.
  if (!omod_tables_built() || type < 0 || type >= omod_table.type_count) return 0;
  return omod_table.geometry_bits[type];
}

std::uint32_t path_end_pair_set(int type, const void* data, int start_chosen) {
  D_POINT p[2], t[2];
  if (!get_geo_endpoints_and_vectors(type, data, p, t)) return 0;
  D_POINT guide[2];
  // The guides lie on the tangents beyond the ends: a line from x = 0 to x = 4 has direction 4, so
  // its guides are at -4 and 8.
  vec3_sub(&p[0], &t[0], &guide[0]);
  vec3_add(&p[1], &t[1], &guide[1]);
  const int n = start_chosen ? 0 : 1;
  PATH_END_PAIR pair;
  pair.near_end = p[n];
  pair.near_guide = guide[n];
  pair.far_end = p[1 - n];
  pair.far_guide = guide[1 - n];
  pair.type_mask = type_mask_of(type);
  path_end_pair = pair;
  // The mask can be 0 although the pair was stored, when type_mask_of knows no mask for the type.
  return pair.type_mask;
}
