/*
 * Fills the bit sets for object types and class list positions, where special indices clear or
 * fill a set instead of adding one bit.
 */
#include "input/select/typeset.h"

#include <algorithm>
#include <cstring>

#include "scene/attr/sys_attrs.h"

void bitset_add(OMOD_TYPESET* set, int t) {
  if (t == omod_table.none) {
    std::memset(set, 0, sizeof *set);
    return;
  }
  if (t == omod_table.all) {
    // Merges eight 32-bit words, so bits already set stay.
    for (int i = 0; i < 8; ++i) set->w[i] |= omod_table.all_types.w[i];
    return;
  }
  typeset_add(set, t);
}

int bitset_test(const OMOD_TYPESET* set, int t) { return typeset_test(set, t); }

void bitset_add_list(OMOD_TYPESET* set, int n, const int* types) {
  // Order counts: with ordinary types 5 and 7, {5, none, 7} leaves only 7.
  for (int i = 0; i < n; ++i) bitset_add(set, types[i]);
}

void bitset_add_list(OMOD_TYPESET* set, std::initializer_list<int> types) {
  for (int t : types) bitset_add(set, t);
}

void classset_fill_all(OMOD_TYPESET* set) {
  const int n = std::min<int>(sys_attrs_state.obj_kinds.count, OMOD_MAX_TYPES);
  for (int i = 0; i < n; ++i) typeset_add(set, i);
}

void classset_add(OMOD_TYPESET* set, int index) {
  // The markers count only when the table has entries; with an empty table every index is ignored.
  if (sys_attrs_state.obj_kinds.count > 0 && index == sys_attrs_state.obj_kinds.markers[1]) {
    std::memset(set, 0, sizeof *set);
    return;
  }
  if (sys_attrs_state.obj_kinds.count > 0 && index == sys_attrs_state.obj_kinds.markers[0]) {
    classset_fill_all(set);
    return;
  }
  if (index >= 0 && index < sys_attrs_state.obj_kinds.count) typeset_add(set, index);
}
