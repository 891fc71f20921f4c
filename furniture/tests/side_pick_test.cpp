// Cabinet sides and edges under the cursor in a plan view, the nearest side of
// a rectangle, the end of a run by points and the side question on an empty
// scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/side_pick.h"
#include "furniture/room/placement/place_record.h"
#include "input/click/click_latch.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

class SidePickTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    side_pick_state = SIDE_PICK_STATE{};
  }
  void TearDown() override {
    side_pick_state = SIDE_PICK_STATE{};
    views_free();
    MacroSceneTest::TearDown();
  }
  // A cabinet's placement box: x 0..w, y 0..d, z 0..800.
  static PLACE_DESC box(double w, double d) {
    PLACE_DESC desc{};
    const D_POINT low{0, 0, 0}, high{w, d, 800};
    PlaceBoxCorners(&desc, &low, &high);
    return desc;
  }
  // Where p lies in the view plane for the world point.
  static D_POINT view_of(const D_POINT& world) {
    D_POINT v;
    view_world_to_view(&world, &v);
    return v;
  }
};

TEST_F(SidePickTest, TheNearestSideWithinReach) {
  struct Case {
    double w, d;
    D_POINT cursor;
    int upper;
    int edge;  // -1 none
    double a_x, a_y;
  } cases[] = {
      {1200, 1200, {600, 600, 0}, 0, -1, 0, 0},   // 600 from every side
      {1200, 1200, {600, 100, 0}, 0, 0, 0, 0},    // the front side
      {1200, 1200, {1150, 600, 0}, 1, 1, 1200, 0},  // the right side, on the top face
      {1000, 600, {500, 300, 0}, 0, 0, 0, 0},     // front and back tie: the earlier is kept
      {1000, 600, {1400, 300, 0}, 0, 1, 1000, 0},  // beyond the box but over the right side's span
      {1000, 600, {1400, 700, 0}, 0, -1, 0, 0},    // beyond every side's span
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cursor.x) + "," + std::to_string(c.cursor.y));
    const PLACE_DESC desc = box(c.w, c.d);
    D_POINT a{}, b{};
    ASSERT_EQ(SideEdgeNearest(desc.corners, view_of(c.cursor), c.upper, &a, &b), c.edge);
    if (c.edge < 0) continue;
    EXPECT_DOUBLE_EQ(a.x, c.a_x);
    EXPECT_DOUBLE_EQ(a.y, c.a_y);
    EXPECT_DOUBLE_EQ(a.z, c.upper ? 800 : 0);
    EXPECT_DOUBLE_EQ(b.z, a.z);
  }
}

TEST_F(SidePickTest, TheDeeperEdgeWins) {
  // Two edges one above the other across the cursor, one of them tilted.
  const ELEM_EDGE low{{0, 0, 100}, {1000, 0, 100}}, high{{0, 0, 700}, {1000, 0, 700}};
  const ELEM_EDGE tilted{{0, 0, 0}, {1000, 0, 1000}}, dot{{5, 0, 900}, {5, 0, 900}};
  const D_POINT at = view_of({500, 0, 0});
  EXPECT_EQ(EdgeDeeperAtCursor(high, low, at), view_of({0, 0, 700}).z > view_of({0, 0, 100}).z ? 1 : 0);
  EXPECT_EQ(EdgeDeeperAtCursor(low, high, at), 1 - EdgeDeeperAtCursor(high, low, at));
  // The tilted edge is 500 deep at its middle: between the two.
  EXPECT_EQ(EdgeDeeperAtCursor(tilted, low, at), EdgeDeeperAtCursor(high, low, at));
  EXPECT_EQ(EdgeDeeperAtCursor(tilted, high, at), EdgeDeeperAtCursor(low, high, at));
  // A point-like edge never takes the place, nor loses it.
  EXPECT_EQ(EdgeDeeperAtCursor(dot, low, at), 0);
  EXPECT_EQ(EdgeDeeperAtCursor(high, dot, at), 0);
}

