/*
 * Holds mapping sets and moves them between three forms: the set with its allocated entries, the
 * fixed-size work record and the stream of callback calls. After mapset_init, the entry block
 * changes size only through mapset_reset and mapset_reserve. Reading an object fills a borrowed
 * work record and passes it through mapset_from_work; writing goes back through mapset_to_work.
 * The mapper registry decides how many variants a code has, so it must be sorted before sets are
 * built, or codes count as unknown and get 15 variants.
 */
#include "core/params/mapset.h"

#include <algorithm>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/params/mapper.h"

namespace {

// Copied by mapset_copy_variant's header step: all but 10, 22 and the levels.
constexpr std::uint32_t kHeaderCopyMask =
    REND_MASK_TRANSPARENCY | REND_MASK_SELECTOR12 | REND_MASK_COLOUR | REND_MASK_SWITCH17;

bool is_header_property(int p) { return p == 10 || p == 11 || p == 12 || p == 13 || p == 17 || (p >= 31 && p <= 37); }

// Keeps the count within the fixed variants array of MAPSET_WORK, which the loops over a work
// record index directly.
int work_variant_count(int mapper_code) { return std::min(mapper_variant_count(mapper_code), MAPSET_MAX_VARIANTS); }

// The material (property 1) or a mapping property; the setter's answer.
int set_entry_value(std::int32_t* material, TEX_MAP* mapping, int property, float value) {
  if (property != 1) return tex_map_set_prop(mapping, property, value);
  *material = static_cast<std::int32_t>(value);
  return 1;
}

// Carries the caller's callback through the record emitters, whose own callback receives no mapper
// code or variant.
struct EmitState {
  MAPSET_EMIT_FN callback;
  void* user;
  int mapper_code;
  int variant;
};

void emit_one(int code, float value, void* state) {
  auto* s = static_cast<EmitState*>(state);
  s->callback(s->mapper_code, s->variant, code, value, s->user);
}

}  // namespace

std::uint32_t mapset_type_bit(int property) {
  // Property 1 gives 1 and 17 gives 0x10000, so 22 and the group 31 to 37 take the next two bits.
  // The group shares one bit, which cannot tell its members apart.
  if (property >= 1 && property <= 17) return 1u << (property - 1);
  if (property == 22) return 0x20000;
  if (property >= 31 && property <= 37) return 0x40000;
  return 0;
}

void mapset_init(MAPSET* set, int mapper_code) {
  set->mapper_code = 0;
  rend_info_copy_default(&set->header);
  set->variant_count = 0;
  // Must be null before mapset_reset, which may otherwise hand a stray pointer to VFree.
  set->entries = nullptr;
  mapset_reset(set, mapper_code);
}

MAPSET* mapset_new(int mapper_code) {
  auto* set = static_cast<MAPSET*>(VMalloc(sizeof(MAPSET)));
  mapset_init(set, mapper_code);
  return set;
}

MAPSET* mapset_new_from_work(const MAPSET_WORK* work) {
  MAPSET* set = mapset_new(MAPSET_EMPTY_CODE);
  mapset_from_work(set, work);
  return set;
}

void mapset_reset(MAPSET* set, int mapper_code) {
  // A bit test, so a negative 16-bit code from a work record, sign-extended to int, empties the
  // set as well.
  if (mapper_code & MAPSET_EMPTY_CODE) {
    // The entries are released here; a forgotten block would be lost for good.
    if (set->entries) VFree(set->entries);
    set->entries = nullptr;
    set->variant_count = 0;
    rend_info_copy_default(&set->header);
    set->mapper_code = 0;
    return;
  }
  // This path leaves the header as it was; only emptying the set restores the header's defaults.
  set->mapper_code = static_cast<std::int16_t>(mapper_code);
  mapset_reserve(set, mapper_variant_count(mapper_code));
  for (int i = 0; i < set->variant_count; ++i) {
    MAPSET_ENTRY& e = set->entries[i];
    tex_map_copy_default(&e.mapping);
    e.material = 0;
    e.set = 1;
  }
}

void mapset_free(MAPSET* set) { mapset_reset(set, MAPSET_EMPTY_CODE); }

