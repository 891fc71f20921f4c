/*
 * Draws view images into dialog controls and runs the modal browser over a list of them. A preview
 * record ties one dialog item to one image and is the context of that item's message hook. Drags
 * and wheel turns change the world window inside the image's own projection, and a redraw follows.
 * The list dialog works on one process-wide state, which must hold the list and size before the
 * template runs and is put back afterwards.
 */
#include "ui/dialogs/vimlist_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/settings/opt.h"
#include "core/settings/opttree.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/viewdef.h"
#include "render/displist/dl_replay.h"
#include "render/palette/palette.h"
#include "platform/ui/window.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

// Previews in other dialogs read the wheel step and direction from here too, so the defaults
// matter even when no list dialog runs.
VIMLIST_STATE vimlist_state;

namespace {

// The setting holds two 32-bit integers, width then height.
constexpr const char* kSizeSetting = "VTVV";
constexpr int kMinWidth = 270, kMinHeight = 200, kSmallest = 15;
constexpr unsigned kDoubleClicked = 1;  // a static control's double-click notification

// Records are held by pointer because the hooks keep their raw addresses; growing the vector must
// not move them.
std::vector<std::unique_ptr<VIM_PREVIEW>>& previews() {
  static std::vector<std::unique_ptr<VIM_PREVIEW>> list;
  return list;
}

// The cast to a signed 16-bit value keeps points left of the control negative: 0xFFFF gives -1,
// not 65535.
int x_of(std::intptr_t lparam) { return static_cast<std::int16_t>(lparam & 0xFFFF); }
int y_of(std::intptr_t lparam) { return static_cast<std::int16_t>((lparam >> 16) & 0xFFFF); }

// Refers into the image itself, so a pan or zoom outlives the draw; p->image must not be null.
VP2_MAP& window_of(VIM_PREVIEW* p) { return p->image->view.proj.window; }

void forget(plat::TmplDialog* dialog) {
  auto& list = previews();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p->dialog == dialog; }), list.end());
}

// The rectangle drawn with XOR on the control between two points.
void xor_box(VIM_PREVIEW* p, int x0, int y0, int x1, int y1) {
  // Inverting twice restores the pixels, so a second call with the same points erases the box. The
  // side strips start below the top line and stop above the bottom one, else the corners would be
  // inverted twice and vanish.
  plat::WindowHandle item = plat::ui().dialog_item(p->dialog->handle(), p->item);
  plat::Surface2D* s = item ? plat::ui().window_surface(item) : nullptr;
  if (!s) return;
  const int l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
  s->invert_rect({l, t, r + 1, t + 1});
  s->invert_rect({l, b, r + 1, b + 1});
  s->invert_rect({l, t + 1, l + 1, b});
  s->invert_rect({r, t + 1, r + 1, b});
}

