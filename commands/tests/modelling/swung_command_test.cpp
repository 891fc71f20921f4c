// SwungSurf through the command loop: the centre on either side of the
// trajectory, a centre inside its extent refused, and the profile's reach
// along the axis.
#include "commands/modelling/swung_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/text/resfield.h"
#include "geom/model/o_extents.h"

namespace {

using modelling_test::ModellingTest;

class SwungCommandTest : public ModellingTest {
 protected:
  static ENT_HEADER* circle(const char* name, D_POINT centre, D_POINT normal, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, normal, centre};
    return named(e, name);
  }
  static D_POINT size_of(ENT_HEADER* e) {
    D_POINT lo, hi;
    EXPECT_EQ(obj_extents(e, &lo, &hi), 1);
    return {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  }
};

TEST_F(SwungCommandTest, ATrajectoryOnEitherSideOfTheCentreGivesTheSameSurface) {
  // The profile in the xz plane above the x axis (never meeting it: m = 1);
  // the trajectory in the xy plane; the centre at x = 20 either way.
  circle("p", {23, 0, 10}, {0, 1, 0}, 2);
  circle("t1", {30, 0, 0}, {0, 0, 1}, 5);
  circle("t2", {10, 0, 0}, {0, 0, 1}, 5);
  // The axis runs along -x from the origin: the first extent starts at 35, the second at 15.
  type({"SwungSurf p t1 15"});
  type({"SwungSurf p t2 -5"});
  const std::vector<ENT_HEADER*> made = scene_of(OT_BREP);
  ASSERT_EQ(made.size(), 2u);
  const D_POINT a = size_of(made[0]), b = size_of(made[1]);
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
  EXPECT_NEAR(a.z, b.z, 1e-6);
  EXPECT_NEAR(a.z, 4, 0.05);
  EXPECT_EQ(undo_count(), 2);
}

TEST_F(SwungCommandTest, ACentreInsideTheTrajectoryIsRefused) {
  circle("p", {23, 0, 10}, {0, 1, 0}, 2);
  circle("t", {30, 0, 0}, {0, 0, 1}, 5);
  shown();
  type({"SwungSurf p t 5", "-5"});
  bool refused = false;
  for (const std::string& l : shown()) refused = refused || l.find(txt_res_field(12736, 4)) != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_EQ(scene_of(OT_BREP).size(), 1u);
}

TEST_F(SwungCommandTest, TheProfilesReachAlongTheAxis) {
  MAT4 identity;
  mat4_identity(&identity);
  struct Case {
    const char* what;
    D_POINT a, b;
    double m;
  };
  const Case cases[] = {{"never meets it", {2, 0, 3}, {8, 0, 5}, 1.0},
                        {"crosses it", {2, 0, -2}, {10, 0, 2}, 6.0},
                        {"ends on it", {2, 0, 4}, {12, 0, 0}, 12.0}};
  for (const Case& c : cases) {
    ENT_HEADER* l = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(l) = LINE_DATA{c.a, c.b};
    EXPECT_NEAR(swung_profile_reach(l, &identity), c.m, 1e-9) << c.what;
    obj_destroy(l, nullptr);
  }
}

}  // namespace
