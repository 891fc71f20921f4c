/*
 * Swaps a scene object for a selected copy and later takes that copy away again. SheetStandInBegin
 * changes nothing until the copy exists, so a null answer leaves the scene as it was.
 * SheetStandInEnd does not clear the original's hidden flag.
 */
#include "furniture/panels/sheet_stand_in.h"

#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "scene/objops/objops.h"

namespace {
bool in_scene(ENT_HEADER* object) { return lst_contains_in_slot(0, &scene_state.scene_objects, object); }
}  // namespace

ENT_HEADER* SheetStandInBegin(ENT_HEADER* object, bool current_layer) {
  ENT_HEADER* copy = nullptr;
  if (!object || !in_scene(object) || !obj_copy_tree_unselected(object, &copy, 0, nullptr) || !copy) return nullptr;
  sel_remove(object, nullptr, 1);
  obj_erase(object);
  object->flags |= ENT_HIDDEN;
  if (current_layer) copy->layer = scene_state.ent_defaults.layer;
  // Next to the original, so the copy keeps its place in the scene's order.
  lst_insert_before(&scene_state.scene_objects, object, copy);
  obj_place_and_draw(copy);
  sel_add(copy, 1);
  return copy;
}

void SheetStandInEnd(ENT_HEADER* stand_in) {
  if (!stand_in) return;
  sel_remove(stand_in, nullptr, 1);
  obj_erase(stand_in);
  // The object must leave the list before it is destroyed.
  if (in_scene(stand_in)) lst_remove(&scene_state.scene_objects, stand_in);
  obj_destroy(stand_in, nullptr);
}
