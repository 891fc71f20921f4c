/*
 * Follows a camera from its definition to a working view and back. An eye and a target make a
 * VIEW_DEF, the setters adjust it or refuse a bad value, and view_setup turns it and a box into a
 * VIEW_PROJ. That view then projects and clips points and has its window changed, zoomed or
 * fitted, and viewdef_from_view recovers a definition from it. The fixture prepares the device
 * rectangle first.
 */
#include "geom/kernel/viewdef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geom/kernel/lines.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class ViewDefTest : public geo_test::GeoTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so view changes do not carry over.
  VIEW_PROJ view_{};
  void SetUp() override {
    GeoTest::SetUp();
    vp2_init(&view_.window);
    vp2_set_device_rect(&view_.window, 0, 0, 400, 300);
  }
  // A last argument of 0 asks for perspective, 1 for a parallel view. The check is an EXPECT
  // because ASSERT macros return without a value and cannot be used in a function that returns
  // one.
  VIEW_DEF perspective(D_POINT eye, D_POINT target = {0, 0, 0}) {
    VIEW_DEF def;
    EXPECT_EQ(viewdef_init(&def, &eye, &target, 0), 1);
    return def;
  }
};

TEST_F(ViewDefTest, TwistIsStoredInOneTurn) {
  struct Case {
    double in, stored;
    bool flag;
  } cases[] = {{-GEO_HALF_PI, 3 * GEO_HALF_PI, true}, {1e-7, 0, false},          {GEO_TWO_PI, 0, false},
               {-1e-17, 0, false},                   {7 * GEO_HALF_PI, 3 * GEO_HALF_PI, true},
               {-5 * GEO_PI, GEO_PI, true}};
  // Twists are reduced to the range from 0 up to but not including 2π: -π/2 becomes 3π/2 and -5π
  // becomes π. Adding 2π to -1e-17 would round to 2π itself, outside the range, so that case must
  // give 0. The flag is set only when a twist remains.
  for (const Case& c : cases) {
    VIEW_DEF def{};
    viewdef_set_twist(&def, c.in);
    EXPECT_NEAR(def.twist, c.stored, 1e-12) << c.in;
    EXPECT_GE(def.twist, 0) << c.in;
    EXPECT_LT(def.twist, GEO_TWO_PI) << c.in;
    EXPECT_EQ((def.flags & VIEWDEF_TWIST) != 0, c.flag) << c.in;
  }
}

TEST_F(ViewDefTest, CameraLimitsRefuseOrClamp) {
  const D_POINT o = {0, 0, 0}, e = {0, 0, 10};
  VIEW_DEF def;
  EXPECT_EQ(viewdef_init(&def, &o, &o, 0), 0);
  EXPECT_EQ(viewdef_init(&def, &e, &o, 0), 1);
  EXPECT_EQ(def.lens, VIEW_LENS_DEFAULT);
  EXPECT_EQ(viewdef_set_eye(&def, &o), 0);
  // A lens that is too large is refused and the old one stays, while a negative one is accepted by
  // its absolute value.
  EXPECT_EQ(viewdef_set_lens(&def, 1.2), 0);
  EXPECT_EQ(def.lens, VIEW_LENS_DEFAULT);
  EXPECT_EQ(viewdef_set_lens(&def, -0.5), 1);
  EXPECT_EQ(def.lens, 0.5);

  // Perspective clips are distances from the eye: positive, front before back.
  EXPECT_EQ(viewdef_set_front_clip(&def, 0), 0);
  EXPECT_EQ(viewdef_set_back_clip(&def, 5), 1);
  // Equal distances are refused too: with the back at 5 the front has to be nearer than 5.
  EXPECT_EQ(viewdef_set_front_clip(&def, 5), 0);
  EXPECT_EQ(viewdef_set_front_clip(&def, 2), 1);
  EXPECT_EQ(def.flags & (VIEWDEF_FRONT | VIEWDEF_BACK), VIEWDEF_FRONT | VIEWDEF_BACK);
  // Parallel clips are view z values: the front lies above the back.
  VIEW_DEF par;
  viewdef_init(&par, &e, &o, 1);
  EXPECT_EQ(viewdef_set_back_clip(&par, 3), 1);
  // With the back at z = 3, a front at 3 or -1 is not above it and is refused; 4 is accepted.
  EXPECT_EQ(viewdef_set_front_clip(&par, 3), 0);
  EXPECT_EQ(viewdef_set_front_clip(&par, -1), 0);
  EXPECT_EQ(viewdef_set_front_clip(&par, 4), 1);

  EXPECT_EQ(view_init_plan(&view_, 10, 0, 5, 100), 0);
  EXPECT_EQ(view_init_plan(&view_, 0, 0, 100, 100), 1);
}

