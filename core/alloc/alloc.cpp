#include "core/alloc/alloc.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/ui.h"

MEM_STATE mem_state{};

namespace {

void* g_reserve = nullptr;
bool g_track_started = false;
// Freed heap the process keeps. Scenes are loaded and dropped whole: the next
// one reuses the pages of the last instead of getting them from the system
// again one fault at a time (a large scene loads several times faster so).
constexpr int kKeptFreedHeap = 256 << 20;
MEM_STATS g_stats = {};

// The live-block table: native addresses beside 32-bit call numbers and sizes.
// A freed slot has address 0 and its call-number entry links the next freed slot.
std::uintptr_t* g_track_addr = nullptr;
std::int32_t* g_track_call = nullptr;
std::int32_t* g_track_size = nullptr;
std::int32_t g_track_used = 0;
std::int32_t g_free_head = 0;

// The counters are 32-bit and wrap on long runs instead of overflowing.
inline void add_wrap(std::int32_t& value, std::int64_t delta) {
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(delta));
}

inline bool table_on() { return mem_state.mem_debug_level >= 2 && g_track_addr != nullptr; }

std::int32_t find_slot(const void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  for (std::int32_t i = 0; i < g_track_used; ++i)
    if (g_track_addr[i] == address) return i;
  return -1;
}

void record_block(void* block, std::int32_t call, std::int32_t size) {
  std::int32_t slot;
  if (g_free_head != 0) {
    slot = g_free_head - 1;
    g_free_head = g_track_call[slot];
  } else if (g_track_used < MEM_TRACK_SLOTS) {
    slot = g_track_used++;
  } else {
    return;  // table full: the block goes unrecorded
  }
  g_track_addr[slot] = reinterpret_cast<std::uintptr_t>(block);
  g_track_call[slot] = call;
  g_track_size[slot] = size;
}

void release_table() {
  std::free(g_track_addr);
  std::free(g_track_call);
  std::free(g_track_size);
  g_track_addr = nullptr;
  g_track_call = nullptr;
  g_track_size = nullptr;
  g_track_used = 0;
  g_free_head = 0;
}

// Blocks up to 1 KiB come from the C library's per-thread cache, which its
// calloc passes by, and are cleared here; larger ones from calloc, which need
// not clear memory fresh from the system.
constexpr std::size_t kClearedHere = 1024;

inline void* zeroed_block(std::size_t size) {
  if (size > kClearedHere) return std::calloc(1, size);
  void* block = std::malloc(size);
  // Hidden from the optimiser, which would fold malloc and memset back into calloc.
  asm("" : "+r"(block));
  if (block) std::memset(block, 0, size);
  return block;
}

}  // namespace

// Kept out of line and not foldable, so a breakpoint on it always hits.
__attribute__((noinline)) void mem_debug_break() { asm volatile(""); }

void* VMalloc(std::int32_t size) {
  if (!g_reserve) {
    mallopt(M_TRIM_THRESHOLD, kKeptFreedHeap);
    g_reserve = std::malloc(MEM_RESERVE_SIZE);
  }
  if (size == 0) {
    mem_debug_break();
    sys_fatal_error(2, nullptr);
  }
  add_wrap(g_stats.calls, 1);
  void* block = size > 0 ? zeroed_block(static_cast<std::size_t>(size)) : nullptr;
  if (!block) sys_fatal_error(3, nullptr);
  if (table_on()) {
    add_wrap(g_stats.bytes_live, size);
    record_block(block, g_stats.calls, size);
    if (mem_state.mem_watch_number == g_stats.calls) mem_debug_break();
  }
  return block;
}

