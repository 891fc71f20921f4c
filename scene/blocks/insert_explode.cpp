/*
 * Works in two phases. The first gathers reversed and placed copies in a local list, where a
 * failure costs only that list. The second starts with the deletion of the Insert; after it
 * nothing is taken back, and each copy moves from the local list to the scene list, is noted for
 * undo and drawn.
 */
#include <cstdint>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/block_insert.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace {

int ie_reverse_visit(ENT_HEADER* object, OMOD_WALK*) {
  const auto fn = omod_handler<OmodReverseFn>(omod_method(object->type, omod_ops.omod_op_reverse));
  // An Insert answers 3: its block is not descended into.
  return fn ? fn(object) : 0;
}

int ie_reverse_tree(ENT_HEADER* object) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &ie_reverse_visit;
  const int r = omod_walk_object(object, &w);
  // 3 has to pass as well as 1, or a reversed Insert whose definition holds another Insert could
  // not be exploded.
  return r == 1 || r == 3 ? 1 : 0;
}

// One placed copy of a definition's object; null on failure.
ENT_HEADER* ie_placed_copy(ENT_HEADER* member, const MAT4* matrix, bool reversed) {
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(member, &copy, 0, nullptr) || !copy) return nullptr;
  copy->owner = nullptr;
  // The reversal is done in the definition's frame, before the matrix places the copy.
  if ((reversed && !ie_reverse_tree(copy)) || !obj_transform_tree(copy, matrix)) {
    obj_destroy(copy, nullptr);
    return nullptr;
  }
  return copy;
}

}  // namespace

int insert_explode(ENT_HEADER* insert) {
  if (!insert || insert->type != OT_INSERT) return 0;
  const auto* data = ent_data_as<INSERT_DATA>(insert);
  const MAT4 matrix = data->placement;
  const auto* def = static_cast<const BLOCK_DEF*>(barr_at(&scene_state.block_table, data->block));
  if (!def) return 0;
  const bool reversed = (insert->flags2 & ENT2_REVERSED) != 0;
  ENT_LIST made{};
  for (ENT_HEADER* member = def->members.first; member; member = member->links[0].next) {
    if (user_break_check()) {
      msg_show(13003, nullptr, 0);
      obj_destroy_list(&made);
      return 0;
    }
    ENT_HEADER* copy = ie_placed_copy(member, &matrix, reversed);
    if (!copy) {
      obj_destroy_list(&made);
      return 0;
    }
    lst_append_in_slot(0, &made, copy);
  }
  // The last point where giving up leaves the scene unchanged.
  if (!obj_delete_from_scene(insert)) {
    obj_destroy_list(&made);
    return 0;
  }
  int result = 3;
  while (ENT_HEADER* copy = made.first) {
    // Both lists link through slot 0, so the copy must leave one before it joins the other.
    lst_remove_in_slot(0, &made, copy);
    lst_append_in_slot(0, &scene_state.scene_objects, copy);
    undo_note_added(copy);
    // A failed drawing only changes the result; the remaining copies still join the scene.
    if (!obj_place_and_draw(copy)) result = 2;
  }
  return result;
}
