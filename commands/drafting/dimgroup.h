// The command word dimgroup (3003): a group dimension (a row of linear
// dimensions made by the chain builder, carrying its point list as block
// 405) picked and edited: points added, moved and deleted, the direction
// (horizontal, vertical, free), the order (a chain, or baseline sets from
// the first or the last point), the dimension line's place and the step of
// stacked baseline lines, the graphic style (style); Enter rebuilds it in
// place as one undo step, in the style of its first dimension.
//
// The point list is the chain's descriptor (scene/drafting/dim_chain.h):
// flags (bit 0 from the first point, bit 1 from the last, bit 3
// horizontal, bit 4 vertical), the direction from the points towards the
// dimension line, the line's point, the style words, the step, a value and
// the points. Its block is 98 + 24 n bytes after its length field.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "scene/drafting/dim_chain.h"
#include "scene/drafting/draft_types.h"

struct ENT_HEADER;

using DIMGROUP_REC = DIM_CHAIN;

// What the command keeps while it runs (and the action between runs).
struct DIMGROUP_STATE {
  std::int32_t action = 17530;     // 17534 add, 17530 delete, 17529 move, 17802 line place, 17803 step
  std::int32_t direction = 17676;  // 17025 horizontal, 17026 vertical, 17676 free
  std::int32_t order = 17678;      // 17678 chain, 17804 from the first, 17805 from the last
  int taken = 0;                   // a point moved that is not put down yet
  D_POINT taken_point{};
  DIMGROUP_REC rec;                // the record being edited
  DIM_REC dim{};                   // a member dimension's data: the style the rebuild takes
  int has_dim = 0;
};
extern DIMGROUP_STATE dimgroup_state;

// The record as the object's block 405 (the old one freed); 0 when it would
// not fit (the object unchanged).
int dimgroup_write_block(ENT_HEADER* object, const DIMGROUP_REC* rec);
// The object's block into the record (its points emptied first); 0 for no
// block or a damaged one.
int dimgroup_read_block(ENT_HEADER* object, DIMGROUP_REC* rec);
// A copy, the direction, the line's point and every point through the
// matrix when one is given.
void dimgroup_copy(DIMGROUP_REC* target, const DIMGROUP_REC* source, const MAT4* matrix);
// -1, 0 or 1: two points by where their feet lie along the dimension line
// of dimgroup_state.rec (y when the direction is mostly along x, else x),
// ascending, descending for the order 17805; closer than the length
// tolerance is equal.
int dimgroup_compare(const D_POINT* a, const D_POINT* b);
// The points sorted (the record becomes dimgroup_state.rec's direction for
// the comparison) and the line's point moved to the foot of the first point.
void dimgroup_sort(DIMGROUP_REC* rec);
// Asks for one point of the list (a point near one shown, or its number
// from 1) and removes it, returning it through taken when given. A number
// outside the list (13211) or a place with no point (13520) asks again.
// 3 with the point taken; keywords and Enter as the request gave them.
int dimgroup_pick_point(DIMGROUP_REC* rec, const std::int32_t* options, D_POINT* taken, const MAT4* matrix);

// The preview of dimgroup_state's record as rubber lines (the cursor is not
// used): the group as Enter would make it, or its extension and dimension
// lines when it cannot be made. 1 drawn, 0 stopped by a waiting mouse move.
int dimgroup_preview(int x, int y);

int cmd_dimgroup();
void dimgroup_set_handlers();
