/*
 * Drives the bfs_* stream calls against real files in a temporary folder, and for some tests
 * against memory blocks or an already opened descriptor. A test opens the fixture's one stream,
 * moves bytes through it, then closes it and compares the bytes on disk, the stream's position and
 * the error reports with what is expected. Reports go into a list shared with the capture helper
 * and add up within a test, so a later count includes the earlier ones unless the list is cleared.
 * The replace tests at the end reuse the same fixture and also count the files left in the folder.
 */
#include "core/files/bfs.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/tests/capture.h"
#include "core/tests/files/holder.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "testing/temp_folder.h"

namespace {

using test_capture::Capture;
using test_capture::Report;
using test_capture::reports;

class BfsTest : public ::testing::Test {
 protected:
  // The name is joined without a separator, so the folder's text has to end in a slash.
  std::string path(const char* name) const { return dir_.str() + name; }
  // Asks the file system and not the stream, so bytes still waiting in the buffer are not counted.
  // A result of -1 means no such file, which keeps it apart from an empty one.
  static long disk_size(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  }
  // A failed assertion leaves this helper but not the test that called it, so the test would run
  // on without its input file.
  void write_bytes(const std::string& p, const std::string& bytes) {
    ASSERT_TRUE(plat::write_file_atomic(p, bytes));
  }

  ordel_test::TempFolder dir_{"bfs"};
  Capture capture_;
  BFS s_{};
};

TEST_F(BfsTest, AFullBufferIsKeptUntilOneMoreByteComes) {
  const std::string p = path("w.bin");
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 2), 1);
  const std::string block(BFS_BUFFER_SIZE, 'x');
  ASSERT_EQ(bfs_write(&s_, BFS_BUFFER_SIZE, block.data()), 1);
  // The buffer is exactly full here and nothing has been written out yet; the file exists with
  // size 0.
  EXPECT_EQ(disk_size(p), 0);
  // This byte has no room, so the full block goes to disk first and "y" waits in the emptied
  // buffer. That is why the disk shows BFS_BUFFER_SIZE while bfs_tell already counts one more.
  ASSERT_EQ(bfs_write(&s_, 1, "y"), 1);
  EXPECT_EQ(disk_size(p), static_cast<long>(BFS_BUFFER_SIZE));
  EXPECT_EQ(bfs_tell(&s_), BFS_BUFFER_SIZE + 1);
  ASSERT_EQ(bfs_close(&s_), 1);
  EXPECT_EQ(disk_size(p), static_cast<long>(BFS_BUFFER_SIZE) + 1);
  EXPECT_EQ(s_.handle, -1);
  EXPECT_TRUE(reports().empty());
}

TEST_F(BfsTest, ReadsAndSeeksAcrossTheWindowGiveTheFileBytes) {
  std::string bytes(200000, '\0');
  // i * 7 alone repeats after 256 bytes. The i / 251 term shifts the pattern, so data taken from a
  // place 256 or 65536 bytes off does not match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  const std::string p = path("r.bin");
  write_bytes(p, bytes);
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  EXPECT_EQ(s_.length, bytes.size());
  std::string got;
  char buf[70001];
  // The sizes are picked around 65536: 1 + 65534 stops at 65535, the next 3 bytes cross the mark,
  // and 70001 is more than 64 KiB in one call. Together they end at 147884, well before the end of
  // the file.
  for (std::uint32_t n : {1u, 65534u, 3u, 70001u, 12345u})
    got.append(buf, bfs_read(&s_, buf, n));
  EXPECT_EQ(got, bytes.substr(0, got.size()));
  // Back inside the window, forward past it, and to the end.
  for (std::uint32_t at : {150000u, 10u, 199990u, 65536u}) {
    ASSERT_EQ(bfs_seek(&s_, at), 1);
    // For the offset 199990 these 10 bytes end exactly at 200000, so the read is full and no
    // end-of-file report spoils the check at the end of the test.
    ASSERT_EQ(bfs_read(&s_, buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), bytes.substr(at, 10)) << at;
  }
  // A seek to -1 means the end of the file, not an offset.
  ASSERT_EQ(bfs_seek(&s_, -1), 1);
  EXPECT_EQ(bfs_tell(&s_), bytes.size());
  // A null target passes bytes over and still counts them.
  ASSERT_EQ(bfs_seek(&s_, 0), 1);
  EXPECT_EQ(bfs_read(&s_, nullptr, 100000), 100000u);
  // While skip is set a read returns its count and moves the position on. 100000 bytes passed over
  // above plus 5 here make 100005, the index checked below once skip is off again.
  s_.skip = 1;
  EXPECT_EQ(bfs_read(&s_, buf, 5), 5u);
  s_.skip = 0;
  ASSERT_EQ(bfs_read(&s_, buf, 1), 1u);
  EXPECT_EQ(buf[0], bytes[100005]);
  bfs_close(&s_);
  EXPECT_TRUE(reports().empty());
}

