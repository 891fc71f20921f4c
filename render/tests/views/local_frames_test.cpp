// Local frames from points and from objects, and the build record of a Path.
#include "render/views/local_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::identity;

D_POINT apply(const MAT4& m, D_POINT p) {
  D_POINT out;
  mat4_xform_point(&m, &p, &out);
  return out;
}
// The image of a local axis direction.
D_POINT axis_of(const MAT4& m, D_POINT d) {
  const D_POINT o = apply(m, {0, 0, 0}), e = apply(m, d);
  return {e.x - o.x, e.y - o.y, e.z - o.z};
}
double det3(const MAT4& m) {
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
         m[2] * (m[4] * m[9] - m[5] * m[8]);
}
void expect_point(D_POINT a, D_POINT b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

class LocalFramesTest : public model_test::ModelTest {
 protected:
  static ENT_HEADER* keep(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // A blob of the length, kind and data bytes given.
  static std::uint8_t* blob(std::uint16_t length, std::uint16_t kind, const std::vector<std::uint8_t>& data) {
    auto* b = static_cast<std::uint8_t*>(VMalloc(4 + static_cast<std::int32_t>(data.size())));
    b[0] = static_cast<std::uint8_t>(length);
    b[1] = static_cast<std::uint8_t>(length >> 8);
    b[2] = static_cast<std::uint8_t>(kind);
    b[3] = static_cast<std::uint8_t>(kind >> 8);
    if (!data.empty()) std::memcpy(b + 4, data.data(), data.size());
    return b;
  }
};

TEST_F(LocalFramesTest, FramesFromPoints) {
  MAT4 m;
  const D_POINT p{10, 0, 0};
  geo_frame_from_points(1, &p, nullptr, nullptr, &m, 0, 1);
  const MAT4 i = identity();
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], k == 3 ? 10 : i[k], 1e-12) << k;

  const D_POINT o{0, 0, 0}, up{0, 0, 5};
  geo_frame_from_points(2, &o, &up, nullptr, &m, 0, 1);
  expect_point(axis_of(m, {1, 0, 0}), {0, 0, 1});
  geo_frame_from_points(2, &o, &up, nullptr, &m, 1, 0);
  expect_point(axis_of(m, {0, 1, 0}), {0, 0, 1});

  // Three points: the third lies in the local x-y plane on the +y side.
  const D_POINT a{1, 2, 3}, b{4, 6, 3}, c{0, 5, 7};
  geo_frame_from_points(3, &a, &b, &c, &m, 0, 1);
  MAT4 back;
  ASSERT_TRUE(mat4_invert(&m, &back));
  const D_POINT local = apply(back, c);
  EXPECT_NEAR(local.z, 0, 1e-9);
  EXPECT_GT(local.y, 0);
  expect_point(apply(m, {0, 0, 0}), a);
  expect_point(axis_of(m, {1, 0, 0}), {0.6, 0.8, 0});
  EXPECT_NEAR(det3(m), 1, 1e-9);

  // Coincident points: a translation only.
  geo_frame_from_points(2, &a, &a, nullptr, &m, 0, 1);
  expect_point(axis_of(m, {0, 0, 1}), {0, 0, 1});
  expect_point(apply(m, {0, 0, 0}), a);
}

TEST_F(LocalFramesTest, FramesOfPlacedObjects) {
  const std::int32_t b = block();
  MAT4 mirrored = identity();
  mirrored[0] = -1;  // x reversed
  mirrored[3] = 7;
  ENT_HEADER* ins = keep(insert(b, mirrored));
  MAT4 m;
  ASSERT_EQ(obj_frame_get(ins, &m, 0, 0), 1);
  EXPECT_GT(det3(m), 0);
  expect_point(axis_of(m, {0, 1, 0}), {0, -1, 0});
  expect_point(apply(m, {0, 0, 0}), {7, 0, 0});
  ASSERT_EQ(obj_frame_get(ins, &m, 0, 1), 1);
  EXPECT_LT(det3(m), 0);

  MAT4 doubled = identity();
  for (int k : {0, 5, 10}) doubled[k] = 2;
  ENT_HEADER* body = keep(obj_alloc(OT_BREP));
  ent_data_as<BREP_DATA>(body)->xform = doubled;
  ASSERT_EQ(obj_frame_get_simple(body, &m), 1);
  for (D_POINT d : {D_POINT{1, 0, 0}, D_POINT{0, 1, 0}, D_POINT{0, 0, 1}}) {
    const D_POINT v = axis_of(m, d);
    EXPECT_NEAR(std::sqrt(vec3_dot(&v, &v)), 1, 1e-12);
  }
}

TEST_F(LocalFramesTest, ThePathsFrameStartsOnItsFirstElement) {
  ENT_HEADER* path = keep(composite(OT_PATH));
  ENT_HEADER* first = add(path, line({3, 0, 0}, {0, 0, 0}));
  add(path, line({3, 0, 0}, {3, 4, 0}));
  first->flags2 |= ENT2_REVERSED_PATH;  // walked from its end
  MAT4 m;
  ASSERT_EQ(obj_frame_get_simple(path, &m), 1);
  expect_point(apply(m, {0, 0, 0}), {0, 0, 0});
  expect_point(axis_of(m, {1, 0, 0}), {1, 0, 0});

  // A build record of kind 400: from the first member's first point towards
  // the last member's first, the first member's second point giving y.
  add(path, line({3, 5, 0}, {3, 9, 0}));
  first->flags2 &= static_cast<std::uint16_t>(~ENT2_REVERSED_PATH);
  path->blob = blob(2, 400, {});
  ASSERT_EQ(obj_frame_get_simple(path, &m), 1);
  expect_point(apply(m, {0, 0, 0}), {3, 0, 0});
  expect_point(axis_of(m, {1, 0, 0}), {0, 1, 0});
  MAT4 back;
  ASSERT_TRUE(mat4_invert(&m, &back));
  EXPECT_GT(apply(back, {0, 0, 0}).y, 0);  // the first member's end on the +y side
}

TEST_F(LocalFramesTest, TheBuildRecordOfAPath) {
  ENT_HEADER* path = keep(composite(OT_PATH));
  ENT_HEADER* l = keep(line({0, 0, 0}, {1, 0, 0}));
  std::uint8_t buffer[8] = {};
  std::uint8_t* big = nullptr;
  EXPECT_EQ(path_build_record_get(path, &big, buffer, sizeof buffer), -1);  // no record
  EXPECT_EQ(path_build_record_get(l, &big, buffer, sizeof buffer), -1);
  path->blob = blob(6, 400, {10, 0, 20, 0});
  EXPECT_EQ(path_build_record_get(path, &big, buffer, sizeof buffer), 400);
  EXPECT_EQ(buffer[0], 10);
  EXPECT_EQ(buffer[2], 20);
  EXPECT_EQ(big, nullptr);
  // Too small a buffer: a block of the data's size.
  EXPECT_EQ(path_build_record_get(path, &big, buffer, 2), 400);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big[2], 20);
  VFree(big);
  EXPECT_EQ(path_build_record_get(path, nullptr, nullptr, 0), -1);  // nowhere to copy
  VFree(path->blob);
  path->blob = blob(1, 400, {});  // a length shorter than its kind word
  EXPECT_EQ(path_build_record_get(path, &big, buffer, sizeof buffer), -1);
  VFree(path->blob);
  path->blob = blob(2, 402, {});
  EXPECT_EQ(path_build_record_get(path, &big, buffer, sizeof buffer), -1);
}

}  // namespace
