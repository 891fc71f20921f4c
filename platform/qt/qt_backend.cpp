#include "platform/qt/qt_backend.h"

#include <QApplication>

#include "platform/ui/ui_headless.h"

namespace plat::qtui {

QtBackend::QtBackend() { clock_.start(); }
QtBackend::~QtBackend() = default;

int QtBackend::message_box(WindowHandle owner, const char* text, const char* caption, unsigned type) {
  return headless_ui().message_box(owner, text, caption, type);
}
void QtBackend::beep(unsigned) { QApplication::beep(); }
CursorHandle QtBackend::wait_cursor() { return nullptr; }
CursorHandle QtBackend::set_cursor(CursorHandle) { return nullptr; }
bool QtBackend::pump_events(int) {
  QCoreApplication::processEvents();
  return true;
}
std::uint32_t QtBackend::tick_count() { return static_cast<std::uint32_t>(clock_.elapsed()); }
std::unique_ptr<WindowCapture> QtBackend::capture_program_windows() { return nullptr; }
long QtBackend::choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) {
  return headless_ui().choose_color(owner, initial, custom);
}
bool QtBackend::choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) {
  return headless_ui().choose_open_file(owner, title, filter, path);
}
WindowHandle QtBackend::main_window() { return nullptr; }
std::uint32_t QtBackend::system_color(int index) { return headless_ui().system_color(index); }
void QtBackend::draw_lines(WindowHandle, const UiLine*, int) {}

}  // namespace plat::qtui
