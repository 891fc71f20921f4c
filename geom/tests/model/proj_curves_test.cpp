// Curves projected onto a plane: lines that vanish alone or inside a path,
// circles parallel to the plane staying circles, tilted ones becoming
// chains, an arc walked backwards, a polyline seen edge-on.
#include "geom/model/proj_curves.h"

#include <cmath>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/model/o_types.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;

class ProjCurvesTest : public model_test::ModelTest {
 protected:
  // The plane z = 0, projected along (dx, dy, dz) normalised.
  static PROJ_REQUEST onto_xy(D_POINT direction) {
    PROJ_REQUEST r{};
    r.normal = {0, 0, 1};
    r.d = 0;
    vec3_normalize(&direction);
    r.direction = direction;
    return r;
  }
  static ENT_HEADER* path_of(const std::vector<ENT_HEADER*>& members) {
    ENT_HEADER* p = obj_alloc(OT_PATH);
    auto* pd = ent_data_as<PATH_DATA>(p);
    mat4_identity(&pd->placement);
    for (ENT_HEADER* m : members) {
      m->owner = p;
      lst_append_in_slot(0, &pd->members, m);
    }
    return p;
  }
  static ENT_HEADER* circle(D_POINT centre, D_POINT normal, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, normal, centre};
    return e;
  }
};

TEST_F(ProjCurvesTest, ALineAlongTheDirectionVanishesAloneAndInsideAPath) {
  PROJ_REQUEST rq = onto_xy({0, 0, -1});
  ENT_HEADER* upright = line({1, 1, 5}, {1, 1, 9});
  ENT_HEADER* out = nullptr;
  EXPECT_EQ(proj_object_to_plane(upright, &out, &rq), 0);
  EXPECT_EQ(out, nullptr);
  obj_destroy(upright, nullptr);
  // In a path of three it is dropped: a Path of two remains.
  ENT_HEADER* p = path_of({line({0, 0, 5}, {10, 0, 5}), line({10, 0, 5}, {10, 0, 9}), line({10, 0, 9}, {10, 10, 9})});
  ASSERT_EQ(proj_object_to_plane(p, &out, &rq), 1);
  ASSERT_EQ(out->type, OT_PATH);
  const auto* pd = ent_data_as<PATH_DATA>(out);
  ASSERT_EQ(pd->members.count, 2);
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(pd->members.last)->end, {10, 10, 0}));
  EXPECT_TRUE(near(pd->box[0], {0, 0, 0}));
  EXPECT_TRUE(near(pd->box[1], {10, 10, 0}));
  obj_destroy(out, nullptr);
  obj_destroy(p, nullptr);
}

TEST_F(ProjCurvesTest, CirclesParallelStayCirclesTiltedOnesBecomeChains) {
  // Along an oblique direction the parallel circle keeps its radius.
  PROJ_REQUEST rq = onto_xy({1, 0, -1});
  ENT_HEADER* flat = circle({0, 0, 10}, {0, 0, 1}, 3);
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(proj_object_to_plane(flat, &out, &rq), 1);
  ASSERT_EQ(out->type, OT_CIRCLE);
  EXPECT_NEAR(ent_data_as<CIRCLE_DATA>(out)->radius, 3, 1e-12);
  EXPECT_TRUE(near(ent_data_as<CIRCLE_DATA>(out)->centre, {10, 0, 0}));
  obj_destroy(out, nullptr);
  ENT_HEADER* tilted = circle({0, 0, 10}, {1, 0, 1}, 3);
  ASSERT_EQ(proj_object_to_plane(tilted, &out, &rq), 1);
  ASSERT_EQ(out->type, OT_PATH);
  EXPECT_GT(ent_data_as<PATH_DATA>(out)->members.count, 8);
  for (ENT_HEADER* m = ent_data_as<PATH_DATA>(out)->members.first; m; m = m->links[0].next) {
    ASSERT_EQ(m->type, OT_LINE);
    EXPECT_NEAR(ent_data_as<LINE_DATA>(m)->start.z, 0, 1e-9);
  }
  obj_destroy(out, nullptr);
  for (ENT_HEADER* e : {flat, tilted}) obj_destroy(e, nullptr);
}

