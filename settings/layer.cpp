/*
 * Fills the function pointers through which the layers below open the settings boxes.
 * settings_layer_init mostly stores addresses and runs nothing behind them; only its two install
 * calls act at once. The small functions before it adapt signatures and turn a box's result into
 * the value its seam returns. The report engine's start and stop share one pointer, report_wait,
 * which owns the box that is up.
 */
#include "settings/layer.h"

#include "commands/import/import_command.h"
#include "commands/statements.h"
#include "frame/bars/status_bar.h"
#include "frame/seams.h"
#include "settings/dialogs/customise_actions.h"
#include "settings/dialogs/customise.h"
#include "settings/dialogs/intinfo.h"
#include "settings/dialogs/status_sheet.h"
#include "core/app/seams.h"
#include "frame/panels/panel_registry.h"
#include "frame/fonts.h"
#include "frame/window/frame_layout.h"
#include "furniture/frame/core_handlers.h"
#include "furniture/reports/report_engine.h"
#include "render/palette/palette.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "scene/import/frg/import_buffer.h"
#include "settings/dialogs/wait_boxes.h"
#include "settings/options/opts_command.h"
#include "settings/options/opts_dlg.h"
#include "settings/options/opts_lang_page.h"
#include "ui/menued/menued.h"

namespace {
void options_open(int node) { opts_dialog_run_node(node); }
int options_run(int node) { return opts_dialog_run_node(node) == 1 ? 1 : 0; }
// The import file dialog's settings button: the node of the kind chosen (26..33);
// point grids (the ninth kind) have their options on the DXF page.
int import_options() {
  // A filter outside 1 to 8 falls back to kind 1, and 9 is then turned into 2: filter 8 opens node
  // 33, filter 9 node 27 and filter 0 node 26.
  int kind = import_settings.filter >= 1 && import_settings.filter <= 8 ? import_settings.filter : 1;
  if (import_settings.filter == 9) kind = 2;
  return opts_dialog_run_node(25 + kind) == 1 ? 3 : 0;
}
void colours_refresh() { pal_update_gdi_colors(1); }
// The coordinate modes the status bar's items show are drawn anew.
void coordinates_dirty() {
  status_reset();
  status_items_redraw();
}
void views_redraw() { view_redraw_all(nullptr); }
void panels_rebuild() { panels_rebuild_all(); }
// The report engine's wait window, one at a time.
CWaitDialog* report_wait = nullptr;
void report_wait_start(const char* caption) {
  // Deleting a box that is still up also stops its helper, through the destructor. The caption
  // must be set before StartThread, which sends the text to the helper once.
  delete report_wait;
  report_wait = new CWaitDialog;
  if (caption) report_wait->text = caption;
  report_wait->StartThread();
}
void report_wait_stop() {
  if (report_wait) report_wait->StopThread();
  delete report_wait;
  // Cleared so that a second stop does nothing and the next start does not delete the same box
  // again.
  report_wait = nullptr;
}
int panel_params(plat::WindowHandle owner, std::string& name, std::string& caption) {
  return menu_params_dialog(owner, name, caption, 0, 0) == 1 ? 1 : 0;
}
}  // namespace

void settings_layer_init() {
  statement_neighbours.wait_run = &wait_process_run_args;
  // Handed over, not called: the command index it fills does not exist yet.
  frame_seams.commands.set_settings_handlers = &status_set_handlers;
  frame_seams.menuid.internal_info = &intinfo_show;
  status_install();
  customise_install();
  app_seams.options_dialog_open = options_open;
  app_seams.options_dialog_run = options_run;
  furn_core_handlers.options = cmd_options;
  import_kind_seams.options_dialog = import_options;
  opts_refresh.command_font = frame_apply_fonts;
  opts_refresh.colours = colours_refresh;
  opts_refresh.coordinates_dirty = coordinates_dirty;
  opts_refresh.redraw_all = views_redraw;
  opts_refresh.frame_layout = frame_layout;
  opts_refresh.views_refresh = view_refresh_all;
  opts_refresh.panels_rebuild = panels_rebuild;
  opts_refresh.language_written = opts_language_written;
  menued_seams.panel_params = &panel_params;
  report_engine_seams.wait_start = &report_wait_start;
  report_engine_seams.wait_stop = &report_wait_stop;
}
