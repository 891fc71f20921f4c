// Placing panel-type long elements (worktops, wall panels: sub-kinds 0 and
// 1) along cabinet fronts: by two points, along one picked cabinet, between
// two picked cabinets, or along every cabinet of the room at once. Each way
// works out a placement record (a run A->B with its end blocks and corner
// cuts), shortens it against the long elements of the same sub-kind already
// there, and hands it to the run builder's current item for
// PendingElementAdd.
//
// Results: 3 done, 0 failed or cancelled, 6 another option chosen (its id in
// the input answer), other codes as the input request gave them. Sizes the
// catalogue cannot give fall back to the defaults below. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/elements/elem_desc.h"
#include "furniture/room/placement/place_record.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

constexpr double LONG_DEFAULT_WIDTH = 600;
constexpr double LONG_DEFAULT_THICKNESS = 16;
constexpr double LONG_DEFAULT_LIMIT = 3000;
constexpr double LONG_PREVIEW_HEIGHT = 32;

// A run from a to b. An end block's negative value lengthens the element at
// that end. Corners 0 and 3 belong to the A end, 1 and 2 to the B end.
struct LONG_PLACE_REC {
  D_POINT a{}, b{};
  CUT_PART end_b{}, end_a{};
  CUT_ITEM corners[4]{};
  std::int32_t merged = 0;
};

// An object's box in its own frame, its placement and the object.
struct LONG_BOX {
  D_POINT min{}, max{};
  MAT4 placement{};
  ENT_HEADER* object = nullptr;
};
// The work list of boxes the runs are shortened against.
std::vector<LONG_BOX>& long_boxes();

// The catalogue sizes of CurElemDesc with the defaults: width, thickness,
// longest piece.
double LongCurWidth();
double LongCurThickness();
double LongCurLimit();

// The placing steps (the options of the element command).
int LongByPoints();                          // 28577
int LongPickCabinets();                      // 28607
int LongAlongCabinet(ENT_HEADER* cabinet);   // 3 or 0
int LongAutoMenu();                          // 17117
int LongAlongAllWalls(int sub_kind);
int LongBetweenCabinets(int sub_kind);       // 28608
// The offset across the run: a typed number, or 28658 for minus the third
// size of CurElemDesc's panel block.
int LongOffsetPrompt(double* offset);

// Length := |AB| lengthened by each negative end value; corner i := corner
// record i's type and three values; side values 0.
void LongRecordToDesc(const LONG_PLACE_REC& r, ElemDesc* d);
// The element's placement: its frame at A towards B, moved back along the
// run by a negative A-end value.
MAT4 LongRecordPlacement(const LONG_PLACE_REC& r);
// Fills the record from a cabinet's placement information: the upper front
// line lowered by the thickness, or the lower front line; its end blocks
// and corner records.
void LongRecordFromInfo(const PLACE_DESC& info, int upper, double thickness, LONG_PLACE_REC* r);
// The automatic runs sorted (by A.x, within 0.1 by A.y) and merged where
// collinear, at most 600 across and touching within 3 while the whole stays
// within the limit; sub-kinds other than 0 are first put at the level, sub-
// kind 0 merges only runs at one height (within 1). Merged ones are marked.
void LongMergeRecords(std::vector<LONG_PLACE_REC>* records, int sub_kind, double level, double limit);
// The end the second point gives by points: level with S (or straight above
// it when the rise is the larger), at most the limit away.
D_POINT LongPointsEnd(const D_POINT& s, const D_POINT& e, double limit, int* vertical);
// The signed run length between cabinets cut to the limit; 0 when the sides
// lie closer than ten tolerances.
double LongBetweenLength(double f, double limit);

// Appends to the work list the box of every furniture object of ObjType 1
// or 2 with that LongsType.
void CollectLongBoxes(int sub_kind);
// Shortens the run against the work list's boxes; 0 when nothing is left.
int TrimRunByLongs(LONG_PLACE_REC* r);

// Pick filters: the root cabinet whose top lies within 1000..3000 (upper)
// or at most 1700 (lower), or an element of ObjType 1 or 2 of LongsType 1
// (upper) or 0 (lower); else null.
ENT_HEADER* PickUpperCabinet(ENT_HEADER* picked);
ENT_HEADER* PickLowerCabinet(ENT_HEADER* picked);

// Fills the placing slots of furn_elem_seams.
void long_placement_install();
