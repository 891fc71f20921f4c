/*
 * Tests the table of stored views and its section in a scene file: writing, reading, searching,
 * deleting and importing from another file. The table is global, so the fixture creates and frees
 * it around each test, and some tests initialise it again to start empty. The section starts with
 * its size and a view count, and reading appends to the table, or leaves it unchanged when the
 * data does not hold together. Import walks through the beginning of a scene file, partly by way
 * of seams, until it reaches that same section.
 */
#include "core/scenefile/views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/files/bfs_le.h"
#include "core/tests/capture.h"
#include "core/tests/scenefile/memstream.h"

namespace {

using sf_test::Bytes;
using sf_test::MemStream;

// Fills the state with one repeated byte, so a view can be recognised by any state byte. strncpy
// adds no zero after a name of VIEW_NAME_MAX characters, so the ending relies on the struct having
// been zeroed first.
STORED_VIEW make_view(const std::string& name, std::uint8_t fill) {
  STORED_VIEW v{};
  std::memset(v.state, fill, sizeof v.state);
  std::strncpy(v.name, name.c_str(), VIEW_NAME_MAX);
  return v;
}

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { views_table_init(); }
  void TearDown() override { views_table_free(); }
  test_capture::Capture capture_;
};

TEST_F(ViewsTest, TheSectionHoldsSizeCountAZeroByteAndEachViewsStateAndName) {
  MemStream empty;
  ASSERT_EQ(views_write(empty.get()), 1);
  // An empty table writes a size of 2 and a count of 0; the extra zero byte appears only when
  // there are views.
  EXPECT_EQ(empty.bytes(), (Bytes{2, 0, 0, 0}));

  const STORED_VIEW a = make_view("Фасад", 0x11);
  const STORED_VIEW b = make_view("", 0x22);
  views_append(&a);
  views_append(&b);
  Bytes want;
  // The size does not count itself: 3 bytes for the count and the zero byte, then for each view
  // 118 of state, a length byte, the name and its zero. With names of 5 and 0 bytes that is 3 +
  // 125 + 120 = 248.
  sf_test::put_u16(want, 3 + (5 + 120) + (0 + 120));
  sf_test::put_u16(want, 2);
  sf_test::put_u8(want, 0);
  want.insert(want.end(), VIEW_STATE_SIZE, 0x11);
  sf_test::put_string(want, "Фасад");
  want.insert(want.end(), VIEW_STATE_SIZE, 0x22);
  sf_test::put_string(want, "");
  MemStream s;
  ASSERT_EQ(views_write(s.get()), 1);
  EXPECT_EQ(s.bytes(), want);
  EXPECT_EQ(capture_.boxes().count(), 0u);
  EXPECT_TRUE(test_capture::lines().empty());
}

TEST_F(ViewsTest, ViewsBeyond32000BytesAreDroppedWithAWarning) {
  // 300 names of 80 characters: 200 bytes each after the 3-byte head, so 159 fit.
  for (int i = 0; i < 300; ++i) {
    // The number comes first and padding fills the rest, so the 300 names differ while having the
    // same length.
    std::string name = std::to_string(i);
    name.resize(VIEW_NAME_MAX, 'x');
    const STORED_VIEW v = make_view(name, static_cast<std::uint8_t>(i));
    ASSERT_EQ(views_append(&v), 1);
  }
  MemStream s;
  ASSERT_EQ(views_write(s.get()), 1);
  const Bytes bytes = s.bytes();
  const unsigned size = bytes[0] | (bytes[1] << 8);
  // 159 views take 3 + 159 * 200 = 31803 bytes; one more would make 32003 and pass the limit.
  EXPECT_EQ(size, 3u + 159u * 200u);
  EXPECT_EQ(bytes[2] | (bytes[3] << 8), 159);
  EXPECT_EQ(bytes.size(), 2u + size);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  EXPECT_NE(test_capture::lines()[0].find("159 / 300"), std::string::npos) << test_capture::lines()[0];

  // What was written reads back as the first 159 views.
  views_table_init();
  s.rewind();
  ASSERT_EQ(views_read(s.get(), 0), 1);
  ASSERT_EQ(views_count(), 159);
  // Numbers given to views_find start at 1, so view 159 is the one made with i = 158.
  EXPECT_EQ(views_find(nullptr, 159)->state[0], 158);
  EXPECT_EQ(std::strlen(views_find(nullptr, 159)->name), 80u);
}

