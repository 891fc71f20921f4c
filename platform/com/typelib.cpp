/*
 * Reads an XML description of a component's types into a tree in memory and serves it through
 * reference-counted objects. LoadTypeLib has read_description parse the file, with small helpers
 * turning attributes into types, flags, values and texts. The resulting LibData is not changed
 * afterwards and is shared by the library object and the type objects made from it.
 * RegisterTypeLib stores a description's path in the registry under its GUID and version;
 * LoadRegTypeLib picks a version there and parses the file at that path afresh.
 */
#include "platform/com/typelib.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>

#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"

namespace plat {
namespace {

struct FuncEntry {
  FuncDesc desc;
  std::vector<std::string> names;  // the function's, then its named parameters'
  TypeDocumentation doc;
};

struct VarEntry {
  VarDesc desc;
  TypeDocumentation doc;
};

struct TypeEntry {
  TypeAttr attr;
  TypeDocumentation doc;
  std::vector<FuncEntry> functions;
  std::vector<VarEntry> variables;
};

struct LibData {
  GUID guid = GUID_NULL;
  int major = 0, minor = 0;
  TypeDocumentation doc;
  std::vector<TypeEntry> types;
};

// The variant type names of a description, by number.
constexpr struct {
  std::uint16_t vt;
  const char* name;
} kTypeNames[] = {
    {24, "void"},       {1, "null"},      {2, "short"},          {3, "long"},           {4, "single"},
    {5, "double"},      {6, "CURRENCY"},  {7, "DATE"},           {8, "BSTR"},           {9, "IDispatch*"},
    {10, "SCODE"},      {11, "boolean"},  {12, "VARIANT"},       {13, "IUnknown*"},     {14, "wchar_t"},
    {16, "char"},       {17, "unsigned char"}, {18, "unsigned short"}, {19, "unsigned long"}, {20, "int64"},
    {21, "uint64"},     {22, "int"},      {23, "unsigned int"},  {25, "HRESULT"},       {30, "LPSTR"},
    {31, "LPWSTR"},     {64, "FILETIME"}, {65, "BLOB"},          {72, "CLSID"},
};

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Peels off the outermost layer and calls itself for what is inside. The name table comes first,
// so IDispatch* is matched whole as 9 and not as a pointer. long*[3] becomes an array of three
// pointers to long, while long[3]* becomes a pointer to an array. Text that fits nothing else, an
// empty one included, becomes a VT_USERDEFINED reference.
TypeDesc parse_type(std::string_view text) {
  const std::string t = trimmed(text);
  TypeDesc d;
  for (const auto& n : kTypeNames)
    if (t == n.name) return d.vt = n.vt, d;
  if (t.starts_with("SAFEARRAY(") && t.ends_with(")")) {
    d.vt = VT_SAFEARRAY;
    // The prefix is 10 characters and the closing bracket one more: SAFEARRAY(BSTR) is 15 long, so
    // 15 - 11 = 4 characters from position 10 leave BSTR.
    d.element = std::make_shared<TypeDesc>(parse_type(std::string_view(t).substr(10, t.size() - 11)));
    return d;
  }
  if (t.ends_with("]") && t.find('[') != std::string::npos) {
    std::string rest = t;
    std::vector<std::uint32_t> dims;
    // Brackets are taken from the right and put in front, which keeps the written order:
    // long[2][3] yields 3, then 2 before it, so dims is {2, 3} and rest is long.
    while (rest.ends_with("]")) {
      const std::size_t open = rest.rfind('[');
      if (open == std::string::npos) break;
      dims.insert(dims.begin(), static_cast<std::uint32_t>(std::strtoul(rest.c_str() + open + 1, nullptr, 10)));
      rest.erase(open);
    }
    d.vt = VT_CARRAY;
    d.dims = std::move(dims);
    d.element = std::make_shared<TypeDesc>(parse_type(rest));
    return d;
  }
  if (t.ends_with("*")) {
    d.vt = VT_PTR;
    d.element = std::make_shared<TypeDesc>(parse_type(std::string_view(t).substr(0, t.size() - 1)));
    return d;
  }
  if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) return d.vt = static_cast<std::uint16_t>(std::atoi(t.c_str())), d;
  d.vt = VT_USERDEFINED;
  d.ref = t;
  return d;
}

// xmlGetProp returns a copy that must go back through xmlFree. A missing attribute gives nullopt,
// an empty one an empty string, and callers rely on the difference.
std::optional<std::string> attr(xmlNode* node, const char* name) {
  xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!v) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

// The fallback stands in for a missing attribute only: an empty "returns" gives an empty type
// text, not void.
std::string attr_or(xmlNode* node, const char* name, const std::string& fallback = {}) {
  return attr(node, name).value_or(fallback);
}

// Base 0 takes 0x10 as 16 and 010 as octal 8. Text that is no number gives 0; the fallback is for
// a missing or empty attribute.
int int_attr(xmlNode* node, const char* name, int fallback = 0) {
  const std::optional<std::string> v = attr(node, name);
  return v && !v->empty() ? static_cast<int>(std::strtol(v->c_str(), nullptr, 0)) : fallback;
}

// A list of words, each with its bit; a number stands for itself.
int word_bits(const std::string& words, std::initializer_list<std::pair<const char*, int>> table) {
  int bits = 0;
  std::size_t at = 0;
  while (at < words.size()) {
    const std::size_t end = std::min(words.find_first_of(" ,|", at), words.size());
    const std::string w = words.substr(at, end - at);
    // A number must begin with a digit, or a word made of the letters a to f would pass for
    // hexadecimal. With the parameter words, "in,0x10" gives 1 | 16 = 17.
    if (!w.empty() && w.find_first_not_of("0123456789xXabcdefABCDEF") == std::string::npos &&
        std::isdigit(static_cast<unsigned char>(w[0])))
      bits |= static_cast<int>(std::strtol(w.c_str(), nullptr, 0));
    for (const auto& [name, bit] : table)
      if (w == name) bits |= bit;
    at = end + 1;
  }
  return bits;
}

std::vector<xmlNode*> children(xmlNode* node, const char* name) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, reinterpret_cast<const xmlChar*>(name)) == 0) out.push_back(c);
  return out;
}

