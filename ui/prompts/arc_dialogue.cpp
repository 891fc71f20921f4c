// The arc dialogue: three steps asked by point, object and value prompts,
// each checked by the engine before the next, and its rubber band.
#include "ui/prompts/arc_dialogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/geo_errors.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_types.h"
#include "input/cons_preview.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/pick_prompt.h"

namespace {

// Ends the id lists; direction_keyword scans for this value, so a list without it would be read
// past its end.
constexpr std::int32_t kListEnd = 32767;
// Degrees in a radian: the engine measures sweeps in radians, and a quarter turn of 1.5708 is
// shown as 90.
constexpr double kDegrees = 57.29577951308232;

struct KeyKind {
  std::int32_t key;
  std::uint16_t kind;
  int prompt;
};
constexpr KeyKind kKeyKinds[] = {
    {ARC_KEY_START, ARC_IN_START, 16051},   {ARC_KEY_END, ARC_IN_END, 16052},
    {ARC_KEY_PASS, ARC_IN_PASS, 16053},     {ARC_KEY_CENTRE, ARC_IN_CENTRE, 16054},
    {ARC_KEY_TANGENT, ARC_IN_TANGENT, 16055}, {ARC_KEY_RADIUS, ARC_IN_RADIUS, 16056},
    {ARC_KEY_CHORD, ARC_IN_CHORD, 16057},   {ARC_KEY_ANGLE, ARC_IN_ANGLE, 16058},
};

// Compares positive ids, so a ruled-out (negated) entry must lose its sign first. 0 means the
// keyword names no input kind, and keyword() then ends the dialogue with it.
std::uint16_t kind_of_key(std::int32_t key) {
  for (const KeyKind& k : kKeyKinds)
    if (k.key == key) return k.kind;
  return 0;
}

int prompt_of_kind(std::uint16_t kind) {
  for (const KeyKind& k : kKeyKinds)
    if (k.kind == kind) return k.prompt;
  return 16051;
}

// A step asked with the object keyword may still hold a point (kind 1), which counts as a plain
// point here although ARC_IN_OBJECT is set.
bool picked_object(const LINE_STAGE& s) { return (s.mode & ARC_IN_OBJECT) && s.kind >= 2 && s.kind <= 4; }

// What the dialogue changes outside its own frame, put back on every way
// out, exceptions included: the open macro block of a step, the
// construction context, the record pointer and the last point.
class DialogueScope {
 public:
  DialogueScope()
      : ctx_(cons_state.cons_ctx),
        first_(cons_state.cons_first_draw),
        record_(arc_state.arc_cons),
        last_(inp_point_state.last_point) {}
  // The block is closed before the saved state returns, so a step left half way does not leave the
  // macro counter raised.
  ~DialogueScope() {
    close_block();
    cons_state.cons_ctx = ctx_;
    cons_state.cons_first_draw = first_;
    arc_state.arc_cons = record_;
    inp_set_last_point(&last_);
  }
  DialogueScope(const DialogueScope&) = delete;
  DialogueScope& operator=(const DialogueScope&) = delete;
  // ask_step calls this on each asking, including repeats of the same step; the flag keeps the
  // counter raised once per step.
  void open_block() {
    if (!block_) mac_block_counter(1);
    block_ = true;
  }
  void close_block() {
    if (block_) mac_block_counter(0);
    block_ = false;
  }

