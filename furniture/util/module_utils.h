// Small routines of the furniture module that other subsystems call: the
// numbering of furniture objects, the colour record, the pick filter of
// furniture objects, the name check of library entries and attribute copying.
#pragma once

#include <string>

#include "core/filelib/libvrt.h"
#include "core/params/mapset.h"
#include "furniture/catalogue/db_records.h"

struct ENT_HEADER;

// Does nothing (1) while numbering is off. Otherwise clears the position
// numbers of the scene's furniture objects and the counter (0 when that walk
// fails); with clear_only that is all (1); else numbers every top-level object
// from the counter + 1 on: 0 at the first failed walk, else 1.
int NumberFurnitureObjects(int with_parents, int clear_only);
// Numbers the scene's objects from the counter on without clearing: objects
// that have a UnitPos keep it. 0 at the first failed walk, else 1.
int furn_number_scene(int with_parents);

// The module's colour record: the catalogue's colour fields and its mapping set.
struct ParamHolder {
  ParamHolder();
  ~ParamHolder();
  ParamHolder(const ParamHolder&) = delete;
  ParamHolder& operator=(const ParamHolder&) = delete;
  DB_COLOR_INFO info{};
  MAPSET params{};
};

// The object's top-level object when that is a furniture object, else null.
ENT_HEADER* FurniturePickFilter(ENT_HEADER* object);

// Checks the name of a new entry of the library (siblings of the caret item,
// or its children with children_scope) and corrects what it can: 0 good, 1
// corrected, 2 unusable. Each finding is a numbered line of text 13936; with
// report the lines are shown in a warning box.
int CheckLibraryEntryName(CFileLibVRT* library, VRT_NODE* caret, std::string* name, int children_scope, int report);

// Attributes the source carries and the target lacks are copied to the target.
void CopyMissingAttributes(const ENT_HEADER* source, ENT_HEADER* target);
