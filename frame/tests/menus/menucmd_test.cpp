// The menu-command tables as the start-up fills them: the core's rows, the
// index, the accelerators, the texts, and what a pick does.
#include "frame/menus/menucmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "frame/commands/vocabulary.h"
#include "frame/interface.h"
#include "frame/panels/menu_tree.h"
#include "frame/menus/menuid_tables.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"

namespace {

// Menu routines and seams are plain function pointers without a context argument, so the tests
// exchange values with them through these globals.
int g_routine_calls = 0;
std::uint32_t g_routine_id = 0;
void count_routine(std::uint32_t id) {
  ++g_routine_calls;
  g_routine_id = id;
}
// With 1 the command loop counts as waiting for input; with 0 a cancel-first routine has to wait.
int g_at_prompt = 1;
int g_dynamic_mode = 0;
int g_snap_auto = 0;

// The store with the core's tables and rows, built as the start-up builds them.
class MenuCmdTest : public frame_test::StoreTest {
 protected:
  // Assigning an empty MENUID_SEAMS clears every seam, so it comes before the three that the tests
  // steer. The vocabulary is registered before the command index is built from it. With
  // hk_single_char at 0 a plain typing key is not accepted as a shortcut.
  void SetUp() override {
    StoreTest::SetUp();
    app_records_alloc();
    msg_reset();
    msg_state.msg_mute = 0;
    hk_single_char = 0;
    g_routine_calls = 0;
    g_at_prompt = 1;
    g_dynamic_mode = g_snap_auto = 0;
    frame_seams.menuid = MENUID_SEAMS{};
    frame_seams.menuid.loop_at_prompt = [] { return g_at_prompt; };
    frame_seams.menuid.dynamic_view_mode = [] { return g_dynamic_mode; };
    frame_seams.menuid.snap_is_auto = [] { return g_snap_auto; };
    menucmd_install_seams();
    headless_frame_host().reset();
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_command_index());
    ui_register_core_tables();
  }
  // Undoes SetUp and also what single tests change: the scene seams, developer mode and current
  // mode are process-wide and would carry over into the next test, even after one that stopped at
  // a failed ASSERT.
  void TearDown() override {
    menucmd_free_index();
    frame_seams.menuid = MENUID_SEAMS{};
    frame_seams.menucmd = MENUCMD_SEAMS{};
    frame_seams.scene.object_count = nullptr;
    frame_seams.scene.camera_defined = nullptr;
    frame_seams.scene.block_count = nullptr;
    menucmd_current_mode = 0;
    cmd_set_developer_mode(0);
    headless_frame_host().reset();
    cmdreg_free();
    msg_reset();
    app_records_free();
    StoreTest::TearDown();
  }
  // The start-up's order: rows, default keys, index, registrations, accelerators.
  void build_core() {
    // Default keys are only noted here and reach the items in menucmd_apply_registrations. That
    // step needs the index to find items by id, and the accelerators come last because they are
    // made from the final keys.
    menuid_register_tables();
    menuid_register_default_keys();
    menucmd_build_index();
    menucmd_apply_registrations();
    menucmd_rebuild_accel();
  }
  // Bit 0 of pending_flag tells whether a command is waiting. The text "(none)" keeps "nothing
  // posted" apart from a posted empty command.
  static std::string posted() {
    return ui_record->pending_flag & 1 ? std::string(ui_record->pending_command) : std::string("(none)");
  }
  static void clear_posted() {
    ui_record->pending_flag = 0;
    ui_record->pending_command[0] = '\0';
  }
  // Clears the earlier command first, so the result can only come from this pick. The mode is a
  // mask of active tables; the dispatch gets no source window.
  static std::string pick(std::int32_t id, std::uint32_t mode = 1) {
    clear_posted();
    cmd_dispatch_menu_id(mode, nullptr, static_cast<std::uintptr_t>(id), 0);
    return posted();
  }
  // With 0 as first argument the item's plain text is returned; with 1 a routine item gives a
  // descriptive text instead.
  static std::string text_of(const MENUCMD_ITEM* item) {
    char buf[PANEL_TEXT_BUFFER];
    menucmd_item_text(0, item, buf, sizeof buf);
    return buf;
  }
  static int pending_count() {
    std::int32_t n = 0;
    msg_pending_control(MSG_PENDING_COUNT, &n, 0);
    return n;
  }
  // A value-returning function cannot use ASSERT, so a bad key text is recorded as a failure and
  // the test goes on.
  static std::uint16_t key(const char* text) {
    plat::KeyChord chord;
    EXPECT_TRUE(plat::key_chord_parse(text, chord)) << text;
    return plat::key_word_of(chord);
  }
};

