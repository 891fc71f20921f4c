/*
 * Drives the handle lists and the handle tables through their calls and checks the results partly
 * by reading raw fields. The list tests share one fixture, whose ten items sit in a linked record
 * table while two lists thread nodes through them. The table tests work on the global table
 * instead, so each one ends with htab_tables_free to give the next a fresh start. Calls that must
 * end the process run in the child that EXPECT_EXIT starts, so the parent goes on with the state
 * it had before them.
 */
#include "core/containers/hlist.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/app/seams.h"
#include "core/containers/htab.h"
#include "core/containers/rtab.h"
#include "core/msg/kerr.h"
#include "core/tests/test_env.h"

namespace {

class HandleLists : public ::testing::Test {
 protected:
  void SetUp() override {
    err_kernel_init();
    // RTAB_LINKED puts a four-byte link word in front of each record; one test below reads that
    // word directly.
    rtab_init(&items_, 8, RTAB_LINKED, 4096);
    // The record size 8 equals sizeof(std::int64_t), so item n holds the number n. The pointers
    // are kept across later appends and must stay valid.
    for (std::int64_t i = 0; i < 10; ++i) item_.push_back(rtab_append(&items_, &i));
  }
  void TearDown() override {
    // The lists go before the items their nodes belong to, and the error kernel goes last because
    // the table calls raise through it.
    hlist_free(&a_);
    hlist_free(&b_);
    hlist_tables_free();
    rtab_free(&items_);
    err_kernel_free();
  }
  std::vector<void*> order(HLIST* list) {
    std::vector<void*> out;
    for (void* p = hlist_first(list); p; p = hlist_next(list, p)) out.push_back(p);
    return out;
  }
  RTAB items_{};
  std::vector<void*> item_;
  HLIST a_ = nullptr;
  HLIST b_ = nullptr;
};

TEST_F(HandleLists, AnItemInTwoListsHasTwoNodes) {
  hlist_append(&a_, item_[0]);
  hlist_append(&b_, item_[0]);
  hlist_append(&a_, item_[1]);
  // Membership is kept per list, so removing the item from one list must leave its node in the
  // other alone.
  EXPECT_NE(hlist_node(&a_, item_[0]), hlist_node(&b_, item_[0]));
  hlist_remove(&a_, item_[0]);
  EXPECT_EQ(order(&a_), (std::vector<void*>{item_[1]}));
  EXPECT_EQ(order(&b_), (std::vector<void*>{item_[0]}));
  EXPECT_THROW(hlist_node(&a_, item_[0]), VERROR);
  hlist_append(&a_, item_[0]);
  // No list is passed: the lists have to be found from the item alone. Afterwards its link word is
  // 0 again.
  hlist_remove_from_all(item_[0]);
  EXPECT_EQ(hlist_count(&b_), 0);
  EXPECT_EQ(order(&a_), (std::vector<void*>{item_[1]}));
  EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(static_cast<char*>(item_[0]) - 4), 0u);
}

TEST_F(HandleLists, InsertBeforeTheFirstMakesItFirst) {
  hlist_append(&a_, item_[1]);
  hlist_append(&a_, item_[2]);
  hlist_insert_before(&a_, item_[1], item_[0]);
  // A null position means the end: 1 2 becomes 0 1 2, then 0 1 2 3.
  hlist_insert_before(&a_, nullptr, item_[3]);
  EXPECT_EQ(order(&a_), (std::vector<void*>{item_[0], item_[1], item_[2], item_[3]}));
  EXPECT_EQ(hlist_prev(&a_, item_[1]), item_[0]);
  EXPECT_EQ(hlist_last(&a_), item_[3]);
  // A list that nothing was added to is a null handle. Asking for the first item or the count is
  // allowed and gives null or 0, but access by index throws.
  HLIST never = nullptr;
  EXPECT_EQ(hlist_first(&never), nullptr);
  EXPECT_EQ(hlist_count(&never), 0);
  EXPECT_THROW(hlist_item_at(&never, 0), VERROR);
  EXPECT_THROW(hlist_item_at(&a_, 4), VERROR);
  EXPECT_THROW(hlist_header(&never, 0), VERROR);
}