TEST_F(ViewDefTest, RecordRoundTripsThroughItsEightyOneBytes) {
  VIEW_DEF def = perspective({1, 2, 3}, {4, 5, 6});
  viewdef_set_twist(&def, 0.25);
  viewdef_set_front_clip(&def, 0.5);
  std::uint8_t bytes[VIEW_DEF_SIZE];
  viewdef_write(&def, bytes);
  EXPECT_EQ(bytes[0], VIEWDEF_TWIST | VIEWDEF_FRONT);
  double lens;
  // The record is packed: one flag byte and six doubles for eye and target put the lens at 1 + 48
  // = 49, and four more doubles end it at 81. A double at offset 49 is not aligned, so it is
  // copied out and not read through a cast pointer.
  std::memcpy(&lens, bytes + 49, 8);
  EXPECT_EQ(lens, VIEW_LENS_DEFAULT);
  VIEW_DEF back{};
  viewdef_read(bytes, &back);
  EXPECT_EQ(std::memcmp(&back.eye, &def.eye, sizeof(D_POINT)), 0);
  EXPECT_EQ(back.target.z, 6);
  EXPECT_EQ(back.twist, 0.25);
  EXPECT_EQ(back.front, 0.5);
  EXPECT_EQ(back.flags, def.flags);
}

TEST_F(ViewDefTest, PlanViewKeepsWorldAxes) {
  ASSERT_EQ(view_init_plan(&view_, 0, 0, 100, 100), 1);
  const D_POINT p = {30, 40, 5};
  D_POINT v;
  ASSERT_EQ(viewdef_project_point(&view_, &p, &v), 1);
  EXPECT_TRUE(near(v, p));
  std::int16_t x, y;
  vp2_world_to_device(&view_.window, v.x, v.y, &x, &y);
  EXPECT_EQ(x, 30);
  // Device y runs downwards, so world y 40 in a window 100 high becomes 100 - 40 = 60.
  EXPECT_EQ(y, 60);
}

TEST_F(ViewDefTest, PerspectiveProjectionAndTheFrontPlane) {
  const D_POINT lo = {-1, -1, -1}, hi = {1, 1, 1};
  VIEW_DEF def = perspective({0, 0, 10});
  ASSERT_EQ(view_setup(&view_, &def, &lo, &hi), 1);
  EXPECT_EQ(view_.kind, 1);
  // Without a back clip there are five planes; setting one adds a sixth.
  EXPECT_EQ(view_.plane_count, 5);
  D_POINT out;
  const D_POINT target = {0, 0, 0};
  ASSERT_EQ(viewdef_project_point(&view_, &target, &out), 1);
  EXPECT_TRUE(near(out, {0, 0, 0}));
  // Half-way to the eye a point looks twice as far from the centre.
  const D_POINT mid = {1, 0, 5};
  ASSERT_EQ(viewdef_project_point(&view_, &mid, &out), 1);
  // The point is 5 from the eye and the target is 10, so x is scaled by 10 / 5 = 2.
  EXPECT_NEAR(out.x, 2, 1e-12);
  const D_POINT behind_front = {0, 0, 9.9999}, behind_eye = {0, 0, 20};
  EXPECT_EQ(viewdef_project_point(&view_, &behind_front, &out), 0);
  EXPECT_EQ(viewdef_project_point(&view_, &behind_eye, &out), 0);

  // A segment from the target to behind the eye is cut at the front plane.
  D_POINT a, b;
  int flags = 0;
  // Clipping works in view coordinates, so both ends are transformed first. The results may
  // overwrite the inputs, and flag value 2 reports that the second end was moved.
  mat4_xform_point(&view_.to_view, &target, &a);
  mat4_xform_point(&view_.to_view, &behind_eye, &b);
  ASSERT_EQ(view_clip_segment(&view_, &a, &b, &a, &b, &flags), 1);
  EXPECT_EQ(flags, 2);
}

TEST_F(ViewDefTest, PerspectiveWindowIsClampedToTheLargestAngle) {
  const D_POINT lo = {-1, -1, -1}, hi = {1, 1, 1};
  VIEW_DEF def = perspective({0, 0, 10});
  ASSERT_EQ(view_setup(&view_, &def, &lo, &hi), 1);
  // Half the window height at the target, 10 away from the eye, for the largest lens angle.
  const double limit = 10 * std::tan(VIEW_LENS_MAX);
  int bits = 0;
  ASSERT_EQ(view_set_window(&view_, &bits, -1000, -1000, 1000, 1000), 1);
  EXPECT_EQ(bits, VIEW_WIN_LIMITED | VIEW_WIN_CHANGED);
  EXPECT_LE(view_.window.wy1, limit + 1e-9);
  EXPECT_GE(view_.window.wy0, -limit - 1e-9);

  // A parallel view has no such angle, so the same huge window is taken without the limited bit.
  VIEW_PROJ par = view_;
  const D_POINT e = {0, 0, 10};
  ASSERT_EQ(view_setup_parallel_by_points(&par, &e, nullptr, &lo, &hi, 1), 1);
  ASSERT_EQ(view_set_window(&par, &bits, -1000, -1000, 1000, 1000), 1);
  EXPECT_EQ(bits, VIEW_WIN_CHANGED);
}

