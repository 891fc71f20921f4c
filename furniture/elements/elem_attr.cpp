#include "furniture/elements/elem_attr.h"

#include <cstring>
#include <vector>

#include "geom/model/o_attr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"

namespace {

// The definition of that name and kind, 0 without.
std::int32_t definition(const char* name, int type) {
  const std::int32_t d = blk_find_by_name(name);
  if (d <= 0) return 0;
  ATTR_DEF def{};
  blk_get(d, &def);
  return def.type == type ? d : 0;
}

}  // namespace

int elem_attr_set_number(ENT_HEADER* object, const char* name, double value) {
  const std::int32_t d = definition(name, ATTR_NUMBER);
  return d && object ? obj_set_attr(d, object, reinterpret_cast<const char*>(&value)) : 0;
}

int elem_attr_set_text(ENT_HEADER* object, const char* name, const char* value) {
  const std::int32_t d = definition(name, ATTR_TEXT);
  return d && object && std::strlen(value) < ATTR_VALUE_MAX ? obj_set_attr(d, object, value) : 0;
}

int elem_attr_get_number(const ENT_HEADER* object, const char* name, double* value) {
  const std::int32_t d = definition(name, ATTR_NUMBER);
  std::vector<char> buffer(ATTR_VALUE_MAX + 8);
  if (!d || !object || !obj_get_attr(d, object, buffer.data())) return 0;
  std::memcpy(value, buffer.data(), sizeof *value);
  return 1;
}

int elem_attr_get_text(const ENT_HEADER* object, const char* name, std::string* value) {
  const std::int32_t d = definition(name, ATTR_TEXT);
  std::vector<char> buffer(ATTR_VALUE_MAX + 8, '\0');
  if (!d || !object || !obj_get_attr(d, object, buffer.data())) return 0;
  *value = buffer.data();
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
  std::vector<char> buffer(ATTR_VALUE_MAX + 8, '\0');
  if (!d || !object || !obj_get_attr(d, object, buffer.data())) return 0;
  *value = buffer[0] ? 1 : 0;
  return 1;
}
