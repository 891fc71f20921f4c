// Scene object operations: erase an object tree from the views, draw it in
// its own or another colour, highlight it, hide and show its display entries,
// transform a tree by a matrix, copy an element's data under a walk's
// transform, and the kind of an object's attached block. Destroying objects
// is the model's (geom/model/o_record.h).
//
// The views are reached through objops_views (objops_seams.h). Erase and the
// draws change the display entries in place: each of an object's five
// entries (view slots 0..3 and the shared list) is the 17-byte object
// record of a display list (code, pointer, type, colour, weight, flags), byte
// 13 its colour code and bit 0x100 of the word in bytes 15 and 16 its hidden
// mark; an entry whose chunk is null is left alone. While
// redraws are suppressed erase, highlight and the draws do nothing. The
// members of an Insert's block are never visited: an instance is drawn and
// erased through its own entries.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "scene/objops/objops_seams.h"

struct DL_POS;
struct ENT_HEADER;
struct OMOD_WALK;

// Colour codes of the view calls.
enum ObjViewCode : int {
  OBJ_CODE_REDRAW = 240,      // in the entry's colour
  OBJ_CODE_OWN_COLOUR = 241,  // as a colour: the object's own
  OBJ_CODE_RENDERED = 243,
  OBJ_CODE_ERASE_CURRENT = 245,
  OBJ_CODE_ERASE_OTHER = 246,
  OBJ_CODE_HIGHLIGHT = 252,
};

// The layout of a display entry.
constexpr int DL_ENTRY_SIZE = 17;
constexpr int DL_ENTRY_COLOUR_AT = 13;
constexpr int DL_ENTRY_WORD_AT = 15;
constexpr std::uint16_t DL_ENTRY_HIDDEN = 0x100;
constexpr int OBJ_VIEW_SLOTS = 4;

// The entry's colour code and flag word; 0 (and nothing read) for an entry
// without a chunk.
int dl_entry_read(const DL_POS* entry, std::uint8_t* colour, std::uint16_t* word);

// Erases the tree from every view: the highlight mark and the hidden-entries
// mark are cleared, each shown view redraws the entry in 243 (rendered), 245
// (current) or 246, and the views that keep display lists release the
// entries (all views then marked for a full redraw).
void obj_erase(ENT_HEADER* object);
// Erases the tree as obj_erase but keeps the entries: each node gets the
// hidden-entries mark (the views marked the first time) and its five
// entries the hidden bit. 0 while suppressed, else the batch result.
int obj_erase_silent(ENT_HEADER* object);
// Sets the highlight mark and redraws the tree in colour 252 (written into
// the four view entries); the batch result (0 while suppressed).
int obj_highlight(ENT_HEADER* object);
// Draws the tree in its resolved colours (a layer that gives colour by layer
// gives its colour) and clears the highlight mark: every entry whose colour
// differs is rewritten, each shown view redraws it in 243 (rendered) or 240;
// then the rendered views are updated for the object unless skip_rendered.
void obj_draw_tree(ENT_HEADER* object, int skip_rendered);
// Clears the hidden marks of the tree and its entries and draws it; 0.
int obj_redraw_refresh(ENT_HEADER* object);
// Draws back an object of the scene that may have been taken out of the
// views' lists (obj_erase): its entries refreshed when it still has some,
// else placed and drawn anew as a fresh object is.
void obj_draw_back(ENT_HEADER* object);
// The new object takes the old one's place in the scene: the old one is
// erased from the views and taken out of the list (not destroyed; the
// caller unselects it), the new one put where it stood and drawn into the views as a
// fresh object (obj_draw_tree would only rewrite entries it has none of).
// 0, with nothing changed, when the old one is not in the scene.
int obj_swap_in_scene(ENT_HEADER* old, ENT_HEADER* made);
// Draws the tree in the colour given for this draw only (241: the object's
// own colours); the object's colour is left as it was. Rendered views are
// not updated.
void obj_redraw_in_color(ENT_HEADER* object, int colour);
// obj_draw_tree(object, 1).
void obj_redraw_plain(ENT_HEADER* object);

// Applies the matrix to every node of the tree: a node's attached light
// record, then its type's transform. A Group's (Path's, Panel's) members are
// transformed with it; an Insert only through its own matrix. 1, or 0 when
// the walk failed (what was transformed stays).
int obj_transform_tree(ENT_HEADER* object, const MAT4* m);
// The selection's transform of one object when the selection filled it,
// else obj_transform_tree; 1 or 0.
int obj_transform_selected(ENT_HEADER* object, const MAT4* m, int copy, int filter, int erased);
// Copies the object's type data (its registered memory size) into out and,
// when the walk has a transform, applies the type's transform to the copy;
// an arc under a mirroring walk (flag 0x100) has its sweep negated. Data
// that holds pointers is transformed only through a leading matrix: a
// transform that moves pointed-to arrays would move the object's own.
void obj_copy_geo_transformed(const ENT_HEADER* object, const OMOD_WALK* walk, void* out);
// The kind of the object's attached block: the 16-bit value after its
// length; -1 without a block or when the block is shorter.
std::int32_t obj_attr_kind(const ENT_HEADER* object);

// The seams' calls with their empty behaviour, for the operations' callers
// (the undo journal replays inside one redraw batch, marks the views and
// updates rendered views by a change kind's redraw flags).
inline void obj_notify_change(ENT_HEADER* object, int code) {
  if (objops_seams.obj_change_event) objops_seams.obj_change_event(object, code);
}
int obj_path_rebuild(ENT_HEADER* path);
void obj_redraw_batch_begin();
int obj_redraw_batch_end();
void obj_views_mark_all();
void obj_views_update_rendered(ENT_HEADER* object);

// Fills the model's erase call (model_seams.obj_erase) with these operations;
// start-up calls it once the model is built. The model's redraw is the
// drawing's (draw_fill_seams).
void objops_fill_model_seams();

// Draws the object and its members into the views: what the model's redraw
// is where no drawing layer fills it (the scene's own tests).
int objops_redraw_tree(ENT_HEADER* object, int);
