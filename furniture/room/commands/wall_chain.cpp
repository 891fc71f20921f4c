/*
 * Lets the user draw a chain of walls point by point and builds them into a copy of the room, or
 * into a new room when there is none. WallChainCreate loops over two stages: the first takes the
 * start point, the next takes end points in the current mode, and each accepted one becomes a
 * segment. Nothing is built until the chain ends, when chain_build adds the segments in one go.
 * While requests run, their preview callbacks reach the chain through g_chain. Clicks and previews
 * both pass through chain_snap, which uses the capture distance and snapping switch shared with
 * the other room commands.
 */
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
#include "macro/input_aids.h"
#include "platform/text/numfmt.h"
#include "render/aux/aux_draw.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"

namespace {

// The order matters: chain_snap tests for free, x and y together with mode <= kChainY.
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
// Numbers are taken only in the modes that fix a direction, where a length alone gives the end
// point.
constexpr std::uint32_t kChainPointOrNumberFlags = kChainPointFlags | REQ_F_REAL;

// The state of one run of the command. The room is only read; a null one means a new room is made
// at the end. One record, work, serves the whole chain, so a change to it also affects the
// segments already drawn.
struct Chain {
  ENT_HEADER* room;
  ParamSet work;
  std::vector<std::pair<D_POINT, D_POINT>> segments;
  // Start of each segment, kept at the same length as segments so that a step back can restore
  // current.
  std::vector<D_POINT> starts;
  D_POINT current{};
  int mode = kChainFree;
  double polar = 0;  // radians
  // True only while segments is empty; current means nothing until the start point is taken.
  bool first_stage = true;
};

// The chain the running request previews; null outside the command.
Chain* g_chain = nullptr;

D_POINT chain_answer_point() { return {inp_answer.point[0], inp_answer.point[1], 0}; }
// Compares x and y only; z plays no part.
bool chain_same_point(const D_POINT& a, const D_POINT& b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-6; }

// Nearest x and y among the candidates replace the point's within the
// capture distance (when snapping is on).
// 0 nothing, 1 x, 2 y, 3 both taken.
int chain_axis_snap(D_POINT* p, const std::vector<D_POINT>& candidates) {
  if (!room_axis_snapping) return 0;
  // Each axis keeps its own best distance, always measured from the unmoved point, so x and y may
  // come from different corners. With a capture distance of 300, the point (100, 950) and corners
  // (0, 0) and (2000, 1000) give (0, 1000) and the result 3. The comparison is strict, so a
  // distance of 0 switches this snapping off.
  double best_x = room_capture_distance, best_y = room_capture_distance;
  double x = p->x, y = p->y;
  int taken = 0;
  for (const D_POINT& c : candidates) {
    if (std::fabs(c.x - p->x) < best_x) best_x = std::fabs(c.x - p->x), x = c.x, taken |= 1;
    if (std::fabs(c.y - p->y) < best_y) best_y = std::fabs(c.y - p->y), y = c.y, taken |= 2;
  }
  p->x = x;
  p->y = y;
  return taken;
}

std::vector<D_POINT> chain_contour_points(ENT_HEADER* room) {
  std::vector<D_POINT> out;
  // Plan points are numbered from 1; without a room the list is empty.
  for (int k = 1, n = room ? RoomPointCount(room) : 0; k <= n; ++k) {
    const ROOM_POINT* p = RoomPoint(room, k);
    out.push_back({p->x, p->y, p->z});
  }
  return out;
}

// Markers of a snapped point: 0 none, 1 one axis, 2 both axes, 3 the foot
// on a wall face, 4 slid along a face to a corner's x or y.
struct ChainSnap {
  int marker = 0;
  // Ends of the wall face found; chain_draw reads them only for marker 3.
  D_POINT face[2]{};
};

// A free point snapped to the room: onto a wall face near it (slid along
// the face to a corner's x or y when that is nearer than the capture
// distance), else to the corners' axes.
D_POINT chain_snap(const Chain& c, D_POINT p, bool next_stage, ChainSnap* how = nullptr) {
  ChainSnap ignored;
  ChainSnap& h = how ? *how : ignored;
  h.marker = 0;
  std::vector<D_POINT> corners = chain_contour_points(c.room);
  // The current point counts as a corner too, so a wall can line up with the start of the segment
  // being drawn.
  if (next_stage) corners.push_back(c.current);
  if (!c.room) {
    // Without a room only the current point can attract, and the marker shows only when both axes
    // are taken, that is, when the point falls onto the current one.
    if (next_stage && c.mode <= kChainY) h.marker = chain_axis_snap(&p, {c.current}) == 3 ? 2 : 0;
    return p;
  }
  // With a room, the x, y and polar modes return the point as projected; snapping it could pull it
  // off its fixed direction.
  if (c.mode != kChainFree) return p;
  D_POINT foot{}, other[2];
  // A face within reach wins over the corners' axes, which are tried only when no face is near.
  if (NearestWallFace(&p, c.room, room_capture_distance, &foot, h.face, other)) {
    if (room_axis_snapping) {
      const D_POINT* face = h.face;
      const double dx = face[1].x - face[0].x, dy = face[1].y - face[0].y;
      for (const D_POINT& k : corners) {
        // The point of the face line with the corner's x, or with its y.
        for (int axis = 0; axis < 2; ++axis) {
          const double d = axis ? dy : dx;
          // A face running square to this axis has no single point with the corner's coordinate,
          // and the division below would be by zero.
          if (std::fabs(d) < 1e-9) continue;
          // The fraction along the face at which its line reaches the corner's coordinate. For a
          // face from (0, 0) to (4000, 0), a foot at (1900, 0) and a corner at (2000, 3000), t is
          // 0.5 and the point (2000, 0) lies 100 from the foot, so it is taken at a distance of
          // 300. The first corner that fits ends the search, x tried before y.
          const double t = ((axis ? k.y : k.x) - (axis ? face[0].y : face[0].x)) / d;
          const D_POINT on{face[0].x + t * dx, face[0].y + t * dy, 0};
          if (std::hypot(on.x - foot.x, on.y - foot.y) < room_capture_distance) {
            h.marker = 4;
            return on;
          }
        }
      }
    }
    h.marker = 3;
    return foot;
  }
  const int taken = chain_axis_snap(&p, corners);
  h.marker = taken == 3 ? 2 : taken ? 1 : 0;
  return p;
}

constexpr std::uint8_t kChainColours[3] = {7, 0, 0};

// What the preview shows of the point: the corners, the current point, the
// snap's marker and, in the next stage, the wall to it.
void chain_draw(const Chain& c, const D_POINT& p, const ChainSnap& how) {
  for (const D_POINT& k : chain_contour_points(c.room)) view_mark_point_all(-1, &k, 0, 1, kChainColours);
  if (!c.first_stage) view_mark_point_all(-1, &c.current, 0, 1, kChainColours);
  switch (how.marker) {
    case 1: view_draw_marker_all(-1, &p, 5, 3, kChainColours); break;
    case 2: view_draw_marker_all(-1, &p, 7, 5, kChainColours); break;
    case 4: view_draw_marker_all(-1, &p, 9, 5, kChainColours); break;
    case 3:
      for (const D_POINT& end : how.face) {
        inp_rubber_line_default(-1, &end, &p, 7, 7);
        view_mark_midpoint(&end, &p, 0, 57600);
      }
      break;
    default: view_mark_point_all(-1, &p, 0, 1, kChainColours); break;
  }
  // The segments are not in any room yet, so they are drawn from the working record and follow its
  // changes at once.
  for (const auto& [start, end] : c.segments) DrawWallBox(c.work, start, end);
  if (!c.first_stage) DrawWallBox(c.work, c.current, p);
}

// The point request's preview.
int chain_preview(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  int marker = 0;
  WallChainPreview(p, 1, &marker);
  return 1;
}

// The angle request's preview: a wall 1000 long from the current point
// towards the cursor.
int chain_angle_preview(int x, int y) {
  Chain* c = g_chain;
  if (!c) return 1;
  D_POINT p;
  cursor_model_point(x, y, &p);
  p = on_user_plane(p);
  const double d = std::hypot(p.x - c->current.x, p.y - c->current.y);
  // With the cursor on the current point there is no direction, and the scaling below would divide
  // by zero.
  if (d <= 0) return 1;
  const D_POINT end{c->current.x + 1000 * (p.x - c->current.x) / d, c->current.y + 1000 * (p.y - c->current.y) / d,
                    c->current.z};
  DrawWallBox(c->work, c->current, end);
  return 1;
}

// A point request of the chain with its preview; the typed or offered
// number is the request's live value.
int chain_request(const std::int32_t* words, const std::int32_t* options, const char* prompt, std::uint32_t flags) {
  req_reset();
  req_set_prompt(prompt);
  req_set_keyword_list(words);
  req_set_option_list(options);
  req_set_flags(flags);
  // Only requests that take a number show the live value.
  if (flags & REQ_F_REAL) req_set_value_labels(1, inp_req.prompt, nullptr, nullptr);
  req_set_point_callback(&chain_preview);
  return req_run();
}

// Called on each round of the command's loop, so the checks follow the last change of mode or
// snapping.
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
        // The sign is dropped: -150 sets 150. The new distance also holds for the other room
        // commands.
        room_capture_distance = std::fabs(req_answer_number());
        return 1;
      }
      // These answers keep the old distance and return to the chain's own request.
      if (a == REQ_DONE || a == REQ_EMPTY || a == REQ_KEYWORD) return 1;
      *r = a == REQ_COMMAND ? REQ_DONE : 0;
      // REQ_DONE in *r, set when another command was started, tells the caller to build what is
      // drawn so far and return 2; 0 drops the chain.
      return -1;
    }
    case kChainWallParameters:
      // Accepted parameters also become the template that later chains start from.
      if (WallDialog(&c.work) == 3) ParamSetCopy(&furn_wall_template(), &c.work);
      return 1;
    default: return 0;
  }
}