TEST_F(HandleLists, TheCursorFollowsRemovals) {
  for (void* p : item_) hlist_append(&a_, p);
  // The lookup leaves the cursor on the item. cursor_position counts from 1, so index 5 is stored
  // as 6, and 0 means there is no cursor.
  EXPECT_EQ(hlist_item_at(&a_, 5), item_[5]);
  hlist_remove(&a_, item_[6]);  // behind the cursor
  EXPECT_EQ(a_->cursor_position, 6);
  EXPECT_EQ(a_->cursor_item, item_[5]);
  hlist_remove(&a_, item_[4]);  // just before it: the same item, one place lower
  EXPECT_EQ(a_->cursor_position, 5);
  EXPECT_EQ(a_->cursor_item, item_[5]);
  hlist_remove(&a_, item_[2]);  // elsewhere: dropped
  EXPECT_EQ(a_->cursor_position, 0);
  // The cursor had to be dropped: item_[5] is now in place 4, so counting on from a remembered 5
  // would end one item off.
  EXPECT_EQ(hlist_item_at(&a_, 5), item_[8]);  // 0 1 3 5 7 8 9
  EXPECT_EQ(hlist_item_at(&a_, 1), item_[1]);
}

TEST(HandleTables, ReleasedHandlesAndTheirKinds) {
  const test_env::TempFolder state("fatal");  // the fatal path's journal copy goes there
  test_env::use_state_folder(state);
  std::int32_t object_handle = 0;
  HTAB_OBJECT* object = htab_new_object(&object_handle);
  EXPECT_EQ(htab_get_object(object_handle), object);
  std::int32_t h = 0;
  // Kind 0 adds a free entry. A nonzero kind only takes a free one and does not append, so each
  // entry in use needs such a call first.
  htab_alloc_sub(object, 0, nullptr);
  htab_alloc_sub(object, 1, &h);
  EXPECT_NE(htab_get_sub_object(object, h), nullptr);
  // Moving to kind 0 releases the entry. Its handle then gives null and an error code here, while
  // the lookup by kind below ends the process.
  htab_move_sub(object, 1, 0, 0, h);
  htab_reset_error();
  EXPECT_EQ(htab_get_sub_object(object, h), nullptr);
  EXPECT_EQ(htab_last_error_code(), HTAB_ERR_BAD_HANDLE);
  EXPECT_EXIT(htab_get_sub_kind(object, 2, h), ::testing::ExitedWithCode(1), "");
  void* again = htab_alloc_sub(object, 3, &h);  // the released entry again
  EXPECT_EQ(again, htab_get_sub_kind(object, 3, h));
  EXPECT_EXIT(htab_alloc_sub(object, 1, nullptr), ::testing::ExitedWithCode(1), "") << "no free entry left";
  EXPECT_EXIT(htab_move_sub(object, 1, 2, 0, h), ::testing::ExitedWithCode(1), "") << "not of the from kind";
  htab_release_object(object_handle);
  EXPECT_EQ(htab_get_object(object_handle), nullptr);
  htab_tables_free();
}

