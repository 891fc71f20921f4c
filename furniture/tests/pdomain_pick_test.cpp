// The figure editor's picks under a pick square: nodes of open and closed
// figures, arc middles, segments and their neighbours, and points carried
// onto the figure plane.
#include <gtest/gtest.h>

#include <numbers>

#include "core/text/resfield.h"
#include "furniture/panels/pdomain.h"
#include "geom/tests/model/model_fixture.h"
#include "input/point_state.h"

namespace {

class PDomainPickTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    square.to_view = model_test::identity();
    square.half = 0.5;
  }
  // A square of lines, its top an arc bulging up (closed or open).
  static void figure(PDomain& d, bool closed, int count = 4) {
    ARC_DATA top{};
    top.radius = 5;
    top.normal = {0, 0, 1};
    top.centre = {5, 10, 0};
    top.start = {10, 10, 0};
    top.end = {0, 10, 0};
    top.sweep = std::numbers::pi;
    _PDOMAIN_CONTOUR c;
    c.segments.push_back(_PDOMAIN_ITEM::Line({0, 0, 0}, {10, 0, 0}));
    c.segments.push_back(_PDOMAIN_ITEM::Line({10, 0, 0}, {10, 10, 0}));
    c.segments.push_back(_PDOMAIN_ITEM::Arc(top));
    c.segments.push_back(_PDOMAIN_ITEM::Line({0, 10, 0}, {0, 0, 0}));
    c.segments.resize(static_cast<std::size_t>(count));
    d.contours.push_back(std::move(c));
    d.flags = closed ? PDOMAIN_CLOSED : 0;
    d.plane_normal = {0, 0, 1};
  }
  PDOMAIN_APERTURE square{};
};

TEST_F(PDomainPickTest, NodesOfOpenAndClosedFigures) {
  struct Case {
    bool closed;
    int count, mode;
    D_POINT at;
    int hit, previous, next, arc;  // indexes, -1 none
  };
  const Case cases[] = {
      {false, 4, 0, {0.2, 0.1, 0}, 1, -1, 0, -1},   // the first node of an open figure
      {false, 3, 0, {0, 10.3, 0}, 1, 2, -1, -1},    // its last node through the last end
      {true, 4, 0, {0.2, 0.1, 0}, 1, 3, 0, -1},     // closed: the last segment comes before the first
      {true, 1, 0, {0.2, 0.1, 0}, 1, -1, 0, -1},    // one segment: nothing across the closing node
      {true, 4, 0, {10, 0, 0}, 1, 0, 1, -1},        // an inner node
      {true, 4, 0, {5, 15.2, 0}, 1, -1, -1, 2},     // an arc's middle in pick mode 0
      {true, 4, 1, {5, 15.2, 0}, 0, -1, -1, -1},    // no node in pick mode 1
      {true, 4, 0, {5, 5, 0}, 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    PDomain d(nullptr);
    figure(d, c.closed, c.count);
    _PDOMAIN_ITEM *previous = nullptr, *next = nullptr, *arc = nullptr;
    int contour = -1;
    const int hit = d.PickNodeAt(square, c.at, c.mode, &previous, &next, &contour, &arc);
    const std::string label = std::to_string(c.at.x) + "," + std::to_string(c.at.y) + " mode " +
                              std::to_string(c.mode) + " count " + std::to_string(c.count);
    ASSERT_EQ(hit, c.hit) << label;
    if (!hit) continue;
    EXPECT_EQ(contour, 0) << label;
    EXPECT_EQ(previous ? previous->position : -1, c.previous) << label;
    EXPECT_EQ(next ? next->position : -1, c.next) << label;
    EXPECT_EQ(arc ? arc->position : -1, c.arc) << label;
  }
}

TEST_F(PDomainPickTest, SegmentsAndTheirNeighbours) {
  struct Case {
    bool closed;
    D_POINT at;
    int segment, previous, next;
  };
  const Case cases[] = {
      {true, {5, 0.3, 0}, 0, 3, 1},
      {false, {5, 0.3, 0}, 0, -1, 1},
      {false, {0.3, 5, 0}, 3, 2, -1},
      {true, {5, 15, 0}, 2, 1, 3},  // on the arc's curve, not its chord
      {true, {5, 10, 0}, -1, -1, -1},
  };
  for (const Case& c : cases) {
    PDomain d(nullptr);
    figure(d, c.closed);
    _PDOMAIN_ITEM *previous = nullptr, *segment = nullptr, *next = nullptr;
    int contour = -1;
    const int hit = d.PickSegmentAt(square, c.at, &previous, &segment, &next, &contour);
    ASSERT_EQ(hit, c.segment >= 0 ? 1 : 0) << c.at.x << "," << c.at.y;
    if (!hit) continue;
    EXPECT_EQ(segment->position, c.segment);
    EXPECT_EQ(previous ? previous->position : -1, c.previous) << c.at.x << "," << c.at.y;
    EXPECT_EQ(next ? next->position : -1, c.next) << c.at.x << "," << c.at.y;
  }
}

TEST_F(PDomainPickTest, AProjectionDirectionInThePlaneCannotCarryAPoint) {
  PDomain d(nullptr);
  d.plane_normal = {0, 0, 1};
  const D_POINT saved = inp_point_state.last_point;
  inp_point_state.last_point = {3, 4, 5};
  EXPECT_EQ(d.ProjectToPlane(), 3);
  EXPECT_EQ(inp_point_state.last_point.z, 0);
  d.use_projection = 1;
  d.projection_direction = {1, 0, 0};
  inp_point_state.last_point = {3, 4, 5};
  EXPECT_EQ(d.ProjectToPlane(), 1);
  EXPECT_EQ(inp_point_state.last_point.z, 5);
  bool said = false;
  for (const auto& b : boxes_.shown()) said |= b.text.find(txt_res_field(12625, 0)) != std::string::npos;
  for (const std::string& l : lines()) said |= l.find(txt_res_field(12625, 0)) != std::string::npos;
  EXPECT_TRUE(said);
  inp_point_state.last_point = saved;
}

}  // namespace
