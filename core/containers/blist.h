// Lists of block-array elements: doubly linked by 1-based element index (0 is
// "none"), each element beginning with its two links. Elements never move, so
// an index or a pointer to an element stays valid until the element is reused.
// A ring is a list whose head has first equal to last and a count above 1, its
// links circular; unlinking and opening understand rings, the rest works on
// linear lists. Every operation answers 1, or 0 when an element it needs
// cannot be reached (an index outside the array), before it changes anything.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct BLIST_HEAD {
  std::int32_t first;
  std::int32_t last;
  std::int32_t count;
};

struct BLIST_LINKS {
  std::int32_t next;
  std::int32_t prev;
};

// The links of element index; null for 0 or an index outside the array.
BLIST_LINKS* blist_links(const BARR* a, std::int32_t index);

int blist_append(BARR* a, BLIST_HEAD* head, std::int32_t index);
// Before `before`; 0 appends.
int blist_insert_before(BARR* a, BLIST_HEAD* head, std::int32_t before, std::int32_t index);
// A new element from the free list (unlinked from it, then overwritten with the
// record or zeros) or, when that is empty, appended to the array; linked before
// `before` (0: at the end); its index in *out.
int blist_insert(BARR* a, BLIST_HEAD* free_list, BLIST_HEAD* head, const void* record, std::int32_t before,
                 std::int32_t* out);
// The element's own links are cleared. An element whose prev is 0 but which is
// not the list's first is left alone (1, nothing changed), so unlinking twice
// does no harm. Unlinking one of a ring of two leaves the other linear.
int blist_unlink(BARR* a, BLIST_HEAD* head, std::int32_t index);
int blist_next(const BARR* a, std::int32_t index, std::int32_t* out);
int blist_prev(const BARR* a, std::int32_t index, std::int32_t* out);

// Building a chain: new becomes current's successor and then current.
struct BLIST_CHAIN {
  std::int32_t added;
  std::int32_t current;
};
int blist_chain(BARR* a, BLIST_CHAIN* chain);

// n steps from first; n equal to the count gives 0; fails for a negative n or
// a list that ends early.
int blist_nth(const BLIST_HEAD* head, const BARR* a, std::int32_t n, std::int32_t* out);
// Opens a ring at start (0: its first; -k: the element after k); a linear list is left as it is.
int blist_open_ring(BARR* a, BLIST_HEAD* head, std::int32_t start);
// Moves the elements of other into head before `before` (0: at the end),
// opening other first when it is a ring. Other's head is left as it was.
int blist_splice(BARR* a, BLIST_HEAD* head, std::int32_t before, BLIST_HEAD* other);
