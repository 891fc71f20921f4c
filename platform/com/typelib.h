// Type libraries: what a component says of its types, read from an XML type
// description (never a binary ".tlb"), through interfaces shaped after
// automation's ITypeLib and ITypeInfo. A description:
//
//   <typelib name="X" guid="{...}" version="1.0" helpstring="..." helpfile="..." helpcontext="0">
//     <type kind="dispinterface" name="_DX" guid="{...}" helpstring="..." helpcontext="0">
//       <function name="Add" id="6" invoke="func" flags="hidden" callconv="stdcall" optional="0"
//                 returns="void" helpstring="..." helpcontext="0">
//         <param name="Name" type="BSTR" flags="in"/> ...
//       </function>
//       <variable name="Red" id="0" type="long" value="255"/> ...
//     </type>
//   </typelib>
//
// Kinds: enum, struct, module, interface, dispinterface, coclass, typedef,
// union. Invoke kinds: func, propget, propput, propputref. Function flags:
// restricted, source, bindable, requestedit, displaybind, defaultbind,
// hidden. Parameter flags: in, out, lcid, retval. A type is a name of the
// variant type table ("long", "BSTR", "VARIANT"...) or a number, then "*"
// for a pointer and "[n]" per dimension of a C array; "SAFEARRAY(t)" a safe
// array; any other name refers to a type of the same library. A parameter
// without a name ends the names a function gives (a property put's value).
// A variable's value is read as its type says. Texts are UTF-8 in the file
// and Windows-1251 here.
//
// Registered libraries live in the registry file under the classes root:
// "TypeLib\{GUID}\M.m" (its default value the display text) and its subkey
// "0\linux64" (the description's path).
//
// How its functions fail: an HRESULT with the output cleared.
// TYPE_E_CANTLOADLIBRARY for a file that is no description,
// TYPE_E_LIBNOTREGISTERED for a library the registry does not name,
// TYPE_E_ELEMENTNOTFOUND for an index or member past the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/types/variant.h"

namespace plat {

enum TYPEKIND : int {
  TKIND_ENUM = 0,
  TKIND_RECORD = 1,
  TKIND_MODULE = 2,
  TKIND_INTERFACE = 3,
  TKIND_DISPATCH = 4,
  TKIND_COCLASS = 5,
  TKIND_ALIAS = 6,
  TKIND_UNION = 7,
};

enum : int { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };
enum : int {
  FUNCFLAG_FRESTRICTED = 0x1,
  FUNCFLAG_FSOURCE = 0x2,
  FUNCFLAG_FBINDABLE = 0x4,
  FUNCFLAG_FREQUESTEDIT = 0x8,
  FUNCFLAG_FDISPLAYBIND = 0x10,
  FUNCFLAG_FDEFAULTBIND = 0x20,
  FUNCFLAG_FHIDDEN = 0x40,
};
enum : int { PARAMFLAG_FIN = 1, PARAMFLAG_FOUT = 2, PARAMFLAG_FLCID = 4, PARAMFLAG_FRETVAL = 8 };
enum : int {
  CC_CDECL = 1,
  CC_PASCAL = 2,
  CC_MACPASCAL = 3,
  CC_STDCALL = 4,
  CC_SYSCALL = 6,
  CC_MPWCDECL = 7,
  CC_MPWPASCAL = 8,
};
// Variant type numbers a description's types use beyond the plain ones.
enum : std::uint16_t { VT_PTR = 26, VT_SAFEARRAY = 27, VT_CARRAY = 28, VT_USERDEFINED = 29 };
using MEMBERID = std::int32_t;
inline constexpr MEMBERID MEMBERID_NIL = -1;

struct TypeDesc {
  std::uint16_t vt = 0;
  std::shared_ptr<TypeDesc> element;  // VT_PTR, VT_SAFEARRAY, VT_CARRAY
  std::vector<std::uint32_t> dims;    // VT_CARRAY: each dimension's element count
  std::string ref;                    // VT_USERDEFINED: the referenced type's name
};

struct ParamDesc {
  TypeDesc type;
  int flags = 0;
};

struct FuncDesc {
  MEMBERID memid = 0;
  int invkind = INVOKE_FUNC;
  int flags = 0;
  int callconv = CC_STDCALL;
  int optional_count = 0;  // -1: a vararg function
  TypeDesc result;
  std::vector<ParamDesc> params;
};

struct VarDesc {
  MEMBERID memid = 0;
  TypeDesc type;
  bool has_value = false;
  Variant value;
};

struct TypeAttr {
  GUID guid = GUID_NULL;
  TYPEKIND kind = TKIND_ENUM;
  std::uint32_t functions = 0, variables = 0;
};

struct TypeDocumentation {
  std::string name, doc, help_file;
  std::uint32_t help_context = 0;
  bool has_doc = false, has_help_file = false;
};

// One type of a library.
class ITypeLibInfo : public IUnknown {
 public:
  virtual HRESULT GetTypeAttr(TypeAttr* out) = 0;
  virtual HRESULT GetFuncDesc(std::uint32_t index, FuncDesc* out) = 0;
  virtual HRESULT GetVarDesc(std::uint32_t index, VarDesc* out) = 0;
  // The member's name, then its parameters' names, at most max of them.
  virtual HRESULT GetNames(MEMBERID memid, std::vector<std::string>* names, std::uint32_t max) = 0;
  // Of the type itself for MEMBERID_NIL.
  virtual HRESULT GetDocumentation(MEMBERID memid, TypeDocumentation* out) = 0;
  // The type a VT_USERDEFINED description refers to.
  virtual HRESULT GetRefTypeInfo(const TypeDesc& type, ITypeLibInfo** out) = 0;

 protected:
  ~ITypeLibInfo() = default;
};

class ITypeLib : public IUnknown {
 public:
  virtual std::uint32_t GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t index, ITypeLibInfo** out) = 0;
  virtual HRESULT GetTypeInfoType(std::uint32_t index, TYPEKIND* out) = 0;
  // Of the library itself for index -1.
  virtual HRESULT GetDocumentation(int index, TypeDocumentation* out) = 0;
  virtual HRESULT GetLibAttr(GUID* guid, int* major, int* minor) = 0;

 protected:
  ~ITypeLib() = default;
};

// Loads a description file (path UTF-8).
HRESULT LoadTypeLib(const std::string& path, ITypeLib** out);
// Loads a registered library: the exact version when registered, else the
// highest minor version of that major one, else the highest version.
HRESULT LoadRegTypeLib(const GUID& guid, int major, int minor, LCID lcid, ITypeLib** out);
// Registers a description under its GUID and version with a display text
// (Windows-1251) and its path (UTF-8, stored as given).
HRESULT RegisterTypeLib(const std::string& path, std::string_view display_text);

// The major and minor numbers of a version key name ("1.5"; "2" is 2.0).
void type_lib_version(std::string_view key, int* major, int* minor);

}  // namespace plat
