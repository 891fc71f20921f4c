// View layouts and the view history.
//
// Ten layouts arrange one to four views; for each layout the last state of
// each of its views is kept, so switching back restores them, and each of the
// four views keeps a stack of its 15 earlier states for "back to the previous
// view". A state is a view's camera (VIEW_DEF, whose 0x40 bit marks a
// window-only entry) and its world window as four floats; a first corner of
// VIEW_HIST_EMPTY marks an empty record.
#pragma once

#include <cstdint>

#include "render/views/view_hist_block.h"

// Allocates the block on first use (1, or 0 without memory); with clear it is zeroed.
int view_hist_init(int clear);
void view_hist_free();
void view_layout_reset(int layout);
void view_layout_save_all();
void view_hist_save(int view);
// Pushes the view's state; without no_mark the entry is marked window-only.
void view_hist_push(int view, int no_mark);
// The top state into *out; *camera_changed 1 when unmarked, 0 for a
// window-only entry (its mark cleared). 0 when the stack is empty.
int view_hist_pop(int view, VIEW_HIST_REC* out, int* camera_changed);
