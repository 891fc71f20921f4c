// A small automation object for the tests of the object layer: a member table
// with a method, a property and a default value, and a visible reference count.
#pragma once

#include <string>
#include <vector>

#include "platform/com/table_dispatch.h"

namespace com_test {

inline constexpr plat::GUID kCountedIid{0x1A2B3C4D, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

class CountedObject final : public plat::TableDispatch {
 public:
  // Starts with one reference, which the test owns.
  CountedObject()
      : TableDispatch(kCountedIid, {{"Add", 1, plat::MemberKind::method, 2},
                                    {"Name", 2, plat::MemberKind::property, 0},
                                    {"Value", plat::DISPID_VALUE, plat::MemberKind::property, 0}}) {}

  int* destroyed = nullptr;  // set to 1 when the object goes
  std::u16string name = u"counted";
  std::vector<int> calls;

 protected:
  HRESULT invoke_member(const plat::Member& m, std::uint16_t flags, plat::DISPPARAMS& p, plat::Variant* result,
                        plat::EXCEPINFO*, std::uint32_t* arg_err) override {
    if (m.id == 1) {
      plat::Variant a, b;
      HRESULT hr = plat::DispGetParam(&p, 0, plat::VT_I4, &a, arg_err);
      if (FAILED(hr)) return hr;
      hr = plat::DispGetParam(&p, 1, plat::VT_I4, &b, arg_err);
      if (FAILED(hr)) return hr;
      calls.push_back(static_cast<int>(a.integer()));
      if (result) *result = plat::Variant::from_i4(static_cast<std::int32_t>(a.integer() - b.integer()));
      return S_OK;
    }
    if (m.id == 2 && (flags & plat::DISPATCH_PROPERTYPUT)) {
      const auto text = p.rgvarg[0].to_text();
      if (!text) return text.hr;
      name = text.value;
      return S_OK;
    }
    if (result) *result = m.id == 2 ? plat::Variant::from_text(name) : plat::Variant::from_i4(42);
    return S_OK;
  }
  void final_release() override {
    if (destroyed) *destroyed = 1;
    delete this;
  }
};

}  // namespace com_test
