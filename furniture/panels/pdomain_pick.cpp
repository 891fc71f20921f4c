// The figure editor's picks: nodes and segments under a pick square in view
// coordinates, the input's last point carried onto the figure plane, the
// preview of the figure and the pick prompts' highlights.
#include <cmath>

#include <cstdio>

#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "furniture/panels/pdomain.h"
#include "input/rubber.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "scene/objops/objops.h"
#include "ui/prompts/rubber_draw.h"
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

constexpr int kPreviewSlot = 1;
constexpr int kMarkNode = 1, kMarkMiddle = 4;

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

void PDomain::DrawPDomain(int markers) {
  if (source_object) obj_redraw_in_color(source_object, 241);
  inp_marker_redraw(kPreviewSlot);
  std::vector<D_POINT> chain;
  for (const _PDOMAIN_CONTOUR& c : contours) {
    const auto& segs = c.segments;
    for (std::size_t i = 0; i < segs.size(); ++i) {
      const _PDOMAIN_ITEM& s = segs[i];
      rubber_set_color_a(kPreviewSlot, c.subtract ? cut_colour : contour_colour);
      if (markers) {
        inp_rubber_marker(kPreviewSlot, &s.start, kMarkNode);
        if (i + 1 == segs.size() && !vec3_equal_tol(&s.end, &segs.front().start, geo_tolerance))
          inp_rubber_marker(kPreviewSlot, &s.end, kMarkNode);
      }
      if (!pdomain_segment_chain(s, kDisplayPrecision, &chain)) continue;
      for (std::size_t k = 1; k < chain.size(); ++k) inp_rubber_segment(kPreviewSlot, &chain[k - 1], &chain[k]);
      if (markers && s.kind == GEO_KIND_ARC) inp_rubber_marker(kPreviewSlot, &s.middle, kMarkMiddle);
    }
  }
  if (contours.empty() || contours.front().segments.empty()) return;
  // The direction points are carried along, one unit from the first node.
  const D_POINT from = contours.front().segments.front().start;
  D_POINT along = use_projection ? projection_direction : plane_normal;
  if (!vec3_normalize(&along)) return;
  const D_POINT to{from.x + along.x, from.y + along.y, from.z + along.z};
  static constexpr std::int32_t kXs[8] = {0, 0, 11, 11, 20, 11, 11, 0};
  static constexpr std::int32_t kYs[8] = {0, 2, 2, 4, 0, -4, -2, -2};
  rubber_set_param_b(kPreviewSlot, reg_settings.reg_osnap_marker_size);
  rubber_set_color_a(kPreviewSlot, reg_settings.reg_screen_highlight_strong_colour);
  rubber_set_color_c(kPreviewSlot, reg_settings.reg_screen_highlight_strong_colour);
  inp_rubber_polyline(kPreviewSlot, kXs, kYs, 8);
  inp_rubber_point_or_line(kPreviewSlot, &from, &to);
}

int PDomain::DrawPickedSegment(const _PDOMAIN_ITEM& segment, const D_POINT& cursor) {
  const int colour = reg_settings.reg_screen_highlight_strong_colour;
  const std::uint8_t colours[3] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour),
                                   static_cast<std::uint8_t>(colour)};
  if (context.mode == 1) {
    context.end_nearer = vec3_distance(&cursor, &segment.end) < vec3_distance(&cursor, &segment.start) ? 1 : 0;
    view_mark_point_all(-1, context.end_nearer ? &segment.end : &segment.start, kMarkNode,
                        reg_settings.reg_osnap_marker_size, colours);
  }
  if (segment.kind == GEO_KIND_LINE)
    return view_mark_segment_all(-1, &segment.geometry.line.start, &segment.geometry.line.end, colour);
  if (segment.kind == GEO_KIND_ARC) return inp_rubber_arc(-1, nullptr, &segment.geometry.arc, 0, colour);
  return wnd_redraw_may_continue();
}

int pdomain_segment_pick_cb(int x, int y) {
  PDomain* d = pdomain_running;
  if (!d) return 1;
  D_POINT at;
  cursor_model_point(x, y, &at);
  _PDOMAIN_ITEM *previous = nullptr, *segment = nullptr, *next = nullptr;
  int contour = -1;
  if (!d->PickSegment(at, &previous, &segment, &next, &contour)) return wnd_redraw_may_continue();
  const int go_on = d->DrawPickedSegment(*segment, at);
  if (d->context.mode == 2) {
    char code[8];
    std::snprintf(code, sizeof code, "%d", segment->code);
    const int offset = reg_settings.reg_osnap_marker_size / 2 + 3;
    view_draw_overlay_text(x + offset, y + offset, 0, code);
  }
  return go_on;
}

int pdomain_node_pick_cb(int x, int y) {
  PDomain* d = pdomain_running;
  if (!d) return 1;
  D_POINT at;
  cursor_model_point(x, y, &at);
  _PDOMAIN_ITEM *previous = nullptr, *next = nullptr, *arc = nullptr;
  int contour = -1;
  if (!d->PickNode(at, d->context.mode, &previous, &next, &contour, &arc)) return wnd_redraw_may_continue();
  const int colour = reg_settings.reg_screen_highlight_strong_colour;
  const std::uint8_t colours[3] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour),
                                   static_cast<std::uint8_t>(colour)};
  const int size = reg_settings.reg_osnap_marker_size;
  if (arc) {
    if (!d->DrawPickedSegment(*arc, at)) return 0;
    return view_mark_point_all(-1, &arc->middle, kMarkMiddle, size, colours);
  }
  if (previous && !d->DrawPickedSegment(*previous, at)) return 0;
  if (next && !d->DrawPickedSegment(*next, at)) return 0;
  const D_POINT& node = previous ? previous->end : next->start;
  if (!view_mark_point_all(-1, &node, kMarkNode, size, colours)) return 0;
  // The line that would take the node's place when it is deleted.
  if (d->context.mode != 0 && previous && next)
    return view_draw_segment(&previous->start, &next->end, -1, 1, 5, 5, colour, 0);
  return 1;
}
