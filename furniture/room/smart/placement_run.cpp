/*
 * Runs the interactive placing of one object: placement_run_body calls the handler of the current
 * sub-mode in a loop, and the handlers work on the placement S (place_run.start) rather than on
 * the object. A handler's result steers the loop: 3 finishes, 6 goes on in the sub-mode left in
 * g_next, 2 gives up unless a turn has already been applied, 0 drops the object. On 3 the object
 * is transformed by the move from g_origin to S; RunTurn alone transforms it earlier and then
 * restarts both frames. PlacementRunBegin must have filled place_run before a handler runs.
 */
#include "furniture/room/smart/placement_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_desc.h"
#include "furniture/room/placement/place_helpers.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/room/placement/place_math.h"
#include "furniture/room/placement/place_step.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/smart/place_distances.h"
#include "furniture/room/wall_record.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "geom/model/o_record.h"
#include "input/cursor_filter.h"
#include "input/drawq.h"
#include "geom/model/o_types.h"
#include "input/select/sel_req.h"
#include "macro/cmd_state.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "platform/ui/dlg_template.h"
#include "scene/objops/objops.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/pick_prompt.h"

SMART_RUN_STATE smart_run{};

namespace {

constexpr int kTextRun = 29236;
constexpr int kTextGaps = 29380;
constexpr double kAngleTolerance = 1e-6;

MAT4 g_origin{};        // the object's frame the run's move starts from
std::int32_t g_next = 0;  // the sub-mode an option chose

const std::int32_t kSubModes[] = {RUN_DRAG, RUN_VECTOR, RUN_TURN, RUN_EDGE, RUN_TOP, RUN_GAPS, IDLIST_END};

bool is_sub_mode(std::int32_t id) {
  for (const std::int32_t* p = kSubModes; *p != IDLIST_END; ++p)
    if (*p == id) return true;
  return false;
}

// S moved by a vector in the object's own axes.
void run_shift_own(const D_POINT& own) {
  D_POINT world{};
  mat4_xform_vector(&place_run.start, &own, &world);
  mat4_translate(&place_run.start, &world);
}

// The bottom of the moved object at S.
double run_bottom() {
  // Overwrites place_run.current_desc with the box at S, so a caller must first have read what it
  // needs from an earlier placement.
  PlaceCurrentAt(&place_run.start);
  double z = place_run.current_desc.corners[0].z;
  for (const D_POINT& c : place_run.current_desc.corners) z = std::min(z, c.z);
  return z;
}

int run_ask(const char* prompt, const std::int32_t* options, std::uint32_t flags, ReqPointFn hover) {
  // The options can be typed too (a macro answers them by their words); the
  // disabled ones cannot.
  std::vector<std::int32_t> words;
  // A disabled option is stored with a negative id, as -28665 in RunDrag, and so gets no keyword.
  for (const std::int32_t* p = options; p && *p != IDLIST_END; ++p)
    if (*p > 0 && *p != IDLIST_SEPARATOR) words.push_back(*p);
  words.push_back(IDLIST_END);
  req_reset();
  req_set_prompt(prompt);
  req_set_option_list(options);
  if (options) req_set_keyword_list(words.data());
  if (options) flags |= REQ_F_KEYWORD;
  req_set_flags(flags);
  if (hover) req_set_point_callback(hover);
  return req_run();
}

// A dimension line between two points with its length at the middle.
void run_draw_dimension(const D_POINT& a, const D_POINT& b) {
  view_draw_segment(&a, &b, -1, 1, 0, 0, 7, 0);
  view_mark_midpoint(&a, &b, 0, 57600);
}

// The moved object's box at a placement.
void run_draw_box(const MAT4& m) {
  const PLACE_DESC& d = place_run.moved_desc;
  view_draw_box(-1, &d.corners[0], &d.corners[6], &m, 1, 0, 0, 7, 0);
}

int drag_hover(int x, int y) {
  D_POINT p{};
  cursor_model_point(x, y, &p);
  // The 1 makes this a trial step: its placement is read from place_run.current, while the pick in
  // RunDrag passes 0 and takes place_run.accepted.
  if (!PlacementStep(&p, 1)) return 0;
  if (place_run.moved_desc.place_type >= 0 && place_run.moved_desc.place_type <= 2)
    MeasureSideDistancesAt(&place_run.current, 1);
  return 1;
}

// S turned about the vertical through the reference point by degrees.
void run_turned(double degrees, MAT4* out) {
  const D_POINT ref = place_run.reference_point;
  const D_POINT back{-ref.x, -ref.y, -ref.z};
  // Built as: reference point to the origin, rotate, back again. With the reference at (100, 0)
  // and 90 degrees, (150, 0) becomes (50, 0), then (0, 50), then (100, 50). It starts from S each
  // time, so successive hover angles do not add up.
  MAT4 t;
  mat4_identity(&t);
  mat4_translate(&t, &back);
  mat4_rotate_axis(&t, 3, degrees);
  mat4_translate(&t, &ref);
  *out = place_run.start;
  mat4_premultiply(out, &t);
}

// The angle the cursor point gives about the reference point, in degrees.
double run_cursor_degrees(const D_POINT& p) {
  // Measured from the model's x axis, not from the object's present direction: a point 10 along x
  // and 10 along y from the reference gives 45. The range is -180 to 180.
  return std::atan2(p.y - place_run.reference_point.y, p.x - place_run.reference_point.x) * 180 / M_PI;
}

int turn_hover(int x, int y) {
  D_POINT p{};
  cursor_model_point(x, y, &p);
  const double degrees = run_cursor_degrees(p);
  MAT4 m;
  run_turned(degrees, &m);
  run_draw_box(m);
  char text[48];
  std::snprintf(text, sizeof text, "%.1f°", degrees);
  static const std::uint8_t colours[3] = {7, 0, 0};
  view_draw_text_all(-1, &p, text, 0, colours, 0);
  return 1;
}

int vector_hover(int x, int y) {
  D_POINT p{};
  cursor_model_point(x, y, &p);
  const D_POINT& ref = place_run.reference_point;
  view_draw_segment(&ref, &p, -1, 1, 0, 0, 7, 0);
  const D_POINT v{p.x - ref.x, p.y - ref.y, p.z - ref.z};
  MAT4 m = place_run.start;
  mat4_translate(&m, &v);
  run_draw_box(m);
  return 1;
}

// The ray from `from` along `dir` into the convex box of the description:
// the distance to its first face ahead, or -1.
double ray_into_box(const PLACE_DESC& box, const D_POINT& from, const D_POINT& dir) {
  // Each plane's normal points out of the box. Planes the ray runs against raise enter, the others
  // lower leave, and the ray hits when enter does not pass leave. For a box from x = 100 to 200
  // and a ray from 0 along x, enter is 100 and leave 200, so the answer is 100.
  double enter = -1e300, leave = 1e300;
  for (const PLACE_PLANE& pl : box.planes) {
    const double along = place_math::dot(pl.normal, dir);
    const double at = place_math::dot(pl.normal, from) + pl.offset;
    if (std::fabs(along) < 1e-12) {
      if (at > 0) return -1;
      continue;
    }
    const double t = -at / along;
    if (along < 0)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
  }
  // A start up to 0.5 past the face still counts as touching and gives a small negative distance;
  // since no hit is below -0.5, -1 stays free to mean none.
  if (enter > leave || enter < -0.5) return -1;
  return enter;
}

// In plan: the distance along the ray to the first crossing of the bottom
// outline (corners 0..3) ahead, at most 0.5 behind; -1 when none or when the
// start lies inside the outline.
double run_ray_into_outline(const PLACE_DESC& o, const D_POINT& from, const D_POINT& dir) {
  // The start is inside when it lies on the same side of all four edges; comparing the signs with
  // each other makes this work for either direction of the outline. A start on an edge's line
  // takes no side there.
  int sign = 0;
  bool inside = true;
  for (int k = 0; k < 4 && inside; ++k) {
    const D_POINT& a = o.corners[k];
    const D_POINT& b = o.corners[(k + 1) % 4];
    const double cross = (b.x - a.x) * (from.y - a.y) - (b.y - a.y) * (from.x - a.x);
    const int here = cross > 1e-9 ? 1 : cross < -1e-9 ? -1 : 0;
    if (here == 0) continue;
    if (sign == 0) sign = here;
    else if (here != sign) inside = false;
  }
  if (inside) return -1;
  double best = -1;
  for (int k = 0; k < 4; ++k) {
    const D_POINT& a = o.corners[k];
    const D_POINT& b = o.corners[(k + 1) % 4];
    const D_POINT e{b.x - a.x, b.y - a.y, 0};
    const double det = dir.x * e.y - dir.y * e.x;
    if (std::fabs(det) < 1e-12) continue;
    // Solves from + t * dir = a + u * e: t is the way along the ray, u the fraction along the
    // edge, so a u outside 0 to 1 misses this edge. t is a length only because the caller passes
    // dir with length 1 and z 0.
    const D_POINT w{a.x - from.x, a.y - from.y, 0};
    const double t = (w.x * e.y - w.y * e.x) / det;
    const double u = (w.x * dir.y - w.y * dir.x) / det;
    if (u < -1e-9 || u > 1 + 1e-9 || t < -0.5) continue;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

// A wall counts up to its record's height, also when it is hidden (its
// box then stands 1 high for the collision test).
PLACE_DESC run_room_element_to_height(const PLACE_DESC& o) {
  PLACE_DESC d = o;
  d.contacts = nullptr;
  d.contact_count = d.contact_capacity = 0;
  if (o.obj_type != 101 || !o.owner) return d;
  ParamSet record;
  if (!ParamSetFromWall(o.owner, &record, 0)) return d;
  // The top is set from the bottom plus the wall height, so a bottom at 0 with HWall 2700 gives
  // 2700. The planes have to be rebuilt after it, as ray_into_box reads planes and not corners.
  for (int i = 0; i < 4; ++i) d.corners[4 + i].z = d.corners[i].z + record.HWall;
  ParamSetFreeOpenings(&record);
  PlaceBoxPlanes(&d);
  return d;
}

}  // namespace

double AlignCornerMove(const double moved_x[2], const double other_x[4], int picked_corner, int on_top) {
  // The x values are in the moved object's frame. Take moved 0 to 400 and other corners 600, 1200,
  // 1200, 600. Beside: corner 1 brings the moved left edge to 1200, a move of 1200; corner 2
  // brings the right edge there, 800. On top: corner 1 lines up the right edges, 800; corner 3 the
  // left edges, 600; corners 0 and 2 the middles, 900 - 200 = 700. picked_corner must be 0 to 3,
  // as it indexes other_x.
  double move = 0;
  if (!on_top) {
    move = picked_corner <= 1 ? other_x[picked_corner] - moved_x[0] : other_x[picked_corner] - moved_x[1];
  } else if (picked_corner == 1) {
    move = other_x[1] - moved_x[1];
  } else if (picked_corner == 3) {
    move = other_x[3] - moved_x[0];
  } else {
    move = (other_x[0] + other_x[1]) / 2 - (moved_x[0] + moved_x[1]) / 2;
  }
  return std::fabs(move) < 5 ? 0 : move;
}

int MeasureSideDistances(int draw) { return MeasureSideDistancesAt(&place_run.start, draw); }

int MeasureSideDistancesAt(const MAT4* placement, int draw) {
  // Reset before the checks, so an early return leaves all four distances at -1.
  place_side_distances = SIDE_DISTANCES{};
  if (!place_run.moved || place_run.moved->type != OT_GROUP || !place_table || !PlaceCurrentAt(placement)) return 0;
  const PLACE_DESC& c = place_run.current_desc;
  const int pt = place_run.moved_desc.place_type;
  const double bottom = std::min({c.corners[0].z, c.corners[1].z, c.corners[2].z, c.corners[3].z});
  // Corner pairs of the bottom edges in the order of d: left, front, right, back.
  int side[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
  D_POINT middle{};
  if (pt == 1 && bottom > 1) {
    const int front[4][2] = {{4, 0}, {0, 1}, {1, 5}, {5, 4}};
    // With its bottom more than 1 above the floor, a type 1 object is measured around its front
    // face instead, so the second and fourth pairs become its lower and upper edges.
    std::copy(&front[0][0], &front[0][0] + 8, &side[0][0]);
    for (int k : {0, 1, 4, 5}) middle = {middle.x + c.corners[k].x / 4, middle.y + c.corners[k].y / 4, middle.z + c.corners[k].z / 4};
    place_side_distances.second_is_z = 1;
  } else {
    for (int k = 0; k < 4; ++k) middle = {middle.x + c.corners[k].x / 4, middle.y + c.corners[k].y / 4, middle.z + c.corners[k].z / 4};
  }
  if (draw && bottom > 0.5 && pt != 2) {
    // How high it hangs: from the middle of the front bottom edge down to the floor.
    const D_POINT top{(c.corners[0].x + c.corners[1].x) / 2, (c.corners[0].y + c.corners[1].y) / 2, bottom};
    const D_POINT floor{top.x, top.y, 0};
    run_draw_dimension(top, floor);
  }
  std::vector<PLACE_DESC> room;
  if (pt != 2)
    for (const PLACE_DESC& o : place_table->room)
      if (o.obj_type != 114) room.push_back(run_room_element_to_height(o));
  for (int s = 0; s < 4; ++s) {
    const D_POINT& a = c.corners[side[s][0]];
    const D_POINT& b = c.corners[side[s][1]];
    const D_POINT from{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    // Points outwards from the middle of the face through the middle of this side; a zero length
    // gives no direction and leaves this distance at -1.
    D_POINT dir = place_math::sub(from, middle);
    if (pt == 2) dir.z = 0;
    const double len = place_math::length(dir);
    if (len < 1e-9) continue;
    dir = {dir.x / len, dir.y / len, dir.z / len};
    double best = 1e300;
    for (const PLACE_DESC& o : place_table->objects) {
      // An equal id counts as itself only above 0, so entries with id 0 are not taken for one
      // another.
      if (o.owner == place_run.moved || (c.unic_id > 0 && o.unic_id == c.unic_id)) continue;  // itself
      double t = -1;
      if (pt != 2) {
        t = ray_into_box(o, from, dir);
      } else if ((o.obj_type == 0 && o.place_type == 0) || (o.obj_type == 1 && o.longs_type == 0)) {
        t = run_ray_into_outline(o, from, dir);
      }
      // Compared with -1 exactly, so that a slight overlap such as -0.3 is kept as a distance.
      if (t != -1) best = std::min(best, t);
    }
    for (const PLACE_DESC& o : room) {
      const double t = ray_into_box(o, from, dir);
      if (t != -1) best = std::min(best, t);
    }
    place_side_distances.d[s] = best > 1000000 ? -1 : best;
    if (draw && best >= 0.5 && best <= 1000000) {
      const D_POINT to{from.x + dir.x * best, from.y + dir.y * best, from.z + dir.z * best};
      run_draw_dimension(from, to);
    }
  }
  return 1;
}

int RunDrag() {
  for (;;) {
    PlaceTableRebuildRoom();
    const bool hanging = place_run.moved_desc.place_type == 1;
    // Each switch offers the id that flips it: 28634 stands while the collision check is on and
    // turns it off, 28635 the reverse; likewise 28637 and 28636 for the hanging line.
    const std::int32_t options[] = {RUN_DRAG, RUN_VECTOR, RUN_TURN, RUN_EDGE, RUN_TOP, RUN_GAPS,
                                    place_run.collision_check ? 28634 : 28635,
                                    place_run.hanging_line ? 28637 : 28636,
                                    hanging ? 28665 : -28665, 28649, IDLIST_END};
    const int r = run_ask(txt_load(15737), options, REQ_F_POINT, &drag_hover);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (is_sub_mode(id)) {
        g_next = id;
        return 6;
      }
      if (id == 28634 || id == 28635) place_run.collision_check = id == 28635;
      if (id == 28636) {
        place_run.hanging_line = 1;
        // The level is fixed once from the object's bottom at S: with the bottom at 1400 and
        // hanging_height 700 it is 2100.
        place_run.hang_level = place_run.hanging_height + run_bottom();
      }
      if (id == 28637) place_run.hanging_line = 0;
      if (id == 28665) place_run.contact_variant = !place_run.contact_variant;
      if (id == 28649) RunDistancesDialog();
      continue;
    }
    if (r == REQ_POINT) {
      const D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      PlacementStep(&p, 0);
      place_run.start = place_run.accepted;
      return 3;
    }
    if (r == REQ_DONE || r == REQ_EMPTY) return mac_is_running() ? 2 : 3;  // left where it is
    return r;
  }
}

namespace {

// While it lives the user coordinates are the moved object's frame, so that
// typed coordinates go along its own axes.
class RunObjectFrame {
 public:
  RunObjectFrame() : saved_override_(view_coords_state.coord_override) {
    saved_[0] = view_coords_state.ucs_pair[0];
    saved_[1] = view_coords_state.ucs_pair[1];
    MAT4 back;
    // If S cannot be inverted the coordinates stay as they were, and the destructor then only
    // writes back the same values.
    if (!mat4_invert(&place_run.start, &back)) return;
    view_coords_state.ucs_pair[1] = place_run.start;
    view_coords_state.ucs_pair[0] = back;
    view_coords_state.coord_override = COORD_MODE_UCS;
    coord_mode_resolve();
  }
  ~RunObjectFrame() {
    view_coords_state.ucs_pair[0] = saved_[0];
    view_coords_state.ucs_pair[1] = saved_[1];
    view_coords_state.coord_override = saved_override_;
    coord_mode_resolve();
  }
  RunObjectFrame(const RunObjectFrame&) = delete;
  RunObjectFrame& operator=(const RunObjectFrame&) = delete;

 private:
  MAT4 saved_[2];
  std::int32_t saved_override_;
};

}  // namespace

int RunVector() {
  int r = 0;
  {
    // The block ends the frame as soon as the answer is in, before S changes and before another
    // sub-mode asks.
    RunObjectFrame frame;
    r = run_ask(txt_load(15733), kSubModes, REQ_F_POINT, &vector_hover);
  }
  if (r == REQ_KEYWORD) {
    g_next = inp_answer.chosen_id;
    return 6;
  }
  if (r != REQ_POINT) return r == REQ_EMPTY ? 2 : r;
  const D_POINT v{inp_answer.point[0] - place_run.reference_point.x, inp_answer.point[1] - place_run.reference_point.y,
                  inp_answer.point[2] - place_run.reference_point.z};
  mat4_translate(&place_run.start, &v);
  return 3;
}

int RunTurn() {
  const int r = run_ask(txt_load(15695), kSubModes, REQ_F_POINT | REQ_F_REAL, &turn_hover);
  if (r == REQ_KEYWORD) {
    g_next = inp_answer.chosen_id;
    return 6;
  }
  double degrees = 0;
  // A typed number is the angle itself, while a point gives the angle of its direction from the
  // reference; both turn the object by that much from S.
  if (r == REQ_REAL || r == REQ_INTEGER) {
    degrees = req_answer_number();
  } else if (r == REQ_POINT) {
    degrees = run_cursor_degrees(D_POINT{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]});
  } else {
    return r == REQ_EMPTY ? 2 : r;
  }
  if (std::fabs(degrees) > kAngleTolerance) {
    // The turn takes effect at once: the run's frame starts again from it.
    MAT4 turned;
    run_turned(degrees, &turned);
    MAT4 move;
    // S may already hold a shift that the object has not had yet, and turned is built on S, so the
    // move from g_origin to turned carries both.
    mat4_invert(&g_origin, &move);
    mat4_premultiply(&move, &turned);
    obj_transform_tree(place_run.moved, &move);
    const ENT_HEADER* moved = place_run.moved;
    // The object now stands elsewhere, so S and the box are taken from it anew; g_origin must
    // follow, or the final move would include the turn a second time.
    PlacementRunBegin(const_cast<ENT_HEADER*>(moved));
    g_origin = place_run.start;
    smart_run.turned = 1;
  }
  g_next = RUN_DRAG;
  return 6;
}

namespace {

// Carries on_top to align_hover, whose callback signature has only the cursor position.
int g_align_on_top = 0;

// The corner of the other object's bottom that lies within 1 in plan of the
// point, -1 none.
int run_picked_corner(const PLACE_DESC& other, const D_POINT& picked) {
  for (int k = 0; k < 4; ++k)
    if (PlanDistance(&other.corners[k], &picked) <= 1) return k;
  return -1;
}

// The placement that aligns the moved object to the other one's corner (and
// puts it on top); S when the proposal collides.
MAT4 run_align_proposal(const PLACE_DESC& other, int corner, int on_top) {
  PlaceCurrentAt(&place_run.start);
  const PLACE_DESC& md = place_run.current_desc;
  MAT4 own;
  mat4_invert(&place_run.start, &own);
  double mx[2], ox[4];
  // Read before S moves: md refers to place_run.current_desc, which run_bottom fills again below.
  for (int k = 0; k < 2; ++k) mx[k] = place_math::xf(&own, md.corners[k]).x;
  for (int k = 0; k < 4; ++k) ox[k] = place_math::xf(&own, other.corners[k]).x;
  const double top = std::max({other.corners[4].z, other.corners[5].z, other.corners[6].z, other.corners[7].z});
  const MAT4 start = place_run.start;
  // S is borrowed to build the proposal, because the helpers work on it, and is put back from
  // start afterwards.
  run_shift_own({AlignCornerMove(mx, ox, corner, on_top), 0, 0});
  if (on_top) {
    const D_POINT up{0, 0, top - run_bottom()};
    mat4_translate(&place_run.start, &up);
  }
  MAT4 proposal = place_run.start;
  place_run.start = start;
  if (place_run.collision_check && PlacedObjectCollides(&place_run.start, &proposal)) proposal = start;
  return proposal;
}

// While the cursor moves: the placement a pick there would give, over the
// placed furniture whose corner the cursor is on.
int align_hover(int x, int y) {
  D_POINT p{};
  cursor_model_point(x, y, &p);
  if (!place_table) return 1;
  for (const PLACE_DESC& o : place_table->objects) {
    if (o.owner == place_run.moved) continue;
    const int corner = run_picked_corner(o, p);
    if (corner < 0) continue;
    // The same function serves the pick in RunAlign, so preview and result follow one rule; only
    // the first matching object is drawn.
    run_draw_box(run_align_proposal(o, corner, g_align_on_top));
    break;
  }
  return 1;
}

}  // namespace

int RunAlign(int on_top) {
  SEL_REQ_SAVE saved;
  // The pick needs its own filter for the objects, so the selection request is set aside and
  // restored right after, before any return.
  sel_request_save(&saved);
  sel_reset_request();
  sel_req.root_finder = &FurnitureRootFilter;
  ENT_HEADER* other = nullptr;
  g_align_on_top = on_top;
  int type = 0, picked_any = 0;
  const int r = inp_pick_object(0, txt_res_field(kTextRun, 1), nullptr, kSubModes, 0, 0, &align_hover, &type, &other,
                                &picked_any);
  sel_request_restore(&saved);
  if (r == REQ_KEYWORD) {
    g_next = inp_answer.chosen_id;
    return 6;
  }
  if (!other || other == place_run.moved) return r == 3 ? 2 : r;
  const D_POINT picked{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  PLACE_DESC od{};
  if (!GetPlacementInfoByMode(other, &od, 0, 1)) return 0;
  const int corner = run_picked_corner(od, picked);
  // The proposal equals S when it collides, so the run then finishes without this move.
  if (corner >= 0) place_run.start = run_align_proposal(od, corner, on_top);
  PlaceDescFree(&od);
  return corner < 0 ? 2 : 3;
}

namespace {

std::intptr_t gaps_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  double* gaps = static_cast<double*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      for (int i = 0; i < 6; ++i) {
        char text[TEXT_NUMBER_SIZE];
        text_format_number_trim(gaps[i], 20, 3, 1, 0, text);
        d.set_text(1001 + i, text);
      }
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        for (int i = 0; i < 6; ++i) {
          const std::string t = d.text(1001 + i);
          char* end = nullptr;
          const double v = std::strtod(t.c_str(), &end);
          if (end != t.c_str()) gaps[i] = v;  // a field that is no number keeps its gap
        }
        d.end(plat::IDOK);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
        return 1;
      }
      return 0;
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    default: return 0;
  }
}

}  // namespace

