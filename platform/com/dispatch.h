// The suite's object layer in place of COM automation: the reference-counted
// base interface, the dispatch interface (names, dispatch ids, invoke) with its
// operations in COM's order, the argument and exception records, type
// information as a member table, the VARIANT enumerator and the class factory.
// No COM runtime: objects are plain C++ objects of one process.
//
// How its functions fail: nothing here throws across an interface; every
// operation answers an HRESULT (the DISP_E_, TYPE_E_ and CLASS_E_ codes below,
// E_NOINTERFACE, E_INVALIDARG, E_OUTOFMEMORY) and leaves its outputs cleared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/guid.h"
#include "platform/types/variant.h"
#include "platform/types/wintypes.h"

namespace plat {

using DISPID = std::int32_t;
using LCID = std::uint32_t;
using MEMBERID = DISPID;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

enum : std::uint16_t {
  DISPATCH_METHOD = 0x1,
  DISPATCH_PROPERTYGET = 0x2,
  DISPATCH_PROPERTYPUT = 0x4,
  DISPATCH_PROPERTYPUTREF = 0x8,
};

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// The arguments of Invoke. rgvarg holds the arguments last first: element 0 is
// the last argument. Named arguments (only DISPID_PROPERTYPUT here) come first.
struct DISPPARAMS {
  Variant* rgvarg;
  DISPID* rgdispidNamedArgs;
  std::uint32_t cArgs;
  std::uint32_t cNamedArgs;
};

// What a failing Invoke tells about its exception (DISP_E_EXCEPTION). The BSTRs
// belong to the record's owner: excepinfo_clear() frees them.
struct EXCEPINFO {
  std::uint16_t wCode;
  std::uint16_t wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  std::uint32_t dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  HRESULT scode;
};
void excepinfo_clear(EXCEPINFO* info);

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// One member of an object's type information.
enum class MemberKind : std::uint8_t { method, property };
struct MemberDesc {
  const char* name;  // ASCII; valid as long as the type information lives
  DISPID id;
  MemberKind kind;
  std::int16_t params;  // the number of parameters (for a property, of its get)
};

// Type information: the object's interface identifier and its member table.
class ITypeInfo : public IUnknown {
 public:
  virtual HRESULT GetGuid(GUID* out) = 0;
  virtual std::uint32_t GetMemberCount() = 0;
  virtual HRESULT GetMember(std::uint32_t index, MemberDesc* out) = 0;  // TYPE_E_ELEMENTNOTFOUND past the end

 protected:
  ~ITypeInfo() = default;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** out) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, const OLECHAR* const* names, std::uint32_t count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                         Variant* result, EXCEPINFO* excep, std::uint32_t* arg_err) = 0;

 protected:
  ~IDispatch() = default;
};

class IEnumVARIANT : public IUnknown {
 public:
  virtual HRESULT Next(std::uint32_t count, Variant* out, std::uint32_t* fetched) = 0;  // S_FALSE when fewer
  virtual HRESULT Skip(std::uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** out) = 0;

 protected:
  ~IEnumVARIANT() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  virtual HRESULT LockServer(int lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Whether an interface of an object reports its errors with error information: S_OK or S_FALSE.
class ISupportErrorInfo : public IUnknown {
 public:
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

// The positional argument `position` (0 = the first) converted to `vt`, as
// automation servers read their arguments. DISP_E_PARAMNOTFOUND when there is
// no such argument (arg_err = position), DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW
// when it does not convert.
HRESULT DispGetParam(const DISPPARAMS* params, std::uint32_t position, VarType vt, Variant* out,
                     std::uint32_t* arg_err);
// The same for the two kinds servers read most: a text as Windows-1251 (a
// null text is empty) and a 32-bit whole number.
HRESULT DispGetTextParam(const DISPPARAMS* params, std::uint32_t position, std::string* out, std::uint32_t* arg_err);
HRESULT DispGetIntParam(const DISPPARAMS* params, std::uint32_t position, std::int32_t* out, std::uint32_t* arg_err);

// A name as a dispatch call passes it, from a Windows-1251 text and back.
std::u16string dispatch_name(std::string_view cp1251);
std::string dispatch_name_text(const OLECHAR* name);

// Convenience for callers: one name to its id (GetIDsOfNames), and a call by id
// with arguments in their natural order (the first argument first).
HRESULT dispatch_id_of(IDispatch* object, std::string_view name, DISPID* id, LCID lcid = 0);
HRESULT dispatch_call(IDispatch* object, DISPID id, std::uint16_t flags, const std::vector<Variant>& args,
                      Variant* result, EXCEPINFO* excep = nullptr);

// A reference held on an interface: released when the holder ends.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* adopted) : p_(adopted) {}  // takes a reference the caller owned
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ComPtr& operator=(ComPtr other) noexcept {
    T* old = p_;
    p_ = other.p_;
    other.p_ = old;
    return *this;
  }
  ~ComPtr() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  static ComPtr share(T* p) {  // adds a reference
    if (p) p->AddRef();
    return ComPtr(p);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() {  // for an output argument; drops what was held
    *this = ComPtr();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  T* detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace plat
