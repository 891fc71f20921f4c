/*
 * Merges typed Ctrl-then-C and the process-wide break latch into one sticky answer that long work
 * polls. Arming starts the watch; a check tests the flags, then the pump, and takes keys off the
 * queue last. A prompt drops all state, while a resume clears the request and arms again.
 */
#include "core/app/break_check.h"

#include <optional>

#include "core/app/app_state.h"
#include "core/app/seams.h"
#include "platform/ui/ui.h"
#include "platform/ui/user_break.h"

namespace {

BREAK_STATE break_state{};

constexpr int kVkControl = 17, kVkC = 67;

// While armed, SIGINT latches the break instead of ending the program.
std::optional<plat::UserBreakWatch> g_armed_watch;

int requested() {
  break_state.requested = 1;
  return 1;
}

}  // namespace

const BREAK_STATE& user_break_state() { return break_state; }

void user_break_clear_request() { break_state.requested = 0; }

bool user_break_armed() { return break_state.armed != 0 || plat::user_break_watched(); }

int user_break_key(int vk, bool ctrl_held) {
  if (vk == kVkControl) {
    break_state.ctrl_seen = 1;
    return 0;
  }
  // Key 17 in one look and key 67 in a later one still break, even with ctrl_held false, because
  // ctrl_seen outlives the look.
  if (vk != kVkC || !(break_state.ctrl_seen || ctrl_held)) return 0;
  plat::user_break_latch();
  return requested();
}

int user_break_check() {
  if (!user_break_armed()) return 0;
  if (break_state.requested || plat::user_break_pending()) return requested();
  // The pump can latch a break itself, so the latch is tested again.
  if (app_seams.user_break_pump) {
    app_seams.user_break_pump();
    if (plat::user_break_pending()) return requested();
  }
  plat::UiBackend& ui = plat::ui();
  if (!ui.input_pending(plat::INPUT_KEY)) return 0;
  int vk = 0;
  bool ctrl = false;
  int broke = 0;
  while (!broke && ui.input_take_key(&vk, &ctrl)) broke = user_break_key(vk, ctrl);
  // What the look held besides the keys goes on to its windows.
  ui.input_release();
  return broke;
}

void user_break_arm() {
  break_state.armed = 1;
  app_state.break_command_start = plat::ui().tick_count();
  // Arming twice keeps the existing watch.
  if (!g_armed_watch) g_armed_watch.emplace();
}

void user_break_prompt() {
  break_state = BREAK_STATE{};
  g_armed_watch.reset();
  plat::user_break_take();
}

void user_break_resume() {
  break_state.ctrl_seen = 0;
  break_state.requested = 0;
  plat::user_break_take();
  user_break_arm();
}
