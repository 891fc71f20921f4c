#include "scene/model/scene_model.h"

#include <utility>

#include "geom/model/o_attr.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "scene/blocks/block_insert.h"
#include "scene/blocks/blockdefs.h"
#include "scene/blocks/selection.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/layers/layers.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/undo/undo.h"
#include "core/scenefile/views.h"
#include "core/app/seams.h"

static double scene_unit_mm = 1.0;

void scene_unit_mm_set(double mm) { scene_unit_mm = mm; }
double scene_unit_mm_get() { return scene_unit_mm; }
SCENE_MODEL_SEAMS scene_model_seams{};

namespace {

constexpr std::uint8_t kDefaultColour = 7;

// The attribute definitions go with the scene only when the program's own
// can be made again.
bool definitions_per_scene() { return scene_model_seams.attributes_register != nullptr; }

// Frees the stores of the scene in place, leaving them empty but unmade. Its
// undo history, which holds objects taken out of the scene, is the caller's
// to clear first.
void free_stores() {
  lst_init(&scene_state.scene_selection);
  obj_destroy_list(&scene_state.scene_objects);
  blockdef_table_free();
  brep_stream_free_all();
  attr_sets_free();
  if (definitions_per_scene()) blk_clear();
  scene_extents_clear();
  if (named_tables.ready) pnl_registry_reset();
}

// The stores of an empty scene where the old ones were freed or moved out;
// the information record is the caller's.
int make_empty() {
  if (!scene_state.block_table.element_size) barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
  attr_sets_init();
  if (definitions_per_scene()) {
    if (!attr_table.defs.element_size) blk_init_lists();
    scene_model_seams.attributes_register();
  }
  scene_extents_clear();
  app_state.scene_changed = 0;
  return layer_table_reset() && views_table_init();
}

// Exchanges what the program holds of the scene with *kept (its undo history
// aside: the journal's steps are exchanged where their stores are in place).
void exchange(SCENE_KEPT* kept) {
  std::swap(scene_state.scene_objects, kept->objects);
  std::swap(scene_state.scene_selection, kept->selection);
  std::swap(scene_state.block_table, kept->blocks);
  std::swap(solid_state.brep_streams, kept->pool);
  std::swap(attr_state, kept->sets);
  panel_values_exchange(&kept->panel_items);
  if (definitions_per_scene()) std::swap(attr_table, kept->attributes);
  std::swap(scene_state.scene_extents[0], kept->extents[0]);
  std::swap(scene_state.scene_extents[1], kept->extents[1]);
  std::swap(scene_state.scene_extents_are_defaults, kept->extents_are_defaults);
  std::swap(layer_table, kept->layers);
  views_table_exchange(&kept->views);
  std::swap(scene_state.ent_defaults, kept->defaults);
  std::swap(scene_file_state.scene_info_current, kept->info);
  std::swap(app_state.scene_changed, kept->changed);
  if (named_tables.ready) named_tables_exchange(&kept->named);
}

}  // namespace

void scene_state_init() {
  scene_state_clear();
  barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
  scene_state.ent_defaults = ENT_DEFAULTS{};
  scene_state.ent_defaults.colour = kDefaultColour;
  scene_state.ent_defaults.line_scale = 1.0;
  attr_sets_init();
  model_seams.sel_undo_handoff = &sel_drop_object;
  scene_file_state.scene_info_current = scene_info_new();
  scene_file_seams_install();
  scene_file_seams.model_unit = [] { return scene_unit_mm; };
  // An insert takes the file's parameter blocks when its dialog's second option says so.
  scene_file_seams.insert_takes_blocks = [] { return insert_options.apply_configuration; };
  named_tables_init(1);
  pnl_registry_init();
  named_tables_seams_install();
}

void scene_state_clear() {
  lst_init(&scene_state.scene_selection);
  obj_destroy_list(&scene_state.scene_objects);
  blockdef_table_free();
  brep_stream_free_all();
  panel_values_free();
  attr_sets_free();
  scene_extents_clear();
  vfree_if_set(scene_file_state.scene_info_current);
  scene_file_state.scene_info_current = nullptr;
  scene_file_seams_remove();
  named_tables_seams_remove();
  pnl_registry_free();
}

int scene_model_new() {
  undo_clear_history();
  free_stores();
  SCENE_INFO* fresh = scene_info_new();
  if (!fresh) return 0;
  vfree_if_set(scene_file_state.scene_info_current);
  scene_file_state.scene_info_current = fresh;
  return make_empty();
}

int scene_model_set_aside(SCENE_KEPT* kept) {
  *kept = SCENE_KEPT{};
  SCENE_INFO* fresh = scene_info_new();
  if (!fresh) return 0;
  // The open step may hold objects of this scene: it goes while their stores are in place.
  undo_history_set_aside(&kept->undo);
  exchange(kept);
  kept->held = true;
  // The named entries start again empty, their ids from 1.
  if (named_tables.ready) named_tables_init(0);
  // The object defaults stay as they were, the layer table's reset aside.
  scene_state.ent_defaults = kept->defaults;
  scene_file_state.scene_info_current = fresh;
  if (!make_empty()) {
    scene_model_take_back(kept);
    return 0;
  }
  return 1;
}

namespace {

// Frees what free_stores leaves made: the emptied stores' own records.
void free_all_stores() {
  free_stores();
  panel_values_free();
  barr_free(&scene_state.block_table);
  if (definitions_per_scene()) blk_free_stores();
  barr_free(&layer_table);
  views_table_free();
  vfree_if_set(scene_file_state.scene_info_current);
  scene_file_state.scene_info_current = nullptr;
}

}  // namespace

void scene_model_take_back(SCENE_KEPT* kept) {
  if (!kept->held) return;
  undo_history_take_back(&kept->undo);
  free_all_stores();
  exchange(kept);
  *kept = SCENE_KEPT{};
}

void scene_model_drop_kept(SCENE_KEPT* kept) {
  if (!kept->held) return;
  // The kept scene's stores are put in place to be freed, its history first.
  exchange(kept);
  undo_history_drop_kept(&kept->undo);
  free_all_stores();
  exchange(kept);
  *kept = SCENE_KEPT{};
}
