// The guard between callbacks and the program: a throwing procedure answers 0
// with a beep, a well-behaved one passes its answer through, and the headless
// dialog host sends its procedures through the same guard.
#include "platform/ui/guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/ui_headless.h"

namespace {

std::intptr_t answers_sum(plat::WindowHandle, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  return static_cast<std::intptr_t>(message + wparam) + lparam;
}
std::intptr_t throws_runtime(plat::WindowHandle, unsigned, std::uintptr_t, std::intptr_t) {
  throw std::runtime_error("broken");
}
std::intptr_t throws_other(plat::WindowHandle, unsigned, std::uintptr_t, std::intptr_t) { throw 5; }

TEST(GuardTest, AThrowingProcedureGivesZeroAndABeep) {
  plat::HeadlessUi& ui = plat::headless_ui();
  ui.reset_record();
  EXPECT_EQ(wnd_call_proc_guarded(&answers_sum, nullptr, 2, 3, 4), 9);
  EXPECT_EQ(ui.beeps(), 0);
  EXPECT_EQ(wnd_call_proc_guarded(&throws_runtime, nullptr, 2, 3, 4), 0);
  EXPECT_EQ(wnd_call_proc_guarded(&throws_other, nullptr, 2, 3, 4), 0);
  EXPECT_EQ(ui.beeps(), 2);
  EXPECT_EQ(wnd_call_proc_guarded(nullptr, nullptr, 2, 3, 4), 0);
}

TEST(GuardTest, TheHeadlessDialogHostSurvivesAThrowingProcedure) {
  plat::HeadlessUi& ui = plat::headless_ui();
  ui.reset_record();
  plat::UiDialog dialog;
  dialog.caption = "d";
  int calls = 0;
  const int r = ui.run_dialog(
      nullptr, dialog,
      [](plat::WindowHandle d, const plat::UiDialogMessage& m, void* context) {
        ++*static_cast<int*>(context);
        if (m.event == plat::UiDialogEvent::Create) throw std::logic_error("create failed");
        plat::ui().dialog_end(d, 7);
      },
      &calls);
  EXPECT_EQ(r, 7);
  EXPECT_GE(calls, 2);
  EXPECT_EQ(ui.beeps(), 1);
}

}  // namespace
