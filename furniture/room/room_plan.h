// The plan of a room: its contour (points within the module's point
// tolerance are one point) and its edits, finding parts of the room, the
// pieces of a wall's footprint (a later wall gives way to every earlier one),
// the band bodies, floor and ceiling, and the models of openings. Nothing
// here touches the scene list.
//
// Failure: the routines answer 0 (a contour add that fails changes nothing).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "furniture/room/wall_record.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct CONTOUR;

// The slab record of a floor or ceiling: 4, kind, shown (three u16).
struct ROOM_SLAB {
  std::int32_t kind;   // 114 floor, 116 ceiling
  std::int32_t shown;  // 1 shown, 0 hidden
};

// Points nearer than this are one contour point (the module's tolerance, 10
// without the module state).
double RoomPointTolerance();

int AddPlanVertex(ENT_HEADER* room, const D_POINT* point);
int DeletePlanVertex(ENT_HEADER* room, int number);
void PurgePlanVertices(ENT_HEADER* room);
int AddPlanEdge(ENT_HEADER* room, int first, int middle, int second, int hidden);
int DeletePlanEdge(ENT_HEADER* room, std::int32_t wall_no);
void MarkEdgesAtVertex(ENT_HEADER* room, int point);
void SetEdgeEnds(ENT_HEADER* room, int first, int second, const D_POINT* first_position,
                 const D_POINT* second_position);
// Edge number, its two point numbers and positions (first, second, middle of
// the two); 0 none.
int FindEdgeByWallNo(ENT_HEADER* room, std::int32_t wall_no, int* edge, int* first, int* second, D_POINT points[3]);
int FindEdgeAtVertex(ENT_HEADER* room, int point, int* edge, int* first, int* second, D_POINT points[3]);
int EdgeOfWall(ENT_HEADER* room, ENT_HEADER* wall, int* edge, int* first, int* second, D_POINT points[3]);
// The neighbouring edge at each end of edge with its two end positions;
// number 0 and zero positions where there is none.
void EdgeNeighbours(ENT_HEADER* room, int edge, int first, int second, int neighbours[2], D_POINT first_line[2],
                    D_POINT second_line[2]);
// Closes the corners after a wall moved parallel to itself: each end with a
// neighbour moves (x, y) to the crossing with that neighbour's line. 0 and
// nothing written when a line does not cross.
int FitMovedWallEnds(D_POINT* first, D_POINT* second, int first_neighbour, int second_neighbour,
                     const D_POINT first_line[2], const D_POINT second_line[2]);

int FindRoomWall(std::int32_t wall_no, ENT_HEADER* room, ENT_HEADER** out);
int FindWallOpening(ENT_HEADER* wall, std::int32_t number, ENT_HEADER** out);
ENT_HEADER* FindRoomPart(ENT_HEADER* room, int kind);
int CollectRoomParts(ENT_HEADER* room, int kind, ENT_HEADER** parts, int max);
double MaxWallHeight(ENT_HEADER* room);
// Minimum x, minimum y, maximum x, maximum y over the walls' footprints.
void WallsPlanBox(ENT_HEADER* room, double box[4]);
void WallsPlanCorners(ENT_HEADER* room, D_POINT corners[4]);

// The wall's footprint as a closed contour whose edges carry the face codes
// 4 (near face, end at the second point) and 7 (far face, end at the first).
int WallFootprintContour(ENT_HEADER* room, const ParamSet* record, int edge, CONTOUR* out);
// The pieces of the wall's footprint: each earlier wall's overlapping
// footprint cut away. The list holds CONTOUR records (cnt_list_free_points).
int CutWallFootprints(ENT_HEADER* room, const ParamSet* record, int edge, BARR* contours);
// The body of band 0 (lower), 1 (border) or 2 (upper) of one piece; 1 with
// it (or with none when the band is not built), 0 for another band or a
// failed extrusion. The piece's edge bytes are rewritten for the band.
int BuildWallPiece(ENT_HEADER* room, const ParamSet* record, int edge, CONTOUR* piece, ENT_HEADER** result,
                   int band);
// The floor or ceiling under (over) the walls' rectangle, looks copied,
// appended to the room's members.
ENT_HEADER* AddRoomSlab(ENT_HEADER* room, const ROOM_SLAB* slab, const MAPSET* looks);
// The slab record of a floor or ceiling object; 0 without one.
int RoomSlabRead(const ENT_HEADER* object, ROOM_SLAB* slab);
void RoomSlabWrite(ENT_HEADER* object, const ROOM_SLAB* slab);

// The model of a window or door from its prototype library (through the
// room seams); null without a prototype or a loader.
ENT_HEADER* BuildOpeningModel(const WALL_OPENING* opening, int height_one, int mode);
