#include "commands/construct/point_commands.h"

#include "commands/construct/hatch/hatch_command.h"
#include "commands/construct/attr_commands.h"
#include "commands/construct/hatch_planes.h"
#include "commands/construct/dim_settings.h"
#include "commands/construct/settings_commands.h"
#include "commands/construct/style_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "input/cons_preview.h"
#include "input/cursor_filter.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/macro_state.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/decor.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kPointCommand = 8, kLineCommand = 9, kBpointCommand = 40;
constexpr std::int32_t kDone = 17002, kBack = 17007, kOrigin = 17232;
constexpr std::int32_t kTangent = 17503, kContinue = 17504, kClose = 17512, kNewChain = 17513, kSelect = 17514;
constexpr std::uint16_t kChainStart = 0x2000;

D_POINT request_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// How rband_line reads the cursor: 0 a point, 1 on an object, 2 a length.
int g_rband_mode = 0;


// A curve picked for line: the element it was picked on and the point of
// that element nearest to the pick (a click's cursor; a typed reference's
// last point), in model coordinates.
struct PickedCurve {
  std::int32_t kind = 0;
  alignas(8) std::uint8_t data[sizeof(LINE_STAGE::constraint)] = {};
  D_POINT nearest{};
};

// Picks one of the curve types with the prompt and the keywords (also the
// options); 3 with the curve, else the request's result. A curve whose
// element cannot be read is a construction error: line_build_state.line_state.error, 0.
int pick_curve(const char* prompt, const std::int32_t* keys, ReqPointFn draw, PickedCurve* out) {
  line_build_state.line_state.error = 0;
  const int r = pick_element_nearest(prompt, keys, keys, draw, {OT_LINE, OT_CIRCLE, OT_ARC}, &out->kind,
                                         out->data, sizeof out->data, &out->nearest);
  if (r == 0) line_build_state.line_state.error = geo_error;
  return r;
}

// The open macro block of a line stage.
class StageBlock {
 public:
  void open() {
    if (!open_) mac_block_counter(1);
    open_ = true;
  }
  void close() {
    if (open_) mac_block_counter(0);
    open_ = false;
  }
  void forget() { open_ = false; }

 private:
  bool open_ = false;
};

}  // namespace

int cmd_point() {
  undo_begin_step(kPointCommand);
  bool step_open = true;
  std::vector<ENT_HEADER*> made;
  const std::int32_t first_keys[] = {kDone, IDLIST_END};
  const std::int32_t keys[] = {kDone, kBack, IDLIST_END};
  for (;;) {
    const int r = inp_get_point(0, 0, made.empty() ? first_keys : keys, nullptr, txt_load(15661), nullptr);
    if (r == 3) {
      // Points after all were taken back open a step of their own.
      if (!step_open) undo_begin_step(kPointCommand);
      step_open = true;
      const D_POINT p = request_point();
      ENT_HEADER* e = ent_create_in_scene(OT_POINT, &p);
      if (!e) {
        undo_cancel_step();
        return 0;
      }
      undo_note_added(e);
      obj_store_output(e);
      made.push_back(e);
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kBack && !made.empty()) {
      undo_unadd_object(made.back());
      made.pop_back();
      if (made.empty()) {
        undo_cancel_step();
        step_open = false;
      } else {
        inp_set_last_point(ent_data_as<D_POINT>(made.back()));
      }
      continue;
    }
    if (r == REQ_DONE) {
      if (made.empty()) {
        if (step_open) undo_cancel_step();
        return REQ_DONE;
      }
      undo_commit_step();
      return 3;
    }
    if (step_open) undo_cancel_step();
    return r;
  }
}

int cmd_bpoint() {
  const std::int32_t keys[] = {kOrigin, IDLIST_END};
  const int r = inp_get_point(0, 0, keys, nullptr, txt_load(15726), nullptr);
  D_POINT base{};
  if (r == 3) {
    base = request_point();
  } else if (r == REQ_KEYWORD && inp_answer.chosen_id == kOrigin) {
    const D_POINT zero{0, 0, 0};
    int mode = inp_point_state.coord_mode;
    if (mode == 0 && views_state.view_current)
      mode = view_coords_state.coord_state[views_state.view_current_index].mode;
    if (mode == 1 && views_state.view_current)
      view_view_to_world(&zero, &base);
    else if (mode == 2)
      ucs_point_by_global(&zero, &base);
    inp_set_last_point(&base);
  } else {
    return r;
  }
  inp_point_state.saved_last_point = base;
  if (UNDO_RECORD* u = undo_current_record()) u->last_point = base;
  return 3;
}

