// What the frame asks of the parts of the program above it: one struct of
// slots per neighbour, in frame_seams. Each neighbour fills its slots when it
// starts; the frame calls a slot only when it is set, and while it is empty
// does as its line says (most parts come with later work and leave theirs
// empty until then).
#pragma once

#include <cstdint>

struct MENU_TREE;
struct INDICATOR_VIEW;
namespace plat {
class Surface2D;
class TmplDialog;
}

// A menu state hook: answers a query about a menu id (query 0: the state word).
using MenuStateHookFn = int (*)(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a,
                                std::intptr_t b);
using MenuRoutineFn = void (*)(std::uint32_t menu_id);

// The command loop and the macro interpreter; macro/layer.cpp fills run,
// queue_line, offer_finish_macro and input_ended.
struct COMMAND_LOOP_SEAMS {
  // Runs the loop; returns when its input ends or the frame closes. Empty: as
  // if the input had ended.
  void (*run)();
  // Queues a command line for the loop's start-up buffer (text and argument);
  // 0 when it does not fit. Empty: the command line's scene is not opened, a
  // new scene is made instead.
  int (*queue_line)(const char* text, const char* argument);
  // Offers "AutoFinish.mac" once a run; 1 when it became the pending macro.
  // Empty: 0, the loop is not run again.
  int (*offer_finish_macro)();
  // Registers the built-in function tables of the macro language (kind 5)
  // under a holder. Empty: no built-ins.
  void (*builtins_register)(std::uint8_t holder);
  // The running prompt's menu at a screen point: its context menu (the
  // interface record's last_row) or, with full set, the whole prompt menu (the
  // empty-input entry, the option keywords and the context menu as a
  // submenu). Empty: no menu.
  void (*prompt_menu_show)(int full, int x, int y);
  // Closes and destroys the object archive that the append command keeps
  // open between insertions (app_record->macro_library), at shutdown; the
  // command fills it when it is built. Empty: nothing.
  void (*macro_library_close)();
  // 1 when nothing more can come to the command loop: a scripted run whose
  // input and answer-script steps are all used. Empty: 0, a user is there.
  int (*input_ended)();
};

// The command layer; commands/service.cpp fills set_core_handlers and
// scene_close_confirm.
struct COMMANDS_SEAMS {
  // Sets the handlers of the core's commands that later layers serve, in the
  // command registry when work starts (its command index exists by then).
  // Empty: those commands keep no routine.
  void (*set_core_handlers)();
  // The same for the commands of the settings layer, right after them
  // (settings/layer.cpp fills it). Empty: those commands keep no routine.
  void (*set_settings_handlers)();
  // The recent-file and history commands; 1 when they took the id. Empty: 0.
  int (*recent_history)(std::int32_t id);
  // The Scene window's close question: 1 when it may close (the scene was
  // saved, had nothing to lose, or its changes were dropped), 0 when the user
  // kept it. Empty: 1.
  int (*scene_close_confirm)();
};

// The menu-command tables: the items behind menu ids, filled by their own code.
struct MENUCMD_SEAMS {
  // The two images of the item of a command id; 0 when there is none. Empty:
  // none (the panel item keeps no image).
  int (*item_images)(std::int32_t command, std::int16_t* image1, std::int16_t* image2);
  // Marks the items whose text must cancel the running command, after the
  // command index is built. Empty: nothing to mark.
  void (*mark_cancel_items)();
  // Adds an item to a table (its handle). Empty: no item; the registration is
  // otherwise complete.
  void* (*add_item)(std::uint32_t mask, std::int32_t menu_id, std::uint16_t key, std::uint16_t flags,
                    std::uint16_t flags2, std::uint16_t hook_entry, MenuStateHookFn hook, const void* action,
                    const char* status_text);
  // The state hook of the window kinds' commands. Empty: they have none.
  MenuStateHookFn window_list_state;
  // The state hook of the panel commands (1351..1362) for the panel whose
  // context menu opened last. Empty: they have none.
  MenuStateHookFn panel_view_state;
  // A menu id's status text (at most size - 1 characters); 0 when none.
  // Empty: the status text stays empty.
  int (*status_text)(std::int32_t menu_id, char* buffer, int size);
  // Dispatches a menu id through the tables of a mode (window, id, control).
  // Empty: the frame's own window, help and close commands are carried out
  // directly and other ids do nothing.
  void (*dispatch)(std::uint32_t mode, void* window, std::uint32_t id, void* control);
  // The interface's set-up: the menu-id tables and their default keys, the
  // index, the registrations applied, the accelerators. Empty: nothing.
  void (*register_tables)();
  void (*register_default_keys)();
  void (*build_index)();
  void (*apply_registrations)();
  void (*rebuild_accel)();
};

