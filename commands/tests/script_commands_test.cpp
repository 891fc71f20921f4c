// The script commands: the answers fed one line each, the script host of the
// program folder, and a stand-in workbench started from a copied program folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/script_commands.h"
#include "core/binding/libbind.h"
#include "macro/tests/macro_test_env.h"
#include "platform/files/paths.h"

namespace {

using macro_test::Feed;
using macro_test::MacroTest;
using macro_test::said;

// The commands run from the command loop under the word of command 37.
std::int32_t g_kind = 0;
int g_result = -1;

class ScriptCommandsTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    g_result = -1;
    std::ofstream(vbs_, std::ios::binary) << "Function Twice(x)\r\n Twice = x * 2\r\nEnd Function\r\n";
    std::ofstream(js_, std::ios::binary) << "function twice(x) { return x * 2; }\r\n";
  }
  // The prompts asked, by their text ids.
  static std::vector<std::string> prompts(std::initializer_list<int> ids) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(txt_load(id));
    return out;
  }
  static std::vector<std::string> asked() {
    std::vector<std::string> out;
    for (const std::string& p : macro_test::g_prompts) out.push_back(p.substr(0, p.find(':')));
    // The command loop's own prompts before and after the command.
    if (!out.empty()) out.erase(out.begin());
    if (!out.empty()) out.pop_back();
    return out;
  }
  // The command's result after its answers (each a line).
  static int run(int (*command)(), std::vector<std::string> answers) {
    cmd_set_handler(37, command);
    g_result = -1;
    Feed feed{};
    macro_test::g_feed = {"macro"};
    macro_test::g_feed.insert(macro_test::g_feed.end(), answers.begin(), answers.end());
    mac_cmd_loop();
    return g_result;
  }

  ordel_test::TempFolder dir_{"script_commands"};
  std::string vbs_ = dir_.str() + "t.vbs", js_ = dir_.str() + "t.js";
};

TEST_F(ScriptCommandsTest, RunKindAsksStepByStepAndReleasesTheHost) {
  const std::string missing = dir_.str() + "none.vbs";
  const struct {
    std::int32_t kind;
    std::vector<std::string> answers;
    int result;
    std::vector<int> asked;  // prompt ids in order
    std::string message;
  } cases[] = {
      {17952, {vbs_, "Twice", "21"}, 3, {16802, 16804, 16805}, ""},
      {17952, {vbs_, "Twice", ""}, 3, {16802, 16804, 16805}, ""},
      // An empty function name ends before the host is bound.
      {17952, {vbs_, ""}, 0, {16802, 16804}, ""},
      {17952, {missing}, 0, {16802}, said(12529, missing)},
      {17954, {js_, "twice", "1"}, 3, {16806, 16804, 16805}, ""},
      {17955, {vbs_, "Twice", "1"}, 0, {16807, 16804, 16805}, said(13803, vbs_)},
      // A script database asks for the module; an empty one ends the command.
      {17951, {vbs_, ""}, 0, {16801, 16803}, ""},
      {17951, {vbs_, "m", "f", ""}, 0, {16801, 16803, 16804, 16805}, said(13803, vbs_)},
      {17953, {}, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + (c.answers.empty() ? "" : c.answers.back()));
    std::vector<std::string> answers = c.answers;
    for (std::string& a : answers)
      if (!a.empty()) a = "\"" + a + "\"";
    shown();
    g_kind = c.kind;
    EXPECT_EQ(run([] { return g_result = script_run_kind(g_kind); }, answers), c.result);
    std::vector<std::string> want;
    for (int id : c.asked) want.push_back(txt_load(id));
    EXPECT_EQ(asked(), want);
    const auto lines = shown();
    if (c.message.empty())
      EXPECT_TRUE(lines.empty()) << lines.front();
    else
      EXPECT_EQ(lines, std::vector<std::string>{c.message});
    EXPECT_EQ(script_library_loads(), 0);
  }
}

TEST_F(ScriptCommandsTest, ChooseTakesOneOfTheFourKinds) {
  const auto choose = [] { return g_result = script_run_choose(); };
  EXPECT_EQ(run(choose, {"vbs", "\"" + vbs_ + "\"", "\"Twice\"", "\"2\""}), 3);
  EXPECT_EQ(asked(), prompts({16800, 16802, 16804, 16805}));
  EXPECT_EQ(run(choose, {"wait"}), 0);
  EXPECT_EQ(asked(), prompts({16800}));
  EXPECT_EQ(script_library_loads(), 0);
}

TEST_F(ScriptCommandsTest, TesmarStartsFromTheProgramFolderWithoutWaiting) {
  ordel_test::TempFolder copy{"program_copy"};
  const std::string folder = plat::program_folder();
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".so")
      std::filesystem::copy_file(entry.path(), copy.path() / entry.path().filename());
  // The stand-in says it started, then waits for the test to let it end.
  const std::string started = copy.str() + "started", go = copy.str() + "go";
  const std::string program = copy.str() + kTesmarProgram;
  std::ofstream(program) << "#!/bin/sh\necho \"$#\" > '" << started << ".tmp'\nmv '" << started << ".tmp' '"
                         << started << "'\nwhile [ ! -e '" << go << "' ] && [ -d '" << copy.str() << "' ]; do sleep 0.05; done\n";
  ::chmod(program.c_str(), 0755);

  plat::set_program_folder(copy.str());
  const int r = tesmar_start();
  plat::set_program_folder(folder);
  ASSERT_EQ(r, 3);
  // It returned while the stand-in still waits for the go.
  for (int i = 0; i < 2000 && !std::filesystem::exists(started); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ofstream(go) << "";
  ASSERT_TRUE(std::filesystem::exists(started));
  std::string count;
  std::ifstream(started) >> count;
  EXPECT_EQ(count, "0");  // no arguments

  ordel_test::TempFolder empty{"program_empty"};
  plat::set_program_folder(empty.str());
  EXPECT_EQ(tesmar_start(), 0);
  plat::set_program_folder(folder);
  EXPECT_EQ(shown(), std::vector<std::string>{said(4209, empty.str() + kTesmarProgram)});
}

}  // namespace
