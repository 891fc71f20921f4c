/*
 * Interactive measuring: five commands prompt in a loop for points, lines or curves, show what
 * they measure as a message and store the numbers as macro output, until "done", an empty answer
 * or a cancel ends them. Prompts answer with a result code and leave their details in the shared
 * inp_answer, which is read straight after the prompt. Code 3 means an answer was given,
 * REQ_KEYWORD an option was chosen, and other codes go through meas_finish. The distance,
 * coordinate, angle and vector commands also keep their last result, so that the information
 * option can show it in a dialog in the world, UCS and view systems or as the full set of angles.
 */
#include "commands/modelling/measure_commands.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "input/anchors.h"
#include "input/click/click_latch.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "input/rubber.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "scene/outline/meas_curve.h"
#include "scene/outline/min_distance.h"
#include "scene/outline/obj_nearest.h"
#include "scene/undo/undo.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/prompts/optlist.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/hover_pick.h"
#include "ui/select/pick_prompt.h"

namespace {

// The distance number serves twice: to register the handler and to open the undo step in which
// meas_put_marks creates its Points.
constexpr std::int32_t kMeasCoordinateCommand = 80, kMeasDistanceCommand = 81, kMeasAngleCommand = 82;
constexpr std::int32_t kMeasCurveLengthCommand = 1045, kMeasVectorAngleCommand = 1046;
constexpr std::int32_t kMeasKwInfo = 17575;
constexpr std::int32_t kMeasKwDone = 17002, kMeasKwObjects = 17320, kMeasKwPoints = 17307, kMeasKwMark = 17321;
// The five report keywords must stay consecutive and in this order: cmd_vangle derives its message
// id from the offset to kMeasKwAxes.
constexpr std::int32_t kMeasKwAxes = 17300, kMeasKwPlanes = 17301, kMeasKwXy = 17302, kMeasKwYz = 17303, kMeasKwZx = 17304;
constexpr std::int32_t kMeasKwTwoLines = 17305, kMeasKwTwoDirections = 17306, kMeasKwNormal = 17335, kMeasKwAcute = 17376;

constexpr int kMeasMsgShow = 13001, kMeasMsgNoDistance = 5078, kMeasMsgNullVector = 13195, kMeasMsgAtVertex = 13192;
constexpr int kMeasMsgParallel = 12605, kMeasMsgNotCoplanar = 12606, kMeasMsgNullNormal = 12662, kMeasMsgAngleStart = 12586;
constexpr int kMeasTextDistance = 12587, kMeasTextAngle = 12588, kMeasMsgCurveLength = 12599;
// kMeasModeNames is a base, not a text that is shown itself: cmd_coordinate adds the mode 1 to 3
// to it, giving texts 13197 to 13199.
constexpr int kMeasModeNames = 13196, kMeasTextRelative = 13200;
constexpr int kMeasPromptFirstPoint = 16061, kMeasPromptSecondPoint = 16062, kMeasPromptFirstObject = 15513,
              kMeasPromptSecondObject = 15514, kMeasPromptPoint = 15598, kMeasPromptCurve = 15606, kMeasPromptLine = 15608,
              kMeasPromptVertex = 16063, kMeasPromptFirstSide = 16064, kMeasPromptSecondSide = 16065,
              kMeasPromptFirstLine = 15611, kMeasPromptSecondLine = 15612, kMeasPromptNormal = 15790,
              kMeasPromptFirstDirection = 5082, kMeasPromptSecondDirection = 5083;
// Both directions of by_directions are scaled to this length, so their cross product in report()
// depends on the angle alone and not on how far away the user clicked.
constexpr double kMeasDirectionLength = 100;
// What the nearest-point walk answers when nothing was measured.
constexpr long double kMeasNothingMeasured = 1e34L;

// Copies the point out of the shared answer, so it has to be called before another prompt can
// replace that answer. It is meaningful only after a prompt answered with a point.
D_POINT meas_answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

void meas_store_output(double x) { mac_store_output_value(MAC_NUMBER, &x); }

std::string meas_number_text(double x) {
  char text[TEXT_NUMBER_SIZE];
  return num_text_default(x, 1, text);
}

std::string meas_degree_text(double degrees) {
  char text[80];
  return angle_text_dms(degrees, sizeof text, text);
}

void meas_show(int id, const std::string& text) { msg_show(id, text.c_str(), 1); }

// Ends a command: a cancel or "done" ends it as the user's choice.
int meas_finish(int r) { return r == REQ_DONE || r == REQ_EMPTY ? 3 : r; }

// The angle between the unit vectors (acos of their dot product, taken
// through atan2 so that near 0 and 180 it keeps its digits); -1 for a null vector.
double meas_acos_degrees(const D_POINT& a, const D_POINT& b) {
  // Works on copies, since normalizing changes its argument. The cross product's length is never
  // negative, so the angle lies in 0 to 180 and -1 stays free as the mark for a null vector.
  D_POINT u = a, v = b;
  if (!vec3_normalize(&u) || !vec3_normalize(&v)) return -1;
  D_POINT c;
  vec3_cross(&u, &v, &c);
  return std::atan2(vec3_length(&c), vec3_dot(&u, &v)) / GEO_DEG_TO_RAD;
}

// The point in the current coordinate mode (1 view, 2 UCS, 3 world).
int meas_current_coord_mode() {
  // An explicit setting of 1 to 3 wins; with another value the effective mode decides, clamped to
  // 1 to 3 so that callers can use the result as an index or a text offset.
  const int mode = inp_point_state.coord_mode;
  return mode >= 1 && mode <= 3 ? mode : std::clamp(inp_point_state.coord_mode_effective, 1, 3);
}

// World coordinates pass through unchanged in mode 3. To convert a direction, callers convert both
// of its end points and subtract afterwards, so that the origin of the system cancels out.
D_POINT meas_to_current_mode(const D_POINT& world) {
  D_POINT out = world;
  switch (meas_current_coord_mode()) {
    case 1: view_world_to_view(&world, &out); break;
    case 2: ucs_point_by_global_inverse(&world, &out); break;
    default: break;
  }
  return out;
}

// ---- information dialogs ----

// What a dialog shows: its title (empty: the template's) and the fields by id.
struct MeasInfo {
  std::string caption;
  std::vector<std::pair<int, std::string>> fields;
};

// The context is the MeasInfo given to meas_info_dialog, which must stay alive while the dialog
// runs. The result 1 marks a message as handled, 0 leaves it to the default handling.
std::intptr_t meas_info_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  const auto* info = static_cast<const MeasInfo*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      if (!info->caption.empty()) d.set_caption(info->caption.c_str());
      for (const auto& [id, text] : info->fields) {
        d.set_font(id, plat::ui().dialog_font());
        d.set_text(id, text.c_str());
      }
      return 1;
    // Closing the window counts as pressing button 2.
    case plat::WM_CLOSE: d.end(2); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      // Only these three buttons close the dialog, each with its own id as the result; commands
      // from other controls are taken and ignored.
      if (id == 1 || id == 2 || id == 1039) d.end(id);
      return 1;
    }
    default: return 0;
  }
}

