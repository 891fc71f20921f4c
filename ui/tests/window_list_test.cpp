// The window list through RunAdmListDialog on the headless host, over the
// modeless register: which buttons two chosen rows allow, closing every
// window, and box 431 ending the list after restore and minimise.
#include "ui/dialogs/window_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/modeless.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step press(int id) {
  Step s;
  s.kind = Step::Press, s.id = id;
  return s;
}
// Row numbers count from 0. The first goes into value and the rest into more, so chosen must hold
// at least one row.
Step rows(std::vector<int> chosen) {
  Step s;
  s.kind = Step::Select, s.id = 601, s.value = chosen[0];
  s.more.assign(chosen.begin() + 1, chosen.end());
  return s;
}

class WindowListTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    // The copy is taken before window_list_install, so TearDown can put back the entries as they
    // stood before this test.
    saved_ = dlg_entry_seams;
    window_list_install();
  }
  // Two listed windows: stand-ins, as the headless backend takes any
  // non-null window as existing.
  static void two_windows() {
    // The register outlives a single run of the list, so it is emptied first; a loop can then call
    // this once per case and start from exactly two rows.
    modeless_list().clear();
    modeless_add(1, "Первое", reinterpret_cast<plat::WindowHandle>(std::uintptr_t{0x1000}));
    modeless_add(1, "Второе", reinterpret_cast<plat::WindowHandle>(std::uintptr_t{0x2000}));
  }
  void TearDown() override {
    modeless_list().clear();
    dlg_entry_seams = saved_;
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  DLG_ENTRY_SEAMS saved_{};
};

TEST_F(WindowListTest, ButtonsFollowTheChosenRows) {
  // Button 2 ends the list with 2, while an activate, minimise or restore that ends it gives 1. In
  // the closing case the first 202 empties the list, so the second 202 and the 203 change nothing
  // and the list stays up until 2 is pressed.
  const struct {
    const char* what;
    std::vector<Step> steps;
    int result;
    std::size_t left;  // windows still listed
  } cases[] = {
      {"two rows: no activate", {rows({0, 1}), press(201), press(2)}, 2, 2},
      {"one row: activate ends the list", {rows({1}), press(201)}, 1, 2},
      {"nothing chosen: nothing to close", {press(202), press(2)}, 2, 2},
      {"closing every window empties the list and disables all",
       {rows({0, 1}), press(202), press(202), press(203), press(2)},
       2,
       0},
      {"431 makes minimise end the list", {rows({0}), press(431), press(204)}, 1, 2},
      {"431 makes restore end the list", {rows({0, 1}), press(431), press(203)}, 1, 2},
      {"without 431 minimise keeps it", {rows({0}), press(204), press(2)}, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    two_windows();
    plat::headless_ui().push_dialog_steps(c.steps);
    EXPECT_EQ(RunAdmListDialog(), c.result);
    EXPECT_EQ(modeless_list().size(), c.left);
    // Steps left over mean the list ended too early. If 201 ended it with two rows chosen,
    // press(2) would still be waiting here.
    EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
  }
}

TEST_F(WindowListTest, MinimiseAndRestoreReachTheWindows) {
  two_windows();
  const plat::WindowHandle first = modeless_list()[0].window, second = modeless_list()[1].window;
  // Both windows are minimised, then row 1 alone is chosen and restored, which leaves states 0 and
  // 1.
  plat::headless_ui().push_dialog_steps({rows({0, 1}), press(204), rows({1}), press(203), press(2)});
  EXPECT_EQ(RunAdmListDialog(), 2);
  EXPECT_EQ(plat::ui().window_state(first), 0);
  EXPECT_EQ(plat::ui().window_state(second), 1);
  // Every test reuses the same two handle values, so the first window's state is put back to 1.
  plat::ui().window_show_state(first, 1);
}

TEST(WindowListColumns, FortyFortyTwentyPerCentInWholePixels) {
  // Each share is cut down, not rounded: 99 gives 39.6, 39.6 and 19.8, so 39, 39 and 19, two
  // pixels short of the width. A negative width counts as 0.
  const struct {
    int width;
    std::array<int, 3> columns;
  } cases[] = {{380, {152, 152, 76}}, {99, {39, 39, 19}}, {0, {0, 0, 0}}, {-5, {0, 0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(window_list_columns(c.width), c.columns) << c.width;
}

}  // namespace
