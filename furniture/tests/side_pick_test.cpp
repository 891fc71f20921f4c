// Cabinet sides and edges under the cursor in a plan view (also through the
// view's pick over a cabinet drawn in its display list), the nearest side of a
// rectangle, the end of a run by points, the side question on an empty scene
// and the value questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/side_pick.h"
#include "furniture/room/placement/place_record.h"
#include "furniture/tests/placement_fixture.h"
#include "render/displist/dl_format.h"
#include "render/views/view_rec.h"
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

namespace side_pick_scene {

// A cabinet drawn in a plan view's display list, picked at screen points.
class SidePickSceneTest : public place_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    view_set_current(0);
    ASSERT_EQ(view_init_plan(&views_state.view_current->proj, 0, 0, 100, 100), 1);
    side_pick_state = SIDE_PICK_STATE{};
  }
  void TearDown() override {
    side_pick_state = SIDE_PICK_STATE{};
    views_free();
    PlacementTest::TearDown();
  }
  // The object's record with one line of it through the point, in view coordinates.
  static void draw(ENT_HEADER* object, const D_POINT& through) {
    BSTREAM* list = &views_state.view_current->display_list;
    bstream_free(list);
    std::uint8_t record[16];
    dl_encode_object({object, object->type, 7, 0, 0}, record);
    ASSERT_TRUE(dl_put_record(list, DL_OBJECT, record));
    D_POINT a{0, through.y, 0}, b{1200, through.y, 0};
    view_world_to_view(&a, &a);
    view_world_to_view(&b, &b);
    const float segment[4] = {float(a.x), float(a.y), float(b.x), float(b.y)};
    dl_encode_segment(segment, record);
    ASSERT_TRUE(dl_put_record(list, DL_SEGMENT, record));
    ASSERT_TRUE(dl_put_record(list, DL_END, nullptr));
  }
};

TEST_F(SidePickSceneTest, ACabinetsSideUnderTheCursor) {
  ENT_HEADER* cabinet_1200 = in_scene(cabinet({0, 0, 0}, {1200, 1200, 800}, 0));
  struct Case {
    D_POINT cursor;
    int upper;
    int result;
    D_POINT a, b;
  } cases[] = {
      {{600, 600, 0}, 0, 4, {}, {}},  // 600 from every side
      {{600, 100, 0}, 0, 3, {0, 0, 0}, {1200, 0, 0}},
      {{600, 100, 0}, 1, 3, {0, 0, 800}, {1200, 0, 800}},  // "upper": the top face
      {{1150, 600, 0}, 1, 3, {1200, 0, 800}, {1200, 1200, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cursor.x) + "," + std::to_string(c.cursor.y) + " upper " + std::to_string(c.upper));
    draw(cabinet_1200, c.cursor);
    side_pick_state.upper = c.upper;
    std::int16_t sx = 0, sy = 0;
    view_project_point(&c.cursor, &sx, &sy);
    ENT_HEADER* object = nullptr;
    D_POINT a{}, b{};
    ASSERT_EQ(PickCabinetSide(sx, sy, &object, &a, &b), c.result);
    if (c.result != 3) continue;
    EXPECT_EQ(object, cabinet_1200);
    EXPECT_EQ(std::vector<double>({a.x, a.y, a.z, b.x, b.y, b.z}),
              std::vector<double>({c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z}));
  }
  // Nothing drawn under the cursor: nothing suitable.
  bstream_free(&views_state.view_current->display_list);
  ASSERT_TRUE(dl_put_record(&views_state.view_current->display_list, DL_END, nullptr));
  EXPECT_EQ(PickCabinetSide(10, 10, nullptr, nullptr, nullptr), 4);
}

}  // namespace side_pick_scene
