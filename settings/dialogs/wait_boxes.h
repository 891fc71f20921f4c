// The wait boxes. The box that waits for an outside program: the program is
// started without a shell and the call returns once it has ended, pumping the
// UI backend's events meanwhile so that the windows stay alive. The box shown
// while a long call keeps the program from drawing: Qt's windows live on the
// main thread only, so it is the program itself started again as a helper,
// which shows the box until the pipe to it closes. Headless there are no boxes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

enum : int {
  WAIT_NOT_STARTED = -1,
  WAIT_ENDED = 1,     // the program ended (or was stopped by the user)
  WAIT_LEFT = 2,      // the user left the box, or the program is quitting; the program runs on
};

// How often the program's end is looked for while the box is up.
constexpr int WAIT_POLL_MS = 500;

// The command line split at blanks (double quotes group), its first word the
// program. WAIT_NOT_STARTED, WAIT_ENDED or WAIT_LEFT.
int wait_process_run(const char* command_line);
// The same with the arguments given one by one.
int wait_process_run_args(const std::vector<std::string>& args);

// The threaded wait box. StartThread shows the box (text 9522 unless the
// caller set another) and returns at once; StopThread ends it within one tick
// of the box, also when the box has not appeared yet, and a second stop does
// nothing. Headless both return at once; a box that cannot be started is not
// shown and the call goes on without it. The object may go while the box
// still ends; going stops a box that was never stopped.
class CWaitDialog {
 public:
  CWaitDialog();
  ~CWaitDialog();
  CWaitDialog(const CWaitDialog&) = delete;
  CWaitDialog& operator=(const CWaitDialog&) = delete;
  void StartThread();
  void StopThread();
  // Whether a helper is showing the box now (started and not stopped).
  bool Running() const { return stop_fd_ >= 0; }

  std::string text;  // Windows-1251

 private:
  int stop_fd_ = -1;
  pid_t helper_ = 0;
};

// The first argument that makes the program the box's helper.
constexpr const char* WAIT_BOX_KEY = "-waitbox";
// The helper's run: the box's template and text read from standard input,
// then the box shown until that input ends; 0, or 1 when the input held no
// box. Without a display nothing is shown and the run only waits.
int wait_box_helper_main();

// What the helper reads first: the template's form and the text, each as a
// 32-bit little-endian length and its bytes; reading is bounded by the
// lengths' limit (64 KiB each) and fails on a short or oversized field.
std::string wait_box_header(const std::string& ui_xml, const std::string& text);
bool wait_box_read_header(int fd, std::string& ui_xml, std::string& text);

// The box (template 4013) over the read end of its stop pipe: placed centred
// across and above the middle, the text in 1033, the bar (361) advancing one
// step of 0..99 every tick (timer 133, 500 ms) and the box ending with 1 at
// the first tick after the pipe closed. Enter, Esc and the close box do
// nothing. `ended` is the end code given (0 while open).
struct WAIT_BOX {
  int stop_fd = -1;
  std::string text;
  int ended = 0;
};
constexpr int WAIT_BOX_TIMER = 133;
std::intptr_t wait_box_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
