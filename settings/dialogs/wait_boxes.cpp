#include "settings/dialogs/wait_boxes.h"

#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <chrono>

#include "core/app/appsvc.h"
#include "platform/ui/ui.h"

namespace {

// 1 when the child has ended (reaped), 0 while it runs.
int child_ended(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  // ECHILD: somebody else reaped it (or children are ignored); it is gone.
  return r == pid || (r < 0 && errno != EINTR) ? 1 : 0;
}

void sleep_ms(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

int wait_process_run_args(const std::vector<std::string>& args) {
  long pid = 0;
  if (!proc_start_args(args, &pid)) return WAIT_NOT_STARTED;
  const auto child = static_cast<pid_t>(pid);
  // A short program ends within its first two seconds: it is looked for
  // often then, so that the caller goes on as soon as it ended.
  const auto quick_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
  while (std::chrono::steady_clock::now() < quick_until) {
    if (child_ended(child)) return WAIT_ENDED;
    sleep_ms(10);
  }
  for (;;) {
    if (child_ended(child)) return WAIT_ENDED;
    if (!plat::ui().pump_events(100)) return WAIT_LEFT;
    sleep_ms(WAIT_POLL_MS);
  }
}

int wait_process_run(const char* command_line) {
  return wait_process_run_args(proc_split_command_line(command_line));
}
