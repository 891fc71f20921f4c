/*
 * Sets and reads attribute values on objects through the attribute table, finding each definition
 * by name and, for the typed calls, checking its kind first. A setter passes the value on as raw
 * bytes; a getter reads into one shared buffer and copies the result out before it returns. While
 * an ElemAttrNames object lives, a depth count above zero makes name lookups go through a shared
 * map.
 */
#include "furniture/elements/elem_attr.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "geom/model/o_attr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"

namespace {

int names_depth = 0;
std::unordered_map<std::string, std::int32_t>& remembered() {
  static std::unordered_map<std::string, std::int32_t> names;
  return names;
}

std::int32_t find_by_name(const char* name) {
  if (names_depth == 0) return blk_find_by_name(name);
  auto& names = remembered();
  const auto it = names.find(name);
  if (it != names.end()) return it->second;
  const std::int32_t d = blk_find_by_name(name);
  // A name without a definition is remembered as well, so a definition created during the walk
  // stays unseen until the outermost ElemAttrNames ends.
  names.emplace(name, d);
  return d;
}

// The definition of that name and kind, 0 without.
std::int32_t definition(const char* name, int type) {
  const std::int32_t d = find_by_name(name);
  if (d <= 0) return 0;
  ATTR_DEF def{};
  blk_get(d, &def);
  return def.type == type ? d : 0;
}

// One buffer for every read (main thread only): a value may be as long as
// the largest attribute value, and filling that much for each read costs more
// than the read itself.
char* value_buffer() {
  // The extra bytes keep index ATTR_VALUE_MAX, where elem_attr_get_text writes its closing zero,
  // inside the buffer.
  static std::vector<char> buffer(ATTR_VALUE_MAX + 8, '\0');
  return buffer.data();
}

}  // namespace

int elem_attr_set_number(ENT_HEADER* object, const char* name, double value) {
  const std::int32_t d = definition(name, ATTR_NUMBER);
  return d && object ? obj_set_attr(d, object, reinterpret_cast<const char*>(&value)) : 0;
}

int elem_attr_set_text(ENT_HEADER* object, const char* name, const char* value) {
  const std::int32_t d = definition(name, ATTR_TEXT);
  // The strict comparison leaves room for the closing zero; a longer text is refused, not
  // shortened.
  return d && object && std::strlen(value) < ATTR_VALUE_MAX ? obj_set_attr(d, object, value) : 0;
}

int elem_attr_get_number(const ENT_HEADER* object, const char* name, double* value) {
  const std::int32_t d = definition(name, ATTR_NUMBER);
  char* buffer = value_buffer();
  if (!d || !object || !obj_get_attr(d, object, buffer)) return 0;
  std::memcpy(value, buffer, sizeof *value);
  return 1;
}

int elem_attr_get_text(const ENT_HEADER* object, const char* name, std::string* value) {
  const std::int32_t d = definition(name, ATTR_TEXT);
  char* buffer = value_buffer();
  // The buffer still holds the previous read, so its text is cut off before this one.
  buffer[0] = '\0';
  if (!d || !object || !obj_get_attr(d, object, buffer)) return 0;
  buffer[ATTR_VALUE_MAX] = '\0';  // a text ends within its largest size
  *value = buffer;
  return 1;
}

int elem_attr_set_flag(ENT_HEADER* object, const char* name, int value) {
  const std::int32_t d = definition(name, ATTR_YESNO);
  std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
  bytes[0] = value ? 1 : 0;
  return d && object ? obj_set_attr(d, object, reinterpret_cast<const char*>(bytes)) : 0;
}

int elem_attr_get_flag(const ENT_HEADER* object, const char* name, int* value) {
  const std::int32_t d = definition(name, ATTR_YESNO);
  char* buffer = value_buffer();
  buffer[0] = '\0';
  if (!d || !object || !obj_get_attr(d, object, buffer)) return 0;
  *value = buffer[0] ? 1 : 0;
  return 1;
}

int elem_attr_present(const ENT_HEADER* object, const char* name) {
  const std::int32_t d = find_by_name(name);
  // The kind is not checked and no value is copied, so this can answer 1 where a typed getter
  // answers 0.
  return d > 0 && object && obj_get_attr(d, object, nullptr) ? 1 : 0;
}

ElemAttrNames::ElemAttrNames() { ++names_depth; }
ElemAttrNames::~ElemAttrNames() {
  // Only the outermost holder empties the map, so the next walk looks definitions up afresh.
  if (--names_depth == 0) remembered().clear();
}