// The end point of a typed number in the current mode; false when it is
// too small (message 12537).
bool chain_point_of_number(Chain& c, double v, D_POINT* end) {
  // Too short for a wall, zero included; the caller then asks again in the same mode.
  if (std::fabs(v) < 0.1) {
    msg_show(12537, nullptr, 0);
    return false;
  }
  // The sign picks the side: in y mode, -500 from (1000, 0) ends at (1000, -500). The last branch
  // serves the polar length, the only other mode whose request takes numbers.
  if (c.mode == kChainX) *end = {c.current.x + v, c.current.y, c.current.z};
  else if (c.mode == kChainY) *end = {c.current.x, c.current.y + v, c.current.z};
  else *end = {c.current.x + v * std::cos(c.polar), c.current.y + v * std::sin(c.polar), c.current.z};
  return true;
}

D_POINT chain_point_of_click(Chain& c, D_POINT p) {
  // The same projection as in WallChainPreview. Keep the two alike, or a click ends the wall away
  // from where it was drawn.
  if (c.mode == kChainX) p = {p.x, c.current.y, c.current.z};
  else if (c.mode == kChainY) p = {c.current.x, p.y, c.current.z};
  else if (c.mode == kChainPolarLength) {
    // The foot on the polar line.
    const double t = (p.x - c.current.x) * std::cos(c.polar) + (p.y - c.current.y) * std::sin(c.polar);
    // With polar 0 and current (0, 0), a click at (800, 300) gives t = 800 and the end (800, 0). A
    // click behind the current point gives a negative t, so the wall runs backwards.
    p = {c.current.x + t * std::cos(c.polar), c.current.y + t * std::sin(c.polar), c.current.z};
  }
  return chain_snap(c, p, true);
}