double line_length_along(const D_POINT* point) {
  D_POINT a, b;
  if (!line_stage_line(line_build_state.line_state.stage, &a, &b)) return 0;
  D_POINT va, vb, vp;
  view_world_to_view(&a, &va);
  view_world_to_view(&b, &vb);
  view_world_to_view(point, &vp);
  const double ux = vb.x - va.x, uy = vb.y - va.y, len2 = ux * ux + uy * uy;
  const double t = len2 > geo_tolerance * geo_tolerance ? ((vp.x - va.x) * ux + (vp.y - va.y) * uy) / len2 : 1;
  double length = std::fabs(t) * vec3_distance(&a, &b);
  snap_round_value(0, &length);
  return t < 0 ? -length : length;
}

int seg_rec_draw_preview(const LINE_DATA* segment) { return draw_line_preview(&segment->start, &segment->end); }

int rband_line(int x, int y) {
  cons_state.cons_first_draw = 0;
  D_POINT p;
  cursor_model_point(x, y, &p);
  const LINE_STATE saved = line_build_state.line_state;
  if (g_rband_mode == 2) {
    line_build_state.line_state.measure = line_length_along(&p);
    req_set_default_numbers(1, &line_build_state.line_state.measure);
  }
  int kind = 0;
  LINE_DATA seg{};
  int go_on = 1;
  if (seg_construct_from_input(&p, &kind, &seg) && kind == 2 && seg_rec_draw_preview(&seg)) {
    char text[TEXT_NUMBER_SIZE];
    num_text_default(vec3_distance(&seg.start, &seg.end), 1, text);
    D_POINT mid;
    vec3_lerp(&seg.start, &seg.end, 0.5, &mid);
    const std::uint8_t colours[3] = {240, 242, 242};
    go_on = view_draw_text_all(4, &mid, text, 0, colours, 0);
  }
  const double measure = line_build_state.line_state.measure;
  line_build_state.line_state = saved;
  if (g_rband_mode == 2) line_build_state.line_state.measure = measure;
  return go_on;
}

namespace {

// The line command's run: the segments made so far, the chain they belong
// to, the remembered last segment to give back and the macro block a stage
// holds open. Each step answers whether to ask again or end with a result.
class LineRun {
 public:
  struct Step {
    bool again;
    int result;
  };

  LineRun() : found_last_(line_build_state.last_segment), found_kind_(line_build_state.last_segment_kind) {
    undo_begin_step(kLineCommand);
  }

  int run() {
    for (;;) {
      block_.open();
      const Step step = ask_stage();
      if (!step.again) return step.result;
    }
  }

 private:
  static constexpr Step kAgain{true, 0};
  // ask_point's answer when it showed a refusal (no request answers below 0).
  static constexpr int kRefused = -1;
  static Step end(int r) { return {false, r}; }

