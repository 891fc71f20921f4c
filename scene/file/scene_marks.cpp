// What a body writes: the marks of the attribute items, pool shapes and block
// definitions that the saved objects use, and the numbers they get.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/scenefile/materials.h"
#include "core/settings/switches.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "scene/attr/attr_defs.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_write_io.h"
#include "scene/objops/objops.h"

void scene_marks_free() { scene_file_state.scene_marks = SCENE_WRITE_MARKS{}; }

bool scene_block_never_written(std::int32_t index) {
  const BLOCK_DEF* d = block_at(index);
  return !d || d->state != BLOCK_IN_USE || (d->flags & BLOCK_UNCOUNTED);
}

namespace scene_marks_detail {

void mark_at(std::vector<std::int32_t>& marks, std::int32_t number) {
  if (number >= 1 && number <= static_cast<std::int32_t>(marks.size()) && marks[number - 1] == 0)
    marks[number - 1] = -1;
}

// A set with its pairs' definitions and values; a definition brings its
// default value along, so that a reader gets the default back.
void mark_set(std::int32_t set) {
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  if (set < 1 || set > static_cast<std::int32_t>(m.sets.size()) || m.sets[set - 1] != 0) return;
  ATTR_SET_REC record{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &record);
  if (record.count > 0) {
    m.sets[set - 1] = -1;
    if (attr_pairs_bytes(&record) > m.set_buffer) m.set_buffer = attr_pairs_bytes(&record);
    for (int i = 0; i < record.count; ++i) {
      const ATTR_DEF* d = blk_lookup(pairs[i].definition);
      if (!d) continue;
      mark_at(m.defs, pairs[i].definition);
      mark_at(m.values, pairs[i].value);
      if (d->flags & ATTR_FLAG_DEFAULT) mark_at(m.values, d->default_value);
    }
  }
  VFree(pairs);
}

void mark_object(ENT_HEADER* e);

// The looks of the object's parts go into the looks table.
void mark_materials(const ENT_HEADER* e) {
  const OBJ_EXT* x = ext_get(e, EXT_LIST2);
  if (!x) return;
  for (EXT_ITEM* i = x->list2; i; i = i->next) {
    if (i->key == EXT_FREE_KEY) continue;
    std::int32_t look = 0;
    std::memcpy(&look, ext_item_data(i), sizeof look);
    material_mark_used(look);
  }
}

void walk_block(std::int32_t index) {
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  if (index < 0 || index >= static_cast<std::int32_t>(m.block_walked.size()) || m.block_walked[index]) return;
  m.block_walked[index] = 1;
  BLOCK_DEF* d = block_at(index);
  mark_set(d->attr_set);
  if (d->flags & BLOCK_FROM_FILE) return;  // its members live in its own file
  for (ENT_HEADER* e = d->members.first; e; e = e->links[0].next) mark_object(e);
}

void mark_object(ENT_HEADER* e) {
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  if (scene_file_seams.draft_mark_object) scene_file_seams.draft_mark_object(e);
  mark_set(e->attr_set);
  mark_materials(e);
  switch (e->type) {
    case OT_INSERT: {
      const std::int32_t b = ent_data_as<INSERT_DATA>(e)->block;
      if (b >= 0 && b < static_cast<std::int32_t>(m.block_uses.size()) && m.block_uses[b] >= 0) {
        ++m.block_uses[b];
        walk_block(b);
      }
      break;
    }
    case OT_BREP: {
      const std::int32_t s = ent_data_as<BREP_DATA>(e)->stream;
      if (s >= 0 && s < static_cast<std::int32_t>(m.shapes.size()) && brep_stream_at(s) && m.shapes[s] < 0)
        m.shapes[s] = m.shape_count++;
      break;
    }
    case OT_PANEL:
      if (scene_file_seams.shape_tables_mark) scene_file_seams.shape_tables_mark(e);
      if (ENT_HEADER* body = ent_data_as<PANEL_DATA>(e)->body) mark_object(body);
      break;
    default:
      break;
  }
  if (ENT_LIST* members = omod_member_list(e))
    for (ENT_HEADER* c = members->first; c; c = c->links[0].next) mark_object(c);
}

}  // namespace scene_marks_detail