// 0 when the template cannot be run, else the button that closed it.
int meas_info_dialog(const char* name, const MeasInfo& info) {
  // The const_cast only satisfies the parameter's type: meas_info_proc reads the context back as
  // const and changes nothing in it.
  const int r = dlg_run_template(name, plat::ui().main_window(), &meas_info_proc, const_cast<MeasInfo*>(&info), 1);
  return r < 0 ? 0 : r;
}

// A world point in system k: 0 world, 1 UCS, 2 view.
D_POINT meas_in_system(const D_POINT& world, int k) {
  D_POINT out = world;
  if (k == 1) ucs_point_by_global_inverse(&world, &out);
  if (k == 2) view_world_to_view(&world, &out);
  return out;
}

void meas_add(MeasInfo* info, int id, double value) { info->fields.emplace_back(id, meas_number_text(value)); }

// The title is the result text of the last measurement. Distances are worked out afresh from the
// two points in each system, so the projected lengths and the deltas can differ from column to
// column.
int meas_distance_dialog(const std::string& title, const D_POINT& a, const D_POINT& b) {
  MeasInfo info{title, {}};
  for (int k = 0; k < 3; ++k) {
    const D_POINT p = meas_in_system(a, k), q = meas_in_system(b, k);
    const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    // Lengths of the distance projected on the XY, XZ and YZ planes. For deltas 3, 4, 12 they are
    // 5, about 12.37 and about 12.65.
    const double planes[3] = {std::hypot(dx, dy), std::hypot(dx, dz), std::hypot(dy, dz)};
    const double deltas[3] = {dx, dy, dz};
    for (int row = 0; row < 3; ++row) {
      // The field ids form two grids of three rows by three columns, k being the column (world,
      // UCS, view). The XZ length in the view system, row 1 and k 2, goes to 1021 + 3 + 2 = 1026,
      // and its delta Y to 1049.
      meas_add(&info, 1021 + row * 3 + k, planes[row]);
      meas_add(&info, 1044 + row * 3 + k, deltas[row]);
    }
  }
  return meas_info_dialog("Info_Distance", info);
}

// Shows the point and its offset from the previous one. After the first point of a run both are
// the same, so the offsets read zero.
int meas_point_dialog(const D_POINT& point, const D_POINT& previous) {
  MeasInfo info;
  // Columns from the current coordinate setting on: view, UCS, world.
  const int first = meas_current_coord_mode() - 1;
  for (int c = 0; c < 3; ++c) {
    // Turns the rotating mode into the index meas_in_system takes, which counts the other way. In
    // UCS mode first is 1, so the columns get k = 1, 0, 2: UCS, world, view.
    const int k = 2 - (first + c) % 3;  // mode 1 view, 2 UCS, 3 world
    const D_POINT p = meas_in_system(point, k), o = meas_in_system(previous, k);
    const D_POINT d{p.x - o.x, p.y - o.y, p.z - o.z};
    // Five rows for each point: x, y, z, then the polar radius and angle in the XY plane of that
    // column's system. The second set holds the same for the offset.
    const double rows[2][5] = {{p.x, p.y, p.z, std::hypot(p.x, p.y), angle_of_xy(p.x, p.y) / GEO_DEG_TO_RAD},
                               {d.x, d.y, d.z, std::hypot(d.x, d.y), angle_of_xy(d.x, d.y) / GEO_DEG_TO_RAD}};
    for (int r = 0; r < 5; ++r) {
      meas_add(&info, 1021 + r * 3 + c, rows[0][r]);
      meas_add(&info, 1044 + r * 3 + c, rows[1][r]);
    }
  }
  return meas_info_dialog("Info_Point", info);
}

