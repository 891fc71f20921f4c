/*
 * Runs the plane question as a small state machine. inp_plane_prompt fills a PlaneAsk and calls
 * the method of the current stage until the stage is Leave; each method asks or computes one
 * thing, then names the next stage or leaves it unchanged to be asked again. Modes 1 and 2 go from
 * First straight to Finish, mode 3 passes Second and Plane, and mode 4 also Third; oriented planes
 * of modes 3 and 4 add Side and Ask. The draw callbacks get no context of their own, so the stages
 * pass them the points, plane and mode through g_pp and the view slots, which must be set before
 * the request runs.
 */
#include "ui/prompts/plane_prompt.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/kernel/lines.h"
#include "input/anchors.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "ui/prompts/point_prompt.h"

namespace {

// Outlives the prompt, so the next question starts in the mode last chosen: 1 or 2 from one point,
// 3 from two, 4 from three.
std::int16_t inp_plane_mode = 1;
std::int16_t inp_plane_reverse = 0;

constexpr std::int32_t kPpEnd = 17002, kModeV = 17026, kModeH = 17025, kModeTwo = 17109, kModeThree = 17108;
constexpr std::int32_t kReverse = 17263, kReverse2 = 17433, kPpBack = 17007, kReverseAsk = 17296;
constexpr int kTxtOnePoint = 5945, kTxtFirst = 15664, kTxtSecond = 15665, kTxtThird = 15666, kTxtSide = 15930;
constexpr int kMsgNoPlane = 12618, kMsgSameSecond = 12547, kMsgSameThird = 12548, kMsgSideInPlane = 12728;
constexpr std::int32_t kPpListEnd = 0x7fff;
constexpr int kPpColour = 240;

// What the draw callbacks read while the prompt runs.
struct PlanePreview {
  // 1 makes inp_plane_draw_preview show a plane at the cursor; 2 or 3 makes it outline the points
  // in p.
  int points = 1;  // defining points given to the side-point stage
  int mode = 1;
  int reverse = 0;
  int oriented = 0;
  D_POINT p[4] = {};  // the defining points; [3] the line of sight
  double plane[4] = {0, 0, 1, 0};
  // World length of ten screen pixels; 0 means not measured yet.
  double ten_pixels = 0;
  // The caller's array, not a copy: [0] is the low corner and [1] the high one.
  const D_POINT* box = nullptr;
  int third_stage = 0;
} g_pp;

// The prompt's own ids come first, then the caller's without their end mark, then one end mark for
// all. Own {17002} and caller {5, 0x7fff} give {17002, 5, 0x7fff}.
std::vector<std::int32_t> pp_joined(std::initializer_list<std::int32_t> own, const std::int32_t* caller) {
  std::vector<std::int32_t> v(own);
  if (caller)
    for (const std::int32_t* p = caller; *p != kPpListEnd; ++p) v.push_back(*p);
  v.push_back(kPpListEnd);
  return v;
}

std::string pp_caller_after(int id, const char* prompt) {
  std::string s = txt_load(id);
  if (prompt && *prompt) s += std::string(" ") + prompt;
  return s;
}

// A copy, since the next request writes its own answer into inp_answer.
D_POINT pp_answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

bool pp_same(const D_POINT& a, const D_POINT& b) { return vec3_distance(&a, &b) <= geo_tolerance; }

// The plane is left untouched when the points don't define one. The order of the points decides
// which way the normal faces.
int pp_plane_of(const D_POINT& a, const D_POINT& b, const D_POINT& c, double plane[4]) {
  D_POINT n;
  double d;
  if (!plane_from_3_points(&a, &b, &c, &n, &d)) return 0;
  plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = d;
  return 1;
}

// All four numbers change sign, so the plane holds the same points and only its positive side
// changes: (0,0,1,-5) becomes (0,0,-1,5).
void pp_reverse_plane(double plane[4]) {
  for (int i = 0; i < 4; ++i) plane[i] = -plane[i];
}

// A true length only because the normal is a unit vector. For (0,0,1,-5) the point (0,0,7) gives
// 2, and after a reversal -2.
double pp_signed_distance(const double plane[4], const D_POINT& p) {
  return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// The line of sight of the current view in world coordinates.
D_POINT pp_line_of_sight() {
  // Subtracting the images of two view points cancels the shift of the view's origin and leaves
  // the direction. It isn't normalised.
  const D_POINT o = {0, 0, 0}, z = {0, 0, 1};
  D_POINT a, b;
  view_view_to_world(&o, &a);
  view_view_to_world(&z, &b);
  return {b.x - a.x, b.y - a.y, b.z - a.z};
}

// A segment from p along the plane normal, length l, in all views.
int pp_normal_tick(const D_POINT& p, const double plane[4], double l, int style) {
  const D_POINT q = {p.x + plane[0] * l, p.y + plane[1] * l, p.z + plane[2] * l};
  const int colours[2] = {kPpColour, kPpColour};
  return view_draw_segment_styled(-1, &p, &q, style, colours);
}

// Lets ticks and margins keep a steady size on the screen whatever the zoom. The two pixels go
// through view coordinates to world coordinates before their distance is taken.
void pp_measure_ten_pixels() {
  D_POINT a, b;
  view_unproject_point(0, 0, &a);
  view_unproject_point(10, 0, &b);
  D_POINT wa, wb;
  view_view_to_world(&a, &wa);
  view_view_to_world(&b, &wb);
  g_pp.ten_pixels = vec3_distance(&wa, &wb);
}

bool pp_cursor_world(int x, int y, D_POINT* out) {
  // Zeroed first, so out holds defined numbers even when no preview point is found.
  double p[3] = {0, 0, 0};
  const int ok = req_call_preview_2(x, y, p);
  *out = {p[0], p[1], p[2]};
  return ok != 0;
}

// The face of the caller's box across the normal's dominant axis, at the cursor.
int pp_draw_box_face(const D_POINT& at, const double plane[4]) {
  if (!g_pp.box) return 1;
  int axis = -1;
  // The normal has to lie along a coordinate axis within the angle tolerance; for a slanting plane
  // no axis is found and no face is drawn.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(plane[k]) > 1 - geo_angle_tolerance) axis = k;
  if (axis < 0) return 1;
  // Five pixels on each side keep the face's outline off the edges of the box itself.
  const double grow = g_pp.ten_pixels / 2;
  double lo[3] = {g_pp.box[0].x - grow, g_pp.box[0].y - grow, g_pp.box[0].z - grow};
  double hi[3] = {g_pp.box[1].x + grow, g_pp.box[1].y + grow, g_pp.box[1].z + grow};
  const double c[3] = {at.x, at.y, at.z};
  lo[axis] = hi[axis] = c[axis];
  // The two other axes in cyclic order: for axis 2 they are 0 and 1.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  D_POINT corner[4];
  // The corners run round the face as (lo,lo), (hi,lo), (hi,hi), (lo,hi), so each one joins the
  // next by an edge and not by a diagonal.
  for (int i = 0; i < 4; ++i) {
    double q[3];
    q[axis] = c[axis];
    q[u] = (i == 1 || i == 2) ? hi[u] : lo[u];
    q[v] = i >= 2 ? hi[v] : lo[v];
    corner[i] = {q[0], q[1], q[2]};
  }
  for (int i = 0; i < 4; ++i)
    if (!view_mark_segment_all(-1, &corner[i], &corner[(i + 1) % 4], kPpColour)) return 0;
  if (g_pp.oriented) {
    // Its two middle lines, each with an arrow along the normal.
    for (int k = 0; k < 2; ++k) {
      const D_POINT& a = corner[k];
      const D_POINT& b = corner[k + 2];
      const D_POINT m = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
      if (!pp_normal_tick(m, plane, g_pp.ten_pixels, 6)) return 0;
    }
  }
  return 1;
}

// The three points of the plane prompt's modes 3 and 4 in order.
enum class PpStage { First, Second, Third, Plane, Side, Finish, Ask, Leave };

}  // namespace

// Builds two more points from the given one, a step along the mode's axis and a step along the
// line of sight, and takes the plane through all three. Since it holds the line of sight, the
// plane is seen edge-on. It reads the current view and the reverse switch, so the same point can
// give another plane after either changes.
int plane_from_points_by_mode(int mode, const D_POINT* point, double plane[4]) {
  const D_POINT s = pp_line_of_sight();
  g_pp.p[3] = s;
  D_POINT a;
  if (mode == 1) {
    a = {0, 0, 1};
  } else if (mode == 2) {
    const D_POINT z = {0, 0, 1};
    // The cross product is horizontal and at right angles to the sight. With the sight along
    // (0,1,0) it is (1,0,0), and the plane through both is level.
    vec3_cross(&s, &z, &a);
    const double l = std::sqrt(vec3_dot(&a, &a));
    // Measured against the sight's own length, which isn't 1 in general. The test must come before
    // the division, since a vertical sight makes l zero.
    if (l <= geo_angle_tolerance * std::sqrt(vec3_dot(&s, &s))) return 0;
    a = {a.x / l, a.y / l, a.z / l};
  } else {
    return 0;
  }
  const D_POINT p1 = *point;
  const D_POINT p2 = {p1.x + a.x, p1.y + a.y, p1.z + a.z};
  const D_POINT p3 = {p1.x + s.x, p1.y + s.y, p1.z + s.z};
  // Mode 1 with a vertical sight fails here: the axis and the sight are parallel, so the three
  // points lie on one line.
  if (!pp_plane_of(p1, p2, p3, plane)) return 0;
  if (inp_plane_reverse) pp_reverse_plane(plane);
  return 1;
}

// Draws the lines of the second and third points. The asking stage puts the fixed points into view
// slots 0 and 1 beforehand.
int inp_plane_draw_points(int x, int y) {
  D_POINT p;
  anchors_state.inp_first_draw = 0;
  if (!pp_cursor_world(x, y, &p)) return wnd_redraw_may_continue();
  if (g_pp.third_stage) {
    // The settled side from the first to the second point, then the open one from there to the
    // cursor.
    if (!view_mark_segment_all(-1, view_slot(0), view_slot(1), kPpColour)) return 0;
    return view_mark_segment_all(-1, view_slot(1), &p, kPpColour);
  }
  return view_mark_segment_all(-1, view_slot(0), &p, kPpColour);
}

int inp_plane_draw_preview(int x, int y) {
  // Measured anew at the first draw of a request, as the zoom may have changed since the last one.
  if (anchors_state.inp_first_draw || g_pp.ten_pixels <= 0) pp_measure_ten_pixels();
  anchors_state.inp_first_draw = 0;
  D_POINT p;
  if (!pp_cursor_world(x, y, &p)) return wnd_redraw_may_continue();
  if (g_pp.points == 1 && (g_pp.mode == 1 || g_pp.mode == 2)) {
    // plane_from_points_by_mode reads the global switch, so the question's own value is lent to it
    // for this call and the global put back, also when the call fails.
    const std::int16_t saved = inp_plane_reverse;
    inp_plane_reverse = static_cast<std::int16_t>(g_pp.reverse);
    const int ok = plane_from_points_by_mode(g_pp.mode, &p, g_pp.plane);
    inp_plane_reverse = saved;
    if (!ok) return wnd_redraw_may_continue();
  }
  // In modes 3 and 4 one point doesn't settle a plane yet, so the face follows whatever g_pp.plane
  // holds, which is (0,0,1,0) when the prompt starts.
  if (g_pp.points == 1) {
    if (!pp_draw_box_face(p, g_pp.plane)) return 0;
    return 1;
  }
  // The index wraps round, so three points make a closed triangle.
  for (int i = 0; i < g_pp.points; ++i)
    if (!view_mark_segment_all(-1, &g_pp.p[i], &g_pp.p[(i + 1) % g_pp.points], kPpColour)) return 0;
  // Ticks towards the cursor's side of the plane.
  const double side = pp_signed_distance(g_pp.plane, p) < 0 ? -1 : 1;
  for (int i = 0; i < g_pp.points; ++i)
    if (!pp_normal_tick(g_pp.p[i], g_pp.plane, side * g_pp.ten_pixels, 6)) return 0;
  return 1;
}

namespace {

// One plane question: its lists, the caller's places for the answer, the
// points so far and the stage asked next. Each stage's method sets the next.
struct PlaneAsk {
  // These own the joined lists and must live as long as the prompt, because the requests are given
  // bare pointers into them.
  std::vector<std::int32_t> keys, opts;
  std::int32_t back_list[2] = {kPpBack, kPpListEnd};
  std::int32_t ask_list[3] = {kReverseAsk, kPpBack, kPpListEnd};
  const char* prompt;
  // The caller's array, written as soon as a stage finds a plane. A break in the side stage
  // therefore ends the prompt with the array already changed.
  double* plane;
  D_POINT* first;
  int redraw_marker, oriented;
  const D_POINT* box;
  int result = REQ_BREAK;
  // The third is computed from the second in mode 3 and given by the user in mode 4.
  D_POINT pts[3] = {};
  PpStage stage = PpStage::First;

