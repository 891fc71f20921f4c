/*
 * Links elements of a block array into lists by storing 1-based indexes at the start of each
 * element, so several lists, a free list among them, can share one array. The operations turn
 * indexes into addresses through blist_links, look up the neighbours they need, and only then
 * rewrite links and head. Insertion goes through link_before, whether the element is already in
 * the array, taken from the free list or newly appended. A ring is recognised from its head alone,
 * so first, last and count must be kept in step with the links.
 */
#include "core/containers/blist.h"

#include <cstring>

namespace {

// A linear list of one element also has first equal to last; the count tells the two apart.
bool is_ring(const BLIST_HEAD* head) { return head->count > 1 && head->first == head->last; }

// blist_insert_before with the element's links at hand.
int link_before(BARR* a, BLIST_HEAD* head, std::int32_t before, std::int32_t index, BLIST_LINKS* e) {
  if (before == 0) {
    BLIST_LINKS* last = head->last ? blist_links(a, head->last) : nullptr;
    if (head->last && !last) return 0;
    if (last) last->next = index;
    else head->first = index;
    e->prev = head->last;
    e->next = 0;
    head->last = index;
  } else {
    BLIST_LINKS* b = blist_links(a, before);
    if (!b) return 0;
    // Both neighbours are resolved before the first write, so a bad index leaves the list
    // untouched.
    BLIST_LINKS* p = b->prev ? blist_links(a, b->prev) : nullptr;
    if (b->prev && !p) return 0;
    e->prev = b->prev;
    e->next = before;
    if (p) p->next = index;
    else head->first = index;
    b->prev = index;
  }
  ++head->count;
  return 1;
}

}  // namespace

BLIST_LINKS* blist_links(const BARR* a, std::int32_t index) {
  if (index < 1) return nullptr;
  return static_cast<BLIST_LINKS*>(barr_at(a, index - 1));
}

int blist_append(BARR* a, BLIST_HEAD* head, std::int32_t index) { return blist_insert_before(a, head, 0, index); }

int blist_insert_before(BARR* a, BLIST_HEAD* head, std::int32_t before, std::int32_t index) {
  BLIST_LINKS* e = blist_links(a, index);
  return e ? link_before(a, head, before, index, e) : 0;
}

int blist_insert(BARR* a, BLIST_HEAD* free_list, BLIST_HEAD* head, const void* record, std::int32_t before,
                 std::int32_t* out) {
  std::int32_t index = 0;
  void* element = nullptr;
  if (free_list && free_list->count > 0) {
    index = free_list->first;
    element = blist_links(a, index);
    // Unlinking comes before the overwrite: the free list's links lie in the element's first
    // bytes, which the record replaces.
    if (!element || !blist_unlink(a, free_list, index)) return 0;
    if (record) std::memcpy(element, record, static_cast<std::size_t>(a->element_size));
    else std::memset(element, 0, static_cast<std::size_t>(a->element_size));
  } else {
    element = barr_push(a, record);
    // After the push, count is the 1-based index of the new last element.
    index = a->count;
  }
  // Linking follows the copy, so links contained in the record are overwritten with the real ones.
  if (!link_before(a, head, before, index, static_cast<BLIST_LINKS*>(element))) return 0;
  if (out) *out = index;
  return 1;
}

int blist_unlink(BARR* a, BLIST_HEAD* head, std::int32_t index) {
  BLIST_LINKS* e = blist_links(a, index);
  if (!e) return 0;
  // Taken now, because the changes to first and count below would alter the answer.
  const bool ring = is_ring(head);
  const std::int32_t p = e->prev, n = e->next;
  BLIST_LINKS* pl = p ? blist_links(a, p) : nullptr;
  BLIST_LINKS* nl = n ? blist_links(a, n) : nullptr;
  if ((p && !pl) || (n && !nl)) return 0;
  if (!p && head->first != index) return 1;  // not of this list
  // Both ends move to the successor, which keeps the ring's mark. Removing 1 from the ring 1, 2, 3
  // makes first and last 2, with 2 and 3 linked to each other.
  if (ring && head->first == index) head->first = head->last = n;
  if (nl) nl->prev = p;
  if (pl) pl->next = n;
  else head->first = n;
  if (!n) head->last = p;
  --head->count;
  // Cleared, so that unlinking it a second time finds it in no list.
  e->next = e->prev = 0;
  // The survivor of a ring of two is linked to itself by now; clearing its links makes it a linear
  // list of one.
  if (ring && head->count == 1) {
    BLIST_LINKS* rest = blist_links(a, head->first);
    if (rest) rest->next = rest->prev = 0;
  }
  return 1;
}

