// The figure editor's arc reshaping and its projection direction.
#include <cmath>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/panels/pdomain.h"
#include "geom/curves/arc_construct.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_model.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"

namespace {

constexpr std::int32_t kTangentStart = 17450, kTangentEnd = 17451, kThroughMiddle = 17505;
constexpr std::int32_t kAlongNormal = 17455, kAlongZ = 17452, kAlongX = 17453, kAlongY = 17454;
constexpr int kTxtTangentPoint = 15918, kTxtMiddlePoint = 15775, kTxtDirection = 15934;
constexpr int kShapeMsgNoArc = 12625, kShapeMsgDirection = 13219;

D_POINT shape_answer() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The segment becomes the arc, keeping its tag, code and position.
void take_arc(_PDOMAIN_ITEM& s, const ARC_DATA& arc) {
  // Read out beforehand because the assignment below replaces the whole record, these three fields
  // included.
  const std::int32_t tag = s.tag, position = s.position;
  const std::uint8_t code = s.code;
  s = _PDOMAIN_ITEM::Arc(arc);
  s.tag = tag;
  s.code = code;
  s.position = position;
}

}  // namespace

// Builds the arc from a to b that the point p asks for: through p in mode 2, tangent at a in mode
// 0, tangent at b in mode 1. Both the prompt loop and its cursor callback call it, so the arc
// shown is the arc made. Returns 0 when there is none.
int PDomain::ReshapedArc(const D_POINT& a, const D_POINT& b, const D_POINT& p, ARC_DATA* out) const {
  if (arc_mode == 2) return ArcThrough(a, p, b, out);
  // In the plane's frame: the arc leaves its tangent end towards the point.
  const D_POINT& from = arc_mode == 0 ? a : b;
  const D_POINT& to = arc_mode == 0 ? b : a;
  D_POINT l[3];
  const D_POINT* w[3] = {&from, &to, &p};
  for (int k = 0; k < 3; ++k) {
    mat4_xform_point(&world_to_local, w[k], &l[k]);
    // Flattened because the tangent construction works in the plane's own two dimensions.
    l[k].z = 0;
  }
  ARC_DATA arc{};
  // A point on top of the tangent end gives no direction to leave in.
  if (vec3_equal_tol(&l[0], &l[2], geo_tolerance) || !arc_from_ends_tangent(&l[0], &l[1], &l[2], 0, &arc)) return 0;
  // Mode 1 built the arc from b to a, so it is turned round to run from a to b over the same
  // curve: a start angle of 30 with a sweep of 60 becomes 90 with -60.
  if (arc_mode == 1) {
    std::swap(arc.start, arc.end);
    arc.start_angle += arc.sweep;
    arc.sweep = -arc.sweep;
  }
  omod_call_transform(GEO_KIND_ARC, &arc, &local_to_world);
  // The given ends are put back exactly, since the trip through both matrices leaves rounding
  // errors that would part the arc from its neighbours.
  arc.start = a;
  arc.end = b;
  *out = arc;
  return 1;
}

// Prompts until a point gives a usable arc, then replaces the segment and returns 3. A bad index
// or a break returns 0, finishing without a point returns 1, and other answers go back to the
// caller as they came. Nothing is saved for undo here, so that has to happen before the call.
int PDomain::ReshapeArc(int ci, int index) {
  // The destructor clears the three check marks on each way out, the early returns included.
  struct Uncheck {
    ~Uncheck() { keyword_set_checked_list(0, kTangentStart, kTangentEnd, kThroughMiddle, IDLIST_END); }
  } uncheck;
  if (ci < 0 || ci >= static_cast<int>(contours.size())) return 0;
  auto& segs = contours[static_cast<std::size_t>(ci)].segments;
  if (index < 0 || index >= static_cast<int>(segs.size())) return 0;
  for (;;) {
    _PDOMAIN_ITEM& s = segs[static_cast<std::size_t>(index)];
    const D_POINT a = s.start, b = s.end;
    const std::int32_t options[] = {kTangentStart, kTangentEnd, kThroughMiddle, IDLIST_END};
    D_POINT first_middle = s.middle;
    if (arc_mode == 2 && s.kind != GEO_KIND_ARC) {
      // A line bends first by a twentieth of its chord, sideways in the plane.
      const D_POINT chord{b.x - a.x, b.y - a.y, b.z - a.z};
      // The cross product of normal and chord is square to both. With normal (0,0,1) and chord
      // (10,0,0) the side is (0,1,0) and the shift 0.5, so the first middle lies at a + (5, 0.5,
      // 0).
      D_POINT side{plane_normal.y * chord.z - plane_normal.z * chord.y,
                   plane_normal.z * chord.x - plane_normal.x * chord.z,
                   plane_normal.x * chord.y - plane_normal.y * chord.x};
      vec3_normalize(&side);
      const double shift = 0.05 * vec3_length(&chord);
      first_middle = {(a.x + b.x) / 2 + shift * side.x, (a.y + b.y) / 2 + shift * side.y,
                      (a.z + b.z) / 2 + shift * side.z};
      ARC_DATA check;
      // Tried before prompting: if these ends allow no arc through the bent middle, the command
      // ends with the segment unchanged.
      if (!ArcThrough(a, first_middle, b, &check)) return 1;
    }
    const D_POINT base = arc_mode == 0 ? a : arc_mode == 1 ? b : first_middle;
    inp_set_last_point(&base);
    const std::string prompt =
        arc_mode == 2 ? txt_res_field(kTxtMiddlePoint, 0) : txt_res_field(kTxtTangentPoint, 2);
    keyword_set_checked(kTangentStart, arc_mode == 0);
    keyword_set_checked(kTangentEnd, arc_mode == 1);
    keyword_set_checked(kThroughMiddle, arc_mode == 2);
    // The cursor callback reads the fixed ends from the context, so they must be set before the
    // prompt starts.
    context.fixed = a;
    context.moving = b;
    const int r = inp_point_option_prompt(0, options, options, nullptr, prompt.c_str(), &pdomain_reshape_cb);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kTangentStart || id == kTangentEnd || id == kThroughMiddle) {
        // The mode is a member, so the choice outlasts this call; the next round renews the
        // prompt, the check marks and the base point.
        arc_mode = static_cast<std::uint8_t>(id == kTangentStart ? 0 : id == kTangentEnd ? 1 : 2);
        continue;
      }
      return r;
    }
    if (r == REQ_DONE && last_token_kind != 8) return 1;
    if (r != 3 && r != REQ_POINT) return r;
    D_POINT p;
    // Fails when the carrying direction does not meet the plane in one point. ProjectToPlane then
    // gets a chance to settle that before the point is asked for again.
    if (!CarryToPlane(shape_answer(), &p)) {
      if (ProjectToPlane() == 0) return 0;
      continue;
    }
    ARC_DATA arc{};
    const int ok = ReshapedArc(a, b, p, &arc);
    if (!ok) {
      msg_show(kShapeMsgNoArc, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    take_arc(s, arc);
    modified = 1;
    RebuildPreview(ci);
    return 3;
  }
}

