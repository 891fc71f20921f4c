/*
 * Lets the user draw a run of profile pieces point by point or along object edges, and queues each
 * piece in the run builder. Both drawing loops first ask for a start, then for further points,
 * each becoming the end of one piece and the start of the next; taking back the last piece steps
 * the start back as well. The current description, the last input answer and the side-pick state
 * are shared globals, so the order of asking, picking and storing matters. The pieces are linked
 * to their neighbours when a run ends through finish.
 */
#include "furniture/elements/profile_runs.h"

#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/side_pick.h"
#include "furniture/elements/templates.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/room_contour.h"
#include "furniture/room/room_object.h"
#include "geom/model/o_extents.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "ui/prompts/point_prompt.h"

namespace profile_runs_work {

using namespace run_input;

// Text numbers: the prompts of the loops, and the message shown when a new point falls on the
// start.
constexpr int kPrompts = 29232, kNoAxis = 12625;
constexpr std::int32_t kDone = 17002, kTakeBack = 17007;
// Lengths under kLengthTolerance count as zero or not set; an unset bend radius becomes
// kDefaultRadius.
constexpr double kCornerReach = 30, kSamePoint = 1, kLengthTolerance = 1e-6, kDefaultRadius = 250;
// Cornices hang on cabinets that reach this high; plinths stand under ones
// whose lowest point is no higher than this.
constexpr double kCorniceHeight = 1500, kPlinthLowest = 500;
constexpr int kPlinthTarget = 5;

double plan_distance(const D_POINT& a, const D_POINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void set_kind(std::int32_t kind) { CurElemDesc.kind = kind; }

// The run's catalogue sizes and longest piece, for the rubber bands.
double prepare_preview(const D_POINT& start) {
  // Computed anew for each start and also returned, because the loops clamp the answered point to
  // the limit the preview shows.
  const double limit = RunMergeLimit(CurElemDesc);
  side_pick_state.start = start;
  side_pick_state.limit = limit;
  // A description without a width still gets a visible band, 10 wide.
  side_pick_state.width = CurElemDesc.profile.arc[0] > 0 ? CurElemDesc.profile.arc[0] : 10;
  side_pick_state.height = 600;
  side_pick_state.box_mode = 1;
  return limit;
}

// The pending piece from S to Q: straight, or in bent mode a bent piece with
// its corner at S.
void store_piece(const D_POINT& s, const D_POINT& q, bool bent) {
  ELEM_RUN_ITEM& it = elem_run_builder().current;
  // The current item is reused from piece to piece, so old flags must be cleared. The neighbour
  // flags stay 0 here, since neighbours are linked only when the run ends.
  it.bend = 0, it.bend_radius = 0, it.deleted = 0, it.has_prev = it.has_next = 0;
  if (!bent) {
    it.pt_a = s, it.pt_b = q;
  } else {
    const double height = CurElemDesc.profile.arc[1], d = vec3_distance(&s, &q);
    it.pt_b = s, it.pt_c = q;
    it.pt_a = height < kLengthTolerance || d < kLengthTolerance ? q : ClampTo(s, q, height);
    it.bend = 1;
    it.bend_radius = CurElemDesc.profile.arc[2] < kLengthTolerance ? kDefaultRadius : CurElemDesc.profile.arc[2];
  }
  // The description is copied before the append, so the queued item carries the settings in force
  // when it was drawn.
  ElemDescFromTemplate(&it.desc, CurElemDesc, 0);
  elem_run_builder().AppendCurrent();
  RunPreviewProfiles();
}

// A rounded corner taken from an object's edge.
void store_corner(const RUN_EDGE_PIECE& e) {
  ELEM_RUN_ITEM& it = elem_run_builder().current;
  it.pt_a = e.pt[0], it.pt_b = e.pt[1], it.pt_c = e.pt[2];
  it.bend = 1, it.bend_radius = e.radius, it.deleted = 0, it.has_prev = it.has_next = 0;
  ElemDescFromTemplate(&it.desc, CurElemDesc, 0);
  elem_run_builder().AppendCurrent();
  RunPreviewProfiles();
}

// The last piece taken back into the current item; false when none.
bool take_back(D_POINT* start) {
  if (!elem_run_builder().TakeBackLast(start)) return false;
  RunPreviewProfiles();
  return true;
}

// The point an edge-mode answer stands for: the end of the found edge nearer
// the cursor, else the cursor snapped to a room corner. A rounded corner is
// handed back in *corner.
D_POINT edge_point(const D_POINT& cursor, int target, int sub_kind, RUN_EDGE_PIECE* corner, bool* is_corner) {
  RUN_EDGE_PIECE e;
  *is_corner = false;
  if (EdgeUnderCursor(cursor, target, &e)) {
    if (e.bent) {
      *corner = e, *is_corner = true;
      return e.pt[2];
    }
    // Distances are taken in space, height included; a tie goes to the first end.
    return vec3_distance(&cursor, &e.pt[0]) <= vec3_distance(&cursor, &e.pt[1]) ? e.pt[0] : e.pt[1];
  }
  D_POINT out;
  SnapToRoomCorner(sub_kind, &cursor, &out);
  return out;
}

// Also used for a run broken off with 0: pieces already queued are linked there too.
int finish(int result) {
  RunLinkNeighbours();
  return result;
}

// The pick callback has no parameter for the target, so DrawPlinthRun leaves it here before
// asking.
thread_local int g_pick_target = kPlinthTarget;

// Gives 3 with object and edge filled, or 4 when no edge of an accepted object lies under the
// cursor; the outputs are then untouched.
int plinth_pick(ENT_HEADER** object, ELEM_EDGE* edge, int* flag) {
  RUN_EDGE_PIECE p;
  if (!PickedEdgeAsPiece(inp_answer.screen_x, inp_answer.screen_y, g_pick_target, object, &p)) return 4;
  edge->a = p.pt[0], edge->b = p.pt[1];
  if (flag) *flag = p.bent;
  return 3;
}

}  // namespace profile_runs_work

namespace run_input {

std::string Prompt(int field) {
  const char* t = txt_res_field(profile_runs_work::kPrompts, field);
  // A std::string cannot be made from a null pointer, so a missing text becomes an empty prompt.
  return t ? t : "";
}

// Each axis is tested on its own and height is ignored: points 0.9 apart in both x and y count as
// the same, though they lie about 1.27 apart.
bool SameInPlan(const D_POINT& a, const D_POINT& b) {
  return std::fabs(a.x - b.x) < profile_runs_work::kSamePoint && std::fabs(a.y - b.y) < profile_runs_work::kSamePoint;
}

D_POINT AnswerPoint() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

D_POINT ClampTo(const D_POINT& s, const D_POINT& q, double limit) {
  const double d = vec3_distance(&s, &q);
  if (d <= limit || d < profile_runs_work::kLengthTolerance) return q;
  // Scales the whole vector, height included: S at the origin, Q at (3000, 0, 0) and limit 2000
  // give k = 2/3 and (2000, 0, 0). A limit of 0 gives S itself, so callers need a positive one.
  const double k = limit / d;
  return {s.x + (q.x - s.x) * k, s.y + (q.y - s.y) * k, s.z + (q.z - s.z) * k};
}

// The off list must already be as long as ids. An id that is not in the list is ignored.
void Options::Set(std::int32_t id, bool available) {
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (ids[k] == id) off[k] = !available;
}

// Made afresh from ids and off each time, so that earlier Set calls take effect. With 17002 off,
// options holds -17002 and keywords leaves it out. Both lists go out as bare pointers, so each
// needs its end mark.
void Options::Build() {
  options.clear(), keywords.clear();
  for (std::size_t k = 0; k < ids.size(); ++k) {
    options.push_back(off[k] ? -ids[k] : ids[k]);
    if (!off[k]) keywords.push_back(ids[k]);
  }
  options.push_back(IDLIST_END), keywords.push_back(IDLIST_END);
}

// Building here means a loop only has to call Set before asking. A null draw asks without a rubber
// band.
int AskPoint(Options& o, const std::string& text, ReqPointFn draw) {
  o.Build();
  return inp_get_point(0, 0, o.keywords.data(), o.options.data(), text.c_str(), draw);
}

}  // namespace run_input

int ProfileRunAccepts(ENT_HEADER* object, int target) {
  using namespace profile_runs_work;
  if (!object) return 0;
  const int type = GetObjType(object), longs = GetLongsType(object);
  D_POINT lo, hi;
  // Extents count only when the call succeeds and they are not inverted; without them the height
  // tests below let the object pass.
  const bool extents = obj_extents(object, &lo, &hi) == 1 && lo.z <= hi.z;
  switch (target) {
    case 3: return (type == 1 || type == 2) && (longs == 0 || longs == 2);
    case 4:
      if (type == 1 || type == 2) return longs == 1;
      // A base cabinet from 0 to 850 is refused here but takes a plinth; a wall cabinet from 1400
      // to 2100 takes a cornice and no plinth; a tall one from 0 to 2100 takes both.
      return type == 0 && (!extents || hi.z >= kCorniceHeight);
    case kPlinthTarget: return type == 0 && (!extents || lo.z <= kPlinthLowest);
    case 6: return PickLongElement(object) != nullptr;
    default: return 1;
  }
}

bool PickedEdgeAsPiece(int x, int y, int target, ENT_HEADER** object, RUN_EDGE_PIECE* piece) {
  ENT_HEADER* found = nullptr;
  ELEM_EDGE edge;
  // The pick has to come first: ObjectEdgeAsPiece reads the edge from side_pick_state, not from
  // the local edge.
  if (PickNearestEdge(x, y, nullptr, &found, &edge) != 3) return false;
  if (!ObjectEdgeAsPiece(found, target, piece)) return false;
  if (object) *object = found;
  return true;
}

int ObjectEdgeAsPiece(ENT_HEADER* object, int target, RUN_EDGE_PIECE* piece) {
  if (!side_pick_state.best_valid || !ProfileRunAccepts(object, target)) return 0;
  *piece = RUN_EDGE_PIECE{};
  piece->pt[0] = side_pick_state.best.a, piece->pt[1] = side_pick_state.best.b;
  return 1;
}

// The edge is looked up at the screen position of the last answer, and cursor only serves as the
// fallback. Call it before another prompt overwrites inp_answer.
int EdgeUnderCursor(const D_POINT& cursor, int target, RUN_EDGE_PIECE* piece) {
  if (PickedEdgeAsPiece(inp_answer.screen_x, inp_answer.screen_y, target, nullptr, piece)) return 1;
  *piece = RUN_EDGE_PIECE{};
  piece->pt[0] = piece->pt[1] = cursor;
  return 0;
}

// The two pointers must not be the same point, because in is still read in the loop after out has
// been written.
int SnapToRoomCorner(int sub_kind, const D_POINT* in, D_POINT* out) {
  (void)sub_kind;  // every sub-kind snaps alike for now
  *out = *in;
  ENT_HEADER* room = nullptr;
  if (!FindRoomObject(&room) || !room) return 0;
  // Starting from the reach makes one test do both jobs: corners at 30 or more never win, and of
  // two at 25 and 12 the nearer one stays.
  double best = profile_runs_work::kCornerReach;
  int found = 0;
  // Room points are counted from 1.
  for (int k = 1; k <= RoomPointCount(room); ++k) {
    const ROOM_POINT* p = RoomPoint(room, k);
    if (!p) continue;
    const D_POINT c{p->x, p->y, in->z};
    const double d = profile_runs_work::plan_distance(c, *in);
    if (d < best) best = d, *out = c, found = 1;
  }
  return found;
}

int DrawProfileRun(PROFILE_RUN_PARAMS params) {
  using namespace profile_runs_work;
  const int target = params.target;
  const std::int32_t straight = target == 7 ? ELEM_BALUSTRADE : ELEM_PROFILE;
  const std::int32_t bent = target == 7 ? ELEM_BALUSTRADE : ELEM_BENT_PROFILE;
  set_kind(params.single_bend ? bent : straight);
  run_input::Options o;
  o.ids = {kDone, LONG_OPT_AUTO, LONG_OPT_PICK_CABINETS, LONG_OPT_BETWEEN_CABINETS, LONG_OPT_BY_POINTS,
           LONG_OPT_BENT, LONG_OPT_PARAMETERS, kTakeBack};
  o.off.assign(o.ids.size(), false);
  o.Set(kDone, false), o.Set(LONG_OPT_AUTO, false), o.Set(LONG_OPT_PICK_CABINETS, false), o.Set(kTakeBack, false);
  if (target == 3) o.Set(LONG_OPT_BENT, false);
  bool edges = params.pick_edges != 0, single = params.single_bend != 0;
  const int sub_kind = CurElemDesc.sub_kind;

// Also reached again when there is no piece left to take back: the start is forgotten, and done is
// closed until a new one is given.
first_point:
  side_pick_state.start = {};
  o.Set(kDone, false);
  D_POINT s{};
  for (;;) {
    const int r = AskPoint(o, Prompt(0), nullptr);
    if (r == kPointGiven) {
      const D_POINT cursor = AnswerPoint();
      if (!edges) {
        s = cursor;
      } else {
        RUN_EDGE_PIECE corner;
        bool is_corner = false;
        s = edge_point(cursor, target, sub_kind, &corner, &is_corner);
        if (is_corner) {
          store_corner(corner);
          if (single) return finish(3);
        }
      }
      // Once a start stands, the parameters can no longer be opened and taking back becomes
      // possible.
      o.Set(LONG_OPT_PARAMETERS, false), o.Set(kTakeBack, true);
      break;
    }
    if (r != REQ_KEYWORD) return finish(0);
    switch (inp_answer.chosen_id) {
      case LONG_OPT_AUTO: set_kind(straight); return finish(6);
      case LONG_OPT_PARAMETERS: ElemParamsDialog(&CurElemDesc, 1, 0); continue;
      case LONG_OPT_BY_POINTS:
      case LONG_OPT_BETWEEN_CABINETS:
        edges = inp_answer.chosen_id == LONG_OPT_BETWEEN_CABINETS, single = false;
        CurElemDesc.editing = static_cast<std::int16_t>(inp_answer.chosen_id);
        set_kind(straight);
        continue;
      case LONG_OPT_BENT:
        CurElemDesc.editing = LONG_OPT_BENT, single = true, edges = false;
        set_kind(bent);
        // Written into the description itself, so that the pieces copied from it carry the radius
        // as well.
        if (CurElemDesc.profile.arc[2] < kLengthTolerance) CurElemDesc.profile.arc[2] = kDefaultRadius;
        continue;
      default: return finish(0);
    }
  }

  for (;;) {
    o.Set(kDone, true);
    const double limit = prepare_preview(s);
    const int r = AskPoint(o, Prompt(1), edges ? nullptr : &LinePreviewDraw);
    if (r == REQ_DONE) return finish(3);
    if (r == kPointGiven) {
      const D_POINT cursor = AnswerPoint();
      D_POINT q = cursor;
      if (edges) {
        RUN_EDGE_PIECE corner;
        bool is_corner = false;
        q = edge_point(cursor, target, sub_kind, &corner, &is_corner);
        if (is_corner) {
          store_corner(corner);
          s = q;
          if (single) return finish(3);
          continue;
        }
      }
      // Clamped before the comparison, so the test sees the end that would really be stored.
      q = ClampTo(s, q, limit);
      if (SameInPlan(s, q)) {
        msg_show(kNoAxis, nullptr, 0);
        continue;
      }
      // The new end takes the start's height, so pieces drawn one after another stay level even
      // when an edge point lies higher or lower.
      q.z = s.z;
      store_piece(s, q, single);
      if (single) return finish(3);
      s = q;
      continue;
    }
    if (r != REQ_KEYWORD) return finish(0);
    switch (inp_answer.chosen_id) {
      case kDone: return finish(3);
      case kTakeBack:
        // With a piece removed, s is its replacement start and the loop goes on; with none left,
        // the run begins again from its first point.
        if (take_back(&s)) continue;
        o.Set(kTakeBack, false);
        goto first_point;
      case LONG_OPT_BY_POINTS:
      case LONG_OPT_BETWEEN_CABINETS:
        edges = inp_answer.chosen_id == LONG_OPT_BETWEEN_CABINETS;
        set_kind(straight);
        continue;
      default: return finish(0);
    }
  }
}

int DrawPlinthRun(int pick_edges, int single_bend) {
  using namespace profile_runs_work;
  run_input::Options o;
  o.ids = {kDone, LONG_OPT_AUTO, LONG_OPT_BETWEEN_CABINETS, LONG_OPT_BY_POINTS, LONG_OPT_BENT, LONG_OPT_PARAMETERS,
           kTakeBack};
  o.off.assign(o.ids.size(), false);
  o.Set(kDone, false), o.Set(kTakeBack, false);
  const bool single = single_bend != 0;
  set_kind(single ? ELEM_BENT_PROFILE : ELEM_PROFILE);

  if (pick_edges) {
    // Each picked edge is a piece of its own; no start point is needed.
    g_pick_target = kPlinthTarget;
    // This loop is left only by returning, so the point prompts below serve the other mode alone.
    for (;;) {
      o.Build();
      ENT_HEADER* object = nullptr;
      ELEM_EDGE edge;
      const int r = PickEdgeAsk(0, Prompt(3).c_str(), o.keywords.data(), o.options.data(), nullptr, &object, &edge,
                                &plinth_pick);
      if (r != 3) {
        if (r == REQ_KEYWORD && inp_answer.chosen_id == LONG_OPT_PARAMETERS) {
          ElemParamsDialog(&CurElemDesc, 1, 0);
          continue;
        }
        if (r == REQ_KEYWORD && inp_answer.chosen_id == kDone) return finish(3);
        // Options for another way of drawing go back to the caller, which finds the id in
        // inp_answer.
        if (r == REQ_KEYWORD && inp_answer.chosen_id != kTakeBack) return r;
        if (r == REQ_KEYWORD) {
          // Picked edges do not continue one another, so the start handed back has no use here.
          D_POINT ignored;
          take_back(&ignored);
          continue;
        }
        return r == REQ_DONE ? finish(3) : r;
      }
      store_piece(edge.a, edge.b, false);
      o.Set(kDone, true), o.Set(kTakeBack, true), o.Set(LONG_OPT_AUTO, false);
    }
  }

  D_POINT s{};
first_point:
  for (;;) {
    const int r = AskPoint(o, Prompt(0), nullptr);
    if (r == kPointGiven) {
      s = AnswerPoint();
      // A run drawn by points starts on the floor, whatever height the answer had.
      s.z = 0;
      o.Set(LONG_OPT_AUTO, false), o.Set(kTakeBack, true);
      break;
    }
    if (r != REQ_KEYWORD) return finish(0);
    const std::int32_t id = inp_answer.chosen_id;
    if (id == LONG_OPT_PARAMETERS) {
      ElemParamsDialog(&CurElemDesc, 1, 0);
      continue;
    }
    // Unlike DrawProfileRun, which switches between points and edges inside its loop, this one
    // leaves the change of mode to the caller.
    if (id == LONG_OPT_AUTO || id == LONG_OPT_BY_POINTS || id == LONG_OPT_BETWEEN_CABINETS || id == LONG_OPT_BENT)
      return 6;
    return finish(0);
  }
  for (;;) {
    o.Set(kDone, true);
    const double limit = prepare_preview(s);
    const int r = AskPoint(o, Prompt(1), &LinePreviewDraw);
    if (r == REQ_DONE) return finish(3);
    if (r == kPointGiven) {
      D_POINT p = AnswerPoint();
      // Must precede the length test and the clamp. From (100, 0, 0) to (100, 0, 600) a vertical
      // piece of 600 is kept; a next point at (900, 0, 0) brings the start back down to 0.
      if (!SameInPlan(s, p)) s.z = p.z = 0;  // a vertical piece keeps its heights
      if (vec3_distance(&s, &p) < kSamePoint) continue;
      p = ClampTo(s, p, limit);
      store_piece(s, p, single);
      if (single) return finish(3);
      s = p;
      continue;
    }
    if (r != REQ_KEYWORD) return finish(0);
    switch (inp_answer.chosen_id) {
      case kDone: return finish(3);
      case kTakeBack:
        if (take_back(&s)) continue;
        // With no piece left the automatic run is offered again, as before the first point.
        o.Set(kTakeBack, false), o.Set(LONG_OPT_AUTO, true);
        goto first_point;
      default: return finish(0);
    }
  }
}

void profile_runs_install() {
  furn_elem_seams.placing.profile_run = [](int mode, int sub_kind, int flag) {
    // Plinths have a loop of their own; the other sub-kinds use theirs as the snapping target.
    if (sub_kind == 5) return DrawPlinthRun(mode, flag);
    PROFILE_RUN_PARAMS p;
    p.pick_edges = mode, p.target = sub_kind, p.single_bend = flag;
    return DrawProfileRun(p);
  };
}
