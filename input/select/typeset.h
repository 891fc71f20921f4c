// Type sets of the selection request: 256 bits, one per object type index of
// the registry (OMOD_TYPESET). Two indices of the registry are special:
// adding omod_table.none clears the set, adding omod_table.all copies the
// registered types into it (never more bits than the registry has).
#pragma once

#include <initializer_list>

#include "geom/model/o_model.h"

void bitset_add(OMOD_TYPESET* set, int t);
// Nonzero when the bit of t is set; 0 for an index outside 0..255.
int bitset_test(const OMOD_TYPESET* set, int t);
// Adds the n indices in order, so that {none, all} gives exactly the registered types.
void bitset_add_list(OMOD_TYPESET* set, int n, const int* types);
void bitset_add_list(OMOD_TYPESET* set, std::initializer_list<int> types);

// A set of positions of the class list (the object-kind table, obj_kinds):
// every position of the table (at most 256), whatever the type registry holds.
void classset_fill_all(OMOD_TYPESET* set);
// The class list's own special indices do what all and none do for types:
// obj_kinds.markers[0] fills the set with every position, markers[1] clears it.
void classset_add(OMOD_TYPESET* set, int index);