  void restore_last() {
    line_build_state.last_segment = found_last_;
    line_build_state.last_segment_kind = found_kind_;
  }
  // The constructor's refusal shown; true when the command must stop.
  static bool construction_error() {
    msg_show(line_build_state.line_state.error, nullptr, 0);
    return cmd_check_break() != 0;
  }
  int give_up(int r) {
    if (r != 0) block_.close();
    undo_cancel_step();
    restore_last();
    return r;
  }
  // A refusal shown: stop when the user broke, else ask again.
  Step refused() { return construction_error() ? end(give_up(0)) : kAgain; }
  // Done or cancelled: what was made stays.
  int finish(int r) {
    if (r != REQ_DONE || made_.empty()) return give_up(r);
    for (ENT_HEADER* e : made_) e->flags2 = static_cast<std::uint16_t>(e->flags2 & ~kChainStart);
    block_.close();
    undo_commit_step();
    return 3;
  }
  // Stage 0 anew at a point: a plain start; the end is asked as a point
  // again, whatever the stage was set to before.
  static void start_at(const D_POINT& p) {
    line_build_state.line_state.stages[1].mode = LINE_MODE_END;
    line_build_state.line_state.stages[1].kind = LINE_KIND_POINT;
    line_build_state.line_state.stages[0].kind = LINE_KIND_POINT;
    line_stage_set_mode(0, LINE_MODE_POINT);
    int kind = 0;
    LINE_DATA unused;
    seg_construct_from_input(&p, &kind, &unused);
  }
  // The stage asked next, and its keywords.
  int stage_and_keys(const std::int32_t** keys) {
    static const std::int32_t kStartKeys[] = {kContinue, kTangent, IDLIST_END};
    static const std::int32_t kLengthKeys[] = {kSelect, IDLIST_END};
    next_keys_[0] = kDone, next_keys_[2] = kClose;
    if (v_ == 0) {
      *keys = kStartKeys;
      return 0;
    }
    if (line_build_state.line_state.stages[0].mode == LINE_MODE_CONTINUE) {
      *keys = kLengthKeys;
      return 2;
    }
    if (made_.empty()) next_keys_[0] = -kDone, next_keys_[2] = -kClose;
    *keys = next_keys_;
    return v_;
  }

  Step ask_stage();
  int ask_point(int stage, const std::int32_t* keys, const char* prompt, Step* refusal);
  Step keyword(LINE_STAGE& s, int* r, D_POINT* input);
  Step continue_from_last(std::int32_t id);
  Step step_back();
  Step add_segment(int stage, const D_POINT& input, const D_POINT& remembered);

