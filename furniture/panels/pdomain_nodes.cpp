// The figure editor's node and segment edits once their picks are made: the
// segment ends that follow a move, lengths and sweeps, deleting a node,
// splitting a segment, arcs to lines and segment codes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/panels/pdomain.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_model.h"

namespace {

constexpr int kMsgText = 13001, kMsgFault = 13004, kMsgZeroSweep = 12538, kMsgCodeRange = 12729;
constexpr int kSegmentTexts = 12735;
constexpr double kTwoPi = 2 * std::numbers::pi;

D_POINT add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT point_minus(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT mid(const D_POINT& a, const D_POINT& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// p turned about the axis through c along the unit n by the angle.
D_POINT rotate_about(const D_POINT& p, const D_POINT& c, const D_POINT& n, double angle) {
  const D_POINT v = point_minus(p, c);
  const double cs = std::cos(angle), sn = std::sin(angle), k = vec3_dot(&n, &v) * (1 - cs);
  const D_POINT cross{n.y * v.z - n.z * v.y, n.z * v.x - n.x * v.z, n.x * v.y - n.y * v.x};
  return {c.x + v.x * cs + cross.x * sn + n.x * k, c.y + v.y * cs + cross.y * sn + n.y * k,
          c.z + v.z * cs + cross.z * sn + n.z * k};
}

void set_line(_PDOMAIN_ITEM& s, const D_POINT& a, const D_POINT& b) {
  const std::int32_t tag = s.tag, position = s.position;
  const std::uint8_t code = s.code;
  s = _PDOMAIN_ITEM::Line(a, b);
  s.tag = tag;
  s.code = code;
  s.position = position;
}

void set_arc(_PDOMAIN_ITEM& s, const ARC_DATA& arc) {
  const std::int32_t tag = s.tag, position = s.position;
  const std::uint8_t code = s.code;
  s = _PDOMAIN_ITEM::Arc(arc);
  s.tag = tag;
  s.code = code;
  s.position = position;
}

}  // namespace

int PDomain::ArcThrough(const D_POINT& a, const D_POINT& m, const D_POINT& b, ARC_DATA* out) const {
  D_POINT p[3];
  const D_POINT* w[3] = {&a, &m, &b};
  for (int k = 0; k < 3; ++k) {
    mat4_xform_point(&world_to_local, w[k], &p[k]);
    p[k].z = 0;
  }
  ARC_DATA arc{};
  if (!arc_from_3points(&p[0], &p[1], &p[2], &arc)) return 0;
  omod_call_transform(GEO_KIND_ARC, &arc, &local_to_world);
  // The end points exactly as given: the neighbours stay chained.
  arc.start = a;
  arc.end = b;
  *out = arc;
  return 1;
}

int PDomain::Neighbour(int ci, int index, int step_by) const {
  if (ci < 0 || ci >= static_cast<int>(contours.size())) return -1;
  const int n = static_cast<int>(contours[static_cast<std::size_t>(ci)].segments.size());
  const int at = index + step_by;
  if (at >= 0 && at < n) return at;
  if (n > 1 && (flags & (PDOMAIN_REGION | PDOMAIN_CLOSED))) return (at + n) % n;
  return -1;
}

int PDomain::ModifyAllAdjacen(std::vector<_PDOMAIN_ADJ>& list, int displacement, const D_POINT& value) {
  const D_POINT along = use_projection ? projection_direction : plane_normal;
  D_POINT target = displacement ? add(drag_origin, value) : value;
  D_POINT carried;
  if (line_plane_intersect(&plane_normal, plane_offset, &target, &along, &carried) == 1) target = carried;
  const D_POINT d = point_minus(target, drag_origin);
  for (_PDOMAIN_ADJ& r : list) {
    _PDOMAIN_ITEM& s = *r.segment;
    if (r.kind == GEO_KIND_LINE) {
      D_POINT a = s.geometry.line.start, b = s.geometry.line.end;
      if (r.which == 0) {
        a = displacement ? add(r.a, d) : target;
      } else if (r.which == 1) {
        b = displacement ? add(r.b, d) : target;
      } else if (r.which == 3 && displacement) {
        a = add(r.a, d);
        b = add(r.b, d);
      } else {
        msg_show(kMsgFault, "ModifyAllAdjacen", 0);
        return 0;
      }
      set_line(s, a, b);
    } else if (r.kind == GEO_KIND_ARC) {
      D_POINT slot[3] = {r.a, r.mid, r.b};
      if (r.which == 3) {
        if (!displacement) {
          msg_show(kMsgFault, "ModifyAllAdjacen", 0);
          return 0;
        }
        for (D_POINT& p : slot) p = add(p, d);
      } else {
        const int k = r.which == 0 ? 0 : r.which == 1 ? 2 : 1;
        slot[k] = displacement ? add(slot[k], d) : target;
      }
      ARC_DATA arc;
      // An arc that cannot pass through its moved points keeps its shape.
      if (ArcThrough(slot[0], slot[1], slot[2], &arc)) set_arc(s, arc);
    }
    modified = 1;
  }
  return 1;
}

int PDomain::ApplyNodeMove(int ci, int previous, int next, const D_POINT& target) {
  if (ci < 0 || ci >= static_cast<int>(contours.size())) return 0;
  auto& segs = contours[static_cast<std::size_t>(ci)].segments;
  std::vector<_PDOMAIN_ADJ> list;
  list.reserve(2);
  step.item_contour = ci;
  if (previous >= 0) {
    segs[static_cast<std::size_t>(previous)].position = previous;
    SaveSegment(&list, &segs[static_cast<std::size_t>(previous)], 1, nullptr, 1);
  }
  if (next >= 0) {
    segs[static_cast<std::size_t>(next)].position = next;
    SaveSegment(&list, &segs[static_cast<std::size_t>(next)], 0, nullptr, 1);
  }
  CommitStep(1);
  ModifyAllAdjacen(list, 0, target);
  RebuildPreview(ci);
  return 3;
}

void PDomain::ArcWithSweep(const _PDOMAIN_ITEM& s, int end_moves, double sweep, ARC_DATA* out, D_POINT* moved) const {
  ARC_DATA arc = s.geometry.arc;
  const double h = std::copysign(std::fabs(sweep), arc.sweep);
  D_POINT n = arc.normal;
  vec3_normalize(&n);
  // The fixed end stays; the arc keeps its circle and gets the new sweep.
  D_POINT target;
  if (end_moves) {
    target = h == kTwoPi || h == -kTwoPi ? arc.start : rotate_about(arc.start, arc.centre, n, h);
    arc.end = target;
  } else {
    target = h == kTwoPi || h == -kTwoPi ? arc.end : rotate_about(arc.end, arc.centre, n, -h);
    arc.start_angle += arc.sweep - h;
    arc.start = target;
  }
  arc.sweep = h;
  *out = arc;
  if (moved) *moved = target;
}

int PDomain::ArcValueFromPoint(const _PDOMAIN_ITEM& s, int end_moves, int total, int by_length, const D_POINT& point,
                               double* value) const {
  const ARC_DATA& a = s.geometry.arc;
  D_POINT n = a.normal, u = point_minus(end_moves ? a.start : a.end, a.centre), p;
  if (!vec3_normalize(&n) || !vec3_normalize(&u) || !CarryToPlane(point, &p)) return 0;
  const D_POINT v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
  const D_POINT w = point_minus(p, a.centre);
  if (vec3_length(&w) < geo_tolerance) return 0;
  // Measured from the fixed end the way the arc runs towards the moving one.
  const double towards = (a.sweep < 0 ? -1 : 1) * (end_moves ? 1 : -1);
  double h = towards * std::atan2(vec3_dot(&w, &v), vec3_dot(&w, &u));
  if (h < 0) h += kTwoPi;
  if (!total) h -= std::fabs(a.sweep);
  *value = by_length ? h * a.radius : h * 180 / std::numbers::pi;
  return 1;
}

int PDomain::ApplyLength(int ci, int index, int end_moves, double value, int total, int arc_by_length) {
  if (ci < 0 || ci >= static_cast<int>(contours.size())) return 0;
  auto& segs = contours[static_cast<std::size_t>(ci)].segments;
  if (index < 0 || index >= static_cast<int>(segs.size())) return 0;
  _PDOMAIN_ITEM& s = segs[static_cast<std::size_t>(index)];
  if (s.kind != GEO_KIND_LINE && s.kind != GEO_KIND_ARC) {
    msg_show(kMsgText, txt_res_field(kSegmentTexts, 2), 0);
    return 0;
  }
  D_POINT target;
  ARC_DATA arc{};
  if (s.kind == GEO_KIND_LINE) {
    const D_POINT a = end_moves ? s.start : s.end, b = end_moves ? s.end : s.start;
    const D_POINT ab = point_minus(b, a);
    const double length = vec3_length(&ab);
    if (length < geo_tolerance) return 0;
    const double t = total ? value / length : 1 + value / length;
    target = {a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z};
  } else {
    double h = arc_by_length ? value / s.geometry.arc.radius : value * std::numbers::pi / 180;
    if (!total) h += std::fabs(s.geometry.arc.sweep);
    if (h > kTwoPi - geo_angle_tolerance) h = kTwoPi;
    if (std::fabs(h) < geo_angle_tolerance) {
      msg_show(kMsgZeroSweep, nullptr, 0);
      return 1;
    }
    ArcWithSweep(s, end_moves, h, &arc, &target);
  }
  std::vector<_PDOMAIN_ADJ> list;
  list.reserve(2);
  step.item_contour = ci;
  s.position = index;
  SaveSegment(s.kind == GEO_KIND_LINE ? &list : nullptr, &s, end_moves ? 1 : 0, nullptr, 1);
  const int other = Neighbour(ci, index, end_moves ? 1 : -1);
  if (other >= 0 && other != index) {
    segs[static_cast<std::size_t>(other)].position = other;
    SaveSegment(&list, &segs[static_cast<std::size_t>(other)], end_moves ? 0 : 1, nullptr, 1);
  }
  CommitStep(1);
  if (s.kind == GEO_KIND_ARC) set_arc(s, arc);
  ModifyAllAdjacen(list, 0, target);
  modified = 1;
  RebuildPreview(ci);
  return 3;
}

int PDomain::ApplyDeleteNode(int ci, int previous, int next) {
  if (ci < 0 || ci >= static_cast<int>(contours.size()) || (previous < 0 && next < 0)) return 0;
  auto& segs = contours[static_cast<std::size_t>(ci)].segments;
  modified = 1;
  step.item_contour = ci;
  _PDOMAIN_ITEM joined;
  if (previous >= 0 && next >= 0)
    joined = _PDOMAIN_ITEM::Line(segs[static_cast<std::size_t>(previous)].start,
                                 segs[static_cast<std::size_t>(next)].end);
  if (previous >= 0) {
    segs[static_cast<std::size_t>(previous)].position = previous;
    SaveSegment(nullptr, &segs[static_cast<std::size_t>(previous)], 1, nullptr, 1);
    step.reinsert_at = previous;
  }
  if (next >= 0) {
    segs[static_cast<std::size_t>(next)].position = next;
    SaveSegment(nullptr, &segs[static_cast<std::size_t>(next)], 0, nullptr, 1);
    if (previous < 0) step.reinsert_at = next;
  }
  // Across the closing node the two lie at both ends of the contour: each
  // goes back to its own place, the first one first.
  if (previous >= 0 && next >= 0 && next < previous) {
    std::swap(step.saved[0], step.saved[1]);
    step.reinsert_own = 1;
  }
  if (previous >= 0) segs.erase(segs.begin() + previous);
  if (next >= 0) segs.erase(segs.begin() + (previous >= 0 && next > previous ? next - 1 : next));
  if (previous >= 0 && next >= 0) {
    const int at = std::min(previous >= next ? previous - 1 : previous, static_cast<int>(segs.size()));
    segs.insert(segs.begin() + at, std::move(joined));
    step.inserted_segment = at;
  }
  CommitStep(1);
  RebuildPreview(ci);
  return 3;
}

int PDomain::ApplySplit(int ci, int index) {
  if (ci < 0 || ci >= static_cast<int>(contours.size())) return 0;
  auto& segs = contours[static_cast<std::size_t>(ci)].segments;
  if (index < 0 || index >= static_cast<int>(segs.size())) return 0;
  _PDOMAIN_ITEM& s = segs[static_cast<std::size_t>(index)];
  _PDOMAIN_ITEM first, second;
  if (s.kind == GEO_KIND_LINE) {
    const D_POINT m = mid(s.start, s.end);
    first = _PDOMAIN_ITEM::Line(s.start, m);
    second = _PDOMAIN_ITEM::Line(m, s.end);
  } else if (s.kind == GEO_KIND_ARC) {
    ARC_EVAL eval{};
    if (arc_local_matrix(&eval, &s.geometry.arc, 1, 0.2) < 0) return 0;
    D_POINT q[3];
    for (int k = 0; k < 3; ++k) arc_point_at(&eval, 0.25 * (k + 1), &q[k]);
    ARC_DATA a1, a2;
    if (!ArcThrough(s.start, q[0], q[1], &a1) || !ArcThrough(q[1], q[2], s.end, &a2)) return 0;
    first = _PDOMAIN_ITEM::Arc(a1);
    second = _PDOMAIN_ITEM::Arc(a2);
  } else {
    msg_show(kMsgText, txt_res_field(kSegmentTexts, 0), 0);
    return 0;
  }
  s.position = index;
  SaveSegment(nullptr, &s, 3, nullptr, 1);
  step.item_contour = ci;
  modified = 1;
  for (_PDOMAIN_ITEM* p : {&first, &second}) {
    p->tag = s.tag;
    p->code = s.code;
  }
  first.position = index;
  s = std::move(first);
  segs.insert(segs.begin() + index + 1, std::move(second));
  step.inserted_segment = index + 1;
  RebuildPreview(ci);
  CommitStep(1);
  return 3;
}

int PDomain::ApplyArcToLine(int ci, int index) {
  if (ci < 0 || ci >= static_cast<int>(contours.size())) return 0;
  auto& segs = contours[static_cast<std::size_t>(ci)].segments;
  if (index < 0 || index >= static_cast<int>(segs.size())) return 0;
  _PDOMAIN_ITEM& s = segs[static_cast<std::size_t>(index)];
  if (s.kind != GEO_KIND_ARC) return 0;
  step.item_contour = ci;
  s.position = index;
  SaveSegment(nullptr, &s, 3, nullptr, 1);
  CommitStep(1);
  set_line(s, s.start, s.end);
  modified = 1;
  RebuildPreview(ci);
  return 3;
}

int PDomain::ApplyCode(int ci, int index, int code) {
  if (ci < 0 || ci >= static_cast<int>(contours.size())) return 0;
  auto& segs = contours[static_cast<std::size_t>(ci)].segments;
  if (index < 0 || index >= static_cast<int>(segs.size())) return 0;
  if (code < 0 || code > 254) {
    msg_show(kMsgCodeRange, nullptr, 0);
    return 1;
  }
  _PDOMAIN_ITEM& s = segs[static_cast<std::size_t>(index)];
  if (s.code == code) return 3;
  step.item_contour = ci;
  s.position = index;
  SaveSegment(nullptr, &s, 3, nullptr, 1);
  CommitStep(1);
  s.code = static_cast<std::uint8_t>(code);
  modified = 1;
  return 3;
}