namespace {

// The object's box between the measure's transforms, added to its box.
int measure_object(ENT_HEADER* e, SCENE_MEASURE* measure) {
  if (measure->before) obj_transform_tree(e, measure->before);
  D_POINT lo, hi;
  const int ok = obj_extents(e, &lo, &hi);
  // Undone also when the object has no extents: the scene stays as it was.
  if (measure->after) obj_transform_tree(e, measure->after);
  if (!ok) return 0;
  // A hidden object has an empty box, which would stretch the scene's over everything.
  if (lo.x <= hi.x) {
    box_extend(&lo, measure->box);
    box_extend(&hi, measure->box);
  }
  return 1;
}

}  // namespace

int scene_mark_used(ENT_LIST* list, int slot, int whole_scene, SCENE_MEASURE* measure) {
  using namespace scene_marks_detail;
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  m = SCENE_WRITE_MARKS{};
  m.defs.assign(attr_table.defs.count, 0);
  m.values.assign(attr_table.values.count, 0);
  m.sets.assign(attr_state.sets.count, 0);
  m.shapes.assign(solid_state.brep_streams.count, -1);
  m.block_uses.assign(scene_state.block_table.count, 0);
  m.block_numbers.assign(scene_state.block_table.count, -1);
  m.block_walked.assign(scene_state.block_table.count, 0);
  // Numbers of an earlier save must not reach this one's objects.
  material_marks_clear(nullptr);
  if (scene_file_seams.draft_clear_marks) scene_file_seams.draft_clear_marks();
  if (scene_file_seams.shape_tables_clear_marks) scene_file_seams.shape_tables_clear_marks();
  for (std::int32_t i = 0; i < scene_state.block_table.count; ++i)
    if (scene_block_never_written(i)) m.block_uses[i] = -1;
  if (measure) {
    measure->box[0] = D_POINT{1e35, 1e35, 1e35};
    measure->box[1] = D_POINT{-1e35, -1e35, -1e35};
    // A body's walk loads its pieces into the shared work record; held for
    // the whole list, it is made once rather than once a body.
    if (!cntr_work_acquire()) return 0;
    struct WorkHeld {
      ~WorkHeld() { cntr_work_release(); }
    } held;
    // One walk over the objects' memory for both.
    for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) {
      if (!measure_object(e, measure)) return 0;
      mark_object(e);
    }
  } else {
    for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) mark_object(e);
  }
  // Unused definitions go along only in a whole-scene save with the option on.
  if (whole_scene && switch_on(SWITCH_SAVE_BLOCKS))
    for (std::int32_t i = 0; i < scene_state.block_table.count; ++i)
      if (m.block_uses[i] >= 0) walk_block(i);
  return 1;
}

int scene_number_block_defs(int whole_scene, std::int32_t* unused) {
  SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  const bool keep = whole_scene && switch_on(SWITCH_SAVE_BLOCKS);
  std::int32_t next = 0;
  *unused = 0;
  for (std::size_t i = 0; i < m.block_uses.size(); ++i) {
    m.block_numbers[i] = -1;
    if (m.block_uses[i] > 0) {
      m.block_numbers[i] = next++;
    } else if (m.block_uses[i] == 0 && keep) {
      m.block_numbers[i] = next++;
      ++*unused;
    }
  }
  return 1;
}

std::uint32_t scene_set_number(std::int32_t set) {
  const SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  if (set < 1 || set > static_cast<std::int32_t>(m.sets.size())) return 0;
  return m.sets[set - 1] > 0 ? static_cast<std::uint32_t>(m.sets[set - 1]) : 0;
}

std::int32_t scene_shape_number(std::int32_t stream) {
  const SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  return stream >= 0 && stream < static_cast<std::int32_t>(m.shapes.size()) ? m.shapes[stream] : -1;
}

std::int32_t scene_block_number(std::int32_t index) {
  const SCENE_WRITE_MARKS& m = scene_file_state.scene_marks;
  return index >= 0 && index < static_cast<std::int32_t>(m.block_numbers.size()) ? m.block_numbers[index] : -1;
}
