#include "geom/surface/surf_collect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "geom/curves/contour_point_inside.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"

namespace {

struct sc_Collect {
  BARR* pts;
  const MAT4* m;
  bool started;
};

// The element's own points from its start to its end, and the indices that
// carry a quarter mark.
bool sc_element_points(ENT_HEADER* e, int type, std::vector<D_POINT>* pts, std::vector<char>* quarter) {
  switch (type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(e);
      *pts = {l->start, l->end};
      break;
    }
    case OT_ARC:
    case OT_CIRCLE: {
      ARC_EVAL eval;
      int n = arc_local_matrix(&eval, ent_data_as<CIRCLE_DATA>(e), type == OT_ARC ? 1 : 0, curve_sample_step);
      if (n <= 0) return false;
      // A full turn in whole quarters, so the marks fall on the quarter points.
      if (type == OT_CIRCLE && n % 4) n += 4 - n % 4;
      const int q = n / 4 > 1 ? n / 4 : 1;
      for (int i = 0; i <= n; ++i) {
        D_POINT p;
        arc_point_at(&eval, static_cast<double>(i) / n, &p);
        pts->push_back(p);
        quarter->push_back(i % q == 0 ? 1 : 0);
      }
      return true;
    }
    case OT_SPLINE: {
      SPLINE sp;
      if (!spline_from_object_data(ent_data_as<SPLINE_DATA>(e), &sp)) return false;
      D_POINT p;
      if (spline_sample_begin(&sp, curve_sample_step, 0, &p)) {
        pts->push_back(p);
        while (spline_sample_next(&sp, &p)) pts->push_back(p);
      }
      spline_free(&sp);
      if (pts->size() < 2) return false;
      break;
    }
    default:
      return false;
  }
  quarter->assign(pts->size(), 0);
  return true;
}

int sc_element(ENT_HEADER* e, OMOD_WALK* w) {
  auto* s = reinterpret_cast<sc_Collect*>(w->user[0]);
  std::vector<D_POINT> pts;
  std::vector<char> quarter;
  if (!sc_element_points(e, w->type, &pts, &quarter)) return 0;
  const bool reversed = (w->flag_word & ENT2_REVERSED_PATH) != 0;
  if (reversed) {
    std::reverse(pts.begin(), pts.end());
    std::reverse(quarter.begin(), quarter.end());
  }
  const std::uint16_t start_bit = reversed ? ENT2_JOINT_END : ENT2_JOINT_START;
  const std::uint16_t end_bit = reversed ? ENT2_JOINT_START : ENT2_JOINT_END;
  const bool circle = w->type == OT_CIRCLE;
  const std::size_t n = pts.size();
  for (std::size_t i = s->started ? 1 : 0; i < n; ++i) {
    std::uint16_t flags = 1;
    if (circle && (i == 0 || i + 1 == n))
      flags = 3;
    else if (i == 0)
      flags = (e->flags2 & start_bit) ? 3 : 2;
    else if (i + 1 == n)
      flags = (e->flags2 & end_bit) ? 3 : 2;
    if (quarter[i]) flags |= 4;
    D_POINT p = pts[i];
    if (w->transform) mat4_xform_point(w->transform, &p, &p);
    if (s->m) mat4_xform_point(s->m, &p, &p);
    GRID_PT g{};
    g.p = p;
    g.flags = flags;
    if (!barr_append(s->pts, &g)) return 0;
  }
  s->started = true;
  return 1;
}

}  // namespace

int obj_collect_curves(ENT_HEADER* curve, BARR* pts, const MAT4* m) {
  if (!pts->element_size && !barr_init(pts, sizeof(GRID_PT))) return 0;
  sc_Collect s{pts, m, false};
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &sc_element;
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  return omod_walk_object(curve, &w) == 1 && s.started ? 1 : 0;
}

int geo_curve_endpoints(ENT_HEADER* curve, std::uint16_t* flags) {
  switch (curve->type) {
    case OT_LINE:
      *flags = 0x1008;
      return 1;
    case OT_CIRCLE:
      *flags = 0x1018;
      return 1;
    case OT_ARC: {
      const auto* a = ent_data_as<ARC_DATA>(curve);
      *flags = vec3_equal_tol(&a->start, &a->end, geo_tolerance) ? 0x1018 : 0x1008;
      return 1;
    }
    case OT_PATH:
      *flags = static_cast<std::uint16_t>(curve->flags2 & 0x1018);
      return 1;
    case OT_SPLINE: {
      const auto* d = ent_data_as<SPLINE_DATA>(curve);
      *flags = static_cast<std::uint16_t>(0x1008 | ((d->kind & SPL_DATA_CLOSED) ? 0x10 : 0));
      return 1;
    }
    case OT_POLYLINE: {
      const auto* c = ent_data_as<CONTOUR>(curve);
      *flags = static_cast<std::uint16_t>(0x1008 | ((c->flags & 0x10) ? 0x10 : 0));
      return 1;
    }
    default:
      msg_show_number(12598, curve->type);
      return 0;
  }
}

int geo_curve_point_at(ENT_HEADER* curve, D_POINT* out, double t) {
  BARR pts{};
  if (!obj_collect_curves(curve, &pts, nullptr)) {
    barr_free(&pts);
    return 0;
  }
  const auto at = [&](std::int32_t i) { return static_cast<const GRID_PT*>(barr_at(&pts, i))->p; };
  const std::int32_t n = pts.count;
  if (t <= 0 || n < 2) {
    *out = at(0);
  } else if (t >= 1) {
    *out = at(n - 1);
  } else {
    double total = 0;
    for (std::int32_t i = 1; i < n; ++i) {
      const D_POINT a = at(i - 1), b = at(i);
      total += vec3_distance(&a, &b);
    }
    double want = t * total;
    *out = at(n - 1);
    for (std::int32_t i = 1; i < n; ++i) {
      const D_POINT a = at(i - 1), b = at(i);
      const double d = vec3_distance(&a, &b);
      if (want <= d && d > 0) {
        const double k = want / d;
        *out = {a.x + k * (b.x - a.x), a.y + k * (b.y - a.y), a.z + k * (b.z - a.z)};
        break;
      }
      want -= d;
    }
  }
  barr_free(&pts);
  return 1;
}

int contour_point_inside(ENT_HEADER* curve, ENT_HEADER* contour, const D_POINT* normal) {
  BARR pts{};
  if (!obj_collect_curves(contour, &pts, nullptr)) {
    barr_free(&pts);
    return 0;
  }
  D_POINT p;
  if (!geo_curve_point_at(curve, &p, 0)) {
    barr_free(&pts);
    return 0;
  }
  std::vector<D_POINT> chain;
  chain.reserve(static_cast<std::size_t>(pts.count));
  for (std::int32_t i = 0; i < pts.count; ++i) chain.push_back(static_cast<const GRID_PT*>(barr_at(&pts, i))->p);
  barr_free(&pts);
  return contour_point_inside_chain(&p, chain.data(), static_cast<int>(chain.size()), normal);
}
