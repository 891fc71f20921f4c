// The program's service words through the command loop: language, wakeup,
// umenu, comment, mrm, and the lookback file's header check.
#include "commands/program/program_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/program/recent_commands.h"
#include "commands/program/umenu_dialogs.h"
#include "commands/service.h"
#include "core/app/app_state.h"
#include "core/app/appsvc.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/language.h"
#include "macro/cmd_state.h"
#include "macro/tests/macro_run_env.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using macro_test::Feed;
using macro_test::said;

// Pages asked for through the options dialog hook. The hook's lambda captures nothing, so it
// records them in this file-level list, which SetUp empties.
std::vector<int> g_options_pages;

// Keeps what the commands change away from the user's own settings: the registry becomes a file in
// a temporary folder, and the options dialog is replaced by a recorder that opens nothing. The
// user menu's file name is program-wide state, so it is saved and put back.
class ProgramCommandsTest : public macro_test::MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    commands_set_handlers();
    plat::registry().set_file(dir_.str() + "registry.reg");
    g_options_pages.clear();
    app_seams.options_dialog_run = [](int page) {
      g_options_pages.push_back(page);
      return 0;
    };
    // A copy of the text, because the umenu command overwrites the buffer itself.
    kept_umenu_ = app_state.umenu_file_name;
  }
  void TearDown() override {
    app_seams.options_dialog_run = nullptr;
    std::snprintf(app_state.umenu_file_name, sizeof app_state.umenu_file_name, "%s", kept_umenu_.c_str());
    plat::registry().set_file("");
    MacroRunTest::TearDown();
  }
  // The lines serve both as the command and as the answers to its questions; the Feed has to
  // outlive the loop that reads them.
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  // The loaded text is itself the format and has to take one int. A negative field uses the whole
  // text, any other just that field of it.
  static std::string formatted(int id, int field, int n) {
    char text[256];
    std::snprintf(text, sizeof text, field < 0 ? txt_load(id) : txt_res_field(id, field), n);
    return text;
  }

  ordel_test::TempFolder dir_{"program_cmds"};
  std::string kept_umenu_;
};

// Runs with a program folder that holds the library of the first table entry alone, so one
// language can be chosen and the next one cannot.
class LanguageCommandTest : public ProgramCommandsTest {
 protected:
  void SetUp() override {
    ProgramCommandsTest::SetUp();
    kept_ = lang_state;
    // The path is built before set_program_folder moves the folder, while it still leads to the
    // real library.
    const std::string library = plat::program_folder() + "OrdelRu.so";
    plat::set_program_folder(dir_.str());
    lang_table_build();
    // With no language current, a stored 0 is plainly the command's doing.
    lang_state.lang_current = -1;
    // Only the first language's library is beside the program.
    fs::copy_file(library, std::string(app_program_path()) + lang_state.lang_table[0].stem + ".so");
  }
  void TearDown() override {
    plat::set_program_folder("");
    lang_state = kept_;
    ProgramCommandsTest::TearDown();
  }
  LANG_STATE kept_;
};

// The confirmation expected after a choice: the language's name set into text 13701, and that set
// into message 13001.
std::string language_chosen_text(const char* name) {
  char text[256];
  std::snprintf(text, sizeof text, txt_load(13701), name);
  return said(13001, text);
}

TEST_F(LanguageCommandTest, ANumberInTheTableIsStoredOthersAreRefused) {
  // The table needs a second language, or the range text would be 1 to 1 and the other test would
  // have no language 2 to ask for.
  ASSERT_GE(lang_state.lang_count, 2);
  char range[128];
  std::snprintf(range, sizeof range, txt_load(13700), 1, lang_state.lang_count);
  // 0 and a number past the table are refused and asked again.
  type({"language 0", std::to_string(lang_state.lang_count + 1), "1"});
  const std::string name = txt_load(lang_state.lang_table[0].name_text_id);
  EXPECT_EQ(shown(),
            (std::vector<std::string>{said(13001, range), said(13001, range), language_chosen_text(name.c_str())}));
  // Languages are typed from 1 and stored from 0, so the answer 1 becomes index 0 here and in the
  // registry.
  EXPECT_EQ(lang_state.lang_current, 0);
  EXPECT_EQ(reg_read_int("CurrentLanguageNumber", -1), 0);
  char stored[260] = "";
  std::uint32_t type_code = 0;
  reg_read_text("CurrentLanguageName", &type_code, stored, "");
  EXPECT_EQ(std::string(stored), name);
}

