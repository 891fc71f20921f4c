// One placement step: the cursor point snapped to the room, the plain move
// proposed, the modes asked for better places, and the last proposal that
// collides with neither the room nor other furniture taken.
#pragma once

#include <cstdint>

#include "furniture/room/placement/place_desc.h"

constexpr int PLACE_CANDIDATE_MAX = 10;
constexpr int PLACE_LABEL_SIZE = 50;

struct PLACE_CANDIDATE {
  MAT4 matrix;
  MAT4 apply;
  std::int32_t in_use;
  std::int32_t accepted;
  std::int32_t kind;  // 0 plain, 1 wall or corner, 2 remembered wall, 3 other, 5 embedding, 6 pair
  char label[PLACE_LABEL_SIZE];
  std::int32_t value;  // the room element leant against, -1 none
};

struct PLACE_CANDIDATES {
  PLACE_CANDIDATE items[PLACE_CANDIDATE_MAX];
  int count;
};
extern PLACE_CANDIDATES place_candidates;

// 0 when ten are stored (the eleventh is dropped).
int PushPlaceCandidate(const MAT4* matrix, int kind, int value, const char* label);
int LastPlaceCandidate(MAT4* out);
// 1 when the boxes overlap by more than 0.01.
int PlaceBoxesOverlap(const PLACE_DESC* a, const PLACE_DESC* b);
// The moved object's description at a placement (its own-axes description
// mapped); the current description of the run.
int PlaceCurrentAt(const MAT4* placement);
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
