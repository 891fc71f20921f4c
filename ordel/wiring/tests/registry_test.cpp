/*
 * Checks that the registry sees the live seam tables and that a Watch tells a first assignment
 * from a second. The tests write to the program's global tables, so each saves the tables it
 * changes and puts them back at its end for the tests that follow.
 */
#include "ordel/wiring/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "macro/macro_state.h"
#include "ui/prompts/bend_preview.h"

namespace {

const wiring::Slot* find(const char* table, const char* name) {
  for (std::size_t i = 0; i < wiring::slot_count; ++i)
    if (std::strcmp(wiring::all_slots[i].table, table) == 0 && std::strcmp(wiring::all_slots[i].name, name) == 0)
      return &wiring::all_slots[i];
  return nullptr;
}

// The two constructors serve as distinct addresses to store; the tests never call them.
int construct_a(ENT_HEADER*, const D_POINT*, double, double, int, ENT_LIST*) { return 1; }
int construct_b(ENT_HEADER*, const D_POINT*, double, double, int, ENT_LIST*) { return 2; }
int reader(const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) { return 0; }

// The registry points at the tables themselves: a slot filled in the table is
// a filled slot in the registry.
TEST(WiringRegistry, ListsMemberSlotsByNameAndSeesThemFilled) {
  const wiring::Slot* slot = find("bend_seams", "construct");
  ASSERT_NE(slot, nullptr);
  // Equal addresses prove that the registry refers to the table itself and not to a copy.
  EXPECT_EQ(slot->address, static_cast<const void*>(&bend_seams.construct));
  const BEND_SEAMS saved = bend_seams;
  bend_seams.construct = nullptr;
  EXPECT_FALSE(wiring::slot_filled(*slot));
  bend_seams.construct = &construct_a;
  EXPECT_TRUE(wiring::slot_filled(*slot));
  bend_seams = saved;
}

TEST(WiringRegistry, AWatchFindsOnlyASecondAssignment) {
  const BEND_SEAMS saved_bend = bend_seams;
  const MACRO_SEAMS saved_macro = macro_seams;
  bend_seams.construct = nullptr;
  struct Case {
    const char* what;
    void (*before)();  // what earlier steps did, after the watch began
    void (*step)();
    bool reassigned;
  } cases[] = {
      {"an empty slot filled", [] {}, [] { bend_seams.construct = &construct_a; }, false},
      {"a filled slot given another owner", [] { bend_seams.construct = &construct_a; },
       [] { bend_seams.construct = &construct_b; }, true},
      {"a filled slot given the same owner", [] { bend_seams.construct = &construct_a; },
       [] { bend_seams.construct = &construct_a; }, false},
      // The initialiser's default gives way to the first owner.
      {"a default replaced", [] {}, [] { macro_seams.read_line = &reader; }, false},
  };
  for (const Case& c : cases) {
    // Both tables are reset before the watch is built, because its constructor takes the current
    // values as defaults.
    bend_seams.construct = nullptr;
    macro_seams = saved_macro;
    wiring::Watch watch;
    c.before();
    // Makes the state after before() the baseline. In the second case the default is null and the
    // baseline construct_a, so construct_b is reported; in the first the baseline is still null
    // and the change passes.
    watch.retake();
    c.step();
    EXPECT_EQ(!watch.reassigned().empty(), c.reassigned) << c.what;
  }
  bend_seams = saved_bend;
  macro_seams = saved_macro;
}

#ifndef NDEBUG
TEST(WiringRegistryDeathTest, ADebugBuildStopsOnASecondAssignmentNamingTheSlot) {
  const BEND_SEAMS saved = bend_seams;
  bend_seams.construct = nullptr;
  wiring::Watch watch;
  bend_seams.construct = &construct_a;
  // Without this the baseline would still be the empty slot, and construct_b would pass as a first
  // assignment.
  watch.retake();
  bend_seams.construct = &construct_b;
  // The statement runs in a child process, so the abort does not end the test run; the pattern is
  // matched against its standard error.
  EXPECT_DEATH(wiring::refuse_reassigned(watch, "a step"), "bend_seams.construct is assigned a second time \\(a step\\)");
  bend_seams = saved;
}
#endif

}  // namespace
