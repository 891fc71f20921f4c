#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/app/seams.h"
#include "core/scenefile/views.h"
#include "core/text/textutil.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "scene/attr/attr_defs.h"
#include "scene/file/scene_info.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/undo/undo.h"

namespace {

// What a scene holds besides plain objects: a block definition with a member
// and an Insert of it, a selected Group with a member and an attribute set,
// and a pool shape.
void fill_scene() {
  BLOCK_DEF b{};
  barr_append(&scene_state.block_table, &b);
  lst_append_in_slot(0, &block_at(0)->members, obj_alloc(OT_LINE));
  ENT_HEADER* ins = obj_alloc(OT_INSERT);
  ent_data_as<INSERT_DATA>(ins)->block = 0;
  lst_append_in_slot(0, &scene_state.scene_objects, ins);
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(g)->members, obj_alloc(OT_POINT));
  lst_append_in_slot(0, &scene_state.scene_objects, g);
  lst_append_in_slot(1, &scene_state.scene_selection, g);
  ATTR_SET_REC r{};
  r.count = 1;
  const ATTR_PAIR pair{1, 2};
  obj_attr_assign(g, attr_store_write_set(&r, &pair));
  BREP_STREAM entry{};
  std::int32_t index;
  ASSERT_TRUE(brep_stream_add(&entry, &index));
}

// Clearing the scene frees the scene's objects, the blocks with their
// objects, the body streams and the attribute sets (the sanitizer build sees
// any leak), and the defaults of a new scene are in place, with its
// information record and the core's scene header checks.
TEST(SceneModel, ClearingFreesEverythingTheSceneHolds) {
  text_init_tables();
  ASSERT_TRUE(ext_pools_init());
  ASSERT_TRUE(omod_build_tables());
  scene_state_init();
  EXPECT_EQ(scene_state.ent_defaults.colour, 7);
  EXPECT_EQ(scene_state.ent_defaults.line_scale, 1.0);
  ASSERT_NE(scene_file_state.scene_info_current, nullptr);
  EXPECT_EQ(scene_file_state.scene_info_current->created_known, 1);
  EXPECT_NE(app_seams.scene_check_signature, nullptr);
  EXPECT_NE(app_seams.scene_check_access, nullptr);
  const std::int32_t live = scene_state.obj_live_count;

  fill_scene();

  scene_state_clear();
  EXPECT_EQ(scene_state.obj_live_count, live);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(scene_state.block_table.count, 0);
  EXPECT_EQ(solid_state.brep_streams.count, 0);
  EXPECT_EQ(attr_state.sets.count, 0);
  EXPECT_EQ(scene_file_state.scene_info_current, nullptr);
  EXPECT_EQ(app_seams.scene_check_signature, nullptr);
  omod_free_tables();
  ext_pools_free();
}

