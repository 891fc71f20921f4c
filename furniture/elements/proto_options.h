// Two switches of the prototypes that the options dialog sets.
#pragma once

#include <cstdint>

// After a prototype of the library is inserted, its objects are walked once
// more and updated inside the undo step (0 at start).
extern std::int32_t proto_update_after_insert;
// A prototype's parameter list written with the parameters equal to their
// defaults too (0 at start: those are left out).
extern std::int32_t proto_write_all_params;
