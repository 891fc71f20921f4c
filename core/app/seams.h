// Services of later subsystems that the core already calls. Each stays empty (or
// at its neutral value) until its subsystem fills it at start-up.
#pragma once

#include <cstdint>

#include "core/app/app_state.h"
#include "core/app/mac_errors.h"

// The scene-file writer: slot 1 of the object model's writer slots, installed
// once at start-up and called by the save slot and by the fatal path. It
// takes the file name, the save mode, an optional out count, an optional
// scene information record (null: the writer makes its own) and two further
// pointers of its own; nonzero on success.
using SceneWriterFn = int (*)(const char* path, int mode, std::int32_t* count, void* info, void* a, void* b);

// The furniture module's main routine, named by the program before its entry
// runs: it fills the hook table, starts the core, runs the program and shuts
// it down; the process's exit code.
using ModuleMainFn = int (*)(void* instance, void* previous_instance, const char* command_line, int show_mode);

// What the custom settings blocks touch in other subsystems. Each may stay
// empty; the block then keeps its own default behaviour.
struct SETTINGS_NEIGHBOURS {
  int (*layout_view_count)(std::int32_t layout);  // views of a layout (1..4)
  void (*view_states_make)();                     // saved view states for a write
  void (*view_states_release)();
  int (*snap_mode_index)(std::int32_t mode_id);   // the list index of a snap mode id
  std::int32_t (*snap_mode_id)(int index);
  int (*display_first_count)();                   // entries of the display record's first field's list
  // Drawing templates: the current one, an entry's default data block, a block's
  // bytes and its file name (null when it has none), a new block, a template loaded by name.
  std::int32_t (*template_current)();
  std::int32_t (*template_entry_default)(int entry);
  const void* (*drawing_block_data)(std::int32_t block, std::int32_t* length);
  const char* (*drawing_block_name)(std::int32_t block);
  std::int32_t (*drawing_block_add)(const void* data, std::int32_t length);
  std::int32_t (*template_load)(const char* name);
  void (*drawing_settings_apply)();  // copies the loaded values into the working ones
  int (*layer_table_write)(struct BFS* stream);
  int (*layer_table_read)(struct BFS* stream);
  void (*layer_table_free_buffer)();
  int (*view_in_layout)(int view);  // the view slot belongs to the current layout
  int (*matrix_inverse)(const double* m, double* inverse);
};
extern SETTINGS_NEIGHBOURS settings_neighbours;

// The input request of the command loop: asks with a prompt and keyword ids
// (ending 0x7FFF) or for a number; the answer code (3 accepted, 6 keyword,
// 7 number, 8 integer, 11 Enter, 0 break) with the keyword or the number.
struct REQ_ANSWER {
  int keyword;
  double number;
};

// The macro language's named definitions (attribute definitions), 1-based.
// A named definition as report files and scene files store it: name, title,
// the type, two option bytes and a 16-bit word, in the field order of the
// definition record.
struct REP_ATTR_DEF {
  char name[256];
  char text[256];
  std::uint8_t value_type;  // 0 text, 1 number, 2 logical, 3 lines
  std::uint8_t options[2];  // the definition's flags, then its display width
  std::uint16_t word;       // decimals (for texts: the length of the longest text)
};
struct NAMED_DEFINITIONS {
  int (*find_by_name)(const char* name);          // 0 when none
  int (*define)(const REP_ATTR_DEF* definition);  // its number; negative: the name has another kind
  const REP_ATTR_DEF* (*at)(int number);
  int (*count)();
  int (*value_count)(int number);
  const void* (*value)(int number, int index, std::int32_t* length);
  int (*default_index)(int number);  // -1 when none
  int (*add_value)(int number, const void* data, std::int32_t length, int is_default);
};
extern NAMED_DEFINITIONS named_definitions;

// --- Typed values, mappers, mapping sets, parameter tables, object builders ---

