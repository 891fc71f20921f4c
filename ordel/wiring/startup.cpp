/*
 * Runs the install steps in a fixed order and checks after each one that it replaced no slot an
 * earlier step had filled. The snapshot left by the last step outlives the installation: the
 * module's entry compares against it after the core's start, and the start-of-work callback does
 * so after the commands are wired. Both then flush the queued reports to the journal. When the
 * list of empty slots was asked for, the process ends after printing it, either at the start of
 * work or, if that never came, once the command loop returns. install_owners must run before the
 * core starts, since it sets the entry the core is given.
 */
#include "ordel/wiring/startup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands/service.h"
#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "frame/commands/cmdreg.h"
#include "frame/window/main_loop.h"
#include "furniture/catalogue/binding.h"
#include "furniture/catalogue/units/unit_pictures.h"
#include "furniture/catalogue/units/units_table.h"
#include "furniture/frame/hook_table.h"
#include "furniture/dialogs/article_dlg.h"
#include "furniture/dialogs/ll2_sheet.h"
#include "furniture/dialogs/module_dialogs.h"
#include "furniture/dialogs/panel_sheets_install.h"
#include "furniture/elements/structure_tree.h"
#include "furniture/elements/preware_lib.h"
#include "furniture/elements/long_placement.h"
#include "furniture/elements/grips.h"
#include "furniture/elements/cut_places.h"
#include "furniture/elements/module_folders.h"
#include "furniture/elements/project_files.h"
#include "furniture/elements/proto_build.h"
#include "furniture/elements/proto_library.h"
#include "furniture/elements/seams.h"
#include "furniture/dialogs/infoshow.h"
#include "furniture/dialogs/small_dialogs.h"
#include "furniture/panels/angle_cut_dialog.h"
#include "furniture/panels/blob_upgrade.h"
#include "furniture/panels/opening_place.h"
#include "furniture/panels/panel_command.h"
#include "furniture/panels/plinth_command.h"
#include "furniture/dialogs/tobj_edit_dlg.h"
#include "furniture/drawing/edge_contours.h"
#include "furniture/elements/project_links.h"
#include "furniture/grids/upgrade_dlg.h"
#include "furniture/model/collection_entry.h"
#include "furniture/model/item_param_read.h"
#include "furniture/model/seams.h"
#include "furniture/model/ust_furn.h"
#include "furniture/params/set_params.h"
#include "furniture/frame/module_commands.h"
#include "furniture/frame/small_callbacks.h"
#include "furniture/panels/panel_bands.h"
#include "furniture/panels/panel_cut.h"
#include "furniture/panels/param_panel.h"
#include "furniture/elements/templates.h"
#include "furniture/elements/profile_runs.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/panels/fixing_tables.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/reports/run_fr.h"
#include "furniture/room/defaults_db.h"
#include "furniture/room/commands/room_commands.h"
#include "furniture/room/dialogs/room_dialogs.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/room/proto_param.h"
#include "furniture/room/replace_forms.h"
#include "furniture/room/room_edit.h"
#include "furniture/tobj/tobj_builtins.h"
#include "furniture/views/view_filters.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_support.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/room/browser/furn_browser.h"
#include "furniture/frame/core_handlers.h"
#include "furniture/state/module_life.h"
#include "macro/builtins.h"
#include "macro/layer.h"
#include "scene/info/scene_stamp.h"
#include "ui/layer.h"

#include "exchange/layer.h"
#include "frame/startup.h"
#include "frame/window/main_loop.h"
#include "furniture/frame/module_main.h"
#include "materials/dialogs/mattable_dlg.h"
#include "materials/layer.h"
#include "ordel/wiring/registry.h"
#include "settings/layer.h"
#ifdef ORDEL_WITH_QT
#include "frame/qt/qt_frame_host.h"
#include "platform/qt/gridkit/tmplview.h"
#include "platform/qt/qt_clipboard.h"
#include "ui/qt/cmdwnd_widget.h"
#endif