TypeDocumentation doc_of(xmlNode* node) {
  TypeDocumentation d;
  d.name = utf8_to_cp1251(attr_or(node, "name"));
  if (const auto s = attr(node, "helpstring")) d.doc = utf8_to_cp1251(*s), d.has_doc = true;
  if (const auto s = attr(node, "helpfile")) d.help_file = utf8_to_cp1251(*s), d.has_help_file = true;
  d.help_context = static_cast<std::uint32_t>(int_attr(node, "helpcontext"));
  return d;
}

// The listed integer types are stored as signed 32-bit values, so an unsigned long of 4294967295
// becomes -1. Booleans accept exactly three spellings of true, and a type without a case of its
// own, 64-bit integers included, keeps its text.
Variant value_of(const TypeDesc& type, const std::string& text) {
  switch (type.vt) {
    case 2: case 3: case 16: case 17: case 18: case 19: case 22: case 23:
      return Variant::from_i4(static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 0)));
    case 4: case 5: return Variant::from_r8(std::strtod(text.c_str(), nullptr));
    case 11: return Variant::from_bool(text == "true" || text == "-1" || text == "1");
    default: return Variant::from_utf8(text);
  }
}

// A word's place in the list is its TYPEKIND number, so the order must follow the enum: coclass is
// at 5, TKIND_COCLASS. Other text is read as a number, and an empty or unknown word ends up as 0,
// an enum.
TYPEKIND kind_of(const std::string& word) {
  static const char* const kKinds[] = {"enum", "struct", "module", "interface", "dispinterface", "coclass", "typedef", "union"};
  for (int k = 0; k < 8; ++k)
    if (word == kKinds[k]) return static_cast<TYPEKIND>(k);
  return static_cast<TYPEKIND>(std::atoi(word.c_str()));
}

int callconv_of(const std::string& word) {
  static const std::pair<const char*, int> kConv[] = {{"cdecl", CC_CDECL},         {"pascal", CC_PASCAL},
                                                      {"macpascal", CC_MACPASCAL}, {"stdcall", CC_STDCALL},
                                                      {"syscall", CC_SYSCALL},     {"mpwcdecl", CC_MPWCDECL},
                                                      {"mpwpascal", CC_MPWPASCAL}};
  for (const auto& [name, cc] : kConv)
    if (word == name) return cc;
  return word.empty() ? CC_STDCALL : std::atoi(word.c_str());
}

