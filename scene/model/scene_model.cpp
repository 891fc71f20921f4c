#include "scene/model/scene_model.h"

#include "geom/model/o_attr.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "scene/blocks/blockdefs.h"
#include "scene/blocks/selection.h"
#include "scene/file/scene_info.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"
#include "core/scenefile/views.h"
#include "core/app/seams.h"

namespace {

constexpr std::uint8_t kDefaultColour = 7;

}  // namespace

void scene_state_init() {
  scene_state_clear();
  barr_init(&block_table, sizeof(BLOCK_DEF));
  ent_defaults = ENT_DEFAULTS{};
  ent_defaults.colour = kDefaultColour;
  ent_defaults.line_scale = 1.0;
  attr_sets_init();
  model_seams.sel_undo_handoff = &sel_drop_object;
  scene_info_current = scene_info_new();
  scene_file_seams_install();
}

void scene_state_clear() {
  lst_init(&scene_selection);
  obj_destroy_list(&scene_objects);
  blockdef_table_free();
  brep_stream_free_all();
  panel_values_free();
  attr_sets_free();
  scene_extents_clear();
  vfree_if_set(scene_info_current);
  scene_info_current = nullptr;
  scene_file_seams_remove();
}

int scene_model_new() {
  // The history holds objects taken out of the scene; it goes first so that
  // nothing it keeps refers to what is freed below.
  undo_clear_history();
  lst_init(&scene_selection);
  obj_destroy_list(&scene_objects);
  blockdef_table_free();
  barr_init(&block_table, sizeof(BLOCK_DEF));
  brep_stream_free_all();
  attr_sets_free();
  attr_sets_init();
  scene_extents_clear();
  SCENE_INFO* fresh = scene_info_new();
  if (!fresh) return 0;
  vfree_if_set(scene_info_current);
  scene_info_current = fresh;
  scene_changed = 0;
  return layer_table_reset() && views_table_init();
}
