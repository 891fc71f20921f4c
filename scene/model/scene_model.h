// The scene model's state: the scene and selection lists, the extents, the
// block table, the object defaults and the stores that objects refer to
// (attribute sets, body streams). The storage lies in geom/model/scene_state.h
// so that the object machinery reaches it; this layer sets it up and clears it.
#pragma once

// The length of one drawing unit in millimetres (1.0 at start): scene files
// carry it, and a file written with another unit is read scaled to this one.
// The coordinate page of the options sets it while the scene is empty.
extern double scene_unit_mm;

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
// attribute sets and the stored views; a fresh scene information record. 1,
// or 0 when the reset layer table or the views' table cannot be made.
int scene_model_new();