  // A refusal shown: the stage again, or the end when the user broke.
  void refuse(int message, PpStage again) {
    msg_show(message, nullptr, 0);
    if (cmd_check_break()) {
      result = REQ_BREAK;
      stage = PpStage::Leave;
    } else {
      stage = again;
    }
  }
  void stage_first(int mode);
  void stage_second(int mode);
  void stage_third();
  void stage_plane(int mode);
  void stage_side(int mode);
  void stage_finish(int mode);
  void stage_ask(int mode);
};

// The first point, or a mode or reversal keyword; modes 1 and 2 make the
// plane from this one point.
void PlaneAsk::stage_first(int mode) {
    g_pp.points = 1;
    g_pp.third_stage = 0;
    std::string text;
    if (mode <= 2) {
      // The fields come from one shared buffer: the format is copied first.
      const std::string format = txt_res_field(kTxtOnePoint, 0);
      const std::string which = txt_res_field(kTxtOnePoint, mode);
      char buf[260];
      // Cut at 259 characters if longer; the caller's prompt is added afterwards and so is kept
      // whole.
      std::snprintf(buf, sizeof buf, format.c_str(), which.c_str());
      text = buf;
      if (prompt && *prompt) text += std::string(" ") + prompt;
    } else {
      text = pp_caller_after(kTxtFirst, prompt);
    }
    // Indexed by the mode itself, so place 0 is only a filler.
    const std::int32_t mode_ids[5] = {0, kModeV, kModeH, kModeTwo, kModeThree};
    if (point_prompt_seams.menu_check) point_prompt_seams.menu_check(mode_ids[mode], 1);
    const int r = inp_get_point(0, 1, keys.data(), opts.data(), text.c_str(),
                                oriented || box ? &inp_plane_draw_preview : nullptr);
    if (point_prompt_seams.menu_check) point_prompt_seams.menu_check(mode_ids[mode], 0);
    // An empty answer is as good as a point: the point prompt then leaves its last point in
    // inp_answer.
    if (r == REQ_LABEL || r == REQ_EMPTY) {
      pts[0] = pp_answer_point();
      g_pp.p[0] = pts[0];
      if (mode <= 2) {
        if (plane_from_points_by_mode(mode, &pts[0], plane)) {
          result = REQ_LABEL;
          stage = PpStage::Finish;
        } else {
          refuse(kMsgNoPlane, PpStage::First);
        }
      } else {
        stage = PpStage::Second;
      }
    } else if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kModeV || id == kModeH || id == kModeTwo || id == kModeThree) {
        // The stage stays First, so the loop asks again and picks up the new mode on its next
        // pass; the reversal below works the same way.
        inp_plane_mode = static_cast<std::int16_t>(id == kModeV ? 1 : id == kModeH ? 2 : id == kModeTwo ? 3 : 4);
      } else if (oriented && (id == kReverse || id == kReverse2)) {
        inp_plane_reverse = inp_plane_reverse ? 0 : 1;
      } else {
        // An id that isn't one of the prompt's own belongs to the caller, who reads it from
        // inp_answer.chosen_id.
        result = REQ_KEYWORD;
        stage = PpStage::Leave;
      }
    } else {
      result = r;
      stage = PpStage::Leave;
    }
}

