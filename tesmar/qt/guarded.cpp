/*
 * Runs a handler and turns what it throws into an error box led by the caller's where text; an
 * exception outside std::exception has no message, so a question mark stands in.
 */
#include "tesmar/qt/guarded.h"

#include <exception>
#include <string>

#include "platform/ui/ui.h"

namespace tesmar::qt {

void guarded(const char* where, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    const std::string text = std::string(where) + ": " + e.what();
    plat::ui().message_box(nullptr, text.c_str(), "Tesmar", plat::MB_OK | plat::MB_ICONERROR);
  } catch (...) {
    const std::string text = std::string(where) + ": ?";
    plat::ui().message_box(nullptr, text.c_str(), "Tesmar", plat::MB_OK | plat::MB_ICONERROR);
  }
}

}  // namespace tesmar::qt
