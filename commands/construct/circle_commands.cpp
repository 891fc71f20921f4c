/*
 * Builds circles, arcs and spheres from interactive prompts and adds them to the scene. Each
 * command opens its undo step before the first question; small scope objects cancel the step,
 * restore the last point or clear the construction context on every early return. The sphere
 * command shares its centre and segment counts with the rubber-band callback through pointers in
 * that context, so the preview shows the body that would be made. Preview and command both build
 * their body with sphere_make.
 */
#include "commands/construct/circle_commands.h"

#include <cmath>
#include <string>

#include "commands/modelling/circle_input.h"
#include "commands/modelling/solid_dialogs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/prim_make.h"
#include "input/cons_preview.h"
#include "input/point_state.h"
#include "input/shape_settings.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/arc_dialogue.h"
#include "ui/prompts/circle_radius_prompt.h"
#include "ui/prompts/line_build.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

// Changed by cmd_sphere after a body was made, and offered as the starting radius in the sphere
// dialogue.
double sphere_last_radius = kSphereFirstRadius;

namespace {

constexpr std::int32_t kCircSphereCommand = 17, kCircCircleCommand = 31, kCircArcCommand = 32;
constexpr std::int32_t kCircKwTable = 17312;
constexpr int kCircPromptCircleCentre = 15727, kCircPromptCircleSuffix = 15728, kCircPromptSphereCentre = 15648;
constexpr int kCircPromptRadius = 16056;
constexpr int kCircMsgPositive = 12528, kCircMsgSegments = 12561;
constexpr std::uint16_t kCircClosedCurve = 0x10;

D_POINT circ_answered_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The construction context cleared for a command and cleared again however
// it ends.
struct CircClearedConsCtx {
  CircClearedConsCtx() { cons_state.cons_ctx = CONS_CTX{}; }
  // cmd_sphere puts addresses of its own locals into the context, so they must not outlive the
  // handler.
  ~CircClearedConsCtx() { cons_state.cons_ctx = CONS_CTX{}; }
  CircClearedConsCtx(const CircClearedConsCtx&) = delete;
  CircClearedConsCtx& operator=(const CircClearedConsCtx&) = delete;
};

// The last point as the command found it, put back on every way out
// unless a finished command leaves its own.
class CircKeptLastPoint {
 public:
  CircKeptLastPoint() : point_(inp_point_state.last_point) {}
  ~CircKeptLastPoint() { inp_set_last_point(&point_); }
  // Replaces the point that the destructor will set, so the new one survives the end of the
  // command.
  void leave(const D_POINT& p) { point_ = p; }
  CircKeptLastPoint(const CircKeptLastPoint&) = delete;
  CircKeptLastPoint& operator=(const CircKeptLastPoint&) = delete;

 private:
  D_POINT point_;
};

// The command's undo step: cancelled unless committed.
class CircCommandStep {
 public:
  explicit CircCommandStep(std::int32_t code) { undo_begin_step(code); }
  ~CircCommandStep() {
    if (open_) undo_cancel_step();
  }
  CircCommandStep(const CircCommandStep&) = delete;
  CircCommandStep& operator=(const CircCommandStep&) = delete;
  // The object made: recorded, the step committed, stored for the macro.
  void commit(ENT_HEADER* object) {
    undo_note_added(object);
    undo_commit_step();
    // Keeps the destructor from cancelling a step that is already committed.
    open_ = false;
    obj_store_output(object);
  }

 private:
  bool open_ = true;
};

}  // namespace

// Number of divisions between the poles for n segments round: 8 gives 3, 7 gives 3, 3 gives 1,
// while 2 gives 0 and so no body.
int sphere_second_count(int n) { return n % 2 == 0 ? n / 2 - 1 : (n - 1) / 2; }

