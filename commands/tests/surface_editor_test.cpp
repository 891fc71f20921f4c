// The surface control-net editor through the command loop on a torus made as
// a spline-surface body: points and rows moved, weights, closing and opening,
// a pole and a degree, the body rebuilt from the builder in one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "frame/commands/cmdreg.h"
#include "geom/surface/surf_builder.h"
#include "geom/surface/surf_net.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_revolve.h"
#include "geom/tests/geo_test.h"
#include "input/select/typeset.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/editors/surf_edit.h"
#include "ui/select/pick_prompt.h"

namespace {

using modelling_test::ModellingTest;

constexpr std::int32_t kSurfaceEditWord = 1070;

// What the last run of the stand-in command saw.
struct SurfaceSeen {
  int result = -1;
  SURF_DEF def{};
};
SurfaceSeen g_surface_seen;

// The stand-in of the surface editing command: the picked body's surface
// loaded, edited, and the body made again from it in one step.
int probe_esurf() {
  OMOD_TYPESET types{};
  bitset_add(&types, omod_table.none);
  bitset_add(&types, OT_BREP);
  ENT_HEADER* body = nullptr;
  if (inp_pick_object_filtered(&types, 0, "body", nullptr, &body) != 3 || !body) return 0;
  SURF_DEF def{};
  SURF_BUILDER b{};
  if (!surf_body_definition(body, &def)) return 0;
  const int loaded = surf_record_load(&def, &b);
  surf_definition_free(&def);
  if (!loaded) return 0;
  undo_begin_step(kSurfaceEditWord);
  g_surface_seen.result = surf_edit_menu(&b);
  int out = 2;
  if (g_surface_seen.result == 3) {
    SURF_DEF made{};
    SURF_GRID grid{};
    ENT_HEADER* fresh = nullptr;
    if (surf_builder_to_definition(&b, &made) && surf_grid_init(&grid, 2) && surf_builder_sample(&b, &grid))
      fresh = surf_body_from_grid(&made, &grid);
    surf_grid_free(&grid);
    if (fresh) {
      surf_definition_free(&g_surface_seen.def);
      surf_builder_to_definition(&b, &g_surface_seen.def);
      lst_remove_in_slot(0, &scene_state.scene_objects, body);
      undo_note_removed(body);
      obj_add_to_scene(fresh);
      undo_note_added(fresh);
      undo_commit_step();
      obj_store_output(fresh);
      out = 3;
    }
    surf_definition_free(&made);
  }
  if (out != 3) undo_cancel_step();
  surf_builder_free(&b);
  return out;
}

class SurfaceEditorTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    cmd_set_handler(kSurfaceEditWord, &probe_esurf);
    // A small pick square: the torus's net lies some pixels apart at this scale.
    saved_pick_ = view_coords_state.pick_size;
    view_coords_state.pick_size = 2;
    g_surface_seen = SurfaceSeen{};
  }
  void TearDown() override {
    view_coords_state.pick_size = saved_pick_;
    surf_definition_free(&g_surface_seen.def);
    surf_edit_state = SURF_EDIT_STATE{};
    mat4_identity(&surf_state.construction_frame);
    undo_kinds_clear();
    undo_clear_history();
    ModellingTest::TearDown();
  }
  // A torus of ring radius 5 and tube radius 1 about z, in the scene as tor.
  static ENT_HEADER* torus() {
    ENT_HEADER* t = surf_make_torus(5, 5, 1, 0);
    EXPECT_NE(t, nullptr);
    return named(t, "tor");
  }

 private:
  std::int16_t saved_pick_ = 10;
};

// The definition's control point (i, j).
D_POINT def_point(const SURF_DEF& d, int i, int j) { return d.points[i + j * d.nu]; }

TEST_F(SurfaceEditorTest, PointsAndRowsMovedAndWeighted) {
  torus();
  // Point (0, 0) by its number; on a surface closed both ways its three
  // partners at the seams follow.
  type({"#t2 esurf tor knots move 1 6,0,3 done"});
  ASSERT_EQ(g_surface_seen.result, 3);
  const SURF_DEF& d = g_surface_seen.def;
  ASSERT_EQ(d.nu, 7);
  const int last = d.nv - 1;
  for (auto [i, j] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{0, last}, std::pair{6, last}})
    EXPECT_TRUE(geo_test::near(def_point(d, i, j), {6, 0, 3}, 1e-9)) << i << "," << j;
  EXPECT_EQ(undo_count(), 1);
  // Row 0 picked on its segment from (6, 0) to (6, 6) and lifted by 2 with its element 3.
  std::vector<double> z0, z_last;
  for (int i = 0; i < 7; ++i) {
    z0.push_back(def_point(d, i, 0).z);
    z_last.push_back(def_point(d, i, last).z);
  }
  type({"#t3 esurf t2 slines move 6,3,0 -6,0,2 done"});
  ASSERT_EQ(g_surface_seen.result, 3);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(def_point(g_surface_seen.def, i, 0).z, z0[static_cast<std::size_t>(i)] + 2, 1e-9) << i;
    EXPECT_NEAR(def_point(g_surface_seen.def, i, last).z, z_last[static_cast<std::size_t>(i)] + 2, 1e-9) << i;
  }
  EXPECT_NEAR(def_point(g_surface_seen.def, 1, 1).z, 1, 1e-9);
  // A weight of a point and of a row.
  type({"#t4 esurf t3 knots weight 1 0.5 done"});
  ASSERT_EQ(g_surface_seen.result, 3);
  EXPECT_NEAR(g_surface_seen.def.params[0].w, 0.5, 1e-12);
  EXPECT_NEAR(g_surface_seen.def.params[6].w, 0.5, 1e-12);
  EXPECT_EQ(undo_count(), 3);
  type({"undo 1", "undo 1", "undo 1"});
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
}

