// Window numbers: stable for a window, never a pointer, unknown numbers give no window.
#include "platform/ui/window_ids.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowIds, AWindowKeepsItsNumberUntilForgotten) {
  int a = 0, b = 0;
  EXPECT_EQ(plat::window_id(nullptr), 0);
  EXPECT_EQ(plat::window_of_id(0), nullptr);
  const std::int32_t ia = plat::window_id(&a), ib = plat::window_id(&b);
  EXPECT_NE(ia, 0);
  EXPECT_NE(ia, ib);
  EXPECT_EQ(plat::window_id(&a), ia);
  EXPECT_EQ(plat::window_of_id(ia), &a);
  EXPECT_EQ(plat::window_of_id(ib), &b);
  EXPECT_EQ(plat::window_of_id(-1), nullptr);
  plat::forget_window_id(&a);
  plat::forget_window_id(&b);
  EXPECT_EQ(plat::window_of_id(ia), nullptr);
  EXPECT_EQ(plat::window_of_id(ib), nullptr);
}

}  // namespace
