#include "geom/solid/bool_section.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "geom/solid/bool_classify.h"
#include "geom/solid/bool_resplit.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"

namespace {
namespace bool_section_cases {

using geo_test::near;

BOOL_FACE face_of(std::vector<std::vector<D_POINT>> rings) {
  BOOL_FACE f;
  f.rings = std::move(rings);
  EXPECT_TRUE(bool_face_finish(&f));
  return f;
}

// A square in z = 0 (normal +z), optionally with a square hole.
BOOL_FACE square(double x0, double y0, double x1, double y1, double z = 0) {
  return face_of({{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}});
}

// Area about the face's normal: holes subtract.
double area(const BOOL_FACE& f) {
  double a = 0;
  const D_POINT n{f.plane.a, f.plane.b, f.plane.c};
  for (const auto& r : f.rings)
    for (std::size_t i = 0; i < r.size(); ++i) {
      D_POINT c;
      vec3_cross(&r[i], &r[(i + 1) % r.size()], &c);
      a += vec3_dot(&c, &n) / 2;
    }
  return a;
}

double total_area(const std::vector<BOOL_FACE>& fs) {
  double a = 0;
  for (const auto& f : fs) a += area(f);
  return a;
}

BOOL_BODY cube_body(double s) {
  BOOL_BODY b;
  const D_POINT p[8] = {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {s, s, 0}, {0, 0, s}, {s, 0, s}, {0, s, s}, {s, s, s}};
  const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  b.box[0] = {0, 0, 0};
  b.box[1] = {s, s, s};
  for (const auto& l : loops) b.faces.push_back(face_of({{p[l[0]], p[l[1]], p[l[2]], p[l[3]]}}));
  return b;
}

constexpr double kTol = 1e-7;

// Boxes as polygon records: one, and two apart in one record.
CNTR* box_records(int count) {
  std::vector<D_POINT> pts;
  std::vector<std::vector<int>> faces;
  for (int k = 0; k < count; ++k) {
    const int base = static_cast<int>(pts.size());
    for (int i = 0; i < 8; ++i) pts.push_back({(i & 1) + 3.0 * k, (i & 2) ? 1.0 : 0.0, (i & 4) ? 1.0 : 0.0});
    const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& l : loops) faces.push_back({base + l[0] + 1, base + l[1] + 1, base + l[2] + 1, base + l[3] + 1});
  }
  return cntr_build::from_faces(pts, faces);
}

TEST(BoolKeepRules, TablesByOperationAndOperand) {
  // bool_keep_rule: [op][operand - 1][class inside, outside, on].
  const int keep[3][2][3] = {{{-1, 1, 0}, {-1, 1, 0}}, {{1, -1, 0}, {1, -1, 0}}, {{-1, 1, -1}, {1, -1, 1}}};
  // bool_side_keep: [op][operand - 1][side class 0..3].
  const int side[3][2][4] = {{{1, 0, 0, 1}, {1, 0, 0, 0}}, {{0, 1, 0, 1}, {0, 1, 0, 0}}, {{1, 0, 1, 0}, {0, 1, 0, 0}}};
  for (int op = 0; op < 3; ++op)
    for (int operand = 1; operand <= 2; ++operand) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(bool_keep_rule(op, operand, c), keep[op][operand - 1][c]) << op << operand << c;
      for (int c = 0; c < 4; ++c) EXPECT_EQ(bool_side_keep(op, operand, c), side[op][operand - 1][c]) << op << operand << c;
    }
  for (int op : {3, 4})
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(bool_side_keep(op, 1, c), 0);
      EXPECT_EQ(bool_keep_rule(op, 2, c % 3), 0);
    }
}

