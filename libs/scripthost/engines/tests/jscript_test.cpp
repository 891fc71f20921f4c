#include <gtest/gtest.h>

#include "engines/engine.h"

namespace {

class RecordingSite final : public scripteng::ScriptSite {
 public:
  plat::LCID lcid() override { return 9; }
  HRESULT item_info(std::string_view, scripteng::NamedItem&) override { return TYPE_E_ELEMENTNOTFOUND; }
  plat::WindowHandle window() override { return nullptr; }
  void on_error(const scripteng::ScriptError& e) override { errors.push_back(e); }
  std::vector<scripteng::ScriptError> errors;
};

TEST(JScript, ParsesAndCalls) {
  RecordingSite site;
  auto engine = scripteng::create_engine("JScript", site);
  ASSERT_TRUE(engine);
  ASSERT_TRUE(engine->parse("var x = 1;\nfunction add(a, b) { return a + b + x; }\n"));
  EXPECT_EQ(engine->function_names(), std::vector<std::string>{"add"});
  auto global = engine->script_dispatch();
  plat::DISPID id;
  ASSERT_EQ(plat::dispatch_id_of(global.get(), "add", &id), S_OK);
  plat::Variant r;
  ASSERT_EQ(plat::dispatch_call(global.get(), id, plat::DISPATCH_METHOD, {plat::Variant::from_i4(2), plat::Variant::from_i4(3)}, &r), S_OK);
  EXPECT_EQ(r.vt(), plat::VT_I4);
  EXPECT_EQ(r.integer(), 6);
}

}  // namespace
