/*
 * Checks a byte stream kept in a chain of fixed-size chunks, each with a head before its payload.
 * Writes append at the stream's write position, and bstream_write_at patches bytes already
 * written. Reading goes either through bstream_read_at, which takes a position per call, or
 * through a single reader shared by all streams, which must be opened first and then advances.
 * Positions pair a chunk with an offset that counts the head, so the first byte is at
 * BSTREAM_HEAD.
 */
#include "core/containers/bstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "core/app/seams.h"

namespace {

struct Stream {
  BSTREAM s{};
  Stream() { bstream_init(&s); }
  // The shared reader may still point into the chunks just freed, so it is reset before another
  // test can use it.
  ~Stream() {
    bstream_free(&s);
    bstream_reader_reset();
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
};

// Neighbouring bytes differ, so a shifted or skipped byte shows up; the seed tells one run of data
// from another.
std::vector<std::uint8_t> pattern(int n, int seed = 1) {
  std::vector<std::uint8_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return v;
}

TEST(ChunkedStream, AppendFillsAChunkExactlyBeforeAddingOne) {
  Stream st;
  const auto data = pattern(BSTREAM_PAYLOAD);
  ASSERT_EQ(bstream_write(&st.s, BSTREAM_PAYLOAD, data.data()), 1);
  EXPECT_EQ(st.s.chunks.count, 1);
  EXPECT_EQ(st.s.write_offset, BSTREAM_CHUNK_SIZE);
  // A full chunk stays the write chunk with nothing free; only the next byte brings a new one.
  EXPECT_EQ(st.s.write_chunk->free, 0);
  bstream_write(&st.s, 1, "x");
  EXPECT_EQ(st.s.chunks.count, 2);
  EXPECT_EQ(st.s.write_offset, BSTREAM_HEAD + 1);
  EXPECT_EQ(st.s.total, BSTREAM_PAYLOAD + 1);
}

TEST(ChunkedStream, LongAppendSpansChunksAndReadsBack) {
  Stream st;
  const int n = 3 * BSTREAM_PAYLOAD + 100;
  const auto data = pattern(n);
  ASSERT_EQ(bstream_write(&st.s, n, data.data()), 1);
  EXPECT_EQ(st.s.chunks.count, 4);
  std::vector<std::uint8_t> back(n);
  bstream_reader_open({st.s.chunks.first, BSTREAM_HEAD});
  std::int32_t counted = 0;
  // Registers a local that the reads add to, which is why it is unregistered with null after the
  // last read.
  bstream_reader_count(&counted);
  bstream_read(10, back.data());
  // Continues where the first 10 bytes ended, across three chunk borders.
  bstream_read(n - 10, back.data() + 10);
  bstream_reader_count(nullptr);
  EXPECT_EQ(back, data);
  EXPECT_EQ(counted, n);
  ASSERT_EQ(bstream_read_at({st.s.chunks.first, BSTREAM_HEAD + 5}, n - 5, back.data()), 1);
  EXPECT_EQ(std::memcmp(back.data(), data.data() + 5, n - 5), 0);
  // Only 3 payloads and 95 bytes follow this position, so asking for 4 payloads fails.
  EXPECT_EQ(bstream_read_at({st.s.chunks.first, BSTREAM_HEAD + 5}, 4 * BSTREAM_PAYLOAD, nullptr), 0);
  // To the last byte of a chunk, and with nowhere to copy to.
  ASSERT_EQ(bstream_read_at({st.s.chunks.first, BSTREAM_CHUNK_SIZE - 3}, 3, back.data()), 1);
  EXPECT_EQ(std::memcmp(back.data(), data.data() + BSTREAM_PAYLOAD - 3, 3), 0);
  EXPECT_EQ(bstream_read_at({st.s.chunks.last, BSTREAM_HEAD}, 7, nullptr), 1);
}

TEST(ChunkedStream, ReadingPastTheLastChunkGivesZeros) {
  Stream st;
  bstream_write(&st.s, 4, "abcd");
  std::uint8_t buf[10];
  // A nonzero fill proves that the read writes the zeros itself.
  std::memset(buf, 0xEE, sizeof buf);
  // Five bytes are left in the chunk, none of them written by "abcd", and the other five lie past
  // the end.
  bstream_reader_open({st.s.chunks.last, BSTREAM_CHUNK_SIZE - 5});
  bstream_read(10, buf);
  EXPECT_EQ(std::memcmp(buf, "\0\0\0\0\0\0\0\0\0\0", 10), 0);
  EXPECT_EQ(bstream_reader_chunk(), nullptr);
  BSTREAM_POS at;
  bstream_reader_tell(&at);
  // The reader has no chunk any more, but its position still names the last one.
  EXPECT_EQ(at.chunk, st.s.chunks.last);
}

TEST(ChunkedStream, GroupsPatchTheirHeaderAndCopiesReadTheSame) {
  Stream st;
  bstream_write(&st.s, 8180, pattern(8180).data());
  // Taken before the size is known: a zero placeholder is written here and patched once the group
  // has ended.
  const BSTREAM_POS head = bstream_tell(&st.s);
  std::int32_t size = 0;
  bstream_write(&st.s, 4, &size);
  bstream_group_begin(&st.s);
  bstream_write(&st.s, 500, pattern(500, 7).data());
  EXPECT_EQ(st.s.group_chunk, st.s.chunks.last);
  bstream_group_end(&st.s);
  size = 500;
  bstream_write_at(head, 4, &size);  // crosses into the second chunk
  std::int32_t back = 0;
  ASSERT_EQ(bstream_read_at(head, 4, &back), 1);
  EXPECT_EQ(back, 500);

  Stream copy;
  ASSERT_EQ(bstream_copy(&st.s, &copy.s), 1);
  EXPECT_EQ(copy.s.chunks.count, st.s.chunks.count);
  // The copy has the chunks but no total and no write position, so it is compared by reading from
  // its first chunk.
  EXPECT_EQ(copy.s.total, 0);
  EXPECT_EQ(copy.s.write_chunk, nullptr);
  std::vector<std::uint8_t> a(8184 + 500), b(8184 + 500);
  bstream_read_at({st.s.chunks.first, BSTREAM_HEAD}, static_cast<std::int32_t>(a.size()), a.data());
  bstream_read_at({copy.s.chunks.first, BSTREAM_HEAD}, static_cast<std::int32_t>(b.size()), b.data());
  EXPECT_EQ(a, b);
}

TEST(ChunkedStream, RewoundStreamReusesItsChunks) {
  Stream st;
  bstream_write(&st.s, BSTREAM_PAYLOAD + 10, pattern(BSTREAM_PAYLOAD + 10).data());
  BSTREAM_CHUNK* second = st.s.chunks.last;
  bstream_rewind(&st.s);
  EXPECT_EQ(st.s.total, 0);
  bstream_write(&st.s, BSTREAM_PAYLOAD + 1, pattern(BSTREAM_PAYLOAD + 1, 3).data());
  EXPECT_EQ(st.s.chunks.count, 2);
  // Rewinding keeps the chunks, so the byte after the first payload lands in the old second chunk
  // instead of a third.
  EXPECT_EQ(st.s.write_chunk, second);
  // Counted afresh: 1 byte is used now, not the 10 from before the rewind.
  EXPECT_EQ(second->free, BSTREAM_PAYLOAD - 1);
}

TEST(ChunkedStream, ItemRecordsStopAtTheirLimit) {
  Stream st;
  // Kind 7 has 3 bytes of data, so the fourth payload byte must not reach the stream.
  app_seams.obj_type_data_size = [](std::int32_t kind) { return kind == 7 ? 3 : 0; };
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {1, 2, 3, 4};
  // One below the limit: the first record brings it to 32000 and the second is refused without
  // writing anything.
  std::int32_t counter = 31999;
  EXPECT_EQ(bstream_put_record(&st.s, &counter, 7, payload, -2, 9, 1.5f, 4), 1);
  EXPECT_EQ(counter, 32000);
  EXPECT_EQ(st.s.total, 4 + 2 + 1 + 4 + 1 + 3);
  EXPECT_EQ(bstream_put_record(&st.s, &counter, 7, payload, -2, 9, 1.5f, 4), 0);
  EXPECT_EQ(st.s.total, 15);
  std::uint8_t back[15];
  bstream_read_at({st.s.chunks.first, BSTREAM_HEAD}, 15, back);
  // Numbers are stored low byte first: -2 in two bytes is FE FF, and 1.5f is 00 00 C0 3F.
  const std::uint8_t want[15] = {7, 0, 0, 0, 0xFE, 0xFF, 9, 0, 0, 0xC0, 0x3F, 4, 1, 2, 3};
  EXPECT_EQ(std::memcmp(back, want, 15), 0);
  app_seams.obj_type_data_size = nullptr;
}

}  // namespace
