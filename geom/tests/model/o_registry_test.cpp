/*
 * Checks how the table of object types and operations is built and what its handlers answer. A
 * build lets hooks add types, then lets hooks and cell providers fill operation cells; a refusal
 * at one of these steps fails the whole build. The tests set hooks or providers first and then
 * call rebuild(), since a table already built does not pick them up. Later tests call through the
 * finished table for frames, instances and transforms. Hooks, providers and the diagnostic mode
 * are global state that the fixture resets after each test.
 */
#include <gtest/gtest.h>

#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "geom/model/o_handlers.h"
#include "geom/model/o_model.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

// A module that registers a room-like type through the hooks.
int g_room = -1;
// Shows that a copy went through this module's own handler, since copy_room counts and then leaves
// the work to the shared composite copier.
int g_room_copies = 0;
void add_room() { g_room = omod_register_geometry("Room", 220, -1, nullptr, 1); }
int copy_room(const ENT_HEADER* source, ENT_HEADER* copy) {
  ++g_room_copies;
  return omod_copy_composite(source, copy);
}
// Needs the index that add_room stored in g_room, so it has to run from the operations hook, after
// the types are added.
void set_room_cells() {
  omod_set_cell(omod_ops.omod_op_traits, g_room, 11);
  omod_set_cell(omod_ops.omod_op_name_text, g_room, 29301);
  omod_set_cell(omod_ops.omod_op_copy, g_room, omod_cell(&copy_room));
  omod_set_cell(omod_ops.omod_op_walk, g_room, omod_cell(&omod_walk_group));
}

class RegistryTest : public ModelTest {
 protected:
  // Hooks and providers outlive a test, and the next build would run them again. They are cleared
  // before the base fixture takes down its own part.
  void TearDown() override {
    for (HookSlot s : {HOOK_ADD_OBJECT_TYPES, HOOK_AFTER_OBJECT_TYPES, HOOK_ADD_TYPE_OPERATIONS}) hook_set<HookVoidFn>(s, nullptr);
    omod_clear_cell_providers();
    app_state.diag_mode = 0;
    ModelTest::TearDown();
  }
  // A fresh build with the hooks as set.
  static int rebuild() {
    omod_free_tables();
    return omod_build_tables();
  }
};

// The core table has types 0 to 15 and operations 0 to 36, copy and edit being the last two.
// Lookups just outside these ranges, type -1 or operation 37, answer 0 or a null row.
TEST_F(RegistryTest, TheCoreTypesAndOperations) {
  EXPECT_EQ(omod_table.type_count, 16);
  EXPECT_EQ(omod_table.op_count, 37);
  EXPECT_EQ(omod_ops.omod_op_copy, 35);
  EXPECT_EQ(omod_ops.omod_op_edit, 36);
  EXPECT_EQ(omod_type_by_name("brep"), OT_BREP);
  EXPECT_EQ(omod_type_by_code(-15), OT_NOTE);
  EXPECT_EQ(omod_type_by_code(11), OT_INSERT);
  EXPECT_EQ(omod_table.sizes[OT_DIM], 419);
  EXPECT_EQ(omod_bits.omod_bit_point, 1u);
  EXPECT_EQ(omod_bits.omod_bit_brep, 16u);
  EXPECT_EQ(omod_bits.omod_bit_polyline, 64u);
  EXPECT_EQ(omod_method(-1, omod_ops.omod_op_traits), 0);
  EXPECT_EQ(omod_method(OT_LINE, omod_table.op_count), 0);
  EXPECT_EQ(omod_method_row(37), nullptr);
  // A default that answers 1; every core type copies.
  auto release = omod_handler<OmodReleaseFn>(omod_method(OT_LINE, omod_ops.omod_op_release));
  ASSERT_NE(release, nullptr);
  ENT_HEADER* l = obj_alloc(OT_LINE);
  // The handler called directly does not free the record itself, so obj_destroy is still needed
  // for it.
  EXPECT_EQ(release(l), 1);
  obj_destroy(l, nullptr);
  for (int t = 0; t < OT_CORE_COUNT; ++t) EXPECT_NE(omod_method(t, omod_ops.omod_op_copy), 0) << t;
  for (int t = 0; t < 16; ++t) EXPECT_TRUE(typeset_test(&omod_table.all_types, t));
  EXPECT_FALSE(typeset_test(&omod_table.all_types, 16));
}

