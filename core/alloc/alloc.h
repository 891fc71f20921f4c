// The program's memory allocator and its single orderly fatal-error path.
// VMalloc gives zero-filled blocks and never returns null: no memory, a
// zero-size request and a bad resize end in sys_fatal_error.
#pragma once

#include <cstdint>

void* VMalloc(std::int32_t size);
void VFree(void* block);
void* VRealloc(void* block, std::int32_t size);
void* mem_dup(const void* source, std::int32_t size);
void mem_free_null_raw(void** variable);
template <typename T>
inline void mem_free_null(T** variable) {
  mem_free_null_raw(reinterpret_cast<void**>(variable));
}

int mem_release_check(void* block);
int mem_track_replace(void* old_block, void* new_block, std::int32_t size);
void mem_track_start();
void mem_track_stop();
void mem_leak_report();
void mem_free_reserve();

void* com_task_alloc_zero(std::int32_t size);
void com_task_free_null(void** variable);

struct MEM_STATE {
  // 0 counts calls only; 1 adds the leak report; 2 and more track live blocks.
  std::int32_t mem_debug_level;
  // At level 2 and more: when a new block's call number equals it, VMalloc stops
  // at mem_debug_break(). The leak report sets it to the first block not released.
  std::int32_t mem_watch_number;
};
extern MEM_STATE mem_state;

constexpr std::int32_t MEM_TRACK_SLOTS = 120000;
constexpr std::int32_t MEM_RESERVE_SIZE = 81920;

struct MEM_STATS {
  std::int32_t calls;          // VMalloc calls (also each block's call number)
  std::int32_t good_releases;
  std::int32_t bad_releases;   // null or unknown blocks
  std::int32_t bytes_live;     // bytes not released (debug level 2 and more)
  std::int32_t zero_calls;
  std::int32_t bad_resizes;
};
const MEM_STATS& mem_stats();
// Slots of the tracking table in use, and the free-slot chain head (slot + 1, 0 = none).
std::int32_t mem_track_used();
std::int32_t mem_track_free_head();
// The slot recording a block, or -1.
std::int32_t mem_track_slot_of(const void* block);
std::int32_t mem_track_call_number(std::int32_t slot);

// An empty routine: a place to stop a debugger.
void mem_debug_break();

// Tests only: back to the state at process start (table released, counters,
// debug level and watch number zero, tracking not started, no reserve).
void mem_reset_for_tests();
// Whether the emergency reserve is held.
int mem_reserve_held();

// The fatal path: saves what can be saved, tells the user, ends the process with exit code 1.
[[noreturn]] void sys_fatal_error(std::int32_t code, const void* address);
