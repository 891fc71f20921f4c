// hatch_fill against GEOS as the oracle: on seeded polygons with holes and
// seeded families, the pieces of every line add up to the length of that
// line's intersection with the polygon, and every piece lies inside it.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geom/curves/hatch/hatch_fill.h"
#include "geom/kernel/vec.h"
#include "geom/tests/geo_test.h"

namespace hatch_geos_test {

using Ring = std::vector<std::pair<double, double>>;

// A star-shaped outer ring round (cx, cy) and small square holes on a grid
// well inside it.
struct Shape {
  // Rings are stored open, without repeating the first point; ring_geometry and add_ring close
  // them. The outer ring runs counterclockwise and the holes clockwise.
  Ring outer;
  std::vector<Ring> holes;
};

// Corners sit at equal angle steps with radii from 80 to 100, so the outline cannot cross itself.
// With the up to six holes used below, cells are at least 26 wide while a hole with its jitter
// reaches at most 7 from the cell centre, so holes stay apart.
Shape seeded_shape(std::mt19937& rng, int vertices, int holes) {
  std::uniform_real_distribution<double> radius(80, 100);
  Shape s;
  for (int i = 0; i < vertices; ++i) {
    const double a = 2 * GEO_PI * i / vertices;
    const double r = radius(rng);
    s.outer.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  std::uniform_real_distribution<double> size(2, 6), jitter(-1, 1);
  // With no holes side is 0, but the loop that divides by it does not run.
  const int side = static_cast<int>(std::ceil(std::sqrt(holes)));
  for (int h = 0; h < holes; ++h) {
    const double cx = -40 + 80.0 * (h % side + 0.5) / side + jitter(rng);
    const double cy = -40 + 80.0 * (h / side + 0.5) / side + jitter(rng);
    const double e = size(rng);
    s.holes.push_back({{cx - e, cy - e}, {cx - e, cy + e}, {cx + e, cy + e}, {cx + e, cy - e}});
  }
  return s;
}

// Owns the GEOS context that every _r call needs. It has to outlive the geometries made with it,
// so the test declares it first.
class Geos {
 public:
  Geos() : h_(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h_); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;
  GEOSContextHandle_t operator*() const { return h_; }

 private:
  GEOSContextHandle_t h_;
};

// Writes one point more than the ring holds, the index wrapping to the first, because GEOS
// requires a closed ring. The returned geometry owns the coordinate sequence, so it is not freed
// here.
GEOSGeometry* ring_geometry(GEOSContextHandle_t h, const Ring& r) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size() + 1), 2);
  for (std::size_t i = 0; i <= r.size(); ++i) {
    const auto& p = r[i % r.size()];
    GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), p.first, p.second);
  }
  return GEOSGeom_createLinearRing_r(h, s);
}

GEOSGeometry* polygon(GEOSContextHandle_t h, const Shape& s) {
  std::vector<GEOSGeometry*> holes;
  for (const Ring& r : s.holes) holes.push_back(ring_geometry(h, r));
  // The polygon takes over the outer ring and the hole rings, but not the array of pointers.
  // Destroying the polygon therefore releases them all, and the local vector can go.
  return GEOSGeom_createPolygon_r(h, ring_geometry(h, s.outer), holes.data(), static_cast<unsigned>(holes.size()));
}

struct Collected {
  std::vector<double> x1, y1, x2, y2;
  // Returns 1 for every piece, so the fill is never stopped early.
  static int add(double a, double b, double c, double d, void* user) {
    auto* p = static_cast<Collected*>(user);
    p->x1.push_back(a);
    p->y1.push_back(b);
    p->x2.push_back(c);
    p->y2.push_back(d);
    return 1;
  }
};

// Packs one family of five values without dashes, so whole lines are drawn: 9 zero bytes, the
// family count, the value count and 5 * 8 bytes, 51 in all. The low byte of each value goes first.
std::vector<std::uint8_t> one_family(double angle, double ox, double oy, double sx, double t) {
  std::vector<std::uint8_t> r(9, 0);
  r.push_back(1);
  r.push_back(5);
  for (double v : {angle, ox, oy, sx, t}) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    for (int k = 0; k < 8; ++k) r.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
  }
  return r;
}