// The second point: apart from the first (and, in mode 3, apart from it in
// the work plane, whose normal gives the third).
void PlaneAsk::stage_second(int mode) {
    g_pp.third_stage = 0;
    view_slot_set(0, &pts[0]);
    const std::string text = pp_caller_after(kTxtSecond, prompt);
    const int r = inp_get_point(0, 0, back_list, nullptr, text.c_str(), &inp_plane_draw_points);
    // back_list holds a single id and the point prompt deals with its own keywords itself, so a
    // keyword here can only mean going back.
    if (r == REQ_KEYWORD) {
      stage = PpStage::First;
    } else if (r == REQ_LABEL) {
      pts[1] = pp_answer_point();
      bool refused = pp_same(pts[0], pts[1]);
      if (!refused && mode == 3) {
        // Their images in the work plane must differ too.
        D_POINT n;
        inp_work_plane_normal(&n);
        vec3_normalize(&n);
        D_POINT d = {pts[1].x - pts[0].x, pts[1].y - pts[0].y, pts[1].z - pts[0].z};
        const double along = vec3_dot(&d, &n);
        // Takes away the part along the normal. With normal (0,0,1), the points (0,0,0) and
        // (0,0,5) leave nothing, and they are refused because the third point would fall on the
        // same line.
        d = {d.x - along * n.x, d.y - along * n.y, d.z - along * n.z};
        refused = std::sqrt(vec3_dot(&d, &d)) <= geo_tolerance;
      }
      if (refused) {
        refuse(kMsgSameSecond, PpStage::Second);
      } else if (mode == 3) {
        D_POINT n;
        inp_work_plane_normal(&n);
        // One step along the work plane's normal, which makes the plane stand at right angles to
        // the work plane.
        pts[2] = {pts[1].x + n.x, pts[1].y + n.y, pts[1].z + n.z};
        stage = PpStage::Plane;
      } else {
        stage = PpStage::Third;
      }
    } else {
      result = r;
      stage = PpStage::Leave;
    }
}

