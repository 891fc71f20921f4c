// The menu editor window's controls on the headless window layer: placed for
// the client and the ratio, the splitter dragged to its stops, and a quit
// asked for during a drag.
#include "ui/menued/menued_window.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "frame/registration/ui_register.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_host.h"
#include "platform/ui/window_headless.h"
#include "testing/headless_boxes.h"

namespace {

std::intptr_t quiet_proc(plat::WindowHandle, unsigned, std::uintptr_t, std::intptr_t) { return 0; }

class MenuEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::wnd_set_layer(&windows_);
    plat::wnd_register_class("MenuEdTestWindow", &quiet_proc);
    plat::wnd_register_class("MenuEdTestSplitter", &menued_splitter_proc);
    window_ = plat::wnd_create("MenuEdTestWindow", nullptr, {0, 0, 600, 400}, 0,
                               reinterpret_cast<std::intptr_t>(&state_));
    for (plat::WindowHandle* c : {&state_.left_label, &state_.right_label, &state_.tree, &state_.list, &state_.panel})
      *c = plat::wnd_create("MenuEdTestWindow", window_, {0, 0, 0, 0});
    state_.splitter = plat::wnd_create("MenuEdTestSplitter", window_, {0, 0, 0, 0}, 3001);
    state_.panel_height = 100;
    state_.list_columns[0] = 120;
    menued_layout(&state_, window_, 600, 400);
  }
  void TearDown() override {
    plat::wnd_destroy(window_);
    windows_.reset();
    plat::wnd_set_layer(nullptr);
  }
  plat::UiRect Rect(plat::WindowHandle w) const { return plat::wnd_rect(w); }
  // A left press on the splitter at its client x, then the mouse as queued.
  void Drag(int press_x, std::initializer_list<plat::WndEvent> events) {
    for (const plat::WndEvent& e : events) windows_.queue_event(e);
    plat::wnd_send(state_.splitter, plat::WM_LBUTTONDOWN, 0, press_x);
  }
  static plat::WndEvent Move(int x) { return {plat::WndEvent::Move, plat::WndEvent::Left, x, 50, 0}; }

  ordel_test::HeadlessBoxes boxes_;
  plat::HeadlessWindows windows_;
  MENUED_WINDOW state_;
  plat::WindowHandle window_ = nullptr;
};

TEST_F(MenuEditorWindow, ControlsFollowTheRatioAndResizingKeepsIt) {
  EXPECT_EQ(Rect(state_.tree).right, 180);
  EXPECT_EQ(Rect(state_.splitter).left, 180);
  EXPECT_EQ(Rect(state_.list).left, 183);
  EXPECT_EQ(Rect(state_.panel).top, 300);
  EXPECT_EQ(state_.list_columns[1], 600 - 183 - 120);
  menued_set_split(0.5, window_, &state_);
  EXPECT_EQ(Rect(state_.tree).right, 300);
  EXPECT_EQ(Rect(state_.right_label).left, 303);
  plat::wnd_move(window_, {0, 0, 1200, 800});
  menued_layout(&state_, window_, 1200, 800);
  EXPECT_EQ(Rect(state_.tree).right, 600);
  EXPECT_EQ(Rect(state_.list).bottom, 700);
}

TEST_F(MenuEditorWindow, ADraggedSplitterStopsFiftyFromEitherEdge) {
  const plat::WndEvent up{plat::WndEvent::ButtonUp, plat::WndEvent::Left, 0, 0, 0};
  Drag(1, {Move(-300), up});
  EXPECT_EQ(Rect(state_.splitter).left, 50);
  Drag(1, {Move(2000), up});
  EXPECT_EQ(Rect(state_.splitter).left, 550);
  // Pressed at x 2, the grab offset is 2 less the splitter's width: the left
  // edge is the cursor's x less that offset.
  Drag(2, {Move(300), up});
  EXPECT_EQ(Rect(state_.splitter).left, 301);
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  EXPECT_FALSE(boxes_.ui().quit_requested());
}

TEST_F(MenuEditorWindow, AQuitDuringADragEndsItAndIsAskedForAgain) {
  Drag(1, {Move(250), plat::WndEvent{plat::WndEvent::Quit}, Move(400)});
  EXPECT_EQ(Rect(state_.splitter).left, 250 - 1 + 3);
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  EXPECT_TRUE(boxes_.ui().quit_requested());  // the main loop sees it
  // The move after the quit was never the drag's.
  EXPECT_NE(Rect(state_.splitter).left, 400 - 1 + 3);
}

TEST_F(MenuEditorWindow, ANarrowWindowIsNotSplit) {
  plat::wnd_move(window_, {0, 0, 90, 400});
  menued_layout(&state_, window_, 90, 400);
  const int before = Rect(state_.splitter).left;
  Drag(1, {Move(60), plat::WndEvent{plat::WndEvent::ButtonUp, plat::WndEvent::Left}});
  EXPECT_EQ(Rect(state_.splitter).left, before);
}

// Opening a window: its owner's step makes the client; refused, the child goes.
class MenuEditorOpening : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    plat::wnd_set_layer(&windows_);
    ASSERT_EQ(ui_register_classes(), 1);
    headless_frame_host().reset();
    saved_ = menued_window_seams;
  }
  void TearDown() override {
    menued_window_seams = saved_;
    headless_frame_host().reset();
    windows_.reset();
    plat::wnd_set_layer(nullptr);
    StoreTest::TearDown();
  }
  plat::HeadlessWindows windows_;
  MENUED_WINDOW_SEAMS saved_{};
};

std::vector<std::pair<plat::WindowHandle, std::intptr_t>> g_made;
bool g_accept = false;

TEST_F(MenuEditorOpening, TheOwnersStepMakesTheClientOrTheChildGoes) {
  menued_window_seams.make_client = nullptr;
  EXPECT_EQ(menued_open_window(5), 0);  // nothing to show it with yet
  EXPECT_TRUE(headless_frame_host().children().empty());
  g_made.clear();
  menued_window_seams.make_client = [](plat::WindowHandle child, std::intptr_t param) {
    g_made.emplace_back(child, param);
    return g_accept;
  };
  g_accept = false;
  EXPECT_EQ(menued_open_window(5), 0);
  ASSERT_EQ(g_made.size(), 1u);
  EXPECT_EQ(g_made[0].second, 5);
  EXPECT_TRUE(headless_frame_host().children().empty());
  g_accept = true;
  EXPECT_EQ(menued_open_window(6), 1);
  ASSERT_EQ(g_made.size(), 2u);
  ASSERT_EQ(headless_frame_host().children().size(), 1u);
  EXPECT_EQ(headless_frame_host().child_class(g_made[1].first), "MenuEditorMDI");
}

}  // namespace
