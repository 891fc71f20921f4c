// The answer records of the catalogue's typed requests (named apart from the slot numbers DB_MATERIAL, DB_LONG, DB_COLOR): what a long element,
// a material, an angle cover and a colour look like to the module. Both back
// ends fill the same answer codes; the in-memory catalogue fills these records
// directly for its own lookups.
#pragma once

#include <cstdint>

#include "core/text/guid.h"

struct DB_LONG_INFO {
  OID id;                 // 1001
  std::int32_t type;      // 1002
  char name[51];          // 1003
  char category[51];      // 1004
  double length;          // 1005
  double second_length;   // 1006
  double default_width;   // 1007
  std::int32_t cover_number;  // 1008
  OID ids[8];             // 1009..1016
};

struct DB_MATERIAL_INFO {
  OID id, second_id, third_id;  // 1001..1003
  char name[256];               // 1004
  char code[33];                // 1005
  std::int32_t value6, value7;  // 1006, 1007
  std::int32_t kind;            // 1008: 1 sheet, 2 profile, 4 baluster
  OID fourth_id;                // 1009
  std::int32_t value10, value11;  // 1010, 1011
  double factor;                // 1012
};

struct DB_ANGLE_COVER {
  std::int32_t number;  // 1001
  char name[51];        // 1002
  char second_name[51];  // 1003
  std::int32_t value4;  // 1004
  char file_name[256];  // 1005
  char picture_name[256];  // 1006
  double values[10];    // 1011..1020
};

struct DB_COLOR_INFO {
  OID id;
  char name[65];          // 2
  char code[33];          // 3
  char description[256];  // 4
  std::int32_t painter;   // the painter its parameter set was reset for
  std::int32_t look;      // 5: the material library's look drawn as its swatch (0: none)
};

// The object id whose number is n (the in-memory catalogue's ids).
inline OID db_oid_of(std::int32_t n) {
  OID id{};
  id.kind = static_cast<std::uint32_t>(n);
  return id;
}
inline std::int32_t db_oid_number(const OID& id) { return static_cast<std::int32_t>(id.kind); }
