// Program control: jumps into the middle of a line, gosub and return, if and
// else blocks, the error handlers, global declarations, getpar, and the
// statements outside a macro.
#include <gtest/gtest.h>

#include "macro/tests/macro_run_env.h"

namespace {

using macro_test::Feed;
using macro_test::MacroRunTest;
using macro_test::said;

using ControlTest = MacroRunTest;

// Runs short macro texts and judges them by what they leave behind: values in global variables,
// the messages shown and the state of the interpreter. A macro has to declare a name global before
// assigning it, or the test cannot read the result afterwards. Called macros are written to the
// test's folder first and started by path. Most results are sums or strings in which each
// statement adds its own mark, so the final value tells which statements ran and in what order.
TEST_F(ControlTest, GotoAndGosubGoOnWithinTheLine) {
  run("global out;\n"
      "out=\"\"\n"
      "goto skip\n"
      "out=out+\"bad\"\n"
      "x=1 skip: out=out+\"a\"\n"
      "gosub sub out=out+\"c\"\n"
      "goto done\n"
      "sub: out=out+\"b\"\n"
      "return\n"
      "done: out=out+\"d\"\n");
  // The jump to skip lands behind x=1 and adds "a", the subroutine adds "b", and return resumes
  // right after gosub on the same line to add "c" before done adds "d".
  EXPECT_EQ(text("out"), "abcd");
  EXPECT_TRUE(shown().empty());
}

TEST_F(ControlTest, IfAndElseRunOrSkipTheirBlocks) {
  run("global r;\n"
      "r=\"\"\n"
      "if 0 {\n"
      "  r=r+\"x\" if 1 { r=r+\"y\" }\n"
      "}\n"
      "else {\n"
      "  r=r+\"e\"\n"
      "}\n"
      "if 2>1 { r=r+\"t\" } else { r=r+\"x\" }\n"
      "if 0 { r=r+\"x\" }\n"
      "r=r+\"-\"\n"
      "else { r=r+\"x\" }\n"
      "i=0\n"
      "loop: i=i+1\n"
      "if i<5 {\n"
      "  goto loop\n"
      "}\n"
      "r=r+str(i)\n");
  // The false first block is skipped whole, including its nested braces, so its else adds "e", and
  // the true condition adds "t". The last else adds nothing, since a statement stands between it
  // and its if. The goto leaves its block on each pass until i is 5.
  EXPECT_EQ(text("r"), "et-5");
  EXPECT_TRUE(shown().empty());
}

TEST_F(ControlTest, OnErrorFiresOnceAndAFailureWithoutItEndsTheMacro) {
  const std::string path = folder_.str() + "main.mac";
  run("global n;\n"
      "n=0\n"
      "OnError first\n"
      "OnError h\n"
      "nosuch one\n"
      "n=n+100\n"
      "first: n=n+50\n"
      "h: n=n+1\n"
      "nosuch two\n"
      "n=n+1000\n");
  // Only h runs: the second OnError replaced the first, so neither the 100 nor the 50 is added.
  // The handler is used up by then, so the second failure ends the macro before the 1000.
  EXPECT_EQ(number("n"), 1);
  std::vector<std::string> expected{said(13002, "nosuch one"), said(13002, "nosuch two")};
  for (const std::string& s : position(9, "nosuch two", path)) expected.push_back(s);
  EXPECT_EQ(shown(), expected);
  EXPECT_FALSE(mac_is_running());
  EXPECT_EQ(mac_run.handlers_pos, 0);
}

TEST_F(ControlTest, OffErrorRemovesTheHandler) {
  run("global n;\n"
      "n=0\n"
      "OffError\n"
      "OnError h\n"
      "OffError\n"
      "nosuch\n"
      "h: n=1\n");
  // With no handler left, the failure ends the macro before it can fall through to h. The first
  // OffError has nothing to remove.
  EXPECT_EQ(number("n"), 0);
  EXPECT_FALSE(mac_is_running());
}

TEST_F(ControlTest, AHandlerOfTheCallerCatchesAFailureOfTheCalled) {
  write("sub.mac", "nosuch\n");
  run("global n;\n"
      "n=0\n"
      "OnError h\n"
      "macro \"" + folder_.str() + "sub.mac\";\n"
      "n=100\n"
      "h: n=n+1\n");
  // Control goes from the failure in sub.mac straight to h. Had the caller simply gone on after
  // the macro statement, n would be 101.
  EXPECT_EQ(number("n"), 1);
  EXPECT_EQ(mac_run_depth(), 0);
}

TEST_F(ControlTest, GetparTakesTheParametersAndFailsWhenNoneIsLeft) {
  const std::string sub = write("sub.mac",
                                "global a b;\n"
                                "t=\"a temporary of some length\"+\"and more\"\n"
                                "getpar a b;\n");
  run("global a b;\n"
      "macro \"" + sub + "\" 2+3 \"a long parameter text\"+\"!\";\n"
      "macro \"" + sub + "\" 7;\n");
  // The second call passes only 7: getpar fills a, then fails on b, which keeps the text from the
  // first call.
  EXPECT_EQ(number("a"), 7);
  EXPECT_EQ(text("b"), "a long parameter text!");
  const auto lines = shown();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], said(13284));
  EXPECT_EQ(lines[1], position(3, "getpar a b;", sub)[0]);
}

TEST_F(ControlTest, GlobalNamesHoldInTheirLevelOnly) {
  write("sub.mac", "a=50\nglobal b;\nb=60\n");
  run("global a b;\n"
      "a=1\n"
      "b=2\n"
      "macro \"" + folder_.str() + "sub.mac\";\n"
      "global;\n"
      "a=99\n");
  // sub.mac does not declare a, so its a=50 stays in its own level, while the declared b takes 60.
  // After the bare global, a=99 no longer reaches the global a.
  EXPECT_EQ(number("a"), 1);
  EXPECT_EQ(number("b"), 60);
  EXPECT_FALSE(mac_is_running());
}

TEST_F(ControlTest, ExitEndsOnlyTheCurrentMacro) {
  write("sub.mac", "global n;\nn=n+1\nexit\nn=n+10\n");
  run("global n;\n"
      "n=0\n"
      "macro \"" + folder_.str() + "sub.mac\";\n"
      "n=n+100\n");
  EXPECT_EQ(number("n"), 101);
}

TEST_F(ControlTest, ABadLabelIsNamedAndEndsTheMacro) {
  const std::string path = folder_.str() + "main.mac";
  run("goto nowhere\n");
  std::vector<std::string> expected{said(13287, "nowhere")};
  for (const std::string& s : position(1, "goto nowhere", path)) expected.push_back(s);
  EXPECT_EQ(shown(), expected);
}

TEST_F(ControlTest, StatementsNeedARunningMacro) {
  for (const char* word : {"goto", "gosub", "return", "if", "else", "OnError", "OffError", "getpar", "global", "exit"}) {
    Feed feed{std::string(word) + " x"};
    mac_cmd_loop();
    const auto lines = shown();
    ASSERT_FALSE(lines.empty()) << word;
    const CMD_RECORD* c = nullptr;
    // These are the command numbers of the words above; a word added there needs its number here.
    // The name is taken from the command table because the message uses that spelling, which may
    // differ in case.
    for (std::int32_t n : {100, 103, 104, 101, 102, 253, 255, 161, 163, 106})
      if (text_cmp_nocase(cmd_find(n)->name, word) == 0) c = cmd_find(n);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(lines[0], said(13283, c->name)) << word;
  }
}

}  // namespace
