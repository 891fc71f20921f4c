/*
 * Exercises the allocator's counters, its slot table and the leak report through the calls the
 * program itself uses. The allocator's state is global, so the fixture resets it before and after
 * each test; a test sets the debug level first and then starts tracking. Blocks left unreleased on
 * purpose go through keep, so the counters still see them as leaked while the memory is freed at
 * the end. The fatal paths run in child processes, and the leak report runs inside a temporary
 * current folder.
 */
#include "core/alloc/alloc.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

class AllocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem_reset_for_tests();
    test_env::use_state_folder(state_);  // where a fatal end leaves its journal
  }
  void TearDown() override {
    // The allocator forgets its blocks first; the kept ones then go straight back to the heap,
    // past its counters.
    mem_reset_for_tests();
    for (void* p : kept_) std::free(p);
  }

  // A block the test leaves unreleased on purpose, freed behind the allocator's back at the end.
  void* keep(void* block) {
    kept_.push_back(block);
    return block;
  }

  // Level 2 with the table allocated.
  static void start_tracking() {
    // The level has to be set before the start, which goes by it: at level 0 the same call only
    // counts. A failed assertion here leaves this helper, not the test that called it.
    mem_state.mem_debug_level = 2;
    mem_track_start();
    ASSERT_EQ(mem_state.mem_debug_level, 2);
  }

  test_env::TempFolder state_{"alloc_state"};
  ordel_test::HeadlessBoxes boxes_;
  std::vector<void*> kept_;
};

bool all_zero(const void* block, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i)
    if (p[i]) return false;
  return true;
}

// The same null release is ignored before mem_track_start and counted as bad after it, even at
// level 0. The reserve appears with the first VMalloc and stays until mem_free_reserve.
TEST_F(AllocTest, BlocksAreZeroFilledAndReleasesCountOnlyOnceTrackingStarted) {
  EXPECT_FALSE(mem_reserve_held());
  void* a = VMalloc(1000);
  EXPECT_TRUE(mem_reserve_held());
  EXPECT_TRUE(all_zero(a, 1000));
  EXPECT_EQ(mem_stats().calls, 1);

  VFree(nullptr);  // before tracking starts: nothing counted
  VFree(a);
  EXPECT_EQ(mem_stats().good_releases, 0);
  EXPECT_EQ(mem_stats().bad_releases, 0);

  mem_track_start();  // level 0: counting only
  EXPECT_EQ(mem_track_used(), 0);
  VFree(nullptr);
  EXPECT_EQ(mem_stats().bad_releases, 1);
  char* b = static_cast<char*>(VMalloc(16));
  mem_free_null(&b);
  EXPECT_EQ(b, nullptr);
  mem_free_null(&b);  // a null variable is left alone and not counted
  EXPECT_EQ(mem_stats().good_releases, 1);
  EXPECT_EQ(mem_stats().bad_releases, 1);
  EXPECT_EQ(mem_stats().bytes_live, 0);  // not kept below level 2

  mem_free_reserve();
  EXPECT_FALSE(mem_reserve_held());
}

// A block that the heap hands out again after its last owner wrote all over it
// still comes zero-filled, small (cleared by the allocator) or large (calloc's).
TEST_F(AllocTest, ReusedBlocksComeZeroFilledToo) {
  for (const std::int32_t size : {16, 1024, 1025, 4096, 200000}) {
    SCOPED_TRACE(size);
    for (int round = 0; round < 3; ++round) {
      void* block = VMalloc(size);
      ASSERT_TRUE(all_zero(block, static_cast<std::size_t>(size)));
      // Dirties the whole block, so that if the next round gets the same memory back uncleared,
      // all_zero meets 0xAB and fails.
      std::memset(block, 0xAB, static_cast<std::size_t>(size));
      VFree(block);
    }
  }
}

