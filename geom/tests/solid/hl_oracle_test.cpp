// The hidden-line pass against Open CASCADE's polygonal hidden-line removal
// on the same facets: the same total projected length of visible edges, and
// no visible edge behind a face.
#include "geom/tests/solid/occt_hlr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/tests/geo_test.h"
#include "geom/tests/solid/hl_fixture.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using hl_fixture::Body;
using hl_fixture::Segment;

// Faces of the bodies in view coordinates, as rings of points.
struct HlViewFace {
  std::vector<std::vector<D_POINT>> rings;
  // Filled in only after all the rings of a body are stored, from its record's planes in view
  // coordinates.
  CNTR_PLANE plane{};
};

// Works on one record per body, freed before the next. The rings hold copies of the points, so the
// result outlives the records. A body without a record fails the test and is left out.
std::vector<HlViewFace> hl_view_faces(const std::vector<Body>& bodies, const VIEW_PROJ& view) {
  std::vector<HlViewFace> out;
  for (const Body& body : bodies) {
    CNTR* r = hl_fixture::record(body);
    EXPECT_NE(r, nullptr);
    if (!r) continue;
    // The vertices move to view space before the check and before the planes are read, so rings
    // and planes share one coordinate system.
    for (int v = 1; v <= r->nv; ++v) mat4_xform_point(&view.to_view, &r->verts[v], &r->verts[v]);
    EXPECT_TRUE(cntr_check(r));
    for (const auto& face : body.faces) {
      HlViewFace f;
      for (const auto& loop : face) {
        std::vector<D_POINT> ring;
        for (int v : loop) ring.push_back(r->verts[v]);
        f.rings.push_back(ring);
      }
      out.push_back(f);
    }
    // The body's faces are the last nf entries of out. With 6 faces from an earlier body and 6
    // from this one, plane 1 goes to out[6]. This needs the record to number its faces in the
    // body's order.
    for (int k = 1; k <= r->nf; ++k) out[out.size() - r->nf + k - 1].plane = r->planes[k];
    cntr_free(&r);
  }
  return out;
}

// 1 when the point lies inside the face on screen by more than margin.
bool hl_inside_face(const HlViewFace& f, const D_POINT& p, double margin) {
  bool in = false;
  for (const auto& ring : f.rings)
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const D_POINT& a = ring[i];
      const D_POINT& b = ring[(i + 1) % ring.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      // A zero-length edge has no direction, so u = 0 measures the distance to its start point.
      double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
      u = std::clamp(u, 0.0, 1.0);
      // Being near a ring, outer or hole, settles the answer at once, whatever the crossings
      // counted so far.
      if (std::hypot(a.x + u * dx - p.x, a.y + u * dy - p.y) <= margin) return false;
      // Even-odd count of the edges to the right of p. In a square 0..4 with a hole 1..3, the
      // point (2, 2) crosses x = 3 and x = 4, so it ends outside. The ends lie on different sides
      // of p.y, so dy is not zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * dx / dy) in = !in;
    }
  return in;
}

// Sample points of every visible edge lie in front of every face that covers them.
void hl_expect_in_front(const std::vector<Body>& bodies, const VIEW_PROJ& view, const std::vector<Segment>& seen,
                     const std::string& what) {
  const auto faces = hl_view_faces(bodies, view);
  for (const Segment& s : seen)
    for (int k = 1; k < 8; ++k) {
      // Seven points from 1/8 to 7/8; the ends are left out.
      const double u = k / 8.0;
      const D_POINT p{s.a.x + u * (s.b.x - s.a.x), s.a.y + u * (s.b.y - s.a.y), s.a.z + u * (s.b.z - s.a.z)};
      for (const HlViewFace& f : faces) {
        // A face seen edge-on would make the division by c below blow up. The margin also drops
        // the faces that the edge itself borders, since its points lie on their rings.
        if (std::fabs(f.plane.c) < 1e-9 || !hl_inside_face(f, p, 1e-6)) continue;
        const double z = -(f.plane.a * p.x + f.plane.b * p.y + f.plane.d) / f.plane.c;
        // Greater z is nearer the viewer: a face at z = 2 over an edge point at z = 1 fails.
        EXPECT_LE(z, p.z + 1e-9) << what << ": " << p << " lies behind a face";
      }
    }
}

class HiddenLinesOracleTest : public geo_test::GeoMessagesTest {
 protected:
  cntr_test::SetFolder folder_{"hl_oracle"};
};

