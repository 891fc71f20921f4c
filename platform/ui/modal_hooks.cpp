#include "platform/ui/modal_hooks.h"

namespace plat {

namespace {
ModalEnterFn g_enter = nullptr;
ModalLeaveFn g_leave = nullptr;
}  // namespace

void set_modal_hooks(ModalEnterFn enter, ModalLeaveFn leave) {
  g_enter = enter;
  g_leave = leave;
}

void modal_enter() {
  if (g_enter) g_enter(1);
}

void modal_leave() {
  if (g_leave) g_leave();
}

// The leave that matches is the one installed at entry: hooks changed while a
// window is up must not unbalance the depth.
ModalScope::ModalScope(bool active) : entered_(active && g_enter && g_leave) {
  if (entered_) g_enter(1);
}

ModalScope::~ModalScope() {
  if (entered_ && g_leave) g_leave();
}

}  // namespace plat
