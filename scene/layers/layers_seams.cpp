// What the layers below ask of the layer table.

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/scenefile/views.h"
#include "geom/model/o_seams.h"
#include "scene/layers/layers.h"

namespace {

// The configuration's layer block replaces the attributes of same-named
// layers and takes the file's current layer.
int read_config_layer_block(BFS* s) {
  // Without an application record there is no merge setting to switch, and the load then keeps the
  // attributes of existing layers.
  if (!app_record) return layer_table_load(s);
  const std::int32_t was = app_record->merge_load;
  // The load takes its keep flag from this setting: 1 makes it replace same-named layers. The
  // previous value is put back whether or not the load succeeds, so later scene loads are not
  // affected.
  app_record->merge_load = 1;
  const int ok = layer_table_load(s);
  app_record->merge_load = was;
  return ok;
}

}  // namespace

void layers_install_seams() {
  model_seams.layer_get_state = &layer_get_state;
  model_seams.layer_apply_defaults = &layer_apply_defaults;
  model_seams.ent_on_flagged_layer = &ent_on_flagged_layer;
  settings_neighbours.layer_table_write = &layer_table_save;
  // The wrapper goes in here, not the plain load, so that configuration files replace attributes.
  settings_neighbours.layer_table_read = &read_config_layer_block;
  settings_neighbours.layer_table_free_buffer = &layer_read_map_free;
  views_import_seams.views_import_layers_skip = &layer_table_skip;
}

// The hooks are cleared before the table is freed, so none of them can reach it afterwards.
void layers_remove_seams() {
  model_seams.layer_get_state = nullptr;
  model_seams.layer_apply_defaults = nullptr;
  model_seams.ent_on_flagged_layer = nullptr;
  settings_neighbours.layer_table_write = nullptr;
  settings_neighbours.layer_table_read = nullptr;
  settings_neighbours.layer_table_free_buffer = nullptr;
  views_import_seams.views_import_layers_skip = nullptr;
  layer_table_free();
  layer_read_map_free();
}
