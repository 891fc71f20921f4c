// The macro command with archive members and parameters, AutoStart before
// the command line's macro, and the statements expression, readstr, get and
// MacroMode, run from macros.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "commands/readstr.h"
#include "commands/service.h"
#include "commands/statements.h"
#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "core/msg/txt.h"
#include "frame/startup.h"
#include "core/binding/libbind.h"
#include "platform/settings/registry.h"
#include "squeza/workzip.h"
#include "macro/tests/macro_run_env.h"

namespace {

using macro_test::Feed;
using macro_test::MacroRunTest;
using macro_test::said;

// Each test writes macro files to a folder, runs them through the command loop or the loader, and
// then reads the macros' global variables and the messages shown. The application record and the
// command handlers are set up after the base fixture and the record is freed before it, because
// the macro command works with both.
class MacroCommandTest : public MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    app_records_alloc();
    commands_set_handlers();
    statement_neighbours = {};
  }
  void TearDown() override {
    statement_neighbours = {};
    // The program folder and the command line outlive a test, so they are emptied here; otherwise
    // a later command loop could start from the AutoStart test's values.
    plat::set_program_folder("");
    app_read_command_line("");
    app_records_free();
    MacroRunTest::TearDown();
  }
  // The line ends at the closing quote without a semicolon, so a caller can append parameters or
  // the oem word.
  std::string line_of(const std::string& name) { return "macro \"" + folder_.str() + name + "\""; }
};

// Both macros share the global order, and main.mac appends to what it finds. The text "auto+main"
// therefore proves the order of the runs as well as that both took place.
TEST_F(MacroCommandTest, AutoStartRunsBeforeTheCommandLinesMacro) {
  std::ofstream(folder_.str() + "AutoStart.mac") << "global order;\norder=\"auto\"\n";
  write("main.mac", "global order;\norder=order+\"+main\"\n");
  plat::set_program_folder(folder_.str());
  ASSERT_TRUE(app_read_command_line(("-m:" + folder_.str() + "main.mac").c_str()));
  // Nothing is typed, so both macros can only have been started by the loop itself.
  Feed feed{};
  mac_cmd_loop();
  EXPECT_EQ(text("order"), "auto+main");
  EXPECT_TRUE(shown().empty());
}

TEST_F(MacroCommandTest, ParametersAreWholeValuesAndTheDosMarkConverts) {
  write("sub.mac", "global a b;\ngetpar a b;\n");
  write("dos.mac", "global d;\nd=\"\x8F\xE0\xA8\"\n");  // "При" in code page 866
  // Parameters reach getpar in order, the number as 1.5 and the string without its quotes. The
  // word oem converts the file on loading: bytes 8F E0 A8 become CF F0 E8, the same letters in
  // code page 1251.
  run(line_of("sub.mac") + " 1.5 \"text\";\n" + line_of("dos.mac") + " oem;\n");
  EXPECT_EQ(number("a"), 1.5);
  EXPECT_EQ(text("b"), "text");
  EXPECT_EQ(text("d"), "\xCF\xF0\xE8");
  EXPECT_TRUE(shown().empty());
}

TEST_F(MacroCommandTest, ATypedNameIsCompletedFromTheLastMacroPath) {
  write("b.mac", "global t;\nt=1\n");
  // Despite its name the field holds a whole file path. Here a.mac is never written: it only lends
  // its folder to the typed "b", and the field names b.mac after the run.
  std::snprintf(app_record->macro_folder, sizeof app_record->macro_folder, "%sa.mac", folder_.str().c_str());
  Feed feed{"macro \"b\";"};
  mac_cmd_loop();
  EXPECT_EQ(number("t"), 1);
  EXPECT_EQ(std::string(app_record->macro_folder), folder_.str() + "b.mac");
}

TEST_F(MacroCommandTest, AMissingMacroFileIsNamedAndAskedAgain) {
  // The second entry answers the repeated question, since the missing file makes the command ask
  // again.
  Feed feed{"macro \"" + folder_.str() + "none.mac\"", "<esc>"};
  mac_cmd_loop();
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], said(12529, folder_.str() + "none.mac"));
}

// Macro archives written through the packing library.
class ArchiveTest : public MacroCommandTest {
 protected:
  void SetUp() override {
    MacroCommandTest::SetUp();
    // The binding lasts beyond one test, so the library is bound only when it is not loaded yet.
    if (!pack_library_loaded()) {
      ASSERT_EQ(zip_bind_library(), 1);
    }
  }
  std::string make_archive(const char* name, const std::vector<std::pair<std::string, std::string>>& members,
                           const char* password = "") {
    const std::string file = folder_.str() + name;
    // A test may build the same archive twice; removing the old file makes sure no earlier member
    // is left in it.
    std::remove(file.c_str());
    WorkZip* zip = lib_bindings.packb.New_WorkZip();
    zip->CreateArchive(file.c_str());
    zip->SetPassword(password);
    for (const auto& [entry, text] : members) {
      // An entry is added empty and must be selected before the write, which goes to the current
      // entry, and finished before the next one is added.
      zip->AddEmptyFileEntry(entry.c_str());
      zip->SelectByName(entry.c_str());
      zip->WriteCurrent(text.data(), static_cast<std::uint32_t>(text.size()));
      zip->FinishCurrent();
    }
    zip->CloseArchive();
    zip->Destroy(1);
    return file;
  }
};

