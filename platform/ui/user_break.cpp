/*
 * Decides what SIGINT does to the process: while at least one watch is counted the handler only
 * latches the break flag, otherwise it lets the signal end the program.
 */
#include "platform/ui/user_break.h"

#include <csignal>

namespace plat {
namespace detail {
std::atomic<int> user_break{0};
}

namespace {

std::atomic<int> g_watches{0};

void on_sigint(int) {
  if (g_watches.load(std::memory_order_relaxed) > 0) {
    user_break_latch();
    return;
  }
  // SIGINT stays blocked while its own handler runs, so the raised one strikes, with the default
  // action, once this returns.
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

}  // namespace

void user_break_latch() noexcept { detail::user_break.store(1, std::memory_order_relaxed); }

// Reading and clearing are one atomic step, so two takers can't both get the same break.
bool user_break_take() noexcept { return detail::user_break.exchange(0, std::memory_order_relaxed) != 0; }

UserBreakWatch::UserBreakWatch() noexcept { g_watches.fetch_add(1, std::memory_order_relaxed); }
UserBreakWatch::~UserBreakWatch() { g_watches.fetch_sub(1, std::memory_order_relaxed); }

bool user_break_watched() noexcept { return g_watches.load(std::memory_order_relaxed) > 0; }

void user_break_install_sigint() {
  struct sigaction action {};
  action.sa_handler = &on_sigint;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace plat