TEST_F(MenuCmdTest, StartHoldsTheCoreRowsWithTheirFlagsHooksAndKeys) {
  build_core();
  const MENUCMD_TABLE* always = menucmd_table_at(0);
  ASSERT_NE(always, nullptr);
  // Registration order: the routine items first, then "done" and ";", then the texts.
  std::vector<std::int32_t> first;
  // Items are chained by index through next, and index 0 ends the chain; the walk stops after
  // three.
  for (std::int32_t i = always->items.first; i && first.size() < 3; i = menucmd_item(i)->next)
    first.push_back(menucmd_item(i)->menu_id);
  EXPECT_EQ(first, (std::vector<std::int32_t>{1300, 1302, 1320}));
  int texts = 0;
  const MENUID_TEXT_ROW* rows = menuid_text_rows(&texts);
  EXPECT_EQ(texts, 2 + 302 + 1);  // "done", ";", the texts with 2028 twice
  // The cancel mark is masked out of the comparison because it is worked out from the item's text
  // rather than given in the row.
  for (int n = 0; n < texts; ++n) {
    const MENUCMD_ITEM* item = menucmd_lookup(0, rows[n].id);
    ASSERT_NE(item, nullptr) << rows[n].id;
    EXPECT_EQ(text_of(item), rows[n].text) << rows[n].id;
    EXPECT_EQ(item->flags & ~MC_CANCEL_FIRST, rows[n].flags) << rows[n].id;
    EXPECT_EQ(item->state_hook, menuid_hook(rows[n].hook)) << rows[n].id;
    EXPECT_EQ(item->status, rows[n].id);
  }
  EXPECT_EQ(text_of(menucmd_lookup(-1, 2028)), ";scalecoeff");
  // The mask is the mode bit of the item's table, 0 for the always-active one. Separate tables may
  // share a key: Ctrl+A belongs to 1309, 1500 and 1555 at once.
  const struct {
    std::int32_t id;
    std::uint32_t mask;
    std::uint16_t flags;
    const char* key;  // "" none
  } cases[] = {
      {1300, 0, 0x0002, "Ctrl+Q"},    {1009, 0, 0x0002, ""},           {1319, 0, 0x00A2, ""},
      {1316, 0, 0x0082, ""},          {1340, 0, 0x0022, ""},           {1312, 0, 0x0002, "Ctrl+Num+"},
      {1309, 0, 0x0002, "Ctrl+A"},    {1500, 2, 0x0006, "Ctrl+A"},     {1555, 8, 0x0006, "Ctrl+A"},
      {1554, 8, 0x0016, ""},          {1602, 4, 0x0046, "Up"},         {1650, 4, 0x0006, "Ctrl+N"},
      {2000, 0, 0x0021, "Alt+F4"},    {2135, 0, 0x0021, "Alt+Enter"},  {2016, 0, 0x0001, "Ctrl+Z"},
      {2323, 0, 0x0001, "Tab"},
  };
  for (const auto& c : cases) {
    const MENUCMD_ITEM* item = menucmd_lookup(-1, c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->mask, c.mask) << c.id;
    EXPECT_EQ(item->flags, c.flags) << c.id;
    char text[64];
    menucmd_key_text(item, text, sizeof text);
    EXPECT_STREQ(text, c.key) << c.id;
  }
  EXPECT_EQ(menucmd_lookup(-1, 1383), nullptr);  // developer items only in developer mode
  EXPECT_EQ(pending_count(), 0);                 // no default key is a plain typing key
}

TEST_F(MenuCmdTest, DeveloperModeAddsTheDeveloperItems) {
  // Must be set before the tables are registered, as the developer rows are added or left out at
  // that point.
  cmd_set_developer_mode(1);
  build_core();
  for (std::int32_t id = 1382; id <= 1389; ++id) {
    const MENUCMD_ITEM* item = menucmd_lookup(0, id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->flags, 0x0012) << id;
  }
  EXPECT_EQ(menucmd_lookup(0, 1385)->state_hook, &menuid_render_hook);
  EXPECT_EQ(menucmd_lookup(0, 1388)->state_hook, &menuid_view_hook);
}

