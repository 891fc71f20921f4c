// What the VBScript tests share: a fresh engine per test with the recording
// site of the engine tests, and helpers that evaluate expressions and call
// the script's functions.
#pragma once

#include "../engine_fixture.h"
#include "engines/vbscript/vbscript.h"
#include "platform/com/varops.h"

namespace vbs_test {

class VbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = scripteng::create_engine("VBScript", site_);
    ASSERT_TRUE(engine_);
  }
  void TearDown() override {
    if (engine_) engine_->close();
  }

  HRESULT call(const char* name, std::vector<plat::Variant> args, plat::Variant* result) {
    plat::ComPtr<plat::IDispatch> global = engine_->script_dispatch();
    plat::DISPID id;
    const HRESULT hr = plat::dispatch_id_of(global.get(), name, &id);
    if (FAILED(hr)) return hr;
    return plat::dispatch_call(global.get(), id, plat::DISPATCH_METHOD, args, result);
  }
  // The value of an expression, through a helper function.
  plat::Variant eval(const std::string& expression) {
    EXPECT_TRUE(engine_->parse("Function eval__()\r\neval__ = " + expression + "\r\nEnd Function")) << expression;
    plat::Variant r;
    EXPECT_EQ(call("eval__", {}, &r), S_OK) << expression;
    return r;
  }
  // A global variable's value after the script ran.
  plat::Variant global(const char* name) {
    plat::ComPtr<plat::IDispatch> g = engine_->script_dispatch();
    plat::DISPID id;
    plat::Variant r;
    if (SUCCEEDED(plat::dispatch_id_of(g.get(), name, &id))) plat::dispatch_call(g.get(), id, plat::DISPATCH_PROPERTYGET, {}, &r);
    return r;
  }
  static std::string text(const plat::Variant& v) {
    std::u16string t;
    if (FAILED(plat::VarText(v, t))) return "?";
    return plat::utf16_to_cp1251(t);
  }
  scripteng::vbs::VbsEngine& vbs() { return static_cast<scripteng::vbs::VbsEngine&>(*engine_); }

  engine_test::TestSite site_;
  std::unique_ptr<scripteng::ScriptEngine> engine_;
};

}  // namespace vbs_test
