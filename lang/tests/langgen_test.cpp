// The language library generator refuses sources it cannot turn into what the
// program reads, naming the line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "testing/build_paths.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

// The exit status and the printed output of one generator run; the tests check both, as a refusal
// has to fail and also say why.
struct Generated {
  int status;
  std::string output;
};

// Runs the generator on a fixed one-line text source and the given menu source, so the cases
// differ only in their menus.
Generated generate(const ordel_test::TempFolder& dir, const std::string& menus) {
  // Each ofstream is a temporary that closes at the end of its statement, so both files are
  // complete before the generator opens them.
  std::ofstream(dir.str() + "texts.txt") << "1 один\n";
  std::ofstream(dir.str() + "menus.txt") << menus;
  const auto run = ordel_test::run_program(ordel_test::build_path(ORDEL_LANGGEN), {dir.str() + "texts.txt", dir.str() + "out.cpp", "--menus",
                                                           dir.str() + "menus.txt"});
  return {run.status, run.output};
}

// Covers in one source a comment line, a popup with a separator, an item with a key, an item with
// id 0, an empty menu and a key table. The doubled backslash puts a backslash and a "t" into the
// file, not a TAB.
TEST(Langgen, MenuSourcesThatCompile) {
  ordel_test::TempFolder dir("langgen_ok");
  const Generated g = generate(dir, "# comment\nmenu A\n  popup &Файл\n    item 1300 В&ыход\\tAlt+X\n"
                                    "    separator\n    item 0 Other\n  end\nend\nmenu B\nend\n"
                                    "accelerators 136\n  Ctrl+S 57603\n  Shift+F3 32812\nend\n");
  EXPECT_EQ(g.status, 0) << g.output;
}

TEST(Langgen, MenuSourcesThatDoNot) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"menu A\n  item 1300 x\n", "menus.txt:2: menu not ended"},
      {"menu A\nend\nend\n", "menus.txt:3: outside a menu"},
      {"item 1 x\n", "menus.txt:1: outside a menu"},
      {"menu A\n  item x1 y\nend\n", "menus.txt:2: bad menu id"},
      {"menu A\n  item 70000 y\nend\n", "menus.txt:2: bad menu id"},
      {"menu A\n  popup \xC3\xA4\n  end\nend\n", "menus.txt:2: character outside Windows-1251"},  // a-umlaut
      {"menu A\n  button 1 x\nend\n", "menus.txt:2: unknown word"},
      {"menu A\nend\nmenu A\nend\n", "menus.txt:3: menu without a name, or named twice"},
      {"menu A\n  item 1300 x|tip\\tCtrl+Hyper\nend\n", "menus.txt:2: a key the key table cannot read"},
      {"menu A\n  item 1300 x\\tF25\nend\n", "menus.txt:2: a key the key table cannot read"},
      {"accelerators 1\n  Ctrl+Hyper 5\nend\n", "menus.txt:2: a key the key table cannot read"},
      {"accelerators 1\n  Ctrl+S x5\nend\n", "menus.txt:2: bad command id"},
      {"accelerators 1\n  Ctrl+S\nend\n", "menus.txt:2: bad command id"},
      {"accelerators 1\n  F2 5\n", "menus.txt:2: key table not ended"},
      {"menu A\naccelerators 1\nend\nend\n", "menus.txt:2: key table inside a menu"},
      {"accelerators 1\nend\naccelerators 1\nend\n", "menus.txt:3: key table without a name, or named twice"},
  };
  // A new folder for each case keeps one run's output file from being there in the next.
  for (const auto& c : cases) {
    ordel_test::TempFolder dir("langgen_bad");
    const Generated g = generate(dir, c.source);
    EXPECT_NE(g.status, 0) << c.source;
    // The message may stand anywhere in the output, so a path printed before it does not matter.
    EXPECT_NE(g.output.find(c.error), std::string::npos) << c.source << "\n" << g.output;
  }
}

// Gives the same form once under a name and once under a number. The checks search the generated
// source: kind 5 is LANG_RES_DIALOG, and the number 6074 must come out as "#6074", the form in
// which numbered templates are looked up.
TEST(Langgen, DialogTemplatesByNameAndNumber) {
  ordel_test::TempFolder dir("langgen_ui");
  std::ofstream(dir.str() + "texts.txt") << "1 один\n";
  std::ofstream(dir.str() + "a.ui") << "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"a\"/></ui>";
  std::ofstream(dir.str() + "bad.ui") << "<html/>";
  const std::string texts = dir.str() + "texts.txt", out = dir.str() + "out.cpp";
  auto run = ordel_test::run_program(ordel_test::build_path(ORDEL_LANGGEN), {texts, out, "--dialog", "Frame", dir.str() + "a.ui", "--dialog",
                                                     "6074", dir.str() + "a.ui"});
  // An assertion that ends the test, since without a successful run there is no output file worth
  // reading.
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(out);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(source.find("{5, \"Frame\""), std::string::npos);
  EXPECT_NE(source.find("{5, \"#6074\""), std::string::npos);
  run = ordel_test::run_program(ordel_test::build_path(ORDEL_LANGGEN), {texts, out, "--dialog", "Bad", dir.str() + "bad.ui"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("bad.ui: no dialog form"), std::string::npos) << run.output;
}

}  // namespace
