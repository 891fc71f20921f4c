// The figure editor's contour options: contours added from other curves or
// drawn, and contours removed.
#include <algorithm>
#include <string>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/panels/pdomain.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "input/select/sel_list.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"

namespace {

// Not part of the figure's menu: AddContourFromObject appends it to offer drawing a contour in
// place of picking one.
constexpr std::int32_t kDrawInstead = 17691;
constexpr int kTxtAddContour = 15926, kTxtContourPrompts = 15935;
constexpr int kContourMsgOpen = 12724, kContourMsgRegion = 12723, kContourMsgText = 13001;
constexpr std::int32_t kContourTwoPoints = 17109, kContourDone = 17002;
constexpr int kTxtContourShift = 15733, kTxtContourBase = 15523, kTxtContourSecond = 15522;
constexpr std::int32_t kContourStepCreate = 1024, kContourStepEdit = 1033;

D_POINT contour_answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

}  // namespace

// Returns 3 with the index filled in, 2 when there are no contours or the click takes none, and
// otherwise the prompt's own code. Unless first_too is set, the first contour cannot be chosen.
int PDomain::AskContour(const char* prompt, int* index, const std::int32_t* options, int first_too) {
  if (contours.empty()) return 2;
  std::vector<std::int32_t> words;
  for (const std::int32_t* p = options; p && *p != IDLIST_END; ++p)
    if (*p != IDLIST_SEPARATOR) words.push_back(*p);
  // The typed words leave out the separators that the menu list keeps, since those only divide its
  // entries.
  words.push_back(IDLIST_END);
  // The segment under the cursor shows which contour a click takes.
  context.mode = 0;
  const int r = inp_point_option_prompt(0, words.data(), options, nullptr, prompt, &pdomain_segment_pick_cb);
  if (r != 3 && r != REQ_POINT) return r;
  const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  _PDOMAIN_ITEM *previous = nullptr, *segment = nullptr, *next = nullptr;
  int contour = -1;
  // Only contours with a preview object can be picked: the first, which has
  // none, is set aside for the pick.
  if (first_too) {
    if (!PickSegment(at, &previous, &segment, &next, &contour) || contour < 0) return 2;
    *index = contour;
    return 3;
  }
  // Emptying the first contour in place, not erasing it, keeps the other indexes valid: a hit on
  // the third contour still gives 2. It must be put back before any return.
  _PDOMAIN_CONTOUR first = std::move(contours.front());
  contours.front().segments.clear();
  const int hit = PickSegment(at, &previous, &segment, &next, &contour);
  contours.front() = std::move(first);
  if (!hit || contour < 1) return 2;
  *index = contour;
  return 3;
}

// Keeps taking curves until a prompt or DrawContour answers with something other than 3, or the
// command is broken off, so it never returns 3 itself. A refused curve only leads to another
// prompt.
int PDomain::AddContourFromObject(int subtract) {
  for (;;) {
    std::vector<std::int32_t> list = MenuList();
    // The closing mark is overwritten and added again at the end: {a, b, END} becomes {a, b,
    // SEPARATOR, 17691, END}.
    list.back() = IDLIST_SEPARATOR;
    list.push_back(kDrawInstead);
    list.push_back(IDLIST_END);
    std::vector<std::int32_t> words;
    for (std::int32_t id : list)
      if (id != IDLIST_SEPARATOR) words.push_back(id);
    OMOD_TYPESET types{};
    bitset_add(&types, omod_table.none);
    for (int t : {OT_CIRCLE, OT_PATH, OT_SPLINE, OT_POLYLINE}) bitset_add(&types, t);
    ENT_HEADER* picked = nullptr;
    const std::string prompt = txt_res_field(kTxtAddContour, subtract ? 1 : 0);
    const int r = inp_pick_object_filtered(&types, 0, prompt.c_str(), words.data(), &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDrawInstead) {
      const int drawn = DrawContour(1, subtract);
      if (drawn != 3) return drawn;
      continue;
    }
    if (r != 3) return r;
    if (!picked) continue;
    std::uint16_t kind = 0;
    bool refused = false;
    // A contour must bound an area, so a curve without ends to report or one that is not closed is
    // refused.
    if (!geo_curve_endpoints(picked, &kind) || !(kind & CURVE_CLOSED)) {
      msg_show(kContourMsgOpen, nullptr, 0);
      // Refusals are noted and not acted on at once, so that the picked object still loses its
      // highlight below.
      refused = true;
    } else if (picked->type == OT_POLYLINE && (ent_data_as<CONTOUR>(picked)->flags & CNT_REGION) &&
               ent_data_as<CONTOUR>(picked)->contour_count > 1) {
      msg_show(kContourMsgRegion, nullptr, 0);
      refused = true;
    }
    obj_unhighlight_redraw(picked);
    if (refused || !AddContoursFromObject(picked, subtract)) {
      if (cmd_check_break()) return 0;
      continue;
    }
    // The new contour is the last in the list. It remembers the object it came from, and that
    // object is marked as taken.
    contours.back().source = picked;
    picked->flags |= PDOMAIN_TAKEN;
    modified = 1;
  }
}

