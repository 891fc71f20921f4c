// Hidden-line removal over polygon records, the preparation half: every piece
// of every body is brought into view coordinates (z grows towards the
// viewer), clipped by the view's planes, stripped of the faces that look
// away, given a table of face boxes ordered by nearest depth (its side record
// HL_DEPTH, kept in the record's nbrs slot) and stored in a contour set. Then,
// piece by piece, the piece's candidate edges are gathered into a visible-edge
// list HL_EDGES and cut down by the faces of the piece itself and of the
// pieces that may stand in front of it (hl_occlusion.h).
//
// One pass at a time, and never while a solid operation runs: an HlRun holds
// the record hooks (the side record travels through the set's file with
// them) and a user of the work record, and gives both back however it ends.
//
// Failures answer 0 or null; a failed load or occlusion step also clears
// hl_pass_ok, which the driver tests after each piece.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/viewdef.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/hl_edges.h"
#include "geom/solid/solid_state.h"

// --- Preparation of a piece --------------------------------------------------

// The view's world-to-view matrix (after extra when given) on every vertex;
// with the view's clipping on, the piece is clipped by its planes (faces for
// a full record, edges otherwise) and, in a perspective view, divided. 1
// ready, 2 nothing left after clipping, 0 failure. Face planes are not
// recomputed after the division: the caller checks the record.
int hl_piece_to_view(const MAT4* extra, const VIEW_PROJ* view, CNTR* piece);
// Removes the faces whose plane has c below the angle tolerance; with none
// left, nf becomes 0. 1 or 0.
int hl_mark_back_faces(CNTR* piece);
// Fills the face boxes and the depth order of the side record (made when missing). 1 or 0.
int hl_sort_faces_by_depth(CNTR* piece);

// The side record in the nbrs slot.
int hl_depth_alloc(CNTR* piece);
void hl_depth_free(CNTR* piece);
int hl_depth_clear(CNTR* piece);
// Room for boxes and order 0..n, keeping what is there. 1 or 0.
int hl_depth_reserve(CNTR* piece, int n);

// The record hooks of the pass: the side record follows the piece through the
// set's file; the size hook answers exactly what the write hook writes.
int hl_depth_grow_hook(CNTR* piece, int dv, int de);
int hl_depth_file_put_hook(BFS* stream, const CNTR* piece);
int hl_depth_file_get_hook(CNTR* piece, BFS* stream);
std::int32_t hl_depth_size_hook(const CNTR* piece);

// Face numbers by zmax of the boxes in use (set by the depth sort), larger
// first: negative when p comes first.
int hl_face_depth_compare(int p, int q);

// --- Edge lists ------------------------------------------------------------------

// Sets HL_EDGE_SILHOUETTE on the contour edges of a record with planes.
void hl_mark_silhouette_edges(CNTR* piece);
// The candidate edges of the piece: those sharing a bit with mask | 0x10,
// and every classified one (flag bits 0-3) when mask has 0x40; the vertices
// they use, renumbered; the piece's planes turned towards the viewer. Null on failure.
HL_EDGES* hl_edges_from_piece(CNTR* piece, int mask);
// The visible edges of summary n's piece against itself and its neighbour
// list, the piece record used for loading. Null when none is visible or on
// failure (then hl_pass_ok is cleared).
HL_EDGES* hl_piece_visible_edges(CNTR_SET* set, int n, CNTR* piece, int mask);

// --- The pass ----------------------------------------------------------------------

// Takes the pass: refused (message 13004 "hl_run", active() false) while a
// solid operation runs, another pass runs or the record hooks are held.
// Installs the hooks and holds a user of the work record (so no solid
// operation starts meanwhile); the destructor frees the set, the side
// records it made and the work record's, and clears the hooks.
class HlRun {
 public:
  HlRun();
  ~HlRun();
  HlRun(const HlRun&) = delete;
  HlRun& operator=(const HlRun&) = delete;

  bool active() const { return owner_; }
  static bool running();

  // Phase one, for each piece the driver loads: to view coordinates and
  // clipped, planes, back faces removed, face boxes and order; stored in
  // the set with a side record holding the drawing values. The piece keeps
  // its view form, its nbrs slot empty again. 1 stored, 2 nothing to show,
  // 0 failure.
  int add_piece(const MAT4* extra, const VIEW_PROJ* view, CNTR* piece, const HL_DEPTH* values = nullptr);
  // Between the phases: each piece's list of pieces that may hide it. 1, or 2.
  int build_neighbours();
  // Phase two: the visible edges of summary n (hl_piece_visible_edges
  // through the work record); the caller frees the list.
  HL_EDGES* visible_edges(int n, int mask);

  CNTR_SET* set() { return &set_; }
  // The record pieces are loaded into (the work record).
  CNTR* piece() { return solid_state.cntr_work; }

 private:
  bool owner_ = false;
  bool set_open_ = false;
  CNTR_SET set_{};
};
