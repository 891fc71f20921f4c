#include "frame/automation/automation.h"
#include "frame/bars/named_resources.h"
#include "frame/bars/progress.h"
#include "frame/report_preview.h"
#include "frame/startup.h"
#include "frame/style_table.h"
#include "frame/user_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/modal.h"
#include "core/objects/graphs.h"
#include "geom/kernel/vec.h"
#include "core/app/app_time.h"
#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/binding/cmdline.h"
#include "core/binding/dbbind.h"
#include "core/binding/libbind.h"
#include "core/containers/macstate.h"
#include "core/containers/tagged.h"
#include "core/text/ftype.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/params/mapper.h"
#include "core/settings/setblocks.h"
#include "frame/app_buffers.h"
#include "frame/autosave/autosave.h"
#include "frame/build_info.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/databases.h"
#include "frame/errstore.h"
#include "frame/help.h"
#include "frame/interface.h"
#include "frame/language.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menufile.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "frame/helpers/wnd_helpers.h"
#include "frame/panels/panel_hooks.h"
#include "frame/seams.h"
#include "frame/settings_file/acf.h"
#include "frame/startup_steps.h"
#include "geom/model/scene_state.h"
#include "geom/curves/ref_types.h"
#include "geom/curves/work_buffers.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/solid/cntr.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "frame/fonts.h"
#include "render/draw/draw_setup.h"
#include "render/gl/gl_settings.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"
#include "render/pictures/mfout.h"
#include "render/pictures/pictures.h"
#include "render/raytrace/ray_picture.h"
#include "render/views/camera_store.h"
#include "render/views/view_image.h"
#include "render/views/render_view_seams.h"
#include "render/views/ucs_frames.h"
#include "render/views/ucs_named.h"
#include "render/views/view_coords.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/sys_attrs.h"
#include "scene/drafting/draft_file.h"
#include "scene/drafting/drafting.h"
#include "scene/frameobj/frame_bend.h"
#include "scene/describe/obj_describe.h"
#include "scene/export/mesh_storage.h"
#include "scene/file/scene_pair.h"
#include "scene/outline/min_distance.h"
#include "scene/outline/obj_nearest.h"
#include "scene/outline/obj_outline.h"
#include "scene/file/scene_body.h"
#include "scene/files/file_errors.h"
#include "scene/layers/layers.h"
#include "scene/file/scene_read.h"
#include "scene/model/scene_model.h"
#include "scene/objops/objops.h"
#include "scene/params/config_file.h"
#include "scene/params/param_blocks.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"

namespace {

// Values of the process kept at start-up.
void* app_instance = nullptr;
int app_show_mode = 0;
std::int32_t os_version = 0;

CMDLINE_FILES g_command_line_files{};
bool g_subsystems_started = false;
bool g_com_registered = false;

void push_recent(const char* path, int list) { recent_files_update(path, 1, list); }

void register_system_attributes() { sys_attr_defs_register(&panel_add_number_item); }

void init_slot(SubsystemSlot slot) {
  if (subsystems[slot].init) subsystems[slot].init();
}
void free_slot(SubsystemSlot slot) {
  if (subsystems[slot].free) subsystems[slot].free();
}

// Everything start-up made, released when it fails.
void abandon_start() {
  if (g_subsystems_started) {
    app_shutdown_subsystems();
    free_slot(SUB_INTERACTIVE_INPUT);
  }
  app_unbind_libraries();
  app_free_buffers();
  errstore_free();
  txt_lang_free();
}

}  // namespace

int app_com_init() {
  // The application's objects are offered to scripts as a local server of this process.
  automation_register();
  g_com_registered = true;
  return 0;
}

void app_com_revoke() {
  automation_shutdown();
  g_com_registered = false;
}

bool app_com_registered() { return g_com_registered; }

void app_com_uninit() {
  if (g_com_registered) app_com_revoke();
}

