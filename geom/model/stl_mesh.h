// The faces of bodies as triangular facets for the STL export: each body
// piece in world coordinates, a face of three or four edges split directly,
// any other meshed with boundary points no further apart than a step, rows
// of inner points and an advancing front. The facets go to the STL writer
// through the seam below.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/solid/cntr.h"

struct ENT_HEADER;
struct OMOD_WALK;

using STL_FACET_FN = int (*)(const D_POINT* normal, const D_POINT* a, const D_POINT* b, const D_POINT* c);

struct STL_MESH_OPTIONS {
  std::int16_t vertices_per_facet = 3;
  double step = 0;         // the longest boundary division; 0 leaves it to the face
  std::int32_t force = 0;  // mesh faces of three or four edges too
  // This call's own facet sink (a renderer collecting triangles); null: the
  // STL writer's slot below with its after-write hook.
  STL_FACET_FN facet = nullptr;
};

// Filled by the owner of the STL writer: one facet with its face's normal;
// 0 after a failed write.
struct STL_MESH_SEAMS {
  STL_FACET_FN facet;
  // Installs (1) the writer's after-write hook while a body piece is written
  // and removes it (0) afterwards, whatever the piece's result; empty: none.
  void (*after_write_hook)(int install);
};
extern STL_MESH_SEAMS stl_mesh_seams;

// The frame that moves the start of face f's first ring to the origin and
// turns its normal onto +z; 0 for a face without a normal.
int stl_face_frame(const CNTR* r, int f, MAT4* m);
// Every face of the record; faces whose outline crosses itself are passed
// over. A user break shows message 13003 and answers 1. 0 when a facet could
// not be written, there is no facet writer, or memory ran out.
// geo_tolerance is as it was on return.
int stl_mesh_record(CNTR* r, const STL_MESH_OPTIONS* options);
// Walk callback for the pieces of the bodies of stl_mesh_object: the piece
// moved by the walk's matrix, checked and written; 3 for anything else, 0
// when the piece failed.
int stl_mesh_body(ENT_HEADER* object, OMOD_WALK* walk);
// Every body inside the object, its pieces moved by the walk's matrix; each
// body has a progress level (text 5045) over its pieces.
int stl_mesh_object(ENT_HEADER* object, const STL_MESH_OPTIONS* options);
