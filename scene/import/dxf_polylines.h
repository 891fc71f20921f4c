// The vertices of a DXF POLYLINE after its header: a polygon mesh (flag 16)
// or a polyface mesh (flag 64) becomes one body through the triangle mesh
// accumulator, any other polyline one Path of Lines and Arcs (bulges) or, when
// spline-fit, one Spline. The readers leave the group reader on the code 0
// group that follows SEQEND when they succeed.
//
// Import errors (12578 with the place in the file) skip what cannot be made:
// a polyface corner past the vertices read (the faces before it still become
// a body; 0), a mesh row length below 1 or above 32,767 (the polyline is
// skipped; the import goes on).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct DXF_FACE;
struct ENT_LIST;
struct TRIMESH_ACC;

int dxf_read_polyface_mesh(int colour, int layer, ENT_LIST* list);
int dxf_read_polygon_mesh(int row_length, int flags, int colour, int layer, ENT_LIST* list);
int dxf_read_polyline_vertices(double thickness, int flags, int curve_type, int colour, ENT_LIST* list,
                               int has_thickness, const D_POINT* extrusion, const D_POINT* elevation_point,
                               std::uint8_t width);
// Coordinate vertex |index| (1-based) of those read; 0 with 12578 past them.
int dxf_polyface_vertex(int index, const D_POINT* vertices, int count, D_POINT* out);
// The accumulator's edge codes of a polyface face record (indices 71..74):
// 3 (hidden) for an edge whose first corner's index is negative, else 2.
int dxf_polyface_edge_codes(const int index[4]);
// The quadrilaterals between two rows of count points, all edges visible.
int dxf_mesh_strip(const D_POINT* current, const D_POINT* previous, int count, TRIMESH_ACC* acc);
// The accumulator's body into the list under the polyline's colour and
// layer (the object defaults put back afterwards); trimesh_finish's result.
int dxf_mesh_finish(TRIMESH_ACC* acc, int colour, int layer, ENT_LIST* list);
// Passes over the rest of a polyline (dxf_skip_to_seqend).
int dxf_skip_polyline();