// What the mapper registry, the mapping sets and the two object builders use of
// the object kernel and the geometry subsystems. Points are three doubles.
struct MAPSET_WORK;
struct OBJECT_SERVICES {
  // The code of the object's texture-mapper record: 1 with *code, 0 when it has none.
  int (*mapper_code)(void* object, std::uint16_t* code);
  // The object's texture record (a level byte, then seven bytes of mapping data); null when none.
  const std::uint8_t* (*texture_record)(void* object);
  // Polygon work records from the kernel's pool (null when all are in use), the
  // mapping part of one, and an object's attributes read into one or written back.
  void* (*work_alloc)();
  void (*work_release)(void* work);
  MAPSET_WORK* (*work_mapping)(void* work);
  int (*attr_read_work)(void* object, void* work);
  int (*attr_write_work)(void* object, void* work);
  // The kernel's current length tolerance, and the bounding box of points.
  double (*length_tolerance)();
  void (*bbox)(const double* points, int count, double min[3], double max[3]);
  // A new object of a kind (5 polyline, 2 line), owned by owner (or a scene
  // object for null), with an identity transform and no parts; null when it
  // cannot be made. A line's two points; a part appended to an object; the
  // stored box; flags or'ed in; destroying an object with its parts.
  void* (*create)(int kind, void* owner);
  int (*set_line)(void* line, const double start[3], const double end[3]);
  int (*append_part)(void* object, void* part);
  void (*set_box)(void* object, const double min[3], const double max[3]);
  void (*add_flags)(void* object, std::uint32_t flags);
  void (*destroy)(void* object);
  // The parts collected into a contour, the curves' end frames, and the
  // contour built: 0 failed, 1 built whole, other values built.
  int (*contour_collect)(void* object);
  int (*curve_tangent_frame)(void* object, void* unused_a, void* unused_b);
  int (*contour_build)(void* object);
  // The arc through three points into an arc record (1, or 0 when they make
  // none), and its start angle recomputed from its start point.
  int (*arc_through_points)(const double* p1, const double* p2, const double* p3, void* arc);
  void (*arc_update_angle)(void* arc);
};
extern OBJECT_SERVICES object_services;

// The furniture module's defaults (its second defaults record and its
// mapping step) and the room's defaults record, all reached through the
// module's option record; and the material library's look-ups.
template <class T>
class OCArray;
struct _NumUniPar;
struct MODULE_DEFAULTS_SERVICES {
  void (*room_defaults_reset)(void* options);
  void (*room_defaults_set)(void* options, int code, double value);
  void (*module_defaults2_reset)(void* options);
  void (*module_defaults2_set)(void* options, int code, double value);
  void (*mapping_apply1)(void* options, const OCArray<_NumUniPar>* list);
  void (*mapping_apply2)(void* options, const OCArray<_NumUniPar>* list);
  // The index of the look (material) of that name, 0 when none; the name of
  // the library entry of an index, null when none.
  int (*material_find_by_name)(const char* name);
  const char* (*material_name_at)(int index);
};
extern MODULE_DEFAULTS_SERVICES module_defaults_services;

// The drawing state that macros push and pop (GetSnap, ReSnap) beyond the
// point prompts' switches, which the macros reach themselves. Each piece is
// read and written through its owner's pair; while an owner is not there its
// pair stays empty: the piece is saved as 0 and restored as nothing.
struct DRAWING_STATE_ACCESS {
  std::int32_t (*snap_mode_get)();  // the object-snap mode id
  void (*snap_mode_set)(std::int32_t mode);
  std::int32_t (*display_get)();  // one 32-bit display setting of the views
  void (*display_set)(std::int32_t value);
  std::int16_t (*style_get)();  // the current text and dimension style value
  void (*style_set)(std::int16_t value);
  // The selection's user type filter: its switch byte and 256-bit type set.
  void (*type_filter_get)(std::uint8_t* on, std::uint8_t types[32]);
  void (*type_filter_set)(std::uint8_t on, const std::uint8_t types[32]);
  // The current UCS as origin, origin + x and origin + y in world coordinates;
  // set rebuilds the frame from them, both UCS matrices and the last point's copy.
  void (*ucs_get)(double points[9]);
  void (*ucs_set)(const double points[9]);
};
extern DRAWING_STATE_ACCESS drawing_state_access;

