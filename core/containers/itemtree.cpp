/*
 * Links array elements into sibling lists by index rather than by pointer, and adds a small pool
 * of records handed out by pointer. Lookups go through header, which turns an index into an
 * element, and list_of, which picks the child list that add, the walks and the searches work on.
 * The root header lives in the object itself, outside the array, so its child list holds the top
 * level in both modes. A tree accepts elements only after set_up has succeeded, and a pool gives
 * out records only after recpool_init has.
 */
#include "core/containers/itemtree.h"

#include <cstring>

namespace {

// A freed element of a tree-mode array carries this parent, so that a stale
// index reads as missing rather than as a live element.
constexpr std::int32_t kFreedParent = -1;

}  // namespace

int ItemTree::set_up(int payload_size, bool tree_mode) {
  // Clearing first means that a refused size leaves an empty tree that is not set up, and that a
  // repeated call drops the old elements without any Removed callback.
  reset();
  const int head = tree_mode ? static_cast<int>(sizeof(ITEMTREE_HEADER)) : static_cast<int>(sizeof(BLIST_LINKS));
  if (payload_size < 0 || head + payload_size > BARR_BLOCK_SIZE) return 0;
  tree_ = tree_mode;
  payload_size_ = payload_size;
  barr_init(&array_, head + payload_size);
  set_up_ = true;
  return 1;
}

void ItemTree::reset() {
  barr_free(&array_);
  array_ = BARR{};
  root_ = ITEMTREE_HEADER{};
  free_ = BLIST_HEAD{};
  payload_size_ = 0;
  tree_ = false;
  set_up_ = false;
}

ITEMTREE_HEADER* ItemTree::header(std::int32_t index) {
  if (!set_up_ || index < 0) return nullptr;
  if (index == 0) return &root_;
  auto* h = static_cast<ITEMTREE_HEADER*>(barr_at(&array_, index - 1));
  // The tree_ test has to come before the parent test: a flat element stores no parent, so the
  // read would land past its links.
  if (h && tree_ && h->parent == kFreedParent) return nullptr;
  return h;
}

BLIST_HEAD* ItemTree::list_of(std::int32_t parent_index) {
  if (parent_index != 0 && !tree_) return nullptr;  // a flat list has only top-level elements
  ITEMTREE_HEADER* h = header(parent_index);
  return h ? &h->children : nullptr;
}

void* ItemTree::add(std::int32_t before, std::int32_t* out, const void* source, int size, std::int32_t parent) {
  BLIST_HEAD* list = list_of(parent);
  if (!list || size < 0 || size > payload_size_) return nullptr;
  if (before != 0) {
    ITEMTREE_HEADER* b = header(before);
    // An anchor under another parent is refused, since linking before it would mix two sibling
    // lists. Flat mode has a single list and needs no such test.
    if (!b || (tree_ && b->parent != parent)) return nullptr;
  }
  std::int32_t index = 0;
  if (!blist_insert(&array_, &free_, list, nullptr, before, &index)) return nullptr;
  auto* h = static_cast<ITEMTREE_HEADER*>(barr_at(&array_, index - 1));
  if (tree_) {
    // Writing the parent also replaces the freed mark of a reused slot, which makes header accept
    // the index again.
    h->children = BLIST_HEAD{};
    h->parent = parent;
  }
  void* p = payload_of(h);
  if (source) std::memcpy(p, source, static_cast<std::size_t>(size == 0 ? payload_size_ : size));
  if (out) *out = index;
  return p;
}

void* ItemTree::payload(std::int32_t index) {
  if (index == 0) return nullptr;
  ITEMTREE_HEADER* h = header(index);
  return h ? payload_of(h) : nullptr;
}

void* ItemTree::payload_out(std::int32_t index, std::int32_t* out) {
  // The index is stored even when no payload is returned, so a walk that runs off the end leaves 0
  // in *out.
  if (out) *out = index;
  return index ? payload(index) : nullptr;
}

void* ItemTree::first_child(std::int32_t parent_index, std::int32_t* out) {
  BLIST_HEAD* list = list_of(parent_index);
  return payload_out(list ? list->first : 0, out);
}

void* ItemTree::next(std::int32_t index, std::int32_t* out) {
  ITEMTREE_HEADER* h = index ? header(index) : nullptr;
  return payload_out(h ? h->links.next : 0, out);
}

void* ItemTree::previous(std::int32_t index, std::int32_t* out) {
  ITEMTREE_HEADER* h = index ? header(index) : nullptr;
  return payload_out(h ? h->links.prev : 0, out);
}

