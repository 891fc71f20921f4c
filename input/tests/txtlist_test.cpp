// Text lists: inline and streamed lines, the length and entry limits, reading
// a stream and splitting a text into lines, and lines that are not there.
#include "input/txtlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"

namespace {

// Every test starts with a freshly initialised, empty list_ and has it freed afterwards. Most
// tests fill it by adding, reading or splitting, then compare lines() with the expected text.
class TxtListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_state.msg_mute = 1;
    ASSERT_TRUE(txtlist_init(&list_, 0));
  }
  void TearDown() override {
    txtlist_free(&list_);
    msg_reset();
  }

  // Follows the chain of txtlist_get, which returns the number of the next line, 0 once it has
  // given the last one and a negative value when there is no such line. The break comes before the
  // push, so an empty list yields an empty vector and not one empty string.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    char text[TXTLIST_LINE_MAX + 1];
    for (std::int32_t n = 1; n > 0;) {
      n = txtlist_get(&list_, n, text);
      if (n < 0) break;
      out.push_back(text);
    }
    return out;
  }

  // Reads the bytes as a stream would give them from a file; with long_line,
  // lines are not cut.
  int read_bytes(const std::string& bytes, int dos = 0, int* limit = nullptr, std::int32_t* long_line = nullptr) {
    // The extra byte keeps the request above zero for empty input; the stream is still told the
    // real size, so that byte is not read as text.
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    BFS s{};
    EXPECT_TRUE(bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size())));
    const int r = long_line ? txtlist_read_uncut(&s, &list_, dos, limit, long_line)
                            : txtlist_read(&s, &list_, dos, limit);
    bfs_close(&s);
    return r;
  }

  // Value-initialised because TearDown still runs, and frees the list, when the ASSERT in SetUp
  // fails.
  TXT_LIST list_{};
};

TEST_F(TxtListTest, ShortAndLongLinesReadBackWithTheirStoredLength) {
  const std::string nine(9, 'a'), ten(10, 'b'), full(256, 'c');
  for (const std::string& s : {nine, ten, full, std::string()}) ASSERT_TRUE(txtlist_add(&list_, s.c_str()));
  char text[TXTLIST_LINE_MAX + 1];
  int length = 0;
  // The returned length is one more than the number of characters: 9 give 10, and an empty line
  // gives 1. A result of 1 is therefore a valid empty line, and txtlist_length is this value less
  // one.
  EXPECT_EQ(txtlist_get_entry(&list_, 1, text, &length), 10);
  EXPECT_EQ(text, nine);
  EXPECT_EQ(txtlist_get_entry(&list_, 2, text, &length), 11);
  EXPECT_EQ(text, ten);
  EXPECT_EQ(txtlist_get_entry(&list_, 3, text, &length), 257);
  EXPECT_EQ(text, full);
  EXPECT_EQ(txtlist_get_entry(&list_, 4, text, &length), 1);
  for (std::int32_t n = 1; n <= 4; ++n)
    EXPECT_EQ(txtlist_length(&list_, n), txtlist_get_entry(&list_, n, text, &length) - 1) << n;
  EXPECT_EQ(txtlist_length(&list_, 0), -1);
  EXPECT_EQ(txtlist_length(&list_, 5), -1);
  EXPECT_EQ(list_.max_len, 256);
  std::int32_t characters = 0, count = 0;
  txtlist_measure(&list_, &characters, &count);
  EXPECT_EQ(count, 4);
  // The sum leaves out the extra one per line: 9 + 10 + 256 + 0 = 275, with the empty line still
  // counted among the four.
  EXPECT_EQ(characters, 9 + 10 + 256);
}

TEST_F(TxtListTest, ALongTextIsCutAndTheCallersTextKept) {
  std::string s(300, 'x');
  ASSERT_TRUE(txtlist_add(&list_, s.c_str()));
  EXPECT_EQ(s.size(), 300u);
  EXPECT_EQ(lines(), std::vector<std::string>{std::string(256, 'x')});
}

