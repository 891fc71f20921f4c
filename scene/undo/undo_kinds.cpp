// The registry of change kinds and the handlers of the scene's own kinds.

#include <cstring>
#include <new>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/settings/switches.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "scene/appear/appear.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo_internal.h"

namespace {

// One entry per code. undo_kind_find returns pointers into this vector, so adding or clearing
// kinds can leave such a pointer dangling.
std::vector<UNDO_KIND_DESC> g_kinds;
std::vector<std::uint8_t> g_scratch;

std::int32_t largest_kind_size() {
  std::int32_t n = 0;
  for (const UNDO_KIND_DESC& k : g_kinds) n = k.size > n ? k.size : n;
  return n;
}

// The stored value of `size` bytes at `field` is copied out and/or replaced.
int swap_field(void* field, std::size_t size, void* out, const void* value) {
  if (out) std::memcpy(out, field, size);
  if (value) std::memcpy(field, value, size);
  return 1;
}

constexpr std::size_t kLightSize = sizeof(LIGHT_DATA);
// light_undo_swap copies kLightSize bytes to and from an object's raw 120 record, so the two sizes
// must agree.
static_assert(kLightSize == EXT_REC120_SIZE);
static_assert(sizeof(ENT_DEFAULTS) <= 61, "kind 14 keeps the defaults in 61 bytes");

}  // namespace

// Registering a code again replaces its entry in place, so the lookup has a single match. A
// negative size is refused; size 0 is accepted.
int undo_kind_add(std::int32_t code, std::int32_t size, std::int32_t redraw_flags, UndoKindHandler handler) {
  if (size < 0) return 0;
  const UNDO_KIND_DESC k{code, size, redraw_flags, handler};
  for (UNDO_KIND_DESC& old : g_kinds)
    if (old.code == code) {
      old = k;
      return 1;
    }
  g_kinds.push_back(k);
  return 1;
}

void undo_kinds_clear() {
  g_kinds.clear();
  g_kinds.shrink_to_fit();
  undo_scratch_free();
}

const UNDO_KIND_DESC* undo_kind_find(std::int32_t code) {
  for (const UNDO_KIND_DESC& k : g_kinds)
    if (k.code == code) return &k;
  return nullptr;
}

// Grows to fit the largest kind registered at the time of the call. New memory is zeroed, but a
// buffer that is already big enough keeps the bytes of its last use. A later growth or
// undo_scratch_free invalidates the returned pointer.
std::uint8_t* undo_scratch() {
  const std::size_t need = static_cast<std::size_t>(largest_kind_size()) + 8;
  if (g_scratch.size() < need) g_scratch.assign(need, 0);
  return g_scratch.data();
}

void undo_scratch_free() {
  g_scratch.clear();
  g_scratch.shrink_to_fit();
}

// Each row gives code, entry size in bytes, redraw flags and handler. The size is the room in the
// entry, and a handler may fill less of it, as undo_swap_type_head does for short records. Kind 15
// has no handler. Blob and material entries hold just a pointer, whose target the entry owns.
const UNDO_KIND_ROW* undo_core_kinds(int* count) {
  static const UNDO_KIND_ROW kRows[] = {
      {1, 1, 1, undo_swap_header_attr},   {2, 4, 2, undo_swap_header_attr},  {3, 48, 2, undo_swap_type_head},
      {4, 1, 2, undo_swap_header_attr},   {5, 1, 2, undo_swap_header_attr},  {6, 1, 2, undo_swap_header_attr},
      {7, 2, 0, undo_swap_header_attr},   {8, 8, 2, undo_swap_header_attr},  {10, 4, 2, undo_swap_header_attr},
      {11, 120, 2, undo_swap_type_head},  {12, 66, 2, layer_undo_kind_record}, {13, 66, 0, layer_undo_kind_append},
      {14, 61, 0, undo_swap_defaults},    {15, 128, 0, nullptr},             {16, 12, 4, appearance_undo_swap},
      {17, 120, 2, light_undo_swap},      {18, 16, 8, light_undo_swap},      {19, 16, 8, light_undo_swap},
      {20, 12, 16, appearance_undo_swap},
      {UNDO_KIND_ATTR_SET, 4, 0, undo_swap_attr_set},
      {UNDO_KIND_BLOB, static_cast<std::int32_t>(sizeof(std::uint8_t*)), 0, undo_swap_blob},
      {UNDO_KIND_TEXT_DATA, static_cast<std::int32_t>(sizeof(TEXT_DATA)), 2, undo_swap_text_data},
      {UNDO_KIND_SWITCHES, static_cast<std::int32_t>(sizeof(SWITCH_TABLE)), 0, undo_swap_switches},
      {UNDO_KIND_MATERIALS, static_cast<std::int32_t>(sizeof(EXT_WORK*)), UNDO_REDRAW_ERASE, undo_swap_materials},
      {UNDO_KIND_DIM_DATA, static_cast<std::int32_t>(sizeof(DIM_REC)), UNDO_REDRAW_ERASE, undo_swap_dim_data},
      {UNDO_KIND_BLOCK_ATTR_SET, 8, 0, undo_swap_block_attr_set},
  };
  *count = static_cast<int>(sizeof kRows / sizeof kRows[0]);
  return kRows;
}