TEST_F(RegistryTest, AModuleTypeThroughTheHooksJoinsTheCompositeSet) {
  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &add_room);
  hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &set_room_cells);
  ASSERT_TRUE(rebuild());
  // The core types fill 0 to 15, so the first added type gets index 16, and its code comes out as
  // -16.
  EXPECT_EQ(g_room, 16);
  EXPECT_EQ(omod_table.codes[16], -16);
  const OMOD_TYPESET& composite = omod_table.trait_sets[0];
  for (int t = 0; t < 17; ++t)
    EXPECT_EQ(typeset_test(&composite, t) != 0,
              t == OT_PATH || t == OT_GROUP || t == OT_INSERT || t == OT_PANEL || t == 16)
        << t;
  EXPECT_TRUE(typeset_test(&omod_table.all_types, 16));
  EXPECT_EQ(omod_method(16, omod_ops.omod_op_name_text), 29301);
  // The module's copy cell is the one a copy calls.
  ENT_HEADER* room = obj_alloc(16);
  ENT_HEADER* copy = nullptr;
  g_room_copies = 0;  // counted from this run on
  ASSERT_TRUE(obj_copy_tree(room, &copy, 0, nullptr));
  EXPECT_EQ(g_room_copies, 1);
  obj_destroy(copy, nullptr);
  obj_destroy(room, nullptr);
}

// Each case makes the build fail; everything it made is freed (the sanitizer
// build sees no leak) and the table stays unbuilt.
int g_extra_bits = 0;
// Registers g_extra_bits types that each ask for a geometry bit by passing the address of one. The
// names are in static storage, so they stay valid after the hook returns.
void add_many_geometries() {
  static std::uint32_t bit;
  static char names[40][16];
  for (int i = 0; i < g_extra_bits; ++i) {
    std::snprintf(names[i], sizeof names[i], "G%d", i);
    omod_register_geometry(names[i], 8, -1, &bit, 1);
  }
}
std::int32_t g_simple_size = 0;
void add_simple() { omod_register_geometry("Big", g_simple_size, -1, nullptr, 1); }
void add_duplicate() { omod_register_geometry("LINE", 8, -1, nullptr, 0); }
// Closing the registration from inside a hook makes the build that called the hook fail.
void failing_hook() { omod_close_registration(); }

TEST_F(RegistryTest, ABadRegistrationFailsTheWholeBuild) {
  // Seven core geometries: 25 more fit, the 26th is the 33rd bit.
  g_extra_bits = 25;
  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &add_many_geometries);
  EXPECT_TRUE(rebuild());
  g_extra_bits = 26;
  EXPECT_FALSE(rebuild());
  EXPECT_FALSE(omod_tables_built());

  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &add_simple);
  // The largest accepted data size is 419, the size of OT_DIM; one byte more is refused.
  g_simple_size = 419;
  EXPECT_TRUE(rebuild());
  g_simple_size = 420;
  EXPECT_FALSE(rebuild());

  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &add_duplicate);
  EXPECT_FALSE(rebuild());

  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
  for (HookSlot s : {HOOK_AFTER_OBJECT_TYPES, HOOK_ADD_TYPE_OPERATIONS}) {
    hook_set<HookVoidFn>(s, &failing_hook);
    EXPECT_FALSE(rebuild()) << s;
    // Each hook is cleared before the next is tried, so every failure comes from one hook alone.
    hook_set<HookVoidFn>(s, nullptr);
  }
  // A clean build still works after all these failures, so none of them left anything behind that
  // blocks it.
  EXPECT_TRUE(rebuild());
}

TEST_F(RegistryTest, InDebugModeARefusalSaysWhyInABox) {
  app_state.diag_mode = 1;
  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &add_simple);
  g_simple_size = 420;
  EXPECT_FALSE(rebuild());
  // One refusal gives exactly one box, and its text names the rejected size.
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.shown().back().caption, "!");
  EXPECT_NE(boxes_.last_text().find("420"), std::string::npos);
}

TEST_F(RegistryTest, ACellProviderWritesItsCellsAndItsFailureFailsTheBuild) {
  static int calls;
  calls = 0;  // a static keeps the count of an earlier run
  omod_add_cell_provider([] {
    ++calls;
    return omod_set_cell(omod_ops.omod_op_describe, OT_LINE, 0);
  });
  ASSERT_TRUE(rebuild());
  // The provider ran once for the one build, and its 0 replaced the describe cell of the line.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(omod_method(OT_LINE, omod_ops.omod_op_describe), 0);
  omod_clear_cell_providers();
  // A provider that returns 0 reports failure, and that fails the build even though it wrote no
  // cell.
  omod_add_cell_provider([] { return 0; });
  EXPECT_FALSE(rebuild());
}