TEST(HandleTables, EvaluationGuardsAgainstItself) {
  // Type 7 has no function, so evaluation copies the value: 42 goes from in to out. Type 8 has one
  // that returns 0, which counts as a failure.
  static const HTAB_TYPE types[] = {
      {7, 4, {nullptr}},
      {8, 0, {[](std::int32_t, const void*, void*, std::int32_t, void*) { return 0; }}},
  };
  app_state.kernel_types = types;
  app_state.kernel_type_count = 2;
  std::int32_t handle = 0;
  HTAB_OBJECT* object = htab_new_object(&handle);
  const std::int32_t in = 42;
  std::int32_t out = 0;
  HTAB_RECORD copy{0, 7, 0, &in, &out};
  EXPECT_EQ(htab_evaluate(object, &copy, nullptr), 1);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(htab_value_or_one(&copy), 4);
  // The top bit of the first field marks a record as already being evaluated, so a nested
  // evaluation is refused instead of recursing.
  HTAB_RECORD busy{1u << 31, 7, 0, &in, &out};
  EXPECT_EQ(htab_evaluate(object, &busy, nullptr), 0);
  EXPECT_EQ(htab_last_error_code(), HTAB_ERR_SELF);
  HTAB_RECORD failing{0, 8, 0, &in, &out};
  htab_reset_error();
  EXPECT_EQ(htab_evaluate(object, &failing, nullptr), 0);
  EXPECT_EQ(htab_last_error_code(), HTAB_ERR_FAILED);
  // No reset is needed first: the new code replaces the HTAB_ERR_FAILED left above.
  EXPECT_EQ(htab_find_type(99), nullptr);
  EXPECT_EQ(htab_last_error_code(), HTAB_ERR_NO_TYPE);

  std::int32_t ref = -1;
  // An empty text succeeds but stores nothing, so the reference becomes 0.
  EXPECT_EQ(htab_item_text_add(object, &ref, ""), 1);
  EXPECT_EQ(ref, 0);
  htab_item_text_add(object, &ref, "ABCDEF");
  char text[257];
  // The limit of 4 includes the terminator, which leaves room for three characters.
  htab_item_text(object, ref, text, 4);
  EXPECT_STREQ(text, "ABC");
  // The type table is global state, so it is taken out again before other tests run.
  app_state.kernel_types = nullptr;
  app_state.kernel_type_count = 0;
  htab_tables_free();
}

TEST(HandleTables, StepsToggleVersionsBackAndForth) {
  const test_env::TempFolder state("fatal");
  test_env::use_state_folder(state);
  std::int32_t handle = 0;
  HTAB_OBJECT* object = htab_new_object(&handle);
  htab_alloc_sub(object, 0, nullptr);
  std::int32_t a = 0;
  *static_cast<char*>(htab_alloc_sub(object, 1, &a)) = 'A';
  HTAB_VERSION v{0, 3, a, 0};
  barr_append(&object->versions, &v);
  HTAB_LIST steps{};
  // The step is added with 2, below the version's 3, so replaying it backwards switches the
  // version off. With the number set to 3, the forward replay switches it on again.
  const std::int32_t s = step_add(&steps, STEP_VERSIONS, handle, 2);
  steps_replay(&steps, 0);  // undo: the version of step 3 goes away
  auto* item = static_cast<HTAB_VERSION*>(barr_at(&object->versions, 0));
  EXPECT_EQ(item->switched, 1);
  EXPECT_EQ(item->current, 0);
  // Undo does not destroy the content: the entry changes to kind 2 and is reached through other,
  // so redo can give back the same handle.
  EXPECT_EQ(*static_cast<char*>(htab_get_sub_kind(object, 2, item->other)), 'A');
  step_get(s)->number = 3;
  steps_replay(&steps, 1);  // redo
  EXPECT_EQ(item->switched, 0);
  EXPECT_EQ(item->current, a);
  steps_release(&steps, 1);
  EXPECT_EQ(steps.first, 0);
  EXPECT_EXIT(step_get(s), ::testing::ExitedWithCode(1), "");
  htab_tables_free();
}

