// arcs_path through the command loop over a stand-in approximation: the two
// options answered, a two-arc full circle replaced by one Circle in one undo
// step; an open path, a path that may not be deleted and an approximation
// without an object refused.
#include "commands/arcs_path_command.h"

#include <cmath>

#include "commands/tests/modelling/modelling_env.h"
#include "core/app/seams.h"
#include "core/text/resfield.h"
#include "geom/model/o_seams.h"
#include "geom/model/path_joints.h"
#include "scene/undo/undo.h"
#include "macro/geom_builtins.h"

namespace {

using modelling_test::ModellingTest;

// A Path of two half circles of radius 2 about (5, 5, 0).
ENT_HEADER* ap_half_circles(bool closed) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  auto* pd = ent_data_as<PATH_DATA>(path);
  mat4_identity(&pd->placement);
  for (int k = 0; k < 2; ++k) {
    ENT_HEADER* arc = obj_alloc(OT_ARC);
    const double a0 = k * GEO_PI;
    const D_POINT from{5 + 2 * std::cos(a0), 5 + 2 * std::sin(a0), 0};
    const D_POINT to{5 - 2 * std::cos(a0), 5 - 2 * std::sin(a0), 0};
    *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{2, {0, 0, 1}, {5, 5, 0}}, from, to, a0, GEO_PI};
    arc->colour = 4;
    lst_append_in_slot(0, &pd->members, arc);
    arc->owner = path;
  }
  if (closed) path->flags2 |= ENT2_PATH_CLOSED;
  path->layer = LAYER_NONE;
  path->colour = COLOUR_BY_LAYER;
  path->line_type = LAYER_NONE;
  path->line_scale = 2.5f;
  path->line_width = 0;
  return path;
}

double g_ap_seen[2];

// The stand-in: a copy of the path, with the tolerances it was given.
int ap_copy_path(void* path, void** made, std::int32_t* count, double length, double angle) {
  g_ap_seen[0] = length, g_ap_seen[1] = angle;
  *made = ap_half_circles((static_cast<ENT_HEADER*>(path)->flags2 & ENT2_PATH_CLOSED) != 0);
  *count = 2;
  return 1;
}

class ArcsPathTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    arcs_path_set_handlers();
    app_seams.path_arc_approximate = &ap_copy_path;
    macro_state.arcs_path_tolerances = {1.0, 0.1308996938995747};
  }
  void TearDown() override {
    app_seams.path_arc_approximate = nullptr;
    macro_state.arcs_path_tolerances = {1.0, 0.1308996938995747};
    ModellingTest::TearDown();
  }
};

TEST_F(ArcsPathTest, AClosedTwoArcCircleBecomesOneCircleWithTheOptionsTaken) {
  named(ap_half_circles(true), "cp");
  type({"arcs_path TolArc 0.5 TolAngle 0.2 cp"});
  EXPECT_EQ(g_ap_seen[0], 0.5);
  EXPECT_EQ(g_ap_seen[1], 0.2);
  EXPECT_EQ(macro_state.arcs_path_tolerances.length, 0.5);  // remembered for later calls
  EXPECT_EQ(scene_of(OT_PATH).size(), 0u);
  const auto circles = scene_of(OT_CIRCLE);
  ASSERT_EQ(circles.size(), 1u);
  const auto* c = ent_data_as<CIRCLE_DATA>(circles[0]);
  EXPECT_EQ(c->radius, 2);
  EXPECT_EQ(c->centre.x, 5);
  EXPECT_EQ(circles[0]->colour, 4);  // the part's colour: the path's was by layer
  EXPECT_EQ(circles[0]->line_scale, 2.5f);  // the path's own
  ASSERT_EQ(undo_count(), 1);  // one step, taken back whole
  ASSERT_EQ(undo_history_record(0)->code, 3002);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_of(OT_CIRCLE).size(), 0u);
  ASSERT_EQ(scene_of(OT_PATH).size(), 1u);
  EXPECT_EQ(ent_data_as<PATH_DATA>(scene_of(OT_PATH)[0])->members.count, 2);
}

int ap_no_object(void*, void** made, std::int32_t* count, double, double) {
  *made = nullptr;
  *count = 2;
  return 1;
}
int ap_locked(ENT_HEADER*, int) { return 1; }

// Each leaves the path in the scene, nothing new and no undo step.
TEST_F(ArcsPathTest, APathThatStaysIsNotReplaced) {
  const struct {
    const char* what;
    int (*approximate)(void*, void**, std::int32_t*, double, double);
    int (*flagged)(ENT_HEADER*, int);
    int message;  // 0 none looked for
  } cases[] = {
      {"an approximation without an object", &ap_no_object, nullptr, 0},
      {"the path may not be deleted", &ap_copy_path, &ap_locked, 12678},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ENT_HEADER* path = named(ap_half_circles(true), "cp");
    app_seams.path_arc_approximate = k.approximate;
    model_seams.ent_on_flagged_layer = k.flagged;
    shown();
    type({"arcs_path cp"});
    const auto lines = shown();
    model_seams.ent_on_flagged_layer = nullptr;
    if (k.message) {
      EXPECT_TRUE(has(lines, k.message));
    }
    ASSERT_EQ(scene_of(OT_PATH).size(), 1u);
    EXPECT_EQ(scene_of(OT_PATH)[0], path);
    EXPECT_EQ(scene_of(OT_CIRCLE).size(), 0u);
    EXPECT_EQ(scene_count(), 1);
    EXPECT_EQ(undo_count(), 0);
    obj_destroy(path, &scene_state.scene_objects);
  }
}

TEST_F(ArcsPathTest, AnOpenPathIsRefused) {
  ENT_HEADER* open = named(ap_half_circles(false), "op");
  shown();
  type({"arcs_path op"});
  const std::string refusal = text_field_of(txt_load(5981), 0);
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find(refusal), std::string::npos) << refusal;
  ASSERT_EQ(scene_of(OT_PATH).size(), 1u);
  EXPECT_EQ(scene_of(OT_PATH)[0], open);
  EXPECT_EQ(scene_of(OT_CIRCLE).size(), 0u);
}

TEST_F(ArcsPathTest, AToleranceOfZeroIsRefused) {
  named(ap_half_circles(true), "cp");
  shown();
  type({"arcs_path TolArc 0"});
  EXPECT_TRUE(has(shown(), 12528));
  EXPECT_EQ(macro_state.arcs_path_tolerances.length, 1.0);
  EXPECT_EQ(scene_of(OT_PATH).size(), 1u);
}

}  // namespace
