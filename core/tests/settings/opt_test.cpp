/*
 * Tests the settings calls that take a dotted key and no tree argument, so the cases share one
 * hidden store. Values go in through typed or raw setters and come back through getters that
 * return the caller's default, or 0 bytes, when the key or the type does not match. The last case
 * goes further: it copies registered program variables into the store, empties it, puts new values
 * in and loads them back into the variables. Because the store outlives a case, the fixture
 * empties it before and after, and it also drops the hook for extra settings.
 */
#include "core/settings/opt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/hooks.h"
#include "core/text/textutil.h"

namespace {

class SettingsFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    opt_clear();
  }
  void TearDown() override {
    opt_clear();
    app_hooks[HOOK_MORE_SETTINGS] = nullptr;
  }
};

TEST_F(SettingsFacade, GettersTakeOnlyTheirTypeAndRawTakesAny) {
  ASSERT_EQ(opt_set_text("Dlg.Name", "abcdef"), 1);
  ASSERT_EQ(opt_set_int("Dlg.Count", 42), 1);
  ASSERT_EQ(opt_set_byte("Dlg.Flag", 7), 1);
  ASSERT_EQ(opt_set_double("Dlg.Scale", 2.5), 1);
  EXPECT_EQ(opt_get_int("Dlg.Name", -3), -3);
  EXPECT_EQ(opt_get_int("dlg.COUNT", -3), 42);
  EXPECT_EQ(opt_get_byte("Dlg.Count", 9), 9);
  EXPECT_EQ(opt_get_byte("Dlg.Flag", 9), 7);
  EXPECT_EQ(opt_get_double("Dlg.Count", 1.25), 1.25);
  EXPECT_EQ(opt_get_double("Dlg.Scale", 1.25), 2.5);
  EXPECT_EQ(opt_get_int("Dlg", -3), -3);  // a branch
  char raw[16] = {};
  // Seven bytes: six letters plus the terminator, which is stored with the text.
  EXPECT_EQ(opt_get_raw("Dlg.Name", raw, sizeof raw, OPT_ANY), 7);
  EXPECT_STREQ(raw, "abcdef");
  EXPECT_EQ(opt_get_raw("Dlg.Name", raw, sizeof raw, OPT_INT), 0);
  EXPECT_EQ(opt_get_raw("Dlg.Missing", raw, sizeof raw, OPT_ANY), 0);
}

TEST_F(SettingsFacade, AShorterStoredValueOverwritesOnlyTheDefaultsLeadingBytes) {
  const std::uint16_t two = 0x0102;
  ASSERT_EQ(opt_set_raw("Short", &two, 2, OPT_INT), 1);
  // The two stored bytes replace the low half of the default on a little-endian machine: 7D 7C 7B
  // 7A becomes 02 01 7B 7A, which reads as 0x7A7B0102.
  EXPECT_EQ(opt_get_int("Short", 0x7A7B7C7D), 0x7A7B0102);
  unsigned char buffer[4] = {9, 9, 9, 9};
  EXPECT_EQ(opt_get_raw("Short", buffer, 4, OPT_ANY), 2);
  EXPECT_EQ(buffer[2], 9);
}

TEST_F(SettingsFacade, TextIsCutToTheBufferAndTheDefaultStandsIn) {
  opt_set_text("T", "hello world");
  char buffer[6];
  // The '#' fill makes a missing terminator or an unwanted write show up.
  std::memset(buffer, '#', sizeof buffer);
  // Five letters and a terminator fill the six bytes; the return value counts the letters alone.
  EXPECT_EQ(opt_get_text("T", "x", buffer, 6), 5);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(opt_get_text("T", "x", buffer, 0), 0);
  EXPECT_EQ(opt_get_text("Missing", "default text", buffer, 6), 5);
  EXPECT_STREQ(buffer, "defau");
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(opt_get_text("Missing", nullptr, buffer, 6), 0);
  EXPECT_EQ(buffer[0], '#');  // untouched
  opt_set_int("I", 5);
  EXPECT_EQ(opt_get_text("I", "dd", buffer, 6), 2);
  EXPECT_STREQ(buffer, "dd");

  std::string s;
  EXPECT_EQ(*opt_get_string(&s, "T", "x"), "hello world");
  EXPECT_EQ(*opt_get_string(&s, "I", "x"), "x");
  EXPECT_EQ(*opt_get_string(&s, "I", nullptr), "");
  EXPECT_EQ(opt_set_text("Empty", ""), 1);
  char raw[4] = {1, 1, 1, 1};
  EXPECT_EQ(opt_get_raw("Empty", raw, 4, OPT_TEXT), 1);  // length + 1 bytes
}

