// Triangle sets to polygon pieces: a chunk of triangles over shared, merged
// vertices (the mesh accumulator's) is grown into connected pieces across
// shared edges, one face with one ring per triangle, and each piece is added
// to a contour set. A piece keeps within 126 vertices, 397 edges and 198
// faces; a triangle that cannot join with a consistent orientation ends the
// piece and seeds or joins a later one.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"

// A triangle of the accumulator: three vertex numbers, three 2-bit edge codes
// (bits 0-1 A→B, 2-3 B→C, 4-5 C→A; bit 7 marks a triangle already placed or
// dropped by the conversion) and the caller's tag byte.
struct TRIMESH_FACE {
  std::int16_t a, b, c;
  std::uint8_t codes;
  std::uint8_t tag;
};
static_assert(sizeof(TRIMESH_FACE) == 8);

constexpr std::uint8_t TRIMESH_TAKEN = 0x80;

// Converts the chunk (vertices: BARR of D_POINT; faces: BARR of TRIMESH_FACE)
// into pieces of type 2 added to the set, each taking *next_id and
// incrementing it. 1 when every triangle was placed or dropped and every
// piece was checked and added; 0 on failure (pieces added before stay).
int trimesh_to_polygons(CNTR_SET* set, std::int16_t* next_id, BARR* vertices, double angle, BARR* faces);

// The first triangle without the taken mark, copied out and marked; its
// index, the triangle count when there is none.
std::int32_t trimesh_first_free(BARR* faces, TRIMESH_FACE* out);
// The first free triangle holding both vertex numbers, copied out and
// marked; its index, -1 when there is none.
std::int32_t trimesh_find_neighbour(BARR* faces, int a, int b, TRIMESH_FACE* out);
// The edge flag (0, 1, 4, 8 for codes 0-3) of the triangle's edge between a
// and b in either direction; 0 when it has no such edge.
int trimesh_edge_flag(const TRIMESH_FACE* t, int a, int b);

// On the piece under construction: a new face with one new empty ring (its
// number), the piece vertex mapped to an accumulator vertex (-1 none), and
// +k / -k / 0 for the edge between two piece vertices.
int poly_new_face(CNTR* r);
int poly_vertex_of(const CNTR* r, int vertex, const std::uint16_t* map);
int poly_find_edge(const CNTR* r, int a, int b);
// Removes the first occurrence of the edge from the queue, closing the gap.
void poly_queue_remove(int* length, std::int16_t* queue, int edge);
