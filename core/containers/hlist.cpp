/*
 * Every list operation first turns an item into its node for that list: it follows the chain from
 * the item's link word and compares header pointers, so a lookup takes up to one hop per list the
 * item is in. Insertion creates the node and, the first time, the header; removal joins the
 * neighbours and then drops the node, while the header lives on until hlist_free. The node and
 * header tables are shared by all lists and set up on first use. A header also caches one position
 * with its item, which insertion and removal must keep in step with the links.
 */
#include "core/containers/hlist.h"

#include <cstring>

#include "core/containers/rtab.h"
#include "core/msg/kerr.h"

namespace {

constexpr std::int32_t kListError = 7;
constexpr int kChunk = 4096;

RTAB g_nodes{};
RTAB g_headers{};

RTAB* table(RTAB* t, int size) {
  if (!t->stride) rtab_init(t, size, 0, kChunk);
  return t;
}

// The four bytes just before the item hold the handle of its first node; 0 means it is in no list.
std::uint32_t& link_word(void* item) { return *reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(item) - 4); }

HLIST_NODE* node_at(std::uint32_t handle) {
  // A handle is the table index plus one, which keeps 0 free as the end mark: handle 1 is record
  // 0.
  return handle ? static_cast<HLIST_NODE*>(rtab_at(table(&g_nodes, sizeof(HLIST_NODE)), handle - 1)) : nullptr;
}

// The node of item in the list with header h, or null.
HLIST_NODE* find_node(HLIST_HEAD* h, void* item) {
  for (HLIST_NODE* n = node_at(link_word(item)); n; n = node_at(n->next_node))
    if (n->header == h) return n;
  return nullptr;
}

void raise() { err_check_raise(kListError, 0); }

}  // namespace

HLIST_HEAD* hlist_header(HLIST* list, std::uint8_t create) {
  if (*list) return *list;
  if (!create) {
    raise();
    return nullptr;
  }
  *list = static_cast<HLIST_HEAD*>(rtab_insert_ptr(table(&g_headers, sizeof(HLIST_HEAD)), nullptr));
  return *list;
}

HLIST_NODE* hlist_node(HLIST* list, void* item) {
  HLIST_NODE* n = *list ? find_node(*list, item) : nullptr;
  if (!n) raise();
  return n;
}

HLIST_NODE* hlist_node_get_or_add(HLIST* list, void* item) {
  HLIST_HEAD* h = hlist_header(list, 1);
  if (HLIST_NODE* n = find_node(h, item)) return n;
  const std::int32_t handle = rtab_insert(table(&g_nodes, sizeof(HLIST_NODE)), nullptr);
  HLIST_NODE* n = node_at(handle);
  // next_node is left as the table hands it out; the chain needs it to be 0 here.
  n->header = h;
  // Appended to the end of the item's node chain.
  std::uint32_t* slot = &link_word(item);
  while (*slot) slot = &node_at(*slot)->next_node;
  *slot = static_cast<std::uint32_t>(handle);
  return n;
}

void hlist_node_drop(HLIST* list, void* item) {
  HLIST_HEAD* h = *list;
  // slot is the link that leads to the node, either the item's link word or another node's
  // next_node, so unchaining the first node needs no special case.
  for (std::uint32_t* slot = &link_word(item); *slot; slot = &node_at(*slot)->next_node) {
    HLIST_NODE* n = node_at(*slot);
    if (n->header != h) continue;
    const std::uint32_t handle = *slot;
    *slot = n->next_node;
    rtab_release_index(&g_nodes, static_cast<std::int32_t>(handle) - 1);
    return;
  }
  raise();
}

void hlist_append(HLIST* list, void* item) { hlist_insert_before(list, nullptr, item); }

