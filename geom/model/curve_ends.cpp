#include "geom/model/curve_ends.h"

#include "core/msg/msg.h"
#include "core/text/helpers.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

namespace {

constexpr int kEndBit = ENT2_REVERSED_PATH;
constexpr int kTextNotACurve = 12598;

int ce_reversed(const ENT_HEADER* e) { return e->flags2 & kEndBit; }

// The element of a PolyLine that ends its first loop; the last element when
// no element carries the mark.
std::int32_t ce_first_loop_end(const CONTOUR* c) {
  for (std::int32_t i = 0; i < c->point_count; ++i)
    if (c->points[i].flags & CNT_PT_LAST) return i;
  return c->point_count - 1;
}

bool ce_same(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, geo_tolerance) != 0; }

D_POINT ce_point(ENT_HEADER* e, int which) {
  D_POINT p{0, 0, 0};
  geo_curve_end_point(e, &p, which);
  return p;
}

}  // namespace

ENT_HEADER* path_end_member(ENT_HEADER* object, int* which) {
  int w = (*which ? kEndBit : 0) ^ ce_reversed(object);
  for (int depth = 0; object && object->type == OT_PATH; ++depth) {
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
  if (object->type == OT_POLYLINE) {
    const auto* c = ent_data_as<CONTOUR>(object);
    if (c->point_count < 1 || !c->points) return;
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
  D_POINT e = ce_point(a, 1);
  const D_POINT b_start = ce_point(b, 0), b_end = ce_point(b, 1);
  if (ce_same(e, b_start)) {
    e = b_end;
  } else if (ce_same(e, b_end)) {
    curve_toggle_reversed(b);
    e = b_start;
  } else {
    // The first member meets the second at its own start: turn it round.
    e = ce_point(curve_toggle_reversed(a), 1);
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
      e = m_start;
    }
  }
}
