/*
 * Tests reading, measuring and changing whole contour records. Records are made through the
 * builder by build, rounded and region_of, which close each contour but skip the region checks, so
 * a test can hand in wrong directions or crossings and see how the later calls treat them. From
 * there the tests walk pieces and points with cursors, copy or view single contours, measure
 * lengths and areas, ask whether points lie inside, and reverse, validate and transform. Results
 * that need memory go into Taken, while views and hand-made records stay plain CONTOURs because
 * their points belong to something else.
 */
#include "geom/curves/contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_path.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using contour_test::arc;
using contour_test::line;
using contour_test::rect;
using contour_test::region_of;
using contour_test::signed_area2;
using contour_test::Taken;
using geo_test::near;

class ContourTest : public geo_test::GeoMessagesTest {};

// One contour from pieces, closed, without the checks.
void build(std::initializer_list<CNT_PRIM> pieces, CONTOUR* out, int close = 1) {
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  // An ASSERT in a helper returns from the helper alone; the calling test is marked as failed but
  // runs on.
  for (const CNT_PRIM& p : pieces) ASSERT_EQ(cntb_add_primitive(&b, &p, 1e-7, 0), 1);
  if (close) {
    ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  }
  ASSERT_NE(cntb_take(&b, out, 1), nullptr);
}

// A line, an arc through (3, 1) and two lines: points 0 line, 1 arc, 2 middle, 3 line, 4 line, 5 last.
void rounded(CONTOUR* out) {
  build({line({0, 0, 0}, {2, 0, 0}), arc({2, 0, 0}, {3, 1, 0}, {2, 2, 0}), line({2, 2, 0}, {0, 2, 0}),
         line({0, 2, 0}, {0, 0, 0})},
        out);
}

