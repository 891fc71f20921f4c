// The ray tracer's walk, hits, surface values and lighting on small scenes.
#include "geom/raytrace/raytrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "geom/tests/raytrace/rt_build.h"

namespace raytrace_test {

using rt_test::Scene;
using rt_test::StateScope;
using rt_test::Tri3;

// A square in the plane z = h facing +z, as two triangles.
std::vector<Tri3> square_z(double h, double size = 1) {
  return {{{-size, -size, h}, {size, -size, h}, {size, size, h}}, {{-size, -size, h}, {size, size, h}, {-size, size, h}}};
}

// The mesh again in leaves all depth levels deep, packed: the walk steps
// through them as a grid.
void build_grid(const RT_MESH* mesh, int depth, Scene* scene, RT_PACKED_OCTREE* packed) {
  scene->add(mesh, nullptr);
  scene->build(-1, depth);
  rt_octree_pack(scene->root(), packed);
}

// Traces the ray S–E through the scene's octree; the hit's z or NaN.
double trace(D_POINT s, D_POINT e) {
  rt_ray_from_points(&s, &e);
  if (!rt_trace_nearest()) return NAN;
  return rt_state.E.z;
}

TEST(RayTrace, NearestHitAndRayEdges) {
  StateScope scope;
  // Squares at z = 0, 1, 2, each facing +z; with tiny leaves they spread over many cells.
  std::vector<Tri3> soup;
  for (double h : {0.0, 1.0, 2.0})
    for (const Tri3& t : square_z(h)) soup.push_back(t);
  RT_MESH mesh = rt_test::mesh_from(soup);
  Scene scene;
  scene.add(&mesh, nullptr);
  scene.build(1, 6);

  // Down along z: the xy line is off, the nearest front face is found.
  EXPECT_DOUBLE_EQ(trace({0.1, 0.2, 5}, {0.1, 0.2, -5}), 2);
  EXPECT_EQ(rt_state.lines[0].on, 0);
  EXPECT_EQ(rt_state.lines[1].on, 1);
  // Up along z meets only back faces: nothing.
  EXPECT_TRUE(std::isnan(trace({0.1, 0.2, -5}, {0.1, 0.2, 5})));
  // A segment that ends before the first face, and one that starts between faces.
  EXPECT_TRUE(std::isnan(trace({0.3, 0.3, 5}, {0.3, 0.3, 2.5})));
  EXPECT_DOUBLE_EQ(trace({0.3, 0.3, 1.5}, {0.3, 0.3, -5}), 1);
  // An oblique ray.
  EXPECT_NEAR(trace({-0.5, -0.5, 3}, {0.5, 0.5, -1}), 2, 1e-12);
  // S = E: invalid, nothing is hit.
  const D_POINT p = {0, 0, 2};
  EXPECT_EQ(rt_ray_from_points(&p, &p), 0);
  EXPECT_EQ(rt_trace_nearest(), 0);
  // In the plane of a face: parallel, never a hit.
  EXPECT_TRUE(std::isnan(trace({-3, 0.1, 1}, {3, 0.1, 1})));
  // Two-sided: the back of the top face now counts from below.
  mesh.two_sided = 1;
  EXPECT_DOUBLE_EQ(trace({0.1, 0.2, -5}, {0.1, 0.2, 5}), 0);
  EXPECT_EQ(rt_state.hit_tri->side, -1);
}

TEST(RayTrace, TriangleCornersFollowTheNormal) {
  // Winding and normal agree, in each dominant axis and either sign: the
  // corners come out counter-clockwise in the projection plane, so the
  // triangle's inside has all three edge values positive.
  struct Case {
    D_POINT a, b, c;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    RT_MESH mesh = rt_test::mesh_from({{c.a, c.b, c.c}});
    RT_TRI tri;
    rt_tri_init(&tri, &mesh, 0, nullptr);
    // The centroid relative to c0, in the projection plane.
    const D_POINT g = {(c.a.x + c.b.x + c.c.x) / 3, (c.a.y + c.b.y + c.c.y) / 3, (c.a.z + c.b.z + c.c.z) / 3};
    const double u = tri.axis == 1 ? g.y : g.x, v = tri.axis == 3 ? g.y : g.z;
    EXPECT_GT(tri.a0 * u + tri.b0 * v, 0);
    EXPECT_GT(tri.a1 * u + tri.b1 * v + tri.d1, 0);
    EXPECT_GT(tri.a2 * u + tri.b2 * v, 0);
    EXPECT_EQ(tri.flat, 1);
    EXPECT_EQ(tri.degenerate, 0);
    EXPECT_DOUBLE_EQ(tri.e, 1e-8);
  }
  // Two equal corners: a degenerate edge, never hit.
  StateScope scope;
  RT_MESH mesh = rt_test::mesh_from({{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}});
  mesh.normals = {0, 0, 1};
  RT_TRI tri;
  rt_tri_init(&tri, &mesh, 0, nullptr);
  EXPECT_NE(tri.degenerate, 0);
  const D_POINT s = {0.5, 0, 1}, e = {0.5, 0, -1};
  rt_ray_from_points(&s, &e);
  EXPECT_EQ(rt_tri_hit_nearest(&tri), 0);
}

// A triangle over two leaves is tested once a ray: a transparent one in a
// shadow ray scales the factor by its transparency once, not twice.
// The walk against every triangle tried in turn: rays along the axes lying
// in the cells' split planes, rays starting inside, short and oblique ones.
TEST(RayTrace, TheWalkFindsWhatTryingEveryTriangleFinds) {
  StateScope scope;
  std::vector<Tri3> soup;
  for (const auto& b : {std::pair<D_POINT, D_POINT>{{-4, -4, -4}, {-1, -1, -1}}, {{0, 0, 0}, {2, 1, 3}},
                        {{-2, 1, -3}, {0, 4, 4}}, {{1, -4, 1}, {4, -2, 2}}})
    for (const Tri3& t : rt_test::box_soup(b.first, b.second)) soup.push_back(t);
  RT_MESH mesh = rt_test::mesh_from(soup, 1, 1);
  Scene scene;
  scene.add(&mesh, nullptr);
  scene.build(2, 6);
  const float* root = scene.root()->box;
  const double mid_x = (root[0] + root[3]) / 2, mid_y = (root[1] + root[4]) / 2;
  const struct {
    D_POINT s, e;
  } rays[] = {
      {{mid_x, mid_y, 9}, {mid_x, mid_y, -9}},   // down the middle split lines
      {{-9, mid_y, 0.5}, {9, mid_y, 0.5}},       // along x in a split plane
      {{0, -9, 0}, {0, 9, 0}},                   // along a box's edge
      {{1, 0.5, 1.5}, {1, 0.5, 9}},              // from inside a box
      {{-9, -9, -9}, {9, 9, 9}},                 // the diagonal
      {{-9, 2.5, 1}, {-2.5, 2.5, 1}},            // ends before the face
      {{3, 3, 3}, {-3, -2.9, -2.8}},             // oblique
      {{5, -3, 1.5}, {-5, -3, 1.5}},             // through two boxes
  };
  // The walk over the nodes, over the same octree packed, and over a packed
  // octree eight leaves deep everywhere, which the walk steps through as a
  // grid (rays in its quarter planes and along a line where two meet too).
  RT_PACKED_OCTREE packed;
  rt_octree_pack(scene.root(), &packed);
  Scene uniform;
  RT_PACKED_OCTREE grid;
  build_grid(&mesh, 3, &uniform, &grid);
  ASSERT_EQ(grid.grid_side, 8);
  ASSERT_EQ(packed.grid_side, 0);
  const float quarter_x = uniform.root()->children[0].children[0].box[3];
  const float quarter_z = uniform.root()->children[0].children[0].box[5];
  const struct {
    D_POINT s, e;
  } grid_rays[] = {
      {{quarter_x, -9, 0.5}, {quarter_x, 9, 0.5}},        // in a quarter plane
      {{quarter_x, -9, quarter_z}, {quarter_x, 9, quarter_z}},  // along two planes' line
      {{quarter_x, 2.5, 9}, {quarter_x + 1e-3, 2.5, -9}},  // down beside a plane
  };
  const struct {
    Scene* scene;
    const RT_PACKED_OCTREE* walk;
  } walks[] = {{&scene, nullptr}, {&scene, &packed}, {&uniform, &grid}};
  for (const auto& [on, walk] : walks) {
    std::vector<std::pair<D_POINT, D_POINT>> all;
    for (const auto& ray : rays) all.emplace_back(ray.s, ray.e);
    if (walk == &grid)
      for (const auto& ray : grid_rays) all.emplace_back(ray.s, ray.e);
    for (const auto& [s, e] : all) {
      rt_state.root = on->root();
      rt_state.packed = walk;
      rt_ray_from_points(&s, &e);
      const int walked = rt_trace_nearest();
      const D_POINT walked_at = rt_state.E;
      rt_ray_from_points(&s, &e);
      rt_state.hit = 0;
      for (const auto& t : on->tris()) rt_tri_hit_nearest(t.get());
      ASSERT_EQ(walked, rt_state.hit) << s.x << " " << s.y << " " << s.z << (walk ? " packed" : "")
                                      << (walk == &grid ? " grid" : "");
      if (!walked) continue;
      EXPECT_DOUBLE_EQ(walked_at.x, rt_state.E.x);
      EXPECT_DOUBLE_EQ(walked_at.y, rt_state.E.y);
      EXPECT_DOUBLE_EQ(walked_at.z, rt_state.E.z);
    }
  }
  rt_state.packed = nullptr;
}

// The leaves' boxes are looked at in single precision before the exact
// look: far from the origin, where a float's step is 1/128, rays that graze
// a triangle's box or run a hair outside its edge (within the hit test's
// tolerance) must still reach the hit test, and so must a square lying in
// the root's middle split plane. Both walks against every triangle tried.
TEST(RayTrace, TheSinglePrecisionBoxLookKeepsGrazingRays) {
  StateScope scope;
  const double x0 = 100000, y0 = -50000, z0 = 1024;
  const auto square = [&](double half, double z) {
    return std::vector<Tri3>{{{x0 - half, y0 - half, z}, {x0 + half, y0 - half, z}, {x0 + half, y0 + half, z}},
                             {{x0 - half, y0 - half, z}, {x0 + half, y0 + half, z}, {x0 - half, y0 + half, z}}};
  };
  std::vector<Tri3> soup;
  for (const auto& [half, z] : {std::pair{1.0, z0 + 2}, {2.0, z0 + 1}, {3.0, z0}})
    for (const Tri3& t : square(half, z)) soup.push_back(t);
  RT_MESH mesh = rt_test::mesh_from(soup);
  Scene scene;
  scene.add(&mesh, nullptr);
  scene.build(1, 6);
  ASSERT_EQ(scene.root()->children[0].box[5], z0 + 1) << "the middle square lies in the root's split plane";
  const double edge = x0 + 1, y = y0 + 0.25;
  const struct {
    D_POINT s, e;
    double z;  // the hit's z, NaN for none
  } rays[] = {
      {{edge + 1e-9 + 1.2, y, z0 + 6}, {edge + 1e-9 - 1.8, y, z0 - 4}, z0 + 2},  // oblique, a hair past the edge
      {{edge + 5e-9, y, z0 + 6}, {edge - 5e-9, y, z0 - 4}, z0 + 2},              // nearly upright, the same point
      {{edge, y, z0 + 6}, {edge, y, z0 - 4}, z0 + 2},                            // down the box's face
      {{edge + 1e-9, y, z0 + 6}, {edge + 1e-9, y, z0 - 4}, z0 + 1},              // upright beside it: the next square
      {{x0 + 1.5, y, z0 + 6}, {x0 + 1.5, y, z0 - 4}, z0 + 1},                    // onto the split plane
      {{x0 + 3, y, z0 + 6}, {x0, y, z0 - 4}, z0 + 1},                            // obliquely onto it
      {{x0 + 2, y, z0 + 6}, {x0 + 2, y, z0 - 4}, z0 + 1},                        // its edge, in a cell's corner line
      {{x0 - 10, y, z0 + 1}, {x0 + 10, y, z0 + 1}, NAN},                         // within the plane: parallel
  };
  RT_PACKED_OCTREE packed;
  rt_octree_pack(scene.root(), &packed);
  // The same squares in leaves all four deep: the walk steps through them as a grid.
  Scene uniform;
  RT_PACKED_OCTREE grid;
  build_grid(&mesh, 4, &uniform, &grid);
  ASSERT_EQ(grid.grid_side, 16);
  const struct {
    Scene* scene;
    const RT_PACKED_OCTREE* walk;
  } walks[] = {{&scene, nullptr}, {&scene, &packed}, {&uniform, &grid}};
  for (const auto& [on, walk] : walks)
    for (const auto& ray : rays) {
      SCOPED_TRACE(testing::Message() << ray.s.x - x0 << " " << ray.z - z0 << (walk ? " packed" : "")
                                      << (walk == &grid ? " grid" : ""));
      rt_state.root = on->root();
      rt_state.packed = walk;
      rt_ray_from_points(&ray.s, &ray.e);
      const int walked = rt_trace_nearest();
      const D_POINT walked_at = rt_state.E;
      rt_ray_from_points(&ray.s, &ray.e);
      rt_state.hit = 0;
      for (const auto& t : on->tris()) rt_tri_hit_nearest(t.get());
      ASSERT_EQ(walked, rt_state.hit);
      ASSERT_EQ(walked, !std::isnan(ray.z));
      if (!walked) continue;
      EXPECT_EQ(walked_at.z, rt_state.E.z);
      EXPECT_NEAR(walked_at.z, ray.z, 1e-9);
    }
  rt_state.packed = nullptr;
}

// Rays that only touch the edge of a triangle's packed box (the box the walk
// looks at, widened by its margin) still try the triangle: the quick look in
// single precision lets through every box the exact look does.
TEST(RayTrace, RaysTouchingAPackedBoxEdgeTryItsTriangle) {
  StateScope scope;
  const double x0 = 100000.3, y0 = -50000.7, z0 = 1024.1;
  // Two far triangles make the root (one leaf) hold the widened box.
  RT_MESH mesh = rt_test::mesh_from({{{x0, y0, z0}, {x0 + 1, y0, z0 + 0.5}, {x0, y0 + 1, z0 + 1}},
                                     {{x0 - 20, y0 - 20, z0 - 20}, {x0 - 19, y0 - 20, z0 - 20}, {x0 - 20, y0 - 19, z0 - 20}},
                                     {{x0 + 20, y0 + 20, z0 + 20}, {x0 + 19, y0 + 20, z0 + 20}, {x0 + 20, y0 + 19, z0 + 20}}});
  Scene scene;
  scene.add(&mesh, nullptr);
  scene.build();
  ASSERT_FALSE(scene.root()->children);
  RT_TRI* tri = scene.tris()[0].get();
  RT_PACKED_OCTREE packed;
  rt_octree_pack(scene.root(), &packed);
  const RT_PACKED_BLOCK* block = nullptr;
  int lane = 0;
  for (const RT_PACKED_BLOCK& b : packed.blocks)
    for (int j = 0; j < 4; ++j)
      if (b.tri[j] == tri) block = &b, lane = j;
  ASSERT_NE(block, nullptr);
  const double hi_x = block->hi[0][lane], hi_z = block->hi[2][lane];
  rt_state.packed = &packed;
  int tried = 0, rays = 0;
  // Down-slopes from steep to flat through the box's edge x = hi_x, z = hi_z:
  // above the box before it, beside it after.
  for (int i = 1; i <= 40; ++i)
    for (const double y : {y0 + 0.1, y0 + 0.37, y0 + 0.71}) {
      const D_POINT d = {1, 1e-3 * i, -0.05 * i};
      const D_POINT at = {hi_x, y, hi_z};
      const D_POINT s = {at.x - 3 * d.x, at.y - 3 * d.y, at.z - 3 * d.z}, e = {at.x + 2 * d.x, at.y + 2 * d.y, at.z + 2 * d.z};
      rt_ray_from_points(&s, &e);
      EXPECT_EQ(rt_trace_nearest(), 0);
      tried += tri->last_ray == rt_state.ray_number;
      ++rays;
    }
  EXPECT_EQ(tried, rays);
  rt_state.packed = nullptr;
}

// One leaf of 160 triangles: packed in chunks of 64 (top, group and block
// boxes, the last chunk's groups short). A ray straight down onto each
// triangle's centre, and one slanting onto it, meets that very triangle.
TEST(RayTrace, ACrowdedLeafMeetsEachOfItsTriangles) {
  StateScope scope;
  std::vector<Tri3> soup;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 10; ++i) {
      const auto z = [](int x, int y) { return 0.1 * std::sin(x * 0.7 + y * 1.3); };
      const D_POINT a = {double(i), double(j), z(i, j)}, b = {i + 1.0, double(j), z(i + 1, j)};
      const D_POINT c = {i + 1.0, j + 1.0, z(i + 1, j + 1)}, d = {double(i), j + 1.0, z(i, j + 1)};
      soup.push_back({a, b, c});
      soup.push_back({a, c, d});
    }
  RT_MESH mesh = rt_test::mesh_from(soup);
  Scene scene;
  scene.add(&mesh, nullptr);
  scene.build(1000, 0);
  RT_PACKED_OCTREE packed;
  rt_octree_pack(scene.root(), &packed);
  ASSERT_EQ(packed.cells.size(), 1u);
  ASSERT_EQ(packed.cells[0].count, 160u);
  rt_state.packed = &packed;
  const auto mesh_point = [](const RT_MESH& m, int corner) {
    const std::size_t i = m.pos_index[static_cast<std::size_t>(corner)] * 3u;
    return D_POINT{m.positions[i], m.positions[i + 1], m.positions[i + 2]};
  };
  int met = 0;
  for (const auto& tri : scene.tris()) {
    const D_POINT p0 = mesh_point(mesh, tri->c0), p1 = mesh_point(mesh, tri->c1), p2 = mesh_point(mesh, tri->c2);
    const D_POINT m = {(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
    for (const D_POINT& from : {D_POINT{m.x, m.y, 5}, D_POINT{m.x - 3, m.y + 2, 5}}) {
      const D_POINT to = {m.x + 2 * (m.x - from.x), m.y + 2 * (m.y - from.y), m.z + 2 * (m.z - from.z)};
      rt_ray_from_points(&from, &to);
      ASSERT_EQ(rt_trace_nearest(), 1);
      met += rt_state.hit_tri == tri.get();
    }
  }
  EXPECT_EQ(met, 320);
  rt_state.packed = nullptr;
}

TEST(RayTrace, TriangleInTwoLeavesTestedOnce) {
  StateScope scope;
  RT_MESH glass = rt_test::mesh_from(square_z(0, 4));
  RT_MESH far_box = rt_test::mesh_from(rt_test::box_soup({3, 3, -3}, {4, 4, 3}), 2);
  RT_MATERIAL clear;
  clear.transparency = 0.5f;
  Scene scene;
  scene.add(&glass, &clear);
  scene.add(&far_box, nullptr);
  scene.build(1, 1);
  // The square lies in the leaves on both sides of x = 0 (the root's middle).
  int leaves = 0;
  for (int k = 0; k < 8; ++k)
    for (RT_TRI* t : scene.root()->children[k].tris) leaves += t == scene.tris()[1].get();
  ASSERT_GT(leaves, 1);
  const D_POINT s = {-1, 0.5, 1}, e = {1, 0.5, -1};
  rt_ray_from_points(&s, &e);
  rt_state.light_factor = 1;
  EXPECT_EQ(rt_trace_shadow(), 0);
  EXPECT_DOUBLE_EQ(rt_state.light_factor, 0.5);
}

// A checked texture: texel (0, 0) is the key colour, the others are not.
RT_MATERIAL keyed_material(int key_mode) {
  RT_MATERIAL m;
  m.tex_width = 2;
  m.tex_height = 2;
  // Row 0: blue-green-red bytes.
  m.texels = {0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  m.key[0] = 1;
  m.key_mode = static_cast<std::uint8_t>(key_mode);
  m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 1;
  return m;
}

// uv over the square: corner (x, y) in -1..1 maps to ((x + 1) / 4, (y + 1) / 4), so
// the square shows texel (0, 0) with its neighbours fading in towards +x and +y.
void map_uv(RT_MESH* mesh) {
  for (std::size_t c = 0; c < mesh->pos_index.size(); ++c) {
    const std::size_t p = mesh->pos_index[c] * 3u;
    mesh->uv[2 * c] = (mesh->positions[p] + 1) / 4;
    mesh->uv[2 * c + 1] = (mesh->positions[p + 1] + 1) / 4;
  }
}

TEST(RayTrace, KeyColourMakesHolesForBothRayKinds) {
  StateScope scope;
  RT_MESH sheet = rt_test::mesh_from(square_z(1));
  map_uv(&sheet);
  RT_MATERIAL keyed = keyed_material(1);
  RT_MESH floor = rt_test::mesh_from(square_z(0, 3), 2);
  Scene scene;
  scene.add(&sheet, &keyed);
  scene.add(&floor, nullptr);
  scene.build();
  // Near the -x, -y corner the texel is the key colour: the ray falls through to the floor.
  EXPECT_DOUBLE_EQ(trace({-0.99, -0.99, 5}, {-0.99, -0.99, -5}), 0);
  // Near the middle the blend is far from the key: the sheet is hit.
  EXPECT_DOUBLE_EQ(trace({0.9, 0.9, 5}, {0.9, 0.9, -5}), 1);
  // Shadow rays from the floor up to a light above pass the hole and stop at the sheet.
  rt_state.lit_tri = nullptr;
  const D_POINT f1 = {-0.99, -0.99, 0.001}, l1 = {-0.99, -0.99, 5};
  rt_ray_from_points(&f1, &l1);
  EXPECT_EQ(rt_trace_shadow(), 0);
  // The sheet faces up, the shadow ray meets its back: a blocker all the same.
  const D_POINT f2 = {0.9, 0.9, 0.001}, l2 = {0.9, 0.9, 5};
  rt_ray_from_points(&f2, &l2);
  EXPECT_EQ(rt_trace_shadow(), 1);
}

TEST(RayTrace, SurfaceValues) {
  StateScope scope;
  // Corner normals tilted differently: the smooth normal blends them.
  RT_MESH mesh = rt_test::mesh_from({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  mesh.normals.insert(mesh.normals.end(), {1, 0, 0, 0, 1, 0});
  mesh.nrm_index = {0, 1, 2};
  RT_TRI tri;
  rt_tri_init(&tri, &mesh, 0, nullptr);
  EXPECT_EQ(tri.flat, 0);
  // At a corner the parameters give that corner's normal.
  const D_POINT at_c1 = {1, 0, 0};
  double s = 0, t = 0;
  rt_tri_barycentric(&tri, &at_c1, &s, &t);
  EXPECT_NEAR(s, 1, 1e-12);
  EXPECT_NEAR(t, 0, 1e-12);
  D_POINT n;
  rt_smooth_normal(&tri, s, t, &n);
  EXPECT_NEAR(n.x, 1, 1e-12);
  // At c0 (s = 0) the normal is c0's, the face normal here.
  rt_smooth_normal(&tri, 0, 0.3, &n);
  EXPECT_NEAR(n.z, 1, 1e-12);
  // Midway on the far edge: half of each.
  const D_POINT mid = {0.5, 0.5, 0};
  rt_tri_barycentric(&tri, &mid, &s, &t);
  EXPECT_NEAR(s, 1, 1e-12);
  EXPECT_NEAR(t, 0.5, 1e-12);
  rt_smooth_normal(&tri, s, t, &n);
  EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(n.y, std::sqrt(0.5), 1e-12);
  // Opposite normals that cancel fall back to the face normal.
  mesh.normals = {0, 0, 1, 1, 0, 0, -1, 0, 0};
  rt_smooth_normal(&tri, 1, 0.5, &n);
  EXPECT_NEAR(n.z, 1, 1e-12);

  // Texels: bilinear, the neighbour past the last column taken from the first, repeating.
  RT_MATERIAL m;
  m.tex_width = 2;
  m.tex_height = 1;
  m.texels = {0, 0, 0, 255, 255, 255};
  tri.material = &m;
  mesh.uv = {0.25f, 0, 0.25f, 0, 0.25f, 0};
  float c[3];
  rt_texel(&tri, 0, 0, c);
  EXPECT_NEAR(c[0], 0.5, 1e-6);
  mesh.uv = {1.75f, 0, 1.75f, 0, 1.75f, 0};  // column 1 blended with column 0
  rt_texel(&tri, 0, 0, c);
  EXPECT_NEAR(c[0], 0.5, 1e-6);
  mesh.uv = {0.5f, 0, 0.5f, 0, 0.5f, 0};
  rt_texel(&tri, 0, 0, c);
  EXPECT_NEAR(c[1], 1, 1e-6);
  // Channel order: the third byte is red.
  m.texels = {10, 20, 30, 10, 20, 30};
  rt_texel(&tri, 0, 0, c);
  EXPECT_NEAR(c[0], 30 / 255.0, 1e-6);
  EXPECT_NEAR(c[2], 10 / 255.0, 1e-6);
}

// One light over a floor facing up; the colour of a primary ray straight down.
struct LitFloor {
  RT_MESH floor = rt_test::mesh_from(square_z(0, 10));
  RT_MATERIAL white;
  Scene scene;
  LitFloor() {
    white.diffuse[0] = white.diffuse[1] = white.diffuse[2] = 0.5f;
    white.ambient[0] = white.ambient[1] = white.ambient[2] = 0.2f;
    rt_state.settings.ambient[0] = rt_state.settings.ambient[1] = rt_state.settings.ambient[2] = 0;
    scene.add(&floor, &white);
  }
  float shade(D_POINT at = {0, 0, 0}) {
    // From below the roof the tests add.
    const D_POINT s = {at.x, at.y, 0.5}, e = {at.x, at.y, -5};
    rt_ray_from_points(&s, &e);
    rt_shade();
    return rt_state.colour[0];
  }
};

RT_LIGHT white_light(int type, D_POINT pos) {
  RT_LIGHT l;
  l.type = type;
  l.position = pos;
  for (int i = 0; i < 3; ++i) l.diffuse[i] = l.ambient[i] = 1;
  return l;
}

TEST(RayTrace, LightFactorsRangeAndCutOff) {
  struct Case {
    const char* what;
    RT_LIGHT light;
    float colour;
  };
  RT_LIGHT in_range = white_light(RT_LIGHT_POINT, {0, 0, 2});
  in_range.range = 3;
  RT_LIGHT beyond = in_range;
  beyond.range = 1.5f;
  RT_LIGHT attenuated = white_light(RT_LIGHT_POINT, {0, 0, 2});
  attenuated.range = 10;
  attenuated.k1 = 1;  // a = 1 + 2 d: f = 1/3
  RT_LIGHT faint = attenuated;
  faint.k1 = 1000;  // f below 0.001: not even ambient
  RT_LIGHT spot = white_light(RT_LIGHT_SPOT, {0, 0, 2});
  spot.direction = {0, 0, -1};
  spot.cos_cutoff = 0.9f;
  spot.spot_exponent = 2;
  RT_LIGHT spot_off = spot;
  spot_off.direction = {1, 0, 0};
  RT_LIGHT sun = white_light(RT_LIGHT_DIRECTIONAL, {});
  sun.direction = {0, 0, -1};
  const Case cases[] = {
      {"point in range", in_range, 0.5f + 0.2f},
      {"beyond its range", beyond, 0},
      {"attenuated", attenuated, (0.5f + 0.2f) / 3},
      {"factor below 0.001", faint, 0},
      {"spot on its axis", spot, 0.5f + 0.2f},
      {"spot cut off", spot_off, 0},
      {"directional", sun, 0.5f + 0.2f},
  };
  for (const Case& c : cases) {
    StateScope scope;
    LitFloor f;
    f.scene.build();
    rt_state.settings.lights = {c.light};
    EXPECT_NEAR(f.shade(), c.colour, 1e-6) << c.what;
  }
}

TEST(RayTrace, FacingAwayAndShadows) {
  StateScope scope;
  LitFloor f;
  RT_MESH roof = rt_test::mesh_from(square_z(1, 1), 2);
  f.scene.add(&roof, &f.white);
  f.scene.build();
  f.white.specular[0] = f.white.specular[1] = f.white.specular[2] = 1;
  f.white.shininess = 1;
  // Below the floor: n = -1, no highlight, no shadow test, the diffuse
  // term darkens the ambient part before the clamp.
  RT_LIGHT below = white_light(RT_LIGHT_POINT, {3, 0, -2});
  below.specular[0] = 1;
  below.shadows = 1;
  rt_state.settings.lights = {below};
  const std::uint64_t shadow_rays = rt_state.counts.shadow;
  EXPECT_NEAR(f.shade({3, 0, 0}), 0, 1e-6);
  EXPECT_EQ(rt_state.counts.shadow, shadow_rays);
  // Above and blocked by the roof: ambient only; moved aside: lit.
  RT_LIGHT above = white_light(RT_LIGHT_POINT, {0, 0, 3});
  above.shadows = 1;
  rt_state.settings.lights = {above};
  EXPECT_NEAR(f.shade({0, 0, 0}), 0.2, 1e-6);
  rt_state.settings.lights[0].position = {5, 0, 3};
  EXPECT_NEAR(f.shade({5, 0, 0}), 0.7, 1e-6);
  // Without shadows the roof does not matter.
  rt_state.settings.lights = {white_light(RT_LIGHT_POINT, {0, 0, 3})};
  EXPECT_NEAR(f.shade({0, 0, 0}), 0.7, 1e-6);

  // Soft shadows with the centre blocked: some grid samples pass the roof's edge.
  rt_state.settings.lights = {above};
  rt_state.settings.shadow_samples = 3;
  rt_state.settings.shadow_method = 2;
  rt_state.settings.random.assign(RT_RANDOM_COUNT, 0.0f);
  const float grid = f.shade({0.8, 0, 0});
  EXPECT_GT(grid, 0.2f);
  EXPECT_LT(grid, 0.7f);
  // The random method: samples 0..20 off the light point, ns raised to 1.
  rt_state.settings.shadow_method = 1;
  rt_state.settings.shadow_samples = 0;
  rt_state.settings.random.assign(RT_RANDOM_COUNT, 1.0f);
  rt_state.settings.random_pos = 9999;
  const float random = f.shade({0.8, 0, 0});
  EXPECT_EQ(rt_state.settings.shadow_samples, 1);
  EXPECT_EQ(rt_state.settings.random_pos, 3);  // restarted at 0, then three values
  EXPECT_GT(random, 0.2f);
}

TEST(RayTrace, ReflectionAndRefractionDepths) {
  // Two facing mirrors: a ray bouncing between them stops at the reflection limit.
  {
    StateScope scope;
    RT_MESH lower = rt_test::mesh_from(square_z(0, 100));
    RT_MESH upper = rt_test::mesh_from({{{-100, -100, 1}, {100, 100, 1}, {100, -100, 1}},
                                         {{-100, -100, 1}, {-100, 100, 1}, {100, 100, 1}}}, 2);
    RT_MATERIAL mirror;
    mirror.reflection = 1;
    Scene scene;
    scene.add(&lower, &mirror);
    scene.add(&upper, &mirror);
    scene.build();
    const D_POINT s = {0, 0, 0.5}, e = {0.01, 0, -5};
    for (int limit : {4, 2}) {
      rt_state.settings.max_reflection = limit;
      rt_state.counts = {};
      rt_ray_from_points(&s, &e);
      rt_shade();
      EXPECT_EQ(rt_state.counts.reflected, static_cast<std::uint64_t>(limit));
    }
  }
  // Stacked two-sided transparent sheets pass rays straight on up to the refraction limit.
  {
    StateScope scope;
    std::vector<RT_MESH> sheets;
    for (int i = 0; i < 8; ++i) sheets.push_back(rt_test::mesh_from(square_z(-i, 2), i + 1, 1));
    RT_MATERIAL glass;
    glass.transparency = 0.5f;
    Scene scene;
    for (const RT_MESH& m : sheets) scene.add(&m, &glass);
    scene.build();
    // Off the squares' diagonals, where the second triangle of a sheet would meet the ray again.
    const D_POINT s = {0.3, 0.1, 5}, e = {0.3, 0.1, -50};
    rt_ray_from_points(&s, &e);
    rt_shade();
    EXPECT_EQ(rt_state.counts.refracted, 5u);
  }
}

TEST(RayTrace, TotalInternalReflectionKeepsTheSurfaceColour) {
  StateScope scope;
  // A closed glass box (refracting) with a ray entering the top at a slant;
  // inside, the ratio 1 / T at the side wall is far past the critical angle.
  RT_MESH box = rt_test::mesh_from(rt_test::box_soup({-1, -1, -1}, {1, 1, 1}));
  RT_MATERIAL glass;
  glass.transparency = 0.5f;
  glass.refraction = 1;
  glass.emission[0] = 0.25f;
  Scene scene;
  scene.add(&box, &glass);
  scene.build();
  rt_state.settings.ambient[0] = 0;
  rt_state.settings.background[0] = 1;
  // Entering the top at x = 0.5, 60 degrees from its normal: inside, 25.7
  // degrees (sin = 0.5 sin 60); the ray meets the wall x = 1 before the
  // bottom, about 64 degrees from its normal: 2 sin 64 > 1, nothing leaves.
  const double a = 1.0471975511965976;
  const D_POINT s = {0.5 - 0.1 * std::tan(a), 0, 1.1};
  const D_POINT e = {s.x + 3 * std::sin(a), 0, s.z - 3 * std::cos(a)};
  rt_ray_from_points(&s, &e);
  rt_shade();
  // One refracted ray; the wall's own colour (emission) is all it brings
  // back, where a ray leaving to the background would have brightened it.
  EXPECT_EQ(rt_state.counts.refracted, 1u);
  EXPECT_NEAR(rt_state.colour[0], 0.25, 1e-6);
}

}  // namespace raytrace_test
