// The film window hides the cursor while the mouse is over it and swallows keys.
#include "frame/window/film_window.h"

#include <gtest/gtest.h>

#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace {

TEST(FilmWindow, TheCursorHidesOverItAndComesBackWhenTheMouseLeavesOrItCloses) {
  plat::HeadlessWindows windows;
  plat::wnd_set_layer(&windows);
  ASSERT_TRUE(film_register_class());
  plat::WindowHandle film = plat::wnd_create("J7Film", nullptr, {0, 0, 200, 100});
  ASSERT_TRUE(film);
  plat::wnd_show(film, true);
  // The point 50, 50 is inside the film's 200 by 100, and the move alone hides the cursor.
  windows.mouse({plat::WndEvent::Move, plat::WndEvent::Left, 50, 50, 0});
  EXPECT_FALSE(windows.cursor_shown());
  EXPECT_EQ(plat::wnd_send(film, plat::WM_SETCURSOR, 0, plat::HTCLIENT), 1);
  EXPECT_EQ(plat::wnd_send(film, plat::WM_KEYDOWN, 0x1B, 0), 0);
  EXPECT_EQ(plat::wnd_send(film, plat::WM_SYSKEYDOWN, 0x79, 0), 0);
  windows.mouse({plat::WndEvent::Move, plat::WndEvent::Left, 500, 500, 0});
  EXPECT_TRUE(windows.cursor_shown());
  // Sent again after the mouse has left, so the check below covers closing the window with no
  // further mouse move.
  plat::wnd_send(film, plat::WM_SETCURSOR, 0, plat::HTCLIENT);
  plat::wnd_destroy(film);
  EXPECT_TRUE(windows.cursor_shown());
  // The layer is a local object, so it is taken out of use before it goes out of scope.
  plat::wnd_set_layer(nullptr);
}

}  // namespace
