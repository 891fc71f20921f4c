// The placement geometry helpers.
#include <gtest/gtest.h>

#include "furniture/room/placement/place_helpers.h"
#include "furniture/tests/placement_fixture.h"

namespace {

using place_test::PlacementTest;

// Corners run counter-clockwise from the lower left, in the plane z = 0. half is half the side, so
// 50 gives a square 100 wide.
void square(D_POINT out[4], double cx, double cy, double half) {
  out[0] = {cx - half, cy - half, 0};
  out[1] = {cx + half, cy - half, 0};
  out[2] = {cx + half, cy + half, 0};
  out[3] = {cx - half, cy + half, 0};
}

TEST(PlaceHelpers, PlanTestsPushOutAndPolygons) {
  D_POINT a[4], b[4];
  square(a, 0, 0, 50);
  // b covers x 10..110 and y -40..60, a covers -50..50 both ways. They overlap by 40 in x and 90
  // in y, and the push takes the shorter way out: 40 along x, read from the matrix's translation
  // entries 3 and 7.
  square(b, 60, 10, 50);
  MAT4 push;
  ASSERT_EQ(PushOutMatrix(a, b, &push), 1);
  EXPECT_NEAR(push[3], 40, 1e-9);
  EXPECT_NEAR(push[7], 0, 1e-9);
  square(b, 0, 300, 50);
  EXPECT_EQ(PushOutMatrix(a, b, &push), 0);

  D_POINT box_a[8], box_b[8];
  PLACE_DESC da{}, db{};
  const D_POINT lo{0, 0, 0}, hi{100, 100, 100}, lo2{100, 0, 0}, hi2{200, 100, 100};
  PlaceBoxCorners(&da, &lo, &hi);
  PlaceBoxCorners(&db, &lo2, &hi2);
  for (int i = 0; i < 8; ++i) {
    box_a[i] = da.corners[i];
    box_b[i] = db.corners[i];
  }
  EXPECT_EQ(PlanBoxesApart(box_a, box_b), 1);  // touching along a side
  // Starting at 90 instead of 100 makes the second box reach 10 into the first, which is enough to
  // end the separation.
  const D_POINT lo3{90, 0, 0};
  PlaceBoxCorners(&db, &lo3, &hi2);
  for (int i = 0; i < 8; ++i) box_b[i] = db.corners[i];
  EXPECT_EQ(PlanBoxesApart(box_a, box_b), 0);

  D_POINT sq[4];
  // The results are 1 inside, 2 outside and 0 on the edge. The edge has a width: 99.7 and 100.3
  // both lie 0.3 from the side at 100 and count as on it, while 101 is already outside.
  square(sq, 0, 0, 100);
  struct Case { D_POINT p; int want; } cases[] = {
      {{0, 0, 0}, 1}, {{99.7, 0, 0}, 0}, {{100.3, 0, 0}, 0}, {{300, 0, 0}, 2}, {{0, -101, 0}, 2}};
  for (const Case& c : cases) EXPECT_EQ(PointInPolygon(sq, 4, &c.p, nullptr), c.want) << c.p.x << "," << c.p.y;

  double mx = 0, mn = 0;
  EXPECT_EQ(QuadSpanAtY(0, &mx, &mn, sq), 1);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(mn, -100);
  EXPECT_EQ(QuadSpanAtY(500, &mx, &mn, sq), 0);
  // On a miss the maximum is left at the lowest double, the start value of the search, so a caller
  // has to look at the result before using the span.
  EXPECT_EQ(mx, -1.7976931348623157e308);
}

TEST(PlaceHelpers, AxisLockOnlyForAGuideAlongOneAxis) {
  // The reference point supplies the locked coordinate. A guide along y turns (1, 2, 3) into (1,
  // 6, 3), and one along x gives x = 5; the guide's sign and length do not matter. A guide with
  // two components, or none, returns 0 and leaves the point alone.
  place_run.reference_point = {5, 6, 7};
  struct Case { D_POINT guide; int want; D_POINT result; } cases[] = {
      {{0, 1, 0.5}, 0, {1, 2, 3}}, {{0, 1, 0}, 1, {1, 6, 3}}, {{-2, 0, 0}, 1, {5, 2, 3}}, {{0, 0, 0}, 0, {1, 2, 3}}};
  for (const Case& c : cases) {
    placement_guide_dir = c.guide;
    D_POINT p{1, 2, 3};
    EXPECT_EQ(AxisLockPoint(&p), c.want);
    EXPECT_EQ(p.x, c.result.x);
    EXPECT_EQ(p.y, c.result.y);
  }
  // Guide and run are globals shared with the other placement tests, so both are cleared.
  placement_guide_dir = {0, 0, 0};
  place_run = PLACEMENT_RUN{};
}

TEST(PlaceHelpers, AlignedSegmentsRunOppositeWithTheOffset) {
  const D_POINT a1{0, 0, 0}, a2{100, 0, 0}, b1{500, 500, 0}, b2{500, 600, 0};
  MAT4 m;
  // a is 100 long, so with a1 at y = 490 its other end a2 lands at 390.
  AlignSegments(&a1, &a2, &b1, &b2, 10, &m);
  D_POINT p, q;
  mat4_xform_point(&m, &a1, &p);
  mat4_xform_point(&m, &a2, &q);
  EXPECT_NEAR(q.x - p.x, 0, 1e-9);
  EXPECT_NEAR(q.y - p.y, -100, 1e-9);  // opposite to b1 -> b2
  EXPECT_NEAR(p.y, 490, 1e-9);         // a1 moved back by 10, away from a2, lands on b1
  const D_POINT three[3] = {{0, 0, 100}, {1, 0, 100}, {0, 1, 100}};
  const D_POINT point{3, 4, 0};
  D_POINT dropped;
  ASSERT_EQ(DropOntoPlane(three, &point, nullptr, &dropped), 1);
  EXPECT_NEAR(dropped.z, 100, 1e-9);
  // This plane stands upright (y = 0). A drop along z never meets it, so the call returns 0
  // instead of dividing by nothing.
  const D_POINT wall[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  EXPECT_EQ(DropOntoPlane(wall, &point, nullptr, &dropped), 0);
}

TEST_F(PlacementTest, StartHeightsByPlaceTypeAndFreeContacts) {
  // The height follows from the place type: 820 for type 2, 2300 for 7, 1700 for 1 with the
  // hanging line on, and the floor for 0.
  struct Case { int place_type; int hanging_line; double z; } cases[] = {{2, 0, 820}, {7, 0, 2300}, {1, 1, 1700}, {0, 0, 0}};
  RoomParamsInit(&furn_defaults->room, 1);  // bare: no hanging levels
  for (const Case& c : cases) {
    ENT_HEADER* g = in_scene(cabinet({100, 200, 30}, {600, 500, 700}, 0, c.place_type));
    place_run.moved = g;
    place_run.hanging_line = c.hanging_line;
    MAT4 m;
    ASSERT_EQ(DefaultPlacementHeight(&m), 1);
    // The cabinet's base corner starts off the origin, so the matrix has to take its own position
    // out first: for place type 2 it lifts z by 820 - 30 = 790.
    const D_POINT base{100, 200, 30};
    D_POINT at;
    mat4_xform_point(&m, &base, &at);
    EXPECT_NEAR(at.x, 0, 1e-9);
    EXPECT_NEAR(at.z, c.z, 1e-9) << c.place_type;
  }
  // The run still describes the last cabinet of the loop; it is let go before the contact part
  // opens the table on new objects.
  PlaceDescFree(&place_run.moved_desc);
  place_run.moved = nullptr;

  ENT_HEADER* a = in_scene(cabinet({0, 0, 0}, {100, 100, 100}, 0, 0, 1));
  number(add(a, line({0, 0, 0}, {100, 0, 0})), FA_Contact, 1);
  number(add(a, line({100, 0, 0}, {100, 100, 0})), FA_Contact, 2);
  ENT_HEADER* b = in_scene(cabinet({200, 0, 0}, {100, 100, 100}, 0, 0, 2));
  number(add(b, line({5, 5, 0}, {0, 100, 0})), FA_Contact, 4);  // meets a's first item
  (void)b;
  ASSERT_EQ(PlacementStateOpen(), 1);
  std::vector<FREE_CONTACT> free;
  EXPECT_EQ(CollectFreeContacts(3, -1, &free), 0);
  EXPECT_TRUE(free.empty());
  // The item of kind 1 on a is met by b's item and so is not free. That leaves the one of kind 2.
  EXPECT_EQ(CollectFreeContacts(0, 2, &free), 1);
  ASSERT_EQ(free.size(), 1u);
  EXPECT_EQ(free[0].kind, 2);
  EXPECT_EQ(free[0].owner, a);
  // The coincidence is also recorded on the table's own description, where contacts keep the order
  // in which the items were added.
  for (const PLACE_DESC& d : place_table->objects) {
    if (d.owner == a) {
      EXPECT_EQ(d.contacts[0].coincident, 1);
    }
  }
}

}  // namespace