TEST_F(MenuCmdTest, PicksPostTextsRunRoutinesOrGoToTheFrame) {
  build_core();
  EXPECT_EQ(pick(2016), "'zoom window");
  EXPECT_EQ(pick(2010), "(none)");  // its hook: disabled while the scene holds no object
  // With three objects in the scene the hook no longer disables 2010, so the same pick now posts
  // its text.
  frame_seams.scene.object_count = [] { return std::int32_t{3}; };
  EXPECT_EQ(pick(2010), ";move nocopy");
  EXPECT_EQ(pick(2072), ";mill");
  frame_seams.scene.object_count = nullptr;
  plat::WindowHandle child = headless_frame_host().add_child("Scene", false);
  // None of these ids has a routine or text to run, so each pick posts nothing and adds one entry
  // to the frame's default commands, eight in all. Even 4321, which no table holds, goes to the
  // active child.
  for (std::int32_t id : {1009, 1305, 1306, 1315, 1317, 1378, 1379, 4321}) EXPECT_EQ(pick(id), "(none)") << id;
  const auto& seen = headless_frame_host().default_commands();
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[0], std::make_pair(plat::WindowHandle{}, 1009));  // no tenth child to activate
  EXPECT_EQ(seen[1], std::make_pair(child, 1305));
  EXPECT_EQ(seen[7], std::make_pair(child, 4321));
  EXPECT_EQ(ui_record->last_menu_id, 4321);
  // The cancel marks: a ';' or a command that is not transparent.
  EXPECT_FALSE(menucmd_lookup(0, 2016)->flags & MC_CANCEL_FIRST);
  EXPECT_TRUE(menucmd_lookup(0, 2010)->flags & MC_CANCEL_FIRST);
  EXPECT_TRUE(menucmd_lookup(0, 1381)->flags & MC_NOT_OFFERED);
}

TEST_F(MenuCmdTest, AnIdInTwoTablesTakesTheFirstTableAndItsMode) {
  menucmd_add_text_item(1, 9000, MC_TEXT, nullptr, "first");
  menucmd_add_text_item(2, 9000, MC_TEXT, nullptr, "second");
  MENUCMD_ITEM* empty = menucmd_add_text_item(0, 9001, MC_TEXT, nullptr, "");
  // Building the accelerators is enough to make the new items findable; no separate index call is
  // needed here.
  menucmd_build_accel();
  // Table -1 searches all tables in order, so table 1 answers before table 2; a given table is
  // searched alone.
  EXPECT_EQ(text_of(menucmd_lookup(-1, 9000)), "first");
  EXPECT_EQ(text_of(menucmd_lookup(2, 9000)), "second");
  EXPECT_EQ(menucmd_lookup(4, 9000), nullptr);
  EXPECT_EQ(pick(9000, 1), "first");
  // The search does not go on to table 2 although mode 2 is active: the id is bound to the first
  // table that holds it.
  EXPECT_EQ(pick(9000, 2), "(none)");  // the first table holding it is not active
  EXPECT_EQ(pick(9001), "(none)");     // an empty text posts nothing
  EXPECT_EQ(empty->flags & MC_CANCEL_FIRST, 0);
}

TEST_F(MenuCmdTest, StateHooksAndDisabledItemsBlockPicksAndKeys) {
  build_core();
  // Ctrl+U is undo's key; its hook says disabled while the history is empty.
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+U")), true}), 1);
  EXPECT_EQ(posted(), "(none)");
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+U")), false}), 0);  // a release
  // No item has this key, so it is left to others with 0.
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+Alt+U")), true}), 0);
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+D")), true}), 1);
  EXPECT_EQ(posted(), "(none)");  // 2032 ";delete": no object in the scene
  EXPECT_EQ(pick(2343), "(none)");  // the prepared-parts hook always disables
  EXPECT_EQ(pick(2033), ";SaveUpdate ;New");
  // The flag blocks the item by itself, without a state hook having a say.
  menucmd_lookup(0, 2033)->flags |= MC_DISABLED;
  EXPECT_EQ(pick(2033), "(none)");
  // The always-active table is tried first: its Ctrl+N (2033) hides the
  // text editor's in every mode; a key only a mode table has answers in its mode.
  menucmd_lookup(0, 2033)->flags &= static_cast<std::uint16_t>(~MC_DISABLED);
  headless_frame_host().add_child("TextEditorMDI", false);
  menucmd_current_mode = 4;
  clear_posted();
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+N")), true}), 1);
  EXPECT_EQ(posted(), ";SaveUpdate ;New");
  // Only the text editor's table has Ctrl+Y. Its item 1649 has no routine of its own, so the key
  // ends in the frame's default commands.
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+Y")), true}), 1);
  ASSERT_FALSE(headless_frame_host().default_commands().empty());
  EXPECT_EQ(headless_frame_host().default_commands().back().second, 1649);
  menucmd_current_mode = 1;
  // In mode 1 the text editor's table is not active, so the same key is no longer taken.
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+Y")), true}), 0);
  menucmd_current_mode = 0;
}

