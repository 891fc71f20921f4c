// Appearance operations on lists of objects and their undo kinds.
#include "scene/appear/appear.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"
#include "scene/attr/sys_attrs.h"
#include "scene/objops/objops_seams.h"
#include "scene/undo/undo.h"

namespace {

// The types for_each_part visits and obj_has_appearance accepts; appearance_type_add extends the
// set at run time.
OMOD_TYPESET g_types = [] {
  OMOD_TYPESET s{};
  typeset_add(&s, OT_BREP);
  typeset_add(&s, OT_PANEL);
  // Closed polylines take materials as bodies do (the material commands' shapes).
  typeset_add(&s, OT_POLYLINE);
  return s;
}();

// The number of faces that may be indexed: part_count held to 0..EXT_PARTS, so a negative or too
// large count cannot run past the arrays.
int face_limit(const EXT_WORK* w) { return w->part_count < 0 ? 0 : w->part_count < EXT_PARTS ? w->part_count : EXT_PARTS; }

// Puts a face in its default state. The mask third becomes -1, all bits set, meaning that no
// difference has been found yet; appearance_merge then clears bits from it.
void face_reset(EXT_WORK* w, int i) {
  w->mapping[i] = tex_map_default();
  w->material[i] = 0;
  w->own[i] = 0;
  w->third[i] = -1;
  w->user[i] = 0;
}

// Visits every appearance-carrying part of an object (itself included).
template <typename Visit>
void for_each_part(ENT_HEADER* object, Visit visit) {
  OMOD_WALK w;
  omod_walk_init(&w);
  // The walk takes a plain function, so the visitor's address travels in a user slot. It stays
  // valid because the walk ends before this function returns.
  w.user[0] = reinterpret_cast<std::intptr_t>(&visit);
  w.pre = [](ENT_HEADER* part, OMOD_WALK* walk) {
    if (obj_has_appearance(part)) (*reinterpret_cast<Visit*>(walk->user[0]))(part);
    return 1;
  };
  omod_walk_object(object, &w);
}

// The objects of a list operation: the list from first (or its first object)
// in the slot, or first alone.
template <typename Visit>
void for_each_object(ENT_LIST* list, int slot, ENT_HEADER* first, Visit visit) {
  ENT_HEADER* e = first ? first : list ? list->first : nullptr;
  while (e) {
    // The link is read before the visit, so the visitor may relink the object. Without a list only
    // first is visited and slot is not used.
    ENT_HEADER* next = list ? e->links[slot].next : nullptr;
    visit(e);
    e = next;
  }
}

EXT_WORK* new_record() { return new (std::nothrow) EXT_WORK{}; }

// One entry of the undo store: a part and its saved appearance.
struct SavedPart {
  // The entry owns its appearance record but not the part, which may have left the object by the
  // time the entry is used.
  ENT_HEADER* part;
  EXT_WORK* appearance;
};
using SavedParts = std::vector<SavedPart>;

void saved_free(SavedParts* saved) {
  if (!saved) return;
  for (SavedPart& p : *saved) delete p.appearance;
  delete saved;
}

// Applies a record (chosen per part) to the listed objects.
template <typename Pick>
void apply_to_list(ENT_LIST* list, int slot, ENT_HEADER* first, int with_undo, Pick pick) {
  // One scratch record serves every part; ext_unpack refills it each time. If it cannot be
  // allocated, nothing is changed or redrawn.
  EXT_WORK* t = new_record();
  if (!t) return;
  if (objops_views.redraw_batch_begin) objops_views.redraw_batch_begin();
  std::vector<ENT_HEADER*> quiet;  // redrawn with the list at the end
  for_each_object(list, slot, first, [&](ENT_HEADER* object) {
    // Saved before any part is touched, so the undo entry holds the old appearance.
    if (with_undo) undo_save_object_data(16, object);
    bool changed = false;
    for_each_part(object, [&](ENT_HEADER* part) {
      ext_unpack(part, t);
      // The choice is made on the style the part has before the change. Null leaves the part as it
      // is, without packing it again.
      const EXT_WORK* r = pick(t->style);
      if (!r) return;
      const REND_INFO before = t->defaults;
      const std::int16_t look = t->style;
      appearance_apply_masked(t, r);
      // Only a changed selector10, level or style counts here. A new material alone leaves the
      // object in the quiet list, redrawn after the loop.
      if ((rend_info_diff(&before, &t->defaults) & (REND_MASK_SELECTOR10 | REND_MASK_LEVELS)) || look != t->style)
        changed = true;
      // When selector12 falls from non-zero to zero, everything is marked, not just this object.
      if (before.selector12 && !t->defaults.selector12 && objops_views.mark_all) objops_views.mark_all();
      ext_pack(part, t);
    });
    if (changed) {
      if (model_seams.obj_redraw) model_seams.obj_redraw(object, 0);
      // Kind 20 replaces the 16 given at the save for an object that counts as changed;
      // appearance_undo_swap handles both alike.
      if (with_undo) undo_set_last_saved_kind(20);
    } else {
      quiet.push_back(object);
    }
  });
  for (ENT_HEADER* object : quiet)
    if (model_seams.obj_redraw) model_seams.obj_redraw(object, 0);
  if (objops_views.redraw_batch_end) objops_views.redraw_batch_end();
  delete t;
}

// A number attribute of the object; false when it has none.
bool attr_number(const ENT_HEADER* object, int which, double* out);
bool attr_yes(const ENT_HEADER* object, int which, bool* out);

}  // namespace

