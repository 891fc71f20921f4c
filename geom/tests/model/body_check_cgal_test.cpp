// The self-intersection check against CGAL (an oracle only): on seeded
// bodies made of the faces of two turned boxes, the check finds the body
// clean exactly when CGAL's does_self_intersect does, and the repaired body
// is closed and clean for both and has the volume of CGAL's union of the
// two boxes.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <map>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "geom/model/body_check.h"
#include "geom/model/o_walk.h"
#include "geom/solid/tri_cut.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using facet_body::Faces;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

// A box of the sizes about its centre, turned by the three angles and moved to c.
void add_turned_box(Faces* f, D_POINT size, D_POINT angles, D_POINT c) {
  const double ca = std::cos(angles.x), sa = std::sin(angles.x), cb = std::cos(angles.y), sb = std::sin(angles.y);
  const double cc = std::cos(angles.z), sc = std::sin(angles.z);
  // Indices of the new box start after the points already there, so the second box's corners are 8
  // to 15.
  const int base = static_cast<int>(f->points.size());
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the side in x, y and z. Corner 5, for example, is at +x, -y, +z.
    D_POINT p{(i & 1 ? 0.5 : -0.5) * size.x, (i & 2 ? 0.5 : -0.5) * size.y, (i & 4 ? 0.5 : -0.5) * size.z};
    // The turns are made about the fixed axes x, then y, then z, before the move to c. Another
    // order would give another box.
    p = {p.x, ca * p.y - sa * p.z, sa * p.y + ca * p.z};
    p = {cb * p.x + sb * p.z, p.y, -sb * p.x + cb * p.z};
    p = {cc * p.x - sc * p.y, sc * p.x + cc * p.y, p.z};
    f->points.push_back({p.x + c.x, p.y + c.y, p.z + c.z});
  }
  // Each loop runs anticlockwise seen from outside, so the normals point outwards. The volumes
  // taken from these faces depend on that: loop 0, 2, 3, 1 goes along +y and then +x, which gives
  // -z for the bottom.
  const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& l : loops) f->loops.push_back({base + l[0], base + l[1], base + l[2], base + l[3]});
}

// Builds a mesh from a range of loops. A vertex is added when a loop first uses it, so a mesh of
// the second box alone carries no stray vertices from the first.
Mesh mesh_of(const Faces& f, std::size_t first_loop, std::size_t loops) {
  Mesh m;
  std::vector<Mesh::Vertex_index> v(f.points.size(), Mesh::null_vertex());
  auto vertex = [&](int k) {
    const auto i = static_cast<std::size_t>(k);
    if (v[i] == Mesh::null_vertex()) v[i] = m.add_vertex(Kernel::Point_3(f.points[i].x, f.points[i].y, f.points[i].z));
    return v[i];
  };
  for (std::size_t k = first_loop; k < first_loop + loops; ++k) {
    const auto& l = f.loops[k];
    // Cuts the loop into a fan from its first point, which holds for convex loops. Four corners
    // give the triangles 0, 1, 2 and 0, 2, 3.
    for (std::size_t i = 1; i + 1 < l.size(); ++i) m.add_face(vertex(l[0]), vertex(l[i]), vertex(l[i + 1]));
  }
  return m;
}

// The body's faces cut into triangles (by the face cut) as one CGAL mesh,
// equal points made one vertex.
struct MeshOut {
  Mesh mesh;
  // Keyed by exact coordinates, with no tolerance. Neighbouring triangles share a vertex only if
  // their pieces give equal numbers; otherwise the mesh keeps an open border and the closedness
  // check fails.
  std::map<std::tuple<double, double, double>, Mesh::Vertex_index> at;
  bool ok = true;
};
// Where mesh_polygon finds its target, since its arguments carry no pointer to the mesh. It is set
// only while body_mesh is walking.
MeshOut* g_mesh = nullptr;

// Takes one polygon from the face cut as indices into the contour's vertices and adds it if it is
// a triangle. A refused triangle is noted in ok and the cut goes on.
int mesh_polygon(const CNTR* r, int, int count, const int* points, const int*) {
  std::vector<Mesh::Vertex_index> v;
  for (int i = 0; i < count; ++i) {
    const D_POINT& p = r->verts[points[i]];
    auto [it, added] = g_mesh->at.try_emplace({p.x, p.y, p.z}, Mesh::null_vertex());
    if (added) it->second = g_mesh->mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
    v.push_back(it->second);
  }
  // add_face returns the null face when the triangle would break the mesh's topology, for instance
  // by putting a third face on an edge.
  if (count == 3 && g_mesh->mesh.add_face(v[0], v[1], v[2]) == Mesh::null_face()) g_mesh->ok = false;
  return 1;
}

int mesh_piece(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type != OT_BREP) return 1;
  CNTR* r = omod_walk_piece_record();
  // The vertices are numbered from 1 and are moved in place in the loaded record, so the cut then
  // works in the body's placed position.
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  return tri_cut_contour(r, 1, 3) ? 1 : 0;
}

// CGAL's mesh of the body; ok false when a triangle could not join it.
bool body_mesh(ENT_HEADER* e, Mesh* out) {
  MeshOut m;
  g_mesh = &m;
  // The cut's state is global. It is replaced by a fresh one holding just the mesh callback and
  // put back after the walk, so there must be no return in between.
  const TRI_CUT_STATE saved = tri_cut_state;
  tri_cut_state = TRI_CUT_STATE{};
  tri_cut_state.ops.polygon = mesh_polygon;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &mesh_piece;
  const int walked = omod_walk_object(e, &w);
  tri_cut_state = saved;
  g_mesh = nullptr;
  *out = m.mesh;
  return walked == 1 && m.ok;
}

