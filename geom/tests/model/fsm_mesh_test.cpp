#include "geom/model/fsm_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "geom/model/o_seams.h"
#include "geom/solid/cntr.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

// Every record a writer is handed, with the slot that got it.
struct Record {
  char kind;  // 'e' edges, 'p' edges with planes, 'm' mesh, 'v' view edges
  FSM_MESH mesh;
  std::uint16_t flags;
  int error;
};
std::vector<Record> g_records;

int rec_edges(const FSM_MESH* m) { return g_records.push_back({'e', *m, 0, 0}), 1; }
int rec_planes(const FSM_MESH* m) { return g_records.push_back({'p', *m, 0, 0}), 1; }
int rec_mesh(const FSM_MESH* m) { return g_records.push_back({'m', *m, 0, 0}), 1; }
int rec_view(const FSM_MESH* m) { return g_records.push_back({'v', *m, 0, m->error}), 1; }

D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT cross(const D_POINT& a, const D_POINT& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const D_POINT& a, const D_POINT& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D_POINT pos(const FSM_MESH& m, int rv) {
  const int p = m.verts[rv].position;
  return {m.positions[3 * p], m.positions[3 * p + 1], m.positions[3 * p + 2]};
}
D_POINT nrm(const FSM_MESH& m, int i) { return {m.normals[3 * i], m.normals[3 * i + 1], m.normals[3 * i + 2]}; }
// The triangle's vector area (half the cross product).
D_POINT tri_area(const FSM_MESH& m, const FSM_TRI& t) {
  const D_POINT c = cross(sub(pos(m, t.corner[1]), pos(m, t.corner[0])), sub(pos(m, t.corner[2]), pos(m, t.corner[0])));
  return {c.x / 2, c.y / 2, c.z / 2};
}

class FsmMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = model_seams;
    model_seams.fsm_write_edges = rec_edges;
    model_seams.fsm_write_edges_planes = rec_planes;
    model_seams.fsm_write_mesh = rec_mesh;
    model_seams.fsm_view_edges = rec_view;
    g_records.clear();
    fsm_errors_clear();
    ASSERT_TRUE(fsm_alloc());
  }
  void TearDown() override {
    fsm_tess_delete();
    model_seams = saved_;
    for (CNTR* r : records_) cntr_free(&r);
  }
  CNTR* keep(CNTR* r) { return records_.push_back(r), r; }
  // Draws r (cleared afterwards) and answers the one record written.
  const Record& draw(CNTR* r, int mode, FSM_CONTEXT ctx = {}) {
    ctx.render_mode = mode;
    if (!ctx.draw_flags) ctx.draw_flags = CNTR_EDGE_SHARP;
    ctx.piece = r;
    EXPECT_EQ(fsm_draw_piece(&ctx), 1);
    EXPECT_EQ(g_records.size(), 1u);
    static Record none{};
    return g_records.empty() ? none : g_records.back();
  }
  MODEL_SEAMS saved_{};
  std::vector<CNTR*> records_;
};

void set_edge_flags(CNTR* r, std::uint16_t flags) {
  for (int e = 1; e <= r->ne; ++e) r->edges[e].flags = flags;
}

