// Splitting faces that are too large for one piece. A face's size is the sum
// over its rings of the ring's edges plus one; a face over 250 is oversized.
// The bisecting cutter halves an oversized face by the plane through the
// middle of the longest side of its box, as often as it takes, and records
// where it divided an edge (so point lists the record was made from can be
// cut alike). The diagonal cutter divides it by chords between two of its
// vertices led round its holes. After a cut every outer ring gets a face of
// its own and each hole goes to the face whose outer ring holds it. Cut
// edges have the flags 8 (flat).
//
// Failures answer 0 and leave the cuts made so far (the caller drops the
// record): a refused growth, polygon errors of the ring operations, and
// polygon error 1014 when an oversized face cannot be cut.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"

constexpr int CNTR_FACE_SIZE_MAX = 250;

// Where a cut divided an edge: the edge's two ends and the new point.
struct CNTR_CUT_RECORD {
  D_POINT a, b, c;
};
static_assert(sizeof(CNTR_CUT_RECORD) == 72);

// The regrouping list: a ring, its new face, its area as a hole or as an
// outer ring, and the outer ring chosen to hold it.
struct CNTR_RING_ITEM {
  std::int16_t ring;
  std::int16_t face;
  double hole_area;
  double outer_area;
  std::int16_t candidate;
};

// The face's size, or -1 for a broken ring.
int cntr_face_size(const CNTR* r, int f);
// The first face whose size is over 250, else 0.
int cntr_find_oversized_loop(const CNTR* r);
// Bisects every oversized face until none is left. Cut records are
// appended to cuts (a BARR of CNTR_CUT_RECORD) unless it is null. 1 or 0.
int cntr_merge_sorted_entries(CNTR* r, BARR* cuts);
// Adds the chords of face f along the sorted crossing list (the stretches
// inside the face), splitting crossed edges and recording their cuts. 1 or 0.
int cntr_insert_cut_chords(CNTR* r, int f, CNTR_CROSS_LIST* list, BARR* cuts);
// The same with the chords' edge flags given (the plane clipping's are 0).
int cntr_insert_chords(CNTR* r, int f, CNTR_CROSS_LIST* list, BARR* cuts, int flags);
// Cuts every oversized face by diagonal chords; with a set, then stores the
// record's faces in it as pieces within the piece limits (the first keeps
// the record's id, the others take ids from the counter). 1 or 0 (1014).
int cntr_split_long_loops(CNTR* r, CNTR_SET* set, std::int16_t* counter);
// Gives every outer ring of face f a face of its own and each hole to the
// face that holds it. 1 or 0.
int cntr_copy_loop(CNTR* r, int f);
// The work of cntr_copy_loop with its ring list (BARR of CNTR_RING_ITEM).
int cntr_regroup_rings(CNTR* r, int f, BARR* list);
// Writes every face's number after n into the sides of its rings' edges.
void cntr_renumber_loops_from(CNTR* r, int n);
// Divides face f, when it is oversized, into faces within the size (by the
// bisecting cutter); the new faces take f's plane, flags and material. 1 or 0.
int cntr_divide_face(CNTR* r, int f);

// Diagonal cutter geometry on the record's vertices: twice the signed area
// of the triangle a, b, c seen from the side the normal points to; the sign
// of the first ring of face f about its own normal (+1 when not negative).
double tri_orientation_value(const CNTR* r, int a, int b, int c, const D_POINT* normal);
int ring_orientation_sign(const CNTR* r, int f);
int interval_overlap(double a, double b, double c, double d);
int segments_bbox_overlap(const D_POINT* a, const D_POINT* b, const D_POINT* c, const D_POINT* d);
int segment_intersection_3d(const D_POINT* a, const D_POINT* b, const D_POINT* c, const D_POINT* d, D_POINT* out);
int nearer_vertex(const CNTR* r, int u, const D_POINT* point, int v);
