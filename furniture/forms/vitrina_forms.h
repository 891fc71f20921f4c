// Replacement through the catalogue forms: the command "change" lets the user
// choose what to replace and a catalogue item in the forms library, then
// replaces each chosen object by the counterpart the library finds for its
// parts. The library (libVitrina.so) is bound from the program folder for
// each operation and freed on every way out.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/mat4.h"
#include "platform/libraries/dynlib.h"
#include "vitrina/vitrina.h"

struct ENT_HEADER;
struct OMOD_WALK;

// Form kinds of "change".
enum : int {
  VITRINA_FURNITURE = 0,
  VITRINA_MATERIAL = 1,
  VITRINA_ZAM = 2,  // replacement; its finds are those of facades
  VITRINA_BOX = 3,
  VITRINA_PAR_NULL = 4,
  VITRINA_ST_SOS = 5,
};

// The form kind of the running "change" (the walk callbacks read it).
extern int vitrina_form_kind;
// The catalogue folder without its trailing separator, for the find exports.
extern char vitrina_catalogue_folder[VITRINA_TEXT];
// The box search's answer.
extern VITRINA_BOX_RESULT vitrina_box_result;

// The library bound for one operation; freed when the holder goes.
class VitrinaLibrary {
 public:
  // From the program folder only, by its base name; !loaded() otherwise.
  VitrinaLibrary();
  ~VitrinaLibrary();
  VitrinaLibrary(const VitrinaLibrary&) = delete;
  VitrinaLibrary& operator=(const VitrinaLibrary&) = delete;
  bool loaded() const { return lib_.loaded(); }
  void* symbol(const char* name) const { return lib_.own_symbol(name); }

 private:
  plat::DynLib lib_;
};

// An object the walk collected, with the transform it was met under.
struct VITRINA_COLLECTED {
  ENT_HEADER* object;
  MAT4 transform;
  int has_transform;
};

// What a replacement walk works with; the walk record's user[0] points at it.
struct VITRINA_REPLACEMENT {
  ENT_HEADER* old_object = nullptr;
  ENT_HEADER* found = nullptr;
  int kind = 0;
  const VitrinaLibrary* library = nullptr;
  void* find = nullptr;    // the kind's find export
  void* second = nullptr;  // materials: FindMaterialFull_64
  int switch_a = 0, switch_b = 0;
  int unit71 = 0;  // furniture: an object of the second list has a UnitCode of 71
  std::vector<VITRINA_COLLECTED> collected;
};

// What the replacement needs of the catalogue's part and unit code; each
// entry empty means: nothing there.
struct VITRINA_SEAMS {
  // The walk callbacks: per object (the find per part, collecting what was
  // found or kept; boxes through VitrinaReplaceBox) and after a group's
  // members (the replacing group built). Empty: no replacement is built.
  int (*walk_enter)(ENT_HEADER* object, OMOD_WALK* walk) = nullptr;
  int (*walk_leave)(ENT_HEADER* object, OMOD_WALK* walk) = nullptr;
  // The entries the walk callbacks collected applied to the new object.
  void (*apply_entries)(ENT_HEADER* object) = nullptr;
  // The units of an object numbered.
  void (*number_units)(ENT_HEADER* object) = nullptr;
  // The objects written as a table of units (the standards form's file); 1 written.
  int (*write_unit_table)(const std::vector<ENT_HEADER*>& objects, const char* path) = nullptr;
  // The object's catalogue parts into `out` (when given); with `move_in` the
  // collected parts are destroyed and those objects moved into the object.
  void (*collect_box_parts)(std::vector<ENT_HEADER*>* out, ENT_HEADER* object,
                            std::vector<ENT_HEADER*>* move_in) = nullptr;
  // Whether the object's UnitCode marks a catalogue part of a box.
  int (*is_box_part)(const ENT_HEADER* object) = nullptr;
  // The new object fitted into the place of the old one; 1 done.
  int (*fit_object)(ENT_HEADER* old_object, ENT_HEADER** made, const VITRINA_BOX_RESULT* record, double value,
                    const char* file) = nullptr;
  // The material find applied to the parts of the object; the resulting object.
  ENT_HEADER* (*apply_material_find)(VITRINA_REPLACEMENT* item, ENT_HEADER* object, VitrinaFindFn find) = nullptr;
};
extern VITRINA_SEAMS vitrina_seams;

// The handler of "change": 3 done, 0 not.
int furn_cmd_change();

// The counterpart of one object by walking it: 1 or 3 when one was built
// (*made set), else 0.
int VitrinaReplaceObject(ENT_HEADER* object, ENT_HEADER** made, const std::vector<ENT_HEADER*>* selection, int kind,
                         const VitrinaLibrary& library, int switch_a, int switch_b);
// The box case of the walk: the new box, or null.
ENT_HEADER* VitrinaReplaceBox(VITRINA_REPLACEMENT* item);
// Every object of the list replaced in the scene (inside the caller's undo
// step); replaced objects leave the list. The count replaced.
int VitrinaReplaceSelection(std::vector<ENT_HEADER*>* chosen, const std::vector<ENT_HEADER*>* second, int kind,
                            const VitrinaLibrary& library, int material_switch);
// The parts of one object replaced for the kinds whose switch is set: the
// object (new or old), or null without the library.
ENT_HEADER* VitrinaReplaceParts(ENT_HEADER* object, int box, int furniture, int facade, int material);

// 1 when the first two characters of the object's UnitCode read as the number.
int vitrina_unit_code_is(const ENT_HEADER* object, int number);
