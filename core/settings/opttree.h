// The named settings tree: dotted names ("Group.Set.Total") whose leaves hold
// typed values of any length. Nodes live in a block array addressed by 1-based
// numbers; names and values longer than 12 bytes live in a byte pool, released
// only all at once. Names are unique in their list without regard to case.
// Every failure is a silent result (null or 0).
#pragma once

#include <cstdint>
#include <string>

#include "core/containers/barr.h"
#include "core/containers/rtab.h"

struct BFS;

constexpr int OPT_INLINE = 12;
constexpr int OPT_NAME_MAX = 255;
constexpr std::uint16_t OPT_IN_BLOCK = 0x8000;

enum : std::uint16_t { OPT_BYTE = 1, OPT_INT = 3, OPT_DOUBLE = 5, OPT_TEXT = 9, OPT_ANY = 11 };

struct OPT_LIST {
  std::int32_t first;  // node numbers, 0 = none
  std::int32_t last;
  std::int32_t count;
};

struct OPT_NODE {
  std::int32_t next;
  std::int32_t prev;
  char* name;  // in the pool
  std::uint8_t inline_value[OPT_INLINE];
  std::int32_t capacity;  // of the pool block, for a value in one
  std::uint8_t* block;
  OPT_LIST children;  // an inner node's list
  std::int32_t length;
  std::uint16_t type;  // 0 inner; else the type code, OPT_IN_BLOCK when in a block
};

struct OPT_STORE {
  BARR nodes;
  POOL pool;
  OPT_LIST root;
  OPT_LIST free_slots;
};

void opt_tree_init(OPT_STORE* t);
void opt_tree_free(OPT_STORE* t);
void opt_tree_free_fwd(OPT_STORE* t);
OPT_NODE* opt_tree_find(OPT_STORE* t, const char* key, int create);
void* opt_tree_set(OPT_STORE* t, const char* key, const void* source, std::int32_t length, std::uint32_t type);
int opt_tree_set_any(OPT_STORE* t, const char* key, const void* source, std::int32_t length, std::uint32_t type);
int opt_tree_set_int(OPT_STORE* t, const char* key, std::int32_t value);
int opt_tree_set_byte(OPT_STORE* t, const char* key, std::uint8_t value);
int opt_tree_set_double(OPT_STORE* t, const char* key, double value);
int opt_tree_set_text(OPT_STORE* t, const char* key, const char* text);
// Bytes copied (or that would be, with a null destination); 0 when not found.
std::int32_t opt_tree_get(OPT_STORE* t, const char* key, void* destination, std::int32_t capacity,
                          std::uint32_t type);
std::int32_t opt_tree_get_int(OPT_STORE* t, const char* key, std::int32_t fallback);
std::uint8_t opt_tree_get_byte(OPT_STORE* t, const char* key, std::uint8_t fallback);
double opt_tree_get_double(OPT_STORE* t, const char* key, double fallback);
// The text (or the default) cut to capacity - 1 characters; its length.
std::int32_t opt_tree_get_text(OPT_STORE* t, const char* key, char* destination, std::int32_t capacity,
                               const char* fallback);
void opt_tree_get_string(OPT_STORE* t, std::string* out, const char* key, const char* fallback);
// Null for an inner node.
const void* opt_tree_value_of(const OPT_NODE* node, std::int32_t* length, std::uint8_t* type);

// A node whose full key would exceed OPT_NAME_MAX characters is left out.
int opt_tree_write(OPT_STORE* t, BFS* stream, const OPT_LIST* list);
int opt_tree_write_all(OPT_STORE* t, BFS* stream);
// Reads values under the prefix (a buffer of 256 characters). Counts and lengths
// are checked against the bytes left in the stream before anything is
// allocated, and full keys over 255 characters are refused.
int opt_tree_read(OPT_STORE* t, BFS* stream, char* prefix);
int opt_tree_load_stream(OPT_STORE* t, BFS* stream);
// As opt_tree_load_stream, but a value (or a branch) whose full key would
// exceed 255 characters is passed over, not refused: the rest still loads.
int opt_tree_read_skipping_long(OPT_STORE* t, BFS* stream);
