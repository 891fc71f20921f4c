// The library text reader over files written for each case.
#include <fstream>
#include <string>

#include "macro/lib_file_reader.h"
#include "macro/request.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::MacroTest;

// Writes bytes to a file, reads them back through LibFileReader and compares values, lines or the
// check's result. The values() helper covers a whole pass from open to close and turns it into a
// short transcript, while the other tests call the line reader and the check directly. Elements
// are evaluated as macro expressions (1+1 reads as 2), which is why the fixture builds on the
// interpreter's set-up.
class LibFileReaderTest : public MacroTest {
 protected:
  std::string write(const std::string& bytes) {
    const std::string path = folder_.str() + "lib.txt";
    // Binary mode keeps CR and LF as given. The stream is a temporary, closed at the end of the
    // statement, so the file is complete before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Every value of the file as "n:<number>" or "t:<text>", then "end" or "fail".
  std::string values(const std::string& bytes) {
    LibFileReader r;
    if (!LibFileReaderOpen(&r, write(bytes).c_str())) return "not opened";
    std::string out;
    int type = 0;
    // The limit of 20 ends the loop even if the reader stops advancing.
    for (int i = 0; i < 20 && LibFileReaderNextValue(&r, &type); ++i) {
      if (type == MAC_NUMBER) {
        char n[32];
        std::snprintf(n, sizeof n, "n:%g ", req_answer_number());
        out += n;
      } else {
        out += "t:" + std::string(req_answer_text()) + " ";
      }
    }
    // The loop stops alike at the end and at a bad value. It was the end if no bytes remain and
    // the current line is used up; in "1, 2 )" the bracket is left over, hence "fail".
    out += r.line_start >= r.stream.length && !r.line[r.scan] ? "end" : "fail";
    LibFileReaderClose(&r);
    return out;
  }
  ordel_test::TempFolder folder_{"lib_file_reader"};
};

TEST_F(LibFileReaderTest, ReadsValuesAcrossLinesAndEndings) {
  struct Case {
    const char* bytes;
    const char* expected;
  } cases[] = {
      {"", "end"},
      {"1, 2\r\n\"a b\"\n", "n:1 n:2 t:a b end"},
      {"\n\r\n\t\n3\n\n", "n:3 end"},          // blank lines are passed over
      {"1\n\r2\r3", "n:1 n:2 n:3 end"},        // LF CR is one ending, CR alone another
      {"1\t,\t2,\n", "n:1 n:2 end"},           // a comma after the last value
      {",", "fail"},                           // a comma before the first value
      {"1\n,2\n", "n:1 fail"},                 // and on every later line
      {"1,,2", "n:1 fail"},
      {"\"x\", 1+1", "t:x n:2 end"},
      {"1, 2 )", "n:1 n:2 fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(values(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(app_state.mac_error_code, 0);
}

TEST_F(LibFileReaderTest, LongLineContinuesAsTheNextLine) {
  LibFileReader r;
  ASSERT_TRUE(LibFileReaderOpen(&r, write(std::string(300, '7') + "\n5").c_str()));
  ASSERT_TRUE(LibFileReaderNextLine(&r));
  // The 300 digits come as 256 and then 44, with no character lost at the break.
  EXPECT_EQ(std::strlen(r.line), 256u);
  ASSERT_TRUE(LibFileReaderNextLine(&r));
  EXPECT_EQ(std::string(r.line), std::string(44, '7'));
  ASSERT_TRUE(LibFileReaderNextLine(&r));
  EXPECT_STREQ(r.line, "5");
  EXPECT_EQ(r.line_start, r.stream.length);
  LibFileReaderClose(&r);
}

TEST_F(LibFileReaderTest, CheckWantsATextFirst) {
  struct Case {
    const char* bytes;
    int forced;
    int expected;
  } cases[] = {
      {"\"Lib\", 1", 0, 1}, {"\"\"", 0, 0}, {"\"\"", 1, 1}, {"1, \"Lib\"", 1, 0}, {"", 1, 0},
  };
  for (const Case& c : cases) {
    LibFileReader r;
    ASSERT_TRUE(LibFileReaderOpen(&r, write(c.bytes).c_str()));
    // An empty text passes only when forced; a number first, or an empty file, fails even then.
    EXPECT_EQ(LibFileReaderCheck(&r, c.forced), c.expected) << c.bytes;
    LibFileReaderClose(&r);
  }
  LibFileReader r;
  EXPECT_EQ(LibFileReaderOpen(&r, (folder_.str() + "missing.txt").c_str()), 0);
}

}  // namespace
