/*
 * Keeps the addresses of pointers, not the buffers themselves; entries stay after freeing, so a
 * buffer allocated again is covered by the next call.
 */
#include "geom/curves/work_buffers.h"

#include "core/alloc/alloc.h"

namespace {

void** slots[GEO_WORK_BUFFER_SLOTS];
int used = 0;

}  // namespace

int geo_work_buffer_register_raw(void** slot) {
  for (int i = 0; i < used; ++i)
    if (slots[i] == slot) return 1;
  if (used == GEO_WORK_BUFFER_SLOTS) return 0;
  slots[used++] = slot;
  return 1;
}

void geo_free_work_buffers() {
  for (int i = 0; i < used; ++i) mem_free_null_raw(slots[i]);
}
