// Contour rows (TPaths, each segment's coordinates as "TPaths" parameters)
// and slot rows (TSlots with their "SlotType"). The rows of one owner share
// its parameter list; each row's writer writes the parameters whose Hold1 is
// its own number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/model/modeldb.h"
#include "geom/kernel/vec.h"

struct CONTOUR;
struct ENT_HEADER;

struct PATH_ROW {
  std::int32_t PathID = 0;
  std::uint8_t IsParametric = 1;
  double Length = 0;
  double Square = -1;
  std::uint8_t IsTCuts = 0;
  std::vector<PARAM_ROW>* params = nullptr;  // the owner's list
};
void PathRowClear(PATH_ROW* row);
int PathRowAddParam(PATH_ROW* row, const PARAM_ROW& param);
// The machining works bound to the pieces of a contour: the ids of the works
// on the piece with that edge code, appended in the contour's order.
struct PATH_WORKS {
  void (*bound)(const void* context, std::int32_t edgeCode, std::vector<std::int32_t>* works) = nullptr;
  const void* context = nullptr;
};
// Contour loop of the contour (plane coordinates): lines kind 1, arcs kind 2
// with the point halfway along, a loop that is one circle kind 3 once. A
// spline run gives "NumKnots" and its control points. Each piece's works
// come first as kind 0 ("WorkID"). False when the perimeter cannot be
// measured, else true when a segment was written whole.
bool PathRowFromLoop(PATH_ROW* row, const CONTOUR* contour, std::int32_t loop, std::int32_t pathId, int isTCuts,
                     const PATH_WORKS* works = nullptr);
// A path object of lines, arcs and splines, in its own plane; each member's
// segment number is its "PathSide". False when its length cannot be measured.
bool PathRowFromObject(PATH_ROW* row, ENT_HEADER* object, std::int32_t pathId, int isTCuts);
bool PathRowWrite(const PATH_ROW& row, MODEL_DB* db, std::int32_t panelPos);

struct SLOT_CUT {
  std::int32_t id = 0;
  std::uint8_t side = 0;
  double width = 0, depth = 0, length = 0;
  std::uint8_t map = 0;
};
struct SLOT_ROW {
  std::int32_t SlotPos = 0;
  std::uint8_t Plane = 0;
  double BegX = 0, BegY = 0, EndX = 0, EndY = 0, Width = 0, Depth = 0;
  std::int32_t Map = 0;
  std::uint8_t IsParametric = 0;
  std::vector<PARAM_ROW>* params = nullptr;  // the owner's list
};
void SlotRowClear(SLOT_ROW* row);
bool SlotRowAddType(SLOT_ROW* row, std::int32_t slotType);
// The middle line from the origin along the direction, set off half the
// width to the side the normal's z gives; false when no frame can be built.
bool SlotRowPlace(SLOT_ROW* row, const SLOT_CUT& cut, const D_POINT& origin, const D_POINT& direction,
                  const D_POINT& normal, std::int32_t slotPos, std::int32_t slotType);
bool SlotRowWrite(const SLOT_ROW& row, MODEL_DB* db, std::int32_t panelPos);

// The slots of an attribute panel's "CNPropil" text (count, then seven items
// a slot: side, direction, p, w, d, q, length), placed on a panel of that
// thickness; a length of 0 takes the diagonal. False for a malformed text.
bool SlotsFromPropilText(const std::string& text, double thickness, double diagonal, std::vector<PARAM_ROW>* params,
                         std::vector<SLOT_ROW>* out);