int meas_vector_dialog(const double a[12]) {
  MeasInfo info;
  // The first six angles fill consecutive fields. The last six come in pairs, one pair to a plane,
  // and the ids of a pair lie three apart: the XY pair goes to 1044 and 1047, the YZ pair to 1045
  // and 1048.
  const int ids[12] = {1021, 1022, 1023, 1024, 1025, 1026, 1044, 1047, 1045, 1048, 1046, 1049};
  for (int i = 0; i < 12; ++i) info.fields.emplace_back(ids[i], meas_degree_text(a[i]));
  return meas_info_dialog("Info_Vector", info);
}

// The directions are relative to the vertex in world coordinates. Each is shown as the angle seen
// along the Z, Y and X axis of the world, UCS and view systems, one column to a system.
int meas_angle_dialog(const std::string& title, const D_POINT& vertex, const D_POINT& first, const D_POINT& second) {
  MeasInfo info{title, {}};
  const D_POINT axes[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  // Rebuilds end points from the directions, because meas_in_system converts places; a bare
  // direction would also pick up the shift of the system's origin.
  const D_POINT ends[2] = {{vertex.x + first.x, vertex.y + first.y, vertex.z + first.z},
                           {vertex.x + second.x, vertex.y + second.y, vertex.z + second.z}};
  for (int k = 0; k < 3; ++k) {
    const D_POINT v = meas_in_system(vertex, k), p = meas_in_system(ends[0], k), q = meas_in_system(ends[1], k);
    D_POINT u, w;
    vec3_sub(&p, &v, &u);
    vec3_sub(&q, &v, &w);
    for (int row = 0; row < 3; ++row) {
      double angle = angle_about_normal(&u, &w, &axes[row]);
      // angle_about_normal runs through the full circle, while the dialog shows the smaller of the
      // two angles: 270 becomes 90.
      if (angle > 180) angle = 360 - angle;
      info.fields.emplace_back(1021 + row * 3 + k, meas_degree_text(angle));
    }
  }
  return meas_info_dialog("Info_Angle", info);
}

// ---- distance ----

constexpr int kMeasMarkKind = 1, kMeasMarkSize = 5;

}  // namespace

void meas_marks_clear() { inp_marker_redraw(MEAS_MARK_SLOT); }

// Replaces the marks of an earlier measurement rather than adding to them. With b null only the
// one point is marked; otherwise both are, joined by a segment.
void meas_marks_show(const D_POINT* a, const D_POINT* b) {
  meas_marks_clear();
  rubber_set_param_b(MEAS_MARK_SLOT, kMeasMarkSize);
  inp_rubber_marker(MEAS_MARK_SLOT, a, kMeasMarkKind);
  if (!b) return;
  inp_rubber_marker(MEAS_MARK_SLOT, b, kMeasMarkKind);
  inp_rubber_segment(MEAS_MARK_SLOT, a, b);
}

