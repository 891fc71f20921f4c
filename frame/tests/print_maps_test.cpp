// The printing's mappings as pure computations: refusals, the window taken
// from the view or its extents, the cached object released once.
#include "frame/print_maps.h"

#include <gtest/gtest.h>

namespace {

// The points first and second are opposite corners of the world window to be mapped on the device
// rectangle; made is the expected return value.
struct WindowCase {
  const char* what;
  plat::UiRect device;
  float first[2], second[2];
  int made;
};

// Device coordinates are accepted up to 32767, while 32768 and -32768 are refused. A window whose
// corners share an x or a y, such as 5 and 5, has no span to scale by and is refused too.
TEST(PrintMapsTest, WindowMappingsRefuseWhatTheyCannotMap) {
  const WindowCase cases[] = {
      {"plain", {0, 0, 2000, 1000}, {0, 0}, {200, 100}, 1},
      {"device at the limit", {0, 0, 32767, 32767}, {0, 0}, {1, 1}, 1},
      {"device beyond the limit", {0, 0, 32768, 1000}, {0, 0}, {200, 100}, 0},
      {"device below the limit", {0, -32768, 100, 100}, {0, 0}, {200, 100}, 0},
      {"no width", {0, 0, 2000, 1000}, {5, 0}, {5, 100}, 0},
      {"no height", {0, 0, 2000, 1000}, {0, 7}, {200, 7}, 0},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    VP2_MAP map{};
    EXPECT_EQ(print_mapping_from_window(&map, c.device, c.first, c.second), c.made);
    if (c.made) {
      EXPECT_GT(map.scale, 0);
    }
  }
  VP2_MAP map{};
  // A window 200 units wide on 2000 device units gives 0.1 world units per device unit, so world x
  // 100 lands on 100 / 0.1 = 1000.
  ASSERT_EQ(print_mapping_from_window(&map, {0, 0, 2000, 1000}, WindowCase{}.first, cases[0].second), 1);
  EXPECT_DOUBLE_EQ(map.scale, 0.1);
  EXPECT_EQ(vp2_world_x_to_device(&map, 100), 1000);
}

struct ViewCase {
  const char* what;
  PRINT_VIEW view;
  int page;
  int made;
  plat::UiRect device;  // what comes back
};

TEST(PrintMapsTest, TheViewGivesItsWindowOrItsExtents) {
  // A value this large in the extents marks them as empty.
  const float empty = 1e35f;
  // The extents keep their proportions and are centred on the device. A 50 by 100 area on 1000 by
  // 1000 is bound by its height: 10 units each, 500 wide, from 250 to 750. The flat one spans y 5
  // - 10 to 5 + 10, so 40 by 20 becomes 1000 by 500. Kind 1 gets no widening and is refused for
  // its zero height.
  const ViewCase cases[] = {
      {"empty extents take the stored window", {0, {0, 0, 100, 100}, {empty, 0, 0, 0}}, 0, 1, {0, 0, 1000, 1000}},
      {"a page takes the stored window", {0, {0, 0, 100, 100}, {0, 0, 50, 50}}, 1, 1, {0, 0, 1000, 1000}},
      {"extents", {0, {0, 0, 100, 100}, {0, 0, 50, 100}}, 0, 1, {250, 0, 750, 1000}},
      {"flat extents widened by 10", {0, {0, 0, 100, 100}, {0, 5, 40, 5}}, 0, 1, {0, 250, 1000, 750}},
      {"a view of kind 1 keeps them flat", {1, {0, 0, 100, 100}, {0, 5, 20, 5}}, 0, 0, {0, 0, 1000, 1000}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    VP2_MAP map{};
    // The device rectangle is both input and result: it starts as the whole area and comes back as
    // the part the view fills.
    plat::UiRect device{0, 0, 1000, 1000}, output{};
    EXPECT_EQ(print_mapping_from_view(&map, c.view, &output, &device, c.page, 2.0), c.made);
    if (!c.made) continue;
    EXPECT_NEAR(device.left, c.device.left, 1);
    EXPECT_NEAR(device.top, c.device.top, 1);
    EXPECT_NEAR(device.right, c.device.right, 1);
    EXPECT_NEAR(device.bottom, c.device.bottom, 1);
    // The output rectangle is the fitted device rectangle times the last argument, 2.0, so a right
    // edge of 750 becomes 1500.
    EXPECT_EQ(output.right, device.right * 2);
  }
}

TEST(PrintMapsTest, TheCachedObjectIsReleasedOnce) {
  // The counter is static so that the release function can reach it without a capture. The first
  // release must empty the cache, or the second would call the function again.
  static int released = 0;
  int object = 0;
  print_cache_set({&object, [](void*) { ++released; }});
  print_mapping_release();
  print_mapping_release();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(print_cache_value().object, nullptr);
}

}  // namespace