namespace {

// A null block, or a search of the table. Kept out of line so that the common
// release stays a flag test and a counter increment in its callers.
__attribute__((noinline)) int release_check_rare(void* block) {
  if (!block) {
    add_wrap(g_stats.bad_releases, 1);
    mem_debug_break();
    return 0;
  }
  const std::int32_t slot = find_slot(block);
  if (slot >= 0) {
    g_track_addr[slot] = 0;
    add_wrap(g_stats.bytes_live, -static_cast<std::int64_t>(g_track_size[slot]));
    g_track_call[slot] = g_free_head;
    g_free_head = slot + 1;
  } else if (g_track_used == MEM_TRACK_SLOTS) {
    // With the table full the block may simply never have been recorded.
    add_wrap(g_stats.bytes_live, -static_cast<std::int64_t>(malloc_usable_size(block)));
  } else {
    add_wrap(g_stats.bad_releases, 1);
    mem_debug_break();
    return 0;
  }
  add_wrap(g_stats.good_releases, 1);
  return 1;
}

inline int release_check(void* block) {
  if (!g_track_started) return 1;
  if (block && !table_on()) {
    add_wrap(g_stats.good_releases, 1);
    return 1;
  }
  return release_check_rare(block);
}

}  // namespace

int mem_release_check(void* block) { return release_check(block); }

void VFree(void* block) {
  if (release_check(block)) std::free(block);
}

void mem_free_null_raw(void** variable) {
  if (variable && *variable && release_check(*variable)) {
    std::free(*variable);
    *variable = nullptr;
  }
}

void* VRealloc(void* block, std::int32_t size) {
  if (size == 0) {
    if (block) {
      VFree(block);
      return nullptr;
    }
    mem_debug_break();
    sys_fatal_error(4, nullptr);
  }
  if (!block) return VMalloc(size);
  if (size < 0) sys_fatal_error(3, nullptr);
  if (!table_on()) {
    void* moved = std::realloc(block, static_cast<std::size_t>(size));
    if (!moved) sys_fatal_error(3, nullptr);
    return moved;
  }
  const std::int32_t slot = find_slot(block);
  std::int64_t old_size;
  if (slot >= 0) {
    old_size = g_track_size[slot];
  } else if (g_track_used == MEM_TRACK_SLOTS) {
    old_size = static_cast<std::int64_t>(malloc_usable_size(block));
  } else {
    mem_debug_break();
    sys_fatal_error(5, nullptr);
  }
  add_wrap(g_stats.bytes_live, -old_size);
  void* moved = std::realloc(block, static_cast<std::size_t>(size));
  if (!moved) sys_fatal_error(3, nullptr);
  add_wrap(g_stats.bytes_live, size);
  if (slot >= 0) {
    g_track_addr[slot] = reinterpret_cast<std::uintptr_t>(moved);
    g_track_size[slot] = size;
  }
  return moved;
}

void* mem_dup(const void* source, std::int32_t size) {
  void* block = VMalloc(size);
  std::memcpy(block, source, static_cast<std::size_t>(size));
  return block;
}

int mem_track_replace(void* old_block, void* new_block, std::int32_t size) {
  if (!g_track_addr || !old_block) return 0;
  const std::int32_t slot = find_slot(old_block);
  if (slot < 0) return 0;
  g_track_addr[slot] = reinterpret_cast<std::uintptr_t>(new_block);
  g_track_size[slot] = size;
  return 1;
}

void mem_track_start() {
  g_track_started = true;
  if (mem_state.mem_debug_level < 2 || g_track_addr) return;
  g_track_addr = static_cast<std::uintptr_t*>(std::malloc(sizeof(std::uintptr_t) * MEM_TRACK_SLOTS));
  g_track_call = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * MEM_TRACK_SLOTS));
  g_track_size = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * MEM_TRACK_SLOTS));
  if (!g_track_addr || !g_track_call || !g_track_size) {
    release_table();
    mem_state.mem_debug_level = 1;
  }
}

void mem_track_stop() {
  release_table();
  g_track_started = false;
}

namespace {

// Appends a formatted line to a bounded text; a line that does not fit is cut.
void append_line(char* text, std::size_t cap, const char* fmt, long value) {
  const std::size_t len = std::strlen(text);
  if (len + 1 < cap) std::snprintf(text + len, cap - len, fmt, value);
}

}  // namespace

