// The DXF entities an import turns into scene objects: LINE and 3DLINE,
// CIRCLE, ARC, SOLID, 3DFACE, INSERT and the POLYLINE header (whose
// vertices dxf_polylines.h reads). Each handler reads the entity's groups up
// to the next code 0 group through the readers' seam (dxf_common.h) and
// answers 1 when the entity was handled, also when it was skipped as
// degenerate, and 0 when reading or making it failed (or no reader is
// installed). Faces of 3DFACE and flat SOLID entities are collected as face
// records and become meshes through dxf_faces_to_meshes.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"

struct ARC_DATA;
struct DXF_GROUP;
struct ENT_LIST;
struct MAT4;

// One 3DFACE or flat SOLID, kept until the faces become meshes.
struct DXF_FACE {
  D_POINT corners[4];  // world coordinates
  std::int32_t edge_flags;  // group 70: bit k set, edge k invisible
  std::int32_t colour;
  std::int32_t layer;
  std::int32_t pending;  // 1 until added to a mesh
};

// What every entity reads besides its own groups.
struct DXF_ENTITY {
  int layer;
  int colour;
  D_POINT direction;  // the extrusion direction, (0, 0, 1) when none
  double thickness;
  int extrude;        // a thickness above the length tolerance
};
// Layer 0, the drawing colour, no thickness.
void dxf_entity_common_init(DXF_ENTITY* e);
// Groups 8 (layer: its colour too), 62, 210 and 39; 1 when the group was one of them.
int dxf_entity_common_group(const DXF_GROUP* g, DXF_ENTITY* e);
// The extrude flag and the group record's object coordinate matrices of the direction.
void dxf_entity_ocs(DXF_GROUP* g, DXF_ENTITY* e);
// An arc built about the origin of a frame taken to world coordinates by
// to_world, its normal the given one (its start angle measured again).
void dxf_arc_to_world(ARC_DATA* a, const MAT4* to_world, const D_POINT* normal);

// The largest INSERT array an import makes (columns x rows).
constexpr std::int32_t DXF_INSERT_LIMIT = 100000;

int dxf_import_line(ENT_LIST* list);
int dxf_import_circle(ENT_LIST* list);
int dxf_import_arc(ENT_LIST* list);
// The text in the current text style: height (group 40) in drawing units,
// relative width (41) and oblique angle (51) kept; an empty one is skipped.
int dxf_import_text(ENT_LIST* list);
int dxf_import_solid(ENT_LIST* list, BARR* faces);
int dxf_import_3dface(BARR* faces);
// Block names are looked up from first_block on (the blocks this import made).
int dxf_import_insert(ENT_LIST* list, std::int32_t first_block);
int dxf_import_polyline(ENT_LIST* list);
// The accumulator's edge codes of a face's group 70 flags: 2 visible, 3
// hidden, two bits an edge.
int dxf_face_edge_codes(std::int32_t edge_flags);
// The pending faces grouped by colour and layer, each group one mesh body
// appended to the list; 1, or 0 when a mesh could not be made.
int dxf_faces_to_meshes(BARR* faces, ENT_LIST* list);

// The object of the type from its data (a Path's member list and a Spline's
// arrays pass to it), with the colour, layer and flag byte, appended to the
// list; a Path or Spline is checked as a contour; with extrude, replaced by
// the prism of direction x thickness (closed: with caps). 1, or 0.
int dxf_make_entity(int type, int colour, int layer, const void* data, ENT_LIST* list, int extrude,
                    const D_POINT* direction, double thickness, int closed, std::uint8_t flag_byte);

// The arc about the centre from start to end counter-clockwise about +z (a
// full turn when they meet), the radius from the start, in the xy plane. 0
// for a radius below the tolerance.
int dxf_arc_from_ends_centre(const D_POINT* start, const D_POINT* end, const D_POINT* centre, ARC_DATA* out);