TEST(BoolClassify, PointsAgainstAFaceWithAHole) {
  const BOOL_FACE f = face_of({{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}});
  EXPECT_EQ(face_point_class(f, {0.5, 2, 0}, kTol), 0);
  EXPECT_EQ(face_point_class(f, {2, 2, 0}, kTol), 1);  // in the hole
  EXPECT_EQ(face_point_class(f, {5, 2, 0}, kTol), 1);
  EXPECT_EQ(face_point_class(f, {1, 2, 0}, kTol), 2);  // on the hole's border
  EXPECT_EQ(face_point_class(f, {4, 4, 0}, kTol), 2);
  D_POINT p;
  ASSERT_TRUE(bool_face_inner_point(f, kTol, &p));
  EXPECT_EQ(face_point_class(f, p, kTol), 0);
  EXPECT_GT(std::min({p.x, p.y, 4 - p.x, 4 - p.y}), 0.2);
  EXPECT_FALSE(p.x > 0.9 && p.x < 3.1 && p.y > 0.9 && p.y < 3.1);
  // An L: the point lies in the L, not in the corner the L leaves out.
  const BOOL_FACE l = face_of({{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}});
  ASSERT_TRUE(bool_face_inner_point(l, kTol, &p));
  EXPECT_EQ(face_point_class(l, p, kTol), 0);
  // A sliver thinner than the tolerance has no inner point.
  EXPECT_FALSE(bool_face_inner_point(square(0, 0, 1, 1e-8), kTol, &p));
}

TEST(BoolClassify, PointsAgainstABody) {
  const BOOL_BODY cube = cube_body(1);
  D_POINT n{0, 0, 0};
  EXPECT_EQ(body_point_class({0.5, 0.5, 0.5}, cube, kTol, nullptr), BOOL_POINT_INSIDE);
  EXPECT_EQ(body_point_class({2, 0.5, 0.5}, cube, kTol, nullptr), BOOL_POINT_OUTSIDE);
  EXPECT_EQ(body_point_class({0.5, 0.5, 1}, cube, kTol, &n), BOOL_POINT_ON);
  EXPECT_TRUE(near(n, {0, 0, 1}));
  EXPECT_EQ(body_point_class({1, 1, 1}, cube, kTol, nullptr), BOOL_POINT_ON);
  // Points on the cube's diagonals and mid-lines, where rays meet edges and corners.
  for (double t : {0.25, 0.5, 0.75}) {
    EXPECT_EQ(body_point_class({t, t, t}, cube, kTol, nullptr), BOOL_POINT_INSIDE) << t;
    EXPECT_EQ(body_point_class({t, 0.5, 0.5}, cube, kTol, nullptr), BOOL_POINT_INSIDE) << t;
    EXPECT_EQ(body_point_class({1 + t, 1 + t, 1 + t}, cube, kTol, nullptr), BOOL_POINT_OUTSIDE) << t;
    EXPECT_EQ(body_point_class({-t, 0.5, 0.5}, cube, kTol, nullptr), BOOL_POINT_OUTSIDE) << t;
  }
  // Side classes of a face part lying on the cube.
  const BOOL_FACE top = square(0.2, 0.2, 0.4, 0.4, 1);
  EXPECT_EQ(bool_face_side_class(top, {0.3, 0.3, 1}, cube, kTol), BOOL_SIDE_ON_SAME);
  BOOL_FACE down = face_of({{{0.2, 0.2, 1}, {0.2, 0.4, 1}, {0.4, 0.4, 1}, {0.4, 0.2, 1}}});
  EXPECT_EQ(bool_face_side_class(down, {0.3, 0.3, 1}, cube, kTol), BOOL_SIDE_ON_OPPOSITE);
  EXPECT_EQ(bool_face_side_class(top, {0.3, 0.3, 0.5}, cube, kTol), BOOL_SIDE_INSIDE);
  EXPECT_EQ(bool_face_side_class(top, {0.3, 0.3, 1.5}, cube, kTol), BOOL_SIDE_OUTSIDE);
}

