// Unit code classes and the selection filters through which a command picks
// first a furniture object and then one of its parts of a class. A unit
// code is a "UnitCode" text whose first two characters are a number n;
// classes by its tens t: 0 t >= 7, 1 t <= 6, 2 t = 5, 3 n = 30 only.
#pragma once

struct ENT_HEADER;

int UnitCodeClassMatch(int n, int unit_class);
// The number of a unit code's first two characters (one character alone;
// 0 when it does not begin with a digit).
int UnitCodeNumber(const char* code);

// The filters' state: the class the second pick looks for and the object
// the first pick chose. The command that installs the filters sets both.
struct UNIT_FILTER_STATE {
  int unit_class = 0;
  ENT_HEADER* chosen = nullptr;
};
extern UNIT_FILTER_STATE unit_filter_state;

// Root finders of the selection request (input/select/sel_req.h). The first
// pick: the object's top-level object when it is a furniture object of
// "ObjType" 0 and no room, else null. The second: inside the chosen object,
// the picked object or the first owner whose unit code is of the class.
ENT_HEADER* SelectFurnitureRoot(ENT_HEADER* object);
ENT_HEADER* SelectPartOfClass(ENT_HEADER* object);