// The control's own messages: mouse and wheel (unless passive), double click.
std::intptr_t preview_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context) {
  auto* p = static_cast<VIM_PREVIEW*>(context);
  // Handled before any field of p is read: the record is looked up by address alone, so one that
  // forget has already dropped is just not found.
  if (message == plat::WM_DESTROY) {
    auto& list = previews();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == p; }), list.end());
    return 0;
  }
  if (!p->image || p->passive) return 0;
  const int x = x_of(lparam), y = y_of(lparam);
  VP2_MAP& w = window_of(p);
  switch (message) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
      // An empty image has nothing to zoom into, so the press is taken without starting a drag.
      if (message == plat::WM_RBUTTONDOWN && view_image_is_empty(p->image)) return 1;
      p->dragging = true;
      p->drag_kind = message == plat::WM_RBUTTONDOWN ? 2 : 1;
      p->start_x = p->last_x = x, p->start_y = p->last_y = y;
      // The whole drag is measured against this copy, both in the moves and at the release.
      p->before = w;
      return 1;
    case plat::WM_MOUSEMOVE:
      if (!p->dragging) return 0;
      if (p->drag_kind == 1) {
        // Each move previewed from the start, the window put back after.
        double sx, sy, cx, cy;
        // Both points go through the window as it was before the drag, so the offset is the whole
        // distance and rounding does not add up over many moves. A drag from world x 10 to 14 pans
        // by -4.
        vp2_device_to_world(&p->before, p->start_x, p->start_y, &sx, &sy);
        vp2_device_to_world(&p->before, x, y, &cx, &cy);
        w = p->before;
        vp2_pan(&w, sx - cx, sy - cy);
        vim_preview_draw(p);
        w = p->before;
      } else {
        // The first call erases the box of the previous move, the second draws the new one.
        xor_box(p, p->start_x, p->start_y, p->last_x, p->last_y);
        xor_box(p, p->start_x, p->start_y, x, y);
      }
      p->last_x = x, p->last_y = y;
      return 1;
    case plat::WM_LBUTTONUP:
    case plat::WM_MBUTTONUP:
    case plat::WM_RBUTTONUP: {
      if (!p->dragging) return 0;
      p->dragging = false;
      double sx, sy, cx, cy;
      vp2_device_to_world(&p->before, p->start_x, p->start_y, &sx, &sy);
      vp2_device_to_world(&p->before, x, y, &cx, &cy);
      w = p->before;
      if (p->drag_kind == 1) vp2_pan(&w, sx - cx, sy - cy);
      else vim_zoom_box(&w, sx, sy, cx, cy);
      p->drag_kind = 0;
      // Redrawn even when the box was too thin to zoom, since this also wipes the inverted
      // outline.
      vim_preview_draw(p);
      return 1;
    }
    case plat::WM_LBUTTONDBLCLK:
      // Makes the next draw fit the extents again, which discards the pan and zoom.
      p->fitted = false;
      vim_preview_draw(p);
      return 1;
    case plat::WM_MOUSEWHEEL: {
      // The point comes in screen coordinates.
      int lx = x, ly = y;
      plat::wnd_screen_to_client(plat::ui().dialog_item(d.handle(), p->item), &lx, &ly);
      // The rectangle is the one set by the last draw; a turn outside it is consumed without
      // zooming.
      if (lx < p->device[0] || lx > p->device[2] || ly < p->device[1] || ly > p->device[3]) return 1;
      double wx, wy;
      vp2_device_to_world(&w, lx, ly, &wx, &wy);
      // The high word is signed: 0xFF88 is -120.
      const int delta = static_cast<std::int16_t>((wparam >> 16) & 0xFFFF);
      if (vim_wheel_zoom(&w, wx, wy, delta, vimlist_state.zoom_step, vimlist_state.wheel_direction))
        vim_preview_draw(p);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// The origin widens the box first, so the margin is taken from the widened extents. A box of
// 0..100 by 0..50 with margin 0.1 gives -10..110 by -5..55. An origin that cannot be projected
// leaves the box as it is.
bool vim_fit_window(const CViewImage* image, double margin, int axes, double window[4]) {
  if (!image || view_image_is_empty(image)) return false;
  double x0 = image->view.box_2d[0], y0 = image->view.box_2d[1], x1 = image->view.box_2d[2],
         y1 = image->view.box_2d[3];
  if (axes) {
    const D_POINT origin{0, 0, 0};
    float at[2];
    if (viewdef_project_point_f(&image->view.proj, &origin, at)) {
      x0 = std::min<double>(x0, at[0]), x1 = std::max<double>(x1, at[0]);
      y0 = std::min<double>(y0, at[1]), y1 = std::max<double>(y1, at[1]);
    }
  }
  const double wx = (x1 - x0) * margin, wy = (y1 - y0) * margin;
  x0 -= wx, x1 += wx, y0 -= wy, y1 += wy;
  // A margin on a zero extent is still zero, so a flat side is opened by a fixed amount: 5..5
  // becomes -5..15.
  if (x1 - x0 <= geo_tolerance) x0 -= 10, x1 += 10;
  if (y1 - y0 <= geo_tolerance) y0 -= 10, y1 += 10;
  window[0] = x0, window[1] = y0, window[2] = x1, window[3] = y1;
  return true;
}

int vim_zoom_box(VP2_MAP* window, double x0, double y0, double x1, double y1) {
  // A click or an almost straight drag would give a window without area, so both sides must exceed
  // the tolerance. The corners are sorted below, so the box may be drawn in any direction.
  if (std::fabs(x1 - x0) <= geo_tolerance || std::fabs(y1 - y0) <= geo_tolerance) return 0;
  return vp2_set_world_window(window, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)) == 0
             ? 1
             : 0;
}