// Object inquiry and system-variable built-ins: the neighbours they read that
// are not there yet. Each stays empty (absent) until its owner fills it; the
// built-in then answers as for a failing neighbour.
// Chaining: several owners share `number`. An owner installs its answer once,
// keeping the slot's previous value, answers its own variables and passes
// every other number on to that previous value (0 when there is none). There
// is no setter slot: `setsysvar` writes only the folder variables, so the
// owners' numbers (30 among them) are set by their owners' own code.
struct SYSVAR_NEIGHBOURS {
  // The measured curve: the point at the fraction t (0..1) of a Line's,
  // Circle's, Arc's or Path's length, and that length; 1 with them.
  int (*curve_point_at)(void* object, double t, double point[3], double* length);
  // A number system variable its owner keeps (30, 52, 62, 63, 71 to 73, 75, 77); 1 with it.
  int (*number)(int variable, double* value);
  // A system array its owner keeps (41; 43 from its element 9 on; 57): the
  // values written into out (at most capacity).
  int (*values)(int array, double* out, int capacity);
};
extern SYSVAR_NEIGHBOURS sysvar_neighbours;

// The macro array, text-data and plane-element built-ins: what they ask of
// later subsystems. Each answers the built-in's failure while empty.
struct ARRAY_BUILTIN_SEAMS {
  // The view-image exporter: builds the picture of the objects seen along the
  // direction (angle pi for a null direction, else 0) and writes it, as its own
  // file (kind -1) or as a picture of that export kind with the two flags.
  // 1 written. Empty: ExportVI gives 0.
  int (*view_image_export)(void* const* objects, int count, const double direction[3], double angle, int flag,
                           const char* path, int kind, int flag_x, int flag_y);
  // The number of picture export kinds and the extension of one (null: none). Empty: none.
  int (*picture_kind_count)();
  const char* (*picture_kind_extension)(int kind);
  // The folder of the prototype library of that name (quotes already
  // removed), written into out (260 bytes); 1 found. Empty: getprotomac "".
  int (*proto_library_folder)(const char* name, char* out);
  // The file name and the text the parametric-object engine recorded for the
  // object it is building; 1 when it records one. Empty: gettobjmac "".
  int (*param_engine_record)(const char** file_name, const char** text);
};
extern ARRAY_BUILTIN_SEAMS array_builtin_seams;

// The material library manager, as the macro built-in HTMatTable reaches it.
struct MATERIAL_LIBRARY_SEAMS {
  // Mode 1 opens the library file, 2 closes it, as the flags say (bit 0 no
  // messages, bit 1 open as its own kind, bit 2 reopen); 0 done, else the
  // built-in's negative result. Empty: HTMatTable answers -99 (no manager).
  int (*library_table)(int mode, const char* file, int flags);
};
extern MATERIAL_LIBRARY_SEAMS material_library_seams;

