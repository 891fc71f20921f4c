// Wall bodies: the bands a wall is split into and the face codes by which a
// picked face of a wall maps to one of its looks. Face codes of a wall: 1 top
// and bottom; 4, 3, 2 the lower, border and upper band of the near face (where
// a window's offset starts) and of the end at the second point; 7, 6, 5 the
// same bands of the far face and of the end at the first point.
#pragma once

#include "furniture/room/wall_record.h"

// Keeps the border band inside the wall: at most HWall - 2 high and ending
// below the top; a border place or height within the tolerance of 0 becomes 1.
void ClampBorder(ParamSet* record);

// The face code of a bay's or lug's footprint edges in band 1, 2 or 3 (lower,
// border, upper): a bay on the far face (its offset not the near face's 0,
// -t/2 or -t by SidePlace) and a lug not in front of the near face take 7, 6,
// 5, the others 4, 3, 2; any other band or kind gives 1.
int BayLugFaceCode(const ParamSet* record, const WALL_OPENING* item, int band);
