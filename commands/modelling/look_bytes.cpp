/*
 * Gives the look file's writer and reader one way to reach the number attributes on scene objects.
 * The definitions are looked up by name into one table, which callers keep and pass field by field
 * to the getter and the setter. A definition that is missing stands as 0 in the table, and both
 * functions turn 0 down, so callers need no test of their own. Yes/no attributes go through the
 * same calls as 1 and 0.
 */
#include "commands/modelling/look_bytes.h"

#include <cmath>
#include <vector>

#include "geom/model/o_attr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"

LOOK_ATTRS look_attrs() {
  LOOK_ATTRS a{};
  const struct {
    std::int32_t* slot;
    const char* name;
  } rows[] = {{&a.look_number, "$LookNum"}, {&a.material, "$Material"}, {&a.scale_u, "$TScaleU"},
              {&a.scale_v, "$TScaleV"},     {&a.shift_u, "$TShiftU"},   {&a.shift_v, "$TShiftV"},
              {&a.angle, "$TAngle"},        {&a.smooth, "$TSmooth"},    {&a.mult, "$TMult"},
              {&a.uv_type, "$UVType"},      {&a.mix, "$TMix"},          {&a.lamps, "$Lamps"}};
  for (const auto& row : rows) {
    const std::int32_t d = blk_find_by_name(row.name);
    *row.slot = d > 0 ? d : 0;
  }
  return a;
}

int look_attr_number(std::int32_t definition, const ENT_HEADER* object, double* value) {
  if (definition <= 0) return 0;
  const ATTR_DEF* def = blk_lookup(definition);
  if (!def || (def->type != ATTR_NUMBER && def->type != ATTR_YESNO)) return 0;
  // Shared by all calls and overwritten by each, so the value is copied out before returning.
  static std::vector<char> buffer(ATTR_VALUE_MAX + 2);
  if (!obj_get_attr(definition, object, buffer.data())) return 0;
  if (def->type == ATTR_YESNO) {
    *value = buffer[0] ? 1 : 0;
    return 1;
  }
  double v = 0;
  std::memcpy(&v, buffer.data(), sizeof v);
  if (!std::isfinite(v)) return 0;
  *value = v;
  return 1;
}

int look_attr_set_number(std::int32_t definition, ENT_HEADER* object, double value) {
  if (definition <= 0) return 0;
  const ATTR_DEF* def = blk_lookup(definition);
  if (!def || (def->type != ATTR_NUMBER && def->type != ATTR_YESNO)) return 0;
  if (def->type == ATTR_YESNO) {
    // The truth byte and an empty display text.
    char yes_no[ATTR_YESNO_SIZE] = {value != 0 ? '\1' : '\0'};
    return obj_set_attr(definition, object, yes_no);
  }
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  return obj_set_attr(definition, object, bytes);
}

std::int32_t look_truncate(double v) {
  // The limits apply to the truncated result: -2147483648.5 passes and gives -2147483648, while
  // 2147483648.0 gives 0.
  if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) return 0;
  return static_cast<std::int32_t>(v);
}
