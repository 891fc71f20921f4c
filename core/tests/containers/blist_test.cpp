#include "core/containers/blist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Element {
  BLIST_LINKS links;
  std::int32_t value;
  std::int32_t pad;
};

class BlistTest : public ::testing::Test {
 protected:
  void SetUp() override { barr_init(&a_, sizeof(Element)); }
  void TearDown() override { barr_free(&a_); }

  // A new element of the array (not in any list), holding value.
  std::int32_t make(std::int32_t value) {
    Element e{{0, 0}, value, 0};
    barr_append(&a_, &e);
    return a_.count;
  }
  Element& at(std::int32_t index) { return *static_cast<Element*>(barr_at(&a_, index - 1)); }
  // The list's indices walked forward and backward must agree with its head.
  std::vector<std::int32_t> walk(const BLIST_HEAD& head) {
    std::vector<std::int32_t> forward;
    for (std::int32_t i = head.first; i && forward.size() <= 100; i = at(i).links.next) forward.push_back(i);
    std::vector<std::int32_t> backward;
    for (std::int32_t i = head.last; i && backward.size() <= 100; i = at(i).links.prev)
      backward.insert(backward.begin(), i);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<std::int32_t>(forward.size()), head.count);
    return forward;
  }
  using V = std::vector<std::int32_t>;

  BARR a_{};
};

TEST_F(BlistTest, AppendInsertBeforeAndUnlink) {
  BLIST_HEAD head{};
  const std::int32_t e1 = make(1), e2 = make(2), e3 = make(3), e4 = make(4);
  ASSERT_TRUE(blist_append(&a_, &head, e1));
  ASSERT_TRUE(blist_append(&a_, &head, e3));
  ASSERT_TRUE(blist_insert_before(&a_, &head, e3, e2));
  ASSERT_TRUE(blist_insert_before(&a_, &head, e1, e4));  // a new first
  EXPECT_EQ(walk(head), (V{e4, e1, e2, e3}));
  ASSERT_TRUE(blist_unlink(&a_, &head, e4));
  ASSERT_TRUE(blist_unlink(&a_, &head, e3));
  ASSERT_TRUE(blist_unlink(&a_, &head, e1));
  EXPECT_EQ(walk(head), (V{e2}));
  // An element of no list (prev 0, not the first) is left alone.
  ASSERT_TRUE(blist_unlink(&a_, &head, e3));
  EXPECT_EQ(walk(head), (V{e2}));
}

TEST_F(BlistTest, InsertReusesTheFreedIndexFirst) {
  BLIST_HEAD free_list{}, head{};
  std::int32_t a = 0, b = 0, c = 0;
  const Element record{{0, 0}, 42, 0};
  ASSERT_TRUE(blist_insert(&a_, &free_list, &head, nullptr, 0, &a));  // empty free list: appended
  ASSERT_TRUE(blist_insert(&a_, &free_list, &head, &record, 0, &b));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(at(b).value, 42);
  ASSERT_TRUE(blist_unlink(&a_, &head, a));
  ASSERT_TRUE(blist_append(&a_, &free_list, a));
  ASSERT_TRUE(blist_insert(&a_, &free_list, &head, nullptr, b, &c));
  EXPECT_EQ(c, a);  // exactly the freed one
  EXPECT_EQ(free_list.count, 0);
  EXPECT_EQ(at(c).value, 0);  // overwritten with zeros
  EXPECT_EQ(walk(head), (V{c, b}));
  EXPECT_EQ(a_.count, 2);
}

TEST_F(BlistTest, SpliceLinksBothDirectionsAtTheSeam) {
  BLIST_HEAD head{}, other{};
  const std::int32_t e1 = make(1), e2 = make(2), o1 = make(3), o2 = make(4);
  blist_append(&a_, &head, e1);
  blist_append(&a_, &head, e2);
  blist_append(&a_, &other, o1);
  blist_append(&a_, &other, o2);
  const BLIST_HEAD before = other;
  ASSERT_TRUE(blist_splice(&a_, &head, 0, &other));
  EXPECT_EQ(walk(head), (V{e1, e2, o1, o2}));
  EXPECT_EQ(other.first, before.first);  // left as it was
  EXPECT_EQ(other.count, before.count);
  ASSERT_TRUE(blist_unlink(&a_, &head, o1));  // the first moved element
  EXPECT_EQ(walk(head), (V{e1, e2, o2}));

  BLIST_HEAD more{}, empty{};
  const std::int32_t m1 = make(5);
  blist_append(&a_, &more, m1);
  ASSERT_TRUE(blist_splice(&a_, &head, e1, &more));  // before the first
  EXPECT_EQ(walk(head), (V{m1, e1, e2, o2}));
  ASSERT_TRUE(blist_splice(&a_, &empty, 0, &head));  // an empty head takes it as it is
  EXPECT_EQ(walk(empty), (V{m1, e1, e2, o2}));
}

