// Faces cut into triangles of the record's own vertices: winding about the
// face normal, the border marks, holes, and a face that cannot be cut.
#include "exchange/export3d/brep_tess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

// The corners in c are vertex numbers of the record, counted from 1. Bit i of hidden belongs to
// the side from c[i] to c[(i + 1) % 3].
struct Tri {
  int face;
  int c[3];
  unsigned hidden;
};
// The hooks capture nothing, so they record into these globals, which SetUp empties for each test.
std::vector<Tri> g_tris;
std::vector<std::string> g_calls;

class BrepTessTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    g_tris.clear();
    g_calls.clear();
    // The comma expression logs the call and then yields 1, which lets the tessellation go on; a
    // hook that returns 0 stops it.
    brep_tess_hooks.vertex_list = [](const CNTR*) { return g_calls.push_back("vertices"), 1; };
    brep_tess_hooks.before_face = [](const CNTR*, int f) { return g_calls.push_back("face " + std::to_string(f)), 1; };
    // Triangles go to g_tris only, so g_calls shows a face's start directly followed by its end.
    brep_tess_hooks.triangle = [](const CNTR*, int f, const int* c, unsigned hidden) {
      g_tris.push_back({f, {c[0], c[1], c[2]}, hidden});
      return 1;
    };
    brep_tess_hooks.face_end = [](const CNTR*, int f, int failed) {
      return g_calls.push_back("end " + std::to_string(f) + (failed ? " failed" : "")), 1;
    };
    brep_tess_hooks.vertex_count = [](const CNTR*) { return g_calls.push_back("count"), 1; };
  }
  void TearDown() override {
    // The hook table is global too; resetting it keeps these recorders from running in later
    // tests.
    brep_tess_hooks = BREP_TESS_HOOKS{};
    cntr_free(&r_);
    GeoTest::TearDown();
  }
  // Twice the signed area of the triangle seen along the face normal.
  double turn(const Tri& t) const {
    const D_POINT& a = r_->verts[t.c[0]];
    const D_POINT& b = r_->verts[t.c[1]];
    const D_POINT& c = r_->verts[t.c[2]];
    const D_POINT u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    const CNTR_PLANE& p = r_->planes[t.face];
    // The cross product of u and v, dotted with the plane's normal. It is positive when the
    // corners turn counter-clockwise about the normal, and is twice the area for a normal of unit
    // length. Half of the 2 by 3 face gives 6, so 3 after halving.
    return p.a * (u.y * v.z - u.z * v.y) + p.b * (u.z * v.x - u.x * v.z) + p.c * (u.x * v.y - u.y * v.x);
  }
  CNTR* r_ = nullptr;
};

TEST_F(BrepTessTest, BoxFacesAreTwoTrianglesEachTurningWithTheFace) {
  r_ = cntr_build::from_faces({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {0, 0, 4}, {2, 0, 4}, {2, 3, 4}, {0, 3, 4}},
                              {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
  ASSERT_EQ(brep_tessellate(r_), 1);
  ASSERT_EQ(g_tris.size(), 12u);
  double area = 0;
  for (const Tri& t : g_tris) {
    EXPECT_GT(turn(t), 0) << "face " << t.face;
    area += turn(t) / 2;
    // Of a quadrilateral's two triangles each has one side inside the face.
    EXPECT_EQ(__builtin_popcount(t.hidden), 1) << "face " << t.face;
  }
  // With every turn positive, the sum of 52 also shows that the twelve triangles neither miss nor
  // double a part of the box.
  EXPECT_DOUBLE_EQ(area, 2 * (2 * 3 + 2 * 4 + 3 * 4));
  EXPECT_EQ(g_calls.front(), "vertices");
  EXPECT_EQ(g_calls[1], "face 1");
  EXPECT_EQ(g_calls[2], "end 1");
  EXPECT_EQ(g_calls.back(), "count");
}

TEST_F(BrepTessTest, AHoleIsLeftOpenAndHiddenEdgesAreMarked) {
  // The hole's ring runs against the outer one: counter-clockwise outside, clockwise inside, seen
  // from +z.
  r_ = cntr_build::face_with_holes({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                    {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}}});
  const int hidden_edge = cntr_find_edge(r_, 1, 2);
  // The edge number comes back negative when the edge runs the other way, so the sign is dropped
  // before indexing.
  r_->edges[hidden_edge < 0 ? -hidden_edge : hidden_edge].flags |= BREP_EDGE_HIDDEN;
  ASSERT_EQ(brep_tessellate(r_), 1);
  double area = 0;
  int border_sides = 0, hidden_border = 0;
  for (const Tri& t : g_tris) {
    EXPECT_GT(turn(t), 0);
    area += turn(t) / 2;
    for (int i = 0; i < 3; ++i) {
      // Zero means that no edge joins the two vertices, which is the case for a cut inside the
      // face. Such sides enter neither count, which leaves the four outer and four hole edges.
      const bool on_edge = cntr_find_edge(r_, t.c[i], t.c[(i + 1) % 3]) != 0;
      border_sides += on_edge && !(t.hidden & (1u << i));
      hidden_border += on_edge && (t.hidden & (1u << i));
    }
  }
  EXPECT_DOUBLE_EQ(area, 100 - 16);
  EXPECT_EQ(border_sides, 7);  // eight edges, one of them hidden
  EXPECT_EQ(hidden_border, 1);
}

TEST_F(BrepTessTest, AFaceThatCrossesItselfIsRefusedAndTheOthersGoOn) {
  // A bow tie: its ring crosses itself, which only a new vertex could cut.
  r_ = cntr_build::from_faces({{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
                              {{1, 2, 3, 4}, {5, 6, 7}}, CNTR_TYPE_NO_PLANES);
  // A face that cannot be cut does not fail the whole call; it is reported through the failed
  // argument of face_end alone.
  ASSERT_EQ(brep_tessellate(r_), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"vertices", "face 1", "end 1 failed", "face 2", "end 2", "count"}));
  ASSERT_EQ(g_tris.size(), 1u);
  EXPECT_EQ(g_tris[0].face, 2);
  // The second face is a triangle already, so its three sides are all border and no bit is set.
  EXPECT_EQ(g_tris[0].hidden, 0u);
}

TEST_F(BrepTessTest, AFailingHookEndsTheRecord) {
  r_ = cntr_build::square_grid(2, 1);
  brep_tess_hooks.triangle = [](const CNTR*, int, const int*, unsigned) { return 0; };
  EXPECT_EQ(brep_tessellate(r_), 0);
  // The zero from the first triangle stops everything at once: neither the face's end nor the
  // final count is called.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"vertices", "face 1"}));
}

}  // namespace
