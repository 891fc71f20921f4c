/*
 * Feeds whole command lines to the parser and fragments to the step functions beneath it. With a
 * null switch buffer and index, cmdline_parse sorts the words into macro, configuration and
 * document, makes relative names full, and shows a box on a bad line. With both given it looks for
 * the language instead and shows none. The fixture plugs a small language table into the global
 * seam and records the boxes for each test.
 */
#include "core/binding/cmdline.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "testing/headless_boxes.h"

namespace {

// Index 0 is a real language here, so only -1 can mean unknown. Case is ignored, which lets
// "-L:English" give 1.
int lookup(const char* name) {
  if (strcasecmp(name, "english") == 0) return 1;
  if (strcasecmp(name, "russian") == 0) return 0;
  return -1;
}

class CommandLineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    app_seams.cmdline_language_lookup = &lookup;
    char buf[4096];
    ASSERT_TRUE(getcwd(buf, sizeof buf));
    cwd_ = std::string(buf) + "/";
  }
  // The seam is global, so it is cleared before another fixture can run with this table.
  void TearDown() override { app_seams.cmdline_language_lookup = nullptr; }

  ordel_test::HeadlessBoxes boxes_;
  // Reused from line to line within a test, so a parse must also empty the fields its own line
  // does not name.
  CMDLINE_FILES files_{};
  std::string cwd_;
};

