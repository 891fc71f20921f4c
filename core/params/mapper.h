// The registry of texture mappers: for each 16-bit mapper code, a routine that
// names its variants, the number of variants and a map of positions 1 to 14.
// The core registers its two mappers at start-up, the furniture module adds
// its own, then the registry is sorted once; look-ups by code need it sorted.
// And the current mapper state that drawing and texture code read.
#pragma once

#include <cstdint>

// Names variant `variant` of mapper `code` into out (MAPPER_NAME_SIZE bytes);
// 1 named, 0 no such variant.
constexpr int MAPPER_NAME_SIZE = 256;
using MAPPER_NAME_FN = int (*)(int code, int variant, char* out);

struct MAPPER_REC {
  std::uint16_t code;
  MAPPER_NAME_FN namer;         // may be null
  std::uint8_t default_level;   // 1..10
  std::uint8_t last_variant;    // variants - 1
  std::uint8_t map[14];         // positions 1..14
  std::int16_t list_position;   // 1-based, after sorting
};

// Appends a record; the default level is kept within 1..10; map positions 7 to
// 14 map to themselves.
void mapper_register(std::uint16_t code, MAPPER_NAME_FN namer, int default_level, int last_variant,
                     const std::uint8_t map[6]);
// Code 1 (last variant 1, map 1,1,1,1,1,1) and code 1005 (last variant 12, map
// 1..6), both at level 1 and named by mapper_core_names.
void mapper_register_core();
// Sorts by code, numbers the list positions from 1 and resets the current map; 1.
int mapper_registry_sort();
const MAPPER_REC* mapper_find(int code);      // null when none (or empty)
const MAPPER_REC* mapper_at(int position);    // 1-based; null outside 1..count
int mapper_count();
int mapper_variant_count(int code);           // last variant + 1; 15 for an unknown code
// The variant's name (out is emptied first): 0 when the naming routine says
// there is no such variant; an empty name becomes the variant number, or the
// code for variant 0; else 1.
int mapper_variant_name(int code, int variant, char* out);
// Code 1: fields 0 and 1 of text 4293; code 1005: fields 0 to 12 of text 4295.
int mapper_core_names(int code, int variant, char* out);
void mapper_registry_free();

// The current mapper state.
struct MAPPER_CURRENT {
  std::uint8_t mapper_current_level;       // 1..10
  const std::uint8_t* mapper_current_map;  // null, or 256 bytes
  std::uint8_t mapper_current_data[7];     // from the object's texture record
};
const MAPPER_CURRENT& mapper_current();
// From the object's mapper and texture records (through object_services).
void mapper_current_set(void* object);
void mapper_current_reset();
