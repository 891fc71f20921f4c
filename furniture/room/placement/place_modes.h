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
// The size test of an object's item (bit 0x1000) against an opening item
// (bit 0x800) on their vectors (x width, y depth, z height): the mismatch
// text, or null when it fits the placement tolerances.
const char* EmbeddingSizeMismatch(const D_POINT& item, const D_POINT& opening);
void PlaceModePairing();