// An a x b x c box, faces counter-clockwise from outside.
CNTR* box(double a, double b, double c, std::uint16_t flags) {
  CNTR* r = cntr_build::from_faces(
      {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}, {0, 0, c}, {a, 0, c}, {a, b, c}, {0, b, c}},
      {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
  set_edge_flags(r, flags);
  return r;
}

TEST_F(FsmMesh, SharpCubeGivesSixFlatFacesAndSmoothCubeOneNormalPerVertex) {
  {
    const FSM_MESH& m = draw(keep(box(1, 1, 1, CNTR_EDGE_SHARP)), 2).mesh;
    EXPECT_EQ(m.normals.size(), 6u * 3);  // one flat normal per face
    ASSERT_EQ(m.tris.size(), 12u);
    double area = 0;
    for (const FSM_TRI& t : m.tris) {
      const D_POINT a = tri_area(m, t);
      const D_POINT n = nrm(m, t.flat_normal);
      EXPECT_NEAR(dot(a, n), std::sqrt(dot(a, a)), 1e-12);  // wound about its face's outward normal
      area += dot(a, n);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(m.verts[t.corner[c]].normal, t.flat_normal);
    }
    EXPECT_NEAR(area, 6, 1e-12);
    EXPECT_EQ(m.edges.size(), 24u);
    EXPECT_TRUE(m.silhouettes.empty());
    EXPECT_EQ(m.two_sided, 0);
  }
  g_records.clear();
  {
    const FSM_MESH& m = draw(keep(box(1, 1, 1, CNTR_EDGE_SMOOTH)), 2).mesh;
    ASSERT_EQ(m.tris.size(), 12u);
    std::set<int> vertex_normals;
    for (const FSM_RVERT& v : m.verts) vertex_normals.insert(v.normal);
    ASSERT_EQ(vertex_normals.size(), 8u);  // one group: one normal per vertex
    for (const FSM_RVERT& v : m.verts) {
      const D_POINT p{m.positions[3 * v.position] - 0.5, m.positions[3 * v.position + 1] - 0.5,
                      m.positions[3 * v.position + 2] - 0.5};
      const D_POINT n = nrm(m, v.normal);
      EXPECT_NEAR(dot(p, n), std::sqrt(dot(p, p)), 1e-6);  // along the corner's diagonal
    }
    EXPECT_TRUE(m.edges.empty());
    EXPECT_EQ(m.silhouettes.size(), 12u);
  }
  EXPECT_EQ(fsm_errors_get().redraw_error, 0);
}

TEST_F(FsmMesh, CollinearFaceCountsBadPlaneAndMakesThePieceTwoSided) {
  CNTR* r = keep(cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
                                        {{1, 2, 3, 4}, {5, 6, 7}}, CNTR_TYPE_NO_PLANES));
  const FSM_MESH& m = draw(r, 2).mesh;
  EXPECT_EQ(fsm_errors_get().bad_plane, 1u);
  EXPECT_EQ(m.tris.size(), 2u);  // the square only
  EXPECT_EQ(m.two_sided, 1);
  EXPECT_EQ(fsm_errors_get().redraw_error, 1);
}

TEST_F(FsmMesh, PieceOverTheVertexLimitDrawsNothing) {
  std::vector<D_POINT> points;
  for (int i = 0; i < 251; ++i) points.push_back({double(i), double(i % 2), 0});
  CNTR* r = keep(cntr_build::from_faces(points, {{1, 2, 3}}));
  FSM_CONTEXT ctx{};
  ctx.render_mode = 2, ctx.draw_flags = CNTR_EDGE_SHARP, ctx.piece = r;
  EXPECT_EQ(fsm_draw_piece(&ctx), 1);
  EXPECT_TRUE(g_records.empty());
  EXPECT_EQ(fsm_errors_get().bad_length, 1u);
}

// One face of several rings, each a loop of vertex numbers.
CNTR* face_with_rings(const std::vector<D_POINT>& points, const std::vector<std::vector<int>>& loops) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
  for (const D_POINT& p : points) r->verts[++r->nv] = p;
  const int f = 1;
  int prev_ring = 0;
  for (const std::vector<int>& loop : loops) {
    std::vector<int> uses;
    for (std::size_t i = 0; i < loop.size(); ++i)
      uses.push_back(cntr_add_edge(r, loop[i], loop[(i + 1) % loop.size()]));
    const int ring = cntr_add_ring(r, uses[0]);
    if (prev_ring) r->rings[prev_ring].next = static_cast<std::int16_t>(ring);
    else cntr_add_face(r, ring);
    prev_ring = ring;
    for (std::size_t i = 0; i < uses.size(); ++i) {
      r->sides[uses[i]].face_a = f;
      r->sides[uses[i]].next_a = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  }
  return r;
}