// A strip thinner than the tolerance lying along a face of the cube, its
// corner on the cube's edge: it is on the side of the face it lies along,
// not of the other face through that edge.
TEST(BoolClassify, AThinStripAtAnEdgeBySideOfTheFaceItLiesAlong) {
  const BOOL_BODY cube = cube_body(1);
  const double h = kTol / 2;
  const struct {
    const char* name;
    double dx, dz;  // the strip's thickness across the side x = 1 or the top z = 1
    int side;
  } cases[] = {
      {"along the side, out", h, 0, BOOL_SIDE_OUTSIDE},
      {"along the side, in", -h, 0, BOOL_SIDE_INSIDE},
      {"along the top, out", 0, h, BOOL_SIDE_OUTSIDE},
      {"along the top, in", 0, -h, BOOL_SIDE_INSIDE},
  };
  for (const auto& c : cases) {
    // In the plane y = 0.5, from the edge x = 1, z = 1 down the side or across the top.
    const BOOL_FACE strip =
        c.dx != 0 ? face_of({{{1, 0.5, 0.2}, {1 + c.dx, 0.5, 0.2}, {1 + c.dx, 0.5, 1}, {1, 0.5, 1}}})
                  : face_of({{{0.2, 0.5, 1}, {0.2, 0.5, 1 + c.dz}, {1, 0.5, 1 + c.dz}, {1, 0.5, 1}}});
    EXPECT_EQ(bool_face_side_class(strip, {1, 0.5, 1}, cube, kTol), c.side) << c.name;
  }
}

TEST(BoolClassify, APointWhoseFirstRaysAllMeetEdges) {
  // A big cube round the origin and, on each of the directions the rays try
  // first, a small closed tetrahedron with a corner on that ray: every one of
  // those rays passes through an edge. The tetrahedra's faces come first.
  static const D_POINT dirs[] = {{0.8017, 0.4621, 0.3793},  {-0.3411, 0.8632, -0.3722}, {0.2139, -0.4478, 0.8682},
                                 {-0.7071, -0.5913, 0.3878}, {0.5521, 0.1133, -0.8261},  {-0.1249, -0.9012, -0.4152}};
  BOOL_BODY body;
  for (D_POINT d : dirs) {
    vec3_normalize(&d);
    const D_POINT q{3 * d.x, 3 * d.y, 3 * d.z};
    const D_POINT v[4] = {q, {q.x + 0.3, q.y, q.z}, {q.x, q.y + 0.3, q.z}, {q.x, q.y, q.z + 0.3}};
    for (const auto& l : {std::array{0, 2, 1}, std::array{0, 1, 3}, std::array{0, 3, 2}, std::array{1, 2, 3}})
      body.faces.push_back(face_of({{v[l[0]], v[l[1]], v[l[2]]}}));
  }
  BOOL_BODY cube = cube_body(20);
  for (BOOL_FACE& f : cube.faces) {
    for (auto& r : f.rings)
      for (D_POINT& p : r) p = {p.x - 10, p.y - 10, p.z - 10};
    EXPECT_TRUE(bool_face_finish(&f));
    body.faces.push_back(f);
  }
  body.box[0] = {-10, -10, -10};
  body.box[1] = {10, 10, 10};
  EXPECT_EQ(body_point_class({0, 0, 0}, body, kTol, nullptr), BOOL_POINT_INSIDE);
  // Inside a tetrahedron: inside the cube too, so outside the body.
  D_POINT d0 = dirs[0];
  vec3_normalize(&d0);
  const D_POINT in_tet{3 * d0.x + 0.05, 3 * d0.y + 0.05, 3 * d0.z + 0.05};
  EXPECT_EQ(body_point_class(in_tet, body, kTol, nullptr), BOOL_POINT_OUTSIDE);
}

TEST(BoolClassify, ConnectedFacesAndSplitPlane) {
  CNTR* one = box_records(1);
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(body_faces_connected(one));
  cntr_free(&one);
  // Two boxes in one record share no edge.
  CNTR* two = box_records(2);
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(body_faces_connected(two));
  cntr_free(&two);
  CNTR_PLANE p;
  face_split_plane(square(0, 0, 4, 1), &p);
  EXPECT_EQ(p.a, 1);
  EXPECT_EQ(p.d, -2);
  face_split_plane(square(0, 0, 1, 6), &p);
  EXPECT_EQ(p.b, 1);
  EXPECT_EQ(p.d, -3);
}