// The single services of later subsystems that the core calls, each filled by
// its owner at start-up (`app_seams.slot = function;`) and empty until then.
namespace plat {
class Surface2D;
struct UiRect;
}  // namespace plat
struct REP_VALUE;
struct APP_SEAMS {
  // The scene-file writer (see SceneWriterFn).
  SceneWriterFn scene_writer;
  // Releases the display streams of the four views (frees memory on the fatal path).
  void (*views_release_streams)();
  // Puts a path at the top of a recent-file list (0 scenes, 1 macros).
  void (*recent_files_push)(const char* path, int list);
  // Rebuilds a recent-file list's sub-menu of the main menu (0 scenes, 1 macros).
  void (*recent_menu_rebuild)(int list);
  // The palette: RGB (0x00BBGGRR) of a colour index; 0..15 are the 16 base colours.
  std::uint32_t (*pal_index_to_rgb)(int index);
  // The furniture module's main routine (see ModuleMainFn).
  ModuleMainFn module_main;
  // The program's system-error reporter: code 100 no memory, 101..111 own errors,
  // 200 + a Windows error number for file errors; the argument (a path) may be
  // null. Without it the core says the code and argument through the message service.
  void (*msg_compose_by_type)(int code, const char* arg);
  // The scene files' checks, for reading a scene header: the signature, the scene
  // information (null: not wanted) and the version byte, with the 34-byte block
  // (given back plain); and the access check of a scene's password on that
  // block, which a header read without an information record has too. Each 1/0;
  // a failure may leave a text id in scene_error_code.
  int (*scene_check_signature)(struct BFS* stream, void* info, std::uint8_t* version, std::uint8_t block[34]);
  int (*scene_check_access)(void* block, int ask);
  // Reads a text list from an open stream (file_read_table); the list's result.
  int (*text_list_read)(struct BFS* stream, void* list, int value_a, int value_b);
  // The material-information hook of the furniture module: replaces the key text
  // by the value (at least 256 bytes) and gives its kind (1..3 numbers); nonzero on success.
  int (*material_info_hook)(int material, char* key_value, int* kind);
  // Shortens a path for showing in at most `width` characters (into out, width + 1 bytes).
  void (*path_shorten)(const char* path, char* out, int width);
  // The picture kit's drawing of a picture file (by its kind) into a rectangle of a surface.
  void (*picture_file_draw)(plat::Surface2D* surface, const char* path, const plat::UiRect* rect);
  // The object type registry's type-data size of an object kind (bytes of an item
  // record's payload); none: 0.
  std::int32_t (*obj_type_data_size)(std::int32_t kind);
  // The macro interpreter (filled when it starts): releases its values (shutdown
  // and reset); the kind and position of a pending jump target; prepares its tables.
  void (*mac_values_release)();
  void (*mac_label_position)(std::int32_t target, int* kind, std::int32_t* position);
  void (*mac_tables_init)();
  // Tells an object of the kernel that its versions changed (after a replay).
  void (*kernel_object_changed)(std::int32_t object_handle);
  // The settings-block registry: registers one block (scope mask, id, variable,
  // size, writer or null, reader or null).
  void (*attr_def_add)(std::uint8_t mask, std::int16_t id, void* variable, std::int32_t size,
                       int (*writer)(std::int16_t id, struct BFS* stream),
                       int (*reader)(std::int16_t id, std::int16_t version, struct BFS* stream));
  // The input request of the command loop (see REQ_ANSWER).
  int (*req_prompt)(const int* keywords, const char* prompt, int flags, REQ_ANSWER* answer);
  // A colour question (text id and item of its list); the answer code and the colour index.
  int (*req_colour)(int text_id, int item, int* colour);
  // Opens the options dialog at a page.
  void (*options_dialog_open)(int page);
  // Runs the options dialog at a page; nonzero when the user confirmed it.
  int (*options_dialog_run)(int page);
  // The macro interpreter's evaluation, for conditions on records and report
  // columns: assigns a value to a variable (type 5 number: a double; 6 text;
  // 0 no value, value unused), 1/0; evaluates an expression text into a new VMalloc block (type and size
  // out; more: the text was more than a plain expression), or null with the
  // interpreter's error code (MAC_ERR_NO_VALUE: no result) in mac_error_code.
  int (*mac_assign_var)(const char* name, int type, const void* value);
  // Defines a variable without giving it a value (an existing one is kept); 1/0.
  int (*mac_define_var)(const char* name);
  void* (*mac_eval_any_arg)(const char* text, int* type, int* size, int* more);
  // The macro interpreter's typed evaluation: the expression at text + *position
  // as a number (tag 5, in *number) or a text (tag 6, copied into text_out, at
  // most text_size - 1 characters); nonzero with *position past it, or 0 with the
  // error code set (MAC_ERR_NO_VALUE, MAC_ERR_VOID or MAC_ERR_ARRAY_ARG for a
  // value of the wrong kind). And one number expression over a whole text
  // (MAC_ERR_SYNTAX when text follows it), reported through the interpreter
  // unless quiet; 1 with the value, or 0.
  int (*mac_eval_typed_arg)(const char* text, int* position, int* tag, double* number, char* text_out,
                            int text_size);
  int (*mac_eval_number_arg)(const char* text, double* value, int quiet);
  // Raises an interpreter error with an argument (a bad report file: 2 with its path).
  void (*mac_raise_error)(int code, const char* argument);
  // The scene's objects for a walk: calls visit for every visible object (data:
  // the walker's own) and answers how the walk ended (1 to 3 finished); and an
  // object's value of a named definition (1 when it carries it).
  int (*scene_walk_objects)(int (*visit)(void* object, void* data), void* data);
  int (*scene_object_value)(void* object, int definition, REP_VALUE* out);
  // Writes a text and CR LF to a stream; 0 on a write error.
  int (*WriteLineCRLF)(struct BFS* stream, const char* text);
  // The frame's document area, which owns some boxes; null while there is none.
  void* (*frame_document_area)();
  // The furniture module's open database connections for macros: 0 its main
  // database, 1 the custom-units connection; null when it has none.
  void* (*module_db_connection)(int which);
  // The pair test of two objects' bodies: the strongest relation (0..3), or -1
  // when it could not run. Empty until the object record writer fills it.
  int (*body_pair_relation)(std::int32_t first, std::int32_t second);
  // The object of a macro object reference; null for none. Filled by the
  // macro layer at its set-up.
  void* (*mac_ref_object)(std::int32_t reference);
  // The room services' update of an object's prototype parameter (the object
  // value's bytes, the parameter's name, the new value): nonzero on success.
  // Empty until the furniture module fills it; ChangePInfo then says the
  // feature is unavailable.
  int (*room_info_change)(const void* object, const char* name, double value);
  // The folder chooser (a browse for a folder): caption or null, the title
  // above the tree, the path in (the folder offered, may be empty) and out
  // (260 bytes, Windows-1251); 1 when a folder was accepted (created after
  // asking when it was missing), -1 otherwise. Empty: -1.
  int (*folder_dialog_run)(const char* caption, const char* title, char* path);
  // The material library manager: a material's index by its name or path, 0
  // when none has it. Empty: 0.
  int (*mat_lib_find_look_by_name)(const char* name);

