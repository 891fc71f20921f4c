/*
 * Asks for curves, a plane and a direction, then projects each picked curve onto the plane and
 * adds the result to the scene. The prompts come first; the edits follow inside one undo step,
 * which is cancelled as a whole when one curve fails. The last input point is put back however the
 * run ends, so the prompts leave no trace in it.
 */
#include "commands/edit/projection_command.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/model/proj_curves.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/undo/undo.h"
#include "ui/prompts/plane_prompt.h"
#include "ui/prompts/proj_direction.h"
#include "ui/select/sel_prompt.h"

int projection_replace = 0;

namespace {

constexpr std::int32_t kProjection = 1064;
constexpr std::int32_t kPcKwReplace = 17217, kPcKwKeep = 17299;

// Copies the selection chain (links[1]) into a vector, so that the later prompts and the deleting
// of sources cannot disturb the walk over the picks.
std::vector<ENT_HEADER*> pc_selected() {
  std::vector<ENT_HEADER*> out;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
  return out;
}

int pc_run() {
  static const std::int32_t keys[] = {kPcKwReplace, kPcKwKeep, IDLIST_END};
  // A keyword only switches the mode and asks again, with the check marks set anew from
  // projection_replace.
  for (;;) {
    keyword_set_checked(kPcKwReplace, projection_replace);
    keyword_set_checked(kPcKwKeep, !projection_replace);
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC, OT_PATH, OT_CIRCLE, OT_SPLINE, OT_POLYLINE});
    const int r = sel_select_objects_simple(0, keys, txt_load(15723));
    // Cleared before the answer is looked at, so that no way out of the loop leaves them checked.
    keyword_set_checked(kPcKwReplace, 0);
    keyword_set_checked(kPcKwKeep, 0);
    if (r == REQ_KEYWORD) {
      projection_replace = inp_answer.chosen_id == kPcKwReplace ? 1 : 0;
      continue;
    }
    if (r != REQ_LABEL) return r;
    break;
  }
  const std::vector<ENT_HEADER*> picked = pc_selected();
  if (picked.empty()) return REQ_DONE;
  D_POINT box[2];
  scene_bbox_identity(&box[0], &box[1]);
  if (projection_replace) msg_show(12649, nullptr, 0);
  double plane[4];
  int r = inp_plane_prompt(nullptr, nullptr, txt_load(15720), plane, nullptr, 0, 0, box);
  if (r != REQ_LABEL) {
    sel_unhighlight_all();
    return r;
  }
  PROJ_REQUEST request{};
  request.normal = {plane[0], plane[1], plane[2]};
  request.d = plane[3];
  for (;;) {
    D_POINT base{}, direction{};
    geo_curve_end_point(picked.front(), &base, 0);
    r = proj_ask_direction(&base, &direction);
    if (r != REQ_LABEL) {
      sel_unhighlight_all();
      return r;
    }
    // A direction of zero length or along the plane never meets it and is asked for again. With
    // the normal (0, 0, 1), direction (1, 0, 0) gives 0 and is refused, while (0, 1, 1) gives
    // about 0.707 and passes.
    if (vec3_normalize(&direction) && std::fabs(vec3_dot(&direction, &request.normal)) > 1e-6) {
      request.direction = direction;
      break;
    }
    msg_show(12653, nullptr, 0);
    if (cmd_check_break()) {
      sel_unhighlight_all();
      return 0;
    }
  }
  sel_unhighlight_all();
  undo_begin_step(kProjection);
  for (ENT_HEADER* source : picked) {
    ENT_HEADER* made = nullptr;
    if (!proj_object_to_plane(source, &made, &request) || !made) {
      undo_cancel_step();
      return 0;
    }
    if (projection_replace && !obj_delete_from_scene(source)) {
      // The projection is not yet in the scene nor noted in the step, so cancelling would not
      // reach it; it is destroyed here first.
      obj_destroy(made, nullptr);
      undo_cancel_step();
      return 0;
    }
    obj_add_to_scene(made);
    undo_note_added(made);
  }
  undo_commit_step();
  return 3;
}

}  // namespace

int cmd_projection() {
  const D_POINT saved = inp_point_state.last_point;
  const int r = pc_run();
  inp_point_state.last_point = saved;
  return r;
}

void projection_set_handlers() { cmd_set_handler(kProjection, &cmd_projection); }
