// A built panel in a scene file: saved, opened in place of the scene and
// saved again gives the same bytes, its shapes and treatment found again.
#include <gtest/gtest.h>

#include <string>

#include "geom/model/o_panel.h"
#include "geom/surface/section_shape.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_build.h"
#include "scene/tests/file/body_fixture.h"
#include "testing/temp_folder.h"

namespace {

// Fixture that adds the scene file seams, the panel registries and the named-table seams to
// BodyTest, in that order; TearDown takes them away in reverse.
class PnlFileTest : public body_test::BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    if (HasFatalFailure()) return;
    scene_file_seams_install();
    pnl_registry_init();
    named_tables_seams_install();
  }
  void TearDown() override {
    // Objects are still in this list when an assertion stops the test between opening the file and
    // the move to the scene. They go first, while the registries are still there; after a full run
    // the list is empty.
    obj_destroy_list(&loaded_);
    named_tables_seams_remove();
    pnl_registry_free();
    scene_file_seams_remove();
    BodyTest::TearDown();
  }
  std::string save(const char* name) {
    const std::string path = folder_.str() + name;
    std::int32_t count = 0;
    // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and this function
    // must return a string.
    EXPECT_EQ(scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
    return path;
  }
  ordel_test::TempFolder folder_{"pnl_file"};
  ENT_LIST loaded_{};
};

TEST_F(PnlFileTest, ABuiltPanelComesBackAndSavesTheSameBytes) {
  const double side[2] = {600, 400}, notch[2] = {50, 20};
  const std::int32_t shape = pnl_shape_define("Side", 1000, sizeof side, side);
  const std::int32_t band = pnl_treatment_define_params("Band", 2, 1000, sizeof notch, notch, 3, "abc");
  ASSERT_GT(shape, 0);
  ASSERT_GT(band, 0);
  PNL_WORK w;
  pnl_work_init(&w);
  ASSERT_TRUE(pnl_base_set(&w, PNL_FROM_SHAPE_ID, 0, 0, nullptr, shape, nullptr));
  pnl_work_set_thickness(&w, 16);
  PNL_PLACE p{};
  p.mode = 9;
  p.a[1] = -5;
  p.normal = {0, 0, 1};
  p.flags = PNL_CUT;
  ASSERT_TRUE(pnl_op_add_from_params(&w, 1000, sizeof notch, notch, &p));
  ASSERT_TRUE(pnl_assign_add_by_treatment(&w, 1, 1, band));
  ENT_HEADER* panel = pnl_body_build(&w, 1);
  ASSERT_NE(panel, nullptr);
  to_scene(panel);

  const std::string first = save("a.j7");
  D_POINT box[2];
  SCENE_INFO* info = scene_info_new();
  lst_init(&loaded_);
  ASSERT_EQ(scene_load_file(first.c_str(), &box[0], &box[1], info, nullptr, &loaded_, nullptr, 0), 1);
  vfree_if_set(info);
  ASSERT_EQ(loaded_.count, 1);
  // The opened panel in place of the old one.
  obj_destroy_list(&scene_state.scene_objects);
  // The head is read again on each pass, since an object leaves this list before the scene takes
  // it.
  while (ENT_HEADER* e = loaded_.first) {
    lst_remove_in_slot(0, &loaded_, e);
    to_scene(e);
  }
  // Opening the file met "Side" already in the table and added no second entry.
  EXPECT_EQ(named_tables.shapes.count, 1);
  // One use each: the opened panel took its own and the destroyed one gave its use back. Two would
  // mean the old use stayed, zero that opening took none.
  EXPECT_EQ(pnl_shape_find_by_id(shape, nullptr)->use_count, 1);
  EXPECT_EQ(pnl_treatment_find_by_id(band, nullptr)->use_count, 1);
  const std::string second = save("b.j7");
  EXPECT_EQ(ordel_test::file_bytes(first), ordel_test::file_bytes(second));

  // The packed data reads back as the record it was.
  PNL_WORK back;
  // Unpacking with 0 gives a view that takes no uses, so freeing the record is enough and no
  // reference is released.
  ASSERT_TRUE(pnl_work_unpack(&back, ent_data_as<PANEL_DATA>(scene_state.scene_objects.first), 0));
  EXPECT_EQ(back.thickness, 16);
  EXPECT_EQ(back.base_ref, PNL_NAMED_REF | shape);
  EXPECT_EQ(back.ops.count, 1);
  ASSERT_EQ(back.assigns.count, 1);
  EXPECT_EQ(pnl_assign_at(&back, 0)->treatment, band);
  pnl_work_free(&back);
}

}  // namespace