TEST_F(BfsTest, ReadingPastTheEndReportsUnlessQuiet) {
  const std::string p = path("short.bin");
  write_bytes(p, "abc");
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  char buf[8];
  // A short read returns what there was, 3 of 8 bytes, and files report 105 with an empty text,
  // without the path.
  EXPECT_EQ(bfs_read(&s_, buf, 8), 3u);
  EXPECT_EQ(reports(), (std::vector<Report>{{105, ""}}));
  // With quiet_eof the results still tell of the end, 0 bytes from bfs_read and 0 for failure from
  // bfs_read_exact, but the report list stays at one entry.
  s_.quiet_eof = 1;
  EXPECT_EQ(bfs_read(&s_, buf, 1), 0u);
  EXPECT_EQ(bfs_read_exact(&s_, 1, buf), 0);
  EXPECT_EQ(reports().size(), 1u);
  bfs_close(&s_);

  // A read of more than a buffer that runs past the end: what there is, and one report.
  const std::string big(100000, 'b');
  write_bytes(p, big);
  // quiet_eof was set on this same stream above. The second report expected below comes only
  // because the setting does not survive the close and the new open.
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  std::string target(200000, '\0');
  EXPECT_EQ(bfs_read(&s_, target.data(), 200000), 100000u);
  EXPECT_EQ(target.substr(0, 100000), big);
  // The position stops at the real end and not at the 200000 asked for, and the stream can still
  // be moved back and read after the failed read.
  EXPECT_EQ(bfs_tell(&s_), 100000u);
  EXPECT_EQ(reports().size(), 2u);
  ASSERT_EQ(bfs_seek(&s_, 99998), 1);
  EXPECT_EQ(bfs_read(&s_, target.data(), 2), 2u);
  bfs_close(&s_);
}

TEST_F(BfsTest, WritesBetweenReadsLandWhereTheyWereMade) {
  const std::string p = path("rw.bin");
  write_bytes(p, std::string(100000, 'a'));
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 3), 1);
  char buf[4];
  ASSERT_EQ(bfs_read(&s_, buf, 4), 4u);
  // The position is 4 after the read, so "XY" must replace bytes 4 and 5 even though the stream
  // may have read further ahead into its buffer.
  ASSERT_EQ(bfs_write(&s_, 2, "XY"), 1);
  // Offset 99999 is the last byte: "E" replaces it and "ND" makes the file grow, so the size
  // becomes 99999 + 3 = 100002.
  ASSERT_EQ(bfs_seek(&s_, 99999), 1);
  ASSERT_EQ(bfs_write(&s_, 3, "END"), 1);
  ASSERT_EQ(bfs_close(&s_), 1);
  const std::string back = *plat::read_file(p);
  ASSERT_EQ(back.size(), 100002u);
  EXPECT_EQ(back.substr(0, 7), "aaaaXYa");
  EXPECT_EQ(back.substr(99998), "aEND");
}

