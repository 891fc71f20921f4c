/*
 * Checks that the colour variables and the settings tree agree in both directions: colors_load
 * fills the variables from the tree or, for a missing key, from the defaults, and colors_store
 * writes them back. The fixture starts each test with an empty tree, zeroed module variables and
 * no hook, so a test sets only what it needs. A second table, handed out by a hook function, takes
 * part only while the hook is set and answers nonzero. Tree, hook table and variables are shared
 * by the whole process, so the tear-down resets them too.
 */
#include "scene/params/colours.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app/hooks.h"
#include "core/settings/opt.h"
#include "core/text/textutil.h"

namespace {

std::uint8_t g_module_byte = 0;
std::int32_t g_module_rgb = 0;
int g_hook_answer = 1;
// The last field gives the width of the variable: 0 for a std::uint8_t, 1 here for a std::int32_t,
// so pointer and type must agree. The entry with a null name ends the table.
const COLOUR_SETTING kModuleTable[] = {
    {"Colors.Module.Panel", &g_module_byte, 33, 0},
    {"Colors.Module.Back", &g_module_rgb, 0x123456, 1},
    {nullptr, nullptr, 0, 0},
};
// Sets *table only when it returns 1; after a 0 the caller's pointer is as it was and must not be
// used.
int module_colours(int kind, const COLOUR_SETTING** table) {
  if (kind != 0 || !g_hook_answer) return 0;
  *table = kModuleTable;
  return 1;
}

class ColoursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();  // the settings' keys compare without regard to case
    opt_clear();
    g_module_byte = 0;
    g_module_rgb = 0;
    g_hook_answer = 1;
    app_hooks[HOOK_MORE_COLOUR_SETTINGS] = nullptr;
  }
  void TearDown() override {
    // The tree is emptied and the hook removed before colors_load; otherwise the load would pick
    // up the test's values again.
    opt_clear();
    app_hooks[HOOK_MORE_COLOUR_SETTINGS] = nullptr;
    colors_load();  // back to the defaults
  }
};

// Each setting with its default, as the user settings file names them.
struct Expected {
  const char* name;
  std::int32_t value;
  bool rgb;
};
// The order counts: the test compares entry i here with entry i of the core's table.
const Expected kDefaults[] = {
    {"Colors.Core.CurrVP", 7, false},          {"Colors.Core.OthersVP", 236, false},
    {"Colors.Core.EditObj", 190, false},       {"Colors.Core.EditObj2", 58, false},
    {"Colors.Core.CurrVpBorder", 15, false},   {"Colors.Core.Grid", 0, false},
    {"Colors.Core.ScreenBg", 0, false},        {"Colors.Core.AxisBright", 15, false},
    {"Colors.Core.AxisDull", 0, false},        {"Colors.Core.Blink1", 15, false},
    {"Colors.Core.Blink2", 0, false},          {"Colors.Core.Rubber", 14, false},
    {"Colors.Core.RubberBorder", 0, false},    {"Colors.Core.RubberInfo", 0, false},
    {"Colors.Core.RubberInfoBg", 247, false},  {"Colors.Core.RubberErrInfo", 14, false},
    {"Colors.Core.RubberErrBg", 4, false},     {"Colors.Core.RubberErrBorder", 14, false},
    {"Colors.Core.RubberBlink1", 145, false},  {"Colors.Core.RubberBlink2", 157, false},
    {"Colors.Core.Cursor", 15, false},         {"Colors.Core.VisibleBoxOn", 15, false},
    {"Colors.Core.ClrIdxVisibleBoxOff", 0, false}, {"Colors.Core.Odd", 16777200, true},
    {"Colors.Core.Even", 15794175, true},
};

TEST_F(ColoursTest, AnEmptySettingsTreeGivesEveryDefaultAndStoringWritesEachAtItsWidth) {
  const COLOUR_SETTING* t = colour_settings_core();
  int n = 0;
  // 99 is none of the defaults, so a variable that colors_load passed over would show.
  for (const COLOUR_SETTING* e = t; e->name; ++e, ++n) {
    if (e->type == 0)
      *static_cast<std::uint8_t*>(e->variable) = 99;
    else
      *static_cast<std::int32_t*>(e->variable) = 99;
  }
  ASSERT_EQ(n, static_cast<int>(std::size(kDefaults)));
  colors_load();
  colors_store();
  for (int i = 0; i < n; ++i) {
    const Expected& x = kDefaults[i];
    ASSERT_EQ(std::string(t[i].name), x.name);
    EXPECT_EQ(t[i].type != 0, x.rgb) << x.name;
    // A byte setting is no 32-bit one, and the other way round.
    if (x.rgb) {
      EXPECT_EQ(*static_cast<std::int32_t*>(t[i].variable), x.value) << x.name;
      EXPECT_EQ(opt_get_int(x.name, -1), x.value) << x.name;
      EXPECT_EQ(opt_get_byte(x.name, 1), 1) << x.name;
    } else {
      EXPECT_EQ(*static_cast<std::uint8_t*>(t[i].variable), x.value) << x.name;
      EXPECT_EQ(opt_get_byte(x.name, 1), x.value) << x.name;
      EXPECT_EQ(opt_get_int(x.name, -1), -1) << x.name;
    }
  }
}

TEST_F(ColoursTest, StoredSettingsComeBackAndTheModuleTableOnlyWhenItsHookAnswers) {
  opt_set_byte("Colors.Core.Grid", 3);
  opt_set_int("Colors.Core.Odd", 0x010203);
  opt_set_byte("Colors.Module.Panel", 44);
  opt_set_int("Colors.Module.Back", 0x0A0B0C);
  struct Case {
    const char* what;
    bool hook;
    int answer;
    std::uint8_t module_byte;
    std::int32_t module_rgb;
  };
  const Case cases[] = {{"no hook", false, 1, 0, 0}, {"hook answers 0", true, 0, 0, 0}, {"hook", true, 1, 44, 0x0A0B0C}};
  for (const Case& c : cases) {
    g_module_byte = 0;
    g_module_rgb = 0;
    g_hook_answer = c.answer;
    // The slot holds a general HookFn, so the compiler can't check that module_colours has the
    // signature its caller expects.
    app_hooks[HOOK_MORE_COLOUR_SETTINGS] = c.hook ? reinterpret_cast<HookFn>(&module_colours) : nullptr;
    colors_load();
    EXPECT_EQ(core_colours.clr_grid, 3) << c.what;
    EXPECT_EQ(core_colours.clr_odd_rgb, 0x010203u) << c.what;
    EXPECT_EQ(core_colours.clr_cursor, 15) << c.what;
    EXPECT_EQ(g_module_byte, c.module_byte) << c.what;
    EXPECT_EQ(g_module_rgb, c.module_rgb) << c.what;
  }
  // Storing takes the hook's table as well.
  g_module_byte = 77;
  // The last case left the hook set and answering 1, which is why the module's table is stored
  // here.
  core_colours.clr_rubber = 9;
  colors_store();
  EXPECT_EQ(opt_get_byte("Colors.Module.Panel", 0), 77);
  EXPECT_EQ(opt_get_byte("Colors.Core.Rubber", 0), 9);
}

}  // namespace
