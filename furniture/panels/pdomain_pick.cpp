// The figure editor's picks: nodes and segments under a pick square in view
// coordinates, and the input's last point carried onto the figure plane.
#include <cmath>

#include "core/msg/msg.h"
#include "furniture/panels/pdomain.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"

namespace {

constexpr int kMsgParallel = 12625;
// The display precision arcs are drawn and picked at.
constexpr double kDisplayPrecision = 0.2;

struct Square {
  float low[2], high[2];
};

Square square_at(const PDOMAIN_APERTURE& a, const D_POINT& at) {
  D_POINT v;
  mat4_xform_point(&a.to_view, &at, &v);
  return {{static_cast<float>(v.x - a.half), static_cast<float>(v.y - a.half)},
          {static_cast<float>(v.x + a.half), static_cast<float>(v.y + a.half)}};
}

void view_xy(const PDOMAIN_APERTURE& a, const D_POINT& p, float out[2]) {
  D_POINT v;
  mat4_xform_point(&a.to_view, &p, &v);
  out[0] = static_cast<float>(v.x);
  out[1] = static_cast<float>(v.y);
}

bool inside(const PDOMAIN_APERTURE& a, const Square& s, const D_POINT& p) {
  float v[2];
  view_xy(a, p, v);
  return rectf_outcode(s.low, s.high, v) == 0;
}

// The current view's square.
int current_aperture(PDOMAIN_APERTURE* out) {
  if (!views_state.view_current) return 0;
  out->to_view = views_state.view_current->proj.to_view;
  float low[2], high[2];
  view_pick_aperture(0, 0, low, high);
  out->half = (high[0] - low[0]) / 2.0;
  return out->half > 0;
}

}  // namespace

int pdomain_segment_chain(const _PDOMAIN_ITEM& segment, double precision, std::vector<D_POINT>* out) {
  out->clear();
  if (segment.kind == GEO_KIND_LINE) {
    *out = {segment.geometry.line.start, segment.geometry.line.end};
    return 1;
  }
  if (segment.kind == GEO_KIND_ARC) {
    ARC_EVAL eval{};
    const int n = arc_local_matrix(&eval, &segment.geometry.arc, 1, precision);
    if (n <= 0) {
      *out = {segment.start, segment.end};
      return 1;
    }
    out->push_back(segment.start);
    for (int i = 1; i < n; ++i) {
      D_POINT p;
      arc_point_at(&eval, static_cast<double>(i) / n, &p);
      out->push_back(p);
    }
    out->push_back(segment.end);
    return 1;
  }
  if (segment.kind == GEO_KIND_SPLINE) return pdomain_spline_points(segment.geometry.spline, out);
  return 0;
}

int PDomain::PickNodeAt(const PDOMAIN_APERTURE& a, const D_POINT& at, int mode, _PDOMAIN_ITEM** previous,
                        _PDOMAIN_ITEM** next, int* contour, _PDOMAIN_ITEM** arc) {
  const Square sq = square_at(a, at);
  const bool closed = flags & (PDOMAIN_REGION | PDOMAIN_CLOSED);
  *previous = *next = nullptr;
  if (arc) *arc = nullptr;
  for (std::size_t ci = 0; ci < contours.size(); ++ci) {
    auto& segs = contours[ci].segments;
    _PDOMAIN_ITEM* before = nullptr;
    for (std::size_t i = 0; i < segs.size(); ++i) {
      _PDOMAIN_ITEM& s = segs[i];
      s.position = static_cast<std::int32_t>(i);
      if (inside(a, sq, s.start)) {
        *next = &s;
        if (!before && segs.size() > 1 && closed) {
          before = &segs.back();
          before->position = static_cast<std::int32_t>(segs.size() - 1);
        }
        *previous = before;
        *contour = static_cast<int>(ci);
        return 1;
      }
      if (i + 1 == segs.size() && !closed && inside(a, sq, s.end)) {
        *previous = &s;
        *contour = static_cast<int>(ci);
        return 1;
      }
      if (mode == 0 && s.kind == GEO_KIND_ARC && inside(a, sq, s.middle)) {
        if (arc) *arc = &s;
        *contour = static_cast<int>(ci);
        return 1;
      }
      before = &s;
    }
  }
  return 0;
}

int PDomain::PickSegmentAt(const PDOMAIN_APERTURE& a, const D_POINT& at, _PDOMAIN_ITEM** previous,
                           _PDOMAIN_ITEM** segment, _PDOMAIN_ITEM** next, int* contour) {
  const Square sq = square_at(a, at);
  const bool closed = flags & (PDOMAIN_REGION | PDOMAIN_CLOSED);
  *previous = *segment = *next = nullptr;
  std::vector<D_POINT> chain;
  for (std::size_t ci = 0; ci < contours.size(); ++ci) {
    auto& segs = contours[ci].segments;
    const std::size_t n = segs.size();
    for (std::size_t i = 0; i < n; ++i) segs[i].position = static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < n; ++i) {
      if (!pdomain_segment_chain(segs[i], kDisplayPrecision, &chain)) continue;
      bool hit = false;
      for (std::size_t k = 1; k < chain.size() && !hit; ++k) {
        float p1[2], p2[2];
        view_xy(a, chain[k - 1], p1);
        view_xy(a, chain[k], p2);
        hit = rectf_clip_segment(sq.low, sq.high, p1, p2) != 0;
      }
      if (!hit) continue;
      *segment = &segs[i];
      const bool wrap = n > 1 && closed;
      if (i + 1 < n)
        *next = &segs[i + 1];
      else if (wrap)
        *next = &segs[0];
      if (i > 0)
        *previous = &segs[i - 1];
      else if (wrap)
        *previous = &segs[n - 1];
      *contour = static_cast<int>(ci);
      return 1;
    }
  }
  return 0;
}

int PDomain::PickNode(const D_POINT& at, int mode, _PDOMAIN_ITEM** previous, _PDOMAIN_ITEM** next, int* contour,
                      _PDOMAIN_ITEM** arc) {
  PDOMAIN_APERTURE a;
  if (!current_aperture(&a)) return 0;
  return PickNodeAt(a, at, mode, previous, next, contour, arc);
}

int PDomain::PickSegment(const D_POINT& at, _PDOMAIN_ITEM** previous, _PDOMAIN_ITEM** segment,
                         _PDOMAIN_ITEM** next, int* contour) {
  PDOMAIN_APERTURE a;
  if (!current_aperture(&a)) return 0;
  return PickSegmentAt(a, at, previous, segment, next, contour);
}

int PDomain::ProjectToPlane() {
  D_POINT on;
  if (CarryToPlane(inp_point_state.last_point, &on)) {
    inp_set_last_point(&on);
    return 3;
  }
  msg_show(kMsgParallel, nullptr, 0);
  return cmd_check_break() ? 0 : 1;
}
