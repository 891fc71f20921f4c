// The geometry work memory: process-wide arrays that the polygon tessellation
// fills and reads, allocated once at start-up, grown in fixed steps and freed
// at shutdown, with the pool of extension work records. The tessellation keeps
// the counts of entries in use; growing keeps them.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct GEO_WORK {
  // Group A: two arrays of 12-byte entries; C: one of 12-byte entries.
  std::int32_t cap_a, used_a;
  std::uint8_t* a1;
  std::uint8_t* a2;
  std::int32_t cap_c, used_c;
  std::uint8_t* c1;
  // Group D: 2-, 2-, 8- and 1-byte entries, and 32-byte entries kept empty on growth.
  std::int32_t cap_d, used_d;
  std::uint8_t* d2a;
  std::uint8_t* d2b;
  std::uint8_t* d8;
  std::uint8_t* d1;
  std::uint8_t* d32;
  // Group I: two 2-byte arrays, two of 2 bytes per three entries (+2), two of
  // one byte per three entries (+1); the second of each of the first two kinds kept empty.
  std::int32_t cap_i, used_i;
  std::uint8_t* i2a;
  std::uint8_t* i2b;
  std::uint8_t* i23a;
  std::uint8_t* i23b;
  std::uint8_t* i13a;
  std::uint8_t* i13b;
  std::uint8_t* buffer_15648;
  std::uint8_t* buffer_53248;
  BARR words;  // 4-byte elements
};
extern GEO_WORK geo_work;

int geo_work_init();
void geo_work_free();
int geo_work_ready();
void geo_work_grow_a();
void geo_work_grow_c();
void geo_work_grow_d();
void geo_work_grow_i();
