// The figure editor's entry points, its option menu and the prompts of the
// node and segment edits.
#include <cmath>
#include <numbers>
#include <string>

#include "core/msg/msg.h"
#include "commands/edit/edit_seams.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/panels/pdomain.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "input/point_state.h"
#include "input/rubber.h"
#include "input/select/sel_list.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "scene/objops/objops.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

// The editor at work, or null when there is none. The prompts get plain callback addresses with no
// editor beside them, so this global tells which one is meant. It is set and put back by scope
// guards, so editors can nest.
PDomain* pdomain_running = nullptr;

namespace {

constexpr std::int32_t kEditCommand = 1033;
constexpr std::int32_t kDone = 17002, kUndo = 17007, kLength = 17445, kMoveFree = 17446, kDeleteNode = 17472,
                       kMoveSegment = 17447, kToggleArc = 17448, kSplit = 17449, kAddContour = 17441,
                       kAddCut = 17480, kCopyContour = 17474, kMoveContour = 17442, kDeleteContour = 17443,
                       kDetach = 17475, kProjection = 17444, kCode = 17403;
constexpr std::int32_t kBasePoint = 17109;
constexpr std::int32_t kIncrement = 17326, kTotal = 17327, kByAngle = 17362, kByLength = 17363;
constexpr int kTxtMenu = 16342, kTxtPrompts = 15935, kTxtPickFigure = 5823, kTxtNewPoint = 15775,
              kTxtLengthIncrement = 15818, kTxtLengthTotal = 15826, kTxtArcLengthIncrement = 15862,
              kTxtArcLengthTotal = 15863, kTxtAngleIncrement = 15846, kTxtAngleTotal = 15847, kTxtCode = 15927,
              kTxtDisplacement = 15733, kTxtBasePoint = 15523, kTxtSecondPoint = 15522;
constexpr int kMsgNotFigure = 5233, kMenuMsgFault = 13004, kMenuMsgText = 13001, kMsgNoNode = 13346,
              kMsgNoSegment = 13115,
              kMsgNotAvailable = 5367, kNodeTexts = 12734;

// A disabled option is its negated id, so it keeps its place in the list; uncheck_menu turns the
// sign back.
std::int32_t on(std::int32_t id, bool enabled) { return enabled ? id : -id; }

// Sets the running editor for one call and puts the previous one back.
class RunningScope {
 public:
  explicit RunningScope(PDomain* d) : saved_(pdomain_running) { pdomain_running = d; }
  ~RunningScope() { pdomain_running = saved_; }
  // A copy would put the previous editor back a second time, possibly while another one is
  // running.
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  PDomain* saved_;
};

std::string menu_text(int id, int n) { return txt_res_field(id, n); }

D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// An index of -1 stands for no neighbour and gives false, so callers can pass the ends of an open
// contour without a check.
bool is_spline(const std::vector<_PDOMAIN_ITEM>& segs, int i) {
  return i >= 0 && segs[static_cast<std::size_t>(i)].kind == GEO_KIND_SPLINE;
}

// The keywords of an option list: its separators left out.
std::vector<std::int32_t> keywords_of(const std::int32_t* options) {
  // Negated ids of disabled options stay in. A null list gives just the end mark.
  std::vector<std::int32_t> out;
  for (const std::int32_t* p = options; p && *p != IDLIST_END; ++p)
    if (*p != IDLIST_SEPARATOR) out.push_back(*p);
  out.push_back(IDLIST_END);
  return out;
}

int edit_cell(ENT_HEADER* object) { return EditPolyLineObject(object); }

// The caller's zeroed record is too small for the figure record with its
// storage pointers: the figure is built into one of our own.
int create_new(std::uint8_t*) {
  PDomain d(nullptr);
  CONTOUR out{};
  return d.CreateNewPDomain(&out);
}

}  // namespace

