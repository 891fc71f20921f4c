// The clip box: its corners and inward planes, the views' planes while the
// clip is on (kept through a camera set-up), the extents it lends the fits and
// gives back exactly, and a box defined while the clip is off.
#include "render/views/clip_box.h"

#include <gtest/gtest.h>

#include "render/views/view_rec.h"

namespace clip_box_test {

class ClipBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    clip_box_state = CLIP_BOX_STATE{};
    saved_[0] = viewdef_state.view_scene_extents[0];
    saved_[1] = viewdef_state.view_scene_extents[1];
    VIEW_REC& v = views_state.view_array[0];
    ASSERT_EQ(view_init_plan(&v.proj, 0, 0, 199, 199), 1);
    v.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  }
  void TearDown() override {
    clip_box_switch(0);
    clip_box_state = CLIP_BOX_STATE{};
    viewdef_state.view_scene_extents[0] = saved_[0];
    viewdef_state.view_scene_extents[1] = saved_[1];
    views_free();
  }
  // A box 10 x 20 x 30 from (5, 5, 0), turned a quarter about z.
  static void define() {
    MAT4 frame;
    mat4_identity(&frame);
    mat4_rotate_axis(&frame, 3, 90);
    const D_POINT at = {5, 5, 0}, size = {10, 20, 30};
    mat4_translate(&frame, &at);
    clip_box_set(&frame, &size);
  }
  static bool kept(const D_POINT& world) {
    const VIEW_PROJ& p = views_state.view_array[0].proj;
    D_POINT v;
    mat4_xform_point(&p.to_view, &world, &v);
    return view_point_in_clip(&p, &v, view_clip_plane_count(&p)) != 0;
  }
  D_POINT saved_[2];
};

TEST_F(ClipBoxTest, CornersAndPlanesHoldTheInside) {
  define();
  ASSERT_EQ(clip_box_state.defined, 1);
  // Corner 4 stands above corner 0; x runs along the frame's x (world y).
  EXPECT_NEAR(clip_box_state.corners[4].z - clip_box_state.corners[0].z, 30, 1e-9);
  EXPECT_NEAR(clip_box_state.corners[1].y - clip_box_state.corners[0].y, 10, 1e-9);
  D_POINT centre = {0, 0, 0};
  for (const D_POINT& c : clip_box_state.corners) vec3_add(&centre, &c, &centre);
  centre = {centre.x / 8, centre.y / 8, centre.z / 8};
  for (int f = 0; f < 6; ++f)
    EXPECT_GT(vec3_dot(&clip_box_state.plane_normals[f], &centre) + clip_box_state.plane_d[f], 0) << f;
}

TEST_F(ClipBoxTest, ABoxDefinedWhileOffChangesNoView) {
  const VIEW_PROJ before = views_state.view_array[0].proj;
  define();
  const VIEW_PROJ& after = views_state.view_array[0].proj;
  EXPECT_EQ(after.plane_count_all, before.plane_count_all);
  EXPECT_EQ(after.clip_flags, before.clip_flags);
  EXPECT_TRUE(kept({100, 100, 100}));
}

TEST_F(ClipBoxTest, ClipOnClipsAndOffGivesTheExtentsBackExactly) {
  viewdef_state.view_scene_extents[0] = {-1.25, -2.5, -3.75};
  viewdef_state.view_scene_extents[1] = {101.1, 202.2, 303.3};
  // Without a box the clip stays off.
  EXPECT_EQ(clip_box_switch(1), 0);
  EXPECT_EQ(clip_box_state.clip_on, 0);
  define();
  ASSERT_EQ(clip_box_switch(1), 1);
  const VIEW_PROJ& p = views_state.view_array[0].proj;
  EXPECT_EQ(p.plane_count_all, p.plane_count + 6);
  EXPECT_TRUE(p.clip_flags & VIEW_CLIP_BOX);
  EXPECT_TRUE(kept({0, 10, 15}));
  EXPECT_FALSE(kept({0, 10, 31}));
  EXPECT_FALSE(kept({-16, 10, 15}));
  // The extents are the box's bounds.
  EXPECT_NEAR(viewdef_state.view_scene_extents[0].x, -15, 1e-9);
  EXPECT_NEAR(viewdef_state.view_scene_extents[1].y, 15, 1e-9);
  // A camera applied meanwhile keeps the planes.
  VIEW_DEF def;
  const D_POINT eye = {0, -100, 0}, target = {0, 0, 0};
  ASSERT_EQ(viewdef_init(&def, &eye, &target, 1), 1);
  ASSERT_EQ(view_setup(&views_state.view_array[0].proj, &def, nullptr, nullptr), 1);
  EXPECT_EQ(p.plane_count_all, p.plane_count + 6);
  EXPECT_FALSE(kept({0, 10, 31}));
  ASSERT_EQ(clip_box_switch(0), 1);
  EXPECT_EQ(p.plane_count_all, p.plane_count);
  EXPECT_FALSE(p.clip_flags & VIEW_CLIP_BOX);
  EXPECT_EQ(viewdef_state.view_scene_extents[0].x, -1.25);
  EXPECT_EQ(viewdef_state.view_scene_extents[0].z, -3.75);
  EXPECT_EQ(viewdef_state.view_scene_extents[1].y, 202.2);
  EXPECT_EQ(viewdef_state.view_scene_extents[1].z, 303.3);
  EXPECT_TRUE(kept({0, 10, 31}));
}

}  // namespace clip_box_test