namespace {

// The marks go when the command ends, however it ends.
struct MarksScope {
  ~MarksScope() { meas_marks_clear(); }
};

// Creates both Points inside one undo step, so a single undo removes the pair. If either cannot be
// created the step is cancelled and 0 is returned, which makes cmd_distance end with 0.
int meas_put_marks(const D_POINT& a, const D_POINT& b) {
  undo_begin_step(kMeasDistanceCommand);
  for (const D_POINT* p : {&a, &b}) {
    ENT_HEADER* e = ent_create_in_scene(OT_POINT, p);
    if (!e) {
      undo_cancel_step();
      return 0;
    }
    undo_note_added(e);
  }
  undo_commit_step();
  return 1;
}

// Returns the shown text as well, since cmd_distance keeps it as the title of its dialog and as
// the sign that there is something to show.
std::string meas_report_distance(double d) {
  const std::string text = std::string(txt_load(kMeasTextDistance)) + meas_number_text(d);
  meas_show(kMeasMsgShow, text);
  meas_store_output(d);
  return text;
}

// The objects' nearest points and distance; false after message 5078.
bool meas_object_distance(ENT_HEADER* a, ENT_HEADER* b, D_POINT* pa, D_POINT* pb, double* d) {
  int failed = 0;
  *d = obj_min_distance(a, b, pa, pb, &failed);
  if (failed) {
    msg_show(kMeasMsgNoDistance, nullptr, 0);
    return false;
  }
  // A negative distance comes without usable points, so both are set to zero. The call still
  // counts as a success; cmd_distance checks the sign itself before it draws marks or offers to
  // place Points.
  if (*d < 0) *pa = *pb = {0, 0, 0};
  return true;
}

D_POINT point_of(ENT_HEADER* e);

// The object's nearest point to p and its distance (a Point's own place);
// false after message 5078 when nothing of the object could be measured.
bool meas_point_distance(ENT_HEADER* object, const D_POINT& p, D_POINT* on_object, double* d) {
  // A Point needs no search: its stored coordinates are the nearest place.
  if (object->type == OT_POINT) {
    *on_object = point_of(object);
    *d = vec3_distance(on_object, &p);
    return true;
  }
  const long double r = obj_nearest_point(&p, object, on_object);
  // Both ends of the range mean failure: a negative result, and one at or above the 1e34 limit.
  if (r < 0 || r >= kMeasNothingMeasured) {
    msg_show(kMeasMsgNoDistance, nullptr, 0);
    return false;
  }
  *d = static_cast<double>(r);
  return true;
}

// An object typed by its reference, a hidden one too (as a pick takes it).
ENT_HEADER* meas_typed_object() {
  std::int32_t reference = 0;
  std::memcpy(&reference, inp_answer.data, sizeof reference);
  ENT_HEADER* named = mac_ref_object(reference);
  if (!named) return nullptr;
  // The hidden flag is lifted only while the reference is resolved, then put back on the named
  // object, even when resolving gives another object or none. An object that was not hidden stays
  // as it was, since only the saved bit is restored.
  const std::uint32_t hidden = named->flags & ENT_HIDDEN;
  named->flags &= ~ENT_HIDDEN;
  int type = -1;
  ENT_HEADER* resolved = obj_resolve_picked(named, &type);
  named->flags |= hidden;
  return resolved;
}

// The second operand of object mode, asked as a point: an object typed or
// clicked on, else the point (typed, or clicked where no object is). 3 with
// the object, or with a null object and the point.
int meas_second_operand(const std::int32_t* keys, ENT_HEADER** object, D_POINT* point) {
  *object = nullptr;
  for (;;) {
    const int outer = inp_point_objects_depth;
    // The depth is changed for this one prompt and put back straight after it, whatever it
    // answers, so that other point prompts see the outer value again.
    inp_point_objects_depth = inp_point_state.depth + 1;
    const int r = inp_get_point(0, 0, keys, keys, txt_load(kMeasPromptSecondObject), nullptr);
    inp_point_objects_depth = outer;
    if (r == REQ_OBJECT) {
      *object = meas_typed_object();
      if (*object) return 3;
      // A reference that leads to no object asks again; the break check gives a way out of that
      // loop.
      if (cmd_check_break()) return 0;
      continue;
    }
    if (r != 3) return r;
    // Only a click in a view can hit an object. Typed coordinates skip the search and are taken as
    // a point, even where an object lies at that place.
    if (inp_click.from_view) {
      int sub = -1;
      *object = hover_pick_one(inp_answer.screen_x, inp_answer.screen_y, view_coords_state.pick_size, &sub);
      if (*object) return 3;
    }
    *point = meas_answer_point();
    return 3;
  }
}

D_POINT point_of(ENT_HEADER* e) {
  const double* xyz = static_cast<const double*>(ent_data(e));
  return {xyz[0], xyz[1], xyz[2]};
}

// An object and a Point object (either way round): the object's nearest
// point to it (two Points: their distance). False after message 5078 when
// nothing of the object could be measured.
bool meas_point_object_distance(ENT_HEADER* a, ENT_HEADER* b, D_POINT* pa, D_POINT* pb, double* d) {
  // With two Points the first is taken as the fixed place and the second goes through the Point
  // branch of meas_point_distance. The results are then put back in the order of the operands, so
  // pa always belongs to a.
  const bool first_is_point = a->type == OT_POINT;
  const D_POINT p = point_of(first_is_point ? a : b);
  D_POINT on_object;
  if (!meas_point_distance(first_is_point ? b : a, p, &on_object, d)) return false;
  *pa = first_is_point ? p : on_object;
  *pb = first_is_point ? on_object : p;
  return true;
}

}  // namespace