TEST(BoolSection, NearlyCollinearCutsGiveTheFaceWholeOrTiled) {
  // Bundles of cuts a few tolerances apart and nearly crossing each other:
  // the split tiles the face, or it fails and hands the face back whole,
  // without reading past its tables (they are checked).
  const BOOL_FACE f = square(0, 0, 4, 4);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> tiny(-3 * kTol, 3 * kTol), any(0, 4), unit(0, 1);
  for (int round = 0; round < 300; ++round) {
    std::vector<BOOL_SEG> segs;
    const double y0 = any(rng), y1 = any(rng);
    const int n = 3 + static_cast<int>(unit(rng) * 30);
    for (int i = 0; i < n; ++i) {
      const double a = unit(rng) * 0.5, b = 4 - unit(rng) * 0.5;
      const double t0 = a / 4, t1 = b / 4;
      segs.push_back({{a, y0 + (y1 - y0) * t0 + tiny(rng), 0}, {b, y0 + (y1 - y0) * t1 + tiny(rng), 0}});
      if (unit(rng) < 0.3) segs.push_back({segs.back().p1, {any(rng), any(rng), 0}});
    }
    std::vector<BOOL_FACE> parts;
    int r = -1;
    ASSERT_NO_THROW(r = face_insert_section(f, segs, kTol, &parts)) << round;
    ASSERT_FALSE(parts.empty()) << round;
    if (r == 1) {
      EXPECT_NEAR(total_area(parts), 16, 1e-4) << round;  // slivers under the tolerance go
    } else {
      ASSERT_EQ(parts.size(), 1u) << round;
      ASSERT_EQ(parts[0].rings.size(), 1u) << round;
      EXPECT_EQ(parts[0].rings[0].size(), 4u) << round;
      EXPECT_NEAR(area(parts[0]), 16, 1e-12) << round;
    }
  }
}

TEST(BoolSection, SegmentsOfTwoFaces) {
  const BOOL_FACE f = square(0, 0, 2, 2);
  // A vertical face across f, reaching past it on one side: the part inside both.
  const BOOL_FACE g = face_of({{{1, -1, -1}, {1, 1.5, -1}, {1, 1.5, 1}, {1, -1, 1}}});
  std::vector<BOOL_SEG> s;
  ASSERT_TRUE(section_face_pair(f, g, kTol, &s));
  ASSERT_EQ(s.size(), 1u);
  const double y0 = std::min(s[0].p0.y, s[0].p1.y), y1 = std::max(s[0].p0.y, s[0].p1.y);
  EXPECT_NEAR(y0, 0, 1e-12);
  EXPECT_NEAR(y1, 1.5, 1e-12);
  EXPECT_NEAR(s[0].p0.x, 1, 1e-12);
  // Touching f along its border edge still gives the segment.
  s.clear();
  const BOOL_FACE edge = face_of({{{2, 0, 0}, {2, 2, 0}, {2, 2, 1}, {2, 0, 1}}});
  ASSERT_TRUE(section_face_pair(f, edge, kTol, &s));
  EXPECT_EQ(s.size(), 1u);
  // The same plane: g's outline clipped to f.
  s.clear();
  ASSERT_TRUE(section_face_pair(f, square(1, 1, 3, 3), kTol, &s));
  double length = 0;
  for (const auto& x : s) length += vec3_distance(&x.p0, &x.p1);
  EXPECT_NEAR(length, 2, 1e-12);
  // Parallel and apart, or apart in space: nothing.
  s.clear();
  ASSERT_TRUE(section_face_pair(f, square(0, 0, 2, 2, 1), kTol, &s));
  ASSERT_TRUE(section_face_pair(f, face_of({{{5, 0, -1}, {5, 2, -1}, {5, 2, 1}, {5, 0, 1}}}), kTol, &s));
  EXPECT_TRUE(s.empty());
}