class HatchGeosTest : public geo_test::GeoTest {};

TEST_F(HatchGeosTest, EveryLineEqualsItsIntersectionWithThePolygon) {
  Geos geos;
  // The fixed seed repeats the same shapes on every run with the same standard library.
  std::mt19937 rng(91);
  std::uniform_real_distribution<double> angle(0, 180), origin(-5, 5), spacing(1.3, 4.0);
  for (int round = 0; round < 12; ++round) {
    // Rounds go from 40 to 370 corners, and the holes cycle through 0 to 6.
    const Shape shape = seeded_shape(rng, 40 + 30 * round, round % 7);
    BARR edges{};
    barr_init(&edges, sizeof(HATCH_EDGE));
    auto add_ring = [&](const Ring& r) {
      for (std::size_t i = 0; i < r.size(); ++i) {
        const auto& a = r[i];
        const auto& b = r[(i + 1) % r.size()];
        const HATCH_EDGE e{a.first, a.second, b.first, b.second};
        barr_append(&edges, &e);
      }
    };
    add_ring(shape.outer);
    for (const Ring& h : shape.holes) add_ring(h);
    const double a = angle(rng), ox = origin(rng), oy = origin(rng), t = spacing(rng);
    // The offset 0.37 slides each line along its own direction. That changes nothing on a line
    // without dashes, so the expected lines below leave it out.
    const auto p = one_family(a, ox, oy, 0.37, t);
    Collected got;
    ASSERT_EQ(hatch_fill(&edges, p.data(), static_cast<std::int32_t>(p.size()), 1, &Collected::add, &got), 1);
    barr_free(&edges);

    GEOSGeometry* poly = polygon(*geos, shape);
    // The prepared geometry refers to poly, so it must be destroyed before poly is.
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(*geos, poly);
    // The family's lines in the plane: through origin + k t n along the direction.
    const double c = std::cos(a * GEO_PI / 180), s = std::sin(a * GEO_PI / 180);
    double expected = 0;
    for (int k = -80; k <= 80; ++k) {
      const double px = ox - s * k * t, py = oy + c * k * t;
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(*geos, 2, 2);
      // The direction is a unit vector, so each test line reaches 400 to both sides of its point,
      // well past a shape that stays within 100 of (0, 0).
      GEOSCoordSeq_setXY_r(*geos, seq, 0, px - 400 * c, py - 400 * s);
      GEOSCoordSeq_setXY_r(*geos, seq, 1, px + 400 * c, py + 400 * s);
      GEOSGeometry* line = GEOSGeom_createLineString_r(*geos, seq);
      // The prepared test is cheap and skips the full intersection for lines that miss the shape
      // and would add 0.
      if (GEOSPreparedIntersects_r(*geos, prepared, line)) {
        GEOSGeometry* cut = GEOSIntersection_r(*geos, poly, line);
        double len = 0;
        // A line across holes is cut into several parts; the length is their sum, and a mere
        // touching point adds 0.
        GEOSLength_r(*geos, cut, &len);
        expected += len;
        GEOSGeom_destroy_r(*geos, cut);
      }
      GEOSGeom_destroy_r(*geos, line);
    }
    double total = 0;
    for (std::size_t i = 0; i < got.x1.size(); ++i) {
      total += std::hypot(got.x2[i] - got.x1[i], got.y2[i] - got.y1[i]);
      // The middle is tested because the ends lie on the boundary, where rounding can put them
      // just outside. The sum of lengths alone would not notice a piece in the wrong place.
      GEOSGeometry* mid = GEOSGeom_createPointFromXY_r(*geos, (got.x1[i] + got.x2[i]) / 2, (got.y1[i] + got.y2[i]) / 2);
      EXPECT_TRUE(GEOSPreparedCovers_r(*geos, prepared, mid)) << round << " piece " << i;
      GEOSGeom_destroy_r(*geos, mid);
    }
    // The tolerance is relative: an expected length of 10000 allows a difference of 1e-5.
    EXPECT_NEAR(total, expected, 1e-9 * expected) << round;
    GEOSPreparedGeom_destroy_r(*geos, prepared);
    GEOSGeom_destroy_r(*geos, poly);
  }
}

}  // namespace hatch_geos_test
