#include "core/containers/tagged.h"

#include <gtest/gtest.h>

#include "core/containers/htab.h"

namespace {

class TaggedTest : public ::testing::Test {
 protected:
  void SetUp() override { htab_reset_error(); }
  void TearDown() override {
    handle_table_free();
    htab_reset_error();
  }
  // The lookup's record and whether it left the bad-handle code.
  static bool refused(HANDLE_RECORD* r) {
    const bool bad = !r && htab_last_error_code() == HTAB_ERR_BAD_HANDLE;
    htab_reset_error();
    return bad;
  }
};

TEST_F(TaggedTest, LookupsCheckTheKindAndTheRange) {
  std::int32_t plain = 0, kind1 = 0;
  HANDLE_RECORD* a = handle_new(0, &plain);
  HANDLE_RECORD* b = handle_new(1, &kind1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(kind1, 2);
  a->user[0] = 7;
  EXPECT_EQ(handle_get(0, plain), a);
  EXPECT_EQ(handle_get(1, kind1), b);
  EXPECT_EQ(handle_get(0x101, kind1), b);  // the low 8 bits of the kind
  EXPECT_EQ(handle_of(b), kind1);
  struct Case {
    int kind;
    std::int32_t handle;
  };
  // Kind 0 fails alike (no fatal end): a wrong kind, handle 0, beyond the table.
  for (const Case c : {Case{1, plain}, Case{0, kind1}, Case{0, 0}, Case{1, 0}, Case{0, 3}, Case{1, -5}}) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.handle);
    EXPECT_TRUE(refused(handle_get(c.kind, c.handle)));
  }
  EXPECT_EQ(handle_get(0, plain)->user[0], 7);
}

TEST_F(TaggedTest, ChildrenAnswerOnlyToTheirOwner) {
  std::int32_t h1 = 0, h2 = 0, c = 0, loose = 0;
  HANDLE_RECORD* owner = handle_new(1, &h1);
  HANDLE_RECORD* other = handle_new(1, &h2);
  HANDLE_RECORD* child = handle_new_child(owner, &c);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->tag, HANDLE_CHILD_MARK | static_cast<std::uint32_t>(h1));
  EXPECT_EQ(owner->children.count, 1);
  EXPECT_EQ(handle_get_child(owner, c), child);
  EXPECT_TRUE(refused(handle_get_child(other, c)));
  EXPECT_TRUE(refused(handle_get(1, c)));
  EXPECT_TRUE(refused(handle_get_child(owner, h2)));
  // Without an owner: a plain record of kind 0.
  ASSERT_TRUE(handle_new_child(nullptr, &loose));
  EXPECT_NE(handle_get(0, loose), nullptr);
}

TEST_F(TaggedTest, FreedHandlesFindNothingAndKindOneReusesThem) {
  std::int32_t owner_h = 0, child_h = 0, again = 0, appended = 0;
  HANDLE_RECORD* owner = handle_new(1, &owner_h);
  ASSERT_TRUE(handle_new_child(owner, &child_h));
  ASSERT_TRUE(handle_free(owner_h));
  EXPECT_TRUE(refused(handle_get(1, owner_h)));
  EXPECT_EQ(handle_free(owner_h), 0);
  EXPECT_EQ(handle_free(child_h), 0);  // it went with its owner
  // Kind 1 takes a free slot; kind 0 always appends.
  ASSERT_TRUE(handle_new(0, &appended));
  EXPECT_EQ(appended, 3);
  HANDLE_RECORD* reused = handle_new(1, &again);
  ASSERT_TRUE(reused);
  EXPECT_TRUE(again == owner_h || again == child_h);
  EXPECT_EQ(reused->children.count, 0);
  EXPECT_EQ(reused->user[0], 0);
}

}  // namespace