// The handlers here share one protocol: `out` alone saves the present value, `out` with `value`
// saves it and puts `value` in its place, and a null `out` means the entry is being dropped. 0
// means the handler refused.
int undo_swap_header_attr(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (!object) return 0;
  void* field = nullptr;
  std::size_t size = 0;
  switch (code) {
    case 1: field = &object->colour, size = 1; break;
    case 2: field = &object->flags, size = 4; break;
    case 4: field = &object->line_type, size = 1; break;
    case 5: field = &object->line_width, size = 1; break;
    case 6: field = &object->layer, size = 1; break;
    case 7: field = &object->flags2, size = 2; break;
    case 10: field = &object->line_scale, size = 4; break;
    case 8: {
      const std::int32_t n = omod_type_memory_size(object->type);
      if (n < 8) return 0;
      // Kind 8 is the last 8 bytes of the type's data: for a record of 120 bytes it starts at
      // offset 112. The check above keeps the offset from going negative.
      field = static_cast<std::uint8_t*>(ent_data(object)) + n - 8, size = 8;
      break;
    }
    default: return 0;
  }
  // These entries are plain bytes that own nothing, so dropping one needs no work.
  if (!out) return 1;
  return swap_field(field, size, out, value);
}

int undo_swap_type_head(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (!object || (code != 3 && code != 11)) return 0;
  if (!out) return 1;
  const std::int32_t want = code == 3 ? 48 : 120;
  const std::int32_t has = omod_type_memory_size(object->type);
  // The copy is cut to the type's own size so that it stays inside the object's data. Kind 11 on a
  // 100-byte type moves 100 bytes and leaves the last 20 of the entry untouched.
  return swap_field(ent_data(object), static_cast<std::size_t>(want < has ? want : has), out, value);
}

int undo_swap_defaults(std::int32_t code, ENT_HEADER*, void* out, const void* value) {
  if (code != 14) return 0;
  if (!out) return 1;
  // Works on the scene's global defaults and ignores the object, so an entry needs none.
  return swap_field(&scene_state.ent_defaults, sizeof scene_state.ent_defaults, out, value);
}

int undo_swap_switches(std::int32_t code, ENT_HEADER*, void* out, const void* value) {
  if (code != UNDO_KIND_SWITCHES) return 0;
  if (!out) return 1;
  return swap_field(&switch_table, sizeof switch_table, out, value);
}

// Connects kinds 18 and 19 to the ambient values; until ambient_block is set, those kinds save
// zeros.
UNDO_LIGHT_SEAMS undo_light_seams;

int light_undo_swap(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (code < 17 || code > 19) return 0;
  if (!out) return 1;
  if (code != 17) {
    constexpr std::size_t kBlock = 4 * sizeof(float);
    // Kinds 18 and 19 map to blocks 0 and 1, each four floats or 16 bytes. When there is no block,
    // zeros are saved, `value` is ignored and the call still succeeds.
    float* block = undo_light_seams.ambient_block ? undo_light_seams.ambient_block(code - 18) : nullptr;
    if (block) return swap_field(block, kBlock, out, value);
    std::memset(out, 0, kBlock);
    return 1;
  }
  if (!object) return 0;
  if (object->type == OT_LIGHT) return swap_field(ent_data(object), kLightSize, out, value);
  // Other objects keep the data in an optional record, and a missing one is saved as zeros. The
  // copy is made before ext_set_rec120 can replace the record.
  if (const std::uint8_t* record = ext_get_rec120(object))
    std::memcpy(out, record, kLightSize);
  else
    std::memset(out, 0, kLightSize);
  if (value) {
    static const std::uint8_t kNone[kLightSize] = {};
    // All zeros stands for "no record", so restoring such a value passes null instead of storing a
    // record of zeros.
    ext_set_rec120(object, std::memcmp(value, kNone, kLightSize) ? static_cast<const std::uint8_t*>(value) : nullptr);
  }
  return 1;
}

int undo_swap_attr_set(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (code != UNDO_KIND_ATTR_SET) return 0;
  std::int32_t saved = 0;
  if (value) std::memcpy(&saved, value, sizeof saved);
  if (!out) {
    // A dropped entry gives back the reference it held on its set.
    attr_add_ref(saved, -1);
    return 1;
  }
  if (!object) return 0;
  const std::int32_t current = obj_attr_set_id(object);
  std::memcpy(out, &current, sizeof current);
  // The entry now holds the current set; the object takes the saved one over
  // from the entry.
  attr_add_ref(current, 1);
  if (value) {
    // With the object on set 5 and 7 saved, the entry receives 5 and a reference to it, the object
    // is assigned 7, and the entry's reference to 7 is given up. Releasing 7 before the assignment
    // could free it too early.
    obj_attr_assign(object, saved);
    attr_add_ref(saved, -1);
  }
  return 1;
}

