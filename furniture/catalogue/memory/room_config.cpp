#include "furniture/catalogue/memory/room_config.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/text/helpers.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/long_table.h"
#include "furniture/catalogue/requests.h"
#include "furniture/catalogue/room_info/room_info.h"
#include "furniture/plugins/include/ordel/event_plugin.h"

namespace {

// Little-endian fields of the record.
void put_u(std::uint8_t* at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_f64(std::uint8_t* at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  put_u(at, u, 8);
}
// An id: the GUID's fields, then its 32-bit number.
void put_id(std::uint8_t* at, const OID& id) {
  put_u(at, id.guid.Data1, 4);
  put_u(at + 4, id.guid.Data2, 2);
  put_u(at + 6, id.guid.Data3, 2);
  std::memcpy(at + 8, id.guid.Data4, 8);
  put_u(at + 16, id.kind, 4);
}
void put_text(std::uint8_t* at, const std::string& text) {
  std::memset(at, 0, ORDEL_CONFIG_TEXT_SIZE);
  std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), ORDEL_CONFIG_TEXT_SIZE - 1));
}

// The folder of a path, with its separator ('\' or '/'); empty without one.
std::string folder_of(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The room block from the room information.
void room_block(std::uint8_t* r, const ROOM_INFO& info) {
  std::memset(r + ORDEL_CONFIG_ROOM, 0, ORDEL_CONFIG_LONG_ROWS - ORDEL_CONFIG_ROOM);
  const double room[6] = {info.values[0], info.values[1], info.values[2], 0, 0, 300};
  for (int i = 0; i < 6; ++i) put_f64(r + ORDEL_CONFIG_ROOM + 8 * i, room[i]);
  put_u(r + ORDEL_CONFIG_NUM_LAYER, 1, 2);
  put_u(r + ORDEL_CONFIG_HIDE_TYPE, 6, 2);
  const std::int32_t looks[4] = {19, 30, 31, 32};
  for (int i = 0; i < 4; ++i) put_u(r + ORDEL_CONFIG_LOOK_IDS + 4 * i, static_cast<std::uint32_t>(looks[i]), 4);
  std::string levels;
  for (int i = 0; i < info.list_count && i < ROOM_VALUE_LIST_MAX; ++i) {
    if (i) levels += '~';
    levels += text_number_slot(info.list[i], 0, 3);
  }
  if (levels.size() > 255) levels.resize(255);
  put_text(r + ORDEL_CONFIG_HANG_LEVEL, levels);
}

// Long-element row n: the first long of type n with its ids and materials.
void long_row(std::uint8_t* row, int type) {
  std::memset(row, 0, ORDEL_CONFIG_LONG_ROW_SIZE);
  put_u(row + ORDEL_LONG_TYPE, static_cast<std::uint32_t>(type), 4);
  DB_LONG_INFO l{};
  if (!catmem_long_table->GetFirstOfType(&l, type)) return;
  put_id(row + ORDEL_LONG_LLID, l.id);
  put_u(row + ORDEL_LONG_ACOVER, static_cast<std::uint32_t>(l.cover_number), 4);
  put_id(row + ORDEL_LONG_MTID, db_oid_of(l.cover_number));
  // Edge materials a1mt..a4mt (ids 0..3), side mills of B, C, D, E (ids 4..7).
  for (int k = 0; k < 4; ++k) put_id(row + ORDEL_LONG_EDGE_IDS + 3 * k * ORDEL_CONFIG_ID_SIZE, l.ids[k]);
  const int side_of[4] = {3, 1, 0, 2};  // B, C, D, E in the row's order D, C, E, B
  for (int k = 0; k < 4; ++k)
    put_id(row + ORDEL_LONG_SIDE_IDS + 3 * side_of[k] * ORDEL_CONFIG_ID_SIZE, l.ids[4 + k]);
  put_f64(row + ORDEL_LONG_HFROMFLOOR, type <= 2 ? 750 : 1500);
  const int group = type <= 2 ? 1 : type == 7 ? 4 : 2;
  put_u(row + ORDEL_LONG_GROUP, static_cast<std::uint32_t>(group), 4);
  // The first material of the long's category, through the bridge.
  DB_REQUEST request{};
  request.command = 2;
  request.number_a = 1;
  std::snprintf(request.text, sizeof request.text, "%s", l.category);
  DB_MATERIAL_INFO m{};
  const bool found = DbBridgeCommand(&m, &request) != 0;
  if (group != 4) return;
  put_f64(row + ORDEL_LONG_DIMS, 60);
  put_f64(row + ORDEL_LONG_DIMS + 8, 200);
  DB_BALUSTER_DETAILS d{};
  if (!found || !DbBridgeGetBalusterMaterial(&d, &m.fourth_id)) return;
  put_f64(row + ORDEL_LONG_DIMS, d.values[0]);
  put_f64(row + ORDEL_LONG_DIMS + 8, d.values[1]);
  for (int k = 0; k < 8; ++k) put_f64(row + ORDEL_LONG_CUT_PARS + 8 * k, d.values[2 + k]);
  put_f64(row + ORDEL_LONG_CUT_PARS + 8 * 8, d.value14);
}

}  // namespace

int catmem_room_config_load(void* record) {
  auto* r = static_cast<std::uint8_t*>(record);
  std::memset(r + ORDEL_CONFIG_ROOT_PATH, 0, 2 * ORDEL_CONFIG_TEXT_SIZE);
  if (!catmem_catalogue || !catmem_long_table) return 0;
  put_text(r + ORDEL_CONFIG_ROOT_PATH, folder_of(catmem_catalogue->text1));
  put_text(r + ORDEL_CONFIG_MODEL_PATH, folder_of(catmem_catalogue->text2));
  // The room block only when the room information was read: read again.
  if (furn_room_info.item_names) {
    if (!RoomInfoRead()) return 0;
    room_block(r, furn_room_info);
  }
  for (int type = 0; type < 10; ++type) long_row(r + ORDEL_CONFIG_LONG_ROWS + type * ORDEL_CONFIG_LONG_ROW_SIZE, type);
  return 1;
}
