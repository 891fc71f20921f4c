// The prepared curve: its parts in world coordinates, each with its length,
// so that a point at a fraction is found by running down the parts.
#include "scene/outline/meas_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/curves/contour.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/curves_state.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"

namespace {

constexpr int kMsgNoMemory = 13012, kMsgShow = 13001, kTextNotMeasurable = 5242, kMsgNotPrepared = 13004;
constexpr std::uint16_t kDirectionFlag = ENT2_REVERSED_PATH;

// One part: a polyline (a Line's two ends, a Spline's walk) or an arc.
struct MeasPart {
  std::int32_t kind;  // OT_LINE for polylines, OT_CIRCLE, OT_ARC
  // Filled for polylines, already placed by the walk's transform; empty for circles and arcs.
  std::vector<D_POINT> points;
  ARC_DATA arc{};
  double length = 0;
  // Whether the part runs against the direction of the object it was measured for.
  bool reversed = false;
};

struct MeasCurve {
  // Borrowed, not owned: meas_curve_point_at reads its flags, and for a PolyLine its contour, so
  // the object must outlive the prepared curve. It is set once measuring has succeeded.
  ENT_HEADER* object = nullptr;
  double length = 0;
  // Stays empty for a PolyLine, whose points are read from the object itself.
  std::vector<MeasPart> parts;
};
std::unique_ptr<MeasCurve> g_curve;

double polyline_length(const std::vector<D_POINT>& p) {
  double s = 0;
  for (std::size_t i = 1; i < p.size(); ++i) s += vec3_distance(&p[i - 1], &p[i]);
  return s;
}

// The point at distance d along a polyline.
D_POINT polyline_point(const std::vector<D_POINT>& p, double d) {
  // Uses up d segment by segment. With segments of 3 and 4 and d = 5, the first leaves 2 and the
  // point is halfway along the second. Segments of no length are stepped over, which avoids
  // dividing by zero; a remainder from rounding ends at the last point. The list must not be
  // empty.
  for (std::size_t i = 1; i < p.size(); ++i) {
    const double l = vec3_distance(&p[i - 1], &p[i]);
    if (d <= l && l > 0) {
      D_POINT q;
      vec3_lerp(&p[i - 1], &p[i], d / l, &q);
      return q;
    }
    d -= l;
  }
  return p.back();
}

struct MeasWalk {
  MeasCurve* curve;
  std::uint16_t top_flags;
  bool failed = false;
};

bool add_part(ENT_HEADER* object, OMOD_WALK* walk, MeasWalk* w) {
  MeasPart part;
  part.kind = walk->type;
  // Equal flags cancel out. meas_curve_point_at turns the whole curve by the top object's flag, so
  // counting that flag here as well would turn the part twice.
  part.reversed = ((walk->flag_word ^ w->top_flags) & kDirectionFlag) != 0;
  switch (walk->type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(object);
      part.points = {l->start, l->end};
      break;
    }
    case OT_CIRCLE:
    case OT_ARC: {
      const bool arc = walk->type == OT_ARC;
      if (arc)
        part.arc = *ent_data_as<ARC_DATA>(object);
      else
        static_cast<CIRCLE_DATA&>(part.arc) = *ent_data_as<CIRCLE_DATA>(object);
      if (walk->transform && !arc_record_transform(&part.arc, walk->transform, arc ? 1 : 0)) return false;
      // Taken after the transform, so the placed radius counts. Radius 2 with a sweep of a quarter
      // turn gives about 3.14. A full circle has no sweep filled in, hence the fixed angle.
      part.length = part.arc.radius * (arc ? std::fabs(part.arc.sweep) : GEO_TWO_PI);
      w->curve->parts.push_back(std::move(part));
      return true;
    }
    case OT_SPLINE: {
      SPLINE s;
      if (!spline_from_object_data(ent_data_as<SPLINE_DATA>(object), &s)) return false;
      // Slot 0 must exist before the walk starts, because spline_walk_all is given its address;
      // the points that follow are appended.
      part.points.resize(1);
      int ok = spline_walk_all(&s, curves_state.curve_sample_step, 0, &part.points[0]);
      D_POINT p;
      int span_end = 0;
      while (ok && spline_walk_next(&s, &p, &span_end)) part.points.push_back(p);
      // Released before ok is looked at, so a failed walk gives its spline back too.
      spline_free(&s);
      if (!ok) return false;
      break;
    }
    default: return false;
  }
  if (walk->transform)
    for (D_POINT& p : part.points) mat4_xform_point(walk->transform, &p, &p);
  // From here a spline is treated as a polyline: part_point looks at kind to choose between points
  // and arc.
  part.kind = OT_LINE;
  part.length = polyline_length(part.points);
  w->curve->parts.push_back(std::move(part));
  return true;
}