// A square 4 x 4 with a square hole 2 x 2 (the hole's ring runs clockwise).
CNTR* square_with_hole() {
  return face_with_rings({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
                         {{1, 2, 3, 4}, {5, 6, 7, 8}});
}

TEST_F(FsmMesh, FaceWithHoleIsTriangulatedAroundTheHole) {
  const FSM_MESH& m = draw(keep(square_with_hole()), 2).mesh;
  ASSERT_GE(m.tris.size(), 8u);
  double area = 0;
  for (const FSM_TRI& t : m.tris) {
    const D_POINT a = tri_area(m, t);
    EXPECT_GT(a.z, 0);
    area += a.z;
    // No triangle covers the hole's centre.
    const D_POINT c{(pos(m, t.corner[0]).x + pos(m, t.corner[1]).x + pos(m, t.corner[2]).x) / 3,
                    (pos(m, t.corner[0]).y + pos(m, t.corner[1]).y + pos(m, t.corner[2]).y) / 3, 0};
    EXPECT_FALSE(c.x > 1 && c.x < 3 && c.y > 1 && c.y < 3);
  }
  EXPECT_NEAR(area, 16 - 4, 1e-12);
  EXPECT_EQ(fsm_errors_get().bad_tri, 0u);

  // Two overlapping rings: the tessellator makes the crossings (4, 2) and
  // (2, 4) as new vertices, which take the face's flat normal.
  g_records.clear();
  const FSM_MESH& o = draw(keep(face_with_rings({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 0}, {6, 2, 0},
                                                 {6, 6, 0}, {2, 6, 0}},
                                                {{1, 2, 3, 4}, {5, 6, 7, 8}})),
                           2)
                          .mesh;
  ASSERT_EQ(o.positions.size(), 10u * 3);
  std::set<std::pair<float, float>> made{{o.positions[24], o.positions[25]}, {o.positions[27], o.positions[28]}};
  EXPECT_EQ(made, (std::set<std::pair<float, float>>{{4, 2}, {2, 4}}));
  double overlap = 0;
  for (const FSM_TRI& t : o.tris) {
    overlap += tri_area(o, t).z;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(o.verts[t.corner[c]].normal, t.flat_normal);
  }
  EXPECT_NEAR(overlap, 16 + 16 - 2 * 4, 1e-12);  // odd winding leaves the overlap out
}

TEST_F(FsmMesh, TessellatorErrorAbandonsTheFaceAndCountsBadTri) {
  // Coordinates beyond what the tessellator takes; the ready triangle still draws.
  const FSM_MESH& m = draw(keep(cntr_build::from_faces({{0, 0, 0}, {1e151, 0, 0}, {1e151, 1, 0}, {0, 1, 0}, {0, 0, 1},
                                                        {1, 0, 1}, {0, 1, 1}},
                                                       {{1, 2, 3, 4}, {5, 6, 7}})),
                           2)
                          .mesh;
  EXPECT_EQ(fsm_errors_get().bad_tri, 1u);
  EXPECT_EQ(m.tris.size(), 1u);
  EXPECT_EQ(m.error, 1);
}

TEST_F(FsmMesh, NormalsAreSmoothedAcrossAPieceBorder) {
  CNTR* r = keep(cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}}));
  set_edge_flags(r, CNTR_EDGE_SHARP);
  int e = cntr_find_edge(r, 2, 3);
  e = e < 0 ? -e : e;
  r->edges[e].flags = CNTR_EDGE_SMOOTH;
  (r->sides[e].face_a == 1 ? r->sides[e].face_b : r->sides[e].face_a) = static_cast<std::int16_t>(-e);
  r->angles[e] = static_cast<float>(GEO_PI * 1.25);
  const FSM_MESH& m = draw(r, 2).mesh;
  // The face across the border leans by a quarter turn: (-sin, 0, cos) of pi/4.
  const double s = std::sqrt(0.5);
  const double len = std::sqrt(s * s + (1 + s) * (1 + s));
  for (const FSM_RVERT& v : m.verts) {
    const D_POINT n = nrm(m, v.normal);
    const bool at_border = v.position == 1 || v.position == 2;
    EXPECT_NEAR(n.x, at_border ? -s / len : 0, 1e-6) << v.position;
    EXPECT_NEAR(n.z, at_border ? (1 + s) / len : 1, 1e-6) << v.position;
  }
  ASSERT_EQ(m.silhouettes.size(), 1u);  // the border edge, against the normal across it
  const D_POINT across = nrm(m, m.silhouettes[0].normal[1]);
  EXPECT_NEAR(across.x, -s, 1e-6);
  EXPECT_NEAR(across.z, s, 1e-6);
  EXPECT_EQ(m.edges.size(), 6u);
}

