/*
 * Tests a settings tree held by the caller: dotted keys lead through inner nodes to typed values,
 * which can be written to a byte stream and rebuilt from it. The helper written() turns a tree
 * into bytes, and load() feeds real or hand-made bytes to one of two loaders. The hand-made
 * streams show the layout: a four-byte count of nodes, then for each node a length byte, the name
 * with its terminator, two type bytes, and either a child count or a value length with its data. A
 * tree is set up with opt_tree_init and released with opt_tree_free.
 */
#include "core/settings/opttree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/tests/capture.h"
#include "core/text/textutil.h"

namespace {

class SettingsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    opt_tree_init(&t_);
  }
  void TearDown() override { opt_tree_free(&t_); }

  // The tree written into memory.
  std::vector<std::uint8_t> written(OPT_STORE* t) {
    BFS s{};
    // With no block given, the stream makes its own memory. bfs_close_mem hands that memory over
    // with its length, so it is released with VFree once the bytes are copied.
    EXPECT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
    EXPECT_EQ(opt_tree_write_all(t, &s), 1);
    void* block = nullptr;
    std::int32_t n = 0;
    bfs_close_mem(&s, &block, &n);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + n);
    VFree(block);
    return out;
  }
  int load(OPT_STORE* t, std::vector<std::uint8_t> bytes, bool skip_long = false) {
    BFS s{};
    // One spare byte keeps the request above zero for an empty stream, which is the first cut of
    // the truncation test.
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size() + 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size()));
    s.quiet_eof = 1;
    const int ok = skip_long ? opt_tree_read_skipping_long(t, &s) : opt_tree_load_stream(t, &s);
    bfs_close_mem(&s, nullptr, nullptr);
    return ok;
  }
  OPT_STORE t_{};
};

TEST_F(SettingsTree, KeysIgnoreCaseAndRefuseEmptyOrLongParts) {
  EXPECT_EQ(opt_tree_set_int(&t_, "Riv.Set.Total", 5), 1);
  EXPECT_EQ(opt_tree_get_int(&t_, "riv.SET.total", -1), 5);
  for (const char* bad : {"Riv..Total", ".Riv", "Riv.", ""}) EXPECT_EQ(opt_tree_set_int(&t_, bad, 1), 0) << bad;
  // The limit here is per part: 255 letters pass although the whole key then has 257 characters,
  // while a part of 256 is refused.
  const std::string long_part = "A." + std::string(256, 'x');
  EXPECT_EQ(opt_tree_set_int(&t_, long_part.c_str(), 1), 0);
  EXPECT_EQ(opt_tree_set_int(&t_, ("A." + std::string(255, 'x')).c_str(), 1), 1);
}

TEST_F(SettingsTree, ValuesAndInnerNodesDoNotMix) {
  // One holds a value and so cannot gain a child; A has a child and so cannot take a value.
  opt_tree_set_int(&t_, "One", 1);
  EXPECT_EQ(opt_tree_set_int(&t_, "One.Two", 2), 0);
  opt_tree_set_int(&t_, "A.B", 2);
  EXPECT_EQ(opt_tree_set_int(&t_, "A", 3), 0);
  EXPECT_EQ(opt_tree_set(&t_, "X", "a", 0, OPT_TEXT), nullptr);
  EXPECT_EQ(opt_tree_set(&t_, "X", "a", 1, 0x10000), nullptr);
}

TEST_F(SettingsTree, InlineAndPoolValues) {
  // Twelve bytes fit in the node itself; thirteen need a pool block, which OPT_IN_BLOCK in the
  // type marks.
  opt_tree_set(&t_, "V", "123456789012", 12, 40);
  OPT_NODE* v = opt_tree_find(&t_, "V", 0);
  EXPECT_EQ(v->type, 40);
  opt_tree_set(&t_, "V", "1234567890123", 13, 40);
  EXPECT_EQ(v->type, 40 | OPT_IN_BLOCK);
  std::uint8_t* block = v->block;
  // A shorter value reuses the block and stays there, even though 8 bytes would fit in the node.
  // The 20 bytes that follow outgrow it and get another block.
  opt_tree_set(&t_, "V", "12345678", 8, 40);
  EXPECT_EQ(v->type, 40 | OPT_IN_BLOCK);
  EXPECT_EQ(v->block, block);
  EXPECT_EQ(v->length, 8);
  opt_tree_set(&t_, "V", std::string(20, 'z').c_str(), 20, 40);
  EXPECT_NE(v->block, block);
  // opt_tree_value_of reports the type without the OPT_IN_BLOCK mark, so the caller sees the 40 it
  // stored.
  std::int32_t length = 0;
  std::uint8_t type = 0;
  EXPECT_EQ(std::memcmp(opt_tree_value_of(v, &length, &type), std::string(20, 'z').data(), 20), 0);
  EXPECT_EQ(type, 40);
}