TEST_F(SettingsFacade, SettersRefuseBadKeysKeysOver255AndBranchesWithChildren) {
  // 100 + 1 + 154 = 255 characters, the longest key accepted here; one more letter makes 256.
  const std::string fits = std::string(100, 'a') + "." + std::string(154, 'b');
  const std::string over = fits + "c";
  ASSERT_EQ(fits.size(), 255u);
  EXPECT_EQ(opt_set_int(fits.c_str(), 1), 1);
  EXPECT_EQ(opt_get_int(fits.c_str(), 0), 1);
  EXPECT_EQ(opt_set_int(over.c_str(), 1), 0);
  EXPECT_EQ(opt_get_int(over.c_str(), -1), -1);
  EXPECT_EQ(opt_set_int(nullptr, 1), 0);
  EXPECT_EQ(opt_set_int("A..B", 1), 0);
  EXPECT_EQ(opt_set_raw("Z", "x", 0, OPT_ANY), 0);
  EXPECT_EQ(opt_set_raw("Z", "x", 1, 0), 0);
  EXPECT_EQ(opt_set_text("Z", nullptr), 0);
  opt_set_int("P.Q", 1);
  EXPECT_EQ(opt_set_int("P", 2), 0);
}

std::int32_t module_value = 5;
std::int16_t module_short = 3;
// A row of size 0 ends the table, so a row that merely lacks a name or a variable keeps a nonzero
// size and is stepped over. Module.Short comes after such rows to prove that the walk goes on.
const OPT_REG_ITEM module_table[] = {
    {"Module.Value", 4, &module_value},
    {nullptr, 4, &module_value},   // skipped: no name
    {"Module.Nothing", 4, nullptr},  // skipped: no variable
    {"Module.Short", 2, &module_short},
    {nullptr, 0, nullptr},
};
// Hands out the table for request 0 and returns 1; other requests get 0 and leave *table alone.
int module_hook(int request, const OPT_REG_ITEM** table) {
  if (request != 0) return 0;
  *table = module_table;
  return 1;
}

TEST_F(SettingsFacade, RegisteredVariablesGoIntoTheTreeAtTheirSizeAndComeBack) {
  int rows = 0;
  for (const OPT_REG_ITEM* row = opt_registered_core(); row->size; ++row) ++rows;
  EXPECT_EQ(rows, 28);
  // The hook has to be in place before opt_store_registered runs, or the Module rows would not
  // reach the store.
  app_hooks[HOOK_MORE_SETTINGS] = reinterpret_cast<HookFn>(module_hook);

  opt_store_registered();
  char raw[8];
  EXPECT_EQ(opt_get_raw("Osnaps.MarkerSize", raw, sizeof raw, OPT_ANY), 2);
  EXPECT_EQ(opt_get_raw("Screen.bHlTypeStrong", raw, sizeof raw, OPT_ANY), 1);
  EXPECT_EQ(opt_get_raw("Autosave.Rate", raw, sizeof raw, OPT_ANY), 4);
  EXPECT_EQ(opt_get_raw("Module.Short", raw, sizeof raw, OPT_ANY), 2);
  EXPECT_EQ(opt_get_raw("Module.Nothing", raw, sizeof raw, OPT_ANY), 0);
  // Stored raw (type 11): the typed getter does not take it.
  EXPECT_EQ(opt_get_int("Autosave.Rate", -1), -1);

  const std::int16_t marker = 21;
  const std::int32_t rate = 25;
  // This variable is left out of the refilled store below, so its value has to survive the load.
  const std::int32_t autosave_usage = reg_settings.reg_autosave_usage;
  opt_clear();
  opt_set_raw("Osnaps.MarkerSize", &marker, 2, OPT_ANY);
  opt_set_raw("Autosave.Rate", &rate, 4, OPT_ANY);
  opt_set_raw("Module.Short", &marker, 2, OPT_ANY);
  const std::int16_t before_marker = reg_settings.reg_osnap_marker_size;
  const std::int32_t before_rate = reg_settings.reg_autosave_rate;
  opt_load_registered();
  EXPECT_EQ(reg_settings.reg_osnap_marker_size, 21);
  EXPECT_EQ(reg_settings.reg_autosave_rate, 25);
  EXPECT_EQ(module_short, 21);
  EXPECT_EQ(reg_settings.reg_autosave_usage, autosave_usage);  // missing: unchanged
  reg_settings.reg_osnap_marker_size = before_marker;
  reg_settings.reg_autosave_rate = before_rate;
}

}  // namespace
