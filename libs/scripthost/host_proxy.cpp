/*
 * Gives scripts the members of the host object: creating a registered object, quitting, showing a
 * text and calling out through ExtCall0 to ExtCall5. j7f_members supplies the table for both
 * hosts, and their invoke_member overrides pass the chosen member to the shared invoke_j7f with
 * their own callback. The hosts differ there in one flag, which adds beeps in the debugging host.
 * Arguments arrive last first, while text_param counts positions from the first.
 */
#include "host_proxy.h"

#include "platform/com/classes.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "scrimo/j7f.h"

namespace scrimo {
namespace {

// The text of a string parameter (position from the first), as the methods take it.
HRESULT text_param(plat::DISPPARAMS& params, std::uint32_t position, std::string& out, std::uint32_t* arg_err) {
  plat::Variant v;
  const HRESULT hr = plat::DispGetParam(&params, position, plat::VT_BSTR, &v, arg_err);
  if (FAILED(hr)) return hr;
  // The length comes from the BSTR itself, so zeros inside the text are kept; a null BSTR has
  // length 0 and gives an empty text.
  out = plat::utf16_to_cp1251(std::u16string_view(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())));
  return S_OK;
}

// A local-server object of a registered class; an empty object otherwise.
plat::Variant create_active_x(const std::string& progid) {
  plat::CLSID clsid;
  plat::ComPtr<plat::IDispatch> object;
  // Neither an unknown name nor a failed start becomes a script error: invoke_j7f still answers
  // S_OK, and the script has to test the object it gets.
  if (SUCCEEDED(plat::CLSIDFromProgID(progid, &clsid)))
    plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IDispatch, object.put_void());
  return plat::Variant::from_dispatch(object.get());
}

HRESULT invoke_j7f(const plat::Member& m, plat::DISPPARAMS& params, plat::Variant* result, std::uint32_t* arg_err,
                   bool debugging, ExtCallFn ext_call) {
  std::string text;
  switch (m.id) {
    case DISPID_CreateActiveX: {
      const HRESULT hr = text_param(params, 0, text, arg_err);
      if (FAILED(hr)) return hr;
      plat::Variant object = create_active_x(text);
      if (result) *result = std::move(object);
      return S_OK;
    }
    case DISPID_QuitApp: plat::ui().post_quit(0); return S_OK;
    case DISPID_Display: {
      const HRESULT hr = text_param(params, 0, text, arg_err);
      if (FAILED(hr)) return hr;
      show_box(text);
      return S_OK;
    }
    default: break;
  }
  // ExtCall0 .. ExtCall5: three texts, then N values.
  const int n = m.id - DISPID_ExtCall0;
  // n is the number of values after the three texts. In ExtCall2 with its five arguments,
  // rgvarg[0] is the second value, rgvarg[1] the first and rgvarg[4] the database. Each of the two
  // values that was passed as a Variant by reference gives one beep.
  if (debugging && n == 2)
    for (std::uint32_t i = 0; i < 2; ++i)
      if (params.rgvarg[i].vt() == (plat::VT_BYREF | plat::VT_VARIANT)) plat::ui().beep(0);
  std::string database, module, function;
  HRESULT hr = text_param(params, 0, database, arg_err);
  if (SUCCEEDED(hr)) hr = text_param(params, 1, module, arg_err);
  if (SUCCEEDED(hr)) hr = text_param(params, 2, function, arg_err);
  if (FAILED(hr)) return hr;
  // Copies with references resolved, still last first as the call gave them.
  std::vector<plat::Variant> args(params.rgvarg, params.rgvarg + n);
  plat::Variant value;
  // The script sees S_OK whatever the callback did; value stays empty when there is no callback.
  // args outlives the call, so the callback may use the array in place.
  if (ext_call) ext_call(database.c_str(), module.c_str(), function.c_str(), &value, n, args.data());
  if (result) *result = std::move(value);
  return S_OK;
}

}  // namespace

std::vector<plat::Member> j7f_members() {
  using plat::MemberKind;
  // The last number is the parameter count: three texts plus n, so 3 for ExtCall0 and 8 for
  // ExtCall5. The ExtCall ids must stay consecutive, because invoke_j7f gets n by subtracting the
  // id of ExtCall0.
  return {{"CreateActiveX", DISPID_CreateActiveX, MemberKind::method, 1},
          {"QuitApp", DISPID_QuitApp, MemberKind::method, 0},
          {"Display", DISPID_Display, MemberKind::method, 1},
          {"ExtCall0", 4, MemberKind::method, 3},
          {"ExtCall1", 5, MemberKind::method, 4},
          {"ExtCall2", 6, MemberKind::method, 5},
          {"ExtCall3", 7, MemberKind::method, 6},
          {"ExtCall4", 8, MemberKind::method, 7},
          {"ExtCall5", DISPID_ExtCall5, MemberKind::method, 8}};
}

CHost_Proxy::CHost_Proxy(ExtCallFn ext_call)
    : CActiveScriptHost(IID_CHost_Proxy, j7f_members()), ext_call_(ext_call) {}

HRESULT CHost_Proxy::invoke_member(const plat::Member& m, std::uint16_t, plat::DISPPARAMS& params,
                                   plat::Variant* result, plat::EXCEPINFO*, std::uint32_t* arg_err) {
  return invoke_j7f(m, params, result, arg_err, false, ext_call_);
}

CHost_ProxyD::CHost_ProxyD(ExtCallFn ext_call)
    : CActiveScriptHostD(IID_CHost_ProxyD, j7f_members()), ext_call_(ext_call) {}

HRESULT CHost_ProxyD::invoke_member(const plat::Member& m, std::uint16_t, plat::DISPPARAMS& params,
                                    plat::Variant* result, plat::EXCEPINFO*, std::uint32_t* arg_err) {
  return invoke_j7f(m, params, result, arg_err, true, ext_call_);
}

}  // namespace scrimo
