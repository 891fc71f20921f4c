// Contour and slot rows: the segments' parameters of a loop, and slots placed
// from a cut and from the "CNPropil" text.
#include "furniture/model/modeldb_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/spline.h"
#include "geom/kernel/vec.h"
#include "geom/surface/outline_steps.h"

namespace {

// The rows of the contour's first loop as the path, the contour freed.
bool paths_loop_rows(CONTOUR* c, std::int32_t pathId, PATH_ROW* row, std::vector<PARAM_ROW>* params,
                     const PATH_WORKS* works = nullptr) {
  row->params = params;
  const bool ok = PathRowFromLoop(row, c, 0, pathId, 0, works);
  cnt_free_points(c);
  return ok;
}

// Each parameter as "segment:kind name=value".
std::vector<std::string> listed(const std::vector<PARAM_ROW>& params) {
  std::vector<std::string> out;
  for (const PARAM_ROW& p : params) {
    char v[48];
    std::snprintf(v, sizeof v, "%g", p.NumValue);
    out.push_back(std::to_string(p.Hold3) + ":" + std::to_string(p.Hold2) + " " + p.ParamName + "=" + v);
  }
  return out;
}

TEST(ModelDbPaths, RectangleGivesFourLinesOfFourRows) {
  OutlineSteps o(geo_tolerance, 0, 0);
  o.move(0, 0);
  o.line(600, 0);
  o.line(600, 400);
  o.line(0, 400);
  o.line(0, 0);
  CONTOUR c{};
  ASSERT_NE(o.take(&c), nullptr);
  std::vector<PARAM_ROW> params;
  PATH_ROW row;
  ASSERT_TRUE(paths_loop_rows(&c, 1, &row, &params));
  ASSERT_EQ(params.size(), 16u);
  const std::vector<std::string> p = listed(params);
  EXPECT_EQ(p[0], "1:1 X1=0");
  EXPECT_EQ(p[2], "1:1 X2=600");
  EXPECT_EQ(p[15], "4:1 Y2=0");
  for (const PARAM_ROW& r : params) {
    EXPECT_EQ(r.HoldTable, "TPaths");
    EXPECT_EQ(r.Hold1, 1);
  }
  EXPECT_EQ(row.Length, 2000);
  EXPECT_EQ(row.Square, 240000);
}

TEST(ModelDbPaths, CircleOfTwoArcsIsWrittenOnce) {
  OutlineSteps o(geo_tolerance, 0, 0);
  o.move(100, 0);
  o.arc(0, 100, -100, 0);
  o.arc(0, -100, 100, 0);
  CONTOUR c{};
  ASSERT_NE(o.take(&c), nullptr);
  std::vector<PARAM_ROW> params;
  PATH_ROW row;
  ASSERT_TRUE(paths_loop_rows(&c, 2, &row, &params));
  EXPECT_EQ(listed(params), (std::vector<std::string>{"1:3 XC=0", "1:3 YC=0", "1:3 R=100"}));
  EXPECT_NEAR(row.Length, 2 * std::acos(-1.0) * 100, 1e-6);
}

TEST(ModelDbPaths, ArcGivesItsPointHalfwayAlong) {
  OutlineSteps o(geo_tolerance, 0, 0);
  o.move(0, 0);
  o.line(100, 0);
  o.arc(100 + 50 * std::sin(0.3), 50 - 50 * std::cos(0.3), 150, 50);  // a quarter, not through its middle
  o.line(0, 50);
  o.line(0, 0);
  CONTOUR c{};
  ASSERT_NE(o.take(&c), nullptr);
  std::vector<PARAM_ROW> params;
  PATH_ROW row;
  ASSERT_TRUE(paths_loop_rows(&c, 1, &row, &params));
  const std::vector<std::string> p = listed(params);
  ASSERT_EQ(p.size(), 4u + 6 + 4 + 4);
  EXPECT_EQ(p[4], "2:2 X1=100");
  EXPECT_EQ(p[8], "2:2 XM=135.355");
  EXPECT_EQ(p[9], "2:2 YM=14.645");
}

// A slot of length 0 takes the diagonal and SlotType 1; the text's slot on face A
// along X starts at (q, w + p) set off half its width.
TEST(ModelDbPaths, PropilTextPlacesItsSlots) {
  std::vector<PARAM_ROW> params;
  std::vector<SLOT_ROW> slots;
  ASSERT_TRUE(SlotsFromPropilText("1,1,0,10,4,8,50,0", 16, 500, &params, &slots));
  ASSERT_EQ(slots.size(), 1u);
  const SLOT_ROW& s = slots[0];
  EXPECT_EQ(s.SlotPos, 1);
  EXPECT_EQ(s.Plane, 1);
  EXPECT_EQ(s.Width, 4);
  EXPECT_EQ(s.Depth, 8);
  EXPECT_EQ(s.BegX, 50);
  EXPECT_EQ(s.BegY, 16);  // the origin (50, 14) set off half the width to the side normal x direction
  EXPECT_EQ(s.EndX, 550);
  EXPECT_EQ(listed(params), std::vector<std::string>{"0:0 SlotType=1"});

  struct Case {
    const char* text;
    bool ok;
    std::size_t slots;
  } const cases[] = {{"1", false, 0}, {"0,1", true, 0}, {"2,1,0,10,4,8,50,0", false, 0},
                     {"2,1,1,5,4,8,50,100,0,0,0,3,3,0,20", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<PARAM_ROW> p;
    std::vector<SLOT_ROW> out;
    EXPECT_EQ(SlotsFromPropilText(c.text, 16, 500, &p, &out), c.ok);
    EXPECT_EQ(out.size(), c.slots);
  }
}

}  // namespace

namespace {

// A closed loop of a spline run of the points and a line back to its start.
bool spline_loop(std::initializer_list<D_POINT> points, CONTOUR* out) {
  OutlineSteps o(geo_tolerance, 0, 0);
  CNT_PRIM p{};
  p.kind = CNTP_SPLINE;
  p.g.spline.degree = static_cast<std::int32_t>(points.size()) - 1;
  barr_init(&p.g.spline.pieces, sizeof(BEZIER_PIECE));
  BEZIER_PIECE piece{};
  piece.degree = static_cast<std::int16_t>(points.size() - 1);
  int i = 0;
  for (const D_POINT& q : points) piece.points[i++] = HPOINT{q.x, q.y, 0, 1};
  barr_append(&p.g.spline.pieces, &piece);
  o.move(points.begin()->x, points.begin()->y);
  o.add(&p, *(points.end() - 1));
  cntprim_free(&p);
  o.line(points.begin()->x, points.begin()->y);
  return o.take(out) != nullptr;
}

}  // namespace

// A spline of five control points: "NumKnots" 5 and the points in order,
// then the closing line.
TEST(ModelDbPaths, SplineGivesItsKnots) {
  CONTOUR c{};
  ASSERT_TRUE(spline_loop({{0, 0, 0}, {100, 80, 0}, {200, 0, 0}, {300, 80, 0}, {400, 0, 0}}, &c));
  std::vector<PARAM_ROW> params;
  PATH_ROW row;
  ASSERT_TRUE(paths_loop_rows(&c, 1, &row, &params));
  const std::vector<std::string> p = listed(params);
  ASSERT_EQ(p.size(), 1u + 10 + 4);
  EXPECT_EQ(p[0], "1:4 NumKnots=5");
  EXPECT_EQ(p[1], "1:4 X=0");
  EXPECT_EQ(p[4], "1:4 Y=80");
  EXPECT_EQ(p[9], "1:4 X=400");
  EXPECT_EQ(p[10], "1:4 Y=0");
  EXPECT_EQ(p[11], "2:1 X1=400");
}

// Works bound to a piece come first under kind 0, looked up by the piece's
// edge code; pieces without works have none.
TEST(ModelDbPaths, BoundWorksComeBeforeTheirSegment) {
  OutlineSteps o(geo_tolerance, 0, 0);
  o.move(0, 0);
  for (const D_POINT& q : {D_POINT{600, 0, 0}, D_POINT{600, 400, 0}, D_POINT{0, 400, 0}, D_POINT{0, 0, 0}}) {
    ++o.link;  // edge codes 1..4
    o.line(q.x, q.y);
  }
  CONTOUR c{};
  ASSERT_NE(o.take(&c), nullptr);
  const PATH_WORKS works{[](const void*, std::int32_t code, std::vector<std::int32_t>* out) {
                           if (code == 2) out->insert(out->end(), {7, 9});
                         },
                         nullptr};
  std::vector<PARAM_ROW> params;
  PATH_ROW row;
  ASSERT_TRUE(paths_loop_rows(&c, 1, &row, &params, &works));
  const std::vector<std::string> p = listed(params);
  ASSERT_EQ(p.size(), 18u);
  EXPECT_EQ(p[3], "1:1 Y2=0");
  EXPECT_EQ(p[4], "2:0 WorkID=7");
  EXPECT_EQ(p[5], "2:0 WorkID=9");
  EXPECT_EQ(p[6], "2:1 X1=600");
}