// The floating panels and the status bar; the four panel areas around the
// MDI client are the frame's own dock bands (frame/window/dock_bars.h). While
// the panel slots are empty there is nothing to show or close.
struct PANEL_SEAMS {
  // Shows or hides the floating panels' frames; destroys them at the end.
  void (*show_floating)(int show);
  void (*close_frames)();
  // Whether a panel menu is current (the command window then takes the
  // focus); the panel item store's current panel menu, not kept yet. Empty:
  // none is.
  int (*menu_current)();
  // Shows a text in status cell 0 of the status bar. Empty: nothing.
  void (*status_text_show)(const char* text);
  // The text editor's status panes for the active editor window: 0 the line
  // and column, 1 insert or overwrite; its length, 0 when no editor is
  // active. Empty: the panes stay blank.
  int (*editor_status_text)(int pane, char* buffer, int size);
};

// Owner-drawn menus and the menu file.
struct MENU_SEAMS {
  // A menu opening becomes the current one (null: none). Empty: nothing.
  void (*mark_current)(MENU_TREE* menu);
  // Loads the menu file (empty: its result is 0); the panels are read with
  // that result (empty: nothing is read).
  int (*file_load)();
  void (*file_load_panels)(int menu_file_result);
  // Writes the menu file at its place (after the customisation dialogs
  // changed the tables); 1 when written. Empty: nothing is written.
  int (*file_save)();
};

