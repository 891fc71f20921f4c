// A dispatch object that writes down each call as "id:flags:arg,arg", each
// argument as its variant type and text (member 99 answers "no such member"),
// and a class factory that makes one over a log; for tests of the wrappers
// that drive controls and servers by dispatch id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/classes.h"
#include "platform/text/codepage.h"

namespace ordel_test {

class DispatchRecorder final : public plat::IDispatch {
 public:
  explicit DispatchRecorder(std::vector<std::string>* log) : log_(log) {}
  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != plat::IID_IUnknown && iid != plat::IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<plat::IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t n = --refs_;
    if (!n) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(plat::REFIID, const OLECHAR* const*, std::uint32_t, plat::LCID, plat::DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT Invoke(plat::DISPID id, plat::REFIID, plat::LCID, std::uint16_t flags, plat::DISPPARAMS* params,
                 plat::Variant*, plat::EXCEPINFO*, std::uint32_t*) override {
    std::string line = std::to_string(id) + ":" + std::to_string(flags) + ":";
    for (std::uint32_t i = 0; i < params->cArgs; ++i) {
      const plat::Variant& v = params->rgvarg[params->cArgs - 1 - i];
      const auto t = v.to_text();
      line += (i ? "," : "") + std::to_string(int(v.vt())) + "=" + (t ? plat::utf16_to_cp1251(t.value) : "?");
    }
    log_->push_back(line);
    if (id == 99) return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  }

 private:
  ~DispatchRecorder() = default;
  std::vector<std::string>* log_;
  std::uint32_t refs_ = 1;
};

class DispatchRecorderFactory final : public plat::FixedClassFactory {
 public:
  explicit DispatchRecorderFactory(std::vector<std::string>* log) : log_(log) {}

 protected:
  plat::IUnknown* make() override { return static_cast<plat::IDispatch*>(new DispatchRecorder(log_)); }

 private:
  std::vector<std::string>* log_;
};

}  // namespace ordel_test
