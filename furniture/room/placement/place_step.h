// One placement step: the cursor point snapped to the room, the plain move
// proposed, the modes asked for better places, and the last proposal that
// collides with neither the room nor other furniture taken.
#pragma once

#include <cstdint>

#include "furniture/room/placement/place_candidates.h"
#include "furniture/room/placement/place_desc.h"

// 1 when the moved object at the candidate collides with the room or furniture.
int PlacedObjectCollides(const MAT4* start, const MAT4* candidate);
// Moves the cursor point onto the room or other furniture; 1 when marked.
int SnapCursorToRoom(D_POINT* point);
// Starts a run on the object: S from its matrix, its own-axes description,
// the reference point; A and C at S.
int PlacementRunBegin(ENT_HEADER* moved);
// One step; 0 when broken off by the user.
int PlacementStep(const D_POINT* cursor, int draw);

// The cached view direction of the previews (towards the scene).
extern D_POINT placement_view_dir;