TEST_F(SidePickTest, NearestBoxSideKeepsTheEarlierOnATie) {
  const D_POINT p{0, 0, 900}, q{1000, 600, 100};
  struct Case {
    D_POINT t;
    int upper;
    D_POINT a, b;
    int flag;
  } cases[] = {
      {{500, -700, 0}, 0, {0, 0, 100}, {0, 600, 100}, 0},    // x middle, far from the y sides: x = P.x
      {{500, 5000, 0}, 1, {0, 0, 900}, {0, 600, 900}, 0},    // ... even far beyond y
      {{990, 300, 0}, 0, {1000, 0, 100}, {1000, 600, 100}, 0},
      {{500, 20, 0}, 0, {0, 0, 100}, {1000, 0, 100}, 1},
      {{480, 590, 0}, 1, {0, 600, 900}, {1000, 600, 900}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t.x) + "," + std::to_string(c.t.y));
    side_pick_state.upper = c.upper;
    D_POINT a{}, b{};
    int flag = -1;
    NearestBoxSide(p, q, c.t, &a, &b, &flag);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(std::vector<double>({a.x, a.y, a.z, b.x, b.y, b.z}),
              std::vector<double>({c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z}));
  }
}

TEST_F(SidePickTest, ARunByPointsIsLevelOrVerticalAndLimited) {
  const D_POINT s{100, 200, 50};
  struct Case {
    D_POINT cursor;
    double limit;
    int vertical;
    D_POINT end;
  } cases[] = {
      {{1100, 200, 50.4}, 3000, 0, {1100, 200, 50}},  // 0.4 higher, 1000 along: level at the start's height
      {{110, 205, 900}, 3000, 1, {100, 200, 900}},     // higher than aside: vertical
      {{4100, 200, 50}, 3000, 0, {3100, 200, 50}},     // 4000 away stops at the limit
  };
  for (const Case& c : cases) {
    int vertical = -1;
    const D_POINT e = RunEndForCursor(s, c.cursor, c.limit, &vertical);
    EXPECT_EQ(vertical, c.vertical);
    EXPECT_NEAR(e.x, c.end.x, 1e-9);
    EXPECT_NEAR(e.y, c.end.y, 1e-9);
    EXPECT_NEAR(e.z, c.end.z, 1e-9);
  }
}

TEST_F(SidePickTest, AnEmptySceneSaysSo) {
  shown();
  for (int edge_ask : {0, 1}) {
    macro_test::Feed feed(std::initializer_list<std::string>{});
    inp_click_set(10, 10, 0);  // a click in the view answers the question
    ENT_HEADER* object = nullptr;
    ELEM_EDGE edge{};
    const int r = edge_ask ? PickEdgeAsk(0, "Сторона:", nullptr, nullptr, nullptr, &object, &edge, nullptr)
                           : PickCabinetSideAsk(0, "Сторона:", nullptr, nullptr, nullptr, &object, &edge);
    EXPECT_EQ(r, edge_ask ? 2 : 0);
    EXPECT_EQ(object, nullptr);
    const std::vector<std::string> told = shown();
    EXPECT_NE(std::find(told.begin(), told.end(), std::string(txt_load(13112))), told.end());
  }
}

TEST_F(SidePickTest, ValueQuestionsTakeTypedValuesAndTheirStarts) {
  struct Case {
    std::vector<std::string> lines;
    int (*ask)(D_POINT*);
    int result;
    D_POINT value;
  } cases[] = {
      {{"5", "6", "7"}, &AskPoint3, 3, {5, 6, 7}},
      {{"5", "", "2*4"}, &AskPoint3, 3, {5, 1, 8}},  // an empty answer keeps the start
      {{"5", "<esc>"}, &AskPoint3, 0, {1, 1, 1}},    // a break changes nothing
      {{"-3", "4"}, &AskPoint2, 3, {-3, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front() + " " + std::to_string(c.lines.size()));
    macro_test::Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.lines;
    D_POINT p{1, 1, 1};
    EXPECT_EQ(c.ask(&p), c.result);
    EXPECT_EQ(std::vector<double>({p.x, p.y, p.z}), std::vector<double>({c.value.x, c.value.y, c.value.z}));
  }
  // The offset question starts at minus the template's third size.
  const double kept = CurElemDesc.panel.sizes[2];
  CurElemDesc.panel.sizes[2] = 16;
  macro_test::Feed feed({""});
  double v = 99;
  EXPECT_EQ(AskValue12Neg(&v), 3);
  EXPECT_EQ(v, -16);
  CurElemDesc.panel.sizes[2] = kept;
}

}  // namespace
