/*
 * Serves both ends of a dispatch call: a server reads its arguments out of DISPPARAMS through the
 * DispGet functions, and a caller has DISPPARAMS built for it by dispatch_call. Both ends count
 * arguments from the first, and the last-first order of rgvarg is handled here. Names and texts
 * travel as UTF-16 and are converted from and to Windows-1251 on the way.
 */
#include "platform/com/dispatch.h"

#include <new>

#include "platform/text/codepage.h"

namespace plat {

void excepinfo_clear(EXCEPINFO* info) {
  if (info == nullptr) return;
  // The record is emptied after the frees, so clearing it a second time frees nothing twice.
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  *info = EXCEPINFO{};
}

HRESULT DispGetParam(const DISPPARAMS* params, std::uint32_t position, VarType vt, Variant* out,
                     std::uint32_t* arg_err) {
  if (params == nullptr || out == nullptr) return E_INVALIDARG;
  *out = Variant();
  const std::uint32_t positional = params->cArgs - params->cNamedArgs;
  if (position >= positional) {
    if (arg_err) *arg_err = position;
    return DISP_E_PARAMNOTFOUND;
  }
  // Positional arguments follow the named ones, the last one first.
  const std::uint32_t index = params->cArgs - 1 - position;
  HRESULT hr;
  try {
    hr = params->rgvarg[index].change_type(vt, *out);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  // A failed conversion reports the element's index in rgvarg, while a missing argument above
  // reports the position asked for.
  if (FAILED(hr) && arg_err) *arg_err = index;
  return hr;
}

HRESULT DispGetTextParam(const DISPPARAMS* params, std::uint32_t position, std::string* out, std::uint32_t* arg_err) {
  Variant v;
  const HRESULT hr = DispGetParam(params, position, VT_BSTR, &v, arg_err);
  if (FAILED(hr)) return hr;
  const auto text = v.to_text();
  *out = text ? utf16_to_cp1251(text.value) : std::string();
  return S_OK;
}

HRESULT DispGetIntParam(const DISPPARAMS* params, std::uint32_t position, std::int32_t* out, std::uint32_t* arg_err) {
  Variant v;
  const HRESULT hr = DispGetParam(params, position, VT_I4, &v, arg_err);
  if (SUCCEEDED(hr)) *out = static_cast<std::int32_t>(v.integer());
  return hr;
}

std::u16string dispatch_name(std::string_view cp1251) { return cp1251_to_utf16(cp1251); }

std::string dispatch_name_text(const OLECHAR* name) {
  return name ? utf16_to_cp1251(std::u16string_view(name)) : std::string();
}

HRESULT dispatch_id_of(IDispatch* object, std::string_view name, DISPID* id, LCID lcid) {
  if (object == nullptr || id == nullptr) return E_INVALIDARG;
  const std::u16string wide = dispatch_name(name);
  const OLECHAR* names[] = {wide.c_str()};
  return object->GetIDsOfNames(IID_NULL, names, 1, lcid, id);
}

HRESULT dispatch_call(IDispatch* object, DISPID id, std::uint16_t flags, const std::vector<Variant>& args,
                      Variant* result, EXCEPINFO* excep) {
  if (object == nullptr) return E_INVALIDARG;
  // Arguments {a, b} become rgvarg {b, a}. For a property put the new value comes last in args, so
  // it lands in element 0, where the named argument belongs.
  std::vector<Variant> reversed(args.rbegin(), args.rend());
  DISPID put_id = DISPID_PROPERTYPUT;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  DISPPARAMS params{reversed.data(), put ? &put_id : nullptr, static_cast<std::uint32_t>(reversed.size()),
                    put ? 1u : 0u};
  std::uint32_t arg_err = 0;
  return object->Invoke(id, IID_NULL, 0, flags, &params, result, excep, &arg_err);
}

}  // namespace plat
