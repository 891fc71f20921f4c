/*
 * Checks how keyed records and groups of them are written to and read from a scene file. The
 * helpers build the expected bytes by hand, so the tests pin down the layout itself and not merely
 * that writing and reading agree. Writing depends on marks: they are cleared, set from what
 * objects use, and then decide which records and groups are written and numbered. Reading fills a
 * number map that turns file numbers back into handles, and object references are resolved through
 * that map afterwards. Tables, definitions and the merge switch are global, so the fixture resets
 * them before each test.
 */
#include "core/scenefile/keyed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/tests/capture.h"
#include "core/tests/scenefile/memstream.h"

namespace {

using sf_test::Bytes;
using sf_test::MemStream;
using sf_test::put_string;
using sf_test::put_u16;
using sf_test::put_u32;
using sf_test::put_u8;

constexpr std::int32_t kDef = 501;  // 3 data bytes, 2 values

// Writes the bit pattern of the double as two 32-bit words, the low word first.
void put_f64(Bytes& b, double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, 8);
  put_u32(b, static_cast<std::uint32_t>(bits));
  put_u32(b, static_cast<std::uint32_t>(bits >> 32));
}

// A record's bytes after its marker up to its sub-items.
void put_record_head(Bytes& b, std::uint32_t key, std::uint32_t key2, const char* name, std::uint32_t slots) {
  // The name is padded with zeros to KEYED_NAME_SIZE and must not be longer than that; a second
  // field of the same size stays all zero. Three doubles and the slot count follow.
  put_u32(b, KEYED_RECORD_MARKER);
  put_u32(b, key);
  put_u32(b, key2);
  put_u8(b, 1);
  Bytes n(KEYED_NAME_SIZE, 0);
  std::memcpy(n.data(), name, std::strlen(name));
  b.insert(b.end(), n.begin(), n.end());
  b.insert(b.end(), KEYED_NAME_SIZE, 0);
  put_f64(b, 1.5);
  put_f64(b, 0);
  put_f64(b, -2);
  put_u32(b, slots);
}

// The handle is the slot's position plus one. The data length is written before the data, and the
// two numbers after it are fixed at 7 and 8, matching item() and the value count of kDef.
void put_subitem(Bytes& b, std::uint32_t handle, std::uint32_t def, std::uint32_t data_length, const char* name,
                 std::uint32_t extra_length) {
  put_u32(b, handle);
  put_u32(b, def);
  put_u16(b, 0x0102);
  put_u32(b, data_length);
  b.insert(b.end(), data_length, 0xDA);
  put_u32(b, 2);
  put_u32(b, 7);
  put_u32(b, 8);
  // A null name writes a bare zero length, meaning no name. An empty string writes length 1 and a
  // zero, a different form that the reader refuses.
  if (name) put_string(b, name);
  else put_u8(b, 0);
  put_u32(b, extra_length);
  b.insert(b.end(), extra_length, 0xEE);
}

class KeyedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keyed_tables_clear();
    keyed_definition_add(kDef, 3, 2);
    // The merge switch is global and one test turns it on, so it is put back here rather than
    // trusted to be off.
    keyed_set_read_merge(0);
  }
  void TearDown() override { keyed_tables_clear(); }

  // Creates a record with four slots, fills it through the pointer and then commits it. The fields
  // match what put_record_head writes.
  static std::int32_t record(std::uint32_t key, std::uint32_t key2, const char* name) {
    const std::int32_t h = keyed_record_create(4);
    KEYED_RECORD* r = keyed_record_get(h);
    r->key = key;
    r->key2 = key2;
    // The expected bytes hold 1 at this place, so a flag of 9 in memory is written as 1.
    r->flag = 9;
    std::strcpy(r->name, name);
    r->numbers[0] = 1.5;
    r->numbers[2] = -2;
    keyed_record_commit(h);
    return h;
  }
  static KEYED_SUBITEM item(const char* name, std::size_t extra) {
    KEYED_SUBITEM s;
    s.definition = kDef;
    s.value = 0x0102;
    s.data.assign(3, 0xDA);
    s.numbers = {7, 8};
    s.name = name;
    s.extra.assign(extra, 0xEE);
    return s;
  }

  test_capture::Capture capture_;
};

