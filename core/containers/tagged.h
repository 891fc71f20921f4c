// The tagged handle table: records that the core's settings code and the
// macro database built-ins hand out as integer handles. A handle is the
// record's 1-based index in one process-wide block array; every record's
// third word is a tag saying how it was made, checked on each lookup so that
// a stale or foreign handle is caught: HANDLE_TAG + kind for records of kind
// 0 and 1, and for a child record its owner's handle with HANDLE_CHILD_MARK
// (a handle, never an address, so that it survives a 32-bit word).
//
// Failures: a lookup that does not match stores the bad-handle code 6147 in
// the handle tables' error word (htab_last_error_code) and answers null; a
// record that cannot be added (the array is full) is reported (13012) and
// answers null. A kind other than 0 and 1 is a caller's fault and ends the
// program (fatal 101). Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/blist.h"

constexpr std::uint32_t HANDLE_TAG = 0x12345670u;
constexpr std::uint32_t HANDLE_CHILD_MARK = 0x80000000u;
constexpr int HANDLE_USER_BYTES = 48;

struct HANDLE_RECORD {
  BLIST_LINKS links;
  std::uint32_t tag;
  BLIST_HEAD children;  // the records made with this one as owner
  std::uint8_t user[HANDLE_USER_BYTES];
};

// Kind 0: a zeroed record appended at the end and linked into the table's
// list; kind 1: a record taken from the free slots (appended when none) and
// linked likewise. Its handle goes to *handle.
HANDLE_RECORD* handle_new(int kind, std::int32_t* handle);
// The record when its tag is HANDLE_TAG + the kind's low 8 bits.
HANDLE_RECORD* handle_get(int kind, std::int32_t handle);
// A record in the owner's own list tagged with the owner's handle; without an
// owner, handle_new of kind 0.
HANDLE_RECORD* handle_new_child(HANDLE_RECORD* owner, std::int32_t* handle);
// The record when it was made as a child of the owner.
HANDLE_RECORD* handle_get_child(const HANDLE_RECORD* owner, std::int32_t handle);
// The handle of a record of the table; 0 for anything else.
std::int32_t handle_of(const HANDLE_RECORD* record);
// Gives the record, and its children first, back to the free slots; its
// handle then finds nothing. 0 for a handle that names no live record.
int handle_free(std::int32_t handle);
// Everything (shutdown, tests).
void handle_table_free();