int meas_walk_part(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* w = reinterpret_cast<MeasWalk*>(walk->user[0]);
  if (user_break_check() || !add_part(object, walk, w)) {
    // Kept apart from the walk's own answer, so measure fails on a break or a bad part whatever
    // omod_walk_object returns.
    w->failed = true;
    return 0;
  }
  return 1;
}

bool measurable(std::int32_t type) {
  return type == OT_LINE || type == OT_CIRCLE || type == OT_ARC || type == OT_PATH || type == OT_SPLINE ||
         type == OT_POLYLINE;
}

// The parts and the length; false when a part cannot be measured.
bool measure(ENT_HEADER* object, MeasCurve* c) {
  c->parts.clear();
  c->length = 0;
  if (object->type == OT_POLYLINE) {
    c->length = cnt_total_length(ent_data_as<CONTOUR>(object));
    // A length that is infinite or not a number counts as a failure.
    return std::isfinite(c->length);
  }
  MeasWalk w{c, object->flags2};
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(&w);
  walk.element = &meas_walk_part;
  if (omod_walk_object(object, &walk) == 0 || w.failed) return false;
  for (const MeasPart& p : c->parts) c->length += p.length;
  return true;
}

// Finds the contour holding distance d. With contours of 4 and 6, d = 7 is 3 along the second. The
// last contour takes whatever is left, cut to its length, so a rounding excess still gives its
// end.
bool polyline_object_point(ENT_HEADER* object, double d, D_POINT* out) {
  const auto* c = ent_data_as<CONTOUR>(object);
  for (std::int32_t k = 1; k <= c->contour_count; ++k) {
    double l = 0;
    cnt_contour_length(c, k, &l);
    if (d <= l || k == c->contour_count) return cnt_point_at_length(c, k, std::min(d, l), out) != nullptr;
    d -= l;
  }
  return false;
}

bool part_point(const MeasPart& p, double d, D_POINT* out) {
  // A part of length 0 gives fraction 0 instead of a division by zero. For a reversed part of
  // length 10, d = 3 gives f = 0.3 and t = 0.7.
  const double f = p.length > 0 ? std::clamp(d / p.length, 0.0, 1.0) : 0;
  const double t = p.reversed ? 1 - f : f;
  if (p.kind == OT_LINE) {
    *out = polyline_point(p.points, t * p.length);
    return true;
  }
  ARC_EVAL eval;
  if (arc_local_matrix(&eval, &p.arc, p.kind == OT_ARC ? 1 : 0, curves_state.curve_sample_step) < 0) return false;
  arc_point_at(&eval, t, out);
  return true;
}

}  // namespace

int obj_curve_length(ENT_HEADER* object, double* length) {
  if (!object || !measurable(object->type)) return 0;
  // Measured into a local record, so a curve prepared by meas_curve_prepare stays as it is.
  MeasCurve c;
  if (!measure(object, &c)) return 0;
  *length = c.length;
  return 1;
}

int meas_curve_prepare(ENT_HEADER* object, double* length) {
  meas_curve_release();
  auto* c = new (std::nothrow) MeasCurve;
  if (!c) {
    msg_show(kMsgNoMemory, nullptr, 0);
    return 0;
  }
  // Ownership passes to g_curve at once; c remains a plain pointer to the same record and is dead
  // after a release.
  g_curve.reset(c);
  if (!object || !measurable(object->type)) {
    msg_show(kMsgShow, txt_load(kTextNotMeasurable), 0);
    meas_curve_release();
    return 0;
  }
  if (!measure(object, c)) {
    meas_curve_release();
    return 0;
  }
  c->object = object;
  if (length) *length = c->length;
  return 1;
}

int meas_curve_release() {
  g_curve.reset();
  return 1;
}

int meas_curve_point_at(double t, D_POINT* out) {
  if (!g_curve || !g_curve->object) {
    msg_show(kMsgNotPrepared, nullptr, 0);
    return 0;
  }
  const MeasCurve& c = *g_curve;
  t = std::clamp(t, 0.0, 1.0);
  if (c.object->flags2 & kDirectionFlag) t = 1 - t;
  double d = t * c.length;
  bool ok = false;
  if (c.object->type == OT_POLYLINE) {
    ok = polyline_object_point(c.object, d, out);
  } else {
    for (std::size_t i = 0; i < c.parts.size() && !ok; ++i) {
      // The last part is taken even when d exceeds its length, since the subtractions can leave a
      // small excess at t = 1.
      if (d <= c.parts[i].length || i + 1 == c.parts.size()) ok = part_point(c.parts[i], d, out);
      d -= c.parts[i].length;
    }
  }
  if (!ok) meas_curve_release();
  return ok ? 1 : 0;
}