// Stops with 3 once a single contour remains. AskContour also refuses the first one here, so the
// figure keeps its outline however many are removed.
int PDomain::DeleteContour() {
  const std::string prompt = txt_res_field(kTxtContourPrompts, 0);
  while (contours.size() > 1) {
    const std::vector<std::int32_t> list = MenuList();
    int index = -1;
    const int r = AskContour(prompt.c_str(), &index, list.data());
    if (r != 3) return r;
    RemoveContour(index, 1);
    if (preview_group) obj_redraw(preview_group, 0);
    modified = 1;
  }
  return 3;
}

// The middle of the contour's bounding box, not its centre of area: an L reaching from (0, 0) to
// (10, 4) gives (5, 2). An empty contour gives the origin.
D_POINT PDomain::ContourMiddle(int index) const {
  const auto& segs = contours[static_cast<std::size_t>(index)].segments;
  if (segs.empty()) return {};
  // Both corners start from a real point, since starting from zero would pull the origin into the
  // box of a contour far from it.
  D_POINT low = segs.front().start, high = low;
  for (const _PDOMAIN_ITEM& seg : segs) {
    std::vector<D_POINT> chain;
    // Curved segments are measured along their chain because an arc can bulge beyond its ends; the
    // ends alone serve when no chain can be made.
    if (!pdomain_segment_chain(seg, 0.2, &chain)) chain = {seg.start, seg.end};
    for (const D_POINT& p : chain) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
  }
  return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
}

// Asks for a displacement on the figure's plane. One click measures from base, while the
// two-points option asks for a new base first. With base (5, 2, 0), a click carried to (8, 6, 0)
// gives (3, 4, 0). Returns 3 with out filled in, or the code that ended the prompt.
int PDomain::AskVector(const D_POINT& base, D_POINT* out) {
  D_POINT from = base;
  int two_points = 0;
  for (;;) {
    // Once the base point has been given, the two-points word goes in with its sign turned, and
    // the test below no longer accepts it.
    const std::int32_t words[] = {kContourDone, two_points ? -kContourTwoPoints : kContourTwoPoints, IDLIST_END};
    // Must follow each change of from, so that the next prompt starts from the current base point.
    inp_set_last_point(&from);
    const std::string prompt = txt_res_field(two_points ? kTxtContourSecond : kTxtContourShift, 0);
    const int r = inp_point_option_prompt(0, words, words, nullptr, prompt.c_str(), nullptr);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kContourTwoPoints && !two_points) {
      // The base point first, on the plane.
      D_POINT given;
      for (;;) {
        const std::string ask = txt_res_field(kTxtContourBase, 0);
        const int b = inp_point_option_prompt(0, nullptr, nullptr, nullptr, ask.c_str(), nullptr);
        if (b != 3 && b != REQ_POINT) return b;
        if (CarryToPlane(contour_answer_point(), &given)) break;
        // The point could not be carried to the plane. ProjectToPlane gets a turn, and unless it
        // returns 0 the base point is asked for again.
        if (ProjectToPlane() == 0) return 0;
      }
      from = given;
      two_points = 1;
      continue;
    }
    if (r != 3 && r != REQ_POINT) return r;
    D_POINT to;
    if (!CarryToPlane(contour_answer_point(), &to)) {
      if (ProjectToPlane() == 0) return 0;
      continue;
    }
    drag_origin = from;
    *out = {to.x - from.x, to.y - from.y, to.z - from.z};
    return 3;
  }
}

