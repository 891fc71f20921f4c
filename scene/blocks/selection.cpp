#include "scene/blocks/selection.h"

#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo.h"

int sel_list_holds(const ENT_HEADER* object) {
  if (scene_state.scene_selection.first == object) return 1;
  // Not first and no back link: not in this list.
  if (!object->links[1].prev) return 0;
  return lst_contains_in_slot(1, &scene_state.scene_selection, object);
}

int sel_list_put(ENT_HEADER* object) {
  const bool was_selected = (object->flags2 & ENT2_SELECTED) != 0;
  if (!sel_list_holds(object)) lst_append_in_slot(1, &scene_state.scene_selection, object);
  object->flags2 |= ENT2_SELECTED;
  return was_selected ? 0 : 1;
}

int sel_list_take(ENT_HEADER* object) {
  const bool listed = sel_list_holds(object) != 0;
  if (listed) {
    lst_remove_in_slot(1, &scene_state.scene_selection, object);
    object->links[1] = ENT_LINKS{};
  }
  const bool was_selected = (object->flags2 & ENT2_SELECTED) != 0;
  object->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
  return listed || was_selected ? 1 : 0;
}

void sel_drop_object(ENT_HEADER* object) {
  // The selected mark stays with the removed object: taking the removal back
  // inside the step returns it to the selection by that mark.
  const bool selected = (object->flags2 & ENT2_SELECTED) != 0;
  sel_list_take(object);
  if (selected) object->flags2 |= ENT2_SELECTED;
  undo_note_removed(object);
}

void sel_empty() {
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_list_take(e);
}
