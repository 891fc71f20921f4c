// Material mapping sets: how an object is dressed in materials. A set holds an
// object-wide render header and, for each variant of its texture mapper (the
// mapper registry), a material number and a texture mapping. Sets are read
// from objects and written back through the kernel's polygon work records,
// whose mapping part is MAPSET_WORK, and turned into a stream of (mapper
// code, variant, property, value) tuples that parameter tables keep.
//
// Properties are numbered as the render records number them (1 the material,
// 2 to 9 and 14, 15 the texture mapping, 10 to 13, 17 and 31 to 37 the
// header, 22 the mapper code).
#pragma once

#include <cstdint>

#include "core/params/rendinfo.h"

struct MAPSET_ENTRY {
  std::uint8_t set;        // 1: the variant carries its own values
  std::int32_t material;   // property 1
  TEX_MAP mapping;
};

struct MAPSET {
  std::int16_t mapper_code;
  REND_INFO header;
  std::int32_t variant_count;
  MAPSET_ENTRY* entries;   // variant_count entries (VMalloc), owned
};

constexpr int MAPSET_MAX_VARIANTS = 256;
constexpr int MAPSET_EMPTY_CODE = 0x8000;

// The mapping part of a polygon work record.
struct MAPSET_WORK_VARIANT {
  std::uint8_t set;
  std::uint8_t second;
  std::int32_t mask;
  std::int32_t material;
  TEX_MAP mapping;
};
struct MAPSET_WORK {
  std::int32_t change_mask;
  REND_INFO header;
  std::int16_t mapper_code;
  std::int32_t variant_count;
  MAPSET_WORK_VARIANT variants[MAPSET_MAX_VARIANTS];
};

// Receives one emitted property; value is the property's value as a float.
using MAPSET_EMIT_FN = void (*)(int mapper_code, int variant, int property, float value, void* user);

// A set's change bit of a property: 1 << (t - 1) for 1..17, 0x20000 for 22,
// 0x40000 for 31..37, else 0.
std::uint32_t mapset_type_bit(int property);

// Default header, no entries, then mapset_reset; for a set not yet initialised.
void mapset_init(MAPSET* set, int mapper_code);
MAPSET* mapset_new(int mapper_code);
MAPSET* mapset_new_from_work(const MAPSET_WORK* work);
// With bit 0x8000: empty (no entries, default header, code 0). Else the code's
// variant count of entries, each set, material 0 and the default mapping.
void mapset_reset(MAPSET* set, int mapper_code);
// Frees the entries and empties the set; a set from mapset_new is then
// released with VFree.
void mapset_free(MAPSET* set);
// n entries; new zeroed ones (the old content lost) when n is above the count.
void mapset_reserve(MAPSET* set, int n);
void mapset_copy(MAPSET* target, const MAPSET* source);
// Mode < 0: the header only, all but properties 10, 22 and 31..37. Else the
// source variant into target position t (t < 0: every target entry), marked
// set, and with mode != 0 the header as for mode < 0 too. 1, or 0 for a source
// variant or target position out of range.
int mapset_copy_variant(MAPSET* target, int position, const MAPSET* source, int variant, int mode);
// A header property goes into the header; another into that variant, or for
// variant 0 into every variant, each marked set. Nothing for a variant at or
// beyond the count.
void mapset_set_value(MAPSET* set, int variant, int property, float value);
// One call per stored property: the header's that differ from the default
// (variant 0), then per set variant the mapping's that differ and the material
// when not 0. The number of calls.
int mapset_emit(const MAPSET* set, MAPSET_EMIT_FN callback, void* user);

// The set (or, null, an empty one) into the work record; its variant count.
int mapset_to_work(const MAPSET* set, MAPSET_WORK* work);
void mapset_work_reset(MAPSET_WORK* work, int mapper_code);
void mapset_from_work(MAPSET* set, const MAPSET_WORK* work);
// Variant 255: every variant that is set. 1, or 0 for a variant out of range.
int mapset_work_set_value(MAPSET_WORK* work, int variant, int property, float value);

// Through a work record of the kernel's pool; 0 when the kernel cannot lend one.
int mapset_read_object(MAPSET* set, void* object);
int mapset_write_object(const MAPSET* set, void* object);