TEST_F(RegistryTest, FramesClosuresAndTheInstanceFallback) {
  ENT_HEADER* g = composite(OT_GROUP);
  ent_data_as<GROUP_DATA>(g)->placement = model_test::shifted(1, 2, 3);
  MAT4 f;
  int mirror = -1;
  ASSERT_TRUE(omod_object_frame(g, &f, &mirror));
  EXPECT_EQ(f[3], 1);
  EXPECT_EQ(mirror, 0);
  // A negative first element turns one axis round, which makes the frame left-handed and sets
  // mirror to 1.
  ent_data_as<GROUP_DATA>(g)->placement[0] = -1;
  ASSERT_TRUE(omod_object_frame(g, &f, &mirror));
  EXPECT_EQ(mirror, 1);
  // A group placed in other units keeps its orientation, mirrored or not.
  MAT4& placed = ent_data_as<GROUP_DATA>(g)->placement;
  placed = model_test::shifted(1, 2, 3);
  // Scaling by 1e-3 takes the determinant to about 1e-9. It is tiny but still positive, so a test
  // against a fixed tolerance would wrongly take the group for degenerate or mirrored.
  mat4_scale_uniform(&placed, 1e-3);
  ASSERT_TRUE(omod_object_frame(g, &f, &mirror));
  EXPECT_EQ(mirror, 0);
  mat4_scale_axis(&placed, 2, -1);
  ASSERT_TRUE(omod_object_frame(g, &f, &mirror));
  EXPECT_EQ(mirror, 1);

  // The frame of a line has its origin at the start and a unit x axis along the line. The line is
  // 2 long, so x = 1 lands halfway, at (1, 2, 0).
  ENT_HEADER* l = line({1, 1, 0}, {1, 3, 0});
  ASSERT_TRUE(omod_object_frame(l, &f, &mirror));
  D_POINT o{0, 0, 0}, x{1, 0, 0}, p;
  mat4_xform_point(&f, &o, &p);
  EXPECT_TRUE(geo_test::near(p, {1, 1, 0}));
  mat4_xform_point(&f, &x, &p);
  EXPECT_TRUE(geo_test::near(p, {1, 2, 0}));

  // The flag starts at -1 to show that the call writes it even when the answer is -1.
  std::int32_t flag = -1;
  EXPECT_EQ(omod_object_closure(l, &flag), -1);
  EXPECT_EQ(flag, 0);
  MAT4 placement;
  D_POINT box[2];
  EXPECT_EQ(omod_object_instance(l, &placement, box), 0);
  ent_data_as<GROUP_DATA>(g)->box[1] = {5, 5, 5};
  ASSERT_EQ(omod_object_instance(g, &placement, box), 1);
  EXPECT_TRUE(geo_test::near(box[1], {5, 5, 5}));
  // The construction commands' form: each part only when asked, nothing
  // written for an object without a placement.
  D_POINT segment[2] = {{7, 7, 7}, {7, 7, 7}};
  MAT4 untouched = model_test::shifted(9, 9, 9);
  EXPECT_EQ(obj_get_snap_points(l, segment, &untouched), 0);
  EXPECT_TRUE(geo_test::near(segment[0], {7, 7, 7}));
  EXPECT_EQ(untouched[3], 9);
  ASSERT_EQ(obj_get_snap_points(g, segment, nullptr), 1);
  EXPECT_TRUE(geo_test::near(segment[1], {5, 5, 5}));
  ASSERT_EQ(obj_get_snap_points(g, nullptr, &untouched), 1);
  EXPECT_EQ(untouched[3], placement[3]);
  obj_destroy(l, nullptr);
  obj_destroy(g, nullptr);
}

TEST_F(RegistryTest, TransformsMoveTheData) {
  const MAT4 m = model_test::shifted(10, 0, 0);
  LINE_DATA l{{0, 0, 0}, {1, 0, 0}};
  omod_call_transform(OT_LINE, &l, &m);
  EXPECT_TRUE(geo_test::near(l.end, {11, 0, 0}));
  // An arc keeps its sense about its normal and its start angle under a turn.
  ARC_DATA a{};
  a.radius = 1;
  a.normal = {0, 0, 1};
  a.start = {1, 0, 0};
  a.end = {0, 1, 0};
  a.sweep = GEO_HALF_PI;
  MAT4 turn;
  mat4_identity(&turn);
  mat4_rotate_axis(&turn, 3, 90);
  // The quarter turn takes the start from (1, 0, 0) to (0, 1, 0), so the start angle is worked out
  // again as half pi. The sweep is relative to the start and must stay exactly as it was.
  omod_call_transform(OT_ARC, &a, &turn);
  EXPECT_TRUE(geo_test::near(a.start, {0, 1, 0}));
  EXPECT_TRUE(geo_test::near(a.normal, {0, 0, 1}));
  EXPECT_NEAR(a.start_angle, GEO_HALF_PI, 1e-9);
  EXPECT_EQ(a.sweep, GEO_HALF_PI);
  // A type without a transform is left alone.
  LIGHT_DATA light{};
  // A mark in the raw record shows that the call changed nothing.
  light.record[0] = 9;
  omod_call_transform(OT_LIGHT, &light, &m);
  EXPECT_EQ(light.record[0], 9);
}

}  // namespace