// The segment to the end point, unless it is the current point.
bool chain_add_segment(Chain& c, const D_POINT& end) {
  // Snapping can pull a click back onto the current point, so the message names the capture
  // distance.
  if (chain_same_point(end, c.current)) {
    char distance[64];
    num_text_auto(room_capture_distance, distance);
    msg_show(13001, plat::c_format(txt_res_field(29481, 3), distance).c_str(), 0);
    return false;
  }
  // Both lists grow together here and shrink together on a step back.
  c.starts.push_back(c.current);
  c.segments.emplace_back(c.current, end);
  c.current = end;
  return true;
}

int chain_build(Chain& c, int result, ENT_HEADER** out) {
  // Nothing to build: the result stands and *out stays null. A given room without new segments
  // still yields an unchanged copy.
  if (!c.room && c.segments.empty()) return result;
  ENT_HEADER* target = c.room ? RoomCopy(c.room) : RoomNew();
  if (!target) return 0;
  if (!AddWallsToRoom(target, &c.work, c.segments)) {
    // The target belongs to this function until it is handed out, so each failure destroys it.
    obj_destroy(target, nullptr);
    return 0;
  }
  // Skipped for an empty chain, which has not changed the extents.
  if (!c.segments.empty() && !RoomRefreshExtents(target)) {
    obj_destroy(target, nullptr);
    return 0;
  }
  *out = target;
  return result;
}

