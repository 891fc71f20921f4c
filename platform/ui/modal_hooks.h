// The enter/leave pair a backend calls around every modal window it runs (boxes,
// file, colour and font dialogs, lists, dialogs), so that a box of any layer
// freezes the program's views like the core's own modal runners. The core
// installs its modal-section routines at start-up; without them nothing happens.
#pragma once

namespace plat {

using ModalEnterFn = int (*)(int stop_timer);
using ModalLeaveFn = int (*)();

// Installs the pair (null: none).
void set_modal_hooks(ModalEnterFn enter, ModalLeaveFn leave);

// Enter (stop_timer 1) and leave by hand, for a backend whose modal window
// spans calls; each enter needs its leave.
void modal_enter();
void modal_leave();

// One modal window's section: enter on construction (stop_timer 1), leave on
// destruction. Backends wrap each modal operation in one.
class ModalScope {
 public:
  ModalScope() : ModalScope(true) {}
  // A backend that another one asks for its scripted answers passes false
  // when it is not the one showing the window: one window, one section.
  explicit ModalScope(bool active);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  bool entered_;
};

}  // namespace plat
