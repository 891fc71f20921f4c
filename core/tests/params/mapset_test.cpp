/*
 * Checks mapping sets: a header of render properties plus one entry per variant of a mapper. The
 * sets take their variant count from the mapper registry, so the fixture registers and sorts the
 * core mappers before it initialises one. From there the tests set values, copy variants, emit
 * differences through a callback, and carry a set to an object and back by way of a work record.
 * The kernel behind object_services is replaced by lambdas that share one global pointer.
 */
#include "core/params/mapset.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/params/mapper.h"

namespace {

using Call = std::tuple<int, int, int, float>;  // mapper code, variant, property, value

// The user pointer has to be a vector of Call; appending keeps the order of the reports, which the
// emit test compares as well.
void record(int code, int variant, int property, float value, void* user) {
  static_cast<std::vector<Call>*>(user)->emplace_back(code, variant, property, value);
}

class MapsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: mapset_init asks the registry for the variant count, and a code it cannot
    // find gets 15 variants instead of the 13 of mapper 1005.
    mapper_register_core();
    mapper_registry_sort();
    mapset_init(&set_, 1005);
  }
  void TearDown() override {
    mapset_free(&set_);
    mapper_registry_free();
  }
  MAPSET set_;
};

TEST_F(MapsetTest, ResetFollowsTheMapper) {
  EXPECT_EQ(set_.mapper_code, 1005);
  ASSERT_EQ(set_.variant_count, 13);
  EXPECT_EQ(set_.entries[12].set, 1);
  EXPECT_TRUE(tex_map_is_default(&set_.entries[12].mapping));
  mapset_reset(&set_, 4242);  // not registered: 15 variants
  EXPECT_EQ(set_.variant_count, 15);
  // Changes the header first, so the default header checked below proves that the reset clears it
  // and not just the entries.
  rend_info_set_prop(&set_.header, 13, 5.0f);
  mapset_reset(&set_, MAPSET_EMPTY_CODE);
  EXPECT_EQ(set_.mapper_code, 0);
  EXPECT_EQ(set_.variant_count, 0);
  EXPECT_EQ(set_.entries, nullptr);
  EXPECT_TRUE(rend_info_is_default(&set_.header));
}

TEST_F(MapsetTest, ValuesGoToOneVariantOrEveryOne) {
  // Variant 0 addresses every entry, while a number from 1 up to the last variant changes its own
  // entry alone.
  mapset_set_value(&set_, 0, 1, 42.0f);
  for (int i = 0; i < set_.variant_count; ++i) EXPECT_EQ(set_.entries[i].material, 42);
  mapset_set_value(&set_, 3, 1, 7.0f);
  EXPECT_EQ(set_.entries[3].material, 7);
  EXPECT_EQ(set_.entries[4].material, 42);
  mapset_set_value(&set_, 13, 1, 9.0f);  // the variant count: nothing
  for (int i = 0; i < set_.variant_count; ++i) EXPECT_NE(set_.entries[i].material, 9);
  mapset_set_value(&set_, 2, 6, 30.0f);
  EXPECT_EQ(set_.entries[2].mapping.angle, 30.0f);
  EXPECT_EQ(set_.entries[1].mapping.angle, 0.0f);
  mapset_set_value(&set_, 5, 11, 0.5f);  // a header property, whatever the variant
  EXPECT_EQ(set_.header.transparency, 0.5f);
}

