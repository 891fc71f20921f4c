#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "core/msg/txt.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_path.h"
#include "geom/surface/profile_sweep.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

using Ring = std::vector<D_POINT>;

class ProfileSweepTest : public surf_test::SurfTest {
 protected:
  void TearDown() override {
    for (CONTOUR& c : profiles_) cnt_free_points(&c);
    for (BARR& p : paths_) barr_free(&p);
    surf_test::SurfTest::TearDown();
  }
  // Closed loops (the first the border, the others holes) or one open polyline.
  const CONTOUR* profile(const std::vector<Ring>& loops, bool closed = true) {
    CNT_BUILDER b;
    cntb_init(&b, closed ? 1 : 0, nullptr, 0);
    for (const Ring& r : loops) {
      const std::size_t n = closed ? r.size() : r.size() - 1;
      for (std::size_t i = 0; i < n; ++i) {
        const CNT_PRIM l = contour_test::line(r[i], r[(i + 1) % r.size()]);
        EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
      }
      EXPECT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    }
    profiles_.emplace_back();
    EXPECT_NE(cntb_take(&b, &profiles_.back(), 1), nullptr);
    return &profiles_.back();
  }
  // Path points marked as corners unless marks are given.
  const BARR* path(const Ring& points, const std::vector<std::uint16_t>& marks = {}) {
    paths_.emplace_back();
    BARR* a = &paths_.back();
    barr_init(a, sizeof(CHAIN_PT));
    for (std::size_t i = 0; i < points.size(); ++i) {
      const CHAIN_PT q{points[i], marks.empty() ? std::uint16_t{CHAIN_VERTEX} : marks[i], 0};
      barr_append(a, &q);
    }
    return a;
  }
  // The chains of a profile, for driving sweep_chain directly.
  static BARR first_chain(const CONTOUR* c) {
    BARR chains{};
    EXPECT_TRUE(path_collect_all_loops(c, &chains));
    BARR first = *static_cast<BARR*>(barr_at(&chains, 0));
    for (std::int32_t i = 1; i < chains.count; ++i) barr_free(static_cast<BARR*>(barr_at(&chains, i)));
    barr_free(&chains);
    return first;
  }
  bool shown(int code) const {
    const std::string text = txt_load(5181 + code - 1001);
    for (const std::string& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Local (x, y, 0) to world (0, x, y): a profile standing square to +x.
  static MAT4 onto_yz() {
    MAT4 m{};
    m[2] = 1;
    m[4] = 1;
    m[9] = 1;
    m[15] = 1;
    return m;
  }

  std::deque<CONTOUR> profiles_;
  std::deque<BARR> paths_;
};

const Ring kSquare = contour_test::rect(-1, -1, 1, 1);

TEST_F(ProfileSweepTest, ArmsOfAnLMeetOnTheBisectingPlane) {
  const CONTOUR* sq = profile({kSquare});
  const BARR* l = path({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  BARR chain = first_chain(sq);
  SURF_GRID rows{};
  ASSERT_EQ(sweep_chain(&rows, &chain, l, nullptr, 0, nullptr, 0, 0), 1);
  ASSERT_EQ(rows.rows, 3);
  ASSERT_EQ(rows.cols, 5);  // the square's first corner repeated at its end
  for (int k = 0; k < rows.cols; ++k) {
    const GRID_PT* first = surf_grid_at(&rows, 0, k);
    const GRID_PT* corner = surf_grid_at(&rows, 1, k);
    const GRID_PT* end = surf_grid_at(&rows, 2, k);
    EXPECT_NEAR(first->p.z, 0, 1e-12);
    // The corner row lies on x + z = 10, reached straight up from the start.
    EXPECT_NEAR(corner->p.x + corner->p.z, 10, 1e-9) << k;
    EXPECT_NEAR(corner->p.x, first->p.x, 1e-12);
    EXPECT_NEAR(corner->p.y, first->p.y, 1e-12);
    // The end row square to the last arm, at x = 10.
    EXPECT_NEAR(end->p.x, 10, 1e-9);
    for (const GRID_PT* g : {first, corner, end}) EXPECT_EQ(g->flags, GRID_RIGHT_FLAG1 | GRID_DOWN_FLAG1);
  }
  surf_grid_free(&rows);
  barr_free(&chain);

  ENT_HEADER* body = nullptr;
  ASSERT_EQ(sweep_profile_along_path(sq, nullptr, l, 0, 0, 0, 0, nullptr, 1, &body, nullptr), 1);
  const surf_test::Measure m = surf_test::measure_object(body);
  EXPECT_EQ(m.free_edges, 0);
  // A mitred joint keeps area x centre-line length.
  EXPECT_NEAR(m.volume, 4 * 20, 1e-6);
  obj_destroy(body, nullptr);
}

TEST_F(ProfileSweepTest, RingEdgesFollowThePathMarks) {
  // Corner, smooth joint, inside a curve, corner: the end rows are always sharp.
  const BARR* bent = path({{0, 0, 0}, {0, 0, 10}, {1, 0, 20}, {3, 0, 30}, {6, 0, 40}}, {2, 3, 1, 2, 1});
  BARR chain = first_chain(profile({kSquare}));
  SURF_GRID rows{};
  ASSERT_EQ(sweep_chain(&rows, &chain, bent, nullptr, 0, nullptr, 0, 0), 1);
  ASSERT_EQ(rows.rows, 5);
  const std::uint16_t ring[] = {GRID_RIGHT_FLAG1, GRID_RIGHT_FLAG2, 0, GRID_RIGHT_FLAG1, GRID_RIGHT_FLAG1};
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(surf_grid_at(&rows, r, 2)->flags, ring[r] | GRID_DOWN_FLAG1) << r;
  surf_grid_free(&rows);
  barr_free(&chain);
}

TEST_F(ProfileSweepTest, TwoPointPathGivesOneBandEndingSquareToIt) {
  // The profile lies slanted to the path: the end row is square to the path anyway.
  const CONTOUR* sq = profile({kSquare});
  const BARR* slant = path({{0, 0, 0}, {3, 0, 4}});
  BARR chain = first_chain(sq);
  SURF_GRID rows{};
  ASSERT_EQ(sweep_chain(&rows, &chain, slant, nullptr, 0, nullptr, 0, 0), 1);
  ASSERT_EQ(rows.rows, 2);
  const D_POINT n{0.6, 0, 0.8};
  for (int k = 0; k < rows.cols; ++k) {
    const D_POINT p = surf_grid_at(&rows, 1, k)->p;
    EXPECT_NEAR(vec3_dot(&n, &p), 5, 1e-9) << k;
  }
  surf_grid_free(&rows);
  barr_free(&chain);

  // Straight and square, closed by caps: area x length, for both band kinds.
  const BARR* straight = path({{0, 0, 0}, {0, 0, 7}});
  for (int band : {0, 1}) {
    ENT_HEADER* body = nullptr;
    ASSERT_EQ(sweep_profile_along_path(sq, nullptr, straight, 0, band, 0, 0, nullptr, 1, &body, nullptr), 1) << band;
    const surf_test::Measure m = surf_test::measure_object(body);
    EXPECT_EQ(m.free_edges, 0) << band;
    EXPECT_NEAR(m.volume, 4 * 7, 1e-9) << band;
    EXPECT_EQ(m.faces, band ? 4 * 2 + 2 : 4 + 2) << band;
    obj_destroy(body, nullptr);
  }
}

TEST_F(ProfileSweepTest, RefusedCombinationsAndCornersFailCleanly) {
  const CONTOUR* sq = profile({kSquare});
  const CONTOUR* open = profile({{{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}}, false);
  const BARR* straight = path({{0, 0, 0}, {0, 0, 5}});
  const BARR* ring = path({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}, {0, 0, 0}});
  const BARR* fold = path({{0, 0, 0}, {0, 0, 10}, {0, 0, 4}});
  const BARR* repeat = path({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {5, 0, 10}});
  const int guide = 1;
  const struct {
    const char* name;
    const CONTOUR* profile;
    const BARR* path;
    int closed;
    const void* guide;
    int caps;
    int code;  // 0: refused without a message
  } cases[] = {
      {"caps on an open profile", open, straight, 0, nullptr, 1, 0},
      {"guide with caps", open, ring, 1, &guide, 1, 1002},
      {"guide with a closed profile", sq, ring, 1, &guide, 0, 1002},
      {"guide on an open path", open, straight, 0, &guide, 0, 1003},
      {"corner folding back", sq, fold, 0, nullptr, 1, 1004},
      {"segment without length", sq, repeat, 0, nullptr, 0, 1004},
  };
  for (const auto& c : cases) {
    lines().clear();
    ENT_HEADER* body = reinterpret_cast<ENT_HEADER*>(&lines());
    EXPECT_EQ(sweep_profile_along_path(c.profile, nullptr, c.path, c.closed, 0, 0, 0, c.guide, c.caps, &body,
                                       nullptr),
              0)
        << c.name;
    EXPECT_EQ(body, nullptr) << c.name;
    if (c.code)
      EXPECT_TRUE(shown(c.code)) << c.name;
    else
      EXPECT_TRUE(lines().empty()) << c.name;
    EXPECT_EQ(surf_state.sweep_set, nullptr) << c.name;
    EXPECT_EQ(surf_state.sweep_guide, nullptr) << c.name;
  }

  // An exact fold-back and one within the angle tolerance of it.
  for (double x : {0.0, 1e-8}) {
    D_POINT n, u;
    double d = -1, cosine = -1;
    const D_POINT a{0, 0, 0}, b{0, 0, 10}, back{x, 0, 0};
    lines().clear();
    EXPECT_EQ(sweep_mitre_plane(&a, &b, &n, &u, &back, &d, &cosine), 0) << x;
    EXPECT_TRUE(shown(1004)) << x;
  }
}

TEST_F(ProfileSweepTest, ClosedPathBandsCloseOnThemselves) {
  // Square section standing at the ring's start, square to its first side.
  const CONTOUR* sq = profile({kSquare});
  const MAT4 stand = onto_yz();
  const Ring corners = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  const BARR* ring = path(corners);
  // The same ring without its closing point is closed alike.
  const BARR* unclosed = path(Ring(corners.begin(), corners.end() - 1));
  for (const BARR* p : {ring, unclosed}) {
    // Caps asked for on a ring are left off: they would lie inside the body.
    for (int caps : {0, 1}) {
      ENT_HEADER* body = nullptr;
      ASSERT_EQ(sweep_profile_along_path(sq, &stand, p, 1, 0, 0, 0, nullptr, caps, &body, nullptr), 1);
      const surf_test::Measure m = surf_test::measure_object(body);
      EXPECT_EQ(m.free_edges, 0);
      EXPECT_NEAR(m.volume, 4 * 60, 1e-6);
      EXPECT_EQ(m.faces, 4 * 4);
      obj_destroy(body, nullptr);
    }
  }
}

TEST_F(ProfileSweepTest, GuideModeClosesAnOpenProfileRoundARing) {
  // A section open towards the inside of the ring: its ends trace the top and
  // bottom of a slab, the section its rim.
  const CONTOUR* open = profile({{{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}}, false);
  const MAT4 stand = onto_yz();
  const BARR* ring = path({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  const int guide = 1;
  const std::uint8_t values[2] = {7, 9};
  ENT_HEADER* body = nullptr;
  ASSERT_EQ(sweep_profile_along_path(open, &stand, ring, 1, 0, 5, 2, &guide, 0, &body, values), 1);
  ASSERT_EQ(body->type, OT_BREP);
  const surf_test::Measure m = surf_test::measure_body(body);
  EXPECT_EQ(m.free_edges, 0);
  EXPECT_NEAR(m.volume, 22 * 12 * 2, 1e-6);
  int sevens = 0, nines = 0;
  for (std::uint8_t v : m.materials) {
    sevens += v == 7;
    nines += v == 9;
  }
  EXPECT_EQ(sevens, 1);
  EXPECT_EQ(nines, 1);
  obj_destroy(body, nullptr);
}

TEST_F(ProfileSweepTest, CapsCloseHolesAndLargeProfiles) {
  const BARR* straight = path({{0, 0, 0}, {0, 0, 3}});
  // A square with a square hole: the caps carry the hole.
  const CONTOUR* framed = profile({contour_test::rect(-2, -2, 2, 2), contour_test::rect(-1, -1, 1, 1, false)});
  // A 300-gon: its caps pass the piece limits and are split.
  Ring many;
  for (int i = 0; i < 300; ++i) many.push_back({2 * std::cos(GEO_TWO_PI * i / 300), 2 * std::sin(GEO_TWO_PI * i / 300), 0});
  const CONTOUR* round = profile({many});
  const struct {
    const CONTOUR* profile;
    double area;
  } cases[] = {{framed, 16 - 4}, {round, surf_test::ngon_factor(300) * 4}};
  for (const auto& c : cases) {
    ENT_HEADER* body = nullptr;
    const std::uint8_t values[2] = {3, 4};
    ASSERT_EQ(sweep_profile_along_path(c.profile, nullptr, straight, 0, 0, 0, 0, nullptr, 1, &body, values), 1);
    const surf_test::Measure m = surf_test::measure_object(body);
    EXPECT_EQ(m.free_edges, 0);
    EXPECT_NEAR(m.volume, c.area * 3, 1e-6 * c.area);
    obj_destroy(body, nullptr);
  }
}

}  // namespace
