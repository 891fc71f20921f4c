// The headless UI backend: never blocks. A box takes its answer from a script of
// answers (tests, batch runs) or its default button, a file dialog its choice
// from a script of paths or else cancels, and each goes to the journal sink and
// to standard error.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace plat {

class HeadlessUi final : public UiBackend {
 public:
  // Each shown box as it was shown, for tests.
  struct ShownBox {
    std::string text;     // Windows-1251
    std::string caption;  // Windows-1251
    unsigned type;
    int answer;
  };
  struct ShownQuestion {
    std::string prompt;   // Windows-1251
    std::string title;
    std::string answer;   // what the caller got
    bool cancelled;
  };
  struct ShownFileChoice {
    std::string title;    // Windows-1251
    std::string initial;  // the path offered
    std::string chosen;   // empty when cancelled
  };
  // Receives one line per box (Windows-1251), normally the program's journal.
  using JournalSink = std::function<void(const std::string& line)>;

  HeadlessUi();

  bool headless() const override { return true; }
  int message_box(WindowHandle owner, const char* text, const char* caption, unsigned type) override;
  void beep(unsigned type) override;
  CursorHandle wait_cursor() override;
  CursorHandle set_cursor(CursorHandle cursor) override;
  bool pump_events(int max_events) override;
  std::uint32_t tick_count() override;
  std::unique_ptr<WindowCapture> capture_program_windows() override { return nullptr; }
  long choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) override;
  bool choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) override;
  bool ask_text(WindowHandle owner, const char* prompt, const char* title, std::string& text) override;
  void post_quit(int exit_code) override;
  WindowHandle main_window() override { return nullptr; }
  std::uint32_t system_color(int index) override;
  void draw_lines(WindowHandle, const UiLine*, int) override {}

  // Answers for the next boxes, in order; an answer of 0 means "the default".
  // The environment variable ORDEL_UI_ANSWERS ("6,7,1") fills the script at construction.
  void push_answers(std::initializer_list<int> answers);
  void clear_answers() { answers_.clear(); }
  // Paths for the next file dialogs, in order; an empty path means "cancel",
  // as does a dialog with the script exhausted.
  void push_file_choices(std::initializer_list<std::string> paths);
  void clear_file_choices() { file_answers_.clear(); }

  // Answers for the next text questions, in order; without one the default
  // answer is taken.
  void push_text_answer(std::string text) { text_answers_.emplace_back(std::move(text)); }
  void push_text_cancel() { text_answers_.emplace_back(std::nullopt); }
  void clear_text_answers() { text_answers_.clear(); }

  void set_journal_sink(JournalSink sink) { sink_ = std::move(sink); }
  void set_echo_to_stderr(bool on) { echo_ = on; }

  // What happened so far (tests).
  const std::vector<ShownBox>& boxes() const { return boxes_; }
  const std::vector<ShownFileChoice>& file_choices() const { return file_choices_; }
  const std::vector<ShownQuestion>& questions() const { return questions_; }
  int beeps() const { return beeps_; }
  CursorHandle current_cursor() const { return cursor_; }
  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }
  int quit_code() const { return quit_code_; }
  void reset_record();

 private:
  void journal(const std::string& line);

  std::deque<int> answers_;
  std::vector<ShownBox> boxes_;
  std::deque<std::string> file_answers_;
  std::vector<ShownFileChoice> file_choices_;
  std::deque<std::optional<std::string>> text_answers_;
  std::vector<ShownQuestion> questions_;
  JournalSink sink_;
  bool echo_ = true;
  bool quit_ = false;
  int quit_code_ = 0;
  int beeps_ = 0;
  CursorHandle cursor_ = nullptr;
};

// The headless backend that serves when no other is installed.
HeadlessUi& headless_ui();

}  // namespace plat