// What the menu-id routines and hooks ask of parts not built yet. A routine
// slot left empty shows message 5367 with the item's status text and does
// nothing else; a state slot left empty answers "off".
struct MENUID_SEAMS {
  // The dynamic view mode (1 pan, 2 zoom, 3 view; 0 none), whether the object
  // snap mode is "autosnap", the current view's drawing mode (0..2; -1 none),
  // the dynamic light, whether a step can be redone, whether the drawing space
  // is maximised, and the switches of 1309 (view navigation) and 1388
  // (developer) by menu id. The views fill the view slots, the snap modes
  // autosnap, the undo commands redo, the macro layer the switches (1309
  // stays off: view navigation keeps no switch yet); the dynamic light comes
  // with its command ("DnmLight").
  int (*dynamic_view_mode)();
  int (*snap_is_auto)();
  int (*drawing_mode)();
  int (*dynamic_light)();
  int (*redo_available)();
  int (*space_maximised)();
  int (*switch_on)(std::int32_t menu_id);
  // The state of the forwarded ids of the menu editor, the report preview and
  // the text editor, as their windows answer it (a state hook). Empty: not answered.
  int (*child_state)(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
  // The routines by menu id: view navigation (1309-1313, 1318), the material
  // organiser (1319), the menu editor panel (1340), the user images dialog and
  // the action chooser (1341, 1342: 1 when they changed the tables), the
  // toolbar views dialog (1363, the panel), the internal information dialog
  // (1383), the developer commands (1384-1386), the catalogue upgrade script
  // editor (1387: 1 when it ended with OK). The settings layer fills the
  // internal information dialog's, the furniture module the upgrade editor's;
  // the menu editor panel, the two customisation dialogs and the developer
  // commands fill theirs when they are built.
  void (*view_navigation)(std::uint32_t menu_id);
  void (*material_organiser)(std::uint32_t menu_id);
  void (*menu_editor_open)();
  int (*customise_dialog)(std::uint32_t menu_id);
  void (*toolbar_views)(std::int32_t panel);
  void (*internal_info)();
  void (*developer_command)(std::uint32_t menu_id);
  int (*upgrade_editor)();
  // After a panel view routine: the panels rebuilt, a panel's toolbar
  // updated, a panel window redrawn, panel layout n applied to a panel (the
  // panel registry fills these), the command panel laid out again after the
  // display switch (1364) showed or hid its view indicator. Empty: nothing.
  void (*panels_rebuild)();
  void (*toolbar_update)(std::int32_t panel);
  void (*panel_redraw)(std::int32_t panel);
  void (*panel_layout)(std::int32_t panel, int layout);
  void (*gl_panel_relayout)();
  // Draws a swatch of the current colour as the 16 x 16 icon of 2014 (device,
  // point); the owner-drawn menus' colour icon, not built yet. Empty: none.
  void (*colour_swatch)(std::intptr_t device, std::intptr_t point);
  // The timing commands of 1388 and 1389. Empty: as a routine not built yet.
  int (*timing_command)(std::int32_t menu_id);
  // Whether the command loop waits at its top-level prompt and whether a
  // running command holds the modeless state. Empty: at the prompt, not held.
  int (*loop_at_prompt)();
  int (*modeless_held)();
};

// The views.
struct VIEW_SEAMS {
  // Releases the views at the end. Empty: nothing.
  void (*release)();
  // Makes the screen buffers; 0 when they cannot be (the workspace then
  // fails). Empty: nothing to make.
  int (*screen_buffers_init)();
  // The current view as the command panel's indicator shows it; 0 when
  // there is no current view. The views fill it once they give the frame
  // pair and the coordinate mode. Empty: no view (the indicator stays empty).
  int (*indicator_view)(INDICATOR_VIEW* out);
};

// The scene model: what the core's menu state hooks ask of it (empty: none of
// each, as in a new scene), its start-up and its shutdown.
struct SCENE_SEAMS {
  std::int32_t (*object_count)();
  std::int32_t (*block_count)();
  // Whether a camera is defined; the cameras (the "camera" command) are not
  // built yet.
  int (*camera_defined)();
  // Makes a new scene when the command line names none. Empty: the program
  // starts with the empty scene the model made at start-up.
  void (*create_new)();
  // Empties the current scene as a new scene starts, before another scene
  // is opened in its place; 0 when it could not. Empty: the scene is kept
  // and opening fails.
  int (*scene_new)();
  // Deletes one scratch set (the macro layer's store); 0 when none is left or
  // it cannot. Empty: none to delete.
  int (*scratch_set_delete_one)();
  // Destroys every object of the scene (the frame's start-up fills it); frees
  // the prototype preview object (the furniture prototypes fill it when they
  // are built). Empty: nothing.
  void (*objects_destroy)();
  void (*proto_preview_free)();
  // The start-up step that builds the object operation table (the frame's
  // start-up fills it; the table is made before the steps, so the step finds
  // it built); 0 fails it. Empty when the steps are registered: the step runs
  // nothing.
  int (*operations_build)();
};

// The undo journal's change kinds.
struct UNDO_SEAMS {
  // Registers the change kinds. Empty: nothing.
  void (*kinds_register)();
};

// The drafting data: its folders, the layer table and the style lists.
struct DRAFTING_SEAMS {
  // The drafting data folders from the program folder; the layer table. 0
  // when they cannot be set up (the workspace then fails). Empty: nothing to
  // set up.
  int (*set_folders)(const char* program_folder);
  int (*layer_table_prepare)();
  // Builds the style lists. Empty: nothing.
  void (*style_lists_build)();
};

// The scene files.
struct SCENE_FILES_SEAMS {
  // Registers the document types (the core's kind-6 table) that the file
  // dialogs' previews read; the picture code fills it with its document-type
  // table when it is built. Empty: none.
  void (*doc_types_register)();
  // Auto-save, started after the frame is shown, ended with its files at the
  // end. Empty: nothing.
  void (*autosave_start)();
  void (*autosave_end)();
};

// The dialogs: the dialog kit, the modeless dialogs, the about dialog and the
// progress indicator's wait displays.
struct DIALOG_SEAMS {
  // The dialog kit made at set-up and freed at the end. Empty: nothing.
  void (*kit_init)();
  void (*kit_free)();
  // Restores the n-th open modeless dialog; destroys all; minimises (0),
  // restores (1) or hides (2) all; the list dialog of the open ones. Empty:
  // nothing.
  void (*modeless_restore)(int position);
  void (*modeless_destroy_all)();
  void (*modeless_show_all)(int how);
  void (*modeless_list)();
  // The about dialog of a template name; 1 when it ran. Filled with the
  // version dialog and its template when they are built. Empty: a box with
  // the title line and build line.
  int (*about_run)(const char* template_name);
  // Stops the wait displays at the end. Empty: nothing.
  void (*wait_displays_stop)();
  // The number of open modeless dialogs. Empty: none.
  int (*modeless_count)();
  // The dialog of the messages collected while the program started, shown
  // only when there are some; 1 when none were shown or it ended with OK.
  // The start-up messages dialog fills it. Empty: nothing shown.
  int (*startup_messages)();
};

// The named resources: fonts, cursors, menus and bitmaps.
struct RESOURCE_SEAMS {
  // Loads the named fonts and cursors; the toolbar bitmaps; registers the
  // named menus, panels and status items; frees what they hold at the end.
  // Empty: nothing.
  void (*fonts_cursors_load)();
  void (*bitmaps_load)();
  void (*named_register)();
  void (*named_free)();
};

// The window kit.
struct WINDOW_KIT_SEAMS {
  // The application's activation (the Scene window checks its hover again);
  // loading its mask bitmap. Empty: nothing.
  void (*activate)(int active);
  // The "DMVR" byte mask of the drawing code, whose loader fills it when it is built.
  void (*mask_bitmap_load)(const char* name);
};

// The report runner and the print preview; the furniture module's report
// runner fills runner_clear and report_list_count when it is built.
struct REPORT_SEAMS {
  // Clears the runner's list of report parameter sets. Empty: nothing.
  void (*runner_clear)();
  // Runs the scene's print preview window (mode 0 from the command word),
  // not built yet. Empty: nothing.
  void (*print_preview_run)(int mode);
  // The number of reports in the module's report list. Empty: none.
  int (*report_list_count)();
};

// The HTML help viewer (help pages in a help window of their own; filled when
// that window is built).
struct HELP_SEAMS {
  // Calls the viewer (window, file, command, data); 0 when it is missing or
  // failed. Empty: the frame's own binding (frame/help.h html_help) serves.
  int (*html_call)(void* window, const char* path, int command, std::intptr_t data);
  // Shows a help page (its path as the file system names it, UTF-8) in the
  // help window, filled by the Qt frame host; 1 shown. Empty: the call is only
  // journalled, as headless.
  int (*show_page)(const char* page_path);
};

// The material library manager, which fills these when it is built. Empty:
// it does not exist, so there are no standard materials, no list of library
// files and no state to save.
struct MATLIB_SEAMS {
  // A group (its handle) and a material in it.
  void* (*add_group)(void* parent, const char* key, const char* name);
  void (*add_material)(void* group, const char* key, const char* name, const float ambient[3],
                       const float diffuse[3], const float specular[3], float shininess, const float extra[7]);
  // Loads its list of library files when work starts; saves its state at the end.
  void (*load_file_list)();
  void (*save_state)();
  // Runs the material organiser at a branch (a path of its tree, may be
  // empty); its result, and the branch it ended at in out (out_size bytes).
  // Empty: there is no organiser.
  int (*run_organizer)(const char* branch, char* out, int out_size);
  // Draws a look into control `control` of a dialog on the surface of its
  // paint, over the background colour, turned by angle degrees, and hands the
  // look's 17 colour values (reset 1: it has none) to colours with context.
  // Empty: no swatch, as when there is no manager.
  void (*show_look)(std::int32_t look, plat::TmplDialog* dialog, int control, plat::Surface2D* surface,
                    std::uint32_t background, double angle,
                    void (*colours)(const float* values, int reset, void* context), void* context);
};

// The user settings file.
struct SETTINGS_FILE_SEAMS {
  // Loads the file at set-up; writes it after the main loop. Empty: nothing.
  int (*load)();
  int (*save)();
  // A value read directly, before the file is loaded (key, type code, buffer,
  // size); 0 when the file or the value is missing. Empty: 0.
  int (*read_value)(const char* key, int type, void* buffer, int size);
  // Program state of the upper layers kept in the file (window places the
  // dialogs keep in variables of their own): copied into the store before a
  // save, out of it after a successful load. Empty: nothing copied.
  void (*store_state)();
  void (*load_state)();
};

// The rendering settings.
struct RENDER_SEAMS {
  // Prepared with the keyword index (0 fails it); selected when work starts.
  // Empty: prepared, and nothing to select.
  int (*settings_prepare)();
  void (*settings_select)();
};

// The attribute definitions.
struct ATTRIBUTE_SEAMS {
  // Registers the core's system attribute definitions. Empty: none.
  void (*system_register)();
  // A named attribute definition; its handle, 0 when none is made. Empty: none.
  std::int32_t (*define)(const char* name, const char* title, int type, double value_a, double value_b, int flags,
                         const void* default_value);
};

// The parametric-object engine.
struct PARAMETRIC_SEAMS {
  // Runs its global macro once when work starts; the engine fills it when it
  // is built. Empty: nothing.
  void (*run_global_macro)();
};

struct FRAME_SEAMS {
  COMMAND_LOOP_SEAMS command_loop;
  COMMANDS_SEAMS commands;
  MENUCMD_SEAMS menucmd;
  PANEL_SEAMS panels;
  MENU_SEAMS menus;
  MENUID_SEAMS menuid;
  VIEW_SEAMS views;
  SCENE_SEAMS scene;
  UNDO_SEAMS undo;
  DRAFTING_SEAMS drafting;
  SCENE_FILES_SEAMS scene_files;
  DIALOG_SEAMS dialogs;
  RESOURCE_SEAMS resources;
  WINDOW_KIT_SEAMS window_kit;
  REPORT_SEAMS reports;
  HELP_SEAMS help;
  MATLIB_SEAMS matlib;
  SETTINGS_FILE_SEAMS settings_file;
  RENDER_SEAMS rendering;
  ATTRIBUTE_SEAMS attributes;
  PARAMETRIC_SEAMS parametric;
};
extern FRAME_SEAMS frame_seams;

// The mode whose menu-command tables take menu ids now (a window kind's mask);
// the menu-command code sets it as windows activate, the interface's set-up
// starts it at 0.
extern std::uint32_t menucmd_current_mode;

// The state of subsystems that later work builds, in the start-up's order:
// each slot's init allocates and clears its state, its free releases it at
// shutdown (in the shutdown's order). Empty: the subsystem keeps no state yet.
struct SUBSYSTEM_CALLS {
  void (*init)();
  void (*free)();
};
enum SubsystemSlot : int {
  SUB_MACRO_RUNTIME,       // runtime lists and control buffers of the macro interpreter
  SUB_DRAFTING,            // the drafting data record
  SUB_CONSTRUCTION_TOOLS,
  SUB_DIALOGS,             // dialogs built from records
  SUB_WINDOW_KIT,
  SUB_GEOMETRY,
  SUB_CONSTRUCTION_LISTS,
  SUB_RENDERING,           // rendering settings
  SUB_SCENE_MODEL,         // drawing state, object lists, views, the scene information record
  SUB_SOLID_MODELLING,
  SUB_PROTOTYPES,
  SUB_OBJECT_TYPES,
  SUB_WINDOW_CONFIG,
  SUB_TOBJ_ENGINE,         // the parametric-object engine's state block
  SUB_INTERACTIVE_INPUT,   // released after the subsystems
  SUB_REPORT_RUNNER,       // the module's list of report parameter sets
  SUB_COUNT,
};
extern SUBSYSTEM_CALLS subsystems[SUB_COUNT];
