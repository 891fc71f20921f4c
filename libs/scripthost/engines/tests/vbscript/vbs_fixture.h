// What the VBScript tests share: the engine tests' fixture with a VBScript
// engine, and helpers that evaluate expressions and read globals.
#pragma once

#include "libs/scripthost/engines/tests/engine_fixture.h"
#include "engines/vbscript/vbscript.h"
#include "platform/com/varops.h"

namespace vbs_test {

class VbsTest : public engine_test::EngineTest {
 protected:
  const char* language() const override { return "VBScript"; }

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
  // A value as the scripts write it (Boolean as True or False).
  static std::string text(const plat::Variant& v) {
    std::u16string t;
    if (FAILED(plat::VarText(v, t))) return "?";
    return plat::utf16_to_cp1251(t);
  }
};

}  // namespace vbs_test
