// Closed planar contours grouped by their plane through an object walk: the
// same and the reversed normal share a plane, open and flat-less curves
// make none, and the length tolerance decides how near two planes are one.
#include "commands/construct/hatch_planes.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/construct/hatch/hatch_command.h"
#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/tmpl_lookup.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "geom/model/o_walk.h"
#include "scene/drafting/drafting.h"

namespace {

using modelling_test::ModellingTest;

// Walks the scene with hatch_walk_before and hatch_walk_geometry as its steps and checks how
// closed planar contours are sorted into a table of planes. The steps reach the table only through
// user[0] of the walk, so that entry must be set before either is called. Walks add to the table
// without emptying it, and a test that needs a fresh count has to free and create it again. The
// length tolerance is global, so the fixture saves and restores it.
class HatchPlanesTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    saved_tolerance_ = geo_tolerance;
    ASSERT_TRUE(hatch_planes_init(&table_));
  }
  void TearDown() override {
    hatch_planes_free(&table_);
    geo_tolerance = saved_tolerance_;
    ModellingTest::TearDown();
  }
  static ENT_HEADER* circle(double z, double nz) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{10, {0, 0, nz}, {0, 0, z}};
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // A path of one line: open.
  static ENT_HEADER* open_path() {
    PATH_DATA* data = nullptr;
    ENT_HEADER* path = path_new(nullptr, &data);
    ENT_HEADER* l = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(l) = LINE_DATA{{0, 0, 0}, {10, 0, 0}};
    l->owner = path;
    lst_append_in_slot(0, &data->members, l);
    // The extents are measured after the line is linked, since they come from the members.
    group_update_extents(path);
    lst_append_in_slot(0, &scene_state.scene_objects, path);
    return path;
  }
  // The scene walked with the two steps; the contours each plane holds.
  std::vector<std::vector<ENT_HEADER*>> walk_scene() {
    OMOD_WALK model;
    omod_walk_init(&model);
    model.mode = 1;
    // The user entries are integers, so the table's address is stored as one.
    model.user[0] = reinterpret_cast<std::intptr_t>(&table_);
    model.pre = &hatch_walk_before;
    model.element = &hatch_walk_geometry;
    EXPECT_NE(omod_walk_chain_with(1, 0, scene_state.scene_objects.first, &model), 0);
    std::vector<std::vector<ENT_HEADER*>> out;
    for (std::int32_t i = 0; i < table_.count; ++i) {
      const auto* p = static_cast<HATCH_PLANE*>(barr_at(&table_, i));
      std::vector<ENT_HEADER*> items;
      for (std::int32_t k = 0; k < p->items.count; ++k) {
        const auto* item = static_cast<HATCH_PLANE_ITEM*>(barr_at(&p->items, k));
        MAT4 identity;
        mat4_identity(&identity);
        // The contours lie directly in the scene with no placed group around them, so the matrix
        // kept with each must be exactly the identity.
        for (int m = 0; m < 16; ++m) EXPECT_EQ(item->matrix.m[m], identity.m[m]);
        items.push_back(item->contour);
      }
      out.push_back(items);
    }
    return out;
  }
  BARR table_{};
  double saved_tolerance_ = 0;
};

TEST_F(HatchPlanesTest, ReversedNormalWithNegatedOffsetSharesThePlane) {
  ENT_HEADER* up = circle(5, 1);
  // The normal is reversed and the offset becomes -5, which describes the same plane as normal 1
  // with offset 5. The circle at 6 is parallel to it and needs its own entry.
  ENT_HEADER* down = circle(5, -1);
  ENT_HEADER* other = circle(6, 1);
  const auto planes = walk_scene();
  ASSERT_EQ(planes.size(), 2u);
  // Within a plane the contours keep the order of the walk.
  EXPECT_EQ(planes[0], (std::vector<ENT_HEADER*>{up, down}));
  EXPECT_EQ(planes[1], (std::vector<ENT_HEADER*>{other}));
}

TEST_F(HatchPlanesTest, NearPlanesShareAnEntryWithinTheLengthTolerance) {
  struct Case {
    double gap, tolerance;
    std::size_t planes;
  };
  // The same tolerance of 1e-7 joins planes 1e-8 apart and separates planes 1e-6 apart.
  for (const Case c : {Case{1e-8, 1e-7, 1}, Case{1e-6, 1e-7, 2}}) {
    scene_state_clear();
    scene_state_init();
    // Without a new table the plane found in the first row would be counted again in the second.
    hatch_planes_free(&table_);
    ASSERT_TRUE(hatch_planes_init(&table_));
    geo_tolerance = c.tolerance;
    circle(0, 1);
    circle(c.gap, 1);
    EXPECT_EQ(walk_scene().size(), c.planes) << c.gap;
  }
}

TEST_F(HatchPlanesTest, OpenContoursAndOtherObjectsMakeNoPlane) {
  open_path();
  ENT_HEADER* l = line("l", {0, 0, 0}, {1, 1, 0});
  EXPECT_TRUE(walk_scene().empty());
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(&table_);
  EXPECT_EQ(hatch_walk_before(l, &walk), 1);
  EXPECT_EQ(hatch_walk_geometry(l, &walk), 3);
  ENT_HEADER* square = square_polyline(0, 0, 4);
  // The step answers 3 for the line and for the square alike, so only the table's count tells that
  // a contour was taken.
  EXPECT_EQ(hatch_walk_geometry(square, &walk), 3);
  EXPECT_EQ(table_.count, 1);
  // The square was handed to the step directly and belongs to no list here, so it is destroyed
  // without one.
  obj_destroy(square, nullptr);
}

TEST_F(HatchPlanesTest, TheHatchCommandsParameterWordOpensTheStyleDialog) {
  tmpl_language_finder_install();
  ordel_test::HeadlessBoxes boxes;
  hatch_style = HATCH_STYLE{};
  hatch_seams.style_dialog = &hatch_style_from_dialog;
  // The script has to be loaded before the command, because the dialog takes its answers from it
  // while the command runs. Field 1001 is the angle in degrees and 1004 the scale; button 1202
  // accepts and 1203 cancels.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 1001 90\nset 1004 2.5\npress 1202\n").empty());
  // The selection asks only when there is something to choose.
  circle(0, 1);
  type({"hatch parameter"});
  EXPECT_NEAR(hatch_style.angle, 3.14159265358979323846 / 2, 1e-12);
  EXPECT_EQ(hatch_style.scale, 2.5);
  // The script did not touch the pattern, so accepting the dialog must leave it at 0.
  EXPECT_EQ(hatch_style.pattern, 0);
  // Cancelled, the style stays.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 1004 7\npress 1203\n").empty());
  type({"hatch parameter"});
  EXPECT_EQ(hatch_style.scale, 2.5);
  // The fixture's TearDown does not cover the dialog hook, the style or the template finder, so
  // they are put back here.
  hatch_seams = HATCH_SEAMS{};
  hatch_style = HATCH_STYLE{};
  plat::tmpl_set_finder(nullptr);
}

}  // namespace