 private:
  CONS_CTX ctx_;
  int first_;
  ARC_CONS* record_;
  D_POINT last_;
  bool block_ = false;
};

// One element of a point, line, circle or arc picked into a step record.
int pick_element(const char* prompt, const std::int32_t* keys, const std::int32_t* options, ReqPointFn draw,
                 std::initializer_list<int> types, LINE_STAGE* out) {
  int kind = 0;
  const int r = pick_element_nearest(prompt, options, keys, draw, types, &kind, out->constraint,
                                         sizeof out->constraint, &out->point);
  // The constraint and point are written straight into the caller's record by the pick, but the
  // kind only on answer 3, so callers pass a scratch record and copy from it on success.
  if (r == 3) out->kind = kind;
  return r;
}

// The lists of a step; keys and options both end with kListEnd.
struct StepLists {
  std::vector<std::int32_t> options, keys;
};

// Builds the keywords for step s from the kinds of the steps before it. The first entry matters:
// ask_step takes it as the kind to ask when the user has chosen none. A negated id is an entry
// that is ruled out at the moment.
StepLists step_lists(const ARC_CONS& c, int s, bool object_chosen, const std::vector<std::int32_t>& disabled) {
  std::vector<std::int32_t> list;
  const std::uint16_t sum = static_cast<std::uint16_t>(c.steps[0].mode | (s > 1 ? c.steps[1].mode : 0));
  bool last_list = false;
  if (s == 0) {
    list = {ARC_KEY_START, ARC_KEY_CONTINUE, ARC_KEY_OBJECT, ARC_KEY_CENTRE,
            c.state[7] ? ARC_KEY_CIRCLE_OFF : ARC_KEY_CIRCLE_ON};
  } else if (s == 1) {
    // The object bit is masked off so that a start picked on a line offers the same list as a
    // start point.
    if ((c.steps[0].mode & ~ARC_IN_OBJECT) == ARC_IN_START)
      list = {ARC_KEY_END, ARC_KEY_OBJECT, ARC_KEY_PASS, ARC_KEY_CENTRE};
    else
      list = {ARC_KEY_START, ARC_KEY_OBJECT};
  } else if (sum & ARC_IN_CENTRE) {
    list = {ARC_KEY_END, ARC_KEY_ANGLE, ARC_KEY_CHORD, ARC_KEY_CLOCKWISE};
  } else if ((sum & ARC_IN_START) && (sum & ARC_IN_PASS)) {
    list = {ARC_KEY_END, ARC_KEY_OBJECT};
  } else if (sum & ARC_IN_TANGENT) {
    list = {ARC_KEY_END, ARC_KEY_OBJECT, ARC_KEY_CLOCKWISE, ARC_KEY_PICK_CONTINUE};
  } else {
    list = {ARC_KEY_PASS, ARC_KEY_OBJECT, ARC_KEY_CENTRE, ARC_KEY_RADIUS, ARC_KEY_ANGLE, ARC_KEY_TANGENT,
            ARC_KEY_CLOCKWISE};
    last_list = true;
  }
  // Clockwise is ruled out while a full circle is wanted, and the object keyword once it has been
  // given for this step. The disabled ids count only in the list for a known start and end.
  for (std::int32_t& id : list) {
    const bool off = (last_list && std::find(disabled.begin(), disabled.end(), id) != disabled.end()) ||
                     (id == ARC_KEY_CLOCKWISE && c.state[7]) || (id == ARC_KEY_OBJECT && object_chosen);
    if (off) id = -id;
  }
  StepLists out;
  out.options = list;
  out.keys = list;
  for (auto* l : {&out.options, &out.keys}) {
    // The first terminator ends the list and the second is spare: turning the single clockwise
    // entry into two ids lengthens the list by one, and the terminator moves into that spare
    // place.
    l->push_back(kListEnd);
    l->push_back(kListEnd);  // room for the direction pair
  }
  // The two lists differ only while the direction is clockwise: options then get both
  // counter-clockwise ids, keys just ARC_KEY_COUNTER2. Otherwise ARC_KEY_CLOCKWISE stays in both.
  // The sign of the replaced entry is kept, so this must follow the negating loop.
  option_list_direction(out.options.data());
  option_list_direction2(out.keys.data());
  return out;
}

// The entries of the last step-2 list that the object inputs rule out.
void disable_by_objects(const ARC_CONS& c, std::vector<std::int32_t>* disabled) {
  // state[2] and state[3] hold the step numbers of the start and the end, -1 while there is none,
  // hence the test before indexing.
  const bool at_start = c.state[2] >= 0 && picked_object(c.steps[c.state[2]]);
  const bool at_end = c.state[3] >= 0 && picked_object(c.steps[c.state[3]]);
  // Step 2 may be asked many times and calls this each time, so an id already present is not added
  // again.
  auto add = [&](std::initializer_list<std::int32_t> ids) {
    for (std::int32_t id : ids)
      if (std::find(disabled->begin(), disabled->end(), id) == disabled->end()) disabled->push_back(id);
  };
  if (at_start && at_end)
    add({ARC_KEY_CENTRE, ARC_KEY_ANGLE, ARC_KEY_TANGENT});
  else if (at_start)
    add({ARC_KEY_ANGLE, ARC_KEY_TANGENT});
  else if (at_end)
    add({ARC_KEY_CENTRE, ARC_KEY_ANGLE});
}

// The pointer's value for the value kind being asked (1 with it).
int measured_value(const D_POINT* point, double* value) {
  // value_kind is set by ask_step: 2 radius, 3 chord, 4 angle with a known centre, 5 angle between
  // two ends. Anything else measures nothing and answers 0.
  switch (arc_state.arc_cons->value_kind) {
    case 2: return arc_value_radius(point, value);
    case 3: return arc_value_chord(point, value);
    case 4:
    case 5: return arc_value_angle(point, value);
    default: return 0;
  }
}

}  // namespace