TEST_F(BfsTest, StringsKeepTheirLengthByteAndAreCutAt254) {
  const std::string p = path("s.bin");
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 0), 1);
  const std::string long_text(300, 'q');
  ASSERT_EQ(bfs_write_string(&s_, long_text.c_str()), 1);
  ASSERT_EQ(bfs_write_string(&s_, "hi"), 1);
  ASSERT_EQ(bfs_write_string(&s_, ""), 1);
  // A bare length byte of 0 is written by hand, because bfs_write_string stores an empty text as
  // length 1 and a NUL.
  const std::uint8_t zero = 0;
  ASSERT_EQ(bfs_write(&s_, 1, &zero), 1);
  ASSERT_EQ(bfs_close(&s_), 1);
  const std::string bytes = *plat::read_file(p);
  // The stored length counts the NUL. The 300 characters are cut to 254, giving 1 + 254 + 1 = 256
  // bytes with length 255; "hi" takes 4 bytes, the empty text 2, and the lone zero 1.
  ASSERT_EQ(bytes.size(), 256u + 4u + 2u + 1u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 255);
  EXPECT_EQ(bytes[255], '\0');
  EXPECT_EQ(bytes.substr(256, 4), std::string("\x03hi\0", 4));

  ASSERT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  char text[256];
  // Starts at a value that none of the strings has, so the call must really set it. The length
  // given back is the stored one, 3 for "hi", NUL included.
  std::uint8_t len = 9;
  ASSERT_EQ(bfs_read_string(&s_, text), 1);
  EXPECT_EQ(std::string(text), long_text.substr(0, 254));
  ASSERT_EQ(bfs_read_string_len(&s_, text, &len), 1);
  EXPECT_EQ(std::string(text), "hi");
  EXPECT_EQ(len, 3);
  ASSERT_EQ(bfs_read_string_len(&s_, text, &len), 1);
  EXPECT_EQ(std::string(text), "");
  EXPECT_EQ(len, 1);
  // A stored length of 0: an empty field for the _len form, a failure for the plain one.
  ASSERT_EQ(bfs_read_string_len(&s_, text, &len), 1);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(text[0], '\0');
  bfs_close(&s_);
}

TEST_F(BfsTest, AStringWithoutItsNulFails) {
  const std::string p = path("bad.bin");
  // The length 3 promises two characters and a NUL, but the third byte is "c". The literal is
  // split because a, b and c are hex digits and would be taken into the \x escape.
  write_bytes(p, std::string("\x03" "abc", 4));
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  char text[256];
  EXPECT_EQ(bfs_read_string(&s_, text), 0);
  bfs_close(&s_);
}

TEST_F(BfsTest, LinesDropTheirEndsAndComeInPiecesWhenLong) {
  const std::string p = path("lines.txt");
  write_bytes(p, "ab\r\ncd\nlonger line\nx");
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  char line[64];
  // The result is the text's length plus one for the NUL, whatever the line ending was: "ab" gives
  // 3 with \r\n, and "cd" gives 3 with \n.
  EXPECT_EQ(bfs_read_line(&s_, 64, line), 3);
  EXPECT_STREQ(line, "ab");
  EXPECT_EQ(bfs_read_line(&s_, 64, line), 3);
  EXPECT_STREQ(line, "cd");
  // Room for 7 holds 6 characters and the NUL. The rest of the line stays in the stream for the
  // next calls.
  EXPECT_EQ(bfs_read_line(&s_, 7, line), 7);
  EXPECT_STREQ(line, "longer");
  // Room for the NUL alone takes nothing from the stream, yet returns 1, so 0 is left to mean the
  // end of the file. The following call still finds " line".
  EXPECT_EQ(bfs_read_line(&s_, 1, line), 1);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(bfs_read_line(&s_, 64, line), 6);
  EXPECT_STREQ(line, " line");
  // A last line without a line end counts as a full line and files no report; the call after it
  // reports 105.
  EXPECT_EQ(bfs_read_line(&s_, 64, line), 2);
  EXPECT_STREQ(line, "x");
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(bfs_read_line(&s_, 64, line), 0);
  EXPECT_EQ(reports(), (std::vector<Report>{{105, ""}}));
  // Pieces count as lines: six calls returned something, and the one that met the end is not
  // counted.
  EXPECT_EQ(s_.lines_read, 6);
  bfs_close(&s_);
}