TEST_F(ViewDefTest, ZoomAboutAPointKeepsItsScreenPosition) {
  ASSERT_EQ(view_init_plan(&view_, 0, 0, 100, 100), 1);
  int bits = -1;
  const D_POINT fixed = {20, 70, 0};
  ASSERT_EQ(view_zoom_about(&view_, &bits, 1.0, &fixed), 1);
  EXPECT_EQ(bits, 0);
  // The offset of the fixed point on the screen, taken before zooming; it must come out the same
  // with the new scale and offset. A factor of 1 changes nothing and clears the bits, and a factor
  // of 0 is refused.
  const double dx = fixed.x / view_.window.scale - view_.window.offset_x;
  ASSERT_EQ(view_zoom_about(&view_, &bits, 3.0, &fixed), 1);
  EXPECT_EQ(bits, VIEW_WIN_CHANGED);
  EXPECT_NEAR(fixed.x / view_.window.scale - view_.window.offset_x, dx, 1e-9);
  EXPECT_NEAR(view_.window.wx1 - view_.window.wx0, 100.0 / 3, 1e-9);
  EXPECT_EQ(view_zoom_about(&view_, &bits, 0, &fixed), 0);
}

TEST_F(ViewDefTest, FitMovesTheEyeBackUntilTheBoxIsInsideTheCone) {
  const D_POINT lo = {-1, -1, -1}, hi = {1, 1, 1};
  VIEW_DEF def = perspective({0, 0, 10});
  ASSERT_EQ(view_setup(&view_, &def, &lo, &hi), 1);
  const D_POINT big_lo = {-20, -20, -5}, big_hi = {20, 20, 15};  // reaches behind the eye
  int moved = 0;
  ASSERT_EQ(view_fit_box(&view_, &big_lo, &big_hi, &moved), 1);
  EXPECT_EQ(moved, 1);
  // The box reaches up to z = 15 and the eye starts at 10, so it has to rise above 15 before any
  // cone can hold the box.
  EXPECT_GT(view_.eye.z, 15);
  const int count = view_clip_plane_count(&view_);
  // The index picks one of the eight corners. The box is convex, so if all corners are inside the
  // clip planes the whole box is.
  for (int i = 0; i < 8; ++i) {
    D_POINT c, v;
    pt3_pick_coords(&big_lo, &big_hi, i, &c);
    mat4_xform_point(&view_.to_view, &c, &v);
    EXPECT_TRUE(view_point_in_clip(&view_, &v, count)) << i;
  }
  ASSERT_EQ(view_fit_box(&view_, &lo, &hi, &moved), 1);
  // The eye is now far enough away for the small box, and fitting does not bring it closer again.
  EXPECT_EQ(moved, 0);
}

TEST_F(ViewDefTest, DefinitionReadBackFromAView) {
  VIEW_DEF def = perspective({0, -10, 0});
  viewdef_set_twist(&def, 1.0);
  viewdef_set_back_clip(&def, 12);
  const D_POINT lo = {-1, -1, -1}, hi = {1, 1, 1};
  ASSERT_EQ(view_setup(&view_, &def, &lo, &hi), 1);
  EXPECT_EQ(view_.plane_count, 6);
  VIEW_DEF back;
  ASSERT_EQ(viewdef_from_view(&view_, &back), 1);
  EXPECT_EQ(back.flags & VIEWDEF_PARALLEL, 0);
  EXPECT_NEAR(back.twist, 1.0, 1e-12);
  // The back clip comes back as a distance from the eye, the way it was set.
  EXPECT_NEAR(back.back, 12, 1e-9);
  EXPECT_TRUE(near(back.eye, def.eye));

  VIEW_PROJ other = view_;
  const D_POINT front_eye = {0, -10, 0}, o = {0, 0, 0};
  ASSERT_EQ(view_setup_parallel_by_points(&view_, &front_eye, &o, &lo, &hi, 1), 1);
  ASSERT_EQ(view_setup_parallel_by_points(&other, &front_eye, &o, &lo, &hi, 1), 1);
  double offset = 1;
  // Both views are built from the same points, so the offset between them is 0. It starts at 1 to
  // show that it is written.
  EXPECT_EQ(view_axis_aligned(&view_, &other, 0, &offset), 1);
  EXPECT_NEAR(offset, 0, 1e-12);
}

}  // namespace
