// The drawing transform applied to an item's vertices, normals and points.
#include "render/displist/draw_xform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DrawXform : public ::testing::Test {
 protected:
  void SetUp() override { draw_xform_set(nullptr, nullptr); }
  void TearDown() override {
    draw_xform_set(nullptr, nullptr);
    draw_xform.item = {};
    draw_xform.clip_state = draw_xform.clip_forced = 0;
  }
  // One vertex and one normal as the current item; both after the transform.
  static std::vector<float> apply(std::vector<float> vertex, std::vector<float> normal) {
    draw_xform.item = {};
    draw_xform.item.vertex_count = 1;
    draw_xform.item.vertices = vertex.data();
    draw_xform.item.normal_count = 1;
    draw_xform.item.normals = normal.data();
    draw_xform_positions_normals();
    draw_xform.item = {};
    vertex.insert(vertex.end(), normal.begin(), normal.end());
    return vertex;
  }
};

MAT4 diagonal(double x, double y, double z) {
  MAT4 m;
  mat4_identity(&m);
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

// A mirroring matrix turns the front faces round until the next set.
TEST_F(DrawXform, MirrorFlipsTheFrontFaceUntilTheNextSet) {
  const MAT4 mirror = diagonal(-1, 1, 1);
  draw_xform_set(&mirror, nullptr);
  EXPECT_EQ(draw_xform.mode, 2);
  EXPECT_EQ(draw_xform.front_face, 0);
  const MAT4 turn = diagonal(-1, -1, 1);  // a half turn keeps orientation
  draw_xform_set(&turn, nullptr);
  EXPECT_EQ(draw_xform.front_face, 1);
  draw_xform_set(&mirror, nullptr);
  draw_xform_set(nullptr, nullptr);
  EXPECT_EQ(draw_xform.mode, 0);
  EXPECT_EQ(draw_xform.front_face, 1);
}

// Each mode on a vertex and a normal: off leaves both, an offset alone moves
// only vertices, a matrix with an offset turns both and then moves the
// vertex by the offset; a uniform scale scales normals as it does vectors,
// and a non-uniform one keeps them square to the moved faces.
TEST_F(DrawXform, ModesOnVerticesAndNormals) {
  MAT4 turn;
  mat4_identity(&turn);
  mat4_rotate_axis(&turn, 3, 90.0);
  const MAT4 scale = diagonal(2, 2, 2);
  const D_POINT offset{10, 0, 0};
  struct Case {
    const char* name;
    const MAT4* matrix;
    const D_POINT* offset;
    int mode;
    std::vector<float> want;  // vertex, normal
  } cases[] = {
      {"off", nullptr, nullptr, 0, {1, 0, 0, 1, 0, 0}},
      {"offset only", nullptr, &offset, 1, {11, 0, 0, 1, 0, 0}},
      {"offset after turn", &turn, &offset, 2, {10, 1, 0, 0, 1, 0}},
      {"scale", &scale, nullptr, 2, {2, 0, 0, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw_xform_set(c.matrix, c.offset);
    EXPECT_EQ(draw_xform.mode, c.mode);
    const std::vector<float> got = apply({1, 0, 0}, {1, 0, 0});
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6) << i;
  }
  // The face x + y = 0 stretched along x: its normal (1, 1, 0) turns to
  // (1, 2, 0), square to the moved edges (2, -1, 0) and (0, 0, 1).
  const MAT4 stretch = diagonal(2, 1, 1);
  draw_xform_set(&stretch, nullptr);
  const std::vector<float> got = apply({0, 0, 0}, {1, 1, 0});
  EXPECT_NEAR(2 * got[3] - got[4], 0, 1e-6);
  EXPECT_NEAR(got[5], 0, 1e-6);
  EXPECT_GT(got[3], 0);
  // A rotation given with mode 1 is ignored: only the offset moves the point.
  draw_xform_set(nullptr, &offset);
  float p[3] = {0, 1, 0};
  draw_xform_point(p);
  EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{10, 1, 0}));
}

// With a transform on, the untransformed box of an item cannot be tested:
// every primitive is clipped instead.
TEST_F(DrawXform, BoxItemsClipEachPrimitiveUnderATransform) {
  EXPECT_EQ(draw_xform_box_item(), 0);
  EXPECT_EQ(draw_xform.clip_state, 0);
  const D_POINT offset{1, 0, 0};
  draw_xform_set(nullptr, &offset);
  EXPECT_EQ(draw_xform_box_item(), 1);
  EXPECT_EQ(draw_xform.clip_state, 2);
  EXPECT_EQ(draw_xform.clip_forced, 1);
  EXPECT_EQ(draw_override_active(), 0);
  int record = 0;
  draw_xform.override_record = &record;
  EXPECT_EQ(draw_override_active(), 1);
  draw_xform.override_record = nullptr;
}

}  // namespace
