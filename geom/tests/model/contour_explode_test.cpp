/*
 * Explodes polylines into separate objects and checks what each one inherits. A region gives one
 * polyline per contour, while a single contour gives one line or arc per piece, with colour,
 * placement and tag carried over. Sources are built through the contour builder, and the tag
 * attribute is looked up through model_seams, which the tests point at the two small functions
 * below. The results collect in the fixture's list, but the source stays with the test, which
 * destroys it itself. On failure the list must stay empty and the live object count must return to
 * what it was.
 */
#include "geom/model/contour_explode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geom/curves/contour.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using contour_test::rect;
using model_test::ModelTest;

constexpr std::int32_t kTagDefinition = 77;

// The tag attribute is definition 77; a value's id is its number + 1000.
int def_by_name(const char* name, std::int32_t* definition) {
  // Any other name is answered with 0, so the tag is found only when it is asked for by exactly
  // this name.
  if (std::strcmp(name, "$PolyAttr") != 0) return 0;
  *definition = kTagDefinition;
  return 1;
}
// The offset keeps the number and the id apart: tag 11 becomes 1011, so a check on 1011 shows that
// the looked-up id was stored and not the tag itself.
int find_value_offset(std::int32_t, const char* text, std::int32_t* value) {
  *value = 1000 + std::atoi(text);
  return 1;
}

class ExplodeTest : public ModelTest {
 protected:
  void TearDown() override {
    obj_destroy_list(&out_);
    ModelTest::TearDown();
  }
  // The contour is still empty; callers fill it. The colour is set so that the tests can see it
  // arrive on the results.
  static ENT_HEADER* polyline() {
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    e->colour = 5;
    return e;
  }
  // A line (0,0)-(1,0) with tag 11, then an arc through (2,1) to (3,0) with tag 22, placed by m.
  static ENT_HEADER* line_and_arc(const MAT4& m) {
    ENT_HEADER* e = polyline();
    CNT_BUILDER b;
    cntb_init(&b, 0, &m, 0);
    const CNT_PRIM l = contour_test::line({0, 0, 0}, {1, 0, 0}, 11);
    // A half circle about (2, 0, 0) with radius 1. It starts where the line ends, so the two
    // pieces join into one contour.
    CNT_PRIM a = contour_test::arc({1, 0, 0}, {2, 1, 0}, {3, 0, 0});
    a.link = 22;
    EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
    EXPECT_EQ(cntb_add_primitive(&b, &a, 1e-7, 0), 1);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    return e;
  }
  // Copies only the pointers, in list order; out_ still owns the objects, so the vector is stale
  // once the list is destroyed.
  std::vector<ENT_HEADER*> made() const {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = out_.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }

  ENT_LIST out_{};
};

TEST_F(ExplodeTest, ARegionBecomesOnePolyLinePerContour) {
  ENT_HEADER* p = polyline();
  contour_test::region_of({rect(0, 0, 10, 10), rect(4, 4, 6, 6, false)}, ent_data_as<CONTOUR>(p));
  // Assigned, not or-ed, so the whole flag word of each result can be compared below.
  p->flags2 = ENT2_MARKER;
  ASSERT_EQ(cnt_explode_polyline(p, &out_), 1);
  const auto v = made();
  ASSERT_EQ(v.size(), 2u);
  const CONTOUR* source = ent_data_as<CONTOUR>(p);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto* c = ent_data_as<CONTOUR>(v[i]);
    EXPECT_EQ(v[i]->type, OT_POLYLINE);
    EXPECT_EQ(v[i]->colour, 5);
    // Marked changed in the flag word, not drawn as edges only.
    EXPECT_EQ(v[i]->flags2, ENT2_MARKER | 0x1018 | ENT2_CHANGED);
    EXPECT_FALSE(v[i]->flags & ENT_EDGES_ONLY);
    EXPECT_EQ(c->contour_count, 1);
    EXPECT_FALSE(c->flags & CNT_REGION);
    // Four corners and the return to the first one.
    EXPECT_EQ(c->point_count, 5);
    // Each result has its own point storage and does not share the source's.
    EXPECT_NE(c->points, source->points);
    // Result i must begin at the first point of the source's contour i, which checks the order as
    // well. The comparison is exact because this polyline's points are copied, not recalculated.
    const double x = c->points[0].x, expected = source->points[cnt_index_at(source, static_cast<std::int32_t>(i))].x;
    EXPECT_EQ(x, expected);
  }
  obj_destroy(p, nullptr);
}

