/*
 * Draws a chain of panel pieces from points the user gives. The first loop of DrawPanelRun gets a
 * start; the second turns each further point into a piece, whose end becomes the next start.
 * Pieces are collected in the shared run builder with CurElemDesc as their template, and the
 * preview is renewed whenever the collection changes. Every return goes through finish, which
 * builds what was collected, so no path may leave the function directly.
 */
#include "furniture/elements/panel_runs.h"

#include <cmath>

#include "core/msg/msg.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/profile_runs.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/side_pick.h"
#include "furniture/elements/templates.h"
#include "furniture/room/placement/furn_getters.h"
#include "macro/scanner.h"

namespace panel_runs_work {

using namespace run_input;

constexpr int kNoAxis = 12625, kPanelTarget = 2, kWorktopLongs = 0;
constexpr std::int32_t kDone = 17002, kTakeBack = 17007;
// The offset T and the preview sizes when the catalogue gives none.
constexpr double kThickness = 10, kWidth = 600, kLengthTolerance = 1e-6;

double panel_offset() {
  double width = kWidth, thickness = kThickness;
  // The resolved width is not used here. The thickness is set again on failure, so whatever the
  // lookup left in it has no effect.
  if (!LongDescResolveCatalogue(&CurElemDesc, &width, &thickness)) thickness = kThickness;
  return thickness;
}

// The end of the worktop edge under the cursor nearer to it, snapped to a
// room corner; the cursor itself (snapped) when no worktop edge is there.
D_POINT edge_point(const D_POINT& cursor) {
  RUN_EDGE_PIECE e;
  ENT_HEADER* object = nullptr;
  D_POINT p = cursor;
  if (PickedEdgeAsPiece(inp_answer.screen_x, inp_answer.screen_y, -1, &object, &e) && PanelRunAccepts(object))
    p = vec3_distance(&cursor, &e.pt[0]) <= vec3_distance(&cursor, &e.pt[1]) ? e.pt[0] : e.pt[1];
  D_POINT out;
  SnapToRoomCorner(kPanelTarget, &p, &out);
  return out;
}

// Fills the builder's current item completely before AppendCurrent is called, then renews the
// preview. The description is copied from the template first, because the length set next belongs
// to this piece alone.
void store_piece(const D_POINT& s, const D_POINT& p) {
  ElemRunBuilder& run = elem_run_builder();
  ELEM_RUN_ITEM& it = run.current;
  ElemDescFromTemplate(&it.desc, CurElemDesc, 0);
  RunSetLength(&it.desc, vec3_distance(&s, &p));
  it.pt_a = s, it.pt_b = p;
  it.place = PanelRunPlace(s, p, panel_offset());
  it.bend = 0, it.deleted = 0, it.has_prev = it.has_next = 0;
  run.AppendCurrent();
  RunPreviewPanels();
}

// The last piece taken back into the current item; false when none.
bool take_back(D_POINT* start) {
  if (!elem_run_builder().TakeBackLast(start)) return false;
  RunPreviewPanels();
  return true;
}

// Every exit: starts after corners shifted, each piece built into the
// pending objects, the pending pieces emptied.
int finish(int result) {
  // Must come before the loop, which copies each item's points and placement as they stand at that
  // moment.
  RunShiftStartsAtCorners();
  ElemRunBuilder& run = elem_run_builder();
  for (ELEM_RUN_ITEM& it : run.items) {
    if (it.deleted) continue;
    ElemDescCopy(&run.current.desc, it.desc);  // whole: the length too
    // PendingElementAdd takes no argument, so each piece is handed over through the builder's
    // current item.
    run.current.pt_a = it.pt_a, run.current.pt_b = it.pt_b, run.current.place = it.place;
    PendingElementAdd();
  }
  run.items.clear();
  return result;
}

}  // namespace panel_runs_work