TEST_F(ProjCurvesTest, AnArcWalkedBackwardsIsTurnedRound) {
  PROJ_REQUEST rq = onto_xy({0, 0, -1});
  ENT_HEADER* arc = obj_alloc(OT_ARC);
  *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{5, {0, 0, 1}, {0, 0, 4}}, {5, 0, 4}, {0, 5, 4}, 0, GEO_PI / 2};
  arc->flags2 |= ENT2_REVERSED_PATH;
  ENT_HEADER* p = path_of({arc, line({0, 5, 4}, {0, 10, 4})});
  // The path runs into the arc's end: the line first, the arc backwards last.
  ent_data_as<LINE_DATA>(ent_data_as<PATH_DATA>(p)->members.last)->start = {5, 0, 4};
  ent_data_as<LINE_DATA>(ent_data_as<PATH_DATA>(p)->members.last)->end = {10, 0, 4};
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(proj_object_to_plane(p, &out, &rq), 1);
  const auto* made = ent_data_as<ARC_DATA>(ent_data_as<PATH_DATA>(out)->members.first);
  EXPECT_TRUE(near(made->start, {0, 5, 0}));
  EXPECT_TRUE(near(made->end, {5, 0, 0}));
  EXPECT_NEAR(made->sweep, -GEO_PI / 2, 1e-12);
  obj_destroy(out, nullptr);
  obj_destroy(p, nullptr);
}

TEST_F(ProjCurvesTest, ASplineKeepsItsWeightsAndIsProjectedByItsControlPoints) {
  SPLINE s{};
  spline_test::make_ctrl(&s, 2, {{0, 0, 3}, {5, 5, 7}, {10, 0, 3}}, {0, 0, 0, 1, 1, 1}, {1, 2, 1});
  ENT_HEADER* sp = obj_alloc(OT_SPLINE);
  ASSERT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(sp)), 1);
  spline_free_cb(&s);
  PROJ_REQUEST rq = onto_xy({0, 0, -1});
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(proj_object_to_plane(sp, &out, &rq), 1);
  ASSERT_EQ(out->type, OT_SPLINE);
  const auto* d = ent_data_as<SPLINE_DATA>(out);
  ASSERT_EQ(d->point_count, 3);
  EXPECT_TRUE(near(d->points[1], {5, 5, 0}));
  EXPECT_NEAR(d->extra[1].v.y, 2, 1e-12);  // the middle weight kept
  obj_destroy(out, nullptr);
  obj_destroy(sp, nullptr);
}

TEST_F(ProjCurvesTest, APolylineSeenEdgeOnIsRefused) {
  // A square in the plane x = 0 projected along z onto z = 0: its plane is
  // seen edge-on, though its projection would be a line.
  MAT4 placement;
  mat4_identity(&placement);
  mat4_rotate_axis(&placement, 2, 90);
  CNT_BUILDER b;
  cntb_init(&b, 0, &placement, 0);
  const D_POINT at[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  for (int i = 0; i < 3; ++i) {
    CNT_PRIM p{};
    p.kind = CNTP_LINE;
    p.g.line = {at[i], at[i + 1]};
    ASSERT_EQ(cntb_add_primitive(&b, &p, 1e-7, 0), 1);
  }
  ASSERT_EQ(cntb_close(&b, 1, 1e-7, 0), 1);
  ENT_HEADER* pl = obj_alloc(OT_POLYLINE);
  ASSERT_NE(cntb_take(&b, ent_data_as<CONTOUR>(pl), 1), nullptr);
  PROJ_REQUEST rq = onto_xy({0, 0, -1});
  ENT_HEADER* out = nullptr;
  lines().clear();
  EXPECT_EQ(proj_object_to_plane(pl, &out, &rq), 0);
  ASSERT_EQ(lines().size(), 1u);
  // Seen from above it is a polyline again, in the plane.
  PROJ_REQUEST oblique = onto_xy({1, 0, -1});
  ASSERT_EQ(proj_object_to_plane(pl, &out, &oblique), 1);
  EXPECT_EQ(out->type, OT_POLYLINE);
  obj_destroy(out, nullptr);
  obj_destroy(pl, nullptr);
}

}  // namespace