TEST_F(MenuCmdTest, ACancelFirstRoutineWaitsForThePromptAndDropsWithItsWindow) {
  // For an MC_ROUTINE item the action is the address of the routine, handed over as const void*.
  menucmd_add_text_item(0, 9100, MC_ROUTINE | MC_CANCEL_FIRST, nullptr, reinterpret_cast<const void*>(&count_routine));
  menucmd_build_accel();
  g_at_prompt = 0;
  // While a command is running the pick posts only ";", which cancels it, and keeps the routine
  // back for cmd_dispatch_deferred to run once the loop is at its prompt.
  EXPECT_EQ(pick(9100), ";");
  EXPECT_EQ(g_routine_calls, 0);
  g_at_prompt = 1;
  EXPECT_EQ(cmd_dispatch_deferred(), 1);
  EXPECT_EQ(g_routine_calls, 1);
  EXPECT_EQ(g_routine_id, 9100u);
  EXPECT_EQ(cmd_dispatch_deferred(), 0);  // taken once

  // Picked from a window that closes before the loop is back: dropped.
  plat::WindowHandle child = headless_frame_host().add_child("TextEditorMDI", false);
  g_at_prompt = 0;
  // The pick remembers the child it came from, so the deferred call can check that this window
  // still exists.
  cmd_dispatch_menu_id(0, child, 9100, 0);
  ASSERT_TRUE(headless_frame_host().request_close(child));
  // A new window may take the old one's address; its serial differs.
  headless_frame_host().add_child("TextEditorMDI", false);
  g_at_prompt = 1;
  // The routine is dropped rather than run for a closed window: the answer is 0 and the call count
  // stays at 1.
  EXPECT_EQ(cmd_dispatch_deferred(), 0);
  EXPECT_EQ(g_routine_calls, 1);
  // While a command waits for a modeless window a cancel-first pick is ignored.
  frame_seams.menuid.modeless_held = [] { return 1; };
  EXPECT_EQ(pick(9100), "(none)");
  EXPECT_EQ(g_routine_calls, 1);
}

TEST_F(MenuCmdTest, AKeyOfTheAlwaysActiveTableLeavesTheModeTablesKeys) {
  build_core();
  const std::uint16_t ctrl_a = key("Ctrl+A");
  // Frees Ctrl+A for item 1340 within table 0. Item 1309 loses it and is marked as changed by the
  // user, while the mode tables keep theirs.
  EXPECT_EQ(menucmd_clear_key(ctrl_a, 1340, 0), 1);
  EXPECT_EQ(menucmd_lookup(0, 1309)->key, 0);
  EXPECT_TRUE(menucmd_lookup(0, 1309)->flags2 & MC2_USER_KEY);
  EXPECT_EQ(menucmd_lookup(2, 1500)->key, ctrl_a);
  EXPECT_EQ(menucmd_lookup(8, 1555)->key, ctrl_a);
  // The item that has it already stops the walk: nothing before it loses the key.
  menucmd_lookup(0, 1340)->key = key("Ctrl+Shift+Q");
  menucmd_lookup(0, 1300)->key = key("Ctrl+Shift+Q");
  // The keys were written straight into the items, so the index is built again before it is used.
  menucmd_build_index();
  EXPECT_EQ(menucmd_clear_key(key("Ctrl+Shift+Q"), 1300, 0), 1);
  EXPECT_EQ(menucmd_lookup(0, 1300)->key, key("Ctrl+Shift+Q"));
  // A default key registered afterwards does not replace a key the user set.
  menucmd_register_default_key(1309, key("Ctrl+B"));
  // The user mark set by the clearing above protects 1309: having no key counts as the user's
  // choice, so Ctrl+B is not given to it.
  menucmd_apply_registrations();
  EXPECT_EQ(menucmd_lookup(0, 1309)->key, 0);
}

