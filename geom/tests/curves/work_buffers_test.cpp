#include "geom/curves/work_buffers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/alloc/alloc.h"

namespace {

double* first = nullptr;
char* second = nullptr;

TEST(WorkBuffersTest, FreedAndClearedEveryTime) {
  // Buffers an earlier operation of the run kept (the contour builder's points) go first.
  geo_free_work_buffers();
  mem_reset_for_tests();
  mem_track_start();
  ASSERT_EQ(geo_work_buffer_register(&first), 1);
  ASSERT_EQ(geo_work_buffer_register(&second), 1);
  ASSERT_EQ(geo_work_buffer_register(&first), 1);  // once is enough
  first = static_cast<double*>(VMalloc(64 * sizeof(double)));
  second = static_cast<char*>(VMalloc(100));
  const int good = mem_stats().good_releases;
  geo_free_work_buffers();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(mem_stats().good_releases, good + 2);  // each freed once

  second = static_cast<char*>(VMalloc(10));  // grown again by the next operation
  geo_free_work_buffers();
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(mem_stats().good_releases, good + 3);
  mem_reset_for_tests();
}

// Filled in a child process: the table keeps its slots for the run, and a
// full one would refuse the slots of every later test and operation.
TEST(WorkBuffersTest, AFullTableRefusesNewSlotsOnly) {
  EXPECT_EXIT(
      {
        static int* slots[GEO_WORK_BUFFER_SLOTS + 1];
        int registered = 0;
        while (registered <= GEO_WORK_BUFFER_SLOTS && geo_work_buffer_register(&slots[registered])) ++registered;
        int failed = 0;
        if (registered < 1 || registered > GEO_WORK_BUFFER_SLOTS) failed |= 1;
        if (geo_work_buffer_register(&slots[registered]) != 0) failed |= 2;
        if (geo_work_buffer_register(&slots[0]) != 1) failed |= 4;  // a known slot still answers
        geo_free_work_buffers();  // empty slots are passed over
        std::_Exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
