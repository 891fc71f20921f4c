/*
 * Moves objects between the scene list and a group's member list, and keeps the switches that
 * decide which group properties the members take when it is dissolved. A dissolve reads the
 * switches twice, first to choose the kind of redraw and then to copy the values. A switch holds
 * until it is set again, so a command sets it before dissolving.
 */
#include "scene/objops/objgroup.h"

#include "geom/model/o_entity.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

static std::uint8_t group_property_switches[GP_COUNT] = {1, 1, 1, 1, 1};
// Types whose members take the group's properties even where they are the defaults.
static OMOD_TYPESET group_always_inherit{};

void group_property_switch_set(GroupProperty property, int on) {
  group_property_switches[property] = static_cast<std::uint8_t>(on != 0);
}

namespace {

constexpr std::uint16_t kMarks = ENT2_SELECTED | ENT2_MARKER;
constexpr std::uint32_t kGroupFullRedraw = 0x80;
constexpr std::int16_t kWalkHighlight = 13;

// Layer and line type share LAYER_NONE as their unset value; the last branch serves GP_LINE_WIDTH.
bool is_default(const ENT_HEADER* g, int property) {
  switch (property) {
    case GP_LAYER: return g->layer == LAYER_NONE;
    case GP_COLOUR: return g->colour == COLOUR_BY_LAYER;
    case GP_LINE_TYPE: return g->line_type == LAYER_NONE;
    case GP_LINE_SCALE: return g->line_scale == 0.0f;
    default: return g->line_width == 0;
  }
}

void pass_on(const ENT_HEADER* g, ENT_HEADER* m, int property) {
  switch (property) {
    case GP_LAYER: m->layer = g->layer; break;
    case GP_COLOUR: m->colour = g->colour; break;
    case GP_LINE_TYPE: m->line_type = g->line_type; break;
    case GP_LINE_SCALE: m->line_scale = g->line_scale; break;
    default: m->line_width = g->line_width; break;
  }
}

}  // namespace

void obj_clear_mark_flags(ENT_HEADER* object) {
  if (object) object->flags2 = static_cast<std::uint16_t>(object->flags2 & ~kMarks);
}

int obj_walk_highlight(std::int16_t mode, ENT_HEADER* object) {
  if (mode == kWalkHighlight && object) obj_highlight(object);
  return 1;
}

void obj_attach_to_group(ENT_HEADER* group, ENT_HEADER* object) {
  if (!group || !object) return;
  // Leaves the scene list before joining the members, so the object is never in both.
  lst_remove(&scene_state.scene_objects, object);
  obj_clear_mark_flags(object);
  lst_append(&ent_data_as<COMPOSITE_DATA>(group)->members, object);
  object->owner = group;
}

void obj_group_dissolve(ENT_HEADER* group, int undo_mode) {
  if (!group) return;
  // A property the members will not take shows only after a full redraw.
  bool full = (group->flags & kGroupFullRedraw) != 0;
  // With a layer set on the group and the GP_LAYER switch off, full becomes true. In undo mode one
  // set property is enough, since nothing is passed on.
  for (int p = 0; p < GP_COUNT && !full; ++p)
    if (!is_default(group, p) && (undo_mode || !group_property_switches[p])) full = true;
  // Comes before the loop because the erase walks down from the group, which still holds its
  // members here.
  if (full) obj_erase(group);
  ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(group)->members;
  // The loop ends because omod_member_take_out removes m, making the next member first.
  while (ENT_HEADER* m = members.first) {
    omod_member_take_out(group, m);
    if (!undo_mode) {
      const bool always = typeset_test(&group_always_inherit, m->type) != 0;
      // A group width of 0 leaves a member's width of 3 alone, unless the member's type is in
      // group_always_inherit; then it becomes 0.
      for (int p = 0; p < GP_COUNT; ++p)
        if (group_property_switches[p] && (!is_default(group, p) || always)) pass_on(group, m, p);
    }
    lst_append(&scene_state.scene_objects, m);
    if (full)
      obj_draw_tree(m, 0);
    else
      obj_redraw_in_color(m, OBJ_CODE_OWN_COLOUR);
    if (undo_mode) undo_note_changed(m);
  }
  // Destroying comes last, once the list is empty and the group's values are copied.
  if (!undo_mode)
    obj_destroy(group,
                lst_contains_in_slot(0, &scene_state.scene_objects, group) ? &scene_state.scene_objects : nullptr);
}

void obj_release_properties(ENT_HEADER* object) {
  if (object) ext_free(object);
}