TEST(HandleTables, RecordsChangeKindsAndFreedOnesComeBackEmpty) {
  const test_env::TempFolder state("fatal");
  test_env::use_state_folder(state);
  std::int32_t a = 0, b = 0, spare = 0;
  htab_new(0, &spare);  // a free record, taken by the next of a kind
  HTAB_OBJECT* first = htab_new(2, &a);
  EXPECT_EQ(a, spare);
  htab_new(1, &b);  // none free: appended
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(htab_get_kind(2, a), first);
  EXPECT_EXIT(htab_set_kind(1, 3, a), ::testing::ExitedWithCode(1), "") << "tagged 2, not 1";
  htab_set_kind(1, 1, a);  // equal kinds: the tag is not even looked at
  // List 1 already holds b, so a is linked behind it although its handle is smaller.
  htab_set_kind(2, 1, a);
  EXPECT_EQ(htab_global_table()->lists[1].last, a) << "linked last";
  // Gives the record entries and a text, so that freeing it has something to clear.
  htab_alloc_sub(first, 0, nullptr);
  htab_alloc_sub(first, 1, nullptr);
  std::int32_t ref = 0;
  htab_item_text_add(first, &ref, "text");
  htab_free(1, a);
  EXPECT_EQ(htab_entry_kind(htab_global_table(), a), 0);
  EXPECT_EQ(first->sub.entries.count, 0) << "freed and set up again";
  EXPECT_EQ(first->sub.lists[1].first, 0);
  EXPECT_EXIT(htab_free(0, b), ::testing::ExitedWithCode(1), "");
  htab_tables_free();
}

TEST(HandleTables, WalksStopOnRequestAndMarksAreCleared) {
  const test_env::TempFolder state("fatal");
  test_env::use_state_folder(state);
  std::int32_t handle = 0;
  HTAB_OBJECT* object = htab_new(1, &handle);
  std::vector<std::int32_t> subs(4);
  for (std::int32_t& s : subs) {
    htab_alloc_sub(object, 0, nullptr);
    // Bit 30 is the mark and bit 0 stands for the other flags: clearing must turn 0x40000001 into
    // 1, not 0.
    std::uint32_t* flags = static_cast<std::uint32_t*>(htab_alloc_sub(object, 1, &s));
    *flags = 0x40000001u;
  }
  htab_sub_set_kind(object, 1, 3, subs[1]);  // out of the walk
  // Kind 0 is refused here; releasing an entry goes through htab_sub_free, as at the end of this
  // test.
  EXPECT_EXIT(htab_sub_set_kind(object, 1, 0, subs[2]), ::testing::ExitedWithCode(1), "");
  struct Seen {
    std::vector<std::int32_t> handles;
    std::size_t stop_after;
  } seen{{}, 2};
  // Returning 0 stops the walk, which then returns 0 itself. With stop_after 2 the first call
  // gives 1 < 2 and goes on, the second gives 2 < 2 and stops. The handle comes from
  // htab_current_sub, which the walk sets for the callback.
  auto note = [](HTAB_OBJECT*, void*, void* data) {
    auto* s = static_cast<Seen*>(data);
    s->handles.push_back(htab_current_sub);
    return s->handles.size() < s->stop_after ? 1 : 0;
  };
  EXPECT_EQ(htab_walk(object, 0, note, &seen), 0);
  EXPECT_EQ(seen.handles, (std::vector<std::int32_t>{subs[0], subs[2]}));
  seen = {{}, 10};
  // The walk includes the handle it starts from, and returns 1 when it reaches the end.
  EXPECT_EQ(htab_walk(object, subs[2], note, &seen), 1);
  EXPECT_EQ(seen.handles, (std::vector<std::int32_t>{subs[2], subs[3]}));

  htab_clear_marks(object);
  for (const std::int32_t s : {subs[0], subs[2], subs[3]})
    EXPECT_EQ(*static_cast<std::uint32_t*>(htab_get_sub_kind(object, 1, s)), 1u);
  EXPECT_EQ(*static_cast<std::uint32_t*>(htab_get_sub_kind(object, 3, subs[1])), 0x40000001u) << "not walked";
  htab_sub_free(object, 3, subs[1]);
  EXPECT_EQ(htab_entry_kind(&object->sub, subs[1]), 0);
  htab_record_clear(object);
  EXPECT_EQ(object->sub.entries.count, 0);
  htab_tables_free();
}

}  // namespace
