// The line reader through which the scanner asks the user for a line, and its
// headless form: the pending command buffer of the interface record first,
// else a line of standard input (UTF-8 to Windows-1251; a line over 256
// characters is refused whole with message 13305 and the next one read). The
// command window's reader takes its place when there is one.
//
// Results: 3 a line is in cmd_line.line (pc 0), 2 an empty answer, 0 a
// cancel, 18 the input ended or the program is closing, 23 a posted value.
#pragma once

#include <cstdint>
#include <string>

#include "macro/request.h"

// What the headless reader asks of the command loop above it (macro/cmdloop.h),
// which fills these slots when its record is set back to the start
// (cmd_state_reset). A slot is called only when set; empty, it does as its
// line says.
struct LINE_READER_SEAMS {
  // Starts the wake-up timer of the command prompt (-1: at the interval it
  // has); 1 while it runs. Empty: the timer does not start.
  int (*wakeup_set)(std::int32_t interval);
  // The wake-up timer ran out: its macro becomes the pending command. Empty: nothing.
  void (*wakeup_fire)();
};
extern LINE_READER_SEAMS line_reader_seams;

int read_line_headless(const char* prompt, const std::int32_t* option_list, const std::int32_t* int_list,
                       const char* default_text, ReqLineFn line_callback, int mode);
// 1 while the reader waits at the command prompt.
int read_line_at_prompt();
// 1 when a scripted run has nothing more to give: its answer script's frame
// steps are used and its input is at its end (looked at without waiting).
int read_line_input_ended();
// The descriptor the headless reader reads (standard input by default); the
// buffered input and the end-of-input mark start afresh.
void read_line_headless_input(int fd);

// The wait of the headless reader at a prompt once the frame steps are done:
// the next line of the input (Line: Windows-1251, at most 256 characters; a
// longer one is refused with its message and gives Again), the end of the
// input, a timer that ran at the command prompt (Posted: the prompt asks
// again), or nothing yet (Again). The prompt is printed once (*prompted)
// when the input is a terminal; the command prompt's wake-up timer and the
// program's timers are served meanwhile.
enum class HeadlessInput { Line, End, Posted, Again };
HeadlessInput read_line_headless_wait(const char* prompt, int mode, bool* prompted, std::string& line);

// Counts a wait at the command prompt (read_line_at_prompt) while it lives.
class ReadLinePromptWait {
 public:
  explicit ReadLinePromptWait(bool top);
  ~ReadLinePromptWait();
  ReadLinePromptWait(const ReadLinePromptWait&) = delete;
  ReadLinePromptWait& operator=(const ReadLinePromptWait&) = delete;

 private:
  bool top_;
};

// The headless message window: a line goes to standard output in UTF-8
// (mode 0, an error, to standard error) and to the journal.
void headless_message_line(const char* text, int mode);