int obj_has_appearance(const ENT_HEADER* object) { return object && typeset_test(&g_types, object->type) ? 1 : 0; }

void appearance_type_add(int type) { typeset_add(&g_types, type); }

// Folds p into a. The masks third (per face) and state (whole record) keep a bit only while all
// merged records agree on that field; bits are cleared here, never set again, and a keeps its own
// values where they differ. If a has 1 face and p has 3, faces 1 and 2 of a start from the
// defaults and are compared with p's. A face p lacks is compared as default mapping, material 0
// and not own.
void appearance_merge(EXT_WORK* a, const EXT_WORK* p) {
  const int na = face_limit(a), np = face_limit(p);
  const int n = na > np ? na : np;
  for (int i = 0; i < n; ++i) {
    if (i >= na) face_reset(a, i);
    const bool has = i < np;
    const TEX_MAP& pm = has ? p->mapping[i] : tex_map_default();
    const std::int32_t material = has ? p->material[i] : 0;
    const std::uint8_t own = has ? p->own[i] : 0;
    std::uint32_t diff = tex_map_diff(&a->mapping[i], &pm);
    if (a->material[i] != material) diff |= APPEAR_SAME_MATERIAL;
    // Compared as yes or no, so two different non-zero values agree.
    if ((a->own[i] != 0) != (own != 0)) diff |= APPEAR_SAME_OWN;
    a->third[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->third[i]) & ~diff);
    // User data has no agreement bit: the last non-zero value wins.
    if (has && p->user[i]) a->user[i] = p->user[i];
  }
  a->part_count = n;
  std::uint32_t diff = rend_info_diff(&a->defaults, &p->defaults);
  if (a->style != p->style) diff |= APPEAR_SAME_LOOK;
  a->state = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->state) & ~diff);
}

// Writes only the fields whose bits are set in the source's masks. After appearance_merge those
// are the fields its records agreed on, so mixed values in the target survive.
void appearance_apply_masked(EXT_WORK* target, const EXT_WORK* source) {
  const auto same = static_cast<std::uint32_t>(source->state);
  rend_info_apply(&target->defaults, same, &source->defaults);
  if (same & APPEAR_SAME_LOOK) target->style = source->style;
  const int nt = face_limit(target), ns = face_limit(source);
  // Faces beyond the shorter record are left alone, and the target's part_count does not change.
  for (int i = 0; i < nt && i < ns; ++i) {
    const auto mask = static_cast<std::uint32_t>(source->third[i]);
    if (mask & APPEAR_SAME_MATERIAL) target->material[i] = source->material[i];
    if (mask & APPEAR_SAME_OWN) target->own[i] = source->own[i];
    // The word also carries the material and own bits, so it is cut down to the texture bits
    // first.
    tex_map_apply(&target->mapping[i], mask & TEX_MASK_ALL, &source->mapping[i]);
  }
}

