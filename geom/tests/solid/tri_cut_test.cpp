/*
 * Cuts one-face contour records into polygons of limited corner count and checks that the pieces
 * cover the face exactly. tri_cut_contour hands its polygons to an operation in the global
 * tri_cut_state; the fixture installs one that stores them through a global pointer, so both must
 * be set up before a cut and restored after it. Area sums, edge flags and piece counts are then
 * compared with hand-worked values, and for seeded faces with a CGAL triangulation. The output
 * accumulates between cuts, so tests that loop clear it first.
 */
#include "geom/solid/tri_cut.h"

#include <gtest/gtest.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/kernel/mat4.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

// Outer loops run counter-clockwise and holes clockwise, so signed areas over a set of loops
// subtract the holes without special handling.
std::vector<D_POINT> rect(double x0, double y0, double x1, double y1, bool hole) {
  if (hole) return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

// Points are 1-based vertex numbers of the record; flags[i] belongs to the side from points[i] to
// the next point, the last side returning to points[0].
struct Polygon {
  std::vector<int> points, flags;
};
// The polygon operation has no parameter for user data, so this pointer is how it reaches the
// running fixture's list; it is null outside a test.
std::vector<Polygon>* g_out = nullptr;

// Copies both arrays, so the stored polygon does not depend on the caller's buffers. The nonzero
// return lets the cut go on; returning 0 makes it fail, as stop_polygons shows.
int collect(const CNTR*, int, int count, const int* points, const int* flags) {
  g_out->push_back({std::vector<int>(points, points + count), std::vector<int>(flags, flags + count)});
  return 1;
}

class TriCutTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // The state is global: it is saved before being cleared, and clearing it also starts the
    // failed count at 0 for every test.
    saved_ = tri_cut_state;
    tri_cut_state = TRI_CUT_STATE{};
    tri_cut_state.ops.polygon = collect;
    g_out = &out_;
  }
  void TearDown() override {
    cntr_free(&r_);
    tri_cut_state = saved_;
    g_out = nullptr;
    GeoTest::TearDown();
  }
  // Signed area in the xy plane of one output polygon.
  double area(const Polygon& p) const {
    // Shoelace sum that ignores z, so it holds only for records lying in an xy plane; it reads the
    // corners from the current r_.
    double a = 0;
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      const D_POINT& s = r_->verts[p.points[i]];
      const D_POINT& e = r_->verts[p.points[(i + 1) % p.points.size()]];
      a += s.x * e.y - e.x * s.y;
    }
    return a / 2;
  }
  // Every polygon turns the face's way, together they cover its area, and a
  // side is flagged exactly when it is an edge of the face.
  void expect_exact_cover(double face_area) {
    double sum = 0;
    for (const Polygon& p : out_) {
      const double a = area(p);
      EXPECT_GT(a, 1e-12);
      sum += a;
      for (std::size_t i = 0; i < p.points.size(); ++i) {
        const int s = p.points[i], e = p.points[(i + 1) % p.points.size()];
        // A cut side joins two vertices that share no edge in the record, so it must carry flag 0.
        // A rectangle cut into two triangles has its diagonal unflagged in both and its four
        // borders flagged.
        EXPECT_EQ(p.flags[i] != 0, cntr_find_edge(r_, s, e) != 0) << s << "-" << e;
      }
    }
    EXPECT_NEAR(sum, face_area, 1e-9 * face_area);
  }
  CNTR* r_ = nullptr;
  std::vector<Polygon> out_;
  TRI_CUT_STATE saved_{};
};

TEST_F(TriCutTest, SmallFacesGoOutWhole) {
  struct Case {
    std::vector<D_POINT> loop;
    int maxv;
    std::size_t polygons;
  };
  // The pentagon with a limit of 4 gives two pieces: one cut adds two corners to the five, and 7 =
  // 3 + 4.
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, 1},
      {rect(0, 0, 2, 1, false), 4, 1},
      {rect(0, 0, 2, 1, false), 3, 2},
      {{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}}, 4, 2},
  };
  for (const Case& c : cases) {
    out_.clear();
    cntr_free(&r_);
    r_ = cntr_build::face_with_holes({c.loop});
    ASSERT_EQ(tri_cut_contour(r_, 7, c.maxv), 1);
    EXPECT_EQ(out_.size(), c.polygons);
    for (const Polygon& p : out_) EXPECT_LE(p.points.size(), static_cast<std::size_t>(c.maxv));
    Polygon whole;
    // With a single loop, vertices 1 to nv in order are the face's own outline, which gives the
    // expected area without a constant per case.
    for (int k = 1; k <= r_->nv; ++k) whole.points.push_back(k);
    expect_exact_cover(area(whole));
  }
  EXPECT_EQ(tri_cut_state.failed, 0);
}

