#include <gtest/gtest.h>

#include "core/app/seams.h"
#include "core/text/textutil.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "scene/file/scene_info.h"
#include "scene/model/scene_model.h"

namespace {

// Clearing the scene frees the scene's objects, the blocks with their
// objects, the body streams and the attribute sets (the sanitizer build sees
// any leak), and the defaults of a new scene are in place, with its
// information record and the core's scene header checks.
TEST(SceneModel, ClearingFreesEverythingTheSceneHolds) {
  text_init_tables();
  ASSERT_TRUE(ext_pools_init());
  ASSERT_TRUE(omod_build_tables());
  scene_state_init();
  EXPECT_EQ(ent_defaults.colour, 7);
  EXPECT_EQ(ent_defaults.line_scale, 1.0);
  ASSERT_NE(scene_info_current, nullptr);
  EXPECT_EQ(scene_info_current->created_known, 1);
  EXPECT_NE(scene_check_signature, nullptr);
  EXPECT_NE(scene_check_access, nullptr);
  const std::int32_t live = obj_live_count;

  BLOCK_DEF b{};
  barr_append(&block_table, &b);
  lst_append_in_slot(0, &block_at(0)->members, obj_alloc(OT_LINE));
  ENT_HEADER* ins = obj_alloc(OT_INSERT);
  ent_data_as<INSERT_DATA>(ins)->block = 0;
  lst_append_in_slot(0, &scene_objects, ins);
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(g)->members, obj_alloc(OT_POINT));
  lst_append_in_slot(0, &scene_objects, g);
  lst_append_in_slot(1, &scene_selection, g);
  ATTR_SET_REC r{};
  r.count = 1;
  const ATTR_PAIR pair{1, 2};
  obj_attr_assign(g, attr_store_write_set(&r, &pair));
  BREP_STREAM entry{};
  std::int32_t index;
  ASSERT_TRUE(brep_stream_add(&entry, &index));

  scene_state_clear();
  EXPECT_EQ(obj_live_count, live);
  EXPECT_EQ(scene_objects.count, 0);
  EXPECT_EQ(scene_selection.count, 0);
  EXPECT_EQ(block_table.count, 0);
  EXPECT_EQ(brep_streams.count, 0);
  EXPECT_EQ(attr_state.sets.count, 0);
  EXPECT_EQ(scene_info_current, nullptr);
  EXPECT_EQ(scene_check_signature, nullptr);
  omod_free_tables();
  ext_pools_free();
}

}  // namespace