TEST_F(AllocTest, FreedSlotsAreReusedThroughTheChain) {
  start_tracking();
  void* a = VMalloc(10);
  void* b = VMalloc(20);
  void* c = VMalloc(30);
  EXPECT_EQ(mem_stats().bytes_live, 60);
  const std::int32_t slot_b = mem_track_slot_of(b);
  ASSERT_EQ(slot_b, 1);
  VFree(b);
  EXPECT_EQ(mem_track_slot_of(b), -1);
  // The chain head is the slot number plus one, which leaves 0 to mean an empty chain: freeing
  // slot 1 gives 2, and once d has taken the slot the head is 0 again.
  EXPECT_EQ(mem_track_free_head(), slot_b + 1);
  EXPECT_EQ(mem_stats().bytes_live, 40);

  void* d = keep(VMalloc(40));
  EXPECT_EQ(mem_track_slot_of(d), slot_b);
  // The slot is reused but the call number is not: d sits in slot 1 and carries 4, being the
  // fourth VMalloc.
  EXPECT_EQ(mem_track_call_number(slot_b), 4);
  EXPECT_EQ(mem_track_free_head(), 0);
  EXPECT_EQ(mem_track_used(), 3);

  // The chain is last-freed first.
  const std::int32_t slot_a = mem_track_slot_of(a), slot_c = mem_track_slot_of(c);
  // Slot 0 and then slot 2 join the chain, so the next two blocks get 2 first and 0 second, and
  // the table does not grow.
  VFree(a);
  VFree(c);
  EXPECT_EQ(mem_track_slot_of(keep(VMalloc(1))), slot_c);
  void* f = keep(VMalloc(1));
  EXPECT_EQ(mem_track_slot_of(f), slot_a);
  EXPECT_EQ(mem_track_used(), 3);
}

TEST_F(AllocTest, UnknownAndNullReleasesAreCountedAndRefused) {
  start_tracking();
  void* foreign = std::malloc(8);
  VFree(foreign);
  EXPECT_EQ(mem_stats().bad_releases, 1);
  void* held = foreign;
  mem_free_null(&held);
  EXPECT_EQ(held, foreign);  // refused: the variable keeps it
  VFree(nullptr);
  // Three refusals: the foreign pointer through VFree, the same pointer through mem_free_null, and
  // the null.
  EXPECT_EQ(mem_stats().bad_releases, 3);
  EXPECT_EQ(mem_stats().good_releases, 0);
  std::free(foreign);  // still ours: it was never released
}

// With every slot taken an extra block has no recorded size. The byte count then adds the size
// asked for but takes off what the heap reports for the block, so the two need not cancel out.
TEST_F(AllocTest, AFullTableLeavesNewBlocksUnrecordedButUsable) {
  start_tracking();
  std::vector<void*> blocks(MEM_TRACK_SLOTS);
  for (void*& b : blocks) b = VMalloc(8);
  ASSERT_EQ(mem_track_used(), MEM_TRACK_SLOTS);
  ASSERT_EQ(mem_stats().bytes_live, 8 * MEM_TRACK_SLOTS);

  // 24 and 48 bytes are exact heap block sizes, so the heap's sizes balance.
  void* extra = VMalloc(24);
  EXPECT_EQ(mem_track_slot_of(extra), -1);
  EXPECT_EQ(mem_stats().bytes_live, 8 * MEM_TRACK_SLOTS + 24);
  const auto heap_size = static_cast<std::int32_t>(malloc_usable_size(extra));
  extra = VRealloc(extra, 48);
  // Touches the last byte of the new size, to show that the grown block is really usable.
  static_cast<char*>(extra)[47] = 1;
  // 24 went on at allocation; the resize takes heap_size off and puts 48 on. Writing the rounding
  // as heap_size - 24 keeps the expectation true for whatever size the heap reports.
  EXPECT_EQ(mem_stats().bytes_live, 8 * MEM_TRACK_SLOTS + 48 - (heap_size - 24));
  const auto heap_size2 = static_cast<std::int32_t>(malloc_usable_size(extra));
  const std::int32_t good = mem_stats().good_releases;
  VFree(extra);
  EXPECT_EQ(mem_stats().good_releases, good + 1);
  EXPECT_EQ(mem_stats().bad_releases, 0);
  EXPECT_EQ(mem_stats().bytes_live, 8 * MEM_TRACK_SLOTS + 48 - (heap_size - 24) - heap_size2);

  mem_track_stop();  // releases below go unsearched
  for (void* b : blocks) VFree(b);
}

