// The module's small macro built-ins over objects and the catalogue:
// GetFurnType (1253) the object's furniture type code as three numbers and
// its prototype number; GetYADSubst (1251) and SetYADSubst (1252) the five
// substitution ids the in-memory catalogue holds (none while it is closed:
// reading gives 0, setting stores nothing and gives 0).
#pragma once

struct ENT_HEADER;

// The object's furniture type code: six digits, "000000" without the
// attribute (or before the module registered it). out holds 7 bytes.
void ReadFurnTypeAttr(const ENT_HEADER* object, char out[7]);

int furn_type_builtin(int code, int count, void* arguments);
int yad_subst_builtin(int code, int count, void* arguments);