// Asks for the direction along which CarryToPlane brings points into the figure plane. A result of
// 3 does not prove that one was set, as a rejected direction returns 3 too; the old direction then
// stays.
int PDomain::SetProjectionDirection() {
  const D_POINT axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  auto across = [this](const D_POINT& v) { return std::fabs(vec3_dot(&v, &plane_normal)) >= geo_tolerance; };
  // An axis parallel to the plane is offered with its id negated, because a projection along it
  // would never reach the plane. With normal (0,0,1) the Z entry stays positive, while X and Y
  // turn negative.
  const std::int32_t options[] = {kAlongNormal,
                                  across(axes[0]) ? kAlongZ : -kAlongZ,
                                  across(axes[1]) ? kAlongX : -kAlongX,
                                  across(axes[2]) ? kAlongY : -kAlongY,
                                  IDLIST_END};
  if (!contours.empty() && !contours[0].segments.empty()) inp_set_last_point(&contours[0].segments[0].start);
  const int r = inp_point_option_prompt(0, options, options, nullptr, txt_res_field(kTxtDirection, 0), nullptr);
  D_POINT v;
  if (r == REQ_KEYWORD) {
    switch (inp_answer.chosen_id) {
      case kAlongZ: v = axes[0]; break;
      case kAlongX: v = axes[1]; break;
      case kAlongY: v = axes[2]; break;
      case kAlongNormal: v = plane_normal; break;
      default: return r;
    }
  } else if (r == 3 || r == REQ_POINT) {
    // A picked point counts as a vector from the origin, so (0,0,5) means the direction (0,0,1).
    v = shape_answer();
  } else if (r == REQ_DONE) {
    return last_token_kind == 8 ? 2 : 3;
  } else if (r == 0) {
    return cmd_check_break() ? 0 : 3;
  } else {
    return r;
  }
  // Normalizing comes first: it rejects a zero vector and makes the test in across depend on the
  // angle alone. While the plane normal is still zero there is nothing to be parallel to, and any
  // nonzero direction passes.
  if (!vec3_normalize(&v) || (vec3_length(&plane_normal) > 0 && !across(v))) {
    msg_show(kShapeMsgDirection, nullptr, 0);
    return cmd_check_break() ? 0 : 3;
  }
  use_projection = 1;
  projection_direction = v;
  return 3;
}

// Draws the arc that a click at the cursor would make. Where there is no editor, no point on the
// plane or no arc it draws nothing and returns 1; 0 means the drawing was cut short.
int pdomain_reshape_cb(int x, int y) {
  PDomain* d = pdomain_running;
  if (!d) return 1;
  D_POINT at, p;
  cursor_model_point(x, y, &at);
  if (!d->CarryToPlane(at, &p)) return 1;
  ARC_DATA arc;
  std::vector<D_POINT> chain;
  if (!d->ReshapedArc(d->context.fixed, d->context.moving, p, &arc) ||
      !pdomain_segment_chain(_PDOMAIN_ITEM::Arc(arc), 0.2, &chain))
    return 1;
  const int colour = reg_settings.reg_screen_highlight_strong_colour;
  for (std::size_t k = 1; k < chain.size(); ++k)
    if (!view_draw_segment(&chain[k - 1], &chain[k], -1, 1, 0, 0, colour, 0)) return 0;
  return 1;
}
