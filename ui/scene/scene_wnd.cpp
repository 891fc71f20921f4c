/*
 * Turns the messages of the Scene window, and of the panels that show OpenGL views, into hover
 * drawing, clicks, splitter drags, zooms and paints. Both procedures use the same helpers; a panel
 * first moves its mouse point into Scene client pixels. The modifier keys are noted before a
 * message is handled, because clicks and the wheel read them from there. scene_wnd_install puts
 * the procedures and the tracking functions into the slots of the frame, the command line, the
 * modal sections and the window placement, and scene_wnd_remove empties them.
 */
#include "ui/scene/scene_wnd.h"

#include "core/app/modal.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "frame/window/window_seams.h"
#include "input/click/click_latch.h"
#include "render/draw/draw.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"
#include "ui/cmdline/cmdline.h"
#include "ui/dialogs/wndplace.h"
#include "ui/scene/scene_view.h"

namespace {

// The maps are resized when at least one side exceeds this: 160 by 10 passes, 14 by 14 doesn't.
constexpr int kMinMapSide = 14;

bool is_mouse(unsigned message) { return message >= plat::WM_MOUSEMOVE && message <= 0x020D; }

bool in_current(int x, int y) {
  return views_state.view_current && scene_point_in_view(views_state.view_current_index, x, y);
}

void context_menu(int choice, int x, int y) {
  if (scene_view_seams.context_menu) scene_view_seams.context_menu(choice, x, y);
}

void mouse_move(int x, int y, bool gl_panel) {
  // After an interrupted wheel redraw the saved maps don't match the view, so no hover is drawn
  // until that redraw is finished.
  if (!hover_allowed() || hover_state.wheel_interrupted) return;
  if (!in_current(x, y)) {
    // Outside the current view the last hover and its coordinates must not stay behind.
    view_redraw_if_pending();
    status_coords_clear();
    return;
  }
  // In this buffer mode a move over a panel draws no hover and leaves the status text as it is.
  if (gl_panel && view_gl_buffer_mode() == 0) return;
  hover_draw(x, y, key_modifiers());
  status_coords_show(x, y);
}

void click(int x, int y) {
  inp_click_set(x, y, key_modifiers());
  plat::ui().set_cursor(plat::ui().stock_cursor(plat::CURSOR_BLANK));
}

void middle_press(int x, int y) {
  if (!hover_allowed() || hover_state.wheel_interrupted) return;
  // A pan that answers 0 falls through to the plain menu, as does a press outside the current
  // view.
  if (in_current(x, y) && scene_view_seams.middle_pan && scene_view_seams.middle_pan(x, y)) return;
  context_menu(0, x, y);
}

void wheel(std::uintptr_t wparam, std::intptr_t lparam) {
  // The high word is signed: 0xFF88 is -120, a turn the other way.
  const auto delta = static_cast<std::int16_t>((wparam >> 16) & 0xFFFF);
  // No vertical turn (a tilt, or a pad's scroll that only starts or ends):
  // no direction to zoom in.
  if (!scene_input_allowed() || delta == 0) return;
  // Wheel messages carry screen coordinates, unlike the other mouse messages, so they are
  // converted here and callers pass lparam on untouched.
  int x = plat::wnd_lparam_x(lparam), y = plat::wnd_lparam_y(lparam);
  if (plat::WindowHandle scene = frame_host().scene_window()) plat::wnd_screen_to_client(scene, &x, &y);
  if (in_current(x, y)) {
    // A wheel turned while the middle button is held is ignored.
    if (wparam & plat::MK_MBUTTON) return;
    wheel_zoom(x, y, delta);
  } else if (hover_state.wheel_interrupted) {
    // Away from the current view the wheel doesn't zoom, but a turn still finishes an interrupted
    // redraw.
    wheel_redraw_view();
  }
}

void cursor_at_client(plat::WindowHandle scene) {
  int x = 0, y = 0;
  plat::wnd_cursor_pos(&x, &y);
  plat::wnd_screen_to_client(scene, &x, &y);
  // Called for the cursor shape alone; the code it returns isn't needed.
  scene_cursor_at(x, y);
}

// The tracking calls others make: the command line's and the modal sections'.
void track_start_for_read(CmdlineCursorFn) {
  // The hook passed in isn't used: status_coords_show asks the command line for it at each move.
  if (hover_allowed()) cursor_track_start();
}

}  // namespace

