// The module's small macro built-ins over objects and the catalogue:
// GetFurnType (1253) the object's furniture type code as three numbers and
// its prototype number; GetYADSubst (1251) and SetYADSubst (1252) the five
// substitution ids the in-memory catalogue holds (none while it is closed:
// reading gives 0, setting stores nothing and gives 0).
#pragma once

#include "furniture/frame/furn_positions.h"  // ReadFurnTypeAttr

int furn_type_builtin(int code, int count, void* arguments);
int yad_subst_builtin(int code, int count, void* arguments);
