// Wall-panel runs over the demo catalogue (the worktop element on the demo
// sheet: greatest length 2070, thickness 16): the pieces built when the run
// ends, also on a cancel, the start after a left corner moved by the
// thickness, a far point held to the sheet length, and the placement.
#include "furniture/elements/panel_runs.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "furniture/elements/panel_element.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/templates.h"
#include "furniture/state/long_state.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "geom/model/o_extents.h"
#include "macro/request.h"

namespace panel_runs_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kWorktop = demo_oid("{E0000000-0000-0000-0000-000000000001}");

// Each test sets up a panel element in the global CurElemDesc, lets DrawPanelRun read scripted
// points, then measures the objects left in the shared elem_run_builder(). Both globals outlive a
// test, so they are reset on the way in and out.
class PanelRunTest : public furn_test::DemoCatalogueOver<modelling_test::ModellingTest> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
    // checked here.
    if (HasFatalFailure()) return;
    panel_element_install();
    elem_run_builder().Reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    CurElemDesc.kind = ELEM_PANEL, CurElemDesc.sub_kind = 2;
    CurElemDesc.element = obj_id_of(kWorktop);
    // Clear the block before filling it, or the material and size set below would be lost.
    ElemPanelBlockClear(&CurElemDesc.panel);
    CurElemDesc.panel.material = obj_id_of(kSheet);
    // This size becomes the panel's height: a run started at z 900 reaches 1500.
    CurElemDesc.panel.sizes[1] = 600;
  }
  void TearDown() override {
    elem_run_builder().Reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    furn_long_state_reset();
    DemoCatalogueOver::TearDown();
  }
  struct Box {
    D_POINT lo, hi;
  };
  static std::vector<Box> boxes() {
    std::vector<Box> out;
    for (ENT_HEADER* o : elem_run_builder().objects) {
      Box b{};
      // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
      // void.
      EXPECT_EQ(obj_extents(o, &b.lo, &b.hi), 1);
      out.push_back(b);
    }
    return out;
  }
};

TEST_F(PanelRunTest, PiecesAreBuiltAndTheStartAfterALeftCornerMoves) {
  {
    macro_test::Feed feed{"0,0,900", "1000,0,0", "1000,1000,0", "done"};
    cmd_line.line[0] = '\0', cmd_line.pc = 0;
    EXPECT_EQ(DrawPanelRun(0), 3);
  }
  EXPECT_TRUE(elem_run_builder().items.empty());
  const std::vector<Box> b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0].hi.x - b[0].lo.x, 1000, 1e-6);
  // Turning from +x to +y is a left corner, so the second piece covers y 16 to 1000, a length of
  // 984.
  EXPECT_NEAR(b[1].hi.y - b[1].lo.y, 1000 - 16, 1e-6);  // starts 16 along
  EXPECT_NEAR(b[1].lo.y, 16, 1e-6);
  for (const Box& x : b) {
    EXPECT_NEAR(x.lo.z, 900, 1e-6);  // every point at the start's height
    EXPECT_NEAR(x.hi.z, 1500, 1e-6);
  }
}

TEST_F(PanelRunTest, AFarPointStopsAtTheSheetLengthAndACancelStillBuilds) {
  {
    macro_test::Feed feed{"0,0,0", "5000,0,0", "<esc>"};
    cmd_line.line[0] = '\0', cmd_line.pc = 0;
    // The cancelled run returns 0, where the one ended by "done" returns 3, yet its finished piece
    // is still built.
    EXPECT_EQ(DrawPanelRun(0), 0);
  }
  const std::vector<Box> b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].hi.x - b[0].lo.x, 2070, 1e-6);
}

TEST_F(PanelRunTest, ThePlaceRunsFromTheEndBackToTheStartAtTheOffset) {
  const D_POINT s{0, 0, 50}, p{0, 1000, 50};
  const MAT4 m = PanelRunPlace(s, p, 10);
  // The origin, then one point along each local axis: length runs from p back to s, height goes up
  // world z, and thickness goes towards -x, so 10 - 16 = -6.
  const D_POINT local[] = {{0, 0, 0}, {1000, 0, 0}, {0, 600, 0}, {0, 0, 16}};
  const D_POINT want[] = {{10, 1000, 50}, {10, 0, 50}, {10, 1000, 650}, {-6, 1000, 50}};
  for (int k = 0; k < 4; ++k) {
    D_POINT w;
    mat4_xform_point(&m, &local[k], &w);
    EXPECT_NEAR(w.x, want[k].x, 1e-9) << k;
    EXPECT_NEAR(w.y, want[k].y, 1e-9) << k;
    EXPECT_NEAR(w.z, want[k].z, 1e-9) << k;
  }
}

}  // namespace panel_runs_test
