// The bend of bodies: a box lying in the zone cut at every segment plane
// and triangulated, bent by its corners alone, bent only in a band, and left
// as it is before the zone. Bend frame = world; radius 100, a quarter turn,
// the material at z = 100.
#include "geom/surface/bend/bend_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/model/o_walk.h"
#include "geom/solid/solid_state.h"
#include "geom/surface/prim_make.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class BendBodyTest : public surf_test::SurfTest {
 protected:
  static BEND_RECORD quarter() {
    BEND_RECORD r;
    r.angle = GEO_HALF_PI;
    r.radius = 100;
    mat4_identity(&r.to_world);
    return r;
  }
  static ENT_HEADER* box(D_POINT at, D_POINT size) {
    const double dims[3] = {size.x, size.y, size.z};
    ENT_HEADER* e = prim_create_body(1, dims, nullptr);
    MAT4 m;
    mat4_identity(&m);
    mat4_translate(&m, &at);
    ent_data_as<BREP_DATA>(e)->xform = m;
    return e;
  }
  // Every face of the body as its points in world coordinates.
  static std::vector<std::vector<D_POINT>> faces_of(ENT_HEADER* body) {
    static std::vector<std::vector<D_POINT>> out;
    out.clear();
    OMOD_WALK w;
    omod_walk_init(&w);
    w.element = [](ENT_HEADER*, OMOD_WALK* walk) {
      const CNTR* r = solid_state.cntr_work;
      for (int f = 1; f <= r->nf; ++f) {
        std::vector<D_POINT> pts;
        for (int k = r->faces[f].ring; k != 0; k = r->rings[k].next) {
          std::vector<int> uses;
          if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) continue;
          for (int u : uses) {
            D_POINT p = r->verts[cntr_use_start(r, u)];
            if (walk->transform) mat4_xform_point(walk->transform, &p, &p);
            pts.push_back(p);
          }
        }
        out.push_back(pts);
      }
      return 1;
    };
    omod_walk_object(body, &w);
    return out;
  }
  static std::vector<D_POINT> vertices(ENT_HEADER* body) {
    std::vector<D_POINT> all;
    for (const auto& f : faces_of(body))
      for (const D_POINT& p : f) {
        bool seen = false;
        for (const D_POINT& q : all) seen = seen || vec3_equal_tol(&p, &q, 1e-9);
        if (!seen) all.push_back(p);
      }
    return all;
  }
};

TEST_F(BendBodyTest, ABoxInTheZoneIsCutAtEverySegmentAndClosed) {
  const BEND_RECORD r = quarter();
  const BEND_STEPS s = bend_steps(&r);
  MAT4 frame;
  mat4_identity(&frame);
  ENT_HEADER* b = box({10, 0, 100}, {130, 20, 5});
  ENT_HEADER* bent = bend_body_object(b, &r, &frame);
  ASSERT_NE(bent, nullptr);
  const surf_test::Measure m = surf_test::measure_object(bent);
  EXPECT_EQ(m.free_edges, 0);
  // 1.3 radians of a slab from radius 100 to 105, 20 wide.
  const double want = 1.3 * (105 * 105 - 100 * 100) / 2 * 20;
  EXPECT_GT(m.volume, 0);
  EXPECT_NEAR(std::fabs(m.volume), want, want * 0.02);
  // No face spans two segments: its points' angles lie within one step.
  for (const auto& f : faces_of(bent)) {
    double lo = 1e9, hi = -1e9;
    for (const D_POINT& p : f) {
      const double a = std::atan2(p.x, p.z);
      lo = std::fmin(lo, a);
      hi = std::fmax(hi, a);
    }
    EXPECT_LE(hi - lo, s.t + 1e-9);
  }
  obj_destroy(bent, nullptr);
  obj_destroy(b, nullptr);
}

TEST_F(BendBodyTest, CornersOnlyBandsAndBodiesBeforeTheZone) {
  MAT4 frame;
  mat4_identity(&frame);
  struct Case {
    const char* what;
    D_POINT at;
    int no_refinement, band;
  };
  const Case cases[] = {{"no refinement", {10, 0, 100}, 1, 0},
                        {"band", {10, 0, 100}, 0, 1},
                        {"before the zone", {-150, 0, 100}, 0, 0}};
  for (const Case& c : cases) {
    BEND_RECORD r = quarter();
    r.no_refinement = c.no_refinement;
    r.band_limits = c.band;
    // The band holds the box's far side (y = 20) only.
    r.band_low = 15;
    r.band_high = 25;
    ENT_HEADER* b = box(c.at, {130, 20, 5});
    ENT_HEADER* bent = bend_body_object(b, &r, &frame);
    ASSERT_NE(bent, nullptr) << c.what;
    const std::vector<D_POINT> vs = vertices(bent);
    if (c.no_refinement) {
      EXPECT_EQ(vs.size(), 8u) << c.what;
    }
    int moved = 0;
    for (const D_POINT& p : vs) {
      const bool outside_band = std::fabs(p.y) < 1e-9;
      const bool unmoved = p.z >= 100 - 1e-9 && p.z <= 105 + 1e-9 && p.x >= c.at.x - 1e-9 && p.x <= c.at.x + 130 + 1e-9;
      if (c.band && outside_band) {
        EXPECT_TRUE(unmoved) << c.what;
      }
      moved += !unmoved;
    }
    if (c.at.x < 0) {
      EXPECT_EQ(moved, 0) << c.what;
      EXPECT_NEAR(std::fabs(surf_test::measure_object(bent).volume), 130 * 20 * 5, 1e-6) << c.what;
    } else {
      EXPECT_GT(moved, 0) << c.what;
    }
    obj_destroy(bent, nullptr);
    obj_destroy(b, nullptr);
  }
}

}  // namespace
