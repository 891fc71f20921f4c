// The layer table itself: records, names, adding, states and the by-layer values.

#include "scene/layers/layers.h"

#include <cstring>

#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "core/files/bfs_le.h"

BARR layer_table;

namespace {

// The name as the table keeps it: at most 31 characters, zero-filled.
void layer_name_cut(const char* name, char out[LAYER_NAME_SIZE]) {
  // The whole field is cleared because records go to files with all 32 name bytes, including those
  // behind the terminator.
  std::memset(out, 0, LAYER_NAME_SIZE);
  // Stopping at 31 leaves the last byte zero, so the result is terminated however long the name
  // is; a null name gives an empty one.
  if (name) std::memcpy(out, name, strnlen(name, LAYER_NAME_SIZE - 1));
}

}  // namespace

LAYER_RECORD* layer_at(const BARR* table, int index) {
  return table ? static_cast<LAYER_RECORD*>(barr_at(table, index)) : nullptr;
}

// A linear search in which the first match wins. A null table counts as empty, and a null name is
// looked up as the empty name.
int layer_table_find(const BARR* table, const char* name) {
  char key[LAYER_NAME_SIZE];
  layer_name_cut(name, key);
  const int n = table ? table->count : 0;
  for (int i = 0; i < n; ++i) {
    const LAYER_RECORD* r = layer_at(table, i);
    char have[LAYER_NAME_SIZE];
    // The record's name is cut as well, so both sides follow the same 31-character rule.
    layer_name_cut(r->name, have);
    if (text_cmp_nocase(have, key) == 0) return i;
  }
  return -1;
}

void layer_record_make(LAYER_RECORD* out, const char* name, std::uint8_t colour, std::uint8_t line_type,
                       double width, std::uint8_t weight) {
  *out = LAYER_RECORD{};
  layer_name_cut(name, out->name);
  out->colour = colour;
  out->line_type = line_type;
  out->weight = weight;
  out->width = width;
}

// Each field has a fixed offset, so the file layout does not depend on how the compiler lays out
// the structure. The name fills bytes 0 to 31 and the width the last eight, 56 to 63. Decoding
// must use the same offsets.
void layer_record_encode(const LAYER_RECORD* r, std::uint8_t out[LAYER_RECORD_SIZE]) {
  std::memset(out, 0, LAYER_RECORD_SIZE);
  std::memcpy(out, r->name, LAYER_NAME_SIZE);
  out[LAYER_NAME_SIZE - 1] = 0;
  sf::image_put(out, 32, r->state);
  sf::image_put(out, 36, r->lock);
  out[40] = r->colour;
  out[41] = r->line_type;
  out[42] = r->reserved;
  out[43] = r->weight;
  sf::image_put(out, 44, r->skip);
  sf::image_put(out, 48, r->in_use);
  sf::image_put(out, 52, r->flags);
  sf::image_put(out, 56, r->width);
}

void layer_record_decode(const std::uint8_t in[LAYER_RECORD_SIZE], LAYER_RECORD* r) {
  *r = LAYER_RECORD{};
  std::memcpy(r->name, in, LAYER_NAME_SIZE);
  // Bytes from a file may lack a terminator; this one keeps later string calls inside the field.
  r->name[LAYER_NAME_SIZE - 1] = 0;
  r->state = sf::image_get<std::int32_t>(in, 32);
  r->lock = sf::image_get<std::int32_t>(in, 36);
  r->colour = in[40];
  r->line_type = in[41];
  r->reserved = in[42];
  r->weight = in[43];
  r->skip = sf::image_get<std::int32_t>(in, 44);
  r->in_use = sf::image_get<std::int32_t>(in, 48);
  r->flags = sf::image_get<std::uint32_t>(in, 52);
  r->width = sf::image_get<double>(in, 56);
}

int layer_add(const char* name, std::uint8_t colour, std::uint8_t line_type, double width, std::uint8_t weight) {
  // Looked up before the limit is tested, so a name that exists is still found in a full table.
  if (const int found = layer_find(name); found >= 0) return found;
  // With 255 records the last index is 254, which keeps 255 free to mean no layer.
  if (layer_table.count >= LAYER_MAX) {
    msg_show(12676, nullptr, 0);
    return -1;
  }
  // An element size of zero marks a table that was never set up, so a layer can be added before
  // any reset.
  if (!layer_table.element_size) barr_init(&layer_table, sizeof(LAYER_RECORD));
  LAYER_RECORD r;
  layer_record_make(&r, name, colour, line_type, width, weight);
  if (!barr_append(&layer_table, &r)) {
    msg_show(12677, nullptr, 0);
    return -1;
  }
  return layer_table.count - 1;
}

int layer_find(const char* name) { return layer_table_find(&layer_table, name); }

int layer_get_state(int index) {
  if (index == LAYER_NONE) return -1;
  const LAYER_RECORD* r = layer_at(&layer_table, index);
  return r ? r->state : -2;
}

void layer_apply_defaults(int index, std::uint8_t* colour, std::uint8_t* line_type, float* width,
                          std::uint8_t* weight) {
  const LAYER_RECORD* r = layer_at(&layer_table, index);
  if (!r) return;
  // A value changes only if it is a by-layer mark and the layer's flag is on. With a layer width
  // of 2.5, a width of 0 becomes 2.5 when LAYER_BY_WIDTH is set and stays 0 otherwise. A null
  // pointer skips that attribute.
  if (colour && (*colour == COLOUR_TEMP2 || *colour == COLOUR_BY_LAYER || *colour == COLOUR_BY_BLOCK) &&
      (r->flags & LAYER_BY_COLOUR))
    *colour = r->colour;
  if (line_type && *line_type == LAYER_NONE && (r->flags & LAYER_BY_LINE_TYPE)) *line_type = r->line_type;
  if (width && *width == 0.0f && (r->flags & LAYER_BY_WIDTH)) *width = static_cast<float>(r->width);
  if (weight && *weight == 0 && (r->flags & LAYER_BY_WEIGHT)) *weight = r->weight;
}

// The old layers are released first, so a failure does not bring them back. The current layer is
// set to 0 only once layer "0" has been appended.
int layer_table_reset() {
  barr_free(&layer_table);
  if (!barr_init(&layer_table, sizeof(LAYER_RECORD))) return 0;
  LAYER_RECORD r;
  layer_record_make(&r, "0", scene_state.ent_defaults.colour, scene_state.ent_defaults.line_type,
                    scene_state.ent_defaults.line_scale, scene_state.ent_defaults.line_width);
  if (!barr_append(&layer_table, &r)) return 0;
  scene_state.ent_defaults.layer = 0;
  return 1;
}

void layer_table_free() {
  barr_free(&layer_table);
  layer_file_forget();
}

int layer_current() { return scene_state.ent_defaults.layer; }
