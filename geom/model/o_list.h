// Intrusive object lists. Every listed record begins with three link pairs
// (next, prev: ENT_LINKS of o_entity.h), one per link slot, so that one
// object can sit in three lists at once: slot 0 for the scene list and member
// lists, slot 1 for the selection and other lists of objects that stay in the
// scene, slot 2 for the rest. A list lives in one slot only.
//
// The operations trust their callers. In checking mode (list_checking, set at
// start-up from the debug mode) corruption ends the program through the fatal
// path: 202 a back link that does not match or an element met twice, 203 a
// count that does not match, 204 a position or element that is not a member,
// 205 an element inserted twice, 201 an element that is not a live block of
// the allocator (only while the allocator tracks its blocks).
#pragma once

#include <cstdint>

#include "geom/model/o_entity.h"

// The head of an object list. (The byte stream's chunk list has the same
// shape under the core's name LST_HEAD.)
struct ENT_LIST {
  ENT_HEADER* first;
  ENT_HEADER* last;
  std::int32_t count;
};

struct LIST_STATE {
  int lst_current_slot = 0;  // the slot of the operations that take none: 0 except inside an *_in_slot call
  int list_checking = 0;
};
extern LIST_STATE list_state;

void lst_init(ENT_LIST* head);
void lst_next(const ENT_HEADER* e, ENT_HEADER** out);
void lst_prev(const ENT_HEADER* e, ENT_HEADER** out);
void lst_next_in_slot(int slot, const ENT_HEADER* e, ENT_HEADER** out);
void lst_prev_in_slot(int slot, const ENT_HEADER* e, ENT_HEADER** out);
std::int32_t lst_count(const ENT_LIST* head);
std::int32_t lst_count_in_slot(int slot, const ENT_LIST* head);
void lst_prepend(ENT_LIST* head, ENT_HEADER* e);
void lst_append(ENT_LIST* head, ENT_HEADER* e);
// A null position appends; the first element as position prepends.
void lst_insert_before(ENT_LIST* head, ENT_HEADER* position, ENT_HEADER* e);
// Unlinks without freeing; the element's own links keep their values. An
// element with null links in the slot that is not first changes nothing.
void lst_remove(ENT_LIST* head, ENT_HEADER* e);
void lst_prepend_in_slot(int slot, ENT_LIST* head, ENT_HEADER* e);
void lst_insert_before_in_slot(int slot, ENT_LIST* head, ENT_HEADER* position, ENT_HEADER* e);

// The link changes of lst_append and lst_remove in a slot, without the checks.
inline void lst_append_links(int slot, ENT_LIST* head, ENT_HEADER* e) {
  if (head->last)
    head->last->links[slot].next = e;
  else
    head->first = e;
  e->links[slot].prev = head->last;
  e->links[slot].next = nullptr;
  head->last = e;
  ++head->count;
}
inline void lst_remove_links(int slot, ENT_LIST* head, ENT_HEADER* e) {
  ENT_HEADER* n = e->links[slot].next;
  ENT_HEADER* p = e->links[slot].prev;
  if (n) n->links[slot].prev = p;
  if (p)
    p->links[slot].next = n;
  else if (e == head->first)
    head->first = n;
  else
    return;
  if (!n) head->last = p;
  --head->count;
}

// lst_append and lst_remove in the slot. Inline, as the scene's operations
// use them per object: unchecked the slot goes straight to the link
// changes, checked through lst_current_slot (the *_checked forms).
void lst_append_in_slot_checked(int slot, ENT_LIST* head, ENT_HEADER* e);
void lst_remove_in_slot_checked(int slot, ENT_LIST* head, ENT_HEADER* e);
inline void lst_append_in_slot(int slot, ENT_LIST* head, ENT_HEADER* e) {
  if (list_state.list_checking)
    lst_append_in_slot_checked(slot, head, e);
  else
    lst_append_links(slot, head, e);
}
inline void lst_remove_in_slot(int slot, ENT_LIST* head, ENT_HEADER* e) {
  if (list_state.list_checking)
    lst_remove_in_slot_checked(slot, head, e);
  else
    lst_remove_links(slot, head, e);
}

// Freeing releases records with VFree, walking slot 0; for lists of slot 0.
// The elements strictly between a and b; how many were freed.
std::int32_t lst_free_between(ENT_LIST* head, ENT_HEADER* a, ENT_HEADER* b);
void lst_free_from(ENT_LIST* head, ENT_HEADER* e);
void lst_free_after(ENT_LIST* head, ENT_HEADER* e);
void lst_free_all(ENT_LIST* head);

// Walks the whole list (fatal errors in any mode when it is broken); 1 when e is a member.
int lst_check(const ENT_LIST* head, const ENT_HEADER* e);
int lst_check_in_slot(int slot, const ENT_LIST* head, const ENT_HEADER* e);
// In checking mode only.
void lst_check_insert(const ENT_HEADER* position, const ENT_LIST* head, const ENT_HEADER* e);
void lst_check_member(const ENT_HEADER* e, const ENT_LIST* head);

// Membership without the fatal checks: a walk of the slot from first.
int lst_contains_in_slot(int slot, const ENT_LIST* head, const ENT_HEADER* e);