int RunGapsDialog(double gaps[6]) {
  // The dialog works on a copy, so cancelling leaves the caller's gaps untouched.
  double edited[6];
  std::copy(gaps, gaps + 6, edited);
  if (dlg_run_template("PLACE_GAPS", plat::ui().main_window(), &gaps_proc, edited, 1) != plat::IDOK) return 0;
  std::copy(edited, edited + 6, gaps);
  return 1;
}

int RunGaps() {
  double old_gaps[6] = {}, gaps[6] = {};
  ParseGapValue(place_run.moved, old_gaps);
  std::copy(old_gaps, old_gaps + 6, gaps);
  // Gaps can be typed one by one, number then value, until an empty answer; without a typed gap
  // that answer opens the dialog, or gives up with 2 in a macro. Choosing another sub-mode drops
  // the gaps typed so far.
  bool typed = false;
  int n = 1;
  for (;;) {
    char prompt[128];
    std::snprintf(prompt, sizeof prompt, txt_res_field(kTextGaps, 0), txt_res_field(kTextGaps, n + 1));
    req_reset();
    req_set_prompt(prompt);
    req_set_option_list(kSubModes);
    req_set_flags(486);
    const std::string offered = std::to_string(n);
    req_set_default_text(offered.c_str());
    int r = req_run();
    if (r == REQ_KEYWORD) {
      g_next = inp_answer.chosen_id;
      return 6;
    }
    if (r == REQ_REAL || r == REQ_INTEGER) {
      const double k = req_answer_number();
      if (!GapNumberValid(static_cast<long>(k)) || k != std::floor(k)) {
        char text[128];
        std::snprintf(text, sizeof text, txt_res_field(kTextGaps, 1), 1, 6);
        msg_show(13001, text, 0);
        continue;
      }
      n = static_cast<int>(k);
      r = run_ask(txt_res_field(kTextGaps, n + 1), nullptr, REQ_F_REAL | REQ_F_NUMBER, nullptr);
      if (r != REQ_REAL && r != REQ_INTEGER) return r;
      gaps[n - 1] = req_answer_number();
      typed = true;
      continue;
    }
    if (r != REQ_EMPTY) return r;
    if (!typed && mac_is_running()) return 2;
    if (!typed && !RunGapsDialog(gaps)) return 0;
    break;
  }
  // Raising the first gap from 0 to 20 moves S by 20 along the object's own x; the text is stored
  // with all six gaps.
  const D_POINT shift = GapShift(old_gaps, gaps);
  run_shift_own(shift);
  furn_attr_set_text(place_run.moved, FA_GapValue, GapValueText(gaps).c_str());
  return 3;
}

