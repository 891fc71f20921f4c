#include "scene/blocks/selection.h"

#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo.h"

void sel_drop_object(ENT_HEADER* object) {
  if (lst_contains_in_slot(1, &scene_selection, object)) lst_remove_in_slot(1, &scene_selection, object);
  object->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
  undo_note_removed(object);
}

void sel_empty() {
  while (ENT_HEADER* e = scene_selection.first) {
    lst_remove_in_slot(1, &scene_selection, e);
    e->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
  }
}
