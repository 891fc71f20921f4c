// The Qt backend's class; only code under qt/ folders sees it.
#pragma once

#include <QElapsedTimer>

#include "platform/ui/ui.h"

namespace plat::qtui {

class QtBackend final : public UiBackend {
 public:
  QtBackend();
  ~QtBackend() override;

  bool headless() const override { return false; }
  int message_box(WindowHandle owner, const char* text, const char* caption, unsigned type) override;
  void beep(unsigned type) override;
  CursorHandle wait_cursor() override;
  CursorHandle set_cursor(CursorHandle cursor) override;
  bool pump_events(int max_events) override;
  std::uint32_t tick_count() override;
  std::unique_ptr<WindowCapture> capture_program_windows() override;
  long choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) override;
  bool choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) override;
  WindowHandle main_window() override;
  std::uint32_t system_color(int index) override;
  void draw_lines(WindowHandle window, const UiLine* lines, int count) override;

 private:
  QElapsedTimer clock_;
};

}  // namespace plat::qtui
