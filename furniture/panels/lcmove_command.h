// "lcmove": moving the selection from the centre of its box to the centre of
// other objects' box along one axis of the user frame, or freely in the frame
// of a picked group; and the niche measuring that "obget" runs: the free box
// the faces around a point enclose, its width, height and depth stored into
// three macro variables.
//
// Move and niche state are process-wide, main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

constexpr std::int32_t LCMOVE_COMMAND = 7063;

struct LCMOVE_STATE {
  D_POINT base{};
  D_POINT offset{};
  int mode = 0;  // 2 while a move is previewed
};
extern LCMOVE_STATE lcmove_state;

// The niche box: corners numbered as the box face table, and per direction
// slot (0 +Z, 1 -Z, 2 +Y, 3 -Y, 4 +X, 5 -X) whether a face bounds it.
struct NICHE_BOX {
  D_POINT corners[8]{};
  int bounded[6] = {};
};
extern NICHE_BOX niche_box;

// Handler of 7063.
int CmdLcMove();
// Moves the selection by the constrained displacement from base to the point
// answered; target is the point offered first. 3 moved (the empty answer
// moves by nothing), else the answer's status.
int LcMoveByCentres(const D_POINT& base, const D_POINT& target);
// The selection moved freely in the frame of its first object, which must be
// a Group: 3 moved, 0 when it is not a Group, else the answer's status.
int LcMoveInGroupFrame();
// The displacement from the base to the cursor (both world) kept along one
// user axis: not the one nearest the view direction, the larger of the other
// two components. The constrained point in world.
D_POINT LcMoveConstrained(const D_POINT& base, const D_POINT& cursor, const D_POINT& view_direction);
int LcMovePreviewAxis(const D_POINT& cursor, int draw);
int LcMovePreviewFrame(const D_POINT& cursor, int draw);
// The box of the selected objects (from +1e35 / -1e35); box[0] min, box[1] max.
void SelectionExtents(D_POINT box[2]);

// The box from the hits of the last NicheProbe; 1 when a face bounds it.
int NicheCompute();
int NichePreview(const D_POINT& cursor, int draw);
// Three macro variables, then a point (asked with the prompt; null or empty:
// the command's own): 3 with the extents stored, the first answer that is
// not a variable or the point's status otherwise, 0 when a value cannot be
// stored or no face bounds the niche.
int NicheMeasure(const char* prompt = nullptr);

void lcmove_command_install();