TEST_F(SettingsTree, TypedReads) {
  opt_tree_set_int(&t_, "I", 77);
  std::uint8_t buf[8];
  EXPECT_EQ(opt_tree_get(&t_, "I", buf, 8, OPT_ANY), 4);
  EXPECT_EQ(opt_tree_get(&t_, "I", buf, 8, OPT_DOUBLE), 0);
  // Without a buffer the call still reports a count: the smaller of the 4 bytes stored and the 2
  // asked for.
  EXPECT_EQ(opt_tree_get(&t_, "I", nullptr, 2, OPT_INT), 2);
  EXPECT_EQ(opt_tree_get_double(&t_, "I", 1.5), 1.5);
  char text[3];
  EXPECT_EQ(opt_tree_get_text(&t_, "Missing", text, 3, "abc"), 2);
  EXPECT_STREQ(text, "ab");
  opt_tree_set_text(&t_, "T", "hello");
  std::string s;
  opt_tree_get_string(&t_, &s, "T", "x");
  EXPECT_EQ(s, "hello");
  opt_tree_get_string(&t_, &s, "I", "x");
  EXPECT_EQ(s, "x");
}

TEST_F(SettingsTree, WrittenAndReadBackIsTheSameBytesIncluded) {
  opt_tree_set_int(&t_, "Riv.Set.Total", 5);
  opt_tree_set_text(&t_, "Riv.Mappers", "some longer text value");
  opt_tree_set_double(&t_, "Zeta", 2.5);
  opt_tree_set(&t_, "Riv.Set.Raw", "\x01\x02\x03", 3, 200);
  opt_tree_set_byte(&t_, "Alpha.B", 7);
  const auto bytes = written(&t_);
  OPT_STORE back{};
  opt_tree_init(&back);
  ASSERT_EQ(load(&back, bytes), 1);
  // Comparing the second writing with the first covers types, lengths and node order at once.
  EXPECT_EQ(written(&back), bytes);
  EXPECT_EQ(opt_tree_get_int(&back, "Riv.Set.Total", 0), 5);
  std::uint8_t raw[3];
  EXPECT_EQ(opt_tree_get(&back, "riv.set.raw", raw, 3, 200), 3);
  opt_tree_free(&back);
}

TEST_F(SettingsTree, TruncatedOrLyingStreamsAreRefused) {
  test_capture::Capture capture;  // the stream reports its short reads
  opt_tree_set_int(&t_, "Group.Value", 5);
  const auto bytes = written(&t_);
  // Each shorter prefix has to fail, from the empty stream to the one that lacks just its last
  // byte.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    OPT_STORE back{};
    opt_tree_init(&back);
    EXPECT_EQ(load(&back, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)), 0) << cut;
    opt_tree_free(&back);
  }
  // A count of nodes, and a value length, far beyond the bytes that follow.
  std::vector<std::uint8_t> many = {0xFF, 0xFF, 0xFF, 0x7F, 2, 'A', 0, 3, 0};
  // One leaf named A claims 0x7FFFFFF0 value bytes, but two follow.
  std::vector<std::uint8_t> huge = {1, 0, 0, 0, 2, 'A', 0, 3, 0, 0xF0, 0xFF, 0xFF, 0x7F, 1, 2};
  // A key that grows past 255 characters through nesting.
  std::vector<std::uint8_t> deep;
  // Three names of 100 letters and two dots give 302 characters; at the second level the key is
  // still within the limit at 201.
  for (int level = 0; level < 3; ++level) {
    deep.insert(deep.end(), {1, 0, 0, 0, 101});
    deep.insert(deep.end(), 100, 'k');
    deep.insert(deep.end(), {0, 0, 0});
  }
  deep.insert(deep.end(), {0, 0, 0, 0});
  for (const auto& bad : {many, huge, deep}) {
    OPT_STORE back{};
    opt_tree_init(&back);
    EXPECT_EQ(load(&back, bad), 0);
    // A pool block near the claimed size would mean that memory was taken before the length was
    // checked against the stream.
    EXPECT_EQ(back.pool.first == nullptr || back.pool.first->size < 70000, true);
    opt_tree_free(&back);
  }
}

