/*
 * Checks how surface materials are made from palette colours and library records, and how a box is
 * turned into a shaded mesh. The material calls fill a SHADE_MATERIAL given by the caller, reading
 * pal_state when they start from a colour index. The box call writes into the global dl_mesh
 * instead, so a mesh must be copied before the next one is built. In a material, the fourth
 * diffuse value is the transparency and the fourth ambient value is one minus it.
 */
#include "render/draw/shade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/displist/displist.h"
#include "render/palette/palette.h"

namespace {

// Tests may change the palette and shade_two_sided freely: the palette is copied before each test
// and put back after it, and the switch returns to 0.
class ShadeTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = pal_state; }
  void TearDown() override {
    pal_state = saved_;
    shade_two_sided = 0;
  }
  // Takes red, green, blue but stores them blue first, the byte order of the palette entries.
  static void entry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    pal_state.pal_entries[index][0] = b;
    pal_state.pal_entries[index][1] = g;
    pal_state.pal_entries[index][2] = r;
  }
  PAL_STATE saved_;
};

void expect_rgba(const float c[4], float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c[0], r);
  EXPECT_FLOAT_EQ(c[1], g);
  EXPECT_FLOAT_EQ(c[2], b);
  EXPECT_FLOAT_EQ(c[3], a);
}

TEST_F(ShadeTest, ColourMaterialsFollowThePalette) {
  entry(0, 0, 0, 0);
  SHADE_MATERIAL m;
  // Black has no largest component to scale up from, so it gets fixed greys: 0.3 ambient and 0.5
  // specular.
  shade_material_from_colour(0, &m);
  expect_rgba(m.ambient, 0.3f, 0.3f, 0.3f, 1.0f);
  expect_rgba(m.diffuse, 0, 0, 0, 0);
  expect_rgba(m.specular, 0.5f, 0.5f, 0.5f, 1.0f);
  expect_rgba(m.emission, 0, 0, 0, 1.0f);
  EXPECT_EQ(m.shininess, 128.0f);

  // Half red, a quarter green: A brought to 0.8 at its largest, C half the largest.
  entry(5, 255, 51, 0);
  // The bytes 255, 51, 0 become 1.0, 0.2, 0. Ambient is scaled so that its largest part is 0.8,
  // which takes green to 0.16, and its fourth value is 1 - 0.25 = 0.75.
  shade_material_from_colour(5, &m, 0.25f);
  expect_rgba(m.diffuse, 1.0f, 0.2f, 0.0f, 0.25f);
  expect_rgba(m.ambient, 0.8f, 0.16f, 0.0f, 0.75f);
  expect_rgba(m.specular, 0.5f, 0.5f, 0.5f, 1.0f);

  float c[4];
  // The last argument is the value that a full 255 maps to: 51 / 255 * 127.5 = 25.5, neither
  // rounded nor clamped.
  shade_colour_rgba(5, c, 127.5f);
  expect_rgba(c, 127.5f, 25.5f, 0.0f, 0.0f);

  shade_material_grey(&m);
  for (const float* k : {m.ambient, m.diffuse, m.specular, m.emission}) {
    EXPECT_EQ(k[0], k[1]);
    EXPECT_EQ(k[1], k[2]);
  }
  // Grey takes the largest component, not the average: (0.8, 0.16, 0) becomes 0.8, where the mean
  // would be 0.32. The transparency is left alone.
  EXPECT_FLOAT_EQ(m.ambient[0], 0.8f);
  EXPECT_FLOAT_EQ(m.diffuse[3], 0.25f);
}

TEST_F(ShadeTest, LibraryMaterialsAndTransparency) {
  const SHADE_LIBRARY_MATERIAL lib{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, {0.0f, 0.1f, 0.0f},
                                   40.0f, 0.3f};
  SHADE_MATERIAL m;
  shade_material_from_record(&lib, &m);
  expect_rgba(m.diffuse, 0.1f, 0.2f, 0.3f, 0.3f);
  expect_rgba(m.ambient, 0.4f, 0.5f, 0.6f, 0.7f);
  expect_rgba(m.specular, 0.7f, 0.8f, 0.9f, 1.0f);
  expect_rgba(m.emission, 0.0f, 0.1f, 0.0f, 1.0f);
  EXPECT_EQ(m.shininess, 40.0f);
  // A transparency passed in replaces the record's own 0.3, and the ambient complement follows it
  // to 0.4.
  shade_material_from_record(&lib, &m, 0.6f);
  EXPECT_FLOAT_EQ(m.diffuse[3], 0.6f);
  EXPECT_FLOAT_EQ(m.ambient[3], 0.4f);
  // Raising never lowers.
  shade_material_raise_transparency(&m, 0.5f);
  EXPECT_FLOAT_EQ(m.diffuse[3], 0.6f);
  shade_material_raise_transparency(&m, 0.9f);
  EXPECT_FLOAT_EQ(m.diffuse[3], 0.9f);
  EXPECT_NEAR(m.ambient[3], 0.1f, 1e-6);

  shade_material_default(&m);
  expect_rgba(m.diffuse, 0.8f, 0.8f, 0.8f, 0.0f);
  EXPECT_EQ(shade_rgb_max(m.specular), 0.5f);
}

