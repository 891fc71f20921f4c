/*
 * Keeps one process-wide collection of zero-filled byte arrays in groups that share a capacity and
 * a used count. geo_work_init allocates every group, the word array and the extension pool behind
 * a ready flag, so a second call does nothing; geo_work_free releases them and allows another
 * init. The grow functions do not test whether room is short: the caller decides when. They
 * replace every array of their group, so a pointer taken before the call is no longer valid.
 */
#include "geom/model/geo_work.h"

#include <cstring>
#include <initializer_list>

#include "core/alloc/alloc.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_seams.h"

GEO_WORK geo_work{};

namespace {

bool g_ready = false;

std::uint8_t* fresh(std::int32_t bytes) {
  auto* p = static_cast<std::uint8_t*>(VMalloc(bytes));
  std::memset(p, 0, bytes);
  return p;
}

// A larger array with the first `keep` bytes of the old one.
void regrow(std::uint8_t** p, std::int32_t bytes, std::int32_t keep) {
  std::uint8_t* q = fresh(bytes);
  // keep must not exceed the old array's size. The bytes after it stay zero, as fresh left them.
  if (*p && keep > 0) std::memcpy(q, *p, keep);
  mem_free_null(p);
  *p = q;
}

// The division comes first and drops the remainder; the extra unit covers a last incomplete three.
// With n = 100 and unit 2 this gives 33 * 2 + 2 = 68 bytes.
std::int32_t per_three(std::int32_t n, std::int32_t unit) { return n / 3 * unit + unit; }

}  // namespace

int geo_work_init() {
  if (g_ready) return 1;
  if (model_seams.tess_init) model_seams.tess_init();
  GEO_WORK& w = geo_work;
  w = GEO_WORK{};
  w.cap_a = 250;
  w.a1 = fresh(w.cap_a * 12);
  w.a2 = fresh(w.cap_a * 12);
  w.cap_c = 452;
  w.c1 = fresh(w.cap_c * 12);
  w.cap_d = 500;
  w.d2a = fresh(w.cap_d * 2);
  w.d2b = fresh(w.cap_d * 2);
  w.d8 = fresh(w.cap_d * 8);
  w.d1 = fresh(w.cap_d);
  w.d32 = fresh(w.cap_d * 32);
  w.cap_i = 2220;
  w.i2a = fresh(w.cap_i * 2);
  w.i2b = fresh(w.cap_i * 2);
  w.i23a = fresh(per_three(w.cap_i, 2));
  w.i23b = fresh(per_three(w.cap_i, 2));
  w.i13a = fresh(per_three(w.cap_i, 1));
  w.i13b = fresh(per_three(w.cap_i, 1));
  w.buffer_15648 = fresh(15648);
  w.buffer_53248 = fresh(53248);
  barr_init(&w.words, 4);
  ext_work_pool_create();
  g_ready = true;
  return 1;
}

void geo_work_free() {
  if (!g_ready) return;
  if (model_seams.tess_free) model_seams.tess_free();
  GEO_WORK& w = geo_work;
  for (std::uint8_t** p : {&w.a1, &w.a2, &w.c1, &w.d2a, &w.d2b, &w.d8, &w.d1, &w.d32, &w.i2a, &w.i2b, &w.i23a,
                           &w.i23b, &w.i13a, &w.i13b, &w.buffer_15648, &w.buffer_53248})
    mem_free_null(p);
  barr_free(&w.words);
  ext_work_pool_destroy();
  // Clears the capacities and used counts too, so a later init starts from an empty state.
  w = GEO_WORK{};
  g_ready = false;
}

int geo_work_ready() { return g_ready ? 1 : 0; }

void geo_work_grow_a() {
  GEO_WORK& w = geo_work;
  w.cap_a += 20;
  regrow(&w.a1, w.cap_a * 12, w.used_a * 12);
  regrow(&w.a2, w.cap_a * 12, w.used_a * 12);
}

void geo_work_grow_c() {
  GEO_WORK& w = geo_work;
  w.cap_c += 20;
  regrow(&w.c1, w.cap_c * 12, w.used_c * 12);
}

void geo_work_grow_d() {
  GEO_WORK& w = geo_work;
  w.cap_d += 20;
  regrow(&w.d2a, w.cap_d * 2, w.used_d * 2);
  regrow(&w.d2b, w.cap_d * 2, w.used_d * 2);
  regrow(&w.d8, w.cap_d * 8, w.used_d * 8);
  regrow(&w.d1, w.cap_d, w.used_d);
  regrow(&w.d32, w.cap_d * 32, 0);
}

void geo_work_grow_i() {
  GEO_WORK& w = geo_work;
  const std::int32_t used = w.used_i;
  // 99 is a multiple of three, so the per-three arrays gain exactly 33 units: from 2220 to 2319
  // entries, i23a goes from 1482 to 1548 bytes.
  w.cap_i += 99;
  regrow(&w.i2a, w.cap_i * 2, used * 2);
  regrow(&w.i2b, w.cap_i * 2, 0);
  regrow(&w.i23a, per_three(w.cap_i, 2), per_three(used, 2));
  regrow(&w.i23b, per_three(w.cap_i, 2), 0);
  regrow(&w.i13a, per_three(w.cap_i, 1), per_three(used, 1));
  regrow(&w.i13b, per_three(w.cap_i, 1), per_three(used, 1));
}