TEST_F(LanguageCommandTest, ALanguageWithoutItsLibraryIsRefusedAndAnEmptyAnswerOpensTheOptionsPage) {
  type({"language 2"});
  char reason[1024];
  // The last argument is the table index: language 2 is index 1, whose library was not copied.
  txt_language_missing_text(reason, sizeof reason, 1);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13001, reason)}));
  EXPECT_EQ(lang_state.lang_current, -1);
  // The default -1 comes back, so the refused choice left no number in the registry.
  EXPECT_EQ(reg_read_int("CurrentLanguageNumber", -1), -1);
  type({"language ,"});
  EXPECT_EQ(g_options_pages, (std::vector<int>{10}));
}

TEST_F(ProgramCommandsTest, WakeupSetsTheIntervalAndTheSwitch) {
  // The rows run in order on one state. Seconds become whole milliseconds without their sign:
  // -2.0004 gives 2000. An interval that comes to 0 switches the timer off, as 0.0001 does with
  // its 0.1 ms. The start row clears the switch set by the row before it, and the switch row turns
  // the 1 left by stop into 0.
  const struct {
    const char* line;
    std::int32_t interval;
    int off;
  } cases[] = {
      {"wakeup 0.5", 500, 0},   {"wakeup -2.0004", 2000, 0}, {"wakeup 0", 0, 1},
      {"wakeup start", 0, 0},   {"wakeup stop", 0, 1},       {"wakeup switch", 0, 0},
      {"wakeup 0.0001", 0, 1},
  };
  for (const auto& c : cases) {
    type({c.line});
    EXPECT_EQ(cmd_state.wakeup_interval, c.interval) << c.line;
    EXPECT_EQ(cmd_state.wakeup_off, c.off) << c.line;
  }
  EXPECT_TRUE(shown().empty());
  // Switched off, the timer does not start whatever the interval.
  type({"wakeup 3", "wakeup stop"});
  // The interval is 3 seconds at this point, so the 0 is owed to the switch alone.
  EXPECT_EQ(autowakeup_set(-1), 0);
}

TEST_F(ProgramCommandsTest, UmenuKeepsOnlyAShortFileName) {
  // The part after the last slash or backslash is kept, cut to 12 characters: verylongmenuname.ini
  // becomes verylongmenu. The rows share one stored name, so the last two show up.ini left over
  // from the third.
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"umenu \"mine.ini\"", "mine.ini"},
      {"umenu \"/etc/deep/verylongmenuname.ini\"", "verylongmenu"},
      {"umenu \"..\\\\..\\\\up.ini\"", "up.ini"},
      {"umenu \"../../x/\"", "up.ini"},  // nothing after the last separator: kept
      {"umenu name", "up.ini"},
  };
  for (const auto& c : cases) {
    type({c.line});
    EXPECT_STREQ(app_state.umenu_file_name, c.name) << c.line;
  }
}

TEST_F(ProgramCommandsTest, UmenuItemsAreSplitAtTheirFirstHashAndWrittenBack) {
  std::string text, command;
  EXPECT_TRUE(umenu_item_split("Box#;box 1#2", &text, &command));
  EXPECT_EQ(text, "Box");
  // The second hash stays in the command, because only the first one separates.
  EXPECT_EQ(command, ";box 1#2");
  EXPECT_FALSE(umenu_item_split("no hash", &text, &command));
  // Set before the first store, so that the menu file is written under the temporary folder.
  setenv("XDG_CONFIG_HOME", dir_.str().c_str(), 1);
  umenu_set_file_name("t.ini");
  ASSERT_TRUE(umenu_items_store({"A#;a", "B#;b"}));
  EXPECT_EQ(umenu_items_load(), (std::vector<std::string>{"A#;a", "B#;b"}));
  ASSERT_TRUE(umenu_items_store({"C#;c"}));
  // Storing replaces the whole list: neither A nor B is left beside C.
  EXPECT_EQ(umenu_items_load(), (std::vector<std::string>{"C#;c"}));
}