void hlist_insert_before(HLIST* list, void* position, void* item) {
  HLIST_NODE* n = hlist_node_get_or_add(list, item);
  HLIST_HEAD* h = *list;
  void* prev = position ? hlist_node(list, position)->prev_item : h->last;
  // A cursor on prev lies before the gap and is left alone. In A, B, C with the cursor on B at 2,
  // inserting before B or before A makes it 3. In other places the cursor is dropped, since its
  // side of the gap is not known without a walk.
  if (h->cursor_position) {
    // The cursor keeps its item: it moves up when the item lands before it.
    if (h->cursor_item != prev) {
      if (h->cursor_item == position || (position && h->cursor_item == hlist_node(list, position)->next_item))
        ++h->cursor_position;
      else
        h->cursor_position = 0, h->cursor_item = nullptr;
    }
  }
  n->prev_item = prev;
  n->next_item = position;
  if (prev)
    hlist_node(list, prev)->next_item = item;
  else
    h->first = item;
  if (position)
    hlist_node(list, position)->prev_item = item;
  else
    h->last = item;
  ++h->count;
}

void hlist_remove(HLIST* list, void* item) {
  HLIST_NODE* n = hlist_node(list, item);
  HLIST_HEAD* h = *list;
  void* prev = n->prev_item;
  void* next = n->next_item;
  // A cursor on the removed item passes to next, which inherits the position; a cursor on next
  // goes down by one.
  if (h->cursor_position && h->cursor_item != prev) {
    if (h->cursor_item == item)
      h->cursor_item = next;
    else if (h->cursor_item == next)
      --h->cursor_position;
    else
      h->cursor_position = 0, h->cursor_item = nullptr;
    // The removed item was the last, so nothing took over its position.
    if (!h->cursor_item) h->cursor_position = 0;
  }
  if (prev)
    hlist_node(list, prev)->next_item = next;
  else
    h->first = next;
  if (next)
    hlist_node(list, next)->prev_item = prev;
  else
    h->last = prev;
  --h->count;
  hlist_node_drop(list, item);
}

void* hlist_first(const HLIST* list) { return *list ? (*list)->first : nullptr; }
void* hlist_last(const HLIST* list) { return *list ? (*list)->last : nullptr; }
void* hlist_next(HLIST* list, void* item) { return hlist_node(list, item)->next_item; }
void* hlist_prev(HLIST* list, void* item) { return hlist_node(list, item)->prev_item; }
std::int32_t hlist_count(const HLIST* list) { return *list ? (*list)->count : 0; }

void* hlist_item_at(HLIST* list, std::int32_t position) {
  HLIST_HEAD* h = *list;
  if (!h || position < 0 || position >= h->count) {
    raise();
    return nullptr;
  }
  const std::int32_t target = position + 1;
  std::int32_t at;
  void* item;
  const std::int32_t from_cursor =
      h->cursor_position ? (target > h->cursor_position ? target - h->cursor_position : h->cursor_position - target)
                         : h->count;
  // The walk starts from the nearest of first, last and cursor. With 10 items and the cursor at 6,
  // position 6 is target 7: one step from the cursor beats six from the first and three from the
  // last.
  if (h->cursor_position && from_cursor <= target - 1 && from_cursor <= h->count - target) {
    at = h->cursor_position;
    item = h->cursor_item;
  } else if (target < h->count - target) {
    at = 1;
    item = h->first;
  } else {
    at = h->count;
    item = h->last;
  }
  for (; at < target; ++at) item = hlist_node(list, item)->next_item;
  for (; at > target; --at) item = hlist_node(list, item)->prev_item;
  h->cursor_position = target;
  h->cursor_item = item;
  return item;
}

void hlist_free(HLIST* list) {
  if (!*list) return;
  for (void* item = (*list)->first; item;) {
    // The link lives in the node about to be dropped, so it is read first. The items themselves
    // are not freed.
    void* next = hlist_node(list, item)->next_item;
    hlist_node_drop(list, item);
    item = next;
  }
  rtab_release_ptr(&g_headers, *list);
  *list = nullptr;
}

void hlist_remove_from_all(void* item) {
  while (std::uint32_t handle = link_word(item)) {
    // hlist_remove drops the node at the front of the chain, so the link word moves on until it is
    // 0. Lists emptied this way keep their headers.
    HLIST list = node_at(handle)->header;
    hlist_remove(&list, item);
  }
}

void hlist_tables_free() {
  rtab_free(&g_nodes);
  rtab_free(&g_headers);
}
