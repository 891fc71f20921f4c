/*
 * Checks the command registry: tables of commands, keywords, automatic names and property
 * accessors are registered as entries in a list, the index builds turn them into sorted indexes,
 * and typed words, numbers and ids are looked up there. The fixture registers the core vocabulary
 * and builds the function, command and keyword indexes in that order; a test that needs other
 * tables frees the registry and registers again. A failed search for a command or keyword gives a
 * fallback record, while automatic names and property accessors give null.
 */
#include "frame/commands/cmdreg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_items.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "platform/types/variant.h"

namespace {

// The core's vocabulary, registered and indexed as the start-up does it.
class CmdRegTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    build();
  }
  void TearDown() override {
    cmdreg_free();
    // Developer mode outlives the registry, so a test that turned it on would otherwise change the
    // tables of the next one.
    cmd_set_developer_mode(0);
    StoreTest::TearDown();
  }
  void build() {
    // Registration comes first: the builds work on the entries present when they run.
    vocab_register_core();
    vocab_register_autonames();
    ASSERT_TRUE(cmdreg_build_function_index());
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
  }
  // Scans from position 0. A null list searches the whole vocabulary, and `moved` receives the
  // position after the scan, which stays 0 without a match.
  static std::int32_t scan(const char* text, const std::int32_t* list = nullptr, std::int16_t* moved = nullptr) {
    std::int16_t position = 0;
    const std::int32_t found = cmd_scan_word(text, &position, list);
    if (moved) *moved = position;
    return found;
  }
};

TEST_F(CmdRegTest, TypedWordsFindTheLowestCommandTheyFit) {
  // A typed word fits when it is a prefix of the name, in any case, and at least as long as the
  // abbreviation; among those that fit the lowest number wins. So "co" gives 7 and not 16, but "c"
  // gives 31, because the lower two need more letters. A comma, semicolon, space or tab ends the
  // word and is not counted in the length.
  const struct {
    const char* typed;
    std::int32_t number;
    std::int16_t length;
  } cases[] = {
      {"l", 9, 1},       {"li", 9, 2},      {"LINE", 9, 4},     {"lines", CMD_NO_MATCH, 0},
      {"c", 31, 1},      {"co", 7, 2},      {"con", 16, 3},     {"cone", 16, 4},  // "color" stops at its 'l'
      {"acs", 71, 3},    {"move,", 12, 4},  {"move;x", 12, 4},  {"move\tx", 12, 4},
      {"mov", 12, 3},    {"mo", CMD_NO_MATCH, 0}, {"", CMD_NO_MATCH, 0}, {"Nosuchfeature", 2005, 13},
      {"l,", 9, 1},      {"L x", 9, 1},     {", l", CMD_NO_MATCH, 0}, {"q", CMD_NO_MATCH, 0},  // "quit" needs "qu"
      {"qU", 1, 2},
  };
  for (const auto& c : cases) {
    std::int16_t moved = -1;
    EXPECT_EQ(scan(c.typed, nullptr, &moved), c.number) << c.typed;
    EXPECT_EQ(moved, c.length) << c.typed;
  }
  // The position is where the word starts, and moves past it.
  std::int16_t position = 5;
  // The word starts at 5 and "circle" has six letters, so the position ends at 11.
  EXPECT_EQ(cmd_scan_word("zoom circle", &position, nullptr), 31);
  EXPECT_EQ(position, 11);
}

TEST_F(CmdRegTest, OptionListsSkipDisabledAndSeparatorEntries) {
  // A negative id is a disabled option that keeps its place in the list.
  std::int32_t list[] = {17106, -17105, IDLIST_SEPARATOR, 17007, IDLIST_END};
  EXPECT_EQ(scan("y", list), CMD_NO_MATCH);  // "yes" is disabled
  EXPECT_EQ(scan("n", list), 17106);
  EXPECT_EQ(scan("U", list), 17007);
  // The sign of the id passed in does not matter: -17105 enables the entry here, and 17105
  // disables it again below.
  optlist_set_enabled(1, list, -17105);
  EXPECT_EQ(list[1], 17105);
  EXPECT_EQ(scan("yes", list), 17105);
  optlist_set_enabled(0, list, 17105);
  EXPECT_EQ(list[1], -17105);
  // Separator and end mark are not options. Flipping their sign would break the list for whoever
  // walks it, so these calls must leave them alone.
  optlist_set_enabled(0, list, IDLIST_SEPARATOR);
  optlist_set_enabled(0, list, -IDLIST_END);
  EXPECT_EQ(list[2], IDLIST_SEPARATOR);
  EXPECT_EQ(list[4], IDLIST_END);
  // Separators count as places, hence 3. The search compares signs as well: 17105 is not found
  // while the entry is disabled, but -17105 is.
  EXPECT_EQ(idlist_index(list, 17007), 3);
  EXPECT_EQ(idlist_index(list, 17105), -1);
  EXPECT_EQ(idlist_contains(list, -17105), 1);
}

