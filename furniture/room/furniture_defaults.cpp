/*
 * Turns the flat configuration block from the bridge into the single furn_defaults record, and
 * back. Loading builds a new record aside, reads the block into it, lays the stored room options
 * over the room values, and only then frees the old record and installs the new one. Saving packs
 * the record into a fresh block, writes the block and the options, and ends by loading again. Both
 * therefore replace the record, and a pointer into the old one must not be kept across either
 * call.
 */
#include "furniture/room/furniture_defaults.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/options/option_records.h"
#include "furniture/room/long_defaults.h"
#include "furniture/room/room_seams.h"
#include "furniture/state/module_state.h"

FURN_DEFAULTS* furn_defaults = nullptr;

namespace {

// Builds the value from eight bytes, lowest first, so neither the host's byte order nor the
// alignment of the offset matters. The caller keeps at + 7 inside the block.
double cfg_double(const std::vector<std::uint8_t>& r, int at) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(r[static_cast<std::size_t>(at + i)]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
// The cast restores the sign: bytes FF FF make 65535, which becomes -1.
std::int16_t cfg_int16(const std::vector<std::uint8_t>& r, int at) {
  return static_cast<std::int16_t>(r[static_cast<std::size_t>(at)] | r[static_cast<std::size_t>(at + 1)] << 8);
}
void cfg_put_double(std::vector<std::uint8_t>& r, int at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) r[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(u >> (8 * i));
}
// Only the low 16 bits are stored, so 70000 would come back as 4464.
void cfg_put_int16(std::vector<std::uint8_t>& r, int at, int v) {
  r[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
  r[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(v >> 8);
}

// Frees the room's old list before reading the new values, so the levels must be a separate copy.
// An empty vector leaves a count of 0.
void set_levels(ROOM_PARAMS* room, const std::vector<double>& levels) {
  mem_free_null(&room->hang_levels);
  room->hang_count = 0;
  for (double v : levels) {
    // Every field, repeated ones too, as the stored text has them.
    const std::int32_t n = room->hang_count + 1;
    auto* grown = static_cast<double*>(VMalloc(n * static_cast<std::int32_t>(sizeof(double))));
    // On the first pass there is no old array, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (room->hang_count) std::memcpy(grown, room->hang_levels, static_cast<std::size_t>(room->hang_count) * sizeof(double));
    grown[n - 1] = v;
    mem_free_null(&room->hang_levels);
    room->hang_levels = grown;
    room->hang_count = n;
  }
}

}  // namespace

FURN_DEFAULTS::FURN_DEFAULTS() { RoomParamsInit(&room, 1); }
FURN_DEFAULTS::~FURN_DEFAULTS() {
  FreeGroupTree(&groups);
  for (ElemDesc& d : long_defaults) ElemDescFree(&d);
}

// The template lives apart from furn_defaults, so a reference to it stays valid when the defaults
// are loaded again.
ParamSet& furn_wall_template() {
  // Made once and kept for the program's life.
  static ParamSet* wall = new ParamSet();
  return *wall;
}

// Does nothing before the first load; the template then keeps the values it has.
void WallTemplateFromDefaults() {
  if (furn_defaults) ParamSetFromRoomParams(&furn_wall_template(), &furn_defaults->room);
}

// Resetting the pointer makes a second call harmless, since deleting null does nothing.
void FreeFurnitureDefaults() {
  delete furn_defaults;
  furn_defaults = nullptr;
}

int LoadFurnitureDefaults() {
  auto* d = new FURN_DEFAULTS();
  // Starts zeroed, so a field the bridge leaves unwritten reads as 0, an empty path or no levels.
  std::vector<std::uint8_t> cfg(ORDEL_CONFIG_SIZE, 0);
  DbBridgeConfigIo(cfg.data(), ORDEL_CONFIG_SIZE, 0);

  // One byte less than the array is copied; the record's arrays start as zeros, so the last byte
  // stays the terminator.
  std::memcpy(d->root_path, cfg.data() + ORDEL_CONFIG_ROOT_PATH, sizeof d->root_path - 1);
  std::memcpy(d->model_path, cfg.data() + ORDEL_CONFIG_MODEL_PATH, sizeof d->model_path - 1);
  ROOM_PARAMS& room = d->room;
  room.side[0] = cfg_double(cfg, ORDEL_CONFIG_ROOM);
  room.side[1] = cfg_double(cfg, ORDEL_CONFIG_ROOM + 8);
  room.HWall = cfg_double(cfg, ORDEL_CONFIG_ROOM + 16);
  room.BorderPlace = cfg_double(cfg, ORDEL_CONFIG_ROOM + 24);
  room.BorderHeight = cfg_double(cfg, ORDEL_CONFIG_ROOM + 32);
  room.Thickness = cfg_double(cfg, ORDEL_CONFIG_ROOM + 40);
  room.NumLayer = cfg_int16(cfg, ORDEL_CONFIG_NUM_LAYER);
  room.HideType = static_cast<std::uint16_t>(cfg_int16(cfg, ORDEL_CONFIG_HIDE_TYPE));
  d->module_values[0] = 1;
  d->module_values[1] = 200000;
  mapset_reset(&room.wall_looks, ROOM_LOOKS_WALL);
  mapset_reset(&room.floor_looks, ROOM_LOOKS_FLOOR);
  mapset_reset(&room.ceiling_looks, ROOM_LOOKS_CEILING);
  const char* text = reinterpret_cast<const char*>(cfg.data() + ORDEL_CONFIG_HANG_LEVEL);
  // The length is bounded because the field need not hold a terminator.
  const std::string levels_text(text, strnlen(text, ORDEL_CONFIG_TEXT_SIZE - 1));
  std::vector<double> levels;
  if (!levels_text.empty())
    for (int i = 0, n = text_field_count_of(levels_text.c_str()); i < n; ++i)
      levels.push_back(text_field_float(levels_text.c_str(), i));
  set_levels(&room, levels);
  // The block stores two sides only, and the others repeat them: 4000 and 3000 give 4000, 3000,
  // 4000, 3000.
  room.side[2] = room.side[0];
  room.side[3] = room.side[1];
  room.SidePlace = 2;
  room.shape = 0;
  room.diagonal = room.side[0];

  for (int n = 0; n < 10; ++n) {
    // The raw row is kept beside its description because saving needs the columns that the
    // description does not carry.
    std::memcpy(d->long_rows[n], cfg.data() + ORDEL_CONFIG_LONG_ROWS + ORDEL_CONFIG_LONG_ROW_SIZE * n,
                ORDEL_CONFIG_LONG_ROW_SIZE);
    LongDescFromRow(n, d->long_rows[n], &d->long_defaults[n]);
  }
  LoadGroupTree(&d->groups, nullptr);

  // The stored options, or the defaults, win over the database's room values;
  // the in-memory catalogue keeps the database's hanging levels.
  const bool memory_backend = furn_module_state.furn_catalogue_db == 0;
  // Copied by value before the reset, as set_levels later frees the room's own array. The copy is
  // put back after the stored pairs, so it replaces whatever levels they left.
  const std::vector<double> kept(room.hang_levels, room.hang_levels + room.hang_count);
  RoomParamsReset(&room);
  ROOM_DEFAULTS stored;
  RoomDefaultsLoad(&stored);
  for (const auto& [code, value] : stored.pairs) RoomParamsSetByCode(&room, code, value);
  if (memory_backend) set_levels(&room, kept);
  d->module_options = stored.set2;

  // The old record goes only once the new one is complete, and the hook runs after the
  // installation, so a listener reading furn_defaults sees the new values.
  FreeFurnitureDefaults();
  furn_defaults = d;
  if (room_seams.long_defaults_changed) room_seams.long_defaults_changed();
  return 1;
}

int SaveFurnitureDefaults() {
  if (!furn_defaults) return 0;
  const FURN_DEFAULTS& d = *furn_defaults;
  const ROOM_PARAMS& room = d.room;
  std::vector<std::uint8_t> cfg(ORDEL_CONFIG_SIZE, 0);
  std::memcpy(cfg.data() + ORDEL_CONFIG_ROOT_PATH, d.root_path, sizeof d.root_path);
  std::memcpy(cfg.data() + ORDEL_CONFIG_MODEL_PATH, d.model_path, sizeof d.model_path);
  const double values[6] = {room.side[0], room.side[1], room.HWall, room.BorderPlace, room.BorderHeight, room.Thickness};
  for (int i = 0; i < 6; ++i) cfg_put_double(cfg, ORDEL_CONFIG_ROOM + 8 * i, values[i]);
  cfg_put_int16(cfg, ORDEL_CONFIG_NUM_LAYER, room.NumLayer);
  cfg_put_int16(cfg, ORDEL_CONFIG_HIDE_TYPE, room.HideType);
  std::string levels;
  // Levels are cut to whole numbers and joined with "~": 1400 and 2100.7 are stored as
  // "1400~2100".
  for (std::int32_t i = 0; i < room.hang_count; ++i) {
    char one[24];
    std::snprintf(one, sizeof one, "%d", static_cast<int>(room.hang_levels[i]));
    levels += (i ? "~" : "") + std::string(one);
  }
  std::memcpy(cfg.data() + ORDEL_CONFIG_HANG_LEVEL, levels.data(), std::min<std::size_t>(levels.size(), ORDEL_CONFIG_TEXT_SIZE - 1));
  for (int n = 0; n < 10; ++n) {
    std::uint8_t* row = cfg.data() + ORDEL_CONFIG_LONG_ROWS + ORDEL_CONFIG_LONG_ROW_SIZE * n;
    // The old row goes in first and the description over it; the other order would undo the edited
    // values.
    std::memcpy(row, d.long_rows[n], ORDEL_CONFIG_LONG_ROW_SIZE);
    LongDescToRow(d.long_defaults[n], row);
  }
  DbBridgeConfigIo(cfg.data(), ORDEL_CONFIG_SIZE, 1);

  ROOM_DEFAULTS stored;
  // Loaded before it is changed, so anything in the options besides the pairs and set2 is saved as
  // it was.
  RoomDefaultsLoad(&stored);
  stored.pairs.clear();
  stored.set2 = d.module_options;
  RoomParamsReport(
      &room, [](int code, double value, void* user) { static_cast<ROOM_DEFAULTS*>(user)->pairs.emplace_back(code, value); },
      1, &stored);
  RoomDefaultsSave(stored);
  // This frees the record that d and room refer to, so neither may be used afterwards.
  return LoadFurnitureDefaults();
}
