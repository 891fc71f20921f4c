// The proposals of one placement step, the box overlap test and the moved
// object's description at a proposed placement.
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
// The range of a description's corners on each axis.
struct PLACE_RANGE {
  double lo[3], hi[3];
};
void PlaceBoxRange(const PLACE_DESC* d, PLACE_RANGE* out);
// 1 when a box lies more than the overlap margin away from the range on some
// axis: it cannot overlap a box of that range (the quick test before
// PlaceBoxesOverlap).
int PlaceBoxApartFromRange(const PLACE_DESC* d, const PLACE_RANGE* range);
// 1 when the boxes overlap by more than 0.01.
int PlaceBoxesOverlap(const PLACE_DESC* a, const PLACE_DESC* b);
// The moved object's description at a placement (its own-axes description
// mapped); the current description of the run.
int PlaceCurrentAt(const MAT4* placement);