// Face 0 is the fallback for each face without its own appearance, so it must be settled before
// the loop copies it. With materials 5, 9, 9 and own 1, 0, 1 the result is 5, 5, 9; the own flags
// stay as they were.
void appearance_fill_defaults(EXT_WORK* record) {
  if (face_limit(record) == 0) return;
  if (!record->own[0]) {
    record->material[0] = 0;
    record->mapping[0] = tex_map_default();
  }
  for (int i = 1; i < face_limit(record); ++i)
    if (!record->own[i]) {
      record->material[i] = record->material[0];
      record->mapping[i] = record->mapping[0];
    }
}

// Builds one record per distinct style, in the order the styles are first met, and merges further
// parts of the same style into it. The caller owns the result and frees it with
// appearance_array_free, passing the count. Null with count 0 means that no part was found or
// memory ran out.
EXT_WORK** obj_list_collect_appearances(ENT_LIST* list, int slot, ENT_HEADER* first, int, int* count) {
  *count = 0;
  std::vector<EXT_WORK*> records;
  EXT_WORK* t = new_record();
  if (!t) return nullptr;
  for_each_object(list, slot, first, [&](ENT_HEADER* object) {
    for_each_part(object, [&](ENT_HEADER* part) {
      const std::int16_t look = static_cast<std::int16_t>(ext_get_style(part));
      for (EXT_WORK* r : records)
        if (r->style == look) {
          ext_unpack(part, t);
          appearance_merge(r, t);
          return;
        }
      EXT_WORK* r = new_record();
      // A part whose record cannot be allocated is left out; the collection goes on.
      if (!r) return;
      ext_unpack(part, r);
      records.push_back(r);
    });
  });
  delete t;
  if (records.empty()) return nullptr;
  auto** array = new (std::nothrow) EXT_WORK*[records.size()];
  if (!array) {
    for (EXT_WORK* r : records) delete r;
    return nullptr;
  }
  // Only the pointers are copied: the records now belong to the array, and the vector's end does
  // not delete them.
  std::memcpy(array, records.data(), records.size() * sizeof(EXT_WORK*));
  *count = static_cast<int>(records.size());
  return array;
}

void appearance_array_free(EXT_WORK** array, int count) {
  if (!array) return;
  for (int i = 0; i < count; ++i) delete array[i];
  delete[] array;
}

// Gives each part the first record of its own style, the counterpart of
// obj_list_collect_appearances. Parts whose style has no record keep their appearance.
void obj_list_apply_appearances(ENT_LIST* list, int slot, ENT_HEADER* first, EXT_WORK* const* array, int count,
                                int with_undo) {
  if (!array || count <= 0) return;
  apply_to_list(list, slot, first, with_undo, [&](std::int16_t look) -> const EXT_WORK* {
    for (int i = 0; i < count; ++i)
      if (array[i] && array[i]->style == look) return array[i];
    return nullptr;
  });
}

// Applies one record to every part whatever its style; the style itself changes only when the
// record's state has APPEAR_SAME_LOOK.
void obj_list_apply_appearance(ENT_LIST* list, int slot, ENT_HEADER* first, const EXT_WORK* record, int with_undo) {
  if (!record) return;
  apply_to_list(list, slot, first, with_undo, [record](std::int16_t) { return record; });
}

void obj_list_refresh_appearances(ENT_LIST* list, int slot, ENT_HEADER* first, int with_undo) {
  if (objops_views.redraw_batch_begin) objops_views.redraw_batch_begin();
  std::vector<ENT_HEADER*> objects;
  for_each_object(list, slot, first, [&](ENT_HEADER* object) {
    if (with_undo) undo_save_object_data(16, object);
    objects.push_back(object);
    for_each_part(object, [](ENT_HEADER* part) {
      // Taken as a value before the rebuild, which rewrites the part's appearance.
      const std::uint8_t before = rend_info_of_object(part)->selector12;
      // appearance_rebuild_from_attrs does nothing unless this flag is set, and clears it when it
      // succeeds.
      part->flags |= ENT_NO_EXT_BLOCK;
      appearance_rebuild_from_attrs(part);
      if (before && !rend_info_of_object(part)->selector12 && objops_views.mark_all) objops_views.mark_all();
    });
  });
  // Redrawing waits until all objects are rebuilt, and stays inside the batch.
  for (ENT_HEADER* object : objects)
    if (model_seams.obj_redraw) model_seams.obj_redraw(object, 0);
  if (objops_views.redraw_batch_end) objops_views.redraw_batch_end();
}

