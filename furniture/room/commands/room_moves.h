// Moving walls and corners of the room's plan (the options wall, node and
// free of ObMove): a wall moved parallel to itself, the end of a wall moved
// along it, a corner or a whole wall dragged. Each works on a copy of the
// room, writes the new corner positions into its plan and rebuilds it, so
// walls sharing a moved corner follow. 3 done (also when ended without a
// move: the copy unchanged), 0 failed, or the request's result that ended it.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;
class ParamSet;

// The capture distance (300 at start) and the axis-snapping switch (on) of
// the room's point requests; they last while the program runs.
extern double room_capture_distance;
extern int room_axis_snapping;

int MoveWallParallel(ENT_HEADER* room, ENT_HEADER** out);
int MoveWallEnd(ENT_HEADER* room, ENT_HEADER** out);
int DragPlanElement(ENT_HEADER* room, ENT_HEADER** out);

// The steps after the pick, on the copy: the new position of the wall of the
// number (a point, or a distance to its right seen from above; prompt
// 28712), and of the corner `vertex` of edge `edge` (a point on the wall's
// line, or a distance towards the wall's other end; prompt 28710).
int MoveWallParallelAsk(ENT_HEADER* copy, std::int32_t wall_number);

// The running move's preview of a cursor point (model coordinates): the new
// midpoint of a wall moved parallel (its shift offered), the corner found at
// the point, the moved corner on its wall (its distance offered), the point a
// dragged wall's middle or corner goes to; drawn with draw set (the plan,
// markers, rubber lines from the neighbours' far corners, the moved walls as
// boxes). *offered: the number offered (0 none). Outside a move: the cursor.
D_POINT RoomMovePreview(const D_POINT& cursor, int draw, double* offered);

// The point dropped onto the plane z = 0 of the user coordinate system
// along its z axis (as it is when that gives no finite point).
D_POINT on_user_plane(const D_POINT& p);
// The body of a wall of the record from a to b, drawn as a box.
void DrawWallBox(const ParamSet& record, const D_POINT& a, const D_POINT& b);
int MoveWallEndAsk(ENT_HEADER* copy, int vertex, int edge);
