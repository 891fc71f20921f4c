// A backend of top-level windows for tests of the window services: windows are
// made by the test (any distinct pointers), have a rectangle, an enabled and a
// show state, one may be active; the screen, work area and pumping are the
// test's. Installed for the test's scope.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace ordel_test {

// Stands in for the real windowing layer by keeping each window as a plain record in a map keyed
// by its handle. A test makes windows, lets the code under test act on them through the backend
// calls, then reads the records and the public fields to see what changed. Calls that change or
// measure a window first check that it exists and is not destroyed, and otherwise do nothing or
// give an empty rectangle. Dialogs and drawing give fixed answers, so nothing waits for a user.
class WindowUi final : public plat::UiBackend {
 public:
  struct Window {
    plat::UiRect rect{0, 0, 0, 0};
    bool enabled = true;
    int show_state = 1;  // 0 minimised, 1 restored, 2 hidden
    bool destroyed = false;
    std::string text;
  };

  WindowUi() { plat::ui_set_backend(this); }
  ~WindowUi() override { plat::ui_set_backend(nullptr); }
  // The backend is registered by address and a copy's destructor would unregister it, so copying
  // is barred.
  WindowUi(const WindowUi&) = delete;
  WindowUi& operator=(const WindowUi&) = delete;

  // A new window with its rectangle.
  plat::WindowHandle make(plat::UiRect rect = {0, 0, 100, 50}) {
    // The byte's heap address is the handle; it stays put when the vector grows.
    storage_.push_back(std::make_unique<char>());
    windows_[storage_.back().get()].rect = rect;
    return storage_.back().get();
  }
  // Also reaches destroyed windows, so a test can inspect their last state; an unknown handle
  // throws std::out_of_range.
  Window& at(plat::WindowHandle w) { return windows_.at(w); }

  plat::DisplayCaps caps{1920, 1080, 508, 286, 96, 96, 24};
  plat::UiRect work{0, 0, 1920, 1040};
  plat::WindowHandle active = nullptr;
  int pumps = 0;

  bool headless() const override { return true; }
  int message_box(plat::WindowHandle, const char*, const char*, unsigned) override { return plat::IDOK; }
  void beep(unsigned) override {}
  plat::CursorHandle wait_cursor() override { return nullptr; }
  plat::CursorHandle set_cursor(plat::CursorHandle) override { return nullptr; }
  bool pump_events(int) override {
    ++pumps;
    return true;
  }
  std::uint32_t tick_count() override { return 0; }
  std::unique_ptr<plat::WindowCapture> capture_program_windows() override { return nullptr; }
  long choose_color(plat::WindowHandle, long, std::uint32_t*) override { return -1; }
  bool choose_open_file(plat::WindowHandle, const char*, const char*, std::string&) override { return false; }
  plat::WindowHandle main_window() override { return nullptr; }
  // Repeats the index in all three colour bytes, so index 5 gives 0x050505 and indices 0 to 255
  // stay distinct.
  std::uint32_t system_color(int index) override { return 0x010101u * static_cast<std::uint32_t>(index); }
  void draw_lines(plat::WindowHandle, const plat::UiLine*, int) override {}

  bool window_exists(plat::WindowHandle w) override {
    auto it = windows_.find(w);
    return it != windows_.end() && !it->second.destroyed;
  }
  plat::WindowHandle active_window() override { return active; }
  // Takes any handle unchecked, null included.
  void window_activate(plat::WindowHandle w) override { active = w; }
  void window_destroy(plat::WindowHandle w) override {
    // Only marks the record; its byte stays allocated, so a later window cannot get the same
    // handle.
    if (window_exists(w)) windows_[w].destroyed = true;
  }
  void window_enable(plat::WindowHandle w, bool enable) override {
    if (window_exists(w)) windows_[w].enabled = enable;
  }
  void window_show(plat::WindowHandle w, bool show) override { window_show_state(w, show ? 1 : 2); }
  void window_show_state(plat::WindowHandle w, int state) override {
    // The check also keeps operator[] from adding a record for an unknown handle.
    if (window_exists(w)) windows_[w].show_state = state;
  }
  void window_move(plat::WindowHandle w, const plat::UiRect& rect) override {
    if (window_exists(w)) windows_[w].rect = rect;
  }
  plat::UiRect window_rect(plat::WindowHandle w) override {
    return window_exists(w) ? windows_[w].rect : plat::UiRect{0, 0, 0, 0};
  }
  plat::DisplayCaps display_caps() override { return caps; }
  plat::UiRect work_area() override { return work; }

 private:
  std::vector<std::unique_ptr<char>> storage_;
  std::map<plat::WindowHandle, Window> windows_;
};

}  // namespace ordel_test