  const LAST_SEGMENT found_last_;
  const std::int32_t found_kind_;
  std::vector<ENT_HEADER*> made_;
  D_POINT chain_start_{};
  bool chain_pending_ = true;
  StageBlock block_;
  int v_ = 0;
  std::int32_t next_keys_[6] = {kDone, kTangent, kClose, kNewChain, kBack, IDLIST_END};
};

// One question of the stage's kind: a length along the line, a point on a
// picked curve or a plain point. 3 with the answer in the request; a refusal
// shown on the way leaves its step in `refusal` and answers kRefused.
int LineRun::ask_point(int stage, const std::int32_t* keys, const char* prompt, Step* refusal) {
  LINE_STAGE& s = line_build_state.line_state.stages[stage];
  const std::uint16_t mode = s.mode;
  int r;
  if (mode & LINE_MODE_LENGTH) {
    g_rband_mode = 2;
    line_stage_set_mode(stage, mode);
    double length = line_build_state.line_state.measure;
    D_POINT picked;
    r = req_get_point_ex(0, keys, nullptr, prompt, RPX_NO_BLOCK, nullptr, &rband_line, &picked, &length);
    if (r == REQ_POINT) {
      length = line_length_along(&picked);
      r = 3;
    }
    if (r == 3) line_build_state.line_state.measure = length;
  } else if (mode & LINE_MODE_ON_OBJECT) {
    // The point is the picked curve's nearest to the pick; the stage keeps
    // the curve for the check of the segment it ends.
    g_rband_mode = 1;
    line_stage_set_mode(stage, static_cast<std::uint16_t>(mode & ~LINE_MODE_ON_OBJECT));
    std::string text = prompt;
    text += txt_load(16059);
    PickedCurve curve;
    r = pick_curve(text.c_str(), keys, v_ ? &rband_line : nullptr, &curve);
    line_stage_set_mode(stage, mode);
    if (r == 0 && line_build_state.line_state.error) {
      *refusal = refused();
      return kRefused;
    }
    if (r == 3) {
      s.kind = curve.kind;
      std::memcpy(s.constraint, curve.data, sizeof s.constraint);
      inp_set_last_point(&curve.nearest);
      inp_answer.point[0] = curve.nearest.x, inp_answer.point[1] = curve.nearest.y;
      inp_answer.point[2] = curve.nearest.z;
    }
  } else {
    g_rband_mode = 0;
    line_stage_set_mode(stage, mode);
    r = inp_get_point(0, v_ == 0 ? 1 : 0, keys, nullptr, prompt, v_ ? &rband_line : nullptr);
  }
  return r;
}

LineRun::Step LineRun::ask_stage() {
  const std::int32_t* keys = nullptr;
  const int stage = stage_and_keys(&keys);
  const char* prompt = txt_load(16067 + stage);
  LINE_STAGE& s = line_build_state.line_state.stages[stage];
  if (stage != 2) s.kind = LINE_KIND_POINT;
  const D_POINT remembered = inp_point_state.last_point;
  Step refusal = kAgain;
  int r = ask_point(stage, keys, prompt, &refusal);
  if (r == kRefused) return refusal;
  D_POINT input{};
  if (r == 3) input = request_point();
  if (r == REQ_KEYWORD) {
    const Step step = keyword(s, &r, &input);
    if (r != 3) return step;
  } else if (r == REQ_EMPTY) {
    input = inp_point_state.last_point;
    r = 3;
  }
  if (r == 3) return add_segment(stage, input, remembered);
  return end(finish(r));
}

// A keyword answer. Those that stand for a point leave r = 3 and the point.
LineRun::Step LineRun::keyword(LINE_STAGE& s, int* r, D_POINT* input) {
  const std::int32_t id = inp_answer.chosen_id;
  if (id == kTangent) {
    s.mode = static_cast<std::uint16_t>(s.mode | LINE_MODE_ON_OBJECT);
    return kAgain;
  }
  if (id == kContinue || id == kSelect) return continue_from_last(id);
  if (id == kNewChain) {
    block_.close();
    chain_pending_ = true;
    start_at(inp_point_state.last_point);
    v_ = 0;
    return kAgain;
  }
  if (id == kBack) return step_back();
  // Close goes back to the chain's start; any other keyword stands for the
  // last point.
  *input = id == kClose && !chain_pending_ ? chain_start_ : inp_point_state.last_point;
  *r = 3;
  return kAgain;
}

// The next segment goes on from the last one drawn (or from a picked
// curve's end) along its direction.
LineRun::Step LineRun::continue_from_last(std::int32_t id) {
  if (id == kSelect || line_build_state.last_segment_kind == 0) {
    PickedCurve curve;
    const int r = pick_curve(txt_load(16060), nullptr, nullptr, &curve);
    if (r == 0 && line_build_state.line_state.error) return refused();
    if (r != 3) return end(finish(r));
    if (!curve_end_as_last_segment(curve.data, curve.kind, &curve.nearest)) {
      // A circle has no end to continue from.
      line_build_state.line_state.error = 13111;
      return refused();
    }
  }
  LINE_STAGE& s0 = line_build_state.line_state.stages[0];
  s0.kind = LINE_KIND_LINE;
  const D_POINT tip{line_build_state.last_segment.end.x + line_build_state.last_segment.direction.x,
                    line_build_state.last_segment.end.y + line_build_state.last_segment.direction.y,
                    line_build_state.last_segment.end.z + line_build_state.last_segment.direction.z};
  const LINE_DATA along{line_build_state.last_segment.end, tip};
  std::memcpy(s0.constraint, &along, sizeof along);
  line_stage_set_mode(0, LINE_MODE_CONTINUE);
  inp_set_last_point(&line_build_state.last_segment.end);
  int kind = 0;
  LINE_DATA unused;
  seg_construct_from_input(&line_build_state.last_segment.end, &kind, &unused);
  block_.close();
  v_ = 1;
  return kAgain;
}

// Back: the last segment goes (its chain's start found again), or with none
// made the command starts over.
LineRun::Step LineRun::step_back() {
  if (made_.empty()) {
    block_.close();
    undo_cancel_step();
    restore_last();
    undo_begin_step(kLineCommand);
    chain_pending_ = true;
    line_state_reset();
    v_ = 0;
    return kAgain;
  }
  ENT_HEADER* e = made_.back();
  const LINE_DATA seg = *ent_data_as<LINE_DATA>(e);
  if (e->flags2 & kChainStart) chain_pending_ = true;
  undo_unadd_object(e);
  made_.pop_back();
  inp_set_last_point(&seg.start);
  inp_answer.point[0] = seg.start.x, inp_answer.point[1] = seg.start.y, inp_answer.point[2] = seg.start.z;
  if (made_.empty()) {
    restore_last();
  } else {
    last_segment_store(LINE_KIND_LINE, ent_data_as<LINE_DATA>(made_.back()), 0);
    if (chain_pending_) {
      for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        if (!((*it)->flags2 & kChainStart)) continue;
        chain_start_ = ent_data_as<LINE_DATA>(*it)->start;
        chain_pending_ = false;
        break;
      }
    }
  }
  start_at(seg.start);
  block_.close();
  v_ = 1;
  return kAgain;
}