int app_init_subsystems() {
  mem_track_start();
  app_alloc_buffers();
  // Every modal window of any backend runs inside a modal section.
  ui_modal_hooks_install();
  tmpl_language_finder_install();
  mac_state_create();
  init_slot(SUB_MACRO_RUNTIME);
  // The drafting data: its record now, its folders and files with the workspace.
  if (!subsystems[SUB_DRAFTING].init) subsystems[SUB_DRAFTING] = {&draft_subsystem_init, &draft_subsystem_free};
  if (!frame_seams.drafting.set_folders) frame_seams.drafting.set_folders = &draft_set_folders;
  init_slot(SUB_DRAFTING);
  init_slot(SUB_CONSTRUCTION_TOOLS);
  init_slot(SUB_DIALOGS);
  panel_store_init();
  // Long work reports to the status bar's gauge and tests the user's break.
  progress_reset();
  progress_install();
  report_preview_install();
  user_folder_seams.command_line_config = [] { return static_cast<const char*>(g_command_line_files.config); };
  user_folder_seams.view_slots_from_settings = &settings_view_slots_from_default;
  graph_set_angle_tolerance(geo_angle_tolerance);
  // The core's texture mappers, sorted so that look-ups by code find them.
  mapper_register_core();
  mapper_registry_sort();
  style_table_install();
  init_slot(SUB_WINDOW_KIT);
  init_slot(SUB_GEOMETRY);
  init_slot(SUB_CONSTRUCTION_LISTS);
  init_slot(SUB_RENDERING);
  // The application record's defaults come with the records; the pick size
  // follows the screen.
  app_record->pick_size = plat::ui().display_caps().height / 80;
  init_slot(SUB_SCENE_MODEL);
  init_slot(SUB_INTERACTIVE_INPUT);
  g_subsystems_started = true;
  // The object model: its pools, work memory and method table, then an empty scene.
  list_state.list_checking = app_state.diag_mode;
  // The scene file's write operations join the method table as it is built.
  scene_file_install();
  scene_file_read_install();
  drafting_install();
  outline_install();
  nearest_install();
  min_distance_install();
  scene_pair_install();
  mesh_storage_install();
  bend_conversions_install();
  describe_install();
  render_view_seams.view_ucs_axis = &ucs_check_axes_square;
  htab_store_init();  // before any object of the handle tables is made
  if (!ext_pools_init() || !geo_work_init() || !omod_build_tables() || !obj_kinds_build()) return 0;
  // The table is built here already (the empty scene needs it); its start-up
  // step finds it made. A test may have set a step of its own.
  if (!frame_seams.scene.operations_build) frame_seams.scene.operations_build = &omod_build_tables;
  // The attribute definitions and values, which the interface's registration fills first.
  blk_create_stores();
  attr_seams_install();
  param_blocks_install();
  frame_seams.attributes.define = &attr_def_create;
  frame_seams.attributes.system_register = &register_system_attributes;
  scene_model_seams.attributes_register = &ui_register_attribute_keys;
  settings_file_install();
  menucmd_install_seams();
  menuid_install_seams();
  panel_hooks_install();
  config_seams.interface_font_recreate = &frame_apply_fonts;
  menufile_install_seams();
  named_resources_install_seams();
  scene_state_init();
  // The command layer's scene_new empties the scene; without it (a frame
  // alone) the model's own reset stands in.
  if (!frame_seams.scene.scene_new) frame_seams.scene.scene_new = &scene_model_new;
  frame_seams.scene.object_count = [] { return scene_state.scene_objects.count; };
  frame_seams.scene.objects_destroy = [] { obj_destroy_list(&scene_state.scene_objects); };
  frame_seams.scene.block_count = [] { return scene_state.block_table.count; };
  frame_seams.scene_files.autosave_start = [] { autosave_start(); };
  frame_seams.scene_files.autosave_end = [] { autosave_end(); };
  objops_fill_model_seams();
  // The drawing of objects takes over the model's draw calls and the views' table.
  draw_fill_seams();
  sel_install_seams();
  layers_install_seams();
  // The palette and the rendering settings.
  pal_init();
  pal_install_seam();
  // The picture kinds the file dialogs preview and the helpers draw.
  pictures_install();
  // A view written as a metafile: its replay and the 2D export's slot.
  mfout_install();
  // View images: ExportVI's exporter and the table of picture kinds.
  view_image_install();
  // Kind 2 of the view pictures: the scene ray-traced.
  ray_picture_install();
  frame_seams.rendering.settings_prepare = &render_settings_prepare;
  frame_seams.rendering.settings_select = &render_settings_select;
  render_hooks.help_topic = [](int topic) { help_show_topic(topic); };
  frame_seams.drafting.layer_table_prepare = &layer_table_reset;
  undo_apply_journal_switch();
  app_seams.recent_files_push = &push_recent;
  app_seams.msg_compose_by_type = &file_error_show;
  cmd_set_developer_mode(reg_read_int("DeveloperMode", 0) ? 1 : 0);
  if (!dbb_load_ado_library()) return 0;
  if (!zip_bind_library() || !xml_bind_library()) return 0;
  init_slot(SUB_REPORT_RUNNER);
  if (auto hook = hook_get<HookInitFn>(HOOK_INIT_MODULE); hook && !hook()) return 0;
  return 1;
}

