/*
 * Serves automation calls from a table of members, leaving the members' own code to derived
 * classes. GetIDsOfNames turns a name into an id through TableTypeInfo, and Invoke looks that id
 * up again, checks the kind of call and the argument count, then calls invoke_member. Both classes
 * start with one reference and count on their own. TableDispatch holds one reference to its type
 * information until it is destroyed, so a caller who got it from GetTypeInfo can keep it longer
 * than the object.
 */
#include "platform/com/table_dispatch.h"

#include "platform/text/codepage.h"

namespace plat {
namespace {

bool name_equal_nocase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The name is UTF-16 and the table Windows-1251, so a unit past ASCII never matches: cut down
    // to a byte, U+0141 would pass for 0x41, an A.
    if (a[i] > 0x7F) return false;
    if (cp1251_to_lower(static_cast<unsigned char>(a[i])) != cp1251_to_lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

TableTypeInfo::TableTypeInfo(const GUID& iid, std::vector<Member> members)
    : iid_(iid), members_(std::move(members)) {}

HRESULT TableTypeInfo::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_ITypeInfo) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<ITypeInfo*>(this);
  return S_OK;
}

std::uint32_t TableTypeInfo::AddRef() { return ++refs_; }

std::uint32_t TableTypeInfo::Release() {
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT TableTypeInfo::GetGuid(GUID* out) {
  if (out == nullptr) return E_POINTER;
  *out = iid_;
  return S_OK;
}

std::uint32_t TableTypeInfo::GetMemberCount() { return static_cast<std::uint32_t>(members_.size()); }

HRESULT TableTypeInfo::GetMember(std::uint32_t index, MemberDesc* out) {
  if (out == nullptr) return E_POINTER;
  if (index >= members_.size()) return TYPE_E_ELEMENTNOTFOUND;
  const Member& m = members_[index];
  *out = {m.name.c_str(), m.id, m.kind, m.params};
  return S_OK;
}

const Member* TableTypeInfo::find(std::u16string_view name) const {
  for (const Member& m : members_)
    if (name_equal_nocase(name, m.name)) return &m;
  return nullptr;
}

// One entry serves both the get and the put of a property. Should two entries share an id, the
// first in the table wins.
const Member* TableTypeInfo::find(DISPID id) const {
  for (const Member& m : members_)
    if (m.id == id) return &m;
  return nullptr;
}

TableDispatch::TableDispatch(const GUID& iid, std::vector<Member> members)
    : iid_(iid), info_(new TableTypeInfo(iid, std::move(members))) {}

TableDispatch::~TableDispatch() { info_->Release(); }

HRESULT TableDispatch::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != iid_) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<IDispatch*>(this);
  return S_OK;
}

std::uint32_t TableDispatch::AddRef() { return ++refs_; }

std::uint32_t TableDispatch::Release() {
  const std::uint32_t left = --refs_;
  // The object may be gone after this call, so the return value comes from the local copy.
  if (left == 0) final_release();
  return left;
}

HRESULT TableDispatch::GetTypeInfoCount(std::uint32_t* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT TableDispatch::GetTypeInfo(std::uint32_t index, LCID, ITypeInfo** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  info_->AddRef();
  *out = info_;
  return S_OK;
}

HRESULT TableDispatch::GetIDsOfNames(REFIID, const OLECHAR* const* names, std::uint32_t count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  for (std::uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const Member* m = names[0] ? info_->find(std::u16string_view(names[0])) : nullptr;
  if (m == nullptr) return DISP_E_UNKNOWNNAME;
  ids[0] = m->id;
  // With three names and the first one known, its id is filled in and the other two stay
  // DISPID_UNKNOWN, although the call fails.
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // parameters have no names here
}

HRESULT TableDispatch::Invoke(DISPID id, REFIID, LCID, std::uint16_t flags, DISPPARAMS* params, Variant* result,
                              EXCEPINFO* excep, std::uint32_t* arg_err) {
  const Member* m = info_->find(id);
  if (m == nullptr) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  DISPPARAMS& p = params ? *params : none;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  // The one named argument let through is the DISPID_PROPERTYPUT mark on a put's value; a put
  // without the mark passes too.
  if (p.cNamedArgs != 0 && !(put && p.cNamedArgs == 1 && p.rgdispidNamedArgs &&
                             p.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
    return DISP_E_NONAMEDARGS;
  std::uint32_t expected;
  if (m->kind == MemberKind::method) {
    // A method may also be read as a property when it takes nothing.
    if (!(flags & DISPATCH_METHOD) && !((flags & DISPATCH_PROPERTYGET) && m->params == 0))
      return DISP_E_MEMBERNOTFOUND;
    expected = static_cast<std::uint32_t>(m->params);
  } else if (put) {
    expected = 1;
  } else if (flags & DISPATCH_PROPERTYGET) {
    expected = 0;
  } else {
    return DISP_E_MEMBERNOTFOUND;
  }
  // cArgs counts named arguments too, so a put's marked value is the one expected here.
  if (p.cArgs != expected) return DISP_E_BADPARAMCOUNT;
  // Cleared only once the call fits; the failures above leave the caller's result as it was.
  if (result) *result = Variant();
  return invoke_member(*m, flags, p, result, excep, arg_err);
}

}  // namespace plat
