/*
 * Small interface helpers that join the language texts and the interface record to the platform's
 * user interface: message boxes, profile reading, the wait cursor, the colour dialog and frame
 * drawing. The record may not exist yet, so the helpers that use it test for it and fall back to a
 * local value. cur_set_wait and cur_restore work as a pair through one saved cursor.
 */
#include "core/msg/txt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/app/app_record.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "platform/settings/profile.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

// Before the interface record exists the saved cursor lives here.
void* g_saved_cursor_early = nullptr;

// Returns a reference so that callers can also store through it; null means that no cursor is
// saved.
void*& saved_cursor() { return ui_record ? ui_record->saved_cursor : g_saved_cursor_early; }

// The language text serves as the printf format, so its placeholders must match the caller's
// arguments in number and type. The format is cut to 127 characters and the result to 151.
int box_by_id(plat::WindowHandle owner, unsigned type, int id, std::va_list args) {
  char format[128];
  txt_lang_string(id, format, sizeof format);
  char text[152];
  plat::c_vsnprintf(text, sizeof text, format, args);
  return plat::ui().message_box(owner, text, app_window_title(), type);
}

}  // namespace

int msg_box_by_id(plat::WindowHandle owner, unsigned type, int id, ...) {
  std::va_list args;
  va_start(args, id);
  const int answer = box_by_id(owner, type, id, args);
  va_end(args);
  return answer;
}

// Drops the box's answer and passes value through, so a caller can report and return in one
// statement.
int msg_box_by_id_ret(int value, plat::WindowHandle owner, unsigned type, int id, ...) {
  std::va_list args;
  va_start(args, id);
  box_by_id(owner, type, id, args);
  va_end(args);
  return value;
}

void msg_box_printf(unsigned type, const char* fmt, ...) {
  char text[256];
  std::va_list args;
  va_start(args, fmt);
  plat::c_vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // A zero type would show no icon; it becomes a warning before the beep takes its sound from the
  // icon bits.
  if (type == 0) type = plat::MB_ICONWARNING;
  plat::UiBackend& ui = plat::ui();
  ui.beep(type & plat::MB_ICONMASK);
  const char* caption = ui_record && ui_record->msg_caption[0] ? ui_record->msg_caption : app_window_title();
  ui.message_box(ui.main_window(), text, caption, type);
}

int ini_get_by_ids(int section_id, int key_id, int default_id, char* out, int out_size, const char* profile_path) {
  char section[128], key[128], fallback[128];
  txt_lang_string(section_id, section, sizeof section);
  txt_lang_string(key_id, key, sizeof key);
  txt_lang_string(default_id, fallback, sizeof fallback);
  // With no room in out the buffer is left untouched, yet the result is still 1.
  if (out_size > 0)
    plat::profile_get_string(plat::cp1251_to_utf8(profile_path), section, key, fallback, out,
                             static_cast<std::size_t>(out_size));
  return 1;
}

void cur_set_wait() {
  void*& saved = saved_cursor();
  // A second call keeps the first saved cursor, so calls do not nest: one cur_restore ends them
  // all.
  if (saved) return;
  plat::UiBackend& ui = plat::ui();
  saved = ui.set_cursor(ui.wait_cursor());
  // A null previous cursor (the default arrow) must still count as saved.
  if (!saved) saved = &g_saved_cursor_early;
}

void cur_restore() {
  void*& saved = saved_cursor();
  if (!saved) return;
  // The variable's own address stands for a saved null cursor and is turned back into null here.
  plat::ui().set_cursor(saved == &g_saved_cursor_early ? nullptr : saved);
  saved = nullptr;
}

long dlg_choose_color(plat::WindowHandle owner, long initial_rgb) {
  std::uint32_t custom[16] = {};
  if (ui_record) std::memcpy(custom, ui_record->custom_colors, sizeof custom);
  // When the palette function is set, its first 16 colours replace those taken from the record.
  if (app_seams.pal_index_to_rgb)
    for (int i = 0; i < 16; ++i) custom[i] = app_seams.pal_index_to_rgb(i);
  const long chosen = plat::ui().choose_color(owner, initial_rgb, custom);
  // Stored back without looking at the chosen colour.
  if (ui_record) std::memcpy(ui_record->custom_colors, custom, sizeof custom);
  return chosen;
}

void gdi_frame_rect_lines(int left, int top, int right, int bottom, int style, plat::UiLine out[8]) {
  plat::UiBackend& ui = plat::ui();
  const std::uint32_t face = ui.system_color(plat::COLOR_BTNFACE);
  const std::uint32_t shadow = ui.system_color(plat::COLOR_BTNSHADOW);
  const std::uint32_t light = ui.system_color(plat::COLOR_BTNHIGHLIGHT);
  const std::uint32_t black = 0;
  std::uint32_t outer_tl, inner_tl, inner_br, outer_br;
  // Style 1 is light at the top left and dark at the bottom right, which looks raised; the others
  // reverse this and look sunken.
  if (style == 1) {
    outer_tl = face, inner_tl = light, inner_br = shadow, outer_br = black;
  } else if (style == 2) {
    outer_tl = shadow, inner_tl = black, inner_br = face, outer_br = light;
  } else {
    outer_tl = shadow, inner_tl = shadow, inner_br = light, outer_br = light;
  }
  // The coordinates suit lines that leave out their end point, as GDI's do. For 0,0,10,10 the top
  // line stops before the corner (10,0), which the right line draws, while the bottom line runs to
  // 11 to cover (10,10).
  out[0] = {left, top, right, top, outer_tl};
  out[1] = {left, top, left, bottom, outer_tl};
  out[2] = {left + 1, top + 1, right - 1, top + 1, inner_tl};
  out[3] = {left + 1, top + 1, left + 1, bottom - 1, inner_tl};
  out[4] = {left + 1, bottom - 1, right, bottom - 1, inner_br};
  out[5] = {right - 1, top + 1, right - 1, bottom, inner_br};
  out[6] = {left, bottom, right + 1, bottom, outer_br};
  out[7] = {right, top, right, bottom + 1, outer_br};
}

void gdi_draw_frame_rect(plat::WindowHandle window, int left, int top, int right, int bottom, int style) {
  plat::UiLine lines[8];
  gdi_frame_rect_lines(left, top, right, bottom, style, lines);
  plat::ui().draw_lines(window, lines, 8);
}

// Cuts at every ch but returns the length before cutting, so a caller can walk the pieces: "a,b,c"
// cut at the comma becomes three strings and gives 5.
int text_cut_at_char(char* text, char ch) {
  int length = 0;
  for (char* p = text; *p; ++p, ++length)
    if (*p == ch) *p = '\0';
  return length;
}
