/*
 * Sorts unit codes into classes and resolves a picked object for two successive picks. The second
 * finder depends on the shared filter state and finds nothing until a chosen object is set there.
 */
#include "furniture/model/unit_filters.h"

#include <cctype>

#include "furniture/model/unit_numbers.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/room_object.h"
#include "input/select/sel_req.h"

UNIT_FILTER_STATE unit_filter_state;

int UnitCodeClassMatch(int n, int unit_class) {
  // 57 splits into 5 and 7 and so is in classes 1 and 2; 30 is in classes 1 and 3.
  const int tens = n / 10, units = n - 10 * tens;
  switch (unit_class) {
    case 0:
      return tens >= 7;
    case 1:
      return tens >= 0 && tens <= 6;
    case 2:
      return tens == 5;
    case 3:
      return tens == 3 && units == 0;
    default:
      return 0;
  }
}

int UnitCodeNumber(const char* code) {
  int n = 0;
  // "30A" gives 30, and "7" alone gives 7, whose tens are 0.
  for (int i = 0; i < 2 && code[i] && std::isdigit(static_cast<unsigned char>(code[i])); ++i) n = 10 * n + (code[i] - '0');
  return n;
}

ENT_HEADER* SelectFurnitureRoot(ENT_HEADER* object) {
  ENT_HEADER* root = object ? obj_root(object) : nullptr;
  if (!root || IsRoomObject(root) || !IsFurnitureObject(root) || GetObjType(root) != 0) return nullptr;
  return root;
}

ENT_HEADER* SelectPartOfClass(ENT_HEADER* object) {
  if (!object || !unit_filter_state.chosen || obj_root(object) != unit_filter_state.chosen) return nullptr;
  // The climb starts at the picked object itself and ends with the chosen root, so the nearest
  // match wins.
  for (ENT_HEADER* o = object; o; o = o->owner) {
    char code[256];
    if (ReadTextAttr("UnitCode", o, code, 250) && UnitCodeClassMatch(UnitCodeNumber(code), unit_filter_state.unit_class))
      return o;
  }
  return nullptr;
}
