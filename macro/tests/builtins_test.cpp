// The built-in function table: every row registered under its holder and
// listed, lookup without regard to case, the argument rules and the
// 30-argument limit, check-only calls, the placeholder of later families,
// and the timing commands.
#include <map>
#include <string>

#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_store.h"
#include "frame/seams.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::MacroTest;
using macro_test::said;

class BuiltinsTest : public MacroTest {
 protected:
  int error(const std::string& text) {
    mac_interp.pc = text.c_str();
    int form = 0;
    return mac_eval(&form) ? 0 : app_state.mac_error_code;
  }
  static std::string args(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? ",1" : "1";
    return s;
  }
};

TEST_F(BuiltinsTest, EveryCoreRowIsListedWithItsHolder) {
  const std::vector<std::string> rows = mac_builtin_listing();
  std::map<std::string, int> per_holder;
  for (const std::string& row : rows) {
    const std::size_t a = row.find('\t'), b = row.find('\t', a + 1), c = row.find('\t', b + 1),
                      d = row.find('\t', c + 1);
    ++per_holder[row.substr(c + 1, d - c - 1)];
  }
  // The optional FindObjEq is registered while the switch is on (the module turns it off);
  // the rows the furniture module serves (the four parametric-object functions, IsStdPrm,
  // GetStdPrm, GetValPrm) are its own.
  EXPECT_EQ(per_holder, (std::map<std::string, int>{
                            {"U_Calc", 17}, {"Func_Z", 58}, {"Func_S", 131}, {"Func_EVA", 16}, {"Func_NB", 75}}));
  EXPECT_EQ(rows.front(), "1\tsin\t0\tU_Calc\t1");
  EXPECT_EQ(rows[17], "18\tlen\t101\tFunc_Z\t1");
  bool any = false;
  for (const std::string& row : rows) any |= row == "29\tstr\t112\tFunc_Z\t>=1";
  EXPECT_TRUE(any);
}

TEST_F(BuiltinsTest, FindObjEqIsUnknownWhenSwitchedOff) {
  // Registered here: its placeholder says the function is not there yet.
  EXPECT_EQ(error("findobjeq(1,2,3)"), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5367, "FindObjEq")}));
  mac_release();
  cmdreg_free();
  panel_store_free();
  ASSERT_TRUE(panel_store_init());
  macro_state.mac_builtin_findobjeq_enabled = 0;
  ui_registration_open = 1;
  vocab_register_core();
  ui_registration_open = 0;
  ASSERT_TRUE(cmdreg_build_command_index());
  ASSERT_TRUE(cmdreg_build_function_index());
  mac_setup();
  macro_state.mac_builtin_findobjeq_enabled = 1;
  EXPECT_EQ(error("FindObjEq(1,2,3)"), 15);
  EXPECT_EQ(mac_builtin_listing().size(), 296u);
}

TEST_F(BuiltinsTest, NamesAreFoundWhateverTheirCase) {
  EXPECT_NE(mac_builtin_lookup("sin"), 0);
  EXPECT_EQ(mac_builtin_lookup("SIN"), mac_builtin_lookup("Sin"));
  EXPECT_EQ(mac_builtin_lookup("si"), 0);
  EXPECT_EQ(app_state.mac_error_code, 15);
  EXPECT_STREQ(app_state.mac_error_detail, "si");
  EXPECT_STREQ(mac_builtin_name(388), "mid");
  EXPECT_EQ(mac_builtin_name(9999), nullptr);
}

TEST_F(BuiltinsTest, EveryRowIsFoundByItsNameInAnyCase) {
  // Each row's name, as written, lowered and capitalised, from the lookup and
  // from a call in an expression, names a row of that name; an unknown name is
  // reported as the caller spelt it.
  const MAC_INTERP& m = mac_interp;
  ASSERT_GT(m.builtin_count, 0);
  for (std::int32_t i = 0; i < m.builtin_count; ++i) {
    const std::string name = m.builtins[i]->name;
    std::string lower = name, upper = name;
    for (char& c : lower) c = static_cast<char>(text_to_lower(c));
    for (char& c : upper) c = static_cast<char>(text_to_upper(c));
    const MAC_REF ref = mac_builtin_lookup(name.c_str());
    ASSERT_NE(ref, 0) << name;
    EXPECT_EQ(text_cmp_nocase(m.builtins[ref / 8 - 1]->name, name.c_str()), 0) << name;
    EXPECT_EQ(mac_builtin_lookup(lower.c_str()), ref) << name;
    EXPECT_EQ(mac_builtin_lookup(upper.c_str()), ref) << name;
    EXPECT_EQ(mac_builtin_lookup_folded(lower.c_str(), static_cast<int>(lower.size())), ref) << name;
  }
  EXPECT_EQ(error("SIN(0)+Cos(0)"), 0);
  EXPECT_EQ(mac_builtin_lookup("SINUS"), 0);
  EXPECT_STREQ(app_state.mac_error_detail, "SINUS");
  EXPECT_EQ(error("Sinus(0)"), 15);
  EXPECT_STREQ(app_state.mac_error_detail, "sinus");
}