// A record whose name is shorter than its abbreviation matches nothing, and
// is never read past its end.
TEST_F(CmdRegTest, ANameShorterThanItsAbbreviationNeverMatches) {
  // The name fills its heap block exactly, so a sanitizer build reports a read past the
  // terminator.
  const char* name = static_cast<const char*>(std::memcpy(new char[2]{}, "a", 2));
  const CMD_RECORD record{1, name, 4, 0, 0, nullptr, 0};
  for (const char* typed : {"a", "ab", "abcd", "a   ", ""}) EXPECT_EQ(cmd_match_word(&record, typed), -1) << typed;
  delete[] name;
  const CMD_RECORD line{9, "line", 1, 0, 0, nullptr, 0};
  // The result is the length matched: the comma ends the word after three letters. In the next
  // line the word is longer than the name and fails.
  EXPECT_EQ(cmd_match_word(&line, "lin,e"), 3);
  EXPECT_EQ(cmd_match_word(&line, "linea"), -1);
  EXPECT_EQ(cmd_separator_index(';'), 4);
  EXPECT_EQ(cmd_separator_index('.'), -1);
}

TEST_F(CmdRegTest, CountsHoldersAndFallbacks) {
  // The sum of the five core command tables: 165 + 87 + 18 + 1 + 14. The keywords below are 351 +
  // 258 + 47 + 6, and the automatic names 55 + 6.
  EXPECT_EQ(cmdreg_command_count(), 285);  // the core's, without the developer commands
  EXPECT_EQ(cmdreg_keyword_count(), 662);
  EXPECT_EQ(cmdreg_autoname_count(), 61);
  EXPECT_EQ(cmdreg_function_count(), 0);
  EXPECT_EQ(cmd_find(9)->holder, HOLDER_CMD_Z);
  EXPECT_EQ(cmd_find(1018)->holder, HOLDER_CMD_S);
  EXPECT_EQ(cmd_find(19)->holder, HOLDER_CMD_NULL);
  EXPECT_EQ(keyword_find(17900)->holder, HOLDER_CMD_NB);
  EXPECT_STREQ(cmdreg_holder_name(HOLDER_CMD_Z_IN_HOME), "Cmd_Z(InHome)");
  EXPECT_STREQ(cmdreg_holder_name(9), "Unknown");

  // An unregistered number still gives a record, with number -1 and flags 0, so callers can read
  // its fields without a null check.
  const CMD_RECORD* unknown = cmd_find(4444);
  EXPECT_EQ(unknown->number, -1);
  EXPECT_STREQ(unknown->name, "invalid_code");
  EXPECT_EQ(cmd_get_flags(4444), 0);
  EXPECT_EQ(cmd_get_flags(71), CM_TR);
  EXPECT_EQ(cmd_get_flags(1018), 0);
  EXPECT_EQ(cmd_get_flags(12), CM_ED);
  const KEYWORD_RECORD* none = keyword_find(1);
  // The keyword fallback has an id of its own, 17000, and not -1 as for commands.
  EXPECT_EQ(none->id, 17000);
  EXPECT_STREQ(none->prompt, "invalid_code");
  EXPECT_EQ(none->image1, -1);
  EXPECT_EQ(autoname_find(2)->text_id, 2170);
  EXPECT_EQ(autoname_find(99), nullptr);
  EXPECT_EQ(autoname_find_name("showedges")->member_id, 105);

  std::int32_t count = 0;
  // The array is a copy that the caller frees; the records it points to stay with the registry.
  const CMD_RECORD** copy = cmdreg_copy_command_index(&count);
  ASSERT_EQ(count, 285);
  EXPECT_EQ(copy[0]->number, 1);  // "quit"
  VFree(copy);
  // An empty index gives null and a count of 0, so there is nothing to free.
  EXPECT_EQ(cmdreg_copy_function_index(&count), nullptr);
  EXPECT_EQ(count, 0);
}