// Returns a body not yet in the scene, which the caller must add or destroy, or null on failure. A
// negative radius counts by its size.
ENT_HEADER* sphere_make(double radius, const D_POINT* centre, int n, int m) {
  const double r = std::fabs(radius);
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(r >= geo_tolerance) || !std::isfinite(r) || !vec3_is_finite(centre)) return nullptr;
  const double dims[3] = {r, static_cast<double>(n), static_cast<double>(m)};
  ENT_HEADER* body = prim_create_body(3, dims, nullptr);
  if (!body) return nullptr;
  // Round the centre in the user frame: the poles lie on the user z axis.
  MAT4 to_user, to_world, place;
  ucs_get_matrix_second(&to_user);
  ucs_get_matrix_first(&to_world);
  D_POINT at;
  // The centre is taken into the user frame, the body is moved there, and the whole is carried
  // back to the world. With an unturned user frame at world (10,0,0) and a centre at (12,0,0), the
  // shift is (2,0,0) and to_world adds the 10 again.
  mat4_xform_point(&to_user, centre, &at);
  mat4_identity(&place);
  mat4_translate(&place, &at);
  mat4_premultiply(&place, &to_world);
  if (!obj_transform_tree(body, &place)) {
    obj_destroy(body, nullptr);
    return nullptr;
  }
  return body;
}

// Draws the preview for one cursor position and returns 0 when drawing was stopped. A radius below
// tolerance draws nothing but lets the dragging go on.
int rband_sphere(int x, int y) {
  const D_POINT centre = cons_state.cons_ctx.direction ? *cons_state.cons_ctx.direction : inp_point_state.last_point;
  // The frame along the work plane's normal is built on the first draw alone; later calls reuse it
  // from the context, so the centre must stay put during the drag.
  if (cons_state.cons_first_draw) {
    D_POINT axis;
    inp_work_plane_normal(&axis);
    const D_POINT tip{centre.x + axis.x, centre.y + axis.y, centre.z + axis.z};
    ucs_frame_along(&centre, &tip, &cons_state.cons_ctx.b);
    mat4_invert(&cons_state.cons_ctx.b, &cons_state.cons_ctx.a);
    cons_state.cons_first_draw = 0;
  }
  double r = 0;
  if (!rband_dist_step(x, y, &r, nullptr, 1)) return 0;
  if (r < geo_tolerance) return 1;
  // Counts set by the running command win over the general segment setting.
  const int n = cons_state.cons_ctx.mode ? cons_state.cons_ctx.mode[0] : sphere_segment_count;
  const int m = cons_state.cons_ctx.mode ? cons_state.cons_ctx.mode[1] : sphere_second_count(n);
  // The body only while the cursor rests; the ring always.
  ENT_HEADER* body = n >= 3 && m >= 1 && wnd_redraw_may_continue() ? sphere_make(r, &centre, n, m) : nullptr;
  if (body) {
    const int go_on = body_preview_edges(body);
    // The preview body belongs to this call and is destroyed before a stop is passed on.
    obj_destroy(body, nullptr);
    if (!go_on) return 0;
  }
  // The ring is given in the coordinates of the frame in b: centre at its origin, normal along z,
  // one full turn from (r,0,0) back to itself.
  ARC_DATA ring{};
  ring.radius = r;
  ring.normal = {0, 0, 1};
  ring.start = {r, 0, 0};
  ring.end = ring.start;
  ring.sweep = GEO_TWO_PI;
  return inp_rubber_arc(-1, &cons_state.cons_ctx.b, &ring, 1, PREVIEW_COLOUR);
}

int cmd_circle() {
  CircCommandStep step(kCircCircleCommand);
  // leave is not called in this command, so the earlier last point returns even after a circle is
  // made.
  CircKeptLastPoint kept;
  int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kCircPromptCircleCentre), nullptr);
  // An empty answer is accepted as well; the point is read from the prompt's answer in both cases.
  if (r != 3 && r != REQ_EMPTY) return r;
  CIRCLE_DATA circle{};
  circle.centre = circ_answered_point();
  const std::string suffix = txt_load(kCircPromptCircleSuffix);
  r = circle_radius_prompt(&circle.radius, &check_value_positive, &circle.centre, suffix.c_str(), &circle.normal);
  if (r != 3) return r;
  ENT_HEADER* e = ent_create_in_scene(OT_CIRCLE, &circle);
  if (!e) return 0;
  e->flags2 = static_cast<std::uint16_t>(e->flags2 | kCircClosedCurve);
  step.commit(e);
  return 3;
}