// Built anew for each prompt, since undo, adding and the contour options depend on the present
// history, flags and number of contours. The list keeps its length: with a single contour the copy
// entry is there as -17474.
std::vector<std::int32_t> PDomain::MenuList() const {
  const bool may_add = !restricted && ((flags & PDOMAIN_REGION) ||
                                       ((flags & PDOMAIN_CLOSED) && (flags & PDOMAIN_KEPT)));
  // Copying, moving and deleting need a second contour, so the last one cannot be deleted from the
  // menu.
  const bool several = !restricted && contours.size() > 1;
  return {kDone,
          IDLIST_SEPARATOR,
          on(kUndo, !history.empty()),
          IDLIST_SEPARATOR,
          kLength,
          kMoveFree,
          kDeleteNode,
          IDLIST_SEPARATOR,
          kMoveSegment,
          kToggleArc,
          kSplit,
          IDLIST_SEPARATOR,
          on(kAddContour, may_add),
          on(kAddCut, may_add),
          on(kCopyContour, several),
          on(kMoveContour, several),
          on(kDeleteContour, several),
          on(kDetach, !restricted),
          IDLIST_SEPARATOR,
          kProjection,
          kCode,
          IDLIST_END};
}

// Asks until a node is hit. On 3 the contour and the indexes of the segments before and after are
// filled, with -1 for one that does not exist, as at an open contour's end; arc is set when an arc
// itself was picked. Any other return is the prompt's own answer, or 0 for a break. A menu keyword
// goes back as REQ_KEYWORD, which RunMenu turns into the next option.
int PDomain::AskNode(const std::int32_t* options, const char* prompt, int mode, int* contour, int* previous,
                     int* next, int* arc) {
  for (;;) {
    const std::vector<std::int32_t> words = keywords_of(options);
    DrawPDomain(1);
    // Set before the prompt so that the callback works in the same mode as PickNode below.
    context.mode = mode;
    const int r = inp_point_option_prompt(0, words.data(), options, nullptr, prompt, &pdomain_node_pick_cb);
    if (r != 3 && r != REQ_POINT) return r;
    _PDOMAIN_ITEM *p = nullptr, *n = nullptr, *a = nullptr;
    if (PickNode(answer_point(), mode, &p, &n, contour, &a)) {
      *previous = p ? p->position : -1;
      *next = n ? n->position : -1;
      *arc = a ? a->position : -1;
      return 3;
    }
    msg_show(kMsgNoNode, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// The counterpart of AskNode for segments, with the same return values. The picked point goes back
// too, since ChangeSegmentLength chooses the moving end by it.
int PDomain::AskSegment(const std::int32_t* options, const char* prompt, int* contour, int* index, D_POINT* at,
                        int mode) {
  for (;;) {
    const std::vector<std::int32_t> words = keywords_of(options);
    DrawPDomain(1);
    context.mode = mode;
    const int r = inp_point_option_prompt(0, words.data(), options, nullptr, prompt, &pdomain_segment_pick_cb);
    if (r != 3 && r != REQ_POINT) return r;
    _PDOMAIN_ITEM *p = nullptr, *s = nullptr, *n = nullptr;
    *at = answer_point();
    if (PickSegment(*at, &p, &s, &n, contour)) {
      *index = s->position;
      return 3;
    }
    msg_show(kMsgNoSegment, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// Moves one node after another until a prompt gives something other than a point, and that answer
// is returned to the menu. Picking an arc itself reshapes it instead.
int PDomain::MoveNodeFree() {
  for (;;) {
    // Undo comes on once a step is recorded.
    const std::vector<std::int32_t> list = MenuList();
    int ci = -1, previous = -1, next = -1, arc = -1;
    const int r = AskNode(list.data(), menu_text(kTxtPickFigure, 7).c_str(), 0, &ci, &previous, &next, &arc);
    if (r != 3) return r;
    const auto& segs = contours[static_cast<std::size_t>(ci)].segments;
    if (arc >= 0) {
      // An arc's middle reshapes the arc.
      auto& s = contours[static_cast<std::size_t>(ci)].segments[static_cast<std::size_t>(arc)];
      // The contour and position are filled in before SaveSegment, so that the recorded step knows
      // which segment to put back.
      step.item_contour = ci;
      s.position = arc;
      SaveSegment(nullptr, &s, 3, nullptr, 1);
      const int a = ReshapeArc(ci, arc);
      // The step is kept only if the arc was reshaped (3). On 1 it is dropped and the next node
      // asked for; other answers leave the option.
      CommitStep(a == 3 ? 1 : 0);
      if (a != 3 && a != 1) return a;
      continue;
    }
    if (is_spline(segs, previous) || is_spline(segs, next)) {
      msg_show(kMenuMsgText, menu_text(kNodeTexts, 0).c_str(), 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    // At the start of an open contour there is no segment before, and the node is the start of the
    // one after.
    const D_POINT node = previous >= 0 ? segs[static_cast<std::size_t>(previous)].end
                                       : segs[static_cast<std::size_t>(next)].start;
    inp_set_last_point(&node);
    // The segments on both sides, as the cursor would pull them.
    std::vector<_PDOMAIN_ADJ> following;
    auto& live = contours[static_cast<std::size_t>(ci)].segments;
    // The number tells which end follows the cursor: 1 the end, 0 the start. If one segment is on
    // both sides it is listed only once.
    if (previous >= 0) SaveSegment(&following, &live[static_cast<std::size_t>(previous)], 1, nullptr, 0);
    if (next >= 0 && next != previous) SaveSegment(&following, &live[static_cast<std::size_t>(next)], 0, nullptr, 0);
    context.adjacent = &following;
    context.show_all = show_all_axes;
    // The context holds the address of a local list. This guard is declared after the list and so
    // is destroyed before it, clearing the address on each way out; a later callback would
    // otherwise read a dead vector.
    struct Unlist {
      PDOMAIN_PROMPT& c;
      ~Unlist() { c.adjacent = nullptr; }
    } unlist{context};
    D_POINT to;
    for (;;) {
      const int a = inp_get_point(0, 0, nullptr, nullptr, menu_text(kTxtNewPoint, 0).c_str(), &pdomain_node_snap_cb);
      if (a != 3 && a != REQ_POINT) {
        // An empty answer goes back to picking a node, unless its token kind is 8; then, as with
        // other answers, the option ends.
        if (a == REQ_DONE && last_token_kind != 8) break;
        return a;
      }
      // A point that cannot be carried along the projection onto the plane leads to
      // ProjectToPlane; unless that gives 0, the new place is asked for again.
      if (!CarryToPlane(answer_point(), &to)) {
        if (ProjectToPlane() == 0) return 0;
        continue;
      }
      RefreshPickDistance();
      RefreshSnap();
      int kind = 1;
      SnapPoint(&to, 0, &kind, 0);
      EchoPoint(to);
      inp_set_last_point(&to);
      ApplyNodeMove(ci, previous, next, to);
      break;
    }
  }
}

// Changes the length of lines and arcs, or an arc's angle. The value may be typed or shown by a
// point, and be a total or an increment.
int PDomain::ChangeSegmentLength() {
  // Declared outside the loop, so the choice of total or increment and of angle or length carries
  // over from one segment to the next.
  int total = 1, by_length = 0;
  for (;;) {
    const std::vector<std::int32_t> list = MenuList();
    int ci = -1, index = -1;
    D_POINT at;
    const int r = AskSegment(list.data(), menu_text(kTxtPrompts, 3).c_str(), &ci, &index, &at, 1);
    if (r != 3) return r;
    auto& segs = contours[static_cast<std::size_t>(ci)].segments;
    _PDOMAIN_ITEM& s = segs[static_cast<std::size_t>(index)];
    if (s.kind != GEO_KIND_LINE && s.kind != GEO_KIND_ARC) {
      msg_show(kMenuMsgText, menu_text(12735, 2).c_str(), 0);
      continue;
    }
    // The end nearer to the pick moves. On a line from 0 to 10 a pick at 7 is 3 from the end and 7
    // from the start, so the end moves; at equal distances it is the start.
    const int end_moves = vec3_distance(&at, &s.end) < vec3_distance(&at, &s.start) ? 1 : 0;
    // The length prompt's context: the segment's line as the one axis, its
    // ends, and the segment and its neighbour at the moving end following.
    SnapToSegmentAxis(s);
    std::vector<_PDOMAIN_ADJ> following;
    SaveSegment(&following, &s, end_moves, nullptr, 0);
    const int neighbour = Neighbour(ci, index, end_moves ? 1 : -1);
    // A contour of one segment can have itself as neighbour; listing it twice would make it follow
    // the cursor at both ends.
    if (neighbour >= 0 && neighbour != index)
      SaveSegment(&following, &segs[static_cast<std::size_t>(neighbour)], end_moves ? 0 : 1, nullptr, 0);
    context.fixed = end_moves ? s.start : s.end;
    context.moving = end_moves ? s.end : s.start;
    context.show_all = show_all_axes;
    context.adjacent = &following;
    // Declared after the list it clears, so the context never points to a destroyed vector. It
    // also takes the check marks off the two length keywords.
    struct Unlist {
      PDOMAIN_PROMPT& c;
      ~Unlist() {
        c.adjacent = nullptr;
        keyword_set_checked_list(0, kIncrement, kTotal, IDLIST_END);
      }
    } unlist{context};
    for (;;) {
      const bool arc = s.kind == GEO_KIND_ARC;
      // For a line the third entry is already the end mark, so the angle and length choices are
      // not offered.
      const std::int32_t options[] = {on(kIncrement, total != 0), on(kTotal, total == 0),
                                      arc ? on(kByAngle, by_length != 0) : IDLIST_END,
                                      arc ? on(kByLength, by_length == 0) : IDLIST_END, IDLIST_END};
      // The value proposed is the present total, or 0 for an increment. An arc with sweep -π/2 and
      // radius 10 proposes 90 as an angle and about 15.708 as a length; the sign of the sweep is
      // left out.
      double value = 0;
      int prompt = total ? kTxtLengthTotal : kTxtLengthIncrement;
      if (total && !arc) value = vec3_distance(&s.start, &s.end);
      if (arc) {
        prompt = by_length ? (total ? kTxtArcLengthTotal : kTxtArcLengthIncrement)
                           : (total ? kTxtAngleTotal : kTxtAngleIncrement);
        if (total)
          value = by_length ? std::fabs(s.geometry.arc.sweep) * s.geometry.arc.radius
                            : std::fabs(s.geometry.arc.sweep) * 180 / std::numbers::pi;
      }
      keyword_set_checked(kTotal, total);
      keyword_set_checked(kIncrement, !total);
      int a = 0;
      if (arc) {
        context.segment = &s;
        context.end_moves = end_moves;
        context.by_length = by_length;
        context.total = total;
        D_POINT picked;
        a = req_get_point_ex(0, options, options, menu_text(prompt, 0).c_str(), 0x20, nullptr, &pdomain_arc_length_cb,
                             &picked, &value);
        // Cleared as soon as the prompt is over, since the segment is a reference into the vector
        // that the edit below may change.
        context.segment = nullptr;
        // A point gives the sweep up to it; one that gives none ends the prompt.
        if (a == REQ_POINT) a = ArcValueFromPoint(s, end_moves, total, by_length, picked, &value) ? 3 : REQ_DONE;
      } else {
        // A point gives the length along the segment as the view shows it.
        context.total = total;
        D_POINT picked;
        a = req_get_point_ex(0, options, options, menu_text(prompt, 0).c_str(), 0x20, nullptr, &pdomain_snap_draw_cb,
                             &picked, &value);
        if (a == REQ_POINT) {
          D_POINT foot;
          // From here a point counts like a typed number, so ApplyLength sees just one kind of
          // input.
          value = ProjectedLength(context.fixed, context.moving, total, picked, &foot, 1, nullptr);
          a = 3;
        }
      }
      if (a == REQ_KEYWORD) {
        // The four choices only change the mode, and continue asks again with the matching prompt
        // and proposed value. Another keyword is an option of the menu and goes back to it.
        switch (inp_answer.chosen_id) {
          case kIncrement: total = 0; continue;
          case kTotal: total = 1; continue;
          case kByAngle: by_length = 0; continue;
          case kByLength: by_length = 1; continue;
          default: return a;
        }
      }
      if (a != 3) {
        if (a == REQ_DONE && last_token_kind != 8) break;
        return a;
      }
      // An answer of 1 means the value was not accepted, and it is asked for again on the same
      // segment; otherwise the next segment is picked.
      const int done = ApplyLength(ci, index, end_moves, value, total, by_length);
      if (done == 1) {
        if (cmd_check_break()) return 0;
        continue;
      }
      break;
    }
  }
}

// Moves a segment parallel to itself, its neighbours following at the joints. The old shapes are
// saved before the drag. Giving up drops them, and accepting keeps them as an undo step before the
// change is made.
int PDomain::MoveSegment() {
  for (;;) {
    const std::vector<std::int32_t> list = MenuList();
    int ci = -1, index = -1;
    D_POINT at;
    const int r = AskSegment(list.data(), menu_text(kTxtPrompts, 3).c_str(), &ci, &index, &at);
    if (r != 3) return r;
    auto& segs = contours[static_cast<std::size_t>(ci)].segments;
    _PDOMAIN_ITEM& s = segs[static_cast<std::size_t>(index)];
    if (s.kind != GEO_KIND_LINE && s.kind != GEO_KIND_ARC) {
      msg_show(kMenuMsgText, menu_text(12735, 1).c_str(), 0);
      continue;
    }
    const int previous = Neighbour(ci, index, -1), next = Neighbour(ci, index, 1);
    std::vector<_PDOMAIN_ADJ> adj;
    // Three is the most that can be listed: two neighbours and the segment itself.
    adj.reserve(3);
    step.item_contour = ci;
    auto list_segment = [&](int i, int which) {
      segs[static_cast<std::size_t>(i)].position = i;
      SaveSegment(&adj, &segs[static_cast<std::size_t>(i)], which, nullptr, 1);
    };
    // Two segments: the other one is joined at both ends and moves whole.
    if (previous >= 0 && previous == next) {
      list_segment(previous, 3);
    } else {
      // The segment before is joined by its end and the one after by its start, so only those ends
      // follow.
      if (previous >= 0) list_segment(previous, 1);
      if (next >= 0) list_segment(next, 0);
    }
    list_segment(index, 3);
    // Without a base point the displacement runs from the segment's middle, which is also where
    // the cursor starts.
    const D_POINT middle = s.middle;
    drag_origin = middle;
    inp_set_last_point(&middle);
    context.adjacent = &adj;
    struct Unlist {
      PDOMAIN_PROMPT& c;
      ~Unlist() { c.adjacent = nullptr; }
    } unlist{context};
    bool by_base = false;
    D_POINT to;
    int a = 0;
    for (;;) {
      // Once a base point is chosen, both it and the projection are off, so the displacement keeps
      // its origin.
      const std::int32_t options[] = {kDone, on(kBasePoint, !by_base), on(kProjection, !by_base), IDLIST_END};
      const std::vector<std::int32_t> words = keywords_of(options);
      const std::string text = menu_text(by_base ? kTxtSecondPoint : kTxtDisplacement, 0);
      a = inp_point_option_prompt(0, words.data(), options, nullptr, text.c_str(), &pdomain_move_cb);
      if (a == REQ_KEYWORD && inp_answer.chosen_id == kBasePoint && !by_base) {
        // A base point of its own: the displacement runs from it.
        const std::string ask = menu_text(kTxtBasePoint, 0);
        a = inp_get_point(0, 0, nullptr, nullptr, ask.c_str(), nullptr);
        if (a != 3 && a != REQ_POINT) break;
        D_POINT base;
        // A base off the plane would give a displacement that leaves the plane, so the move is
        // given up and the saved step dropped below.
        if (!CarryToPlane(answer_point(), &base)) {
          a = 0;
          break;
        }
        drag_origin = base;
        inp_set_last_point(&base);
        by_base = true;
        continue;
      }
      if (a == REQ_KEYWORD && inp_answer.chosen_id == kProjection && !by_base) {
        a = SetProjectionDirection();
        if (a != 3) break;
        continue;
      }
      if ((a == 3 || a == REQ_POINT) && !CarryToPlane(answer_point(), &to)) {
        if (ProjectToPlane() == 0) {
          a = 0;
          break;
        }
        continue;
      }
      break;
    }
    // All the ways of giving up meet here, so the saved step is dropped in one place. The done
    // keyword arrives as REQ_KEYWORD and is returned as such; RunMenu reads its id and finishes
    // the editing.
    if (a != 3 && a != REQ_POINT) {
      CommitStep(0);
      if (a == REQ_DONE && last_token_kind != 8) continue;
      return a;
    }
    CommitStep(1);
    // With drag_origin (5,0,0) and the point (5,3,0) the listed ends move by (0,3,0). The preview
    // is rebuilt after that, so it shows the new shape.
    ModifyAllAdjacen(adj, 1, D_POINT{to.x - drag_origin.x, to.y - drag_origin.y, to.z - drag_origin.z});
    RebuildPreview(ci);
  }
}

// Picks with mode 1, unlike MoveNodeFree, and ignores the arc index. Nodes next to a spline are
// refused.
int PDomain::DeleteNode() {
  for (;;) {
    // Undo comes on once a step is recorded.
    const std::vector<std::int32_t> list = MenuList();
    int ci = -1, previous = -1, next = -1, arc = -1;
    const int r = AskNode(list.data(), menu_text(kTxtPrompts, 5).c_str(), 1, &ci, &previous, &next, &arc);
    if (r != 3) return r;
    const auto& segs = contours[static_cast<std::size_t>(ci)].segments;
    if (is_spline(segs, previous) || is_spline(segs, next)) {
      msg_show(kMenuMsgText, menu_text(kNodeTexts, 1).c_str(), 0);
      continue;
    }
    ApplyDeleteNode(ci, previous, next);
  }
}

// An arc becomes a line at once. Another segment is bent by ReshapeArc under the cursor, so its
// old shape is saved first and the step kept only if that ends with 3.
int PDomain::ToggleArc() {
  for (;;) {
    // Undo comes on once a step is recorded.
    const std::vector<std::int32_t> list = MenuList();
    int ci = -1, index = -1;
    D_POINT at;
    const int r = AskSegment(list.data(), menu_text(kTxtPrompts, 4).c_str(), &ci, &index, &at);
    if (r != 3) return r;
    auto& s = contours[static_cast<std::size_t>(ci)].segments[static_cast<std::size_t>(index)];
    if (s.kind == GEO_KIND_ARC) {
      ApplyArcToLine(ci, index);
      continue;
    }
    step.item_contour = ci;
    s.position = index;
    SaveSegment(nullptr, &s, 3, nullptr, 1);
    const int a = ReshapeArc(ci, index);
    CommitStep(a == 3 ? 1 : 0);
    if (a != 3 && a != 1) return a;
  }
}

// Only the segment goes to ApplySplit; the place of the pick has no effect beyond choosing it.
int PDomain::SplitSegment() {
  for (;;) {
    // Undo comes on once a step is recorded.
    const std::vector<std::int32_t> list = MenuList();
    int ci = -1, index = -1;
    D_POINT at;
    const int r = AskSegment(list.data(), menu_text(kTxtPrompts, 2).c_str(), &ci, &index, &at);
    if (r != 3) return r;
    ApplySplit(ci, index);
  }
}

int PDomain::SetSegmentCode() {
  for (;;) {
    // Undo comes on once a step is recorded.
    const std::vector<std::int32_t> list = MenuList();
    int ci = -1, index = -1;
    D_POINT at;
    const int r = AskSegment(list.data(), menu_text(kTxtPrompts, 14).c_str(), &ci, &index, &at, 2);
    if (r != 3) return r;
    for (;;) {
      // Read afresh each round, so after a refused number the prompt proposes the code the segment
      // really has.
      int code = contours[static_cast<std::size_t>(ci)].segments[static_cast<std::size_t>(index)].code;
      const int a = req_ask_int(0, nullptr, nullptr, &code, menu_text(kTxtCode, 0).c_str(), nullptr, 0, nullptr);
      if (a != 3) {
        if (a == REQ_DONE && last_token_kind != 8) break;
        return a;
      }
      // Only 1 repeats the question; other results go back to picking a segment.
      if (ApplyCode(ci, index, code) != 1) break;
      if (cmd_check_break()) return 0;
    }
  }
}

// Returns the option's own answer: 3 goes on with the menu, and REQ_KEYWORD means another option
// was chosen inside a prompt and waits in inp_answer. An unknown id gives a message and 3, so the
// menu stays open.
int PDomain::RunOption(std::int32_t option) {
  switch (option) {
    case kUndo: return Undo();
    case kLength: return ChangeSegmentLength();
    case kMoveFree: return MoveNodeFree();
    case kDeleteNode: return DeleteNode();
    case kMoveSegment: return MoveSegment();
    case kToggleArc: return ToggleArc();
    case kSplit: return SplitSegment();
    case kCode: return SetSegmentCode();
    case kProjection: return SetProjectionDirection();
    case kAddContour: return AddContourFromObject(0);
    case kAddCut: return AddContourFromObject(1);
    case kDeleteContour: return DeleteContour();
    case kCopyContour: return MoveContour(1);
    case kMoveContour: return MoveContour(0);
    case kDetach: return DetachContour();
    default: msg_show(kMsgNotAvailable, nullptr, 0); return 3;
  }
}

namespace {

// The menu's options unchecked.
void uncheck_menu(const std::vector<std::int32_t>& list) {
  // Disabled ids are negative here, so the sign is removed to reach the same keyword.
  for (std::int32_t id : list)
    if (id != IDLIST_SEPARATOR && id != IDLIST_END) keyword_set_checked(id < 0 ? -id : id, 0);
}

}  // namespace

// The guard clears the check marks and redraws the marker on every return of RunMenu.
int PDomain::EditMenu(CONTOUR* out) {
  struct Leave {
    PDomain& d;
    ~Leave() {
      uncheck_menu(d.MenuList());
      inp_marker_redraw(1);
    }
  } leave{*this};
  return RunMenu(out);
}

// Undo and projection are done in one go and do not become the current option, so the check mark
// stays on the option that was running.
int PDomain::RunChecked(std::int32_t option) {
  if (option != kUndo && option != kProjection) {
    uncheck_menu(MenuList());
    keyword_set_checked(option, 1);
  }
  return RunOption(option);
}

// Runs options until the figure is finished or left. Options return keywords chosen inside their
// prompts, and the inner loop runs those directly without showing the menu prompt. Finishing an
// unchanged figure gives 2 with nothing built.
int PDomain::RunMenu(CONTOUR* out) {
  // A closed figure just drawn goes on with its holes.
  std::int32_t remembered = create_mode && (flags & PDOMAIN_CLOSED) ? kAddContour : kMoveFree;
  std::int32_t option = remembered;
  bool chosen = true;  // the first option runs without the menu prompt
  for (;;) {
    // The value 6 stands for no answer yet and lets the option at hand run without asking. A
    // prompt, when shown, overwrites it.
    int r = 6;
    DrawPDomain(1);
    uncheck_menu(MenuList());
    if (!chosen) {
      const std::vector<std::int32_t> list = MenuList();
      r = req_ask(list.data(), list.data(), menu_text(kTxtMenu, 0).c_str(), REQ_F_KEYWORD);
      if (r == REQ_KEYWORD) {
        option = inp_answer.chosen_id;
        if (option == kDone) r = REQ_DONE;
      }
    }
    chosen = false;
    if (r == REQ_KEYWORD || (r == 6 && option)) {
      if (option != kUndo && option != kProjection) remembered = option;
      r = RunChecked(option);
      // After undo or projection the previous option resumes. If Undo is chosen while moving
      // nodes, MoveNodeFree returns REQ_KEYWORD, the inner loop below runs Undo, and on 3 option
      // goes back to kMoveFree; the next round starts it again without the menu prompt.
      if ((option == kUndo || option == kProjection) && r == 3) {
        option = remembered;
        chosen = true;
        continue;
      }
      while (r == REQ_KEYWORD) {
        option = inp_answer.chosen_id;
        if (option == kDone) {
          r = REQ_DONE;
          break;
        }
        if (option != kUndo && option != kProjection) remembered = option;
        r = RunChecked(option);
        if ((option == kUndo || option == kProjection) && r == 3) {
          option = remembered;
          chosen = true;
          r = 3;
          break;
        }
      }
      if (chosen) continue;
    }
    if (r == 3) continue;
    if (r == REQ_DONE || r == REQ_EMPTY) {
      if (!modified) return 2;
      // An earlier round may have built a record and then found a problem. Its points are freed
      // before the record is cleared, as clearing would lose the only pointer to them.
      if (out->points) cnt_free_points(out);
      *out = CONTOUR{};
      int problem = 0;
      const int built = BuildPDomain(0, out, &problem);
      // With a problem the result is not returned; the menu comes back with the contours still
      // loaded, so the user can correct the figure.
      if (!problem) return built;
      continue;
    }
    return r;
  }
}

// Edits an existing figure record. With a source object, 3 replaces it through CommitToScene and
// any other result redraws it as it was. Without one, the record goes back to the caller with the
// placement it came in with.
int PDomain::EditPDomainByGeo(const CONTOUR* in, CONTOUR* out) {
  RunningScope running(this);
  create_mode = 0;
  // The mark holds for the time of the editing only; it is taken off below whether the load
  // failed, the user gave up or the edit succeeded.
  if (source_object) source_object->flags |= PDOMAIN_TAKEN;
  int r = 0;
  if (!LoadPDomain(in)) {
    msg_show(kMenuMsgFault, "EditPDomainByGeo", 0);
  } else {
    // A loaded figure already has its plane, so contours drawn later are carried onto it and the
    // options for choosing a normal are off.
    plane_set = 1;
    r = EditMenu(out);
    if (r == 3 && !source_object) out->placement = in->placement;
  }
  if (!source_object) return r;
  source_object->flags &= ~PDOMAIN_TAKEN;
  // The preview goes first, whether the figure is committed or the old object is drawn again.
  if (preview_group) obj_erase(preview_group);
  if (r == 3) return CommitToScene(out);
  obj_redraw(source_object, 0);
  return r;
}

// Refuses a null object or one that is not a polyline with 0, before an editor is made. The record
// out is local, so its points have to be freed here unless the commit took them over.
int EditPolyLineObject(ENT_HEADER* object) {
  if (!object) return 0;
  obj_unhighlight_redraw(object);
  if (object->type != OT_POLYLINE) {
    msg_show(kMsgNotFigure, nullptr, 0);
    return 0;
  }
  PDomain d(object);
  CONTOUR out{};
  const int r = d.EditPDomainByGeo(ent_data_as<CONTOUR>(object), &out);
  // A committed record went into the new object; anything else is ours.
  if (r != 3 && out.points) cnt_free_points(&out);
  return r;
}

int cmd_editpdomain() {
  OMOD_TYPESET types{};
  bitset_add(&types, omod_table.none);
  bitset_add(&types, OT_POLYLINE);
  ENT_HEADER* picked = nullptr;
  const int r = inp_pick_object_filtered(&types, 0, menu_text(kTxtPickFigure, 6).c_str(), nullptr, &picked);
  // A successful answer without an object also ends here, so the editor is never started on a null
  // pointer.
  if (r != 3 || !picked) return r;
  return EditPolyLineObject(picked);
}

// Hooks the editor in at three places: creating a figure, the edit command and the edit operation
// on polylines. The operation's cell is set both through a provider and directly, so it is in
// place as soon as this returns.
void pdomain_install() {
  edit_seams.pdomain_create_new = &create_new;
  cmd_set_handler(kEditCommand, &cmd_editpdomain);
  omod_add_cell_provider([] { return omod_set_cell(omod_ops.omod_op_edit, OT_POLYLINE, omod_cell(&edit_cell)); });
  omod_set_cell(omod_ops.omod_op_edit, OT_POLYLINE, omod_cell(&edit_cell));
}