// The third point, apart from the other two.
void PlaneAsk::stage_third() {
    view_slot_set(0, &pts[0]);
    view_slot_set(1, &pts[1]);
    g_pp.third_stage = 1;
    // Held at 1 for this request alone and cleared before the answer is looked at, so no way out
    // of the stage leaves it set.
    macro_state.inp_point_word = 1;
    const std::string text = pp_caller_after(kTxtThird, prompt);
    const int r = inp_get_point(0, 0, back_list, nullptr, text.c_str(), &inp_plane_draw_points);
    macro_state.inp_point_word = 0;
    g_pp.third_stage = 0;
    if (r == REQ_KEYWORD) {
      stage = PpStage::Second;
    } else if (r == REQ_LABEL) {
      pts[2] = pp_answer_point();
      if (pp_same(pts[2], pts[0]) || pp_same(pts[2], pts[1]))
        refuse(kMsgSameThird, PpStage::Third);
      else
        stage = PpStage::Plane;
    } else {
      result = r;
      stage = PpStage::Leave;
    }
}

// The plane through the three points.
void PlaneAsk::stage_plane(int mode) {
    if (!pp_plane_of(pts[0], pts[1], pts[2], plane)) {
      // Mode 3 computed its third point, so the second has to be given again; in mode 4 a new
      // third point is enough.
      refuse(kMsgNoPlane, mode == 3 ? PpStage::Second : PpStage::Third);
    } else {
      // The preview reads g_pp and not the members of PlaneAsk, so the points and plane are copied
      // over before the side is asked.
      g_pp.p[0] = pts[0], g_pp.p[1] = pts[1], g_pp.p[2] = pts[2];
      std::memcpy(g_pp.plane, plane, sizeof g_pp.plane);
      result = REQ_LABEL;
      stage = oriented ? PpStage::Side : PpStage::Finish;
    }
}

