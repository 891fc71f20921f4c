// The placement modes: each looks at the moved object's current description
// and the room or the placed furniture and proposes a better place.
#pragma once

#include "furniture/room/placement/place_desc.h"

// The wall rule against one element: a matrix (the move from the current
// placement) and the label, or 0.
int PlaceAtWall(const PLACE_DESC* moved, const PLACE_DESC* element, MAT4* out, char* label);
void PlaceModeRememberedWall();
// 0 when broken off by the user.
int PlaceModeAtWall();
void PlaceModeCorner();
// 0 when broken off by the user.
int PlaceModeSoftContact();
void PlaceModeStackOnTop();
void PlaceModeHangBelow();
void PlaceModeEmbedding();
void PlaceModePairing();
