/*
 * Asks for two points, writes their distance into the shared template of the current kind and
 * builds one object from it. The object is then carried by a frame that starts at the second point
 * with x towards the first, and only after that joins the scene list, the tally and the undo step.
 * Every check that can stop the command comes before the undo step is opened, so no step is left
 * open.
 */
#include "furniture/panels/long_create.h"

#include <cmath>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/state/long_state.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"

namespace long_create_work {

constexpr int kPrompts = 29232, kSamePoint = 12625;
constexpr double kLengthTol = 1e-6;

D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// Compared axis by axis, so a pair that passes as different is more than 1e-6 apart on some axis
// and the length set from it is not zero.
bool same_point(const D_POINT& a, const D_POINT& b) {
  return std::fabs(a.x - b.x) <= kLengthTol && std::fabs(a.y - b.y) <= kLengthTol && std::fabs(a.z - b.z) <= kLengthTol;
}

// The template's length set; a panel without an outline of its own gets a
// 1000 by 1000 rectangle of 16 first.
void set_length(ElemDesc* t, double length) {
  switch (t->kind) {
    case ELEM_PANEL:
      t->panel.sizes[0] = length;
      if (t->panel_part.outline_item != 1) {
        PanelDescInit(&t->panel_part);
        t->panel_part.outline_kind = 2;
        t->panel_part.set_size(1000, 1000);
        t->panel_part.material_source = 12;
        PanelDescSetThickness(&t->panel_part, 16);
      }
      break;
    case ELEM_PROFILE: t->profile.length = length; break;
    case ELEM_BENT_PROFILE: t->profile.arc[0] = length; break;
    case ELEM_BALUSTRADE: t->rail.dims[0] = length; break;
    default: break;
  }
}

}  // namespace long_create_work

int LongCreateCommand() {
  using namespace long_create_work;
  int r = inp_get_point(0, 0, nullptr, nullptr, txt_res_field(kPrompts, 0), nullptr);
  if (r != 3) return r;
  const D_POINT first = answer_point();
  D_POINT second{};
  for (;;) {
    inp_set_last_point(&first);
    r = inp_get_point(0, 0, nullptr, nullptr, txt_res_field(kPrompts, 1), nullptr);
    if (r != 3) return r;
    second = answer_point();
    if (!same_point(first, second)) break;
    msg_show(kSamePoint, nullptr, 1);
    if (cmd_check_break()) return 0;
  }
  const int kind = furn_long_state.current_kind;
  if (kind < 0 || kind >= LONG_KIND_COUNT) return 0;
  ElemDesc& t = furn_long_state.templates[kind];
  const D_POINT d{second.x - first.x, second.y - first.y, second.z - first.z};
  set_length(&t, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  ENT_HEADER* made = ElemDescToObject(&t);
  // Cleared before the result is tested, so the outline is used up even when nothing was built.
  // Unless the flag is set to 1 again, the next panel gets the default rectangle of set_length.
  t.panel_part.outline_item = 0;
  if (!made) return 0;
  SetElementAttributes(made, &t);
  // Local x from the second point to the first, z up; a vertical pair
  // leaves a plain move to the second point.
  const D_POINT in_plane{second.x + d.y, second.y - d.x, second.z};
  MAT4 frame;
  // With first at (0,0,0) and second at (1000,0,0), d is (1000,0,0) and in_plane (1000,-1000,0): x
  // points along -X, y along -Y, and their cross product is +Z.
  ucs_from_three_points(&second, &first, &in_plane, &frame);
  undo_begin_step(LONG_CREATE_COMMAND);
  obj_transform_tree(made, &frame);
  D_POINT lo{}, hi{};
  if (obj_extents(made, &lo, &hi)) scene_extents_add(&lo, &hi);
  lst_append_in_slot(0, &scene_state.scene_objects, made);
  obj_set_modified(made);
  TallyObjectKind(made);
  undo_note_added(made);
  obj_draw_tree(made, 0);
  undo_commit_step();
  return 3;
}

void long_create_install() { cmd_set_handler(LONG_CREATE_COMMAND, &LongCreateCommand); }