// A new scene in place of the current one leaves nothing of it: no objects,
// selection, history, block definitions, pool shapes, attribute sets, stored
// views or layers beyond layer "0", and an information record without the
// old path; the scene counts as unchanged.
TEST(SceneModel, NewSceneEmptiesWhatTheOldOneHeld) {
  text_init_tables();
  ASSERT_TRUE(ext_pools_init());
  ASSERT_TRUE(omod_build_tables());
  scene_state_init();
  ASSERT_TRUE(layer_table_reset());
  ASSERT_TRUE(views_table_init());
  undo_start_journal();
  const std::int32_t live = scene_state.obj_live_count;

  ASSERT_GE(layer_add("walls", 3, 0, 0.0, 0), 0);
  STORED_VIEW view{};
  std::snprintf(view.name, sizeof view.name, "front");
  ASSERT_TRUE(views_append(&view));
  fill_scene();
  undo_begin_step(1);
  ENT_HEADER* p = obj_alloc(OT_POINT);
  lst_append_in_slot(0, &scene_state.scene_objects, p);
  undo_note_added(p);
  undo_commit_step();
  undo_begin_step(2);
  lst_remove_in_slot_checked(0, &scene_state.scene_objects, p);
  undo_note_removed(p);
  undo_commit_step();
  scene_info_set_path(scene_file_state.scene_info_current, "/w/old.j7");
  app_state.scene_changed = 1;
  ASSERT_EQ(undo_count(), 2);

  ASSERT_EQ(scene_model_new(), 1);
  EXPECT_EQ(scene_state.obj_live_count, live);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(scene_state.block_table.count, 0);
  EXPECT_EQ(solid_state.brep_streams.count, 0);
  EXPECT_EQ(attr_state.sets.count, 0);
  EXPECT_EQ(views_count(), 0);
  EXPECT_EQ(layer_table.count, 1);
  EXPECT_EQ(layer_find("walls"), -1);
  ASSERT_NE(scene_file_state.scene_info_current, nullptr);
  EXPECT_STREQ(scene_info_path(scene_file_state.scene_info_current), "");
  EXPECT_EQ(app_state.scene_changed, 0);
  // What the new scene holds is freed with it as usual.
  lst_append_in_slot(0, &scene_state.scene_objects, obj_alloc(OT_LINE));
  BREP_STREAM entry{};
  std::int32_t index;
  ASSERT_TRUE(brep_stream_add(&entry, &index));

  undo_free_history();
  views_table_free();
  layer_table_free();
  scene_state_clear();
  EXPECT_EQ(scene_state.obj_live_count, live);
  omod_free_tables();
  ext_pools_free();
}

// The program's own definitions as a new scene makes them again.
void register_own_definition() { blk_create("$Own", "own", ATTR_NUMBER, 8, 2, ATTR_FLAG_SYSTEM, nullptr); }