void mem_leak_report() {
  if (mem_state.mem_debug_level < 1) return;

  mem_state.mem_watch_number = 0;
  for (std::int32_t i = 0; g_track_addr && i < g_track_used; ++i) {
    if (g_track_addr[i] != 0) {
      mem_state.mem_watch_number = g_track_call[i];
      break;
    }
  }

  const MEM_STATS& s = g_stats;
  const bool unbalanced = s.calls != s.good_releases;
  if (unbalanced || s.zero_calls || s.bad_releases || s.bad_resizes || mem_state.mem_watch_number) {
    char text[1024];
    std::memset(text, ' ', 56);
    std::strcpy(text + 56, "\r\n");
    if (unbalanced) {
      append_line(text, sizeof text, "\r\nОбращений к VMalloc:  %ld", s.calls);
      append_line(text, sizeof text, "\r\nОбращений к VFree:   %ld", s.good_releases);
      append_line(text, sizeof text, "\r\nНе освободили(байт): %ld", s.bytes_live);
    }
    if (mem_state.mem_watch_number)
      append_line(text, sizeof text, "\r\nПервый не освобожденный VMalloc: %ld", mem_state.mem_watch_number);
    if (s.zero_calls) append_line(text, sizeof text, "\r\nОбращений к VMalloc c 0й длиной:    %ld", s.zero_calls);
    if (s.bad_resizes)
      append_line(text, sizeof text, "\r\nОбращений к VRealloc c плохими параметрами: %ld", s.bad_resizes);
    if (s.bad_releases)
      append_line(text, sizeof text, "\r\nОбращений к VFree c плохим адресом: %ld", s.bad_releases);
    const std::size_t len = std::strlen(text);
    std::snprintf(text + len, sizeof text - len, "%s", "\r\n\r\nСоздать файл j7.dbg ?");

    const int answer = plat::ui().message_box(nullptr, text, "Ошибки работы с памятью",
                                              plat::MB_YESNO | plat::MB_ICONERROR | plat::MB_TASKMODAL |
                                                  plat::MB_DEFBUTTON2);
    if (answer == plat::IDYES) {
      if (std::FILE* f = std::fopen("j7.dbg", "w")) {
        std::fputs("Статистика работы с памятью:", f);
        std::fprintf(f, "\r\nОбращений к VMalloc:               %ld", static_cast<long>(s.calls));
        std::fprintf(f, "\r\nОбращений к VFree:                 %ld", static_cast<long>(s.good_releases));
        std::fprintf(f, "\r\nНе освободили(байт):               %ld", static_cast<long>(s.bytes_live));
        std::fprintf(f, "\r\nПервый не освобожденный VMalloc:   %ld", static_cast<long>(mem_state.mem_watch_number));
        std::fprintf(f, "\r\nОбращений к VMalloc c 0й длиной:   %ld", static_cast<long>(s.zero_calls));
        std::fprintf(f, "\r\nОбращений к Realloc c плохими параметрами: %ld", static_cast<long>(s.bad_resizes));
        std::fprintf(f, "\r\nОбращений к VFree c NULLым адресом: %ld", static_cast<long>(s.bad_releases));
        std::fputs("\r\n", f);
        std::fclose(f);
      }
    }
  }
  mem_track_stop();
}

void mem_free_reserve() {
  std::free(g_reserve);
  g_reserve = nullptr;
}

int mem_reserve_held() { return g_reserve != nullptr; }

void* com_task_alloc_zero(std::int32_t size) {
  return size >= 0 ? std::calloc(1, static_cast<std::size_t>(size)) : nullptr;
}

void com_task_free_null(void** variable) {
  if (variable && *variable) {
    std::free(*variable);
    *variable = nullptr;
  }
}

const MEM_STATS& mem_stats() { return g_stats; }
std::int32_t mem_track_used() { return g_track_used; }
std::int32_t mem_track_free_head() { return g_free_head; }

std::int32_t mem_track_slot_of(const void* block) {
  return g_track_addr && block ? find_slot(block) : -1;
}

std::int32_t mem_track_call_number(std::int32_t slot) {
  return g_track_call && slot >= 0 && slot < g_track_used ? g_track_call[slot] : 0;
}

void mem_reset_for_tests() {
  mem_track_stop();
  mem_free_reserve();
  g_stats = {};
  mem_state = MEM_STATE{};
}
