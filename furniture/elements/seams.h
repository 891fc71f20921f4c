// What the element and panel builders ask of furniture services that come
// later: one struct per neighbour, each slot filled by its owner at the
// module's start-up (`furn_elem_seams.<neighbour>.<slot> = function;`).
// While a slot is empty the builders go on as each line says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/guid.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;
namespace plat {
class Surface2D;
struct UiRect;
}  // namespace plat

// The colour holder: a catalogue colour record turned into a body's colour
// and texture. Filled by the colour holder (ParamHolder). Empty: no colour is
// applied and the body keeps its own.
struct FURN_ELEM_COLOUR_SEAMS {
  // The colour of the catalogue id (painter code 1004, 1005 or 1006) applied
  // to the body, texture entries turned by the angle in degrees (added to
  // theirs); 1 applied, 0 not.
  int (*apply_colour)(ENT_HEADER* body, const OID* colour, int code, double texture_angle);
  // 1 when the colour of the id is textured (its record of type 1005).
  int (*colour_textured)(const OID* colour, int code);
};

// The face looks: a look number set on one face of a sheet body. Filled by
// the face-look service. Empty: no look is set.
struct FURN_ELEM_LOOK_SEAMS {
  // Face number 1..12 of the body gets the look (a number the material
  // library resolves through MODEL_SEAMS.matlib_resolve_look_id); 1 set.
  int (*set_face_look)(ENT_HEADER* body, int face, std::int32_t look);
  // The numeric parameter "N2" of the object with that reference, 0 without.
  std::int32_t (*look_of_reference)(std::int32_t reference);
};

// The material records of the scene's material table: the section file a
// material names (its text "S3"). Filled by the material records; until they
// do, the module's start-up gives the catalogue item's text "S3"
// (module_folders.h). Empty: no material has a section file, so bands are
// plain rectangles.
struct FURN_ELEM_MATERIAL_SEAMS {
  // 1 with the file's name as the catalogue stores it (at most 255 bytes).
  int (*section_file)(std::int32_t material, char name[256]);
};

// The module frame's data folders. Filled by the module's start-up with its
// configured folders (module_folders.h). Drawn sections are looked for beside
// the current scene first, then in the profile folder; empty: beside the
// scene only.
struct FURN_ELEM_FOLDER_SEAMS {
  // The folder of profile section files, with its trailing separator.
  std::string (*profile_folder)();
  // The module's data folder (baluster and end models), with its trailing
  // separator. Empty: the program folder.
  std::string (*data_folder)();
};

// The catalogue items' parameter files, read and cached by the module.
// Filled by the module's parameter cache. Empty: no item has parameters.
struct FURN_ELEM_ITEM_SEAMS {
  // The typed value of the item's named parameter: kind 5 a number (into
  // number), 8 a text (into text); 1 when the item has the parameter.
  int (*item_param)(std::int32_t item, const char* name, int* kind, double* number, std::string* text);
};

// Files of the module's data folder and the room's placement context.
// Filled by the module frame and the room. Empty: no file is loaded, and an
// end model is destroyed rather than attached.
struct CONTOUR;
struct FURN_ELEM_FILE_SEAMS {
  // The contour of a contour file (a new allocation into out); 1 or 0.
  int (*load_contour)(const char* name, CONTOUR* out);
  // The objects of a model file as one object, or null.
  ENT_HEADER* (*load_model)(const char* name);
  // The model becomes a part of the element in the room; 1, or 0 when the
  // caller keeps (and destroys) it.
  int (*attach_model)(ENT_HEADER* element, ENT_HEADER* model);
  // Every face of the object gets the look the library resolved; 1 or 0.
  int (*apply_look)(ENT_HEADER* object, std::int32_t look);
};

