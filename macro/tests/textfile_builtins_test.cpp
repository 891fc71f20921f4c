// Text-file and utility built-ins: writing, inserting, replacing, deleting,
// finding and counting lines of a file, "stdout", variable tests, iif,
// the material library manager's empty seam and prototype references.
#include "macro/textfile_builtins.h"

#include <fstream>
#include <sstream>
#include <string>

#include "core/app/seams.h"
#include "macro/tests/macro_test_env.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::value_text;

// Runs the text-file and utility built-ins on a file in a temporary folder. SetUp stores the
// file's path in the macro variable f, so expressions can name it; tests then look both at the
// value an expression gives and at the raw bytes left on disk. The lists given to check() run in
// order, and later expressions depend on the file the earlier ones left.
class TextfileBuiltinsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    mac_textfile_builtins_install();
    file_ = (folder_.path() / "t.txt").string();
    ASSERT_TRUE(mac_store_value(mac_lookup_var("f", 0, 0), MAC_STRING, file_.c_str()));
  }
  void TearDown() override {
    // msglevel changes this global, which would otherwise carry over into the next test.
    msg_state.msg_macro_warnings = 0;
    MacroTest::TearDown();
  }
  std::string bytes() const {
    // Read and written in binary, so that the \r\n line ends are compared exactly.
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& b) const { std::ofstream(file_, std::ios::binary) << b; }
  struct Case {
    std::string expression;
    std::string value;
  };
  static void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(value_text(c.expression), c.value) << c.expression;
  }
  ordel_test::TempFolder folder_{"txtfile"};
  std::string file_;
};

TEST_F(TextfileBuiltinsTest, LinesAreWrittenInsertedReplacedAndDeleted) {
  check({{"putstr(f,\"one\",-1)", "3"}, {"putstr(f,\"three\",0)", "5"}, {"putstr(f,\"two\",2)", "3"},
         {"getcount(f)", "3"}, {"putstr(f,\"four\",5)", "4"}});  // past the end: appended as line 4
  EXPECT_EQ(bytes(), "one\r\ntwo\r\nthree\r\nfour\r\n");
  check({{"replacestr(f,\"TWO\",2)", "0"}, {"getstr(f,2)", "TWO"}, {"getcount(f)", "4"}, {"getstr(f,9)", ""},
         {"delstr(f,4)", "0"}, {"delstr(f,9)", "0"}, {"getcount(f)", "3"}});
  EXPECT_EQ(bytes(), "one\r\nTWO\r\nthree\r\n");
  check({{"findstr(f,\"wo\",2,0)", "2"}, {"findstr(f,\"wo\",2,1)", "0"}, {"findstrn(f,\"e\",3,5,1)", "5"},
         {"findstrn(f,\"e\",1,4,1)", "0"}, {"findstring(f,\"e\",2,0)", "3"}, {"findstring(f,\"zz\",1,0)", "0"},
         {"findstring(f,\"e\",7,0)", "0"}});
  // A new file for n > 0; a file that cannot be written gives -1 and 13008.
  EXPECT_EQ(value_text("putstr(\"" + (folder_.path() / "new.txt").string() + "\",\"x\",3)"), "1");
  EXPECT_EQ(value_text("putstr(\"" + (folder_.path() / "no" / "such.txt").string() + "\",\"x\",0)"), "-1");
  EXPECT_NE(macro_test::MacroTest::shown().back().find("no/such.txt"), std::string::npos);
}

TEST_F(TextfileBuiltinsTest, CountsWithAndWithoutAFinalLineEnd) {
  // The last line counts whether or not it ends in \r\n.
  for (const char* content : {"a\r\nb\r\n", "a\r\nb"}) {
    write(content);
    EXPECT_EQ(value_text("getcount(f)"), "2") << content;
  }
  // A missing file counts as empty rather than as an error.
  EXPECT_EQ(value_text("getcount(\"" + (folder_.path() / "none.txt").string() + "\")"), "0");
  EXPECT_EQ(value_text("getstr(\"" + (folder_.path() / "none.txt").string() + "\",1)"), "");
}

TEST_F(TextfileBuiltinsTest, StdoutIsTheMessageWindow) {
  // The name is matched without regard to case, and the result is the text's length, as for a
  // file.
  EXPECT_EQ(value_text("putstr(\"STDOUT\",\"hello\",0)"), "5");
  EXPECT_EQ(macro_test::MacroTest::shown().back(), "hello");
}

TEST_F(TextfileBuiltinsTest, UtilitiesAndTheirArguments) {
  ASSERT_TRUE(mac_store_value(mac_lookup_var("abcdefghijkl", 0, 0), MAC_STRING, "x"));
  // iif drops the fraction of its condition: 0.9 becomes 0 and picks the second value, -1.5
  // becomes -1 and picks the first. A line number with a fraction is refused with error 32.
  check({{"isvardef(\"abcdefghijklm\")", "6"},  // the first 12 characters
         {"isvardef(\"f\")", "6"}, {"isvardef(\"nothere\")", "0"},
         {"iif(0.9,1,2)", "2"}, {"iif(-1.5,1,2)", "1"}, {"iif(\"a\",1,2)", "<error 8>"},
         {"iif(1,\"t\",2)", "t"},
         {"msglevel(3)", "0"}, {"HTMatTable(1,\"lib.iml\",0)", "-99"}, {"getstr(f,1.5)", "<error 32>"},
         {"putstr(1,\"x\",0)", "<error 8>"}});
  EXPECT_EQ(msg_state.msg_macro_warnings, 1);
  // A chosen argument that is neither a number nor a text is named.
  ASSERT_TRUE(mac_define_array("arr", 2, 0));
  for (const auto& [expression, name] : {std::pair{"iif(1,arr,2)", "iif(,Error,)"}, {"iif(0,1,arr)", "iif(,,Error)"}}) {
    // The place of the word Error in the detail shows which argument was wrong.
    EXPECT_EQ(value_text(expression), "<error 8>") << expression;
    EXPECT_STREQ(app_state.mac_error_detail, name) << expression;
  }
  material_library_seams.library_table = [](int mode, const char*, int flags) { return mode == 2 ? -9 : flags; };
  // A result of -9 or 4 passes through, but a 0 from the library becomes -99, the same as with no
  // library installed.
  check({{"HTMatTable(2,\"a.lib\",0)", "-9"}, {"HTMatTable(1,\"a.lib\",4)", "4"}, {"HTMatTable(3,\"a.lib\",0)", "-99"}});
  // Put back here because TearDown does not reset this seam. The checks above do not return early,
  // so this line is reached.
  material_library_seams = MATERIAL_LIBRARY_SEAMS{};
}

}  // namespace
