// The platform's buffer regions over a recording table of entry points: the
// slots' region types, a view grown between two saves remade at its new size
// first, a failed create clearing the slot, and the delete.
#include "render/gl/gl_regions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_region_calls;
int g_next_region = 1;
bool g_region_create_fails = false;

class GlRegions : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gl_arb_region_procs;
    g_region_calls.clear();
    g_next_region = 1;
    g_region_create_fails = false;
    gl_arb_region_procs.create = [](void*, int layer, unsigned type) -> void* {
      g_region_calls.push_back("create " + std::to_string(layer) + " " + std::to_string(type));
      if (g_region_create_fails) return nullptr;
      return reinterpret_cast<void*>(static_cast<std::uintptr_t>(g_next_region++));
    };
    gl_arb_region_procs.remove = [](void* r) {
      g_region_calls.push_back("delete " + std::to_string(reinterpret_cast<std::uintptr_t>(r)));
    };
    gl_arb_region_procs.save = [](void* r, int x, int y, int w, int h) {
      g_region_calls.push_back("save " + std::to_string(reinterpret_cast<std::uintptr_t>(r)) + " " +
                               std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                               std::to_string(h));
      return 1;
    };
    gl_arb_region_procs.restore = [](void* r, int, int, int w, int h, int, int) {
      g_region_calls.push_back("restore " + std::to_string(reinterpret_cast<std::uintptr_t>(r)) + " " +
                               std::to_string(w) + "x" + std::to_string(h));
      return 1;
    };
  }
  void TearDown() override { gl_arb_region_procs = saved_; }
  GL_ARB_REGION_PROCS saved_;
};

TEST_F(GlRegions, AViewThatGrewGetsANewRegionBeforeTheSave) {
  ASSERT_EQ(arb_regions_available(), 1);
  GL_CTX ctx;
  const int small[4] = {0, 0, 100, 80}, large[4] = {0, 0, 120, 80}, smaller[4] = {0, 0, 50, 40};
  ASSERT_EQ(arb_region_create(0, small, &ctx), 1);
  ASSERT_EQ(arb_region_create(1, small, &ctx), 1);
  EXPECT_EQ(arb_region_save(0, small, &ctx), 1);
  EXPECT_EQ(arb_region_save(0, large, &ctx), 1);
  // A smaller view keeps the region it has.
  EXPECT_EQ(arb_region_save(0, smaller, &ctx), 1);
  EXPECT_EQ(arb_region_restore(0, smaller, &ctx), 1);
  arb_region_delete(1, &ctx);
  EXPECT_EQ(ctx.data[1], nullptr);
  arb_region_delete(1, &ctx);  // nothing left to delete
  EXPECT_EQ(g_region_calls, (std::vector<std::string>{"create 0 2", "create 0 12", "save 1 0,0 100x80", "delete 1",
                                                       "create 0 2", "save 3 0,0 120x80", "save 3 0,0 50x40",
                                                       "restore 3 50x40", "delete 2"}));
  EXPECT_EQ(ctx.saved_width[0], 120);
}

TEST_F(GlRegions, AFailedCreateClearsTheSlot) {
  GL_CTX ctx;
  const int rect[4] = {0, 0, 64, 48};
  g_region_create_fails = true;
  EXPECT_EQ(arb_region_create(0, rect, &ctx), 0);
  EXPECT_EQ(ctx.data[0], nullptr);
  EXPECT_EQ(ctx.saved_width[0], 0);
  EXPECT_EQ(ctx.saved_height[0], 0);
  // The save tries to make it and answers the failure; restoring has nothing.
  EXPECT_EQ(arb_region_save(0, rect, &ctx), 0);
  EXPECT_EQ(arb_region_restore(0, rect, &ctx), 0);
  gl_arb_region_procs = GL_ARB_REGION_PROCS{};
  EXPECT_EQ(arb_regions_available(), 0);
}

}  // namespace