int vim_wheel_zoom(VP2_MAP* window, double x, double y, int delta, int step_percent, int direction) {
  if (!delta) return 0;
  const double f = step_percent / 100.0;
  const int s = direction == 0 ? 1 : -1;
  // Only the sign of delta counts, not its size. With step 10 and direction 1, delta 120 gives 1.1
  // and a larger window; -120 gives 1 / 1.1, so opposite turns cancel out.
  const double scale = s * delta > 0 ? 1 / (1 + f) : 1 + f;
  const VP2_MAP before = *window;
  // Each edge's distance from the point is scaled, which keeps the point at the same place in the
  // picture. For 0..100 with x 25 and scale 1.1 the window is -2.5..107.5, and 25 is still a
  // quarter of the way in.
  const double nx0 = x - (x - window->wx0) * scale, nx1 = x + (window->wx1 - x) * scale;
  const double ny0 = y - (y - window->wy0) * scale, ny1 = y + (window->wy1 - y) * scale;
  if (vp2_set_world_window(window, nx0, ny0, nx1, ny1) != 0) {
    *window = before;
    return 0;
  }
  // A window that came out equal reports 0, which spares the caller a redraw.
  return vp2_window_equal(window, &before) ? 0 : 1;
}

VIM_PREVIEW* vim_preview_of(plat::TmplDialog& dialog, int item) {
  for (const auto& p : previews())
    if (p->dialog == &dialog && p->item == item) return p.get();
  return nullptr;
}

