// The weighted polyline store and the tapered offset of its polylines.
//
// A store holds groups of 2D polylines; each vertex carries a weight, and an
// offset by d moves a vertex by d × its weight, so that weights running from
// 1 to d1/d0 make the distance change linearly from d0 to d1 along a
// polyline. Where an offset would make edges collapse, it is done in steps:
// up to the collapse, then the collapsed and collinear vertices are removed
// and the rest of the distance follows.
//
// Records are numbered from 1 in block arrays, deleted ones reused through
// free lists; 0 is none. A closed polyline's vertices form a ring. A number
// that names no record of its kind is a fault of the caller: the store
// reports message 13004 with "poly_store" once, marks itself failed (`failed`)
// and the operation answers 0; poly_offset_group fails on a failed store.
// Main thread only; nothing here touches the scene.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"

// The head of a list of records: first, last, count.
struct POLY_LIST {
  std::int32_t first;
  std::int32_t last;
  std::int32_t count;
};

struct POLY_VERTEX {
  std::int32_t next;
  std::int32_t prev;
  double x, y;
  double weight;
};
static_assert(sizeof(POLY_VERTEX) == 32);

// A polyline (flags 0x01 closed; owner its group; items its vertices) or a
// group (flags copied to groups made from it; items its polylines).
struct POLY_RECORD {
  std::int32_t next;
  std::int32_t prev;
  std::uint8_t flags;
  std::int32_t owner;
  POLY_LIST items;
};

enum : std::uint8_t { POLY_CLOSED = 0x01 };

struct POLY_STORE {
  BARR vertices;
  BARR records;
  POLY_LIST groups;
  POLY_LIST free_vertices;
  POLY_LIST free_records;
  double value;
  int failed;
};

void poly_store_init(POLY_STORE* s, double value);
void poly_store_free(POLY_STORE* s);
std::int32_t poly_store_first_group(const POLY_STORE* s);
std::int32_t poly_group_add(POLY_STORE* s, std::uint8_t flags);
std::int32_t poly_add(POLY_STORE* s, std::int32_t group, std::uint8_t flags);
// The polyline's number after appending the vertex; 0 on failure.
std::int32_t poly_add_vertex(POLY_STORE* s, std::int32_t polyline, const D_POINT* p, double weight);
// Closes a polyline of more than one vertex: its vertices become a ring.
void poly_close(POLY_STORE* s, std::int32_t polyline);
std::uint8_t poly_flags(POLY_STORE* s, std::int32_t record);
std::int32_t poly_count(POLY_STORE* s, std::int32_t polyline);
std::int32_t poly_first(POLY_STORE* s, std::int32_t group);
std::int32_t poly_next(POLY_STORE* s, std::int32_t polyline);
// Vertex numbers with their point (z 0) and weight; 0 at the end of an open
// polyline (a closed one goes round).
std::int32_t poly_vertex_first(POLY_STORE* s, std::int32_t polyline, D_POINT* p, double* weight);
std::int32_t poly_vertex_next(POLY_STORE* s, std::int32_t vertex, D_POINT* p, double* weight);
std::int32_t poly_vertex_prev(POLY_STORE* s, std::int32_t vertex, D_POINT* p, double* weight);
// The vertex's data; its next link.
std::int32_t poly_vertex_get(POLY_STORE* s, std::int32_t vertex, D_POINT* p, double* weight);
int poly_vertex_set(POLY_STORE* s, std::int32_t vertex, const D_POINT* p, double weight);
// A closed polyline left with at most one vertex is no longer closed.
int poly_remove_vertex(POLY_STORE* s, std::int32_t polyline, std::int32_t vertex);
int poly_clear(POLY_STORE* s, std::int32_t polyline);
int poly_delete(POLY_STORE* s, std::int32_t group, std::int32_t polyline);

// The offset of every polyline of the source group by a distance running
// from d0 at its first vertex to d1 at its last (to the left for positive
// distances), into a new group of the destination: its number, 0 on failure
// (the partial group stays for the caller to free with the store). With the
// clip flag a sharp convex corner is cut off at |d × weight| from its vertex.
// A zero d0 copies the polylines; a polyline that collapses whole leaves
// nothing in the group.
std::int32_t poly_offset_group(POLY_STORE* source, POLY_STORE* destination, std::int32_t group, double d0, double d1,
                               int clip);

// The coincidence distance of the core (initially 0.2): a clipped corner
// closer than this to its mitre point keeps the mitre point.
extern double poly_coincidence_distance;
