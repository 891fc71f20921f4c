#include "scene/import/dxf_groups.h"

#include <cstring>

#include "core/settings/setblocks.h"

namespace {

struct GroupRange {
  int first, last;
  DxfValueKind kind;
};

constexpr GroupRange kGroups[] = {
    {0, 9, DXF_VALUE_TEXT},         {10, 59, DXF_VALUE_REAL},       {60, 79, DXF_VALUE_INT16},
    {140, 147, DXF_VALUE_REAL},     {170, 178, DXF_VALUE_INT16},    {210, 239, DXF_VALUE_REAL},
    {270, 289, DXF_VALUE_INT16},    {999, 1009, DXF_VALUE_TEXT},    {1010, 1059, DXF_VALUE_REAL},
    {1060, 1070, DXF_VALUE_INT16},  {1071, 1079, DXF_VALUE_INT32},
};

constexpr std::int16_t kDecimalsBlock = 1022;

}  // namespace

DxfValueKind dxf_group_value_kind(int code) {
  for (const GroupRange& g : kGroups)
    if (code >= g.first && code <= g.last) return g.kind;
  return DXF_VALUE_NONE;
}

std::int16_t export_decimals() {
  std::int16_t d = 0;
  if (const void* v = settings_block_variable(kDecimalsBlock)) std::memcpy(&d, v, sizeof d);
  return d > 16 ? 16 : d < -16 ? -16 : d;
}

void export_decimals_set(int decimals) {
  const std::int16_t d = static_cast<std::int16_t>(decimals > 16 ? 16 : decimals < -16 ? -16 : decimals);
  if (void* v = settings_block_variable(kDecimalsBlock)) std::memcpy(v, &d, sizeof d);
}

char* export_format_real(double value, char* out) {
  return text_format_number(value, 0, export_decimals(), 1, 0, 0, out);
}