  // Geometry built-ins of the macro language: each stays empty until its
  // subsystem fills it; the built-ins then answer as for that neighbour
  // failing. Objects are scene objects (ENT_HEADER), points three doubles.
  // The point-in-body test of a BRep: 1 with the state (0 inside, 1 outside,
  // 2 on the surface), 0 when it could not decide.
  int (*body_point_classify)(const double point[3], void* brep, int* state);
  // The arc approximation of a closed path: 1 with a new object outside the
  // scene and its element count, 0 when it failed.
  int (*path_arc_approximate)(void* path, void** made, std::int32_t* count, double length_tolerance,
                              double angle_tolerance);
  // A rectangle's share of each cell of an nx x ny grid (matrix row-major by
  // i, nx rows): the total, -1 when a rectangle corner lies outside the grid.
  double (*rect_grid_coverage)(const double grid_a[2], const double grid_b[2], const double rect_a[2],
                               const double rect_b[2], double* matrix, int nx, int ny);
  // Distances: of two objects with the two nearest points, of a point to an
  // object with the nearest point; 1 with the distance, 0 when it failed.
  int (*obj_distance)(void* first, void* second, double at_first[3], double at_second[3], double* distance);
  int (*point_obj_distance)(const double point[3], void* object, double nearest[3], double* distance);
  // The relation code of segment p1-p2 against segment p3-p4; 1 with it, 0 when it failed.
  int (*segment_pair_test)(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                           std::int16_t* code);
  // Offered by the macro layer: places the last count objects of the scene by
  // a position, a direction for their y axis and a turn about y in degrees
  // (the parametric engine calls it after building); 1 when something was done.
  int (*place_recent_objects)(std::int32_t count, const double position[3], const double direction[3],
                              double angle);
  // On a toolkit the break check first lets the toolkit deliver the key presses
  // that wait (its filter feeds user_break_key). Empty headless.
  void (*user_break_pump)();
  // The group-building operation's call after it re-linked a group's members.
  void (*group_members_hook)(struct ENT_HEADER* group, struct ENT_HEADER* first);
  // The objects tree dialog over an object (null: the whole scene) with its
  // title: 1 when confirmed, 0 otherwise. Empty until the parametric
  // objects' dialogs fill it; the commands then say it is not available.
  int (*objects_tree_run)(void* object, const char* title);
  // The application's language table by name (the command line's "l:"); -1
  // when it has no such language. Without it no language is known.
  int (*cmdline_language_lookup)(const char* name);
};
extern APP_SEAMS app_seams;
inline int scene_writer_registered() { return app_seams.scene_writer != nullptr; }