TEST_F(TriCutTest, SquareWithSquareHoleFlagsOnlyTheCuts) {
  for (int maxv : {3, 4}) {
    out_.clear();
    cntr_free(&r_);
    r_ = cntr_build::face_with_holes({rect(0, 0, 4, 4, false), rect(1, 1, 3, 3, true)});
    ASSERT_EQ(tri_cut_contour(r_, 1, maxv), 1);
    // The piece count is fixed only for triangles; with quadrilaterals allowed just the cover is
    // checked, 16 - 4 = 12.
    if (maxv == 3) {
      EXPECT_EQ(out_.size(), 8u);  // n + 2 holes - 2 triangles
    }
    expect_exact_cover(12);
  }
}

TEST_F(TriCutTest, HolesAreBridgedLargerUFirst) {
  // The tall hole B stands between the small hole A and the outer border: a
  // bridge from A made before B is in the polygon would cross B, and the cut
  // would then cover more than the face.
  r_ = cntr_build::face_with_holes({rect(0, 0, 10, 10, false), rect(5, 1, 8, 9, true), rect(2, 4, 3, 6, true)});
  ASSERT_EQ(tri_cut_contour(r_, 1, 3), 1);
  expect_exact_cover(100 - 24 - 2);
}

TEST_F(TriCutTest, PanelWithManyHolesIsCoveredExactly) {
  std::vector<std::vector<D_POINT>> loops{rect(0, 0, 60, 40, false)};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) loops.push_back(rect(3 + 11.5 * i, 4 + 12 * j, 8 + 11.5 * i + 0.3 * j, 9 + 12 * j, true));
  r_ = cntr_build::face_with_holes(loops);
  ASSERT_EQ(tri_cut_contour(r_, 1, 3), 1);
  // 4 outer corners, 60 hole corners and 15 holes give 4 + 60 + 30 - 2 = 92 triangles.
  EXPECT_EQ(out_.size(), static_cast<std::size_t>(4 + 60 + 2 * 15 - 2));
  double holes = 0;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) holes += (5 + 0.3 * j) * 5;
  expect_exact_cover(2400 - holes);
}

TEST_F(TriCutTest, ZeroLengthSideWithoutOtherEarFails) {
  // The second and third corners lie only 1e-12 apart, which makes the near-zero side.
  r_ = cntr_build::face_with_holes({{{0, 0, 0}, {1, 0, 0}, {1, 1e-12, 0}, {0, 1, 0}}});
  EXPECT_EQ(tri_cut_contour(r_, 1, 3), 0);
  EXPECT_EQ(tri_cut_state.failed, 1);
}

int refuse_face(const CNTR*, int, int) { return 0; }
int forgive(int, const CNTR*, int) { return 1; }
int stop_polygons(const CNTR*, int, int, const int*, const int*) { return 0; }

// A refusal by before_face yields 0 with no polygon sent. With that refusal still installed, the
// value from after_face replaces the result. The operations are then reset, so the last 0 comes
// from the polygon operation alone.
TEST_F(TriCutTest, OutputOperationsSteerTheResult) {
  r_ = cntr_build::face_with_holes({rect(0, 0, 4, 4, false), rect(1, 1, 3, 3, true)});
  tri_cut_state.ops.before_face = refuse_face;
  EXPECT_EQ(tri_cut_contour(r_, 1, 3), 0);
  EXPECT_TRUE(out_.empty());
  tri_cut_state.ops.after_face = forgive;
  EXPECT_EQ(tri_cut_contour(r_, 1, 3), 1);
  tri_cut_state.ops = TRI_CUT_OPS{};
  tri_cut_state.ops.polygon = stop_polygons;
  EXPECT_EQ(tri_cut_contour(r_, 1, 3), 0);
}

// Seeded faces with holes, turned into planes of any direction, against
// CGAL's constrained Delaunay triangulation of the same loops.
using TcKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using TcCdt = CGAL::Constrained_Delaunay_triangulation_2<TcKernel>;