int cmd_arc() {
  CircClearedConsCtx context;
  // The dialogue's steps live here while the command runs.
  struct ArcRecord {
    ARC_CONS record;
    ArcRecord() {
      arc_cons_reset(&record);
      // The dialogue reaches this local record through a global pointer, which the destructor
      // clears before the record goes out of scope.
      arc_state.arc_cons = &record;
    }
    ~ArcRecord() { arc_state.arc_cons = nullptr; }
    ArcRecord(const ArcRecord&) = delete;
    ArcRecord& operator=(const ArcRecord&) = delete;
  } steps;
  CircCommandStep step(kCircArcCommand);
  int circle = 0, kind = 0;
  ARC_DATA arc{};
  const int r = arc_dialogue(&circle, &arc, &kind);
  if (r != 3) return r;
  // The same ARC_DATA serves both types, so its leading fields must match what a circle reads from
  // CIRCLE_DATA.
  ENT_HEADER* e = ent_create_in_scene(circle ? OT_CIRCLE : OT_ARC, &arc);
  if (!e) return 0;
  if (circle) e->flags2 = static_cast<std::uint16_t>(e->flags2 | kCircClosedCurve);
  step.commit(e);
  if (circle) {
    inp_set_last_point(&arc.centre);
  } else {
    // An arc is also remembered as the last segment and leaves its end as the last point, where a
    // circle leaves its centre.
    last_segment_store(GEO_KIND_ARC, &arc, 0);
    inp_set_last_point(&arc.end);
  }
  return 3;
}

int cmd_sphere() {
  // Fewer than three segments round make no body (the count between the poles would be 0).
  if (sphere_segment_count < 3) {
    msg_show(kCircMsgSegments, nullptr, 0);
    return 0;
  }
  std::int16_t n = sphere_segment_count;
  std::int16_t m = static_cast<std::int16_t>(sphere_second_count(n));
  CircClearedConsCtx context;
  // Read by rband_sphere through the context, so the preview uses the same counts as the final
  // body.
  std::uint16_t mode[2] = {static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(m)};
  D_POINT centre{};
  cons_state.cons_ctx.mode = mode;
  CircCommandStep step(kCircSphereCommand);
  CircKeptLastPoint kept;

  int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kCircPromptSphereCentre), nullptr);
  if (r != 3 && r != REQ_EMPTY) return r;
  centre = circ_answered_point();
  // The centre serves as last point during the radius question; kept puts the old one back if the
  // command does not finish.
  inp_set_last_point(&centre);
  cons_state.cons_ctx.direction = &centre;

  double radius = 0;
  const std::int32_t keys[] = {kCircKwTable, IDLIST_END};
  for (;;) {
    r = req_get_point_ex(0, keys, keys, txt_load(kCircPromptRadius), RPX_POSITIVE, nullptr, &rband_sphere, nullptr,
                         &radius);
    if (r == 3) {
      if (radius >= geo_tolerance) break;
      msg_show(kCircMsgPositive, nullptr, 0);
      // Gives a way out of the loop when the radius keeps being too small.
      if (cmd_check_break()) return 0;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kCircKwTable) {
      radius = sphere_last_radius;
      // Works on local copies of the counts. An accepted dialogue skips the radius test above, but
      // sphere_make applies the same limit; any other result is returned below.
      r = sphere_dialog(&radius, &n, &m, 1);
      if (r == 3) {
        mode[0] = static_cast<std::uint16_t>(n);
        mode[1] = static_cast<std::uint16_t>(m);
        break;
      }
    }
    return r;
  }

  ENT_HEADER* body = sphere_make(radius, &centre, n, m);
  if (!body) return 0;
  // Stored after the body was made, so a failed radius is not offered next time.
  sphere_last_radius = radius;
  obj_set_modified(body);
  obj_add_to_scene(body);
  step.commit(body);
  kept.leave(centre);
  return 3;
}

void circle_commands_set_handlers() {
  cmd_set_handler(kCircCircleCommand, &cmd_circle);
  cmd_set_handler(kCircArcCommand, &cmd_arc);
  cmd_set_handler(kCircSphereCommand, &cmd_sphere);
  // Besides the handlers, this connects the tangent arc solver to the hook in arc_seams.
  arc_seams.tangent_arc = &arc_tangent_solve;
}