// The side the oriented plane faces, shown by a point off it.
void PlaneAsk::stage_side(int mode) {
    // Mode 3 outlines only the two points the user gave, not the computed third.
    g_pp.points = mode == 4 ? 3 : 2;
    view_slot_set(0, &pts[0]);
    const std::string text = txt_load(kTxtSide);
    // The first point is passed as the base, so the answer comes back relative to it and is added
    // to it again below.
    const int r = inp_point_prompt_loop(REQ_F_NO_BLOCK, back_list, nullptr, text.c_str(), &pts[0],
                                        &inp_plane_draw_preview);
    // Put back at once, so that going back to an earlier stage doesn't keep the outline of this
    // one.
    g_pp.points = 1;
    if (r == REQ_KEYWORD) {
      stage = mode == 3 ? PpStage::Second : PpStage::Third;
    } else if (r == REQ_LABEL) {
      const D_POINT a = pp_answer_point();
      const D_POINT side = {pts[0].x + a.x, pts[0].y + a.y, pts[0].z + a.z};
      const double dist = pp_signed_distance(plane, side);
      // A point this close to the plane names no side, so another is asked for.
      if (std::fabs(dist) < geo_tolerance) {
        refuse(kMsgSideInPlane, PpStage::Side);
      } else {
        // Makes the given point lie on the positive side. For (0,0,1,-5) a side point at height 3
        // gives -2, and the plane turns to (0,0,-1,5).
        if (dist < 0) pp_reverse_plane(plane);
        result = REQ_LABEL;
        stage = PpStage::Finish;
      }
    } else {
      result = r;
      stage = PpStage::Leave;
    }
}