// The next point's request by mode; the answer's result.
int chain_ask_next(Chain& c) {
  // The option measured from the previous wall needs one, so its id is negated until a segment
  // exists. chain_request runs the request before it returns, so the pointers into these local
  // lists hold for as long as it runs.
  std::vector<std::int32_t> options = {kChainDone,  kChainStepBack, c.segments.empty() ? -kChainFromPreviousKey : kChainFromPreviousKey,
                                       kChainFreeKey, kChainXKey,  kChainYKey,
                                       kChainPolarKey, kChainSwapSide, kChainSeparator,
                                       kChainCapture, kChainSnapOn, kChainSnapOff,
                                       IDLIST_END};
  // Typed, the options are words of their own (no separator, none unavailable).
  std::vector<std::int32_t> words;
  for (std::int32_t id : options)
    if (id > 0 && id != kChainSeparator) words.push_back(id);
  // The two modes that ask an angle do not get here: the loop has turned them into polar length or
  // free before.
  switch (c.mode) {
    case kChainX: return chain_request(words.data(), options.data(), txt_res_field(29481, 1), kChainPointOrNumberFlags);
    case kChainY: return chain_request(words.data(), options.data(), txt_res_field(29481, 2), kChainPointOrNumberFlags);
    case kChainPolarLength: return chain_request(words.data(), options.data(), txt_load(28720), kChainPointOrNumberFlags);
    default: return chain_request(words.data(), options.data(), txt_load(28702), kChainPointFlags);
  }
}

}  // namespace

D_POINT WallChainPreview(const D_POINT& cursor, int draw, int* marker) {
  *marker = -1;
  Chain* c = g_chain;
  if (!c) return cursor;
  // The cursor is first put on the user plane, then onto the mode's line, and only then snapped.
  D_POINT p = on_user_plane(cursor);
  bool offered = false;
  double value = 0;
  if (!c->first_stage) {
    if (c->mode == kChainX || c->mode == kChainY) {
      const bool along_x = c->mode == kChainX;
      // The length is cut to whole units and keeps its sign: a cursor 1234.7 to the left of the
      // current point offers -1234.
      value = std::trunc(along_x ? p.x - c->current.x : p.y - c->current.y);
      p = along_x ? D_POINT{p.x, c->current.y, c->current.z} : D_POINT{c->current.x, p.y, c->current.z};
      offered = true;
    } else if (c->mode == kChainPolarLength) {
      const double t = (p.x - c->current.x) * std::cos(c->polar) + (p.y - c->current.y) * std::sin(c->polar);
      p = {c->current.x + t * std::cos(c->polar), c->current.y + t * std::sin(c->polar), c->current.z};
      value = std::trunc(t);
      offered = true;
    }
  }
  ChainSnap how;
  p = chain_snap(*c, p, !c->first_stage, &how);
  // The number was measured before snapping, so it is the length along the line, not to the
  // snapped point.
  if (offered) req_set_default_numbers(1, &value);
  if (draw) chain_draw(*c, p, how);
  *marker = how.marker;
  return p;
}

