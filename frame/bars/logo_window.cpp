/*
 * Shows a start-up window with a picture, a status line and a progress bar. Opening loads the
 * picture, measures a letter, computes the layout from both and the screen size, and only then
 * creates the window. Each step stores new progress and asks for a repaint, which the window
 * procedure serves from the shared record g_logo. A null window handle there means nothing is
 * shown: a step then returns at once and closing merely resets the record.
 */
#include "frame/bars/logo_window.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/app/app_record.h"
#include "core/app/product.h"
#include "frame/app_buffers.h"
#include "frame/panels/resources.h"
#include "platform/text/codepage.h"
#include "platform/ui/window.h"

// The limits are raised to 1 because the sides never fall below 1; with a limit of 0 the loop
// would not end. For example, 1600 by 1200 within 1014 by 758 is halved once to 800 by 600.
void logo_fit(int* width, int* height, int max_width, int max_height) {
  int w = std::max(*width, 1), h = std::max(*height, 1);
  const int mw = std::max(max_width, 1), mh = std::max(max_height, 1);
  while (w > mw || h > mh) {
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  *width = w;
  *height = h;
}

LOGO_LAYOUT logo_layout(int picture_width, int picture_height, int letter_height, int screen_width,
                        int screen_height) {
  LOGO_LAYOUT l{};
  int w = picture_width, h = picture_height;
  // A missing picture stays 0 by 0; logo_fit would raise it to 1 by 1.
  if (w > 0 && h > 0)
    logo_fit(&w, &h, screen_width - 10, screen_height - 10);
  else
    w = h = 0;
  const int lh = letter_height;
  l.letter_height = lh;
  l.picture = {0, 0, w, h};
  // Three letter heights below the picture hold the text and the bar. A 400 by 300 picture with
  // letter height 16 on a 1024 by 768 screen gives a 400 by 348 window at (312, 210).
  const int width = std::max(w, 100), height = h + 3 * lh;
  const int x = (screen_width - width) / 2, y = (screen_height - height) / 2;
  l.window = {x, y, x + width, y + height};
  l.progress = {5, h + lh * 3 / 2, width - 5, h + lh * 3 / 2 + lh};
  l.text = {3, height - lh * 5 / 2, width - 3, height - lh * 3 / 2};
  return l;
}

bool logo_load_picture(LOGO_PICTURE* out) {
  *out = LOGO_PICTURE{};
  if (ui_record && ui_record->logo_picture_path[0]) {
    // The length is bounded by the field's size, so a path that fills it without a terminating
    // zero is not read past its end.
    const std::string path(ui_record->logo_picture_path,
                           strnlen(ui_record->logo_picture_path, sizeof ui_record->logo_picture_path));
    std::ifstream in(plat::cp1251_to_utf8(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that is missing, empty or not a readable PNG falls through to the library's pictures.
    if (!bytes.empty() && picture_from_png(bytes.data(), bytes.size(), &out->picture)) {
      out->from_file = true;
      logo_colours(out);
      return true;
    }
  }
  char name[260] = "";
  app_product_info(7, name);
  for (const char* candidate : {static_cast<const char*>(name), "Logo"}) {
    const void* data = nullptr;
    int length = 0;
    // An empty product name is skipped, which leaves "Logo" as the next candidate.
    if (*candidate && res_find(res_language_module(), candidate, LANG_RES_BITMAP, &data, &length) &&
        picture_from_png(data, static_cast<std::size_t>(length), &out->picture)) {
      logo_colours(out);
      return true;
    }
  }
  return false;
}

void logo_colours(LOGO_PICTURE* logo) {
  const PICTURE& p = logo->picture;
  if (p.width <= 0 || p.height <= 0 || p.pixels.empty()) {
    logo->background = plat::ui().system_color(plat::COLOR_BTNFACE);
    logo->text = 0x00FF0000;  // the program's blue
    return;
  }
  // This index is the first pixel of the last row in the array: 8 for a 4 by 3 picture. The mask
  // drops the top byte, and a background of 0x00F0F0F0 gives the text colour 0x000F0F0F.
  logo->background = p.pixels[static_cast<std::size_t>(p.height - 1) * p.width] & 0x00FFFFFF;
  logo->text = ~logo->background & 0x00FFFFFF;
}

void logo_paint(plat::Surface2D* surface, const LOGO_LAYOUT& layout, const LOGO_PICTURE& logo, const char* text,
                int progress, int progress_range) {
  if (!surface) return;
  const PICTURE& p = logo.picture;
  if (p.width > 0 && p.height > 0 && layout.picture.right > 0)
    surface->draw_image(p.pixels.data(), p.width, p.height, layout.picture, -1);
  const int width = layout.window.right - layout.window.left, height = layout.window.bottom - layout.window.top;
  surface->fill_rect({0, height - 3 * layout.letter_height, width, height}, logo.background);
  // The progress bar: a sunken strip filled in proportion.
  const plat::UiRect& bar = layout.progress;
  surface->fill_rect(bar, plat::ui().system_color(plat::COLOR_BTNSHADOW));
  // A range of 0 draws an empty bar and avoids the division. Otherwise a bar 390 wide has 388
  // pixels inside its border, and progress 2 of 8 fills 97 of them.
  if (progress_range > 0) {
    const int done = (bar.right - bar.left - 2) * std::clamp(progress, 0, progress_range) / progress_range;
    surface->fill_rect({bar.left + 1, bar.top + 1, bar.left + 1 + done, bar.bottom - 1}, 0x00800000);
  }
  if (text && *text) {
    const int n = static_cast<int>(std::strlen(text));
    int cx = 0, cy = 0;
    surface->text_extent(text, n, &cx, &cy);
    const plat::UiRect& t = layout.text;
    // A text wider than its rectangle gets a negative centring offset, so the clip keeps it from
    // running out at both sides.
    surface->set_clip(&t);
    surface->draw_text(t.left + (t.right - t.left - cx) / 2, t.top + (t.bottom - t.top - cy) / 2, text, n, logo.text);
    surface->set_clip(nullptr);
  }
}

namespace {

struct LogoWindow {
  plat::WindowHandle window = nullptr;
  LOGO_PICTURE logo;
  LOGO_LAYOUT layout{};
  int progress = 0, range = 0;
};
LogoWindow g_logo;

// The paint message carries the surface in lparam. The status text is fetched at each paint, so it
// need not be stored in g_logo.
std::intptr_t logo_proc(plat::WindowHandle, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  if (message == plat::WM_PAINT)
    logo_paint(reinterpret_cast<plat::Surface2D*>(lparam), g_logo.layout, g_logo.logo, app_status_text(),
               g_logo.progress, g_logo.range);
  return 0;
}

}  // namespace

void logo_window_open() {
  if (plat::ui().headless() || g_logo.window) return;
  logo_load_picture(&g_logo.logo);
  int cx = 0, cy = 0;
  plat::ui().text_size(nullptr, "H", &cx, &cy);
  const plat::DisplayCaps caps = plat::ui().display_caps();
  g_logo.layout = logo_layout(g_logo.logo.picture.width, g_logo.logo.picture.height, cy, caps.width, caps.height);
  plat::wnd_register_class("Logo", &logo_proc);
  g_logo.window = plat::wnd_create("Logo", nullptr, g_logo.layout.window, 0, 0);
  if (g_logo.window) plat::wnd_show(g_logo.window, true);
}

void logo_window_step(int progress, int progress_range) {
  if (!g_logo.window) return;
  // Stored before the repaint is requested, since logo_proc reads the values from g_logo.
  g_logo.progress = progress;
  g_logo.range = progress_range;
  plat::wnd_invalidate(g_logo.window);
  plat::wnd_update(g_logo.window);
}

void logo_window_close() {
  if (g_logo.window) plat::wnd_destroy(g_logo.window);
  // Clearing the handle lets a later open start afresh, and the old picture is released with the
  // record.
  g_logo = LogoWindow{};
}