void* ItemTree::parent(std::int32_t index, std::int32_t* out) {
  ITEMTREE_HEADER* h = index && tree_ ? header(index) : nullptr;
  return payload_out(h ? h->parent : 0, out);
}

std::int32_t ItemTree::child_count(std::int32_t index) {
  BLIST_HEAD* list = list_of(index);
  return list ? list->count : 0;
}

std::int32_t ItemTree::search(Match match, void* arg, bool recurse, std::int32_t parent_index) {
  BLIST_HEAD* list = list_of(parent_index);
  if (!list) return 0;
  for (std::int32_t i = list->first; i != 0;) {
    ITEMTREE_HEADER* h = header(i);
    if (!h) return 0;
    // The next link is read only after the callback and the recursion, so a callback must not
    // remove the element it is given.
    if (match(i, payload_of(h), arg) == 0) return i;
    if (recurse && tree_) {
      if (const std::int32_t found = search(match, arg, true, i)) return found;
    }
    i = h->links.next;
  }
  return 0;
}

std::int32_t ItemTree::find_first(Match match, void* arg, bool recurse, std::int32_t parent_index) {
  return match ? search(match, arg, recurse, parent_index) : 0;
}

std::int32_t ItemTree::find_nested(Match match, NameMatch name_match, void* arg, bool recurse,
                                   std::int32_t parent_index, const char* name) {
  if (!match) return 0;
  if (!name || !name_match) return search(match, arg, recurse, parent_index);
  BLIST_HEAD* list = list_of(parent_index);
  if (!list) return 0;
  for (std::int32_t i = list->first; i != 0;) {
    ITEMTREE_HEADER* h = header(i);
    if (!h) return 0;
    if (name_match(i, payload_of(h), name) == 0) {
      if (match(i, payload_of(h), arg) == 0) return i;
      // The first accepted name settles the search: if two siblings share the name and the match
      // lies under the second, the result is 0. Without recurse only the named child itself is
      // tested.
      return recurse ? search(match, arg, true, i) : 0;
    }
    i = h->links.next;
  }
  return 0;
}

int ItemTree::remove(std::int32_t index, Removed removed, void* arg) {
  ITEMTREE_HEADER* h = index > 0 ? header(index) : nullptr;
  if (!h) return 0;
  if (tree_) {
    // Children first; each removal unlinks the first child, so the list shrinks.
    while (h->children.first != 0)
      if (!remove(h->children.first, removed, arg)) return 0;
  }
  // By now the descendants are gone but this payload is intact. Removing A with children B and C
  // calls back for B, C, then A.
  if (removed) removed(index, payload_of(h), arg);
  BLIST_HEAD* list = list_of(tree_ ? h->parent : 0);
  // Unlinking must come before the append below, because the free list reuses the same links, and
  // the parent must be read before the freed mark overwrites it.
  if (!list || !blist_unlink(&array_, list, index)) return 0;
  if (tree_) {
    h->children = BLIST_HEAD{};
    h->parent = kFreedParent;
  }
  return blist_append(&array_, &free_, index);
}

int recpool_init(RECPOOL* pool, int record_size) {
  std::memset(pool, 0, sizeof *pool);
  // A free record keeps a pointer in its first bytes, hence the lower limit. A refusal leaves the
  // pool zeroed, and its element size of 0 makes recpool_take return null.
  if (record_size < static_cast<int>(sizeof(void*)) || record_size > BARR_BLOCK_SIZE) return 0;
  return barr_init(&pool->array, record_size);
}

void* recpool_take(RECPOOL* pool) {
  if (pool->array.element_size <= 0) return nullptr;
  if (void* record = pool->free_head) {
    // The link to the next free record must be copied out before the record is zeroed.
    std::memcpy(&pool->free_head, record, sizeof(void*));
    std::memset(record, 0, static_cast<std::size_t>(pool->array.element_size));
    return record;
  }
  return barr_push(&pool->array, nullptr);
}

void recpool_give_back(RECPOOL* pool, void* record) {
  if (!record) return;
  // The record given back last is taken first. It must come from this pool and not be free
  // already, as nothing here checks either.
  std::memcpy(record, &pool->free_head, sizeof(void*));
  pool->free_head = record;
}

void recpool_clear(RECPOOL* pool) {
  const std::int16_t size = pool->array.element_size;
  barr_free(&pool->array);
  barr_init(&pool->array, size);
  // The old free list points into the blocks just released, so it has to be dropped with them.
  pool->free_head = nullptr;
}