// The element dialogs' services that come later. Filled by the dialog kit and
// the collections. Empty: a tip's text goes to the journal and the focus to
// its edit; the cut chooser says 5367 and takes nothing; a picture frame
// stays as its background.
namespace plat {
class TmplDialog;
class Surface2D;
struct UiRect;
}  // namespace plat
struct ElemDesc;
struct FURN_ELEM_DIALOG_SEAMS {
  // The text shown as a tip at the dialog's edit, which gets the focus.
  void (*edit_tip)(plat::TmplDialog* dialog, int id, const char* text);
  // The cutting collection's chooser for the sub-kind: 1 with the chosen
  // item's code, four values and the collection's name; 0 chose nothing.
  int (*choose_cut)(int sub_kind, std::int32_t* code, double values[4], std::string* name);
  // The item of the module's picture library drawn into the rectangle; 1 drawn.
  int (*draw_picture)(const char* item, plat::Surface2D* surface, const plat::UiRect& rect);
  // The sub-kind's element dialog on the description with the caller's
  // argument; 1 OK (the description edited). Empty: 5367 and 0.
  int (*params_dialog_run)(ElemDesc* d, int argument);
  // The long element tuning dialog on the description; 1 OK. Empty: 5367 and 0.
  int (*tune_dialog_run)(ElemDesc* d);
};

// The dialogs the annotation commands open. Filled by their owners. Empty:
// the command or option that would open one says 5367.
struct ENT_LIST;
struct FURN_ELEM_NOTE_SEAMS {
  // The note editor on the note's lines (the stored form: byte 1, lines
  // ended by NUL, byte 1; null: no note). 3 with the new note in that form
  // (std::malloc'd, its stored length), 2 to delete the note, others as the
  // editor ends.
  int (*edit_note)(const char* given, char** value, std::int32_t* length);
  // The objects tree dialog over one object (null: the whole scene), its
  // items marked by `marker` and edited by `edit` (which gives the item's
  // new state); the dialog's result.
  int (*objects_tree)(ENT_HEADER* object, int (*marker)(ENT_HEADER* object),
                      int (*edit)(int* state, ENT_HEADER* object));
  // The panel information dialog over the selected panels; its result.
  int (*panel_info)(ENT_LIST* selection);
};

// The project's views: a view's set-up from its direction, its rules that
// show or hide objects and its display, and the metafile export of the
// current view. Filled by the view list's owner and the drawing exporter.
// Empty: each view is taken as the current view shows it, and no metafile is
// written (message 5367).
struct VIEW_REC;
struct FURN_ELEM_VIEW_SEAMS {
  // A view looking along the direction (projection 0 plain): 1 with its
  // 81-byte description, 0 when it cannot be set up.
  int (*set_up)(const D_POINT* direction, int projection, std::uint8_t description[81]);
  // The description applied to the view record.
  void (*apply)(const std::uint8_t description[81], VIEW_REC* view);
  // The entry's rules on one object, and their end.
  void (*rule_apply)(ENT_HEADER* object, int entry);
  void (*rule_finish)(ENT_HEADER* object);
  // The view shown through its own display (history: a view state is
  // current; labels: remove them afterwards; name: the single view shown).
  int (*show)(int history, const D_POINT* direction, int projection, int labels, const char* name);
  // The current view drawn into a metafile of that path: the window (four
  // values), the picture size (two), the render option; not 0 when written.
  int (*export_metafile)(const char* path, const VIEW_REC* view, const double window[4], const double size[2],
                         int render_option);
};

// The prototype libraries' history dialog. Filled at the libraries' start-up
// with the dialog of the user interface. Empty: the file dialog is shown at once.
struct FURN_ELEM_PROTO_SEAMS {
  // The history's paths shown as "title -- path": 1 with the chosen path, 2
  // when the user asks for the file dialog, 0 cancelled.
  int (*history_dialog)(const std::vector<std::string>& paths, std::string* chosen);
  // The core's update of an object just placed or replaced by a prototype
  // command, run when the options ask for it after insertion. Empty: the
  // object stays as placed.
  void (*post_place_update)(ENT_HEADER* object);
};

// Picture files drawn into a rectangle through the file kinds' drawing.
// Filled at the libraries' start-up with the file kinds' registry. Empty: no
// picture is drawn.
struct FURN_ELEM_PICTURE_SEAMS {
  // 1 when the file's kind was drawn.
  int (*draw_file)(const char* path, plat::Surface2D* surface, const plat::UiRect* rect);
};

// The material library manager. Filled by the manager when it is built.
// Empty: there is none to release.
struct FURN_ELEM_MATLIB_SEAMS {
  // Clears its library list and deletes it (the module's end of work).
  void (*release)();
};

