// The scene model's state: the scene and selection lists, the extents, the
// block table, the object defaults and the stores that objects refer to
// (attribute sets, body streams). The storage lies in geom/model/scene_state.h
// so that the object machinery reaches it; this layer sets it up and clears it.
#pragma once

#include "core/containers/barr.h"
#include "core/containers/vstore.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/named/named_tables.h"
#include "scene/undo/undo.h"

struct SCENE_INFO;

// What the scene model asks of the layers above it. Empty: as noted.
struct SCENE_MODEL_SEAMS {
  // Makes the program's own attribute definitions again (the system
  // attributes and the furniture module's) once a new scene has emptied the
  // table. Empty: a new scene keeps the definitions it finds.
  void (*attributes_register)();
};
extern SCENE_MODEL_SEAMS scene_model_seams;

// The length of one drawing unit in millimetres (1.0 at start): scene files
// carry it, and a file written with another unit is read scaled to this one.
// The coordinate page of the options sets it while the scene is empty.
void scene_unit_mm_set(double mm);
double scene_unit_mm_get();

// An empty scene with the program's object defaults and a new scene
// information record; objects deleted from the scene go to the selection and
// the undo journal from now on, and the core reads scene headers.
void scene_state_init();
// Destroys every object of the scene and of the block definitions and frees
// the block table, the body streams, the attribute sets and the scene
// information record.
void scene_state_clear();
// Empties what the program holds of the current scene, as a new scene starts:
// the undo history, the selection and the scene's objects, the layer table
// (back to its reset state), the block definitions, the geometry pool, the
// attribute sets, the attribute definitions and their values (the program's
// own made again through the seam) and the stored views; a fresh scene
// information record. 1, or 0 when the reset layer table or the views' table
// cannot be made.
int scene_model_new();

// A scene set aside while a file is read in its place, so that a read that
// fails can give it back whole: everything scene_model_new empties, the
// object defaults and the modified flag.
struct SCENE_KEPT {
  bool held = false;
  UNDO_KEPT undo;
  ENT_LIST objects{}, selection{};
  BARR blocks{}, pool{}, layers{}, views{};
  ATTR_STATE sets{};
  VSTORE panel_items{};
  ATTR_TABLE attributes{};
  D_POINT extents[2]{};
  int extents_are_defaults = 0;
  ENT_DEFAULTS defaults{};
  SCENE_INFO* info = nullptr;
  int changed = 0;
  NAMED_KEPT named{};
};
// Moves the current scene into *kept and leaves an empty one as
// scene_model_new makes it. 1; 0 when the empty scene cannot be made (the
// current one then stays in place and *kept holds nothing).
int scene_model_set_aside(SCENE_KEPT* kept);
// Frees the scene in place and puts the kept one back as it was.
void scene_model_take_back(SCENE_KEPT* kept);
// Frees the kept scene: its undo history first, then its objects and stores.
void scene_model_drop_kept(SCENE_KEPT* kept);
