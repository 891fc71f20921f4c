// Light, LightEdit and DnmLight through the command loop: the option lists by
// kind, the measures from points, one light and many, the refused direction,
// the ambient level and undo.
#include "commands/modelling/light_commands.h"

#include <cmath>
#include <numbers>

#include "commands/tests/edit/edit_env.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_store.h"
#include "render/displist/displist.h"
#include "render/displist/dl_cut.h"
#include "render/draw/draw.h"
#include "render/draw/draw_setup.h"
#include "render/draw/lightset.h"
#include "scene/objops/objops_seams.h"
#include "render/views/view_rec.h"
#include "scene/undo/undo.h"

namespace {

constexpr double kPi = std::numbers::pi;

class LightCommandsTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    light_cmd_state = LIGHT_CMD_STATE{};
    // Points answer the value questions typed as "^x,y,z".
    point_prompts_install();
  }
  void TearDown() override {
    macro_seams.req_coordinate_entry = nullptr;
    light_cmd_state = LIGHT_CMD_STATE{};
    undo_light_seams = {};
    lightset_destroy();
    EditTest::TearDown();
  }
  static LIGHT_FIELDS fields_of(ENT_HEADER* e) { return light_get(ent_data_as<LIGHT_DATA>(e)); }
  static ENT_HEADER* light_object(const char* name, int kind, D_POINT at, D_POINT direction = {1, 0, 0}) {
    ENT_HEADER* e = obj_alloc(OT_LIGHT);
    light_init(ent_data_as<LIGHT_DATA>(e), kind, &at, &direction);
    return named(e, name);
  }
};

