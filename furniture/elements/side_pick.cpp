/*
 * Finds the cabinet side or drawn edge under the cursor, draws previews while an element is placed
 * or stretched, and asks for numbers. The side questions run through ask_side, which repeats the
 * input request until the pick gives something other than 4. While a request waits, its draw
 * callback turns the screen point into a world point and passes it on to the box or rubber line
 * drawing. The parts meet in side_pick_state: the start, sizes, limits and modes must be set there
 * before a preview runs, and the picks leave their last side and best edge there. The screen picks
 * measure nearness in the view plane but give world points.
 */
#include "furniture/elements/side_pick.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/room/placement/place_desc.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"
#include "ui/prompts/number_ask.h"

SIDE_PICK_STATE side_pick_state;

namespace {

// The reach is measured in the view plane; a side exactly 500 away is already too far, as the
// comparison is strict.
constexpr double kSideReach = 500;
constexpr int kEmptyScene = 13112, kNothingThere = 13115, kValuePrompts = 29379, kRadiusPrompt = 16056;
constexpr int kMidMark = 57601;
constexpr std::uint32_t kAskFlags = REQ_F_POINT | REQ_F_KEYWORD;

D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT mul(const D_POINT& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const D_POINT& a, const D_POINT& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(const D_POINT& a) { return std::sqrt(dot(a, a)); }
D_POINT cross(const D_POINT& a, const D_POINT& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Dropping z makes later lengths and projections count across the view plane and not into its
// depth.
D_POINT flat(const D_POINT& p) { return {p.x, p.y, 0}; }

D_POINT to_view_plane(const D_POINT& world) {
  D_POINT v;
  view_world_to_view(&world, &v);
  return flat(v);
}

// The screen point is first unprojected to view coordinates and then taken to world; the picks
// below stop after the first step, because they compare in the view.
D_POINT cursor_world(int x, int y) {
  D_POINT v, w;
  view_unproject_point(std::int16_t(x), std::int16_t(y), &v);
  view_view_to_world(&v, &w);
  return w;
}

// The parameter of p's projection on a-b; false when a and b coincide.
bool project(const D_POINT& a, const D_POINT& b, const D_POINT& p, double* t) {
  const D_POINT d = sub(b, a);
  const double l2 = dot(d, d);
  if (l2 <= geo_tolerance * geo_tolerance) return false;
  *t = dot(sub(p, a), d) / l2;
  return true;
}

// The pick filter: groups and breps, so other drawn objects do not answer for a cabinet.
OMOD_TYPESET cabinet_types() {
  OMOD_TYPESET types{};
  typeset_add(&types, OT_GROUP);
  typeset_add(&types, OT_BREP);
  return types;
}

std::string prompt_field(int n) {
  const char* t = txt_res_field(kValuePrompts, n);
  return t ? t : "";
}

}  // namespace

int SideEdgeNearest(const D_POINT corners[8], const D_POINT& p, int upper, D_POINT* a, D_POINT* b) {
  // The placement box keeps its bottom face in corners 0..3 and its top in 4..7.
  const int base = upper ? 4 : 0;
  const D_POINT at = flat(p);
  // Starting from the reach makes one comparison serve for both the limit and the search; on a tie
  // the earlier side stays.
  double best = kSideReach;
  int taken = -1;
  for (int k = 0; k < 4; ++k) {
    const D_POINT& c1 = corners[base + k];
    // The modulo closes the face: side 3 runs from corner 3 back to corner 0.
    const D_POINT& c2 = corners[base + (k + 1) % 4];
    const D_POINT v1 = to_view_plane(c1), v2 = to_view_plane(c2);
    double t = 0;
    // A side seen end-on projects to one point and is passed over before t is read. A foot outside
    // 0..1 is passed over too, so a side does not answer beyond its ends.
    if (!project(v1, v2, at, &t) || t < 0 || t > 1) continue;
    const double d = len(sub(at, add(v1, mul(sub(v2, v1), t))));
    if (d < best) {
      best = d, taken = k;
      if (a) *a = c1;
      if (b) *b = c2;
    }
  }
  return taken;
}

int EdgeDeeperAtCursor(const ELEM_EDGE& e, const ELEM_EDGE& f, const D_POINT& cursor) {
  // Interpolates by the cursor's plain distance from end a, not by a projection. With z 0 at a, 10
  // at b, a length of 100 in the view plane and the cursor 30 from a, the depth is 0 + 30 / 100 *
  // 10 = 3.
  auto depth = [&cursor](const ELEM_EDGE& edge, double* out) {
    D_POINT a, b;
    view_world_to_view(&edge.a, &a);
    view_world_to_view(&edge.b, &b);
    const double length = len(sub(flat(b), flat(a)));
    if (length < geo_tolerance) return false;
    *out = a.z + len(sub(flat(cursor), flat(a))) / length * (b.z - a.z);
    return true;
  };
  double de = 0, df = 0;
  if (!depth(e, &de) || !depth(f, &df)) return 0;
  // The edge with the greater view z counts as the deeper one; equal depths give 0, so the edge
  // found first stays.
  return df < de ? 1 : 0;
}

// Gives 3, 4 or 0 as the header tells. The object is cleared at the start, but a and b are written
// on 3 alone, so a caller must not read them after another result. Success also records the side's
// index and draws the side as a rubber line, which is why SidePreviewDraw need not draw it again.
int PickCabinetSide(int x, int y, ENT_HEADER** object, D_POINT* a, D_POINT* b) {
  if (object) *object = nullptr;
  if (!views_state.view_current) return 0;
  const OMOD_TYPESET types = cabinet_types();
  ENT_HEADER* picked = nullptr;
  // The first round passes start = 1 and later rounds 0 to go on through the hits, until one has a
  // top object. Result 2 means that the hits have run out.
  for (int start = 1; !picked; start = 0) {
    PICK_HIT hit{};
    const int r = view_pick_at_screen(std::int16_t(x), std::int16_t(y), inp_pick_aperture(), views_state.view_current,
                                      start, &types, &hit, 0, 0);
    if (r == 2) return 4;
    if (r != 0) return 0;
    picked = hit.top;
    pick_hit_release(&hit);
  }
  PLACE_DESC desc{};
  // The box whose corners are tested comes from the picked object's placement; an object without
  // one counts as nothing suitable, so the question is asked again.
  const int described = GetPlacementInfoByMode(picked, &desc, 0, 0);
  PlaceDescFree(&desc);
  if (!described) return 4;
  D_POINT p;
  view_unproject_point(std::int16_t(x), std::int16_t(y), &p);
  D_POINT c1, c2;
  const int k = SideEdgeNearest(desc.corners, p, side_pick_state.upper, &c1, &c2);
  if (k < 0) return 4;
  side_pick_state.last_edge = k;
  if (a) *a = c1;
  if (b) *b = c2;
  if (object) *object = picked;
  inp_rubber_line_default(-1, &c1, &c2, 16, 24);
  return 3;
}

int PickCabinetSideAtCursor(D_POINT* a, D_POINT* b, ENT_HEADER** object) {
  return PickCabinetSide(inp_answer.screen_x, inp_answer.screen_y, object, a, b);
}

// Goes through the hits to the end instead of stopping at the first, because the deepest line can
// come at any place in the order. The best edge is kept in side_pick_state, and its validity is
// cleared first so that an edge from an earlier pick cannot win.
int PickNearestEdge(int x, int y, int* index, ENT_HEADER** object, ELEM_EDGE* edge) {
  side_pick_state.best_valid = 0;
  if (!views_state.view_current) return 0;
  D_POINT cursor;
  view_unproject_point(std::int16_t(x), std::int16_t(y), &cursor);
  ENT_HEADER* owner = nullptr;
  int element = -1;
  for (int start = 1;; start = 0) {
    PICK_HIT hit{};
    const int r = view_pick_at_screen(std::int16_t(x), std::int16_t(y), inp_pick_aperture(), views_state.view_current,
                                      start, &omod_table.all_types, &hit, 1, 1);
    if (r == 2) break;
    if (r != 0) return 0;
    if (hit.top && hit.geometry_valid && hit.geometry.kind == OT_LINE) {
      ELEM_EDGE e;
      const auto* line = reinterpret_cast<const D_POINT*>(hit.geometry.data);
      // Both end points are copied out here, since the hit is released at the end of the round.
      e.a = line[0], e.b = line[1];
      if (!side_pick_state.best_valid || EdgeDeeperAtCursor(e, side_pick_state.best, cursor)) {
        side_pick_state.best = e, side_pick_state.best_valid = 1;
        owner = hit.top;
        // A negative element index means that the hit has none, and the selection's element index
        // is taken instead.
        element = hit.element >= 0 ? hit.element : hit.selection_element;
      }
    }
    pick_hit_release(&hit);
  }
  if (!side_pick_state.best_valid) return 4;
  if (edge) *edge = side_pick_state.best;
  if (object) *object = owner;
  if (index) *index = element;
  return 3;
}

int PickNearestEdgeAtCursor(int* index, ENT_HEADER** object, ELEM_EDGE* edge) {
  return PickNearestEdge(inp_answer.screen_x, inp_answer.screen_y, index, object, edge);
}

namespace {

// The question both side picks run; pick answers 3, 4 or another result.
template <class Pick>
int ask_side(int mode, const char* prompt, const std::int32_t* keywords, const std::int32_t* options, ReqPointFn draw,
             int empty_result, Pick pick) {
  // The mode is shared with the draw callbacks, so the caller's value is put in for the question
  // and the former one restored at the end, which lets questions nest.
  const std::int32_t kept = side_pick_state.mode;
  side_pick_state.mode = mode;
  int result = 0;
  for (;;) {
    // The request is built anew in each round, because the reset at its head would leave a
    // repeated question without its prompt, lists and callback.
    req_reset();
    req_set_cursor(0);
    req_set_draw_callback(draw);
    req_set_prompt(prompt ? prompt : "");
    req_set_keyword_list(keywords);
    req_set_option_list(options);
    req_set_flags(kAskFlags);
    result = req_run();
    // A keyword, a cancel or a break goes back to the caller as it is; a point alone leads to a
    // pick.
    if (result != REQ_POINT) break;
    if (!scene_state.scene_objects.first) {
      msg_show(kEmptyScene, nullptr, 0);
      result = empty_result;
      break;
    }
    result = pick();
    // Both a find (3) and a failed pick (0) end the question; 4 shows the message and asks again.
    if (result != 4) break;
    msg_show(kNothingThere, nullptr, 0);
  }
  req_set_draw_callback(nullptr);
  side_pick_state.mode = kept;
  return result;
}

}  // namespace

int PickCabinetSideAsk(int mode, const char* prompt, const std::int32_t* keywords, const std::int32_t* options,
                       ReqPointFn draw, ENT_HEADER** object, ELEM_EDGE* edge) {
  return ask_side(mode, prompt, keywords, options, draw, 0, [&] {
    // The pick fills a local edge, so the caller's edge stays untouched unless a side was found.
    ELEM_EDGE e{};
    const int r = PickCabinetSideAtCursor(&e.a, &e.b, object);
    if (r == 3 && edge) *edge = e;
    return r;
  });
}

int PickEdgeAsk(int mode, const char* prompt, const std::int32_t* keywords, const std::int32_t* options,
                ReqPointFn draw, ENT_HEADER** object, ELEM_EDGE* edge, EdgePickFn custom) {
  return ask_side(mode, prompt, keywords, options, draw, REQ_DONE, [&] {
    int index = 0, flag = 0;
    return custom ? custom(object, edge, &flag) : PickNearestEdgeAtCursor(&index, object, edge);
  });
}

// Distances are taken to the lines through the sides, not to the segments. With P = (0,0), Q =
// (600,500) and T = (590,100) they are 590, 10, 100 and 400, so the side at x = 600 wins with flag
// 0.
void NearestBoxSide(const D_POINT& p, const D_POINT& q, const D_POINT& t, D_POINT* a, D_POINT* b, int* flag) {
  const double z = side_pick_state.upper ? p.z : q.z;
  struct Side {
    D_POINT a, b;
    int flag;
    double distance;
  } sides[4] = {
      {{p.x, p.y, z}, {p.x, q.y, z}, 0, std::fabs(t.x - p.x)},
      {{q.x, p.y, z}, {q.x, q.y, z}, 0, std::fabs(t.x - q.x)},
      {{p.x, p.y, z}, {q.x, p.y, z}, 1, std::fabs(t.y - p.y)},
      {{p.x, q.y, z}, {q.x, q.y, z}, 1, std::fabs(t.y - q.y)},
  };
  const Side* best = &sides[0];
  for (const Side& s : sides)
    if (s.distance < best->distance) best = &s;
  *a = best->a, *b = best->b, *flag = best->flag;
}

void RunBoxPreview(const D_POINT& a, const D_POINT& b, const D_POINT& c, double w, double h, int mode) {
  D_POINT d = sub(c, b);
  const double l = len(d);
  if (l > geo_tolerance) d = mul(d, 1 / l);
  else d = len(sub(a, b)) > geo_tolerance ? D_POINT{0, 0, 1} : D_POINT{1, 0, 0};
  // The sideways direction is square to both run and rise. For A = (0,0,0), B = (100,0,0) and a
  // rise along z it is (0,1,0), so mode 0 with w = 50 puts the box between y = -50 and y = 0.
  D_POINT u = cross(sub(a, b), d);
  const double lu = len(u);
  // When the rise runs along A-B the product is near zero; it is left unscaled, and the box
  // shrinks to a flat figure instead of dividing by zero.
  if (lu > geo_tolerance) u = mul(u, 1 / lu);
  D_POINT p{}, e{};
  if (mode == 0) p = mul(u, -w);
  else if (mode == 1) p = mul(u, -w / 2), e = mul(u, w / 2);
  else e = mul(u, w);
  const D_POINT up = mul(d, h);
  const D_POINT ae = add(a, e), be = add(b, e), bp = add(b, p), ap = add(a, p);
  const D_POINT bottom[4] = {ae, be, bp, ap};
  auto mark = [](const D_POINT& from, const D_POINT& to) { view_mark_segment_all(-1, &from, &to, 16); };
  mark(be, bp), mark(bp, ap), mark(ap, ae);
  for (int k = 0; k < 4; ++k) {
    mark(bottom[k], add(bottom[k], up));
    mark(add(bottom[k], up), add(bottom[(k + 1) % 4], up));
  }
  inp_rubber_line_default(-1, &a, &b, 16, 24);
  view_mark_midpoint(&a, &b, 0, kMidMark);
}

// The cursor's height must exceed its x and y distances separately. From (0,0,0), cursor
// (30,40,100) gives a vertical run to (0,0,100), and a limit of 80 cuts it to (0,0,80). A limit of
// zero or less sets no bound.
D_POINT RunEndForCursor(const D_POINT& start, const D_POINT& cursor, double limit, int* vertical) {
  D_POINT e = cursor;
  const double dz = std::fabs(start.z - e.z);
  const bool up = std::fabs(start.x - e.x) < dz && std::fabs(start.y - e.y) < dz;
  if (up) e.x = start.x, e.y = start.y;
  else e.z = start.z;
  const D_POINT along = sub(e, start);
  const double l = len(along);
  if (limit > 0 && l > limit) e = add(start, mul(along, limit / l));
  if (vertical) *vertical = up ? 1 : 0;
  return e;
}

int RunPreviewDraw(int x, int y) {
  const SIDE_PICK_STATE& s = side_pick_state;
  int vertical = 0;
  const D_POINT e = RunEndForCursor(s.start, cursor_world(x, y), s.limit, &vertical);
  // A vertical run cannot rise along z, as the box would have no sideways direction; the cursor
  // gives it one.
  D_POINT towards = vertical ? cursor_world(x, y) : add(e, D_POINT{0, 0, 1});
  RunBoxPreview(s.start, e, towards, s.width, s.height, 0);
  return 1;
}

int SidePreviewDraw(int x, int y) {
  D_POINT a, b;
  ENT_HEADER* object = nullptr;
  // Without a side, or with one no longer than 1, both ends fall on the cursor, so the box still
  // follows it.
  if (PickCabinetSide(x, y, &object, &a, &b) != 3 || len(sub(b, a)) <= 1) a = b = cursor_world(x, y);
  if (side_pick_state.mode == 1) {
    const D_POINT& s = side_pick_state.start;
    RunBoxPreview(s, b, add(b, D_POINT{0, 0, 1}), side_pick_state.width, side_pick_state.height,
                  side_pick_state.box_mode);
  }
  return 1;
}

int LinePreviewDraw(int x, int y) {
  const D_POINT e = cursor_world(x, y);
  const D_POINT& s = side_pick_state.start;
  RunBoxPreview(s, e, add(e, D_POINT{0, 0, 1}), side_pick_state.width, side_pick_state.height,
                side_pick_state.box_mode);
  return 1;
}

// Projects the cursor on R0-R1 in the view plane and applies the same parameter to the world
// points. With R0, R1, R2 at x = 0, 1000, 1500 and the cursor at 1800, t = 1.8 is held to 1.5 and
// the end is at 1500: length 1500 from R0, or 500 from R1 in mode 1. The upper limit shortens the
// length but not the end point.
double StretchLength(D_POINT* out, const D_POINT& cursor, int show) {
  SIDE_PICK_STATE& s = side_pick_state;
  const D_POINT r0 = to_view_plane(s.run[0]), r1 = to_view_plane(s.run[1]), r2 = to_view_plane(s.run[2]);
  const D_POINT c = to_view_plane(cursor);
  double t = 1;
  if (!project(r0, r1, c, &t)) t = 1;
  const double run = len(sub(r1, r0));
  const double ratio = run < geo_tolerance ? 1 : len(sub(r2, r0)) / run;
  t = std::min(t, ratio);
  const D_POINT p = add(s.run[0], mul(sub(s.run[1], s.run[0]), t));
  s.moving = p;
  if (out) *out = p;
  double length = len(sub(p, s.stretch_mode == 1 ? s.run[1] : s.run[0]));
  // Mode 2 keeps the sign, negative behind R0, and limits length plus offset: 1500 with offset 100
  // and limit 1200 becomes 1100. Here a limit of 0 still binds, unlike in the other modes.
  if (s.stretch_mode == 2) {
    if (t < 0) length = -length;
    if (length + s.offset > s.upper_limit) length = s.upper_limit - s.offset;
  } else if (s.upper_limit > 0) {
    length = std::min(length, s.upper_limit);
  }
  if (show) {
    // Puts the running length into the input request's numbers.
    inp_req.number_count = 1;
    inp_req.numbers[0] = length;
  }
  return length;
}

int StretchPreviewDraw(int x, int y) {
  D_POINT end;
  StretchLength(&end, cursor_world(x, y), 1);
  inp_rubber_line_default(-1, &side_pick_state.run[0], &end, 16, 24);
  return 1;
}

int StretchPreviewLimitedDraw(int x, int y) {
  SIDE_PICK_STATE& s = side_pick_state;
  D_POINT end;
  StretchLength(&end, cursor_world(x, y), 1);
  const D_POINT along = sub(end, s.run[0]);
  const double l = len(along);
  // StretchLength leaves its point unlimited, so the drawn end is pulled back here to match the
  // limit, measured from R0.
  if (s.upper_limit > 0 && l > s.upper_limit) end = add(s.run[0], mul(along, s.upper_limit / l));
  RunBoxPreview(s.run[0], end, add(end, D_POINT{0, 0, 1}), s.width, s.height, s.box_mode);
  return 1;
}

namespace {

// The output is written on 3 alone. With cancel_counts, leaving the question is turned into 3 as
// well.
int ask_number(double* out, double start, const std::string& prompt, bool cancel_counts) {
  double v = start;
  int r = req_ask_double(0, nullptr, nullptr, &v, prompt.c_str(), nullptr);
  if (r == REQ_DONE && cancel_counts) r = 3;
  if (r != 3) return 0;
  *out = v;
  return 3;
}

}  // namespace

int AskValue12(double* out) { return ask_number(out, 0, prompt_field(12), false); }

int AskValue12Neg(double* out) {
  // Leaving the question takes the start value, except while a macro answers it.
  return ask_number(out, -CurElemDesc.panel.sizes[2], prompt_field(12), inp_req.input_mode != 8);
}

int AskPoint2(D_POINT* out) {
  // The answers go into a copy, so leaving the second question does not leave the caller with half
  // a point; the first refusal also stops the asking.
  D_POINT p = *out;
  if (ask_number(&p.x, p.x, prompt_field(14), false) != 3 || ask_number(&p.y, p.y, prompt_field(15), false) != 3) return 0;
  *out = p;
  return 3;
}

int AskPoint3(D_POINT* out) {
  D_POINT p = *out;
  if (ask_number(&p.x, p.x, prompt_field(16), false) != 3 || ask_number(&p.y, p.y, prompt_field(17), false) != 3 ||
      ask_number(&p.z, p.z, prompt_field(18), false) != 3)
    return 0;
  *out = p;
  return 3;
}

// The caller's value is the start value, so it must be set before the call.
int AskValue16056(double* out) {
  const char* t = txt_res_field(kRadiusPrompt, 0);
  return ask_number(out, *out, t ? t : "", false);
}
