// What the element and panel builders ask of furniture services that come
// later: one struct per neighbour, each slot filled by its owner at the
// module's start-up (`furn_elem_seams.<neighbour>.<slot> = function;`).
// While a slot is empty the builders go on as each line says.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/guid.h"

struct ENT_HEADER;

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
// material names (its text "S3"). Filled by the material records. Empty: no
// material has a section file, so bands are plain rectangles.
struct FURN_ELEM_MATERIAL_SEAMS {
  // 1 with the file's name as the catalogue stores it (at most 255 bytes).
  int (*section_file)(std::int32_t material, char name[256]);
};

// The module frame's data folders. Filled by the module's start-up with its
// configured folders. Empty: drawn profile sections are looked for beside
// the current scene.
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

// The element dialogs of the long elements and the steps that place and
// replace them, each filled by its owner (the dialogs by the templates'
// start-up with the element dialog classes). Empty: the user is told the
// feature is not there (message 5367) and the answer is 0.
struct ElemDesc;
struct FURN_ELEM_DIALOG_SEAMS {
  // The sub-kind's element dialog on the description with the caller's
  // argument; 1 OK (the description edited).
  int (*params_dialog_run)(ElemDesc* d, int argument);
  // The long element tuning dialog on the description; 1 OK.
  int (*tune_dialog_run)(ElemDesc* d);
};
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

struct FURN_ELEM_SEAMS {
  FURN_ELEM_COLOUR_SEAMS colour;
  FURN_ELEM_LOOK_SEAMS looks;
  FURN_ELEM_MATERIAL_SEAMS materials;
  FURN_ELEM_FOLDER_SEAMS folders;
  FURN_ELEM_ITEM_SEAMS items;
  FURN_ELEM_FILE_SEAMS files;
  FURN_ELEM_DIALOG_SEAMS dialogs;
  FURN_ELEM_PLACING_SEAMS placing;
};
extern FURN_ELEM_SEAMS furn_elem_seams;