TEST_F(AllocTest, ResizingKeepsTheSlotAndItsCallNumber) {
  start_tracking();
  // Takes slot 0 and call number 1, so the block under test has a number of its own, 2, to keep
  // through the resize.
  keep(VMalloc(4));
  char* block = static_cast<char*>(VMalloc(10));
  std::memcpy(block, "0123456789", 10);
  const std::int32_t slot = mem_track_slot_of(block);
  block = static_cast<char*>(VRealloc(block, 5000));
  EXPECT_EQ(std::memcmp(block, "0123456789", 10), 0);
  EXPECT_EQ(mem_track_slot_of(block), slot);
  EXPECT_EQ(mem_track_call_number(slot), 2);
  EXPECT_EQ(mem_stats().bytes_live, 4 + 5000);
  // Resizing a live block is not a new call, so the count stays at 2. Below, VRealloc on null and
  // mem_dup each make a block and raise it to 3 and 4.
  EXPECT_EQ(mem_stats().calls, 2);

  EXPECT_EQ(VRealloc(block, 0), nullptr);  // size 0 releases
  EXPECT_EQ(mem_track_slot_of(block), -1);
  EXPECT_EQ(mem_stats().bytes_live, 4);

  void* fresh = keep(VRealloc(nullptr, 64));  // no block: a new zero-filled one
  EXPECT_TRUE(all_zero(fresh, 64));
  EXPECT_EQ(mem_stats().calls, 3);

  char* copy = static_cast<char*>(keep(mem_dup("abc", 4)));
  EXPECT_STREQ(copy, "abc");
  EXPECT_EQ(mem_stats().calls, 4);
}

TEST_F(AllocTest, ReplacingAnEntryMovesItWithoutTouchingTheByteCount) {
  start_tracking();
  void* a = VMalloc(100);
  void* other = std::malloc(300);
  EXPECT_EQ(mem_track_replace(a, other, 300), 1);
  EXPECT_EQ(mem_track_slot_of(other), 0);
  // The entry now belongs to the other block, so the old address is no longer found and the answer
  // is 0.
  EXPECT_EQ(mem_track_replace(a, other, 300), 0);
  EXPECT_EQ(mem_stats().bytes_live, 100);
  VFree(other);  // the table's size is what comes off
  // 100 was added for the first block and the 300 given at the replacement comes off: 100 - 300 =
  // -200.
  EXPECT_EQ(mem_stats().bytes_live, -200);
  // The table no longer knows this address, so VFree would refuse it; the heap takes it back
  // directly.
  std::free(a);
}

// In the child: the fatal box in plain words, echoed to standard error.
void plain_fatal_report() {
  txt_lang_free();
  // EXPECT_EXIT matches its pattern against the child's standard error only, so the text of the
  // box has to be sent there.
  plat::headless_ui().set_echo_to_stderr(true);
}