void vim_preview_draw(VIM_PREVIEW* p) {
  if (!p || !p->dialog) return;
  plat::WindowHandle item = plat::ui().dialog_item(p->dialog->handle(), p->item);
  plat::Surface2D* surface = item ? plat::ui().window_surface(item) : nullptr;
  const plat::UiRect r = p->dialog->rect(p->item);
  // Without a surface the size comes from the dialog's item, so the projection is still set up
  // when nothing can be shown.
  const int w = surface ? surface->width() : r.right - r.left, h = surface ? surface->height() : r.bottom - r.top;
  // Leaves before fitted is touched, so a control that starts too small is fitted once it has
  // grown.
  if (w < kSmallest || h < kSmallest) return;
  p->drawing = true;
  // Keeps two pixels free on each side: a width of 200 gives 2..197.
  p->device[0] = 2, p->device[1] = 2, p->device[2] = static_cast<short>(w - 3), p->device[3] = static_cast<short>(h - 3);
  // One palette index per pixel, filled with the background, so an empty or null image shows a
  // cleared control.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), p->background);
  if (p->image && !view_image_is_empty(p->image)) {
    VP2_MAP& map = window_of(p);
    // Once fitted, only the device rectangle follows the control; fitting again here would lose
    // the user's pan and zoom at every repaint.
    if (p->fitted) {
      vp2_set_device_rect_keep_scale(&map, p->device[0], p->device[1], p->device[2], p->device[3]);
    } else {
      double fit[4];
      vp2_set_device_rect(&map, p->device[0], p->device[1], p->device[2], p->device[3]);
      if (vim_fit_window(p->image, p->margin, p->axes, fit)) vp2_set_world_window(&map, fit[0], fit[1], fit[2], fit[3]);
      p->fitted = true;
    }
    DL_BITMAP bitmap{bytes.data(), w, h, 0};
    if (p->image->display_only) displist_draw_to_bitmap_projected(&bitmap, &p->image->view, &p->image->view.display_list);
    else displist_draw_to_bitmap(&bitmap, &p->image->view, &p->image->view.display_list);
  }
  if (surface) {
    std::vector<std::uint32_t> rgb(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) rgb[i] = pal_rgb_of_index(bytes[i]);
    surface->draw_image(rgb.data(), w, h, {0, 0, w, h}, -1);
    // The axes go straight onto the surface after the picture, which would otherwise cover them.
    // They are world vectors of length 1, so their length on screen follows the zoom.
    if (p->axes && p->image && !view_image_is_empty(p->image)) {
      static const char* const kLabels[3] = {"X", "Y", "Z"};
      const D_POINT ends[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      std::int16_t dx[4], dy[4];
      bool ok = true;
      for (int i = 0; i < 4; ++i) {
        float at[2];
        // One failed projection drops all three axes, and the later points are then neither
        // computed nor used.
        ok = ok && viewdef_project_point_f(&p->image->view.proj, &ends[i], at);
        if (ok) vp2_world_to_device(&window_of(p), at[0], at[1], &dx[i], &dy[i]);
      }
      for (int i = 1; ok && i < 4; ++i) {
        surface->draw_line(dx[0], dy[0], dx[i], dy[i], pal_rgb_of_index(p->axis_colour), 1);
        surface->draw_text(dx[i] + 2, dy[i] - 2, kLabels[i - 1], 1, pal_rgb_of_index(p->label_colour));
      }
    }
  }
  p->drawing = false;
  p->repaint_pending = false;
}

int vim_preview_attach(plat::TmplDialog& dialog, int item, CViewImage* image, int bitmap_mode, int passive,
                       double margin, int axes, int background, int axis_colour, int label_colour) {
  if (!dialog.has_item(item)) return 0;
  VIM_PREVIEW* p = vim_preview_of(dialog, item);
  // Only the first attach makes a record and sets the hook; later ones reuse both and change the
  // image and its options.
  if (!p) {
    previews().push_back(std::make_unique<VIM_PREVIEW>());
    p = previews().back().get();
    p->dialog = &dialog, p->item = item;
    dialog.set_hook(item, &preview_hook, p);
  }
  p->image = image;
  p->bitmap_mode = bitmap_mode, p->passive = passive, p->margin = margin;
  p->axes = static_cast<std::uint8_t>(axes), p->background = static_cast<std::uint8_t>(background);
  p->axis_colour = static_cast<std::uint8_t>(axis_colour), p->label_colour = static_cast<std::uint8_t>(label_colour);
  // A new image must be fitted afresh, and a drag under way is dropped because its saved window
  // belongs to the image before.
  p->fitted = p->dragging = p->drawing = false;
  vim_preview_draw(p);
  return 1;
}

// ---- "TMPVIMLIST_DLG"

namespace {

int image_count() { return vimlist_state.list ? static_cast<int>(vimlist_state.list->images.size()) : 0; }

// The field counts from 1: 7 shows index 6, and 99 in a list of five shows the last image and puts
// 5 back. The clamp keeps the value within int before the subtraction; text that is no number is
// replaced by the current one.
void read_number(plat::TmplDialog& d) {
  bool ok = false;
  const long n = d.get_int(VIMLIST_NUMBER, &ok);
  if (ok) vimlist_show_image(d, static_cast<int>(std::clamp<long>(n, -1000000, 1000000)) - 1);
  else d.set_int(VIMLIST_NUMBER, vimlist_state.current + 1);
}

void call_hook(plat::TmplDialog& d, HookSlot slot) {
  if (auto fn = hook_get<HookViewImagesFn>(slot)) fn(d.handle(), "TVI", vimlist_state.list, vimlist_state.current);
}

std::intptr_t vimlist_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context) {
  const char* title = static_cast<const char*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      vimlist_state.dialog = &d;
      if (title) d.set_caption(title);
      const plat::FontHandle font = plat::ui().dialog_font();
      for (int id : std::initializer_list<int>{VIMLIST_COUNT, VIMLIST_NUMBER, VIMLIST_FIRST, VIMLIST_LAST, VIMLIST_PREVIOUS, VIMLIST_NEXT,
                     VIMLIST_LABEL, VIMLIST_PRINT, VIMLIST_EXPORT, plat::IDOK})
        d.set_font(id, font);
      d.set_int(VIMLIST_COUNT, image_count());
      d.move(0, {0, 0, vimlist_state.width, vimlist_state.height});
      // Without a registered hook the button would do nothing, so it is disabled.
      d.enable(VIMLIST_PRINT, hook_get<HookViewImagesFn>(HOOK_VIEW_IMAGES_PRINT) != nullptr);
      d.enable(VIMLIST_EXPORT, hook_get<HookViewImagesFn>(HOOK_VIEW_IMAGES_EXPORT) != nullptr);
      wnd_center_on_desktop(d.handle());
      // vimlist_show_image attaches only when the index changes; -1 makes sure that image 0 counts
      // as a change. The layout comes first so that the preview is drawn at its final size.
      vimlist_state.current = -1;
      const plat::UiRect client = d.rect(0);
      vimlist_layout(d, client.right - client.left, client.bottom - client.top);
      vimlist_show_image(d, 0);
      return 0;
    }
    case plat::WM_GETMINMAXINFO: {
      auto* m = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      if (m) m->min_width = kMinWidth, m->min_height = kMinHeight;
      return 1;
    }
    case plat::WM_SIZE: {
      vimlist_layout(d, static_cast<int>(lparam & 0xFFFF), static_cast<int>((lparam >> 16) & 0xFFFF));
      const plat::UiRect outer = d.rect(0);
      // Recorded at each resize because the size is stored only after the dialog has ended.
      vimlist_state.width = outer.right - outer.left, vimlist_state.height = outer.bottom - outer.top;
      return 0;
    }
    case plat::WM_PAINT:
      vim_preview_draw(vim_preview_of(d, VIMLIST_PREVIEW));
      return 0;
    case plat::WM_MOUSEWHEEL:  // the preview takes the wheel wherever it turns
      if (VIM_PREVIEW* p = vim_preview_of(d, VIMLIST_PREVIEW)) preview_hook(d, message, wparam, lparam, p);
      return 1;
    case plat::WM_CLOSE:
      d.end(0);
      return 1;
    case plat::WM_DESTROY:
      forget(&d);
      vimlist_state.dialog = nullptr;
      return 0;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case VIMLIST_FIRST: vimlist_show_image(d, 0); break;
        case VIMLIST_LAST: vimlist_show_image(d, image_count() - 1); break;
        case VIMLIST_PREVIOUS: vimlist_show_image(d, vimlist_state.current - 1); break;
        case VIMLIST_NEXT: vimlist_show_image(d, vimlist_state.current + 1); break;
        case VIMLIST_NUMBER:
          // Read when the field loses the focus, not at each keystroke, so a half-typed number
          // does not switch images.
          if (code == plat::EN_KILLFOCUS) read_number(d);
          break;
        case VIMLIST_PRINT: call_hook(d, HOOK_VIEW_IMAGES_PRINT); break;
        case VIMLIST_EXPORT: call_hook(d, HOOK_VIEW_IMAGES_EXPORT); break;
        case VIMLIST_PREVIEW:
          // The control reports the double click as a notification; it is passed on as the mouse
          // message the hook knows. The refit uses no position, hence the zeros.
          if (code == kDoubleClicked) preview_hook(d, plat::WM_LBUTTONDBLCLK, 0, 0, vim_preview_of(d, VIMLIST_PREVIEW));
          break;
        case plat::IDOK:
          // Enter in the number field arrives as OK and must show that image, not close the
          // dialog.
          if (d.focus() == VIMLIST_NUMBER) read_number(d);
          else d.end(0);
          break;
        case plat::IDCANCEL: d.end(0); break;
        default: break;
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

void vimlist_show_image(plat::TmplDialog& d, int n) {
  const int count = image_count();
  // The inner max keeps the clamp's bounds in order for an empty list. Previous on the first image
  // passes -1 and stays at 0.
  n = std::clamp(n, 0, std::max(0, count - 1));
  if (count == 0) {
    for (int id : {VIMLIST_FIRST, VIMLIST_LAST, VIMLIST_PREVIOUS, VIMLIST_NEXT, VIMLIST_NUMBER}) d.enable(id, false);
    d.set_focus(plat::IDOK);
    return;
  }
  // Showing the same image again skips the attach, which would reset its pan and zoom.
  if (n != vimlist_state.current) {
    vimlist_state.current = n;
    vim_preview_attach(d, VIMLIST_PREVIEW, vimlist_state.list->images[static_cast<std::size_t>(n)], 0, 0, 0, 0, 245,
                       15, 0);
  }
  d.enable(VIMLIST_FIRST, n >= 1);
  d.enable(VIMLIST_PREVIOUS, n >= 1);
  d.enable(VIMLIST_NEXT, n < count - 1);
  d.enable(VIMLIST_LAST, n < count - 1);
  d.set_int(VIMLIST_NUMBER, n + 1);
  // Disabling the focused button can leave no control with the focus; OK then takes it.
  if (d.focus() == 0) d.set_focus(plat::IDOK);
}

void vimlist_layout(plat::TmplDialog& d, int w, int h) {
  const plat::UiRect ok = d.rect(plat::IDOK);
  const int button_height = ok.bottom - ok.top;
  // The row stands 5 pixels above the bottom edge: h 400 with buttons 23 high gives 372.
  const int row_top = h - button_height - 5;
  int x = 5;
  for (int id : {VIMLIST_FIRST, VIMLIST_PREVIOUS, VIMLIST_NUMBER, VIMLIST_NEXT, VIMLIST_LAST, VIMLIST_LABEL,
                 VIMLIST_COUNT}) {
    const plat::UiRect r = d.rect(id);
    const int cw = r.right - r.left, ch = r.bottom - r.top;
    // Items of other heights are centred on the buttons: 13 in a row of 23 starts 5 lower.
    const int top = row_top + (button_height - ch) / 2;
    d.move(id, {x, top, x + cw, top + ch});
    x += cw + 5;
  }
  int right = w - 5;
  // Placed from the right edge inwards, so OK is outermost. With w 600 and buttons 75 wide it
  // takes 520..595, and Print ends at 515.
  for (int id : std::initializer_list<int>{plat::IDOK, VIMLIST_PRINT, VIMLIST_EXPORT}) {
    const plat::UiRect r = d.rect(id);
    const int cw = r.right - r.left, ch = r.bottom - r.top;
    d.move(id, {right - cw, row_top, right, row_top + ch});
    right -= cw + 5;
  }
  // Ends 15 pixels above the row, and never gets a negative height in a very low window.
  d.move(VIMLIST_PREVIEW, {0, 0, w, std::max(0, h - button_height - 20)});
}

int view_image_list_show(CViewImageList* list, const char* title, int sort, plat::WindowHandle parent) {
  if (!list || list->images.empty()) return 0;
  if (sort) view_image_list_sort(list);
  std::int32_t size[2] = {600, 400};
  // A stored size of the wrong length or below the minimum in either direction is replaced as a
  // whole by 600 x 400.
  if (opt_get_raw(kSizeSetting, size, sizeof size, OPT_ANY) != static_cast<std::int32_t>(sizeof size) ||
      size[0] < kMinWidth || size[1] < kMinHeight)
    size[0] = 600, size[1] = 400;
  // The whole state is saved, so a list shown while another is open gives the outer dialog its
  // list and position back.
  const VIMLIST_STATE saved = vimlist_state;
  vimlist_state.list = list;
  vimlist_state.width = size[0], vimlist_state.height = size[1];
  dlg_run_template("TMPVIMLIST_DLG", parent ? parent : plat::ui().main_window(), &vimlist_proc,
                   const_cast<char*>(title), 1);
  // Must be read before the state is restored, or the size the user chose would be lost.
  size[0] = vimlist_state.width, size[1] = vimlist_state.height;
  opt_set_raw(kSizeSetting, size, sizeof size, OPT_ANY);
  vimlist_state = saved;
  return 1;
}

int view_image_show(CViewImage* image, const char* title) {
  if (!image || view_image_is_empty(image)) return 0;
  // The list only borrows the image for the modal run, with sorting off and the main window as
  // parent.
  CViewImageList one;
  view_image_list_init(&one);
  one.images.push_back(image);
  const int shown = view_image_list_show(&one, title, 0, nullptr);
  one.images.clear();  // the image stays the caller's
  return shown;
}
