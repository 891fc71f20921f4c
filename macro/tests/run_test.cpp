// Loaded macros and the run stack: precompiled labels and blocks, loading
// once, frames of a self-calling macro, the bounds of the run stack and the
// return points, the end of a macro while a statement waits, the user break.
#include <gtest/gtest.h>

#include <cstring>

#include "macro/tests/macro_run_env.h"

namespace {

using macro_test::Feed;
using macro_test::MacroRunTest;
using macro_test::said;

class RunTest : public MacroRunTest {
 protected:
  // Loading only reads the text; the table of labels and blocks is there once mac_open has
  // succeeded. It is copied out before mac_stop_all ends the run, and without a current macro an
  // empty table is returned.
  std::vector<MAC_LABEL> labels_of(const std::string& text) {
    std::int32_t index = -1;
    const std::string path = write("labels.mac", text);
    EXPECT_TRUE(mac_load(path.c_str(), 0, &index));
    EXPECT_TRUE(mac_open(index, 0));
    std::vector<MAC_LABEL> out = mac_current() ? mac_current()->labels : std::vector<MAC_LABEL>{};
    mac_stop_all();
    return out;
  }
};

TEST_F(RunTest, LabelsAreFoundWhereTheyMayStand) {
  // A label may begin a line or follow a semicolon, comma, tab or space. Not labels are ab.cd (a
  // dot), 1abc (a digit first) and spaced (a blank before the colon). A line that starts with //
  // is skipped, but after a statement // hides nothing, so later is found.
  const auto table = labels_of(
      "start: x=1\n"
      "a=1 ;semi:b=2,comma:\ttab:\n"
      "ab.cd: 1abc: spaced :\n"
      "   // hidden: comment\n"
      "x=1 // later: y\n");
  std::vector<std::string> names;
  for (const MAC_LABEL& e : table) {
    ASSERT_EQ(e.kind, MAC_ENTRY_LABEL);
    names.push_back(e.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"start", "semi", "comma", "tab", "later"}));
  EXPECT_EQ(table[0].line, 1);
  // Columns count from 0 and point just past the colon: "start:" fills 0 to 5, so execution goes
  // on at 6.
  EXPECT_EQ(table[0].column, 6);
  EXPECT_EQ(table[1].line, 2);
  EXPECT_EQ(table[1].column, 10);
  EXPECT_EQ(table[4].line, 5);
}

TEST_F(RunTest, BlocksNestAndBracesInStringsDoNotCount) {
  // For a block the column is that of the brace itself, 5 in the first line. The string holds an
  // opening brace, an escaped quote and a closing brace; counting them, or ending the string at
  // the escaped quote, would upset the nesting. The parent is the index of the enclosing entry, -1
  // at the outermost level.
  const auto table = labels_of(
      "if 1 {\n"
      "  s=\"{\\\"}\" if 1 { t=1 }\n"
      "}\n");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].kind, MAC_ENTRY_BLOCK);
  EXPECT_EQ(table[0].line, 1);
  EXPECT_EQ(table[0].column, 5);
  EXPECT_EQ(table[0].close_line, 3);
  EXPECT_EQ(table[0].close_column, 0);
  EXPECT_EQ(table[0].parent, -1);
  EXPECT_EQ(table[1].line, 2);
  EXPECT_EQ(table[1].close_line, 2);
  EXPECT_EQ(table[1].parent, 0);
}

TEST_F(RunTest, PrecompilationErrorsNameTheLineAndUnloadTheMacro) {
  struct Case {
    std::string text;
    int line;
    int id;
    std::string argument;
  };
  // A name of 13 characters is too long, and names differing only in case are duplicates, reported
  // at the second. An unclosed block is reported at the last line, not where it opened. The long
  // comment has 3+253 characters before x=777, so the message quotes exactly the first 256.
  const std::vector<Case> cases = {
      {"x=1\nthirteenchars: x=1\n", 2, 13267, "thirteenchars"},
      {"Loop: x=1\nloop: x=2\n", 2, 13268, "loop"},
      {"s=\"open\n", 1, 13048, ""},
      {"x=1 }\n", 1, 13269, ""},
      {"if 1 {\nx=1\n", 2, 13270, ""},
      // Over 256 characters, a comment too: its tail never runs as a line.
      {"x=1\n// " + std::string(253, 'a') + "x=777\n", 2, 13305, "// " + std::string(253, 'a')},
  };
  for (const Case& c : cases) {
    const std::string path = write("bad.mac", c.text);
    std::int32_t index = -1;
    ASSERT_TRUE(mac_load(path.c_str(), 0, &index));
    // Discards whatever is shown so far, so that the comparison below sees the messages of
    // mac_open alone.
    shown();
    EXPECT_FALSE(mac_open(index, 0)) << c.text;
    // A message holds at most MSG_TEXT_MAX characters.
    EXPECT_EQ(shown(), (std::vector<std::string>{said(13010, std::to_string(c.line)),
                                                 said(c.id, c.argument).substr(0, MSG_TEXT_MAX), said(5870, path)}));
    EXPECT_TRUE(mac_run.loaded.empty());
    EXPECT_FALSE(mac_is_running());
  }
}

// Both long lines are exactly 256 characters: 3+253 and 2+253+1. The 5 is the last one, so losing
// a single character would make x 0.
TEST_F(RunTest, ALineOfTheMostCharactersRunsWhole) {
  run("global x;\n// " + std::string(253, 'a') + "\nx=" + std::string(253, '0') + "5\n");
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(number("x"), 5);
}

