// What the scene object operations ask of the parts above the scene model:
// the views (one table, filled by the redraw batches and the view records
// when they come) and four single calls, each filled by its owner at start-up.
// While a slot is empty the operations go on as its line says: with no views,
// colours and hidden bits are written into the display entries and nothing
// is drawn.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct DL_POS;

// The views. Slots 0..3 are the four views; an object's display entry of a
// slot is its view_pos[slot].
struct OBJOPS_VIEWS {
  // 1 while redraws are suppressed: erase, highlight and every draw do
  // nothing at all. Empty: 0.
  int (*redraw_suppressed)();
  // 1 when the view of the slot is shown; 1 when it is rendered. Empty: 0.
  int (*slot_shown)(int slot);
  int (*slot_rendered)(int slot);
  // The slot of the current view, -1 none. Empty: -1.
  int (*current_slot)();
  // Redraws the object's entry in the slot's view with a colour code (240 in
  // the entry's colour, 243 in a rendered view, 245 erase in the current
  // view, 246 erase in another, 252 highlight). Empty: nothing.
  void (*redraw_entry)(int slot, ENT_HEADER* object, int code);
  // 1 when the entry (one of the object's five; object null: any list's) is
  // still a record of the object in a list that holds it. Lists rewound and
  // freed leave the positions of objects outside the scene behind. Empty: 1.
  int (*entry_live)(const ENT_HEADER* object, const DL_POS* entry);
  // Releases the object's entries in the views that keep display lists; how
  // many were released. Empty: 0.
  int (*release_entries)(ENT_HEADER* object);
  // Marks all four views for a full redraw. Empty: nothing.
  void (*mark_all)();
  // Brings the rendered views up to date for the object. Empty: nothing.
  void (*update_rendered)(ENT_HEADER* object);
  // Nested batches: the outermost end of a draw batch shows what was drawn,
  // that of a redraw batch redraws the marked views; the end answers the
  // batch result. Empty: nothing, and 1.
  void (*draw_batch_begin)();
  int (*draw_batch_end)();
  void (*redraw_batch_begin)();
  int (*redraw_batch_end)();
};
extern OBJOPS_VIEWS objops_views;

// The single calls.
struct OBJOPS_SEAMS {
  // The object-change event of the macro language, for the object's tree: 0
  // destroyed, 1 taken out of the scene, 2 moved into a block, 16 returned to
  // the scene. Filled by the macro layer. Empty: nothing.
  void (*obj_change_event)(ENT_HEADER* object, int code) = nullptr;

  // The selection's transform of one object (with the copy, selection-filter
  // and erased options); 1 or 0. Filled by the selection. Empty:
  // obj_transform_selected transforms the tree alone.
  int (*sel_transform_object)(ENT_HEADER* object, const MAT4* m, int copy, int filter, int erased) = nullptr;

  // Rebuilds a Path's contour from its members; 1 or 0. Filled by the path
  // code. Empty: the contour is kept and the answer is 1.
  int (*path_rebuild_from_members)(ENT_HEADER* path) = nullptr;
};
extern OBJOPS_SEAMS objops_seams;

// The removal of a destroyed object from the marked-object array is
// model_seams.marked_remove (geom/model/o_seams.h), since the model destroys.
