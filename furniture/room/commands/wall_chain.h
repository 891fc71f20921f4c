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

struct ENT_HEADER;

int WallChainCreate(ENT_HEADER* room, ENT_HEADER** out);
