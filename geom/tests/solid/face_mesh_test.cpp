/*
 * Meshes flat faces built from point loops with mesh_cntr_faces and checks the result by area,
 * counts, normals and edge length. Each test builds a record into r_, which the fixture owns and
 * frees, and hands the mesh to expect_cover with an area known beforehand. A test that builds more
 * than once frees r_ before the next build, or the earlier record would leak. Borders run
 * counter-clockwise and holes clockwise, so signed areas add up.
 */
#include "geom/solid/face_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

std::vector<D_POINT> square(double x0, double y0, double side, double z, bool hole) {
  std::vector<D_POINT> s{{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
  // Swapping corners 1 and 3 keeps the start corner and reverses the walk: a unit square becomes
  // (0,0), (0,1), (1,1), (1,0), which is clockwise.
  if (hole) std::swap(s[1], s[3]);
  return s;
}

// Every triangle turns about +z and together they cover the area.
void expect_cover(const MESH_FACES& m, double area) {
  double sum = 0;
  for (const MESH_TRI& t : m.tris) {
    const D_POINT &a = m.verts[t.a], &b = m.verts[t.b], &c = m.verts[t.c];
    const double s = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    // With no negative areas to cancel, an overlap pushes the sum above the area and a gap leaves
    // it below.
    EXPECT_GT(s, 0);
    sum += s;
  }
  EXPECT_NEAR(sum, area, 1e-9 * area);
}

class FaceMeshTest : public geo_test::GeoTest {
 protected:
  void TearDown() override {
    cntr_free(&r_);
    GeoTest::TearDown();
  }
  CNTR* r_ = nullptr;
};

TEST_F(FaceMeshTest, SmallFacesSplitDirectlyAndShareTheirVertices) {
  // A quadrilateral and a triangle on its edge 2-3.
  r_ = cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0}}, {{1, 2, 3, 4}, {2, 5, 3}});
  struct Case {
    int mode;
    std::size_t normals;
  };
  // Mode 0 gives one normal per shared vertex (5), mode 1 one per triangle corner (3 x 3 = 9),
  // mode 2 none. The vertices stay 5 in each mode, not 4 + 3, since both faces use the two on edge
  // 2-3.
  for (const Case c : {Case{0, 5}, Case{1, 9}, Case{2, 0}}) {
    MESH_FACES m;
    ASSERT_EQ(mesh_cntr_faces(nullptr, r_, 1e-3, &m, c.mode), 1);
    EXPECT_EQ(m.verts.size(), 5u) << c.mode;
    EXPECT_EQ(m.tris.size(), 3u) << c.mode;
    EXPECT_EQ(m.normals.size(), c.normals) << c.mode;
    for (const D_POINT& n : m.normals) EXPECT_TRUE(geo_test::near(n, {0, 0, 1}));
    expect_cover(m, 1.5);
  }
}

