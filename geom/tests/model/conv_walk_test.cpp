// The conversion walk with a stand-in conversion (each line shifted): paths
// stay paths, groups stay groups, empty levels are dropped, a failing
// conversion leaves nothing; and the small records of the bend: the circle
// through three points, the preview's segment counts, the 16-bit compare.
#include "geom/model/conv_walk.h"

#include <cmath>
#include <vector>

#include "geom/model/o_types.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;

// Replaces both conversion hooks. The first marks the record with 7 and the second refuses a
// record without it, so a walk succeeds only if it hands the record from one to the other.
class ConvWalkTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    conv_seams.transform_record = [](const D_POINT*, double, double, std::uint8_t* record) {
      record[0] = 7;
      return 1;
    };
    // Lines come out shifted by (0, 0, 1); arcs fail.
    conv_seams.convert_element = [](const std::uint8_t* record, ENT_HEADER* e, const MAT4*, ENT_LIST* made) {
      if (record[0] != 7 || e->type != OT_LINE) return 0;
      LINE_DATA l = *ent_data_as<LINE_DATA>(e);
      l.start.z += 1;
      l.end.z += 1;
      // A new object is made and the source line is only read, so the source tree can be destroyed
      // separately from the result.
      ENT_HEADER* c = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(c) = l;
      lst_append_in_slot(0, made, c);
      return 1;
    };
  }
  void TearDown() override {
    // The hooks are global, so they are put back to their defaults for the tests that follow.
    conv_seams = CONV_SEAMS{};
    ModelTest::TearDown();
  }
  // Makes a path or group that owns its members, with an identity placement so that their
  // coordinates stay as given. Destroying the composite is enough to free them.
  static ENT_HEADER* composite(int type, const std::vector<ENT_HEADER*>& members) {
    ENT_HEADER* p = obj_alloc(type);
    auto* cd = ent_data_as<COMPOSITE_DATA>(p);
    mat4_identity(&cd->placement);
    for (ENT_HEADER* m : members) {
      m->owner = p;
      lst_append_in_slot(0, &cd->members, m);
    }
    return p;
  }
  // The walk needs a pointer to points, but the test hooks ignore the values. Static storage keeps
  // the pointer valid after the return.
  static const D_POINT* no_points() {
    static const D_POINT p[4] = {};
    return p;
  }
};

TEST_F(ConvWalkTest, PathsStayPathsAndGroupsStayGroups) {
  ENT_HEADER* path = composite(OT_PATH, {line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0})});
  ENT_HEADER* empty = composite(OT_GROUP, {});
  ENT_HEADER* group = composite(OT_GROUP, {path, line({5, 5, 0}, {6, 6, 0}), empty});
  CONV_RESULT result;
  ASSERT_EQ(conv_walk(group, no_points(), 1, 2, 0, &result), 1);
  const auto* top = static_cast<CONV_ENTRY*>(barr_at(&result.entries, 0));
  ASSERT_EQ(top->objects.count, 1);
  ENT_HEADER* g = top->objects.first;
  ASSERT_EQ(g->type, OT_GROUP);
  const auto* gd = ent_data_as<GROUP_DATA>(g);
  ASSERT_EQ(gd->members.count, 2);  // the empty group left nothing
  ENT_HEADER* p = gd->members.first;
  ASSERT_EQ(p->type, OT_PATH);
  EXPECT_EQ(ent_data_as<PATH_DATA>(p)->members.count, 2);
  // The start (0, 0, 0) raised by 1 in z, which shows that the path holds converted lines and not
  // the sources.
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(ent_data_as<PATH_DATA>(p)->members.first)->start, {0, 0, 1}));
  EXPECT_EQ(gd->members.last->type, OT_LINE);
  conv_result_free(&result);
  obj_destroy(group, nullptr);
}

TEST_F(ConvWalkTest, AFailingConversionOrNoRecordLeavesNothing) {
  ENT_HEADER* arc = obj_alloc(OT_ARC);
  *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{1, {0, 0, 1}, {0, 0, 0}}, {1, 0, 0}, {0, 1, 0}, 0, GEO_PI / 2};
  // The line comes first and converts, so there is already something to clean up when the arc
  // fails.
  ENT_HEADER* group = composite(OT_GROUP, {line({0, 0, 0}, {1, 0, 0}), arc});
  // Taken after the source is built: an equal count later means that the converted line is gone
  // and the source is intact.
  const std::int32_t live = scene_state.obj_live_count;
  CONV_RESULT result;
  EXPECT_EQ(conv_walk(group, no_points(), 1, 2, 0, &result), 0);
  EXPECT_EQ(scene_state.obj_live_count, live);
  conv_seams.transform_record = nullptr;
  EXPECT_EQ(conv_walk(group, no_points(), 1, 2, 0, &result), 0);
  obj_destroy(group, nullptr);
}

TEST_F(ConvWalkTest, TheCircleThroughThreePointsAndThePreviewSegments) {
  // Three points on a circle of radius 10 about the origin; the fit puts the centre into p[3].
  const D_POINT on[3] = {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}};
  ARC3_RECORD r;
  ASSERT_EQ(arc3_fit_circle(on, &r), 1);
  EXPECT_TRUE(near(r.p[3], {0, 0, 0}));
  D_POINT centre;
  double radius = 0;
  ASSERT_EQ(arc3_rotate_and_center(&r, &centre, &radius), 1);
  // The third point given is now in the first slot.
  EXPECT_TRUE(near(r.p[0], {-10, 0, 0}));
  EXPECT_NEAR(radius, 10, 1e-12);
  // Points on one line have no circle, so the fit answers 0.
  const D_POINT flat[3] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  EXPECT_EQ(arc3_fit_circle(flat, &r), 0);
  const struct {
    double angle;
    // One segment per 15 degrees: a quarter turn gives 6 and a full turn 24. The sign of the angle
    // does not count, and 0.1, less than one step, still gets 3.
    int segments;
  } cases[] = {{GEO_PI / 2, 6}, {0.1, 3}, {-GEO_PI, 12}, {2 * GEO_PI, 24}};
  for (const auto& k : cases) EXPECT_EQ(arc_preview_segments(k.angle), k.segments) << k.angle;
  ARC_RECORD a;
  arc_record_init(&a, 4);
  EXPECT_EQ(a.angle, 6.283185307179586);
  EXPECT_EQ(a.radius2, 4);
  // Covers less, equal and greater, with a negative value so that an unsigned compare would fail.
  const std::int16_t v[3] = {-5, 3, 3};
  EXPECT_EQ(cmp_int16(&v[0], &v[1]), -1);
  EXPECT_EQ(cmp_int16(&v[1], &v[2]), 0);
  EXPECT_EQ(cmp_int16(&v[1], &v[0]), 1);
}

}  // namespace
