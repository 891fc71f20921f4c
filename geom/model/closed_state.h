// The closed-state answers of BReps and PolyLines: the cells of the method
// table's closure row for these two types. The core rows carry them, so that
// every table built (the program's, a test's or a bench's) answers; types
// without a cell answer -1 with the flag clear (omod_object_closure).
#pragma once

#include <cstdint>

struct ENT_HEADER;

// The body state (0 closed, 1 open, 2 neither); the flag set unless it is 2.
int obj_closed_state_brep(ENT_HEADER* object, std::int32_t* flag);
// 1 with the flag set for a closed PolyLine, else 2 with the flag clear.
int obj_closed_state_polyline(ENT_HEADER* object, std::int32_t* flag);
// Registers a provider of the same two cells (the core rows already carry
// them); 1, or 0 when the provider list is full.
int omod_closed_state_install();