TEST(LightOptions, EachKindOffersWhatItCanUseAndManyLightsOfferTheUnion) {
  struct Case {
    LIGHT_OFFER offer;
    std::vector<std::int32_t> list;
  };
  const std::int32_t tail[] = {17729, 17730, 17731, 17732, 17112, IDLIST_END};
  const Case cases[] = {
      // A point light: no direction, cone, exponent or axis; it is on.
      {{true, false, false, true, false, false}, {17002, 17652, 17722, -17509, -17723, 17725, -17724, -17102, 17032}},
      // A directional light that is off: no range.
      {{false, false, true, false, true, false}, {17002, 17652, 17722, 17509, -17723, -17725, -17724, 17102, 17031}},
      {{false, true, false, true, false, false}, {17002, 17652, 17722, 17509, 17723, 17725, 17724, 17102, 17032}},
      // Many: no position; on and off both when some are on and some off.
      {{true, false, true, true, true, true}, {17002, 17652, -17722, 17509, -17723, 17725, -17724, 17102, 17031, 17032}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> want = c.list;
    want.insert(want.end(), std::begin(tail), std::end(tail));
    EXPECT_EQ(light_option_list(c.offer), want);
  }
}

TEST(LightMeasures, AnglesExponentsAndDistancesFromAPoint) {
  LIGHT_DATA spot, bulb;
  const D_POINT at{1, 1, 1}, x{1, 0, 0};
  light_init(&spot, LIGHT_SPOT, &at, &x);
  light_init(&bulb, LIGHT_POINT, &at, &x);
  double v = -1;
  const D_POINT on_axis{5, 1, 1}, diagonal{2, 2, 1}, across{1, 4, 1}, behind{-3, 1, 1};
  ASSERT_TRUE(light_angle_from_point(&spot, &diagonal, &v));
  EXPECT_NEAR(v, kPi / 4, 1e-12);
  ASSERT_TRUE(light_angle_from_point(&spot, &behind, &v));
  EXPECT_NEAR(v, kPi / 2, 1e-12);  // never past a right angle
  EXPECT_FALSE(light_angle_from_point(&spot, &at, &v));
  ASSERT_TRUE(light_exponent_from_point(&spot, &on_axis, &v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(light_exponent_from_point(&spot, &across, &v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(light_exponent_from_point(&spot, &diagonal, &v));
  EXPECT_NEAR(std::pow(std::cos(kPi / 4), v), 0.5, 1e-12);
  ASSERT_TRUE(light_distance_from_point(&spot, &diagonal, &v));
  EXPECT_NEAR(v, 1, 1e-12);  // along the axis
  ASSERT_TRUE(light_distance_from_point(&spot, &behind, &v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(light_distance_from_point(&bulb, &behind, &v));
  EXPECT_NEAR(v, 4, 1e-12);
}

TEST_F(LightCommandsTest, APointLightIsNeverAskedADirectionAndUndoTakesItAway) {
  type({"Light Point 1,2,3 done"});
  const auto lights = scene_of(OT_LIGHT);
  ASSERT_EQ(lights.size(), 1u);
  const LIGHT_FIELDS f = fields_of(lights[0]);
  EXPECT_EQ(f.kind, LIGHT_POINT);
  EXPECT_EQ(f.position.x, 1);
  EXPECT_EQ(f.position.z, 3);
  EXPECT_TRUE(f.flags & LIGHT_FLAG_ON);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 249);
  // The next light starts from this one.
  type({"Light Spot 0,0,0 0,0,5 done"});
  ASSERT_EQ(scene_of(OT_LIGHT).size(), 2u);
  const LIGHT_FIELDS g = fields_of(scene_of(OT_LIGHT)[1]);
  EXPECT_EQ(g.kind, LIGHT_SPOT);
  EXPECT_NEAR(g.direction.z, 1, 1e-12);
  ASSERT_EQ(undo_steps_back(2), 1);
  EXPECT_TRUE(scene_of(OT_LIGHT).empty());
}

// From a macro a refused answer ends the command, as every question's does.
TEST_F(LightCommandsTest, ADirectionPointOnThePositionIsRefused) {
  shown();
  type({"Light Spot 2,0,0 0,0,0 done"});
  EXPECT_TRUE(has(shown(), 13412));
  EXPECT_TRUE(scene_of(OT_LIGHT).empty());
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(LightCommandsTest, APointOnASpotsAxisGivesExponentZeroAndAnglesAreTypedInDegrees) {
  type({"Light Spot 2,0,0 0,3,0 Exponent 3 Exponent ^2,4,0 Angle 30 Size 7 done"});
  const auto lights = scene_of(OT_LIGHT);
  ASSERT_EQ(lights.size(), 1u);
  const LIGHT_FIELDS f = fields_of(lights[0]);
  EXPECT_NEAR(f.direction.y, 1, 1e-12);
  EXPECT_EQ(f.exponent, 0);
  EXPECT_NEAR(f.cutoff, kPi / 6, 1e-12);
  EXPECT_EQ(f.symbol_size, 7);
}

TEST_F(LightCommandsTest, EditingOneLightMovesItAndUndoMovesItBack) {
  ENT_HEADER* a = light_object("a", LIGHT_POINT, {0, 0, 0});
  type({"LightEdit a done Position 5,6,7 done"});
  EXPECT_EQ(fields_of(a).position.y, 6);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 250);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(fields_of(a).position.y, 0);
  ASSERT_EQ(undo_steps_forward(1), 1);
  EXPECT_EQ(fields_of(a).position.z, 7);
}

TEST_F(LightCommandsTest, ManyLightsTakeAStepFromTheFirstLightThatUsesIt) {
  ENT_HEADER* sun = light_object("s", LIGHT_DIRECTIONAL, {0, 0, 0});
  ENT_HEADER* bulb = light_object("b", LIGHT_POINT, {0, 0, 0});
  ENT_HEADER* spot = light_object("p", LIGHT_SPOT, {10, 0, 0});
  // The range is measured from the first point-or-spot light: 20 from the bulb
  // (10 along the spot's axis from the spot).
  type({"LightEdit s b p done Range ^20,0,0 off done"});
  for (ENT_HEADER* e : {sun, bulb, spot}) {
    EXPECT_NEAR(fields_of(e).range, 20, 1e-9);
    EXPECT_FALSE(fields_of(e).flags & LIGHT_FLAG_ON);
  }
  // The position stays each light's own.
  EXPECT_EQ(fields_of(spot).position.x, 10);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(fields_of(spot).range, 0);
  EXPECT_TRUE(fields_of(bulb).flags & LIGHT_FLAG_ON);
}

TEST_F(LightCommandsTest, TheAmbientLevelIsStoredWithTheLightAndUndone) {
  ASSERT_TRUE(lightset_create());
  undo_light_seams.ambient_block = [](int block) {
    return block == 0 ? lightset_get()->global_ambient : lightset_get()->fallback_ambient;
  };
  type({"Light Point 0,0,0 Backlight 50 done"});
  EXPECT_FLOAT_EQ(lightset_get()->global_ambient[1], 0.5f);
  EXPECT_FLOAT_EQ(lightset_get()->global_ambient[3], 1.f);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_FLOAT_EQ(lightset_get()->global_ambient[1], 0.2f);
  EXPECT_TRUE(scene_of(OT_LIGHT).empty());
}

TEST_F(LightCommandsTest, DnmLightSwitchesTheLivePreviewThatTheMenuShows) {
  std::uint16_t state = 1;
  ASSERT_EQ(light_menu_state(MENU_QUERY_STATE, 2323, &state, 0, 0), 1);
  EXPECT_EQ(state, 0);
  type({"DnmLight"});
  EXPECT_EQ(light_cmd_state.live_preview, 1);
  ASSERT_EQ(light_menu_state(MENU_QUERY_STATE, 2323, &state, 0, 0), 1);
  EXPECT_EQ(state, MENU_STATE_CHECKED);
  type({"DnmLight"});
  ASSERT_EQ(light_menu_state(MENU_QUERY_STATE, 2323, &state, 0, 0), 1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(light_menu_state(4, 2323, &state, 0, 0), 0);
}

// Lights the render list holds: drawn into it, each with its number in the
// scene light table.
class RenderedLightsTest : public LightCommandsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(omod_add_cell_provider(&draw_cells_provide));
    LightCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    for (int v = 0; v < 2; ++v) views_state.view_array[v].flags = VIEW_DRAWN;
    kept_model_ = model_seams;
    kept_views_ = objops_views;
    draw_fill_seams();
    ASSERT_TRUE(lightset_create());
    displist_state.displist5_mode = 2;
    kept_entry_ = macro_seams.req_coordinate_entry;
  }
  void TearDown() override {
    render_lists_free();
    bstream_free(&displist_state.displist5);
    views_free();
    model_seams = kept_model_;
    objops_views = kept_views_;
    LightCommandsTest::TearDown();
    omod_clear_cell_providers();
  }
  static ENT_HEADER* drawn(ENT_HEADER* e) {
    EXPECT_EQ(omod_draw_object(0x1F, e), 1);
    EXPECT_NE(displist_object_light(e), 0);
    return e;
  }
  static int (*kept_entry_)(double point[3]);
  MODEL_SEAMS kept_model_;
  OBJOPS_VIEWS kept_views_;
};
int (*RenderedLightsTest::kept_entry_)(double point[3]) = nullptr;

// While LightEdit runs the original light is out of the views and flagged
// hidden, its edited copy standing in; at the end it is back, drawn with the
// edit, and undo takes the edit back.
TEST_F(RenderedLightsTest, LightEditHidesTheOriginalsWhileEditing) {
  ENT_HEADER* a = drawn(light_object("a", LIGHT_POINT, {0, 0, 0}));
  static ENT_HEADER* seen_object;
  static std::uint32_t flags_while;
  static std::int32_t light_while;
  seen_object = a;
  macro_seams.req_coordinate_entry = [](double point[3]) {
    flags_while = seen_object->flags;
    light_while = displist_object_light(seen_object);
    return kept_entry_(point);
  };
  type({"LightEdit a done Range ^20,0,0 done"});
  EXPECT_TRUE(flags_while & ENT_HIDDEN);
  EXPECT_EQ(light_while, 0);
  EXPECT_FALSE(a->flags & ENT_HIDDEN);
  EXPECT_NEAR(fields_of(a).range, 20, 1e-9);
  EXPECT_NE(displist_object_light(a), 0);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(fields_of(a).range, 0);
  EXPECT_FALSE(a->flags & ENT_HIDDEN);
}

}  // namespace
