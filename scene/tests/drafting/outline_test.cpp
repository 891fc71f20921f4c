// Outlines of objects gathered in a frame's plane, and closed contours
// prepared from PolyLine objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/drafting/outline.h"

namespace {

using model_test::identity;
using model_test::shifted;

class OutlineTest : public model_test::ModelTest {
 protected:
  // A PolyLine holding the closed polygon through the corners (in the order
  // given), placed by m; kept in the scene list (freed with it).
  static ENT_HEADER* polyline(std::initializer_list<D_POINT> corners, std::uint16_t flags, const MAT4& m) {
    CNT_BUILDER b;
    cntb_init(&b, 0, &m, 0);
    const std::vector<D_POINT> c(corners);
    for (std::size_t i = 0; i < c.size(); ++i) {
      CNT_PRIM l{};
      l.kind = CNTP_LINE;
      l.g.line = {c[i], c[(i + 1) % c.size()]};
      EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
    }
    EXPECT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    ent_data_as<CONTOUR>(e)->flags = static_cast<std::uint16_t>((ent_data_as<CONTOUR>(e)->flags & ~0x01) | flags);
    lst_append_in_slot(0, &scene_objects, e);
    return e;
  }
  static std::vector<D_POINT> vertices(const CONTOUR& c) {
    std::vector<D_POINT> out;
    for (std::int32_t i = 0; i < c.point_count; ++i) out.push_back({c.points[i].x, c.points[i].y, 0});
    return out;
  }
};

TEST_F(OutlineTest, TheOutlinesOfAGroupGoIntoTheFramesPlane) {
  ENT_HEADER* group = composite(OT_GROUP);
  lst_append_in_slot(0, &scene_objects, group);
  add(group, line({0, 0, 5}, {4, 0, 5}));
  ENT_HEADER* arc = add(group, obj_alloc(OT_ARC));
  ARC_DATA a{};
  a.radius = 2;
  a.normal = {0, 0, 1};
  a.centre = {4, 2, 5};
  a.start = {4, 0, 5};
  a.end = {4, 4, 5};
  a.start_angle = -M_PI / 2;
  a.sweep = M_PI;
  *ent_data_as<ARC_DATA>(arc) = a;
  add(group, line({4, 4, 5}, {0, 0, 5}));
  add(group, obj_alloc(OT_POINT));  // adds nothing

  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  const MAT4 frame = shifted(-1, -2, -5);
  ASSERT_EQ(obj_outline_collect(&b, group, &frame), 1);
  ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  CONTOUR c{};
  ASSERT_NE(cntb_take(&b, &c, 1), nullptr);
  std::vector<int> kinds;
  CNT_PRIM p{};
  std::int32_t cursor = 0;
  while (cursor >= 0 && cnt_next_element_args(&c, &p, 0, &cursor)) {
    kinds.push_back(p.kind);
    if (p.kind == CNTP_ARC) {
      EXPECT_NEAR(p.g.arc[0].x, 3, 1e-9);
      EXPECT_NEAR(p.g.arc[0].y, -2, 1e-9);
      EXPECT_NEAR(p.g.arc[1].x, 5, 1e-9);  // the arc's middle, east of its centre
      EXPECT_NEAR(p.g.arc[1].y, 0, 1e-9);
    }
  }
  cntprim_free(&p);
  EXPECT_EQ(kinds, (std::vector<int>{CNTP_LINE, CNTP_ARC, CNTP_LINE}));
  EXPECT_NEAR(c.points[0].x, -1, 1e-9);
  EXPECT_NEAR(c.points[0].y, -2, 1e-9);
  cnt_free_points(&c);
}

TEST_F(OutlineTest, AClosedPolyLineIsPreparedCounterClockwiseAndMirrored) {
  // Clockwise as drawn, not flat: taken only in mode 1.
  ENT_HEADER* poly = polyline({{0, 0, 0}, {0, 2, 0}, {3, 2, 0}, {3, 0, 0}}, 0, identity());
  CONTOUR c{};
  const CONTOUR_ITEM plain{poly, 0}, forced{poly, 1};
  EXPECT_EQ(contour_entity_prepare(&plain, &c, 0), 0);
  ASSERT_EQ(contour_entity_prepare(&forced, &c, 0), 1);
  EXPECT_TRUE(c.flags & 0x01);
  EXPECT_GT(cnt_area(&c), 0);
  double twice = 0;
  for (std::int32_t i = 0; i + 1 < c.point_count; ++i)
    twice += c.points[i].x * c.points[i + 1].y - c.points[i + 1].x * c.points[i].y;
  EXPECT_GT(twice, 0) << "counter-clockwise";
  cnt_free_points(&c);

  // A flat PolyLine with the mirror bit: y negated, the placement turned about X.
  ENT_HEADER* flat = polyline({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}}, 0x01, shifted(0, 0, 7));
  flat->flags2 |= 0x20;
  const CONTOUR_ITEM item{flat, 0};
  ASSERT_EQ(contour_entity_prepare(&item, &c, 0), 1);
  const std::vector<D_POINT> v = vertices(c);
  ASSERT_GE(v.size(), 3u);
  EXPECT_NEAR(v[2].y, -2, 1e-9);
  D_POINT placed{};
  const D_POINT corner = {3, -2, 0};
  mat4_xform_point(&c.placement, &corner, &placed);
  EXPECT_NEAR(placed.y, 2, 1e-9);  // back where the corner was
  EXPECT_NEAR(placed.z, 7, 1e-9);
  cnt_free_points(&c);

  ENT_HEADER* other = line({0, 0, 0}, {1, 0, 0});
  lst_append_in_slot(0, &scene_objects, other);
  const CONTOUR_ITEM not_contour{other, 1};
  EXPECT_EQ(contour_entity_prepare(&not_contour, &c, 0), 0);
}

}  // namespace