// A snapshot of dl_mesh, needed because building the second box overwrites the first. The default
// comparison is exact, down to the last bit of rounding that affects a value.
struct MeshCopy {
  std::vector<float> pos, norm, uv;
  std::vector<std::uint16_t> tri;
  bool operator==(const MeshCopy&) const = default;
};
MeshCopy copy_mesh() {
  MeshCopy c;
  c.pos.assign(&dl_mesh.pos[0][0], &dl_mesh.pos[0][0] + 3 * dl_mesh.n_pos);
  c.norm.assign(&dl_mesh.norm[0][0], &dl_mesh.norm[0][0] + 3 * dl_mesh.n_norm);
  // Texture coordinates belong to corners, two for each, while positions are shared between faces.
  c.uv.assign(&dl_mesh.uv[0][0], &dl_mesh.uv[0][0] + 2 * dl_mesh.n_corner);
  c.tri = dl_mesh.tri;
  return c;
}

TEST_F(ShadeTest, BoxMeshIsTheSameFromEitherCornerAndFacesOutward) {
  const D_POINT a{1, 2, 3}, b{4, 7, 4};
  MAT4 shift;
  mat4_identity(&shift);
  const D_POINT by{10, 0, 0};
  mat4_translate(&shift, &by);
  shade_box_mesh(&a, &b, &shift);
  const MeshCopy one = copy_mesh();
  shade_box_mesh(&b, &a, &shift);
  EXPECT_EQ(copy_mesh(), one);

  EXPECT_EQ(dl_mesh.flags, DL_MESH_TEXTURED);
  // Faces share the 8 positions but not their corners, since normal and texture coordinates differ
  // from face to face: 6 * 4 = 24 corners and 6 * 2 = 12 triangles.
  EXPECT_EQ(dl_mesh.n_pos, 8);
  EXPECT_EQ(dl_mesh.n_corner, 24);
  EXPECT_EQ(dl_mesh.n_tri, 12);
  EXPECT_EQ(dl_mesh.n_edge, 12);
  EXPECT_EQ(dl_mesh.n_cand, 0);
  EXPECT_EQ(dl_mesh.n_part, 6);
  EXPECT_EQ(dl_mesh.part_tag[5], 6);
  // Position 6 is the far corner, moved by the matrix.
  EXPECT_EQ(dl_mesh.pos[6][0], 14.0f);
  EXPECT_EQ(dl_mesh.pos[6][1], 7.0f);
  EXPECT_EQ(dl_mesh.pos[6][2], 4.0f);
  // Every triangle's corners carry its normal, which points away from the box centre.
  const float centre[3] = {12.5f, 4.5f, 3.5f};
  // A triangle names corners, and each corner leads to a position and a normal. On the +x face,
  // for example, the dot product is (14 - 12.5) * 1 = 1.5; a normal turned inward would make it
  // negative.
  for (int t = 0; t < 12; ++t) {
    const int n = dl_mesh.tri_norm[t];
    for (int k = 0; k < 3; ++k) {
      const int corner = dl_mesh.tri[3 * t + k];
      EXPECT_EQ(dl_mesh.corner_norm[corner], n);
      const float* p = dl_mesh.pos[dl_mesh.corner_pos[corner]];
      float dot = 0;
      for (int i = 0; i < 3; ++i) dot += (p[i] - centre[i]) * dl_mesh.norm[n][i];
      EXPECT_GT(dot, 0) << t;
    }
  }
  // Texture coordinates run over the face's own sizes: corner 2 is (dy, dz) on the -x face.
  EXPECT_EQ(dl_mesh.uv[2][0], 5.0f);
  EXPECT_EQ(dl_mesh.uv[2][1], 1.0f);
  shade_two_sided = 1;
  // Without a matrix the box stays where it is, so x starts at 1 and not at 11. The two-sided
  // switch is read when the mesh is built.
  shade_box_mesh(&a, &b, nullptr);
  EXPECT_EQ(dl_mesh.flags, DL_MESH_TEXTURED | DL_MESH_TWO_SIDED);
  EXPECT_EQ(dl_mesh.pos[0][0], 1.0f);
}

}  // namespace