int WallChainCreate(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  Chain c;
  c.room = room;
  // A copy, so that swapping the side changes this chain alone; the template is written only when
  // the parameter dialog is accepted.
  ParamSetCopy(&c.work, &furn_wall_template());
  // The previews read the chain while its requests run.
  struct Previewed {
    explicit Previewed(Chain* c) { g_chain = c; }
    // Clears the pointer on every way out of the command; otherwise a later preview would read a
    // chain that is gone.
    ~Previewed() { g_chain = nullptr; }
  } previewed(&c);
  for (;;) {
    chain_mark_options(c);
    if (c.first_stage) {
      static const std::int32_t options[] = {kChainWallParameters, kChainSeparator, kChainCapture, kChainSnapOn, kChainSnapOff, IDLIST_END};
      static const std::int32_t words[] = {kChainWallParameters, kChainCapture, kChainSnapOn, kChainSnapOff, IDLIST_END};
      const int r = chain_request(words, options, txt_load(28701), kChainPointFlags);
      if (r == REQ_KEYWORD) {
        int ended = 0;
        if (chain_common_option(c, inp_answer.chosen_id, &ended) < 0) return ended == REQ_DONE ? chain_build(c, 2, out) : 0;
        continue;
      }
      if (r == REQ_POINT || r == REQ_EMPTY) {
        // An empty answer starts the chain at the last point entered, unlike in the next stage,
        // where it ends the chain.
        const D_POINT p = r == REQ_POINT ? chain_answer_point() : D_POINT{inp_point_state.last_point.x, inp_point_state.last_point.y, 0};
        // There is no current point yet, so only the room's faces and corners can attract the
        // start.
        c.current = chain_snap(c, p, false);
        c.mode = kChainFree;
        c.first_stage = false;
        continue;
      }
      // No segment exists in this stage, so this gives an unchanged copy of the room, or nothing
      // when there is no room.
      if (r == REQ_DONE) return chain_build(c, 3, out);
      if (r == REQ_COMMAND) return chain_build(c, 2, out);
      return 0;
    }

    // Polar and angle modes ask their angle first.
    if (c.mode == kChainPolarAngle || (c.mode == kChainFromPrevious && !c.segments.empty())) {
      double angle = 0;
      const int a = ask_angle_echo(&angle, REQ_F_REAL, &chain_angle_preview, nullptr, nullptr);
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
        // For a wall from (0, 0) to (1000, 0) the direction back is 180 degrees. An angle of 90
        // then gives a polar of 90, a wall towards +y, and an angle of 180 gives 0, straight on.
        const double back = std::atan2(s.y - e.y, s.x - e.x);
        c.polar = back - angle;
      }
      // The angle is settled; the next round asks for the length along it.
      c.mode = kChainPolarLength;
      continue;
    }
    // Without a previous wall there is nothing to measure the angle from.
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
        // Taking back the only segment also drops the start point, and so does a step back before
        // any segment: the first stage then asks for it anew.
        case kChainStepBack:
          if (c.segments.empty()) {
            c.first_stage = true;
          } else {
            c.segments.pop_back();
            // Drawing resumes from where the removed wall began.
            c.current = c.starts.back();
            c.starts.pop_back();
            c.mode = kChainFree;
            if (c.segments.empty()) c.first_stage = true;
          }
          break;
        // Switches between 2 and 0; any other value becomes 2 first. The walls already drawn
        // change side too, as they share the record.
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
      // Done and an empty answer both end the chain and keep its walls.
      return chain_build(c, 3, out);
    } else if (r == REQ_COMMAND) {
      return chain_build(c, 2, out);
    } else {
      return 0;
    }
    // A refused number leaves the chain and its mode unchanged.
    if (!have) continue;
    if (chain_add_segment(c, end)) {
      // After a wall along x the next runs along y and the reverse, so right-angled rooms need no
      // change of option. A polar wall falls back to free, since its angle was meant for one wall.
      // A refused segment keeps the mode.
      if (c.mode == kChainX) c.mode = kChainY;
      else if (c.mode == kChainY) c.mode = kChainX;
      else if (c.mode == kChainPolarLength) c.mode = kChainFree;
    }
  }
}
