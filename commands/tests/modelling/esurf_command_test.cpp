// esurf and ptint through the command loop: a sphere turned into a surface
// and edited in place, a prism refused, a line through a box marked twice,
// and the pieces of a reversed arc.
#include "commands/modelling/esurf_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/text/resfield.h"
#include "geom/model/o_extents.h"
#include "geom/surface/prim_make.h"
#include "geom/surface/surf_net.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_state.h"

namespace {

using modelling_test::ModellingTest;

// Drives esurf and ptint over primitives placed by a matrix, with the surface dialog replaced by a
// function that acts on the net and returns a result code. In these tests 3 accepts the edit and 2
// cancels it. The checks read the resulting body, its extents and the undo count. The last test
// skips the command loop and calls the segment callbacks on an arc directly.
class EsurfCommandTest : public ModellingTest {
 protected:
  void TearDown() override {
    // The replaced dialog is global and would otherwise answer for later tests.
    surf_edit_seams = SURF_EDIT_SEAMS{};
    ModellingTest::TearDown();
  }
  static ENT_HEADER* primitive(const char* name, int kind, std::vector<double> dims, D_POINT at) {
    ENT_HEADER* e = prim_create_body(kind, dims.data(), nullptr);
    EXPECT_NE(e, nullptr);
    MAT4 m;
    mat4_identity(&m);
    mat4_translate(&m, &at);
    // The primitive is built about its own origin and moved only by this matrix, so the tests can
    // see whether a command respects the placement.
    ent_data_as<BREP_DATA>(e)->xform = m;
    e->colour = 5;
    return named(e, name);
  }
};

TEST_F(EsurfCommandTest, ASphereBecomesAnEditedSurfaceInItsPlace) {
  ENT_HEADER* s = primitive("s", 3, {50, 16, 8}, {100, 0, 0});
  const std::int32_t set = s->attr_set;
  // Static, since the lambda becomes a plain function pointer and can't capture; it is therefore
  // set to zero by hand on the next line.
  static int asked;
  asked = 0;
  surf_edit_seams.dialogue = [](SURF_BUILDER*) {
    ++asked;
    return 3;
  };
  type({"esurf s"});
  EXPECT_EQ(asked, 1);
  const std::vector<ENT_HEADER*> bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  ENT_HEADER* made = bodies.front();
  // The surface is a new object that replaces the sphere, so colour and attribute set must have
  // been carried over.
  EXPECT_NE(made, s);
  EXPECT_EQ(made->colour, 5);
  EXPECT_EQ(made->attr_set, set);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(made, &lo, &hi), 1);
  // Radius 50 about x = 100 gives 50 to 150, and a height of 100. The margin of 0.5 allows for
  // extents that don't match the sphere exactly.
  EXPECT_NEAR(lo.x, 50, 0.5);
  EXPECT_NEAR(hi.x, 150, 0.5);
  EXPECT_NEAR(hi.z - lo.z, 100, 0.5);
  EXPECT_EQ(undo_count(), 1);
}

// The net stands where the body does: its points are the scene's, so a point
// moved to a typed place is there in the edited body, and the frame the net
// was built in is put back afterwards.
TEST_F(EsurfCommandTest, TheNetIsEditedWhereThePlacedBodyStands) {
  primitive("s", 3, {50, 16, 8}, {100, 0, 0});
  static D_POINT first;
  first = {};
  surf_edit_seams.dialogue = [](SURF_BUILDER* b) {
    D_POINT p;
    double w = 1;
    // Control points are homogeneous, so the first one is converted to a plain point and a weight
    // before its place can be compared.
    hpoint_to_point(static_cast<const HPOINT*>(barr_at(&b->ctrl, 0)), &p, &w);
    first = p;
    const D_POINT to = {100, 0, 300};
    // Accepts only if the move succeeded; a failed move returns 0, and the height check below
    // would then not find 300.
    return surf_net_move_point(b, 0, 0, &to) == 1 ? 3 : 0;
  };
  type({"esurf s"});
  EXPECT_NEAR(first.x, 100, 1e-9) << "the pole of the sphere at its place";
  const std::vector<ENT_HEADER*> bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(bodies.front(), &lo, &hi), 1);
  // The moved point was sent to z = 300, and its reach is taken from either end of the box.
  EXPECT_NEAR(std::max(std::fabs(lo.z), std::fabs(hi.z)), 300, 1e-6);
  // Only one net point was moved, so the far side stays near 100 + 50 = 150.
  EXPECT_LT(hi.x, 151);
  MAT4 id;
  mat4_identity(&id);
  // A frame left at the sphere's placement would shift whatever is built in it next.
  EXPECT_EQ(std::memcmp(&surf_state.construction_frame, &id, sizeof id), 0);
}

