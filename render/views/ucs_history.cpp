/*
 * Keeps past UCS frames in a ring where next is the slot a push fills and a pop steps back to, and
 * sets the global pair from a frame and its inverse.
 */
#include "render/views/ucs_history.h"

#include "render/views/ucs_named.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"

namespace {

struct UcsRing {
  std::int32_t count = 0, oldest = 0, next = 0;
  MAT4 slots[UCS_HISTORY_MAX];
};
UcsRing g_ucs_ring;

}  // namespace

std::int32_t ucs_history_count() { return g_ucs_ring.count; }

void ucs_history_push() {
  UcsRing& h = g_ucs_ring;
  // Full: the slot written next is the oldest one, which goes.
  if (h.count > 0 && h.next == h.oldest) h.oldest = (h.oldest + 1) % UCS_HISTORY_MAX;
  h.slots[h.next] = view_coords_state.ucs_pair[1];
  h.next = (h.next + 1) % UCS_HISTORY_MAX;
  if (h.count < UCS_HISTORY_MAX) ++h.count;
}

void ucs_history_pop(int* changed) {
  UcsRing& h = g_ucs_ring;
  if (h.count <= 0) return;
  // Adding 9 modulo 10 steps back one slot without going negative: from 0 to 9.
  h.next = (h.next + UCS_HISTORY_MAX - 1) % UCS_HISTORY_MAX;
  const MAT4 frame = h.slots[h.next];
  if (--h.count == 0) h.oldest = h.next = 0;
  // The undo note has to be taken before the pair is replaced.
  undo_save_object_data(UCS_UNDO_KIND, nullptr);
  ucs_set_current(&frame);
  if (changed) *changed = 1;
}

void ucs_history_clear() { g_ucs_ring = UcsRing{}; }

int ucs_set_current(const MAT4* to_world) {
  MAT4 to_ucs;
  // Inverted into a local first, so a failure leaves both halves as they were.
  if (!mat4_invert(to_world, &to_ucs)) return 0;
  view_coords_state.ucs_pair[0] = to_ucs;
  view_coords_state.ucs_pair[1] = *to_world;
  return 1;
}
