/*
 * Checks whether a point is classed as inside, outside or on the surface of a solid body. The
 * answer comes from counting what a ray along +x meets, so many points are placed level with
 * vertices, edges and faces, where such a count is delicate. Results are compared with values
 * known by hand, with a CGAL mesh as oracle, and with the slower classification that walks the
 * pieces. Several tests also look at shared state, since the tolerance, the work record and the
 * message lines are global and must be left in order after a refusal or a break.
 */
#include "geom/model/brep_classify.h"

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <random>
#include <string>
#include <vector>

#include "geom/kernel/geo_progress.h"
#include "geom/solid/brep_tree.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;

// Stands for a refused call, so it must differ from each of the BREP_POINT_ values.
constexpr std::int32_t kUnset = -1;

class PointInBodyTest : public ModelTest {
 protected:
  // A test may have installed a break hook, so the progress state is reset before the base class
  // tears down.
  void TearDown() override {
    geo_progress = GEO_PROGRESS{};
    ModelTest::TearDown();
  }
  // The class of p, or kUnset when the call answered 0.
  static std::int32_t classify(ENT_HEADER* body, D_POINT p) {
    // A call that answers 0 is turned into kUnset, so one comparison covers both the return value
    // and the class.
    std::int32_t c = kUnset;
    return brep_point_classify(&p, body, &c) ? c : kUnset;
  }
  // The unit cube [0, 1]³ as one piece, placed by m.
  static ENT_HEADER* cube(const MAT4& m = model_test::identity()) {
    CNTR* r = box_piece(1);
    ENT_HEADER* e = body({r}, m);
    // The body has been built by now, so the contour it was made from can be released.
    cntr_free(&r);
    auto* d = ent_data_as<BREP_DATA>(e);
    // The box is given in the body's own coordinates and is the same for any placement m.
    d->box[0] = {0, 0, 0};
    d->box[1] = {1, 1, 1};
    return e;
  }
};

struct Case {
  const char* what;
  D_POINT p;
  std::int32_t expected;
};

// Points in the cube's own coordinates.
const Case kCubeCases[] = {
    {"centre", {0.5, 0.5, 0.5}, BREP_POINT_INSIDE},
    {"a unit beyond a face", {2, 0.5, 0.5}, BREP_POINT_OUTSIDE},
    {"on a face", {0.5, 0.5, 1}, BREP_POINT_ON},
    {"on the face the ray leaves by", {1, 0.3, 0.6}, BREP_POINT_ON},
    {"at a vertex", {1, 1, 1}, BREP_POINT_ON},
    {"at a vertex within the tolerance", {1 + 5e-8, 1 - 5e-8, 1}, BREP_POINT_ON},
    {"on an edge", {0.5, 0, 0}, BREP_POINT_ON},
    {"ray through a vertex, outside", {-0.5, 0, 0}, BREP_POINT_OUTSIDE},
    {"ray through two vertices, outside", {-1, 1, 1}, BREP_POINT_OUTSIDE},
    {"level with an edge, outside", {-0.5, 0.5, 1}, BREP_POINT_OUTSIDE},
    {"level with an edge, inside its span in x", {-0.5, 1, 0.5}, BREP_POINT_OUTSIDE},
    {"inside near a vertex level", {0.25, 0.999, 0.999}, BREP_POINT_INSIDE},
};

TEST_F(PointInBodyTest, CubeCasesAlsoWhenTheBodyIsRotatedAndMoved) {
  // A turn by 30 degrees about axis 3, one by -50 about axis 1, then a shift. After it the cube's
  // faces are no longer square to the ray, so the same cases take other paths.
  MAT4 turned = model_test::identity();
  mat4_rotate_axis(&turned, 3, 30);
  mat4_rotate_axis(&turned, 1, -50);
  const D_POINT shift{10, -4, 7};
  mat4_translate(&turned, &shift);
  for (const MAT4& m : {model_test::identity(), turned}) {
    ENT_HEADER* e = cube(m);
    for (const Case& c : kCubeCases) {
      D_POINT p;
      // The point goes through the same matrix as the body, so its expected class does not change.
      mat4_xform_point(&m, &c.p, &p);
      EXPECT_EQ(classify(e, p), c.expected) << c.what << (&m == &turned ? " (moved)" : "");
    }
    obj_destroy(e, nullptr);
  }
  EXPECT_TRUE(lines().empty());
  // The tolerance is global, and a changed value would alter the results of later geometry calls.
  EXPECT_EQ(geo_tolerance, GEO_LENGTH_TOLERANCE_START);
}

