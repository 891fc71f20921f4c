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
    EXPECT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
    EXPECT_EQ(opt_tree_write_all(t, &s), 1);
    void* block = nullptr;
    std::int32_t n = 0;
    bfs_close_mem(&s, &block, &n);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + n);
    VFree(block);
    return out;
  }
  int load(OPT_STORE* t, std::vector<std::uint8_t> bytes) {
    BFS s{};
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size() + 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size()));
    s.quiet_eof = 1;
    const int ok = opt_tree_load_stream(t, &s);
    bfs_close_mem(&s, nullptr, nullptr);
    return ok;
  }
  OPT_STORE t_{};
};

TEST_F(SettingsTree, KeysIgnoreCaseAndRefuseEmptyOrLongParts) {
  EXPECT_EQ(opt_tree_set_int(&t_, "Riv.Set.Total", 5), 1);
  EXPECT_EQ(opt_tree_get_int(&t_, "riv.SET.total", -1), 5);
  for (const char* bad : {"Riv..Total", ".Riv", "Riv.", ""}) EXPECT_EQ(opt_tree_set_int(&t_, bad, 1), 0) << bad;
  const std::string long_part = "A." + std::string(256, 'x');
  EXPECT_EQ(opt_tree_set_int(&t_, long_part.c_str(), 1), 0);
  EXPECT_EQ(opt_tree_set_int(&t_, ("A." + std::string(255, 'x')).c_str(), 1), 1);
}

TEST_F(SettingsTree, ValuesAndInnerNodesDoNotMix) {
  opt_tree_set_int(&t_, "One", 1);
  EXPECT_EQ(opt_tree_set_int(&t_, "One.Two", 2), 0);
  opt_tree_set_int(&t_, "A.B", 2);
  EXPECT_EQ(opt_tree_set_int(&t_, "A", 3), 0);
  EXPECT_EQ(opt_tree_set(&t_, "X", "a", 0, OPT_TEXT), nullptr);
  EXPECT_EQ(opt_tree_set(&t_, "X", "a", 1, 0x10000), nullptr);
}

TEST_F(SettingsTree, InlineAndPoolValues) {
  opt_tree_set(&t_, "V", "123456789012", 12, 40);
  OPT_NODE* v = opt_tree_find(&t_, "V", 0);
  EXPECT_EQ(v->type, 40);
  opt_tree_set(&t_, "V", "1234567890123", 13, 40);
  EXPECT_EQ(v->type, 40 | OPT_IN_BLOCK);
  std::uint8_t* block = v->block;
  opt_tree_set(&t_, "V", "12345678", 8, 40);
  EXPECT_EQ(v->type, 40 | OPT_IN_BLOCK);
  EXPECT_EQ(v->block, block);
  EXPECT_EQ(v->length, 8);
  opt_tree_set(&t_, "V", std::string(20, 'z').c_str(), 20, 40);
  EXPECT_NE(v->block, block);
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
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    OPT_STORE back{};
    opt_tree_init(&back);
    EXPECT_EQ(load(&back, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)), 0) << cut;
    opt_tree_free(&back);
  }
  // A count of nodes, and a value length, far beyond the bytes that follow.
  std::vector<std::uint8_t> many = {0xFF, 0xFF, 0xFF, 0x7F, 2, 'A', 0, 3, 0};
  std::vector<std::uint8_t> huge = {1, 0, 0, 0, 2, 'A', 0, 3, 0, 0xF0, 0xFF, 0xFF, 0x7F, 1, 2};
  // A key that grows past 255 characters through nesting.
  std::vector<std::uint8_t> deep;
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
    EXPECT_EQ(back.pool.first == nullptr || back.pool.first->size < 70000, true);
    opt_tree_free(&back);
  }
}

}  // namespace
