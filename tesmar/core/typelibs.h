// Type libraries as the browser shows them: the registered ones from the
// registry, the kind names, the type texts and the IDL-like declarations of
// functions. Texts are Windows-1251.
#pragma once

#include <string>
#include <vector>

#include "platform/com/typelib.h"

namespace tesmar {

// One registered version of a library.
struct CTypeLibraryData {
  std::string guid;     // the library key's name
  std::string display;  // the version key's default value, a blank, the version key's name
  int major = 0, minor = 0;
};

struct _NVX_TLB_SELECTED {
  std::string display, guid;
};

// Every version key under "TypeLib" of the classes root, in key order.
std::vector<CTypeLibraryData> ReadRegisteredTypeLibraries();
// The first record of exactly that display text; null when none.
const CTypeLibraryData* FindTypeLibrary(const std::vector<CTypeLibraryData>& libs, const std::string& display);

std::string TypeKindName(int kind);  // "Enum"... "Union"; empty for another
std::string VarTypeText(int vt);     // by the number masked with 0xFFF; "BAD VARTYPE" above 72
// The text of a type: pointers, arrays, safe arrays and referenced types.
std::string TypeDescText(const plat::TypeDesc& type, plat::ITypeLibInfo* info);
// The declaration of function `index` of the type.
std::string FunctionDeclaration(plat::ITypeLibInfo* info, unsigned index);
// "Value = " and a constant's value, or "Value = ???".
std::string VariableValueText(const plat::VarDesc& var);

}  // namespace tesmar
