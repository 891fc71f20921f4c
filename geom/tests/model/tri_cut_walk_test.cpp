/*
 * Runs the triangle cutting visitor over a body of several pieces and sums up the triangles it
 * emits. The object walk calls the visitor for the pieces, and the visitor reports polygons
 * through the operation table in tri_cut_state, where a local function adds them to g_sums. Both
 * globals are set before the walk and put back after it.
 */
#include "geom/model/tri_cut_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geom/model/o_walk.h"
#include "geom/solid/tri_cut.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"

namespace {

class TriCutWalkTest : public model_test::ModelTest {};

struct Sums {
  double area = 0;
  // Starts huge so that the first vertex replaces it.
  double min_x = 1e300;
  int triangles = 0;
};
Sums* g_sums = nullptr;

// Refuses anything but a triangle. The points are indices into the record's vertices, and the area
// is half the length of the cross product of two edges.
int add_triangle(const CNTR* r, int, int count, const int* points, const int*) {
  if (count != 3) return 0;
  const D_POINT& a = r->verts[points[0]];
  const D_POINT& b = r->verts[points[1]];
  const D_POINT& c = r->verts[points[2]];
  const D_POINT u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  g_sums->area += std::sqrt(std::pow(u.y * v.z - u.z * v.y, 2) + std::pow(u.z * v.x - u.x * v.z, 2) +
                            std::pow(u.x * v.y - u.y * v.x, 2)) / 2;
  for (int k = 0; k < 3; ++k) g_sums->min_x = std::min(g_sums->min_x, r->verts[points[k]].x);
  ++g_sums->triangles;
  return 1;
}

TEST_F(TriCutWalkTest, TriCutVisitorCutsEveryPieceInWalkCoordinates) {
  // The L prism: caps of area 3, sides 8 long and 3 high; three pieces.
  ENT_HEADER* e = facet_body::body(facet_body::l_prism(3), model_test::shifted(10, 0, 0), 3);
  ASSERT_NE(e, nullptr);
  const TRI_CUT_STATE saved = tri_cut_state;
  tri_cut_state = TRI_CUT_STATE{};
  tri_cut_state.ops.polygon = add_triangle;
  Sums sums;
  g_sums = &sums;
  TRI_CUT_WALK state{5, 3};
  OMOD_WALK walk;
  omod_walk_init(&walk);
  // The walk's user slot holds an integer, so the address of state is passed through it; state
  // must outlive the walk.
  walk.user[0] = reinterpret_cast<std::intptr_t>(&state);
  walk.element = tri_cut_visitor;
  EXPECT_NE(omod_walk_object(e, &walk), 0);
  // The 5 given above plus one for each of the three pieces.
  EXPECT_EQ(state.counter, 8);
  // Each six-cornered cap takes 6 - 2 = 4 triangles and each of the six sides takes two. The area
  // is 2 * 3 for the caps plus 8 * 3 for the sides, 30.
  EXPECT_EQ(sums.triangles, 4 + 4 + 6 * 2);
  EXPECT_NEAR(sums.area, 30, 1e-9);
  EXPECT_NEAR(sums.min_x, 10, 1e-12);
  EXPECT_EQ(tri_cut_state.failed, 0);
  tri_cut_state = saved;
  g_sums = nullptr;
  obj_destroy(e, nullptr);
}

}  // namespace