// One triangle whose normal is n.
CNTR* triangle_facing(D_POINT n) {
  const D_POINT helper = std::fabs(n.x) < 0.9 ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
  D_POINT u = cross(helper, n);
  const double lu = std::sqrt(dot(u, u));
  u = {u.x / lu, u.y / lu, u.z / lu};
  const D_POINT w = cross(n, u);
  return cntr_build::from_faces({{0, 0, 0}, u, w}, {{1, 2, 3}});
}

TEST_F(FsmMesh, SideRulesChooseTheBoxSide) {
  struct Case {
    int rule;
    D_POINT n;
    int side;
  } cases[] = {
      {1, {0.6, 0.8, 0}, 1},    {1, {-0.8, 0.6, 0}, 4}, {1, {0, 0, -1}, 6},   {11, {0.8, 0, 0.6}, 3},
      {3, {0, 1e-7, 1}, 5},     {2, {0, 0.8, 0.6}, 1},  {4, {0, 0.8, 0.6}, 5}, {5, {0.6, 0, -0.8}, 6},
      {6, {0.6, 0, -0.8}, 3},   {7, {0.8, 0, 0.6}, 5},  {8, {0.6, 0.8, 0}, 1}, {9, {0.6, -0.8, 0}, 3},
      {10, {0.6, 0, -0.8}, 6},  {10, {0.6, -0.8, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " n " << c.n.x << " " << c.n.y << " " << c.n.z);
    g_records.clear();
    FSM_CONTEXT ctx{};
    ctx.side_rule = c.rule;
    const FSM_MESH& m = draw(keep(triangle_facing(c.n)), 2, ctx).mesh;
    ASSERT_EQ(m.tris.size(), 1u);
    EXPECT_EQ(m.tris[0].material, c.side);  // no table: the side code is the material
  }
  // The side is chosen by the face's own normal, also when the walk's matrix
  // stretches the piece: (2, 1, 0) faces +x, though stretched four times
  // along x its world normal (1, 2, 0) leans to +y.
  MAT4 stretch;
  mat4_identity(&stretch);
  mat4_scale_axis(&stretch, 1, 4);
  const D_POINT shift{3, -1, 2};
  mat4_translate(&stretch, &shift);
  for (const auto& [n, side] : {std::pair<D_POINT, int>{{2, 1, 0}, 3}, {{-1, 0.6, 0}, 4}, {{0.2, -0.1, -1}, 6}}) {
    const double len = std::sqrt(dot(n, n));
    g_records.clear();
    FSM_CONTEXT ctx{};
    ctx.side_rule = 1;
    ctx.matrix = &stretch;
    const FSM_MESH& m = draw(keep(triangle_facing({n.x / len, n.y / len, n.z / len})), 2, ctx).mesh;
    ASSERT_EQ(m.tris.size(), 1u);
    EXPECT_EQ(m.tris[0].material, side) << n.x << " " << n.y << " " << n.z;
  }
  // A side-to-material table maps the side; the face's own material wins.
  const std::uint8_t table[10] = {0, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  FSM_CONTEXT ctx{};
  ctx.side_material = table;
  g_records.clear();
  EXPECT_EQ(draw(keep(triangle_facing({0, 0, 1})), 2, ctx).mesh.tris[0].material, 15);
  CNTR* own = keep(triangle_facing({0, 0, 1}));
  own->faces[1].material = 40;
  g_records.clear();
  EXPECT_EQ(draw(own, 2, ctx).mesh.tris[0].material, 40);
}

// An open tube of n quads about the z axis, radius 1, height 2, side edges smooth.
CNTR* tube(int n) {
  std::vector<D_POINT> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * GEO_PI * i / n;
    points.push_back({std::cos(a), std::sin(a), 0});
    points.push_back({std::cos(a), std::sin(a), 2});
  }
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    faces.push_back({2 * i + 1, 2 * j + 1, 2 * j + 2, 2 * i + 2});
  }
  CNTR* r = cntr_build::from_faces(points, faces);
  for (int e = 1; e <= r->ne; ++e) {
    const bool vertical = r->edges[e].vstart % 2 != r->edges[e].vend % 2;
    r->edges[e].flags = vertical ? CNTR_EDGE_SMOOTH : CNTR_EDGE_SHARP;
  }
  return r;
}

