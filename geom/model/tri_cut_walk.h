// The face cut (geom/solid/tri_cut.h) over the body pieces an object walk
// visits: each piece is moved into the walk's coordinates, checked and cut.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct OMOD_WALK;

// What walk->user[0] points at: the number the next piece gets and the most
// vertices of a polygon (3 or 4).
struct TRI_CUT_WALK {
  std::int32_t counter;
  std::int32_t max_vertices;
};

// An element visitor: body pieces are cut with the counter as their number,
// which then goes up by one; other elements are passed over. 1 goes on; 0
// (a piece that failed its check or its cut) ends the walk.
int tri_cut_visitor(ENT_HEADER* object, OMOD_WALK* walk);