TEST_F(ViewsTest, FindDeleteAndReadingWithSkip) {
  const STORED_VIEW a = make_view("Кухня", 1);
  const STORED_VIEW b = make_view("Plan", 2);
  views_append(&a);
  views_append(&b);
  // With a name the search ignores case, Cyrillic included, but needs the whole name, so "Pla"
  // finds nothing. With a null name the second argument is the view's number, and 0 or a number
  // past the end gives null.
  EXPECT_EQ(views_find("КУХНЯ", 0), views_find(nullptr, 1));
  EXPECT_EQ(views_find("plan", 0)->state[0], 2);
  EXPECT_EQ(views_find("Pla", 0), nullptr);
  EXPECT_EQ(views_find(nullptr, 3), nullptr);
  EXPECT_EQ(views_find(nullptr, 0), nullptr);

  MemStream s;
  ASSERT_EQ(views_write(s.get()), 1);
  // Both calls return the number they were given, though just the second one removes a view; the
  // count is what tells them apart. After a deletion the later views move down by one.
  EXPECT_EQ(views_delete(3), 3);
  EXPECT_EQ(views_count(), 2);
  EXPECT_EQ(views_delete(1), 1);
  ASSERT_EQ(views_count(), 1);
  EXPECT_STREQ(views_find(nullptr, 1)->name, "Plan");

  s.rewind();
  ASSERT_EQ(views_read(s.get(), 1), 1);
  EXPECT_EQ(views_count(), 1);
  EXPECT_EQ(bfs_bytes_left(s.get()), 0u);  // skipped, yet read to its end
  s.rewind();
  ASSERT_EQ(views_read(s.get(), 0), 1);
  // The two views read are added behind the one that remained, and a second "Plan" is accepted
  // beside the first.
  ASSERT_EQ(views_count(), 3);
  EXPECT_STREQ(views_find(nullptr, 2)->name, "Кухня");
}

TEST_F(ViewsTest, AShortSectionFailsTheRead) {
  Bytes bytes;
  // The size is right for one view with a one-character name: 3 + 118 + 3. The bytes stop after
  // the name's length, so the failure comes from the stream ending.
  sf_test::put_u16(bytes, 3 + 121);
  sf_test::put_u16(bytes, 1);
  sf_test::put_u8(bytes, 0);
  bytes.insert(bytes.end(), VIEW_STATE_SIZE, 7);
  sf_test::put_u8(bytes, 2);  // the name's length byte, then nothing
  MemStream s(bytes);
  s.get()->quiet_eof = 1;
  EXPECT_EQ(views_read(s.get(), 0), 0);
  EXPECT_EQ(views_count(), 0);
}

TEST_F(ViewsTest, ADamagedSectionLeavesTheTableAsItWas) {
  const STORED_VIEW kept = make_view("kept", 9);
  struct Case {
    const char* what;
    unsigned size, count;
    int whole_views;  // written whole before the damage
  };
  for (const Case& c : {Case{"second view cut short", 3 + 2 * 123, 2, 1},
                        Case{"count beyond the size", 3 + 123, 200, 1},
                        Case{"names beyond the size", 3 + 123 - 1, 1, 1}}) {
    // Begins each case with the single view "kept", so that a view taken over from the damaged
    // data would show in the count.
    views_table_init();
    ASSERT_EQ(views_append(&kept), 1);
    Bytes bytes;
    sf_test::put_u16(bytes, c.size);
    sf_test::put_u16(bytes, c.count);
    sf_test::put_u8(bytes, 0);
    // The view written here is whole, so a reader that appended as it went along would already
    // have added it when the damage is met.
    for (int i = 0; i < c.whole_views; ++i) {
      bytes.insert(bytes.end(), VIEW_STATE_SIZE, 7);
      sf_test::put_u8(bytes, 5);
      for (char ch : std::string("abcd")) sf_test::put_u8(bytes, static_cast<std::uint8_t>(ch));
      sf_test::put_u8(bytes, 0);
    }
    MemStream s(bytes);
    s.get()->quiet_eof = 1;
    EXPECT_EQ(views_read(s.get(), 0), 0) << c.what;
    ASSERT_EQ(views_count(), 1) << c.what;
    EXPECT_STREQ(views_find(nullptr, 1)->name, "kept") << c.what;
  }
}