// The core's flip of orientation marks after a mirroring transform. Filled
// by the core when it has the flip. Empty: the marks stay as they are.
struct FURN_ELEM_ORIENTATION_SEAMS {
  // Toggles the mirrored-orientation marks of the object and its members; 1 or 0.
  int (*flip)(ENT_HEADER* object);
};

// The steps that place and replace long elements, each filled by its owner.
// Empty: the user is told the feature is not there (message 5367) and the
// answer is 0.
struct FURN_ELEM_PLACING_SEAMS {
  // The placing steps of panel-type long elements, each on the current
  // description: between cabinets (of the sub-kind), the automatic menu, by
  // two points, along picked cabinets. The step's result (6: another
  // option chosen, its id in the input answer).
  int (*between_cabinets)(int sub_kind);
  int (*auto_menu)();
  int (*by_points)();
  int (*pick_cabinets)();
  // The general profile run: mode 0 by points, 1 along objects; the
  // sub-kind drawn; flag set: a bent piece.
  int (*profile_run)(int mode, int sub_kind, int flag);
  // The picked element replaced by one built from the current description;
  // 3 when replaced.
  int (*replace_object)(ENT_HEADER* picked);
};

// What the fixing command asks of its neighbours: the hinge placement run
// on each reworked object, and the selection prompt's hover information and
// pick check. Filled by their owners. Empty: no hinges are placed, no hint is
// shown and a pick takes the picked object itself.
struct FURN_ELEM_FIXING_SEAMS {
  // Places the hinges on the object (a working copy); 3 with *changed set
  // when it changed the object.
  int (*place_hinges)(ENT_HEADER* object, int* changed);
  // Draws the hover information of the picked candidates beside the cursor.
  int (*hover_info)(int x, int y, void* candidates, int flag);
  // The furniture object that owns a picked item; null refuses the pick.
  ENT_HEADER* (*pick_owner)(ENT_HEADER* picked);
};

// The section drawing's neighbours, each filled by its owner; while a slot is
// empty the drawing goes on as its line says.
struct SectionDimRecord;
struct SectionDrawContext;
struct SectionDrawSettings;
struct FURN_ELEM_SECTION_SEAMS {
  // The tag that marks drafting blobs of the current print scale (the
  // integer at byte 2 of a blob). Filled by the drawing exchange. Empty: no
  // blob is of the current scale, so hatch records are neither carried nor
  // exported.
  std::uint32_t (*print_scale)();
  // The dimension records of the drawing (appended to *records, each owning
  // its dimension object); nonzero when some were made. Empty: no dimensions.
  int (*dimensions_generate)(SectionDrawContext* context, const SectionDrawSettings* settings,
                             std::vector<SectionDimRecord>* records);
  // The temporary object list window showing the drawing's objects with a
  // caption. Empty: the drawing is only saved.
  void (*list_window)(ENT_LIST* objects, const char* caption);
  // The outside drawing program's export dialog with its caption and the
  // export walk as callback (given the document); 1 when the export ran.
  // Empty: the drawing is only saved.
  int (*export_dialog)(const char* caption, int (*walk)(void* document));
};

// The objects tree window's items, which the furniture structure tree fills.
// Filled by the module's start-up with the window's insertion. Empty: no
// item is made, so the tree stays empty.
struct FURN_ELEM_STRUCTURE_TREE_SEAMS {
  // With an object: the object and its parts as an item under the parent;
  // without one: a folder item of the text. parent -1 is the top level. The
  // new folder's item (an object's: not 0), 0 on failure.
  int (*insert_item)(void* tree, ENT_HEADER* object, const char* text, int parent);
};

// The distance dialog of the opening placement. Filled by the dialog's owner.
// Empty: the option that would open it says 5367 and the placement goes on.
struct FURN_ELEM_OPENING_PLACE_SEAMS {
  // The four distances (left, below, right, above; a negative one unknown)
  // shown in the order right, left, above, below and edited, preview called
  // with the values being typed: 1 on OK with the typed values in distances
  // (below -0.1: not typed), else 0.
  int (*distance_dialog)(double distances[4], void (*preview)(const double typed[4]));
};

