#include "libs/fieldpad/control.h"

#include "platform/text/codepage.h"

namespace fieldpad {
namespace {

constexpr plat::IID kDispatchIid{0xC1B6E1E4, 0x5A0D, 0x4C8E, {0xB3, 0x2F, 0x0A, 0x61, 0x9E, 0x4D, 0x77, 0x12}};

std::atomic<int> g_alive{0};

std::vector<plat::Member> members() {
  using plat::MemberKind;
  return {{"AddProperty", kAddProperty, MemberKind::method, 6},
          {"SetValue", kSetValue, MemberKind::method, 3},
          {"GetValue", kGetValue, MemberKind::method, 2},
          {"SetHelpValue", kSetHelpValue, MemberKind::method, 3},
          {"EnableProperty", kEnableProperty, MemberKind::method, 3},
          {"SetFirstColumnWidth", kSetFirstColumnWidth, MemberKind::method, 2}};
}

const plat::Variant& value_arg(const plat::DISPPARAMS& params, std::uint32_t position) {
  return params.rgvarg[params.cArgs - 1 - position];
}

HRESULT raise(const Failure& f, plat::EXCEPINFO* excep) {
  if (f.code == S_OK) return S_OK;
  if (excep) {
    *excep = {};
    excep->scode = f.code;
    excep->bstrSource = SysAllocString(u"Fieldpad");
    const std::u16string text = plat::cp1251_to_utf16(f.text);
    excep->bstrDescription = SysAllocString(text.c_str());
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

Control::Control(std::function<void*(void*, Model&)> make_window)
    : TableDispatch(kDispatchIid, members()), make_window_(std::move(make_window)) {
  ++g_alive;
}

Control::~Control() { --g_alive; }

int Control::alive() { return g_alive.load(); }

HRESULT Control::QueryInterface(const plat::IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (iid == IID_IFieldpadEventSource) {
    *out = static_cast<IFieldpadEventSource*>(this);
  } else if (iid == plat::IID_IControlWindow) {
    *out = static_cast<plat::IControlWindow*>(this);
  } else {
    return TableDispatch::QueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
}

HRESULT Control::Advise(IFieldpadEvents* sink) {
  model_.sink = sink;
  return S_OK;
}

void* Control::CreateControlWindow(void* parent) { return make_window_ ? make_window_(parent, model_) : nullptr; }

HRESULT Control::invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                               plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) {
  if (!(flags & plat::DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  std::string category, caption, description;
  HRESULT hr = S_OK;
  if (member.id != kSetFirstColumnWidth) {
    if (FAILED(hr = plat::DispGetTextParam(&params, 0, &category, arg_err)) ||
        FAILED(hr = plat::DispGetTextParam(&params, 1, &caption, arg_err)))
      return hr;
  }
  switch (member.id) {
    case kAddProperty: {
      std::int32_t button = 0;
      plat::Variant enabled;
      if (FAILED(hr = plat::DispGetTextParam(&params, 3, &description, arg_err)) ||
          FAILED(hr = plat::DispGetIntParam(&params, 4, &button, arg_err)) ||
          FAILED(hr = plat::DispGetParam(&params, 5, plat::VT_BOOL, &enabled, arg_err)))
        return hr;
      model_.AddProperty(category, caption, value_arg(params, 2), description, static_cast<short>(button),
                         enabled.integer() != 0);
      return S_OK;
    }
    case kSetValue: return raise(model_.SetValue(category, caption, value_arg(params, 2)), excep);
    case kGetValue:
      if (result) *result = model_.GetValue(category, caption);
      return S_OK;
    case kSetHelpValue: return raise(model_.SetHelpValue(category, caption, value_arg(params, 2)), excep);
    case kEnableProperty: {
      plat::Variant enable;
      if (FAILED(hr = plat::DispGetParam(&params, 2, plat::VT_BOOL, &enable, arg_err))) return hr;
      model_.EnableProperty(category, caption, enable.integer() != 0);
      return S_OK;
    }
    case kSetFirstColumnWidth: {
      std::int32_t width = 0;
      if (FAILED(hr = plat::DispGetIntParam(&params, 0, &width, arg_err))) return hr;
      model_.SetFirstColumnWidth(width);
      return S_OK;
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace fieldpad
