// The statement execute through the settings layer's wait box: arguments with
// blanks stay whole, with wait the statement returns once the program ended,
// and a document opens with the desktop's program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "commands/service.h"
#include "commands/statements.h"
#include "macro/tests/macro_run_env.h"
#include "settings/layer.h"

namespace {

using macro_test::MacroRunTest;
using macro_test::said;

// Runs macro text with execute statements against small shell scripts and checks what really
// reached the started program. Such a script writes its arguments to a file in the test folder,
// and the test reads that file once the statement is back. The command handlers and the settings
// layer are set up after the macro environment they work in.
class ExecuteTest : public MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    commands_set_handlers();
    settings_layer_init();
  }
  void TearDown() override {
    // A global table, emptied so that nothing set in it reaches later tests.
    statement_neighbours = {};
    MacroRunTest::TearDown();
  }
  std::string read(const std::string& name) {
    // A file that does not exist reads as an empty string, so a statement that returned too early
    // fails the comparison.
    std::ifstream in(folder_.str() + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A shell script that writes its arguments, one a line, into a file beside it.
  std::string script(const std::string& name, const std::string& out, const char* delay) {
    const std::string path = write(name, std::string("#!/bin/sh\nsleep ") + delay +
                                             "\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/" + out +
                                             "\"\n");
    chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(ExecuteTest, WithWaitTheStatementReturnsOnceTheProgramEnded) {
  const std::string program = script("args.sh", "args.txt", "0.3");
  // The script sleeps 0.3 seconds before it writes. Both runs replace args.txt, so the second
  // run's arguments remain; there, program and arguments are separate strings.
  run("execute wait \"" + program + " \\\"with blanks\\\" x\";\n"
      "execute both wait \"" + program + "\" \"\\\"two words\\\" y\";\n");
  EXPECT_EQ(read("args.txt"), "two words\ny\n");
  EXPECT_TRUE(shown().empty());
}

TEST_F(ExecuteTest, OneCommandLineKeepsAQuotedArgumentWhole) {
  const std::string program = script("first.sh", "first.txt", "0");
  run("execute wait \"" + program + " \\\"with blanks\\\" x\";\n");
  EXPECT_EQ(read("first.txt"), "with blanks\nx\n");
}

TEST_F(ExecuteTest, AProgramThatCannotStartIsNamed) {
  const std::string missing = folder_.str() + "none";
  run("execute wait \"" + missing + "\";\n");
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], said(4209, missing));
}

TEST_F(ExecuteTest, ADocumentOpensWithTheDesktopsProgram) {
  script("xdg-open", "opened.txt", "0");
  const std::string document = write("notes.txt", "text");
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", (folder_.path().string() + ":" + saved).c_str(), 1);
  run("execute wait \"" + document + " more\";\n");
  // Restored before the check, so a failed comparison cannot leave the changed PATH behind.
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(read("opened.txt"), document + "\nmore\n");
}

}  // namespace
