#include "furniture/room/commands/wall_chain.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/room/commands/room_moves.h"
#include "furniture/room/commands/room_parts.h"
#include "furniture/room/dialogs/room_dialogs.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "geom/model/o_record.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/text/numfmt.h"
#include "ui/prompts/point_value.h"

namespace {

enum ChainMode : int { kChainFree = 0, kChainX = 1, kChainY = 2, kChainPolarAngle = 3, kChainPolarLength = 4, kChainFromPrevious = 5 };
enum : std::int32_t {
  kChainDone = 17002,
  kChainStepBack = 17007,
  kChainSwapSide = 17433,
  kChainWallParameters = 17319,
  kChainFromPreviousKey = 28520,
  kChainFreeKey = 28521,
  kChainXKey = 28522,
  kChainYKey = 28523,
  kChainPolarKey = 28524,
  kChainCapture = 28660,
  kChainSnapOn = 28661,
  kChainSnapOff = 28662,
  kChainSeparator = 32766,
};
constexpr std::uint32_t kChainPointFlags = REQ_F_POINT | REQ_F_KEYWORD | REQ_F_LINE_EMPTY;
constexpr std::uint32_t kChainPointOrNumberFlags = kChainPointFlags | REQ_F_REAL;

struct Chain {
  ENT_HEADER* room;
  ParamSet work;
  std::vector<std::pair<D_POINT, D_POINT>> segments;
  std::vector<D_POINT> starts;
  D_POINT current{};
  int mode = kChainFree;
  double polar = 0;  // radians
};

D_POINT chain_answer_point() { return {inp_answer.point[0], inp_answer.point[1], 0}; }
bool chain_same_point(const D_POINT& a, const D_POINT& b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-6; }

// Nearest x and y among the candidates replace the point's within the
// capture distance (when snapping is on).
void chain_axis_snap(D_POINT* p, const std::vector<D_POINT>& candidates) {
  if (!room_axis_snapping) return;
  double best_x = room_capture_distance, best_y = room_capture_distance;
  double x = p->x, y = p->y;
  for (const D_POINT& c : candidates) {
    if (std::fabs(c.x - p->x) < best_x) best_x = std::fabs(c.x - p->x), x = c.x;
    if (std::fabs(c.y - p->y) < best_y) best_y = std::fabs(c.y - p->y), y = c.y;
  }
  p->x = x;
  p->y = y;
}

std::vector<D_POINT> chain_contour_points(ENT_HEADER* room) {
  std::vector<D_POINT> out;
  for (int k = 1, n = room ? RoomPointCount(room) : 0; k <= n; ++k) {
    const ROOM_POINT* p = RoomPoint(room, k);
    out.push_back({p->x, p->y, p->z});
  }
  return out;
}

// A free point snapped to the room: onto a wall face near it (slid along
// the face to a corner's x or y when that is nearer than the capture
// distance), else to the corners' axes.
D_POINT chain_snap(const Chain& c, D_POINT p, bool next_stage) {
  std::vector<D_POINT> corners = chain_contour_points(c.room);
  if (next_stage) corners.push_back(c.current);
  if (!c.room) {
    if (next_stage && c.mode <= kChainY) chain_axis_snap(&p, {c.current});
    return p;
  }
  if (c.mode != kChainFree) return p;
  D_POINT foot{}, face[2], other[2];
  if (NearestWallFace(&p, c.room, room_capture_distance, &foot, face, other)) {
    if (room_axis_snapping) {
      const double dx = face[1].x - face[0].x, dy = face[1].y - face[0].y;
      for (const D_POINT& k : corners) {
        // The point of the face line with the corner's x, or with its y.
        for (int axis = 0; axis < 2; ++axis) {
          const double d = axis ? dy : dx;
          if (std::fabs(d) < 1e-9) continue;
          const double t = ((axis ? k.y : k.x) - (axis ? face[0].y : face[0].x)) / d;
          const D_POINT on{face[0].x + t * dx, face[0].y + t * dy, 0};
          if (std::hypot(on.x - foot.x, on.y - foot.y) < room_capture_distance) return on;
        }
      }
    }
    return foot;
  }
  chain_axis_snap(&p, corners);
  return p;
}

void chain_mark_options(const Chain& c) {
  keyword_set_checked(kChainFreeKey, c.mode == kChainFree);
  keyword_set_checked(kChainXKey, c.mode == kChainX);
  keyword_set_checked(kChainYKey, c.mode == kChainY);
  keyword_set_checked(kChainPolarKey, c.mode == kChainPolarAngle);
  keyword_set_checked(kChainFromPreviousKey, c.mode == kChainFromPrevious && !c.segments.empty());
  keyword_set_checked(kChainSnapOn, room_axis_snapping);
  keyword_set_checked(kChainSnapOff, !room_axis_snapping);
}

// Options common to both stages: 1 handled (ask again), 0 not one of them,
// -1 ends with the request's result in *r.
int chain_common_option(Chain& c, std::int32_t id, int* r) {
  switch (id) {
    case kChainSnapOn: room_axis_snapping = 1; return 1;
    case kChainSnapOff: room_axis_snapping = 0; return 1;
    case kChainCapture: {
      static const std::int32_t options[] = {kChainDone, IDLIST_END};
      const int a = req_ask(options, options, txt_res_field(29481, 0), REQ_F_REAL | REQ_F_KEYWORD | REQ_F_LINE_EMPTY);
      if (a == REQ_REAL) {
        room_capture_distance = std::fabs(req_answer_number());
        return 1;
      }
      if (a == REQ_DONE || a == REQ_EMPTY || a == REQ_KEYWORD) return 1;
      *r = a == REQ_COMMAND ? REQ_DONE : 0;
      return -1;
    }
    case kChainWallParameters:
      if (WallDialog(&c.work) == 3) ParamSetCopy(&furn_wall_template(), &c.work);
      return 1;
    default: return 0;
  }
}

// The end point of a typed number in the current mode; false when it is
// too small (message 12537).
bool chain_point_of_number(Chain& c, double v, D_POINT* end) {
  if (std::fabs(v) < 0.1) {
    msg_show(12537, nullptr, 0);
    return false;
  }
  if (c.mode == kChainX) *end = {c.current.x + v, c.current.y, c.current.z};
  else if (c.mode == kChainY) *end = {c.current.x, c.current.y + v, c.current.z};
  else *end = {c.current.x + v * std::cos(c.polar), c.current.y + v * std::sin(c.polar), c.current.z};
  return true;
}

D_POINT chain_point_of_click(Chain& c, D_POINT p) {
  if (c.mode == kChainX) p = {p.x, c.current.y, c.current.z};
  else if (c.mode == kChainY) p = {c.current.x, p.y, c.current.z};
  else if (c.mode == kChainPolarLength) {
    // The foot on the polar line.
    const double t = (p.x - c.current.x) * std::cos(c.polar) + (p.y - c.current.y) * std::sin(c.polar);
    p = {c.current.x + t * std::cos(c.polar), c.current.y + t * std::sin(c.polar), c.current.z};
  }
  return chain_snap(c, p, true);
}

// The segment to the end point, unless it is the current point.
bool chain_add_segment(Chain& c, const D_POINT& end) {
  if (chain_same_point(end, c.current)) {
    char distance[64];
    num_text_auto(room_capture_distance, distance);
    msg_show(13001, plat::c_format(txt_res_field(29481, 3), distance).c_str(), 0);
    return false;
  }
  c.starts.push_back(c.current);
  c.segments.emplace_back(c.current, end);
  c.current = end;
  return true;
}

int chain_build(Chain& c, int result, ENT_HEADER** out) {
  if (!c.room && c.segments.empty()) return result;
  ENT_HEADER* target = c.room ? RoomCopy(c.room) : RoomNew();
  if (!target) return 0;
  for (auto& [start, end] : c.segments) {
    if (!AddWallToRoom(target, &c.work, &start, nullptr, &end)) {
      obj_destroy(target, nullptr);
      return 0;
    }
  }
  if (!c.segments.empty() && !RoomRefreshExtents(target)) {
    obj_destroy(target, nullptr);
    return 0;
  }
  *out = target;
  return result;
}

// The next point's request by mode; the answer's result.
int chain_ask_next(Chain& c) {
  std::vector<std::int32_t> options = {kChainDone,  kChainStepBack, c.segments.empty() ? -kChainFromPreviousKey : kChainFromPreviousKey,
                                       kChainFreeKey, kChainXKey,  kChainYKey,
                                       kChainPolarKey, kChainSwapSide, kChainSeparator,
                                       kChainCapture, kChainSnapOn, kChainSnapOff,
                                       IDLIST_END};
  // Typed, the options are words of their own (no separator, none unavailable).
  std::vector<std::int32_t> words;
  for (std::int32_t id : options)
    if (id > 0 && id != kChainSeparator) words.push_back(id);
  switch (c.mode) {
    case kChainX: return req_ask(words.data(), options.data(), txt_res_field(29481, 1), kChainPointOrNumberFlags);
    case kChainY: return req_ask(words.data(), options.data(), txt_res_field(29481, 2), kChainPointOrNumberFlags);
    case kChainPolarLength: return req_ask(words.data(), options.data(), txt_load(28720), kChainPointOrNumberFlags);
    default: return req_ask(words.data(), options.data(), txt_load(28702), kChainPointFlags);
  }
}

}  // namespace

