// Reference objects: numbers, points, planes, lines and segments given
// directly or derived from other reference objects. A store is a handle-layer
// object (core/containers/htab.h); its reference objects are records of its
// record array, addressed by 1-based handles. The type table gives every
// type code its value kind and its operations (evaluate, drag, dimensions,
// measure); ref_types_init publishes it as the kernel's record types.
//
// Failures: operations answer 0 and leave values and stored data as they
// were. ref_get_value records 6148 for a kind outside the mask; evaluation
// records 6144 for a reference cycle and 6145 for a failure without an
// error of its own; an unknown or refused type code records 6146.
#pragma once

#include <cstdint>

#include "core/containers/htab.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"

enum : std::int32_t {
  REF_KIND_NUMBER = 1,
  REF_KIND_POINT = 2,
  REF_KIND_SEGMENT = 4,
  REF_KIND_PLANE = 8,
  REF_KIND_LINE = 16,
};
constexpr std::int32_t REF_ERR_KIND = 6148;
// Segment point modes: 1 to 5, with this bit the value is not limited.
constexpr std::int32_t REF_UNCLAMPED = 4096;

struct REF_PLANE {
  D_POINT n;  // unit normal
  double d;   // n · p + d = 0
};

// One record of a store; input and result of head point into data and value
// while it is evaluated.
struct REF_OBJECT {
  HTAB_RECORD head;
  std::int32_t refs[3];
  unsigned char data[48];
  unsigned char value[48];
};

// A dimension line of the dimensions operation.
struct REF_DIM_ITEM {
  std::int32_t kind;  // always 4
  D_POINT start, end, mid;
  double value;
};

// Asks each row for its reference count and data size and publishes the
// table (app_state.kernel_types). Before any store is made.
void ref_types_init();

// The handle-table store of start-up: the rows sized as ref_types_init does,
// a row whose sizing refuses, leaves its count unanswered (32767) or gives a
// negative size stopping the program with fatal error 103; the work record
// a row's evaluation needs is the largest data size plus 4 bytes a
// reference. The tables themselves grow as records are made.
void htab_store_init();
// Every table released, then the store set up again.
void htab_store_reset();
// Every table released (shutdown).
void htab_store_free();
// The work record's size the last set-up found (0 before one).
std::int32_t htab_store_work_size();
const HTAB_TYPE* ref_type_find(std::int32_t code);

// A new reference object in the store; its handle, or 0 (6146 for an unknown
// code and for code 4001, whose objects could never become valid). refs: as
// many as the row takes; data: the row's stored data or none (zeros).
std::int32_t ref_new(HTAB_OBJECT* store, std::int32_t code, const std::int32_t* refs, const void* data);
REF_OBJECT* ref_get(HTAB_OBJECT* store, std::int32_t handle);
// Marks the object for evaluation again (after its data or references changed).
void ref_invalidate(HTAB_OBJECT* store, std::int32_t handle);
// 1 when the object's value is valid afterwards.
int ref_store_evaluate(HTAB_OBJECT* store, std::int32_t handle);

// Within the current store (htab_current_object): the object's kind, or 0.
std::int32_t ref_get_value(std::int32_t handle, std::int32_t mask, void* value);
// A line, or a segment as the line through it.
int ref_get_line(std::int32_t handle, RAY3* out);