// Each block runs in a child process, so neither the exit nor the changed state reaches the tests
// that follow. Size 0 ends with code 2, a negative size with 3, a null block resized to 0 with 4.
TEST_F(AllocTest, BadCallsEndInTheFatalPathWithTheirCodes) {
  EXPECT_EXIT(
      {
        plain_fatal_report();
        VMalloc(0);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 2");
  EXPECT_EXIT(
      {
        plain_fatal_report();
        VRealloc(nullptr, 0);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 4");
  // Code 5 is for resizing an address the table does not hold, so tracking must be on; the static
  // buffer never came from VMalloc.
  EXPECT_EXIT(
      {
        plain_fatal_report();
        start_tracking();
        VMalloc(8);
        static char unknown[16];
        VRealloc(unknown, 32);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 5");
  EXPECT_EXIT(
      {
        plain_fatal_report();
        VMalloc(-1);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 3");
}

TEST_F(AllocTest, ComTaskBlocksAreZeroFilledAndReleasedOnce) {
  void* block = com_task_alloc_zero(32);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(all_zero(block, 32));
  com_task_free_null(&block);
  EXPECT_EQ(block, nullptr);
  com_task_free_null(&block);
  // Unlike VMalloc, a negative size here gives null and does not end the program.
  EXPECT_EQ(com_task_alloc_zero(-1), nullptr);
  // These blocks stay outside the VMalloc count.
  EXPECT_EQ(mem_stats().calls, 0);
}

// Moves the process into a temporary folder, because the report writes j7.dbg into the current
// one.
class LeakReportTest : public AllocTest {
 protected:
  void SetUp() override {
    AllocTest::SetUp();
    ASSERT_EQ(getcwd(saved_cwd_, sizeof saved_cwd_), saved_cwd_);
    ASSERT_EQ(chdir(dir_.str().c_str()), 0);
  }
  void TearDown() override {
    // Goes back before dir_ is destroyed, so the process does not stand in a folder that is being
    // removed.
    ASSERT_EQ(chdir(saved_cwd_), 0);
    AllocTest::TearDown();
  }
  const std::vector<plat::HeadlessUi::ShownBox>& boxes() { return plat::headless_ui().boxes(); }

  test_env::TempFolder dir_{"alloc_leaks"};
  char saved_cwd_[4096];
};

TEST_F(LeakReportTest, SilentWhenBalancedAndBelowLevelOne) {
  mem_state.mem_debug_level = 0;
  mem_track_start();
  keep(VMalloc(8));
  mem_leak_report();  // level 0: returns at once, tracking goes on
  EXPECT_TRUE(boxes().empty());
  VFree(nullptr);
  // The null release is still counted, which shows that the level 0 report did not stop tracking.
  EXPECT_EQ(mem_stats().bad_releases, 1);

  // Starts a second, balanced run in the same test; the block kept above is forgotten here and
  // freed in TearDown.
  mem_reset_for_tests();
  start_tracking();
  VFree(VMalloc(8));
  void* p = VMalloc(3);
  p = VRealloc(p, 30);
  VFree(p);
  mem_leak_report();
  EXPECT_TRUE(boxes().empty());
  // 0 means no unreleased call was found; the resize from 3 to 30 bytes leaves nothing behind.
  EXPECT_EQ(mem_state.mem_watch_number, 0);
  EXPECT_EQ(mem_track_used(), 0);  // stopped
}

TEST_F(LeakReportTest, UnbalancedRunShowsTheBoxAndWritesTheFileOnYes) {
  // Blocks of 5, 7 and 9 bytes are calls 1, 2 and 3, and only the first is released. That leaves 7
  // + 9 = 16 bytes, call 2 as the first unreleased one, and one bad release from the null.
  start_tracking();
  VFree(VMalloc(5));
  keep(VMalloc(7));
  keep(VMalloc(9));
  VFree(nullptr);
  // The answer must be queued before the report, which asks its question and reads the reply
  // within the one call.
  plat::headless_ui().push_answers({plat::IDYES});
  mem_leak_report();

  ASSERT_EQ(boxes().size(), 1u);
  const auto& box = boxes()[0];
  EXPECT_EQ(box.caption, "Ошибки работы с памятью");
  EXPECT_EQ(box.type, plat::MB_YESNO | plat::MB_ICONERROR | plat::MB_TASKMODAL | plat::MB_DEFBUTTON2);
  EXPECT_EQ(box.text, std::string(56, ' ') +
                          "\r\n"
                          "\r\nОбращений к VMalloc:  3"
                          "\r\nОбращений к VFree:   1"
                          "\r\nНе освободили(байт): 16"
                          "\r\nПервый не освобожденный VMalloc: 2"
                          "\r\nОбращений к VFree c плохим адресом: 1"
                          "\r\n\r\nСоздать файл j7.dbg ?");
  // The report leaves the number of the first unreleased call here.
  EXPECT_EQ(mem_state.mem_watch_number, 2);
  EXPECT_EQ(plat::read_file(dir_.str() + "j7.dbg").value_or("<none>"),
            "Статистика работы с памятью:"
            "\r\nОбращений к VMalloc:               3"
            "\r\nОбращений к VFree:                 1"
            "\r\nНе освободили(байт):               16"
            "\r\nПервый не освобожденный VMalloc:   2"
            "\r\nОбращений к VMalloc c 0й длиной:   0"
            "\r\nОбращений к Realloc c плохими параметрами: 0"
            "\r\nОбращений к VFree c NULLым адресом: 1"
            "\r\n");
  EXPECT_EQ(mem_track_used(), 0);
}

TEST_F(LeakReportTest, OnlyABadReleaseStillShowsTheBoxAndNoMeansNoFile) {
  // The only block is released, so the box leaves out the call and byte lines and keeps just the
  // bad address line.
  mem_state.mem_debug_level = 1;
  mem_track_start();
  VFree(VMalloc(5));
  VFree(nullptr);
  mem_leak_report();  // the default answer is No
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].answer, plat::IDNO);
  EXPECT_EQ(boxes()[0].text, std::string(56, ' ') +
                                 "\r\n"
                                 "\r\nОбращений к VFree c плохим адресом: 1"
                                 "\r\n\r\nСоздать файл j7.dbg ?");
  EXPECT_FALSE(plat::file_exists(dir_.str() + "j7.dbg"));
}

}  // namespace
