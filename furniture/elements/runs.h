// Runs of long elements: while a run of plinths, cornices, edgings or wall
// panels is drawn, each piece waits as a pending item (a copy of the current
// description with the piece's points). When drawing ends the pieces are
// cleaned up here (collinear pieces merged, corners joined, the neighbours
// that mitre each end found, panel starts shifted at corners) and the
// element command builds them.
//
// Points coincide within 0.1; pieces within 65 of each other join. The merge
// limit of a piece is its sheet material's greatest length, 3000 when the
// material has none. Nothing here reports; sizes the catalogue cannot give
// fall back to each routine's defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/elements/elem_desc.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// One pending piece of a run. Move-only, as its description is.
struct ELEM_RUN_ITEM {
  ElemDesc desc;
  MAT4 place{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};  // a panel piece's placement, local x along it
  D_POINT pt_a{};        // the first point given (a bent piece's start)
  D_POINT pt_b{};        // the second point; a bent piece's corner
  D_POINT pt_c{};        // a bent piece's end
  double bend_radius = 0;
  D_POINT prev_far{};    // far end of the neighbour at pt_a, when has_prev
  D_POINT next_far{};    // far end of the neighbour at pt_b, when has_next
  std::int32_t has_prev = 0, has_next = 0;
  std::int32_t bend = 0;     // non-zero: a bent piece (a curved wall's own code)
  std::int32_t deleted = 0;  // merged into another piece; skipped by everybody
};

// One straight wall segment of a run laid along the room's walls.
struct WALL_RUN_SEG {
  D_POINT p0{}, p1{};
  std::int32_t removed = 0;  // dropped (a duplicate, or merged into another)
};

// The run builder: the pending element list, the pending object list and
// the current item, one instance owned by the module (elem_run_builder()).
// The element command resets it before every handler; the input loops fill
// the current item and append it.
class ElemRunBuilder {
 public:
  ElemRunBuilder() = default;
  // Pending objects still held at the program's end are left to it: the
  // object model may be gone by then.
  ~ElemRunBuilder() = default;
  ElemRunBuilder(const ElemRunBuilder&) = delete;
  ElemRunBuilder& operator=(const ElemRunBuilder&) = delete;

  // Everything released: the items' descriptions, and the pending objects
  // that nobody took (destroyed).
  void Reset();
  // A copy of the current item appended (its description copied whole).
  void AppendCurrent();
  // The last item taken back into the current one; *start gets where the
  // run goes on from (a bent piece's middle point, else its start). False
  // when there is none.
  bool TakeBackLast(D_POINT* start);
  // The pending objects handed over to the caller; the list is then empty.
  std::vector<ENT_HEADER*> TakeObjects();

  std::vector<ELEM_RUN_ITEM> items;
  std::vector<ENT_HEADER*> objects;
  ELEM_RUN_ITEM current;
  // Filled only while a run is laid along the walls.
  std::vector<WALL_RUN_SEG> wall_segs;
};
ElemRunBuilder& elem_run_builder();

// The greatest length of one piece when the material gives none.
constexpr double ELEM_RUN_MAX_LENGTH = 3000;
// The merge limit of the piece (its sheet's length, else ELEM_RUN_MAX_LENGTH).
double RunMergeLimit(const ElemDesc& d);
// The description's length field by kind (kind 1 the first size, 2 the
// profile length, 3 the first arc value, 4 the rail length); other kinds none.
void RunSetLength(ElemDesc* d, double length);
double RunGetLength(const ElemDesc& d);

// Over the module's pending element list:
// merges collinear touching straight pieces and, with the corner option of
// the module on, joins pieces at corners;
void RunJoinItems();
// finds each straight piece's neighbours at its ends (prev_far, next_far)
// and lets a piece absorb one that continues it backwards within the limit;
void RunLinkNeighbours();
// in a panel run drawn by points, moves the start of each piece that
// follows a corner by the panel thickness (T, 10 when unknown): +90 degrees
// by T, -90 by -T, other left turns by T sin(a), right turns not at all.
void RunShiftStartsAtCorners();
// 2 when R is Q (within 0.1); else 1, -1 or 0 for P->R in the same, the
// opposite or neither direction as P->Q; -99 when either has no length.
int RunTurnRelation(const D_POINT* p, const D_POINT* q, const D_POINT* r);

// Rubber-band previews of the pending pieces (the preview slot 1): profile
// pieces as boxes of their section (30 by 50 when unknown), bent ones as
// their legs and fillet; panel pieces as boxes of their width and thickness
// (600 and 10 when unknown) through their placement.
void RunPreviewProfiles();
void RunPreviewPanels();
// The box of a piece from start to end: its footprint of the depth beside
// the segment (side 0 left at the offset, 1 centred, 2 right at the
// offset), its top at height + lift; 12 edges and the segment itself.
void PreviewElementBox(const D_POINT* start, const D_POINT* end, double depth, double height, int side, double offset,
                       double lift);
