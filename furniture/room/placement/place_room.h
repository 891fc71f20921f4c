// The room's elements as placement descriptions: walls from their records
// and footprints, openings, floor and ceiling.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/room/placement/place_record.h"

struct ENT_HEADER;

// Room elements: kinds 101..116.
int IsRoomElementObject(const ENT_HEADER* object);
// A wall from its record and footprint, an opening in its own frame.
void PlaceDescribeRoomElement(ENT_HEADER* object, PLACE_DESC* desc);
// The unic id of an opening item: r × 10000 + n + 10001; 0 when it does not
// fit 32 bits.
int OpeningUnicId(std::int32_t r, std::int32_t n, std::int32_t* out);
// Appends the room's walls with their openings, then its floor and ceiling;
// 0 when a floor's or ceiling's extents cannot be had.
int PlaceCollectRoom(ENT_HEADER* room, std::vector<PLACE_DESC>* out);