TEST_F(ContourTest, ReadingPieces) {
  Taken t;
  rounded(&t.c);
  // The arc takes two points, its start and its middle, and each line takes one; with the repeated
  // first point that is 2 + 3 + 1 = 6.
  ASSERT_EQ(t.c.point_count, 6);
  CNT_PRIM p{};
  std::uint16_t sf = 0, ef = 0;
  std::int32_t next = 0;
  ASSERT_EQ(cnt_get_element(&t.c, &p, 1, &sf, &ef, &next), 1);
  EXPECT_EQ(p.kind, CNTP_ARC);
  EXPECT_TRUE(near(p.g.arc[1], {3, 1, 0}));
  // The next piece starts at 3, because the arc's middle at 2 is stepped over.
  EXPECT_EQ(next, 3);
  EXPECT_EQ(sf & 0x21, 0x21);
  EXPECT_EQ(ef & 0x01, 0x01);
  EXPECT_EQ(cnt_piece_span(&t.c, 1), 2);
  EXPECT_EQ(cnt_piece_span(&t.c, 2), 0);
  // The last point and an inner point start nothing.
  EXPECT_EQ(cnt_get_element(&t.c, &p, 5, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cnt_get_element(&t.c, &p, 2, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cnt_get_element(&t.c, &p, -1, nullptr, nullptr, nullptr), 0);

  // The pieces in turn, and as a list.
  std::vector<int> kinds;
  std::int32_t cursor = 0;
  while (cursor >= 0 && cnt_next_element0(&t.c, &p, &cursor)) kinds.push_back(p.kind);
  EXPECT_EQ(kinds, (std::vector<int>{CNTP_LINE, CNTP_ARC, CNTP_LINE, CNTP_LINE}));
  // Calling again with the finished cursor gives 0 and does not start over.
  EXPECT_EQ(cnt_next_element0(&t.c, &p, &cursor), 0);
  BARR prims{};
  ASSERT_EQ(cnt_contour_prims(&t.c, 0, &prims), 1);
  EXPECT_EQ(prims.count, 4);
  cnt_prim_list_free(&prims);
  EXPECT_EQ(cnt_piece_count(&t.c, 0), 4);
  EXPECT_EQ(cnt_vertex_count(&t.c, 0, 0), 4);

  // As elementary records, the last one flagged.
  GEO_ELEM e;
  int last = 0;
  cursor = 0;
  std::vector<int> types;
  while (cursor >= 0 && cnt_next_geo_elem(&t.c, &cursor, &e, &last)) {
    types.push_back(e.type);
    geo_elem_free(&e);
  }
  EXPECT_EQ(types, (std::vector<int>{GEO_KIND_LINE, GEO_KIND_ARC, GEO_KIND_LINE, GEO_KIND_LINE}));
  // The flag keeps the value from the last call that delivered a piece, so after the loop it
  // belongs to the fourth one.
  EXPECT_EQ(last, 1);

  // Around a vertex; in a closed contour the first vertex follows the last piece.
  CNT_PRIM before{}, after{};
  int has_before = 0, has_after = 0;
  std::int32_t idx[2];
  ASSERT_EQ(cnt_pieces_around(&t.c, 0, &before, &has_before, &after, &has_after, idx), 1);
  EXPECT_TRUE(has_before && has_after);
  // The indices name the neighbouring vertices: the piece before comes from point 4, and the piece
  // after leads to point 1.
  EXPECT_EQ(idx[0], 4);
  EXPECT_EQ(idx[1], 1);
  EXPECT_TRUE(near(before.g.line.start, {0, 2, 0}));
  // Point 5 repeats point 0, so the piece after it is the first line, ending at (2, 0).
  ASSERT_EQ(cnt_piece_after(&t.c, 5, &after, &next), 1);
  EXPECT_TRUE(near(after.g.line.end, {2, 0, 0}));
  // Point 2 is the arc's middle and no vertex, so no piece ends there.
  EXPECT_EQ(cnt_piece_before(&t.c, 2, &before, &next), 0);
  ASSERT_EQ(cnt_get_nth_element_plain(&t.c, &p, 1, 0), 1);
  EXPECT_EQ(p.kind, CNTP_ARC);
  cntprim_free(&p);
  cntprim_free(&before);
  cntprim_free(&after);
}

TEST_F(ContourTest, PointsAndVertices) {
  Taken t;
  rounded(&t.c);
  // Without the all flag the repeated last point is left out.
  std::vector<double> xs;
  CNT_PT pt;
  std::int32_t cursor = 0;
  while (cnt_next_point(&t.c, &pt, 0, &cursor, 0)) xs.push_back(pt.x);
  // The arc's middle at x = 3 is delivered as a point although it is no vertex.
  EXPECT_EQ(xs, (std::vector<double>{0, 2, 3, 2, 0}));
  cursor = 0;
  int all = 0;
  while (cnt_next_point_all(&t.c, &pt, &cursor)) ++all;
  EXPECT_EQ(all, 6);

  std::int32_t contour = -1, offset = -1, index = -1, ordinal = -1;
  int vertex = -1;
  ASSERT_EQ(cnt_locate_point(&t.c, 2, &contour, &offset, &vertex), 1);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(vertex, 0);
  EXPECT_EQ(cnt_locate_point(&t.c, 6, &contour, &offset, &vertex), 0);
  EXPECT_EQ(cnt_point_at(&t.c, 6), nullptr);
  // Vertices are counted without the arc's middle: numbers 0 to 3 are points 0, 1, 3 and 4. The
  // repeated last point becomes number 4 when the last argument is 1.
  EXPECT_EQ(cnt_nth_vertex_point(&t.c, 2, 0), &t.c.points[3]);
  EXPECT_EQ(cnt_nth_vertex_point(&t.c, 4, 0), nullptr);
  EXPECT_EQ(cnt_nth_vertex_point(&t.c, 4, 1), &t.c.points[5]);
  EXPECT_EQ(cnt_find_vertex(&t.c, 3, 0, &index), &t.c.points[4]);
  EXPECT_EQ(index, 4);
  const D_POINT q = {2 + 1e-9, 2, 0};
  // The query lies 1e-9 away from (2, 2), within the tolerance of 1e-7. The answer gives both the
  // vertex number, 2, and the point index, 3, which differ because of the arc's middle.
  ASSERT_EQ(cnt_find_vertex_at_point(&q, &t.c, &pt, 1e-7, &contour, &ordinal, &index), 1);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(ordinal, 2);
  std::vector<double> starts;
  cursor = 0;
  while (CNT_PT* s = cnt_next_piece_start(&t.c, 0, &cursor, 0)) starts.push_back(+s->x);
  EXPECT_EQ(starts, (std::vector<double>{0, 2, 2, 0}));

  D_POINT lo, hi;
  g2_bbox(t.c.points, t.c.point_count, &lo, &hi, 1);
  EXPECT_EQ(hi.x, 2);  // the arc's middle point is no vertex
  g2_bbox(t.c.points, t.c.point_count, &lo, &hi, 0);
  EXPECT_EQ(hi.x, 3);
  // Counts beyond 16 bits.
  std::vector<CNT_PT> many(40000, CNT_PT{1, 1, 0, CNT_PT_VERTEX, 0, 0});
  // The outlier is the very last point, so a count cut down to 16 bits would miss it: 40000 is
  // above 32767.
  many.back().x = 50;
  g2_bbox(many.data(), static_cast<std::int32_t>(many.size()), &lo, &hi, 0);
  EXPECT_EQ(hi.x, 50);
}

TEST_F(ContourTest, CopiesExtractsAndViews) {
  Taken r;
  region_of({rect(0, 0, 10, 10), rect(4, 4, 6, 6, false)}, &r.c);
  Taken copy, hole;
  ASSERT_EQ(cnt_copy(&r.c, &copy.c), 1);
  EXPECT_NE(copy.c.points, r.c.points);
  // The outer square takes points 0 to 4, so the hole starts at 5; extracted below, the same
  // contour starts at 0 in a record of its own.
  EXPECT_EQ(copy.c.starts[1], 5);
  ASSERT_EQ(cnt_extract(&r.c, &hole.c, 1), 1);
  EXPECT_EQ(hole.c.flags & CNT_REGION, 0);
  EXPECT_EQ(hole.c.point_count, 5);
  EXPECT_EQ(hole.c.starts[0], 0);
  EXPECT_EQ(+hole.c.points[0].x, 4);
  CONTOUR none{};
  EXPECT_EQ(cnt_extract(&r.c, &none, 2), 0);
  EXPECT_EQ(cnt_copy(&none, &none), 0);

  // A view shares the points of its source, so writing its first point changes point 5 of the
  // region. It is held as a plain CONTOUR, as releasing it would free points that belong to r.
  CONTOUR view;
  ASSERT_EQ(cnt_view(&r.c, &view, 1), 1);
  EXPECT_EQ(view.point_count, 5);
  view.points[0].x = 4.5;
  EXPECT_EQ(+r.c.points[5].x, 4.5);
  EXPECT_EQ(cnt_index_at(&r.c, 2), -1);
  EXPECT_EQ(cnt_contour_last(&r.c, 1), 9);
  EXPECT_EQ(cnt_contour_point_count(&r.c, 5, 1), 0);
}

TEST_F(ContourTest, LengthsAndAreas) {
  Taken square;
  region_of({rect(0, 0, 1, 1)}, &square.c, 0);
  double length = 0;
  // The length calls number contours from 1, unlike cnt_view and cnt_extract, which start at 0.
  // With one contour here, both 0 and 2 are refused.
  ASSERT_NE(cnt_contour_length(&square.c, 1, &length), nullptr);
  EXPECT_DOUBLE_EQ(length, 4);
  EXPECT_EQ(cnt_contour_length(&square.c, 0, &length), nullptr);
  EXPECT_EQ(cnt_contour_length(&square.c, 2, &length), nullptr);
  EXPECT_DOUBLE_EQ(cnt_total_length(&square.c), 4);
  EXPECT_DOUBLE_EQ(cnt_area(&square.c), 1);

  Taken holed;
  region_of({rect(0, 0, 10, 10), rect(4, 4, 6, 6, false)}, &holed.c);
  EXPECT_DOUBLE_EQ(cnt_area(&holed.c), 96);
  // A hole running the outer contour's way still comes off.
  Taken same_way;
  region_of({rect(0, 0, 10, 10), rect(4, 4, 6, 6, true)}, &same_way.c);
  // Adding signed areas would give 100 + 4 = 104; the hole is taken off whatever its direction, so
  // 96 stays.
  EXPECT_DOUBLE_EQ(cnt_area(&same_way.c), 96);
  CONTOUR empty{};
  // An empty record answers -1, which sets it apart from an area of 0.
  EXPECT_EQ(cnt_area(&empty), -1);

  // Curves are measured along their length and flattened for the area.
  Taken circle;
  build({arc({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}), arc({-10, 0, 0}, {0, -10, 0}, {10, 0, 0})}, &circle.c);
  ASSERT_NE(cnt_contour_length(&circle.c, 1, &length), nullptr);
  EXPECT_NEAR(length, 20 * GEO_PI, 1e-9);
  // Each half is divided into 8 lines at the sampling step 0.2: a 16-gon.
  EXPECT_NEAR(cnt_area(&circle.c), 800 * std::sin(GEO_PI / 8), 1e-9);
}

TEST_F(ContourTest, PointsAtALength) {
  Taken t;
  rounded(&t.c);
  D_POINT p;
  // The arc is half a circle of radius 1, so it covers the lengths from 2 to 2 + π. Half of it, π
  // / 2, leads to its middle (3, 1), and one unit past its end lies on the line from (2, 2) to (0,
  // 2). A negative length is held at the start, while one beyond the whole contour gives null.
  struct Case {
    double d;
    D_POINT at;
  } cases[] = {{-1, {0, 0, 0}}, {1, {1, 0, 0}}, {2 + GEO_HALF_PI, {3, 1, 0}}, {2 + GEO_PI + 1, {1, 2, 0}}};
  for (const Case& c : cases) {
    ASSERT_EQ(cnt_point_at_length(&t.c, 1, c.d, &p), &p) << c.d;
    EXPECT_TRUE(near(p, c.at, 1e-9)) << c.d;
  }
  EXPECT_EQ(cnt_point_at_length(&t.c, 1, 100, &p), nullptr);
  EXPECT_EQ(cnt_point_at_length(&t.c, 2, 1, &p), nullptr);

  // A piece without length is passed over rather than divided by.
  std::vector<CNT_PT> pts = {{0, 0, 0, 0x111, 0, 0}, {0, 0, 0, 0x11, 0, 0}, {4, 0, 0, 0x201, 0, 0}};
  std::int32_t start = 0;
  CONTOUR raw{};
  mat4_identity(&raw.placement);
  const D_POINT up = {0, 0, 5};
  mat4_translate(&raw.placement, &up);
  raw.point_count = 3;
  // The record borrows its points and starts from local variables, so it must not be handed to
  // cnt_free_points.
  raw.contour_count = 1;
  raw.points = pts.data();
  raw.starts = &start;
  ASSERT_EQ(cnt_point_at_length(&raw, 1, 0, &p), &p);
  // The answer has the placement applied: the stored points have no height, and the lift of 5
  // comes from the matrix.
  EXPECT_TRUE(near(p, {0, 0, 5}));
  ASSERT_EQ(cnt_point_at_length(&raw, 1, 3, &p), &p);
  EXPECT_TRUE(near(p, {3, 0, 5}));
}

TEST_F(ContourTest, OneCircleOfArcs) {
  Taken circle, mixed;
  build({arc({3, 1, 0}, {1, 3, 0}, {-1, 1, 0}), arc({-1, 1, 0}, {1, -1, 0}, {3, 1, 0})}, &circle.c);
  D_POINT centre;
  double radius = 0;
  // Both halves lie at distance 2 from (1, 1), so together they are one circle. With a chord in
  // place of the second half the answer is 0, even though the remaining arc has the same centre
  // and radius.
  ASSERT_EQ(cnt_single_circle(&circle.c, &centre, &radius), 1);
  EXPECT_TRUE(near(centre, {1, 1, 0}, 1e-12));
  EXPECT_NEAR(radius, 2, 1e-12);
  build({arc({3, 1, 0}, {1, 3, 0}, {-1, 1, 0}), line({-1, 1, 0}, {3, 1, 0})}, &mixed.c);
  EXPECT_EQ(cnt_single_circle(&mixed.c, &centre, &radius), 0);
}

TEST_F(ContourTest, PointsInARegion) {
  Taken r;
  region_of({rect(0, 0, 10, 10), rect(4, 4, 6, 6, false)}, &r.c);
  // The flag is set by hand: cnt_point_in_region tests it and does not look at the pieces, as the
  // answer 2 further down shows for the same points without it.
  r.c.flags |= CNT_LINES_ONLY;
  struct Case {
    D_POINT q;
    int answer;
  } cases[] = {
      {{5, 5, 0}, -1}, {{4, 5, 0}, 0}, {{5, 6, 0}, 0},  {{2, 2, 0}, 1},
      {{20, 20, 0}, -1}, {{0, 5, 0}, 0}, {{10, 10, 0}, 0}, {{4, 2, 0}, 1},  // below a hole's vertex
  };
  for (const Case& c : cases) EXPECT_EQ(cnt_point_in_region(&r.c, &c.q), c.answer) << c.q;
  const D_POINT q = {5, 5, 0};
  CONTOUR outer;
  ASSERT_EQ(cnt_view(&r.c, &outer, 0), 1);
  // The view holds the outer contour alone, so (5, 5) is inside here although the region has a
  // hole there.
  EXPECT_EQ(cnt_point_in_contour(&q, &outer), 1);

  // Only closed lines-only records are answered; the curved test flattens first.
  r.c.flags &= static_cast<std::uint16_t>(~CNT_LINES_ONLY);
  // The view is taken again so that it carries the changed flags. The two tests refuse in their
  // own ways, the region with 2 and the single contour with 0.
  ASSERT_EQ(cnt_view(&r.c, &outer, 0), 1);
  EXPECT_EQ(cnt_point_in_region(&r.c, &q), 2);
  EXPECT_EQ(cnt_point_in_contour(&q, &outer), 0);
  EXPECT_EQ(cnt_point_in_region_curved(&r.c, &q), -1);
  Taken circle;
  build({arc({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}), arc({-10, 0, 0}, {0, -10, 0}, {10, 0, 0})}, &circle.c);
  const D_POINT centre = {0, 0, 0}, far = {0, 11, 0};
  EXPECT_EQ(cnt_point_in_region_curved(&circle.c, &centre), 1);
  EXPECT_EQ(cnt_point_in_region_curved(&circle.c, &far), -1);
  CONTOUR empty{};
  EXPECT_EQ(cnt_point_in_region_curved(&empty, &centre), -2);

  // One region against another, by the midpoints of its pieces.
  Taken small, apart;
  region_of({rect(1, 1, 2, 2)}, &small.c, 0);
  region_of({rect(20, 1, 22, 2)}, &apart.c, 0);
  EXPECT_EQ(cnt_inside_region(&small.c, &r.c), 1);
  EXPECT_EQ(cnt_inside_region(&apart.c, &r.c), -1);
  // The midpoints of a region's own pieces lie on its boundary, which gives 0.
  EXPECT_EQ(cnt_inside_region(&r.c, &r.c), 0);
  EXPECT_EQ(cnt_inside_region(&empty, &r.c), -2);
}

TEST_F(ContourTest, ChainAreasAndInsideTests) {
  BARR chain{};
  barr_init(&chain, sizeof(CHAIN_PT));
  for (const D_POINT& p : {D_POINT{0, 0, 0}, D_POINT{4, 0, 0}, D_POINT{4, 3, 0}, D_POINT{0, 3, 0}, D_POINT{0, 0, 0}}) {
    const CHAIN_PT c = {p, CHAIN_VERTEX, 0};
    barr_append(&chain, &c);
  }
  double twice = 0;
  // The call gives twice the area, 2 · 4 · 3 = 24, positive because the points run
  // counter-clockwise. cnt_area_sign reduces that to 1 and keeps -2 for a chain without points.
  ASSERT_EQ(cnt_chain_area2(&chain, &twice), 1);
  EXPECT_DOUBLE_EQ(twice, 24);
  EXPECT_EQ(cnt_area_sign(&chain), 1);
  const struct {
    D_POINT q;
    int answer;
  } cases[] = {{{2, 1, 0}, 1}, {{2, 0, 0}, 0}, {{0, 1, 0}, 0}, {{5, 1, 0}, -1}, {{4, 3, 0}, 0}};
  for (const auto& c : cases) EXPECT_EQ(cnt_chain_point_inside(&c.q, &chain), c.answer) << c.q;
  BARR none{};
  EXPECT_EQ(cnt_area_sign(&none), -2);
  barr_free(&chain);
}

// A query point that is not finite lies nowhere: each inside test gives its
// failure value, never "on the boundary".
TEST_F(ContourTest, InsideTestsRefuseAPointThatIsNotFinite) {
  Taken r;
  region_of({rect(0, 0, 10, 10), rect(4, 4, 6, 6, false)}, &r.c);
  r.c.flags |= CNT_LINES_ONLY;
  CONTOUR outer;
  ASSERT_EQ(cnt_view(&r.c, &outer, 0), 1);
  BARR chain{};
  barr_init(&chain, sizeof(CHAIN_PT));
  for (const D_POINT& p : {D_POINT{0, 0, 0}, D_POINT{4, 0, 0}, D_POINT{4, 3, 0}, D_POINT{0, 0, 0}}) {
    const CHAIN_PT c = {p, CHAIN_VERTEX, 0};
    barr_append(&chain, &c);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const D_POINT& q : {D_POINT{nan, 5, 0}, D_POINT{5, nan, 0}, D_POINT{inf, 5, 0}, D_POINT{2, -inf, 0}}) {
    // The failure value is 2 for cnt_point_in_region and -2 for the other three, so a caller
    // cannot check for them in one way.
    EXPECT_EQ(cnt_point_in_region(&r.c, &q), 2) << q;
    EXPECT_EQ(cnt_point_in_region_curved(&r.c, &q), -2) << q;
    EXPECT_EQ(cnt_point_in_contour(&q, &outer), -2) << q;
    EXPECT_EQ(cnt_chain_point_inside(&q, &chain), -2) << q;
  }
  // A point of the chain, or of a region tested against another.
  static_cast<CHAIN_PT*>(barr_at(&chain, 2))->p.y = nan;
  const D_POINT inside = {2, 1, 0};
  EXPECT_EQ(cnt_chain_point_inside(&inside, &chain), -2);
  barr_free(&chain);
  Taken small;
  region_of({rect(1, 1, 2, 2)}, &small.c, 0);
  // The first answer shows that the pair is good before one coordinate is spoilt. After that the
  // test fails with the bad record on either side.
  EXPECT_EQ(cnt_inside_region(&small.c, &r.c), 1);
  small.c.points[1].x = nan;
  EXPECT_EQ(cnt_inside_region(&small.c, &r.c), -2);
  EXPECT_EQ(cnt_inside_region(&r.c, &small.c), -2);
}

TEST_F(ContourTest, ReversingAndValidating) {
  Taken t;
  rounded(&t.c);
  // The points now run (0, 0), (0, 2), (2, 2), (3, 1), (2, 0), (0, 0). The flag that starts the
  // arc has to move to its other end, point 2, while the first and last marks stay at the ends of
  // the contour.
  ASSERT_EQ(cnt_reverse_contour(&t.c, 0), 1);
  ASSERT_EQ(t.c.point_count, 6);
  EXPECT_EQ(t.c.points[0].flags & 0x111, 0x111);
  EXPECT_TRUE(near({t.c.points[1].x, t.c.points[1].y, 0}, {0, 2, 0}));
  EXPECT_EQ(t.c.points[2].flags & 0x21, 0x21);  // the arc now starts at (2, 2)
  EXPECT_EQ(+t.c.points[3].x, 3);
  EXPECT_EQ(t.c.points[5].flags & 0x201, 0x201);

  // With the orient flag a hole running like the outer contour is turned round.
  Taken r;
  region_of({rect(0, 0, 10, 10), rect(4, 4, 6, 6, true)}, &r.c);
  std::int32_t id = 0;
  EXPECT_EQ(cnt_validate(&r.c, 0, &id), 1);
  // The sign of the doubled area shows the direction: still counter-clockwise after the call
  // without the orient flag, clockwise after the call with it.
  EXPECT_GT(signed_area2(&r.c, 1), 0);
  EXPECT_EQ(cnt_validate(&r.c, 1, &id), 1);
  EXPECT_LT(signed_area2(&r.c, 1), 0);
  EXPECT_EQ(id, 0);

  Taken crossing;
  // The two diagonals of this bow tie cross at (5, 5).
  region_of({{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}}, &crossing.c);
  EXPECT_EQ(cnt_validate(&crossing.c, 1, &id), 0);
  EXPECT_EQ(id, CNT_TXT_SELF_CROSSING);
  Taken overlapping;
  // The squares overlap between 8 and 10, and their sides cross at (10, 8) and (8, 10).
  region_of({rect(0, 0, 10, 10), rect(8, 8, 12, 12, false)}, &overlapping.c);
  EXPECT_EQ(cnt_validate(&overlapping.c, 1, &id), 0);
  EXPECT_EQ(id, CNT_TXT_CONTOURS_CROSS);

  // A single clean contour is marked checked; nothing is shown.
  Taken single;
  region_of({rect(0, 0, 1, 1)}, &single.c, 0);
  // Cleared first, so that finding the mark afterwards proves cnt_validate set it. The message id
  // may be null.
  single.c.flags &= static_cast<std::uint16_t>(~CNT_CHECKED);
  EXPECT_EQ(cnt_validate(&single.c, 0, nullptr), 1);
  EXPECT_EQ(single.c.flags & CNT_CHECKED, CNT_CHECKED);
  EXPECT_TRUE(lines().empty());
}

TEST_F(ContourTest, TransformsAndSmoothJoints) {
  Taken t;
  region_of({rect(0, 0, 1, 1)}, &t.c, 0);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift = {1, 2, 0};
  mat4_translate(&m, &shift);
  cnt_transform_apply(&m, &t.c);
  // A move within the plane is written into the points themselves. Had it gone into the placement
  // as well, the point at length 0 below would come out at (2, 4, 0).
  EXPECT_TRUE(near({t.c.points[0].x, t.c.points[0].y, 0}, {1, 2, 0}));
  D_POINT p;
  ASSERT_NE(cnt_point_at_length(&t.c, 1, 0, &p), nullptr);
  EXPECT_TRUE(near(p, {1, 2, 0}));  // moved once, not twice
  // Turned out of its plane, the record keeps its points and moves by its placement.
  mat4_identity(&m);
  mat4_rotate_axis(&m, 1, 90);
  cnt_transform_apply(&m, &t.c);
  EXPECT_TRUE(near({t.c.points[0].x, t.c.points[0].y, 0}, {1, 2, 0}));
  ASSERT_NE(cnt_point_at_length(&t.c, 1, 0, &p), nullptr);
  // A quarter turn about x takes (1, 2, 0) to (1, 0, 2).
  EXPECT_TRUE(near(p, {1, 0, 2}, 1e-12));
  // Baking writes the turned coordinates into the points, so y drops from 2 to 0 while x stays 1;
  // the shift that follows takes x to 2.
  cnt_bake_placement(&t.c);
  EXPECT_NEAR(+t.c.points[0].y, 0, 1e-12);

  G2_MAT3 g;
  g2_mat3_identity(&g);
  g2_translate_by(&g, &shift);
  cnt_transform2d(&g, &t.c);
  EXPECT_NEAR(+t.c.points[0].x, 2, 1e-12);

  // A line running on into a tangent arc meets it smoothly; the corners do not.
  Taken s;
  build({line({0, 0, 0}, {2, 0, 0}), arc({2, 0, 0}, {3, 1, 0}, {2, 2, 0}), line({2, 2, 0}, {0, 2, 0}),
         line({0, 2, 0}, {0, 0, 0})},
        &s.c);
  // The arc leaves (2, 0) along +x and reaches (2, 2) along -x, matching the lines on both sides.
  // Point 2 is its middle, so the joints are at points 1 and 3.
  EXPECT_EQ(s.c.points[1].flags & CNT_PT_SMOOTH, CNT_PT_SMOOTH);
  EXPECT_EQ(s.c.points[3].flags & CNT_PT_SMOOTH, CNT_PT_SMOOTH);
  EXPECT_EQ(s.c.points[4].flags & CNT_PT_SMOOTH, 0);
  EXPECT_EQ(s.c.points[0].flags & CNT_PT_SMOOTH, 0);
}

// The smooth marks against the join angle taken the slow way, with turns
// on both sides of the 30° border and an arc among the lines.
// The smooth marks against the join angle taken the slow way, with turns on
// both sides of the 30° border, over lines only and with an arc among them.
TEST_F(ContourTest, SmoothMarksFollowTheJoinAngleAtItsBorder) {
  constexpr double border = 0.5235987755982988;  // π/6
  const double turns[] = {0.1,           border - 1e-13, border, border + 1e-13, -border, -(border - 1e-12),
                          -(border + 1e-9), 0.5,          0.6,    1.0,            2.0,     -0.3,
                          0,             border - 1e-8,  0.25};
  for (const bool with_arc : {true, false}) {
    SCOPED_TRACE(with_arc ? "with an arc" : "lines only");
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    D_POINT at = {0, 0, 0};
    double heading = 0;
    int k = 0;
    for (const double turn : turns) {
      heading += turn;
      const D_POINT next = {at.x + 3 * std::cos(heading), at.y + 3 * std::sin(heading), 0};
      // In the round with an arc, the sixth leg becomes the quarter circle. Its turn has already
      // been added to heading, so that joint is still tested at the turn given in the table.
      if (k++ == 5 && with_arc) {
        // A quarter of a circle starting along the heading.
        const D_POINT c = {at.x - 3 * std::sin(heading), at.y + 3 * std::cos(heading), 0};
        const D_POINT mid = {c.x + 3 * std::sin(heading + GEO_PI / 4), c.y - 3 * std::cos(heading + GEO_PI / 4), 0};
        const D_POINT end = {c.x + 3 * std::sin(heading + GEO_PI / 2), c.y - 3 * std::cos(heading + GEO_PI / 2), 0};
        const CNT_PRIM quarter = contour_test::arc(at, mid, end);
        ASSERT_EQ(cntb_add_primitive(&b, &quarter, 1e-7, 0), 1);
        at = end;
        // The arc turns left by a quarter, and the next leg has to measure its turn from the arc's
        // end direction.
        heading += GEO_PI / 2;
        continue;
      }
      const CNT_PRIM leg = contour_test::line(at, next);
      ASSERT_EQ(cntb_add_primitive(&b, &leg, 1e-7, 0), 1);
      at = next;
    }
    // The legs do not return to the start, so the closing flag is 1 here and the builder adds the
    // last line itself. The check below for more pieces than turns relies on that.
    ASSERT_EQ(cntb_close(&b, 1, 1e-7, 0), 1);
    Taken t;
    ASSERT_NE(cntb_take(&b, &t.c, 1), nullptr);

    // Compares the direction at the end of one piece with that at the start of the next. The bound
    // is strict, so an angle equal to the border is not smooth, and neither is a joint where a
    // direction cannot be found.
    const auto smooth = [](const CNT_PRIM& a, const CNT_PRIM& e) {
      D_POINT da, de;
      return seg2d_direction(&a, 1, &da) && seg2d_direction(&e, 0, &de) &&
             std::fabs(vec2_signed_angle(&da, &de)) < border;
    };
    std::vector<CNT_PRIM> pieces;
    std::vector<std::int32_t> starts;
    // Stops before the last point, which starts no piece.
    for (std::int32_t s = 0; s + 1 < t.c.point_count;) {
      CNT_PRIM p{};
      std::int32_t next = 0;
      ASSERT_EQ(cnt_get_element(&t.c, &p, s, nullptr, nullptr, &next), 1);
      pieces.push_back(p);
      starts.push_back(s);
      s = next;
    }
    ASSERT_GT(pieces.size(), std::size(turns));
    int marked = 0;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      const bool on = (t.c.points[starts[k]].flags & CNT_PT_SMOOTH) != 0;
      // The expected mark is worked out from the stored pieces and not from the table: headings
      // and points are rounded, so a turn of exactly π / 6 may land on either side of the border.
      EXPECT_EQ(on, smooth(pieces[k - 1], pieces[k])) << "vertex " << starts[k];
      marked += on;
    }
    // The joint between the last piece and the first lies at a point stored twice, and both copies
    // must carry the same mark.
    const bool closing = smooth(pieces.back(), pieces.front());
    EXPECT_EQ((t.c.points[0].flags & CNT_PT_SMOOTH) != 0, closing);
    EXPECT_EQ((t.c.points[t.c.point_count - 1].flags & CNT_PT_SMOOTH) != 0, closing);
    // Keeps the comparison from passing on a contour where nearly all or nearly none of the joints
    // are smooth.
    EXPECT_GT(marked, 3);
    EXPECT_LT(marked, static_cast<int>(pieces.size()) - 3);
    for (CNT_PRIM& p : pieces) cntprim_free(&p);
  }
}

}  // namespace
