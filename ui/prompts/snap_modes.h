// The point prompt's side of the object-snap seams: selecting and running a
// snap mode, with the empty form (no modes registered) built here.
#pragma once

#include <cstdint>

// Makes the mode current: the prompt text cut at `length` with the mode's
// name appended, converters and cursor installed, the request's prompt set.
// The mode's index (0 no snap, 1 automatic).
int snap_mode_select(std::int32_t id, char* prompt, int length);
// The current mode's second stage; the plain modes run fallback (or the
// request with flags 0x40800).
int snap_mode_run(int index, int (*fallback)());