// Measures between two points, or between objects after the option for it; the mode, the last
// points and the result last for one run. Here `have` means that a and b can be placed as Points,
// while a non-empty result is what offers the dialog.
int cmd_distance() {
  const MarksScope marks;
  bool objects = false, have = false;
  D_POINT a{}, b{};
  std::string result;
  for (;;) {
    std::int32_t keys[6];
    int n = 0;
    keys[n++] = kMeasKwDone;
    // Only the mode that is not active is offered as an option.
    keys[n++] = objects ? kMeasKwPoints : kMeasKwObjects;
    if (have) keys[n++] = kMeasKwMark;
    if (!result.empty()) keys[n++] = kMeasKwInfo;
    keys[n] = IDLIST_END;
    int r = 0;
    if (!objects) {
      r = inp_get_point(0, 0, keys, keys, txt_load(kMeasPromptFirstPoint), nullptr);
      // A prompt that does not answer 3 leaves its code in r and drops out of this branch, so both
      // prompts of both modes share the keyword handling below.
      if (r == 3) {
        a = meas_answer_point();
        view_slot_set(0, &a);
        r = inp_get_point(0, 0, keys, keys, txt_load(kMeasPromptSecondPoint), &rubber_cb_line);
        if (r == 3) {
          b = meas_answer_point();
          have = true;
          result = meas_report_distance(vec3_distance(&a, &b));
          meas_marks_show(&a, &b);
          continue;
        }
      }
    } else {
      ENT_HEADER* first = nullptr;
      ENT_HEADER* second = nullptr;
      sel_reset_request();
      r = inp_pick_object_ex(0, txt_load(kMeasPromptFirstObject), keys, &first);
      sel_reset_request();
      D_POINT at{};
      if (r == 3) r = meas_second_operand(keys, &second, &at);
      // A second operand without an object is a bare point, so the first object is measured
      // against that place.
      if (r == 3 && !second) {
        double d = 0;
        if (meas_point_distance(first, at, &a, &d)) {
          b = at;
          have = true;
          result = meas_report_distance(d);
          meas_marks_show(&a, &b);
        }
        // Starts over with the first object whether or not the measurement succeeded. Without this
        // jump r, still 3, would fall through to meas_finish and end the command.
        continue;
      }
      if (r == 3) {
        double d = 0;
        const bool with_point = first->type == OT_POINT || second->type == OT_POINT;
        if (with_point ? meas_point_object_distance(first, second, &a, &b, &d)
                       : meas_object_distance(first, second, &a, &b, &d)) {
          // A negative distance is reported and stored, but there are no two places to mark, so
          // neither marks nor the option to place Points follow.
          have = d >= 0;
          result = meas_report_distance(d);
          if (have) meas_marks_show(&a, &b);
        }
        continue;
      }
    }
    if (r != REQ_KEYWORD) return meas_finish(r);
    switch (inp_answer.chosen_id) {
      case kMeasKwObjects: objects = true; break;
      case kMeasKwPoints: objects = false; break;
      case kMeasKwMark:
        if (have && !meas_put_marks(a, b)) return 0;
        // Withdraws the option once the Points exist, so the same pair is not placed twice; the
        // next measurement brings it back. The result stays, and with it the dialog.
        have = false;
        break;
      case kMeasKwInfo:
        if (!result.empty()) meas_distance_dialog(result, a, b);
        break;
      default: return 3;
    }
  }
}

// ---- coordinate ----

int cmd_coordinate() {
  const MarksScope marks;
  bool have = false;
  D_POINT last{}, previous{};
  for (;;) {
    // Before the first point the list ends after "done", because the terminator takes the place of
    // the information option.
    const std::int32_t keys[] = {kMeasKwDone, have ? kMeasKwInfo : IDLIST_END, IDLIST_END};
    const int r = inp_get_point(0, 0, keys, keys, txt_load(kMeasPromptPoint), nullptr);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kMeasKwInfo) {
      meas_point_dialog(last, previous);
      continue;
    }
    // The information option was dealt with above, so a keyword here can only be "done"; it is
    // turned into REQ_DONE so that meas_finish answers 3.
    if (r != 3) return meas_finish(r == REQ_KEYWORD ? REQ_DONE : r);
    const D_POINT world = meas_answer_point();
    // The first point is its own predecessor, which makes its offsets zero in the dialog.
    previous = have ? last : world;
    last = world;
    have = true;
    meas_marks_show(&world, nullptr);
    const D_POINT p = meas_to_current_mode(world);
    std::string text = txt_load(kMeasModeNames + meas_current_coord_mode());
    if (inp_point_state.relative) text += txt_load(kMeasTextRelative);
    // Three values are stored for each point, in the order shown. In polar mode radius and angle
    // replace x and y while z stays: 3, 4, 5 is stored as 5, about 53.13 and 5.
    double values[3] = {p.x, p.y, p.z};
    if (inp_point_state.polar) {
      values[0] = std::hypot(p.x, p.y);
      values[1] = angle_of_xy(p.x, p.y) / GEO_DEG_TO_RAD;
      text += " R=" + meas_number_text(values[0]) + " A=" + meas_number_text(values[1]) + " Z=" + meas_number_text(p.z);
    } else {
      text += " X=" + meas_number_text(p.x) + " Y=" + meas_number_text(p.y) + " Z=" + meas_number_text(p.z);
    }
    meas_show(kMeasMsgShow, text);
    for (double v : values) meas_store_output(v);
  }
}

// ---- vangle ----

void vector_axis_angles(const D_POINT* v, double out[12]) {
  const D_POINT x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const auto angle = [](const D_POINT& a, const D_POINT& b, double null_value) {
    const double d = meas_acos_degrees(a, b);
    return d < 0 ? null_value : d;
  };
  out[0] = angle(*v, x, 90);
  out[1] = angle(*v, y, 90);
  out[2] = angle(*v, z, 90);
  // A vector square to a plane has a null projection there. Its angle with the plane is then 90,
  // the true value, while the angles inside the plane have no meaning and become 0. For 0, 0, 5
  // entries 3, 6 and 7 are 90, 0 and 0.
  const D_POINT xy{v->x, v->y, 0}, yz{0, v->y, v->z}, zx{v->x, 0, v->z};
  out[3] = angle(*v, xy, 90);
  out[4] = angle(*v, yz, 90);
  out[5] = angle(*v, zx, 90);
  out[6] = angle(xy, x, 0);
  out[7] = angle(xy, y, 0);
  out[8] = angle(yz, y, 0);
  out[9] = angle(yz, z, 0);
  out[10] = angle(zx, z, 0);
  out[11] = angle(zx, x, 0);
}