namespace {

constexpr int kDistFields[4] = {1001, 1002, 1003, 1004};  // right, left, back or above, front or below

struct DistRun {
  double typed[4] = {-1, -1, -1, -1};
  SIDE_DISTANCES measured;
  int preview_slot = 0;
};

// The typed values of the fields: -1 for one that is empty, no number or
// still the measured value.
void dist_read(plat::TmplDialog& d, const double shown[4], double typed[4]) {
  for (int i = 0; i < 4; ++i) {
    const std::string t = d.text(kDistFields[i]);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // -1 tells ShiftFromDistances to pass over the side, so that an untouched left does not hide a
    // typed right.
    typed[i] = t.empty() || end == t.c_str() || (std::fabs(v - shown[i]) < 1e-9) ? -1 : v;
  }
}

MAT4 g_dist_preview{};  // the placement the typed distances give

int dist_preview_draw(int) {
  // Measuring for the preview overwrites the shared distances, so they are kept and put back.
  const SIDE_DISTANCES measured = place_side_distances;
  run_draw_box(g_dist_preview);
  MeasureSideDistancesAt(&g_dist_preview, 1);
  place_side_distances = measured;
  return 1;
}

// S moved so that the typed distances hold.
MAT4 dist_placement(const DistRun& run) {
  const SIDE_DISTANCES kept = place_side_distances;
  // ShiftFromDistances reads the shared distances, so those measured when the dialog opened are
  // put in for the call and the former ones restored.
  place_side_distances = run.measured;
  const D_POINT own = ShiftFromDistances(run.typed[0], run.typed[1], run.typed[2], run.typed[3]);
  place_side_distances = kept;
  D_POINT world{};
  mat4_xform_vector(&place_run.start, &own, &world);
  MAT4 m = place_run.start;
  mat4_translate(&m, &world);
  return m;
}

// While the user types: the object where the values put it, with its
// distances measured there.
void dist_show(DistRun& run) {
  if (!run.preview_slot) return;
  drawq_clear(run.preview_slot);
  // dist_preview_draw takes only an int, so the placement reaches it through this global.
  g_dist_preview = dist_placement(run);
  drawq_put_data(run.preview_slot, &g_dist_preview, sizeof g_dist_preview);
  drawq_put_draw(run.preview_slot, &dist_preview_draw, nullptr);
}

std::intptr_t dist_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto& run = *static_cast<DistRun*>(context);
  const double* m = run.measured.d;
  // Reorders d (left, front, right, back) to the field order right, left, back, front.
  const double shown[4] = {m[2], m[0], m[3], m[1]};
  switch (message) {
    case plat::WM_INITDIALOG:
      for (int i = 0; i < 4; ++i) {
        char text[32] = "";
        if (shown[i] >= -0.1) std::snprintf(text, sizeof text, "%g", shown[i]);
        d.set_text(kDistFields[i], text);
      }
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (plat::hi_word(wparam) == plat::EN_CHANGE) {
        dist_read(d, shown, run.typed);
        dist_show(run);
        return 0;
      }
      if (id == plat::IDOK) {
        // Untouched fields keep the measured values: they move nothing.
        dist_read(d, shown, run.typed);
        d.end(plat::IDOK);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
        return 1;
      }
      return 0;
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    default: return 0;
  }
}

}  // namespace

