/*
 * Keeps a list of mapper records and one current state worked out from an object. Registration
 * only appends; mapper_find answers null until mapper_registry_sort has run, because it searches
 * by halving, and a later registration calls for a new sort. mapper_current_set reads the object
 * through object_services, looks its mapper up and fills the one shared map table, to which the
 * current state then points. A map pointer taken earlier therefore shows the map of the object set
 * last.
 */
#include "core/params/mapper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app/seams.h"
#include "core/text/resfield.h"

namespace {

std::vector<MAPPER_REC> g_mappers;
bool g_sorted = false;
// Every byte value to itself except positions 1 to 14 of the current mapper.
std::uint8_t g_map_table[256];

void reset_map_table() {
  for (int i = 0; i < 256; ++i) g_map_table[i] = static_cast<std::uint8_t>(i);
}

MAPPER_CURRENT g_current{1, nullptr, {}};

}  // namespace

const MAPPER_CURRENT& mapper_current() { return g_current; }

void mapper_register(std::uint16_t code, MAPPER_NAME_FN namer, int default_level, int last_variant,
                     const std::uint8_t map[6]) {
  MAPPER_REC r{};
  r.code = code;
  r.namer = namer;
  r.default_level = static_cast<std::uint8_t>(std::clamp(default_level, 1, 10));
  r.last_variant = static_cast<std::uint8_t>(last_variant);
  for (int i = 0; i < 14; ++i) r.map[i] = i < 6 ? map[i] : static_cast<std::uint8_t>(i + 1);
  // Growth may move the records, so a pointer from mapper_find or mapper_at must not be kept
  // across a registration.
  if (g_mappers.size() == g_mappers.capacity()) g_mappers.reserve(g_mappers.size() + 100);
  g_mappers.push_back(r);
  g_sorted = false;
}

void mapper_register_core() {
  static const std::uint8_t kFlat[6] = {1, 1, 1, 1, 1, 1};
  static const std::uint8_t kOwn[6] = {1, 2, 3, 4, 5, 6};
  mapper_register(1, &mapper_core_names, 1, 1, kFlat);
  mapper_register(1005, &mapper_core_names, 1, 12, kOwn);
}

int mapper_registry_sort() {
  // Stable, so of two records with the same code the one registered first stays first, and the
  // lower bound in mapper_find picks it.
  std::stable_sort(g_mappers.begin(), g_mappers.end(),
                   [](const MAPPER_REC& a, const MAPPER_REC& b) { return a.code < b.code; });
  for (std::size_t i = 0; i < g_mappers.size(); ++i) g_mappers[i].list_position = static_cast<std::int16_t>(i + 1);
  reset_map_table();
  g_sorted = true;
  return 1;
}

const MAPPER_REC* mapper_find(int code) {
  if (g_mappers.empty() || !g_sorted) return nullptr;
  const auto it = std::lower_bound(g_mappers.begin(), g_mappers.end(), code,
                                   [](const MAPPER_REC& r, int c) { return r.code < c; });
  return it != g_mappers.end() && it->code == code ? &*it : nullptr;
}

const MAPPER_REC* mapper_at(int position) {
  if (position < 1 || position > mapper_count()) return nullptr;
  return &g_mappers[static_cast<std::size_t>(position - 1)];
}

int mapper_count() { return static_cast<int>(g_mappers.size()); }

int mapper_variant_count(int code) {
  const MAPPER_REC* r = mapper_find(code);
  return r ? r->last_variant + 1 : 15;
}

int mapper_variant_name(int code, int variant, char* out) {
  out[0] = '\0';
  const MAPPER_REC* r = mapper_find(code);
  if (r && r->namer && !r->namer(code, variant, out)) return 0;
  // Also reached when the code is unknown or has no naming routine: variant 3 gives "3", variant 0
  // of code 1005 gives "1005".
  if (out[0] == '\0') std::snprintf(out, MAPPER_NAME_SIZE, "%d", variant == 0 ? code : variant);
  return 1;
}

int mapper_core_names(int code, int variant, char* out) {
  int text = 0;
  if (code == 1 && variant >= 0 && variant <= 1) text = 4293;
  if (code == 1005 && variant >= 0 && variant <= 12) text = 4295;
  if (text == 0) return 0;
  std::snprintf(out, MAPPER_NAME_SIZE, "%s", txt_res_field(text, variant));
  return 1;
}

void mapper_registry_free() {
  // Swapping with a temporary vector gives the memory back, which clear alone need not do.
  std::vector<MAPPER_REC>().swap(g_mappers);
  g_sorted = false;
  mapper_current_reset();
}

void mapper_current_set(void* object) {
  const std::uint8_t* texture = object_services.texture_record ? object_services.texture_record(object) : nullptr;
  std::uint16_t code = 0;
  const MAPPER_REC* mapper =
      object_services.mapper_code && object_services.mapper_code(object, &code) ? mapper_find(code) : nullptr;
  int level = texture ? texture[0] : 0;
  if (texture)
    std::memcpy(g_current.mapper_current_data, texture + 1, sizeof g_current.mapper_current_data);
  else
    std::memset(g_current.mapper_current_data, 0, sizeof g_current.mapper_current_data);
  // Level 0 stands for no choice: the mapper's default replaces it, or 1 when there is no mapper.
  // A level above 10 falls back to 1 and is not cut to 10.
  if (level == 0 && mapper) level = mapper->default_level;
  if (level == 0 || level > 10) level = 1;
  g_current.mapper_current_level = static_cast<std::uint8_t>(level);
  if (!mapper) {
    g_current.mapper_current_map = nullptr;
    return;
  }
  reset_map_table();
  // Position 1 takes map[0], position 14 takes map[13]; index 0 and 15 to 255 keep the identity
  // the reset has just restored.
  std::memcpy(g_map_table + 1, mapper->map, sizeof mapper->map);
  g_current.mapper_current_map = g_map_table;
}

void mapper_current_reset() {
  g_current.mapper_current_level = 1;
  g_current.mapper_current_map = nullptr;
  g_current.mapper_current_data[0] = 0;
}
