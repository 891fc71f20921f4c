// The last ten user frames the UCS was set to, newest last, so that the
// command can step back through them; and the one way the current UCS pair
// is set (both halves, the frame and its inverse).
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

constexpr int UCS_HISTORY_MAX = 10;

// The frames held (0..10).
std::int32_t ucs_history_count();
// The current UCS (frame to world) onto the ring; the oldest goes when ten are held.
void ucs_history_push();
// The newest frame taken off the ring and made current, with an undo note of
// kind 15 in the open step; *changed 1. Nothing (and *changed untouched) when
// the ring is empty.
void ucs_history_pop(int* changed);
void ucs_history_clear();

// The current UCS (frame to world) and its inverse; 0 for a frame that
// cannot be inverted (the pair stays).
int ucs_set_current(const MAT4* to_world);