TEST_F(BfsTest, ALineAcrossTheBufferEdgeComesWhole) {
  const std::string p = path("edge.txt");
  std::string text(BFS_BUFFER_SIZE - 3, 'a');
  text += "\nbcdef\r\n";
  write_bytes(p, text);
  ASSERT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  // Leaves three "a" before the newline at BFS_BUFFER_SIZE - 3. The next line then starts two
  // bytes before the buffer size, so "bc" and "def" fall on different sides of the edge.
  ASSERT_EQ(bfs_read(&s_, nullptr, BFS_BUFFER_SIZE - 6), BFS_BUFFER_SIZE - 6);
  char line[64];
  EXPECT_EQ(bfs_read_line(&s_, 64, line), 4);
  EXPECT_STREQ(line, "aaa");
  EXPECT_EQ(bfs_read_line(&s_, 64, line), 6);
  EXPECT_STREQ(line, "bcdef");
  bfs_close(&s_);
}

TEST_F(BfsTest, OpenFailuresAreReportedWithThePath) {
  // An empty path fails without a report, unlike a name that is not found, which files 202 with
  // the path.
  EXPECT_EQ(bfs_open(&s_, "", 1), 0);
  EXPECT_TRUE(reports().empty());
  const std::string p = path("missing.bin");
  EXPECT_EQ(bfs_open(&s_, p.c_str(), 1), 0);
  EXPECT_EQ(reports(), (std::vector<Report>{{202, p}}));
  EXPECT_EQ(s_.handle, -1);
}

TEST_F(BfsTest, AFileHeldByAnotherProgramIsTriedTwiceThenReportedAs232) {
  const std::string p = path("held.bin");
  write_bytes(p, "data");
  test_files::ExclusiveHolder holder(p);
  // Without a real hold the open below would succeed and the test would say nothing about the
  // retry.
  ASSERT_TRUE(holder.holding());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bfs_open(&s_, p.c_str(), 1), 0);
  // The lower bound shows that the open waited before it gave up. The single report shows that the
  // first failed try is not reported by itself.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(reports(), (std::vector<Report>{{232, p}}));
  holder.release();
  EXPECT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  bfs_close(&s_);
}

TEST_F(BfsTest, AFileReleasedBeforeTheRetryOpens) {
  const std::string p = path("brief.bin");
  write_bytes(p, "data");
  // The hold has to end within the pause before the second try, which the previous test times at
  // 200 ms or more; the first failure must then leave no report.
  test_files::ExclusiveHolder holder(p, 50);
  ASSERT_TRUE(holder.holding());
  EXPECT_EQ(bfs_open(&s_, p.c_str(), 1), 1);
  EXPECT_TRUE(reports().empty());
  bfs_close(&s_);
}

