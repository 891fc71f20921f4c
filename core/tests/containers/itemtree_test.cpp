/*
 * Tests an indexed tree of fixed-size payloads, its flat variant, and a pool of zeroed records.
 * The fixture builds six items whose indexes 1 to 6 follow the order of adding, and index 0 stands
 * for the root, so 0 also serves as "no item" in results. The callbacks at the top are handed to
 * the searches and to removal, and they report what was visited through their arg pointer. Both
 * containers reuse freed places, but in opposite orders: the tree takes the first freed, the pool
 * the last.
 */
#include "core/containers/itemtree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Item {
  char name[16];
};

Item item(const char* name) {
  Item i{};
  // Copies at most 15 characters; the zeroed Item supplies the terminator.
  std::strncpy(i.name, name, sizeof i.name - 1);
  return i;
}

// Every visited index, never matching.
int record_visit(std::int32_t index, void*, void* arg) {
  static_cast<std::vector<std::int32_t>*>(arg)->push_back(index);
  return 1;
}
// Follows strcmp: 0 is a match and ends the search, anything else lets it go on.
int name_is(std::int32_t, void* payload, void* arg) {
  return std::strcmp(static_cast<Item*>(payload)->name, static_cast<const char*>(arg));
}
int folder_is(std::int32_t, void* payload, const char* name) {
  return std::strcmp(static_cast<Item*>(payload)->name, name);
}
void record_removed(std::int32_t index, void*, void* arg) {
  static_cast<std::vector<std::int32_t>*>(arg)->push_back(index);
}

// root ─ A(1) ─ a1(2), a2(3) ─ a2x(4)
//      └ B(5) ─ b1(6)
class ItemTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t_.set_up(sizeof(Item), true));
    const char* names[] = {"A", "a1", "a2", "a2x", "B", "b1"};
    // Parents are given by index, so a2x with parent 3 lies under a2. A parent has to be added
    // before its children.
    const std::int32_t parents[] = {0, 1, 1, 3, 0, 5};
    for (int i = 0; i < 6; ++i) {
      Item it = item(names[i]);
      std::int32_t index = 0;
      ASSERT_NE(t_.add(0, &index, &it, 0, parents[i]), nullptr);
      ASSERT_EQ(index, i + 1);
    }
  }
  std::vector<std::string> children(std::int32_t parent) {
    std::vector<std::string> out;
    std::int32_t i = 0;
    // next reads the old index by value before it writes the new one, so i can serve as both.
    for (void* p = t_.first_child(parent, &i); p; p = t_.next(i, &i)) out.push_back(static_cast<Item*>(p)->name);
    return out;
  }
  ItemTree t_;
};

TEST_F(ItemTreeTest, LinksParentsAndInsertsBeforeASibling) {
  using S = std::vector<std::string>;
  EXPECT_EQ(children(0), (S{"A", "B"}));
  EXPECT_EQ(children(1), (S{"a1", "a2"}));
  EXPECT_EQ(t_.child_count(1), 2);
  EXPECT_EQ(t_.child_count(0), 2);
  std::int32_t p = -1;
  EXPECT_EQ(static_cast<Item*>(t_.parent(4, &p))->name, std::string("a2"));
  EXPECT_EQ(p, 3);
  // A top-level item has no parent payload, yet the index is still written, as 0.
  EXPECT_EQ(t_.parent(1, &p), nullptr);
  EXPECT_EQ(p, 0);
  std::int32_t prev = 0;
  EXPECT_EQ(static_cast<Item*>(t_.previous(3, &prev))->name, std::string("a1"));

  Item z = item("a0");
  std::int32_t index = 0;
  // The first argument names the sibling to insert before: index 2 is a1.
  ASSERT_NE(t_.add(2, &index, &z, 0, 1), nullptr);
  EXPECT_EQ(children(1), (S{"a0", "a1", "a2"}));
  // A sibling of another parent is refused.
  EXPECT_EQ(t_.add(6, nullptr, &z, 0, 1), nullptr);
  EXPECT_EQ(t_.header(0)->children.count, 2);
}

TEST_F(ItemTreeTest, RemovesChildrenFirstAndReusesFreedIndexesInOrder) {
  void* a2_payload = t_.payload(3);
  std::vector<std::int32_t> removed;
  ASSERT_EQ(t_.remove(1, record_removed, &removed), 1);
  // Each subtree is reported before its own root: a2x (4) comes before a2 (3), and A (1) is last.
  EXPECT_EQ(removed, (std::vector<std::int32_t>{2, 4, 3, 1}));
  EXPECT_EQ(t_.payload(1), nullptr);
  EXPECT_EQ(t_.header(4), nullptr);
  EXPECT_EQ(t_.count(), 2);
  EXPECT_EQ(t_.remove(1, nullptr, nullptr), 0);  // twice: nothing left to remove

  // The free list hands the indexes out in the order they were freed; the
  // payload at a reused index is the same memory, zeroed.
  std::vector<std::int32_t> reused;
  for (int k = 0; k < 4; ++k) {
    std::int32_t index = 0;
    void* p = t_.add(0, &index, nullptr, 0, 5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<Item*>(p)->name[0], '\0');
    if (index == 3) {
      EXPECT_EQ(p, a2_payload);
    }
    reused.push_back(index);
  }
  EXPECT_EQ(reused, removed);
  std::int32_t index = 0;
  // The four freed indexes are used up, so this one is new, following the original six.
  t_.add(0, &index, nullptr, 0, 0);
  EXPECT_EQ(index, 7);
}

