// The user's break: Ctrl+C at a terminal (SIGINT, headless) or the frame's
// break key. One flag for the process, kept here so that the program and the
// libraries it loads (the script host among them) see the same one. Whoever
// watches the user latches it; the work that honours it (a macro between its
// lines, a running script) takes it and stops.
#pragma once

#include <atomic>

namespace plat {

namespace detail {
extern std::atomic<int> user_break;
}
static_assert(std::atomic<int>::is_always_lock_free, "latched from a signal handler");

// Latches the break; safe in a signal handler and from any thread.
void user_break_latch() noexcept;
// Whether a break waits, leaving it latched: cheap enough for every pass of a loop.
inline bool user_break_pending() noexcept { return detail::user_break.load(std::memory_order_relaxed) != 0; }
// Takes the break: true when one waited, which is then cleared.
bool user_break_take() noexcept;

// Marks work that honours the break while it runs (nested marks count). While
// any runs, SIGINT latches the break; otherwise it ends the program as it
// would without a handler.
class UserBreakWatch {
 public:
  UserBreakWatch() noexcept;
  ~UserBreakWatch();
  UserBreakWatch(const UserBreakWatch&) = delete;
  UserBreakWatch& operator=(const UserBreakWatch&) = delete;
};
bool user_break_watched() noexcept;

// Headless: SIGINT goes to the break as UserBreakWatch says.
void user_break_install_sigint();

}  // namespace plat
