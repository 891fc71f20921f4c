// elipsoid and sphband typed at the command prompt: the counts from the
// segment setting, a cancel after the first axis, the band's limits typed,
// refused, equal and given through the dialog.
#include "commands/modelling/ellipsoid_band.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/surface/prim_make.h"
#include "platform/ui/ui_headless.h"

namespace {

using macro_test::said;
using modelling_test::ModellingTest;

class EllipsoidBandTest : public ModellingTest {
 protected:
  void TearDown() override {
    surf_state.segment_count_setting = 24;
    plat::headless_ui().clear_scripts();
    ModellingTest::TearDown();
  }
  // The kind's five parameters of the one body in the scene.
  std::vector<double> params() {
    const auto bodies = scene_of(OT_BREP);
    EXPECT_EQ(bodies.size(), 1u);
    if (bodies.size() != 1) return {};
    const std::uint8_t* blob = prim_body_blob(bodies[0]);
    EXPECT_NE(blob, nullptr);
    std::vector<double> out(5);
    if (blob) std::memcpy(out.data(), blob + 2, 5 * sizeof(double));
    return out;
  }
  void fresh() {
    scene_state_clear();
    scene_state_init();
  }
};

TEST_F(EllipsoidBandTest, EllipsoidCountsAxesAndACancelAfterTheFirstAxis) {
  for (const auto& [n, second] : {std::pair<int, double>{24, 11}, {25, 12}}) {
    fresh();
    surf_state.segment_count_setting = static_cast<std::int16_t>(n);
    type({"elipsoid 0,0,0 10,0,0 3,4,0 0,0,2"});
    const std::vector<double> p = params();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NEAR(p[0], 10, 1e-9);
    EXPECT_NEAR(p[1], 4, 1e-9);
    EXPECT_NEAR(p[2], 2, 1e-9);
    EXPECT_EQ(p[3], n);
    EXPECT_EQ(p[4], second);
  }
  fresh();
  const int steps = undo_count();
  type({"elipsoid 1,1,1 1,1,8 done"});
  const std::vector<double> p = params();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(p[1], 7);
  EXPECT_EQ(p[2], 7);
  EXPECT_EQ(undo_count(), steps + 1);
  // A third axis point in the plane of the first two gives no axis.
  fresh();
  shown();
  type({"elipsoid 0,0,0 10,0,0 0,5,0 3,3,0"});
  EXPECT_TRUE(scene_of(OT_BREP).empty());
  EXPECT_EQ(shown().front().rfind(said(12625), 0), 0u);
}

TEST_F(EllipsoidBandTest, BandLimitsTypedRefusedEqualAndFromTheDialog) {
  type({"sphband 0,0,0 0,0,10 -0.5 0.25"});
  std::vector<double> p = params();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], -0.5);
  EXPECT_EQ(p[2], 0.25);
  EXPECT_EQ(p[4], 24);
  // Beyond 1 the limit check refuses the number; in a macro that ends the command.
  fresh();
  type({"sphband 0,0,0 0,0,10 1.5 0.5"});
  EXPECT_TRUE(scene_of(OT_BREP).empty());
  // Equal limits: 12629.
  fresh();
  shown();
  type({"sphband 0,0,0 0,0,10 0.3 0.3"});
  EXPECT_TRUE(scene_of(OT_BREP).empty());
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind(said(12629), 0), 0u);
  // The dialog swaps limits given the wrong way round.
  fresh();
  plat::headless_ui().load_answer_script("dialog\nset 10001 0.5\nset 10002 -0.5\npress 10006\n");
  type({"sphband 0,0,0 0,0,10 table"});
  p = params();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[1], -0.5);
  EXPECT_EQ(p[2], 0.5);
}

}  // namespace