// The lines kept for running are compared with the text list, whose numbers start at 1 while the
// vector starts at 0. The sample has an empty line, indentation, a line of 256 characters and a
// last line without a newline.
TEST_F(RunTest, TheLinesARunReadsAreTheTextsLines) {
  std::int32_t index = -1;
  const std::string path = write("kept.mac", "x=1\n\n  // a: comment\n\tloop: y=\"{}\" ;z=2\n" +
                                                 std::string(256, 'b') + "\n{\n}\nlast");
  ASSERT_TRUE(mac_load(path.c_str(), 0, &index));
  ASSERT_TRUE(mac_open(index, 0));
  const MAC_LOADED& m = mac_run.loaded[static_cast<std::size_t>(index)];
  ASSERT_EQ(static_cast<std::int32_t>(m.lines.size()), txtlist_count(&m.text));
  char line[TXTLIST_LINE_MAX + 1];
  for (std::int32_t n = 1; n <= txtlist_count(&m.text); ++n) {
    txtlist_get(&m.text, n, line);
    EXPECT_EQ(m.lines[static_cast<std::size_t>(n - 1)], line) << n;
  }
  mac_stop_all();
}

// The second load spells the path differently and the file has changed, yet the first record and
// its old text are reused. Two opens give two frames and a use count of 2 on one record, which
// goes only with the last close.
TEST_F(RunTest, AFileIsLoadedOnceAndASelfCallSharesItsRecord) {
  const std::string path = write("self.mac", "x=1\n");
  std::int32_t first = -1, second = -1;
  ASSERT_TRUE(mac_load(path.c_str(), 0, &first));
  write("self.mac", "changed on disk\n");
  ASSERT_TRUE(mac_load((folder_.str() + "./self.mac").c_str(), 0, &second));
  EXPECT_EQ(first, second);
  char line[TXTLIST_LINE_MAX + 1];
  txtlist_get(&mac_run.loaded[0].text, 1, line);
  EXPECT_STREQ(line, "x=1");
  ASSERT_TRUE(mac_open(first, 0));
  ASSERT_TRUE(mac_open(second, 0));
  EXPECT_EQ(mac_run.loaded.size(), 1u);
  EXPECT_EQ(mac_run.loaded[0].use_count, 2);
  EXPECT_EQ(mac_run_depth(), 2);
  EXPECT_TRUE(mac_close());
  EXPECT_EQ(mac_run.loaded[0].use_count, 1);
  EXPECT_TRUE(mac_close());
  EXPECT_TRUE(mac_run.loaded.empty());
  EXPECT_FALSE(mac_is_running());
}

TEST_F(RunTest, AMissingFileIsNamed) {
  std::int32_t index = -1;
  const std::string path = folder_.str() + "none.mac";
  EXPECT_FALSE(mac_load(path.c_str(), 0, &index));
  EXPECT_EQ(shown(), std::vector<std::string>{said(12529, path)});
}

// Each call adds a frame before the previous one has ended, so only the bound stops it. The error
// must then unwind every frame and release the shared record.
TEST_F(RunTest, EndlessSelfCallsStopAtTheRunStacksBound) {
  const std::string path = write("self.mac", "macro \"" + folder_.str() + "self.mac\";\n");
  Feed feed{};
  ASSERT_TRUE(mac_run_file(path.c_str(), 0, 0));
  mac_cmd_loop();
  const auto lines = shown();
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], said(13281));
  EXPECT_FALSE(mac_is_running());
  EXPECT_TRUE(mac_run.loaded.empty());
  EXPECT_TRUE(mac_run.stack.empty());
}

// Here the frame stays the same and the return points pile up. Their bound gives the same message
// as the run stack's.
TEST_F(RunTest, GosubWithoutReturnStopsAtTheReturnPointsBound) {
  run("again: gosub again\n");
  const auto lines = shown();
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], said(13281));
  EXPECT_FALSE(mac_is_running());
  EXPECT_TRUE(mac_run.returns.empty());
}

// The goto still waits for its label when the text ends, so the macro stops with an error instead
// of finishing normally.
TEST_F(RunTest, TheTextEndingWhileAStatementWaitsIsReported) {
  run("x=1\ngoto\n");
  const auto lines = shown();
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], said(13285));
  EXPECT_FALSE(mac_is_running());
}

// The break is latched before the run starts, so it takes effect before the first line and x is
// never declared.
TEST_F(RunTest, AUserBreakStopsTheMacroBetweenLines) {
  mac_user_break_latch();
  run("global x;\nx=1\n");
  EXPECT_EQ(shown()[0], said(13003));
  EXPECT_FALSE(mac_is_running());
  EXPECT_EQ(mac_lookup_var("x", 1, 0), 0);
}

TEST_F(RunTest, TheArchivePasswordSetForTheRunSilencesTheEcho) {
  macro_state.mac_echo = 1;
  run("global x;\nx=1\n");
  EXPECT_EQ(shown(), (std::vector<std::string>{"global x;", "x=1"}));
  mac_set_archive_password("secret");
  EXPECT_TRUE(mac_archive_password_set());
  run("x=2\n");
  EXPECT_TRUE(shown().empty());
  // Null leaves a password that is set in place; only the empty text clears it.
  mac_set_archive_password(nullptr);
  EXPECT_TRUE(mac_archive_password_set());
  mac_set_archive_password("");
  EXPECT_FALSE(mac_archive_password_set());
  // The echo switch is global state, so it is put back for the tests that follow.
  macro_state.mac_echo = 0;
}

}  // namespace
