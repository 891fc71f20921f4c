// The block definitions of a step: those it appended (flag 4) move between
// in use and hidden with each replay and are freed once the step can no
// longer be redone; the one it made from scene objects (flag 2) is taken
// apart by undo and made again by redo.

#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/blockdefs.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo_internal.h"

namespace {

void set_appended_state(const UNDO_RECORD* r, int state) {
  if (!(r->flags & UNDO_BLOCKS_ADDED)) return;
  for (std::int32_t i = r->first_block; i < r->first_block + r->block_count; ++i) blockdef_set_flag(i, state);
}

}  // namespace

int undo_blocks_redo(UNDO_RECORD* r) {
  set_appended_state(r, BLOCK_IN_USE);
  if (!(r->flags & UNDO_BLOCK_MADE) || !r->matrix) return 1;
  const BLOCK_DEF* def = block_at(r->first_block);
  if (!def) return 0;
  const BLOCK_DEF saved = *def;
  ENT_LIST objects{};
  for (std::int32_t i = 0; i < r->changed.count; ++i) {
    ENT_HEADER* e = undo_set_at(&r->changed, i);
    undo_scene_take_out(e, 2);
    lst_append_in_slot(0, &objects, e);
  }
  undo_set_free(&r->changed);
  std::int32_t index = r->first_block;
  if (!blockdef_create(&objects, saved.name, r->matrix, saved.flags, &index)) {
    while (ENT_HEADER* e = objects.first) {
      lst_remove_in_slot(0, &objects, e);
      undo_scene_return(e, 1);
    }
    return 0;
  }
  // The instances made with it are still alive and refer to it.
  BLOCK_DEF* again = block_at(index);
  again->flags = saved.flags;
  again->uses = saved.uses;
  again->attr_set = saved.attr_set;
  r->first_block = static_cast<std::int16_t>(index);
  return 1;
}

int undo_blocks_undo(UNDO_RECORD* r) {
  if (r->flags & UNDO_BLOCK_MADE) {
    BLOCK_DEF* def = block_at(r->first_block);
    MAT4 back;
    if (!def || !r->matrix || !mat4_invert(r->matrix, &back)) return 0;
    undo_set_size(&r->changed, &def->members);
    int draw = 1;
    while (ENT_HEADER* e = def->members.first) {
      lst_remove_in_slot(0, &def->members, e);
      obj_transform_tree(e, &back);
      undo_set_note(&r->changed, e, "undo_replay");
      draw = undo_scene_return(e, draw) && draw;
    }
    blockdef_set_flag(r->first_block, BLOCK_HIDDEN);
  }
  set_appended_state(r, BLOCK_HIDDEN);
  return 1;
}

void undo_blocks_release(UNDO_RECORD* r) {
  if ((r->flags & UNDO_BLOCK_MADE) && block_at(r->first_block)) {
    blockdef_destroy(r->first_block);  // empty unless the undo failed before taking it apart
    blockdef_free(r->first_block);
  }
  if (!(r->flags & UNDO_BLOCKS_ADDED)) return;
  // From the last: freeing the table's last slot cuts it back.
  for (std::int32_t i = r->first_block + r->block_count - 1; i >= r->first_block; --i) {
    if (!block_at(i)) continue;
    blockdef_destroy(i);
    blockdef_free(i);
  }
}