TEST_F(BfsTest, FilesOf4GiBAreRefusedAndNoWriteGoesPastThem) {
  const std::string big = path("big.bin"), edge = path("edge.bin");
  for (const auto& [p, size] : {std::pair{big, 0x100000000LL}, std::pair{edge, 0xFFFFFFFFLL}}) {
    const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Sets the size without writing any data, which keeps files of about 4 GiB cheap on file
    // systems with sparse files.
    ASSERT_EQ(ftruncate(fd, size), 0);
    ::close(fd);
  }
  EXPECT_EQ(bfs_open(&s_, big.c_str(), 1), 0);
  EXPECT_EQ(reports(), (std::vector<Report>{{423, big}}));

  reports().clear();
  ASSERT_EQ(bfs_open(&s_, edge.c_str(), 3), 1);
  // The edge file is one byte short of 4 GiB, so its end is 0xFFFFFFFF, the largest position 32
  // bits can hold. One more byte would pass it, and the write is refused with 423 and an empty
  // text.
  ASSERT_EQ(bfs_seek(&s_, -1), 1);
  EXPECT_EQ(bfs_tell(&s_), 0xFFFFFFFFu);
  EXPECT_EQ(bfs_write(&s_, 1, "z"), 0);
  EXPECT_EQ(reports(), (std::vector<Report>{{423, ""}}));
  // Cut to 32 bits this offset would be 0 and the seek would succeed, so the refusal shows that
  // the full value is checked.
  EXPECT_EQ(bfs_seek(&s_, 0x100000000LL), 0);
  EXPECT_EQ(bfs_close(&s_), 1);
  EXPECT_EQ(disk_size(edge), 0xFFFFFFFFL);
}