TEST_F(MenuCmdTest, APlainTypingKeyBecomesCtrlAltWithOneNotice) {
  menucmd_add_text_item(0, 9200, MC_TEXT, nullptr, "'zoom");
  menucmd_add_text_item(0, 9201, MC_TEXT, nullptr, "'zoom");
  menucmd_add_text_item(0, 9202, MC_TEXT, nullptr, "'zoom");
  // The notice is queued at registration, before the item is looked at; the changed key shows on
  // the item only after menucmd_apply_registrations.
  menucmd_register_default_key(9200, key("Q"));
  EXPECT_EQ(pending_count(), 1);
  // Neither a function key nor a key with Ctrl types a character, so the two keep their form and
  // the count stays at 1.
  menucmd_register_default_key(9201, key("F1"));
  menucmd_register_default_key(9202, key("Ctrl+Q"));
  EXPECT_EQ(pending_count(), 1);
  menucmd_build_index();
  menucmd_apply_registrations();
  EXPECT_EQ(menucmd_lookup(0, 9200)->key, key("Ctrl+Alt+Q"));
  EXPECT_EQ(menucmd_lookup(0, 9201)->key, key("F1"));
  EXPECT_EQ(menucmd_lookup(0, 9202)->key, key("Ctrl+Q"));
  // An item's own plain key stays on the item; its accelerator takes Ctrl+Alt.
  menucmd_lookup(0, 9201)->key = key("W");
  // The accelerators are made anew from the items' keys, so the plain W is noticed here and adds
  // the second message.
  menucmd_rebuild_accel();
  EXPECT_EQ(pending_count(), 2);
  EXPECT_EQ(menucmd_lookup(0, 9201)->key, key("W"));
  // The plain W stays free for typing; only the Ctrl+Alt form reaches the item.
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("W")), true}), 0);
  EXPECT_EQ(menucmd_translate_accel(nullptr, {plat::key_chord_of(key("Ctrl+Alt+W")), true}), 1);
  // With single-character keys allowed nothing changes.
  hk_single_char = 1;
  menucmd_register_default_key(9202, key("5"));
  EXPECT_EQ(pending_count(), 2);
}