// Moves a point along the line of sight onto the record's plane, so it stays under the cursor on
// the screen. Without a current view the sight is the plane's own normal.
void arc_point_on_plane(const D_POINT* point, D_POINT* out) {
  const ARC_CONS& c = *arc_state.arc_cons;
  D_POINT sight = c.plane.normal;
  if (views_state.view_current) {
    const VIEW_PROJ& proj = views_state.view_current->proj;
    const D_POINT eye_axis{0, 0, 1};
    mat4_xform_vector(&proj.to_world, &eye_axis, &sight);
    // A perspective view shows along the ray from the eye through the point.
    if (proj.kind == 1 && vec3_distance(point, &proj.eye) > geo_tolerance) vec3_sub(point, &proj.eye, &sight);
  }
  // A sight that does not meet the plane in one point, as when the plane is seen edge on, falls
  // back to a projection onto the plane through the first step's point.
  if (line_plane_intersect(&c.plane.normal, c.plane.d, point, &sight, out) != 1)
    pt_project_on_plane(point, &c.plane.normal, &c.steps[0].point, out);
}

// Builds a trial arc for the cursor position and draws it in the working frame. The engine writes
// its trial input into the record, so the record is copied first and put back at the end. The
// answer is 1 to go on, or what the drawing calls returned.
int arc_preview(int x, int y) {
  if (!arc_state.arc_cons) return 1;
  ARC_CONS& c = *arc_state.arc_cons;
  // The work plane's normal is read once per drawing sequence, and before the copy is taken, so
  // that it survives the restore.
  if (cons_state.cons_first_draw) {
    inp_work_plane_normal(&c.work_normal);
    cons_state.cons_first_draw = 0;
  }
  D_POINT p;
  cursor_model_point(x, y, &p);
  const ARC_CONS saved = c;
  if (c.value_kind >= 2) {
    double v = 0;
    if (!measured_value(&p, &v)) return 1;
    c.value = v;
    // The record keeps radians while the number offered in the prompt is in degrees: a sweep of
    // 0.5236 is offered as 30. Radius and chord pass unchanged.
    double shown = c.value_kind >= 4 ? v * kDegrees : v;
    req_set_default_numbers(1, &shown);
    // A value step takes its arc from c.value, not from a position, so the last point stands in
    // for the cursor.
    p = inp_point_state.last_point;
  } else if (c.state[1] == ARC_PLANE_NEXT) {
    D_POINT on;
    arc_point_on_plane(&p, &on);
    p = on;
  }
  int kind = 0, count = 0, changed = 0;
  D_POINT segments[4];
  ARC_DATA arc{};
  int go_on = 1;
  if (arc_build(&p, &c.work_normal, 0, &kind, &arc, &count, segments, &changed)) {
    // Must be taken before the record is restored, since the trial build may have made a new
    // frame.
    cons_state.cons_ctx.a = c.to_plane;
    cons_state.cons_ctx.b = c.from_plane;
    for (int i = 0; i + 1 < count && go_on; i += 2) go_on = draw_line_preview(&segments[i], &segments[i + 1]);
    if (go_on && kind >= ARC_RESULT_CIRCLE) {
      ARC_DATA local = arc;
      // arc_build answers in model coordinates; the drawing call gets the frame separately, so the
      // arc is taken back into that frame, where its normal is +z.
      mat4_xform_point(&c.to_plane, &arc.centre, &local.centre);
      mat4_xform_point(&c.to_plane, &arc.start, &local.start);
      mat4_xform_point(&c.to_plane, &arc.end, &local.end);
      local.normal = {0, 0, 1};
      go_on = draw_arc_preview(&cons_state.cons_ctx.b, &local, kind == ARC_RESULT_CIRCLE || c.state[7]);
    }
  }
  c = saved;
  return go_on;
}

namespace {

// One arc dialogue: the three steps asked in turn, each a point, a value or
// an object, with keywords that change what the step asks. Each part answers
// whether to ask again or end with a result.
class ArcRun {
 public:
  struct Step {
    bool again;
    int result;
  };

