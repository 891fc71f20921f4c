/*
 * Keeps a first-in, first-out queue of scripted print answers, and gives the backend's defaults
 * for opening a printer, which are to have none.
 */
#include "platform/ui/print_device.h"

#include <deque>
#include <utility>

#include "platform/ui/print_answers.h"

namespace plat {

namespace {
std::deque<PrintAnswer>& print_answers() {
  static std::deque<PrintAnswer> answers;
  return answers;
}
}  // namespace

void print_answer_push(PrintAnswer answer) { print_answers().push_back(std::move(answer)); }

bool print_answer_take(PrintAnswer& answer) {
  if (print_answers().empty()) return false;
  answer = std::move(print_answers().front());
  print_answers().pop_front();
  return true;
}

std::unique_ptr<PrintDevice> UiBackend::open_default_printer(const PrintPageSetup&) { return nullptr; }

std::unique_ptr<PrintDevice> UiBackend::choose_printer(WindowHandle, PrintDialogRequest&, bool* cancelled) {
  // Null with cancelled false tells a missing printer from a dialog the user cancelled.
  if (cancelled) *cancelled = false;
  return nullptr;
}

}  // namespace plat
