/*
 * Tests a store of variable-length items addressed by references from 1, with 0 meaning nothing
 * was stored. Deleting frees the reference at once but only counts the bytes as dead; a later add
 * reclaims them when their share grows too large. References still in use must read the same text
 * after that.
 */
#include "core/containers/vstore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string read(VSTORE* s, std::int32_t ref) {
  std::int32_t n = 0;
  if (!vstore_length(s, ref, &n)) return "<none>";
  std::string out(n, '\0');
  vstore_read(s, ref, out.data());
  return out;
}

TEST(ItemStore, DeletedSlotsAreReused) {
  VSTORE s;
  vstore_init(&s);
  EXPECT_EQ(vstore_add(&s, 0, "x"), 0);
  EXPECT_EQ(vstore_add(&s, -1, "x"), 0);
  EXPECT_EQ(vstore_add_string(&s, "a"), 1);
  EXPECT_EQ(vstore_add_string(&s, "bc"), 2);
  EXPECT_EQ(vstore_delete(&s, 1), 1);
  EXPECT_EQ(vstore_delete(&s, 1), 0);
  // The terminator is stored too, so "a" takes 2 bytes.
  EXPECT_EQ(s.dead, 2);
  EXPECT_EQ(vstore_add_string(&s, "de"), 1);
  EXPECT_EQ(read(&s, 1), std::string("de", 3));
  EXPECT_EQ(vstore_add_string(&s, "f"), 3);
  EXPECT_EQ(vstore_write(&s, 2, "XY"), 1);
  EXPECT_EQ(read(&s, 2), std::string("XY", 3));
  EXPECT_EQ(read(&s, 9), "<none>");
  vstore_clear(&s);
  EXPECT_EQ(s.items.count, 0);
}

TEST(ItemStore, CompactsWhenTooMuchIsDeadAndKeepsReferences) {
  VSTORE s;
  vstore_init(&s);
  std::vector<std::int32_t> refs;
  std::vector<std::string> texts;
  for (int i = 0; i < 50; ++i) {
    // Each text is 500 or 501 bytes and ends in its own number, so a mixed-up reference would
    // show.
    texts.push_back(std::string(499, static_cast<char>('A' + i % 26)) + std::to_string(i));
    refs.push_back(vstore_add(&s, static_cast<std::int32_t>(texts.back().size()), texts.back().data()));
  }
  ASSERT_GE(s.data.chunks.count, 3);
  // Together the two loops delete 20 of 50 texts, about 0.4 of the bytes.
  for (int i = 0; i < 50; i += 5) vstore_delete(&s, refs[i]);
  for (int i = 1; i < 50; i += 5) vstore_delete(&s, refs[i]);
  ASSERT_GT(static_cast<double>(s.dead) / s.data.total, 0.3);
  const std::int32_t extra = vstore_add(&s, 3, "new");
  EXPECT_EQ(s.dead, 0);
  EXPECT_LT(s.data.total, 50 * 502);
  for (int i = 0; i < 50; ++i)
    if (i % 5 > 1) {
      EXPECT_EQ(read(&s, refs[i]), texts[i]) << i;
    }
  EXPECT_EQ(read(&s, extra), "new");
  vstore_clear(&s);
}

}  // namespace