  ArcRun(DialogueScope& scope, ARC_CONS& c) : scope_(scope), c_(c), plane_at_step_(c.state[1]) {}

  int run(int* circle, ARC_DATA* arc, int* mode) {
    while (s_ < 3) {
      const Step step = ask_step(circle, arc, mode);
      if (!step.again) return step.result;
    }
    return 3;
  }

 private:
  static constexpr Step kAgain{true, 0};
  // ask_answer's answer when it showed a refusal (no request answers below 0).
  static constexpr int kRefused = -1;
  static Step end(int r) { return {false, r}; }

  // A refused step: its reason shown, the step's last point back; the end
  // when the user broke off.
  static Step refused(const D_POINT& last) {
    // geo_error may still be 0 when a build or check failed without a reason; a general message is
    // shown then.
    msg_show(geo_error ? geo_error : GEO_TXT_NO_INTERSECTION, nullptr, 0);
    inp_set_last_point(&last);
    return cmd_check_break() == 0 ? kAgain : end(0);
  }
  // The block closes here so that the next asking opens one of its own. The plane state reached by
  // the accepted input becomes the state to which retries of the new step return.
  void next_step() {
    scope_.close_block();
    ++s_;
    chosen_ = 0;
    object_ = false;
    plane_at_step_ = c_.state[1];
  }

  Step ask_step(int* circle, ARC_DATA* arc, int* mode);
  int ask_answer(std::uint16_t kind, const StepLists& lists, const std::string& prompt, const D_POINT& step_last,
                 D_POINT* input, Step* refusal);
  Step build_step(const D_POINT& input, const D_POINT& step_last, int* circle, ARC_DATA* arc, int* mode);
  Step keyword(int r, const D_POINT& step_last);
  Step continue_from_last(std::int32_t id, const D_POINT& step_last);

