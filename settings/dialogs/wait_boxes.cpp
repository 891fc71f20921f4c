#include "settings/dialogs/wait_boxes.h"

#include <sys/wait.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <chrono>

#include "core/app/appsvc.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"

namespace {

// 1 when the child has ended (reaped), 0 while it runs.
int child_ended(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  // ECHILD: somebody else reaped it (or children are ignored); it is gone.
  return r == pid || (r < 0 && errno != EINTR) ? 1 : 0;
}

// 1 when the child has ended, leaving it to be reaped.
int child_ended_peek(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid ? 1 : 0;
}

void sleep_ms(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

constexpr const char* kProcessBox = "#4012";
constexpr int kProcessTimer = 123477, kCommandLine = 101;

constexpr int kStopProgram = 201;

struct ProcessBox {
  const std::vector<std::string>* args;
  pid_t child = 0;
  bool tried = false;
};

std::string command_line_of(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + (a.find(' ') != std::string::npos ? "\"" + a + "\"" : a);
  return line;
}

// The box over the started program: its end is looked for at each tick, so
// that a program that ended while the box was made still shows it for one.
std::intptr_t process_box_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                               void* context) {
  auto* box = static_cast<ProcessBox*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      d.set_text(kCommandLine, command_line_of(*box->args).c_str());
      long pid = 0;
      box->tried = true;
      if (!proc_start_args(*box->args, &pid)) {
        d.end(WAIT_NOT_STARTED);
        return 0;
      }
      box->child = static_cast<pid_t>(pid);
      // A quick program is done before the box shows.
      for (int waited = 0; waited < 2000 && !child_ended_peek(box->child); waited += 10) sleep_ms(10);
      d.set_timer(kProcessTimer, WAIT_POLL_MS);
      return 0;
    }
    case plat::WM_TIMER:
      if (wparam == kProcessTimer && child_ended(box->child)) {
        d.kill_timer(kProcessTimer);
        d.end(WAIT_ENDED);
      }
      return 1;
    case plat::WM_CLOSE:
      d.kill_timer(kProcessTimer);
      d.end(child_ended(box->child) ? WAIT_ENDED : WAIT_LEFT);
      return 1;
    case plat::WM_COMMAND:
      if (plat::lo_word(wparam) == kStopProgram) {
        d.kill_timer(kProcessTimer);
        kill(box->child, SIGTERM);
        while (!child_ended(box->child)) sleep_ms(10);
        d.end(WAIT_ENDED);
        return 1;
      }
      // Enter does nothing; Esc and the close box leave the program running
      // (one that has ended already counts as ended).
      if (plat::lo_word(wparam) == plat::IDCANCEL) {
        d.kill_timer(kProcessTimer);
        d.end(child_ended(box->child) ? WAIT_ENDED : WAIT_LEFT);
      }
      return 1;
    default: return 0;
  }
}

}  // namespace

int wait_process_run_args(const std::vector<std::string>& args) {
  // On widgets the box shows while the program runs; headless nothing waits
  // for a user and the call polls the program itself.
  if (!plat::ui().headless()) {
    ProcessBox box{&args};
    const int r = dlg_run_template(kProcessBox, plat::ui().main_window(), &process_box_proc, &box, 1);
    if (box.tried) return r;
  }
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