TEST_F(PointInBodyTest, OpenBodySingularTransformAndBusyWorkRecordAnswerZero) {
  ENT_HEADER* e = cube();
  ent_data_as<BREP_DATA>(e)->open = 1;
  EXPECT_EQ(classify(e, {0.5, 0.5, 0.5}), kUnset);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(txt_load(5005)), std::string::npos) << lines()[0];

  ent_data_as<BREP_DATA>(e)->open = 0;
  MAT4 flat = model_test::identity();
  // Element 10 is the third one on the diagonal. At zero the matrix flattens z and has no inverse,
  // so the point cannot be taken into the body's coordinates.
  flat[10] = 0;
  ent_data_as<BREP_DATA>(e)->xform = flat;
  EXPECT_EQ(classify(e, {0.5, 0.5, 0.5}), kUnset);

  // Inside another walk over a body the work record holds that walk's piece:
  // the test must refuse rather than load its own pieces over it.
  ent_data_as<BREP_DATA>(e)->xform = model_test::identity();
  ASSERT_TRUE(cntr_work_acquire());
  // The 7 marks the record as another walk's. It must still be there after the refused call.
  const std::int16_t nv = solid_state.cntr_work->nv = 7;
  // Drops the messages of the refusals above, so the count of one below belongs to the busy record
  // alone.
  lines().clear();
  EXPECT_EQ(classify(e, {0.5, 0.5, 0.5}), kUnset);
  EXPECT_EQ(solid_state.cntr_work->nv, nv);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(txt_load(13004)), std::string::npos) << lines()[0];
  cntr_work_release();
  // Once the record is released the same call succeeds, so the refusal left nothing behind.
  EXPECT_EQ(classify(e, {0.5, 0.5, 0.5}), BREP_POINT_INSIDE);
  obj_destroy(e, nullptr);
}

// How many polls may pass before the break. The hook counts it down and it turns negative once the
// break has been asked for.
int g_breaks_after = 0;
TEST_F(PointInBodyTest, ABreakAnswersZeroAndPutsTheToleranceBack) {
  facet_body::Faces f = facet_body::sphere(1000, 24, 12);
  ENT_HEADER* e = facet_body::body(f, model_test::identity(), 40);
  ASSERT_NE(e, nullptr);
  // The number of pieces tells how long a walk is, which lets the loop below place a break beyond
  // the first walk.
  const int pieces = brep_stream_at(ent_data_as<BREP_DATA>(e)->stream)->pieces;
  ASSERT_GT(pieces, 5);
  // Level with a vertex of the equator's row: the count needs the second walk.
  const D_POINT v = f.points[1 + 5 * 24];
  // Moving back by 600 in x puts the vertex straight ahead on the ray, while the point stays
  // inside the sphere of radius 1000.
  const D_POINT p{v.x - 600, v.y, v.z};
  ASSERT_EQ(classify(e, p), BREP_POINT_INSIDE);
  // The break in the first walk, at its start and later, then in the second.
  for (int after : {0, 3, pieces + 2}) {
    g_breaks_after = after;
    // Starting from 3, the hook answers 0 three times and 1 at the fourth poll; starting from 0,
    // it breaks at once.
    geo_progress.user_break = [] { return g_breaks_after-- <= 0 ? 1 : 0; };
    lines().clear();
    msg_state.msg_13003_shown = 0;  // the next command's prompt
    EXPECT_EQ(classify(e, p), kUnset) << after;
    EXPECT_EQ(geo_tolerance, GEO_LENGTH_TOLERANCE_START) << after;
    EXPECT_EQ(lines(), std::vector<std::string>{txt_load(13003)}) << after;
    // A break must also give the work record back, or the next classification would be refused as
    // busy.
    EXPECT_EQ(cntr_work_users(), 0);
    // Still zero or more would mean that the walk ended before the break came, and the case would
    // have shown nothing.
    EXPECT_LT(g_breaks_after, 0) << "the break was asked for " << after;
  }
  obj_destroy(e, nullptr);
}

