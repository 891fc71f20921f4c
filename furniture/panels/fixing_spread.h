// Spreading one element of a fixing kind along a panel edge and setting its
// pieces: the element's placement rule (an HLORDER row) decides where along
// the edge the piece goes and how many times; each piece is a copy of the
// hole's model placed in the edge's frame and made a member of the fixing
// group.
//
// The edge runs from P1 to P2 on the panel's mid-plane; P3 lies in that
// plane off the edge, on the inward side. In the edge frame x runs along the
// edge, y along the panel's normal and z into the panel.
//
// Failures: a missing order, hole, position table or macro file is reported
// (13001 with a field of 29474) and places nothing for that element; the
// answers are counts and 1/0, never exceptions.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct FixingTables;
struct OBFIX_FIX;
struct OBFIX_HOLE;
struct OBFIX_ORDER;

// Set while the fixing being placed comes from an object's "Fix" list on its
// edge 1 or 3 (rectangle elements 7 and 5): its pieces are given a half turn.
// The position enumerator of the fixing placement sets and clears it.
extern int fixing_half_turn;

// One piece to place: the hole, its reference position along the edge, the
// mirror mark and the offsets (along, across the thickness, into the panel).
struct FIXING_PLACE {
  OBFIX_HOLE* hole = nullptr;
  double x = 0;
  int mirror = 0;
  double dx = 0, dy = 0, dz = 0;
};

// What a macro-driven rule (types 5 and 6) is told about the edge: the panel
// that owns the fixing group, the contour and element of the edge.
struct FIXING_EDGE_CONTEXT {
  ENT_HEADER* panel = nullptr;
  std::int32_t contour = 0, element = 0;
};

// The pieces the row's rule puts on an edge of length d, with mn and mx the
// smallest and largest HFX of the row's placement group. Missing orders,
// holes and tables are reported; the pieces found so far are kept.
std::vector<FIXING_PLACE> FixingSpreadPlan(FixingTables& tables, const OBFIX_FIX& row, double d, double mn, double mx,
                                           const FIXING_EDGE_CONTEXT& edge);

// The edge frame: origin P1, x towards P2, z towards P3 (into the panel),
// y along the panel's normal.
MAT4 FixingEdgeFrame(const D_POINT& p1, const D_POINT& p2, const D_POINT& p3);

// The transform of a piece from its model's coordinates into the world:
// turned about the edge by the hole's angle, moved to (x + dx, across, into),
// half turns for the flag and the side, mirrored across the plane square to
// the edge through x, then placed in the edge frame.
MAT4 FixingPieceMatrix(const OBFIX_HOLE& hole, double x, int mirror, const D_POINT& p1, const D_POINT& p2,
                       const D_POINT& p3, double t, int side, double dx, double dy, double dz);

// Spreads the row on the edge into the group (its owner is the panel); the
// number of pieces placed.
int SpreadFixingRow(const OBFIX_FIX& row, ENT_HEADER* group, const D_POINT& p1, const D_POINT& p2, const D_POINT& p3,
                    std::int32_t contour, std::int32_t element, double t, int side, double mn, double mx,
                    std::int32_t karkas);

// A copy of the hole's model (loaded from the tables' folder on first use and
// kept in the hole) placed by FixingPieceMatrix and appended to the group; 1,
// or 0 when the hole has no model, the model does not load or the group is no
// Group.
int PlaceFixingPiece(OBFIX_HOLE* hole, double x, int mirror, const D_POINT& p1, const D_POINT& p2, const D_POINT& p3,
                     double t, int side, double dx, double dy, double dz, ENT_HEADER* group, std::int32_t karkas);

// The group's box made again from its members, in the group's own frame.
void FixingGroupBox(ENT_HEADER* group);

// The attributes of a placed piece: ObjType 0, PlaceType 0, KarkasNumb,
// FurnType "040400", AutoPlace 1, UnitCode "9100", PriceID the hole's HLFix
// and ElemName its material name when it has one.
void SetFixingPieceAttributes(std::int32_t karkas, ENT_HEADER* piece, const OBFIX_HOLE* hole);
