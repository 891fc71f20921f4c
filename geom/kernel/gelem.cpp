/*
 * Keeps a table of values that are worked out when first read and then cached. gelem_get_value is
 * the way in: it checks the kind, lets gelem_eval run the compute callback if needed, and copies
 * the value out. Callbacks may call it again for their inputs, so evaluation recurses through
 * gelem_current_table, which the caller must have set before the first read.
 */
#include "geom/kernel/gelem.h"

#include <cstring>

#include "core/alloc/alloc.h"

GELEM_TABLE* gelem_current_table = nullptr;

namespace {

// Makes the element's value valid: computed once, with its table current.
int gelem_eval(GELEM_TABLE* table, GELEM* e) {
  if (e->state & GELEM_VALID) return 1;
  // Reached when a callback's reads lead back to its own element: A reads B, B reads A, and the
  // second visit to A stops here.
  if (e->state & GELEM_BUSY) {
    table->error = GELEM_ERR_CYCLE;
    return 0;
  }
  if (!e->desc.compute) {
    table->error = GELEM_ERR_FAILED;
    return 0;
  }
  e->state |= GELEM_BUSY;
  GELEM_TABLE* saved_table = gelem_current_table;
  const std::int32_t saved_error = table->error;
  gelem_current_table = table;
  table->error = 0;
  const int ok = e->desc.compute(table, e->desc.params, e->value);
  // Restored on failure too, so an outer callback continues with its own table.
  gelem_current_table = saved_table;
  e->state &= ~GELEM_BUSY;
  if (ok) {
    // Drops errors left by nested reads that the callback got over.
    table->error = saved_error;
    e->state |= GELEM_VALID;
    return 1;
  }
  // An error from a nested read, such as a cycle, is kept as the more precise reason.
  if (!table->error) table->error = GELEM_ERR_FAILED;
  return 0;
}

}  // namespace

void gelem_table_init(GELEM_TABLE* table) {
  std::memset(table, 0, sizeof *table);
  barr_init(&table->elements, sizeof(GELEM));
}

void gelem_table_free(GELEM_TABLE* table) {
  // Avoids leaving the current pointer on a freed table.
  if (gelem_current_table == table) gelem_current_table = nullptr;
  barr_free(&table->elements);
  table->error = 0;
}

int gelem_kind_size(std::uint32_t kind) {
  switch (kind) {
    case GELEM_NUMBER: return 8;
    case GELEM_POINT: return 24;
    case GELEM_POINT_PAIR: return 48;
    case GELEM_PLANE: return 32;
    case GELEM_LINE: return 48;
    default: return 0;
  }
}

std::int32_t gelem_add(GELEM_TABLE* table, const GELEM_DESC* desc, const void* value) {
  GELEM e{};
  e.desc = *desc;
  if (e.desc.size <= 0) e.desc.size = gelem_kind_size(e.desc.kinds);
  if (e.desc.size <= 0 || e.desc.size > GELEM_VALUE_MAX) return 0;
  // Taken before the append, so the first element, at index 0, gets handle 1; 0 stays free to mean
  // failure.
  e.handle = table->elements.count + 1;
  if (value) {
    std::memcpy(e.value, value, static_cast<std::size_t>(e.desc.size));
    e.state = GELEM_VALID;
  }
  return barr_append(&table->elements, &e) ? e.handle : 0;
}

GELEM* gelem_find(GELEM_TABLE* table, std::int32_t handle) {
  return static_cast<GELEM*>(barr_at(&table->elements, handle - 1));
}

void gelem_invalidate(GELEM_TABLE* table) {
  for (std::int32_t i = 0; i < table->elements.count; ++i) {
    auto* e = static_cast<GELEM*>(barr_at(&table->elements, i));
    // Values without a callback stay valid, since nothing could compute them again.
    if (e->desc.compute) e->state &= ~GELEM_VALID;
  }
}

std::uint32_t gelem_get_value(std::int32_t handle, std::uint32_t mask, void* out) {
  GELEM_TABLE* table = gelem_current_table;
  if (!table) sys_fatal_error(GELEM_FATAL_NO_TABLE, nullptr);
  table->error = 0;
  GELEM* e = gelem_find(table, handle);
  if (!e) return 0;
  if (!(e->desc.kinds & mask)) {
    table->error = GELEM_ERR_KIND;
    return 0;
  }
  if (!gelem_eval(table, e)) return 0;
  // out needs room for the element's size, up to 48 bytes.
  if (out) std::memcpy(out, e->value, static_cast<std::size_t>(e->desc.size));
  return e->desc.kinds;
}
