/*
 * Exercises the doubly linked object lists, whose links sit inside each element, one next and prev
 * pair per slot. The plain tests compare first, last, count and neighbours with the expected
 * order. The death tests switch list_checking on in a child process, misuse or damage a list
 * there, and expect exit code 1 with a numbered fatal message. Most elements live on the stack;
 * heap ones serve where the list frees them or block tracking must know them.
 */
#include <gtest/gtest.h>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_headless.h"

namespace {

ENT_HEADER* element() {
  auto* e = static_cast<ENT_HEADER*>(VMalloc(sizeof(ENT_HEADER)));
  *e = ENT_HEADER{};
  // The element starts value-initialized, so it is linked in no slot yet.
  return e;
}

TEST(ObjectList, AppendRemovePrependAndInsertKeepTheHeadRight) {
  ENT_LIST l;
  lst_init(&l);
  ENT_HEADER a{}, b{}, c{}, d{};
  lst_append(&l, &a);
  EXPECT_EQ(l.first, &a);
  EXPECT_EQ(l.last, &a);
  EXPECT_EQ(l.count, 1);
  // Removing the sole element has to reset both ends, not just first.
  lst_remove(&l, &a);
  EXPECT_EQ(l.first, nullptr);
  EXPECT_EQ(l.last, nullptr);
  EXPECT_EQ(l.count, 0);

  lst_insert_before(&l, nullptr, &b);  // appends
  lst_insert_before(&l, &b, &a);       // b is first: prepends
  lst_insert_before(&l, &b, &c);       // between
  lst_append(&l, &d);
  const ENT_HEADER* order[] = {&a, &c, &b, &d};
  int i = 0;
  for (ENT_HEADER* e = l.first; e; lst_next(e, &e)) EXPECT_EQ(e, order[i++]);
  // The loop alone would also pass on a list that ends early; i at 4 shows that every element was
  // reached.
  EXPECT_EQ(i, 4);
  EXPECT_EQ(lst_count(&l), 4);
  EXPECT_EQ(l.last, &d);
  ENT_HEADER* back = nullptr;
  // The forward walk does not read prev. Inserting c between a and b must have changed b's prev
  // from a to c.
  lst_prev(&b, &back);
  EXPECT_EQ(back, &c);
}

TEST(ObjectList, RemovingAnUnlinkedElementThatIsNotFirstChangesNothing) {
  ENT_LIST l;
  lst_init(&l);
  ENT_HEADER a{}, b{}, stray{};
  lst_append(&l, &a);
  lst_append(&l, &b);
  // This holds with list_checking off; with it on, the same call ends in fatal error 204.
  lst_remove(&l, &stray);
  EXPECT_EQ(l.count, 2);
  EXPECT_EQ(l.first, &a);
  EXPECT_EQ(l.last, &b);
  EXPECT_EQ(a.links[0].next, &b);
}

TEST(ObjectList, OneObjectInTwoSlotsKeepsItsOwnNeighboursInEach) {
  ENT_LIST scene, selection;
  lst_init(&scene);
  lst_init(&selection);
  ENT_HEADER a{}, b{}, c{};
  for (ENT_HEADER* e : {&a, &b, &c}) lst_append(&scene, e);
  // The selection runs c, a, against the scene's a, b, c, so mixed-up slots would give a wrong
  // neighbour below.
  lst_append_in_slot(1, &selection, &c);
  lst_append_in_slot(1, &selection, &a);
  // A slot form must leave slot 0 current, because the plain calls that follow, such as lst_next,
  // are expected to work there.
  EXPECT_EQ(list_state.lst_current_slot, 0);
  ENT_HEADER* n = nullptr;
  lst_next_in_slot(1, &c, &n);
  EXPECT_EQ(n, &a);
  lst_next(&a, &n);
  EXPECT_EQ(n, &b);
  EXPECT_EQ(lst_count_in_slot(1, &selection), 2);
  lst_remove_in_slot(1, &selection, &c);
  EXPECT_EQ(selection.first, &a);
  EXPECT_EQ(scene.count, 3);
  EXPECT_EQ(list_state.lst_current_slot, 0);
}

TEST(ObjectList, FreeingBetweenFromAndAfter) {
  ENT_LIST l;
  lst_init(&l);
  ENT_HEADER* e[5];
  for (ENT_HEADER*& x : e) lst_append(&l, x = element());
  EXPECT_EQ(lst_free_between(&l, e[0], e[1]), 0);  // adjacent
  EXPECT_EQ(l.count, 5);
  // Both ends are kept: e[1] and e[2] go, so 5 becomes 3 and e[0] and e[3] become neighbours.
  EXPECT_EQ(lst_free_between(&l, e[0], e[3]), 2);
  EXPECT_EQ(l.count, 3);
  EXPECT_EQ(e[0]->links[0].next, e[3]);
  EXPECT_EQ(e[3]->links[0].prev, e[0]);
  // Frees e[4] only; e[3] stays and becomes last.
  lst_free_after(&l, e[3]);
  EXPECT_EQ(l.count, 2);
  EXPECT_EQ(l.last, e[3]);
  // Unlike the call above, this one frees the given element too, which empties the list.
  lst_free_from(&l, l.first);
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.first, nullptr);
  EXPECT_EQ(l.last, nullptr);
}

