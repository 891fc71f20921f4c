// Even triangle meshes of the planar faces of a polygon record, for smooth
// shading: small faces (three or four vertices) are split directly; larger
// ones get their borders divided near a target edge length, rows of inner
// points, an advancing-front triangulation and three smoothing passes.
// Vertices of neighbouring faces are shared (welded within the length
// tolerance); inner points never are.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"

// Three output vertex numbers, counter-clockwise about the face normal.
struct MESH_TRI {
  std::int32_t a, b, c;
};

// What the mesher appends to. normals: mode 0 one per vertex, mode 1 three
// per triangle (its corners), mode 2 none.
struct MESH_FACES {
  std::vector<D_POINT> verts;
  std::vector<MESH_TRI> tris;
  std::vector<D_POINT> normals;
};

// Every face of the record (type 2: planes present) of the set (null for a
// record on its own, which then has no neighbours for the vertex normals).
// e is the target edge length of faces with fewer than five vertices;
// larger faces take a fifth (or a seventh) of their box diagonal. 1, or 0
// when the record has no planes (nothing appended) or memory ran out (what
// was appended stays).
int mesh_cntr_faces(CNTR_SET* set, CNTR* r, double e, MESH_FACES* out, int mode);

// The advancing-front mesh of one face given by its rings in its own plane
// (x, y; the first ring counter-clockwise, holes clockwise) with element
// size step: points (the rings' points and their divisions first, then the
// inner points) and triangles of point numbers. With line_stops a row point
// too near the border ends its row (else only that point is left out). A
// front that cannot be closed leaves the rest open. 1, or 0 for no rings, a
// step of 0 or no memory.
int mesh_face_plane(const std::vector<std::vector<D_POINT>>& rings, double step, int line_stops,
                    std::vector<D_POINT>* points, std::vector<MESH_TRI>* tris);

// Two unit axes of the plane with the unit normal n, so that ux, vy, n are
// right-handed; 0 for a null normal.
int mesh_plane_axes(const D_POINT* n, D_POINT* ux, D_POINT* vy);

// The stop test of the vertex normals: the edge's sharp flag.
int mesh_edge_is_sharp(const CNTR* r, int use);
// Positive when a, b, c turn counter-clockwise.
double tri_orient(const D_POINT* a, const D_POINT* b, const D_POINT* c);