int obj_merge_appearance(ENT_HEADER* object, EXT_WORK* record) {
  return obj_list_merge_appearance(nullptr, 0, object, record);
}

// The first part is unpacked straight into the record and later ones are merged, so differing
// fields show the first part's values with their mask bits cleared. Returns 0 with the record
// untouched when no part carries an appearance.
int obj_list_merge_appearance(ENT_LIST* list, int slot, ENT_HEADER* first, EXT_WORK* record) {
  if (!record) return 0;
  EXT_WORK* t = new_record();
  if (!t) return 0;
  bool any = false;
  for_each_object(list, slot, first, [&](ENT_HEADER* object) {
    for_each_part(object, [&](ENT_HEADER* part) {
      if (!any) {
        ext_unpack(part, record);
        any = true;
        return;
      }
      ext_unpack(part, t);
      appearance_merge(record, t);
    });
  });
  delete t;
  return any ? 1 : 0;
}

int obj_set_material(ENT_HEADER* object, std::int32_t material, const APPEAR_REC* params, int no_mapping) {
  if (!obj_has_appearance(object)) return 0;
  EXT_WORK* w = new_record();
  if (!w) return 0;
  ext_unpack(object, w);
  // Reduces the object to a single face that owns its material. Other fields keep what ext_unpack
  // read, unless params replaces the defaults and the mapping below. Nested parts are not visited.
  w->part_count = 1;
  w->own[0] = 1;
  w->material[0] = material;
  w->style = 0;
  if (!no_mapping && params) appear_unpack(params, &w->defaults, &w->mapping[0]);
  ext_pack(object, w);
  delete w;
  return 1;
}

// Runs only while ENT_NO_EXT_BLOCK is set. If the record cannot be allocated the flag stays set,
// so a later call can try again.
int appearance_rebuild_from_attrs(ENT_HEADER* object) {
  if (!object || !(object->flags & ENT_NO_EXT_BLOCK)) return 0;
  EXT_WORK* w = new_record();
  if (!w) return 0;
  ext_unpack(object, w);
  w->style = 0;
  w->part_count = 1;
  w->own[0] = 1;
  double number = 0;
  const bool has = attr_number(object, SYS_ATTR_MATERIAL, &number) && number > 0;
  // Material 0 stands when the attribute is missing or not positive, or when no library is
  // connected to resolve the number.
  w->material[0] = 0;
  if (has && model_seams.matlib_resolve_look_id)
    w->material[0] = model_seams.matlib_resolve_look_id(static_cast<std::int32_t>(number));
  tex_map_from_attrs(object, &w->mapping[0], &w->defaults);
  ext_pack(object, w);
  object->flags &= ~ENT_NO_EXT_BLOCK;
  delete w;
  return 1;
}

// Exchanges an object's appearance with a saved one. value and out hold the bytes of a SavedParts
// pointer, so what one call stores in out can be passed as value to the next, which makes undo and
// redo the same operation. A null out means the entry is being discarded and frees it. After a 0
// return the saved set has not been freed.
int appearance_undo_swap(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (code != 16 && code != 20) return 0;
  SavedParts* saved = nullptr;
  if (value) std::memcpy(&saved, value, sizeof saved);
  if (!out) {
    saved_free(saved);
    return 1;
  }
  if (!object) return 0;
  auto* current = new (std::nothrow) SavedParts;
  if (!current) return 0;
  // The present state is captured in full before anything is written back; it becomes the entry
  // for the opposite step.
  for_each_part(object, [current](ENT_HEADER* part) {
    EXT_WORK* w = new_record();
    if (!w) return;
    ext_unpack(part, w);
    current->push_back({part, w});
  });
  if (saved) {
    // Only parts the object still holds take their saved appearance back.
    for (const SavedPart& s : *saved)
      for (const SavedPart& c : *current)
        if (c.part == s.part) {
          ext_pack(s.part, s.appearance);
          break;
        }
    saved_free(saved);
  }
  // Ownership of the captured set passes to the holder of out.
  std::memcpy(out, &current, sizeof current);
  return 1;
}