// Two records and a group: what an object uses is written, numbered from the
// first number on, and read back into new records and a group.
TEST_F(KeyedTest, MarkedRecordsAndGroupsAreWrittenNumberedAndReadBack) {
  const std::int32_t a = record(10, 20, "Петля");
  const std::int32_t unused = record(11, 21, "Нет");
  const std::int32_t b = record(12, 22, "Ручка");
  keyed_record_get(a)->slots[1] = item("Шаг", 2);
  keyed_record_get(a)->slots[3] = item("", 300);  // too long a value: written as none
  const std::int32_t g = keyed_group_create();
  keyed_group_get(g)->members = {{b, 5}, {unused, 0}, {a, 6}};

  // Marks left from earlier would add records to the output, so they are cleared before the
  // objects are marked.
  keyed_marks_clear();
  keyed_marks_object(a, 0);
  keyed_marks_object(0, g);  // marks b (with a value), not `unused` (value 0)
  MemStream s;
  // Numbering starts at 4: record a gets 4, b gets 5 and the group gets 6. The unmarked record
  // takes no number.
  ASSERT_EQ(keyed_records_write(s.get(), 4), 1);
  MemStream ref;
  // With a last argument of 1 the group's file number is written, with 0 its handle as it stands,
  // and no group gives a plain 0.
  ASSERT_EQ(object_group_write(ref.get(), g, 1), 1);
  ASSERT_EQ(object_group_write(ref.get(), g, 0), 1);
  ASSERT_EQ(object_group_write(ref.get(), 0, 1), 1);

  Bytes want;
  put_record_head(want, 10, 20, "Петля", 4);
  put_subitem(want, 2, kDef, 3, "Шаг", 2);
  // The slot survives although its value was too long: definition, data and numbers are written,
  // while the name and the extra bytes are dropped.
  put_subitem(want, 4, kDef, 3, nullptr, 0);
  put_u32(want, 0);
  put_record_head(want, 12, 22, "Ручка", 4);
  // Record b has no filled slots, so the zero that ends its sub-items follows its head at once.
  put_u32(want, 0);
  put_u32(want, 0);  // end of the records
  put_u32(want, 6);  // the group's number
  put_u32(want, 3);
  // Pairs of record number and value: b is 5 with value 5, the unmarked record becomes 0 with
  // value 0, and a is 4 with value 6.
  for (std::uint32_t v : {5u, 5u, 0u, 0u, 4u, 6u}) put_u32(want, v);
  put_u32(want, 0);
  EXPECT_EQ(s.bytes(), want);
  Bytes refs;
  for (std::uint32_t v : {6u, static_cast<std::uint32_t>(g), 0u}) put_u32(refs, v);
  EXPECT_EQ(ref.bytes(), refs);

  // Empties the tables so that what is found later must come from the stream. The definition kDef
  // stays known, since the sub-items are accepted without adding it again.
  keyed_tables_clear();
  SF_NUMBER_MAP map;
  // File number n is looked up at handles[n - 1], so three entries must be there for numbers 4 to
  // 6 to land at indexes 3 to 5.
  map.handles = {0, 0, 0};  // numbers 1..3 went to other sections
  s.rewind();
  ASSERT_EQ(keyed_records_read(s.get(), &map, 13638), 1);
  ASSERT_EQ(map.handles.size(), 6u);
  ASSERT_EQ(keyed_record_count(), 2);
  const KEYED_RECORD* ra = keyed_record_get(map.handles[3]);
  ASSERT_NE(ra, nullptr);
  EXPECT_STREQ(ra->name, "Петля");
  EXPECT_EQ(ra->numbers[0], 1.5);
  ASSERT_EQ(ra->slots.size(), 4u);
  EXPECT_EQ(ra->slots[1].name, "Шаг");
  EXPECT_EQ(ra->slots[1].numbers, (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(ra->slots[1].extra.size(), 2u);
  EXPECT_EQ(ra->slots[3].definition, kDef);
  EXPECT_TRUE(ra->slots[3].extra.empty());
  const KEYED_GROUP* rg = keyed_group_get(map.handles[5]);
  ASSERT_NE(rg, nullptr);
  ASSERT_EQ(rg->members.size(), 3u);
  EXPECT_EQ(rg->members[0].record, map.handles[4]);
  EXPECT_EQ(rg->members[1].record, 0);
  EXPECT_EQ(rg->members[2].record, map.handles[3]);

  ref.rewind();
  std::int32_t got = -1;
  ASSERT_EQ(object_group_read(ref.get(), &map, 13638, &got, 1), 1);
  EXPECT_EQ(got, map.handles[5]);
  // Resolving an object's reference counts as a use of the group.
  EXPECT_EQ(rg->uses, 1);
}

TEST_F(KeyedTest, ARecordWithKeysInMemoryOrAMergeIsNotDuplicated) {
  Bytes bytes;
  put_record_head(bytes, 10, 20, "Файл", 2);
  put_subitem(bytes, 1, kDef, 3, "x", 0);
  put_u32(bytes, 0);
  put_u32(bytes, 0);
  // Group number 2 with one member, record 1 with value 3, and then the end of the groups.
  for (std::uint32_t v : {2u, 1u, 1u, 3u, 0u}) put_u32(bytes, v);  // a group of the record
  const std::int32_t kept = record(10, 20, "Память");
  SF_NUMBER_MAP map;
  MemStream s(bytes);
  ASSERT_EQ(keyed_records_read(s.get(), &map, 13630), 1);
  // The file's record still takes up number 1, but with handle 0; otherwise the group's number
  // would shift.
  EXPECT_EQ(map.handles, (std::vector<std::int32_t>{0, map.handles[1]}));
  EXPECT_EQ(keyed_record_count(), 1);
  EXPECT_STREQ(keyed_record_get(kept)->name, "Память");
  EXPECT_EQ(keyed_group_get(map.handles[1])->members[0].record, 0);  // objects get no record

  keyed_tables_clear();
  keyed_set_read_merge(1);
  SF_NUMBER_MAP merged;
  MemStream again(bytes);
  ASSERT_EQ(keyed_records_read(again.get(), &merged, 13638), 1);
  // During a merge both numbers are used up without creating anything, and the section is still
  // read to its end so that what follows it in a file stays aligned.
  EXPECT_EQ(merged.handles, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(keyed_record_count(), 0);
  EXPECT_EQ(keyed_group_count(), 0);
  EXPECT_EQ(bfs_bytes_left(again.get()), 0u);
}

TEST_F(KeyedTest, BeforeVersion13630NothingIsRead) {
  // Four 0xFF bytes are no valid marker, so the read could not succeed if it looked at them.
  MemStream s(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
  SF_NUMBER_MAP map;
  EXPECT_EQ(keyed_records_read(s.get(), &map, 13629), 1);
  // Starts at 7 to show that the call sets the group to 0 itself.
  std::int32_t group = 7;
  EXPECT_EQ(object_group_read(s.get(), &map, 13629, &group, 1), 1);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(bfs_tell(s.get()), 0u);
  EXPECT_TRUE(map.handles.empty());
}

TEST_F(KeyedTest, AnInconsistentRecordFailsTheSectionAndIsReleased) {
  // Each row spoils one field of a record that would otherwise be accepted, so a failure points at
  // one check.
  struct Row {
    const char* what;
    std::uint32_t marker, handle, def, data_length;
    const char* name;
    std::uint32_t extra;
  };
  const Row rows[] = {
      {"a word that is no marker", 0x12345671, 1, kDef, 3, "n", 0},
      {"a slot past the count", KEYED_RECORD_MARKER, 3, kDef, 3, "n", 0},
      {"an unknown definition", KEYED_RECORD_MARKER, 1, 999, 3, "n", 0},
      {"a data length the definition lacks", KEYED_RECORD_MARKER, 1, kDef, 4, "n", 0},
      {"an empty name", KEYED_RECORD_MARKER, 1, kDef, 3, "", 0},
      {"a value over 258 bytes", KEYED_RECORD_MARKER, 1, kDef, 3, "n", 259},
  };
  for (const Row& r : rows) {
    Bytes b;
    put_record_head(b, 1, 2, "r", 2);
    // Words are stored low byte first, so this replaces just the low byte of the marker. In the
    // first row it becomes 0x71; in the other rows the same byte is written again.
    b[0] = static_cast<std::uint8_t>(r.marker);
    put_subitem(b, r.handle, r.def, r.data_length, r.name, r.extra);
    put_u32(b, 0);
    put_u32(b, 0);
    put_u32(b, 0);
    MemStream s(b);
    SF_NUMBER_MAP map;
    EXPECT_EQ(keyed_records_read(s.get(), &map, 13638), 0) << r.what;
    // The record was begun before the fault was met, so a count of 0 shows that it was released
    // again.
    EXPECT_EQ(keyed_record_count(), 0) << r.what;
  }
  Bytes ok;
  put_record_head(ok, 1, 2, "r", 2);
  // The accepted side of the limits: the last of two slots and a value of exactly 258 bytes.
  put_subitem(ok, 2, kDef, 3, "n", 258);
  for (int i = 0; i < 3; ++i) put_u32(ok, 0);
  MemStream s(ok);
  SF_NUMBER_MAP map;
  EXPECT_EQ(keyed_records_read(s.get(), &map, 13638), 1);
  EXPECT_EQ(keyed_record_count(), 1);
}

}  // namespace