void mapset_reserve(MAPSET* set, int n) {
  n = std::max(n, 0);
  // Compares with the current count, not the size of the block: going from 13 to 2 entries keeps
  // the block, and going back to 13 allocates a new one.
  if (n > set->variant_count) {
    if (set->entries) VFree(set->entries);
    set->entries = static_cast<MAPSET_ENTRY*>(VMalloc(static_cast<std::int32_t>(n * sizeof(MAPSET_ENTRY))));
    std::memset(static_cast<void*>(set->entries), 0, static_cast<std::size_t>(n) * sizeof(MAPSET_ENTRY));
  }
  set->variant_count = n;
}

void mapset_copy(MAPSET* target, const MAPSET* source) {
  if (target == source) return;
  target->header = source->header;
  target->mapper_code = source->mapper_code;
  mapset_reserve(target, source->variant_count);
  for (int i = 0; i < source->variant_count; ++i) target->entries[i] = source->entries[i];
}

int mapset_copy_variant(MAPSET* target, int position, const MAPSET* source, int variant, int mode) {
  if (mode < 0) {
    rend_info_apply(&target->header, kHeaderCopyMask, &source->header);
    return 1;
  }
  if (variant < 0 || variant >= source->variant_count) return 0;
  // A copy, not a reference, so the value stays the same while entries are written, even when
  // source and target are one set.
  const MAPSET_ENTRY entry = source->entries[variant];
  if (position < 0) {
    for (int i = 0; i < target->variant_count; ++i) {
      target->entries[i] = entry;
      target->entries[i].set = 1;
    }
  } else {
    if (position >= target->variant_count) return 0;
    target->entries[position] = entry;
    target->entries[position].set = 1;
  }
  if (mode != 0) rend_info_apply(&target->header, kHeaderCopyMask, &source->header);
  return 1;
}

void mapset_set_value(MAPSET* set, int variant, int property, float value) {
  // Checked before the header case, so a set without entries takes no header property either.
  if (variant < 0 || variant >= set->variant_count) return;
  if (is_header_property(property)) {
    rend_info_set_prop(&set->header, property, value);
    return;
  }
  const int first = variant;
  // Variant 0 stands for all: with 3 variants it covers entries 0 to 2, while variant 2 covers
  // only itself. Setting variant 0 last would overwrite what the others were given, so set it
  // first.
  const int last = variant == 0 ? set->variant_count - 1 : variant;
  for (int i = first; i <= last; ++i) {
    MAPSET_ENTRY& e = set->entries[i];
    e.set = 1;
    set_entry_value(&e.material, &e.mapping, property, value);
  }
}

int mapset_emit(const MAPSET* set, MAPSET_EMIT_FN callback, void* user) {
  EmitState state{callback, user, set->mapper_code, 0};
  int calls = rend_info_emit(&set->header, rend_info_diff_default(&set->header), &emit_one, &state);
  for (int i = 0; i < set->variant_count; ++i) {
    const MAPSET_ENTRY& e = set->entries[i];
    if (e.set != 1) continue;
    state.variant = i;
    calls += tex_map_emit(&e.mapping, tex_map_diff_default(&e.mapping), &emit_one, &state);
    // The material is no part of TEX_MAP, so tex_map_emit cannot report it; 0, the value after a
    // reset, is left out like the other defaults.
    if (e.material != 0) {
      callback(set->mapper_code, i, 1, static_cast<float>(e.material), user);
      ++calls;
    }
  }
  return calls;
}

int mapset_to_work(const MAPSET* set, MAPSET_WORK* work) {
  // Clears all the flags, since the record may carry some from earlier use and the filling loop
  // below relies on them.
  for (MAPSET_WORK_VARIANT& v : work->variants) v.set = 0;
  work->mapper_code = set ? set->mapper_code : 0;
  if (set)
    work->header = set->header;
  else
    rend_info_copy_default(&work->header);
  const int n = work_variant_count(work->mapper_code);
  work->variant_count = n;
  if (set)
    for (int i = 0; i < std::min(n, static_cast<int>(set->variant_count)); ++i) {
      MAPSET_WORK_VARIANT& v = work->variants[i];
      v.mapping = set->entries[i].mapping;
      v.material = set->entries[i].material;
      v.set = set->entries[i].set;
      v.mask = -1;
    }
  // Must run upwards, as variant 0 has to hold its values before the others copy them. With 13
  // variants and a set of 2 entries, both set, variants 2 to 12 receive the values of variant 0
  // but keep their flag at 0.
  for (int i = 0; i < n; ++i) {
    MAPSET_WORK_VARIANT& v = work->variants[i];
    if (v.set) continue;
    v.mask = -1;
    if (i == 0) {
      tex_map_copy_default(&v.mapping);
      v.material = 0;
      v.set = 1;
    } else {
      v.mapping = work->variants[0].mapping;
      v.material = work->variants[0].material;
    }
  }
  work->change_mask = -1;
  return n;
}