namespace {

// The value bytes of a system attribute of the given type; null when the
// object has none (VFree the block).
void* attr_bytes(const ENT_HEADER* object, int which, std::uint8_t type) {
  const std::int32_t definition = sys_attrs_state.sys_attr_defs[which];
  const ATTR_DEF* d = definition ? blk_lookup(definition) : nullptr;
  // The type must match because the callers copy a fixed number of bytes from the block.
  if (!d || d->type != type) return nullptr;
  return obj_attr_value_copy(definition, object);
}

bool attr_number(const ENT_HEADER* object, int which, double* out) {
  void* bytes = attr_bytes(object, which, ATTR_NUMBER);
  if (!bytes) return false;
  std::memcpy(out, bytes, sizeof *out);
  VFree(bytes);
  return true;
}

bool attr_yes(const ENT_HEADER* object, int which, bool* out) {
  void* bytes = attr_bytes(object, which, ATTR_YESNO);
  if (!bytes) return false;
  *out = *static_cast<const std::uint8_t*>(bytes) != 0;
  VFree(bytes);
  return true;
}

// A double truncated toward zero, held to the 32-bit range.
std::int64_t truncated(double v) {
  // The range is tested before the cast, which is undefined for values that do not fit. NaN fails
  // the comparison and gives the lowest value; 3.9 gives 3 and -3.9 gives -3.
  if (!(v > -2147483648.0)) return v > 0 ? 2147483647 : -2147483647 - 1;
  if (v > 2147483647.0) return 2147483647;
  return static_cast<std::int64_t>(v);
}

}  // namespace

void tex_map_from_attrs(const ENT_HEADER* object, TEX_MAP* m, REND_INFO* r) {
  // Both records start from the defaults, so an attribute the object lacks leaves its default
  // standing.
  tex_map_copy_default(m);
  rend_info_copy_default(r);
  double v = 0;
  const struct {
    int which;
    float* field;
    bool scale;
  } floats[] = {{SYS_ATTR_TSCALE_U, &m->scale_u, true},
                {SYS_ATTR_TSCALE_V, &m->scale_v, true},
                {SYS_ATTR_TSHIFT_U, &m->shift_u, false},
                {SYS_ATTR_TSHIFT_V, &m->shift_v, false},
                {SYS_ATTR_TANGLE, &m->angle, false}};
  for (const auto& f : floats) {
    if (!attr_number(object, f.which, &v)) continue;
    const auto value = static_cast<float>(v);
    // A scale too close to zero, or NaN, is ignored and the default stays; shifts and the angle
    // are taken as they are.
    if (!f.scale || std::fabs(value) >= TEX_MIN_SCALE) *f.field = value;
  }
  if (attr_number(object, SYS_ATTR_TMIX, &v)) {
    const std::int64_t mix = truncated(v);
    // 0 becomes 1, 2 becomes 3, and any other number becomes 2.
    m->mix = mix == 0 ? 1 : mix == 2 ? 3 : 2;
  }
  bool yes = false;
  if (attr_yes(object, SYS_ATTR_TSMOOTH, &yes)) m->smooth = yes ? 1 : 0;
  if (attr_yes(object, SYS_ATTR_TMULT, &yes)) m->multiply = yes ? 1 : 0;
  // Only the presence of the attribute matters; its value is not used.
  if (attr_number(object, SYS_ATTR_UV_TYPE, &v)) r->selector10 = 1;
  if (attr_number(object, SYS_ATTR_ADD_REND_INFO, &v)) {
    // One decimal number packs three fields: 122050 gives colour 12, selector 2 and 50 percent, a
    // transparency of 0.5. Each field is capped after the split, so 2509999 gives 239, 3 and 1.0.
    // A negative number counts as 0.
    std::int64_t n = truncated(v);
    if (n < 0) n = 0;
    const std::int64_t colour = n / 10000, selector = n % 10000 / 1000, percent = n % 1000;
    r->colour = static_cast<std::uint8_t>(colour < 239 ? colour : 239);
    r->selector12 = static_cast<std::uint8_t>(selector < 3 ? selector : 3);
    r->transparency = static_cast<float>(percent < 100 ? percent : 100) / 100.0f;
  }
}