// Every key from below the first keyword or command to above the last finds
// the first record of that key in the sorted index, or the fallback.
TEST_F(CmdRegTest, FindsGiveTheIndexsFirstRecordOfEachKey) {
  std::int32_t count = 0;
  const KEYWORD_RECORD** index = cmdreg_copy_keyword_index(&count);
  ASSERT_GT(count, 0);
  for (std::int32_t id = index[0]->id - 3; id <= index[count - 1]->id + 3; ++id) {
    const KEYWORD_RECORD* expected = nullptr;
    // A plain search from the front serves as the reference. It stops at the first hit, and the
    // comparison below is by address, so with duplicate ids a later record would fail the test.
    for (std::int32_t i = 0; i < count && !expected; ++i)
      if (index[i]->id == id) expected = index[i];
    const KEYWORD_RECORD* found = keyword_find(id);
    if (expected)
      ASSERT_EQ(found, expected) << id;
    else
      ASSERT_STREQ(found->prompt, "invalid_code") << id;
  }
  VFree(index);

  const CMD_RECORD** commands = cmdreg_copy_command_index(&count);
  ASSERT_GT(count, 0);
  // The lowest command is 1, so this starts at -2 and covers zero and negative numbers too.
  for (std::int32_t number = commands[0]->number - 3; number <= commands[count - 1]->number + 3; ++number) {
    const CMD_RECORD* expected = nullptr;
    for (std::int32_t i = 0; i < count && !expected; ++i)
      if (commands[i]->number == number) expected = commands[i];
    const CMD_RECORD* found = cmd_find(number);
    if (expected)
      ASSERT_EQ(found, expected) << number;
    else
      ASSERT_EQ(found->number, -1) << number;
  }
  VFree(commands);
}

TEST_F(CmdRegTest, TheWordsOfEachCommandTableKeepTheirGroup) {
  const struct {
    const char* word;
    std::uint8_t holder;
  } cases[] = {
      {"vport", HOLDER_CMD_Z},   {"toolbars", HOLDER_CMD_Z},    {"RendMode", HOLDER_CMD_Z},
      {"extrusion", HOLDER_CMD_S}, {"polygon", HOLDER_CMD_S},   {"journal", HOLDER_CMD_NB},
      {"dimgroup", HOLDER_CMD_EVA}, {"prsetup", HOLDER_CMD_NULL}, {"exp3d", HOLDER_CMD_NULL},
  };
  for (const auto& c : cases) {
    const std::int32_t number = scan(c.word);
    // Without this check a missed word would go on to compare the holder of the fallback record.
    ASSERT_NE(number, CMD_NO_MATCH) << c.word;
    EXPECT_EQ(cmd_find(number)->holder, c.holder) << c.word;
  }
}

// What the start-up registers, in order, and where the value lists and the
// undo kinds come between the tables.
std::vector<std::string> g_startup_events;
// The length of the registration list at the moment of the call, which shows between which tables
// a seam was called.
std::string registrations_so_far() { return std::to_string(panel_list(PANEL_LIST_REGISTRATIONS)->count); }

