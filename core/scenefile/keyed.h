// Keyed records and record groups, which scene objects refer to, and their
// section of the scene file. A keyed record carries two keys, two names,
// three numbers and a table of sub-items whose shapes are given by registered
// definitions; a group lists records with a value each, and an object refers
// to at most one group. Both live in process-wide tables and are referred to
// by 1-based handles (0 none). While a scene is saved, a record's or group's
// mark is first "used" and then its number in the file.
//
// Writers answer 1, or 0 when a write failed (the stream has reported it).
// Readers answer 1, or 0 at the first short read or inconsistency; the scene
// reader then reports the damaged file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BFS;

// Body version codes: the keyed-record section and the objects' group
// references exist from this version on.
constexpr std::int32_t SCENE_VERSION_KEYED = 13630;
constexpr std::uint32_t KEYED_RECORD_MARKER = 0x12345670;
constexpr int KEYED_NAME_SIZE = 128;
// A variable-length value of this many bytes or more is not written.
constexpr int KEYED_VALUE_LIMIT = 258;

struct KEYED_SUBITEM {
  std::int32_t definition = 0;  // 0: the slot is empty
  std::uint16_t value = 0;
  std::vector<std::uint8_t> data;      // the definition's data length
  std::vector<std::uint32_t> numbers;  // the definition's value count
  std::string name;                    // empty: none
  std::vector<std::uint8_t> extra;     // the variable-length value; empty: none
};

struct KEYED_RECORD {
  std::uint32_t key = 0;
  std::uint32_t key2 = 0;
  std::uint8_t flag = 0;
  char name[KEYED_NAME_SIZE] = {};
  char name2[KEYED_NAME_SIZE] = {};
  double numbers[3] = {};
  std::vector<KEYED_SUBITEM> slots;  // its size is the slot count; sub-item handle = slot + 1
  std::int32_t mark = 0;
  bool attached = false;  // in the global list
};

struct KEYED_GROUP_MEMBER {
  std::int32_t record;  // handle, 0 none
  std::uint32_t value;
};

struct KEYED_GROUP {
  std::vector<KEYED_GROUP_MEMBER> members;
  std::int32_t uses = 0;
  std::int32_t mark = 0;
};

// The numbers met in a scene file, turned into the handles made or found
// while reading it: number n is entry n - 1. The scene reader shares one map
// among the sections that use the common numbering.
struct SF_NUMBER_MAP {
  std::vector<std::int32_t> handles;
};
// The handle number n stands for; 0 for 0 or a number past the map.
std::int32_t sf_number_lookup(const SF_NUMBER_MAP* map, std::uint32_t number);

// Set (keyed_read_merge, 0 at start) by the scene reader while it merges a
// file into the scene: keyed records and groups of the file are then read and dropped.
void keyed_set_read_merge(std::int32_t merge);

// A sub-item definition: its data length and its count of 32-bit values.
void keyed_definition_add(std::int32_t id, std::int32_t data_length, std::int32_t value_count);

// A new record with its slot table (not yet in the global list); its handle.
std::int32_t keyed_record_create(int slot_count);
KEYED_RECORD* keyed_record_get(std::int32_t handle);
// Attaches a created record to the end of the global list.
void keyed_record_commit(std::int32_t handle);
void keyed_record_free(std::int32_t handle);
// The attached record with both keys; 0 when none.
std::int32_t keyed_record_find(std::uint32_t key, std::uint32_t key2);
int keyed_record_count();  // attached records

std::int32_t keyed_group_create();
KEYED_GROUP* keyed_group_get(std::int32_t handle);
void keyed_group_free(std::int32_t handle);
int keyed_group_count();
// Every record and group (shutdown, a new scene, tests); definitions stay.
void keyed_tables_clear();

void keyed_marks_clear();
// Marks what an object refers to: its record and its group, and every member
// record of the group that is given with a value.
void keyed_marks_object(std::int32_t record, std::int32_t group);
// The marked records and then the marked groups, numbered from first_number on.
int keyed_records_write(BFS* stream, std::int32_t first_number);
int keyed_records_read(BFS* stream, SF_NUMBER_MAP* map, std::int32_t version);
// An object's group reference: its number in the file being written
// (numbered) or its handle.
int object_group_write(BFS* stream, std::int32_t group, int numbered);
// Reads an object's group reference into *group (0 none; nothing read before
// SCENE_VERSION_KEYED); through the map when remap is set. A group found
// gets one more use.
int object_group_read(BFS* stream, const SF_NUMBER_MAP* map, std::int32_t version, std::int32_t* group, int remap);
