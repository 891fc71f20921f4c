// Runs of profile elements (plinths, cornices, edgings, balusters) drawn
// piece by piece: by points one after another, or snapped to the edges of
// objects under the cursor, or as one bent piece. Each piece waits in the
// run builder (runs.h) for the element command to build it; the description
// drawn is CurElemDesc, filled from its template by the calling handler.
//
// Results of the loops: 3 finished; 6 an option the caller handles (its id
// in inp_answer.chosen_id); 0 a break, a failure or an option not handled.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/kernel/vec.h"
#include "macro/request.h"

struct ENT_HEADER;

// What a run snaps to: 3 edgings on worktops and wall panels, 4 cornices,
// 5 plinths, 6 the sub-kind-6 elements, 7 balusters.
struct PROFILE_RUN_PARAMS {
  std::int32_t pick_edges = 0;   // 1: points snap to edges of objects
  std::int32_t target = 3;
  std::int32_t single_bend = 0;  // 1: the run is one bent piece
};

// An edge taken as a piece: two points (a straight edge) or start, corner
// and end with a radius (a rounded corner, bent set).
struct RUN_EDGE_PIECE {
  D_POINT pt[3]{};
  std::int32_t bent = 0;
  double radius = 0;
};

int DrawProfileRun(PROFILE_RUN_PARAMS params);
int DrawPlinthRun(int pick_edges, int single_bend);

// 1 when the root object passes the run's filter (ObjType, LongsType and
// the height of its extents, as the target wants).
int ProfileRunAccepts(ENT_HEADER* object, int target);
// The edge under the screen position of an object the run accepts: true with
// the object and the piece.
bool PickedEdgeAsPiece(int x, int y, int target, ENT_HEADER** object, RUN_EDGE_PIECE* piece);
// The object's edge the last edge pick found, when the object passes the
// target's filter: 1 with the piece, else 0.
int ObjectEdgeAsPiece(ENT_HEADER* object, int target, RUN_EDGE_PIECE* piece);
// The edge under the answer's screen point: 1 with the piece from an object
// edge; 0 otherwise, the piece then the cursor point twice.
int EdgeUnderCursor(const D_POINT& cursor, int target, RUN_EDGE_PIECE* piece);
// 1 when a corner of the room lies within 30 of the point in plan: out is
// that corner (the nearest) at the point's height; else out is the point.
int SnapToRoomCorner(int sub_kind, const D_POINT* in, D_POINT* out);

// The input steps the runs share.
namespace run_input {
// Field n of the runs' prompts (text 29232).
std::string Prompt(int field);
// Within 1 of each other in x and in y.
bool SameInPlan(const D_POINT& a, const D_POINT& b);
D_POINT AnswerPoint();
// Q pulled back onto S..Q at most limit from S.
D_POINT ClampTo(const D_POINT& s, const D_POINT& q, double limit);
// An option list: the unavailable ids negated; the available ones are the
// keywords.
struct Options {
  std::vector<std::int32_t> ids;
  std::vector<bool> off;
  std::vector<std::int32_t> options, keywords;
  void Set(std::int32_t id, bool available);
  void Build();
};
// The point prompt's result: kPointGiven with a point, 6 an available
// option, 2 an empty answer, else as the request gives.
constexpr int kPointGiven = 3;
int AskPoint(Options& o, const std::string& text, ReqPointFn draw);
}  // namespace run_input

// The placing slot of the templates' handlers (mode 1: snap to edges).
void profile_runs_install();
