// The look table: every material and picture the program knows while it runs,
// numbered from 1. Only look numbers leave the material subsystem; scene files
// store looks by name and map them back here. Entries are never removed, so a
// number stays valid for the whole run (its item may go and come back), and
// the table grows in steps without renumbering.
#pragma once

#include <cstdint>

struct MT_ITEM;

constexpr std::uint32_t MATLIB_LOOK_MARKER = 0x12345678;
constexpr std::int32_t MATLIB_LOOK_GROWTH = 500;

struct LOOK_ENTRY {
  std::uint32_t marker;      // MATLIB_LOOK_MARKER in every live entry
  const char* name;          // the item's dotted path, held in the name pool
  std::int32_t save_number;  // the scene looks table's: -1 in use, >0 written as, 0 not written
  MT_ITEM* item;             // null: known by name only
};

// Releases an item's resources when a new item takes over its look.
using MatLibRelease = void (*)(MT_ITEM* item);

// The entry of look (1..count, marked and named), or null.
LOOK_ENTRY* MatLibValidEntry(std::int32_t look);
const char* MatLibLookName(std::int32_t look);
// The first look whose name equals name without regard to case; 0 when none.
std::int32_t MatLibFindLook(const char* name);
std::int32_t MatLibFindLookByName(const char* name);
std::int32_t matlib_look_count();

// The look named path: an existing one (duplicate set; a given item replaces
// the bound one, which is released first) or a new entry. 0 for an empty path.
std::int32_t MatLibRegisterLook(const char* path, MT_ITEM* item, MatLibRelease release, bool* duplicate);
// The entry forgets its item (the item is being deleted); the number stays.
void matlib_look_unbind(std::int32_t look);

// The name pool: texts that live as long as the manager (names, display texts, paths).
char* matlib_name_copy(const char* text);

// The look-number map of the scene being read: the look a stored number
// (1-based) stands for (set here, else as the scene reader's looks table
// made it); 0 when none was set.
int matlib_map_set(std::int32_t stored, std::int32_t look);
std::int32_t matlib_map_get(std::int32_t stored);
void matlib_map_clear();

// Empties the table, the map and the name pool (the manager's start and end).
void matlib_looks_reset();
