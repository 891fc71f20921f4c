#include "platform/ui/print_device.h"

namespace plat {

std::unique_ptr<PrintDevice> UiBackend::open_default_printer(const PrintPageSetup&) { return nullptr; }

std::unique_ptr<PrintDevice> UiBackend::choose_printer(WindowHandle, PrintDialogRequest&, bool* cancelled) {
  if (cancelled) *cancelled = false;
  return nullptr;
}

}  // namespace plat
