/*
 * Exercises the attribute sets that objects refer to by number: sharing with a reference count,
 * splitting when one sharer changes, set arithmetic, the size limit and compaction of the pair
 * store. Some tests work through objects with obj_set_attr, others build bare sets with set_of and
 * read them back with pairs. The store is global state that the fixture starts and frees around
 * each test, and an id of 0 stands for no set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"

#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

// Values by text: the number in the text is the value's id.
int find_value(std::int32_t, const char* text, std::int32_t* value) {
  *value = std::atoi(text);
  return 1;
}

class AttrTest : public ModelTest {
 protected:
  // The base set-up clears model_seams, so the text lookup has to be installed after it.
  void SetUp() override {
    ModelTest::SetUp();
    model_seams.attr_find_value = &find_value;
  }
  // attr_load_pairs hands over an allocated array and puts its length in r; the pairs are copied
  // out before the array is freed here.
  static std::vector<ATTR_PAIR> pairs(std::int32_t id) {
    ATTR_SET_REC r;
    ATTR_PAIR* p = attr_load_pairs(id, &r);
    std::vector<ATTR_PAIR> v(p, p + r.count);
    VFree(p);
    return v;
  }
  static std::int32_t set_of(std::initializer_list<ATTR_PAIR> p) {
    ATTR_SET_REC r{};
    r.count = static_cast<std::int16_t>(p.size());
    return attr_store_write_set(&r, std::data(p));
  }
};

TEST_F(AttrTest, AChangeToASharedSetLeavesTheOtherObjectAlone) {
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(obj_set_attr(1, a, "10"));
  const std::int32_t first = a->attr_set;
  EXPECT_EQ(attr_rec_get(first)->refs, 1);
  ENT_HEADER* b = line({0, 0, 0}, {1, 0, 0});
  attr_share(a, b);
  EXPECT_EQ(b->attr_set, first);
  EXPECT_EQ(attr_rec_get(first)->refs, 2);

  // Two objects use the set, so b gets a new one and the first drops back to one reference.
  // Writing in place would turn a's 10 into 20 as well.
  ASSERT_TRUE(obj_set_attr(1, b, "20"));
  EXPECT_NE(b->attr_set, first);
  EXPECT_EQ(obj_attr_find(1, a), 10);
  EXPECT_EQ(obj_attr_find(1, b), 20);
  EXPECT_EQ(attr_rec_get(first)->refs, 1);

  // The same value again writes nothing and leaves the scene unchanged; a new
  // value of an unshared set is rewritten in place.
  static int marks = 0;
  model_seams.mark_modified = [] { ++marks; };
  // b is now the only user of its set, and going from 20 to 30 keeps one pair, so neither the
  // stored size nor the number of sets may grow.
  const std::int32_t total = attr_state.store.total, sets = attr_state.sets.count;
  ASSERT_TRUE(obj_set_attr(1, b, "20"));
  EXPECT_EQ(marks, 0);
  ASSERT_TRUE(obj_set_attr(1, b, "30"));
  EXPECT_GT(marks, 0);
  model_seams.mark_modified = nullptr;
  EXPECT_EQ(attr_state.store.total, total);
  EXPECT_EQ(attr_state.sets.count, sets);
  EXPECT_EQ(obj_attr_find(1, b), 30);
  // For a definition the set lacks, one lookup gives -1 and the other 0; only the first tells it
  // apart from a pair whose value is 0.
  EXPECT_EQ(obj_attr_find(2, b), -1);
  EXPECT_EQ(obj_attr_find0(2, b), 0);
  obj_destroy(a, nullptr);
  obj_destroy(b, nullptr);
}

TEST_F(AttrTest, WithoutTheValueStoreATextValueFailsCleanly) {
  model_seams.attr_find_value = nullptr;
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0});
  EXPECT_FALSE(obj_set_attr(1, a, "10"));
  EXPECT_EQ(a->attr_set, 0);
  EXPECT_TRUE(obj_set_attr(1, a, nullptr));  // a pair without a value
  EXPECT_EQ(obj_attr_find(1, a), 0);
  EXPECT_FALSE(obj_get_attr(1, a, std::vector<char>(16).data()));
  EXPECT_TRUE(obj_get_attr(1, a, nullptr));
  obj_destroy(a, nullptr);
}

TEST_F(AttrTest, MergesCombinationsAndRestrictions) {
  const std::int32_t a = set_of({{1, 5}, {2, 6}});
  const std::int32_t b = set_of({{1, 0}, {3, 7}});
  // Merging keeping values: the null value of 1 does not clear it.
  std::int32_t into = set_of({{1, 5}});
  // The negated id selects the merge that keeps values: {1,5} merged with {1,0}, {3,7} keeps 5 and
  // gains definition 3.
  ASSERT_TRUE(attr_merge_sets(-b, &into));
  const auto merged = pairs(into);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].value, 5);
  EXPECT_EQ(merged[1].definition, 3);

  std::int32_t out = -1;
  ASSERT_TRUE(attr_intersect_sets(a, set_of({{1, 0}, {2, 0}}), &out));
  EXPECT_EQ(out, a);  // same definitions in the same order
  // The result follows the order of the second set, so the same definitions reversed need a set of
  // their own.
  ASSERT_TRUE(attr_intersect_sets(a, set_of({{2, 0}, {1, 0}}), &out));
  EXPECT_NE(out, a);
  EXPECT_EQ(pairs(out)[0].definition, 2);
  ASSERT_TRUE(attr_subtract_sets(a, a, &out));
  EXPECT_EQ(out, 0);
  // An update overwrites values only for definitions already in a: 1 goes from 5 to 0, while
  // definition 3 is not added.
  ASSERT_TRUE(attr_update_sets(a, b, &out));
  EXPECT_EQ(pairs(out)[0].value, 0);
  EXPECT_EQ(pairs(out).size(), 2u);
}

TEST_F(AttrTest, ASetPastTheLimitIsRefused) {
  std::vector<ATTR_PAIR> many(ATTR_MAX_PAIRS + 1, ATTR_PAIR{1, 1});
  ATTR_SET_REC r{};
  r.count = static_cast<std::int16_t>(many.size());
  EXPECT_EQ(attr_store_write_set(&r, many.data()), 0);
  r.count = ATTR_MAX_PAIRS;
  EXPECT_NE(attr_store_write_set(&r, many.data()), 0);
}

TEST_F(AttrTest, TheStoreIsCompactedOnlyAboveThirtyPerCentOfGarbage) {
  std::vector<ATTR_PAIR> big(1000);
  for (int i = 0; i < 1000; ++i) big[i] = {i + 1, i + 2};
  ATTR_SET_REC r{};
  r.count = 1000;
  std::int32_t ids[3];
  for (std::int32_t& id : ids) id = attr_store_write_set(&r, big.data());
  ASSERT_GT(attr_state.store.chunks.count, 2);
  // Garbage as the rewrites of sets elsewhere leave it.
  attr_state.garbage = attr_state.store.total * 3 / 10;
  // Exactly thirty per cent is still allowed, so the next write must leave the garbage count
  // alone.
  ASSERT_EQ(attr_state.garbage * 10, attr_state.store.total * 3);
  const std::int32_t garbage = attr_state.garbage;
  r.count = 1;
  attr_store_write_set(&r, big.data());
  EXPECT_EQ(attr_state.garbage, garbage);

  // The division rounds down, so adding one always lands above the threshold.
  attr_state.garbage = attr_state.store.total * 3 / 10 + 1;
  const std::int32_t before = attr_state.store.total;
  attr_store_write_set(&r, big.data());
  EXPECT_EQ(attr_state.garbage, 0);
  // The garbage was only a number set by hand, so compaction finds no real holes and the total
  // grows just by the new pair's 8 bytes.
  EXPECT_EQ(attr_state.store.total, before + 8);
  // Old ids must still reach their pairs after compaction; index 999 was filled with 999 + 2.
  EXPECT_EQ(pairs(ids[2])[999].value, 1001);
  EXPECT_EQ(pairs(ids[0])[0].definition, 1);
}

}  // namespace
