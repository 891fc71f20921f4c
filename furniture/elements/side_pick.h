// Pointing at a side of a cabinet: the edge of its top or bottom face nearest
// the cursor, or the deepest drawn edge under it; the questions that wrap
// those picks, the rubber bands the long-element placing draws while it asks,
// and the small value questions of the element editing commands.
//
// Pick results: 3 found, 4 nothing suitable, 0 the pick failed. Question
// results are the input request's (3 done, 2 left, 6 a keyword, 0 break).
// Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "macro/request.h"

struct ENT_HEADER;

struct ELEM_EDGE {
  D_POINT a, b;
};

// What the picks and rubber bands share between a placing procedure's calls.
struct SIDE_PICK_STATE {
  // Sides are taken on the cabinet's top face (else its bottom face).
  std::int32_t upper = 0;
  // The caller's mode while a side question runs.
  std::int32_t mode = 0;
  // The index (0..3) of the last side taken.
  std::int32_t last_edge = 0;
  // The deepest edge offered to PickNearestEdge so far.
  ELEM_EDGE best{};
  std::int32_t best_valid = 0;
  // The rubber band: its start, the element's width and height, the box
  // mode (0 beside, 1 centred, 2 the other side) and the longest run.
  D_POINT start{};
  double width = 0, height = 0;
  std::int32_t box_mode = 0;
  double limit = 0;
  // Stretching: start R0, end R1, limit point R2, the moving end, the upper
  // length limit, the offset added to signed lengths and the length mode.
  D_POINT run[3]{};
  D_POINT moving{};
  double upper_limit = 0, offset = 0;
  std::int32_t stretch_mode = 0;
};
extern SIDE_PICK_STATE side_pick_state;

// The side of the face (corners 4..7 of the placement box when upper, else
// 0..3) whose projection holds p and lies nearest to it, within 500, all in
// the view plane (p in view coordinates, the corners in world coordinates):
// its index 0..3 and corners, or -1.
int SideEdgeNearest(const D_POINT corners[8], const D_POINT& p, int upper, D_POINT* a, D_POINT* b);
// 1 when edge e lies deeper than f at the cursor (view coordinates): each
// edge's depth interpolated along its length in the view plane. An edge
// shorter than the tolerance never replaces and is never replaced.
int EdgeDeeperAtCursor(const ELEM_EDGE& e, const ELEM_EDGE& f, const D_POINT& cursor);

int PickCabinetSide(int x, int y, ENT_HEADER** object, D_POINT* a, D_POINT* b);
int PickCabinetSideAtCursor(D_POINT* a, D_POINT* b, ENT_HEADER** object);
int PickNearestEdge(int x, int y, int* index, ENT_HEADER** object, ELEM_EDGE* edge);
int PickNearestEdgeAtCursor(int* index, ENT_HEADER** object, ELEM_EDGE* edge);

// A custom pick of PickEdgeAsk: 3 with the object, the edge and its flag.
using EdgePickFn = int (*)(ENT_HEADER** object, ELEM_EDGE* edge, int* flag);
// Ask until a side (an edge) is found; an empty scene says 13112 (and gives 0,
// PickEdgeAsk 2), nothing under the cursor 13115 and asks again.
int PickCabinetSideAsk(int mode, const char* prompt, const std::int32_t* keywords, const std::int32_t* options,
                       ReqPointFn draw, ENT_HEADER** object, ELEM_EDGE* edge);
int PickEdgeAsk(int mode, const char* prompt, const std::int32_t* keywords, const std::int32_t* options,
                ReqPointFn draw, ENT_HEADER** object, ELEM_EDGE* edge, EdgePickFn custom);

// The side of the axis-aligned rectangle P-Q nearest T (flag 0 an x side,
// 1 a y side), at P.z when upper, else Q.z; ties keep the earlier side.
void NearestBoxSide(const D_POINT& p, const D_POINT& q, const D_POINT& t, D_POINT* a, D_POINT* b, int* flag);

// The box of an element from A to B, rising towards C, width w and height h,
// marked in all views; A-B drawn as a rubber line with its length mark.
void RunBoxPreview(const D_POINT& a, const D_POINT& b, const D_POINT& c, double w, double h, int mode);
// The end a run by points takes for the cursor point: vertical when the
// cursor lies higher than it lies aside, else level with the start; at most
// the limit from the start. *vertical tells which.
D_POINT RunEndForCursor(const D_POINT& start, const D_POINT& cursor, double limit, int* vertical);
// The stretched end for the cursor (world) and its length as the mode counts it.
double StretchLength(D_POINT* out, const D_POINT& cursor, int show);
// Rubber bands (the request's draw callbacks, screen points).
int SidePreviewDraw(int x, int y);
int LinePreviewDraw(int x, int y);
int RunPreviewDraw(int x, int y);
int StretchPreviewDraw(int x, int y);
int StretchPreviewLimitedDraw(int x, int y);

// Value questions of the editing commands: 3 with the value; a cancel or a
// failure 0.
int AskValue12(double* out);
int AskValue12Neg(double* out);
int AskPoint2(D_POINT* out);
int AskPoint3(D_POINT* out);
int AskValue16056(double* out);