TEST_F(TxtListTest, ThousandsOfLongLinesCrossChunks) {
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(txtlist_add(&list_, (std::to_string(i) + std::string(40, '-')).c_str()));
  char text[TXTLIST_LINE_MAX + 1];
  // i counts from 0 but entries count from 1, hence i + 1 in the lookup.
  for (int i : {0, 199, 200, 1500, 2999}) {
    txtlist_get(&list_, i + 1, text);
    EXPECT_EQ(text, std::to_string(i) + std::string(40, '-'));
  }
}

TEST_F(TxtListTest, TheEntryAfterTheLastIsRefused) {
  for (std::int32_t i = 0; i < TXTLIST_MAX_ENTRIES; ++i) ASSERT_TRUE(txtlist_add(&list_, "a"));
  EXPECT_EQ(txtlist_add(&list_, "a"), 0);
  EXPECT_EQ(txtlist_count(&list_), TXTLIST_MAX_ENTRIES);
}

TEST_F(TxtListTest, GetWalksTheLinesAndAnEmptyListGivesMinusOne) {
  char text[TXTLIST_LINE_MAX + 1] = "junk";
  EXPECT_EQ(txtlist_get(&list_, 1, text), -1);
  EXPECT_STREQ(text, "");
  txtlist_add(&list_, "one");
  txtlist_add(&list_, "two");
  EXPECT_EQ(txtlist_get(&list_, 0, text), 2);
  EXPECT_STREQ(text, "one");
  EXPECT_EQ(txtlist_get(&list_, 2, text), 0);
  EXPECT_STREQ(text, "two");
}

// Kept at namespace scope so the lambda below can reach it without a capture.
std::vector<std::string> g_said;

TEST_F(TxtListTest, ALineOutsideTheListIsAnInternalErrorNotTheEnd) {
  // SetUp muted messages; this test has to let them through, since it counts the reports that
  // reach the window seam.
  msg_state.msg_mute = 0;
  msg_state.msg_collect = 0;
  g_said.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { g_said.push_back(text); };
  txtlist_add(&list_, "one");
  char text[TXTLIST_LINE_MAX + 1] = "junk";
  int length = 0;
  EXPECT_EQ(txtlist_get_entry(&list_, 2, text, &length), -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(txtlist_get(&list_, -5, text), -1);
  EXPECT_EQ(txtlist_get(&list_, 7, text), -1);
  // The seam is global, so it is put back before later tests run.
  msg_seams.msg_window_add_line = nullptr;
  // One report for each failed lookup: 2, -5 and 7 in a list of one line.
  EXPECT_EQ(g_said.size(), 3u);
}

TEST_F(TxtListTest, ReadingTakesEveryLineEndAndPiecesOfLongLines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'L');
  // Either order of CR and LF is one line end, and a lone CR or LF is one too, so two pairs in a
  // row leave one empty line between them. Tab, \x01 and NUL become blanks. 300 characters are
  // stored as 256 + 44, while exactly 256 followed by a line end add no empty piece.
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\rb\n\r", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\tb\x01" "c", {"a b c"}},
      {std::string("n\0l", 3), {"n l"}},
      {long_line + "\r\nz", {std::string(256, 'L'), std::string(44, 'L'), "z"}},
      {std::string(256, 'k') + "\r\n", {std::string(256, 'k')}},
  };
  for (const Case& c : cases) {
    txtlist_clear(&list_);
    EXPECT_EQ(read_bytes(c.bytes), 1);
    EXPECT_EQ(lines(), c.lines) << c.bytes;
  }
}

TEST_F(TxtListTest, ReadingUncutStopsAtTheFirstLineOverTheLimit) {
  struct Case {
    std::string bytes;
    // Number, from 1, of the first line over 256 characters, or 0 if all fit. That line is stored
    // cut to 256 and reading ends there, so the "b" after it is missing from the expected lines.
    std::int32_t long_line;
    std::vector<std::string> lines;
  };
  const std::string fits(256, 'k'), over(257, 'L');
  const std::vector<Case> cases = {
      {"a\r\n" + fits + "\r\nb", 0, {"a", fits, "b"}},
      {"a\r\n" + fits, 0, {"a", fits}},
      {"a\n\r" + over + "\n\rb\n", 2, {"a", std::string(256, 'L')}},
      {"a\n" + over, 2, {"a", std::string(256, 'L')}},
      {std::string(600, 'L') + "\nb", 1, {std::string(256, 'L')}},
  };
  for (const Case& c : cases) {
    txtlist_clear(&list_);
    // Starts at a value no case expects, so a 0 afterwards must have been written by the reader.
    std::int32_t long_line = -1;
    EXPECT_EQ(read_bytes(c.bytes, 0, nullptr, &long_line), 1);
    EXPECT_EQ(long_line, c.long_line) << c.bytes;
    EXPECT_EQ(lines(), c.lines) << c.bytes;
  }
}

