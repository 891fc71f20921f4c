/*
 * Keeps the table of block definitions: a list of objects becomes a definition, instances point to
 * it by index, and members and slots are released again. Creation moves the objects into the
 * definition's frame before it touches the table, so a refused list leaves the table as it was.
 * Because instances hold an index, a slot in the middle is only marked free, and the table is cut
 * at its end alone. Release has a fixed order: members first, then the slot, since the members of
 * a slot already marked free are skipped.
 */
#include "scene/blocks/blockdefs.h"

#include <cstring>

#include "core/text/textutil.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops.h"

namespace {

// Adds the object's extents to the box; false when it has none.
bool add_extents(ENT_HEADER* object, D_POINT box[2]) {
  D_POINT min, max;
  // An inverted box (min.x above max.x) counts as no extents, so it never reaches the sum.
  if (!obj_extents(object, &min, &max) || min.x > max.x) return false;
  box_extend(&min, box);
  box_extend(&max, box);
  return true;
}

// The slot a new definition takes: the given one when it is in the table,
// else the first free one, else a new one at the end.
std::int32_t slot_for(std::int32_t wanted) {
  if (wanted >= 0 && wanted < scene_state.block_table.count) return wanted;
  // With slots in use, free, in use: wanted 2 gives 2, -1 gives the free slot 1, and
  // BLOCKDEF_APPEND gives the new slot 3.
  if (wanted != BLOCKDEF_APPEND)
    for (std::int32_t i = 0; i < scene_state.block_table.count; ++i)
      if (block_at(i)->state == BLOCK_FREE) return i;
  if (scene_state.block_table.element_size == 0) barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
  barr_append(&scene_state.block_table, nullptr);
  return scene_state.block_table.count - 1;
}

}  // namespace

int blockdef_create(ENT_LIST* list, const char* name, const MAT4* base, int flags, std::int32_t* index) {
  D_POINT box[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                    {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
  ENT_HEADER* failed = nullptr;
  // Stops at the first failure. If the third of five objects fails, the way back covers objects 1
  // to 3: the failing one is included because it may have been transformed before its extents
  // proved missing.
  for (ENT_HEADER* e = list->first; e && !failed; e = e->links[0].next)
    if (!obj_transform_tree(e, base) || !add_extents(e, box)) failed = e;
  if (failed) {
    MAT4 back;
    if (mat4_invert(base, &back))
      for (ENT_HEADER* e = list->first; e; e = e->links[0].next) {
        obj_transform_tree(e, &back);
        if (e == failed) break;
      }
    *index = -1;
    return 0;
  }
  BLOCK_DEF def{};
  text_copy_term(def.name, name ? name : "", static_cast<int>(sizeof def.name));
  def.extents[0] = box[0];
  def.extents[1] = box[1];
  // Copying the list head hands the objects over; the caller's list is emptied below so that two
  // lists do not claim them.
  def.members = *list;
  def.state = BLOCK_IN_USE;
  def.flags = static_cast<std::uint8_t>(flags & BLOCK_FROM_FILE);
  lst_init(list);
  *index = slot_for(*index);
  barr_set(&scene_state.block_table, *index, &def);
  return 1;
}

int blockdef_find(const char* name, std::int32_t* index) {
  // To find the next definition of the same name, pass the last index plus 1; without a match
  // *index keeps its value.
  for (std::int32_t i = *index < 0 ? 0 : *index; i < scene_state.block_table.count; ++i) {
    const BLOCK_DEF* b = block_at(i);
    if (b->state == BLOCK_IN_USE && std::strncmp(b->name, name, sizeof b->name) == 0) {
      *index = i;
      return 1;
    }
  }
  return 0;
}

ENT_HEADER* blockdef_make_insert(std::int32_t index, const MAT4* matrix) {
  BLOCK_DEF* def = block_at(index);
  if (!def) return nullptr;
  ENT_HEADER* insert = obj_alloc(OT_INSERT);
  if (!insert) return nullptr;
  auto* data = ent_data_as<INSERT_DATA>(insert);
  data->placement = *matrix;
  data->box[0] = def->extents[0];
  data->box[1] = def->extents[1];
  data->block = index;
  obj_attr_assign(insert, attr_id_of_style_entry(index));
  ++def->uses;
  return insert;
}

int blockdef_set_flag(std::int32_t index, int state) {
  BLOCK_DEF* def = block_at(index);
  if (!def) return 0;
  def->state = static_cast<std::uint8_t>(state);
  return 1;
}

void blockdef_free(std::int32_t index) {
  BLOCK_DEF* def = block_at(index);
  if (!def) return;
  def->state = BLOCK_FREE;
  // With slots in use, free, in use, freeing slot 2 takes n from 3 to 1; freeing slot 0 would
  // leave the count at 3.
  if (index != scene_state.block_table.count - 1) return;
  std::int32_t n = scene_state.block_table.count;
  while (n > 0 && block_at(n - 1)->state == BLOCK_FREE) --n;
  barr_truncate(&scene_state.block_table, n);
}

void blockdef_destroy_members(BLOCK_DEF* def) {
  if (!def || def->state == BLOCK_FREE) return;
  // The loop ends only because obj_destroy takes the object out of the list; the event comes
  // first, while the object still exists.
  while (ENT_HEADER* e = def->members.first) {
    obj_notify_change(e, 0);
    obj_destroy(e, &def->members);
  }
  lst_init(&def->members);
}

void blockdef_destroy(std::int32_t index) { blockdef_destroy_members(block_at(index)); }

void blockdef_free_from(std::int32_t start) {
  if (start < 0) start = 0;
  for (std::int32_t i = start; i < scene_state.block_table.count; ++i) blockdef_destroy_members(block_at(i));
  barr_truncate(&scene_state.block_table, start);
}

void blockdef_table_free() {
  blockdef_free_from(0);
  barr_free(&scene_state.block_table);
  barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
}
