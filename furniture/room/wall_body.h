// Wall bodies: the bands a wall is split into and the face codes by which a
// picked face of a wall maps to one of its looks. Face codes of a wall: 1 top
// and bottom; 4, 3, 2 the lower, border and upper band of the near face (where
// a window's offset starts) and of the end at the second point; 7, 6, 5 the
// same bands of the far face and of the end at the first point.
#pragma once

#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "geom/kernel/vec.h"


struct ENT_HEADER;
struct ENT_LIST;
struct OMOD_WALK;

// The wall of an edge: its footprint pieces (each later wall gives way to
// the earlier ones) extruded band by band, the openings cut out of (lugs
// added to) the pieces, gathered in a group of kind 101 carrying the
// record's WALL_DATA and looks, placed by the edge's frame. The record takes
// the length and WallNo. Null for an arc edge, an edge shorter than the
// tolerance or failed extents. The solid driver's report switch is off while
// it runs and comes back as it was.
ENT_HEADER* BuildWallFromEdge(ENT_HEADER* room, ParamSet* record, int edge);
// Cuts every opening of the record into the pieces (a piece whose operation
// fails stays whole) and appends the opening objects to the list.
void CutOpenings(ENT_LIST* pieces, ParamSet* record, ENT_HEADER* room, int edge);
// The body of an opening for band 1..3 in the opening's own frame (origin
// at its corner); null when the band gets none.
ENT_HEADER* OpeningBody(const ParamSet* record, const WALL_OPENING* item, int band);
// The height of a bay's or lug's body in a band; 0 none.
double BayLugBandHeight(const ParamSet* record, const WALL_OPENING* item, int band);
// The translation of a band's body in the wall frame.
void OpeningBodyPosition(const ParamSet* record, const WALL_OPENING* item, int band, D_POINT* out);
// A window's or door's model from its prototype (kind 105 or 108); null for
// other kinds or without a prototype.
ENT_HEADER* OpeningSecondBody(const ParamSet* record, const WALL_OPENING* item, int arg);

// The band (1 lower, 2 border, 3 upper) of a wall piece by its extents; the
// border from the record when useRecord is set, else from the owner wall. 0
// for anything else.
int PieceBand(ENT_HEADER* object, const ParamSet* record, int useRecord);
// Face codes of a point on a wall (in the band), on a floor or ceiling, on
// any part of the room.
int WallFaceCode(ENT_HEADER* room, ENT_HEADER* wall, const D_POINT* point, int band);
int FloorCeilingFaceCode(ENT_HEADER* room, const D_POINT* point, int kind);
int SurfaceFaceCode(ENT_HEADER* room, ENT_HEADER* object, const D_POINT* point);

// Object-walk step: an opening body (104, 107, 110, 112) becomes edges only
// (the walk's user[0] set: flags exactly 0x200) or hidden (0x100 added), and
// is noted as changed for undo. 1: the walk goes on.
int MarkOpeningBody(ENT_HEADER* object, OMOD_WALK* walk);

// The $ProtoInfo text of a window or door (see wall_body.cpp); 1 made, 0 for
// other kinds. Looks the prototype parameters up through the seams.
int OpeningProtoInfo(WALL_OPENING* item);
// The ParID of the named parameter of prototype id in the library's
// parameter file; 0 none.
int LookupProtoParamId(const char* name, const char* library_path, std::int32_t id);
