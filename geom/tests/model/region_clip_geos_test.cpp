// The region clipping against GEOS as the oracle: seeded segments and arcs
// (flattened into chords for GEOS) clipped by a star-shaped polygon with a
// hole; the kept lengths of both modes equal GEOS's intersection and
// difference lengths.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/model/region_clip.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace region_clip_geos_test {

using Ring = std::vector<D_POINT>;

// Owns one reentrant GEOS context for the length of a test. Copying is deleted because two copies
// would each finish the same handle in their destructors.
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

// With close set, one more coordinate is written and the index wraps modulo the size, so the first
// point comes again at the end: 64 corners give 65 coordinates. GEOS refuses a linear ring whose
// ends differ. pts must not be empty then.
GEOSCoordSequence* sequence(GEOSContextHandle_t h, const std::vector<D_POINT>& pts, bool close) {
  const unsigned n = static_cast<unsigned>(pts.size() + (close ? 1 : 0));
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, n, 2);
  for (unsigned i = 0; i < n; ++i) {
    const D_POINT& p = pts[i % pts.size()];
    GEOSCoordSeq_setX_r(h, s, i, p.x);
    GEOSCoordSeq_setY_r(h, s, i, p.y);
  }
  return s;
}

// Ownership moves inwards: each ring takes its sequence and the polygon takes both rings, so
// destroying the polygon frees them all. Only the holes array itself stays with this function.
GEOSGeometry* polygon(GEOSContextHandle_t h, const Ring& outer, const Ring& hole) {
  GEOSGeometry* holes[1] = {GEOSGeom_createLinearRing_r(h, sequence(h, hole, true))};
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, sequence(h, outer, true)), holes, 1);
}

// Takes the part of the chain inside the polygon or the part outside it. The line and the result
// are destroyed here, while poly is only read and serves the next call.
double kept_length(GEOSContextHandle_t h, const GEOSGeometry* poly, const std::vector<D_POINT>& chain, bool inside) {
  GEOSGeometry* l = GEOSGeom_createLineString_r(h, sequence(h, chain, false));
  GEOSGeometry* r = inside ? GEOSIntersection_r(h, l, poly) : GEOSDifference_r(h, l, poly);
  double len = 0;
  GEOSLength_r(h, r, &len);
  GEOSGeom_destroy_r(h, r);
  GEOSGeom_destroy_r(h, l);
  return len;
}

class RegionClipGeosTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    obj_destroy_list(&out_);
    cnt_free_points(&region_);
    ModelTest::TearDown();
  }
  // An arc's length is |sweep| times radius, since a clockwise arc has a negative sweep. A piece
  // of another type adds nothing and so shows up as missing length.
  double our_length() const {
    double len = 0;
    for (ENT_HEADER* e = out_.first; e; e = e->links[0].next) {
      if (e->type == OT_LINE) {
        const LINE_DATA& l = *ent_data_as<LINE_DATA>(e);
        len += vec3_distance(&l.start, &l.end);
      } else if (e->type == OT_ARC) {
        const ARC_DATA& a = *ent_data_as<ARC_DATA>(e);
        len += std::fabs(a.sweep) * a.radius;
      }
    }
    return len;
  }
  CONTOUR region_{};
  ENT_LIST out_{};
};

TEST_F(RegionClipGeosTest, KeptLengthsMatchGeos) {
  // The fixed seed repeats the same cases on each run, so the index printed on a failure leads
  // back to its curve.
  std::mt19937 rng(1311);
  std::uniform_real_distribution<double> radius(70, 100), coord(-120, 120), angle(0, GEO_TWO_PI);
  Ring outer;
  for (int i = 0; i < 64; ++i) {
    // The angle grows steadily while the radius stays between 70 and 100, so the ring cannot cross
    // itself. The hole's farthest corner, (25, -15), is about 29 from the centre and stays well
    // within it.
    const double a = GEO_TWO_PI * i / 64, r = radius(rng);
    outer.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  const Ring hole = contour_test::rect(-20, -15, 25, 10, false);
  contour_test::region_of({outer, hole}, &region_);
  Geos geos;
  GEOSGeometry* poly = polygon(*geos, outer, hole);
  lst_init(&out_);
  // One line object stands as the source of all curves, the arcs below included: the geometry to
  // clip comes from the second argument.
  ENT_HEADER* source = obj_alloc(OT_LINE);
  for (int i = 0; i < 300; ++i) {
    const D_POINT a{coord(rng), coord(rng), 0}, b{coord(rng), coord(rng), 0};
    for (int mode : {CLIP_KEEP_INSIDE, CLIP_KEEP_OUTSIDE}) {
      const LINE_DATA l{a, b};
      CLIP_CONTEXT c{&region_, nullptr, mode, &out_};
      ASSERT_EQ(ClipCurveByRegion(source, &l, &c), 1);
      EXPECT_NEAR(our_length(), kept_length(*geos, poly, {a, b}, mode == CLIP_KEEP_INSIDE), 1e-6) << i;
      // The list must be emptied after each mode, or our_length would add the pieces of earlier
      // clips.
      obj_destroy_list(&out_);
    }
  }
  // Arcs: GEOS sees them as 2,000 chords; the flattening loses at most
  // r (1 - cos(π/2000)) of distance, which bounds the length difference.
  for (int i = 0; i < 100; ++i) {
    ARC_DATA a{};
    a.radius = 10 + 60 * std::uniform_real_distribution<double>(0, 1)(rng);
    a.normal = {0, 0, 1};
    a.centre = {coord(rng) / 2, coord(rng) / 2, 0};
    a.start_angle = angle(rng);
    // Odd cases run counterclockwise and even ones clockwise, with up to a full turn, so both
    // signs of sweep are tried.
    a.sweep = angle(rng) * (i % 2 ? 1 : -1);
    a.start = {a.centre.x + a.radius * std::cos(a.start_angle), a.centre.y + a.radius * std::sin(a.start_angle), 0};
    const double e = a.start_angle + a.sweep;
    a.end = {a.centre.x + a.radius * std::cos(e), a.centre.y + a.radius * std::sin(e), 0};
    std::vector<D_POINT> chain;
    for (int k = 0; k <= 2000; ++k) {
      const double t = a.start_angle + a.sweep * k / 2000;
      chain.push_back({a.centre.x + a.radius * std::cos(t), a.centre.y + a.radius * std::sin(t), 0});
    }
    for (int mode : {CLIP_KEEP_INSIDE, CLIP_KEEP_OUTSIDE}) {
      CLIP_CONTEXT c{&region_, nullptr, mode, &out_};
      ASSERT_EQ(ClipCurveByRegion(source, &a, &c), 1);
      // The chords stray by about 1.2e-6 of the radius, but where an arc meets an edge at a
      // shallow angle that shifts the crossing much further along it. Hence the wider 1e-3 of the
      // radius, 0.07 at radius 70.
      EXPECT_NEAR(our_length(), kept_length(*geos, poly, chain, mode == CLIP_KEEP_INSIDE), 1e-3 * a.radius) << i;
      obj_destroy_list(&out_);
    }
  }
  obj_destroy(source, nullptr);
  // The polygon belongs to the context, so it goes before geos leaves scope and finishes the
  // handle.
  GEOSGeom_destroy_r(*geos, poly);
}

}  // namespace region_clip_geos_test