TEST_F(FaceMeshTest, ASquareWithAHoleGetsEvenTrianglesAnywhere) {
  std::size_t at_origin = 0;
  for (double shift : {0.0, -100.0}) {
    cntr_free(&r_);
    r_ = cntr_build::face_with_holes(
        {square(shift, shift, 10, shift, false), square(shift + 3, shift + 3, 4, shift, true)});
    MESH_FACES m;
    ASSERT_EQ(mesh_cntr_faces(nullptr, r_, 1, &m, 2), 1);
    expect_cover(m, 84);
    // Boundary points lie on the rings; the count is the capacity.
    std::size_t boundary = 0;
    for (const D_POINT& p : m.verts) {
      const double x = p.x - shift, y = p.y - shift;
      const bool outer =
          std::fabs(x) < 1e-9 || std::fabs(x - 10) < 1e-9 || std::fabs(y) < 1e-9 || std::fabs(y - 10) < 1e-9;
      const bool inner = (std::fabs(x - 3) < 1e-9 || std::fabs(x - 7) < 1e-9) && y > 3 - 1e-9 && y < 7 + 1e-9;
      const bool inner2 = (std::fabs(y - 3) < 1e-9 || std::fabs(y - 7) < 1e-9) && x > 3 - 1e-9 && x < 7 + 1e-9;
      if (outer || inner || inner2) ++boundary;
    }
    const std::size_t interior = m.verts.size() - boundary;
    EXPECT_GT(interior, 0u);
    // Euler's count for a triangulated face is boundary + 2 x interior + 2 x holes - 2. One hole
    // makes the last terms cancel; the 8 corners alone would give 8 triangles.
    EXPECT_EQ(m.tris.size(), boundary + 2 * interior + 2 - 2);
    // The element size is a fifth of the diagonal; edges keep near it.
    const double e = std::sqrt(200.0) / 5;
    double total = 0;
    for (const MESH_TRI& t : m.tris)
      for (auto [a, b] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
        total += std::hypot(m.verts[a].x - m.verts[b].x, m.verts[a].y - m.verts[b].y);
    // The mean is over triangle sides, so an inner edge counts twice and a border edge once. With
    // e = 2.83 it must fall between 1.41 and 4.24.
    const double mean = total / (3.0 * static_cast<double>(m.tris.size()));
    EXPECT_GT(mean, 0.5 * e);
    EXPECT_LT(mean, 1.5 * e);
    if (shift == 0)
      at_origin = m.tris.size();
    else
      EXPECT_EQ(m.tris.size(), at_origin);  // the same mesh at negative coordinates
  }
}

TEST_F(FaceMeshTest, AFaceOfManyPointsIsMeshedWhole) {
  std::vector<D_POINT> circle;
  for (int k = 0; k < 600; ++k)
    circle.push_back({10 * std::cos(2 * M_PI * k / 600), 10 * std::sin(2 * M_PI * k / 600), 0});
  r_ = cntr_build::face_with_holes({circle});
  MESH_FACES m;
  ASSERT_EQ(mesh_cntr_faces(nullptr, r_, 1, &m, 0), 1);
  EXPECT_GE(m.verts.size(), 600u);
  EXPECT_EQ(m.normals.size(), m.verts.size());
  expect_cover(m, 600 * 100 * std::sin(2 * M_PI / 600) / 2);
}

// Seeded star-shaped faces with holes: every mesh covers its face exactly.
TEST_F(FaceMeshTest, SeededFacesWithHolesAreCoveredExactly) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::vector<D_POINT>> loops(1);
    const int n = 5 + static_cast<int>(unit(rng) * 30);
    for (int k = 0; k < n; ++k) {
      const double t = 2 * M_PI * k / n, rad = 40 + 10 * unit(rng);
      loops[0].push_back({rad * std::cos(t), rad * std::sin(t), 0});
    }
    const int cells = 1 + static_cast<int>(unit(rng) * 4);
    const double cell = 52.0 / cells;
    for (int i = 0; i < cells; ++i)
      for (int j = 0; j < cells; ++j) {
        if (unit(rng) < 0.3) continue;
        const int m = 3 + static_cast<int>(unit(rng) * 6);
        // The radius is 0.15 to 0.4 of a cell, under half, so holes in neighbouring cells cannot
        // touch.
        const double r0 = cell * (0.15 + 0.25 * unit(rng)), turn = unit(rng);
        std::vector<D_POINT> hole;
        for (int k = m - 1; k >= 0; --k) {
          const double t = 2 * M_PI * (k + turn) / m;
          hole.push_back({-26 + cell * (i + 0.5) + r0 * std::cos(t), -26 + cell * (j + 0.5) + r0 * std::sin(t), 0});
        }
        loops.push_back(hole);
      }
    double area = 0;
    // The clockwise holes give negative terms, so the sum is the border's area less the holes.
    for (const auto& l : loops)
      for (std::size_t i = 0; i < l.size(); ++i)
        area += (l[i].x * l[(i + 1) % l.size()].y - l[(i + 1) % l.size()].x * l[i].y) / 2;
    cntr_free(&r_);
    r_ = cntr_build::face_with_holes(loops);
    MESH_FACES m;
    ASSERT_EQ(mesh_cntr_faces(nullptr, r_, 1, &m, 2), 1);
    SCOPED_TRACE(seed);
    expect_cover(m, area);
  }
}

}  // namespace