TEST_F(MapsetTest, CopyingVariants) {
  MAPSET other;
  mapset_init(&other, 1);
  mapset_set_value(&other, 1, 1, 5.0f);
  rend_info_set_prop(&other.header, 13, 77.0f);
  rend_info_set_prop(&other.header, 10, 3.0f);
  EXPECT_EQ(mapset_copy_variant(&set_, 0, &other, 2, 0), 0);  // the source's variant count
  EXPECT_EQ(mapset_copy_variant(&set_, 13, &other, 1, 0), 0);
  // Both refused copies left the target as it was. An index equal to the variant count is already
  // too large: 2 for the source, 13 for the target.
  EXPECT_EQ(set_.entries[0].material, 0);
  // The last argument decides about the header: with 0 the target's colour stays 0, with 1 below
  // it becomes 77.
  EXPECT_EQ(mapset_copy_variant(&set_, 4, &other, 1, 0), 1);
  EXPECT_EQ(set_.entries[4].material, 5);
  EXPECT_EQ(set_.header.colour, 0);
  // A target of -1 spreads the one source variant over all 13 entries.
  EXPECT_EQ(mapset_copy_variant(&set_, -1, &other, 1, 1), 1);
  for (int i = 0; i < set_.variant_count; ++i) EXPECT_EQ(set_.entries[i].material, 5);
  EXPECT_EQ(set_.header.colour, 77);
  EXPECT_EQ(set_.header.selector10, 0);  // never copied with the header
  // A whole copy takes over the mapper code too, so the set shrinks from 13 entries to the 2 of
  // mapper 1.
  mapset_copy(&set_, &other);
  EXPECT_EQ(set_.mapper_code, 1);
  EXPECT_EQ(set_.variant_count, 2);
  EXPECT_EQ(set_.entries[1].material, 5);
  mapset_free(&other);
}

TEST_F(MapsetTest, EmitReportsWhatDiffersFromTheDefaults) {
  std::vector<Call> calls;
  EXPECT_EQ(mapset_emit(&set_, &record, &calls), 0);  // a fresh set emits nothing
  mapset_set_value(&set_, 2, 1, 12.0f);
  mapset_set_value(&set_, 2, 3, 0.5f);
  mapset_set_value(&set_, 4, 14, 2.0f);
  // This switch is 1 by default, so 0 is a difference and gets reported.
  rend_info_set_prop(&set_.header, 17, 0.0f);
  set_.entries[4].set = 0;  // not its own values: passed over
  EXPECT_EQ(mapset_emit(&set_, &record, &calls), 3);
  // Header properties come first, under variant 0. Within a variant the material comes last, so
  // property 3 precedes property 1 although it was set later.
  EXPECT_EQ(calls, (std::vector<Call>{{1005, 0, 17, 0.0f}, {1005, 2, 3, 0.5f}, {1005, 2, 1, 12.0f}}));
}

TEST_F(MapsetTest, TypeBits) {
  // Codes 1 and 17 give the bit of code - 1, so 17 gives 1 << 16 = 0x10000. Code 22 has bit 17,
  // and 31, 33 and 37 share bit 18; the codes without a bit give 0.
  const std::pair<int, std::uint32_t> cases[] = {{1, 0x1},  {17, 0x10000}, {18, 0},      {22, 0x20000},
                                                 {31, 0x40000}, {33, 0x40000}, {37, 0x40000}, {38, 0}, {0, 0}};
  for (const auto& [p, bit] : cases) EXPECT_EQ(mapset_type_bit(p), bit) << p;
}

TEST_F(MapsetTest, WorkRecordsCarryTheSet) {
  auto work = std::make_unique<MAPSET_WORK>();
  mapset_set_value(&set_, 0, 1, 3.0f);
  mapset_set_value(&set_, 6, 2, 4.0f);
  set_.entries[7].set = 0;
  EXPECT_EQ(mapset_to_work(&set_, work.get()), 13);
  EXPECT_EQ(work->change_mask, -1);
  EXPECT_EQ(work->variants[6].mapping.scale_u, 4.0f);
  EXPECT_EQ(work->variants[7].set, 0);
  EXPECT_EQ(work->variants[7].material, 3);  // variant 0's values

  MAPSET back;
  // Starting from a set with no entries shows that mapset_from_work gives the target its entries
  // itself.
  mapset_init(&back, MAPSET_EMPTY_CODE);
  mapset_from_work(&back, work.get());
  EXPECT_EQ(back.mapper_code, 1005);
  EXPECT_EQ(back.entries[6].mapping.scale_u, 4.0f);
  EXPECT_EQ(back.entries[7].set, 0);
  mapset_free(&back);

  EXPECT_EQ(mapset_to_work(nullptr, work.get()), 15);  // code 0 is not registered
  EXPECT_EQ(work->variants[0].set, 1);
  EXPECT_EQ(work->variants[3].set, 0);

  mapset_work_reset(work.get(), 1);
  EXPECT_EQ(work->variant_count, 2);
  EXPECT_EQ(work->variants[0].second, 1);
  EXPECT_EQ(work->variants[1].set, 0);
  // Cleared so that the bits seen next come from the setter: property 13 adds 1 << 12 = 0x1000.
  work->change_mask = 0;
  EXPECT_EQ(mapset_work_set_value(work.get(), 0, 13, 9.0f), 1);
  EXPECT_EQ(work->change_mask, 0x1000);
  EXPECT_EQ(mapset_work_set_value(work.get(), 0, 22, 1005.0f), 1);
  EXPECT_EQ(work->mapper_code, 1005);
  // Writing the mapper code through property 22 did not touch the variant count, so index 2 is
  // still refused although mapper 1005 has 13 variants.
  EXPECT_EQ(mapset_work_set_value(work.get(), 2, 1, 5.0f), 0);  // beyond the 2 variants counted
  EXPECT_EQ(mapset_work_set_value(work.get(), 1, 1, 5.0f), 1);
  EXPECT_EQ(work->variants[1].set, 1);
  work->variants[0].mask = 0;
  EXPECT_EQ(mapset_work_set_value(work.get(), 255, 2, 0.0f), 1);  // a refused scale still answers the setter's 1
  // Variant 255 lands in variants[0]. The mask gains the bit of property 2 even though the zero
  // scale was refused and scale_u stays 1.
  EXPECT_EQ(work->variants[0].mask, 0x2);
  EXPECT_EQ(work->variants[0].mapping.scale_u, 1.0f);
}