TEST(ObjectList, CheckFindsMembers) {
  ENT_LIST l;
  lst_init(&l);
  ENT_HEADER a{}, b{}, other{};
  lst_append(&l, &a);
  lst_append(&l, &b);
  EXPECT_EQ(lst_check(&l, &b), 1);
  EXPECT_EQ(lst_check(&l, &other), 0);
}

// The fatal path runs in a child; its box echoes to stderr.
class ListCheckingDeath : public ::testing::Test {
 protected:
  // Called inside EXPECT_EXIT, so these settings change only in the child and the other tests keep
  // running unchecked.
  void arm() {
    test_env::arm_fatal_box(dir_);
    app_state.scene_changed = 0;
    list_state.list_checking = 1;
  }
  test_env::TempFolder dir_{"model19_lists"};
};

TEST_F(ListCheckingDeath, AppendingTwiceIs205AndRemovingAStrangerIs204) {
  EXPECT_EXIT(
      {
        arm();
        ENT_LIST l;
        lst_init(&l);
        ENT_HEADER a{};
        lst_append(&l, &a);
        lst_append(&l, &a);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 205");
  EXPECT_EXIT(
      {
        arm();
        ENT_LIST l;
        lst_init(&l);
        ENT_HEADER a{};
        ENT_HEADER stray{};
        lst_append(&l, &a);
        lst_remove(&l, &stray);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 204");
  // The slot forms are checked in their slot: a is in slot 0's list already.
  EXPECT_EXIT(
      {
        arm();
        ENT_LIST scene;
        ENT_LIST selection;
        lst_init(&scene);
        lst_init(&selection);
        ENT_HEADER a{};
        lst_append(&scene, &a);
        lst_append_in_slot(1, &selection, &a);
        lst_remove_in_slot(1, &selection, &a);
        lst_append_in_slot(1, &selection, &a);
        lst_append_in_slot(1, &selection, &a);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 205");
}

// In the first case the element asked for is a, the first one, yet the damage is in b's back link:
// the check must cover the links of the whole list, not stop at the match.
TEST_F(ListCheckingDeath, ABrokenBackLinkIs202AndAWrongCountIs203) {
  EXPECT_EXIT(
      {
        arm();
        ENT_LIST l;
        lst_init(&l);
        ENT_HEADER a{};
        ENT_HEADER b{};
        lst_append(&l, &a);
        lst_append(&l, &b);
        b.links[0].prev = nullptr;
        lst_check(&l, &a);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 202");
  // One element is linked while count says 2.
  EXPECT_EXIT(
      {
        arm();
        ENT_LIST l;
        lst_init(&l);
        ENT_HEADER a{};
        lst_append(&l, &a);
        l.count = 2;
        lst_check(&l, &a);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 203");
}

// Tracking starts before element() allocates, so the first append is expected to pass; on_stack
// never came from the allocator, and appending it is the fatal step.
TEST_F(ListCheckingDeath, WithBlockTrackingAnElementThatIsNoLiveBlockIs201) {
  EXPECT_EXIT(
      {
        arm();
        mem_state.mem_debug_level = 2;
        mem_track_start();
        ENT_LIST l;
        lst_init(&l);
        ENT_HEADER* tracked = element();
        lst_append(&l, tracked);
        ENT_HEADER on_stack{};
        lst_append(&l, &on_stack);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 201");
}

}  // namespace