TEST_F(PointInBodyTest, TurnsOffTheRayWithOneOrTwoVerticesOnIt) {
  // A double pyramid over a convex quadrilateral in z = 0: from an inside
  // point on the x axis the ray meets the vertex (1, 0, 0), and one or two
  // vertices lie level with it ahead.
  facet_body::Faces b;
  b.points = {{1, 0, 0}, {-1, 1, 0}, {-1, -1, 0}, {0.5, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // The upper and lower triangles on a base edge use it in opposite directions, which keeps the
  // normals outwards and the surface closed.
  for (int i = 0; i < 4; ++i) {
    b.loops.push_back({i, (i + 1) % 4, 4});
    b.loops.push_back({(i + 1) % 4, i, 5});
  }
  ENT_HEADER* e = facet_body::body(b, model_test::identity());
  ASSERT_NE(e, nullptr);
  const Case cases[] = {
      {"two level vertices ahead", {-0.5, 0, 0}, BREP_POINT_INSIDE},
      {"one level vertex ahead", {0.6, 0, 0}, BREP_POINT_INSIDE},
      {"the apex alone ahead, outside", {-0.5, 0, 1}, BREP_POINT_OUTSIDE},
      {"level vertices, none on the ray", {-0.9, 0.5, 0}, BREP_POINT_INSIDE},
      {"on the base edge", {0, -1, 0}, BREP_POINT_ON},
  };
  for (const Case& c : cases) EXPECT_EQ(classify(e, c.p), c.expected) << c.what;
  obj_destroy(e, nullptr);

  // The ray along the L's reflex edge and then along a side face.
  facet_body::Faces l = facet_body::l_prism(1);
  e = facet_body::body(l, model_test::identity());
  ASSERT_NE(e, nullptr);
  // At y = 1 the ray reaches the reflex edge at x = 1 and then runs within the side face from
  // there to x = 2. Touching that face must not be counted as leaving.
  EXPECT_EQ(classify(e, {0.5, 1, 0.5}), BREP_POINT_INSIDE);
  EXPECT_EQ(classify(e, {1.5, 1.5, 0.5}), BREP_POINT_OUTSIDE);
  EXPECT_EQ(classify(e, {0.5, 1.5, 0.5}), BREP_POINT_INSIDE);
  EXPECT_EQ(classify(e, {0.5, 1.5, 1}), BREP_POINT_ON);
  obj_destroy(e, nullptr);
}

// Distance from p to the triangle's plane region, enough to excuse a point
// that lies within the test's 1e-6 of the surface.
double triangle_distance(const K::Point_3& p, const K::Triangle_3& t) {
  return std::sqrt(CGAL::to_double(CGAL::squared_distance(p, t)));
}

// Compares the classification with CGAL's for each point. A different answer is accepted only
// within 1e-6 of the surface, where the tolerance may call a point on that the exact test does
// not.
void agree_with_oracle(ENT_HEADER* e, const facet_body::Faces& f, const std::vector<D_POINT>& points) {
  Mesh mesh;
  std::vector<Mesh::Vertex_index> v;
  for (const D_POINT& p : f.points) v.push_back(mesh.add_vertex(K::Point_3(p.x, p.y, p.z)));
  std::vector<K::Triangle_3> tris;
  // Uses the triangles from Faces and not a fan, because the L-shaped faces are not convex.
  for (const auto& t : f.triangles()) {
    mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
    tris.emplace_back(mesh.point(v[t[0]]), mesh.point(v[t[1]]), mesh.point(v[t[2]]));
  }
  // CGAL's side test needs a closed triangle mesh, so the faces have to share their vertices.
  CGAL::Side_of_triangle_mesh<Mesh, K> side(mesh);
  int compared = 0, inside = 0;
  for (const D_POINT& p : points) {
    std::int32_t c = kUnset;
    D_POINT at = p;
    ASSERT_TRUE(brep_point_classify(&at, e, &c)) << p;
    const K::Point_3 kp(p.x, p.y, p.z);
    const CGAL::Bounded_side s = side(kp);
    const std::int32_t expected = s == CGAL::ON_BOUNDED_SIDE     ? BREP_POINT_INSIDE
                                  : s == CGAL::ON_UNBOUNDED_SIDE ? BREP_POINT_OUTSIDE
                                                                 : BREP_POINT_ON;
    if (c == expected) {
      ++compared;
      inside += c == BREP_POINT_INSIDE;
      continue;
    }
    // The slow search over the triangles runs just for points where the two answers differ.
    double d = 1e300;
    for (const auto& t : tris) d = std::min(d, triangle_distance(kp, t));
    EXPECT_LE(d, 1e-6) << p << " gives " << c << ", the oracle " << expected;
  }
  // Guards against a run that passes by excuses: over nine tenths must agree outright, and over a
  // tenth must be inside.
  EXPECT_GT(compared, static_cast<int>(points.size()) * 9 / 10);
  EXPECT_GT(inside, static_cast<int>(points.size()) / 10);
}

TEST_F(PointInBodyTest, AgreesWithTheMeshOracleOnAnLPrismAndAFacetedSphere) {
  std::mt19937 rng(48);
  std::uniform_real_distribution<double> u(-0.2, 2.2);
  facet_body::Faces l = facet_body::l_prism(1.5);
  ENT_HEADER* e = facet_body::body(l, model_test::identity());
  ASSERT_NE(e, nullptr);
  std::vector<D_POINT> points;
  // The z range shrinks to -0.15 to 1.65, which fits the height of 1.5 with a small margin.
  for (int i = 0; i < 3000; ++i) points.push_back({u(rng), u(rng), u(rng) * 0.75});
  // Rays through the corners, and points level with them.
  for (const D_POINT& c : l.points) {
    // Starts half a unit before the corner, so the ray runs straight through it.
    points.push_back({c.x - 0.5, c.y, c.z});
    points.push_back({u(rng), c.y, c.z});
  }
  agree_with_oracle(e, l, points);
  obj_destroy(e, nullptr);

  facet_body::Faces s = facet_body::sphere(3, 48, 22);
  // 48 columns with 22 rows give 48 * (2 * 22 - 2) = 2016, since the two rows at the poles have
  // single triangles.
  ASSERT_EQ(s.triangles().size(), 2016u);
  e = facet_body::body(s, model_test::identity());
  ASSERT_NE(e, nullptr);
  std::uniform_real_distribution<double> w(-3.3, 3.3);
  points.clear();
  for (int i = 0; i < 4000; ++i) points.push_back({w(rng), w(rng), w(rng)});
  // Takes each third vertex, which still covers rows from pole to pole.
  for (std::size_t i = 0; i < s.points.size(); i += 3) {
    const D_POINT& c = s.points[i];
    points.push_back({c.x - 1, c.y, c.z});
    // Halving x keeps the point level with the vertex but nearer the axis, so for positive x the
    // vertex lies ahead on the ray.
    points.push_back({c.x * 0.5, c.y, c.z});
  }
  agree_with_oracle(e, s, points);
  obj_destroy(e, nullptr);
}


// Points that test the tree against the walks: random ones in and around the
// box, and the vertices, edge midpoints and face centres of the faces, each
// also nudged by half the tolerance and moved back along the ray.
std::vector<D_POINT> probe_points(const facet_body::Faces& f, std::mt19937& rng) {
  D_POINT lo, hi;
  // The count is narrowed to 16 bits, so a body given here may have at most 32767 points.
  vec3_bbox(f.points.data(), static_cast<std::int16_t>(f.points.size()), &lo, &hi);
  const double pad = 0.1 * (hi.x - lo.x);
  std::uniform_real_distribution<double> ux(lo.x - pad, hi.x + pad), uy(lo.y - pad, hi.y + pad),
      uz(lo.z - pad, hi.z + pad);
  std::vector<D_POINT> out;
  for (int i = 0; i < 1000; ++i) out.push_back({ux(rng), uy(rng), uz(rng)});
  std::vector<D_POINT> on;
  for (const facet_body::Loop& l : f.loops) {
    D_POINT c{0, 0, 0};
    for (std::size_t i = 0; i < l.size(); ++i) {
      const D_POINT &a = f.points[static_cast<std::size_t>(l[i])], &b = f.points[static_cast<std::size_t>(l[(i + 1) % l.size()])];
      on.push_back(a);
      on.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
      // This is the mean of the corners. It need not lie inside a face that is not convex, since
      // the two methods only have to agree about it.
      c = {c.x + a.x / l.size(), c.y + a.y / l.size(), c.z + a.z / l.size()};
    }
    on.push_back(c);
  }
  const double h = GEO_LENGTH_TOLERANCE_START / 2;
  for (const D_POINT& p : on) {
    out.push_back(p);
    // Half the tolerance along three axes makes a distance of about 0.87 of it, so the point
    // should still count as on.
    out.push_back({p.x + h, p.y - h, p.z + h});
    out.push_back({p.x - pad, p.y, p.z});
    // A random x with the same y and z puts the feature ahead of the point, behind it or under it.
    out.push_back({ux(rng), p.y, p.z});
  }
  return out;
}

TEST_F(PointInBodyTest, TheBodysTreeAnswersAsTheWalksDo) {
  facet_body::Faces pyramid;
  pyramid.points = {{1, 0, 0}, {-1, 1, 0}, {-1, -1, 0}, {0.5, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 4; ++i) {
    pyramid.loops.push_back({i, (i + 1) % 4, 4});
    pyramid.loops.push_back({(i + 1) % 4, i, 5});
  }
  MAT4 turned = model_test::identity();
  mat4_rotate_axis(&turned, 3, 30);
  mat4_rotate_axis(&turned, 1, -50);
  const struct {
    const char* what;
    facet_body::Faces faces;
    // Faces for each piece. The sphere and the pyramid are split into several pieces, so the tree
    // has to join them, while 90 is more than the L prism has faces.
    std::size_t per_piece;
  } bodies[] = {{"sphere in pieces", facet_body::sphere(3, 24, 12), 40},
                {"L prism", facet_body::l_prism(1.5), 90},
                {"double pyramid", pyramid, 3}};
  std::mt19937 rng(87);
  for (const auto& b : bodies) {
    for (const MAT4& m : {model_test::identity(), turned}) {
      ENT_HEADER* e = facet_body::body(b.faces, m, b.per_piece);
      ASSERT_NE(e, nullptr) << b.what;
      int on = 0, inside = 0;
      for (const D_POINT& local : probe_points(b.faces, rng)) {
        D_POINT p;
        mat4_xform_point(&m, &local, &p);
        std::int32_t fast = kUnset, slow = kUnset;
        // Each call gets a copy of its own, so neither can affect the other's input.
        D_POINT a = p, c = p;
        ASSERT_TRUE(brep_point_classify_walk(&c, e, &slow)) << b.what << " " << p;
        ASSERT_TRUE(brep_point_classify(&a, e, &fast)) << b.what << " " << p;
        ASSERT_EQ(fast, slow) << b.what << " " << local;
        on += slow == BREP_POINT_ON;
        inside += slow == BREP_POINT_INSIDE;
      }
      // Agreement on outside points alone would say little, so a good number of the probes must be
      // on the surface and inside.
      EXPECT_GT(on, 100) << b.what;
      EXPECT_GT(inside, 100) << b.what;
      const BREP_STREAM* entry = brep_stream_at(ent_data_as<BREP_DATA>(e)->stream);
      // The tree is kept in the body's stream entry. Without a usable one, equal answers would not
      // show that the tree had been used.
      ASSERT_TRUE(entry->tree) << b.what;
      EXPECT_TRUE(entry->tree->usable) << b.what;
      obj_destroy(e, nullptr);
    }
  }
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(geo_tolerance, GEO_LENGTH_TOLERANCE_START);
}

TEST_F(PointInBodyTest, ABodyInAFreedEntrysPlaceGetsATreeOfItsOwn) {
  ENT_HEADER* sphere = facet_body::body(facet_body::sphere(3, 24, 12), model_test::identity());
  ASSERT_NE(sphere, nullptr);
  // This first classification gives the sphere's entry a tree before the body is destroyed.
  EXPECT_EQ(classify(sphere, {2.5, 0.1, 0.2}), BREP_POINT_INSIDE);
  const std::int32_t slot = ent_data_as<BREP_DATA>(sphere)->stream;
  obj_destroy(sphere, nullptr);
  ENT_HEADER* l = facet_body::body(facet_body::l_prism(1.5), model_test::identity());
  ASSERT_NE(l, nullptr);
  // The L prism must land in the same entry, or the test would not touch reuse at all.
  ASSERT_EQ(ent_data_as<BREP_DATA>(l)->stream, slot);
  // This point is about 2.2 from the origin, inside the old sphere of radius 3 but in the notch of
  // the L. A tree left over from the sphere would answer inside.
  EXPECT_EQ(classify(l, {1.5, 1.5, 0.5}), BREP_POINT_OUTSIDE);
  EXPECT_EQ(classify(l, {0.5, 1.5, 0.5}), BREP_POINT_INSIDE);
  obj_destroy(l, nullptr);
}

}  // namespace
