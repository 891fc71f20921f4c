// Runs of wall panels (panel elements of sub-kind 2) drawn between points or
// between ends of worktop edges. Unlike profile runs the panel run builds its
// pieces itself when the input ends, after shifting the starts that follow a
// corner: the objects wait in the run builder's pending objects and the
// pending pieces are emptied.
#pragma once

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// 3 finished; 6 with 17117 chosen (the caller turns to the walls prompt);
// 0 a break or an option not handled. The pieces drawn are built on every
// exit, also after a cancel.
int DrawPanelRun(int pick_edges);
// The placement of a panel piece from S to P: its local x from P towards S,
// its local y up, moved T off the line to the left of P->S.
MAT4 PanelRunPlace(const D_POINT& s, const D_POINT& p, double t);
// 1 for a worktop run object: ObjType 1 or 2 with an element of LongsType 0.
int PanelRunAccepts(ENT_HEADER* object);
