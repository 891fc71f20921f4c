// The geometric element table: values (a number, a point, a point pair, a
// plane, a line) that are computed on demand from other elements by each
// element's compute callback and kept once valid. A value being computed
// that is asked for again is a cycle (6144); a computation that fails
// without an error of its own leaves 6145; a value of a kind the caller does
// not take, 6148. The current table is process-wide, main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

// Kind bits of a value; a mask may combine them.
enum : std::uint32_t {
  GELEM_NUMBER = 1,      // one double
  GELEM_POINT = 2,       // D_POINT
  GELEM_POINT_PAIR = 4,  // two D_POINTs
  GELEM_PLANE = 8,       // unit normal and offset
  GELEM_LINE = 16,       // point and direction
};
// State bits of an element.
enum : std::uint32_t { GELEM_VALID = 0x40000000u, GELEM_BUSY = 0x80000000u };
enum : std::int32_t { GELEM_ERR_CYCLE = 6144, GELEM_ERR_FAILED = 6145, GELEM_ERR_KIND = 6148 };
constexpr int GELEM_VALUE_MAX = 48;
// The program stops with this code when an element is asked for without a table.
constexpr std::int32_t GELEM_FATAL_NO_TABLE = 102;

struct GELEM_TABLE;
// Computes the value (size bytes at value) from the parameters; 1 on
// success. It runs with its table current and may read other elements.
using GelemComputeFn = int (*)(GELEM_TABLE* table, const void* params, void* value);

struct GELEM_DESC {
  std::uint32_t kinds;
  std::int32_t size;
  GelemComputeFn compute;  // null: the value is set once and kept
  const void* params;
};

struct GELEM {
  std::int32_t handle;
  GELEM_DESC desc;
  std::uint32_t state;
  alignas(8) std::uint8_t value[GELEM_VALUE_MAX];
};

struct GELEM_TABLE {
  BARR elements;  // GELEM, handle = index + 1
  std::int32_t error;
};

extern GELEM_TABLE* gelem_current_table;

void gelem_table_init(GELEM_TABLE* table);
void gelem_table_free(GELEM_TABLE* table);
// A new element of the descriptor's kind (its size from gelem_kind_size when
// the descriptor gives 0); value, when given, is stored and marked valid.
// The handle, or 0 for a kind without a value size or no memory.
std::int32_t gelem_add(GELEM_TABLE* table, const GELEM_DESC* desc, const void* value);
// The element of a handle, or null.
GELEM* gelem_find(GELEM_TABLE* table, std::int32_t handle);
// Marks every value to be computed again.
void gelem_invalidate(GELEM_TABLE* table);

// The value size of one kind bit; 0 for anything else (a mask of two bits too).
int gelem_kind_size(std::uint32_t kind);
// The element's value into out (may be null) once computed: its kind bits,
// or 0 with the current table's error set. Without a current table the
// program stops (GELEM_FATAL_NO_TABLE).
std::uint32_t gelem_get_value(std::int32_t handle, std::uint32_t mask, void* out);
