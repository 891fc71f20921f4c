// Cutting an object's records out of the views' display lists when the
// object goes: the records after it are jumped to (a continuation written over
// its start record), or, when it was the list's last object, the list ends
// where it began and is written on from there. Positions of other objects
// stay valid either way: nothing moves.
#pragma once

#include "core/containers/bstream.h"
#include "geom/model/o_entity.h"

// Where the records of the object starting at `start` end: the position of
// the list's end mark or of the next top-level object's start, continuations
// followed. A record the walk does not know ends it there (contour error 200).
// light, when given, is called with each light record passed.
BSTREAM_POS displist_object_end(BSTREAM_POS start, void (*light)(std::int32_t number, int redraw) = nullptr);
// The number of the first light record among the object's records in the
// render list; 0 when it has none there.
std::int32_t displist_object_light(const ENT_HEADER* object);
// Cuts the object's records that start at `start` out of the list. 1, or 0
// when `start` holds no object start record. The shared list's light records
// leave the light table with them.
int displist_cut(BSTREAM* list, BSTREAM_POS start);
// While set (the "display lists off" switch), nothing is cut.
extern int displist_lists_off;
// The object's records cut out of every view's list that holds them and out
// of the shared list (its positions cleared); 1 when anything was cut, and at
// once while the lists are off. A member's records inside its owner's are
// left to the owner.
int displist_cut_object(ENT_HEADER* object);

// displist_cut_object for the object and, when it is composite, for every
// part the object walk reaches inside it.
void displist_cut_tree(ENT_HEADER* object);
// The positions of the object and its parts cleared, nothing cut: for each
// view without flags or taking part in drawing, and the render list's while
// it is kept. Nothing while the lists are off.
void displist_forget_tree(ENT_HEADER* object);

// Filled by the drawing layer: the order it keeps of the shared list's
// objects goes stale when one is cut. Empty: nothing.
struct DL_CUT_SEAMS {
  void (*shared_list_cut)() = nullptr;
  // A light record cut out: its entry leaves the light table, and a light
  // that lit the views (redraw 1) has them redrawn. Empty: nothing.
  void (*light_cut)(std::int32_t number, int redraw) = nullptr;
};
extern DL_CUT_SEAMS dl_cut_seams;
