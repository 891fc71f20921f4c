/*
 * Answers which value kind a group code carries and formats real numbers for text exports. The
 * kind comes from a scan of a range table in which the first match counts, so a single code must
 * stand before the wider range that contains it. The number format reads the stored decimals
 * setting at each call, so a change takes effect with the next number.
 */
#include "scene/import/dxf_groups.h"

#include <cstring>

#include "core/settings/setblocks.h"

namespace {

struct GroupRange {
  int first, last;
  DxfValueKind kind;
};

// Every code's value sized by its range, so that a reader keeps in step with
// files of later writers (1004 before the texts around it).
constexpr GroupRange kGroups[] = {
    {0, 9, DXF_VALUE_TEXT},        {10, 59, DXF_VALUE_REAL},      {60, 79, DXF_VALUE_INT16},
    {90, 99, DXF_VALUE_INT32},     {100, 109, DXF_VALUE_TEXT},    {110, 149, DXF_VALUE_REAL},
    {160, 169, DXF_VALUE_INT64},   {170, 179, DXF_VALUE_INT16},   {210, 239, DXF_VALUE_REAL},
    {270, 279, DXF_VALUE_INT16},   {280, 299, DXF_VALUE_INT8},    {300, 309, DXF_VALUE_TEXT},
    {310, 319, DXF_VALUE_CHUNK},   {320, 369, DXF_VALUE_TEXT},    {370, 389, DXF_VALUE_INT16},
    {390, 399, DXF_VALUE_TEXT},    {400, 409, DXF_VALUE_INT16},   {410, 419, DXF_VALUE_TEXT},
    {420, 429, DXF_VALUE_INT32},   {430, 439, DXF_VALUE_TEXT},    {440, 459, DXF_VALUE_INT32},
    {460, 469, DXF_VALUE_REAL},    {470, 479, DXF_VALUE_TEXT},    {480, 481, DXF_VALUE_TEXT},
    {999, 999, DXF_VALUE_TEXT},    {1004, 1004, DXF_VALUE_CHUNK}, {1000, 1009, DXF_VALUE_TEXT},
    {1010, 1059, DXF_VALUE_REAL},  {1060, 1070, DXF_VALUE_INT16}, {1071, 1079, DXF_VALUE_INT32},
};

constexpr std::int16_t kDecimalsBlock = 1022;

}  // namespace

DxfValueKind dxf_group_value_kind(int code) {
  for (const GroupRange& g : kGroups)
    if (code >= g.first && code <= g.last) return g.kind;
  // Codes between the ranges, such as 85, end here.
  return DXF_VALUE_NONE;
}

std::int16_t export_decimals() {
  std::int16_t d = 0;
  // Without the settings variable the result is 0 decimals.
  if (const void* v = settings_block_variable(kDecimalsBlock)) std::memcpy(&d, v, sizeof d);
  return d > 16 ? 16 : d < -16 ? -16 : d;
}

void export_decimals_set(int decimals) {
  // The limit is applied before narrowing to 16 bits: 70000 becomes 16, where narrowing first
  // would give 4464.
  const std::int16_t d = static_cast<std::int16_t>(decimals > 16 ? 16 : decimals < -16 ? -16 : decimals);
  // When the variable does not exist, the new value is dropped silently.
  if (void* v = settings_block_variable(kDecimalsBlock)) std::memcpy(v, &d, sizeof d);
}

char* export_format_real(double value, char* out) {
  return text_format_number(value, 0, export_decimals(), 1, 0, 0, out);
}