// The answer given back; an oriented plane of three points may still be
// turned over.
void PlaneAsk::stage_finish(int mode) {
    // Written before the last question, so the caller has the first point even if that question is
    // broken off.
    if (first) *first = pts[0];
    if (redraw_marker) {
      // The arrow marker of slot 1 drawn anew where the plane starts.
      view_slot_set(1, &pts[0]);
    }
    result = REQ_LABEL;
    if (!oriented) {
      stage = PpStage::Leave;
    } else if (mode <= 2) {
      // Modes 1 and 2 skip the side and turning-over questions; their oriented plane goes back
      // with the signs opposite to those plane_from_points_by_mode gave.
      pp_reverse_plane(plane);
      stage = PpStage::Leave;
    } else {
      stage = PpStage::Ask;
    }
}

// Whether to turn the oriented plane over, its normal ticks shown.
void PlaneAsk::stage_ask(int mode) {
    const int n = mode == 4 ? 3 : 2;
    for (int i = 0; i < n; ++i) view_mark_segment_all(-1, &pts[i], &pts[(i + 1) % n], kPpColour);
    // Usually measured by the side preview already; needed here if that was never drawn, as the
    // ticks would otherwise have no length.
    if (g_pp.ten_pixels <= 0) pp_measure_ten_pixels();
    const int styles[3] = {6, 5, 4};
    for (int i = 0; i < n; ++i) pp_normal_tick(pts[i], plane, g_pp.ten_pixels, styles[i]);
    std::string text;
    // The menu text doubles as the question, so the '&' that marks its access key is left out:
    // "Tu&rn" would read "Turn?".
    for (const char* c = txt_load(kReverseAsk); *c; ++c)
      if (*c != '&') text += *c;
    text += "?";
    const int r = req_ask(ask_list, nullptr, text.c_str(), REQ_F_KEYWORD);
    // chosen_id is read only after a keyword, as another result may leave an older id there; 0
    // matches neither keyword.
    const std::int32_t id = r == REQ_KEYWORD ? inp_answer.chosen_id : 0;
    // Done, a label and the keyword itself all mean yes.
    if (r == REQ_DONE || r == REQ_LABEL || id == kReverseAsk) {
      pp_reverse_plane(plane);
      result = REQ_LABEL;
      stage = PpStage::Leave;
    } else if (id == kPpBack) {
      stage = PpStage::Side;
    } else {
      // Any other answer but a break keeps the plane as it stands and still counts as success.
      result = r == REQ_BREAK ? REQ_BREAK : REQ_LABEL;
      stage = PpStage::Leave;
    }
}

}  // namespace

