// Starting and ending the Qt backend.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_tmpl.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"

namespace plat::qtui {
namespace {

struct QtRun {
  int argc = 1;
  char name[16] = "ordel";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  std::unique_ptr<QtBackend> backend;
};
QtRun* run_ = nullptr;
QtMessageHandler previous_handler_ = nullptr;

// The offscreen platform says at every window what it cannot do (raise,
// size hints); that is no news to anyone reading the program's output.
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (previous_handler_) previous_handler_(type, context, message);
}

}  // namespace

// A child tries first: QApplication aborts the process when its plugin fails.
constexpr int kProbeLimitMs = 10000;

bool platform_plugin_starts() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The child's own output would only repeat what the parent says, and a
    // plugin that aborts it must not run the parent's crash path (its journal).
    std::freopen("/dev/null", "w", stderr);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, SIG_DFL);
    int argc = 1;
    char name[] = "ordel";
    char* argv[] = {name, nullptr};
    { QApplication probe(argc, argv); }
    _exit(0);
  }
  // A child forked from a process with threads may hang on a lock another
  // thread held: after a while it counts as a plugin that does not start.
  int status = 0;
  for (int waited_ms = 0;; waited_ms += 10) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return false;
    if (waited_ms >= kProbeLimitMs) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    usleep(10 * 1000);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run_until_windows_closed() {
  if (!QCoreApplication::instance()) return;
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  const auto shown = [] {
    for (const QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible()) return true;
    return false;
  };
  // Closing a window wakes the wait; lastWindowClosed comes only from exec().
  while (shown()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool ui_start_qt(int, char**) {
  if (run_) return true;
  if (!QApplication::instance() && !platform_plugin_starts()) return false;
  run_ = new QtRun;
  previous_handler_ = qInstallMessageHandler(quiet_handler);
  if (!QApplication::instance()) run_->app = std::make_unique<QApplication>(run_->argc, run_->argv);
  run_->backend = std::make_unique<QtBackend>();
  ui_set_backend(run_->backend.get());
  install_qt_windows();
  tmpl_set_host(&qt_tmpl_host());
  return true;
}

void ui_stop_qt() {
  if (!run_) return;
  remove_qt_windows();
  // What was put off for deletion (the surfaces of closed dialogs) goes now: no loop runs after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ui_set_backend(nullptr);
  tmpl_set_host(nullptr);
  delete run_;
  run_ = nullptr;
  qInstallMessageHandler(previous_handler_);
  previous_handler_ = nullptr;
}

UiStart ui_start_from_environment(int argc, char** argv) {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
  };
  const char* mode = set("ORDEL_UI");
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-headless") == 0 || std::strcmp(argv[i], "/headless") == 0) {
      // Libraries that make a Qt application of their own follow the choice.
      setenv("ORDEL_UI", "headless", 1);
      return UiStart::Headless;
    }
  if (mode && std::strcmp(mode, "headless") == 0) return UiStart::Headless;
  if (mode && std::strcmp(mode, "qt") != 0) {
    std::fprintf(stderr, "ORDEL_UI=%s: unknown user interface (qt or headless)\n", mode);
    return UiStart::Failed;
  }
  const char* platform = set("QT_QPA_PLATFORM");
  if (mode) {
    if (ui_start_qt(argc, argv)) return UiStart::Qt;
    std::fprintf(stderr,
                 "ORDEL_UI=qt: no Qt platform plugin starts (QT_QPA_PLATFORM=%s); "
                 "set QT_QPA_PLATFORM=offscreen or run headless\n",
                 platform ? platform : "");
    return UiStart::Failed;
  }
  // No mode asked for: Qt when there is a display whose plugin starts.
  if (!platform && !set("WAYLAND_DISPLAY") && !set("DISPLAY")) return UiStart::Headless;
  if (ui_start_qt(argc, argv)) return UiStart::Qt;
  const std::string note = std::string("No Qt platform plugin starts (QT_QPA_PLATFORM=") + (platform ? platform : "") +
                           ", DISPLAY=" + (set("DISPLAY") ? set("DISPLAY") : "") + "); running headless";
  std::fprintf(stderr, "%s\n", note.c_str());
  ui_set_start_note(note);
  return UiStart::Headless;
}

}  // namespace plat::qtui