TEST_F(CommandLineTest, FilesAreSortedByTheirExtension) {
  // Expected names are written without the working directory. An extension is added only where the
  // word has none: "base" becomes "base.cfg", while "run.MAC" keeps its own.
  const struct {
    const char* line;
    std::string config, macro, document;
  } cases[] = {
      {"", "", "", ""},
      {"plan", "", "", "plan.j7"},
      {"plan.j7", "", "", "plan.j7"},
      {"SETUP.CFG", "", "", ""},  // below: the configuration
      {"-m:x", "", "x.mac", ""},
      {"/c:base -M:run.MAC", "base.cfg", "run.MAC", ""},
      {"/home/u/a.j7", "", "", "/home/u/a.j7"},
      {"/embedding plan", "", "", "plan.j7"},
      {"-automation \"my plan.j7\"", "", "", "my plan.j7"},
      {"my plan.j7 -m:go", "", "go.mac", "my plan.j7"},
      {"-l:english plan", "", "", "plan.j7"},
      {"-odd.j7", "", "", "-odd.j7"},  // an unknown word after a dash is a file name
  };
  for (const auto& c : cases) {
    ASSERT_EQ(cmdline_parse(c.line, &files_, nullptr, nullptr), 1) << c.line;
    // Empty and absolute names are expected unchanged; the others get the working directory in
    // front.
    auto full = [&](const std::string& p) { return p.empty() || p[0] == '/' ? p : cwd_ + p; };
    EXPECT_EQ(files_.macro, full(c.macro)) << c.line;
    EXPECT_EQ(files_.document, full(c.document)) << c.line;
    if (std::string(c.line) != "SETUP.CFG") {
      EXPECT_EQ(files_.config, full(c.config)) << c.line;
    }
  }
  ASSERT_EQ(cmdline_parse("SETUP.CFG", &files_, nullptr, nullptr), 1);
  EXPECT_EQ(files_.config, cwd_ + "SETUP.CFG");
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(CommandLineTest, ABadLineAsksAndNoEndsStartUp) {
  // Two unknown words after a slash, a quote left open, and a name of 300 characters: each must
  // fail the file pass with 0.
  const std::string lines[] = {"/foo", "/bogus plan", "-m:\"unclosed", "-c:" + std::string(300, 'a')};
  for (const std::string& line : lines) {
    // The queued 0 is recorded as IDNO, the answer of the second and default button.
    boxes_.ui().push_answers({0});
    EXPECT_EQ(cmdline_parse(line.c_str(), &files_, nullptr, nullptr), 0) << line;
  }
  ASSERT_EQ(boxes_.count(), 4u);
  const auto& box = boxes_.shown()[0];
  EXPECT_EQ(box.caption, txt_load(4209));
  EXPECT_EQ(box.type, plat::MB_YESNO | plat::MB_DEFBUTTON2 | plat::MB_ICONERROR);
  EXPECT_EQ(box.answer, plat::IDNO);
  EXPECT_NE(box.text.find(std::string(txt_load(4208)) + "\n/foo"), std::string::npos);
  EXPECT_NE(box.text.find(std::string(txt_load(4210)) + "\n/foo\n"), std::string::npos);
  EXPECT_NE(box.text.find(txt_load(4217)), std::string::npos);

  // Yes: the program starts as if without arguments.
  boxes_.ui().push_answers({plat::IDYES});
  // The document and macro come before the open quote, so answering Yes must also drop what was
  // already read.
  EXPECT_EQ(cmdline_parse("plan.j7 -m:run -c:\"unclosed", &files_, nullptr, nullptr), 1);
  EXPECT_STREQ(files_.document, "");
  EXPECT_STREQ(files_.macro, "");
}

TEST_F(CommandLineTest, TheLanguagePassIsLenientAndStopsAtTheLanguage) {
  char sw[CMDLINE_PATH_SIZE] = "";
  int index = 7;
  // The macro after the language switch stays empty because the pass has stopped by then. The
  // switch is returned as typed, capitals included.
  EXPECT_EQ(cmdline_parse("plan -L:English -m:x", &files_, sw, &index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_STREQ(sw, "-L:English");
  EXPECT_STREQ(files_.document, "plan.j7");  // lenient: not made full
  EXPECT_STREQ(files_.macro, "");
  EXPECT_EQ(cmdline_parse("-l:klingon", &files_, sw, &index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(cmdline_parse("/nonsense", &files_, sw, &index), 0);
  // A line without a language succeeds with index -1, whereas an unknown language gives the same
  // index but returns 0.
  EXPECT_EQ(cmdline_parse("plan.j7", &files_, sw, &index), 1);
  EXPECT_EQ(index, -1);
  // A 300-character argument is cut to 259 here, and refused in the file pass.
  const std::string long_arg(300, 'z');
  EXPECT_EQ(cmdline_parse(long_arg.c_str(), &files_, sw, &index), 1);
  EXPECT_EQ(std::string(files_.document), std::string(259, 'z'));
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(CommandLineTest, Steps) {
  int kind = -1;
  // Four bytes hold just the longest prefix stored here, "/l:", and its terminator.
  char sw[4] = "";
  const char* text = "  /Embedding x";
  EXPECT_STREQ(cmdline_next_switch(text, &kind, sw), " x");
  EXPECT_EQ(kind, CMDLINE_EMBEDDING);
  const char* bad = "  /what";
  // Compared as a pointer: a bad switch returns the very start of the text, leading spaces
  // included, while the dash word below is returned past its space.
  EXPECT_EQ(cmdline_next_switch(bad, &kind, sw), bad);
  EXPECT_EQ(kind, CMDLINE_BAD);
  const char* dash = " -what";
  EXPECT_EQ(cmdline_next_switch(dash, &kind, sw), dash + 1);
  EXPECT_EQ(kind, CMDLINE_NONE);
  EXPECT_STREQ(cmdline_next_switch("/l:Russian", &kind, sw), "Russian");
  EXPECT_EQ(kind, CMDLINE_LANGUAGE);
  EXPECT_STREQ(sw, "/l:");

  char out[CMDLINE_PATH_SIZE];
  EXPECT_STREQ(cmdline_take_path(" \"a b\" -m:x", 0, out), " -m:x");
  EXPECT_STREQ(out, "a b");
  // An unquoted name may contain spaces and ends before the blanks that precede a dash; a slash
  // after a blank does not end it.
  EXPECT_STREQ(cmdline_take_path("a b  -m:x", 0, out), "  -m:x");
  EXPECT_STREQ(out, "a b");
  EXPECT_STREQ(cmdline_take_path("a b /home/x.j7", 0, out), "");
  EXPECT_STREQ(out, "a b /home/x.j7");
  EXPECT_EQ(cmdline_take_path("\"open", 0, out), nullptr);
  EXPECT_EQ(cmdline_take_path("   ", 1, out), nullptr);
  char name[CMDLINE_PATH_SIZE];
  int index = 5;
  EXPECT_STREQ(cmdline_language("russian rest", name, &index), " rest");
  EXPECT_EQ(index, 0);
  // The name is copied out even when the lookup fails.
  EXPECT_EQ(cmdline_language("elvish", name, &index), nullptr);
  EXPECT_STREQ(name, "elvish");
}

}  // namespace