FuncEntry read_function(xmlNode* node) {
  FuncEntry f;
  f.doc = doc_of(node);
  f.desc.memid = int_attr(node, "id");
  const std::string invoke = attr_or(node, "invoke", "func");
  f.desc.invkind = invoke == "propget" ? INVOKE_PROPERTYGET
                   : invoke == "propput" ? INVOKE_PROPERTYPUT
                   : invoke == "propputref" ? INVOKE_PROPERTYPUTREF
                                            : INVOKE_FUNC;
  f.desc.flags = word_bits(attr_or(node, "flags"),
                           {{"restricted", FUNCFLAG_FRESTRICTED}, {"source", FUNCFLAG_FSOURCE},
                            {"bindable", FUNCFLAG_FBINDABLE}, {"requestedit", FUNCFLAG_FREQUESTEDIT},
                            {"displaybind", FUNCFLAG_FDISPLAYBIND}, {"defaultbind", FUNCFLAG_FDEFAULTBIND},
                            {"hidden", FUNCFLAG_FHIDDEN}});
  f.desc.callconv = callconv_of(attr_or(node, "callconv"));
  f.desc.optional_count = int_attr(node, "optional");
  f.desc.result = parse_type(attr_or(node, "returns", "void"));
  f.names.push_back(f.doc.name);
  bool named = true;
  for (xmlNode* p : children(node, "param")) {
    ParamDesc pd;
    pd.type = parse_type(attr_or(p, "type", "VARIANT"));
    pd.flags = word_bits(attr_or(p, "flags"), {{"in", PARAMFLAG_FIN}, {"out", PARAMFLAG_FOUT},
                                               {"lcid", PARAMFLAG_FLCID}, {"retval", PARAMFLAG_FRETVAL}});
    f.desc.params.push_back(pd);
    const std::string name = utf8_to_cp1251(attr_or(p, "name"));
    // The first unnamed parameter ends the list even if later ones have names, so names[i + 1]
    // belongs to params[i]. With parameters A, unnamed, C, params gets three entries and names
    // only the function's and A.
    named = named && !name.empty();
    if (named) f.names.push_back(name);
  }
  return f;
}

std::shared_ptr<LibData> read_description(const std::string& path) {
  const std::string_view ext = path_extension(path);
  // A .tlb is turned away by its extension, in any letter case, before the file is opened.
  if (cp1251_equal_nocase(ext, ".tlb") || !file_exists(path)) return nullptr;
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return nullptr;
  // Frees the tree on each return from here on. LibData holds copies of the texts, so nothing in
  // it points into the tree.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> hold(doc, &xmlFreeDoc);
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("typelib")) != 0) return nullptr;
  auto lib = std::make_shared<LibData>();
  lib->doc = doc_of(root);
  lib->guid = guid_from_text(attr_or(root, "guid")).value_or(GUID_NULL);
  type_lib_version(attr_or(root, "version", "1.0"), &lib->major, &lib->minor);
  for (xmlNode* t : children(root, "type")) {
    TypeEntry e;
    e.doc = doc_of(t);
    e.attr.kind = kind_of(attr_or(t, "kind"));
    e.attr.guid = guid_from_text(attr_or(t, "guid")).value_or(GUID_NULL);
    for (xmlNode* f : children(t, "function")) e.functions.push_back(read_function(f));
    for (xmlNode* v : children(t, "variable")) {
      VarEntry ve;
      ve.doc = doc_of(v);
      ve.desc.memid = int_attr(v, "id");
      ve.desc.type = parse_type(attr_or(v, "type", "VARIANT"));
      if (const auto value = attr(v, "value")) ve.desc.has_value = true, ve.desc.value = value_of(ve.desc.type, *value);
      e.variables.push_back(std::move(ve));
    }
    e.attr.functions = static_cast<std::uint32_t>(e.functions.size());
    e.attr.variables = static_cast<std::uint32_t>(e.variables.size());
    lib->types.push_back(std::move(e));
  }
  return lib;
}