TEST_F(MenuCmdTest, TextCommandsOfCommandTexts) {
  // The number 32767 means no command. Leading blanks, ';' and a quote are skipped, and the word
  // ends at a blank, comma or semicolon: "move,," gives 12. One-character commands need no
  // separator, so ";#x" gives 38. A character that cannot belong to a word, as in "mo-ve", spoils
  // the whole text instead of cutting it short.
  const struct {
    const char* text;
    std::int32_t number;
    int semicolon;
  } cases[] = {
      {";move nocopy", 12, 1}, {"'zoom window", 24, 0}, {" ;'zoom", 24, 1},     {"*", 37, 0},
      {";#x", 38, 1},          {"//move", 32767, 0},    {";;", 32767, 1},       {"", 32767, 0},
      {"123", 32767, 0},       {"mo-ve", 32767, 0},     {"move,,", 12, 0},      {"move;", 12, 0},
      {"nosuchword", 32767, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, a value no case expects, so the test shows that the flag is written even when
    // no command is found, as for ";;".
    int semicolon = -1;
    EXPECT_EQ(menucmd_text_command(c.text, &semicolon), c.number) << c.text;
    EXPECT_EQ(semicolon, c.semicolon) << c.text;
  }
}

TEST_F(MenuCmdTest, TextsStatusTextsAndKeyTexts) {
  // The three items cover the sources of a status text: a routine without a text of its own, a
  // user item, and an item given its own text.
  MENUCMD_ITEM* routine = menucmd_add_item(0, 9300, key("Ctrl+Alt+Shift+PageDown"), MC_ROUTINE, 0, 0, nullptr,
                                           nullptr, nullptr);
  MENUCMD_ITEM* user = menucmd_add_item(0, 9301, 0, MC_TEXT | MC_INDIRECT, MC2_USER, 0, nullptr, "line", nullptr);
  MENUCMD_ITEM* named = menucmd_add_item(0, 9302, 0, MC_TEXT, 0, 0, nullptr, "x", "своя подсказка");
  menucmd_build_accel();
  char buf[PANEL_TEXT_BUFFER];
  EXPECT_EQ(text_of(user), "line");
  // The text of an indirect item is kept apart from action, which stays null, yet
  // menucmd_item_text still finds it.
  EXPECT_EQ(user->action, nullptr);
  menucmd_item_text(1, routine, buf, sizeof buf);
  EXPECT_STREQ(buf, txt_load(6005));
  menucmd_item_status_text(1, routine, buf, sizeof buf);
  // Without a text of its own the routine item is described by text 6004 followed by its id; with
  // 0 as first argument the result is empty.
  EXPECT_EQ(std::string(buf), std::string(txt_load(6004)) + "9300");
  menucmd_item_status_text(0, routine, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  menucmd_item_status_text(1, user, buf, sizeof buf);
  EXPECT_STREQ(buf, txt_load(6003));
  menucmd_status_text_by_id(-1, 1, 9302, buf, sizeof buf);
  EXPECT_STREQ(buf, "своя подсказка");
  EXPECT_TRUE(named->flags2 & MC2_STATUS_REF);
  // The key text is cut to the buffer, never past it.
  char small[8];
  std::memset(small, 'x', sizeof small);
  // Five bytes hold four characters and the terminator, so "Ctrl" fits exactly, 4 is returned and
  // small[5] keeps its filler.
  EXPECT_EQ(menucmd_key_text(routine, small, 5), 4);
  EXPECT_STREQ(small, "Ctrl");
  EXPECT_EQ(small[5], 'x');
  // The length leaves out the terminator: 5 for "Ctrl+", 4 for "Alt+", 6 for "Shift+" and 8 for
  // "PageDown" make 23.
  EXPECT_EQ(menucmd_key_text(routine, buf, sizeof buf), 23);
  EXPECT_STREQ(buf, "Ctrl+Alt+Shift+PageDown");
}

// Only its address matters here: it is what links command 12 with the items to disable.
int move_handler() { return 3; }

TEST_F(MenuCmdTest, ItemsOfARoutineAreDisabledByIt) {
  menucmd_add_text_item(0, 9500, MC_TEXT, nullptr, ";move nocopy");
  menucmd_add_text_item(0, 9501, MC_TEXT, nullptr, "mov copy");  // an abbreviation of the same command
  menucmd_add_text_item(0, 9502, MC_TEXT, nullptr, "'zoom");
  menucmd_add_text_item(0, 9503, MC_ROUTINE, nullptr, nullptr);
  // The handler must be set before the disabling, which goes from an item's text to its command
  // and from there to the handler.
  cmd_set_handler(12, &move_handler);
  // Works on the items directly and so needs no index; the lookups below do. Items 9500 and 9501
  // both resolve to command 12, 9502 to another command, and 9503 has no routine to match.
  menucmd_disable_by_routine(reinterpret_cast<const void*>(&move_handler));
  for (std::int32_t id : {9500, 9501}) EXPECT_TRUE(menucmd_lookup(-1, id) == nullptr);  // no index yet
  menucmd_build_index();
  EXPECT_TRUE(menucmd_lookup(0, 9500)->flags & MC_DISABLED);
  EXPECT_TRUE(menucmd_lookup(0, 9501)->flags & MC_DISABLED);
  EXPECT_FALSE(menucmd_lookup(0, 9502)->flags & MC_DISABLED);
  EXPECT_FALSE(menucmd_lookup(0, 9503)->flags & MC_DISABLED);
  cmd_set_handler(12, nullptr);
}

TEST_F(MenuCmdTest, ImagesMoveWithTheirRange) {
  MENUCMD_ITEM* a = menucmd_add_text_item(0, 9400, MC_TEXT, nullptr, "a");
  MENUCMD_ITEM* b = menucmd_add_text_item(0, 9401, MC_TEXT, nullptr, "b");
  MENUCMD_ITEM* c = menucmd_add_text_item(0, 9402, MC_TEXT, nullptr, "c");
  a->image1 = 10, a->image2 = 14;
  b->image1 = 12, b->image2 = 3;
  c->image1 = 20, c->image2 = -1;
  // An image keeps its offset from the start of the range: 12 is at offset 2 and becomes 32.
  // Images outside 10..14, here 3 and 20, are left alone.
  menucmd_remap_images(10, 5, 30, 3);  // 10..14 to 30..32
  EXPECT_EQ(a->image1, 30);
  EXPECT_EQ(a->image2, -1);  // offset 4 is past the new range
  EXPECT_EQ(b->image1, 32);
  EXPECT_EQ(b->image2, 3);
  EXPECT_EQ(c->image1, 20);
  // The mark is set on an item as soon as one of its two images changed, so a and b have it and c
  // does not.
  EXPECT_TRUE(a->flags2 & MC2_USER_IMAGES);
  EXPECT_TRUE(b->flags2 & MC2_USER_IMAGES);
  EXPECT_FALSE(c->flags2 & MC2_USER_IMAGES);
  // An empty new range leaves no place for any offset, so images 30..32 become -1.
  menucmd_remap_images(30, 3, 0, 0);
  EXPECT_EQ(a->image1, -1);
}

TEST_F(MenuCmdTest, PanelViewCyclesAndToggles) {
  std::int32_t index = 0;
  auto* panel = static_cast<PANEL*>(panel_item_add(panel_list(PANEL_LIST_PANELS), 0, &index));
  ASSERT_NE(panel, nullptr);
  // Item 1360 works on bits 0x0020 and 0x0100 together: both set are cleared, anything less
  // becomes 0x0120. Item 1361 steps from 0x0120 to 0x0020 to 0x0000 and then back to 0x0020. The
  // other ids change one bit and leave the rest: 1357 turns 0x0003 into 0x0013.
  const struct {
    std::int32_t id;
    std::uint16_t before, after;
  } cases[] = {
      {1360, 0x0000, 0x0120}, {1360, 0x0120, 0x0000}, {1360, 0x0020, 0x0120}, {1360, 0x0100, 0x0120},
      {1361, 0x0120, 0x0020}, {1361, 0x0020, 0x0000}, {1361, 0x0000, 0x0020}, {1361, 0x0100, 0x0120},
      {1357, 0x0003, 0x0013}, {1358, 0x0080, 0x0000}, {1359, 0x0000, 0x0040}, {1362, 0x0000, 0x0200},
      {1351, 0x0400, 0x0000},
  };
  for (const auto& c : cases) {
    panel->placement = c.before;
    // Set again for every case because the routine resets the context panel to 0 when it is done,
    // as checked below.
    menuid_set_context_panel(index);
    menuid_panel_view_routine(static_cast<std::uint32_t>(c.id));
    EXPECT_EQ(panel->placement, c.after) << c.id << " from " << c.before;
    EXPECT_EQ(menuid_context_panel_value(), 0);
  }
  // No panel: nothing happens.
  panel->placement = 0;
  // The last case has already used up the context panel, so this call has no panel to work on and
  // the placement stays 0.
  menuid_panel_view_routine(1357);
  EXPECT_EQ(panel->placement, 0);
}

TEST_F(MenuCmdTest, ViewRoutinesSendTheirIdsByMode) {
  build_core();
  // Items 1307, 1308 and 1314 belong to dynamic modes 1, 2 and 3. Picking the one whose mode is
  // running posts "done" to end it; otherwise its own command is posted. Item 1370 looks at the
  // snap setting instead and switches it over.
  const struct {
    std::int32_t id;
    int mode;
    int snap;
    const char* posted;
  } cases[] = {
      {1307, 0, 0, "'dpan"},  {1307, 1, 0, "done"}, {1308, 1, 0, "'dzoom"}, {1308, 2, 0, "done"},
      {1314, 2, 0, "'dview"}, {1314, 3, 0, "done"}, {1370, 0, 0, "'Osnap AutoSnap"},
      {1370, 0, 1, "'Osnap None"},
  };
  for (const auto& c : cases) {
    g_dynamic_mode = c.mode;
    g_snap_auto = c.snap;
    EXPECT_EQ(pick(c.id), c.posted) << c.id << " in mode " << c.mode;
    std::uint16_t state = 0;
    ASSERT_EQ(menuid_view_hook(0, c.id, &state, 0, 0), 1);
    if (c.id != 1370) {
      // The running mode's item gets the extra bit 0x0100, so 1308 reports 0x4100 in mode 2 and
      // 0x4000 in the others. Item 1370 is left out because no dynamic mode belongs to it.
      EXPECT_EQ(state, c.mode == (c.id == 1307 ? 1 : c.id == 1308 ? 2 : 3) ? 0x4100 : 0x4000);
    }
  }
  // The starting value is not assumed, only that one pick inverts it; the second pick puts it
  // back.
  const int visbox = menuid_visbox_on_value();
  pick(1316);
  EXPECT_EQ(menuid_visbox_on_value(), !visbox);
  pick(1316);
  char caption[PANEL_TEXT_BUFFER] = "";
  g_dynamic_mode = 2;
  std::uint16_t state = 0;
  // For request 4 the fourth argument carries the address of a caption buffer. The hook fills it
  // and answers 1 for the item of the running mode, and answers 0 for 1307, whose mode is not
  // running.
  EXPECT_EQ(menuid_view_hook(4, 1308, &state, reinterpret_cast<std::intptr_t>(caption), 0), 1);
  EXPECT_STREQ(caption, txt_load(4286));
  EXPECT_EQ(menuid_view_hook(4, 1307, &state, reinterpret_cast<std::intptr_t>(caption), 0), 0);
}

TEST_F(MenuCmdTest, RoutinesOfWorkNotBuiltShowTheirStatusText) {
  build_core();
  // Static, because a lambda used as a function pointer cannot capture a local; it is cleared
  // since it outlives the test body.
  static std::vector<std::string> lines;
  lines.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { lines.emplace_back(text); };
  pick(1310);
  // Taken out before the ASSERT, which may leave the test early and would keep the seam installed.
  msg_seams.msg_window_add_line = nullptr;
  ASSERT_EQ(lines.size(), 1u);
  char status[PANEL_TEXT_BUFFER];
  // The line must contain both the item's own status text and text 5367, in whatever order they
  // are joined.
  menucmd_status_text_by_id(-1, 1, 1310, status, sizeof status);
  EXPECT_NE(lines[0].find(status), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(txt_load(5367)), std::string::npos) << lines[0];
}

}  // namespace

namespace {

// Every menu of the language library: the top menus, the context menus and
// the item panels' menus.
constexpr const char* kMenus[] = {
    "Dummy",         "SceneMenu",        "SceneFileMenu",  "SceneEditMenu",   "SceneViewMenu",    "SceneObjMenu",
    "SceneOptionsMenu", "SceneToolsMenu", "StdWindowMenu", "StdHelpMenu",     "StdViewMenu",      "MenuEditorMenu",
    "TextEditorMenu", "PrePrintMenu",    "ToolBarMenu",    "CmdPanelMenu",    "PanelMenu",        "AddMenuPanelMenu",
    "SceneFile6",    "SceneEdit6",       "SceneView6",     "SceneColouring",  "SceneSimpleObjects", "MenuEditorPanel",
    "TextEditorPanel", "HelpTools",      "RerPreviewPanel",
};

// What a menu itself says about an item, copied out so that it can be compared with the tables
// after the menu is destroyed.
struct MenuItemSeen {
  std::string menu;
  std::int32_t id;
  std::string key;  // after the tab
};

// Goes down into submenus but keeps the top menu's name, so a failure names the menu that was
// loaded. Popups themselves, separators and entries without a positive id are not picks and are
// skipped.
void collect(const MENU_TREE* menu, const std::string& name, std::vector<MenuItemSeen>& out) {
  for (const MENU_NODE& node : menu->items) {
    if (node.popup) collect(node.popup.get(), name, out);
    if (node.popup || (node.state & MF_SEPARATOR) || node.id <= 0) continue;
    // The key is whatever follows the last tab: "Copy\tCtrl+C" gives "Ctrl+C", and a text without
    // a tab gives an empty key.
    const std::size_t tab = node.text.rfind('\t');
    out.push_back({name, node.id, tab == std::string::npos ? "" : node.text.substr(tab + 1)});
  }
}

TEST_F(MenuCmdTest, EveryMenuOfTheLanguageLibraryIsReachable) {
  build_core();
  // Objects, a camera and a block are reported so that hooks asking for them do not disable their
  // items and more picks post their text.
  frame_seams.scene.object_count = [] { return std::int32_t{5}; };
  frame_seams.scene.camera_defined = [] { return 1; };
  frame_seams.scene.block_count = [] { return std::int32_t{1}; };
  plat::WindowHandle child = headless_frame_host().add_child("Scene", false);
  std::vector<MenuItemSeen> items;
  for (const char* name : kMenus) {
    HMENU menu = menu_load(res_language_module(), name);
    ASSERT_NE(menu, nullptr) << name;
    collect(menu, name, items);
    menu_destroy(menu);
  }
  // Guards against a check that passes because hardly any items were collected.
  EXPECT_GT(items.size(), 400u);
  for (const MenuItemSeen& seen : items) {
    const std::string where = seen.menu + " " + std::to_string(seen.id);
    const MENUCMD_ITEM* item = menucmd_lookup(-1, seen.id);
    if (!item) {
      // An id that no table holds must be one the frame handles itself, and the menu may show no
      // key for it, since no item would answer that key.
      EXPECT_TRUE(menuid_is_frame_id(seen.id)) << where;
      EXPECT_EQ(seen.key, "") << where;
      continue;
    }
    char key_text[64];
    menucmd_key_text(item, key_text, sizeof key_text);
    EXPECT_EQ(seen.key, key_text) << where;
    // A mode table's item can be picked only while its mode is active; an item of table 0, with
    // mask 0, works in any, so mode 1 will do.
    const std::uint32_t mode = item->mask ? item->mask : 1;
    // Counted before the pick, so that the check below can tell one new default command from those
    // of earlier items.
    const std::size_t defaults = headless_frame_host().default_commands().size();
    if (item->flags & MC_TEXT) {
      std::uint16_t state = 0;
      // The state is looked at only when the hook answers nonzero. The test asks the hook itself
      // and then expects the pick to agree: nothing posted when disabled, the item's text
      // otherwise.
      const bool disabled = item->state_hook && item->state_hook(0, seen.id, &state, 0, 0) && (state & MENU_STATE_DISABLED);
      EXPECT_EQ(pick(seen.id, mode), disabled ? "(none)" : text_of(item)) << where;
    } else if (!item->action || (item->flags & MC_INDIRECT)) {
      // No routine of its own: the frame's default processing, or the active child.
      EXPECT_EQ(pick(seen.id, mode), "(none)") << where;
      ASSERT_EQ(headless_frame_host().default_commands().size(), defaults + 1) << where;
      EXPECT_EQ(headless_frame_host().default_commands().back(), std::make_pair(child, int(seen.id))) << where;
    } else {
      // These routines are not run here; only the item's kind is checked.
      EXPECT_TRUE(item->flags & MC_ROUTINE) << where;  // its routine is the row's
    }
  }
}

}  // namespace