namespace {

std::int32_t g_vangle_report = kMeasKwAxes;  // remembered across runs

std::string meas_vangle_text(std::int32_t report, const double a[12]) {
  // Joins two labelled angles; the indexes refer to the array filled by vector_axis_angles, so the
  // two must keep the same layout.
  const auto pair = [&](const char* l0, int i0, const char* l1, int i1) {
    return l0 + meas_degree_text(a[i0]) + l1 + meas_degree_text(a[i1]);
  };
  std::string t;
  switch (report) {
    case kMeasKwAxes: t = pair("X=", 0, " Y=", 1) + " Z=" + meas_degree_text(a[2]); break;
    case kMeasKwPlanes: t = pair("XY=", 3, " YZ=", 4) + " ZX=" + meas_degree_text(a[5]); break;
    case kMeasKwXy: t = pair("X=", 6, " Y=", 7); break;
    case kMeasKwYz: t = pair("Y=", 8, " Z=", 9); break;
    default: t = pair("Z=", 10, " X=", 11); break;
  }
  // Caps the message at 79 characters.
  if (t.size() > 79) t.resize(79);
  return t;
}

}  // namespace

int cmd_vangle() {
  bool have = false;
  double last[12] = {};
  for (;;) {
    // Room for the largest list: "done", the information option, the four reports that are not
    // active, and the terminator.
    std::int32_t keys[9];
    int n = 0;
    keys[n++] = kMeasKwDone;
    if (have) keys[n++] = kMeasKwInfo;
    for (std::int32_t k : {kMeasKwAxes, kMeasKwPlanes, kMeasKwXy, kMeasKwYz, kMeasKwZx})
      if (k != g_vangle_report) keys[n++] = k;
    keys[n] = IDLIST_END;
    int kind = 0;
    LINE_DATA line{};
    D_POINT near{};
    const int r = pick_element_nearest(txt_load(kMeasPromptLine), keys, keys, nullptr, {OT_LINE}, &kind, &line,
                                       sizeof line, &near);
    if (r == REQ_KEYWORD) {
      if (inp_answer.chosen_id == kMeasKwDone) return 3;
      if (inp_answer.chosen_id == kMeasKwInfo)
        meas_vector_dialog(last);
      else
        g_vangle_report = inp_answer.chosen_id;
      // A newly chosen report takes effect with the next picked line; the last one is not shown
      // again.
      continue;
    }
    if (r != 3) return meas_finish(r);
    // From the end nearer the pick to the other.
    const bool from_start = vec3_distance(&near, &line.start) <= vec3_distance(&near, &line.end);
    // Both ends are converted before they are subtracted, so the angles refer to the axes of the
    // current coordinate mode. When the pick is equally near to both ends, the line runs from its
    // start.
    const D_POINT p0 = meas_to_current_mode(from_start ? line.start : line.end);
    const D_POINT p1 = meas_to_current_mode(from_start ? line.end : line.start);
    D_POINT v;
    vec3_sub(&p1, &p0, &v);
    if (vec3_length(&v) <= geo_tolerance) {
      msg_show(kMeasMsgNullVector, nullptr, 0);
      continue;
    }
    double a[12];
    vector_axis_angles(&v, a);
    // Each report has its own message, in the order of the keywords: XY is 17302, so its message
    // is 12600 + 2 = 12602.
    const int message = 12600 + (g_vangle_report - kMeasKwAxes);
    meas_show(message, meas_vangle_text(g_vangle_report, a));
    // All twelve angles are stored, whichever report is shown, so a macro finds each at the same
    // position.
    for (double x : a) meas_store_output(x);
    std::copy(a, a + 12, last);
    have = true;
  }
}

// ---- angle ----

double angle_about_normal(const D_POINT* a, const D_POINT* b, const D_POINT* normal) {
  D_POINT n = *normal;
  if (!vec3_normalize(&n)) return 0;
  const auto in_plane = [&n](const D_POINT* v) {
    const double k = vec3_dot(v, &n);
    return D_POINT{v->x - k * n.x, v->y - k * n.y, v->z - k * n.z};
  };
  const D_POINT u = in_plane(a), w = in_plane(b);
  D_POINT c;
  vec3_cross(&u, &w, &c);
  double angle = std::atan2(vec3_dot(&c, &n), vec3_dot(&u, &w)) / GEO_DEG_TO_RAD;
  if (angle < 0) angle += 360;
  return angle;
}

namespace {

enum class MeasAngleMode { Points, Lines, Directions };

// The state of one run of cmd_angle. The three by_ methods fill vertex, first and second by
// different prompts, and report() turns these into the angle. Options, the normal and the mode
// hold until the command ends.
struct MeasAngleRun {
  MeasAngleMode mode = MeasAngleMode::Points;
  bool acute = false;
  bool has_normal = false;
  D_POINT normal{0, 0, 1};
  D_POINT vertex{}, first{}, second{};  // directions from the vertex