TEST_F(BlistTest, RingsOpenAndShrinkToALinearList) {
  // A ring of three: first equals last, links circular.
  const std::int32_t r1 = make(1), r2 = make(2), r3 = make(3);
  at(r1).links = {r2, r3};
  at(r2).links = {r3, r1};
  at(r3).links = {r1, r2};
  BLIST_HEAD ring{r1, r1, 3};
  ASSERT_TRUE(blist_unlink(&a_, &ring, r1));
  EXPECT_EQ(ring.first, r2);
  EXPECT_EQ(ring.last, r2);
  EXPECT_EQ(ring.count, 2);
  ASSERT_TRUE(blist_unlink(&a_, &ring, r3));  // a ring of two down to one
  EXPECT_EQ(ring.count, 1);
  EXPECT_EQ(at(r2).links.next, 0);
  EXPECT_EQ(at(r2).links.prev, 0);
  EXPECT_EQ(walk(ring), (V{r2}));

  // Opening at the element after a given one.
  at(r1).links = {r2, r3};
  at(r2).links = {r3, r1};
  at(r3).links = {r1, r2};
  BLIST_HEAD open{r1, r1, 3};
  ASSERT_TRUE(blist_open_ring(&a_, &open, -r2));
  EXPECT_EQ(walk(open), (V{r3, r1, r2}));
  ASSERT_TRUE(blist_open_ring(&a_, &open, 0));  // linear now: nothing happens
  EXPECT_EQ(walk(open), (V{r3, r1, r2}));
}

TEST_F(BlistTest, SplicingARingOpensItAtItsFirst) {
  BLIST_HEAD head{};
  const std::int32_t e1 = make(1), r1 = make(2), r2 = make(3);
  blist_append(&a_, &head, e1);
  at(r1).links = {r2, r2};
  at(r2).links = {r1, r1};
  BLIST_HEAD ring{r1, r1, 2};
  ASSERT_TRUE(blist_splice(&a_, &head, 0, &ring));
  EXPECT_EQ(walk(head), (V{e1, r1, r2}));
}

TEST_F(BlistTest, NthAndChain) {
  BLIST_HEAD head{};
  BLIST_CHAIN chain{0, 0};
  std::vector<std::int32_t> made;
  for (int v = 0; v < 3; ++v) {
    made.push_back(make(v));
    chain.added = made.back();
    ASSERT_TRUE(blist_chain(&a_, &chain));
  }
  head = {made[0], made[2], 3};
  EXPECT_EQ(walk(head), made);
  std::int32_t out = -1;
  ASSERT_TRUE(blist_nth(&head, &a_, 2, &out));
  EXPECT_EQ(out, made[2]);
  ASSERT_TRUE(blist_nth(&head, &a_, 3, &out));  // the count: past the last
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(blist_nth(&head, &a_, 4, &out));
  EXPECT_FALSE(blist_nth(&head, &a_, -1, &out));
}

// A link that names no element of the array fails the operation before it
// changes anything, instead of reading outside the array.
TEST_F(BlistTest, ADamagedListFails) {
  BLIST_HEAD head{};
  const std::int32_t e1 = make(1), e2 = make(2);
  blist_append(&a_, &head, e1);
  blist_append(&a_, &head, e2);
  at(e2).links.prev = 999;
  const BLIST_HEAD saved = head;
  EXPECT_FALSE(blist_unlink(&a_, &head, e2));
  EXPECT_FALSE(blist_insert_before(&a_, &head, e2, make(3)));
  EXPECT_EQ(head.count, saved.count);
  head.last = 777;
  EXPECT_FALSE(blist_append(&a_, &head, make(4)));
  EXPECT_FALSE(blist_unlink(&a_, &head, 0));
  EXPECT_FALSE(blist_unlink(&a_, &head, 500));
  BLIST_HEAD bad{5000, 5000, 1};
  std::int32_t out = 0;
  EXPECT_FALSE(blist_nth(&bad, &a_, 1, &out));
}

}  // namespace
