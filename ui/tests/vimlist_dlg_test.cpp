// The view image list dialog on the headless host: its size from "VTVV",
// navigation and the number field, the hook buttons; and the preview's
// fitting and zooming rules.
#include "ui/dialogs/vimlist_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/settings/opttree.h"
#include "geom/kernel/vec.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/window.h"

namespace {

// What the print hook saw while the dialog ran.
struct Seen {
  int index = -1;
  std::string kind;
  std::vector<bool> enabled;  // 201, 202, 1201, 1202, 1001
  std::string number;
  int width = 0, height = 0;
};
// The hook is a plain function, so what it saw reaches the test through this list. SetUp empties
// it for each test.
std::vector<Seen> g_seen;

// Runs when the script presses button 203, while the dialog is still open. It reads the live
// dialog through vimlist_state, which is put back when the dialog ends, so it must not be called
// outside one.
int look(void*, const char* kind, void*, int index) {
  plat::TmplDialog& d = *vimlist_state.dialog;
  Seen s;
  s.index = index, s.kind = kind;
  for (int id : {VIMLIST_FIRST, VIMLIST_LAST, VIMLIST_PREVIOUS, VIMLIST_NEXT, VIMLIST_NUMBER})
    s.enabled.push_back(d.enabled(id));
  s.number = d.text(VIMLIST_NUMBER);
  // Item 0 stands for the dialog itself, so this is the size that the "VTVV" option controls.
  const plat::UiRect r = d.rect(0);
  s.width = r.right - r.left, s.height = r.bottom - r.top;
  g_seen.push_back(s);
  return 1;
}

// Opens the real dialog over a list of small images, lets an answer script press its buttons, and
// has the print hook record the state at each press of 203. The order is: add images, load the
// script, show the list, then read g_seen. Options are cleared before and after each test, since
// the dialog stores its size there and the next test would otherwise open at it. The hook and the
// template finder are global too and are removed again in TearDown.
class ViewImageList : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    view_image_list_init(&list_);
    hook_set(HOOK_VIEW_IMAGES_PRINT, &look);
    g_seen.clear();
  }
  void TearDown() override {
    // The cast gives the null pointer the hook's own function type.
    hook_set(HOOK_VIEW_IMAGES_PRINT, static_cast<HookViewImagesFn>(nullptr));
    view_image_list_free(&list_);
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // An image whose drawing spans the box (nothing in its list).
  void add(const char* title, float x0, float y0, float x1, float y1) {
    auto* image = new CViewImage;
    view_image_create(image);
    image->title = title;
    // The box matters: an image without extents counts as empty and is not shown.
    image->view.box_2d[0] = x0, image->view.box_2d[1] = y0, image->view.box_2d[2] = x1, image->view.box_2d[3] = y1;
    // The list takes the image over, and the fixture keeps no pointer to delete.
    list_.images.push_back(image);
  }
  static void script(const std::string& text) {
    // An empty result means the script was accepted. A failed ASSERT leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  CViewImageList list_;
};

TEST_F(ViewImageList, OneImageOpensAtTheDefaultSizeWithNoWayToMove) {
  // An empty list returns 0 without opening a dialog, so no script is needed yet.
  EXPECT_EQ(view_image_list_show(&list_, "Пусто", 0, nullptr), 0);
  add("a", 0, 0, 10, 10);
  script("dialog\nset 1001 5\nfocus 1\npress 203\n");
  EXPECT_EQ(view_image_list_show(&list_, "Один", 0, nullptr), 1);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].kind, "TVI");
  EXPECT_EQ(g_seen[0].index, 0);
  EXPECT_EQ(g_seen[0].number, "1");  // 5 clamped to the one image
  EXPECT_EQ(g_seen[0].enabled, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(g_seen[0].width, 600);
  EXPECT_EQ(g_seen[0].height, 400);
  std::int32_t size[2] = {};
  // Closing stores the size even though none was set before: two 32-bit numbers, width then
  // height, 8 bytes in all.
  EXPECT_EQ(opt_get_raw("VTVV", size, sizeof size, OPT_ANY), 8);
  EXPECT_EQ(size[0], 600);
}

TEST_F(ViewImageList, NavigationFollowsTheButtonsAndTheNumber) {
  for (const char* t : {"c", "B", "a"}) add(t, 0, 0, 10, 10);
  // The dialog opens on the first image. Next gives index 1, Last 2, Previous 1, and typing 1
  // gives index 0, because the field counts from 1 and the index from 0. Each move is followed by
  // 203, so the hook records four states.
  script("dialog\npress 1202\npress 203\npress 202\npress 203\npress 1201\npress 203\nset 1001 1\nfocus 1\npress 203\n");
  opt_set_raw("VTVV", std::vector<std::int32_t>{700, 500}.data(), 8, OPT_ANY);
  EXPECT_EQ(view_image_list_show(&list_, nullptr, 1, nullptr), 1);
  EXPECT_EQ(list_.images[0]->title, "B");  // sorted by bytes: upper case first
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].index, 1);
  EXPECT_EQ(g_seen[0].enabled, (std::vector<bool>{true, true, true, true, true}));
  EXPECT_EQ(g_seen[1].index, 2);
  // On the last image Last and Next are off; on the first, checked below, First and Previous are.
  EXPECT_EQ(g_seen[1].enabled, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(g_seen[2].index, 1);
  EXPECT_EQ(g_seen[3].index, 0);
  EXPECT_EQ(g_seen[3].enabled, (std::vector<bool>{false, true, false, true, true}));
  EXPECT_EQ(g_seen[3].width, 700);
}