int app_init_ui_record() {
  // The folders and the record's defaults are set when the records are made;
  // the start folder is kept among the shared buffers too.
  if (APP_BUFFERS* buffers = app_buffers_value(); buffers && app_record)
    std::snprintf(buffers->start_folder, 260, "%s", app_record->start_folder);
  if (ui_record) ui_record->logo_picture_path[0] = '\0';
  init_slot(SUB_TOBJ_ENGINE);
  return 1;
}

void app_shutdown_subsystems() {
  if (!g_subsystems_started) return;
  g_subsystems_started = false;
  mem_free_reserve();
  free_slot(SUB_MACRO_RUNTIME);
  free_slot(SUB_TOBJ_ENGINE);
  if (frame_seams.scene.scratch_set_delete_one)
    for (int n = 0; n < 100000 && frame_seams.scene.scratch_set_delete_one(); ++n) {
    }
  undo_free_history();
  graphs_release_all();
  if (auto hook = hook_get<HookVoidFn>(HOOK_EXIT_MODULE)) hook();
  xml_unload_library();
  free_slot(SUB_REPORT_RUNNER);
  if (frame_seams.scene.objects_destroy) frame_seams.scene.objects_destroy();
  if (frame_seams.scene.proto_preview_free) frame_seams.scene.proto_preview_free();
  if (app_seams.views_release_streams) app_seams.views_release_streams();
  // After the module's own shutdown, which may still compute.
  geo_free_work_buffers();
  scene_state_clear();
  layers_remove_seams();
  attr_seams_remove();
  scene_model_seams.attributes_register = nullptr;
  param_blocks_free();
  blk_free_stores();
  obj_kinds_free();
  omod_free_tables();
  geo_work_free();
  ext_pools_free();
  htab_store_free();
  cntr_free_global_index();
  cmdreg_free();
  style_table_uninstall();
  mapper_registry_free();
  if (app_record && app_record->macro_library && frame_seams.command_loop.macro_library_close)
    frame_seams.command_loop.macro_library_close();
  if (app_record) {
    app_record->macro_library = nullptr;
    app_record->macro_library_name[0] = '\0';
  }
  free_slot(SUB_SOLID_MODELLING);
  mac_state_free();
  ui_free_document_types();
  filekind_buffers_free();
  handle_table_free();
  ui_classes_free();
  panel_store_free();
  free_slot(SUB_PROTOTYPES);
  free_slot(SUB_DRAFTING);
  free_slot(SUB_SCENE_MODEL);
  free_slot(SUB_WINDOW_CONFIG);
  free_slot(SUB_OBJECT_TYPES);
  free_slot(SUB_WINDOW_KIT);
  free_slot(SUB_RENDERING);
  free_slot(SUB_CONSTRUCTION_TOOLS);
  free_slot(SUB_GEOMETRY);
  free_slot(SUB_DIALOGS);
  report_unload_library();
  pack_unload_library();
  dbb_unload_ado_library();
  free_slot(SUB_CONSTRUCTION_LISTS);
}