// Even-odd test with a ray towards +x. For a 4 by 4 square with a hole from 1 to 3, (2, 2) crosses
// at 3 and 4 and is outside, while (0.5, 2) crosses at 1, 3 and 4 and is inside. The strict
// comparison on both ends skips horizontal sides, so the division never meets a zero height.
bool inside_loops(const std::vector<std::vector<D_POINT>>& loops, double x, double y) {
  bool in = false;
  for (const auto& l : loops)
    for (std::size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
      if ((l[i].y > y) != (l[j].y > y) && x < (l[j].x - l[i].x) * (y - l[i].y) / (l[j].y - l[i].y) + l[i].x) in = !in;
  return in;
}

std::size_t cdt_triangles(const std::vector<std::vector<D_POINT>>& loops) {
  TcCdt cdt;
  for (const auto& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) {
      const D_POINT &a = l[i], &b = l[(i + 1) % l.size()];
      cdt.insert_constraint(TcKernel::Point_2(a.x, a.y), TcKernel::Point_2(b.x, b.y));
    }
  std::size_t n = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    // CGAL fills the whole convex hull, holes and outer notches included. Constrained loop sides
    // keep triangles from straddling a border, so the centroid decides for the whole triangle.
    const auto c = CGAL::centroid(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
    if (inside_loops(loops, c.x(), c.y())) ++n;
  }
  return n;
}

double loops_area(const std::vector<std::vector<D_POINT>>& loops) {
  double a = 0;
  for (const auto& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) a += l[i].x * l[(i + 1) % l.size()].y - l[(i + 1) % l.size()].x * l[i].y;
  return a / 2;
}

TEST_F(TriCutTest, SeededFacesWithHolesMatchTheConstrainedTriangulation) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    // A star-shaped outer loop about the origin, radius 40..50.
    std::vector<std::vector<D_POINT>> loops(1);
    const int n = 5 + static_cast<int>(unit(rng) * 40);
    for (int k = 0; k < n; ++k) {
      const double t = 2 * M_PI * k / n, rad = 40 + 10 * unit(rng);
      loops[0].push_back({rad * std::cos(t), rad * std::sin(t), 0});
    }
    // Holes in the cells of a grid within the square of half side 26.
    const int cells = 1 + static_cast<int>(unit(rng) * 6);
    const double cell = 52.0 / cells;
    for (int i = 0; i < cells; ++i)
      for (int j = 0; j < cells; ++j) {
        if (unit(rng) < 0.3) continue;
        const double cx = -26 + cell * (i + 0.5), cy = -26 + cell * (j + 0.5);
        const int m = 3 + static_cast<int>(unit(rng) * 6);
        // The radius stays below 0.4 of a cell, so holes in neighbouring cells cannot touch.
        const double r0 = cell * (0.15 + 0.25 * unit(rng)), turn = unit(rng);
        std::vector<D_POINT> hole;
        // Counting k down makes the hole clockwise, opposite to the outer loop.
        for (int k = m - 1; k >= 0; --k) {
          const double t = 2 * M_PI * (k + turn) / m;
          hole.push_back({cx + r0 * std::cos(t), cy + r0 * std::sin(t), 0});
        }
        loops.push_back(hole);
      }
    // Into a plane of a random direction, away from the origin.
    MAT4 m;
    mat4_identity(&m);
    mat4_rotate_axis(&m, -1, 2 * M_PI * unit(rng));
    mat4_rotate_axis(&m, -2, 2 * M_PI * unit(rng));
    const D_POINT shift{-300 * unit(rng), 200 * unit(rng), -100 * unit(rng)};
    mat4_translate(&m, &shift);
    // Only the copy is moved; the flat loops stay in z = 0 as the reference for the 2D checks
    // below.
    std::vector<std::vector<D_POINT>> placed = loops;
    for (auto& l : placed)
      for (D_POINT& p : l) mat4_xform_point(&m, &p, &p);
    out_.clear();
    cntr_free(&r_);
    r_ = cntr_build::face_with_holes(placed);
    ASSERT_EQ(tri_cut_contour(r_, 1, 3), 1) << seed;
    // The record's points in their first order are the loops' points in order.
    std::vector<D_POINT> flat{{0, 0, 0}};
    // The filler at index 0 lets 1-based vertex numbers index directly: with 10 outer corners, the
    // first hole starts at 11.
    for (const auto& l : loops) flat.insert(flat.end(), l.begin(), l.end());
    double sum = 0;
    for (const Polygon& p : out_) {
      ASSERT_EQ(p.points.size(), 3u);
      const D_POINT &a = flat[p.points[0]], &b = flat[p.points[1]], &c = flat[p.points[2]];
      const double area = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
      EXPECT_GT(area, 0) << seed;
      // The area sum alone would miss a triangle in a hole balanced by a gap elsewhere, so each
      // centroid is tested as well.
      EXPECT_TRUE(inside_loops(loops, (a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3)) << seed;
      sum += area;
    }
    const double face = loops_area(loops);
    EXPECT_NEAR(sum, face, 1e-9 * face) << seed;
    // Only the counts are compared, since the diagonals may differ: without added points, a
    // triangulation of these loops has corners + 2 × holes - 2 triangles.
    EXPECT_EQ(out_.size(), cdt_triangles(loops)) << seed;
  }
}

}  // namespace