// The kernel's pool and attributes as a recording stand-in.
struct MapsetKernel {
  // What the object holds between a write and a read; lent goes up with each record handed out and
  // down with each one returned.
  MAPSET_WORK object_mapping{};
  int lent = 0;
  bool pool_empty = false;
};
// The lambdas below capture nothing, so they reach the test's local kernel through this pointer;
// it must be set before they run and cleared before the kernel goes out of scope.
MapsetKernel* g_kernel = nullptr;

TEST_F(MapsetTest, ObjectsAreReadAndWrittenThroughAWorkRecord) {
  EXPECT_EQ(mapset_read_object(&set_, nullptr), 0);  // no kernel yet
  MapsetKernel kernel;
  g_kernel = &kernel;
  object_services.work_alloc = []() -> void* {
    if (g_kernel->pool_empty) return nullptr;
    ++g_kernel->lent;
    return new MAPSET_WORK{};
  };
  object_services.work_release = [](void* w) {
    --g_kernel->lent;
    delete static_cast<MAPSET_WORK*>(w);
  };
  object_services.work_mapping = [](void* w) { return static_cast<MAPSET_WORK*>(w); };
  object_services.attr_read_work = [](void*, void* w) {
    *static_cast<MAPSET_WORK*>(w) = g_kernel->object_mapping;
    return 1;
  };
  object_services.attr_write_work = [](void*, void* w) {
    g_kernel->object_mapping = *static_cast<MAPSET_WORK*>(w);
    return 1;
  };
  mapset_set_value(&set_, 9, 1, 21.0f);
  EXPECT_EQ(mapset_write_object(&set_, &kernel), 1);
  MAPSET read;
  mapset_init(&read, MAPSET_EMPTY_CODE);
  EXPECT_EQ(mapset_read_object(&read, &kernel), 1);
  EXPECT_EQ(read.variant_count, 13);
  EXPECT_EQ(read.entries[9].material, 21);
  // Zero after one write and one read: both gave their work record back to the pool.
  EXPECT_EQ(kernel.lent, 0);
  kernel.pool_empty = true;
  EXPECT_EQ(mapset_read_object(&read, &kernel), 0);
  mapset_free(&read);
  // The services go back before the pointer is cleared, so no lambda is left in place that would
  // follow a null g_kernel.
  object_services = OBJECT_SERVICES{};
  g_kernel = nullptr;
}

TEST_F(MapsetTest, NewSetsLiveInTheProgramHeap) {
  MAPSET* a = mapset_new(1);
  EXPECT_EQ(a->variant_count, 2);
  auto work = std::make_unique<MAPSET_WORK>();
  mapset_to_work(&set_, work.get());
  MAPSET* b = mapset_new_from_work(work.get());
  EXPECT_EQ(b->variant_count, 13);
  // Two steps in this order: mapset_free reads the set to release what it holds, and VFree then
  // returns the structure itself.
  mapset_free(a);
  mapset_free(b);
  VFree(a);
  VFree(b);
}

}  // namespace