TEST_F(TxtListTest, ReadingConvertsDosTextAndStopsAtTheByteLimit) {
  EXPECT_EQ(read_bytes("\x8F\xE0\xA8\r\n", 1), 1);  // "При" in code page 866
  EXPECT_EQ(lines(), std::vector<std::string>{"\xCF\xF0\xE8"});
  txtlist_clear(&list_);
  std::string big;
  // With the limit on, reading stops after 260 lines, 260 * 250 = 65,000 counted bytes. With it
  // off, all 300 lines, 75,000 bytes, get in.
  for (int i = 0; i < 300; ++i) big += std::string(248, 'q') + "\r\n";  // 250 counted a line
  int limit = 1;
  EXPECT_EQ(read_bytes(big, 0, &limit), 1);
  EXPECT_EQ(limit, 1);
  EXPECT_EQ(txtlist_count(&list_), 260);
  txtlist_clear(&list_);
  limit = 0;
  EXPECT_EQ(read_bytes(big, 0, &limit), 1);
  EXPECT_EQ(limit, 0);
  EXPECT_EQ(txtlist_count(&list_), 300);
}

TEST_F(TxtListTest, SplittingEndsLinesOnlyAtPairs) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Unlike the stream reader, splitting keeps a lone LF inside the line, and drops the rest of an
  // overlong line instead of storing it as a further piece. A line closed by a pair keeps 255
  // characters, the unclosed last one 256. Line-end characters at the very end add no empty line.
  const std::vector<Case> cases = {
      {"a\r\nb\n\rc", {"a", "b", "c"}},
      {"a\nb\r\n", {"a\nb"}},
      {"a\r\nb\r", {"a", "b"}},
      {"tail\n\n", {"tail"}},
      {std::string(300, 'm') + "\r\n" + std::string(300, 'e'), {std::string(255, 'm'), std::string(256, 'e')}},
  };
  for (const Case& c : cases) {
    txtlist_clear(&list_);
    EXPECT_EQ(txtlist_split_text(c.text.c_str(), &list_, 0, nullptr), 1);
    EXPECT_EQ(lines(), c.lines);
  }
}

TEST_F(TxtListTest, ResetKeepsTheListUsableAndClearsTheFlag) {
  txtlist_add(&list_, "some long line of text");
  list_.flag = 7;
  // The second argument becomes the starting max_len; adding the 5 characters of "short" leaves it
  // at 40.
  txtlist_reset(&list_, 40);
  EXPECT_EQ(txtlist_count(&list_), 0);
  EXPECT_EQ(list_.max_len, 40);
  EXPECT_EQ(list_.flag, 0);
  txtlist_add(&list_, "short");
  EXPECT_EQ(list_.max_len, 40);
  EXPECT_EQ(lines(), std::vector<std::string>{"short"});
}

TEST_F(TxtListTest, JoiningKeepsEveryLineWithEmptyOnesAsBlanks) {
  std::int32_t size = -1;
  EXPECT_EQ(txtlist_join_lines(&list_, &size), nullptr);
  EXPECT_EQ(size, 0);
  std::string want;
  for (int i = 0; i < 2000; ++i) {
    const std::string line = i % 7 == 3 ? std::string() : "line " + std::to_string(i);
    ASSERT_TRUE(txtlist_add(&list_, line.c_str()));
    want += (line.empty() ? " " : line) + "\r\n";
  }
  // Line ends stand only between lines, so the final CR LF is taken off the expected text.
  want.resize(want.size() - 2);
  char* joined = txtlist_join_lines(&list_, &size);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(std::string(joined), want);
  // The size exceeds the text length, as it must to cover the terminating NUL.
  EXPECT_GT(size, static_cast<std::int32_t>(want.size()));
  // The joined text belongs to the caller, who releases it with VFree.
  VFree(joined);
}

}  // namespace