namespace wiring {

namespace {

// Empty until install_owners has finished; run_module and work_started skip their checks while it
// is.
std::optional<Watch> g_after_install;
bool g_list_empty = false;
// Read by the two Qt steps, which take no arguments and so get the choice through this flag.
bool g_qt_ui = false;

void print_empty_slots_and_end() {
  for (const std::string& line : empty_slots()) std::printf("%s\n", line.c_str());
  // std::_Exit neither flushes stdio buffers nor runs exit handlers, so without this flush, lines
  // sent to a pipe or file could be lost.
  std::fflush(stdout);
  // Only the list was asked for: no command loop, no shutdown.
  std::_Exit(0);
}

// The module's entry: the core's start, then the check that it assigned no
// slot the install order had filled, then the command loop.
int run_module(void* instance, void* previous_instance, const char* command_line, int show_mode) {
  // A failed start returns 2 at once, before the slot check, the command loop and the list of
  // empty slots.
  if (!ModuleStart(instance, previous_instance, command_line, show_mode)) return 2;
  if (g_after_install) {
    refuse_reassigned(*g_after_install, "the core's start-up");
    // Moves the baseline past the start-up: a slot that the core filled for the first time now
    // counts as filled, and a change already reported is not reported again by a later check.
    g_after_install->retake();
  }
  // Passes on the lines kept so far, those from the install steps included, which were written
  // before the core had started.
  journal_reassigned();
  // If work starts while this runs and the list was asked for, work_started ends the process and
  // control does not come back here.
  const int code = app_run();
  // Work never started (the start was refused): the list as it stands.
  if (g_list_empty) print_empty_slots_and_end();
  return code;
}

// The start of work gives the commands their handlers and the save its
// slots (the command index exists only then): the empty slots are those
// left once it has run.
void work_started() {
  // Runs first, so that the check and the list below see the slots this call fills.
  furniture_work_started();
  // Compares with the snapshot from the end of installation, or with the newer one run_module
  // takes if the core's start has already returned. Slots empty in that snapshot may be filled
  // here without a report.
  if (g_after_install) refuse_reassigned(*g_after_install, "the start of work");
  journal_reassigned();
  if (g_list_empty) print_empty_slots_and_end();
}

void install_qt() {
#ifdef ORDEL_WITH_QT
  // Without Qt widgets the step leaves its slots as they were; in a build without ORDEL_WITH_QT
  // the whole body is absent and the step does nothing, whatever the flag says.
  if (!g_qt_ui) return;
  qt_frame_install();
  plat::qtui::tmpl_grid_views_install();
  qt_frame_seams.frame_command_window_factory = &uiqt::cmdwnd_widget_create;
#endif
}

void install_qt_clipboard() {
#ifdef ORDEL_WITH_QT
  // This step stands after materials_layer_init in the table, so the clipboard reader is set once
  // that layer has been initialised.
  if (!g_qt_ui) return;
  // The material table pastes the system clipboard's picture.
  mattable_seams.clipboard_dib = [](std::size_t* size) -> const void* {
    // Static, because the caller gets a bare pointer into this string. The pointer holds until the
    // next call replaces the contents, so a caller that needs the picture longer must copy it.
    static std::string held;
    held = plat::qtui::clipboard_dib();
    *size = held.size();
    // An empty clipboard picture gives null with a size of 0.
    return held.empty() ? nullptr : held.data();
  };
#endif
}


// Every owner's install, one step each, bottom to top: the user interface's
// back end, the program's layers, the furniture module and the layers it
// starts. The frame's own installs follow in the core's start-up.
struct Step {
  // Appears in brackets at the end of a report, so it should tell a reader which install replaced
  // the slot.
  const char* name;
  // A plain function pointer: the lambdas in the table capture nothing and convert to it, which
  // also lets the table be constexpr.
  void (*install)();
};
// The order of the entries is the order of execution. A new step belongs after those whose state
// it uses; if it fills a slot that an earlier step filled with something else, the check names the
// new step, not the earlier one.
constexpr Step steps[] = {
      {"the Qt back end", &install_qt},
      {"app_seams.module_main", [] { app_seams.module_main = &run_module; }},
      {"exchange_layer_init", [] { exchange_layer_init(); }},
      {"settings_layer_init", [] { settings_layer_init(); }},
      {"materials_layer_init", [] { materials_layer_init(); }},
      {"the Qt clipboard", &install_qt_clipboard},
      // The module's life reaches the units above it through these.
      {"module_life_seams", [] {
         module_life_seams.furn_set_handlers = &furn_set_core_handlers;
         // Points to the wrapper above rather than to furniture_work_started itself; otherwise the
         // check after the start of work and the early printing of the list would not happen.
         module_life_seams.furn_work_started = &work_started;
         module_life_seams.furn_elements_release = &furniture_release_elements;
         module_life_seams.furn_plinth_release = &ReleaseCurrentPlinth;
       }},
      {"catalogue_install", [] { catalogue_install(); }},
      {"units_install", [] { units_install(); }},
      // The position number lists, the project views and the annotation dialogs.
      {"project_links_install", [] { project_links_install(); }},
      {"unit_pictures_install", [] { unit_pictures_install(); }},
      {"room_defaults_install", [] { room_defaults_install(); }},
      {"room_install", [] { room_install(); }},
      {"proto_param_install", [] { proto_param_install(); }},
      {"project_files_install", [] { project_files_install(); }},
      {"module_folders_install", [] { module_folders_install(); }},
      {"proto_library_install", [] { proto_library_install(); }},
      {"proto_library_paths_install", [] { proto_library_paths_install(); }},
      {"proto_build_install", [] { proto_build_install(); }},
      {"replace_forms_install", [] { replace_forms_install(); }},
      {"view_filters_install", [] { view_filters_install(); }},
      {"room_commands_install", [] { room_commands_install(); }},
      {"opening_place_install", [] { opening_place_install(); }},
      {"room_dialogs_install", [] { room_dialogs_install(); }},
      {"placement_install", [] { placement_install(); }},
      {"furn_browser_install", [] { furn_browser_install(); }},
      {"tobj_install", [] { tobj_install(); }},
      {"tobj_support_install", [] { tobj_support_install(); }},
      {"tobj_builtins_install", [] { tobj_builtins_install(); }},
      {"tobj_set_install", [] { tobj_set_install(); }},  // after the engine: the start of work then chooses the set
      {"set_params_install", [] { set_params_install(); }},
      {"tobj_editor_install", [] { tobj_editor_install(); }},
      {"panel_desc_install", [] { panel_desc_install(); }},
      {"blob_upgrade_install", [] { blob_upgrade_install(); }},
      {"elem_attrs_install", [] { elem_attrs_install(); }},
      {"templates_install", [] { templates_install(); }},
      {"long_placement_install", [] { long_placement_install(); }},
      {"item_param_read_install", [] { item_param_read_install(); }},
      {"furn_model_seams_install", [] { furn_model_seams_install(); }},
      {"profile_runs_install", [] { profile_runs_install(); }},
      {"grips_install", [] { grips_install(); }},
      {"cut_places_install", [] { cut_places_install(); }},
      {"structure_tree_install", [] { structure_tree_install(); }},
      {"panel_cut_install", [] { panel_cut_install(); }},
      {"param_panel_install", [] { param_panel_install(); }},
      {"panel_bands_install", [] { panel_bands_install(); }},
      {"fixing_tables_install", [] { fixing_tables_install(); }},
      {"ust_furn_install", [] { ust_furn_install(); }},
      {"edge_contours_install", [] { edge_contours_install(); }},
      {"module_commands_install", [] { module_commands_install(); }},
      {"module_panels_install", [] { module_panels_install(); }},
      {"report_runner_install", [] { report_runner_install(); }},
      {"small_callbacks_install", [] { small_callbacks_install(); }},
      {"collections_install", [] { collections_install(); }},
      {"long_element_dialogs_install", [] { long_element_dialogs_install(); }},
      {"small_dialogs_install", [] { small_dialogs_install(); }},
      {"angle_cut_dialog_install", [] { angle_cut_dialog_install(); }},
      {"furn_elem_seams.cut_places.edit_shape_item", [] { furn_elem_seams.cut_places.edit_shape_item = &PanelEditShapeItem; }},
      {"infoshow_install", [] { infoshow_install(); }},
      {"panel_sheets_install", [] { panel_sheets_install(); }},
      {"upgrade_editor_install", [] { upgrade_editor_install(); }},
      {"catalogue_dialogs_install", [] { catalogue_dialogs_install(); }},
      {"module_dialogs_install", [] { module_dialogs_install(); }},
      {"furn_fill_hooks", [] { furn_fill_hooks(); }},
      // The optional built-in FindObjEq stays out of the table.
      {"mac_layer_init", [] {
         // Cleared before the layer's init call, so that the layer is initialised with the flag
         // already at 0.
         macro_state.mac_builtin_findobjeq_enabled = 0;
         mac_layer_init();
       }},
      {"ui_layer_init", [] { ui_layer_init(); }},
      {"commands_layer_init", [] { commands_layer_init(); }},
};

}  // namespace

void install_owners(bool qt_ui) {
  // Must be set before the loop, as the first step already reads it.
  g_qt_ui = qt_ui;
  // Built before the first step, so its defaults are the tables' values from before any install
  // here. A slot with such a default may be replaced once without a report.
  Watch watch;
  for (const Step& step : steps) {
    step.install();
    // Checking after each step ties a change to the step that made it. If step 3 fills a slot with
    // A and step 7 sets it to B, the report carries the name of step 7.
    refuse_reassigned(watch, step.name);
    // Takes in what this step filled, so the next step is measured against it. Without this, two
    // steps filling the same empty slot would both look like first assignments.
    watch.retake();
  }
  // The watch moves with its defaults, so a default that no install step replaced may still give
  // way once during the core's start.
  g_after_install.emplace(std::move(watch));
}

// Just records the wish; the printing happens in work_started or at the end of run_module, so this
// has to be called before those are reached.
void list_empty_slots_at_start() { g_list_empty = true; }

}  // namespace wiring
