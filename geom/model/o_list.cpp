/*
 * Links, unlinks, frees and checks records through the link pair each one carries per slot,
 * allocating nothing itself. The plain operations take their slot from
 * list_state.lst_current_slot, shared state that in_slot sets for one call and then puts back to
 * 0; the freeing functions work on slot 0 whatever it holds. In checking mode an insertion or
 * removal first walks the whole list with lst_check, so its cost grows with the length of the
 * list.
 */
#include "geom/model/o_list.h"

#include "core/alloc/alloc.h"
#include "geom/model/o_entity.h"

LIST_STATE list_state{};

namespace {

ENT_LINKS& L(ENT_HEADER* e, int s) { return e->links[s]; }
const ENT_LINKS& L(const ENT_HEADER* e, int s) { return e->links[s]; }

// While the allocator tracks its blocks, a listed element must be one of them.
void check_block(const ENT_HEADER* e) {
  if (list_state.list_checking && mem_state.mem_debug_level >= 2 && mem_track_used() > 0 && mem_track_slot_of(e) < 0)
    sys_fatal_error(201, e);
}

// Runs the plain operation in the given slot and puts slot 0 back.
template <typename F>
void in_slot(int slot, F f) {
  // f may run several plain operations, as lst_insert_before does when it hands over to
  // lst_append, and each finds the slot still set. A nested in_slot would put 0 back too early for
  // the rest of f.
  list_state.lst_current_slot = slot;
  f();
  list_state.lst_current_slot = 0;
}

}  // namespace

void lst_init(ENT_LIST* head) { *head = ENT_LIST{}; }

void lst_next(const ENT_HEADER* e, ENT_HEADER** out) { *out = L(e, list_state.lst_current_slot).next; }
void lst_prev(const ENT_HEADER* e, ENT_HEADER** out) { *out = L(e, list_state.lst_current_slot).prev; }
void lst_next_in_slot(int slot, const ENT_HEADER* e, ENT_HEADER** out) { *out = L(e, slot).next; }
void lst_prev_in_slot(int slot, const ENT_HEADER* e, ENT_HEADER** out) { *out = L(e, slot).prev; }

std::int32_t lst_count_in_slot(int slot, const ENT_LIST* head) {
  std::int32_t n = 0;
  for (const ENT_HEADER* r = head->first; r; r = L(r, slot).next) ++n;
  return n;
}
std::int32_t lst_count(const ENT_LIST* head) { return lst_count_in_slot(list_state.lst_current_slot, head); }

void lst_prepend(ENT_LIST* head, ENT_HEADER* e) {
  if (list_state.list_checking) lst_check_insert(nullptr, head, e);
  const int s = list_state.lst_current_slot;
  L(e, s).next = head->first;
  L(e, s).prev = nullptr;
  // In an empty list e becomes the last element as well; otherwise the old first element gets its
  // back link.
  if (head->first)
    L(head->first, s).prev = e;
  else
    head->last = e;
  ++head->count;
  head->first = e;
}

void lst_append(ENT_LIST* head, ENT_HEADER* e) {
  if (list_state.list_checking) {
    lst_check_insert(nullptr, head, e);
    // The walk in lst_check_insert tests the blocks of the present members only, so the new
    // element is tested here.
    check_block(e);
  }
  lst_append_links(list_state.lst_current_slot, head, e);
}

void lst_insert_before(ENT_LIST* head, ENT_HEADER* position, ENT_HEADER* e) {
  if (list_state.list_checking) lst_check_insert(position, head, e);
  // Both ends go to the functions that maintain first and last; the code below handles an inner
  // position and changes neither.
  if (!position) return lst_append(head, e);
  if (position == head->first) return lst_prepend(head, e);
  const int s = list_state.lst_current_slot;
  ENT_HEADER* p = L(position, s).prev;
  L(position, s).prev = e;
  L(e, s).next = position;
  L(e, s).prev = p;
  if (p) L(p, s).next = e;
  ++head->count;
}

void lst_remove(ENT_LIST* head, ENT_HEADER* e) {
  if (list_state.list_checking) lst_check_member(e, head);
  lst_remove_links(list_state.lst_current_slot, head, e);
}