TEST_F(FsmMesh, CylinderIsUnfoldedIntoOneStripFromZero) {
  const int n = 8;
  FSM_CONTEXT ctx{};
  ctx.cylinder_codes[0] = 3;
  const FSM_MESH& m = draw(keep(tube(n)), 2, ctx).mesh;
  ASSERT_EQ(m.tris.size(), 2u * n);
  float u_min = 1e9, v_min = 1e9, u_max = -1e9, v_max = -1e9;
  for (const FSM_RVERT& v : m.verts) {
    u_min = std::min(u_min, v.u), v_min = std::min(v_min, v.v);
    u_max = std::max(u_max, v.u), v_max = std::max(v_max, v.v);
  }
  EXPECT_EQ(u_min, 0);
  EXPECT_EQ(v_min, 0);
  // Unrolled without tearing: the strip is the perimeter long and every
  // triangle keeps its area in the texture plane.
  EXPECT_NEAR(u_max, n * 2 * std::sin(GEO_PI / n), 1e-5);
  EXPECT_NEAR(v_max, 2, 1e-6);
  for (const FSM_TRI& t : m.tris) {
    EXPECT_EQ(t.material, 9);  // the cylindrical mapping code about z
    const FSM_RVERT &a = m.verts[t.corner[0]], &b = m.verts[t.corner[1]], &c = m.verts[t.corner[2]];
    const double uv = std::fabs((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v)) / 2;
    const D_POINT area = tri_area(m, t);
    EXPECT_NEAR(uv, std::sqrt(dot(area, area)), 1e-5);
  }
  // Only the seam is cut: every other position has one render vertex.
  std::vector<int> uses(2 * n, 0);
  for (const FSM_RVERT& v : m.verts) ++uses[v.position];
  for (int p = 2; p < 2 * n; ++p) EXPECT_EQ(uses[p], 1) << p;
  EXPECT_GE(uses[0], 2);
  EXPECT_EQ(m.runs.size(), 1u);
}

TEST_F(FsmMesh, TrianglesAreSortedIntoMaterialRunsWithTheirUvBounds) {
  // Sides and texture coordinates come from the piece's own coordinates,
  // whatever the walk's matrix.
  MAT4 turn;
  mat4_identity(&turn);
  mat4_rotate_axis(&turn, 3, 90);
  const D_POINT shift{10, 0, 0};
  mat4_translate(&turn, &shift);
  for (const MAT4* matrix : {static_cast<const MAT4*>(nullptr), static_cast<const MAT4*>(&turn)}) {
    SCOPED_TRACE(matrix ? "turned" : "as is");
    g_records.clear();
    CNTR* r = keep(box(1, 2, 3, CNTR_EDGE_SHARP));
    // -z, +z: 7; -y, +y: 255 (no run); +x, -x: 2.
    const std::uint8_t materials[] = {0, 7, 7, 255, 2, 255, 2};
    for (int f = 1; f <= 6; ++f) r->faces[f].material = materials[f];
    FSM_CONTEXT ctx{};
    ctx.matrix = matrix;
    const FSM_MESH& m = draw(r, 2, ctx).mesh;
    if (matrix) {
      EXPECT_NE(m.positions, m.own_positions);
    }
    ASSERT_EQ(m.runs.size(), 2u);
    EXPECT_EQ(m.runs[0].material, 2);
    EXPECT_EQ(m.runs[0].first, 0);
    EXPECT_EQ(m.runs[0].count, 4);
    EXPECT_EQ(m.runs[1].material, 7);
    EXPECT_EQ(m.runs[1].first, 4);
    EXPECT_EQ(m.runs[1].count, 4);
    ASSERT_EQ(m.tris.size(), 12u);
    for (std::size_t t = 0; t < 12; ++t) EXPECT_EQ(m.tris[t].material, t < 4 ? 2 : t < 8 ? 7 : 255);
    struct Want {
      int material;
      float u_min, v_min, u_max, v_max;
    } want[] = {{2, 0, 0, 2, 3}, {7, 0, 0, 1, 2}};  // x faces project (y, z), z faces (x, y)
    for (const Want& w : want) {
      const FSM_UV_BOUNDS* b = nullptr;
      for (const FSM_UV_BOUNDS& x : m.bounds)
        if (x.material == w.material) b = &x;
      ASSERT_NE(b, nullptr) << w.material;
      EXPECT_EQ(b->u_min, w.u_min);
      EXPECT_EQ(b->v_min, w.v_min);
      EXPECT_EQ(b->u_max, w.u_max);
      EXPECT_EQ(b->v_max, w.v_max);
    }
  }
}