std::intptr_t scene_wnd_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  const int x = plat::wnd_lparam_x(lparam), y = plat::wnd_lparam_y(lparam);
  if (is_mouse(message)) scene_note_keys(static_cast<unsigned>(wparam & 0xFFFF));
  if (hover_state.dragging && is_mouse(message)) {
    // The splitter drag holds the mouse: its moves and its release.
    if (message == plat::WM_MOUSEMOVE) splitter_drag_move(x, y);
    else if (message == plat::WM_LBUTTONUP) splitter_drag_end();
    // During a drag the other mouse messages, presses and the wheel among them, are swallowed so
    // they can't act on views being resized.
    return 0;
  }
  switch (message) {
    case plat::WM_SIZE: {
      const int w = plat::wnd_lparam_x(lparam), h = plat::wnd_lparam_y(lparam);
      if (!screen_maps.maps_missing && (w > kMinMapSide || h > kMinMapSide)) pic_resize(w, h);
      return 0;
    }
    // The Scene never keeps the keyboard; typing goes to the command window.
    case plat::WM_SETFOCUS: frame_host().focus_command_window(); return 0;
    case plat::WM_PAINT: scene_repaint(); return 0;
    case plat::WM_CAPTURECHANGED:
      // Ends a drag whose capture was taken away. Without a drag it does nothing, which also
      // covers the message caused by the drag's own release.
      splitter_drag_end();
      return 0;
    case plat::WM_SETCURSOR:
      // Here the low word of lparam is the hit-test code, not an x. The answer 1 says the cursor
      // is set, so default handling doesn't replace it.
      if (hover_allowed() && plat::wnd_lparam_x(lparam) == plat::HTCLIENT) {
        cursor_at_client(window);
        return 1;
      }
      return 0;
    case plat::WM_MOUSEMOVE: mouse_move(x, y, false); return 0;
    case plat::WM_MOUSELEAVE:
      // The hover goes with the mouse, and the views' cursor stays with them.
      if (redraw_state.overlay_shown) view_redraw_if_pending();
      if (!hover_state.dragging) plat::ui().set_cursor(nullptr);
      return 0;
    case plat::WM_LBUTTONDOWN:
      // A bar gets the press first; only a press that starts no drag becomes a click.
      if (scene_input_allowed() && !splitter_drag(x, y)) click(x, y);
      return 0;
    case plat::WM_RBUTTONDOWN: context_menu(2, x, y); return 0;
    case plat::WM_MBUTTONDOWN: middle_press(x, y); return 0;
    case plat::WM_MOUSEWHEEL: wheel(wparam, lparam); return 0;
    default: return 0;
  }
}