int app_bind_libraries() {
  // Control containment, enabled between the two, has no counterpart here.
  if (!dbb_load_ado_library()) return 0;
  return zip_bind_library() && xml_bind_library() ? 1 : 0;
}

void app_unbind_libraries() {
  xml_unload_library();
  report_unload_library();
  pack_unload_library();
  dbb_unload_ado_library();
}

int app_read_command_line(const char* command_line) {
  return cmdline_parse(command_line, &g_command_line_files, nullptr, nullptr);
}

const CMDLINE_FILES& app_command_line_files() { return g_command_line_files; }

void app_show_collected_messages() {
  int count = 0;
  const _PENDING_MSG* items = msg_collected_items(&count);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!text.empty()) text += "\r\n";
    text += items[i].text;
  }
  if (!text.empty()) plat::ui().message_box(nullptr, text.c_str(), app_window_title(), plat::MB_OK | plat::MB_ICONERROR);
  msg_pending_add(MSG_PENDING_CLEAR, nullptr, 0);
}

void app_report_unfit_folders() {
  for (const std::string& folder : app_unfit_folders()) {
    std::string format = txt_load(4279);
    if (format.empty())
      format = "A folder's name does not fit the program's texts (characters outside code page 1251, or more "
               "than 259 characters): it is shown garbled, and files cannot be saved there by a name the program "
               "holds:\n%s";
    // The terminal gets the name as the system has it, the box only what the code page can show.
    const std::string exact = plat::c_format(plat::cp1251_to_utf8(format).c_str(), folder.c_str());
    std::fprintf(stderr, "Ordel: %s\n", exact.c_str());
    const std::string shown = plat::c_format(format.c_str(), plat::utf8_to_cp1251(folder).c_str());
    plat::ui().message_box(nullptr, shown.c_str(), app_window_title(), plat::MB_OK | plat::MB_ICONWARNING);
  }
}

int app_open_workspace(const char*, const char*) {
  app_drafting_folder_set(plat::utf8_to_cp1251(plat::program_folder()).c_str());
  if (frame_seams.drafting.set_folders && !frame_seams.drafting.set_folders(app_drafting_folder_value())) return 0;
  if (frame_seams.drafting.layer_table_prepare && !frame_seams.drafting.layer_table_prepare()) return 0;
  if (frame_seams.views.screen_buffers_init && !frame_seams.views.screen_buffers_init()) return 0;
  // The user's drawing template and configuration (the command line's, else the template's).
  if (app_record && !user_folder_open(app_record->user_folder, USER_TEMPLATE_NAME)) return 0;
  const char* document = g_command_line_files.document;
  if (document[0] && frame_seams.command_loop.queue_line) {
    // The command loop opens it, from its start-up buffer.
    frame_seams.command_loop.queue_line("open", document);
  } else if (frame_seams.scene.create_new) {
    frame_seams.scene.create_new();
  }
  return 1;
}

int app_core_init(void* instance, const char* command_line, int show_mode) {
  os_version = os_version_code();
  if (!errstore_made()) errstore_init();
  bool ok = app_choose_language(command_line) && app_init_subsystems();
  if (ok) {
    app_instance = instance;
    report_preview_set_module(instance);
    app_init_help();
    app_init_ui_record();
    ok = app_read_command_line(command_line) && app_init_interface() && app_register_startup_steps();
  }
  if (ok) {
    std::int32_t single = 0;
    if (frame_seams.settings_file.read_value &&
        frame_seams.settings_file.read_value("M.Work.bHK_SingleChar", 11, &single, sizeof single))
      hk_single_char = single;
    // The run's journal begins with the start-up steps; it starts anew unless it is kept across runs.
    char line[512];
    jou_append(time_format_long(txt_load(jou_settings.keep ? 4103 : 4104), line), jou_settings.keep, 0);
    if (!plat::ui_start_note().empty()) jou_append(plat::ui_start_note().c_str(), 1, 0);
    ok = logo_show() != 0;
  }
  if (!ok) {
    app_show_collected_messages();
    abandon_start();
    return 0;
  }
  app_show_mode = show_mode;
  return 1;
}

int app_show_mode_value() { return app_show_mode; }