TEST_F(ExplodeTest, PiecesBecomeElementaryObjectsMovedByThePlacement) {
  model_seams.attr_def_by_name = &def_by_name;
  model_seams.attr_find_value = &find_value_offset;
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    // Emptied at the start of each pass, so the count of two holds for the second pass too; the
    // last results are left to TearDown.
    obj_destroy_list(&out_);
    ENT_HEADER* p = line_and_arc(model_test::shifted(5, 6, 7));
    if (reversed) p->flags2 |= ENT2_REVERSED;
    ASSERT_EQ(cnt_explode_polyline(p, &out_), 1);
    const auto v = made();
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(v[0]->type, OT_LINE);
    const auto* l = ent_data_as<LINE_DATA>(v[0]);
    EXPECT_TRUE(geo_test::near(l->start, {5, 6, 7}));
    EXPECT_TRUE(geo_test::near(l->end, {6, 6, 7}));
    ASSERT_EQ(v[1]->type, OT_ARC);
    const auto* a = ent_data_as<ARC_DATA>(v[1]);
    // The centre (2, 0, 0) moved by (5, 6, 7).
    EXPECT_TRUE(geo_test::near(a->centre, {7, 6, 7}));
    EXPECT_NEAR(a->radius, 1, 1e-12);
    EXPECT_NEAR(std::fabs(a->sweep), GEO_PI, 1e-9);
    // Keeps the sweep of the first, unreversed pass for the second to compare with, so false has
    // to come first in the loop.
    static double forward_sweep;
    if (!reversed)
      forward_sweep = a->sweep;
    else
      EXPECT_EQ(a->sweep, -forward_sweep);
    for (ENT_HEADER* e : v) {
      // Holds in the reversed pass too: the reversal goes into the sign of the sweep and the flag
      // is not passed on.
      EXPECT_EQ(e->flags2, ENT2_CHANGED);
      EXPECT_FALSE(e->flags & ENT_EDGES_ONLY);
      EXPECT_EQ(e->colour, 5);
    }
    EXPECT_EQ(obj_attr_find(kTagDefinition, v[0]), 1011);
    EXPECT_EQ(obj_attr_find(kTagDefinition, v[1]), 1022);
    obj_destroy(p, nullptr);
  }
}

TEST_F(ExplodeTest, WithoutATagAttributeThePiecesComeWithoutIt) {
  ENT_HEADER* p = line_and_arc(model_test::identity());
  ASSERT_EQ(cnt_explode_polyline(p, &out_), 1);
  for (ENT_HEADER* e : made()) EXPECT_EQ(e->attr_set, 0);
  obj_destroy(p, nullptr);
}

TEST_F(ExplodeTest, AFailedCreationLeavesNoObjectAppended) {
  // Counted before the source is made, so live + 1 below means that the source alone is left.
  const std::int32_t live = scene_state.obj_live_count;
  // The second piece is an arc through three points on one line: no arc.
  ENT_HEADER* p = line_and_arc(model_test::identity());
  // Point 2 is the arc's middle point, after the line's two ends. The line ahead of the arc is
  // fine, so the failure comes at the second piece.
  ent_data_as<CONTOUR>(p)->points[2].y = 0;
  EXPECT_EQ(cnt_explode_polyline(p, &out_), 0);
  EXPECT_EQ(out_.count, 0);
  EXPECT_EQ(scene_state.obj_live_count, live + 1);
  // An attribute that cannot be given.
  model_seams.attr_def_by_name = &def_by_name;
  // The arc is valid again. Only the definition lookup is installed in this test, not the one for
  // values.
  ent_data_as<CONTOUR>(p)->points[2].y = 1;
  EXPECT_EQ(cnt_explode_polyline(p, &out_), 0);
  EXPECT_EQ(out_.count, 0);
  EXPECT_EQ(scene_state.obj_live_count, live + 1);
  // A refused change mark does not stop the explode.
  model_seams.attr_def_by_name = nullptr;
  model_seams.change_accept = [](ENT_HEADER*) { return 0; };
  EXPECT_EQ(cnt_explode_polyline(p, &out_), 1);
  for (ENT_HEADER* e : made()) EXPECT_FALSE(e->flags2 & ENT2_CHANGED);
  // Not a polyline.
  ENT_HEADER* l = ModelTest::line({0, 0, 0}, {1, 0, 0});
  // Refused by type, with 0. The line was never in out_, so it is destroyed on its own.
  EXPECT_EQ(cnt_explode_polyline(l, &out_), 0);
  obj_destroy(l, nullptr);
  obj_destroy(p, nullptr);
}

}  // namespace
