/*
 * Collects the registered type libraries into records that are looked up by display text, and
 * turns type descriptions into readable declarations. The text half builds on itself:
 * FunctionDeclaration calls TypeDescText for the result and the parameters, TypeDescText recurses
 * through pointers and arrays, and VarTypeText names the plain types at the bottom. No state is
 * kept between calls, and failures come back as empty or placeholder texts.
 */
#include "tesmar/core/typelibs.h"

#include "platform/settings/registry.h"
#include "platform/text/numfmt.h"
#include "platform/types/comerror.h"
#include "tesmar/core/db_grid.h"

namespace tesmar {

std::vector<CTypeLibraryData> ReadRegisteredTypeLibraries() {
  std::vector<CTypeLibraryData> out;
  plat::Registry& reg = plat::registry();
  for (const std::string& guid : reg.subkeys(plat::RegRoot::classes_root, "TypeLib")) {
    // Longer key names are passed over, here for libraries and below for versions.
    if (guid.size() > 128) continue;
    for (const std::string& version : reg.subkeys(plat::RegRoot::classes_root, "TypeLib\\" + guid)) {
      if (version.size() > 128) continue;
      // A version whose default value cannot be read is passed over; the rest are still taken.
      const std::optional<std::string> text =
          reg.read_string(plat::RegRoot::classes_root, "TypeLib\\" + guid + "\\" + version, "");
      if (!text) continue;
      // The version goes into the text so that two versions of one library stay apart: default
      // value "Foo" under key "1.0" gives "Foo 1.0". Both numbers start at 0 and the record is
      // kept whatever the parsing of the key name yields.
      CTypeLibraryData d{guid, *text + " " + version, 0, 0};
      plat::type_lib_version(version, &d.major, &d.minor);
      out.push_back(std::move(d));
    }
  }
  return out;
}

const CTypeLibraryData* FindTypeLibrary(const std::vector<CTypeLibraryData>& libs, const std::string& display) {
  // The result points into the caller's vector, so it is good only until that vector changes or
  // ends. Of records with equal texts the first wins.
  for (const CTypeLibraryData& d : libs)
    if (d.display == display) return &d;
  return nullptr;
}

std::string TypeKindName(int kind) {
  // The position is the kind's number, 0 to 7, so the order must not change.
  static const char* const kNames[] = {"Enum", "Struct", "Module", "Interface", "Dispinterface", "Coclass", "Typedef", "Union"};
  return kind >= 0 && kind < 8 ? kNames[kind] : "";
}

std::string VarTypeText(int vt) {
  static const char* const kLow[] = {"void",      "null",         "short",          "long",          "single",
                                     "double",    "CURRENCY",     "DATE",           "BSTR",          "IDispatch*",
                                     "SCODE",     "boolean",      "VARIANT",        "IUnknown*",     "wchar_t",
                                     "",          "char",         "unsigned char",  "unsigned short", "unsigned long",
                                     "int64",     "uint64",       "int",            "unsigned int",  "void",
                                     "HRESULT",   "PTR",          "SAFEARRAY",      "CARRAY",        "USERDEFINED",
                                     "LPSTR",     "LPWSTR"};
  static const char* const kHigh[] = {"FILETIME", "BLOB", "STREAM", "STORAGE", "STREAMED_OBJECT", "STORED_OBJECT",
                                      "BLOB_OBJECT", "CF", "CLSID"};
  // The mask drops the modifier bits above the low twelve, such as by-reference: 0x4003 becomes 3,
  // "long".
  vt &= 0xFFF;
  if (vt <= 31) return kLow[vt];
  // Numbers 32 to 63 have no name here; the second table starts at 64, so 72 reads its last entry,
  // index 8.
  if (vt < 64) return "";
  if (vt <= 72) return kHigh[vt - 64];
  return "BAD VARTYPE";
}

std::string TypeDescText(const plat::TypeDesc& type, plat::ITypeLibInfo* info) {
  const plat::TypeDesc none;
  // A pointer or array without an element falls back to a default description, so the recursion
  // never follows a null.
  const plat::TypeDesc& element = type.element ? *type.element : none;
  switch (type.vt) {
    // The star is added after the inner text, so a pointer to a pointer to long reads "long**".
    case plat::VT_PTR: return TypeDescText(element, info) + "*";
    case plat::VT_CARRAY: {
      std::string text = TypeDescText(element, info);
      for (std::uint32_t n : type.dims) text += plat::c_format("[%u]", n);
      return text;
    }
    case plat::VT_SAFEARRAY: return "SAFEARRAY(" + TypeDescText(element, info) + ")";
    case plat::VT_USERDEFINED: {
      plat::ComPtr<plat::ITypeLibInfo> ref;
      // A failed lookup gives a placeholder in the type's place, so the rest of a declaration is
      // still built around it.
      if (!info || FAILED(info->GetRefTypeInfo(type, ref.put()))) return "<GetRefTypeInfo failed>";
      plat::TypeDocumentation doc;
      if (FAILED(ref->GetDocumentation(plat::MEMBERID_NIL, &doc)))
        return "ITypeInfo::GetDocumentation() failed in TYPEDESCToString";
      return doc.name;
    }
    default: return VarTypeText(type.vt);
  }
}

std::string FunctionDeclaration(plat::ITypeLibInfo* info, unsigned index) {
  plat::TypeAttr attr;
  plat::FuncDesc f;
  if (FAILED(info->GetTypeAttr(&attr)) || FAILED(info->GetFuncDesc(index, &f))) return {};
  const bool dispatch = attr.kind == plat::TKIND_DISPATCH;
  std::string text;
  bool open = false;
  // The first attribute opens the bracket and later ones add a comma; `open` then tells whether a
  // closing bracket is due, so a function without attributes gets none.
  auto add = [&](const std::string& attribute) {
    text += open ? ", " : "[";
    open = true;
    text += attribute;
  };
  if (dispatch) add(plat::c_format("id(%d)", f.memid));
  if (attr.kind == plat::TKIND_MODULE) add(plat::c_format("entry(%d)", f.memid));
  if (f.invkind == plat::INVOKE_PROPERTYGET) add("propget");
  if (f.invkind == plat::INVOKE_PROPERTYPUT) add("propput");
  if (f.invkind == plat::INVOKE_PROPERTYPUTREF) add("propputref");
  static const std::pair<int, const char*> kFlags[] = {{0x1, "restricted"},  {0x2, "source"},     {0x4, "bindable"},
                                                       {0x8, "requestedit"}, {0x10, "displaybind"}, {0x20, "defaultbind"},
                                                       {0x40, "hidden"}};
  for (const auto& [bit, word] : kFlags)
    if (f.flags & bit) add(word);
  if (f.optional_count == -1) add("vararg");
  plat::TypeDocumentation doc;
  if (SUCCEEDED(info->GetDocumentation(f.memid, &doc))) {
    if (!doc.doc.empty()) {
      std::string help = "helpstring(\"" + doc.doc + "\")";
      // The context joins the help string in one add call; without a help string it is added as an
      // attribute of its own.
      if (doc.help_context) help += plat::c_format(", helpcontext(%#.8x)", doc.help_context);
      add(help);
    } else if (doc.help_context) {
      add(plat::c_format("helpcontext(%#.8x)", doc.help_context));
    }
  }
  if (open) text += "] ";
  text += TypeDescText(f.result, info) + " ";
  if (!dispatch) {
    static const char* const kConv[] = {"", "_cdecl ", "_pascal ", "_macpascal ", "_stdcall ", "", "_syscall ",
                                        "_mpwcdecl ", "_mpwpascal "};
    // The table is indexed by the calling convention's number; a number outside it adds nothing.
    if (f.callconv >= 0 && f.callconv <= 8) text += kConv[f.callconv];
  }
  std::vector<std::string> names;
  info->GetNames(f.memid, &names, 64);
  const std::size_t count = f.params.size();
  // A property setter's value parameter has no name in the library. With one parameter and only
  // "Caption" returned, the list grows to "Caption", "rhs"; names[0] is the function, so parameter
  // i is names[i + 1].
  if (names.size() < count + 1) {
    names.resize(count + 1);
    names[count] = "rhs";
  }
  text += names[0] + "(";
  for (std::size_t i = 0; i < count; ++i) {
    const plat::ParamDesc& p = f.params[i];
    if (count > 1) text += "\r\n";
    // Optional parameters are the trailing ones: with 3 parameters and a count of 2, indexes 1 and
    // 2 are marked. For a vararg function (-1) it is the last one alone.
    const bool optional = (f.optional_count == -1 && i == count - 1) ||
                          (f.optional_count > 0 && i >= count - static_cast<std::size_t>(f.optional_count));
    if (p.flags || optional) {
      std::string list;
      static const std::pair<int, const char*> kParamFlags[] = {{1, "in"}, {2, "out"}, {4, "lcid"}, {8, "retval"}};
      for (const auto& [bit, word] : kParamFlags)
        if (p.flags & bit) list += (list.empty() ? "" : ", ") + std::string(word);
      if (optional) list += (list.empty() ? "" : ", ") + std::string("optional");
      text += "[" + list + "] ";
    }
    // Array bounds belong after the parameter name, as in "long a[3]", so the element is written
    // here rather than by the array case of TypeDescText.
    if (p.type.vt == plat::VT_CARRAY) {
      text += TypeDescText(p.type.element ? *p.type.element : plat::TypeDesc{}, info) + " " + names[i + 1];
      for (std::uint32_t n : p.type.dims) text += plat::c_format("[%u]", n);
    } else {
      text += TypeDescText(p.type, info) + " " + names[i + 1];
    }
    if (i + 1 < count) text += ", ";
  }
  return text + ");";
}

std::string VariableValueText(const plat::VarDesc& var) {
  // An empty or null value reads the same as a missing one.
  if (!var.has_value || var.value.is_empty() || var.value.is_null()) return "Value = ???";
  return "Value = " + ValueText(var.value);
}

}  // namespace tesmar