TEST_F(ItemTreeTest, RefusesWhatDoesNotFit) {
  char big[sizeof(Item) + 1] = {};
  EXPECT_EQ(t_.add(0, nullptr, big, sizeof big, 0), nullptr);
  EXPECT_EQ(t_.add(0, nullptr, nullptr, 0, 99), nullptr);  // no such parent
  // A refused add must leave neither an item nor a link behind.
  EXPECT_EQ(t_.count(), 6);
  EXPECT_EQ(t_.child_count(0), 2);
  // A part of a payload is copied and the rest stays zero.
  std::int32_t index = 0;
  auto* p = static_cast<Item*>(t_.add(0, &index, "xy", 2, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->name), "xy");

  ItemTree too_big;
  // Set-up fails for a payload as large as a whole block, and the tree then refuses calls instead
  // of failing later.
  EXPECT_EQ(too_big.set_up(BARR_BLOCK_SIZE, true), 0);
  EXPECT_EQ(too_big.header(0), nullptr);
  EXPECT_EQ(too_big.add(0, nullptr, nullptr, 0, 0), nullptr);
}

TEST_F(ItemTreeTest, FindsInPreOrderAndWithinANamedChild) {
  std::vector<std::int32_t> visited;
  // The third argument chooses between the whole subtree and direct children only.
  EXPECT_EQ(t_.find_first(record_visit, &visited, true, 0), 0);
  EXPECT_EQ(visited, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  visited.clear();
  EXPECT_EQ(t_.find_first(record_visit, &visited, false, 0), 0);
  EXPECT_EQ(visited, (std::vector<std::int32_t>{1, 5}));

  char a2x[] = "a2x", b1[] = "b1";
  EXPECT_EQ(t_.find_first(name_is, a2x, true, 0), 4);
  EXPECT_EQ(t_.find_first(name_is, a2x, false, 0), 0);
  // The folder callback first picks a direct child by name and the search runs inside it. An
  // unknown name finds nothing, while a null name searches from the parent itself.
  EXPECT_EQ(t_.find_nested(name_is, folder_is, b1, true, 0, "B"), 6);
  EXPECT_EQ(t_.find_nested(name_is, folder_is, b1, true, 0, "A"), 0);
  EXPECT_EQ(t_.find_nested(name_is, folder_is, b1, true, 0, "C"), 0);
  EXPECT_EQ(t_.find_nested(name_is, folder_is, b1, true, 0, nullptr), 6);
}

TEST(ItemTreeFlat, KeepsOneListAndResetEmptiesIt) {
  ItemTree t;
  EXPECT_EQ(t.header(0), nullptr);
  ASSERT_TRUE(t.set_up(4, false));
  std::int32_t a = 0, b = 0, c = 0;
  std::int32_t v = 7;
  t.add(0, &a, &v, 0, 0);
  t.add(0, &c, nullptr, 0, 0);
  // Inserted before c, so the list order is a, b, c while the indexes are 1, 3, 2.
  t.add(c, &b, nullptr, 0, 0);
  EXPECT_EQ(t.add(0, nullptr, nullptr, 0, a), nullptr);  // no children in a flat list
  EXPECT_EQ(*static_cast<std::int32_t*>(t.payload(a)), 7);
  std::int32_t i = 0;
  t.first_child(0, &i);
  std::vector<std::int32_t> order;
  for (; i; t.next(i, &i)) order.push_back(i);
  EXPECT_EQ(order, (std::vector<std::int32_t>{a, b, c}));
  EXPECT_EQ(t.remove(b, nullptr, nullptr), 1);
  std::int32_t again = 0;
  t.add(0, &again, nullptr, 0, 0);
  EXPECT_EQ(again, b);
  t.reset();
  EXPECT_FALSE(t.is_set_up());
  EXPECT_EQ(t.payload(a), nullptr);
}

TEST(RecPool, HandsBackZeroedRecordsLastFreedFirst) {
  RECPOOL pool;
  ASSERT_EQ(recpool_init(&pool, 24), 1);
  auto* a = static_cast<std::uint8_t*>(recpool_take(&pool));
  auto* b = static_cast<std::uint8_t*>(recpool_take(&pool));
  ASSERT_TRUE(a && b && a != b);
  // Fills both records so that the zero check below proves that taking one clears it.
  std::memset(a, 0xAB, 24);
  std::memset(b, 0xCD, 24);
  recpool_give_back(&pool, a);
  recpool_give_back(&pool, b);
  EXPECT_EQ(recpool_take(&pool), b);
  EXPECT_EQ(recpool_take(&pool), a);
  for (int k = 0; k < 24; ++k) ASSERT_EQ(a[k], 0);
  EXPECT_NE(recpool_take(&pool), nullptr);  // empty free list: a new record
  // Five takes, but only three records were made: two came from the free list.
  EXPECT_EQ(pool.array.count, 3);
  recpool_clear(&pool);
  EXPECT_EQ(pool.array.count, 0);
  EXPECT_EQ(pool.free_head, nullptr);
  EXPECT_NE(recpool_take(&pool), nullptr);
  recpool_clear(&pool);
  // A free record stores the link to the next one in its own bytes, so 2 bytes are too few.
  EXPECT_EQ(recpool_init(&pool, 2), 0);  // too small to hold the link
}

}  // namespace
