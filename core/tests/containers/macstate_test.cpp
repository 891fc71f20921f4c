/*
 * Tests the growable array and the macro state built from such arrays. The fixture creates the
 * state and installs a label lookup that answers from g_jump, so a test decides where the pending
 * jump points before it unwinds. Unwinding cuts stacks back to given counts and must cancel a jump
 * whose target was cut off.
 */
#include "core/containers/macstate.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/app/seams.h"

namespace {

struct Jump {
  int kind;
  std::int32_t position;
};
// Global because a lambda used as a plain function pointer cannot capture.
Jump g_jump;

class MacroState : public ::testing::Test {
 protected:
  void SetUp() override {
    mac_state_create();
    app_seams.mac_label_position = [](std::int32_t, int* kind, std::int32_t* position) {
      *kind = g_jump.kind;
      *position = g_jump.position;
    };
  }
  void TearDown() override {
    app_seams.mac_label_position = nullptr;
    mac_state_free();
  }
};

TEST(GrowableArray, GrowsByItsStepAndKeepsItsElements) {
  GARR a;
  garr_init(&a, 26, 1000, 500);
  char e[26];
  // The first 1000 elements fill the initial capacity; the 1001st adds one step of 500. Element
  // 999 must survive that growth.
  for (int i = 0; i < 1001; ++i) {
    std::memset(e, i % 251, sizeof e);
    garr_append(&a, e);
  }
  EXPECT_EQ(a.capacity, 1500);
  EXPECT_EQ(a.count, 1001);
  EXPECT_EQ(static_cast<unsigned char*>(a.data)[999 * 26], 999 % 251);
  garr_truncate(&a, 2000);
  EXPECT_EQ(a.count, 1001);
  garr_free(&a);
  EXPECT_EQ(a.capacity, 0);
}

TEST_F(MacroState, SetUpAsTheRecordSays) {
  EXPECT_EQ(mac_state->array1.capacity, 1000);
  EXPECT_EQ(mac_state->array3.element_size, 14);
  EXPECT_EQ(mac_state->block_c.element_size, 26);
  EXPECT_EQ(mac_state->block_b.element_size, 12);
}

TEST_F(MacroState, UnwindingCancelsJumpsIntoTheDroppedPart) {
  for (int i = 0; i < 10; ++i) garr_append(&mac_state->array2, nullptr);
  mac_state->jump_target = 3;
  g_jump = {5, 7};
  // Kind 5 at position 7: cutting to 8 keeps positions 0 to 7 and the jump stands, cutting to 7
  // drops its target.
  mac_state_unwind3(8, 0, 0);
  EXPECT_EQ(mac_state->jump_target, 3);
  mac_state_unwind3(7, 0, 0);
  EXPECT_EQ(mac_state->jump_target, 0);

  for (int i = 0; i < 4; ++i) garr_append(&mac_state->array1, nullptr);
  barr_append(&mac_state->block_a, nullptr);
  mac_state->jump_target = 3;
  g_jump = {1, 2};
  mac_state_unwind2(40, 40);  // above the counts: nothing changes
  EXPECT_EQ(mac_state->array1.count, 4);
  EXPECT_EQ(mac_state->block_a.count, 1);
  EXPECT_EQ(mac_state->jump_target, 3);
  mac_state_unwind3(0, 0, 0);  // another kind's stacks
  EXPECT_EQ(mac_state->jump_target, 3);
  mac_state_unwind2(2, 0);
  EXPECT_EQ(mac_state->jump_target, 0);
}

TEST_F(MacroState, ResetAndHooks) {
  static int released;
  released = 0;  // a static keeps the count of an earlier run
  app_seams.mac_values_release = [] { ++released; };
  garr_append(&mac_state->array2, nullptr);
  mac_state->run_flags[1] = 5;
  mac_state->jump_target = 9;
  g_jump = {6, 0};
  mac_state_reset();
  EXPECT_EQ(mac_state->array2.count, 0);
  EXPECT_EQ(mac_state->run_flags[1], 0);
  EXPECT_EQ(mac_state->jump_target, 0);
  EXPECT_EQ(released, 1);

  // The entry with a null name ends the table; setting the hooks fills in the lengths.
  MAC_KEYWORD words[] = {{"IF", 0}, {"WHILE", 0}, {nullptr, 0}};
  app_state.mac_keyword_table = words;
  mac_state_set_hooks(nullptr, 3, nullptr, 4, nullptr, nullptr);
  EXPECT_EQ(words[1].length, 5);
  EXPECT_EQ(mac_state->hooks.value16, 3);
  // words is a local array, so the global pointer must not outlive it.
  app_state.mac_keyword_table = nullptr;

  mac_state_free();
  EXPECT_EQ(released, 2);
  app_seams.mac_values_release = nullptr;
  // TearDown frees the state, so there has to be one again.
  mac_state_create();
}

}  // namespace
