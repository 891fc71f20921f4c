/*
 * Checks the sorting of boxes against view planes held in the global cull_state. A fixture view is
 * given a parallel or perspective projection, view_build_planes turns it into plane equations, and
 * box records are then run through box_cull_draw and box_cull. Both leave their verdict in
 * cull_state.visibility, so each result has to be read before the next call. The last test
 * evaluates the plane equations directly.
 */
#include "render/views/view_cull.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A box record of the draw stream.
struct Box {
  std::uint8_t bytes[CULL_BOX_RECORD_SIZE] = {};
  Box(D_POINT a, D_POINT b) {
    const double v[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    // The corners start at offset 1, where a double may be misaligned, so they are copied as
    // bytes.
    std::memcpy(bytes + 1, v, sizeof v);
  }
};

class ViewCullTest : public ::testing::Test {
 protected:
  VIEW_REC view_{};
  void SetUp() override {
    vp2_init(&view_.proj.window);
    vp2_set_device_rect(&view_.proj.window, 0, 0, 100, 100);
  }
  // A parallel plan view of the window -10..10, optionally with a far plane at z = far.
  void plan(bool far = false, double far_z = -5) {
    VIEW_DEF def;
    const D_POINT eye = {0, 0, 10}, o = {0, 0, 0};
    viewdef_init(&def, &eye, &o, 1);
    if (far) viewdef_set_back_clip(&def, far_z);
    const D_POINT lo = {-10, -10, -10}, hi = {10, 10, 10};
    ASSERT_EQ(view_setup_parallel(&view_.proj, &def, &lo, &hi, 1), 1);
    view_build_planes(&view_);
  }
};

TEST_F(ViewCullTest, BoxCases) {
  struct Case {
    const char* what;
    int setup;  // 0 no planes, 1 plan view, 2 plan view with a far plane, 3 perspective
    D_POINT a, b;
    std::uint8_t draw_vis;
    int clip;
    std::uint8_t cull_vis;
  } cases[] = {
      {"no planes: inside", 0, {1e9, 1e9, 1e9}, {2e9, 2e9, 2e9}, CULL_INSIDE, 0, CULL_INSIDE},
      {"beyond the far plane though astride the left", 2, {-20, -1, -9}, {0, 1, -6}, CULL_OUTSIDE, 0, CULL_OUTSIDE},
      {"astride a side plane only", 1, {5, -1, -1}, {20, 1, 1}, CULL_INSIDE, 0, CULL_CROSSING},
      {"astride the perspective near plane", 3, {-1, -1, -1}, {1, 1, 30}, CULL_CROSSING, 1, CULL_CROSSING},
      {"touching a side from inside", 1, {0, 0, 0}, {10, 10, 1}, CULL_INSIDE, 0, CULL_INSIDE},
  };
  for (const Case& c : cases) {
    // The planes outlive a case, so without this reset setup 0 would be tested against the
    // previous case's planes.
    cull_state.plane_count = cull_state.volume_count = 0;
    if (c.setup == 1 || c.setup == 2) plan(c.setup == 2);
    if (c.setup == 3) {
      VIEW_DEF def;
      const D_POINT eye = {0, 0, 20}, o = {0, 0, 0}, lo = {-1, -1, -1}, hi = {1, 1, 1};
      viewdef_init(&def, &eye, &o, 0);
      ASSERT_EQ(view_setup(&view_.proj, &def, &lo, &hi), 1);
      view_build_planes(&view_);
      EXPECT_EQ(cull_state.plane_count, 5);
      EXPECT_EQ(cull_state.volume_count, 4);
    }
    const Box box(c.a, c.b);
    // 7 is neither expected value, so the check below fails if box_cull_draw leaves the field
    // unwritten.
    cull_state.clip_needed = 7;
    EXPECT_EQ(box_cull_draw(box.bytes), 1) << c.what;
    EXPECT_EQ(cull_state.visibility, c.draw_vis) << c.what;
    EXPECT_EQ(cull_state.clip_needed, c.clip) << c.what;
    // Here 2 means crossing, while 1 covers both inside and outside; only visibility separates
    // those two. For x from 5 to 20 across the side at 10, box_cull reports crossing though
    // box_cull_draw reported inside.
    EXPECT_EQ(box_cull(box.bytes), c.cull_vis == CULL_CROSSING ? 2 : 1) << c.what;
    EXPECT_EQ(cull_state.visibility, c.cull_vis) << c.what;
  }
}

TEST_F(ViewCullTest, PlanesFollowTheWindowInWorldCoordinates) {
  plan(true, -5);
  ASSERT_EQ(cull_state.plane_count, 5);
  ASSERT_EQ(cull_state.volume_count, 5);
  // A point just inside each side is inside; the window is square about the origin.
  const double half = view_.proj.window.wx1;
  for (int i = 0; i < 4; ++i) {
    // Planes 0 to 3 are left, right, bottom and top. With half = 10, plane 0 is tried at x =
    // -9.99, inside, then at -19.98, outside.
    const double x = (i == 0 ? -1 : i == 1 ? 1 : 0) * (half - 0.01), y = (i == 2 ? -1 : i == 3 ? 1 : 0) * (half - 0.01);
    EXPECT_GT(cull_state.a[i] * x + cull_state.b[i] * y + cull_state.d[i], 0) << i;
    EXPECT_LT(cull_state.a[i] * 2 * x + cull_state.b[i] * 2 * y + cull_state.d[i], 0) << i;
  }
  EXPECT_NEAR(cull_state.c[4] * -5 + cull_state.d[4], 0, 1e-12);  // the far plane lies at z = -5
}

}  // namespace