void lst_append_in_slot_checked(int slot, ENT_LIST* head, ENT_HEADER* e) {
  in_slot(slot, [&] { lst_append(head, e); });
}
void lst_prepend_in_slot(int slot, ENT_LIST* head, ENT_HEADER* e) {
  in_slot(slot, [&] { lst_prepend(head, e); });
}
void lst_insert_before_in_slot(int slot, ENT_LIST* head, ENT_HEADER* position, ENT_HEADER* e) {
  in_slot(slot, [&] { lst_insert_before(head, position, e); });
}
void lst_remove_in_slot_checked(int slot, ENT_LIST* head, ENT_HEADER* e) {
  in_slot(slot, [&] { lst_remove(head, e); });
}

// Only the links of slot 0 are repaired, so a freed record must not still be linked in a list of
// another slot.
std::int32_t lst_free_between(ENT_LIST* head, ENT_HEADER* a, ENT_HEADER* b) {
  if (a == b || L(a, 0).next == b) return 0;
  std::int32_t n = 0;
  for (ENT_HEADER* r = L(a, 0).next; r && r != b;) {
    // Read before VFree, since the links lie inside the record being freed.
    ENT_HEADER* next = L(r, 0).next;
    VFree(r);
    --head->count;
    ++n;
    r = next;
  }
  // From a, x, y, b with count 4, x and y are freed, a and b are joined, the count falls to 2 and
  // the answer is 2.
  L(a, 0).next = b;
  if (b) L(b, 0).prev = a;
  return n;
}

void lst_free_from(ENT_LIST* head, ENT_HEADER* e) {
  if (!e) return;
  ENT_HEADER* p = L(e, 0).prev;
  if (p)
    L(p, 0).next = nullptr;
  else
    head->first = nullptr;
  // The list is cut before anything is freed. With a, b, c and e = b, a becomes the last element
  // and the count goes from 3 to 1; with e first, p is null and the list ends empty.
  head->last = p;
  while (e) {
    ENT_HEADER* next = L(e, 0).next;
    VFree(e);
    --head->count;
    e = next;
  }
}

void lst_free_after(ENT_LIST* head, ENT_HEADER* e) {
  if (e && L(e, 0).next) lst_free_from(head, L(e, 0).next);
}

void lst_free_all(ENT_LIST* head) { lst_free_from(head, head->first); }

int lst_check_in_slot(int slot, const ENT_LIST* head, const ENT_HEADER* e) {
  std::int32_t i = 0;
  const ENT_HEADER* q = nullptr;
  int found = 0;
  for (const ENT_HEADER* r = head->first; r; r = L(r, slot).next) {
    check_block(r);
    // Ends a walk whose links form a ring: with count 3, the fourth step is fatal.
    if (++i > head->count) sys_fatal_error(203, r);
    if (r == e) {
      if (found) sys_fatal_error(202, r);
      found = 1;
    }
    // q is the element before r, so the first element must have a null back link.
    if (L(r, slot).prev != q) sys_fatal_error(202, r);
    q = r;
  }
  if (i != head->count) sys_fatal_error(203, head);
  if (head->last != q) sys_fatal_error(202, head);
  return found;
}
int lst_check(const ENT_LIST* head, const ENT_HEADER* e) {
  return lst_check_in_slot(list_state.lst_current_slot, head, e);
}

void lst_check_insert(const ENT_HEADER* position, const ENT_LIST* head, const ENT_HEADER* e) {
  if (!list_state.list_checking) return;
  // A null position means append, so there is no membership to test.
  if (position && !lst_check(head, position)) sys_fatal_error(204, position);
  if (lst_check(head, e)) sys_fatal_error(205, e);
}

void lst_check_member(const ENT_HEADER* e, const ENT_LIST* head) {
  if (list_state.list_checking && !lst_check(head, e)) sys_fatal_error(204, e);
}

int lst_contains_in_slot(int slot, const ENT_LIST* head, const ENT_HEADER* e) {
  for (const ENT_HEADER* r = head->first; r; r = L(r, slot).next)
    if (r == e) return 1;
  return 0;
}
