// Contour sets: any number of pieces (polygon records, cntr.h) kept in a
// temporary file of the set, one file form per slot, with a summary of each
// piece in memory (id, slot, box, state, marks, neighbour list). Work code
// loads one or two pieces at a time, changes them and stores them back;
// pieces are never removed, only marked.
//
// The file is made by mkstemp in $TMPDIR (else /tmp) with the prefix "j7",
// mode 0600, and unlinked as soon as the buffered stream holds it open, so no
// set file outlives its set, whatever ends the process.
//
// Failures answer 0 (or 2 where a result says so): the buffered stream
// reports its own file errors, a set or a list that would pass its 16-bit
// counts is storage error kind 12, an unknown id polygon error 1004.
// Summaries and slots are numbered from 1.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/files/bfs.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"

// The limits every stored piece keeps to.
constexpr int CNTR_PIECE_VERTS = 250;
constexpr int CNTR_PIECE_EDGES = 400;
constexpr int CNTR_PIECE_RINGS = 222;
constexpr int CNTR_PIECE_FACES = 202;

enum CntrSummaryState : std::int16_t {
  CNTR_STATE_ACTIVE = 0,
  CNTR_STATE_TAKEN = 1,     // kept or joined
  CNTR_STATE_FINISHED = 2,  // or changed by an intersection
  CNTR_STATE_DROPPED = -1,
  CNTR_STATE_OUTSIDE = -2,  // outside the other operand's box
};

struct CNTR_SUMMARY {
  std::int16_t id;
  std::int16_t slot;
  std::int16_t mark;  // body assembly: orientation; the solid operations: 1 fell apart, 2 too large
  std::int16_t state;
  std::int16_t nbr_count;
  std::int32_t nbr_start;  // index in the set's nbr_index where the list starts
  D_POINT box[2];          // minimum, maximum
};

// A file slot: where a piece lies and the room it was given.
struct CNTR_SLOT {
  std::int32_t offset;
  std::int32_t size;
};

struct CNTR_SET_FILE {
  BARR slots;  // CNTR_SLOT
  BFS file;
  char file_name[260];  // as made; the file itself is already unlinked
};

struct CNTR_SET {
  BARR sums;       // CNTR_SUMMARY, in the order the pieces were added
  BARR nbr_index;  // int32 summary numbers: every summary's neighbour list in turn
  CNTR_SET_FILE store;
  std::int32_t remaining;  // summaries still in state 0
  std::int32_t count;      // pieces added
  std::uint8_t classify;   // body assembly classifies the pieces' edges
};

// 1 when two boxes lie apart (bbox_disjoint is the usual test).
using CntrBoxTest = int (*)(const D_POINT a[2], const D_POINT b[2]);

int cntr_set_init(CNTR_SET* set);
void cntr_set_clear(CNTR_SET* set);
// Closes (and so deletes) the file, frees the arrays and clears the record.
void cntr_set_free(CNTR_SET* set);
int cntr_set_file_open(CNTR_SET_FILE* f);
int cntr_set_file_close(CNTR_SET_FILE* f);

// Stores the record as a new piece with its type as mode and a summary; the
// record's box is recomputed from its vertices first.
int cntr_set_add(CNTR* record, CNTR_SET* set);
// Stores a contour of any size as pieces within the piece limits: the first
// keeps the record's id, the others take ids from the counter. The record is
// left holding the last piece. 1, or 0.
int cntr_set_add_split(CNTR_SET* set, std::int16_t* counter, CNTR* record);
// Writes the record at the end of the file; the new slot's number, 0 on failure.
int cntr_set_append_piece(CNTR_SET* set, const CNTR* record, int mode);
// Reads slot n into the record, growing it as needed.
int cntr_set_load(CNTR_SET* set, int n, CNTR* record);
// Writes the record back to slot n: in place while it fits the slot's room,
// else at the end of the file, the slot following it.
int cntr_set_store(CNTR_SET* set, int n, const CNTR* record, int mode);
// The first summary with the id, copied out, and its number (may be null).
int cntr_set_find(const CNTR_SET* set, int id, CNTR_SUMMARY* out, int* number);
CNTR_SUMMARY* cntr_set_summary(const CNTR_SET* set, int n);
const CNTR_SLOT* cntr_set_slot(const CNTR_SET* set, int n);
// Summary number k of summary n's neighbour list (k from 0).
std::int32_t cntr_set_neighbour(const CNTR_SET* set, int n, int k);

// The neighbour lists of A's active pieces against B's (a piece is never its
// own neighbour): a piece of B belongs to the list when the test says the
// boxes are not apart. Progress 5316; 1, or 2 after a user break or a list
// that cannot grow (the lists built so far stay).
int cntr_set_process(CntrBoxTest test, CNTR_SET* a, CNTR_SET* b);
// The same with both boxes of every pair widened by g, lists built for B's
// pieces against A.
int cntr_set_process_grown(CntrBoxTest test, double g, CNTR_SET* a, CNTR_SET* b);
// Every summary not in state 0 gets state 2; remaining counts those in state 0.
void cntr_set_mark_done(CNTR_SET* set);
// Moves every piece of every set of the block array (CNTR_SET elements) by
// the matrix: each is loaded, its vertices transformed, its planes made again
// (full pieces), its box taken anew into the piece and its summary, and
// stored back. 0 at the first piece that fails; the pieces before it stay moved.
int contour_sets_transform(BARR* sets, const MAT4* matrix);

// Selects, by bit 7 of the face flags, a connected chunk of faces from the
// first face on that keeps to the piece limits, and records the border edges
// (a face on both sides, one of them selected) in the record's neighbour
// array: the dihedral angle and the record's id. The number of faces
// selected; 0 on failure (1003 for a border angle that cannot be formed).
int cntr_chunk_faces(CNTR* record);