int blist_next(const BARR* a, std::int32_t index, std::int32_t* out) {
  const BLIST_LINKS* e = blist_links(a, index);
  if (!e) return 0;
  *out = e->next;
  return 1;
}

int blist_prev(const BARR* a, std::int32_t index, std::int32_t* out) {
  const BLIST_LINKS* e = blist_links(a, index);
  if (!e) return 0;
  *out = e->prev;
  return 1;
}

int blist_chain(BARR* a, BLIST_CHAIN* chain) {
  // Chaining the same element again would link it to itself, so it counts as done.
  if (chain->added == chain->current) return 1;
  BLIST_LINKS* added = blist_links(a, chain->added);
  BLIST_LINKS* current = chain->current ? blist_links(a, chain->current) : nullptr;
  if (!added || (chain->current && !current)) return 0;
  added->prev = chain->current;
  if (current) current->next = chain->added;
  chain->current = chain->added;
  return 1;
}

int blist_nth(const BLIST_HEAD* head, const BARR* a, std::int32_t n, std::int32_t* out) {
  if (n < 0) return 0;
  std::int32_t index = head->first;
  for (std::int32_t i = 0; i < n; ++i) {
    // Fails only when a step starts from "none": in a linear list of three, n = 3 succeeds with 0
    // and n = 4 fails.
    if (!index || !blist_next(a, index, &index)) return 0;
  }
  *out = index;
  return 1;
}

int blist_open_ring(BARR* a, BLIST_HEAD* head, std::int32_t start) {
  if (!is_ring(head)) return 1;
  std::int32_t s = start;
  if (start == 0) s = head->first;
  else if (start < 0 && !blist_next(a, -start, &s)) return 0;
  BLIST_LINKS* sl = blist_links(a, s);
  if (!sl) return 0;
  // The start's predecessor becomes the last element. Opening the ring 1, 2, 3 with start -1
  // begins at 2 and gives 2, 3, 1.
  BLIST_LINKS* pl = blist_links(a, sl->prev);
  if (!pl) return 0;
  const std::int32_t p = sl->prev;
  sl->prev = 0;
  pl->next = 0;
  head->last = p;
  head->first = s;
  return 1;
}

int blist_splice(BARR* a, BLIST_HEAD* head, std::int32_t before, BLIST_HEAD* other) {
  if (other->count == 0) return 1;
  // Works on a copy of the head, so opening a ring here changes the elements' links but not
  // other's own head.
  BLIST_HEAD moved = *other;
  if (is_ring(&moved) && !blist_open_ring(a, &moved, 0)) return 0;
  BLIST_LINKS* of = blist_links(a, moved.first);
  BLIST_LINKS* ol = blist_links(a, moved.last);
  if (!of || !ol) return 0;
  if (before) {
    BLIST_LINKS* bl = blist_links(a, before);
    if (!bl) return 0;
    const std::int32_t b = bl->prev;
    BLIST_LINKS* pl = b ? blist_links(a, b) : nullptr;
    if (b && !pl) return 0;
    bl->prev = moved.last;
    ol->next = before;
    if (pl) {
      pl->next = moved.first;
      of->prev = b;
    } else {
      head->first = moved.first;
    }
  } else if (head->count == 0) {
    head->first = moved.first;
    head->last = moved.last;
  } else {
    BLIST_LINKS* tl = blist_links(a, head->last);
    if (!tl) return 0;
    // If the last element has a successor, the moved run goes between the two and head->last
    // stays; otherwise the run's end becomes the new last.
    const std::int32_t n = tl->next;
    BLIST_LINKS* nl = n ? blist_links(a, n) : nullptr;
    if (n && !nl) return 0;
    tl->next = moved.first;
    of->prev = head->last;
    if (nl) {
      nl->prev = moved.last;
      ol->next = n;
    } else {
      head->last = moved.last;
    }
  }
  head->count += moved.count;
  return 1;
}
