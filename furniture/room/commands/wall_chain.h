// Drawing a chain of walls point by point (ObCreate wall): each point ends
// one straight segment and starts the next; points are free, held on the X
// or Y axis of the previous point (a typed number is the offset), polar
// (angle, then length) or at an angle from the previous wall, and snap to
// the room's wall faces and to the x and y of its corners within the
// capture distance. Ending the chain adds every segment as a wall of a copy
// of the current room, or of a new room, made from one working copy of the
// wall template.
//
// 3 ended and built (no room without a current room and a segment), 2 ended
// by another command typed at the prompt, 0 cancelled or a wall that could
// not be built (nothing of the chain is kept).
#pragma once

#include "geom/kernel/vec.h"

struct ENT_HEADER;

int WallChainCreate(ENT_HEADER* room, ENT_HEADER** out);

// The running chain's preview of a cursor point (model coordinates): the
// point its mode and snaps make of it, with draw set drawn (the corners, the
// current point, the snap's marker, the walls so far and the one to the
// point); an offset or length it measures is offered as the request's
// default number. The marker: 0 none, 1 one axis, 2 both axes, 3 the foot on
// a wall face, 4 slid along a face to a corner's x or y; -1 and the cursor
// when no chain runs.
D_POINT WallChainPreview(const D_POINT& cursor, int draw, int* marker);