TEST_F(SettingsTree, KeysPast255CharactersArePassedOverWhenAskedAndTheRestLoads) {
  // Level 1: branch "k"*100 holding branch "m"*100 holding leaf "n"*60 (key of
  // 262 characters) and leaf "ok"; then a top leaf "Last".
  auto string = [](std::vector<std::uint8_t>* v, const std::string& text) {
    // The length byte counts the terminator, so a name of 60 letters is announced as 61.
    v->push_back(static_cast<std::uint8_t>(text.size() + 1));
    v->insert(v->end(), text.begin(), text.end());
    v->push_back(0);
  };
  auto u32 = [](std::vector<std::uint8_t>* v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v->push_back(static_cast<std::uint8_t>(x >> (8 * i)));
  };
  std::vector<std::uint8_t> b;
  u32(&b, 2);
  string(&b, std::string(100, 'k'));
  b.insert(b.end(), {0, 0});
  u32(&b, 1);
  string(&b, std::string(100, 'm'));
  b.insert(b.end(), {0, 0});
  // Three children: the leaf with the long key, the branch with the long key, and ok.
  u32(&b, 3);
  string(&b, std::string(60, 'n'));
  b.insert(b.end(), {3, 0});
  u32(&b, 4);
  u32(&b, 0x11111111);
  string(&b, std::string(60, 'p'));  // a branch past the limit, with a leaf below
  b.insert(b.end(), {0, 0});
  // Passing over a branch means walking its children too; a byte left behind here would shift the
  // reads of ok and Last.
  u32(&b, 1);
  string(&b, "q");
  b.insert(b.end(), {1, 0});
  u32(&b, 1);
  b.push_back(9);
  string(&b, "ok");
  b.insert(b.end(), {3, 0});
  u32(&b, 4);
  u32(&b, 7);
  string(&b, "Last");
  b.insert(b.end(), {3, 0});
  u32(&b, 4);
  u32(&b, 8);

  OPT_STORE back{};
  opt_tree_init(&back);
  ASSERT_EQ(load(&back, b, true), 1);
  const std::string mid = std::string(100, 'k') + "." + std::string(100, 'm');
  EXPECT_EQ(opt_tree_get_int(&back, (mid + ".ok").c_str(), 0), 7);
  EXPECT_EQ(opt_tree_get_int(&back, "Last", 0), 8);  // read after the skipped values: they were passed whole
  EXPECT_EQ(opt_tree_find(&back, (mid + "." + std::string(60, 'n')).c_str(), 0), nullptr);
  opt_tree_free(&back);
  // The plain loader still refuses the stream.
  EXPECT_EQ(load(&back, b), 0);
  opt_tree_free(&back);
}

TEST_F(SettingsTree, AKeyTooLongToReadBackIsLeftOutOfTheWrite) {
  opt_tree_set_int(&t_, "A.B", 1);
  // In memory the part length is what counts, so this key is accepted. The writer drops it,
  // because the plain loader would refuse the whole stream over it.
  ASSERT_EQ(opt_tree_set_int(&t_, ("A." + std::string(254, 'x')).c_str(), 2), 1);  // 256 characters
  ASSERT_EQ(opt_tree_set_int(&t_, ("A." + std::string(253, 'y')).c_str(), 3), 1);  // 255
  OPT_STORE back{};
  opt_tree_init(&back);
  ASSERT_EQ(load(&back, written(&t_)), 1);
  EXPECT_EQ(opt_tree_get_int(&back, "A.B", 0), 1);
  EXPECT_EQ(opt_tree_get_int(&back, ("A." + std::string(253, 'y')).c_str(), 0), 3);
  // B and the y leaf. The child count in the stream has to leave out the dropped node, or the
  // loader would look for a third child.
  EXPECT_EQ(opt_tree_find(&back, "A", 0)->children.count, 2);
  opt_tree_free(&back);
}

}  // namespace