TEST_F(ProgramCommandsTest, CommentReplacesTheSceneTitle) {
  SCENE_INFO* kept = scene_file_state.scene_info_current;
  SCENE_INFO* info = scene_info_new();
  ASSERT_TRUE(info);
  scene_file_state.scene_info_current = info;
  type({"comment \"Кухня угловая\""});
  EXPECT_STREQ(info->title, "Кухня угловая");
  EXPECT_EQ(app_state.scene_changed, 1);
  // The scene's own record goes back before the test's one is freed, so the current pointer is not
  // left on released memory.
  scene_file_state.scene_info_current = kept;
  vfree_if_set(info);
}

TEST_F(ProgramCommandsTest, MrmRunsAMacroOfTheListButNotFromInsideAMacro) {
  // The list is emptied first, which makes inner.mac its entry 1 and entry 3 out of range.
  recent_files_clear(0, 1);
  const std::string inner = write("inner.mac", "x=7;\n");
  recent_files_update(inner.c_str(), 0, 1);
  run("mrm 1;\n");
  const std::vector<std::string> inside = shown();
  ASSERT_FALSE(inside.empty());
  EXPECT_EQ(inside.front(), said(13145));
  type({"mrm 3"});
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13001, formatted(13710, 2, 3))}));
  char line[300] = "";
  // Lines left by the earlier runs are drained, so the next one read must come from
  // recent_macro_run.
  while (startup_next_line(line)) {
  }
  // The macro's line waits in the start-up buffer for the command loop.
  ASSERT_EQ(recent_macro_run(1), 3);
  ASSERT_TRUE(startup_next_line(line));
  EXPECT_EQ(std::string(line), ";macro \"" + inner + "\" done");
  // Number 0, once confirmed, empties the list, and entry 1 can no longer be fetched.
  type({"mrm 0", "yes"});
  char first[260];
  EXPECT_EQ(recent_get(first, 1, 0, 1), 0);
}

// The lookback file's header: blocks of 36, 192, 288 and 60 bytes (a count at
// offset 56 of the last), that many records of 112 bytes, 256 bytes, then the
// kind byte.
TEST_F(ProgramCommandsTest, TheLookbackHeaderCheckReadsTheCountedRecords) {
  // The count is what the header claims and records is what is really written, so the two can be
  // made to disagree. A negative last leaves the kind byte out. For file_of(2, 2, 3) the parts add
  // up to 516 + 60 + 224 + 256 = 1056 bytes, and the kind byte follows at offset 1056.
  auto file_of = [&](std::int32_t count, std::size_t records, int last) {
    std::string bytes(36 + 192 + 288, 'a');
    std::string block(60, '\0');
    std::memcpy(block.data() + 56, &count, sizeof count);
    bytes += block + std::string(112 * records + 256, 'b');
    if (last >= 0) bytes.push_back(static_cast<char>(last));
    const std::string path = write("look.bin", bytes);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const int r = lookback_file_check(f);
    std::fclose(f);
    return r;
  };
  EXPECT_EQ(file_of(2, 2, 3), 1);
  EXPECT_EQ(file_of(0, 0, 3), 1);
  EXPECT_EQ(file_of(-5, 0, 3), 1);  // a count below 1 reads no records
  // The same lengths as the first case with kind 4 in place of 3, so the kind byte alone decides.
  EXPECT_EQ(file_of(2, 2, 4), 0);
  // Three records would put the kind byte at offset 1168, but the file ends after 1057 bytes.
  EXPECT_EQ(file_of(3, 2, 3), 0);   // short: a record missing
  EXPECT_EQ(file_of(1, 1, -1), 0);  // no kind byte
}

}  // namespace