// The point answered ends a segment (or sets the start when the stage only
// gave one end).
LineRun::Step LineRun::add_segment(int stage, const D_POINT& input, const D_POINT& remembered) {
  int kind = 0;
  LINE_DATA seg{};
  if (!seg_construct_from_input(&input, &kind, &seg) ||
      (kind == 2 && !line_check_intersections(kind, &seg, line_build_state.line_state.stages))) {
    if (construction_error()) return end(give_up(0));
    inp_set_last_point(&remembered);
    return kAgain;
  }
  if (kind == 1) {
    block_.close();
    v_ = 1;
    return kAgain;
  }
  ENT_HEADER* e = ent_create_in_scene(OT_LINE, &seg);
  if (!e) return end(give_up(0));
  inp_set_last_point(&seg.end);
  undo_note_added(e);
  last_segment_store(LINE_KIND_LINE, &seg, 0);
  obj_store_output(e);
  made_.push_back(e);
  if (chain_pending_) {
    e->flags2 = static_cast<std::uint16_t>(e->flags2 | kChainStart);
    chain_start_ = seg.start;
    chain_pending_ = false;
  }
  // The next segment starts where this one ended; on the object this one's
  // end was put on, when it was.
  const LINE_STAGE ended = line_build_state.line_state.stages[stage];
  start_at(seg.end);
  line_build_state.line_state.stages[1].mode = LINE_MODE_END;
  line_build_state.line_state.stages[1].kind = LINE_KIND_POINT;
  if (ended.mode & LINE_MODE_ON_OBJECT) {
    LINE_STAGE& s0 = line_build_state.line_state.stages[0];
    s0.kind = ended.kind;
    std::memcpy(s0.constraint, ended.constraint, sizeof s0.constraint);
    line_stage_set_mode(0, LINE_MODE_FREE_START);
  }
  block_.close();
  v_ = 1;
  return kAgain;
}

}  // namespace

int cmd_draw_line() {
  line_state_reset();
  LineRun run;
  return run.run();
}

int get_point_prompt(const char* caption, int, double point[3]) {
  const int r = inp_get_point(0, 1, nullptr, nullptr, caption, nullptr);
  if (r == 3 || r == REQ_EMPTY) std::memcpy(point, inp_answer.point, sizeof inp_answer.point);
  return r;
}

void point_to_coordinate_mode(const double in[3], double out[3]) {
  const D_POINT p{in[0], in[1], in[2]};
  D_POINT q;
  ucs_convert_by_mode(&p, &q);
  out[0] = q.x, out[1] = q.y, out[2] = q.z;
}

int get_value_prompt(const char* caption, int angle, double* value) {
  return req_get_point_ex(angle, nullptr, nullptr, caption, 0, nullptr, nullptr, nullptr, value);
}

void construct_set_handlers() {
  cmd_set_handler(kPointCommand, &cmd_point);
  cmd_set_handler(kLineCommand, &cmd_draw_line);
  cmd_set_handler(kBpointCommand, &cmd_bpoint);
  settings_words_set_handlers();
  attr_words_set_handlers();
  style_words_set_handlers();
  hatch_set_handler();
}

void construct_layer_init() {
  dim_settings_install();
  hatch_seams.style_dialog = &hatch_style_from_dialog;
  style_word_seams.text_style_dialog = &text_style_from_dialog;
  if (!point_prompt_seams.echo_line) point_prompt_seams.echo_line = &prompt_echo_line;
  if (!settings_word_seams.display_changed)
    settings_word_seams.display_changed = [] {
      obj_views_mark_all();
      grid_invalidate_all();
    };
  if (!decor_seams.grid)
    decor_seams.grid = [](int, double* step) {
      *step = macro_state.snap_grid.grid_step;
      return macro_state.snap_grid.grid_on ? 1 : 0;
    };
}