// Moves by making a new contour: a temporary object is built in the shifted frame and read back
// through AddContoursFromObject, which projects it onto the plane. The first contour is refused,
// as is an index out of range.
int PDomain::ApplyMoveContour(int index, const D_POINT& displacement, int copy) {
  if (index < 1 || index >= static_cast<int>(contours.size())) return 0;
  // Taken by value before the list grows, so that the new contour keeps the same role, added or
  // cut out.
  const std::int32_t subtract = contours[static_cast<std::size_t>(index)].subtract;
  MAT4 frame = local_to_world;
  mat4_translate(&frame, &displacement);
  ENT_HEADER* shifted = MakeContourObject(contours[static_cast<std::size_t>(index)], &frame);
  if (!shifted) return 0;
  const int added = AddContoursFromObject(shifted, subtract);
  obj_destroy(shifted, nullptr);
  if (!added) return 0;
  // The new contour was appended at the end, so index still names the original. It is removed only
  // after the new one has loaded; a failed move therefore leaves it in place.
  if (!copy) {
    // The original leaves in the step that brought its copy.
    RemoveContour(index, 2);
    if (preview_group) obj_redraw(preview_group, 0);
  }
  modified = 1;
  return 1;
}

// Repeats until a prompt ends it. The menu and the index are fetched anew each round because a
// move changes the order of the contours.
int PDomain::MoveContour(int copy) {
  const std::string prompt = txt_res_field(kTxtContourPrompts, copy ? 11 : 1);
  for (;;) {
    const std::vector<std::int32_t> list = MenuList();
    int index = -1;
    const int r = AskContour(prompt.c_str(), &index, list.data());
    if (r != 3) return r;
    D_POINT displacement;
    const int a = AskVector(ContourMiddle(index), &displacement);
    // A 2 from the displacement prompt returns to choosing a contour, unless the last token was of
    // kind 8, which ends the whole option.
    if (a == 2) {
      if (last_token_kind == 8) return 2;
      continue;
    }
    if (a != 3) return a;
    if (!ApplyMoveContour(index, displacement, copy)) return 0;
  }
}

// Puts a separate copy of one contour into the scene and leaves the figure's list untouched.
// Unlike a move it accepts index 0.
ENT_HEADER* PDomain::ApplyDetach(int index) {
  if (index < 0 || index >= static_cast<int>(contours.size())) return nullptr;
  ENT_HEADER* object = MakeContourObject(contours[static_cast<std::size_t>(index)], &local_to_world);
  if (!object) return nullptr;
  // The step opens only once the object exists, so a failed build has no step to cancel.
  undo_begin_step(create_mode ? kContourStepCreate : kContourStepEdit);
  if (source_object) omod_inherit_attrs(source_object, object);
  obj_set_modified(object);
  obj_add_to_scene(object);
  undo_note_added(object);
  undo_commit_step();
  obj_redraw(object, 0);
  return object;
}

int PDomain::DetachContour() {
  const std::string prompt = txt_res_field(kTxtContourPrompts, 12);
  for (;;) {
    const std::vector<std::int32_t> list = MenuList();
    int index = -1;
    // The final 1 lets the first contour be picked as well, since detaching removes nothing from
    // the figure.
    const int r = AskContour(prompt.c_str(), &index, list.data(), 1);
    if (r != 3) return r;
    if (!ApplyDetach(index)) return 0;
    msg_show(kContourMsgText, std::string(txt_res_field(kTxtContourPrompts, 13)).c_str(), 0);
  }
}