// A scene file's beginning as the import sees it through its seams: the
// header checks pass, the extents, a body version, a layer table of one byte,
// the count of sub-sections, frames and ambient light, then the views.
Bytes scene_with_views(std::uint32_t version, unsigned sections) {
  Bytes b(48, 0);  // two extents points of zeros
  sf_test::put_u32(b, version);
  sf_test::put_u8(b, 0xAB);  // the layer table
  sf_test::put_u8(b, sections);
  // Two sized blocks stand before the views, a size of 2 with two bytes and a size of 4 with four
  // bytes, which makes the views the third sub-section.
  sf_test::put_u16(b, 2);
  sf_test::put_u16(b, 0);
  sf_test::put_u16(b, 4);
  sf_test::put_u32(b, 0xCCCCCCCC);
  // One view named "Z" takes 118 bytes of state, a length byte, the letter and a zero, 121 in all.
  sf_test::put_u16(b, 3 + 121);
  sf_test::put_u16(b, 1);
  sf_test::put_u8(b, 0);
  b.insert(b.end(), VIEW_STATE_SIZE, 9);
  sf_test::put_string(b, "Z");
  return b;
}

TEST_F(ViewsTest, ImportAppendsTheViewsOfANewEnoughSceneFile) {
  app_seams.scene_check_signature = [](BFS*, void*, std::uint8_t* version, std::uint8_t*) {
    *version = 171;
    return 1;
  };
  app_seams.scene_check_access = [](void*, int) { return 1; };
  // Takes the version from the stream itself, so each case decides through its bytes which version
  // the import sees.
  views_import_seams.views_import_body_start = [](BFS* s, std::int32_t* version) {
    std::uint32_t v = 0;
    const int ok = sf::get_u32(s, &v);
    *version = static_cast<std::int32_t>(v);
    return ok;
  };
  // Moves past the one-byte layer table by reading it without a buffer.
  views_import_seams.views_import_layers_skip = [](BFS* s) { return bfs_read(s, nullptr, 1) == 1 ? 1 : 0; };
  const STORED_VIEW a = make_view("A", 1);
  views_append(&a);
  struct Case {
    std::uint32_t version;
    unsigned sections;
    int result;
  };
  // Only the first case qualifies: 13636 is one version too old, and with a count of 2 the
  // sub-sections end before the views.
  for (const Case c : {Case{13637, 3, 1}, Case{13636, 3, 0}, Case{13638, 2, 0}}) {
    MemStream s(scene_with_views(c.version, c.sections));
    EXPECT_EQ(views_import(s.get()), c.result) << c.version << " " << c.sections;
  }
  // The refused cases added nothing: "A" and the single imported view remain.
  ASSERT_EQ(views_count(), 2);
  EXPECT_STREQ(views_find(nullptr, 2)->name, "Z");
  // Index 117 is the last state byte, which shows that the state was copied to its end.
  EXPECT_EQ(views_find(nullptr, 2)->state[117], 9);
  // The fixture restores just the table, so the seams set here have to be cleared by the test
  // itself.
  app_seams.scene_check_signature = nullptr;
  app_seams.scene_check_access = nullptr;
  views_import_seams.views_import_body_start = nullptr;
  views_import_seams.views_import_layers_skip = nullptr;
}

}  // namespace
