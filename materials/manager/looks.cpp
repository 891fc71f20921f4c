/*
 * Keeps the numbered looks, the pool holding their names, and the number map of the scene being
 * read. Registering a path searches the table first and appends an entry only when no name
 * matches. Growing moves the entries to a new block, so an entry pointer is good only until the
 * next registration, whereas a look number lasts until the reset. Names point into the pool, so
 * table and pool are emptied together.
 */
#include "materials/manager/looks.h"

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/containers/barr.h"
#include "core/containers/rtab.h"
#include "core/scenefile/materials.h"
#include "core/text/textutil.h"

namespace {

struct LookTable {
  LOOK_ENTRY* entries = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
};

LookTable looks;
POOL names{};
bool names_ready = false;
BARR look_map{};

// A new block 500 entries larger; the old entries are copied and their block freed.
bool grow() {
  const std::int32_t capacity = looks.capacity + MATLIB_LOOK_GROWTH;
  // Zero-filled; no memory ends in the fatal path.
  auto* entries = static_cast<LOOK_ENTRY*>(VMalloc(static_cast<std::int32_t>(capacity * sizeof(LOOK_ENTRY))));
  if (looks.entries) {
    std::memcpy(entries, looks.entries, static_cast<std::size_t>(looks.count) * sizeof(LOOK_ENTRY));
    VFree(looks.entries);
  }
  looks.entries = entries;
  looks.capacity = capacity;
  return true;
}

}  // namespace

LOOK_ENTRY* MatLibValidEntry(std::int32_t look) {
  if (look < 1 || look > looks.count) return nullptr;
  // Look 1 is entries[0]; 0 is free to mean no look.
  LOOK_ENTRY* e = &looks.entries[look - 1];
  return e->marker == MATLIB_LOOK_MARKER && e->name ? e : nullptr;
}

const char* MatLibLookName(std::int32_t look) {
  const LOOK_ENTRY* e = MatLibValidEntry(look);
  return e ? e->name : nullptr;
}

std::int32_t MatLibFindLook(const char* name) {
  if (!name || !*name) return 0;
  // A linear scan from the lowest number.
  for (std::int32_t i = 1; i <= looks.count; ++i) {
    const LOOK_ENTRY* e = MatLibValidEntry(i);
    if (e && text_cmp_nocase(e->name, name) == 0) return i;
  }
  return 0;
}

std::int32_t MatLibFindLookByName(const char* name) { return MatLibFindLook(name); }

std::int32_t matlib_look_count() { return looks.count; }

char* matlib_name_copy(const char* text) {
  if (!text) return nullptr;
  if (!names_ready) {
    pool_init(&names);
    names_ready = true;
  }
  return pool_strdup(&names, text);
}

std::int32_t MatLibRegisterLook(const char* path, MT_ITEM* item, MatLibRelease release, bool* duplicate) {
  if (!path || !*path) return 0;
  if (const std::int32_t found = MatLibFindLook(path)) {
    if (duplicate) *duplicate = true;
    LOOK_ENTRY* e = &looks.entries[found - 1];
    if (item) {
      if (e->item && e->item != item && release) release(e->item);
      // The replaced item still carries this look number, so whoever deletes it must check that
      // the entry points to it before unbinding.
      e->item = item;
    }
    return found;
  }
  if (looks.count == looks.capacity && !grow()) return 0;
  const char* name = matlib_name_copy(path);
  if (!name) return 0;
  looks.entries[looks.count] = LOOK_ENTRY{MATLIB_LOOK_MARKER, name, 0, item};
  return ++looks.count;
}

void matlib_look_unbind(std::int32_t look) {
  if (LOOK_ENTRY* e = MatLibValidEntry(look)) e->item = nullptr;
}

int matlib_map_set(std::int32_t stored, std::int32_t look) {
  if (stored < 1) return 0;
  if (look_map.element_size == 0) barr_init(&look_map, sizeof(std::int32_t));
  // Pads the map up to the wanted place: stored number 5 in an empty map appends five elements and
  // then sets the one at index 4.
  while (look_map.count < stored)
    if (!barr_append(&look_map, nullptr)) return 0;
  return barr_set(&look_map, stored - 1, &look);
}

std::int32_t matlib_map_get(std::int32_t stored) {
  const void* p = stored >= 1 ? barr_at(&look_map, stored - 1) : nullptr;
  std::int32_t look = 0;
  if (p) std::memcpy(&look, p, sizeof look);
  // The scene reader's map: what the looks table of the file being read made so far.
  return look ? look : material_number_map(stored);
}

void matlib_map_clear() {
  barr_free(&look_map);
  // Leaves element_size at 0, which makes the next matlib_map_set initialise the map again.
  look_map = BARR{};
}

void matlib_looks_reset() {
  if (looks.entries) VFree(looks.entries);
  looks = LookTable{};
  matlib_map_clear();
  if (names_ready) pool_free_all(&names);
  // The next name copied sets the pool up afresh.
  names_ready = false;
}