// Blobs have no reference count, so each has one owner. A save gives the entry its own copy; a
// swap copies nothing and exchanges the pointers, after which the entry must hold `out` and no
// longer the old pointer.
int undo_swap_blob(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (code != UNDO_KIND_BLOB) return 0;
  std::uint8_t* saved = nullptr;
  if (value) std::memcpy(&saved, value, sizeof saved);
  if (!out) {
    mem_free_null(&saved);
    return 1;
  }
  if (!object) return 0;
  std::uint8_t* current = object->blob;
  if (!value) {
    // The caller goes on to free or replace the object's record: the entry keeps a copy.
    current = current ? blob16_copy(current) : nullptr;
    // A failed copy is refused before `out` is written; an object without a blob is saved as null
    // and succeeds.
    if (object->blob && !current) return 0;
  } else {
    object->blob = saved;
  }
  std::memcpy(out, &current, sizeof current);
  return 1;
}

// Other types are refused because their data would be misread as TEXT_DATA.
int undo_swap_text_data(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (!object || code != UNDO_KIND_TEXT_DATA || object->type != OT_TEXT) return 0;
  if (!out) return 1;
  return swap_field(ent_data(object), sizeof(TEXT_DATA), out, value);
}

namespace {

// The block whose set undo_save_block_attr_set is saving.
std::int32_t g_saving_block = -1;

// A negative block number stands for the scene itself.
std::int32_t block_set(std::int32_t block) {
  return block < 0 ? attr_state.scene_set : attr_id_of_style_entry(block);
}

}  // namespace

int undo_swap_block_attr_set(std::int32_t code, ENT_HEADER*, void* out, const void* value) {
  if (code != UNDO_KIND_BLOCK_ATTR_SET) return 0;
  // An entry is the pair of block and set. A save has no `value`, so the block comes from
  // g_saving_block; a replay takes it from the entry. If block 3 had set 9 saved and now has 12,
  // the swap writes {3, 12} and assigns 9.
  std::int32_t saved[2] = {g_saving_block, 0};
  if (value) std::memcpy(saved, value, sizeof saved);
  if (!out) {
    attr_add_ref(saved[1], -1);
    return 1;
  }
  const std::int32_t block = saved[0];
  if (block >= 0 && !block_at(block)) return 0;
  const std::int32_t current[2] = {block, block_set(block)};
  std::memcpy(out, current, sizeof current);
  // The entry now holds the current set; the block or the scene takes the
  // saved one over from the entry.
  attr_add_ref(current[1], 1);
  if (value) {
    if (block >= 0) {
      block_attr_assign(block, saved[1]);
    } else if (saved[1] != attr_state.scene_set) {
      // The scene holds a reference of its own: the new set gains one before the old set loses
      // one. The entry's reference to the saved set is dropped separately below.
      attr_add_ref(saved[1], 1);
      attr_add_ref(attr_state.scene_set, -1);
      attr_state.scene_set = saved[1];
      model_mark_modified();
    }
    attr_add_ref(saved[1], -1);
  }
  return 1;
}

void undo_save_block_attr_set(std::int32_t block) {
  // The handler's signature has no room for a block number, so it travels in this variable for the
  // length of the call. It is reset afterwards so that it doesn't leak into a later save.
  g_saving_block = block;
  undo_save_object_data(UNDO_KIND_BLOCK_ATTR_SET, nullptr);
  g_saving_block = -1;
}

int undo_swap_dim_data(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (code != UNDO_KIND_DIM_DATA) return 0;
  if (!out) {
    if (value) {
      DIM_REC dropped;
      std::memcpy(&dropped, value, sizeof dropped);
      // The entry holds a use of its text template, which has to be given back when the entry is
      // dropped.
      draft_text_release(dropped.style.text_template);
    }
    return 1;
  }
  if (!object || object->type != OT_DIM) return 0;
  DIM_REC current;
  std::memcpy(&current, ent_data(object), sizeof current);
  std::memcpy(out, &current, sizeof current);
  // A swap moves the uses with the records; a save adds one.
  if (value)
    std::memcpy(ent_data(object), value, sizeof current);
  else
    draft_text_use(current.style.text_template);
  return 1;
}

// The entry owns an unpacked EXT_WORK on the heap. A swap unpacks the present state into a new
// one, packs the saved one into the object and deletes it, so `out` carries the pointer the entry
// must hold next.
int undo_swap_materials(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (code != UNDO_KIND_MATERIALS) return 0;
  EXT_WORK* saved = nullptr;
  if (value) std::memcpy(&saved, value, sizeof saved);
  if (!out) {
    delete saved;
    return 1;
  }
  if (!object) return 0;
  auto* current = new (std::nothrow) EXT_WORK{};
  // Fails before anything has changed, so the entry still owns its saved state.
  if (!current) return 0;
  // Must come before ext_pack, which overwrites the state being saved.
  ext_unpack(object, current);
  if (saved) {
    ext_pack(object, saved);
    delete saved;
  }
  std::memcpy(out, &current, sizeof current);
  return 1;
}
