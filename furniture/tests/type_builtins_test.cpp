// GetFurnType, GetYADSubst and SetYADSubst called as a macro calls them, over
// objects carrying the module's attributes and the catalogue's substitutions.
#include "furniture/frame/type_builtins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "geom/model/o_attr.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"

namespace {

class TypeBuiltinsTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    ui_registration_open = 1;
    proto_info_ = attr_def_create("$ProtoInfo", "", ATTR_LINES, 30, 255, 0x02, nullptr);
    ui_registration_open = 0;
    ASSERT_GT(proto_info_, 0);
    ASSERT_TRUE(mac_define_array("a", 3, 0));
  }
  void TearDown() override {
    delete catmem_catalogue;
    catmem_catalogue = nullptr;
    FurnMacroTest::TearDown();
  }
  // A line in the scene that the macro variable l refers to.
  static ENT_HEADER* object() {
    ENT_HEADER* e = macro_test::scene_line(0);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var("l", 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  static std::string result(MAC_REF r) {
    if (!r) return "<fail>";
    double x = 0;
    mac_get_number(r, &x);
    char out[32];
    std::snprintf(out, sizeof out, "%g", x);
    return out;
  }
  // The built-in with its arguments in variables: a number, or a text when
  // the argument is quoted.
  static std::string call(int (*builtin)(int, int, void*), int code, std::initializer_list<std::string> arguments) {
    MAC_REF args[2] = {0, 0};
    int n = 0;
    for (const std::string& a : arguments) {
      const MAC_REF v = mac_lookup_var(n ? "v2" : "v1", 0, 0);
      if (!v) return "<var>";
      const bool text = !a.empty() && a[0] == '"';
      const double x = text ? 0 : std::stod(a);
      const std::string s = text ? a.substr(1, a.size() - 2) : std::string();
      if (!(text ? mac_store_value(v, MAC_STRING, s.c_str()) : mac_store_value(v, MAC_NUMBER, &x))) return "<store>";
      args[n++] = v;
    }
    return result(builtin(code, n, args));
  }
  // GetFurnType(l, a), or with another second argument.
  static std::string furn_type(MAC_REF second = 0) {
    MAC_REF args[2] = {mac_lookup_var("l", 1, 0), second ? second : mac_lookup_array("a", 1)};
    return result(furn_type_builtin(1253, 2, args));
  }
  std::int32_t proto_info_ = 0;
};

TEST_F(TypeBuiltinsTest, FurnitureTypeInThreePairsAndThePrototypeNumber) {
  ENT_HEADER* e = object();
  EXPECT_EQ(furn_type(), "0");  // no attributes: 0, 0, 0
  for (const char* k : {"a[1]", "a[2]", "a[3]"}) EXPECT_EQ(macro_test::value_text(k), "0") << k;

  ASSERT_TRUE(obj_set_attr(furn_attrs[FA_FurnType], e, "120305"));
  const std::string info = std::string("\x01" "Kitchen.ptl\0" "4711\0" "\x01", 19);  // a list value ends with 1
  ASSERT_TRUE(obj_set_attr(proto_info_, e, info.data()));
  EXPECT_EQ(furn_type(), "4711");
  EXPECT_EQ(macro_test::value_text("a[1]"), "12");
  EXPECT_EQ(macro_test::value_text("a[2]"), "3");
  EXPECT_EQ(macro_test::value_text("a[3]"), "5");

  // A short code keeps zeros for its missing digits; another form of the
  // prototype text gives 0.
  ASSERT_TRUE(obj_set_attr(furn_attrs[FA_FurnType], e, "01"));
  ASSERT_TRUE(obj_set_attr(proto_info_, e, "plain text"));
  EXPECT_EQ(furn_type(), "0");
  EXPECT_EQ(macro_test::value_text("a[1]"), "1");
  EXPECT_EQ(macro_test::value_text("a[3]"), "0");

  // The second argument must be an array.
  EXPECT_EQ(furn_type(mac_lookup_var("l", 1, 0)), "<fail>");
}

TEST_F(TypeBuiltinsTest, SubstitutionsAreHeldNegatedInTheirSlots) {
  // No catalogue: nothing is held.
  EXPECT_EQ(call(&yad_subst_builtin, 1252, {"1", "7"}), "0");
  EXPECT_EQ(call(&yad_subst_builtin, 1251, {"1"}), "0");

  catmem_catalogue = new R3_LL;
  const struct {
    const char *n, *id, *set, *get;
    int slot;
  } cases[] = {
      {"3", "-25", "25", "25", 3},  {"1", "7.9", "7", "7", 0}, {"2", "-3", "3", "3", 1},
      {"4", "40", "40", "40", 4},   {"5.7", "5", "5", "5", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(&yad_subst_builtin, 1252, {c.n, c.id}), c.set) << c.n;
    EXPECT_EQ(call(&yad_subst_builtin, 1251, {c.n}), c.get) << c.n;
    EXPECT_EQ(catmem_catalogue->substitutions[c.slot], -std::stoi(c.get)) << c.n;
  }
  // Numbers outside 1..5 store nothing.
  for (const char* n : {"0", "6", "-1"}) {
    EXPECT_EQ(call(&yad_subst_builtin, 1252, {n, "9"}), "0") << n;
    EXPECT_EQ(call(&yad_subst_builtin, 1251, {n}), "0") << n;
  }
  EXPECT_EQ(catmem_catalogue->substitutions[3], -25);
  // A text is no substitution number.
  EXPECT_EQ(call(&yad_subst_builtin, 1251, {"\"2\""}), "<fail>");
  EXPECT_EQ(call(&yad_subst_builtin, 1252, {"2", "\"x\""}), "<fail>");
  EXPECT_EQ(catmem_catalogue->substitutions[1], -3);
}

}  // namespace
