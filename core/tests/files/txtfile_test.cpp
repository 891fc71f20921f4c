/*
 * Checks the line-based text file functions on real files in a fresh temporary folder. A typical
 * test writes exact bytes with make(), passes the path to a txtfile function, then compares the
 * return value and, after an edit, the whole file as bytes() reads it back. Lines and columns
 * count from 1, and searches answer 0 when nothing is found. The tests also pin how failure looks:
 * -1 from the call, with the old contents still in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/fileio.h"
#include "core/tests/files/holder.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "testing/temp_folder.h"

namespace {

class TxtFileTest : public ::testing::Test {
 protected:
  // Replaces the whole file, so one test can call it several times and start each step from known
  // bytes.
  std::string make(const std::string& bytes) {
    EXPECT_TRUE(plat::write_file_atomic(name_, bytes));
    return name_;
  }
  // The marker stands in for a file that is gone, so a comparison fails with a readable text
  // instead of reading an empty optional.
  std::string bytes() const { return plat::read_file(name_).value_or("<missing>"); }
  const char* name() const { return name_.c_str(); }

  ordel_test::TempFolder dir_{"txtfile"};
  // Built from dir_, so it must stay declared after it: members are initialised in declaration
  // order.
  std::string name_ = dir_.str() + "t.txt";
};

TEST_F(TxtFileTest, LinesAreCountedByTheirCarriageReturns) {
  const struct {
    const char* bytes;
    // An unfinished tail counts as a line, an empty one does not: "a\r\nb" has one line end and
    // gives 2, and "a\r\nb\r\n" also gives 2.
    int lines;
  } cases[] = {{"", 0}, {"a\r\nb", 2}, {"a\r\nb\r\n", 2}, {"a", 1}, {"a\r\n\r\n", 2}, {"\r\n", 1}};
  for (const auto& c : cases) {
    make(c.bytes);
    EXPECT_EQ(txtfile_line_count(name()), c.lines) << '"' << c.bytes << '"';
  }
  EXPECT_EQ(txtfile_line_count((dir_.str() + "none").c_str()), 0);
}

TEST_F(TxtFileTest, LinesAreReadByNumberAndCutAt255) {
  make("one\r\n" + std::string(400, 'x') + "\r\nlast");
  // Room for the longest line handed out, 255 characters, and its terminating zero.
  char out[256];
  EXPECT_EQ(txtfile_get_line(name(), out, 1), 3);
  EXPECT_STREQ(out, "one");
  EXPECT_EQ(txtfile_get_line(name(), out, 2), 255);
  EXPECT_EQ(std::string(out), std::string(255, 'x'));
  EXPECT_EQ(txtfile_get_line(name(), out, 3), 4);
  EXPECT_STREQ(out, "last");
  EXPECT_EQ(txtfile_get_line(name(), out, 4), 0);
  EXPECT_EQ(txtfile_get_line(name(), out, 0), 0);
  EXPECT_EQ(txtfile_line_offset(name(), 1), 0);
  EXPECT_EQ(txtfile_line_offset(name(), 3), 5 + 402);
  // A line past the end gives the file size: 407 plus the 4 bytes of "last".
  EXPECT_EQ(txtfile_line_offset(name(), 9), 5 + 402 + 4);
  EXPECT_EQ(txtfile_line_offset((dir_.str() + "none").c_str(), 1), -1);
  EXPECT_EQ(txtfile_read_line((dir_.str() + "none").c_str(), out, 1), -1);
}

TEST_F(TxtFileTest, PutLineAppendsInsertsOrStartsAnew) {
  make("1\r\n2\r\n3\r\n4\r\n5\r\n");
  // A number inside the file inserts before that line; 0 and numbers past the end append, and -1
  // drops the old contents first.
  EXPECT_EQ(txtfile_put_line("new", name(), 3), 0);
  EXPECT_EQ(bytes(), "1\r\n2\r\nnew\r\n3\r\n4\r\n5\r\n");
  EXPECT_EQ(txtfile_put_line("end", name(), 0), 0);
  EXPECT_EQ(bytes(), "1\r\n2\r\nnew\r\n3\r\n4\r\n5\r\nend\r\n");
  EXPECT_EQ(txtfile_put_line("far", name(), 99), 0);
  EXPECT_EQ(bytes().substr(bytes().size() - 5), "far\r\n");
  EXPECT_EQ(txtfile_put_line("top", name(), 1), 0);
  EXPECT_EQ(bytes().substr(0, 8), "top\r\n1\r\n");
  EXPECT_EQ(txtfile_put_line("only", name(), -1), 0);
  EXPECT_EQ(bytes(), "only\r\n");
  EXPECT_EQ(txtfile_delete_line(nullptr, name(), 1), 0);
  EXPECT_EQ(txtfile_put_line("fresh", name(), 4), 0);
  EXPECT_EQ(bytes(), "fresh\r\n");
}

TEST_F(TxtFileTest, DeletingLinesKeepsEveryOtherByte) {
  std::string tail;
  // About 20 KB follows the deleted line, so a byte lost or doubled anywhere in the moved part
  // shows in the comparison.
  for (int i = 0; i < 2000; ++i) tail += "line " + std::to_string(i) + "\r\n";
  make("first\r\n" + tail);
  char out[256] = "x";
  EXPECT_EQ(txtfile_delete_line(out, name(), 1), 0);
  // The buffer went in as "x" and comes back empty: it does not receive the deleted text.
  EXPECT_STREQ(out, "");
  EXPECT_EQ(bytes(), tail);
  make("a\r\nb\r\nc");
  // The last line has no line end of its own; the one that closes "b" must survive.
  EXPECT_EQ(txtfile_remove_line(3, name()), 0);
  EXPECT_EQ(bytes(), "a\r\nb\r\n");
  make("a\r\nb\r\nc\r\n");
  EXPECT_EQ(txtfile_remove_line(2, name()), 0);
  EXPECT_EQ(bytes(), "a\r\nc\r\n");
  // Deleting past the last line counts as success and changes nothing.
  EXPECT_EQ(txtfile_delete_line(out, name(), 5), 0);
  EXPECT_EQ(bytes(), "a\r\nc\r\n");
  make("alone\r\n");
  EXPECT_EQ(txtfile_delete_line(out, name(), 1), 0);
  EXPECT_FALSE(plat::file_exists(name_));
}

TEST_F(TxtFileTest, AnEditWhoseTemporaryFileFailsLeavesTheFileAsItWas) {
  make("a\r\nb\r\n");
  for (int edit = 0; edit < 3; ++edit) {
    // Armed anew for each edit, so that the insert, the removal and the append of the file to
    // itself all meet the failure.
    plat::fault_arm("txtfile.temp", E_FAIL);
    const int result = edit == 0   ? txtfile_put_line("x", name(), 1)
                       : edit == 1 ? txtfile_remove_line(1, name())
                                   : txtfile_copy_range(name(), name(), 0, -1, 1);
    EXPECT_EQ(result, -1) << edit;
    EXPECT_EQ(bytes(), "a\r\nb\r\n") << edit;
  }
  plat::fault_clear();
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(TxtFileTest, AFileHeldByAnotherProgramCannotBeOpened) {
  make("a\r\n");
  // The constructor returns only after the child process has reported its open, so the file is
  // already held when the calls below run.
  test_files::ExclusiveHolder holder(name_);
  ASSERT_TRUE(holder.holding());
  EXPECT_EQ(txtfile_put_line("b", name(), 0), -1);
  EXPECT_EQ(txtfile_find_in_line(1, name(), "a", 1), -1);
  holder.release();
  EXPECT_EQ(bytes(), "a\r\n");
}

TEST_F(TxtFileTest, CopyRangeCopiesOrAppends) {
  make("0123456789");
  const std::string target = dir_.str() + "copy.txt";
  // Takes 3 bytes from offset 2; a last argument of 0 starts the target anew, while 1 adds to it.
  // A length of -1 runs to the end of the source.
  EXPECT_EQ(txtfile_copy_range(target.c_str(), name(), 2, 3, 0), 0);
  EXPECT_EQ(*plat::read_file(target), "234");
  EXPECT_EQ(txtfile_copy_range(target.c_str(), name(), 7, -1, 1), 0);
  EXPECT_EQ(*plat::read_file(target), "234789");
  EXPECT_EQ(txtfile_copy_range(target.c_str(), (dir_.str() + "none").c_str(), 0, -1, 1), -1);
}

TEST_F(TxtFileTest, TextsAreFoundByColumnAndLine) {
  make("Hello World\r\nsecond ДОМ line\r\nworld again");
  EXPECT_EQ(txtfile_find_in_line(1, name(), "World", 1), 7);
  EXPECT_EQ(txtfile_find_in_line(1, name(), "world", 1), 0);
  EXPECT_EQ(txtfile_find_in_line(1, name(), "world", 0), 7);
  // "second " takes 7 characters, so the match is at column 8; ignoring case has to work for
  // Cyrillic letters too.
  EXPECT_EQ(txtfile_find_in_line(2, name(), "дом", 0), 8);
  EXPECT_EQ(txtfile_find_in_line(4, name(), "x", 0), 0);
  // The "o" at column 5 lies before the start column 6, so the one in "World" at 8 is found.
  EXPECT_EQ(txtfile_find_in_line_from(1, name(), "o", 6, 1), 8);
  EXPECT_EQ(txtfile_find_in_line_from(1, name(), "o", 20, 1), 0);
  EXPECT_EQ(txtfile_find_line(name(), "world", 1, 1), 3);
  EXPECT_EQ(txtfile_find_line(name(), "WORLD", 2, 0), 3);
  EXPECT_EQ(txtfile_find_line(name(), "WORLD", 1, 0), 1);
  EXPECT_EQ(txtfile_find_line(name(), "absent", 1, 0), 0);
  // Search texts past 240 characters find nothing.
  make(std::string(300, 'z'));
  EXPECT_EQ(txtfile_find_in_line(1, name(), std::string(241, 'z').c_str(), 1), 0);
  EXPECT_EQ(txtfile_find_in_line(1, name(), std::string(240, 'z').c_str(), 1), 1);
}

}  // namespace