int inp_plane_prompt(const std::int32_t* keywords, const std::int32_t* options, const char* prompt, double plane[4],
                     D_POINT* first, int redraw_marker, int oriented, const D_POINT* box) {
  PlaneAsk ask{};
  // The reversal ids are offered only for an oriented plane, matching the test in stage_first.
  ask.keys = oriented ? pp_joined({kModeV, kModeH, kModeTwo, kModeThree, kReverse, kReverse2}, keywords)
                      : pp_joined({kModeV, kModeH, kModeTwo, kModeThree}, keywords);
  ask.opts = pp_joined({kPpEnd}, options);
  ask.prompt = prompt;
  ask.plane = plane;
  ask.first = first;
  ask.redraw_marker = redraw_marker;
  ask.oriented = oriented;
  ask.box = box;
  mac_block_counter(1);
  // Cleared so that nothing from an earlier prompt, such as its plane, box or pixel length, is
  // drawn in this one.
  g_pp = PlanePreview{};
  g_pp.oriented = oriented;
  g_pp.box = box;
  // The setter takes any number, and stage_first uses the mode as an index, so it is brought into
  // range before the first stage.
  if (inp_plane_mode < 1 || inp_plane_mode > 4) inp_plane_mode = 1;
  while (ask.stage != PpStage::Leave) {
    // Read once for each pass, so the stage and the preview work with the same mode even while a
    // keyword changes the kept one.
    const int mode = inp_plane_mode;
    g_pp.mode = mode;
    g_pp.reverse = inp_plane_reverse;
    switch (ask.stage) {
      case PpStage::First: ask.stage_first(mode); break;
      case PpStage::Second: ask.stage_second(mode); break;
      case PpStage::Third: ask.stage_third(); break;
      case PpStage::Plane: ask.stage_plane(mode); break;
      case PpStage::Side: ask.stage_side(mode); break;
      case PpStage::Finish: ask.stage_finish(mode); break;
      case PpStage::Ask: ask.stage_ask(mode); break;
      case PpStage::Leave: break;
    }
  }
  mac_block_counter(0);
  return ask.result;
}

std::int16_t inp_plane_mode_value() { return inp_plane_mode; }

// Stores the number unchecked; inp_plane_prompt turns one outside 1 to 4 into 1 when it starts.
void inp_plane_set_mode(std::int16_t mode) { inp_plane_mode = mode; }

// Any value but 0 counts as on. The switch also acts on direct calls of plane_from_points_by_mode,
// outside the prompt.
void inp_plane_set_reverse(std::int16_t reverse) { inp_plane_reverse = reverse; }
