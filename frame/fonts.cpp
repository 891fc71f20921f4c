/*
 * Turns the font descriptions in the shared ui_record into font handles, deleting the handle a new
 * one replaces. frame_create_fonts makes the command font but only describes the status font,
 * whose handle comes from frame_apply_fonts.
 */
#include "frame/fonts.h"

#include <algorithm>

#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "frame/panels/pending_cmd.h"
#include "frame/seams.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kColorWindow = 5;

void remake(plat::FontHandle* handle, const plat::LogFont& font) {
  if (*handle) plat::ui().delete_font(*handle);
  *handle = plat::ui().create_font(font);
}

void release(plat::FontHandle* handle) {
  if (*handle) plat::ui().delete_font(*handle);
  *handle = nullptr;
}

}  // namespace

void frame_create_fonts() {
  if (!ui_record) return;
  UI_RECORD& ui = *ui_record;
  font_settings_read(&ui.cmd_font, 0);
  ui.cmd_font_size = ui.cmd_font.size_step;
  remake(&ui.cmd_font_handle, ui.cmd_font.font);
  ui.cmd_brush = plat::ui().system_color(kColorWindow);
  // Without a description of the system's message font, the status bar takes the command window's
  // font.
  if (!plat::ui().font_description(plat::ui().message_font(), ui.status_font)) ui.status_font = ui.cmd_font.font;
}

void frame_apply_fonts() {
  if (!ui_record) return;
  UI_RECORD& ui = *ui_record;
  ui.cmd_font_size = std::clamp(ui.cmd_font_size, 2, 10);
  remake(&ui.cmd_font_handle, ui.cmd_font.font);
  remake(&ui.status_font_handle, ui.status_font);
}

void app_free_fonts() {
  if (frame_seams.dialogs.kit_free) frame_seams.dialogs.kit_free();
  ui_release_resources();
  // The check stands after the first two steps because they do not depend on ui_record.
  if (!ui_record) return;
  release(&ui_record->cmd_font_handle);
  release(&ui_record->status_font_handle);
  ui_record->cmd_brush = 0;
}