TEST_F(CmdRegTest, TheStartUpRegistersItsTablesInOrder) {
  // The fixture has already registered and built once; the list must start empty for the counts
  // below to hold.
  cmdreg_free();
  g_startup_events.clear();
  frame_seams.command_loop.builtins_register = [](std::uint8_t holder) {
    g_startup_events.push_back("functions " + std::to_string(holder));
  };
  frame_seams.drafting.style_lists_build = [] {
    g_startup_events.push_back("value lists at " + registrations_so_far());
  };
  frame_seams.undo.kinds_register = [] { g_startup_events.push_back("undo kinds at " + registrations_so_far()); };
  // No index is built afterwards, so the entries stay in the list in the order they were
  // registered.
  vocab_register_startup();
  // The seams are cleared before the checks, so that an ASSERT that ends the test early does not
  // leave them set.
  frame_seams.command_loop.builtins_register = nullptr;
  frame_seams.drafting.style_lists_build = nullptr;
  frame_seams.undo.kinds_register = nullptr;

  struct Seen {
    std::int32_t kind, count, holder;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  const BLIST_HEAD* registrations = panel_list(PANEL_LIST_REGISTRATIONS);
  // The entries are linked by record number, and 0 ends the chain.
  for (std::int32_t i = registrations->first; i;) {
    const REG_ENTRY* e = panel_rec<REG_ENTRY>(i);
    ASSERT_NE(e, nullptr);
    // A text range is described by its first and last id, so its count is left out of the
    // comparison and entered as 0.
    const bool range = e->kind == REG_TEXT_RANGE;
    if (range) {
      EXPECT_EQ(std::make_pair(e->first, e->last), std::make_pair(15500, 17000));
    }
    seen.push_back({e->kind, range ? 0 : e->count, e->holder});
    i = e->next;
  }
  const std::vector<Seen> expected = {
      {REG_COMMANDS, 165, 1}, {REG_COMMANDS, 87, 4},  {REG_COMMANDS, 18, 5}, {REG_COMMANDS, 1, 3},
      {REG_COMMANDS, 14, 7},  {REG_KEYWORDS, 351, 1}, {REG_KEYWORDS, 258, 4}, {REG_KEYWORDS, 47, 5},
      {REG_KEYWORDS, 6, 3},   {REG_AUTONAMES, 55, 0}, {REG_AUTONAMES, 6, 0}, {REG_PROP_ACCESSORS, 19, 0},
      {REG_TEXT_RANGE, 0, 0},
  };
  EXPECT_EQ(seen, expected);
  // The value lists are built after the 5 command and 4 keyword tables, hence 9. The undo kinds
  // come after the 13 entries expected above.
  EXPECT_EQ(g_startup_events, (std::vector<std::string>{"functions 2", "functions 1", "functions 4", "functions 3",
                                                         "functions 5", "value lists at 9", "undo kinds at 13"}));
}

TEST_F(CmdRegTest, PropertyAccessorsAnswerMemberNotFoundUntilTheirObjectsExist) {
  EXPECT_EQ(cmdreg_accessor_count(), 19);
  const struct {
    std::int32_t property;
    std::int16_t type;
  } cases[] = {{1, 6}, {29, 3}, {50, 2}, {25, 0}, {23, 1}, {34, 3}};
  for (const auto& c : cases) {
    const PROP_ACCESSOR* a = prop_accessor_find(c.property);
    ASSERT_NE(a, nullptr) << c.property;
    EXPECT_EQ(a->value_type, c.type) << c.property;
    plat::Variant value;
    // Both directions are called with a null object and must answer with the error code without
    // needing one.
    EXPECT_EQ(a->get(nullptr, &value), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(a->put(nullptr, &value), DISP_E_MEMBERNOTFOUND);
  }
  for (std::int32_t none : {2, 26, 100}) EXPECT_EQ(prop_accessor_find(none), nullptr) << none;
}

TEST_F(CmdRegTest, DeveloperCommandsOnlyInDeveloperMode) {
  EXPECT_EQ(scan("NewRubbers"), CMD_NO_MATCH);
  // The mode decides what gets registered, so switching it has no effect on an index already
  // built: free, switch, then build again. Ten commands are added, 285 to 295.
  cmdreg_free();
  cmd_set_developer_mode(1);
  build();
  EXPECT_EQ(cmdreg_command_count(), 295);
  EXPECT_EQ(scan("NewRubbers"), 236);
  EXPECT_EQ(cmd_find(236)->holder, HOLDER_CMD_Z_IN_HOME);
}

TEST_F(CmdRegTest, PromptsComeFromTheLanguageLibraryWithTheirHotLetter) {
  const KEYWORD_RECORD* cancel = keyword_find(17001);
  EXPECT_EQ(std::string(cancel->prompt), "Отмена");
  // Hot positions count letters from 1.
  EXPECT_EQ(cancel->hot_pos, 1);
  const KEYWORD_RECORD* acs = keyword_find(17521);
  EXPECT_EQ(std::string(acs->prompt), "Система объекта");
  EXPECT_EQ(acs->hot_pos, 2);
  EXPECT_EQ(acs->default_min_abbrev, 2);

  // Two replacements and a restore: the stage's prompt is back, the two
  // copies freed (the sanitizer build sees a leak otherwise).
  const char* stage_prompt = acs->prompt;
  // The mark is taken out of the prompt, and the letter after it, the third, becomes the hot one.
  keyword_set_text(17521, "Ко&пия", 5, 3, 4);
  EXPECT_EQ(std::string(acs->prompt), "Копия");
  EXPECT_EQ(acs->hot_pos, 3);
  EXPECT_EQ(acs->min_abbrev, 5);
  keyword_set_text(17521, "&Другая", 0, 1, 2);
  EXPECT_EQ(acs->hot_pos, 1);
  // An abbreviation of 0 means no change, so the 5 from the first replacement stays.
  EXPECT_EQ(acs->min_abbrev, 5);
  // The second replacement must not save the first as the default, or the original prompt would be
  // lost.
  EXPECT_EQ(acs->default_prompt, stage_prompt);
  keyword_restore(17521);
  EXPECT_EQ(acs->prompt, stage_prompt);
  // A null default prompt marks a keyword whose text is not replaced.
  EXPECT_EQ(acs->default_prompt, nullptr);
  EXPECT_EQ(acs->hot_pos, 2);
  EXPECT_EQ(acs->min_abbrev, 2);
  EXPECT_EQ(acs->image1, -1);

  // A text left replaced at the end is freed with the registry.
  keyword_set_text_id(17002, 17003, 0, -1, -1);
  EXPECT_EQ(std::string(keyword_text(17002)), "Все");
  keyword_set_text(17004, nullptr, 0, 7, 8);  // images only
  EXPECT_EQ(keyword_find(17004)->image1, 7);
  // No text was replaced, so none is saved, yet the restore below still has the images to undo.
  EXPECT_EQ(keyword_find(17004)->default_prompt, nullptr);
  const std::int32_t ids[] = {17004, IDLIST_SEPARATOR, IDLIST_END};
  keyword_restore_list(ids);
  EXPECT_EQ(keyword_find(17004)->image1, -1);
}

TEST_F(CmdRegTest, CheckedStatesAndHandlers) {
  // The ids are variable arguments, so the closing IDLIST_END is required. A negative id, as in
  // option lists, stands for the same keyword.
  keyword_set_checked_list(1, 17031, -17032, IDLIST_END);
  EXPECT_EQ(keyword_find(17031)->state, 1);
  EXPECT_EQ(keyword_find(17032)->state, 1);
  const std::int32_t ids[] = {17031, IDLIST_END};
  keyword_set_checked_ids(0, ids);
  EXPECT_EQ(keyword_find(17031)->state, 0);

  EXPECT_EQ(cmd_find(2005)->handler(), 0);  // "nosuchfeature" shows its box
  // The changed record is returned, and a null handler is stored as it is.
  EXPECT_EQ(cmd_set_handler(2002, nullptr)->number, 2002);
  EXPECT_EQ(cmd_find(2002)->handler, nullptr);
  EXPECT_EQ(cmd_set_handler(4444, nullptr)->number, -1);  // changes nothing
}

TEST_F(CmdRegTest, KeywordImagesAndTheConsumedRegistrations) {
  cmdreg_free();
  // The consumed list may already hold entries from the fixture's build, so the check at the end
  // counts from here.
  const std::int32_t consumed = panel_list(PANEL_LIST_CONSUMED)->count;
  vocab_register_core();
  cmdreg_register_entry(REG_KEYWORD_IMAGES, 0, 0, 17001, 5, 6);
  // An entry for an unknown keyword is passed over and does not fail the build.
  cmdreg_register_entry(REG_KEYWORD_IMAGES, 0, 0, 4444, 1, 2);  // no such keyword
  cmdreg_register_text_range(15500, 17000);
  ASSERT_TRUE(cmdreg_build_command_index());
  ASSERT_TRUE(cmdreg_build_keyword_index());
  EXPECT_EQ(keyword_find(17001)->image1, 5);
  // The registered images become the defaults as well as the current images.
  EXPECT_EQ(keyword_find(17001)->default_image2, 6);
  // Everything but the text range went to the consumed list.
  EXPECT_EQ(panel_list(PANEL_LIST_REGISTRATIONS)->count, 1);
  // Five command tables, four keyword tables and the two image entries.
  EXPECT_EQ(panel_list(PANEL_LIST_CONSUMED)->count, consumed + 11);
}

TEST_F(CmdRegTest, AFailedPreparationFailsTheKeywordStage) {
  cmdreg_free();
  vocab_register_core();
  ASSERT_TRUE(cmdreg_build_command_index());
  // A preparation that returns 0 stops the keyword stage before it has an index, so the count
  // stays 0 and lookups give the fallback with id 17000.
  frame_seams.rendering.settings_prepare = [] { return 0; };
  EXPECT_EQ(cmdreg_build_keyword_index(), 0);
  frame_seams.rendering.settings_prepare = nullptr;
  EXPECT_EQ(cmdreg_keyword_count(), 0);
  EXPECT_EQ(keyword_find(17001)->id, 17000);
}

TEST_F(CmdRegTest, ClosedRegistrationRegistersNothing) {
  // With registration closed both calls must return 0 and add no entry.
  ui_registration_open = 0;
  static CMD_RECORD table[] = {{5000, "extra", 1, 0, 0, nullptr, 0}};
  EXPECT_EQ(cmdreg_register_table(REG_COMMANDS, table, 1), 0);
  EXPECT_EQ(cmdreg_register_keyword_images(17001, 0, 0, 0, 0), 0);
  // The fixture's own entries were consumed by its build, so the list was empty before the two
  // refused calls.
  EXPECT_EQ(panel_list(PANEL_LIST_REGISTRATIONS)->count, 0);
}

}  // namespace