int RunDistancesDialog() {
  MeasureSideDistances(1);
  if (!SideDistancesKnown()) {
    msg_show(13001, txt_res_field(kTextRun, 10), 0);
    return 0;
  }
  DistRun run;
  run.measured = place_side_distances;
  run.preview_slot = drawq_slot_alloc();
  const int answer = dlg_run_template("PLACE_DIST", plat::ui().main_window(), &dist_proc, &run, 1);
  if (run.preview_slot) {
    drawq_clear(run.preview_slot);
    drawq_free(run.preview_slot);
  }
  if (answer != plat::IDOK) return 0;
  place_run.start = dist_placement(run);
  place_run.current = place_run.start;
  return 1;
}

namespace {

int placement_run_body(int ask_first);

}  // namespace

int PlacementRun(int ask_first) {
  keyword_set_checked_ids(0, kSubModes);
  // Commands typed while the run asks count as nested in it.
  ++cmd_state.nesting;
  // The body has many returns; wrapping it keeps the nesting count and the check marks balanced on
  // every one.
  const int r = placement_run_body(ask_first);
  --cmd_state.nesting;
  keyword_set_checked_ids(0, kSubModes);
  return r;
}

namespace {

int placement_run_body(int ask_first) {
  smart_run.turned = 0;
  int r = 3;
  if (ask_first) {
    r = run_ask(txt_res_field(kTextRun, 2), kSubModes, 1025, nullptr);
  }
  smart_run.sub_mode = RUN_DRAG;
  ENT_HEADER* moved = place_run.moved;
  // Gives up the object for good: redraws the reference and source, destroys the moved object and
  // nulls the pointer, so that place_run does not keep a dead object; the result is passed through
  // for the return.
  auto fail = [&](int result) {
    if (place_run.reference) obj_redraw_plain(place_run.reference);
    if (place_run.source) obj_redraw_plain(place_run.source);
    if (place_run.moved) {
      obj_erase(place_run.moved);
      obj_destroy(place_run.moved, nullptr);
    }
    place_run.moved = nullptr;
    return result;
  };
  if (!moved || !PlacementRunBegin(moved)) return fail(0);
  g_origin = place_run.start;
  if (!ask_first && place_run.moved_desc.place_type == 1 && place_run.hanging_line)
    place_run.hang_level = place_run.hanging_height + run_bottom();
  if (r == 0) return fail(0);
  // The object stays where it stands, without a sub-mode and without a move.
  if (r == 2 || r == REQ_POINT || r == REQ_EMPTY) return 3;
  if (r == REQ_KEYWORD && is_sub_mode(inp_answer.chosen_id)) smart_run.sub_mode = inp_answer.chosen_id;
  for (;;) {
    int h = 0;
    keyword_set_checked_ids(0, kSubModes);
    if (is_sub_mode(smart_run.sub_mode)) keyword_set_checked(smart_run.sub_mode, 1);
    switch (smart_run.sub_mode) {
      case RUN_DRAG: h = RunDrag(); break;
      case RUN_VECTOR: h = RunVector(); break;
      case RUN_TURN: h = RunTurn(); break;
      case RUN_EDGE: h = RunAlign(0); break;
      case RUN_TOP: h = RunAlign(1); break;
      case RUN_GAPS: h = RunGaps(); break;
      default: return 3;
    }
    if (h == 0) return fail(0);
    if (h == 6) {
      if (is_sub_mode(g_next)) smart_run.sub_mode = g_next;
      continue;
    }
    if (h == 2) {
      // After a turn the object has already been changed, so giving up keeps it and finishes with
      // the pending move instead of destroying it.
      if (!smart_run.turned) return fail(2);
      h = 3;
    }
    if (h != 3) return h;
    // The run's move: from where the object stood to S.
    MAT4 move;
    // S times the inverse of g_origin: with the origin at x = 100 and S at 150, both unturned, the
    // object moves by 50.
    mat4_invert(&g_origin, &move);
    mat4_premultiply(&move, &place_run.start);
    obj_transform_tree(moved, &move);
    // Done after the transform, so that the table takes the object where it now stands; only a
    // copy is added here before the refresh.
    if (smart_run.source == SRC_COPY) PlaceTableAdd(moved);
    PlaceTableRefresh(moved);
    return 3;
  }
}

}  // namespace
