#include "settings/dialogs/wait_boxes.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/app/appsvc.h"
#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"

extern char** environ;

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

constexpr const char* kWaitBox = "#4013";
constexpr int kWaitText = 9522, kWaitLabel = 1033, kWaitBar = 361, kWaitTicks = 100;
constexpr std::uint32_t kHeaderFieldMax = 64 * 1024;
// How long a stop waits for the helper to go before it is made to.
constexpr int kHelperGraceMs = 2000;

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool read_exact(int fd, char* at, std::size_t n) {
  while (n > 0) {
    const ssize_t got = read(fd, at, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool read_field(int fd, std::string& out) {
  unsigned char length[4];
  if (!read_exact(fd, reinterpret_cast<char*>(length), 4)) return false;
  const std::uint32_t n = std::uint32_t{length[0]} | std::uint32_t{length[1]} << 8 | std::uint32_t{length[2]} << 16 |
                          std::uint32_t{length[3]} << 24;
  if (n > kHeaderFieldMax) return false;
  out.assign(n, '\0');
  return n == 0 || read_exact(fd, out.data(), n);
}

// 1 when the pipe's other end has closed (or the pipe is gone).
bool stop_signalled(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return fd < 0;
  if (p.revents & (POLLERR | POLLNVAL)) return true;
  char byte = 0;
  const ssize_t got = read(fd, &byte, 1);
  return got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
}

// The helper's template, handed to it on its standard input.
std::string g_helper_form;
bool helper_finder(const char* name, std::string& ui_xml) {
  if (!name || std::string(name) != kWaitBox || g_helper_form.empty()) return false;
  ui_xml = g_helper_form;
  return true;
}

}  // namespace

std::string wait_box_header(const std::string& ui_xml, const std::string& text) {
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(ui_xml.size()));
  out += ui_xml;
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
  return out;
}

bool wait_box_read_header(int fd, std::string& ui_xml, std::string& text) {
  return read_field(fd, ui_xml) && read_field(fd, text);
}

std::intptr_t wait_box_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
  auto* box = static_cast<WAIT_BOX*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      const plat::UiRect area = plat::ui().work_area(), at = plat::ui().window_rect(d.handle());
      const int w = at.right - at.left, h = at.bottom - at.top;
      const int x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top) / 2 - 2 * h;
      plat::ui().window_move(d.handle(), {x, std::max(y, area.top), x + w, std::max(y, area.top) + h});
      if (!box->text.empty()) d.set_text(kWaitLabel, box->text.c_str());
      d.set_range(kWaitBar, 0, kWaitTicks);
      d.set_pos(kWaitBar, 0);
      d.set_timer(WAIT_BOX_TIMER, WAIT_POLL_MS);
      return 0;
    }
    case plat::WM_TIMER:
      if (wparam != WAIT_BOX_TIMER) return 0;
      if (stop_signalled(box->stop_fd)) {
        d.kill_timer(WAIT_BOX_TIMER);
        box->ended = plat::IDOK;
        d.end(plat::IDOK);
        return 1;
      }
      d.set_pos(kWaitBar, (d.pos(kWaitBar) + 1) % kWaitTicks);
      return 1;
    // Only the stop ends the box.
    case plat::WM_CLOSE:
    case plat::WM_COMMAND: return 1;
    default: return 0;
  }
}

CWaitDialog::CWaitDialog() : text(txt_load(kWaitText)) {}

CWaitDialog::~CWaitDialog() { StopThread(); }

void CWaitDialog::StartThread() {
  if (Running() || plat::ui().headless()) return;
  std::string form;
  if (!tmpl_find_in_language(kWaitBox, form)) return;
  const std::string header = wait_box_header(form, text);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // The header goes in before the helper starts: nothing can break the pipe yet.
  bool written = header.size() < 60000;
  for (std::size_t at = 0; written && at < header.size();) {
    const ssize_t n = write(fds[1], header.data() + at, header.size() - at);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) at += static_cast<std::size_t>(n);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  const std::string program = plat::program_file();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(WAIT_BOX_KEY), nullptr};
  pid_t pid = 0;
  const bool started = written && posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (!started) {
    close(fds[1]);
    return;
  }
  stop_fd_ = fds[1];
  helper_ = pid;
}

void CWaitDialog::StopThread() {
  if (!Running()) return;
  close(stop_fd_);
  stop_fd_ = -1;
  // The helper sees the closed pipe at its next tick; one that hangs is ended.
  for (int waited = 0; waited < kHelperGraceMs; waited += 10) {
    if (child_ended(helper_)) return;
    sleep_ms(10);
  }
  kill(helper_, SIGKILL);
  while (!child_ended(helper_)) sleep_ms(10);
}

int wait_box_helper_main() {
  WAIT_BOX box;
  box.stop_fd = 0;
  if (!wait_box_read_header(0, g_helper_form, box.text)) return 1;
  if (plat::ui().headless()) {
    char byte;
    for (;;) {
      const ssize_t got = read(0, &byte, 1);
      if (got == 0 || (got < 0 && errno != EINTR)) return 0;
    }
  }
  plat::tmpl_set_finder(&helper_finder);
  // Nobody answers the box: it runs on its own timer, never by a script.
  plat::TmplDialog* d = plat::tmpl_host().create_modeless(nullptr, kWaitBox, &wait_box_proc, &box, 0);
  if (!d) return 1;
  while (!box.ended && plat::ui().pump_events(100)) {
    // Between events: asleep on the pipe, which the next tick reads.
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) sleep_ms(50);
  }
  plat::tmpl_host().destroy_modeless(d);
  return 0;
}

int wait_process_run_args(const std::vector<std::string>& args) {
  // On widgets the box shows while the program runs; headless nothing waits
  // for a user and the call polls the program itself.
  if (!plat::ui().headless()) {
    ProcessBox box{&args};
    const int r = dlg_run_template(kProcessBox, plat::ui().main_window(), &process_box_proc, &box, 1);
    if (r == WAIT_LEFT && box.child > 0) proc_reap_when_ended(box.child);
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
    if (!plat::ui().pump_events(100)) {
      proc_reap_when_ended(child);
      return WAIT_LEFT;
    }
    sleep_ms(WAIT_POLL_MS);
  }
}

int wait_process_run(const char* command_line) {
  return wait_process_run_args(proc_split_command_line(command_line));
}
