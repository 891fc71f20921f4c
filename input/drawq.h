// Preview command streams: ten slots, each a short program that records the
// values a rubber-band figure is drawn from (data commands: a copy of a
// variable's bytes) and the routines that draw it and report its extents
// (draw commands). Replaying a slot writes the recorded bytes back into the
// variables before each draw routine runs, so a figure survives any redraw
// and slots replay one after another correctly. The figures live in the
// preview layer of the screen maps (242 where nothing is drawn).
//
// Stream format, native byte order: opcode 0 end; 1 data: i32 length, the
// variable's address, then length bytes (none when the length or the address
// is 0); 2 draw: the draw routine, the extents routine. A recorded stream
// always ends with 0. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"

// Draws the figure in the views of a selector (-1 each visible view, 0..3
// one view); 0 failed or interrupted.
using DRAWQ_DRAW_FN = int (*)(int selector);
// Widens the corners (view coordinates, single precision) by the figure's extents in a view.
using DRAWQ_EXTENTS_FN = void (*)(int view, float low[2], float high[2]);

constexpr int DRAWQ_SLOTS = 10;
constexpr int DRAWQ_LABEL_SIZE = 512;
constexpr int DRAWQ_POINT_BUFFER_SIZE = 3200;

struct DRAWQ_SLOT {
  std::int32_t in_use;
  std::int32_t empty;
  std::int32_t shown;
  BSTREAM stream;
};

struct DRAWQ_STATE {
  DRAWQ_SLOT* slots = nullptr;  // DRAWQ_SLOTS of them once initialised
  int shown_count = 0;
  int shutting_down = 0;
  int standard[2] = {0, 0};  // the two slots allocated at start-up
  char* label = nullptr;     // DRAWQ_LABEL_SIZE bytes
  std::uint8_t* points = nullptr;  // DRAWQ_POINT_BUFFER_SIZE bytes
};
const DRAWQ_STATE& drawq_state_value();

// Makes the table and buffers, allocates the two standard slots and lets
// redraws and view extents replay the slots (their preview-layer seams).
void drawq_init();
// Frees everything without redrawing.
void drawq_shutdown();

// 1..10, or 0 when all are in use.
int drawq_slot_alloc();
// Null for a number outside 1..10 or a free slot.
DRAWQ_SLOT* drawq_slot_get(int slot);
// 0 (nothing recorded) for a missing slot.
int drawq_put_data(int slot, const void* address, std::int32_t length);
// Records the draw command; with a draw routine the figure is drawn once at
// once into the preview layer (selector -1, inside a draw batch) and the slot
// is shown. The batch's closing result; 0 for a missing slot.
int drawq_put_draw(int slot, DRAWQ_DRAW_FN draw, DRAWQ_EXTENTS_FN extents);
// Empties the slot; a shown slot is taken off the screen: the preview layer
// is cleared, the other slots are drawn into it again and the views refreshed.
void drawq_clear(int slot);
void drawq_free(int slot);

// The last draw routine's result (1 when none ran or the slot is missing or empty).
int drawq_replay_draw(int slot, int selector, int stop_on_failure);
void drawq_replay_extents(int slot, int view, float low[2], float high[2]);
// Every slot in use into the preview layer (the drawing target), without stopping.
void drawq_redraw_all(int selector);
// Every slot, stopping at the first failing replay (0), else 1.
int drawq_redraw_all_checked(int selector);
void drawq_extents_all(int view, float low[2], float high[2]);

// The preview layer as the drawing target: drawing goes into the screen map
// and the preview map; reset puts back what was there.
void drawq_target_preview();
void drawq_target_reset();
// The whole preview layer set to 242 (nothing drawn).
void drawq_preview_clear();
