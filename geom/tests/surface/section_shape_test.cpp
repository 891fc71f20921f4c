// Section shapes: each type's outline by its pieces, area and box, the
// refused sizes, the arc middle point; profile cuts on a box bar.
#include "geom/surface/section_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/curves/contour_bool.h"
#include "geom/surface/prim_make.h"
#include "geom/tests/surface/surf_fixture.h"
#include "geom/tests/geo_test.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"

namespace section_shape_test {

// Holds one contour that every helper refills and TearDown frees, so a test may build several
// outlines in a row without freeing them itself.
class SectionShape : public geo_test::GeoTest {
 protected:
  void TearDown() override {
    cnt_free_points(&c);
    geo_test::GeoTest::TearDown();
  }
  // Frees the previous outline and zeroes the record before building, so nothing of an earlier
  // case can show through a refusal. The last field, 3, is the attribute that the points of the
  // outline must carry.
  bool make(std::int32_t type, double a, double b = 0, double cc = 0, double d = 0) {
    cnt_free_points(&c);
    c = CONTOUR{};
    const SECTION_SHAPE s{type, a, b, cc, d, 3};
    return section_shape_contour(&s, &c) != nullptr;
  }
  D_POINT box_min() const {
    D_POINT lo{}, hi{};
    g2_bbox(c.points, c.point_count, &lo, &hi, 0);
    return lo;
  }
  D_POINT box_max() const {
    D_POINT lo{}, hi{};
    g2_bbox(c.points, c.point_count, &lo, &hi, 0);
    return hi;
  }
  CONTOUR c{};
};

TEST_F(SectionShape, OutlinesHaveTheirPiecesAreasAndBoxes) {
  // The areas show how the sizes are read. Type 0 is 2A wide and B high, so 10 and 6 give 20 * 6 =
  // 120; a corner radius of 5 takes (4 - pi) * 25 off a 20 by 20 square. Type 3 takes a radius and
  // type 16 a diameter, so 2 and 4 give the same circle. An area of 0 leaves the area unchecked.
  struct Case {
    const char* what;
    std::int32_t type;
    double a, b, cc, d;
    int pieces;
    double area;
  } cases[] = {
      {"type 0, square corners", 0, 10, 6, 0, 0, 4, 120},
      {"type 0, 2C = A", 0, 10, 20, 5, 0, 8, 400 - (4 - GEO_PI) * 25},
      {"type 1, slot end", 1, 10, 2, 0, 0, 4, 10 * 4 + GEO_PI * 2},
      {"type 3, circle", 3, 2, 0, 0, 0, 2, GEO_PI * 4},
      {"type 4, wedge", 4, 10, 6, 2, 0, 3, 0.5 * 6 * (10 + 10 * 2 / 4.0)},
      {"type 5, no chamfer (D = A, C = B)", 5, 4, 3, 3, 4, 4, 5 * 4},
      {"type 5, chamfer", 5, 4, 1, 3, 2, 5, 5 * 4 - 0.5 * 2 * 2},
      {"type 11, C = pi/2 is a rectangle", 11, 5, 4, GEO_PI / 2, 0, 6, 40},
      {"type 15, V", 15, 4, 2, 0, 0, 3, 0},
      {"type 16, circle by diameter", 16, 4, 0, 0, 0, 2, GEO_PI * 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(make(k.type, k.a, k.b, k.cc, k.d));
    EXPECT_EQ(cnt_piece_count(&c, 0), k.pieces);
    EXPECT_TRUE(c.flags & CNT_CLOSED);
    // Arcs are measured flattened into chords: inside their true area.
    bool curved = false;
    // One arc point anywhere is enough to move the case from the exact comparison to the bounds.
    for (std::int32_t i = 0; i < c.point_count; ++i) curved |= (c.points[i].flags & CNT_PT_ARC) != 0;
    if (k.area > 0 && !curved) {
      EXPECT_NEAR(cnt_area(&c), k.area, 1e-9);
    } else if (k.area > 0) {
      EXPECT_LE(cnt_area(&c), k.area + 1e-9);
      // Chords inside a convex arc can only lose area. A circle of true area 12.57 may measure
      // from 10.68 up to its true value.
      EXPECT_GE(cnt_area(&c), 0.85 * k.area);
    }
    EXPECT_EQ(c.points[0].attribute, 3);
  }
}

TEST_F(SectionShape, SizesOutsideTheirChecksGiveNoOutline) {
  // The cases sit at or just past a limit. A corner radius of 6 needs 12 of a height of 6, a tube
  // with equal radii has no wall, and type 11 refuses both 0 and pi for the C that gives a
  // rectangle at pi/2.
  struct Case {
    const char* what;
    std::int32_t type;
    double a, b, cc, d;
  } cases[] = {
      {"type above 17", 18, 1, 1, 1, 1},     {"negative type", -1, 1, 1, 1, 1},
      {"circle of negative radius", 3, -2, 0, 0, 0}, {"flat deeper than the radius", 2, 10, 2, 3, 0},
      {"corner radius too large", 0, 10, 6, 6, 0}, {"type 11, C = 0", 11, 5, 4, 0, 0},
      {"type 11, C = pi", 11, 5, 4, GEO_PI, 0},   {"tube with B = A", 12, 4, 4, 0, 0},
      {"type 17 with A = 0", 17, 0, 1, 1, 0},
  };
  // A failure does not stop the loop, so one wrong size does not hide the others.
  for (const Case& k : cases) EXPECT_FALSE(make(k.type, k.a, k.b, k.cc, k.d)) << k.what;
}

TEST_F(SectionShape, TubeHasTwoLoopsRunningOppositeWays) {
  ASSERT_TRUE(make(12, 4, 2));
  ASSERT_EQ(c.contour_count, 2);
  CONTOUR outer{}, hole{};
  // Each loop is copied into a contour of its own, which has to be freed apart from the tube.
  ASSERT_EQ(cnt_extract(&c, &outer, 0), 1);
  ASSERT_EQ(cnt_extract(&c, &hole, 1), 1);
  EXPECT_EQ(cnt_first_loop_sign(&outer), 1);
  // The opposite sign lets the hole count against the outer loop when the areas are summed.
  EXPECT_EQ(cnt_first_loop_sign(&hole), -1);
  cnt_free_points(&outer);
  cnt_free_points(&hole);
}

TEST_F(SectionShape, RoundedBlockArcStartsHalfwayUpWhenTheRadiusExceedsTheHalfHeight) {
  // Both results fit a start height of B - C held at 0: here 2 - 3 = -1 becomes 0, while below 2 -
  // 1 = 1 stays.
  ASSERT_TRUE(make(13, 10, 2, 3));
  EXPECT_TRUE(geo_test::near_xy({c.points[1].x, c.points[1].y, 0}, {10, 0, 0}));
  EXPECT_TRUE(c.points[1].flags & CNT_PT_ARC);
  ASSERT_TRUE(make(13, 10, 2, 1));  // within the half height: tangent to both sides
  EXPECT_TRUE(geo_test::near_xy({c.points[1].x, c.points[1].y, 0}, {10, 1, 0}));
}

TEST_F(SectionShape, TongueCutterWithNegativeLengthIsANotch) {
  ASSERT_TRUE(make(17, -2, 3, 4, 1));
  // The cutter is backed by a large block reaching 20 times the size 4, so 80 to the left and 80
  // up and down.
  const double m = 20 * 4;
  EXPECT_TRUE(geo_test::near_xy(box_min(), {-m, -m, 0}));
  // The right edge stays at x = 0 because a negative length cuts into the block instead of
  // standing out from it.
  EXPECT_TRUE(geo_test::near_xy(box_max(), {0, m, 0}));
  // The block less the notch: the trapezoid of parallel sides 4 and 3, 2 deep.
  EXPECT_NEAR(cnt_area(&c), m * 2 * m - 0.5 * (4 + 3) * 2, 1e-6);
  ASSERT_TRUE(make(17, 2, 3, 4, 1));
  // The same trapezoid of area 7 is now added: 12800 + 7 against 12800 - 7 for the notch.
  EXPECT_NEAR(cnt_area(&c), m * 2 * m + 0.5 * (4 + 3) * 2, 1e-6);
}

TEST(SectionShapeTools, ArcMidPointLiesOnTheCounterClockwiseArc) {
  const D_POINT a{1, 0, 0}, b{0, 1, 0};
  D_POINT m{};
  // Two circles of radius 1 pass through both points. Running counter-clockwise from a to b, the
  // short arc is the one about the origin, so its middle is at 45 degrees; the circle about (1, 1)
  // would need the long way round.
  ASSERT_EQ(arc_mid_point(&a, &b, 1, &m), 1);
  EXPECT_TRUE(geo_test::near_xy(m, {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-12));
  EXPECT_EQ(arc_mid_point(&a, &b, 0.5, &m), 0);  // half the chord exceeds the radius
}

}  // namespace section_shape_test


namespace section_shape_test {

// Works on solid bodies, so it builds on the surface fixture and not on the contour one.
class ProfileCut : public surf_test::SurfTest {};

// A bar 10 x 2 x 2 cut by a 1-wide slot across it (splitting it) or by a
// groove along its top edge (one piece left).
TEST_F(ProfileCut, ASplittingCutLeavesTheBodyWithoutAResultList) {
  const double size[3] = {10, 2, 2};
  ENT_HEADER* body = prim_create_body(1, size, nullptr);
  ASSERT_NE(body, nullptr);
  ENT_HEADER* const original = body;
  // An outline 1 wide and 10 long reaches right across the bar's width of 2, which leaves two
  // separate pieces.
  const SECTION_SHAPE slot{0, 0.5, 10, 0, 0, 0};
  MAT4 m;
  const D_POINT at{5, 1, 0};
  ASSERT_EQ(profile_cut_frame(nullptr, nullptr, &at, &m), 1);
  // Two pieces cannot replace one body pointer, so without a list the call reports 0 and leaves
  // the body as it was.
  EXPECT_EQ(profile_cut_shape(&slot, &body, &m, 0, 10, nullptr), 0);
  EXPECT_EQ(body, original);
  ENT_LIST pieces{};
  EXPECT_EQ(profile_cut_shape(&slot, &body, &m, 0, 10, &pieces), 1);
  EXPECT_EQ(pieces.count, 2);
  // With a list the pieces are new objects and the input body survives, so the caller has both to
  // destroy. The groove below goes on using this body.
  EXPECT_EQ(body, original);
  obj_destroy_list(&pieces);
  // A groove: the square of half side 0.5 about the top front edge.
  const SECTION_SHAPE groove{0, 0.5, 1, 0, 0, 0};
  // These are points, not directions. Less the origin they give (0, 1, 0) and (0, 0, 1), whose
  // cross product (1, 0, 0) points along the bar, so the cut runs its length and 20 is more than
  // the 10 needed.
  const D_POINT o{0, 0, 2}, x{0, 1, 2}, y{0, 0, 3};
  MAT4 g;
  ASSERT_EQ(profile_cut_frame(&o, &x, &y, &g), 1);
  EXPECT_EQ(profile_cut_shape(&groove, &body, &g, 0, 20, nullptr), 1);
  // One remaining piece takes the place of the input body. The old pointer is only compared here,
  // and just the new body is destroyed.
  EXPECT_NE(body, original);
  obj_destroy(body, nullptr);
}

// The 288-byte records of codes 2 and 3, and a stored contour record (code 1).
}  // namespace section_shape_test

namespace section_shape_test {

class ProfileShapes : public SectionShape {
 protected:
  // Packs the values as a block of doubles and builds the shape from it. A size of -1 takes the
  // byte count from the values; any size from 0 up is passed as given, so a test can claim a
  // length that differs from the data. A successful build must report one item.
  bool build(std::int32_t code, std::initializer_list<double> values, std::int32_t size = -1) {
    cnt_free_points(&c);
    c = CONTOUR{};
    const std::vector<double> v(values);
    std::int32_t items = 0;
    const std::int32_t bytes = size >= 0 ? size : static_cast<std::int32_t>(v.size() * sizeof(double));
    const bool ok = profile_shape_build(code, bytes, v.data(), &c, &items) != nullptr;
    if (ok) {
      EXPECT_EQ(items, 1);
    }
    return ok;
  }
};

TEST_F(ProfileShapes, RectangleAndItsRefusals) {
  ASSERT_TRUE(build(1000, {2, 1}));
  // The width is centred on x = 0 and the base lies on y = 0. The outline runs clockwise and
  // repeats its first corner, which makes five points for four corners.
  const D_POINT corners[] = {{-1, 0, 0}, {-1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  ASSERT_EQ(c.point_count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(geo_test::near_xy({c.points[i].x, c.points[i].y, 0}, corners[i])) << i;
  EXPECT_FALSE(build(1000, {0, 1}));
  EXPECT_FALSE(build(1000, {2}));           // too short a block
  EXPECT_FALSE(build(1003, {4, 3, 4, 1}));  // the notch as wide as the shape
  EXPECT_FALSE(build(1006, {4, 1, 1, 1}));  // four doubles: shorter than 40 bytes
  EXPECT_FALSE(build(77, {1, 1}));
  // The null pointer shows that this check goes by the size alone.
  EXPECT_EQ(shape_check_288(nullptr, 288), 1);
  EXPECT_EQ(shape_check_288(nullptr, 280), 0);
  EXPECT_FALSE(build(2, {1, 1}));  // refused by its checker
}

TEST_F(ProfileShapes, OutlinesByCode) {
  // The areas are written as sums of parts so that each value can be followed: 1003 is a 10 by 4
  // block less a 2 by 1 notch, which gives 38. Curved outlines have area 0 here and rely on the
  // box.
  struct Case {
    std::int32_t code;
    std::vector<double> v;
    double area;  // 0: curved, checked by its box
    D_POINT lo, hi;
  } cases[] = {
      {1003, {10, 4, 2, 1}, 10 * 4 - 2 * 1, {-5, -1, 0}, {5, 3, 0}},
      {1002, {10, 4, 2, 1}, 0, {-5, -1, 0}, {5, 3, 0}},
      {1001, {6, 2}, 0, {-3, 0, 0}, {3, 2, 0}},
      {1004, {10, 5, 0, 0, 2, 1}, 50 - 2, {-5, 0, 0}, {5, 5, 0}},
      {1004, {10, 5, 1, 2, 2, 1}, 0, {-5, 0, 0}, {5, 5, 0}},
      {1005, {4, 0, 0}, 8 * 1 + 0 + 0 + 0, {-4, -1, 0}, {4, 0, 0}},
      {1006, {4, 1, 1, 1, 1}, 8 + 2 + 0.5 + 0.5 + 2, {-4, -1, 0}, {4, 1, 0}},
      {500, {3, 2}, 12, {-3, -1, 0}, {3, 1, 0}},
      {503, {6, 2, 0}, 12, {-3, -1, 0}, {3, 1, 0}},
      {502, {1}, 0, {-1, -1, 0}, {1, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    // Every code must refuse a block of no bytes before its real values are tried.
    EXPECT_FALSE(build(k.code, {}, 0));  // an empty block
    cnt_free_points(&c);
    c = CONTOUR{};
    std::int32_t items = 0;
    ASSERT_NE(profile_shape_build(k.code, static_cast<std::int32_t>(k.v.size() * 8), k.v.data(), &c, &items), nullptr);
    EXPECT_TRUE(c.flags & CNT_CLOSED);
    if (k.area > 0) {
      EXPECT_NEAR(cnt_area(&c), k.area, 1e-9);
    }
    // The box also fixes where the origin lies in the shape, which an area cannot show.
    EXPECT_TRUE(geo_test::near_xy(box_min(), k.lo, 1e-9));
    EXPECT_TRUE(geo_test::near_xy(box_max(), k.hi, 1e-9));
  }
}

// The 288-byte records of codes 2 and 3, and a stored contour record (code 1).
class ShapeRecords : public ProfileShapes {
 protected:
  // Copied bytewise because the offsets need not be aligned for a double.
  static void put(std::vector<std::uint8_t>* b, std::size_t at, double v) { std::memcpy(b->data() + at, &v, 8); }
  // A corner entry is a 4-byte kind followed at once by two doubles, at offsets 4 and 12. The
  // tests use kind 0 for a plain corner, 1 for a chamfer and 4 for a fillet.
  static void corner(std::vector<std::uint8_t>* b, int i, std::int32_t kind, double d1, double d2 = 0) {
    const std::size_t at = SHAPE_OUTLINE_CORNERS + SHAPE_OUTLINE_CORNER_BYTES * static_cast<std::size_t>(i);
    std::memcpy(b->data() + at, &kind, 4);
    put(b, at + 4, d1);
    put(b, at + 12, d2);
  }
  // Takes the whole vector as the block, so adding one byte to it is enough to test the size
  // check.
  CONTOUR* run(std::int32_t code, const std::vector<std::uint8_t>& b, std::int32_t* items) {
    cnt_free_points(&c);
    c = CONTOUR{};
    return profile_shape_build(code, static_cast<std::int32_t>(b.size()), b.data(), &c, items);
  }
};

TEST_F(ShapeRecords, RectangleCornersAndBulgedQuads) {
  std::vector<std::uint8_t> rect(SHAPE_OUTLINE_BYTES, 0);
  put(&rect, 0, 10);
  put(&rect, 8, 4);
  // Corners count from (0, 0) counter-clockwise, so index 2 is the one opposite the origin. The
  // cut takes a triangle of 0.5 off the area of 40.
  corner(&rect, 2, 1, 1, 1);  // a chamfer at (10, 4)
  std::int32_t items = 0;
  ASSERT_NE(run(2, rect, &items), nullptr);
  EXPECT_EQ(items, 10);
  EXPECT_TRUE(c.flags & CNT_CLOSED);
  EXPECT_NEAR(cnt_area(&c), 40 - 0.5, 1e-9);
  // The sides' pairs: tags 8, 2, 4, 6 with attributes 7 to 10.
  int pairs = 0;
  for (std::int32_t i = 0; i < c.point_count; ++i) {
    const std::uint32_t tag = c.points[i].tag;
    const int attribute = c.points[i].attribute;
    if ((tag == 8 && attribute == 7) || (tag == 2 && attribute == 8) || (tag == 4 && attribute == 9) ||
        (tag == 6 && attribute == 10))
      ++pairs;
  }
  // More than four is allowed, since several points may carry the same pair.
  EXPECT_GE(pairs, 4);
  double corners[8];
  ASSERT_EQ(shape_outline_rect_corners(rect.data(), SHAPE_OUTLINE_BYTES, corners), 1);
  // The corners come as x, y pairs, so entries 4 and 5 are corner 2. They give the full rectangle,
  // although the chamfer is still set.
  EXPECT_DOUBLE_EQ(corners[4], 10);
  EXPECT_DOUBLE_EQ(corners[5], 4);
  std::uint8_t record[64];
  ASSERT_EQ(shape_outline_rect_params(rect.data(), SHAPE_OUTLINE_BYTES, record), 1);
  double x2 = 0;
  std::memcpy(&x2, record + 32, 8);
  EXPECT_DOUBLE_EQ(x2, 10);

  // Side values: side 1 bowed by 1 (its ends 1 inward, its crown on x = 10)
  // or hollowed by 1, with the chamfer at (0, 0) still cut.
  const double segment = 6.25 * std::acos(0.6) - 3;  // chord 4, rise 1
  corner(&rect, 2, 0, 0);
  corner(&rect, 0, 1, 1, 1);
  for (const double v : {1.0, -1.0}) {
    SCOPED_TRACE(v);
    // Bulges are doubles in side order, so 8 bytes on is side 1, the right-hand one.
    put(&rect, SHAPE_OUTLINE_BULGES + 8, v);
    ASSERT_NE(run(2, rect, &items), nullptr);
    // Bowed, the straight part is only 9 wide: 36 + 2.80 - 0.5 = 38.30. Hollowed, the segment
    // comes off the full 40, which leaves 36.70.
    EXPECT_NEAR(cnt_area(&c), v > 0 ? 36 + segment - 0.5 : 40 - segment - 0.5, 0.4);  // arcs faceted
    // The largest x is 10 either way: the crown of the bowed side or the ends of the hollow one.
    // Only the end points checked next tell the two forms apart.
    EXPECT_NEAR(box_max().x, 10, 1e-6);
    const double end_x = v > 0 ? 9 : 10;
    bool ends = false;
    for (std::int32_t i = 0; i < c.point_count; ++i)
      ends = ends || (std::fabs(c.points[i].x - end_x) < 1e-9 && std::fabs(c.points[i].y - 4) < 1e-9);
    EXPECT_TRUE(ends);
  }
  // Set back to straight so that the fillet alone causes the next refusal.
  put(&rect, SHAPE_OUTLINE_BULGES + 8, 0);

  corner(&rect, 0, 4, 20);  // a fillet larger than the rectangle
  EXPECT_EQ(run(2, rect, &items), nullptr);
  corner(&rect, 0, 0, 0);
  put(&rect, 0, 0);
  EXPECT_EQ(run(2, rect, &items), nullptr);  // no width
  rect.push_back(0);
  EXPECT_EQ(run(2, rect, &items), nullptr);  // 289 bytes

  std::vector<std::uint8_t> quad(SHAPE_OUTLINE_BYTES, 0);
  const double pts[8] = {0, 0, 10, 0, 10, 4, 0, 4};
  for (int i = 0; i < 8; ++i) put(&quad, SHAPE_OUTLINE_POINTS + 8 * static_cast<std::size_t>(i), pts[i]);
  ASSERT_NE(run(3, quad, &items), nullptr);
  EXPECT_NEAR(cnt_area(&c), 40, 1e-9);
  // Unlike the rectangle record, the quad keeps its corners and lets the side pass beyond them. A
  // chord of 10 with rise 1 adds about 6.72, so the area is near 46.7.
  put(&quad, SHAPE_OUTLINE_BULGES, 1);  // the lower side bulges outwards, down to y = -1
  ASSERT_NE(run(3, quad, &items), nullptr);
  EXPECT_TRUE(geo_test::near_xy(box_min(), {0, -1, 0}, 1e-6));
  EXPECT_GT(cnt_area(&c), 45);
  ASSERT_EQ(shape_outline_quad_corners(quad.data(), SHAPE_OUTLINE_BYTES, corners), 1);
  EXPECT_DOUBLE_EQ(corners[7], 4);
}

TEST_F(ShapeRecords, StoredContourComesBackWithItsTags) {
  // A tube has two loops, so the table of loop starts has to come through as well as the points.
  const SECTION_SHAPE s{12, 4, 2, 0, 0, 5};
  CONTOUR tube{};
  ASSERT_NE(section_shape_contour(&s, &tube), nullptr);
  for (std::int32_t i = 0; i < tube.point_count; ++i) tube.points[i].tag = static_cast<std::uint32_t>(i + 3);
  // The header holds the 128-byte placement, 2 bytes of flags and two 4-byte counts, packed
  // without gaps. The points follow, then one 4-byte start for each loop.
  std::vector<std::uint8_t> b(STORED_CONTOUR_HEADER);
  std::memcpy(b.data(), tube.placement.m, 128);
  std::memcpy(b.data() + 128, &tube.flags, 2);
  std::memcpy(b.data() + 130, &tube.point_count, 4);
  std::memcpy(b.data() + 134, &tube.contour_count, 4);
  const auto* raw = reinterpret_cast<const std::uint8_t*>(tube.points);
  // The points are stored as their bytes in memory, so this needs a point to take exactly
  // STORED_CONTOUR_POINT bytes.
  b.insert(b.end(), raw, raw + STORED_CONTOUR_POINT * tube.point_count);
  const auto* starts = reinterpret_cast<const std::uint8_t*>(tube.starts);
  b.insert(b.end(), starts, starts + 4 * tube.contour_count);
  std::int32_t items = 0;
  ASSERT_NE(run(1, b, &items), nullptr);
  EXPECT_EQ(items, tube.point_count + 3);
  ASSERT_EQ(c.point_count, tube.point_count);
  EXPECT_EQ(c.contour_count, 2);
  // Equal area also shows that the hole still runs against the outer loop.
  EXPECT_NEAR(cnt_area(&c), cnt_area(&tube), 1e-12);
  const int got = c.points[1].attribute, want = tube.points[1].attribute;
  EXPECT_EQ(got, want);
  // Without a record the builder's current contour takes it, loops and all.
  CONTOUR* current = shape_copy_stored(static_cast<std::int32_t>(b.size()), b.data(), nullptr, nullptr);
  // This contour belongs to the builder, so the test reads it and does not free it.
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->contour_count, 2);
  EXPECT_NEAR(cnt_area(current), cnt_area(&tube), 1e-9);
  b.push_back(0);  // counts that do not fill the block exactly
  EXPECT_EQ(run(1, b, &items), nullptr);
  // Freed last, because the comparisons above still read its points and area.
  cnt_free_points(&tube);
}

}  // namespace section_shape_test