TEST_F(SurfaceEditorTest, OpeningClosingPoleAndDegree) {
  torus();
  // Closed both ways: close is disabled. Open the second direction at row 0,
  // the first at column 0, make column 0 a pole, raise a degree.
  type({"#t2 esurf tor break 6,3,0 break 5,0,1 done"});
  ASSERT_EQ(g_surface_seen.result, 3);
  EXPECT_EQ(g_surface_seen.def.flags & 0x300, 0);
  EXPECT_EQ(g_surface_seen.def.nu, 6);
  EXPECT_EQ(g_surface_seen.def.nv, 8);
  type({"#t3 esurf t2 pole 1 done"});
  ASSERT_EQ(g_surface_seen.result, 3);
  const SURF_DEF& d = g_surface_seen.def;
  for (int i = 1; i < d.nu; ++i) EXPECT_TRUE(geo_test::near(def_point(d, i, 0), def_point(d, 0, 0), 1e-9)) << i;
  type({"#t4 esurf t3 degree 1 3 done"});
  ASSERT_EQ(g_surface_seen.result, 3);
  EXPECT_EQ(g_surface_seen.def.dv, 3);
  // Closing the first direction at a column: the pole's former ring runs
  // from (6, 0) to (6, 6) now.
  type({"#t5 esurf t4 close 6,3,0 done"});
  ASSERT_EQ(g_surface_seen.result, 3);
  EXPECT_TRUE(g_surface_seen.def.flags & 0x100);
}

TEST_F(SurfaceEditorTest, OutOfRangeNumbersAndLeavingWithoutAChange) {
  torus();
  ENT_HEADER* before = scene_of(OT_BREP)[0];
  shown();
  type({"esurf tor knots move 9", "1 6,0,3 done"});
  EXPECT_TRUE(has(shown(), 13211));
  EXPECT_EQ(g_surface_seen.result, 3);
  type({"undo 1"});
  g_surface_seen.result = -1;
  type({"esurf tor done"});
  EXPECT_EQ(g_surface_seen.result, REQ_DONE);
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  EXPECT_EQ(scene_of(OT_BREP)[0], before);
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(SurfaceEditorTest, PicksFollowTheDisplayMode) {
  SPLINE p;
  double ratio = 0;
  ASSERT_TRUE(surf_torus_profile(5, 5, 1, &p, &ratio));
  SURF_BUILDER b{};
  ASSERT_TRUE(surf_revolve_builder(&p, ratio, SURF_CLOSED_FIRST | SURF_CLOSED_SECOND, &b));
  surf_edit_state = SURF_EDIT_STATE{};
  surf_edit_state.builder = &b;
  // With column 3 shown alone, the row pick answers column 3 wherever the pointer is.
  surf_edit_state.display_mode = 4;
  surf_edit_state.sel[9] = 3;
  int i = -1, j = -1, second = -1;
  ASSERT_EQ(surf_net_pick_row(0, 0, &b, &i, &j), 1);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, -(b.nv / 2));
  // The whole net: the segment from (6, 0) to (6, 6) is row 0's; its nearer end is picked.
  surf_edit_state.display_mode = 1;
  surf_edit_state.sel[9] = 0;
  const D_POINT near_start = {6, 1, 0};
  std::int16_t sx = 0, sy = 0;
  view_project_point(&near_start, &sx, &sy);
  ASSERT_EQ(surf_net_pick_point(sx, sy, &b, &i, &j, &second), 1);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(second, 1);
  ASSERT_EQ(surf_net_pick_row(sx, sy, &b, &i, &j), 1);
  EXPECT_EQ(i, -(b.nu / 2));
  EXPECT_EQ(j, 0);
  // Nothing there.
  const D_POINT away = {30, 30, 0};
  view_project_point(&away, &sx, &sy);
  EXPECT_EQ(surf_net_pick_point(sx, sy, &b, &i, &j, &second), 0);
  surf_edit_state = SURF_EDIT_STATE{};
  surf_builder_free(&b);
}

}  // namespace
