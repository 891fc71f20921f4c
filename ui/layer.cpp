/*
 * Starts the user-interface layer by filling the function pointers through which other modules
 * reach its dialogs, and by calling the install function of each module that fills its own. The
 * code runs once through from top to bottom and keeps no state itself; what it leaves behind is
 * the pointers. Calls arrive through them later, so an unset pointer shows up only when its
 * command is used. The command-line reader's set is filled by a separate function called from the
 * main one.
 */
#include "ui/layer.h"

#include "core/app/seams.h"
#include "frame/bars/status_bar.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/pending_cmd.h"
#include "geom/model/body_check.h"
#include "geom/surface/surf_record.h"
#include "macro/cmdloop.h"
#include "platform/ui/ui.h"
#include "render/draw/hidden_view.h"
#include "render/views/proj_scan.h"
#include "ui/cmdline/cmdline.h"
#include "ui/display/scan_display.h"
#include "frame/seams.h"
#include "ui/dialogs/namechoice.h"
#include "ui/dialogs/render_status.h"
#include "ui/dialogs/color_pair.h"
#include "ui/dialogs/colorx.h"
#include "ui/dialogs/selcolor.h"
#include "ui/dialogs/sel_filters.h"
#include "ui/dialogs/ptl_history.h"
#include "ui/dialogs/panel_dialogs.h"
#include "ui/dialogs/report_prompt.h"
#include "ui/dialogs/startup_msgs.h"
#include "ui/dialogs/window_list.h"
#include "ui/dialogs/alter_pic.h"
#include "ui/dialogs/compound_work.h"
#include "ui/dialogs/objtree.h"
#include "ui/dialogs/prepared_ware.h"
#include "ui/menued/menued.h"
#include "render/pictures/pictures.h"
#include "ui/dialogs/scene_info_dlg.h"
#include "ui/dialogs/about/about_dlg.h"
#include "ui/editors/surf_edit.h"
#include "ui/dialogs/sel_by_name.h"
#include "ui/files/pathdlg.h"
#include "ui/grid/agrid.h"
#include "ui/prompts/popup_menu.h"
#include "ui/prompts/value_prompts.h"
#include "ui/prompts/yesno.h"
#include "ui/scene/scene_wnd.h"
#include "ui/texted/texted.h"
#include "ui/styles/dim_text_dialog.h"
#include "ui/styles/glyph_table.h"
#include "ui/styles/item_pictures.h"
#include "ui/styles/text_style_dialog.h"

// Modules that share a pointer save the one they find and pass on to it, as menued_install does,
// so their order here decides which is asked first.
void ui_layer_init() {
  if (plat::ui().headless()) cmdline_headless_window_create();
  scene_wnd_install();
  popup_menus_install();
  // The file dialogs' information button and the scene reader's password question.
  scene_info_dialogs_install();
  about_dialog_install();
  // A pressed panel button is released whenever a command ends; the
  // command prompt's repeat switch may start one still pressed again.
  cmd_neighbours.panel_release_pending = &panel_release_pending_cmd;
  // The projected display draws its list through the hidden-line drawing.
  pictures_seams.font_preview = &font_file_preview_show;
  glyph_table_install();
  item_pictures_install();
  dim_text_dialog_install();
  // Both go to the same scan display: one draws the projected view, the other runs the scan.
  scan_display_seams.draw_projected = &view_draw_projected;
  scan_display_seams.scan_run = &proj_scan_run;
  ui_cmdline_neighbours_install();
  body_check_seams.ask_repair = &req_ask_body_repair;
  // The net editor is the surface editing dialogue of esurf.
  surf_edit_seams.dialogue = &surf_edit_menu;
  // menued_install fills other members of this same menuid table, so neither assignment disturbs
  // the other.
  frame_seams.menuid.toolbar_views = &panels_dialog_open;
  texted_install();
  // After the text editor: the menu editor passes on what is not its own.
  menued_install();
  // The path dialog module serves two callers through two entry points; the second is set for
  // browse_seams below.
  app_seams.folder_dialog_run = &path_dialog_run;
  value_prompts_install();
  browse_seams.browse_dialog = &path_dialog_browse;
  agrid_seams.select_font = &agrid_surface_select_font;
  report_prompt_install();
  startup_messages_install();
  window_list_install();
  alter_pic_install();
  compound_work_install();
  objtree_install();
  prepared_ware_install();
  udc_trinity_install();
  color_pair_dialog_install();
  ptl_history_dialog_install();
  pic_cell_install();
  sel_filter_seams.RunSelectByColorFilterDialog = &RunSelectByColorFilterDialog;
  frame_seams.settings_file.store_state = &SaveTreeObjInfoRect;
}

// These are plain assignments, so a second call sets the same pointers again and does no harm.
void ui_cmdline_neighbours_install() {
  cmdline_seams.panel_release_pending_cmd = &panel_release_pending_cmd;
  cmdline_seams.panel_repeat_pending_cmd = &panel_repeat_pending_cmd;
  // The lambda fits the hook's one unsigned argument to a function taking a long and a second
  // value, fixed at -1 here. It captures nothing, which lets it convert to a plain function
  // pointer.
  cmdline_seams.status_show_duration = [](std::uint32_t milliseconds) {
    status_show_duration(static_cast<long>(milliseconds), -1);
  };
  cmdline_seams.status_clear_cell = &status_clear_cell;
  cmdline_seams.panels_refresh_all = &panels_refresh_all;
}
