// hatch through the command loop: planes grouping the curves, a fill past
// 32,000 lines as a Group of Frames, the record read back, and a rebuild
// that gives no lines deleting the hatch.
#include "commands/construct/hatch/hatch_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/curves_state.h"
#include "geom/model/approx_settings.h"
#include "render/views/display_switches.h"
#include "render/views/view_coords.h"
#include "scene/frameobj/frame_items.h"

namespace {

using modelling_test::ModellingTest;

// Draws circles, types hatch and reads back what the command left in the scene. A hatch is
// recognised by its readable record and not by its type, because it may be one Frame or a Group of
// Frames. The style comes from the global hatch_style, which a test sets before the command, and
// the style dialog of an edit is replaced through hatch_seams. The fixture resets both and
// restores the display values, so that no test depends on the one before it.
class HatchCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    hatch_style = HATCH_STYLE{};
    kept_display_ = stdisplay_values_get();
  }
  void TearDown() override {
    stdisplay_values_set(kept_display_);
    hatch_style = HATCH_STYLE{};
    hatch_seams = HATCH_SEAMS{};
    ModellingTest::TearDown();
  }
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, centre};
    return named(e, name);
  }
  static std::vector<ENT_HEADER*> hatches() {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
      HATCH_RECORD r;
      if (hatch_record_read(e, &r)) out.push_back(e);
    }
    return out;
  }
  STDISPLAY_VALUES kept_display_;
  static std::int32_t items(ENT_HEADER* frame) { return frame_item_count(ent_data_as<FRAME_DATA>(frame)); }
};

TEST_F(HatchCommandTest, CurvesInOnePlaneMakeOneHatchAndParallelPlanesTwo) {
  struct Case {
    const char* what;
    double z2;
    std::size_t hatches;
  };
  const Case cases[] = {{"one plane", 0, 1}, {"parallel planes", 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows reuse the names and count the hatches of the whole scene, so each starts from an
    // empty one.
    scene_state_clear();
    scene_state_init();
    circle("c1", {0, 0, 0}, 10);
    // The centres are 40 apart with radii of 10, so the circles do not overlap; only z2 decides
    // whether they share a plane.
    circle("c2", {40, 0, c.z2}, 10);
    type({"hatch c1 c2", ""});
    const std::vector<ENT_HEADER*> made = hatches();
    ASSERT_EQ(made.size(), c.hatches);
    for (ENT_HEADER* h : made) {
      ASSERT_EQ(h->type, OT_FRAME);
      EXPECT_GT(items(h), 5);
      HATCH_RECORD r;
      ASSERT_EQ(hatch_record_read(h, &r), 1);
      EXPECT_EQ(r.style.scale, 1.0);
      // A circle must give at least 12 edges: one hatch holding both circles needs 24, two hatches
      // need 12 each.
      EXPECT_GE(r.edges.size(), 12u * 2 / c.hatches);
    }
  }
}

TEST_F(HatchCommandTest, TheHatchPlaneFacesTheViewer) {
  for (double nz : {1.0, -1.0}) {
    scene_state_clear();
    scene_state_init();
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{10, {0, 0, nz}, {0, 0, 0}};
    named(e, "c");
    type({"hatch c", ""});
    ASSERT_EQ(hatches().size(), 1u) << nz;
    HATCH_RECORD r;
    ASSERT_EQ(hatch_record_read(hatches().front(), &r), 1);
    // The elements 2, 6 and 10 are the plane's normal in world coordinates.
    const D_POINT origin{0, 0, 0}, axis{r.plane.m[2], r.plane.m[6], r.plane.m[10]};
    D_POINT o, a;
    view_world_to_view(&origin, &o);
    view_world_to_view(&axis, &a);
    // The origin is transformed along with the tip of the normal, so the view's own shift cancels
    // out. The normal points to the viewer when its tip is not behind the origin, whichever way
    // the circle's normal ran.
    EXPECT_GE(a.z, o.z) << nz;
  }
}

TEST_F(HatchCommandTest, MoreThan32000LinesMakeAGroupOfFrames) {
  circle("c", {0, 0, 0}, 1000);
  hatch_style.scale = 0.02;  // lines 0.06 apart: about 33,000 of them
  type({"hatch c", ""});
  const std::vector<ENT_HEADER*> made = hatches();
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(made.front()->type, OT_GROUP);
  int frames = 0;
  std::int32_t total = 0;
  for (ENT_HEADER* f = ent_data_as<GROUP_DATA>(made.front())->members.first; f; f = f->links[0].next) {
    ASSERT_EQ(f->type, OT_FRAME);
    EXPECT_LE(items(f), 32000);
    total += items(f);
    ++frames;
  }
  // The circle is 2000 across and 2000 / 0.06 is about 33,300 lines. A Frame takes at most 32,000,
  // so the rest goes into a second one.
  EXPECT_EQ(frames, 2);
  EXPECT_GT(total, 32000);
}

TEST_F(HatchCommandTest, ARebuildWithoutLinesDeletesTheHatchAndTheRecordReadsBack) {
  // With its centre 20 from the origin and a radius of 10 the circle does not reach the origin,
  // which the rebuild below relies on.
  circle("c", {0, 20, 0}, 10);
  type({"hatch c", ""});
  ASSERT_EQ(hatches().size(), 1u);
  ENT_HEADER* h = hatches().front();
  HATCH_RECORD r;
  ASSERT_EQ(hatch_record_read(h, &r), 1);
  const std::vector<std::uint8_t> block = hatch_record_block(r);
  // The block starts with a size, low byte first: the fixed head plus 32 bytes for each edge. The
  // four letters of the mark follow it.
  EXPECT_EQ(block[0] | block[1] << 8, HATCH_RECORD_HEAD + 32 * static_cast<int>(r.edges.size()));
  EXPECT_EQ(std::string(block.begin() + 2, block.begin() + 6), "DASH");
  EXPECT_TRUE(mac_set_output_target(mac_lookup_var("h", 0, 0)));
  EXPECT_EQ(obj_store_output(h), 1);
  // Lines 3,000,000 apart through the origin miss the circle.
  hatch_seams.style_dialog = [](HATCH_STYLE* s) {
    s->scale = 1e6;
    return 3;
  };
  type({"hatch edit h"});
  EXPECT_TRUE(hatches().empty());
  EXPECT_EQ(scene_of(OT_CIRCLE).size(), 1u);
}

TEST_F(HatchCommandTest, TheBoundaryIsSampledAtTheDisplaysApproximationValue) {
  const double kept_deviation = approx_settings.approx_chord_deviation;
  // Both values are read before the command, which may change them only while it samples the
  // boundary.
  const double kept_step = curves_state.curve_sample_step;
  std::size_t edges[2] = {};
  const double display[2] = {0.01, 2.0};
  for (int k = 0; k < 2; ++k) {
    scene_state_clear();
    scene_state_init();
    circle("c", {0, 0, 0}, 100);
    display_accuracy_set(display[k]);
    type({"hatch c", ""});
    ASSERT_EQ(hatches().size(), 1u) << display[k];
    HATCH_RECORD r;
    ASSERT_EQ(hatch_record_read(hatches().front(), &r), 1);
    edges[k] = r.edges.size();
    // The bodies' value and the sampling step are back as they were.
    EXPECT_EQ(approx_settings.approx_chord_deviation, kept_deviation);
    EXPECT_EQ(curves_state.curve_sample_step, kept_step);
  }
  // A smaller deviation needs shorter chords and so more edges. If the display's value were
  // ignored, the two counts would be equal.
  EXPECT_GT(edges[0], 2 * edges[1]);
}

}  // namespace
