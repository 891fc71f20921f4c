// The About dialog: its version line, the gesture over the icon that shows
// the hidden panel once, and closing as OK.
#include "ui/dialogs/about/about_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_headless.h"

namespace {

TEST(AboutVersionLine, TheTemplatesFirstWordTakesTheNumbers) {
  const struct {
    const char* text;
    int major, minor;
    long build;
    const char* line;
  } cases[] = {
      {"Ordel версия", 6, 4, 7, "Ordel 6.4.007.1"},
      {"Ordel", 6, 12, 1234, "Ordel 6.12.1234.1"},  // no blank: the whole text
      {"", 1, 0, 1, " 1.0.001.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(about_version_line(c.text, c.major, c.minor, c.build), c.line) << c.text;
  // At most 119 characters of the template count.
  EXPECT_EQ(about_version_line(std::string(200, 'x'), 1, 2, 3), std::string(119, 'x') + " 1.2.003.1");
}

struct AboutGesture {
  unsigned keys;
  int x, y;
};

struct AboutSeen {
  std::vector<AboutGesture> gestures;
  std::vector<int> heights;  // the dialog's height after each gesture
  std::vector<int> tops;
  std::string version;
};

// Runs the real procedure and sends it the gestures once it is up.
std::intptr_t about_driver(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                     void* context) {
  auto* seen = static_cast<AboutSeen*>(context);
  const std::intptr_t r = about_dlg_proc(d, message, wparam, lparam, nullptr);
  if (message == plat::WM_INITDIALOG) {
    seen->version = d.text(ABOUT_VERSION);
    const plat::UiRect icon = d.rect(ABOUT_ICON);
    for (AboutGesture& g : seen->gestures) {
      if (g.x < 0) g.x = icon.left + 2, g.y = icon.top + 2;
      d.send(plat::WM_RBUTTONDOWN, g.keys, (static_cast<std::intptr_t>(g.y) << 16) | (g.x & 0xFFFF));
      const plat::UiRect now = plat::ui().window_rect(d.handle());
      seen->heights.push_back(now.bottom - now.top);
      seen->tops.push_back(now.top);
    }
    d.send(plat::WM_CLOSE, 0, 0);
  }
  return r;
}

class AboutDialogTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    plat::tmpl_set_finder(&tmpl_find_in_language);
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
};

TEST_F(AboutDialogTest, OnlyTheWholeGestureOverTheIconGrowsTheDialogOnce) {
  constexpr unsigned kCtrlShift = plat::MK_CONTROL | plat::MK_SHIFT;
  constexpr unsigned kAll = kCtrlShift | plat::MK_LBUTTON;
  AboutSeen seen;
  seen.gestures = {{kCtrlShift, -1, 0}, {kAll, 300, 120}, {kAll, -1, 0}, {kAll, -1, 0}};
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "ABOUT_P", &about_driver, &seen, 0), plat::IDOK);
  ASSERT_EQ(seen.heights.size(), 4u);
  EXPECT_EQ(seen.heights[0], seen.heights[1]);  // Ctrl and Shift alone; the gesture away from the icon
  EXPECT_GT(seen.heights[2], seen.heights[1]);
  EXPECT_LT(seen.tops[2], seen.tops[1]);        // grown upwards as well
  EXPECT_EQ(seen.heights[3], seen.heights[2]);  // a second gesture changes nothing
  EXPECT_EQ(seen.version.rfind("Ordel ", 0), 0u) << seen.version;
  // Closed with the window's close box: as OK, and the next opening starts without the panel.
  EXPECT_EQ(about_panel_shown(), 0);
}

}  // namespace