TEST_F(HiddenLinesOracleTest, VisibleLengthAgreesWithThePolygonalHiddenLineRemoval) {
  struct Scene {
    const char* name;
    std::vector<Body> bodies;
  } scenes[] = {
      {"box", {hl_fixture::box({0, 0, 0}, {2, 1.5, 1})}},
      {"box with a hole", {hl_fixture::holed_box({0, 0, 0}, {4, 3, 2}, 1.2, 0.9, 2.7, 2.1)}},
      {"two offset boxes", {hl_fixture::box({0, 0, 0}, {2, 2, 2}), hl_fixture::box({1.1, 0.7, 2.5}, {3.3, 2.9, 4.1})}},
  };
  // The six axis directions turn box faces edge-on; the last three are oblique and not of unit
  // length.
  const D_POINT dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},    {0, -1, 0},      {0, 0, 1},
                          {0, 0, -1}, {1, 1, 1}, {-1, 2, 0.5}, {0.3, -1, -2}};
  for (const Scene& scene : scenes)
    for (const D_POINT& d : dirs) {
      const VIEW_PROJ view = hl_fixture::view_along(d);
      const std::string what = std::string(scene.name) + " along (" + std::to_string(d.x) + ", " +
                               std::to_string(d.y) + ", " + std::to_string(d.z) + ")";
      std::vector<Segment> seen;
      ASSERT_TRUE(hl_fixture::run_pass(scene.bodies, view, HL_MASK_ALL_CLASSES, &seen)) << what;
      const double ours = hl_fixture::projected_length(seen);
      const double theirs = occt_hlr::visible_length(occt_hlr::shape(scene.bodies), view);
      EXPECT_NEAR(ours, theirs, 1e-6 * theirs) << what;
      hl_expect_in_front(scene.bodies, view, seen, what);
    }
}

}  // namespace

namespace {

TEST_F(HiddenLinesOracleTest, RandomScenesOfBoxesAndHoledBoxes) {
  std::mt19937 rng(6131);
  std::uniform_real_distribution<double> u(0, 1);
  for (int scene = 0; scene < 24; ++scene) {
    std::vector<Body> bodies;
    std::vector<std::pair<D_POINT, D_POINT>> boxes;
    // Two to five bodies, by scene number.
    const int count = 2 + scene % 4;
    // The limit on tries ends the search when no room is found, so a scene may hold fewer bodies
    // than count.
    for (int tries = 0; static_cast<int>(bodies.size()) < count && tries < 200; ++tries) {
      const D_POINT lo{6 * u(rng), 6 * u(rng), 6 * u(rng)};
      const D_POINT hi{lo.x + 0.5 + 3 * u(rng), lo.y + 0.5 + 3 * u(rng), lo.z + 0.5 + 3 * u(rng)};
      // Boxes are apart when a gap of more than 0.01 separates them along at least one axis.
      bool apart = true;
      for (const auto& b : boxes)
        apart = apart && (hi.x < b.first.x - 0.01 || b.second.x < lo.x - 0.01 || hi.y < b.first.y - 0.01 ||
                          b.second.y < lo.y - 0.01 || hi.z < b.first.z - 0.01 || b.second.z < lo.z - 0.01);
      if (!apart) continue;
      boxes.push_back({lo, hi});
      if (u(rng) < 0.4) {
        const double wx = hi.x - lo.x, wy = hi.y - lo.y;
        // The hole spans 20% to 70% of the width in x and 30% to 80% in y, so material remains on
        // all four sides.
        bodies.push_back(hl_fixture::holed_box(lo, hi, lo.x + 0.2 * wx, lo.y + 0.3 * wy, lo.x + 0.7 * wx, lo.y + 0.8 * wy));
      } else {
        bodies.push_back(hl_fixture::box(lo, hi));
      }
    }
    const D_POINT d{u(rng) - 0.5, u(rng) - 0.5, u(rng) - 0.5};
    const VIEW_PROJ view = hl_fixture::view_along(d);
    std::vector<Segment> seen;
    ASSERT_TRUE(hl_fixture::run_pass(bodies, view, HL_MASK_ALL_CLASSES, &seen)) << scene;
    const double ours = hl_fixture::projected_length(seen);
    const double theirs = occt_hlr::visible_length(occt_hlr::shape(bodies), view);
    const std::string what = "scene " + std::to_string(scene) + " with " + std::to_string(bodies.size()) + " bodies";
    EXPECT_NEAR(ours, theirs, 1e-6 * theirs) << what;
    hl_expect_in_front(bodies, view, seen, what);
  }
}

}  // namespace