// The parameter-set built-ins' and the database menu's neighbours. Filled by
// their owners. Empty: BanJ7Grp answers 0; the menu's mapping option says
// 5367.
struct FURN_ELEM_PARAM_SET_SEAMS {
  // The room module's group check of a name; its number.
  int (*group_check)(const char* name);
  // The material mapping organiser over the module's mapping settings
  // (title text, mode); nonzero when they changed.
  int (*material_mappers)(int title, int mode);
};

// The panel command's property sheet. Filled by the dialog kit. Empty: the
// sheet says 5367 and answers 0.
struct PanelDesc;
struct FURN_ELEM_PANEL_COMMAND_SEAMS {
  // The sheet on the description with the preview panel (which it may build
  // again into the slot) from the start page (-1 its own first): 0
  // cancelled, 1 accepted, 2 with the shape item to edit in *item, 3 to be
  // opened again.
  int (*sheet_run)(PanelDesc* d, ENT_HEADER** preview, int start_page, std::int32_t* item);
  // The room's links of a rebuilt panel brought up to date. Filled by the
  // room. Empty: the links stay as they were.
  void (*room_links_update)(ENT_HEADER* panel);
};

// The incut dialogs of the cut places. Filled by the dialogs' owner. Empty:
// the options that would open one say 5367; an add without the dialog uses
// the remembered record as it stands.
struct INCUT_PARAMS;
struct FURN_ELEM_CUT_PLACES_SEAMS {
  // The parameter dialog on the record: 1 on OK (the record changed), else 0.
  int (*incut_dialog)(INCUT_PARAMS* params);
  // The panel command's item editor (the figure editor in restricted mode)
  // on item `item` of the panel part; its preview object handed back. Empty:
  // the panel menu's edit says 5367.
  int (*edit_shape_item)(PanelDesc* part, ENT_HEADER** preview, std::int32_t item);
};

// The reference points of the move in a group's frame, which the room
// services supply. Empty: the move says 5367 and runs from the centre of the
// selection's box.
struct FURN_ELEM_LCMOVE_SEAMS {
  // The base point of the move (user coordinates of the group's frame) for
  // the selection in the group; 1 when given, 0 cancels the move.
  int (*LcMoveReferencePoints)(ENT_HEADER* group, D_POINT* base);
};

// The edging dialog of a cut place. Filled by the dialogs' owner. Empty:
// the option that opens it says 5367 and the edging is asked on the line.
struct FURN_ELEM_CUT_PLACE_EDGING_SEAMS {
  // The dialog on the element and the record's section_id and section_par:
  // 1 on OK, else 0.
  int (*CEdgingIncutDlg)(ElemDesc* desc, INCUT_PARAMS* params);
};

struct FURN_ELEM_SEAMS {
  FURN_ELEM_COLOUR_SEAMS colour;
  FURN_ELEM_LOOK_SEAMS looks;
  FURN_ELEM_MATERIAL_SEAMS materials;
  FURN_ELEM_FOLDER_SEAMS folders;
  FURN_ELEM_ITEM_SEAMS items;
  FURN_ELEM_FILE_SEAMS files;
  FURN_ELEM_DIALOG_SEAMS dialogs;
  FURN_ELEM_NOTE_SEAMS notes;
  FURN_ELEM_VIEW_SEAMS views;
  FURN_ELEM_PROTO_SEAMS protos;
  FURN_ELEM_PICTURE_SEAMS pictures;
  FURN_ELEM_MATLIB_SEAMS matlib;
  FURN_ELEM_ORIENTATION_SEAMS orientation;
  FURN_ELEM_PLACING_SEAMS placing;
  FURN_ELEM_FIXING_SEAMS fixing;
  FURN_ELEM_SECTION_SEAMS section;
  FURN_ELEM_STRUCTURE_TREE_SEAMS structure_tree;
  FURN_ELEM_OPENING_PLACE_SEAMS opening_place;
  FURN_ELEM_PARAM_SET_SEAMS param_sets;
  FURN_ELEM_PANEL_COMMAND_SEAMS panel_command;
  FURN_ELEM_CUT_PLACES_SEAMS cut_places;
  FURN_ELEM_LCMOVE_SEAMS lcmove;
  FURN_ELEM_CUT_PLACE_EDGING_SEAMS cut_place_edging;
};
extern FURN_ELEM_SEAMS furn_elem_seams;
