// The result faces of a solid operation made into linked pieces: vertices
// within the tolerance merged, a vertex lying on another face's edge
// inserted into that edge, faces grouped into shells across shared edges,
// and each shell cut into pieces within the piece limits (a face too large
// for one piece is halved until it fits). Border sides between pieces are
// links (face minus the edge, next the id of the piece across) with the
// dihedral angle across them.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/solid/bool_classify.h"
#include "geom/solid/cntr_assemble.h"

// Faces over one vertex table.
struct BOOL_MESH {
  struct Face {
    std::vector<std::vector<int>> rings;  // 0-based vertex numbers
    CNTR_PLANE plane;
    std::uint8_t material = 0;
  };
  std::vector<D_POINT> verts;
  std::vector<Face> faces;
};

// A face too large for a piece (more than max_verts vertices or 221 rings)
// halved across its largest extent until every part fits. 1, or 0 (1014
// shown) when some part cannot be brought within the limits.
int bool_divide_face(const BOOL_FACE& face, double tol, int max_verts, std::vector<BOOL_FACE>* out);
// The signed volume of the faces (positive for an outward shell).
double bool_mesh_volume(const BOOL_MESH& mesh, const std::vector<int>& faces);

// Merges the faces' vertices and makes the edges conforming. 1, or 0.
int bool_mesh_build(const std::vector<BOOL_FACE>& faces, double tol, BOOL_MESH* mesh);
// The face groups of the mesh that hang together across edges (0-based face numbers).
std::vector<std::vector<int>> bool_mesh_shells(const BOOL_MESH& mesh);
// The free edge uses of the faces (an edge used once, or by two faces the same way).
int bool_mesh_free_edges(const BOOL_MESH& mesh, const std::vector<int>& faces);
// The pieces of the faces, ids from *next_id on (counted up; 13502 and 0
// past 32767), appended in stream form mode 0 to out; *pieces counts them
// and box (minimum x, y, z, maximum x, y, z) takes in their vertices. 1, or
// 0 with the reason shown (1014 for a face alone past the limits).
int bool_resplit_pieces(const BOOL_MESH& mesh, const std::vector<int>& faces, std::int16_t* next_id, BSTREAM* out,
                        std::int16_t* pieces, double box[6]);
