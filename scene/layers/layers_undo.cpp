// The journal's layer kinds. Both keep a 16-bit index and the 64 bytes of a
// record. Kind 12 swaps the record at the index. Kind 13 swaps the presence
// of an appended layer: the index's top bit marks "absent", so undoing the
// append removes the layer (it must be the last) and redoing appends it again.

#include <cstring>

#include "geom/model/scene_state.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"

namespace {

constexpr std::uint16_t kLayerAbsent = 0x8000;
int g_layer_pending = -1;  // the layer the next saved entry is about

struct LayerUndoEntry {
  std::uint16_t index;
  std::uint8_t record[LAYER_RECORD_SIZE];
};

void get_layer_entry(const void* data, LayerUndoEntry* e) {
  const auto* b = static_cast<const std::uint8_t*>(data);
  e->index = static_cast<std::uint16_t>(b[0] | b[1] << 8);
  std::memcpy(e->record, b + 2, LAYER_RECORD_SIZE);
}

void put_layer_entry(void* data, std::uint16_t index, const LAYER_RECORD* record) {
  auto* b = static_cast<std::uint8_t*>(data);
  b[0] = static_cast<std::uint8_t>(index);
  b[1] = static_cast<std::uint8_t>(index >> 8);
  if (record)
    layer_record_encode(record, b + 2);
  else
    std::memset(b + 2, 0, LAYER_RECORD_SIZE);
}

}  // namespace

int layer_undo_kind_record(std::int32_t code, ENT_HEADER*, void* out, const void* value) {
  if (code != 12) return 0;
  if (!out) return 1;
  LayerUndoEntry in{};
  if (value)
    get_layer_entry(value, &in);
  else
    in.index = static_cast<std::uint16_t>(g_layer_pending);
  LAYER_RECORD* r = layer_at(&layer_table, in.index);
  if (!r) return 0;
  put_layer_entry(out, in.index, r);
  if (value) layer_record_decode(in.record, r);
  return 1;
}

int layer_undo_kind_append(std::int32_t code, ENT_HEADER*, void* out, const void* value) {
  if (code != 13) return 0;
  if (!out) return 1;
  if (!value) {
    // Saved after the append: the state before it, the layer absent.
    if (!layer_at(&layer_table, g_layer_pending)) return 0;
    put_layer_entry(out, static_cast<std::uint16_t>(g_layer_pending | kLayerAbsent), nullptr);
    return 1;
  }
  LayerUndoEntry in{};
  get_layer_entry(value, &in);
  const int index = in.index & ~kLayerAbsent;
  if (in.index & kLayerAbsent) {
    // Take the layer out again; only the last one can go.
    if (index != layer_table.count - 1) return 0;
    put_layer_entry(out, static_cast<std::uint16_t>(index), layer_at(&layer_table, index));
    barr_truncate(&layer_table, index);
    if (scene_state.ent_defaults.layer >= index) scene_state.ent_defaults.layer = 0;
    return 1;
  }
  if (index != layer_table.count) return 0;
  LAYER_RECORD r;
  layer_record_decode(in.record, &r);
  if (!barr_append(&layer_table, &r)) return 0;
  put_layer_entry(out, static_cast<std::uint16_t>(index | kLayerAbsent), nullptr);
  return 1;
}

void layer_undo_note_change(int index) {
  g_layer_pending = index;
  undo_save_object_data(12, nullptr);
  g_layer_pending = -1;
}

void layer_undo_note_append(int index) {
  g_layer_pending = index;
  undo_save_object_data(13, nullptr);
  g_layer_pending = -1;
}