  std::int32_t keys[8];
  std::string result;  // the last result text; empty before the first angle
  // Has to run before the first prompt, and again once result is filled, because the information
  // option depends on it; report() does the latter.
  void make_keys() {
    int n = 0;
    for (std::int32_t k : {kMeasKwDone, kMeasKwTwoLines, kMeasKwTwoDirections, kMeasKwNormal, kMeasKwAcute}) keys[n++] = k;
    if (!result.empty()) keys[n++] = kMeasKwInfo;
    keys[n] = IDLIST_END;
  }
  int point(int prompt, ReqPointFn draw, D_POINT* out) {
    const int r = inp_get_point(0, 0, keys, keys, txt_load(prompt), draw);
    if (r == 3) *out = meas_answer_point();
    return r;
  }
  // 3 with vertex and directions, else the prompt's result (1: asked again).
  int by_points() {
    D_POINT p1, p2;
    int r = point(kMeasPromptVertex, nullptr, &vertex);
    if (r != 3) return r;
    view_slot_set(0, &vertex);
    r = point(kMeasPromptFirstSide, &rubber_cb_line, &p1);
    if (r != 3) return r;
    // A side that ends at the vertex has no direction, so the whole measurement starts again.
    if (vec3_distance(&p1, &vertex) <= 1e-7) {
      msg_show(kMeasMsgAtVertex, nullptr, 0);
      return REQ_RETRY;
    }
    r = point(kMeasPromptSecondSide, &rubber_cb_line, &p2);
    if (r != 3) return r;
    vec3_sub(&p1, &vertex, &first);
    vec3_sub(&p2, &vertex, &second);
    return 3;
  }
  int by_lines() {
    LINE_DATA l[2];
    for (int i = 0; i < 2; ++i) {
      int kind = 0;
      D_POINT near{};
      const int r = pick_element_nearest(txt_load(i ? kMeasPromptSecondLine : kMeasPromptFirstLine), keys, keys, nullptr,
                                         {OT_LINE}, &kind, &l[i], sizeof l[i], &near);
      if (r != 3) return r;
    }
    D_POINT u, v, n;
    vec3_sub(&l[0].end, &l[0].start, &u);
    vec3_sub(&l[1].end, &l[1].start, &v);
    vec3_cross(&u, &v, &n);
    // The cross product of parallel lines is null and cannot be normalized. Stopping here also
    // protects the division below, whose divisor equals the length of that cross product in size.
    if (!vec3_normalize(&n)) {
      msg_show(kMeasMsgParallel, nullptr, 0);
      return REQ_RETRY;
    }
    D_POINT w;
    vec3_sub(&l[1].start, &l[0].start, &w);
    // With n of unit length this product is the distance between the two parallel planes that hold
    // the lines; beyond the tolerance the lines do not meet.
    if (std::fabs(vec3_dot(&w, &n)) > geo_tolerance) {
      msg_show(kMeasMsgNotCoplanar, nullptr, 0);
      return REQ_RETRY;
    }
    // The crossing of the two lines: A0 + s u in the plane, solved across v.
    D_POINT vn;
    vec3_cross(&v, &n, &vn);
    const double s = vec3_dot(&w, &vn) / vec3_dot(&u, &vn);
    vec3_lerp(&l[0].start, &l[0].end, s, &vertex);
    const auto farther = [this](const LINE_DATA& l) {
      return vec3_distance(&l.start, &vertex) >= vec3_distance(&l.end, &vertex) ? l.start : l.end;
    };
    // Each side runs to the end farther from the crossing, so it keeps its length when the lines
    // meet at a common end, where the nearer end would give a null direction. In the example above
    // the sides are 6,0 and 0,6.
    const D_POINT f0 = farther(l[0]), f1 = farther(l[1]);
    vec3_sub(&f0, &vertex, &first);
    vec3_sub(&f1, &vertex, &second);
    // A normal given by the user takes precedence; otherwise the plane of the lines supplies it,
    // and report() relies on this in Lines mode.
    if (!has_normal) normal = n;
    return 3;
  }
  int by_directions() {
    int r = point(kMeasPromptVertex, nullptr, &vertex);
    if (r != 3) return r;
    view_slot_set(0, &vertex);
    D_POINT p[2];
    for (int i = 0; i < 2; ++i) {
      r = point(i ? kMeasPromptSecondDirection : kMeasPromptFirstDirection, &rubber_cb_line, &p[i]);
      if (r != 3) return r;
      D_POINT d;
      vec3_sub(&p[i], &vertex, &d);
      // Normalizing also detects a point placed on the vertex, which gives no direction.
      if (!vec3_normalize(&d)) {
        msg_show(kMeasMsgNullVector, nullptr, 0);
        return REQ_RETRY;
      }
      vec3_scale(&d, kMeasDirectionLength, i ? &second : &first);
    }
    return 3;
  }
  // Asks for the end of the normal, which starts at the last entered point. No options are offered
  // here. The stored normal changes only after a valid answer, and from then on it replaces both
  // the work plane's and the lines' normal.
  int ask_normal() {
    D_POINT from = inp_point_state.last_point, to;
    view_slot_set(0, &from);
    const int r = inp_get_point(0, 0, nullptr, nullptr, txt_load(kMeasPromptNormal), &rubber_cb_line);
    if (r != 3) return r;
    to = meas_answer_point();
    D_POINT n;
    vec3_sub(&to, &from, &n);
    if (!vec3_normalize(&n)) {
      msg_show(kMeasMsgNullNormal, nullptr, 0);
      return REQ_RETRY;
    }
    normal = n;
    has_normal = true;
    return 3;
  }
  void report() {
    D_POINT n = normal;
    // In the Points and Directions modes the work plane is asked for each angle, so a change of
    // plane during the command is followed.
    if (!has_normal && mode != MeasAngleMode::Lines) inp_work_plane_normal(&n);
    D_POINT c;
    vec3_cross(&first, &second, &c);
    // Orders the sides so that they turn counter-clockwise about the normal: Y then X about Z
    // would read 270, and after the exchange reads 90. The small margin leaves nearly collinear
    // sides in the order they were given. The exchange stays in the members, so the dialog gets
    // the same order.
    if (vec3_dot(&c, &n) < -1e-6) std::swap(first, second);
    double angle = angle_about_normal(&first, &second, &n);
    if (acute && angle > 180) angle = 360 - angle;
    result = std::string(txt_load(kMeasTextAngle)) + meas_degree_text(angle);
    meas_show(kMeasMsgShow, result);
    meas_store_output(angle);
    make_keys();
  }
};

}  // namespace