int WallChainCreate(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  Chain c;
  c.room = room;
  ParamSetCopy(&c.work, &furn_wall_template());
  bool first_stage = true;
  for (;;) {
    chain_mark_options(c);
    if (first_stage) {
      static const std::int32_t options[] = {kChainWallParameters, kChainSeparator, kChainCapture, kChainSnapOn, kChainSnapOff, IDLIST_END};
      static const std::int32_t words[] = {kChainWallParameters, kChainCapture, kChainSnapOn, kChainSnapOff, IDLIST_END};
      const int r = req_ask(words, options, txt_load(28701), kChainPointFlags);
      if (r == REQ_KEYWORD) {
        int ended = 0;
        if (chain_common_option(c, inp_answer.chosen_id, &ended) < 0) return ended == REQ_DONE ? chain_build(c, 2, out) : 0;
        continue;
      }
      if (r == REQ_POINT || r == REQ_EMPTY) {
        const D_POINT p = r == REQ_POINT ? chain_answer_point() : D_POINT{inp_point_state.last_point.x, inp_point_state.last_point.y, 0};
        c.current = chain_snap(c, p, false);
        c.mode = kChainFree;
        first_stage = false;
        continue;
      }
      if (r == REQ_DONE) return chain_build(c, 3, out);
      if (r == REQ_COMMAND) return chain_build(c, 2, out);
      return 0;
    }

    // Polar and angle modes ask their angle first.
    if (c.mode == kChainPolarAngle || (c.mode == kChainFromPrevious && !c.segments.empty())) {
      double angle = 0;
      const int a = ask_angle(&angle, REQ_F_REAL);
      if (a != 3) {
        if (a == REQ_DONE) return chain_build(c, 3, out);
        if (a == REQ_COMMAND) return chain_build(c, 2, out);
        return 0;
      }
      if (c.mode == kChainPolarAngle) {
        c.polar = angle;
      } else {
        // The previous wall's direction back from its end, turned by minus the angle.
        const auto& [s, e] = c.segments.back();
        const double back = std::atan2(s.y - e.y, s.x - e.x);
        c.polar = back - angle;
      }
      c.mode = kChainPolarLength;
      continue;
    }
    if (c.mode == kChainFromPrevious) c.mode = kChainFree;

    const int r = chain_ask_next(c);
    D_POINT end{};
    bool have = false;
    if (r == REQ_REAL) {
      have = chain_point_of_number(c, req_answer_number(), &end);
    } else if (r == REQ_POINT) {
      end = chain_point_of_click(c, chain_answer_point());
      have = true;
    } else if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      int ended = 0;
      const int common = chain_common_option(c, id, &ended);
      if (common < 0) return ended == REQ_DONE ? chain_build(c, 2, out) : 0;
      if (common > 0) continue;
      switch (id) {
        case kChainStepBack:
          if (c.segments.empty()) {
            first_stage = true;
          } else {
            c.segments.pop_back();
            c.current = c.starts.back();
            c.starts.pop_back();
            c.mode = kChainFree;
            if (c.segments.empty()) first_stage = true;
          }
          break;
        case kChainSwapSide: c.work.SidePlace = static_cast<std::int16_t>(c.work.SidePlace == 2 ? 0 : 2); break;
        case kChainFromPreviousKey: c.mode = kChainFromPrevious; break;
        case kChainFreeKey: c.mode = kChainFree; break;
        case kChainXKey: c.mode = kChainX; break;
        case kChainYKey: c.mode = kChainY; break;
        case kChainPolarKey: c.mode = kChainPolarAngle; break;
        default: break;
      }
      continue;
    } else if (r == REQ_DONE || r == REQ_EMPTY) {
      return chain_build(c, 3, out);
    } else if (r == REQ_COMMAND) {
      return chain_build(c, 2, out);
    } else {
      return 0;
    }
    if (!have) continue;
    if (chain_add_segment(c, end)) {
      if (c.mode == kChainX) c.mode = kChainY;
      else if (c.mode == kChainY) c.mode = kChainX;
      else if (c.mode == kChainPolarLength) c.mode = kChainFree;
    }
  }
}