// An object starts with the one reference its creator hands out, so new needs no AddRef after it.
// The destructor is virtual because Release deletes through this base and the derived members must
// go too.
template <class Interface>
class Counted : public Interface {
 public:
  std::uint32_t AddRef() override { return ++count_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Counted() = default;

 private:
  std::atomic<std::uint32_t> count_{1};
};

// A view of one type: the library data and an index into it. It holds no reference to the
// TypeLibImpl it came from, so it stays usable after that is released. Its makers check the index
// first, and type() relies on that.
class TypeInfoImpl final : public Counted<ITypeLibInfo> {
 public:
  TypeInfoImpl(std::shared_ptr<LibData> lib, std::size_t index) : lib_(std::move(lib)), index_(index) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT GetTypeAttr(TypeAttr* out) override { return *out = type().attr, S_OK; }
  HRESULT GetFuncDesc(std::uint32_t index, FuncDesc* out) override {
    if (index >= type().functions.size()) return *out = {}, TYPE_E_ELEMENTNOTFOUND;
    return *out = type().functions[index].desc, S_OK;
  }
  HRESULT GetVarDesc(std::uint32_t index, VarDesc* out) override {
    if (index >= type().variables.size()) return *out = {}, TYPE_E_ELEMENTNOTFOUND;
    return *out = type().variables[index].desc, S_OK;
  }
  // Functions are searched before variables, and the first with the id answers. For a function
  // with two named parameters, a max of 2 gives its name and the first parameter's; a max of 0
  // still succeeds, with no names.
  HRESULT GetNames(MEMBERID memid, std::vector<std::string>* names, std::uint32_t max) override {
    names->clear();
    for (const FuncEntry& f : type().functions)
      if (f.desc.memid == memid) {
        names->assign(f.names.begin(), f.names.begin() + std::min<std::size_t>(max, f.names.size()));
        return S_OK;
      }
    for (const VarEntry& v : type().variables)
      if (v.desc.memid == memid) {
        if (max > 0) names->push_back(v.doc.name);
        return S_OK;
      }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetDocumentation(MEMBERID memid, TypeDocumentation* out) override {
    if (memid == MEMBERID_NIL) return *out = type().doc, S_OK;
    for (const FuncEntry& f : type().functions)
      if (f.desc.memid == memid) return *out = f.doc, S_OK;
    for (const VarEntry& v : type().variables)
      if (v.desc.memid == memid) return *out = v.doc, S_OK;
    return *out = {}, TYPE_E_ELEMENTNOTFOUND;
  }
  // A pointer or array has to be unwrapped to its element by the caller first: another vt than
  // VT_USERDEFINED ends as not found. Names are compared in Windows-1251, and letter case counts.
  HRESULT GetRefTypeInfo(const TypeDesc& ref, ITypeLibInfo** out) override {
    *out = nullptr;
    for (std::size_t i = 0; i < lib_->types.size(); ++i)
      if (ref.vt == VT_USERDEFINED && lib_->types[i].doc.name == utf8_to_cp1251(ref.ref)) {
        *out = new TypeInfoImpl(lib_, i);
        return S_OK;
      }
    return TYPE_E_ELEMENTNOTFOUND;
  }

 private:
  const TypeEntry& type() const { return lib_->types[index_]; }
  std::shared_ptr<LibData> lib_;
  std::size_t index_;
};

class TypeLibImpl final : public Counted<ITypeLib> {
 public:
  explicit TypeLibImpl(std::shared_ptr<LibData> lib) : lib_(std::move(lib)) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  std::uint32_t GetTypeInfoCount() override { return static_cast<std::uint32_t>(lib_->types.size()); }
  // Each call makes a new object, so two calls for one index give different pointers over the same
  // data, each with a reference for the caller to release.
  HRESULT GetTypeInfo(std::uint32_t index, ITypeLibInfo** out) override {
    *out = nullptr;
    if (index >= lib_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *out = new TypeInfoImpl(lib_, index);
    return S_OK;
  }
  HRESULT GetTypeInfoType(std::uint32_t index, TYPEKIND* out) override {
    if (index >= lib_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    return *out = lib_->types[index].attr.kind, S_OK;
  }
  HRESULT GetDocumentation(int index, TypeDocumentation* out) override {
    if (index == -1) return *out = lib_->doc, S_OK;
    if (index < 0 || static_cast<std::size_t>(index) >= lib_->types.size()) return *out = {}, TYPE_E_ELEMENTNOTFOUND;
    return *out = lib_->types[static_cast<std::size_t>(index)].doc, S_OK;
  }
  HRESULT GetLibAttr(GUID* guid, int* major, int* minor) override {
    *guid = lib_->guid, *major = lib_->major, *minor = lib_->minor;
    return S_OK;
  }

 private:
  std::shared_ptr<LibData> lib_;
};

constexpr char kPlatformKey[] = "0\\linux64";

}  // namespace

// The copy gives strtol the terminating zero a string_view may lack. The parts are numbers, so
// LoadRegTypeLib ranks 1.10 above 1.9.
void type_lib_version(std::string_view key, int* major, int* minor) {
  const std::string k(key);
  char* end = nullptr;
  *major = static_cast<int>(std::strtol(k.c_str(), &end, 10));
  *minor = end && *end == '.' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
}

HRESULT LoadTypeLib(const std::string& path, ITypeLib** out) {
  *out = nullptr;
  std::shared_ptr<LibData> lib = read_description(path);
  if (!lib) return TYPE_E_CANTLOADLIBRARY;
  *out = new TypeLibImpl(std::move(lib));
  return S_OK;
}

// With 1.0, 1.2 and 2.0 registered, asking for 1.1 ranks them 2, 2 and 1, and the tie goes to 1.2;
// asking for 3.0 ranks all three 1 and gives 2.0.
HRESULT LoadRegTypeLib(const GUID& guid, int major, int minor, LCID, ITypeLib** out) {
  *out = nullptr;
  Registry& reg = registry();
  const std::string key = "TypeLib\\" + guid_text(guid);
  std::string best;
  int best_major = -1, best_minor = -1;
  for (const std::string& version : reg.subkeys(RegRoot::classes_root, key)) {
    int ma = 0, mi = 0;
    type_lib_version(version, &ma, &mi);
    // The exact version, else the same major one's highest minor, else the highest.
    const auto rank = [&](int a, int b) { return a == major ? (b == minor ? 3 : 2) : 1; };
    // The first key is taken whatever its rank, so the -1 starting values never decide. Equal
    // ranks go to the higher major, then the higher minor.
    if (best.empty() || rank(ma, mi) > rank(best_major, best_minor) ||
        (rank(ma, mi) == rank(best_major, best_minor) && (ma > best_major || (ma == best_major && mi > best_minor)))) {
      // The key's own spelling is kept, because the path is read under it: a key named 2 is not
      // 2.0.
      best = version, best_major = ma, best_minor = mi;
    }
  }
  if (best.empty()) return TYPE_E_LIBNOTREGISTERED;
  // The choice is final: a chosen version without a path fails, and no other is tried.
  const std::optional<std::string> path = reg.read_string(RegRoot::classes_root, key + "\\" + best + "\\" + kPlatformKey, "");
  if (!path) return TYPE_E_LIBNOTREGISTERED;
  return LoadTypeLib(*path, out);
}

HRESULT RegisterTypeLib(const std::string& path, std::string_view display_text) {
  // GUID and version come from the file, so it is read first, and a file that cannot be read
  // leaves the registry as it was.
  std::shared_ptr<LibData> lib = read_description(path);
  if (!lib) return TYPE_E_CANTLOADLIBRARY;
  Registry& reg = registry();
  const std::string key =
      "TypeLib\\" + guid_text(lib->guid) + "\\" + std::to_string(lib->major) + "." + std::to_string(lib->minor);
  // The display text goes first. If it fails, the path is not written; if the path fails, the
  // display text stays behind.
  const bool ok = reg.write_string(RegRoot::classes_root, key, "", display_text) == RegStatus::ok &&
                  reg.write_string(RegRoot::classes_root, key + "\\" + kPlatformKey, "", path) == RegStatus::ok;
  return ok ? S_OK : E_ACCESSDENIED;
}

}  // namespace plat
