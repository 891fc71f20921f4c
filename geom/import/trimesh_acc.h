// The triangle mesh accumulator of the importers and the body offset:
// triangles and quadrilaterals arrive one by one, corners within the length
// tolerance merge into shared vertices (the caller's corners are rewritten to
// the merged coordinates), degenerate triangles are dropped, and every chunk
// of more than 4,092 vertices is turned into polygon pieces in a contour set.
// A chunk's vertices are kept sorted (x, then y, then z) in a 4,096-entry
// index of 16-bit vertex numbers, logical entry k in slot 4095 - k.
//
// Calling order: trimesh_begin, any number of adds, then exactly one of
// trimesh_finish, trimesh_finish_set or trimesh_abort.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/trimesh_poly.h"

struct ENT_LIST;

constexpr int TRIMESH_INDEX_SLOTS = 4096;
// A chunk holding more vertices than this is converted before the next add.
constexpr int TRIMESH_CHUNK_VERTS = 4092;

struct TRIMESH_ACC {
  BARR vertices;             // D_POINT of the current chunk; a vertex number is its position
  BARR faces;                // TRIMESH_FACE of the current chunk
  CNTR_SET polygons;         // the converted chunks' pieces
  std::uint16_t* index;      // TRIMESH_INDEX_SLOTS sorted vertex numbers
  std::int16_t count;        // vertices of the current chunk
  std::int16_t next_id;      // the id the next piece takes
  std::uint8_t converted;    // a chunk was converted
};

// What an add reads: three corners (rewritten to the merged vertices) and
// the edge codes, bits 0-1 A→B, 2-3 B→C, 4-5 C→A.
struct TRIMESH_INPUT {
  D_POINT p[3];
  std::uint8_t codes;
};

int trimesh_begin(TRIMESH_ACC* acc);
// 1 stored or dropped as degenerate; 0 when a chunk conversion or storing failed.
int trimesh_add_triangle(TRIMESH_ACC* acc, TRIMESH_INPUT* corners, int tag);
int trimesh_add_triangle_pts(const D_POINT* a, const D_POINT* b, const D_POINT* c, TRIMESH_ACC* acc, int code_ab,
                             int code_bc, int code_ca);
// codes: bits 0-1 p0→p1, 2-3 p1→p2, 4-5 p2→p3, 6-7 p3→p0. 1 when every
// triangle it needed was added (or none was needed).
int trimesh_add_quad(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, int codes,
                     TRIMESH_ACC* acc);
// Converts what is left, releases the chunk storage and moves the contour set
// to *out with its edge classification flag set. 1 on success, also with
// nothing collected (out then stays cleared); 0 when the last conversion
// failed (the set is released).
int trimesh_finish_set(TRIMESH_ACC* acc, CNTR_SET* out);
// The same, the set then assembled into bodies (edges classified by
// geo_smooth_angle) made one object (several wrapped in a new Group) and
// appended to the list: 1 on success, also with nothing collected (no
// object), 0 on failure.
int trimesh_finish(TRIMESH_ACC* acc, ENT_LIST* list);
void trimesh_abort(TRIMESH_ACC* acc);

// The vertex number of the point, merged (the point rewritten) or inserted;
// -1 when it cannot be stored or the index is full.
int trimesh_find_vertex(D_POINT* point, std::uint16_t* index, int count, TRIMESH_ACC* acc);
int tri_is_degenerate(const D_POINT corners[3]);

// Shows an import error: 300-304 by their texts (the number follows the text
// for 302 and 303), any other code after the general text.
void exchange_import_error(int code, std::int32_t number);