TEST_F(ViewImageList, OneImageIsShownThroughAListOfItsOwn) {
  // The image lives on the stack, so the temporary list must let go of it without freeing it.
  CViewImage image;
  view_image_create(&image);
  EXPECT_EQ(view_image_show(&image, "Пусто"), 0);  // nothing drawn: not shown
  image.view.box_2d[0] = 0, image.view.box_2d[1] = 0, image.view.box_2d[2] = 1, image.view.box_2d[3] = 1;
  script("dialog\npress 203\nesc\n");
  EXPECT_EQ(view_image_show(&image, "Один"), 1);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].index, 0);
  EXPECT_EQ(vimlist_state.list, nullptr);  // the state is put back after the dialog
  view_image_destroy(&image);  // still the caller's
}

double g_width_before = 0, g_width_after = 0;
int turn_wheel(void*, const char*, void*, int) {
  plat::TmplDialog& d = *vimlist_state.dialog;
  VIM_PREVIEW* p = vim_preview_of(d, VIMLIST_PREVIEW);
  // Without a preview both widths stay 0, and the test's check for a positive width fails.
  if (!p) return 0;
  // A reference, so that reading it again after the message gives the new window.
  const VP2_MAP& w = p->image->view.proj.window;
  g_width_before = w.wx1 - w.wx0;
  int x = (p->device[0] + p->device[2]) / 2, y = (p->device[1] + p->device[3]) / 2;
  // A wheel message carries screen coordinates, so the preview's centre is converted before it is
  // packed. The notch goes into the high word of the first parameter, x and y into the low and
  // high words of the second.
  plat::wnd_client_to_screen(plat::ui().dialog_item(d.handle(), VIMLIST_PREVIEW), &x, &y);
  // A notch towards the user over the preview, sent to the dialog.
  d.send(plat::WM_MOUSEWHEEL, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-120)) << 16,
         static_cast<std::intptr_t>((x & 0xFFFF) | (y & 0xFFFF) << 16));
  g_width_after = w.wx1 - w.wx0;
  return 1;
}

TEST_F(ViewImageList, TheWheelOverTheDialogZoomsThePreview) {
  add("a", 0, 0, 10, 10);
  // Replaces the recording hook from SetUp; TearDown removes whichever is set.
  hook_set(HOOK_VIEW_IMAGES_PRINT, &turn_wheel);
  script("dialog\npress 203\nesc\n");
  EXPECT_EQ(view_image_list_show(&list_, "Колесо", 0, nullptr), 1);
  ASSERT_GT(g_width_before, 0);
  // One notch towards the user divides the visible width by 1.1, which zooms in.
  EXPECT_NEAR(g_width_after, g_width_before / 1.1, g_width_before * 1e-6);
}

TEST(ViewImagePreview, FittingWidensFlatExtentsAndSmallBoxesChangeNothing) {
  CViewImage image;
  view_image_create(&image);
  double w[4];
  EXPECT_FALSE(vim_fit_window(&image, 0, 0, w));
  image.view.box_2d[0] = 5, image.view.box_2d[1] = 0, image.view.box_2d[2] = 5, image.view.box_2d[3] = 20;
  ASSERT_TRUE(vim_fit_window(&image, 0, 0, w));  // a single vertical line
  // The box is 0 wide and 20 high, so x is widened to 20 about the line at 5, giving -5 to 15.
  EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{-5, 0, 15, 20}));
  ASSERT_TRUE(vim_fit_window(&image, 0.1, 0, w));
  // A margin of 0.1 adds 20 * 0.1 = 2 below and above. The flat side has no extent to take a tenth
  // of and stays at -5 to 15.
  EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{-5, -2, 15, 22}));

  VP2_MAP map{};
  vp2_init(&map);
  vp2_set_device_rect(&map, 0, 0, 99, 99);
  vp2_set_world_window(&map, 0, 0, 100, 100);
  const VP2_MAP before = map;
  const double t = geo_tolerance;
  // A box thinner than the tolerance in either direction is refused and the window stays as it
  // was, since zooming to it would leave almost no width or height.
  EXPECT_EQ(vim_zoom_box(&map, 10, 10, 10 + t / 2, 50), 0);
  EXPECT_EQ(vim_zoom_box(&map, 10, 10, 50, 10 + t / 2), 0);
  EXPECT_TRUE(vp2_window_equal(&map, &before));
  EXPECT_EQ(vim_zoom_box(&map, 60, 60, 20, 20), 1);  // corners ordered
  EXPECT_NEAR(map.wx0, 20, 1e-9);
  EXPECT_NEAR(map.wx1, 60, 1e-9);

  // With direction 1 a notch towards the user zooms in about the point, away from the user out.
  map = before;
  ASSERT_EQ(vim_wheel_zoom(&map, 50, 50, -120, 10, 1), 1);
  // The step of 10 is a percentage, so the factor is 1.1: 100 / 1.1 is about 90.9 going in, and
  // 100 * 1.1 = 110 going out.
  EXPECT_NEAR(map.wx1 - map.wx0, 100 / 1.1, 1e-6);
  map = before;
  ASSERT_EQ(vim_wheel_zoom(&map, 0, 0, 120, 10, 1), 1);
  EXPECT_NEAR(map.wx1 - map.wx0, 110, 1e-6);
  // The point under the wheel keeps its place: zooming about 0 leaves the left edge at 0.
  EXPECT_NEAR(map.wx0, 0, 1e-6);
  EXPECT_EQ(vim_wheel_zoom(&map, 0, 0, 0, 10, 1), 0);
  view_image_destroy(&image);
}

}  // namespace