// The reply given to the repair question: 1 accepts the repair, 0 declines it. It is global
// because the hook is a lambda without captures.
int g_answer = 0;

// Adds six times the piece's share of the volume to the double whose address travels in user[0].
int add_volume(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type == OT_BREP) cntr_volume6(omod_walk_piece_record(), reinterpret_cast<double*>(walk->user[0]));
  return 1;
}

// Sums over the pieces first and divides by 6 once at the end. The address of v6 stays valid
// because the walk finishes before the function returns.
double volume(ENT_HEADER* e) {
  double v6 = 0;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &add_volume;
  w.user[0] = reinterpret_cast<std::intptr_t>(&v6);
  EXPECT_EQ(omod_walk_object(e, &w), 1);
  return v6 / 6;
}

class BodyCheckCgalTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The hooks are global too, so they are saved here and restored in TearDown.
    saved_ = body_check_seams;
    body_check_seams = BODY_CHECK_SEAMS{};
    body_check_seams.ask_repair = [] { return g_answer; };
  }
  void TearDown() override {
    body_check_seams = saved_;
    EXPECT_EQ(folder_.set_files(), 0);
    ModelTest::TearDown();
  }
  BODY_CHECK_SEAMS saved_{};
  cntr_test::SetFolder folder_{"body_check_cgal"};
};

TEST_F(BodyCheckCgalTest, SeededPairsOfTurnedBoxes) {
  std::mt19937 rng(9201);
  std::uniform_real_distribution<double> size(0.5, 3), angle(0, GEO_TWO_PI), place(-2.5, 2.5);
  int crossing = 0, apart = 0;
  for (int n = 0; n < 40; ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    Faces f;
    add_turned_box(&f, {size(rng), size(rng), size(rng)}, {angle(rng), angle(rng), angle(rng)}, {0, 0, 0});
    add_turned_box(&f, {size(rng), size(rng), size(rng)}, {angle(rng), angle(rng), angle(rng)},
                   {place(rng), place(rng), place(rng)});
    Mesh whole = mesh_of(f, 0, 12);
    const bool cgal_crossing = CGAL::Polygon_mesh_processing::does_self_intersect(whole);
    // Odd cases put each box in a piece of its own, even cases put both in one piece, so crossings
    // are looked for both between pieces and within one.
    ENT_HEADER* b = facet_body::body(f, model_test::identity(), n % 2 ? 6 : 12, -32767);
    ASSERT_NE(b, nullptr);
    g_answer = 1;
    ENT_HEADER* out = nullptr;
    int clean = -1;
    ASSERT_EQ(body_check(b, &out, &clean), 1);
    EXPECT_EQ(clean == 0, cgal_crossing);
    // Apart means that the surfaces do not meet. A box lying wholly inside the other would count
    // here as well.
    if (!cgal_crossing) {
      ++apart;
      EXPECT_EQ(out, nullptr);
    } else {
      ++crossing;
      // The union needs the boxes as two separate meshes, and it refines its inputs, so fresh ones
      // are built from loops 0 to 5 and 6 to 11.
      Mesh a = mesh_of(f, 0, 6), c = mesh_of(f, 6, 6), u;
      ASSERT_TRUE(CGAL::Polygon_mesh_processing::corefine_and_compute_union(a, c, u));
      const double expected = CGAL::to_double(CGAL::Polygon_mesh_processing::volume(u));
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(out->type, OT_BREP);
      EXPECT_EQ(ent_data_as<BREP_DATA>(out)->open, 0);
      EXPECT_NEAR(volume(out), expected, 1e-7 * expected);
      // The repaired body goes through the check again with the repair declined, and must now be
      // found clean as it stands.
      g_answer = 0;
      ENT_HEADER* again = nullptr;
      EXPECT_EQ(body_check(out, &again, &clean), 1);
      EXPECT_EQ(clean, 1);
      // Closed and free of self-intersections for CGAL too.
      Mesh repaired;
      EXPECT_TRUE(body_mesh(out, &repaired));
      // A single box already has 12 triangles, so fewer would mean that faces were lost on the way
      // into the mesh.
      EXPECT_GE(repaired.number_of_faces(), 12u);
      EXPECT_TRUE(CGAL::is_closed(repaired));
      EXPECT_NEAR(CGAL::to_double(CGAL::Polygon_mesh_processing::volume(repaired)), expected, 1e-7 * expected);
      EXPECT_FALSE(CGAL::Polygon_mesh_processing::does_self_intersect(repaired));
      obj_destroy(out, nullptr);
    }
    obj_destroy(b, nullptr);
  }
  // Both kinds met.
  EXPECT_GT(crossing, 5);
  EXPECT_GT(apart, 5);
}

TEST_F(BodyCheckCgalTest, SeededSpheresAreCleanForBoth) {
  for (int cols : {7, 12, 24}) {
    // Gives the radii 1.7, 2.2 and 3.4 with 5, 8 and 14 rows.
    const Faces s = facet_body::sphere(1 + cols / 10.0, cols, cols / 2 + 2);
    Mesh m = mesh_of(s, 0, s.loops.size());
    // Makes sure that the oracle finds the input clean before the check is judged by it.
    ASSERT_FALSE(CGAL::Polygon_mesh_processing::does_self_intersect(m));
    ENT_HEADER* b = facet_body::body(s, model_test::identity(), 40, -32767);
    ENT_HEADER* out = nullptr;
    int clean = 0;
    EXPECT_EQ(body_check(b, &out, &clean), 1);
    EXPECT_EQ(clean, 1) << cols;
    obj_destroy(b, nullptr);
  }
}

}  // namespace