TEST_F(BuiltinsTest, ArgumentRulesAndTheThirtyArgumentLimit) {
  EXPECT_EQ(error("sin(1,2)"), 16);
  EXPECT_STREQ(app_state.mac_error_detail, "sin");
  EXPECT_EQ(error("max()"), 16);
  EXPECT_EQ(error("max(" + args(30) + ")"), 0);
  EXPECT_EQ(error("max(" + args(31) + ")"), 6);
  EXPECT_STREQ(app_state.mac_error_detail, "max");
  EXPECT_EQ(error("sin(" + args(31) + ")"), 16);  // the count rule first
  EXPECT_EQ(error("round()"), 16);
}

TEST_F(BuiltinsTest, AnyCountReachesThePlaceholder) {
  // SortArray takes any number, none included; its family comes later and
  // says so, failing with error code 0 (nothing more to report).
  for (const char* call : {"SortArray()", "SortArray(1,2,3)"}) {
    mac_interp.pc = call;
    int form = 0;
    EXPECT_FALSE(mac_eval(&form));
    EXPECT_EQ(app_state.mac_error_code, 0);
  }
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5367, "SortArray"), said(5367, "SortArray")}));
}

TEST_F(BuiltinsTest, CheckOnlyCallsGiveOneAndRunNoHandler) {
  mac_interp.check_only = 1;
  mac_interp.pc = "fileexist(1)+SortArray()";
  int form = 0;
  EXPECT_TRUE(mac_eval(&form));
  double x = 0;
  EXPECT_TRUE(mac_get_number(mac_pop(), &x));
  EXPECT_DOUBLE_EQ(x, 1);
  mac_interp.check_only = 0;
  EXPECT_TRUE(shown().empty());
}

TEST_F(BuiltinsTest, TimingCountsCallsUntilCleared) {
  EXPECT_EQ(mac_builtin_timing_command(1388), 1);
  EXPECT_EQ(error("abs(1)+abs(2)"), 0);
  const std::vector<std::string> timed = mac_builtin_listing();
  EXPECT_EQ(timed[3].substr(0, timed[3].rfind('\t')), "4\tabs\t3\tU_Calc\t1\t2");
  EXPECT_EQ(mac_builtin_timing_command(1389), 1);
  EXPECT_EQ(mac_builtin_listing()[3].substr(0, mac_builtin_listing()[3].rfind('\t')), "4\tabs\t3\tU_Calc\t1\t0");
  EXPECT_EQ(mac_builtin_timing_command(1388), 1);
  EXPECT_EQ(mac_builtin_listing()[3], "4\tabs\t3\tU_Calc\t1");
  EXPECT_EQ(mac_builtin_timing_command(1390), 0);
}

// The frame's developer item 1388 shows the switch checked while timing runs.
TEST_F(BuiltinsTest, TheTimingMenuItemIsCheckedWhileTimingIsOn) {
  frame_seams.menuid.switch_on = &mac_builtin_switch_on;
  auto checked = [] {
    std::uint16_t state = 0;
    EXPECT_EQ(menuid_view_hook(0, 1388, &state, 0, 0), 1);
    return state == MENU_STATE_CHECKED;
  };
  EXPECT_FALSE(checked());
  mac_builtin_timing_command(1388);
  EXPECT_TRUE(checked());
  mac_builtin_timing_command(1388);
  EXPECT_FALSE(checked());
  EXPECT_EQ(mac_builtin_switch_on(1309), 0);
  frame_seams.menuid.switch_on = nullptr;
}

TEST_F(BuiltinsTest, AFamilyGetsItsHandlerInTheOneTable) {
  static const std::int16_t codes[] = {388, -1};
  const BuiltinHandler fixed = [](int, int, void*) -> int {
    const double x = 42;
    return mac_set_result(MAC_NUMBER, &x);
  };
  EXPECT_EQ(mac_builtin_set_handler(fixed, codes), 1);
  mac_interp.pc = "mid(\"a\",1)";
  int form = 0;
  ASSERT_TRUE(mac_eval(&form));
  double x = 0;
  ASSERT_TRUE(mac_get_number(mac_pop(), &x));
  EXPECT_DOUBLE_EQ(x, 42);
  EXPECT_EQ(mac_builtin_set_handler(&mac_builtin_not_yet, codes), 1);
}

}  // namespace
