/*
 * Checks that the core and the furniture module register their commands, keywords and autonames
 * into one registry with exact totals, and that the module's routines reach commands and menu
 * items. The fixture loads the texts and opens the panel store, then each test calls build() to
 * register and index everything. Registry and developer mode are shared state, so TearDown resets
 * both for the next test.
 */
#include "furniture/frame/vocabulary.h"

#include <gtest/gtest.h>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "frame/window/frame_commands.h"
#include "furniture/frame/core_handlers.h"
#include "platform/files/paths.h"

namespace {

class VocabularyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    ASSERT_TRUE(panel_store_init());
  }
  void TearDown() override {
    cmdreg_free();
    cmd_set_developer_mode(0);
    panel_store_free();
  }
  // Registration is allowed only between the two flag writes, and the indexes are built after it
  // closes so that they cover all three registration calls.
  static void build() {
    ui_registration_open = 1;
    vocab_register_core();
    furn_register_tables();
    vocab_register_autonames();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
  }
};

TEST_F(VocabularyTest, TheWholeVocabulary) {
  build();
  EXPECT_EQ(cmdreg_command_count(), 321);
  EXPECT_EQ(cmdreg_keyword_count(), 798);
  EXPECT_EQ(cmdreg_autoname_count(), 61);
  EXPECT_EQ(cmd_find(7011)->holder, HOLDER_APPLICATION);
  EXPECT_EQ(keyword_find(28501)->holder, HOLDER_APPLICATION);
  std::int16_t position = 0;
  EXPECT_EQ(cmd_scan_word("obase", &position, nullptr), 7050);
  // Every keyword has its own text in the language library, with a hot letter.
  std::int32_t count = 0;
  const KEYWORD_RECORD** keywords = cmdreg_copy_keyword_index(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    EXPECT_NE(keywords[i]->prompt[0], '\0') << keywords[i]->id;
    EXPECT_GT(keywords[i]->hot_pos, 0) << keywords[i]->id;
  }
  // The copied index is the test's own to free. The loop uses EXPECT, which does not return on
  // failure, so this line is still reached.
  VFree(keywords);
}

TEST_F(VocabularyTest, DeveloperModeAddsTenCommands) {
  // Must come before build(), since the mode affects what gets registered: 321 commands become
  // 331.
  cmd_set_developer_mode(1);
  build();
  EXPECT_EQ(cmdreg_command_count(), 331);
}

}  // namespace

namespace {

TEST_F(VocabularyTest, TheModuleGivesPreprintItsRoutine) {
  build();
  EXPECT_EQ(cmd_find(2002)->handler, nullptr);
  furn_set_core_handlers();
  EXPECT_EQ(cmd_find(2002)->handler, &cmd_preprint);
  // Leaves 2002 without a handler again, as the check at the top of this test needs.
  cmd_set_handler(2002, nullptr);
}

}  // namespace

namespace {

// Menu items of commands without a routine, or with the core's stand-in, are
// disabled once the module has given its routines; preprint's stays enabled,
// and so do the attribute and table commands the module now gives.
TEST_F(VocabularyTest, MenuItemsWithoutARoutineAreDisabled) {
  build();
  // build() closed registration, so it is opened again for the core interface tables and closed at
  // the end.
  ui_registration_open = 1;
  ASSERT_TRUE(ui_register_core_tables());
  const struct {
    std::int32_t menu_id;
    const char* text;
    bool disabled;
  } items[] = {
      {30001, ";preprint", false}, {30002, ";attribute", false}, {30003, ";nosuchfeature", true},
      {30004, ";save", false},     {30005, ";dBase", false},     {30006, ";proba1", false},
      {30007, ";longsjoining", false},
  };
  // Items are added and indexed before the routines are given, so the flags read below are those
  // left after furn_set_core_handlers().
  for (const auto& i : items) menucmd_add_item(0, i.menu_id, 0, MC_TEXT, 0, 0, nullptr, i.text, nullptr);
  menucmd_build_index();
  furn_set_core_handlers();
  for (const auto& i : items)
    EXPECT_EQ((menucmd_lookup(0xFFFFFFFFu, i.menu_id)->flags & MC_DISABLED) != 0, i.disabled) << i.text;
  cmd_set_handler(2002, nullptr);
  menucmd_free_index();
  ui_registration_open = 0;
}

}  // namespace