void mapset_work_reset(MAPSET_WORK* work, int mapper_code) {
  work->change_mask = -1;
  work->mapper_code = static_cast<std::int16_t>(mapper_code);
  rend_info_copy_default(&work->header);
  work->variant_count = work_variant_count(mapper_code);
  for (int i = 0; i < work->variant_count; ++i) {
    MAPSET_WORK_VARIANT& v = work->variants[i];
    tex_map_copy_default(&v.mapping);
    v.material = 0;
    v.set = 0;
    v.second = 0;
    v.mask = -1;
  }
  work->variants[0].set = 1;
  work->variants[0].second = 1;
}

void mapset_from_work(MAPSET* set, const MAPSET_WORK* work) {
  mapset_reset(set, work->mapper_code);
  set->header = work->header;
  // mapset_reset has already given each entry its defaults, so entries beyond the record's count
  // keep those.
  const int n = std::min(static_cast<int>(work->variant_count), static_cast<int>(set->variant_count));
  for (int i = 0; i < n; ++i) {
    set->entries[i].set = work->variants[i].set;
    set->entries[i].material = work->variants[i].material;
    set->entries[i].mapping = work->variants[i].mapping;
  }
}

int mapset_work_set_value(MAPSET_WORK* work, int variant, int property, float value) {
  const std::uint32_t bit = mapset_type_bit(property);
  if (is_header_property(property)) {
    rend_info_set_prop(&work->header, property, value);
    work->change_mask = static_cast<std::int32_t>(static_cast<std::uint32_t>(work->change_mask) | bit);
    return 1;
  }
  if (property == 22) {
    work->mapper_code = static_cast<std::int16_t>(value);
    work->change_mask = static_cast<std::int32_t>(static_cast<std::uint32_t>(work->change_mask) | bit);
    return 1;
  }
  // Notes the change in the variant's own mask; header properties and the mapper code are noted in
  // change_mask instead.
  auto apply = [&](MAPSET_WORK_VARIANT& v) {
    v.mask = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.mask) | bit);
    return set_entry_value(&v.material, &v.mapping, property, value);
  };
  const int count = std::min(static_cast<int>(work->variant_count), MAPSET_MAX_VARIANTS);
  if (variant == 255) {
    // The answer is the setter's for the last variant that is set, or 0 when none is.
    int result = 0;
    for (int i = 0; i < count; ++i)
      if (work->variants[i].set == 1) result = apply(work->variants[i]);
    return result;
  }
  if (variant < 0 || variant >= count) return 0;
  work->variants[variant].set = 1;
  apply(work->variants[variant]);
  return 1;
}

int mapset_read_object(MAPSET* set, void* object) {
  const OBJECT_SERVICES& k = object_services;
  if (!k.work_alloc || !k.work_release || !k.work_mapping || !k.attr_read_work) return 0;
  void* work = k.work_alloc();
  if (!work) return 0;
  const int ok = k.attr_read_work(object, work);
  if (ok) mapset_from_work(set, k.work_mapping(work));
  // The record is borrowed, so it goes back whether or not the read succeeded; the set is changed
  // only after a successful read.
  k.work_release(work);
  return ok ? 1 : 0;
}

int mapset_write_object(const MAPSET* set, void* object) {
  const OBJECT_SERVICES& k = object_services;
  if (!k.work_alloc || !k.work_release || !k.work_mapping || !k.attr_read_work || !k.attr_write_work) return 0;
  void* work = k.work_alloc();
  if (!work) return 0;
  // Read first, so that the object's other attributes go back as they were.
  int ok = k.attr_read_work(object, work);
  if (ok) {
    // Replaces only the mapping part of the record; a null set puts in default values under mapper
    // code 0.
    mapset_to_work(set, k.work_mapping(work));
    ok = k.attr_write_work(object, work);
  }
  k.work_release(work);
  return ok ? 1 : 0;
}