TEST_F(EsurfCommandTest, APrismHasNoSurfaceAndACancelChangesNothing) {
  ENT_HEADER* p = primitive("p", 6, {10, 20, 6}, {0, 0, 0});
  surf_edit_seams.dialogue = [](SURF_BUILDER*) { return 3; };
  shown();
  type({"esurf p"});
  char want[256];
  // The expected text is formatted from the same resource string, with the prism's kind number 6
  // filled in.
  std::snprintf(want, sizeof want, txt_res_field(5982, 0), 6);
  bool said = false;
  for (const std::string& l : shown()) said = said || l.find(want) != std::string::npos;
  EXPECT_TRUE(said);
  primitive("c", 2, {10, 20, 16}, {0, 0, 0});
  surf_edit_seams.dialogue = [](SURF_BUILDER*) { return 2; };
  type({"esurf c"});
  // Prism and cylinder both remain, the prism still first, and neither the refusal nor the cancel
  // left an undo step.
  EXPECT_EQ(scene_of(OT_BREP).size(), 2u);
  EXPECT_EQ(scene_of(OT_BREP).front(), p);
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(EsurfCommandTest, PtintMarksWhereALineCrossesABox) {
  primitive("b", 1, {10, 10, 10}, {0, 0, 0});
  line("through", {-5, 5, 5}, {15, 5, 5});
  line("beside", {-5, 50, 5}, {15, 50, 5});
  type({"ptint through b"});
  std::vector<ENT_HEADER*> points = scene_of(OT_POINT);
  ASSERT_EQ(points.size(), 2u);
  // The line runs from x = -5 to 15 at y = z = 5 and meets the box at x = 0 and x = 10; the points
  // are made in that order.
  EXPECT_NEAR(ent_data_as<D_POINT>(points[0])->x, 0, 1e-9);
  EXPECT_NEAR(ent_data_as<D_POINT>(points[1])->x, 10, 1e-9);
  EXPECT_EQ(undo_count(), 1);
  shown();
  type({"ptint beside b"});
  EXPECT_TRUE(has(shown(), 12658));
  EXPECT_EQ(scene_of(OT_POINT).size(), 2u);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(EsurfCommandTest, AReversedArcPieceGivesItsEndFirst) {
  ENT_HEADER* a = obj_alloc(OT_ARC);
  ARC_DATA arc{};
  arc.radius = 10;
  arc.normal = {0, 0, 1};
  arc.centre = {0, 0, 0};
  arc.start = {10, 0, 0};
  arc.end = {0, 10, 0};
  arc.start_angle = 0;
  arc.sweep = GEO_HALF_PI;
  *ent_data_as<ARC_DATA>(a) = arc;
  BARR ends;
  barr_init(&ends, sizeof(D_POINT));
  // Each pass adds two points to the same array: 0 and 1 from the forward walk, 2 and 3 from the
  // reversed one.
  for (int reversed : {0, 1}) {
    OMOD_WALK w;
    omod_walk_init(&w);
    w.flag_word = reversed ? ENT2_REVERSED_PATH : 0;
    // The walk hands its callback only this record, so the array travels as an integer in a user
    // slot.
    w.user[0] = reinterpret_cast<std::intptr_t>(&ends);
    EXPECT_EQ(segment_collect_cb(a, &w), 1);
  }
  ASSERT_EQ(ends.count, 4);
  EXPECT_NEAR(static_cast<D_POINT*>(barr_at(&ends, 0))->x, 10, 1e-12);
  EXPECT_NEAR(static_cast<D_POINT*>(barr_at(&ends, 2))->y, 10, 1e-12) << "the end first";
  ARC_DATA turned = arc;
  segment_piece_oriented(OT_ARC, &turned, 1);
  // The turned quarter starts at the old end angle, 0 + pi/2, and sweeps -pi/2 back to 0.
  EXPECT_EQ(turned.sweep, -GEO_HALF_PI);
  EXPECT_NEAR(turned.start_angle, GEO_HALF_PI, 1e-12);
  barr_free(&ends);
  obj_destroy(a, nullptr);
}

}  // namespace