// A choice of option at any prompt abandons the points entered so far, and the next round starts
// again with the first prompt of the mode then active.
int cmd_angle() {
  msg_show(kMeasMsgAngleStart, nullptr, 1);
  MeasAngleRun run;
  run.make_keys();
  for (;;) {
    int r = 0;
    switch (run.mode) {
      case MeasAngleMode::Points: r = run.by_points(); break;
      case MeasAngleMode::Lines: r = run.by_lines(); break;
      case MeasAngleMode::Directions: r = run.by_directions(); break;
    }
    if (r == 3) {
      run.report();
      continue;
    }
    // The method has already shown why it failed; the same mode is asked again.
    if (r == REQ_RETRY) continue;
    if (r != REQ_KEYWORD) return meas_finish(r);
    switch (inp_answer.chosen_id) {
      case kMeasKwTwoLines: run.mode = MeasAngleMode::Lines; break;
      case kMeasKwTwoDirections: run.mode = MeasAngleMode::Directions; break;
      case kMeasKwAcute:
        // Stays on for the rest of the run, and also opens the dialog for the last angle if there
        // is one.
        run.acute = true;
        if (!run.result.empty()) meas_angle_dialog(run.result, run.vertex, run.first, run.second);
        break;
      case kMeasKwInfo:
        if (!run.result.empty()) meas_angle_dialog(run.result, run.vertex, run.first, run.second);
        break;
      case kMeasKwNormal: {
        const int s = run.ask_normal();
        // A null normal returns to the measuring prompts with the earlier setting kept; a cancel
        // of this prompt ends the whole command.
        if (s != 3 && s != REQ_RETRY) return meas_finish(s);
        break;
      }
      default: return 3;
    }
  }
}

// ---- clength ----

int meas_clength_hover(int x, int y, void* candidates, int count) {
  if (count != 1 || !candidates) return 1;
  ENT_HEADER* curve = static_cast<ENT_HEADER**>(candidates)[0];
  double length = 0;
  if (!curve || !obj_curve_length(curve, &length)) return 1;
  // Moves the text clear of the pick box: half its size and 3 more, so a size of 10 gives an
  // offset of 8 both ways.
  const int h = view_coords_state.pick_size / 2 + 3;
  // The length is a help only: a curve whose text cannot be drawn stays pickable.
  view_draw_overlay_text(x + h, y + h, 0, meas_number_text(length).c_str());
  return 1;
}

int cmd_clength() {
  OMOD_TYPESET types{};
  for (int t : {OT_LINE, OT_ARC, OT_CIRCLE, OT_PATH, OT_SPLINE, OT_POLYLINE}) typeset_add(&types, t);
  const std::int32_t keys[] = {kMeasKwDone, IDLIST_END};
  for (;;) {
    ENT_HEADER* curve = nullptr;
    sel_reset_request();
    // The types and the filter are set again for every pick, after the reset at the start of the
    // round.
    sel_req.allowed_types = types;
    sel_set_pick_filter(&meas_clength_hover);
    const int r = inp_pick_object_ex(0, txt_load(kMeasPromptCurve), keys, &curve);
    // "Done" is the only option offered, so the chosen id need not be looked at.
    if (r == REQ_KEYWORD) return 3;
    if (r != 3) return meas_finish(r);
    double length = 0;
    // A curve whose length cannot be found gives a message and another prompt; nothing is stored
    // for it.
    if (!obj_curve_length(curve, &length)) {
      msg_show(kMeasMsgShow, txt_load(5242), 0);
      continue;
    }
    meas_show(kMeasMsgCurveLength, meas_number_text(length));
    meas_store_output(length);
  }
}

// Ties the command numbers to their functions; a number has no handler from here until this has
// been called.
void measure_commands_set_handlers() {
  cmd_set_handler(kMeasDistanceCommand, &cmd_distance);
  cmd_set_handler(kMeasCoordinateCommand, &cmd_coordinate);
  cmd_set_handler(kMeasAngleCommand, &cmd_angle);
  cmd_set_handler(kMeasVectorAngleCommand, &cmd_vangle);
  cmd_set_handler(kMeasCurveLengthCommand, &cmd_clength);
}