// A bar separates the archive from the member and also stands for the slash inside it, and case is
// ignored, so SUB|M.MAC finds sub/m.mac. Rebuilding the archive between the runs turns 5 into 6,
// which a kept copy of the first text could not do.
TEST_F(ArchiveTest, AMemberRunsWithItsParametersAndIsReadAgainAtEveryLoad) {
  const std::string zip = make_archive("lib.zip", {{"sub/m.mac", "global v;\r\ngetpar v;\r\n"}});
  run("global v;\nmacro \"" + zip + "|SUB|M.MAC\" 5;\n");
  EXPECT_EQ(number("v"), 5);
  make_archive("lib.zip", {{"sub/m.mac", "global v;\nv=6\n"}});
  run("global v;\nmacro \"" + zip + "|sub|m.mac\";\n");
  EXPECT_EQ(number("v"), 6);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(mac_run.loaded.empty());
}

TEST_F(ArchiveTest, ABareArchiveOffersItsMembers) {
  const std::string zip = make_archive("two.zip", {{"a.mac", "global w;\nw=1\n"}, {"b.mac", "global w;\nw=2\n"}});
  // The answer is queued before the run because the list opens during it. Choices count from 0, so
  // 1 picks b.mac and w becomes 2.
  boxes_.ui().push_list_choices({1});
  run("global w;\nmacro \"" + zip + "\";\n");
  EXPECT_EQ(number("w"), 2);
  ASSERT_EQ(boxes_.ui().lists().size(), 1u);
  EXPECT_EQ(boxes_.ui().lists()[0].items, (std::vector<std::string>{"a.mac", "b.mac"}));
}

TEST_F(ArchiveTest, ThePasswordComesFromTheSettingOrTheRun) {
  const std::string zip = make_archive("secret.zip", {{"s.mac", "global s;\ns=42\n"}}, "parol");
  const std::string member = zip + "|s.mac";
  std::int32_t index = -1;
  // Without the password the encrypted member cannot be opened.
  EXPECT_FALSE(mac_load(member.c_str(), 0, &index));
  EXPECT_EQ(shown(), std::vector<std::string>{said(13007, member)});
  // Settings go to a file in the test's folder from here until the last line of the test, so the
  // user's own registry is left alone.
  plat::set_registry_file(folder_.str() + "registry.reg");
  ASSERT_EQ(reg_write_string("MacroArchivePassword", "parol"), 1);
  mac_run_reset();
  EXPECT_TRUE(mac_load(member.c_str(), 0, &index));
  mac_unload(index);
  // The run's password takes precedence: the load fails although the setting still holds the right
  // one.
  mac_set_archive_password("wrong");
  EXPECT_FALSE(mac_load(member.c_str(), 0, &index));
  // Reading the messages also empties them, so the one line counted here belongs to the wrong
  // password.
  EXPECT_EQ(shown().size(), 1u);
  mac_set_archive_password("parol");
  EXPECT_TRUE(mac_load(member.c_str(), 0, &index));
  mac_unload(index);
  plat::set_registry_file("");
}

TEST_F(ArchiveTest, MembersTooLargeAndPathsTooLongAreRefused) {
  std::string many;
  // The loop includes the limit itself, so the text has one line more than a list may hold. The
  // other member has no line breaks and is refused for its size.
  for (int i = 0; i <= TXTLIST_MAX_ENTRIES; ++i) many += "x\r\n";
  const std::string zip = make_archive("big.zip", {{"many.mac", many}, {"huge.mac", std::string(9000000, 'a')}});
  std::int32_t index = -1;
  EXPECT_FALSE(mac_load((zip + "|many.mac").c_str(), 0, &index));
  EXPECT_FALSE(mac_load((zip + "|huge.mac").c_str(), 0, &index));
  const std::string long_path = folder_.str() + std::string(250, 'd') + ".zip|m.mac";
  EXPECT_FALSE(mac_load(long_path.c_str(), 0, &index));
  const auto lines = shown();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], said(13281, zip + "|many.mac"));
  EXPECT_EQ(lines[1], said(13281, zip + "|huge.mac"));
  // The shown message may be cut short for so long a path, so the expected text is cut to the same
  // length.
  EXPECT_EQ(lines[2], said(13007, long_path).substr(0, lines[2].size()));
  EXPECT_TRUE(mac_run.loaded.empty());
}

}  // namespace
