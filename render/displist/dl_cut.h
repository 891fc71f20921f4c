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
BSTREAM_POS displist_object_end(BSTREAM_POS start);
// Cuts the object's records that start at `start` out of the list. 1, or 0
// when `start` holds no object start record.
int displist_cut(BSTREAM* list, BSTREAM_POS start);
// While set (the "display lists off" switch), nothing is cut.
extern int displist_lists_off;
// The object's records cut out of every view's list that holds them (its
// position in each cleared); 1 when anything was cut, and at once while the
// lists are off. A member's records inside its owner's are left to the owner.
int displist_cut_object(ENT_HEADER* object);
