// Solid operations on two bodies: union, intersection, difference, the
// section lines of their surfaces, and the touch test. The operands are
// never changed; results are new objects appended to the caller's list.
#pragma once

#include "geom/model/o_model.h"
#include "geom/solid/bool_driver.h"

// a and b "BRep" objects; op 0 union, 1 intersection, 2 difference, 3
// section lines (one Group of Lines), 4 test. 1 done (possibly nothing
// appended), 0 failed (nothing appended), 2 broken off by the user; for
// op 4 the test result (1 apart, 2 touching, 3 penetrating or inside, 0
// undecided: a failure, or a user break, which never gives 2 here).
int brep_boolean(ENT_HEADER* a, ENT_HEADER* b, int op, ENT_LIST* list);