TEST_F(FsmMesh, ModesZeroAndOneGiveEdgesAndPlanesOnly) {
  CNTR* r = keep(box(1, 1, 1, CNTR_EDGE_SHARP));
  r->edges[1].flags = CNTR_EDGE_SMOOTH;  // not drawn
  const FSM_MESH& m = draw(r, 1).mesh;
  EXPECT_EQ(g_records.back().kind, 'p');
  EXPECT_EQ(m.edges.size(), 22u);
  EXPECT_EQ(m.positions.size(), 8u * 3);
  ASSERT_EQ(m.planes.size(), 6u * 4);
  for (int f = 0; f < 6; ++f) {  // unit normals, every corner of the box on or behind each plane
    const float* p = &m.planes[4 * f];
    EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1, 1e-6);
    for (int v = 0; v < 8; ++v)
      EXPECT_LE(p[0] * m.positions[3 * v] + p[1] * m.positions[3 * v + 1] + p[2] * m.positions[3 * v + 2] + p[3], 1e-6);
  }
  EXPECT_TRUE(m.tris.empty());
  EXPECT_TRUE(m.normals.empty());

  g_records.clear();
  const Record& v = draw(keep(box(1, 1, 1, CNTR_EDGE_SHARP)), 0);
  EXPECT_EQ(v.kind, 'v');
  EXPECT_EQ(v.mesh.edges.size(), 24u);  // the twelve sharp edges over eight positions
  EXPECT_EQ(v.mesh.positions.size(), 24u);
  EXPECT_EQ(v.error, 0);

  // A wire piece in the shaded modes gives its edges.
  g_records.clear();
  CNTR* wire = keep(cntr_new(CNTR_TYPE_WIRE, 4, 4, 0, 0, 0));
  wire->verts[++wire->nv] = {0, 0, 0};
  wire->verts[++wire->nv] = {1, 0, 0};
  wire->edges[cntr_add_edge(wire, 1, 2)].flags = CNTR_EDGE_SHARP;
  const Record& e = draw(wire, 2);
  EXPECT_EQ(e.kind, 'e');
  EXPECT_EQ(e.mesh.edges, (std::vector<std::uint16_t>{0, 1}));
}

TEST_F(FsmMesh, IndicesOutsideTheRecordCountBadIndexAndAreNeverRead) {
  {
    CNTR* r = keep(box(1, 1, 1, CNTR_EDGE_SHARP));
    r->edges[2].vend = 300;  // outside the vertices and the 251-entry arrays
    const FSM_MESH& m = draw(r, 2).mesh;
    EXPECT_GE(fsm_errors_get().bad_index, 1u);
    EXPECT_EQ(m.edges.size(), 22u);  // left out of all edge output
  }
  fsm_errors_clear();
  g_records.clear();
  {
    CNTR* r = keep(box(1, 1, 1, CNTR_EDGE_SHARP));
    r->rings[3].edge = 500;  // outside the edges and the 401-entry arrays
    r->faces[4].ring = 300;
    const FSM_MESH& m = draw(r, 2).mesh;
    EXPECT_EQ(fsm_errors_get().bad_index, 2u);
    EXPECT_EQ(m.tris.size(), 8u);
  }
  fsm_errors_clear();
  g_records.clear();
  {
    CNTR* r = keep(box(1, 1, 1, CNTR_EDGE_SHARP));
    r->sides[1].face_a = r->sides[1].face_b = 6;  // the side no longer names its face
    draw(r, 2);
    EXPECT_GE(fsm_errors_get().bad_index, 1u);
  }
}

}  // namespace
