// The layer section of scene and layer files: writing, reading into a table
// with the index map, passing over.
//
// Reading a section: every record starts zeroed with width 1.0 and takes the
// first min(size, 64) bytes of the file's record, so older, shorter records
// read with their defaults. A record with a skip mark is ignored. A record
// whose name the table has maps to it; without the keep flag it replaces it,
// and the file's current layer becomes current and visible. A new name is
// appended (the table full: mapped to 0, message 12679 when asked); into an
// empty table a record not named "0" is preceded by a copy named "0", so that
// layer 0 is always "0". Layers merged before a short read stay.

#include <cstring>
#include <vector>

#include "core/app/app_record.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "geom/model/scene_state.h"
#include "core/files/bfs_le.h"
#include "scene/layers/layers.h"

namespace {

std::uint8_t g_layer_map[256];
bool g_layer_map_kept = false;

// The count and the record size of a section.
int read_layer_section_head(BFS* s, std::uint32_t* count, std::uint16_t* size) {
  return sf::get_u32(s, count) && sf::get_u16(s, size);
}

void make_layer_current(int index, LAYER_RECORD* r) {
  scene_state.ent_defaults.layer = static_cast<std::uint8_t>(index);
  r->state = 0;
}

}  // namespace

int layer_table_write(BARR* table, BFS* s) {
  const std::int32_t n = table ? table->count : 0;
  if (!sf::put_u32(s, static_cast<std::uint32_t>(n)) || !sf::put_u16(s, LAYER_RECORD_SIZE)) return 0;
  for (std::int32_t i = 0; i < n; ++i) {
    LAYER_RECORD* r = layer_at(table, i);
    if (i == scene_state.ent_defaults.layer)
      r->flags |= LAYER_CURRENT;
    else
      r->flags &= ~LAYER_CURRENT;
    std::uint8_t bytes[LAYER_RECORD_SIZE];
    layer_record_encode(r, bytes);
    if (!bfs_write(s, LAYER_RECORD_SIZE, bytes)) return 0;
  }
  return 1;
}

int layer_table_save(BFS* s) { return layer_table_write(&layer_table, s); }

int layer_table_read(BFS* s, BARR* table, int keep, int report) {
  layer_read_map_free();
  std::uint32_t count = 0;
  std::uint16_t size = 0;
  if (!read_layer_section_head(s, &count, &size)) return 0;
  if (!table->element_size && !barr_init(table, sizeof(LAYER_RECORD))) return 0;
  std::memset(g_layer_map, 0, sizeof g_layer_map);
  std::vector<std::uint8_t> buffer(size);
  LAYER_RECORD blank{};
  blank.width = 1.0;
  std::uint8_t start[LAYER_RECORD_SIZE];
  layer_record_encode(&blank, start);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Records of no bytes are all the same blank record: past the map's
    // entries the rest would change nothing, however many a file claims.
    if (size == 0 && i >= sizeof g_layer_map) break;
    if (size && !bfs_read_exact(s, size, buffer.data())) return 0;
    std::uint8_t bytes[LAYER_RECORD_SIZE];
    std::memcpy(bytes, start, LAYER_RECORD_SIZE);
    if (size) std::memcpy(bytes, buffer.data(), size < LAYER_RECORD_SIZE ? size : LAYER_RECORD_SIZE);
    LAYER_RECORD r;
    layer_record_decode(bytes, &r);
    if (r.skip) continue;
    const bool current = (r.flags & LAYER_CURRENT) != 0;
    const int found = layer_table_find(table, r.name);
    if (found >= 0) {
      if (i < 256) g_layer_map[i] = static_cast<std::uint8_t>(found);
      if (keep) continue;
      LAYER_RECORD* have = layer_at(table, found);
      *have = r;
      if (current) make_layer_current(found, have);
      continue;
    }
    if (table->count >= LAYER_MAX) {
      if (report) msg_show(12679, r.name, 0);
      continue;
    }
    r.flags &= ~LAYER_CURRENT;
    if (current && !keep) r.state = 0;
    if (table->count == 0 && std::strcmp(r.name, "0") != 0) {
      LAYER_RECORD zero = r;
      std::memset(zero.name, 0, LAYER_NAME_SIZE);
      zero.name[0] = '0';
      if (!barr_append(table, &zero)) return 0;
    }
    if (!barr_append(table, &r)) return 0;
    const int index = table->count - 1;
    if (current && !keep) scene_state.ent_defaults.layer = static_cast<std::uint8_t>(index);
    if (i < 256) g_layer_map[i] = static_cast<std::uint8_t>(index);
  }
  g_layer_map_kept = true;
  return 1;
}

int layer_table_skip(BFS* s) {
  std::uint32_t count = 0;
  std::uint16_t size = 0;
  if (!read_layer_section_head(s, &count, &size)) return 0;
  std::uint64_t left = static_cast<std::uint64_t>(count) * size;
  while (left) {
    const std::uint32_t step = left > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(left);
    if (bfs_read(s, nullptr, step) != step) return 0;
    left -= step;
  }
  return 1;
}

int layer_table_load(BFS* s) {
  const int keep = !app_record || app_record->merge_load == 0;
  return layer_table_read(s, &layer_table, keep, 1);
}

const std::uint8_t* layer_read_map() { return g_layer_map_kept ? g_layer_map : nullptr; }

void layer_read_map_free() {
  g_layer_map_kept = false;
  std::memset(g_layer_map, 0, sizeof g_layer_map);
}
