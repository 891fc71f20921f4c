/*
 * Hands out records by integer handle and checks the tag on each lookup. Live records sit in the
 * table's list or in their owner's child list; freed ones move to the free list, from which
 * children and records of kind 1 are taken. All these lists run through the one array in g_table
 * and name their records by handle.
 */
#include "core/containers/tagged.h"

#include <algorithm>
#include <cstddef>

#include "core/alloc/alloc.h"
#include "core/containers/htab.h"
#include "core/msg/msg.h"

namespace tagged_table {

constexpr std::int32_t kFatalBroken = 101;
constexpr int kNoMemory = 13012;

struct Table {
  BARR records{};
  BLIST_HEAD list{};
  BLIST_HEAD free{};
  bool ready = false;
};
Table g_table;

BARR* records() {
  // The array is set up on first use; handle_table_free clears ready, so the next record made
  // starts a new array.
  if (!g_table.ready) {
    barr_init(&g_table.records, sizeof(HANDLE_RECORD));
    g_table.ready = true;
  }
  return &g_table.records;
}

HANDLE_RECORD* at(std::int32_t handle) {
  return static_cast<HANDLE_RECORD*>(barr_at(&g_table.records, handle - 1));
}

HANDLE_RECORD* bad_handle() {
  htab_set_error(HTAB_ERR_BAD_HANDLE);
  return nullptr;
}

HANDLE_RECORD* no_room() {
  msg_show(kNoMemory, nullptr, 0);
  return nullptr;
}

bool live(const HANDLE_RECORD* r) { return r && r->tag != 0; }

}  // namespace tagged_table

using namespace tagged_table;

HANDLE_RECORD* handle_new(int kind, std::int32_t* handle) {
  if (kind != 0 && kind != 1) sys_fatal_error(kFatalBroken, nullptr);
  BARR* a = records();
  std::int32_t index = 0;
  if (kind == 0) {
    if (!barr_append(a, nullptr)) return no_room();
    // barr_append has already raised count, so count is the new record's 1-based index: the first
    // record gets 1.
    index = a->count;
    if (!blist_append(a, &g_table.list, index)) return no_room();
  } else if (!blist_insert(a, &g_table.free, &g_table.list, nullptr, 0, &index)) {
    return no_room();
  }
  HANDLE_RECORD* r = at(index);
  r->tag = HANDLE_TAG + static_cast<std::uint32_t>(kind);
  if (handle) *handle = index;
  return r;
}

HANDLE_RECORD* handle_get(int kind, std::int32_t handle) {
  HANDLE_RECORD* r = at(handle);
  // Only the kind's low 8 bits count: kind 1 expects 0x12345671, and so does 257.
  if (!r || r->tag != HANDLE_TAG + (static_cast<std::uint32_t>(kind) & 0xffu)) return bad_handle();
  return r;
}

HANDLE_RECORD* handle_new_child(HANDLE_RECORD* owner, std::int32_t* handle) {
  if (!owner) return handle_new(0, handle);
  const std::int32_t owner_handle = handle_of(owner);
  if (!owner_handle) return bad_handle();
  std::int32_t index = 0;
  // The owner's list head lives in the array; growing it never moves it.
  if (!blist_insert(records(), &g_table.free, &owner->children, nullptr, 0, &index)) return no_room();
  HANDLE_RECORD* r = at(index);
  r->tag = HANDLE_CHILD_MARK | static_cast<std::uint32_t>(owner_handle);
  if (handle) *handle = index;
  return r;
}

HANDLE_RECORD* handle_get_child(const HANDLE_RECORD* owner, std::int32_t handle) {
  const std::int32_t owner_handle = handle_of(owner);
  HANDLE_RECORD* r = at(handle);
  // When handle_of answers 0, the expected tag would be the bare child mark, so that case is
  // refused first.
  if (!owner_handle || !r || r->tag != (HANDLE_CHILD_MARK | static_cast<std::uint32_t>(owner_handle)))
    return bad_handle();
  return r;
}

std::int32_t handle_of(const HANDLE_RECORD* record) {
  if (!record || !g_table.ready) return 0;
  // Records never move, so the address is found in its block.
  const auto* p = reinterpret_cast<const std::uint8_t*>(record);
  const BARR* a = &g_table.records;
  for (std::int32_t block = 0; block * a->per_block < a->count; ++block) {
    const auto* first = static_cast<const std::uint8_t*>(barr_at(a, block * a->per_block));
    // The last block may be partly filled: with 250 records and 100 per block, block 2 is searched
    // for 50 only. Its fourth record gives 2 * 100 + 3 + 1 = 204.
    const std::int32_t in_block = std::min<std::int32_t>(a->per_block, a->count - block * a->per_block);
    if (p >= first && p < first + static_cast<std::ptrdiff_t>(in_block) * a->element_size) {
      const std::ptrdiff_t offset = p - first;
      if (offset % a->element_size) return 0;
      return block * a->per_block + static_cast<std::int32_t>(offset / a->element_size) + 1;
    }
  }
  return 0;
}

// Children go first because each finds its list through the owner's handle in its tag: 0x80000002
// leads to record 2. Freeing a child unlinks it, which makes the next one first.
int handle_free(std::int32_t handle) {
  HANDLE_RECORD* r = at(handle);
  if (!live(r)) return 0;
  while (r->children.first) handle_free(r->children.first);
  BLIST_HEAD* list = &g_table.list;
  if (r->tag & HANDLE_CHILD_MARK) {
    HANDLE_RECORD* owner = at(static_cast<std::int32_t>(r->tag & ~HANDLE_CHILD_MARK));
    if (!owner) return 0;
    list = &owner->children;
  }
  if (!blist_unlink(&g_table.records, list, handle)) return 0;
  // Cleared only after the tag has chosen the list; a second handle_free of this handle then stops
  // at live().
  r->tag = 0;
  r->children = {};
  return blist_append(&g_table.records, &g_table.free, handle);
}

void handle_table_free() {
  barr_free(&g_table.records);
  g_table = Table{};
}