TEST_F(BfsTest, MemoryStreamsGrowAndHandTheirBlockBack) {
  // A null block with size 16 starts an empty stream that must grow to hold the four writes of
  // 20000 bytes. A memory stream has handle -1 although it is open, so the handle does not tell
  // whether an open worked.
  ASSERT_EQ(bfs_open_mem(&s_, nullptr, 16), 1);
  EXPECT_EQ(s_.handle, -1);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += static_cast<char>('a' + i % 26);
  ASSERT_EQ(bfs_write(&s_, static_cast<std::uint32_t>(text.size()), text.data()), 1);
  ASSERT_EQ(bfs_write(&s_, static_cast<std::uint32_t>(text.size()), text.data()), 1);
  ASSERT_EQ(bfs_write(&s_, static_cast<std::uint32_t>(text.size()), text.data()), 1);
  ASSERT_EQ(bfs_write(&s_, static_cast<std::uint32_t>(text.size()), text.data()), 1);
  ASSERT_EQ(bfs_seek(&s_, 5), 1);
  char buf[3];
  ASSERT_EQ(bfs_read(&s_, buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "fgh");
  void* block = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(bfs_close_mem(&s_, &block, &length), 1);
  ASSERT_EQ(length, 80000);
  // The fourth copy begins at 60000. Comparing it shows that the later writes followed on through
  // the growth.
  EXPECT_EQ(std::string(static_cast<char*>(block) + 60000, 20000), text);

  // A given block is read as content.
  ASSERT_EQ(bfs_open_mem(&s_, block, length), 1);
  EXPECT_EQ(s_.length, 80000u);
  // The second copy begins at 20000, so 20001 is its second letter, "b".
  ASSERT_EQ(bfs_seek(&s_, 20001), 1);
  ASSERT_EQ(bfs_read(&s_, buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "bc");
  EXPECT_EQ(bfs_close_mem(&s_, nullptr, &length), 1);
  EXPECT_EQ(length, 80000);
}

}  // namespace

namespace {

TEST_F(BfsTest, AStreamOverAnOpenedDescriptorReadsBackWhatItWroteAndClosesIt) {
  const std::string p = path("fd.bin");
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  // With the name gone the file can be reached through the descriptor alone, so the stream cannot
  // open it again by path.
  ASSERT_EQ(::unlink(p.c_str()), 0);
  ASSERT_TRUE(bfs_open_fd(&s_, fd));
  const char text[] = "pieces";
  // sizeof counts the NUL, so the bytes read back form a complete string for the comparison.
  ASSERT_TRUE(bfs_write(&s_, sizeof text, text));
  ASSERT_TRUE(bfs_seek(&s_, 0));
  char back[sizeof text] = {};
  ASSERT_TRUE(bfs_read_exact(&s_, sizeof back, back));
  EXPECT_STREQ(back, text);
  EXPECT_TRUE(bfs_close(&s_));
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // the stream closed it
  EXPECT_EQ(bfs_open_fd(&s_, -1), 0);
  EXPECT_EQ(s_.handle, -1);
}

}  // namespace

namespace {

// Replace streams: only a finished file takes the target's name.
class BfsReplaceTest : public BfsTest {
 protected:
  // The placeholder keeps a file that is not there apart from an empty one.
  std::string read(const std::string& p) { return plat::read_file(p).value_or("<missing>"); }
  // Counts files by number and not by name, so an unfinished replacement is noticed whatever it is
  // called.
  int entries() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.str())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  // Runs even when an assertion ends the test early, so an armed fault does not reach the tests
  // that follow.
  void TearDown() override { plat::fault_clear(); }
};

TEST_F(BfsReplaceTest, TheNewFileTakesTheNameAndTheOldModeOnlyWhenClosed) {
  const std::string p = path("s.j7");
  write_bytes(p, "old");
  ASSERT_EQ(chmod(p.c_str(), 0600), 0);
  ASSERT_EQ(bfs_open_replace(&s_, p.c_str()), 1);
  ASSERT_EQ(bfs_write(&s_, 3, "new"), 1);
  // Flushing must not publish the file: the old content stays under the name, and the second entry
  // is the unfinished new file. The close is what makes the switch.
  ASSERT_EQ(bfs_flush(&s_), 1);
  EXPECT_EQ(read(p), "old");
  EXPECT_EQ(entries(), 2);
  ASSERT_EQ(bfs_close(&s_), 1);
  EXPECT_EQ(read(p), "new");
  EXPECT_EQ(entries(), 1);
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const std::string fresh = path("fresh.cfg");
  ASSERT_EQ(bfs_open_replace(&s_, fresh.c_str()), 1);
  ASSERT_EQ(bfs_write(&s_, 1, "x"), 1);
  ASSERT_EQ(bfs_close(&s_), 1);
  EXPECT_EQ(read(fresh), "x");
  EXPECT_TRUE(reports().empty());
}

TEST_F(BfsReplaceTest, AnAbandonedOrFailedWriteLeavesTheOldFileAndNothingElse) {
  const std::string p = path("s.j7");
  write_bytes(p, "old");
  ASSERT_EQ(bfs_open_replace(&s_, p.c_str()), 1);
  ASSERT_EQ(bfs_write(&s_, 3, "new"), 1);
  bfs_abandon(&s_);
  EXPECT_EQ(read(p), "old");
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(s_.handle, -1);

  // The third write fails, as a full disk would; big enough to have reached the disk.
  const std::string block(BFS_BUFFER_SIZE, 'b');
  // The 2 lets two writes through, so the two blocks succeed and the single byte fails with one
  // report, 229.
  plat::fault_arm("scene.write", E_FAIL, 2);
  ASSERT_EQ(bfs_open_replace(&s_, p.c_str()), 1);
  ASSERT_EQ(bfs_write(&s_, BFS_BUFFER_SIZE, block.data()), 1);
  ASSERT_EQ(bfs_write(&s_, BFS_BUFFER_SIZE, block.data()), 1);
  EXPECT_EQ(bfs_write(&s_, 1, "c"), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].code, 229);
  // After a failed write the stream is given up with bfs_abandon and not closed, since closing is
  // the step that puts the new file under the name.
  bfs_abandon(&s_);
  EXPECT_EQ(read(p), "old");
  EXPECT_EQ(entries(), 1);
}

TEST_F(BfsReplaceTest, AFolderOrAMissingFolderIsRefusedWithoutALeftover) {
  EXPECT_EQ(bfs_open_replace(&s_, dir_.str().c_str()), 0);
  EXPECT_EQ(bfs_open_replace(&s_, path("no/such.j7").c_str()), 0);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[1].code, 202);
  EXPECT_EQ(entries(), 0);
}

}  // namespace