TEST(BoolSection, FacesSplitAlongSegments) {
  const BOOL_FACE f = square(0, 0, 4, 4);
  std::vector<BOOL_FACE> parts;
  // A chord across: two parts.
  ASSERT_TRUE(face_insert_section(f, {{{2, 0, 0}, {2, 4, 0}}}, kTol, &parts));
  EXPECT_EQ(parts.size(), 2u);
  EXPECT_NEAR(total_area(parts), 16, 1e-12);
  // A closed square inside: the square and the face around it with a hole.
  parts.clear();
  const std::vector<BOOL_SEG> loop = {
      {{1, 1, 0}, {3, 1, 0}}, {{3, 1, 0}, {3, 3, 0}}, {{3, 3, 0}, {1, 3, 0}}, {{1, 3, 0}, {1, 1, 0}}};
  ASSERT_TRUE(face_insert_section(f, loop, kTol, &parts));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NEAR(total_area(parts), 16, 1e-12);
  const BOOL_FACE& holed = parts[0].rings.size() == 2 ? parts[0] : parts[1];
  ASSERT_EQ(holed.rings.size(), 2u);
  EXPECT_NEAR(area(holed), 12, 1e-12);
  // Crossing chords: four parts; a dangling cut and one outside change nothing.
  parts.clear();
  ASSERT_TRUE(face_insert_section(f, {{{2, 0, 0}, {2, 4, 0}}, {{0, 2, 0}, {4, 2, 0}}}, kTol, &parts));
  EXPECT_EQ(parts.size(), 4u);
  parts.clear();
  ASSERT_TRUE(face_insert_section(f, {{{2, 0, 0}, {2, 1, 0}}, {{5, 0, 0}, {6, 1, 0}}}, kTol, &parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_NEAR(area(parts[0]), 16, 1e-12);
  // A chord through a hole of the face: the hole opens into both parts.
  parts.clear();
  const BOOL_FACE h = face_of({{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}});
  CNTR_PLANE across{1, 0, 0, -2};
  ASSERT_TRUE(face_split_by_plane(h, across, kTol, &parts));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NEAR(total_area(parts), 12, 1e-12);
  for (const auto& p : parts) EXPECT_EQ(p.rings.size(), 1u);
}

// One place worked out twice, a few units of the last place apart and just
// at the merging distance from a point met before: both get the same point,
// whichever side of the limit each lies.
TEST(BoolSnap, APlaceWorkedOutTwiceGetsOnePoint) {
  const double tol = 1.5e-7;
  const D_POINT corner{0.5, 0.75, 1 + 3e-7};
  // 1 lies just within twice the tolerance of the corner, the double below it just beyond.
  const double below = std::nextafter(1.0, 0.0);
  const D_POINT cuts[][2] = {
      {{0.5, 0.75, 1}, {0.5, 0.75, below}},
      {{0.5, 0.75, below}, {0.5, 0.75, 1}},
  };
  for (const auto& c : cuts) {
    BOOL_SNAP snap(tol);
    const int k = snap.find_or_add(corner);
    EXPECT_EQ(snap.find_or_add(c[0]), snap.find_or_add(c[1]));
    EXPECT_EQ(snap.find_or_add(corner), k);
    // Far from both: a point of its own.
    EXPECT_NE(snap.find_or_add({0.5, 0.75, 1 - 1e-6}), snap.find_or_add(c[0]));
  }
}

// Points each within the merging distance of the one before do not chain:
// a point merges only with a table point within twice the tolerance, in
// whatever order they come.
TEST(BoolSnap, MergesDoNotChain) {
  const double tol = 1e-6;
  const D_POINT p0{1, 2, 3}, p1{1 + 1.9 * tol, 2, 3}, p2{1 + 3.8 * tol, 2, 3};
  BOOL_SNAP snap(tol);
  const int k = snap.find_or_add(p0);
  EXPECT_EQ(snap.find_or_add(p1), k);
  EXPECT_NE(snap.find_or_add(p2), k);
  // Asked again after the middle point, the far end keeps a point of its own.
  EXPECT_NE(snap.find_or_add(p2), k);
  BOOL_SNAP back(tol);
  const int k2 = back.find_or_add(p2);
  EXPECT_EQ(back.find_or_add(p1), k2);
  EXPECT_NE(back.find_or_add(p0), k2);
}

TEST(BoolResplit, VerticesOnEdgesAndLargeFaces) {
  // A cube whose top is two faces: the side faces' top edges get the seam's ends.
  BOOL_BODY cube = cube_body(2);
  std::vector<BOOL_FACE> faces;
  for (std::size_t i = 0; i < cube.faces.size(); ++i)
    if (i != 1) faces.push_back(cube.faces[i]);
  faces.push_back(face_of({{{0, 0, 2}, {1, 0, 2}, {1, 2, 2}, {0, 2, 2}}}));
  faces.push_back(face_of({{{1, 0, 2}, {2, 0, 2}, {2, 2, 2}, {1, 2, 2}}}));
  BOOL_MESH m;
  ASSERT_TRUE(bool_mesh_build(faces, kTol, &m));
  EXPECT_EQ(m.verts.size(), 10u);
  const auto shells = bool_mesh_shells(m);
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(bool_mesh_free_edges(m, shells[0]), 0);
  EXPECT_NEAR(bool_mesh_volume(m, shells[0]), 8, 1e-12);
  // A face of 300 corners is halved until every part has at most 200.
  BOOL_FACE round;
  round.rings.emplace_back();
  for (int i = 0; i < 300; ++i)
    round.rings[0].push_back({std::cos(GEO_TWO_PI * i / 300), std::sin(GEO_TWO_PI * i / 300), 0});
  ASSERT_TRUE(bool_face_finish(&round));
  std::vector<BOOL_FACE> parts;
  ASSERT_TRUE(bool_divide_face(round, kTol, 200, &parts));
  EXPECT_GE(parts.size(), 2u);
  for (const auto& p : parts) EXPECT_LE(p.rings[0].size(), 200u);
  EXPECT_NEAR(total_area(parts), area(round), 1e-12);
}

class BoolResplitFailures : public geo_test::GeoMessagesTest {};

TEST_F(BoolResplitFailures, AreReported) {
  // A square 4 m wide whose corner at the origin is 300 corners within
  // 1 µm, each 5 nm from the next: 24 halvings of the face do not part them.
  BOOL_FACE bunched;
  bunched.rings.push_back({{4000, 0, 0}, {4000, 4000, 0}, {0, 4000, 0}});
  const double e = 1e-3;
  for (int i = 0; i < 300; ++i) {
    const double a = GEO_PI + GEO_PI / 2 * i / 299;
    bunched.rings[0].push_back({e + e * std::cos(a), e + e * std::sin(a), 0});
  }
  ASSERT_TRUE(bool_face_finish(&bunched));
  std::vector<BOOL_FACE> parts;
  EXPECT_FALSE(bool_divide_face(bunched, kTol, 200, &parts));
  EXPECT_FALSE(lines().empty());
  // A face alone past the piece limits.
  lines().clear();
  BOOL_FACE round;
  round.rings.emplace_back();
  for (int i = 0; i < 300; ++i)
    round.rings[0].push_back({std::cos(GEO_TWO_PI * i / 300), std::sin(GEO_TWO_PI * i / 300), 0});
  ASSERT_TRUE(bool_face_finish(&round));
  BOOL_MESH m;
  ASSERT_TRUE(bool_mesh_build({round}, kTol, &m));
  BSTREAM out{};
  std::int16_t next_id = -32767, pieces = 0;
  double box[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  EXPECT_FALSE(bool_resplit_pieces(m, {0}, &next_id, &out, &pieces, box));
  bstream_free(&out);
  EXPECT_FALSE(lines().empty());
}

}  // namespace bool_section_cases
}  // namespace