// With S (0,0,0), P (1000,0,0) and t 10, u is (-1,0,0) and v is (0,-1,0). The local origin goes to
// (1000,-10,0) and local x 1000 to (0,-10,0). Only x and y give the direction; the height is that
// of P.
MAT4 PanelRunPlace(const D_POINT& s, const D_POINT& p, double t) {
  D_POINT u{s.x - p.x, s.y - p.y, 0};
  const double n = std::hypot(u.x, u.y);
  // Points that coincide in plan have no direction, so the x axis stands in and the division by
  // zero is avoided.
  u = n < panel_runs_work::kLengthTolerance ? D_POINT{1, 0, 0} : D_POINT{u.x / n, u.y / n, 0};
  const D_POINT v{-u.y, u.x, 0};  // up x u: to the left of P->S
  // Local (x, y, z) goes to P + x u + y up - z v + T v.
  MAT4 m{{u.x, 0, -v.x, p.x + t * v.x, u.y, 0, -v.y, p.y + t * v.y, 0, 1, 0, p.z, 0, 0, 0, 1}};
  return m;
}

int PanelRunAccepts(ENT_HEADER* object) {
  if (!object) return 0;
  const int type = GetObjType(object);
  return (type == 1 || type == 2) && GetLongsType(object) == panel_runs_work::kWorktopLongs;
}

int DrawPanelRun(int pick_edges) {
  using namespace panel_runs_work;
  Options o;
  o.ids = {kDone, LONG_OPT_AUTO, LONG_OPT_BETWEEN_CABINETS, LONG_OPT_BY_POINTS, LONG_OPT_PARAMETERS, kTakeBack};
  o.off.assign(o.ids.size(), false);
  o.Set(kDone, false), o.Set(LONG_OPT_AUTO, false), o.Set(kTakeBack, false);
  bool edges = pick_edges != 0;
  D_POINT s{};

first_point:
  // Parameters can be changed only before the first point. This line also runs again when
  // take-back finds no piece left.
  o.Set(kDone, false), o.Set(LONG_OPT_PARAMETERS, true);
  for (;;) {
    const int r = AskPoint(o, Prompt(0), nullptr);
    if (r == kPointGiven) {
      s = edges ? edge_point(AnswerPoint()) : AnswerPoint();
      o.Set(LONG_OPT_PARAMETERS, false), o.Set(kTakeBack, true), o.Set(kDone, true);
      break;
    }
    if (r != REQ_KEYWORD) return finish(r == REQ_BREAK ? 0 : r);
    switch (inp_answer.chosen_id) {
      case LONG_OPT_AUTO: return finish(6);
      case LONG_OPT_PARAMETERS: ElemParamsDialog(&CurElemDesc, 1, 0); continue;
      case LONG_OPT_BY_POINTS:
      case LONG_OPT_BETWEEN_CABINETS:
        // The choice is kept in the shared description as well as in the local flag that decides
        // how points are read.
        CurElemDesc.editing = static_cast<std::int16_t>(inp_answer.chosen_id);
        edges = inp_answer.chosen_id == LONG_OPT_BETWEEN_CABINETS;
        continue;
      default: return finish(0);
    }
  }

  for (;;) {
    // Refilled before every prompt, because the start moves with each piece stored or taken back.
    side_pick_state.start = s;
    side_pick_state.width = kWidth, side_pick_state.height = panel_offset();
    const double limit = RunMergeLimit(CurElemDesc);
    side_pick_state.limit = limit;
    const int r = AskPoint(o, Prompt(1), edges ? nullptr : &LinePreviewDraw);
    if (r == REQ_DONE) return finish(3);
    if (r == kPointGiven) {
      D_POINT p = edges ? edge_point(AnswerPoint()) : AnswerPoint();
      // Levels the point with the start before the distance test, so a point straight above the
      // start counts as no length and is asked for again.
      p.z = s.z;
      if (vec3_distance(&p, &s) < kLengthTolerance) {
        msg_show(kNoAxis, nullptr, 0);
        continue;
      }
      p = ClampTo(s, p, limit);
      store_piece(s, p);
      // The next piece starts at the clamped end, not at the point given, so the chain has no gap.
      s = p;
      continue;
    }
    if (r != REQ_KEYWORD) return finish(0);
    switch (inp_answer.chosen_id) {
      case kDone: return finish(3);
      case kTakeBack:
        // Taking back the last remaining piece still succeeds and keeps a start; only the next
        // attempt fails and leads to asking for a new first point.
        if (take_back(&s)) continue;
        o.Set(kTakeBack, false);
        goto first_point;
      case LONG_OPT_BY_POINTS:
      case LONG_OPT_BETWEEN_CABINETS: edges = inp_answer.chosen_id == LONG_OPT_BETWEEN_CABINETS; continue;
      default: return finish(0);
    }
  }
}