  DialogueScope& scope_;
  ARC_CONS& c_;
  std::vector<std::int32_t> disabled_;
  int s_ = 0;
  std::uint16_t chosen_ = 0;
  bool object_ = false;
  std::int16_t plane_at_step_;
};

// Asks the current step once and passes the answer on: an input to build_step, a keyword to
// keyword(), anything else out of the dialogue as its result. State from an earlier refused try is
// reset before asking.
ArcRun::Step ArcRun::ask_step(int* circle, ARC_DATA* arc, int* mode) {
  scope_.open_block();
  if (s_ == 2) disable_by_objects(c_, &disabled_);
  const StepLists lists = step_lists(c_, s_, object_, disabled_);
  // With a start and an end given, the list begins with ARC_KEY_PASS, so the user is asked for a
  // point on the arc unless another keyword was chosen.
  const std::uint16_t kind = chosen_ ? chosen_ : kind_of_key(std::abs(lists.options.front()));
  // A refused build may have changed the plane state in the record; each asking starts from the
  // state the step began with.
  c_.state[1] = plane_at_step_;
  cstep_set_kind(s_, static_cast<std::uint16_t>(kind | (object_ ? ARC_IN_OBJECT : 0)));
  // Comes after cstep_set_kind because the choice between 4 and 5 reads the sum of kinds that it
  // has just worked out.
  c_.value_kind = kind == ARC_IN_RADIUS  ? 2
                  : kind == ARC_IN_CHORD ? 3
                  : kind == ARC_IN_ANGLE ? ((c_.state[5] & ARC_IN_CENTRE) ? 4 : 5)
                                         : 0;
  std::string prompt = txt_load(prompt_of_kind(kind));
  if (object_) prompt += txt_load(ARC_TXT_ON_OBJECT);
  const D_POINT step_last = inp_point_state.last_point;
  D_POINT input = step_last;
  Step refusal = kAgain;
  int r = ask_answer(kind, lists, prompt, step_last, &input, &refusal);
  if (r == kRefused) return refusal;
  // An empty answer accepts the default: the last point for a position, the value already in the
  // record for a value step.
  if (r == REQ_EMPTY) {
    // Nothing picked: the step holds the last point, not an object.
    if (object_) {
      cstep_set_kind(s_, kind);
      c_.steps[s_].kind = 1;
      std::memset(c_.steps[s_].constraint, 0, sizeof c_.steps[s_].constraint);
    }
    r = 3;
  }
  if (r == 3) return build_step(input, step_last, circle, arc, mode);
  if (r != REQ_KEYWORD) return end(r);
  return keyword(r, step_last);
}

// The step's answer: a value (or a point that measures it), a point on a
// picked object, or a point.
int ArcRun::ask_answer(std::uint16_t kind, const StepLists& lists, const std::string& prompt, const D_POINT& step_last,
                       D_POINT* input, Step* refusal) {
  // The first step has no earlier point to draw from, so it gets no rubber band.
  ReqPointFn band = s_ ? &arc_preview : nullptr;
  int r;
  if (kind & ARC_IN_VALUE) {
    double value = c_.value;
    D_POINT pointed{};
    r = req_get_point_ex(kind == ARC_IN_ANGLE, lists.keys.data(), lists.options.data(), prompt.c_str(), RPX_NO_BLOCK,
                         nullptr, &arc_preview, &pointed, &value);
    // A picked point is turned into the value the preview would show there and then treated as
    // typed. geo_error is cleared first so that a refusal does not show an older reason.
    if (r == REQ_POINT) {
      geo_error = 0;
      if (!measured_value(&pointed, &value)) {
        *refusal = refused(step_last);
        return kRefused;
      }
      r = 3;
    }
    if (r == 3) c_.value = value;
  } else if (object_) {
    LINE_STAGE picked{};
    r = pick_element(prompt.c_str(), lists.keys.data(), lists.options.data(), band,
                     {OT_POINT, OT_LINE, OT_CIRCLE, OT_ARC}, &picked);
    // 0 with an error set is a failed pick and the step is asked again; 0 without one leaves the
    // dialogue.
    if (r == 0 && geo_error) {
      *refusal = refused(step_last);
      return kRefused;
    }
    if (r == 3) {
      // Only the kind and the geometry are copied: the step's mode was set before the prompt and
      // the scratch record does not hold it.
      c_.steps[s_].kind = picked.kind;
      std::memcpy(c_.steps[s_].constraint, picked.constraint, sizeof picked.constraint);
      *input = picked.point;
      inp_set_last_point(input);
    }
  } else {
    c_.steps[s_].kind = 1;
    r = inp_get_point(1, 1, lists.keys.data(), lists.options.data(), prompt.c_str(), band);
    if (r == 3) *input = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  }
  return r;
}

// The step answered: the arc built so far must stand; after the third step
// it is the answer.
ArcRun::Step ArcRun::build_step(const D_POINT& input, const D_POINT& step_last, int* circle, ARC_DATA* arc,
                                int* mode) {
  // The normal is read afresh, since the first step has no preview that could have stored it.
  D_POINT normal;
  inp_work_plane_normal(&normal);
  c_.work_normal = normal;
  int result = ARC_RESULT_NONE;
  ARC_DATA built{};
  // Unlike the preview, this build is not rolled back: the point, plane and frame it leaves in the
  // record are what the next step starts from.
  int ok = arc_build_final(&input, &normal, &result, &built);
  // The engine also answers success when it has just a segment to show. That is enough for the
  // first two steps, but the third must give an arc or circle.
  if (ok && s_ == 2 && result < ARC_RESULT_CIRCLE) {
    geo_error = c_.state[1] == ARC_PLANE_NONE ? int{ARC_ERR_NO_PLANE} : int{GEO_TXT_POINTS_COINCIDE};
    ok = 0;
  }
  if (ok && s_ == 2) ok = line_check_intersections(4, &built, c_.steps, 3);
  if (!ok) return refused(step_last);
  if (s_ == 2) {
    *arc = built;
    *mode = result;
    *circle = c_.state[7] || std::fabs(built.sweep) >= GEO_TWO_PI - geo_angle_tolerance;
    next_step();
    return end(3);
  }
  next_step();
  return kAgain;
}

ArcRun::Step ArcRun::keyword(int r, const D_POINT& step_last) {
  const std::int32_t id = inp_answer.chosen_id;
  if (id == ARC_KEY_CIRCLE_ON || id == ARC_KEY_CIRCLE_OFF) {
    // state[7] asks for a full circle: it swaps the keyword offered at the first step, rules out
    // the direction and makes the preview draw the arc closed.
    c_.state[7] = id == ARC_KEY_CIRCLE_ON;
    return kAgain;
  }
  if (id == ARC_KEY_OBJECT) {
    // chosen_ is left alone, so the same kind is asked again, now on an object.
    object_ = true;
    return kAgain;
  }
  if (id == ARC_KEY_CLOCKWISE || id == ARC_KEY_COUNTER || id == ARC_KEY_COUNTER2) {
    arc_state.arc_clockwise = id == ARC_KEY_CLOCKWISE;
    return kAgain;
  }
  if (id == ARC_KEY_CONTINUE || id == ARC_KEY_PICK_CONTINUE) return continue_from_last(id, step_last);
  const std::uint16_t k = kind_of_key(id);
  // A keyword without a kind is not handled here and goes to the caller as it came.
  if (!k) return end(r);
  // These inputs cannot fix a plane themselves. A start and an end at different heights above the
  // work plane leave ARC_PLANE_NONE, so asking for a radius there is refused before any value is
  // typed.
  if ((k & ARC_IN_VALUE) || (k == ARC_IN_CENTRE && s_ == 2)) {
    if (plane_at_step_ == ARC_PLANE_NONE) {
      geo_error = ARC_ERR_NO_PLANE;
      return refused(step_last);
    }
  }
  // A kind chosen anew is asked as a point; the object keyword follows it.
  object_ = false;
  // The tangent is the direction from the start to the given point, so the start becomes the last
  // point for this prompt.
  if (k == ARC_IN_TANGENT) inp_set_last_point(&c_.steps[0].point);
  chosen_ = k;
  return kAgain;
}

// The arc goes on from the last segment drawn (or a picked curve's end),
// tangent to it: its first two steps are set and the third is asked.
ArcRun::Step ArcRun::continue_from_last(std::int32_t id, const D_POINT& step_last) {
  // The picked curve's end is read below from line_build_state, the same place as that of the last
  // segment, so both ways share the rest of the code.
  if (id == ARC_KEY_PICK_CONTINUE || line_build_state.last_segment_kind == 0) {
    LINE_STAGE picked{};
    const int rp =
        pick_element(txt_load(ARC_TXT_PICK_CONTINUE), nullptr, nullptr, nullptr, {OT_LINE, OT_ARC}, &picked);
    if (rp == 0 && geo_error) return refused(step_last);
    if (rp != 3) return end(rp);
    if (!curve_end_as_last_segment(picked.constraint, picked.kind, &picked.point)) {
      geo_error = GEO_TXT_BAD_KIND;
      return refused(step_last);
    }
  }
  const D_POINT end_point = line_build_state.last_segment.end;
  // The tangent step is stored as a point: an end at (10, 0, 0) with direction (1, 0, 0) gives the
  // tip (11, 0, 0), and the engine takes the direction back from the two.
  const D_POINT tip{end_point.x + line_build_state.last_segment.direction.x,
                    end_point.y + line_build_state.last_segment.direction.y,
                    end_point.z + line_build_state.last_segment.direction.z};
  D_POINT normal;
  inp_work_plane_normal(&normal);
  c_.work_normal = normal;
  int result = 0;
  ARC_DATA unused{};
  c_.state[1] = ARC_PLANE_NONE;
  // The kind must be set before each build, because arc_build works on the step number kept in the
  // record. The builds are made for the points, plane and frame they store; the arc they answer is
  // dropped.
  cstep_set_kind(0, ARC_IN_START);
  c_.steps[0].kind = 1;
  arc_build_final(&end_point, &normal, &result, &unused);
  cstep_set_kind(1, ARC_IN_TANGENT);
  c_.steps[1].kind = 1;
  arc_build_final(&tip, &normal, &result, &unused);
  // The tip is only a helper, so the next prompt starts from the curve's end.
  inp_set_last_point(&end_point);
  scope_.close_block();
  // Set directly instead of through next_step(), as this can be reached from the first step or
  // from the third, where it replaces the two earlier inputs.
  s_ = 2;
  chosen_ = 0;
  object_ = false;
  plane_at_step_ = c_.state[1];
  return kAgain;
}

}  // namespace

// Answers 3 with the arc, its result kind in *mode and *circle set for a full circle; other
// answers are the request's own or 0 after a break, with *arc not written.
int arc_dialogue(int* circle, ARC_DATA* arc, int* mode) {
  // Must come before the record pointer is set: the scope remembers the old pointer and puts it
  // back, so arc_state does not keep the address of the local record.
  DialogueScope scope;
  ARC_CONS own;
  if (!arc_state.arc_cons) arc_state.arc_cons = &own;
  ARC_CONS& c = *arc_state.arc_cons;
  arc_cons_reset(&c);
  arc_state.arc_clockwise = 0;
  *circle = 0;
  *mode = ARC_RESULT_NONE;
  // After the reset, which would put the normal back to +z.
  inp_work_plane_normal(&c.work_normal);
  ArcRun run(scope, c);
  return run.run(circle, arc, mode);
}