std::intptr_t rendpanel_proc(plat::WindowHandle panel, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  // The panel's user value is the view index plus 1, so 3 means view 2, and a panel with no value
  // gives -1 and is turned away below.
  const int view = static_cast<int>(plat::wnd_user(panel)) - 1;
  if (view < 0 || view >= VIEW_COUNT ||
      (views_state.view_array[view].flags & (VIEW_OPEN | VIEW_GL)) != (VIEW_OPEN | VIEW_GL))
    return message == plat::WM_SETCURSOR ? 1 : 0;
  // Panel pixels into Scene client pixels.
  const int x = plat::wnd_lparam_x(lparam) + views_state.view_screen_rects[view][0];
  // In a view that starts at 404, 0, the panel point 10, 20 becomes 414, 20.
  const int y = plat::wnd_lparam_y(lparam) + views_state.view_screen_rects[view][1];
  if (is_mouse(message)) scene_note_keys(static_cast<unsigned>(wparam & 0xFFFF));
  switch (message) {
    case plat::WM_PAINT: {
      // Before the first layout, or during the Scene's own repaint, the view rectangles can't be
      // relied on yet.
      if (redraw_state.repaint_mode || !hover_state.layout_done) return 0;
      int w = 0, h = 0;
      plat::wnd_client_size(panel, &w, &h);
      const std::int16_t* r = views_state.view_screen_rects[view];
      // While a layout is under way the panel and its view differ: nothing shown.
      if (w != r[2] - r[0] + 1 || h != r[3] - r[1] + 1) return 0;
      (scene_view_seams.scene_panel_present ? scene_view_seams.scene_panel_present : view_gl_present)(view);
      // The view has just been shown anew, so the hover is drawn again at the mouse, unless a menu
      // is open.
      if (hover_allowed() && frame_state.menu_depth <= 0) cursor_track_position();
      return 0;
    }
    case plat::WM_SETCURSOR:
      if (hover_allowed()) {
        int cx = 0, cy = 0;
        frame_host().cursor_position(&cx, &cy);
        scene_cursor_at(cx, cy);
      }
      return 1;
    case plat::WM_MOUSEMOVE: mouse_move(x, y, true); return 0;
    case plat::WM_LBUTTONDOWN:
      // No bar is looked for here: the panel covers just its view, and the bars lie between the
      // views.
      if (scene_input_allowed()) click(x, y);
      return 0;
    case plat::WM_RBUTTONDOWN: context_menu(2, x, y); return 0;
    case plat::WM_MBUTTONDOWN: middle_press(x, y); return 0;
    case plat::WM_MOUSEWHEEL: wheel(wparam, lparam); return 0;
    default: return 0;
  }
}

// The views keep their rectangles right and bottom inclusive in Scene client
// pixels.
int current_view_on_screen(plat::UiRect* rect, int* layout, int* view) {
  const int i = views_state.view_current_index;
  const std::int16_t* r = views_state.view_screen_rects[i];
  // Without a Scene window, or with an empty rectangle, the answer is 0 and the outputs are left
  // untouched.
  if (!frame_state.scene_window || r[2] < r[0] || r[3] < r[1]) return 0;
  // Adding 1 makes the right and bottom edges exclusive: a view 0..399 gives 0 and 400, a width of
  // 400.
  int x0 = r[0], y0 = r[1], x1 = r[2] + 1, y1 = r[3] + 1;
  plat::ui().window_to_screen(frame_state.scene_window, &x0, &y0);
  plat::ui().window_to_screen(frame_state.scene_window, &x1, &y1);
  *rect = {x0, y0, x1, y1};
  *layout = views_state.view_layout_current;
  *view = i;
  return 1;
}

void scene_wnd_install() {
  frame_window_seams.scene_window_procedure = &scene_wnd_proc;
  plat::wnd_register_class("RendPanel", &rendpanel_proc);
  cmdline_seams.cursor_track_start = &track_start_for_read;
  cmdline_seams.cursor_track_stop = &cursor_track_stop;
  cmdline_seams.views_invalidate = &scene_invalidate_changed;
  views_shown_reset();
  modal_seams.cursor_track_start = &cursor_track_start;
  modal_seams.cursor_track_stop = &cursor_track_stop;
  // The cursor blink that tracking restarted under the dialog stops with it.
  modal_seams.track_timer_stop = &blink_timer_stop;
  // The program's activation checks again whether the Scene tracks the mouse.
  frame_seams.window_kit.activate = [](int) { hover_on_activate(); };
  wndplace_seams.wnd_current_view = &current_view_on_screen;
}

// Empties each slot that scene_wnd_install fills. A slot added there needs its line here too, or
// it would go on calling this code after the removal.
void scene_wnd_remove() {
  frame_window_seams.scene_window_procedure = nullptr;
  wndplace_seams.wnd_current_view = nullptr;
  cmdline_seams.cursor_track_start = nullptr;
  cmdline_seams.cursor_track_stop = nullptr;
  cmdline_seams.views_invalidate = nullptr;
  views_shown_reset();
  modal_seams.cursor_track_start = nullptr;
  modal_seams.cursor_track_stop = nullptr;
  modal_seams.track_timer_stop = nullptr;
  frame_seams.window_kit.activate = nullptr;
}