// A scene set aside while another is read in its place: taken back, it is
// the scene it was (the same objects, its history, layers, views, block
// definitions, attribute definitions, name and modified flag) and what was
// made meanwhile is freed; dropped, it is freed and the new scene keeps what
// it made, its history too. A new scene empties the attribute definitions and
// makes the program's own again.
TEST(SceneModel, ASceneSetAsideComesBackWholeOrGoesWhole) {
  text_init_tables();
  ASSERT_TRUE(ext_pools_init());
  ASSERT_TRUE(omod_build_tables());
  blk_create_stores();
  scene_state_init();
  ASSERT_TRUE(layer_table_reset());
  ASSERT_TRUE(views_table_init());
  undo_start_journal();
  scene_model_seams.attributes_register = &register_own_definition;
  const std::int32_t live = scene_state.obj_live_count;

  ASSERT_GT(blk_create("Old", "Old", ATTR_TEXT, 20, 0, 0, nullptr), 0);
  ASSERT_EQ(scene_model_new(), 1);
  EXPECT_EQ(blk_find_by_name("Old"), 0);
  ASSERT_NE(blk_find_by_name("$Own"), 0);
  ASSERT_GT(blk_create("Wood", "Wood", ATTR_TEXT, 20, 0, 0, nullptr), 0);
  ASSERT_GE(layer_add("walls", 3, 0, 0.0, 0), 0);
  STORED_VIEW view{};
  std::snprintf(view.name, sizeof view.name, "front");
  ASSERT_TRUE(views_append(&view));
  fill_scene();
  undo_begin_step(1);
  ENT_HEADER* p = obj_alloc(OT_POINT);
  lst_append_in_slot(0, &scene_state.scene_objects, p);
  undo_note_added(p);
  undo_commit_step();
  scene_info_set_path(scene_file_state.scene_info_current, "/w/old.j7");
  app_state.scene_changed = 1;
  const double rail[2] = {40, 20};
  ASSERT_EQ(pnl_shape_define("Rail", 1000, sizeof rail, rail), 1);
  ENT_HEADER* first = scene_state.scene_objects.first;
  const std::int32_t held = scene_state.obj_live_count;
  const std::int32_t old_item = vstore_add(panel_values(), 4, "old");
  ASSERT_GT(old_item, 0);
  const auto item_text = [](std::int32_t item) {
    char text[4] = {};
    return vstore_read(panel_values(), item, text) ? std::string(text) : std::string("(none)");
  };

  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "dropped" : "taken back");
    SCENE_KEPT kept;
    ASSERT_EQ(scene_model_set_aside(&kept), 1);
    // In its place a new scene, as scene_model_new makes it.
    EXPECT_EQ(scene_state.scene_objects.count, 0);
    EXPECT_EQ(undo_count(), 0);
    EXPECT_EQ(layer_table.count, 1);
    EXPECT_EQ(views_count(), 0);
    EXPECT_EQ(scene_state.block_table.count, 0);
    EXPECT_EQ(blk_find_by_name("Wood"), 0);
    EXPECT_NE(blk_find_by_name("$Own"), 0);
    EXPECT_STREQ(scene_info_path(scene_file_state.scene_info_current), "");
    EXPECT_EQ(app_state.scene_changed, 0);
    EXPECT_EQ(named_tables.shapes.count, 0);
    EXPECT_EQ(panel_values_live(), 0);
    // What the read makes meanwhile.
    const std::int32_t new_item = vstore_add(panel_values(), 4, "new");
    ASSERT_GT(new_item, 0);
    ASSERT_EQ(pnl_shape_define("Door", 1000, sizeof rail, rail), 1);  // ids start again at 1
    undo_begin_step(3);
    ENT_HEADER* made = obj_alloc(OT_LINE);
    lst_append_in_slot(0, &scene_state.scene_objects, made);
    undo_note_added(made);
    undo_commit_step();
    ASSERT_GE(layer_add("doors", 2, 0, 0.0, 0), 0);
    ASSERT_GT(blk_create("Glass", "Glass", ATTR_YESNO, 0, 0, 0, nullptr), 0);
    if (keep) {
      scene_model_drop_kept(&kept);
      EXPECT_EQ(scene_state.obj_live_count, live + 1);
      EXPECT_EQ(scene_state.scene_objects.first, made);
      EXPECT_EQ(undo_count(), 1);
      EXPECT_GE(layer_find("doors"), 0);
      EXPECT_NE(blk_find_by_name("Glass"), 0);
      EXPECT_EQ(blk_find_by_name("Wood"), 0);
      EXPECT_EQ(pnl_shape_id_by_name("Door"), 1);  // the read scene's entries stay
      EXPECT_EQ(pnl_shape_id_by_name("Rail"), -1);
      EXPECT_EQ(panel_values_live(), 1);
      EXPECT_EQ(item_text(new_item), "new");
    } else {
      scene_model_take_back(&kept);
      EXPECT_EQ(scene_state.obj_live_count, held);
      EXPECT_EQ(scene_state.scene_objects.first, first);
      EXPECT_EQ(scene_state.scene_objects.count, 3);
      EXPECT_EQ(scene_state.scene_selection.count, 1);
      EXPECT_EQ(undo_count(), 1);
      EXPECT_EQ(scene_state.block_table.count, 1);
      EXPECT_EQ(solid_state.brep_streams.count, 1);
      EXPECT_EQ(views_count(), 1);
      EXPECT_GE(layer_find("walls"), 0);
      EXPECT_EQ(layer_find("doors"), -1);
      EXPECT_NE(blk_find_by_name("Wood"), 0);
      EXPECT_EQ(blk_find_by_name("Glass"), 0);
      EXPECT_EQ(pnl_shape_id_by_name("Rail"), 1);
      EXPECT_EQ(pnl_shape_id_by_name("Door"), -1);
      EXPECT_EQ(panel_values_live(), 1);
      EXPECT_EQ(item_text(old_item), "old");
      EXPECT_STREQ(scene_info_path(scene_file_state.scene_info_current), "/w/old.j7");
      EXPECT_EQ(app_state.scene_changed, 1);
    }
  }

  scene_model_seams.attributes_register = nullptr;
  undo_free_history();
  views_table_free();
  layer_table_free();
  scene_state_clear();
  EXPECT_EQ(scene_state.obj_live_count, live);
  blk_free_stores();
  omod_free_tables();
  ext_pools_free();
}

}  // namespace
